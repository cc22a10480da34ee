// One level of the walk over a folder: its subfolders (each a level of its own, from the last in
// the list to the first), then its own files: the file set fixed before the first file, the
// level's plan made once, its leftovers swept, and each file's turn after a pause. A level's
// error trap ends the level with a message for 53, 75 and a kept file, and the program for any
// other error.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "run/file/file_turn.h"
#include "run/file/journal_blocks.h"
#include "run/file/level_folder.h"
#include "run/file/piece_options.h"
#include "run/file/turn_parts.h"
#include "run/plan/level_plan.h"
#include "run/walk/tree_walk.h"

namespace velmora {

class Level {
  public:
    Level(TreeWalk& walk, const std::string& folder);
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // The level under its error trap.
    void Process();
    // The end of the walk, after the level of its tree's folder: the last renames, and every
    // folder's entries on the disk, under the same trap.
    void EndWalk();

  private:
    void Walk();
    void ListFileSet();
    bool Plan();
    void ReportServerSettings();
    void Files();

    TreeWalk& walk_;
    const RunParts& run_;
    RunReport& report_;
    LevelFolder folder_;
    std::string where_;  // the path of the file under way; empty before the level's first file
    bool one_file_ = false;
    std::vector<std::string> names_;
    JournalBlocks journal_blocks_;  // the files its sweep found journals for that stay
    // Made in this order before the level's first file, and gone in the other after its last:
    // the threads that prepare its files ahead use the plan and the folder.
    std::optional<LevelPlan> plan_;
    std::optional<PieceOptions> options_;
    std::optional<TurnParts> parts_;
    std::optional<FileTurns> turns_;
};

}  // namespace velmora
