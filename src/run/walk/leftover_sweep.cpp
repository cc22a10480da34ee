#include "run/walk/leftover_sweep.h"

#include "base/platform_error.h"
#include "fs/in_place.h"
#include "fs/journal.h"
#include "fs/leftovers.h"
#include "fs/path.h"
#include "run/walker_texts.h"

namespace velmora {

bool LeftoverSweep::Run() {
    const FolderRef* folder = nullptr;
    FolderLeftovers found;
    try {
        folder = &folder_.Get();
        if (folder->inode() != 0 && !swept_.emplace(folder->device(), folder->inode()).second)
            return true;
        found = FindLeftovers(*folder);
    } catch (const PlatformError&) {
        return true;
    }
    if (found.temporaries.empty() && found.journals.empty() && found.foreign_journals.empty())
        return true;
    if (report_.Pause())
        return false;
    report_.Drain();  // the rows of the files before come first
    KeepForForeignJournals(found.foreign_journals);
    if (!found.journals.empty())
        SettleJournals(*folder, found.journals);
    RemoveTemporaries(*folder, found.temporaries);
    return true;
}

// Files with a journal's name that no run of this user made: each is named, and the file it is
// named for is not rewritten while it stays.
void LeftoverSweep::KeepForForeignJournals(const std::vector<std::string>& journals) {
    for (const std::string& name : journals) {
        const std::string journal = JoinPath(folder_.path(), name);
        report_.FileMessage(journal, run_texts::ForeignJournalMessage(journal));
        bool whole = true;
        const std::string target = JournalTargetPrefix(name, whole);
        if (!target.empty())
            blocks_.Add(target, whole, journal);
    }
}

// The journals that writes in place of a killed run left: each file whose write did not end gets
// its old bytes back (it is converted again in its turn), with a row each. One that a live run
// holds is that run's; one that stays while its file may need it keeps the file.
void LeftoverSweep::SettleJournals(const FolderRef& folder,
                                   const std::vector<std::string>& journals) {
    for (const JournalOutcome& outcome : SettleJournalsIn(folder, journals)) {
        const std::string journal = JoinPath(folder_.path(), outcome.journal);
        switch (outcome.kind) {
            case JournalOutcome::Kind::kRestored:
                report_.Row(
                    run_texts::JournalRestoredRow(JoinPath(folder_.path(), outcome.target)));
                break;
            case JournalOutcome::Kind::kFinished:
            case JournalOutcome::Kind::kDropped:
                report_.Row(run_texts::LeftoverRemovedRow(journal));
                break;
            case JournalOutcome::Kind::kHeld:
                break;
            case JournalOutcome::Kind::kLeft:
                report_.FileMessage(journal, run_texts::JournalLeftMessage(journal, outcome.error));
                if (outcome.holds_target)
                    blocks_.Add(outcome.target, true, journal);
                break;
        }
    }
}

void LeftoverSweep::RemoveTemporaries(const FolderRef& folder,
                                      const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::string path = JoinPath(folder_.path(), name);
        int error = 0;
        switch (RemoveLeftoverTemporary(folder, name, error)) {
            case LeftoverRemoval::kRemoved:
                report_.Row(run_texts::LeftoverRemovedRow(path));
                break;
            case LeftoverRemoval::kLeftAlone:
                break;
            case LeftoverRemoval::kFailed:
                report_.LeftoverMessage(
                    path, run_texts::LeftoverNotRemovedMessage(
                              path, ErrorFromErrno(error, std::string()).description()));
                break;
        }
    }
}

}  // namespace velmora
