// The temporary files that rewrites of a run killed (or crashed) before their rename left in a
// level's folder, and the journals of its writes in place: each one removed gets its row, each
// one the folder keeps a message, and the level goes on. Only a level that goes on to its files
// sweeps them, after a pause of its own, so that a run that rewrites nothing (the tables do not
// fit, the run has been asked to stop) changes nothing either; a check run leaves them as they
// are. This comes before the level's first file, and so before any temporary file of the run
// itself is made in the folder (those prepared ahead start at that file), while the levels of
// the subfolders have ended, their temporary files with them. Once for each folder of the walk.
// A folder that cannot be held or read here is left to the level's files, which meet the error
// as they always have. A journal that stays (another user's, or one of this user's that could
// not be settled) keeps the file it is named for from being rewritten while it stays: the
// sweep adds it to the level's journal blocks.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fs/folder_ref.h"
#include "run/file/journal_blocks.h"
#include "run/file/level_folder.h"
#include "run/report/run_report.h"

namespace velmora {

class LeftoverSweep {
  public:
    LeftoverSweep(RunReport& report, LevelFolder& folder,
                  std::set<std::pair<unsigned long long, unsigned long long>>& swept,
                  JournalBlocks& blocks)
        : report_(report), folder_(folder), swept_(swept), blocks_(blocks) {}

    // False when the run stopped at the sweep's pause.
    bool Run();

  private:
    void KeepForForeignJournals(const std::vector<std::string>& journals);
    void SettleJournals(const FolderRef& folder, const std::vector<std::string>& journals);
    void RemoveTemporaries(const FolderRef& folder, const std::vector<std::string>& names);

    RunReport& report_;
    LevelFolder& folder_;
    std::set<std::pair<unsigned long long, unsigned long long>>& swept_;
    JournalBlocks& blocks_;
};

}  // namespace velmora
