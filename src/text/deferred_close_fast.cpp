/*
 * Closes file descriptors on background threads, so that the caller need not wait for each close.
 * CloseLater queues a descriptor with the one shared Closer, whose workers take the oldest first.
 * When the limits are reached or no thread can run, the calling thread closes it instead.
 * FinishClosing blocks until nothing is queued or being closed.
 */
#include "text/deferred_close_fast.h"

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora::fast {
namespace {

// Bounds on what may wait: the space of the files not yet freed, and their number.
constexpr std::uint64_t kMaxPendingBytes = 256ull << 20;
constexpr std::size_t kMaxPendingFiles = 1024;
constexpr int kThreads = 4;

class Closer {
  public:
    // Workers return only once the queue is empty, so descriptors still waiting are closed before
    // the joins end.
    ~Closer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    void Add(int fd, std::uint64_t bytes) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A single file above 256 MiB fails this test even with an empty queue, so its caller
            // closes it.
            if (StartThreads() && pending_bytes_ + bytes <= kMaxPendingBytes &&
                queue_.size() + busy_ < kMaxPendingFiles) {
                queue_.push_back({fd, bytes});
                pending_bytes_ += bytes;
                wake_.notify_one();
                return;
            }
        }
        ::close(fd);
    }

    bool Finish() {
        std::unique_lock<std::mutex> lock(mutex_);
        // Taken before the wait: the result tells whether there was anything to wait for.
        const bool any = !queue_.empty() || busy_ > 0;
        idle_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
        return any;
    }

  private:
    struct Item {
        int fd;
        std::uint64_t bytes;
    };

    // Under the lock. False when no thread runs and none can be started.
    bool StartThreads() {
        if (!threads_.empty() || failed_)
            return !threads_.empty();
        try {
            for (int i = 0; i < kThreads; ++i)
                threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // If two of the four threads start, those two serve the queue; only a total failure is
            // remembered, and then no later call tries again.
            if (threads_.empty())
                failed_ = true;
        }
        return !threads_.empty();
    }

    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;  // stopping, and nothing is left
            const Item item = queue_.front();
            queue_.pop_front();
            // Counted before the lock is released, or Finish could see an empty queue while this
            // descriptor is still open.
            ++busy_;
            lock.unlock();
            ::close(item.fd);
            lock.lock();
            --busy_;
            pending_bytes_ -= item.bytes;
            if (queue_.empty() && busy_ == 0)
                idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Item> queue_;
    std::vector<std::thread> threads_;
    std::uint64_t pending_bytes_ = 0;
    int busy_ = 0;
    bool stopping_ = false;
    bool failed_ = false;
};

Closer& TheCloser() {
    static Closer closer;
    return closer;
}

}  // namespace

void CloseLater(int fd, std::uint64_t bytes) {
    TheCloser().Add(fd, bytes);
}

bool FinishClosing() {
    return TheCloser().Finish();
}

}  // namespace velmora::fast
