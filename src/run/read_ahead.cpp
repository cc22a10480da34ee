#include "run/read_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "text/convert_text.h"
#include "text/pieces.h"
#include "text/strip_tags.h"

namespace velmora {
namespace {

// Files larger than this are left to the walk, so that the files in flight never hold much
// memory: at most kWindow files of at most kMaxFileBytes each, and kMaxBytesInFlight in all.
constexpr long long kMaxFileBytes = 1 << 20;
constexpr long long kMaxBytesInFlight = 8 << 20;
constexpr std::size_t kWindow = 16;

// A few threads shared by all levels (one level prepares at a time).
class WorkerPool {
  public:
    static WorkerPool& Instance() {
        static WorkerPool pool;
        return pool;
    }
    ~WorkerPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }
    bool Available() {
        std::lock_guard<std::mutex> lock(mutex_);
        return StartThreads();
    }
    void Post(std::function<void()> task) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(task));
        }
        wake_.notify_one();
    }

  private:
    // Under the lock. False when no thread runs and none can be started.
    bool StartThreads() {
        if (!threads_.empty() || failed_)
            return !threads_.empty();

        // Two workers keep the walk fed; more only contend for the folder (every new file and
        // rename takes its lock), as measured over small pages.
        const unsigned count = 2;
        try {
            for (unsigned i = 0; i < count; ++i)
                threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            failed_ = threads_.empty();
        }
        return !threads_.empty();
    }
    void Work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (queue_.empty())
                    return;
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
    bool failed_ = false;
};

}  // namespace

struct ReadAhead::Shared {
    enum class State { kQueued, kRunning, kDone, kSkipped };
    struct Slot {
        State state = State::kQueued;
        std::unique_ptr<PreparedFile> result;
        long long bytes = 0;
    };

    Shared(const FolderRef& folder_ref, std::vector<std::string> file_names,
           std::shared_ptr<const LevelWork> level_work)
        : folder(folder_ref),
          names(std::move(file_names)),
          work(std::move(level_work)),
          slots(names.size()) {}

    // A worker's turn at one file; the result, or nothing when the walk should do it.
    std::unique_ptr<PreparedFile> Prepare(std::size_t index, long long& bytes) {
        const std::string& name = names[index];
        struct stat st {};
        if (::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return nullptr;
        // A read-only file needs the walk's question; a large one is left to the walk.
        if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0 || st.st_size > kMaxFileBytes)
            return nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (bytes_in_flight + st.st_size > kMaxBytesInFlight)
                return nullptr;
            bytes = st.st_size;
            bytes_in_flight += bytes;
        }
        try {
            auto prepared = std::make_unique<PreparedFile>();
            prepared->text =
                ReadFileTextIn(folder, name, 0, &prepared->identity, &prepared->read_file);
            if ((prepared->identity.mode & S_IWUSR) == 0)
                return nullptr;  // made read-only meanwhile
            int checks = 0;
            std::optional<std::vector<std::string>> pieces = SplitPieces(prepared->text, [&checks] {
                ++checks;
                return false;
            });
            prepared->pause_checks = checks;
            prepared->pieces = std::move(*pieces);
            for (std::string& piece : prepared->pieces) {
                if (work->convert)
                    piece = ConvertText(std::move(piece), work->from, work->to, work->plan);
                if (work->strip_tags)
                    piece = StripTags(piece);
            }
            return prepared;
        } catch (...) {
            // Whatever went wrong, the walk meets it again in its turn and reports it there.
            return nullptr;
        }
    }

    void Run(std::size_t index) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            Slot& slot = slots[index];
            if (cancelled || slot.state != State::kQueued) {
                slot.state = State::kSkipped;
                done.notify_all();
                return;
            }
            slot.state = State::kRunning;
        }
        long long bytes = 0;
        std::unique_ptr<PreparedFile> result = Prepare(index, bytes);
        std::lock_guard<std::mutex> lock(mutex);
        Slot& slot = slots[index];
        slot.state = State::kDone;
        slot.result = std::move(result);
        slot.bytes = bytes;
        done.notify_all();
    }

    const FolderRef& folder;
    const std::vector<std::string> names;
    const std::shared_ptr<const LevelWork> work;
    std::mutex mutex;
    std::condition_variable done;
    std::vector<Slot> slots;
    long long bytes_in_flight = 0;
    std::size_t outstanding = 0;  // posted and not yet run or skipped
    bool cancelled = false;
};

bool ReadAhead::Available() {
    return WorkerPool::Instance().Available();
}

ReadAhead::ReadAhead(const FolderRef& folder, std::vector<std::string> names,
                     std::shared_ptr<const LevelWork> work)
    : shared_(std::make_shared<Shared>(folder, std::move(names), std::move(work))) {
    while (next_submit_ < shared_->names.size() && next_submit_ < kWindow)
        Submit(next_submit_++);
}

void ReadAhead::Submit(std::size_t index) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        ++shared_->outstanding;
    }
    std::shared_ptr<Shared> shared = shared_;
    WorkerPool::Instance().Post([shared, index] {
        shared->Run(index);
        std::lock_guard<std::mutex> lock(shared->mutex);
        --shared->outstanding;
        shared->done.notify_all();
    });
}

std::unique_ptr<PreparedFile> ReadAhead::Take(std::size_t index) {
    std::unique_ptr<PreparedFile> result;
    {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        if (index >= shared_->slots.size())
            return nullptr;
        Shared::Slot& slot = shared_->slots[index];
        if (slot.state == Shared::State::kQueued) {
            // No worker has got to it: the walk does it now rather than wait.
            slot.state = Shared::State::kSkipped;
        } else {
            shared_->done.wait(lock, [&slot] { return slot.state != Shared::State::kRunning; });
            result = std::move(slot.result);
            shared_->bytes_in_flight -= slot.bytes;
            slot.bytes = 0;
        }
    }
    if (next_submit_ < shared_->names.size())
        Submit(next_submit_++);
    return result;
}

ReadAhead::~ReadAhead() {
    std::vector<std::unique_ptr<PreparedFile>> untaken;
    {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        shared_->cancelled = true;
        // Tasks still queued skip themselves; running ones finish their file first.
        shared_->done.wait(lock, [this] { return shared_->outstanding == 0; });
        for (Shared::Slot& slot : shared_->slots) {
            if (slot.result)
                untaken.push_back(std::move(slot.result));
        }
    }
    // untaken goes here, closing the files its workers kept open.
}

}  // namespace velmora
