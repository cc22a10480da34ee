// A file read and rewritten by path, as one step each: the walk's road for one file without the
// walk, for the tests of the reading and the rewrite.
#pragma once

#include <string>
#include <vector>

#include "fs/file_read.h"
#include "fs/folder_ref.h"
#include "fs/unique_fd.h"

namespace velmora {

// ReadFileTextIn for the file at path, through its folder.
std::string ReadFileText(const std::string& path, int shortfall, FileIdentity* identity = nullptr);

// The file's bytes replaced by the pieces, each followed by CR LF. With expected (the identity
// ReadFileText gave), only while the path still names that same file and no link, as the walk
// rewrites; without it, a link is followed as a save does. Returns the new length.
long long RewriteFile(const std::string& path, const std::vector<std::string>& pieces,
                      const FileIdentity* expected = nullptr);

// RewriteFileIn with the new bytes given as pieces.
long long RewritePiecesIn(const FolderRef& folder, const std::string& name,
                          const std::vector<std::string>& pieces, const FileIdentity& expected,
                          UniqueFd read_file = UniqueFd());

}  // namespace velmora
