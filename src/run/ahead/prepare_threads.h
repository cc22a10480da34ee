// A few threads kept for a run and lent to one piece of work at a time, so that every folder
// of a walk does not start threads of its own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

class PrepareThreads {
  public:
    explicit PrepareThreads(int count);
    ~PrepareThreads();
    PrepareThreads(const PrepareThreads&) = delete;
    PrepareThreads& operator=(const PrepareThreads&) = delete;

    int count() const { return static_cast<int>(threads_.size()); }
    // Every thread runs work once; returns at once.
    void Lend(std::function<void()> work);
    // Waits until every thread has returned from the work lent.
    void Recall();

  private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::function<void()> work_;
    unsigned long generation_ = 0;
    int busy_ = 0;
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace velmora
