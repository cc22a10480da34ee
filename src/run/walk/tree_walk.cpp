#include "run/walk/tree_walk.h"

#include "base/platform_error.h"
#include "run/walk/level.h"

namespace velmora {
namespace {

// What the renames of the walk need, on whichever thread they run: the run's closer and the
// backups' suffix (a full disk is met where a file is written, not at its rename).
RewriteContext RenamesOf(const RunParts& run) {
    RewriteContext context;
    context.closer = &run.closer;
    context.backup_suffix = run.settings.backup_suffix;
    return context;
}

std::optional<FolderRef> OpenRoot(const std::string& folder) {
    try {
        return FolderRef::Open(folder);
    } catch (const PlatformError&) {
        return std::nullopt;  // the level reports it as any missing folder, where it needs it
    }
}

}  // namespace

TreeWalk::TreeWalk(const RunParts& run, const std::string& folder)
    : run_(run),
      folder_(folder),
      root_(OpenRoot(folder)),
      root_path_(root_ ? folder : std::string()),
      committer_(RenamesOf(run), run.tuning.prepare_threads > 0 && run.tuning.rename_on_thread),
      report_(run.host, run.counters, run.result, run.stop_requested, committer_) {}

void TreeWalk::Walk() {
    Level level(*this, folder_);
    level.Process();
    level.EndWalk();
}

void TreeWalk::WalkBelow(const std::string& folder) {
    Level(*this, folder).Process();
}

}  // namespace velmora
