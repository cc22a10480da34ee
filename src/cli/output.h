// Writing to the standard streams, safe against an interrupting signal.
#pragma once

#include <string>
#include <string_view>

namespace velmora::cli {

// Writes all bytes to the descriptor, going on after an interrupted write. False when the
// stream refuses them (a closed pipe); the caller has nothing better to do than go on.
bool WriteAll(int fd, std::string_view bytes);

inline bool WriteOut(std::string_view bytes) {
    return WriteAll(1, bytes);
}
inline void WriteErr(std::string_view bytes) {
    WriteAll(2, bytes);
}

// A message box text for a terminal: CR LF becomes LF.
std::string LfLineEnds(std::string_view text);

// Opens /dev/null on any of the descriptors 0, 1 and 2 that is closed, so that no file the run
// opens can take the place of a standard stream. True when standard output was closed.
bool EnsureStandardDescriptors();

}  // namespace velmora::cli
