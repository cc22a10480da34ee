/*
 * Runs vlm, or another program named in the launch, as a child process and gathers its output, its
 * exit status and the time it took. StartVlm forks and prepares the child, while VlmProcess holds
 * the reading ends of its pipes and, if asked for, the master of a pseudo-terminal. ReadOnce is
 * the single step that reads, types answers and keeps the clock; ReadUntil and Finish are loops
 * over it, so a signal or time limit takes effect only while one of them runs. Finish comes last,
 * since it reaps the child; a process left unfinished is killed by the destructor.
 */
#include "support/vlm_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "support/temp_tree.h"

namespace velmora::testing {
namespace {

// The prompt vlm writes after each question.
constexpr const char* kPromptMark = "(d/n/o): ";

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::size_t CountOf(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Whether every folder on the way to path, and path itself, may be entered or run by others.
bool OthersMayRun(const std::string& path) {
    // "/a/b/vlm" is checked as "/a", "/a/b" and, once at is npos, the whole path. Only the bit for
    // others is read, so access through owner or group does not count.
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        struct stat st {};
        if (::stat(path.substr(0, at).c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
            return false;
        if (at == std::string::npos)
            return true;
    }
}

// What the child executes: the program asked for, or vlm. A run as another user gets a copy of
// vlm in a folder of its own under TMPDIR where the built one is out of that user's reach (a
// build in root's home, say); the copy is made here, before the fork, and once.
std::string ProgramFor(const VlmLaunch& launch) {
    if (!launch.program.empty())
        return launch.program;
    if (!launch.uid || OthersMayRun(VlmPath()))
        return VlmPath();
    // Both statics are set up by the first launch that needs them and shared by later ones.
    // mkdtemp gives the folder mode 0700, so it has to be opened before another user can reach the
    // copy.
    static TempTree folder;
    static const std::string copy = [] {
        const std::string path = folder / "vlm";
        WriteFile(path, ReadFile(VlmPath()), 0755);
        folder.OpenToOthers();
        return path;
    }();
    return copy;
}

// In the child, between fork and exec: only calls that are safe there. Exit codes 120 to 124
// tell where the child failed.
void ChildSetup(const VlmLaunch& launch, int out_fd, int err_fd, const char* terminal_name) {
    // Duplicates made by dup2 do not carry close-on-exec, so 1 and 2 survive execve while
    // descriptors opened with O_CLOEXEC go away there.
    if (::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0)
        _exit(120);
    ::setsid();  // no controlling terminal, unless the one opened next
    int in = -1;
    // The first source that is set wins, in this order. With none, descriptor 0 is closed and the
    // program starts without a standard input.
    if (launch.terminal) {
        in = ::open(terminal_name, O_RDWR);  // becomes the controlling terminal
        if (in < 0)
            _exit(120);
    } else if (launch.input_pipe) {
        int ends[2];
        if (::pipe(ends) != 0)
            _exit(120);
        // The whole input is written before anything reads it, so it must fit in the pipe's
        // buffer. Closing the writing end lets the program meet the end of input after the last
        // byte.
        const std::string& bytes = *launch.input_pipe;
        if (!bytes.empty() &&
            ::write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            _exit(120);
        ::close(ends[1]);
        in = ends[0];
    } else if (!launch.input_file.empty()) {
        in = ::open(launch.input_file.c_str(), O_RDONLY);
        if (in < 0)
            _exit(120);
    } else if (launch.null_input) {
        in = ::open("/dev/null", O_RDONLY);
        if (in < 0)
            _exit(120);
    } else {
        ::close(0);
    }
    // open returns the lowest free descriptor, so in may already be 0; closing it after a dup2
    // onto itself would lose the input.
    if (in >= 0 && in != 0) {
        if (::dup2(in, 0) < 0)
            _exit(120);
        ::close(in);
    }
    // The signal mask and ignored signals outlast execve, so without this reset the test process's
    // own settings would reach the program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGTERM, SIGPIPE, SIGXFSZ, SIGHUP})
        ::signal(sig, SIG_DFL);
    // Has to follow the loop above, which sets SIGXFSZ back to its default. With the signal
    // ignored, a write beyond the size limit fails with EFBIG instead of ending the process.
    if (launch.ignore_sigxfsz)
        ::signal(SIGXFSZ, SIG_IGN);
    if (launch.file_size_limit) {
        rlimit limit{*launch.file_size_limit, *launch.file_size_limit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(121);
    }
    // Done before the user changes, so the folder need not be one that user could reach by path.
    if (!launch.cwd.empty() && ::chdir(launch.cwd.c_str()) != 0)
        _exit(122);
    if (launch.uid) {
        // Groups first, then gid, then uid: once setuid has given up root, the other two would be
        // refused. Without a gid the uid's number serves as the group, and an empty groups list
        // drops the supplementary groups.
        if (::setgroups(launch.groups.size(), launch.groups.data()) != 0 ||
            ::setgid(launch.gid.value_or(*launch.uid)) != 0 || ::setuid(*launch.uid) != 0)
            _exit(123);
    }
}

std::string Head(const std::string& text) {
    return text.substr(0, 3000);
}

}  // namespace

std::string VlmPath() {
    return VLM_BINARY;
}

bool VlmIsSanitized() {
    // Looks for the name of AddressSanitizer's start-up function in the bytes of the binary; the
    // static keeps the answer, so the file is read once.
    static const bool sanitized = ReadFile(VlmPath()).find("__asan_init") != std::string::npos;
    return sanitized;
}

double MonotonicSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

std::vector<std::string> VlmOutput::Rows() const {
    // "a\nb" gives "a" and "b<no LF>", "a\n" gives just "a", and empty output gives no rows.
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t lf = out.find('\n'); lf != std::string::npos; lf = out.find('\n', start)) {
        rows.push_back(out.substr(start, lf - start));
        start = lf + 1;
    }
    if (start < out.size())
        rows.push_back(out.substr(start) + "<no LF>");
    return rows;
}

std::string VlmOutput::Describe() const {
    std::ostringstream text;
    text << "exit " << exit_code << ", signal " << term_signal << (timed_out ? ", TIMED OUT" : "")
         << ", " << seconds << " s\n--- stdout (" << out.size() << " bytes)\n"
         << Head(out) << "\n--- stderr\n"
         << Head(err);
    return text.str();
}

// Sets exit_code or term_signal, not both; the other keeps the value it had.
void TakeExitStatus(VlmOutput& result, int status) {
    if (WIFEXITED(status))
        result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.term_signal = WTERMSIG(status);
}

pid_t StartVlm(const VlmLaunch& launch, int out_fd, int err_fd, const std::string& terminal_name,
               const std::function<void()>& in_child) {
    // Resolved before the fork because it may copy a file and throw, which must happen in the
    // parent.
    const std::string program = ProgramFor(launch);
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), launch.args.begin(), launch.args.end());
    // These pointers lead into the strings of argv_text, which must not grow from here on. execve
    // needs the null pointer at the end.
    std::vector<char*> argv;
    for (std::string& arg : argv_text)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The launch's own entries (the later of two of one name wins), set in the child over the
    // environment it inherits, before in_child, which may add to them (ASAN_OPTIONS under the
    // tracer).
    std::vector<std::string> env_text{"XDG_CONFIG_HOME=/nonexistent/velmora-test-config"};
    env_text.insert(env_text.end(), launch.environment.begin(), launch.environment.end());

    const pid_t pid = ::fork();
    if (pid < 0)
        Fail("fork");
    if (pid == 0) {
        ChildSetup(launch, out_fd, err_fd, terminal_name.c_str());
        // putenv keeps the pointer itself, not a copy, so env_text has to stay alive until execve.
        for (std::string& entry : env_text)
            ::putenv(entry.data());
        if (in_child)
            in_child();
        ::execve(argv[0], argv.data(), environ);
        // Reached only when execve fails. _exit skips static destructors and stdio flushing, which
        // would otherwise act on the parent's folders and buffered text a second time.
        _exit(124);
    }
    return pid;
}

// ---------------------------------------------------------------- VlmProcess

VlmProcess::VlmProcess(VlmLaunch launch) : launch_(std::move(launch)) {
    // The signal delay, the time limit and the reported seconds all count from here, so they
    // include the fork and any copying of the program.
    start_ = MonotonicSeconds();
    int out_pipe[2];
    int err_pipe[2];
    // O_CLOEXEC keeps these ends out of other programs the test starts; a writing end held there
    // would delay the end of the stream.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0)
        Fail("pipe");
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        Fail("pipe");
    }
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
    // The parent has to drop its writing ends once the child has them, since the reading ends
    // report no end of file while one is open.
    const auto close_writing_ends = [&] {
        ::close(out_pipe[1]);
        ::close(err_pipe[1]);
    };
    if (launch_.stdout_pipe_size != 0 &&
        ::fcntl(out_pipe[1], F_SETPIPE_SZ, launch_.stdout_pipe_size) < 0) {
        close_writing_ends();
        Fail("F_SETPIPE_SZ");
    }
    std::string slave_name;
    if (launch_.terminal) {
        // O_NOCTTY keeps the terminal from becoming the test process's own; the child opens the
        // slave without it after setsid.
        master_fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_fd_ < 0 || ::grantpt(master_fd_) != 0 || ::unlockpt(master_fd_) != 0) {
            close_writing_ends();
            Fail("posix_openpt");
        }
        slave_name = ::ptsname(master_fd_);
        // Held open here as well, so that the master never reads the end of the terminal
        // before vlm has opened it.
        slave_fd_ = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_fd_ < 0) {
            close_writing_ends();
            Fail("open pty slave");
        }
    }
    try {
        pid_ = StartVlm(launch_, out_pipe[1], err_pipe[1], slave_name);
    } catch (...) {
        close_writing_ends();
        throw;
    }
    close_writing_ends();
    // Both flags are cleared once their moment has come, so each acts at most once. A timeout of
    // zero or less means no limit.
    signal_due_ = launch_.signal_after_us.has_value();
    deadline_set_ = launch_.timeout_seconds > 0;
}

VlmProcess::~VlmProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {out_fd_, err_fd_, master_fd_, slave_fd_}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool VlmProcess::Ended() const {
    // WNOWAIT leaves an ended child unreaped, so Finish can still take its status and its pid
    // cannot pass to another process before a kill. With WNOHANG, waitid also returns 0 while the
    // child runs; si_pid then stays 0.
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid_;
}

// The signal asked for once its moment has come, and the kill once the time limit has passed,
// each only while the process still runs.
void VlmProcess::KeepTime() {
    const double elapsed = MonotonicSeconds() - start_;
    if (signal_due_ && elapsed * 1e6 >= static_cast<double>(*launch_.signal_after_us)) {
        signal_due_ = false;
        if (!Ended()) {
            ::kill(pid_, launch_.signal_number);
            output_.signal_sent = true;
        }
    }
    if (deadline_set_ && elapsed >= launch_.timeout_seconds) {
        deadline_set_ = false;
        signal_due_ = false;
        if (!Ended()) {
            ::kill(pid_, SIGKILL);
            output_.timed_out = true;
        }
    }
}

void VlmProcess::TypeAnswers() {
    // Counts over all terminal text so far, so a prompt split between two reads is found once
    // complete. With three prompts seen and one answer typed, answers 1 and 2 (from 0) go out now;
    // prompts beyond the last answer get nothing.
    const std::size_t prompts = CountOf(output_.terminal, kPromptMark);
    while (answers_typed_ < prompts && answers_typed_ < launch_.answers.size()) {
        const std::string line = launch_.answers[answers_typed_++] + "\n";
        if (::write(master_fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            Fail("write to terminal");
    }
}

bool VlmProcess::ReadOnce() {
    // An open terminal alone does not keep the reading going; Finish collects what it still holds.
    if (out_fd_ < 0 && err_fd_ < 0)
        return false;
    std::vector<pollfd> fds;
    for (int fd : {out_fd_, err_fd_, master_fd_}) {
        if (fd >= 0)
            fds.push_back({fd, POLLIN, 0});
    }
    // Woken at the next moment of the clock, if one is to come.
    double next = -1;
    if (signal_due_)
        next = static_cast<double>(*launch_.signal_after_us) / 1e6;
    if (deadline_set_)
        next = next < 0 ? launch_.timeout_seconds : std::min<double>(next, launch_.timeout_seconds);
    timespec wait{};
    timespec* timeout = nullptr;
    if (next >= 0) {
        // next counts from start_, so what is left is worked out anew each time: 1.25 s becomes 1
        // s and 250000000 ns. A moment already past gives 0, and ppoll returns at once for
        // KeepTime to act.
        const double left = std::max(0.0, start_ + next - MonotonicSeconds());
        wait.tv_sec = static_cast<time_t>(left);
        wait.tv_nsec = static_cast<long>((left - static_cast<double>(wait.tv_sec)) * 1e9);
        timeout = &wait;
    }
    if (::ppoll(fds.data(), fds.size(), timeout, nullptr) < 0) {
        if (errno != EINTR)
            Fail("poll");
        // An interrupted wait reports nothing to read, but the answers and the clock below are
        // still seen to.
        fds.clear();
    }
    for (const pollfd& p : fds) {
        // A hang-up is read as well, since bytes may still wait in the pipe; the stream is closed
        // only when read returns 0 or fails.
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        char buffer[65536];
        const ssize_t got = ::read(p.fd, buffer, sizeof buffer);
        std::string* target = p.fd == out_fd_   ? &output_.out
                              : p.fd == err_fd_ ? &output_.err
                                                : &output_.terminal;
        if (got > 0) {
            target->append(buffer, static_cast<std::size_t>(got));
        } else if (p.fd != master_fd_ && !(got < 0 && errno == EINTR)) {
            ::close(p.fd);
            (p.fd == out_fd_ ? out_fd_ : err_fd_) = -1;
        }
    }
    if (master_fd_ >= 0)
        TypeAnswers();
    KeepTime();
    return true;
}

bool VlmProcess::ReadUntil(const std::function<bool(const VlmOutput&)>& done) {
    // The condition is tested before the first read, so text already gathered can satisfy it.
    // Terminal text still has its carriage returns here, as only Finish removes them.
    while (!done(output_)) {
        if (!ReadOnce())
            return false;
    }
    return true;
}

void VlmProcess::Signal(int signal_number) {
    ::kill(pid_, signal_number);
}

VlmOutput VlmProcess::Finish() {
    while (ReadOnce()) {
    }
    // Both streams are closed; a process that closed them and runs on still meets its time
    // limit.
    while (deadline_set_ && !Ended()) {
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
        KeepTime();
    }
    int status = 0;
    for (;;) {
        if (::waitpid(pid_, &status, 0) == pid_)
            break;
        if (errno != EINTR)
            Fail("waitpid");
    }
    output_.seconds = MonotonicSeconds() - start_;
    // Tells the destructor that the child is reaped; its number may by now belong to another
    // process.
    pid_ = -1;
    if (master_fd_ >= 0) {
        // What the terminal still holds.
        ::fcntl(master_fd_, F_SETFL, O_NONBLOCK);
        // slave_fd_ is still open, so a blocking read would wait for more text; non-blocking, it
        // fails once the terminal is empty and ends the loop.
        char buffer[4096];
        for (ssize_t got; (got = ::read(master_fd_, buffer, sizeof buffer)) > 0;)
            output_.terminal.append(buffer, static_cast<std::size_t>(got));
    }
    // The terminal turns every LF written into CR LF.
    std::erase(output_.terminal, '\r');
    TakeExitStatus(output_, status);
    return output_;
}

VlmOutput RunVlm(const VlmLaunch& launch) {
    // Should Finish throw, the destructor still kills and reaps the child.
    VlmProcess process(launch);
    return process.Finish();
}

VlmOutput RunVlm(const std::vector<std::string>& args, const std::string& cwd) {
    VlmLaunch launch;
    launch.args = args;
    launch.cwd = cwd;
    return RunVlm(launch);
}

// ---------------------------------------------------------------- OutputFiles

OutputFiles::OutputFiles() {
    const auto make = [](std::string& path, const char* suffix) {
        path = TempBase() + "/velmora-output-XXXXXX" + suffix;
        // 4 is the length of both suffixes, which mkostemps has to skip to find the X characters
        // it replaces in path.
        const int fd = ::mkostemps(path.data(), 4, O_CLOEXEC);
        if (fd < 0)
            Fail("mkostemps " + path);
        return fd;
    };
    out_fd_ = make(out_path_, ".out");
    // No destructor runs for a constructor that throws, so the first file is closed and removed
    // here.
    try {
        err_fd_ = make(err_path_, ".err");
    } catch (...) {
        ::close(out_fd_);
        ::unlink(out_path_.c_str());
        throw;
    }
}

OutputFiles::~OutputFiles() {
    ::close(out_fd_);
    ::close(err_fd_);
    ::unlink(out_path_.c_str());
    ::unlink(err_path_.c_str());
}

void OutputFiles::Collect(VlmOutput& result) const {
    // Read by path and so from the start, whatever offset writing has left on the held
    // descriptors.
    result.out = ReadFile(out_path_);
    result.err = ReadFile(err_path_);
}

}  // namespace velmora::testing
