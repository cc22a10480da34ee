/*
 * Each thread sleeps until a new generation number announces work, runs it once outside the lock,
 * then counts itself out, so that the last one wakes whoever waits for the work to end.
 */
#include "run/ahead/prepare_threads.h"

#include <system_error>

namespace velmora {

PrepareThreads::PrepareThreads(int count) {
    try {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this] { Run(); });
    } catch (const std::system_error&) {
        // Fewer threads, or none: what they do not prepare is done at its turn.
    }
}

PrepareThreads::~PrepareThreads() {
    // Lent work ends first: a thread that woke to find quit_ set would return without running it.
    Recall();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void PrepareThreads::Lend(std::function<void()> work) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return busy_ == 0; });
        work_ = std::move(work);
        // Counts the threads that really started; with none it is 0, so the work never runs and
        // Recall returns at once.
        busy_ = static_cast<int>(threads_.size());
        ++generation_;
    }
    wake_.notify_all();
}

void PrepareThreads::Recall() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return busy_ == 0; });
    work_ = nullptr;
}

void PrepareThreads::Run() {
    unsigned long seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Comparing with seen keeps a thread from running the same work twice.
        wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
        if (quit_)
            return;
        seen = generation_;
        const std::function<void()> work = work_;
        lock.unlock();
        work();
        lock.lock();
        if (--busy_ == 0)
            idle_.notify_all();
    }
}

}  // namespace velmora
