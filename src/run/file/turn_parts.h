// What every stage of a file's turn works with: the run's parts and the level's, all of them lent
// by the level (walk/level.h) for the whole of its files. A turn owns nothing of it.
#pragma once

#include <cstddef>

#include "fs/rewrite.h"
#include "run/ahead/file_preparer.h"
#include "run/commit/committer.h"
#include "run/file/level_folder.h"
#include "run/file/piece_options.h"
#include "run/plan/level_plan.h"
#include "run/report/run_report.h"
#include "run/run_options.h"
#include "run/run_tuning.h"

namespace velmora {

// A rewrite of more than this takes long enough for the counters to be shown before it; it is
// also the largest file prepared ahead.
inline constexpr std::size_t kLargeFileBytes = std::size_t{1} << 20;
// A file prepared ahead is never streamed.
static_assert(kStreamChunkBytes >= kLargeFileBytes);

// Where a turn leaves its level: on to the next file, or the level ends.
enum class Next { kNextName, kEndLevel };

struct TurnParts {
    RunReport& report;
    Counters& counters;
    Committer& committer;
    const RunSettings& settings;
    const RunTuning& tuning;
    RunStats& stats;
    LevelFolder& folder;
    LevelPlan& plan;
    PieceOptions& options;
    // The level's files prepared ahead, from its first file on (none: null).
    FilePreparer* preparer = nullptr;
    // What the level's rewrites get: the committer's context, with what the preparer may free.
    RewriteContext writes;

    // The recipe read for a piece: the files prepared from now on follow it.
    void Follow(const PieceRecipe& recipe) {
        if (preparer != nullptr)
            preparer->Follow(recipe);
    }
    // A file prepared ahead whose rewrite is not used: it goes.
    void Drop(PreparedFile* prepared) {
        if (prepared != nullptr && prepared->rewrite) {
            ++stats.prepared_dropped;
            prepared->rewrite.Drop();
        }
    }
};

}  // namespace velmora
