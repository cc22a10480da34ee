// What the file system alone costs a run that rewrites every file of a tree through a temporary
// file and a rename, without any of the run's own work: each file is read whole, one byte value
// is mapped, and the bytes go to a hidden temporary file that is renamed over the file. The old
// file's last reference is closed by four background threads, as vlm does, and the time
// includes waiting for them.
//
//   rewrite_floor TREE serial          one file after another
//   rewrite_floor TREE ahead N         N threads read and write the temporary files (and start
//                                      their writeback) ahead; the main thread renames them in
//                                      the tree's order, as an ordered run would
//   rewrite_floor TREE parallel N      N threads do everything, in no order, taking the files
//                                      one by one (so mostly in the same folder at once)
//   rewrite_floor TREE synced N        as ahead N, and the new bytes of each 128 files are put
//                                      on the disk (one syncfs) before their renames, as a
//                                      rewrite that a power cut cannot tear must do
//   rewrite_floor TREE folders N       N threads each take the next run of at most 128 files of
//                                      one folder and rewrite them, in no order across the
//                                      runs: the folders' entries change in N folders at once,
//                                      as with sed -i spread over processes by xargs
//   rewrite_floor TREE folders-synced N   as folders N, and each run's new bytes on the disk
//                                      (one syncfs) before its renames: the fastest form found
//                                      of a rewrite that a power cut cannot tear
//
// The tree is rewritten in place: run it on a fresh copy.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Job {
    int folder = -1;
    std::string name;
    int old_file = -1;
    std::atomic<bool> ready{false};
};

[[noreturn]] void Fail(const char* what, const std::string& name) {
    std::perror((std::string(what) + " " + name).c_str());
    std::exit(1);
}

std::string TemporaryName(const Job& job) {
    return "." + job.name + ".floor-tmp";
}

// Reads the file, maps one byte and writes the temporary file; optionally starts its writeback.
void Prepare(Job& job, bool start_writeback) {
    job.old_file = ::openat(job.folder, job.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (job.old_file < 0)
        Fail("open", job.name);
    struct stat st {};
    if (::fstat(job.old_file, &st) != 0)
        Fail("fstat", job.name);
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t have = 0;
    while (have < text.size()) {
        const ssize_t n = ::read(job.old_file, text.data() + have, text.size() - have);
        if (n <= 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    text.resize(have);
    for (char& c : text) {
        if (static_cast<unsigned char>(c) == 0x8a)
            c = static_cast<char>(0xa9);
    }
    const int out = ::openat(job.folder, TemporaryName(job).c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        Fail("create", job.name);
    if (::write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        Fail("write", job.name);
    if (::fchmod(out, st.st_mode & 07777) != 0)
        Fail("fchmod", job.name);
    if (start_writeback)
        ::sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(out);
}

void Commit(const Job& job) {
    if (::renameat(job.folder, TemporaryName(job).c_str(), job.folder, job.name.c_str()) != 0)
        Fail("rename", job.name);
}

class Closers {
  public:
    Closers() {
        for (int i = 0; i < 4; ++i)
            threads_.emplace_back([this] { Run(); });
    }
    void Add(int fd) {
        {
            std::lock_guard lock(mutex_);
            fds_.push_back(fd);
        }
        wake_.notify_one();
    }
    void Finish() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

  private:
    void Run() {
        for (;;) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return done_ || !fds_.empty(); });
            if (fds_.empty())
                return;
            const int fd = fds_.front();
            fds_.pop_front();
            lock.unlock();
            ::close(fd);
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<int> fds_;
    bool done_ = false;
    std::vector<std::thread> threads_;
};

// Threads that claim the indexes 0 to size - 1 in turn, each index once, and work on each.
class Workers {
  public:
    template <typename Work>
    Workers(int count, std::size_t size, Work work) {
        for (int w = 0; w < count; ++w) {
            threads_.emplace_back([this, size, work] {
                for (std::size_t i = next_.fetch_add(1); i < size; i = next_.fetch_add(1))
                    work(i);
            });
        }
    }
    ~Workers() { Join(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    void Join() {
        for (std::thread& t : threads_) {
            if (t.joinable())
                t.join();
        }
    }

  private:
    std::atomic<std::size_t> next_{0};
    std::vector<std::thread> threads_;
};

std::vector<std::unique_ptr<Job>> ListTree(const std::string& root) {
    std::vector<std::unique_ptr<Job>> jobs;
    std::vector<std::string> folders{root};
    for (std::size_t k = 0; k < folders.size(); ++k) {
        DIR* dir = ::opendir(folders[k].c_str());
        if (dir == nullptr)
            Fail("opendir", folders[k]);
        const int fd = ::open(folders[k].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            if (entry->d_type == DT_DIR) {
                folders.push_back(folders[k] + "/" + entry->d_name);
            } else if (entry->d_type == DT_REG) {
                auto job = std::make_unique<Job>();
                job->folder = fd;
                job->name = entry->d_name;
                jobs.push_back(std::move(job));
            }
        }
        ::closedir(dir);
    }
    return jobs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: rewrite_floor TREE serial | ahead N | parallel N | synced N"
                     " | folders N | folders-synced N\n");
        return 2;
    }
    const std::string mode = argv[2];
    const int workers = argc > 3 ? std::atoi(argv[3]) : 8;
    std::vector<std::unique_ptr<Job>> jobs = ListTree(argv[1]);
    Closers closers;
    const double start = Now();
    if (mode == "serial") {
        for (auto& job : jobs) {
            Prepare(*job, false);
            Commit(*job);
            closers.Add(job->old_file);
        }
    } else if (mode == "ahead" || mode == "parallel" || mode == "synced") {
        const bool ordered = mode != "parallel";
        const bool synced = mode == "synced";
        constexpr std::size_t kBatch = 128;
        // Synced: a batch waits whole for its sync while the next one is made.
        const std::size_t ahead_files = synced ? 2 * kBatch + 64 : 64;
        std::atomic<std::size_t> committed{0};
        Workers threads(workers, jobs.size(), [&](std::size_t i) {
            Job& job = *jobs[i];
            if (!ordered) {
                Prepare(job, false);
                Commit(job);
                closers.Add(job.old_file);
                return;
            }
            while (i >= committed.load() + ahead_files)
                std::this_thread::yield();
            Prepare(job, true);
            job.ready.store(true, std::memory_order_release);
        });
        if (ordered) {
            for (std::size_t i = 0; i < jobs.size(); ++i) {
                if (synced && i % kBatch == 0) {
                    const std::size_t end = std::min(jobs.size(), i + kBatch);
                    for (std::size_t k = i; k < end; ++k) {
                        while (!jobs[k]->ready.load(std::memory_order_acquire))
                            std::this_thread::yield();
                    }
                    ::syncfs(jobs[i]->folder);
                }
                while (!jobs[i]->ready.load(std::memory_order_acquire))
                    std::this_thread::yield();
                Commit(*jobs[i]);
                closers.Add(jobs[i]->old_file);
                committed.store(i + 1);
            }
        }
        threads.Join();
    } else if (mode == "folders" || mode == "folders-synced") {
        const bool synced = mode == "folders-synced";
        constexpr std::size_t kRun = 128;
        std::vector<std::pair<std::size_t, std::size_t>> runs;  // [begin, end) of jobs
        for (std::size_t begin = 0; begin < jobs.size();) {
            std::size_t end = begin;
            while (end < jobs.size() && end - begin < kRun &&
                   jobs[end]->folder == jobs[begin]->folder)
                ++end;
            runs.emplace_back(begin, end);
            begin = end;
        }
        Workers(workers, runs.size(), [&](std::size_t r) {
            const auto [begin, end] = runs[r];
            for (std::size_t i = begin; i < end; ++i) {
                Prepare(*jobs[i], synced);
                if (!synced) {
                    Commit(*jobs[i]);
                    closers.Add(jobs[i]->old_file);
                }
            }
            if (!synced)
                return;
            ::syncfs(jobs[begin]->folder);
            for (std::size_t i = begin; i < end; ++i) {
                Commit(*jobs[i]);
                closers.Add(jobs[i]->old_file);
            }
        }).Join();
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    const double renamed = Now();
    closers.Finish();
    const double end = Now();
    const std::string label = mode == "serial" ? mode : mode + " " + std::to_string(workers);
    std::printf("%s: %zu files, %.3f s (the last rename at %.3f s)\n", label.c_str(), jobs.size(),
                end - start, renamed - start);
    return 0;
}
