/*
 * Reads and rewrites one file by its path, splitting the path into a folder and a name for the
 * functions that work inside an open folder. A rewrite with an expected identity goes through the
 * folder, one without goes to the atomic write by path, and both get their bytes from the same
 * stretches.
 */
#include "support/whole_file.h"

#include <string_view>
#include <utility>

#include "fs/path.h"
#include "fs/rewrite.h"
#include "text/pieces.h"

namespace velmora {
namespace {

// The views built here point into the strings of pieces, so pieces must stay alive and unchanged
// while the result is in use.
std::vector<std::string_view> StretchesOf(const std::vector<std::string>& pieces) {
    return PieceStretches(std::vector<std::string_view>(pieces.begin(), pieces.end()), {});
}

}  // namespace

std::string ReadFileText(const std::string& path, int shortfall, FileIdentity* identity) {
    const FolderRef folder = FolderRef::Open(FolderOfPath(path));
    return ReadFileTextIn(folder, NameOfPath(path), shortfall, identity);
}

long long RewriteFile(const std::string& path, const std::vector<std::string>& pieces,
                      const FileIdentity* expected) {
    if (expected) {
        const FolderRef folder = FolderRef::Open(FolderOfPath(path));
        return RewritePiecesIn(folder, NameOfPath(path), pieces, *expected);
    }
    const std::vector<std::string_view> stretches = StretchesOf(pieces);
    WriteFileAtomically(path, stretches, RewriteContext());
    long long length = 0;
    // Summed over the stretches, not the pieces, so that line ends count: "ab" and "c" give 4 + 3
    // = 7.
    for (const std::string_view stretch : stretches)
        length += static_cast<long long>(stretch.size());
    return length;
}

long long RewritePiecesIn(const FolderRef& folder, const std::string& name,
                          const std::vector<std::string>& pieces, const FileIdentity& expected,
                          UniqueFd read_file) {
    return RewriteFileIn(folder, name, StretchesOf(pieces), expected, std::move(read_file),
                         RewriteContext());
}

}  // namespace velmora
