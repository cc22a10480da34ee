// The temporary files that rewrites of a run killed (or crashed) between the write and the rename
// left behind: finding those that can only be this user's own, and removing them.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fs/folder_ref.h"

namespace velmora {

// A rewrite's temporary file is named "." + the file's name (its first kTemporaryTargetBytes
// bytes) + kTemporaryMark + kTemporarySuffixLength characters of kTemporaryAlphabet.
inline constexpr std::size_t kTemporaryTargetBytes = 180;
inline constexpr std::string_view kTemporaryMark = ".vlm-";
inline constexpr std::size_t kTemporarySuffixLength = 12;
inline constexpr std::string_view kTemporaryAlphabet = "0123456789abcdefghijklmnopqrstuv";

// True when name is exactly such a name: nothing before the dot, a file name of 1 to
// kTemporaryTargetBytes bytes, the mark, and the suffix that ends the name. Any other name with
// the mark in it (".vlm-" followed by something else) is not one.
bool IsTemporaryFileName(std::string_view name);

// The names, in the folder's order, of the folder's entries that a rewrite of this program's
// user can have left: a temporary file's name, an ordinary file (not a link, a folder or a
// device), one link, and owned by the effective user (any owner when that user is root, whose
// temporary files take the owner of the file they replace). Throws PlatformError when the folder
// cannot be read. journals, when given, receives the names of the journals of writes in place
// (IsJournalName) that pass the same test, for SettleJournalsIn.
std::vector<std::string> ListLeftoverTemporaries(const FolderRef& folder,
                                                 std::vector<std::string>* journals = nullptr);

// True for the status of a file this program's user can have left: an ordinary file with one
// link, owned by the effective user (any owner when that user is root).
bool LeftByThisUser(const struct stat& st);

enum class LeftoverRemoval {
    kRemoved,
    kLeftAlone,  // gone already, or no longer such a file: nothing was done
    kFailed,     // the folder refused; error holds the errno value
};

// Removes the leftover of that name from the folder, after looking at it once more, under the
// rules of ListLeftoverTemporaries.
LeftoverRemoval RemoveLeftoverTemporary(const FolderRef& folder, const std::string& name,
                                        int& error);

}  // namespace velmora
