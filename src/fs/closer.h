// Closing the last reference to a replaced file away from the run's path.
//
// When a rewrite renames its temporary file over a file, the file system frees the old file's
// blocks as soon as nothing refers to it any more; on some file systems (online discard) that
// waits for the device, longer than all the rest of the rewrite. The rewrite therefore holds a
// reference to the old file across the rename and hands it to a Closer: a few background
// threads close such references, so the freeing overlaps the work on the next files. Nothing
// else is done in the background, and the file's new bytes are in place before the hand-over.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

// Owned by a run; its threads start at the first hand-over, and its end waits for every
// reference handed over to be closed.
class Closer {
  public:
    Closer() = default;
    ~Closer();
    Closer(const Closer&) = delete;
    Closer& operator=(const Closer&) = delete;

    // Takes over fd (a reference to a replaced file of about `bytes` bytes) and closes it soon:
    // small files are handed to a thread a few at a time, so that a run of small pages does not
    // wake a thread (on another core) for each one; a few of them may wait until more come, or
    // until Finish. Closes it at once when too much is pending already, or when no thread can be
    // started.
    void CloseLater(int fd, std::uint64_t bytes);

    // Waits until everything handed over has been closed, so that its space is free again.
    // True when something was pending.
    bool Finish();

  private:
    struct Item {
        int fd;
        std::uint64_t bytes;
    };

    bool StartThreads();
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Item> queue_;
    std::vector<std::thread> threads_;
    std::uint64_t pending_bytes_ = 0;
    // Handed over since a thread was last woken: a thread is woken once these are enough.
    std::size_t unwoken_files_ = 0;
    std::uint64_t unwoken_bytes_ = 0;
    int sleeping_ = 0;
    int busy_ = 0;
    bool stopping_ = false;
    bool failed_ = false;
};

}  // namespace velmora
