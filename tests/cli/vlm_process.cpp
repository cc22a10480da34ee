#include "vlm_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::cli_test {
namespace {

// The prompt vlm writes after each question.
constexpr const char* kPromptMark = "(d/n/o): ";

std::size_t CountOf(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

void Fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

std::vector<std::string> VlmOutput::Rows() const {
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

VlmProcess::VlmProcess(VlmLaunch launch) : launch_(std::move(launch)) {
    int out_pipe[2];
    int err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0)
        Fail("pipe");
    if (launch_.stdout_pipe_size != 0 &&
        ::fcntl(out_pipe[1], F_SETPIPE_SZ, launch_.stdout_pipe_size) < 0) {
        Fail("F_SETPIPE_SZ");
    }
    std::string slave_name;
    if (launch_.terminal) {
        master_fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_fd_ < 0 || ::grantpt(master_fd_) != 0 || ::unlockpt(master_fd_) != 0)
            Fail("posix_openpt");
        slave_name = ::ptsname(master_fd_);
        // Held open here as well, so that the master never reads the end of the terminal
        // before vlm has opened it.
        slave_fd_ = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_fd_ < 0)
            Fail("open pty slave");
    }

    std::vector<std::string> argv_text{VLM_BINARY};
    argv_text.insert(argv_text.end(), launch_.args.begin(), launch_.args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_text)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0)
        Fail("fork");
    if (pid_ == 0) {
        if (launch_.terminal) {
            ::setsid();
            const int tty = ::open(slave_name.c_str(), O_RDWR);  // the controlling terminal
            if (tty < 0 || ::dup2(tty, 0) < 0)
                ::_exit(126);
        } else {
            ::close(0);
        }
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        if (!launch_.cwd.empty() && ::chdir(launch_.cwd.c_str()) != 0)
            ::_exit(125);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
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

void VlmProcess::TypeAnswers() {
    const std::size_t prompts = CountOf(output_.terminal, kPromptMark);
    while (answers_typed_ < prompts && answers_typed_ < launch_.answers.size()) {
        const std::string line = launch_.answers[answers_typed_++] + "\n";
        if (::write(master_fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            Fail("write to terminal");
    }
}

bool VlmProcess::ReadOnce() {
    std::vector<pollfd> fds;
    for (int fd : {out_fd_, err_fd_, master_fd_}) {
        if (fd >= 0)
            fds.push_back({fd, POLLIN, 0});
    }
    if (out_fd_ < 0 && err_fd_ < 0)
        return false;
    if (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR)
            return true;
        Fail("poll");
    }
    for (const pollfd& p : fds) {
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        char buffer[65536];
        const ssize_t got = ::read(p.fd, buffer, sizeof buffer);
        std::string* target = p.fd == out_fd_   ? &output_.out
                              : p.fd == err_fd_ ? &output_.err
                                                : &output_.terminal;
        if (got > 0) {
            target->append(buffer, static_cast<std::size_t>(got));
        } else if (p.fd != master_fd_) {
            ::close(p.fd);
            (p.fd == out_fd_ ? out_fd_ : err_fd_) = -1;
        }
    }
    if (master_fd_ >= 0)
        TypeAnswers();
    return true;
}

bool VlmProcess::ReadUntil(const std::function<bool(const VlmOutput&)>& done) {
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
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_)
        Fail("waitpid");
    pid_ = -1;
    if (master_fd_ >= 0) {
        // What the terminal still holds.
        ::fcntl(master_fd_, F_SETFL, O_NONBLOCK);
        char buffer[4096];
        for (ssize_t got; (got = ::read(master_fd_, buffer, sizeof buffer)) > 0;)
            output_.terminal.append(buffer, static_cast<std::size_t>(got));
    }
    // The terminal turns every LF written into CR LF.
    std::erase(output_.terminal, '\r');
    if (WIFEXITED(status)) {
        output_.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        output_.signal = WTERMSIG(status);
    }
    return output_;
}

VlmOutput RunVlm(const std::vector<std::string>& args, const std::string& cwd) {
    VlmProcess process(VlmLaunch{args, cwd, false, {}, 0});
    return process.Finish();
}

}  // namespace velmora::cli_test
