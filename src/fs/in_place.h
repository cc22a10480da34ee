// Writing a file's new bytes into the file itself, for a file that a rename would rob of its
// owner, its group, its rights or its other names. The old bytes go first to a journal beside
// it, synced to the disk, so that whatever stops the write (a kill, a power cut) the next run
// over the folder gives the file back its old bytes, or finds it complete. The journal and the
// file are held by the run (fs/run_locks.h) while it writes, so that no other run settles the
// one or reads the other half-way; a program that appends to the file meanwhile keeps its bytes
// (fs/in_place_write.h). Nothing is held in memory but a stretch at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fs/file_read.h"
#include "fs/folder_ref.h"
#include "fs/in_place_write.h"
#include "fs/unique_fd.h"

namespace velmora {

// Writes the new bytes over the file of that name and identity (read_file: the file as it was
// read, held open, with this run's read lock on it), journaled as above; returns the new
// length. Throws PlatformError: 53 when the name stands for nothing any more, kErrFileKept (the
// file unchanged) when it stands for another file or the file changed since it was read, when
// another program has it open for writing (where a lease shows it), when another run reads or
// writes it, when this program may not write it, when a write would drop its set-ID bits, or
// when it has other names that a run as root cannot vouch for (the file is not the user's whose
// folder holds the name, and so may lie outside the tree); others with their description. Where
// the write itself fails, the old bytes are put back before the error goes on. With a backup
// suffix, the old bytes go first to the backup beside the file (BackupCopyIn), on the disk with
// the journal.
long long RewriteInPlaceIn(const FolderRef& folder, const std::string& name,
                           const NewBytes& bytes, const FileIdentity& expected,
                           const UniqueFd& read_file,
                           const std::string& backup_suffix = std::string());
long long RewriteInPlaceIn(const FolderRef& folder, const std::string& name,
                           const std::vector<std::string_view>& stretches,
                           const FileIdentity& expected, const UniqueFd& read_file,
                           const std::string& backup_suffix = std::string());

// What became of a journal found in a folder.
struct JournalOutcome {
    enum class Kind {
        kRestored,  // the file had not all its new bytes: it has its old ones again
        kFinished,  // the file had all its new bytes (or still its old ones): nothing to do
        kDropped,   // the journal was never complete, so its file was never touched
        kLeft,      // the journal could not be used or removed; error says why
        kHeld,      // a live run holds it (its write in place is under way): left alone
    };
    Kind kind = Kind::kDropped;
    std::string journal;  // its name in the folder
    std::string target;   // the name of the file it holds the old bytes of (if it says)
    std::string error;    // for kLeft
    // For kLeft: the journal may still be the one its file needs, so the file is not to be
    // rewritten while it stays.
    bool holds_target = false;
};

// True for the name of a journal as RewriteInPlaceIn makes it.
bool IsJournalName(std::string_view name);

// Settles the journals of those names in the folder (as FindLeftovers finds them), each only
// while it is one this user's run could have made (its name, an ordinary file with one link,
// owned by the runner, root included, the head and length a run writes) and no live run holds
// it, as the outcomes say. A journal is read a stretch at a time; one that holds more old bytes
// than its file could have had is left.
std::vector<JournalOutcome> SettleJournalsIn(const FolderRef& folder,
                                             const std::vector<std::string>& journals);

}  // namespace velmora
