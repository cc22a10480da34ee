// The temporary files and journals that rewrites of a run killed (or crashed) left behind:
// finding those that can only be this user's own, and only those no live run holds, and
// removing them.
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

// What a folder holds of runs that ended before they were done, in the folder's order.
struct FolderLeftovers {
    // Temporary files a rewrite of this program's user can have left: a temporary file's
    // name, an ordinary file (not a link, a folder or a device), one link, and owned by the
    // effective user; for root also the files of the user whose file beside it they are named
    // for, with that file's owner and group (root's temporary files take the owner of the file
    // they replace), but no other user's.
    std::vector<std::string> temporaries;
    // Journals of writes in place (IsJournalName) of this user's runs: ordinary files of one
    // link owned by the effective user (root's too), for SettleJournalsIn.
    std::vector<std::string> journals;
    // Ordinary files with a journal's name that are not this user's (or have more links): no
    // run of this user made them, and none settles or removes them.
    std::vector<std::string> foreign_journals;
};

// Throws PlatformError when the folder cannot be read.
FolderLeftovers FindLeftovers(const FolderRef& folder);

// FindLeftovers' temporary files.
std::vector<std::string> ListLeftoverTemporaries(const FolderRef& folder);

enum class LeftoverRemoval {
    kRemoved,
    kLeftAlone,  // gone already, no longer such a file, or held by a live run: nothing was done
    kFailed,     // the folder refused; error holds the errno value
};

// Removes the leftover of that name from the folder, after looking at it once more, under the
// rules of FindLeftovers, and only while no live run holds it (fs/run_locks.h).
LeftoverRemoval RemoveLeftoverTemporary(const FolderRef& folder, const std::string& name,
                                        int& error);

}  // namespace velmora
