// The run's questions asked on the terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "run/run_host.h"

namespace velmora::cli {

// The prompt after a question: d (da), n (ne), o (odustani), or y, n, c.
inline constexpr const char* kAnswerPrompt = "[d]a / [n]e / [o]dustani (d/n/o): ";

// One line from the terminal at fd, without its LF. Nothing at the end of input, on an error, or
// once Ctrl-C has come (before the wait or during it, whichever thread took the signal).
std::optional<std::string> ReadTerminalLine(int fd);

// True when questions can be asked: standard input is a terminal and the process has one.
bool TerminalAvailable();

// True when standard input is a file, a pipe or a socket: text handed to the program to filter,
// as the other tools of the command line take it when no file is named (not a terminal,
// /dev/null or another device, nor a closed input).
bool StandardInputRedirected();

// The answer a typed word stands for: d, da, y, yes; n, ne, no; o, odustani, c, cancel; in any
// letter case, blanks around it ignored. Nothing for any other word.
std::optional<Answer> ParseAnswerWord(std::string_view word);

// Writes the question (UTF-8, CR LF as LF) to /dev/tty and reads answers until one is clear.
// The end of input, a read interrupted by Ctrl-C, or a failing terminal answer Cancel, as any
// other way of closing the box does. Nothing when /dev/tty cannot be opened.
std::optional<Answer> AskOnTerminal(std::string_view question);

}  // namespace velmora::cli
