#include "run/walk/level.h"

#include <utility>

#include "base/platform_error.h"
#include "run/own_table.h"
#include "run/walk/leftover_sweep.h"
#include "text/declarations.h"

namespace velmora {
namespace {

// While a level runs, it is the committer's level under way; the one before it is again after.
class UnderWay {
  public:
    UnderWay(Committer& committer, const LevelFolder& folder)
        : committer_(committer),
          before_(committer.EnterLevel([&folder] { return folder.opened(); })) {}
    ~UnderWay() { committer_.EnterLevel(std::move(before_)); }
    UnderWay(const UnderWay&) = delete;
    UnderWay& operator=(const UnderWay&) = delete;

  private:
    Committer& committer_;
    LevelFolderOf before_;
};

}  // namespace

Level::Level(TreeWalk& walk, const std::string& folder)
    : walk_(walk),
      run_(walk.run()),
      report_(walk.report()),
      folder_(folder, walk.root(), walk.root_path()) {}

void Level::Process() {
    const UnderWay under_way(walk_.committer(), folder_);
    report_.Trapped(where_, folder_.path(), [this] {
        try {
            Walk();
            // A level's end: its rewrites wait on, for a batch over more folders.
            if (run_.stop_requested)
                report_.Drain();
        } catch (const ProgramEnded&) {
            throw;  // the program has ended: nothing more is put in place
        } catch (...) {
            // The files before the failing one are put in place first, as they came first.
            report_.Drain();
            throw;
        }
    });
}

void Level::EndWalk() {
    const UnderWay under_way(walk_.committer(), folder_);
    report_.Trapped(where_, folder_.path(), [this] {
        report_.Drain();
        walk_.committer().changed_folders().SyncAll();
    });
}

void Level::Walk() {
    RunHost& host = run_.host;
    if (host.ReadRunOptions().include_subfolders) {
        host.OpenFolder(folder_.path());
        const std::vector<std::string> subfolders = host.ListSubfolders();
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) {
            host.OpenFolder(*it);
            walk_.WalkBelow(*it);
        }
    }
    host.OpenFolder(folder_.path());
    ListFileSet();
    if (!Plan())
        return;
    if (!run_.settings.dry_run &&
        !LeftoverSweep(report_, folder_, walk_.swept_folders(), journal_blocks_).Run())
        return;
    ReportServerSettings();
    Files();
}

// The file set, fixed before the first file: the names selected when the run started (one of
// them: in every folder of the walk), or every file the host lists.
void Level::ListFileSet() {
    const Selection& selection = run_.selection;
    if (selection.count >= 2) {
        names_ = selection.names;
    } else if (selection.count == 1 && !selection.names.empty()) {
        one_file_ = true;
        names_.push_back(selection.names.front());
    } else {
        names_ = run_.host.ListFiles();
    }
}

// The plan and entry 0 of the tables, once for the level. False when the tables do not fit the
// plan: the level ends before any file is touched. The pair is checked as soon as the level may
// convert; where neither box is checked now, at the first piece that converts.
bool Level::Plan() {
    const RunOptions options = run_.host.ReadRunOptions();
    plan_.emplace(options, run_.tables, run_.settings);
    run_.last_plan = plan_->plan();
    options_.emplace(run_.host, report_, *plan_, options);
    return !(options.convert_letters || options.search_replace) || options_->Accept();
}

// A level that moves its pages' declarations to UTF-8 (into "Pravi UTF-8", or taking each
// file's own table) names the folder's server settings that would still serve them as another
// encoding; they are not changed.
void Level::ReportServerSettings() {
    const RunOptions& options = options_->last();
    if (!options.convert_letters || !options.search_replace ||
        (!plan_->takes_own_table() && options.new_table_name != table_names::kRealUtf8))
        return;
    const std::optional<std::string> name = DeclaredNameOf(options.new_table_name, plan_->to());
    if (!name || name->empty())
        return;
    std::vector<std::string> rows;
    try {
        rows = ServerSettingsRows(folder_.Get(), folder_.path(), *name);
    } catch (const PlatformError&) {
        return;  // the level's files meet the folder's error themselves
    }
    for (const std::string& row : rows)
        report_.Row(row);  // after the rows of the files before
}

// The files, with a pause before each.
void Level::Files() {
    Committer& committer = walk_.committer();
    parts_.emplace(TurnParts{report_, run_.counters, committer, run_.settings, run_.tuning,
                             run_.stats, folder_, *plan_, *options_, nullptr, committer.context()});
    turns_.emplace(run_.host, *parts_, names_, one_file_, where_, run_.prepare_pool,
                   journal_blocks_);
    for (std::size_t index = 0; index < names_.size(); ++index) {
        if (report_.Pause())
            return;
        if (turns_->Run(index) == Next::kEndLevel)
            return;
    }
}

}  // namespace velmora
