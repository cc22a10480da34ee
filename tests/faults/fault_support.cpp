#include "fault_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/published_tables.h"

namespace faults {
namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

double Now() {
    return velmora::testing::MonotonicSeconds();
}

// The bytes of an open file (the buffer lives on the heap: SnapshotAt recurses once per level).
std::string ReadAll(int fd) {
    std::string bytes;
    std::vector<char> buf(1 << 16);
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n <= 0)
            break;
        bytes.append(buf.data(), static_cast<std::size_t>(n));
    }
    return bytes;
}

// Snapshot of the tree below the open folder dir_fd; prefix names it.
void SnapshotAt(int dir_fd, const std::string& prefix, Snapshot& out) {
    DIR* dir = ::fdopendir(dir_fd);
    if (dir == nullptr) {
        ::close(dir_fd);
        Fail("fdopendir " + prefix);
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const std::string rel = prefix.empty() ? name : prefix + "/" + name;
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (sub >= 0)
                SnapshotAt(sub, rel, out);
        } else if (S_ISREG(st.st_mode)) {
            const int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW);
            if (fd < 0)
                continue;
            out[rel] = ReadAll(fd);
            ::close(fd);
        }
    }
    ::closedir(dir);
}

}  // namespace

Snapshot TakeSnapshot(const std::string& root) {
    Snapshot out;
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        Fail("open " + root);
    SnapshotAt(fd, "", out);
    return out;
}

std::vector<std::string> TemporaryFiles(const std::string& root) {
    std::vector<std::string> found;
    for (const auto& [path, bytes] : TakeSnapshot(root)) {
        const std::size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (IsTemporaryName(name))
            found.push_back(path);
    }
    return found;
}

std::vector<std::string> Rows(const std::string& out) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        rows.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return rows;
}

std::vector<std::string> FileRows(const std::string& out) {
    std::vector<std::string> rows;
    for (const std::string& row : Rows(out)) {
        if (row.size() > 5 && row.compare(row.size() - 5, 5, " Byte") == 0 &&
            row.find(" - ") != std::string::npos && row.rfind("UKUPNO: ", 0) != 0) {
            rows.push_back(row);
        } else if (row.size() > 14 && row.compare(row.size() - 14, 14, " - (Read-only)") == 0) {
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<std::string> NotInOldTableRows(const std::string& out) {
    static const std::string kMark = " - nije promijenjena, slova nisu u tablici ";
    std::vector<std::string> rows;
    for (const std::string& row : Rows(out)) {
        if (row.find(kMark) != std::string::npos)
            rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> LeftoverRows(const std::string& out) {
    static const std::string kEnd = " - uklonjena privremena datoteka prekinutog rada";
    std::vector<std::string> rows;
    for (const std::string& row : Rows(out)) {
        if (row.size() > kEnd.size() &&
            row.compare(row.size() - kEnd.size(), kEnd.size(), kEnd) == 0)
            rows.push_back(row);
    }
    return rows;
}

std::string RowPath(const std::string& row) {
    const std::size_t sep = row.rfind(" - ");
    return sep == std::string::npos ? row : row.substr(0, sep);
}

long long BytesLost(const std::string& got, const std::vector<std::string>& allowed) {
    long long best = static_cast<long long>(got.size());
    for (const std::string& want : allowed) {
        if (got == want)
            return 0;
        long long lost = 0;
        for (std::size_t i = 0; i < want.size(); ++i) {
            if (i >= got.size() || got[i] != want[i])
                ++lost;
        }
        best = std::min(best, lost);
    }
    return best;
}

RunSpec In(const std::string& cwd, std::vector<std::string> args) {
    RunSpec request;
    request.cwd = cwd;
    request.args = std::move(args);
    request.null_input = true;
    request.timeout_seconds = 120;
    return request;
}

// ---------------------------------------------------------------- Tracee

bool Tracee::Supported() {
#if defined(__x86_64__) && defined(__linux__)
    return true;
#else
    return false;
#endif
}

// The tracer follows every thread of vlm: PTRACE_O_TRACECLONE traces each new thread from its
// start, with the options of its parent. The stops of all threads come through one waitpid;
// vlm is the leader of a process group of its own (setsid in ChildSetup), so waitpid(-pid_)
// takes the stops of its threads (__WALL: threads too) and never the status of another child of
// the test. Each thread keeps its own entry/exit state and its own pending fault.
Tracee::Tracee(const RunSpec& request) {
    start_ = Now();
    pid_ = velmora::testing::StartVlm(request, output_.out_fd(), output_.err_fd(), {}, [] {
        // LeakSanitizer cannot stop a process that is traced; in a sanitizer build the leak
        // check is left to the untraced runs. The frames of returned functions stay poisoned,
        // so that a late write into one (from a signal handler, say) shows.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options =
            std::string(asan ? asan : "") + ":detect_leaks=0:detect_stack_use_after_return=1";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(125);
        ::raise(SIGSTOP);
    });
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_ || !WIFSTOPPED(status))
        Fail("tracee did not stop");
    if (::getpgid(pid_) != pid_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        Fail("tracee leads no process group");
    }
    ::ptrace(
        PTRACE_SETOPTIONS, pid_, nullptr,
        reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL));
    threads_[pid_];
    tid_ = pid_;  // its SIGSTOP, which the first Next() swallows
    // Run up to the exec, so that the first stops are vlm's own.
    while (Next()) {
        if (!at_entry_ && number_ == SYS_execve)
            break;
    }
}

Tracee::~Tracee() {
    if (!ended_) {
        ::kill(pid_, SIGKILL);
        Reap();
    }
}

// Resumes a stopped thread, with a signal to deliver or 0. A thread that a SIGKILL has taken
// out of its stop is gone (ESRCH); its end comes through waitpid.
void Tracee::Resume(pid_t tid, int sig) {
    const __ptrace_request request = finishing_ ? PTRACE_CONT : PTRACE_SYSCALL;
    if (::ptrace(request, tid, nullptr, reinterpret_cast<void*>(static_cast<long>(sig))) != 0 &&
        errno != ESRCH) {
        Fail(finishing_ ? "PTRACE_CONT" : "PTRACE_SYSCALL");
    }
}

// What waitpid reported of a thread. Every stop but a system call stop is resumed here: a new
// thread's first stop (SIGSTOP), the clone event of its parent, and signals, which are delivered
// to the thread that stopped with them (SIGTRAP and SIGSTOP are the tracer's and are dropped).
Tracee::Event Tracee::Take(pid_t tid, int status) {
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
        threads_.erase(tid);
        if (tid != pid_)
            return Event::kThreadGone;
        // The leader is reported last, once every other thread of it is gone.
        ended_ = true;
        final_status_ = status;
        tid_ = -1;
        held_.clear();
        threads_.clear();
        return Event::kEnded;
    }
    if (!WIFSTOPPED(status))
        return Event::kOther;
    threads_[tid];  // a new thread may stop before its parent's clone event is seen
    const int sig = WSTOPSIG(status);
    if (sig == (SIGTRAP | 0x80))
        return Event::kCall;
    Resume(tid, sig == SIGTRAP || sig == SIGSTOP ? 0 : sig);
    return Event::kOther;
}

// Makes the system call stop of tid the current stop. False when the thread is gone (killed
// while it stopped).
bool Tracee::TakeCall(pid_t tid) {
    user_regs_struct regs{};
    if (::ptrace(PTRACE_GETREGS, tid, nullptr, &regs) != 0) {
        if (errno == ESRCH)
            return false;
        Fail("PTRACE_GETREGS");
    }
    Thread& thread = threads_[tid];
    tid_ = tid;
    thread.in_call = !thread.in_call;
    at_entry_ = thread.in_call;
    if (at_entry_) {
        thread.number = static_cast<long>(regs.orig_rax);
        thread.args = {static_cast<long>(regs.rdi), static_cast<long>(regs.rsi),
                       static_cast<long>(regs.rdx), static_cast<long>(regs.r10),
                       static_cast<long>(regs.r8),  static_cast<long>(regs.r9)};
    }
    number_ = thread.number;
    args_ = thread.args;
    if (!at_entry_) {
        result_ = static_cast<long>(regs.rax);
        if (thread.fail_err != 0) {
            SetResult(-thread.fail_err);
            result_ = -thread.fail_err;
            thread.fail_err = 0;
        }
    }
    return true;
}

// The next change of state of any thread of the traced process; -1 with errno when there is none.
pid_t Tracee::WaitAnyThread(int& status) const {
    for (;;) {
        const pid_t tid = ::waitpid(-pid_, &status, __WALL);
        if (tid >= 0 || errno != EINTR)
            return tid;
    }
}

// Waits for the next system call stop: of any thread (only < 0), or of the thread only, while
// the call stops of others are held, stopped, for the Next() calls that follow. False once the
// process has ended, or when the thread only is gone.
bool Tracee::WaitForCall(pid_t only) {
    while (only < 0 && !held_.empty()) {
        const pid_t tid = held_.front();
        held_.pop_front();
        if (TakeCall(tid))
            return true;
    }
    for (;;) {
        int status = 0;
        const pid_t tid = WaitAnyThread(status);
        if (tid < 0)
            Fail("waitpid");
        switch (Take(tid, status)) {
            case Event::kEnded:
                return false;
            case Event::kThreadGone:
                if (tid == only)
                    return false;
                break;
            case Event::kCall:
                if (only >= 0 && tid != only)
                    held_.push_back(tid);
                else if (TakeCall(tid))
                    return true;
                break;
            case Event::kOther:
                break;
        }
    }
}

// After a SIGKILL: collects every thread, the leader last.
void Tracee::Reap() noexcept {
    for (;;) {
        int status = 0;
        const pid_t tid = WaitAnyThread(status);
        if (tid < 0)
            break;  // nothing is left to wait for
        if (tid == pid_ && (WIFEXITED(status) || WIFSIGNALED(status))) {
            final_status_ = status;
            break;
        }
    }
    ended_ = true;
    tid_ = -1;
    held_.clear();
    threads_.clear();
}

bool Tracee::Next() {
    if (ended_)
        return false;
    // The other threads run already, or wait in held_.
    if (tid_ >= 0)
        Resume(tid_, 0);
    tid_ = -1;
    return WaitForCall(-1);
}

long Tracee::arg(int i) const {
    return args_.at(static_cast<std::size_t>(i));
}

long Tracee::result() const {
    return result_;
}

std::string Tracee::ReadString(long address) const {
    std::string text;
    for (long at = address;; at += static_cast<long>(sizeof(long))) {
        errno = 0;
        const long word = ::ptrace(PTRACE_PEEKDATA, tid_, reinterpret_cast<void*>(at), nullptr);
        if (errno != 0)
            return text;
        const char* bytes = reinterpret_cast<const char*>(&word);
        for (std::size_t i = 0; i < sizeof(long); ++i) {
            if (bytes[i] == '\0')
                return text;
            text += bytes[i];
        }
        if (text.size() > 65536)
            return text;
    }
}

std::string Tracee::ReadBytes(long address, std::size_t length) const {
    std::string bytes;
    for (long at = address; bytes.size() < length; at += static_cast<long>(sizeof(long))) {
        errno = 0;
        const long word = ::ptrace(PTRACE_PEEKDATA, tid_, reinterpret_cast<void*>(at), nullptr);
        if (errno != 0)
            break;
        bytes.append(reinterpret_cast<const char*>(&word), sizeof(long));
    }
    bytes.resize(std::min(bytes.size(), length));
    return bytes;
}

namespace {

// A path argument of a call that takes a folder descriptor with it, as a full path: relative
// names are read against that folder (AT_FDCWD: the tracee's working folder).
std::string AgainstFolder(const Tracee& t, long folder_fd, const std::string& name) {
    if (name.empty() || name.front() == '/')
        return name;
    const std::string folder =
        static_cast<int>(folder_fd) == AT_FDCWD ? t.WorkingFolder() : t.FdPath(folder_fd);
    return folder.empty() ? name : folder + "/" + name;
}

}  // namespace

std::string Tracee::WorkingFolder() const {
    const std::string link = "/proc/" + std::to_string(pid_) + "/cwd";
    char target[4096];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

std::string Tracee::PathArg() const {
    switch (number_) {
        case SYS_open:
        case SYS_stat:
        case SYS_lstat:
        case SYS_rename:
        case SYS_unlink:
        case SYS_chmod:
        case SYS_access:
            return ReadString(arg(0));
        case SYS_openat:
        case SYS_newfstatat:
        case SYS_statx:
        case SYS_unlinkat:
        case SYS_renameat:
        case SYS_renameat2:
        case SYS_fchmodat:
        case SYS_faccessat:
        case SYS_openat2:
            return AgainstFolder(*this, arg(0), ReadString(arg(1)));
        default:
            return {};
    }
}

std::string Tracee::SecondPathArg() const {
    switch (number_) {
        case SYS_rename:
            return ReadString(arg(1));
        case SYS_renameat:
        case SYS_renameat2:
            return AgainstFolder(*this, arg(2), ReadString(arg(3)));
        default:
            return {};
    }
}

std::string Tracee::FdPath(long fd) const {
    const std::string link = "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd);
    char target[4096];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

void Tracee::SetResult(long value) {
    user_regs_struct regs{};
    ::ptrace(PTRACE_GETREGS, tid_, nullptr, &regs);
    regs.rax = static_cast<unsigned long long>(value);
    ::ptrace(PTRACE_SETREGS, tid_, nullptr, &regs);
}

void Tracee::FailCall(int err) {
    if (!at_entry_ || tid_ < 0)
        throw std::logic_error("FailCall at an exit stop");
    user_regs_struct regs{};
    ::ptrace(PTRACE_GETREGS, tid_, nullptr, &regs);
    regs.orig_rax = static_cast<unsigned long long>(-1);  // no such call: nothing happens
    ::ptrace(PTRACE_SETREGS, tid_, nullptr, &regs);
    threads_[tid_].fail_err = err;
    // To the exit stop of this call, where the result is set; what other threads do meanwhile
    // waits for the Next() calls after it, so the test sees every call.
    const pid_t failing = tid_;
    Resume(failing, 0);
    tid_ = -1;
    WaitForCall(failing);
}

bool Tracee::HoldWhileOthersRun(const std::function<bool()>& done) {
    if (ended_ || tid_ < 0)
        return false;
    const pid_t held = tid_;
    // The other threads' call stops go by without becoming the current stop: resumed at once,
    // with what the tracer keeps of each thread brought up to date.
    const auto pass = [this, held](pid_t tid) {
        Thread& thread = threads_[tid];
        thread.in_call = !thread.in_call;
        if (tid != held)
            Resume(tid, 0);
    };
    while (!held_.empty()) {
        const pid_t tid = held_.front();
        held_.pop_front();
        pass(tid);
    }
    const double start = Now();
    while (!done()) {
        if (Now() - start > 60)
            return false;
        int status = 0;
        const pid_t tid = ::waitpid(-pid_, &status, __WALL | WNOHANG);
        if (tid < 0) {
            if (errno == EINTR)
                continue;
            return false;  // nothing but the held thread can change any more
        }
        if (tid == 0) {
            ::usleep(200);
            continue;
        }
        switch (Take(tid, status)) {
            case Event::kCall:
                pass(tid);
                break;
            case Event::kEnded:
                return false;
            case Event::kThreadGone:
            case Event::kOther:
                break;
        }
    }
    return true;
}

void Tracee::Kill() {
    if (ended_)
        return;
    ::kill(pid_, SIGKILL);
    Reap();
}

// Detaching is no way to let every thread go: a thread can be detached only while it is
// stopped, and the others run on, traced, into stops that no one would resume. So the tracer
// stays, and from here on resumes every thread with PTRACE_CONT, which drops the system call
// stops: each thread stops once more at most (at the call it is in or makes next), then only
// for signals, which are delivered as before, and new threads, until the leader ends.
RunResult Tracee::Finish() {
    if (!ended_) {
        finishing_ = true;
        if (tid_ >= 0)
            Resume(tid_, 0);
        tid_ = -1;
        for (const pid_t tid : held_)
            Resume(tid, 0);
        held_.clear();
        // A hang still ends the test.
        const double start = Now();
        while (!ended_) {
            int status = 0;
            const pid_t tid = ::waitpid(-pid_, &status, __WALL | WNOHANG);
            if (tid < 0) {
                if (errno == EINTR)
                    continue;
                Fail("waitpid");
            }
            if (tid == 0) {
                if (Now() - start > 120) {
                    ::kill(pid_, SIGKILL);
                    Reap();
                    break;
                }
                ::usleep(1000);
                continue;
            }
            if (Take(tid, status) == Event::kCall)
                Resume(tid, 0);
        }
    }
    return Collect(final_status_);
}

RunResult Tracee::Collect(int status) {
    RunResult result;
    result.seconds = Now() - start_;
    velmora::testing::TakeExitStatus(result, status);
    output_.Collect(result);
    return result;
}

// ---------------------------------------------------------------- file systems

bool CanMount() {
    TempDir probe;
    SmallFileSystem fs(probe.path(), 64 * 1024);
    return fs.ok();
}

SmallFileSystem::SmallFileSystem(const std::string& path, long long bytes) : path_(path) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    ok_ = ::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
    if (ok_)
        ::umount2(path_.c_str(), MNT_DETACH);
}

// ---------------------------------------------------------------- conversions

const std::string kLettersCp1250 = velmora::testing::LettersOf("Windows CP-1250");
const std::string kLettersIso = velmora::testing::LettersOf("ISO 8859-2");

std::string DefaultConversion(const std::string& text) {
    // Entry 0 first: every "charset=windows-1250", without regard to ASCII letter case (the
    // texts of the tests hold no other letters in it), then the letters.
    static const std::string kFrom = "charset=windows-1250";
    static const std::string kTo = "charset=ISO-8859-2";
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        bool match = i + kFrom.size() <= text.size();
        for (std::size_t k = 0; match && k < kFrom.size(); ++k) {
            const char a = text[i + k];
            const char lower = (a >= 'A' && a <= 'Z') ? static_cast<char>(a - 'A' + 'a') : a;
            match = lower == kFrom[k];
        }
        if (match) {
            out += kTo;
            i += kFrom.size();
        } else {
            out += text[i++];
        }
    }
    for (char& c : out) {
        const std::size_t at = kLettersCp1250.find(c);
        if (at != std::string::npos)
            c = kLettersIso[at];
    }
    return out;
}

// ---------------------------------------------------------------- sample trees

std::string SampleText(std::size_t length, unsigned seed) {
    std::uint64_t state = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>(state >> 33);
    };
    static const std::string kPlain = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ,.;:<>/=\"0123456789";
    std::string text;
    text.reserve(length + 256);
    while (text.size() < length) {
        const unsigned kind = next() % 16;
        if (kind == 0) {
            text += (next() % 2) ? "<meta charset=windows-1250>" : "CHARSET=Windows-1250";
        }
        const std::size_t line = 10 + next() % 150;
        for (std::size_t i = 0; i < line; ++i) {
            const unsigned pick = next() % 10;
            if (pick == 0)
                text += kLettersCp1250[next() % kLettersCp1250.size()];
            else
                text += kPlain[next() % kPlain.size()];
        }
        text += "\r\n";
    }
    return text;
}

Snapshot MakeSampleTree(const std::string& root, int folders, int files_per_folder, unsigned seed,
                        bool some_large) {
    Snapshot files;
    unsigned n = seed;
    for (int f = -1; f < folders; ++f) {
        const std::string folder = f < 0 ? std::string() : "f" + std::to_string(f);
        if (!folder.empty())
            MakeDirs(root + "/" + folder);
        for (int i = 0; i < files_per_folder; ++i) {
            ++n;
            std::size_t size = 200 + (n * 7919u) % 60000;
            if (some_large && n % 97 == 0)
                size = 2 * 1024 * 1024;
            const std::string name = "p" + std::to_string(i) + ".htm";
            const std::string rel = folder.empty() ? name : folder + "/" + name;
            const std::string text = SampleText(size, n);
            WriteFile(root + "/" + rel, text);
            files[rel] = text;
        }
    }
    return files;
}

void MakeDeepTree(const std::string& root, const std::string& name, int levels,
                  const std::string& text) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        Fail("open " + root);
    for (int level = 0; level < levels; ++level) {
        if (::mkdirat(fd, name.c_str(), 0755) != 0)
            Fail("mkdirat");
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        if (next < 0)
            Fail("openat");
        ::close(fd);
        fd = next;
        const int file = ::openat(fd, "x.htm", O_WRONLY | O_CREAT, 0644);
        if (file < 0 ||
            ::write(file, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            Fail("write x.htm");
        ::close(file);
    }
    ::close(fd);
}

bool CountedCall(const Tracee& t) {
    return t.at_entry() && t.number() != SYS_futex;
}

bool MainThreadCall(const Tracee& t) {
    return CountedCall(t) && t.tid() == t.pid();
}

bool RunUntil(Tracee& tracee, const std::function<bool(const Tracee&)>& pred) {
    while (tracee.Next()) {
        if (pred(tracee))
            return true;
    }
    return false;
}

bool StrictFaults() {
    const char* value = std::getenv("VELMORA_STRICT_FAULTS");
    return value && std::string(value) == "1";
}

void ReportRow(const std::string& what, long long tries, long long bytes_lost) {
    std::printf("FAULT-ROW | %s | %lld | %lld\n", what.c_str(), tries, bytes_lost);
    std::fflush(stdout);
}

}  // namespace faults
