// Reading a file whole and rewriting it from its pieces.
#pragma once

#include <string>
#include <vector>

namespace velmora {

// Reads the file's text: its length N in bytes is taken, and N - shortfall characters are
// expected. Throws PlatformError: 53 not found, 62 when the file ends before that many bytes,
// 75 access errors, others with a clear description. Bytes beyond N - shortfall (a file that
// grew, or the last bytes of a repeated read) are read too, so a rewrite never shortens a file.
std::string ReadFileText(const std::string& path, int shortfall);

// Replaces the file's bytes by the pieces, each followed by CR LF. The new bytes go to a hidden
// temporary file in the same folder, which then takes the file's place with its permission bits
// (and owner, where allowed); whatever fails, the file keeps its old bytes and the temporary
// file is removed. Returns the new length. Throws PlatformError (75 when the folder takes no
// temporary file).
long long RewriteFile(const std::string& path, const std::vector<std::string>& pieces);

// Writes bytes to the file atomically in the same way (used by RewriteFile and the log save).
void WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace velmora
