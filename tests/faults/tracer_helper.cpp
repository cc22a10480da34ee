// Helper of tracer_test: a program whose second thread makes a system call while the main
// thread waits inside one of its own. The second thread opens the file named by argv[1] once the
// main thread is blocked in read on a pipe, then wakes it through the pipe; the output is
// "thread <tid> open <errno>" (0 when the open succeeded).
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

namespace {

long ThreadId() {
    return ::syscall(SYS_gettid);
}

// Whether the thread tid of this process is inside a read (what /proc shows of a blocked call
// starts with its number).
bool InRead(long tid) {
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/syscall";
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    char text[64] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return n > 0 && std::strncmp(text, "0 ", 2) == 0;  // SYS_read is 0
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return 2;
    const long main_tid = ThreadId();
    std::thread second([&] {
        // A bounded wait: without it the open still comes, only the order is not sure.
        for (int i = 0; i < 5000 && !InRead(main_tid); ++i) {
            const timespec pause{0, 1000000};
            ::nanosleep(&pause, nullptr);
        }
        const int fd = ::open(argv[1], O_RDONLY);
        const int err = fd < 0 ? errno : 0;
        if (fd >= 0)
            ::close(fd);
        const std::string row =
            "thread " + std::to_string(ThreadId()) + " open " + std::to_string(err) + "\n";
        if (::write(STDOUT_FILENO, row.data(), row.size()) < 0 || ::write(pipe_fds[1], "x", 1) != 1)
            _exit(3);
    });
    char byte = 0;
    const ssize_t got = ::read(pipe_fds[0], &byte, 1);
    second.join();
    return got == 1 ? 0 : 4;
}
