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

// The threads a run prepares files ahead with when it is not told: one for each processor beside
// the run's own, at most kMostDefaultPrepareThreads; none on a single processor, where they
// would only take turns with the run. More threads than that contend for the folder that every
// prepared file is made in and the run renames into, and the run gets slower again.
inline constexpr int kMostDefaultPrepareThreads = 4;
int DefaultPrepareThreads(int processors);

// The files a run prepares ahead at most, from the descriptors it may hold open: each prepared
// file holds the file it read, beside the files of the batches waiting for their renames and
// the replaced files waiting to be closed, so 128 where the limit is kOpenFilesWanted or more,
// and 64 below it (where 1,024 is the usual limit). 128 keep the
// threads ahead of the run's turns where 64 let the turns catch up with them at a third of the
// files (over the 20,000 pages of the benchmark, on ext4 without discard: 1.65 against 1.85 s).
inline constexpr std::size_t kOpenFilesWanted = 4096;
std::size_t FilesAheadFor(std::size_t open_file_limit);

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
