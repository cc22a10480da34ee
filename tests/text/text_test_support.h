// Helpers shared by the text engine tests: byte strings, raw file access and running a check
// in a child process (for resource limits and an unprivileged user).
#pragma once

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/ordinary_user.h"

namespace velmora::test {

// A string of the given byte values.
inline std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// Writes bytes as hexadecimal, so that a failed comparison of 8-bit text is readable.
inline std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

inline std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteRaw(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names in a folder, without "." and "..", sorted.
inline std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline unsigned FileMode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 0xFFFFFFFFu;
    return st.st_mode & 07777;
}

inline constexpr uid_t kNobody = testing::kNobody;

// What a check run in a child process reported.
struct ChildOutcome {
    enum Kind { kPassed, kFailed, kSkipped } kind = kFailed;
    std::string message;
};

// Runs check in a forked child; check returns an empty text when everything held, or what went
// wrong. With unprivileged set, a child running as root first becomes the user nobody, so that
// permission checks apply to it; when that is impossible the outcome is kSkipped.
inline ChildOutcome RunInChild(const std::function<std::string()>& check, bool unprivileged) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {ChildOutcome::kFailed, "pipe failed"};
    pid_t pid = ::fork();
    if (pid < 0)
        return {ChildOutcome::kFailed, "fork failed"};
    if (pid == 0) {
        ::close(fds[0]);
        int code = 0;
        std::string message;
        if (unprivileged && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                message =
                    std::string("cannot become an unprivileged user: ") + std::strerror(errno);
                code = 77;
            }
        }
        if (code == 0) {
            message = check();
            code = message.empty() ? 0 : 1;
        }
        if (!message.empty()) {
            ssize_t ignored = ::write(fds[1], message.data(), message.size());
            (void)ignored;
        }
        ::close(fds[1]);
        ::_exit(code);
    }
    ::close(fds[1]);
    std::string message;
    char buffer[512];
    for (;;) {
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        message.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {ChildOutcome::kPassed, message};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        return {ChildOutcome::kSkipped, message};
    std::ostringstream why;
    if (WIFSIGNALED(status))
        why << "child killed by signal " << WTERMSIG(status) << "; ";
    why << message;
    return {ChildOutcome::kFailed, why.str()};
}

}  // namespace velmora::test
