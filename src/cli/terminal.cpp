#include "cli/terminal.h"
#include "fs/unique_fd.h"

#include <cctype>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/interrupt.h"
#include "cli/output.h"

namespace velmora::cli {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The controlling terminal, opened for the question and closed after it.
UniqueFd OpenTty() {
    return UniqueFd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
}

}  // namespace

std::optional<std::string> ReadTerminalLine(int fd) {
    std::string line;
    for (;;) {
        // The wait ends at input or at Ctrl-C, also one that came before it began.
        pollfd waits[2] = {{fd, POLLIN, 0}, {InterruptWaitFd(), POLLIN, 0}};
        if (InterruptReceived())
            return std::nullopt;
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (waits[1].revents != 0)
            return std::nullopt;
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0 || (got == 0 && line.empty()))
            return std::nullopt;
        if (got == 0 || c == '\n')
            return line;
        line.push_back(c);
    }
}

bool TerminalAvailable() {
    if (::isatty(0) != 1)
        return false;
    const UniqueFd tty = OpenTty();
    return static_cast<bool>(tty);
}

bool StandardInputRedirected() {
    struct stat info {};
    if (::fstat(0, &info) != 0)
        return false;
    return S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

std::optional<Answer> ParseAnswerWord(std::string_view word) {
    std::string lower(Trim(word));
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "d" || lower == "da" || lower == "y" || lower == "yes")
        return Answer::kYes;
    if (lower == "n" || lower == "ne" || lower == "no")
        return Answer::kNo;
    if (lower == "o" || lower == "odustani" || lower == "c" || lower == "cancel")
        return Answer::kCancel;
    return std::nullopt;
}

std::optional<Answer> AskOnTerminal(std::string_view question) {
    const UniqueFd tty = OpenTty();
    if (!tty)
        return std::nullopt;
    if (InterruptReceived())
        return Answer::kCancel;
    std::string text = "\n" + LfLineEnds(question) + "\n";
    for (;;) {
        if (!WriteAll(tty.get(), text + kAnswerPrompt))
            return Answer::kCancel;
        const std::optional<std::string> line = ReadTerminalLine(tty.get());
        if (!line || InterruptReceived())
            return Answer::kCancel;
        if (std::optional<Answer> answer = ParseAnswerWord(*line))
            return answer;
        text.clear();
    }
}

}  // namespace velmora::cli
