#include "fs/closer.h"

#include <unistd.h>

#include <system_error>

namespace velmora {
namespace {

// Bounds on what may wait: the space of the files not yet freed, and their number. A run that
// replaces files faster than the device frees them waits at these bounds instead of holding an
// unbounded part of the disk.
constexpr std::uint64_t kMaxPendingBytes = 256ull << 20;
constexpr std::size_t kMaxPendingFiles = 1024;
// One thread would free one file at a time, each waiting for the device; a few closes in flight
// let the device take several requests at once, while more threads would only wait on the same
// device and take cores from the conversion.
constexpr int kThreads = 4;
// A thread is woken once this many files, or this many bytes, are handed over: waking a thread
// costs the run more than closing a small file, while the freeing of a large one should start
// at once.
constexpr std::size_t kWakeFiles = 16;
constexpr std::uint64_t kWakeBytes = 1ull << 20;

}  // namespace

Closer::~Closer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void Closer::CloseLater(int fd, std::uint64_t bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (StartThreads() && pending_bytes_ + bytes <= kMaxPendingBytes &&
            queue_.size() + busy_ < kMaxPendingFiles) {
            queue_.push_back({fd, bytes});
            pending_bytes_ += bytes;
            ++unwoken_files_;
            unwoken_bytes_ += bytes;
            if (sleeping_ > 0 && (unwoken_files_ >= kWakeFiles || unwoken_bytes_ >= kWakeBytes)) {
                unwoken_files_ = 0;
                unwoken_bytes_ = 0;
                wake_.notify_one();
            }
            return;
        }
    }
    ::close(fd);
}

bool Closer::Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool any = !queue_.empty() || busy_ > 0;
    if (!queue_.empty()) {
        unwoken_files_ = 0;
        unwoken_bytes_ = 0;
        wake_.notify_all();  // what waits for more to come goes now
    }
    idle_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
    return any;
}

// Under the lock. False when no thread runs and none can be started.
bool Closer::StartThreads() {
    if (!threads_.empty() || failed_)
        return !threads_.empty();
    try {
        for (int i = 0; i < kThreads; ++i)
            threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        if (threads_.empty())
            failed_ = true;
    }
    return !threads_.empty();
}

void Closer::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!stopping_ && queue_.empty()) {
            ++sleeping_;
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            --sleeping_;
        }
        if (queue_.empty())
            return;  // stopping, and nothing is left
        const Item item = queue_.front();
        queue_.pop_front();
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

}  // namespace velmora
