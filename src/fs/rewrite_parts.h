// What the rewrite written a stretch at a time (fs/chunked_file.h) takes from the rewrite of a
// whole file (fs/rewrite.cpp): the temporary file as a rewrite makes it, what a full disk frees,
// and a write of stretches. Inside src/fs only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fs/folder_ref.h"
#include "fs/rewrite.h"
#include "fs/unique_fd.h"

namespace velmora {

// The temporary file beside the file of that name, made as every rewrite makes it (where the
// disk is full, once more after the context freed what it can); tmp_name receives its name.
// Throws PlatformError: 75 where the folder takes no new file, others by their number.
UniqueFd CreateRewriteTemporary(const FolderRef& folder, const std::string& name,
                                const RewriteContext& context, std::string& tmp_name);
// What the context frees where the disk is full.
void ReleaseRewriteSpace(const RewriteContext& context);
// The stretches written one after another at the file's offset: 0 or an errno value.
int WriteStretches(int fd, const std::vector<std::string_view>& stretches);

}  // namespace velmora
