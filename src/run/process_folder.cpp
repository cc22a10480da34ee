// ProcessFolder: one level of the walk over a folder, its subfolders and its files.
#include <algorithm>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "base/platform_error.h"
#include "fs/attributes.h"
#include "fs/file_read.h"
#include "fs/in_place.h"
#include "fs/journal.h"
#include "fs/leftovers.h"
#include "fs/path.h"
#include "fs/rewrite.h"
#include "run/byte_count.h"
#include "run/file_preparer.h"
#include "run/journal_blocks.h"
#include "run/own_table.h"
#include "run/piece_conversion.h"
#include "run/run_host.h"
#include "run/stream_file.h"
#include "run/table_check.h"
#include "run/walk_context.h"
#include "run/walker_texts.h"
#include "tables/selection.h"
#include "text/convert_text.h"
#include "text/declarations.h"
#include "text/detect.h"
#include "text/pieces.h"

namespace velmora {

// A rewrite of more than this takes long enough for the counters to be shown before it.
constexpr std::size_t kLargeFileBytes = std::size_t{1} << 20;
// A file prepared ahead is never streamed.
static_assert(kStreamChunkBytes >= kLargeFileBytes);

// Rewrites wait in their temporary files for their rename, over the folders of the walk, until
// this many files, or this many new bytes, are waiting: then the batch is synced to the disk by
// one sync of each file system it is on, on a thread of its own while the walk makes the next
// batch, and renamed in its order when that one is full. So at most two batches wait, each
// waiting file holding one descriptor (the file read).
constexpr std::size_t kBatchFiles = 128;
constexpr std::size_t kBatchBytes = std::size_t{8} << 20;
// Folders renamed into whose entries are not yet synced, at most: each is held open.
constexpr std::size_t kUnsyncedFolders = 64;

class FolderLevel {
  public:
    FolderLevel(WalkContext& run, const std::string& folder)
        : run_(run), host_(run.host), folder_(folder) {
        rewrite_context_.closer = &run_.closer;
        rewrite_context_.backup_suffix = run_.backup_suffix;
    }
    FolderLevel(const FolderLevel&) = delete;
    FolderLevel& operator=(const FolderLevel&) = delete;

    // The level with its error trap: 53 and 75 end the level with a message, any other error
    // ends the program.
    void Process() {
        struct Depth {
            int& levels;
            explicit Depth(int& count) : levels(count) { ++levels; }
            ~Depth() { --levels; }
        } depth(run_.waiting.levels);
        Trapped([this] {
            try {
                Walk();
                EndLevel();
            } catch (const ProgramEnded&) {
                throw;  // the program has ended: nothing more is put in place
            } catch (...) {
                // The files before the failing one are put in place first, as they came first.
                CommitWaiting();
                throw;
            }
        });
        // The end of the walk: the last renames, and every folder's entries on the disk.
        if (run_.waiting.levels == 1) {
            Trapped([this] {
                CommitWaiting();
                SyncChangedFolders();
            });
        }
    }

  private:
    enum class Mode { kSeveralFiles, kOneFile, kAllFiles };
    enum class Next { kNextName, kEndLevel };

    // Runs work under the level's error trap.
    template <typename Work>
    void Trapped(Work work) {
        try {
            work();
        } catch (const PlatformError& error) {
            HandleError(error);
        } catch (const std::bad_alloc&) {
            EndProgram("Nema dovoljno memorije");
        } catch (const std::exception& error) {
            EndProgram(error.what());
        }
    }

    void Walk() {
        // The subfolders first, from the last in the list to the first.
        if (host_.ReadRunOptions().include_subfolders) {
            host_.OpenFolder(folder_);
            const std::vector<std::string> subfolders = host_.ListSubfolders();
            for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) {
                host_.OpenFolder(*it);
                WalkFolder(run_, *it);
            }
        }
        // Then the level's own folder.
        host_.OpenFolder(folder_);
        // The file set, fixed before the first file.
        std::vector<std::string> names;
        if (run_.selection_count >= 2) {
            mode_ = Mode::kSeveralFiles;
            names = run_.remembered_names;
        } else if (run_.selection_count == 1 && !run_.remembered_names.empty()) {
            // The name selected when the run started, in every folder of the walk.
            mode_ = Mode::kOneFile;
            names.push_back(run_.remembered_names.front());
        } else {
            mode_ = Mode::kAllFiles;
            names = host_.ListFiles();
        }
        // The plan and entry 0 of the tables, once for the level.
        if (!PrepareTables(host_.ReadRunOptions()))
            return;
        // What a killed run left in the folder, before the first file.
        if (!RemoveLeftovers())
            return;
        ReportServerSettings();
        // The files, with a pause before each.
        for (std::size_t index = 0; index < names.size(); ++index) {
            if (Pause())
                return;
            if (ProcessFile(names, index) == Next::kEndLevel)
                return;
        }
    }

    // The options read before each piece, and what the piece gets from them; nothing when the
    // user does not accept the level's conversion plan (the level ends).
    std::optional<PieceRecipe> ReadPieceRecipe() {
        const RunOptions options = host_.ReadRunOptions();
        last_options_ = options;
        if ((options.convert_letters || options.search_replace) && !plan_checked_ && !AcceptPlan())
            return std::nullopt;
        return RecipeOf(options);
    }

    // What a piece gets from these options.
    PieceRecipe RecipeOf(const RunOptions& options) const {
        PieceRecipe recipe;
        recipe.convert = (options.convert_letters || options.search_replace) && plan_checked_;
        recipe.strip_tags = options.strip_tags;
        return recipe;
    }

    // The level's files prepared ahead from now on, with the options last read.
    void StartPreparing(const FolderRef& folder, const std::vector<std::string>& names) {
        if (!run_.prepare_pool)
            run_.prepare_pool = std::make_unique<PrepareThreads>(run_.prepare_threads);
        FilePreparer::Limits limits;
        // A file is either prepared ahead or streamed.
        limits.largest_file = std::min(kLargeFileBytes, run_.stream_above);
        limits.in_step = run_.prepare_in_step;
        limits.files_ahead = run_.files_ahead;
        prepared_recipe_ = RecipeOf(last_options_);
        // The table check too, with the old table of the moment: at its turn a file checked
        // against another is checked again.
        const TableDetector* detector = nullptr;
        if (run_.table_check && last_options_.convert_letters && !own_ &&
            last_options_.old_table_name != last_options_.new_table_name)
            detector = &Detector();
        // Each file's own table chosen ahead, as its turn would choose it.
        OwnTableAhead own;
        if (own_)
            own = {&own_->programs, &Detector()};
        preparer_ =
            std::make_unique<FilePreparer>(*run_.prepare_pool, folder, names, *program_,
                                           prepared_recipe_, limits, detector, CheckJob(), own);
        // A rewrite that finds the disk full first frees what the prepared files hold.
        rewrite_context_.release_space = [preparer = preparer_.get()] { preparer->DropAll(); };
    }

    // Lets pending events run; true when the run has been asked to stop. The files done before
    // the stop are put in place.
    bool Pause() {
        host_.PumpEvents();
        if (run_.stop_requested) {
            CommitWaiting();
            run_.result.stopped = true;
            return true;
        }
        return false;
    }

    // The walk's waiting rewrites, synced and renamed in their order, each with its row: first
    // the batch being renamed on its thread, then the one whose sync is under way, then the one
    // being made. A file that another program changed meanwhile keeps its bytes and gets its
    // message; any other failure leaves the files after it as they were and goes on as that
    // file's error, with the counters as they stood at it.
    void CommitWaiting() {
        ShowRenamed();
        CommitSyncing(false);
        WaitingRewrites& waiting = run_.waiting;
        if (waiting.files.empty())
            return;
        std::vector<WaitingRewrite> batch = TakeBatch();
        const std::vector<unsigned long long> devices = DevicesOf(batch);
        const bool all_synced = SyncFileSystems(FoldersOn(batch, devices));
        const std::vector<RenameOutcome> outcomes =
            RenameBatch(batch, all_synced, RenameContext(), EndedLevels());
        ShowBatch(batch, outcomes);
    }

    // A full batch: the one before it is renamed, and its own sync starts on a thread of its
    // own while the walk makes the next one. A batch is renamed only after its sync has ended.
    // A run that prepares files ahead renames it on a thread of its own as well, in its order,
    // while the walk makes the next batch and the batch after it is synced; its rows come when
    // that next batch is full too. Otherwise the walk renames it, with its rows, right away.
    void BatchFull() {
        ShowRenamed();
        const bool rename_on_thread = run_.prepare_threads > 0 && run_.rename_on_thread;
        CommitSyncing(rename_on_thread);
        WaitingRewrites& waiting = run_.waiting;
        std::vector<WaitingRewrite> batch = TakeBatch();
        waiting.syncing_devices = DevicesOf(batch);
        // Those folders' renames all came before the sync begins, which puts them on the disk.
        waiting.changed_before_sync = waiting.changed_folders.size();
        std::vector<std::shared_ptr<const FolderRef>> folders =
            FoldersOn(batch, waiting.syncing_devices);
        waiting.synced = std::async(
            std::launch::async, [batch = std::move(batch), folders = std::move(folders)]() mutable {
                SyncedBatch synced;
                synced.all_synced = SyncFileSystems(std::move(folders));
                synced.files = std::move(batch);
                return synced;
            });
    }

    // The batch whose sync is under way, once the sync has ended: renamed on a thread of its
    // own, or here, with its rows.
    void CommitSyncing(bool rename_on_thread) {
        WaitingRewrites& waiting = run_.waiting;
        if (!waiting.synced.valid())
            return;
        SyncedBatch synced = waiting.synced.get();
        if (synced.all_synced) {
            // The renames made before the sync began are on the disk now.
            std::vector<ChangedFolder>& folders = waiting.changed_folders;
            const auto synced_end =
                folders.begin() +
                static_cast<std::ptrdiff_t>(std::min(waiting.changed_before_sync, folders.size()));
            const auto still = std::stable_partition(
                folders.begin(), synced_end, [&](const ChangedFolder& folder) {
                    return std::find(waiting.syncing_devices.begin(), waiting.syncing_devices.end(),
                                     folder.device) == waiting.syncing_devices.end();
                });
            folders.erase(still, synced_end);
        }
        waiting.changed_before_sync = 0;
        waiting.syncing_devices.clear();
        if (rename_on_thread) {
            waiting.renamed = std::async(std::launch::async, [synced = std::move(synced),
                                                              context = RenameContext(),
                                                              ended = EndedLevels()]() mutable {
                synced.outcomes = RenameBatch(synced.files, synced.all_synced, context, ended);
                return std::move(synced);
            });
            return;
        }
        const std::vector<RenameOutcome> outcomes =
            RenameBatch(synced.files, synced.all_synced, RenameContext(), EndedLevels());
        ShowBatch(synced.files, outcomes);
    }

    // The batch renamed on its thread, once its renames have ended: its rows and messages.
    void ShowRenamed() {
        WaitingRewrites& waiting = run_.waiting;
        if (!waiting.renamed.valid())
            return;
        SyncedBatch renamed = waiting.renamed.get();
        ShowBatch(renamed.files, renamed.outcomes);
    }

    // Rewrites wait for their renames: in the batch being made, syncing or being renamed.
    bool AnyWaiting() const {
        const WaitingRewrites& waiting = run_.waiting;
        return !waiting.files.empty() || waiting.synced.valid() || waiting.renamed.valid();
    }

    std::vector<WaitingRewrite> TakeBatch() {
        WaitingRewrites& waiting = run_.waiting;
        std::vector<WaitingRewrite> batch = std::move(waiting.files);
        waiting.files.clear();
        waiting.bytes = 0;
        return batch;
    }

    // The files waiting after a batch that stopped at a failure: the batch being synced, once
    // its sync has ended, and the one being made.
    std::vector<WaitingRewrite> TakeLater() {
        WaitingRewrites& waiting = run_.waiting;
        std::vector<WaitingRewrite> later;
        if (waiting.synced.valid()) {
            later = waiting.synced.get().files;
            waiting.syncing_devices.clear();
            waiting.changed_before_sync = 0;
        }
        for (WaitingRewrite& file : TakeBatch())
            later.push_back(std::move(file));
        return later;
    }

    static std::vector<unsigned long long> DevicesOf(const std::vector<WaitingRewrite>& batch) {
        std::vector<unsigned long long> devices;
        for (const WaitingRewrite& file : batch) {
            if (file.bytes_kept)
                continue;  // nothing of it to sync
            if (std::find(devices.begin(), devices.end(), file.identity.device) == devices.end())
                devices.push_back(file.identity.device);
        }
        return devices;
    }

    // One folder of the batch on each of the devices.
    static std::vector<std::shared_ptr<const FolderRef>> FoldersOn(
        const std::vector<WaitingRewrite>& batch, const std::vector<unsigned long long>& devices) {
        std::vector<std::shared_ptr<const FolderRef>> folders;
        for (const unsigned long long device : devices) {
            for (const WaitingRewrite& file : batch) {
                if (file.identity.device == device) {
                    folders.push_back(file.folder);
                    break;
                }
            }
        }
        return folders;
    }

    // The new bytes of a batch on the disk, by one sync of each file system it is on. False
    // where one failed: its files are then synced one by one, so that the error falls to its
    // file.
    static bool SyncFileSystems(std::vector<std::shared_ptr<const FolderRef>> folders) {
        bool all_synced = true;
        for (const std::shared_ptr<const FolderRef>& folder : folders)
            all_synced = SyncFileSystemOf(*folder) == 0 && all_synced;
        return all_synced;
    }

    // The folders of the levels that ended at a waiting file, for a batch's renames.
    std::vector<const FolderRef*> EndedLevels() const {
        std::vector<const FolderRef*> folders;
        for (const std::shared_ptr<const FolderRef>& folder : run_.waiting.ended_levels)
            folders.push_back(folder.get());
        return folders;
    }

    // What the renames of a batch need, on whichever thread they run: the run's closer and the
    // backups' suffix (a full disk is met where a file is written, not at its rename).
    RewriteContext RenameContext() const {
        RewriteContext context;
        context.closer = &run_.closer;
        context.backup_suffix = run_.backup_suffix;
        return context;
    }

    // Puts the files of a synced batch in place in their order, up to the first failure other
    // than a file that another program changed or removed meanwhile; the files after that one
    // stay as they were. One outcome for each file up to there. Shows nothing and touches
    // nothing of the walk but the files and the closer, so that it may run on a thread of its
    // own.
    static std::vector<RenameOutcome> RenameBatch(std::vector<WaitingRewrite>& batch,
                                                  bool all_synced, const RewriteContext& context,
                                                  std::vector<const FolderRef*> ended) {
        std::size_t synced = 0;
        int sync_error = 0;
        for (; synced < batch.size(); ++synced) {
            if (all_synced)
                batch[synced].rewrite.MarkSynced();
            else if ((sync_error = batch[synced].rewrite.Sync()) != 0)
                break;
        }
        std::vector<RenameOutcome> outcomes;
        outcomes.reserve(batch.size());
        for (std::size_t i = 0; i < batch.size(); ++i) {
            WaitingRewrite& file = batch[i];
            RenameOutcome& outcome = outcomes.emplace_back();
            const FolderRef& folder = *file.folder;
            // A level ended at an earlier file of its folder: the files after it stay as they
            // were, as that level never came to them.
            if (std::find(ended.begin(), ended.end(), &folder) != ended.end()) {
                outcome.level_ended = true;
                continue;
            }
            if (file.bytes_kept)
                continue;
            const std::string temporary = file.rewrite.temporary_name();
            try {
                if (i == synced)
                    throw ErrorFromErrno(sync_error, file.path);
                outcome.leftover = CommitPreparedIn(folder, file.name, std::move(file.rewrite),
                                                    file.identity, file.read_file, context);
            } catch (const PlatformError& error) {
                outcome.error = error;
                if (error.number() == kErrFileKept || error.number() == kErrFileNotFound)
                    continue;
                // Its temporary file goes now (a sync that failed came before the commit, which
                // removes it itself); it is named only where it could not go.
                const int dropped = file.rewrite.DropNow();
                if (!temporary.empty() && (dropped != 0 || NameExists(folder, temporary)))
                    outcome.temporary_left = folder.PathOf(temporary);
                // An access error ends only the level of the file; any other, the program.
                if (error.number() == kErrPathFileAccess) {
                    ended.push_back(&folder);
                    continue;
                }
                break;
            }
        }
        return outcomes;
    }

    // The rows and messages of a renamed batch, in its order. Where it stopped at a failure,
    // the files after that one (those of the batches after it too) lose their temporary files,
    // the counters go back to that file, and its error goes on.
    void ShowBatch(std::vector<WaitingRewrite>& batch, const std::vector<RenameOutcome>& outcomes) {
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            WaitingRewrite& file = batch[i];
            const RenameOutcome& outcome = outcomes[i];
            if (outcome.level_ended) {
                NeverReached(file);
                continue;
            }
            if (file.bytes_kept) {
                host_.AppendLog(run_texts::FileRow(file.path, file.length) + file.note);
                if (!file.next_row.empty())
                    host_.AppendLog(file.next_row);
                continue;
            }
            if (outcome.error) {
                const PlatformError& error = *outcome.error;
                if (error.number() == kErrFileKept) {
                    Uncount(file.counted_bytes);
                    ShowKept(error, file.path);
                    continue;
                }
                if (error.number() == kErrFileNotFound) {
                    // Removed by another program since it was read: the others go on.
                    Uncount(file.counted_bytes);
                    host_.ShowMessageAbout(file.path, run_texts::NotFoundMessage(file.path),
                                           MessageIcon::kNone, kAppTitle);
                    run_.result.level_ended_early = true;
                    continue;
                }
                if (!outcome.temporary_left.empty()) {
                    host_.ShowMessageAbout(outcome.temporary_left,
                                           run_texts::TemporaryLeftMessage(outcome.temporary_left,
                                                                           error.description()),
                                           MessageIcon::kError, kWalkerTitle);
                }
                if (error.number() == kErrPathFileAccess && file.folder.get() != folder_ref_) {
                    // The level of a folder walked before ends at this file, and only that
                    // level: the files of the others go on.
                    EndedAt(file, error);
                    continue;
                }
                // The files from this one on stay as they were, and the counters go back to it.
                std::vector<WaitingRewrite> later = TakeLater();
                long long not_written = 0;
                for (std::size_t j = i; j < batch.size(); ++j)
                    not_written += batch[j].counted_bytes;
                for (const WaitingRewrite& other : later)
                    not_written += other.counted_bytes;
                Uncount(not_written);
                // Their temporary files go; one that cannot is named.
                for (std::size_t j = i + 1; j < batch.size(); ++j)
                    DropNamingLeftover(batch[j]);
                for (WaitingRewrite& other : later)
                    DropNamingLeftover(other);
                if (run_.file_count != file.file_count) {
                    run_.file_count = file.file_count;
                    host_.ShowFileCount(std::to_string(run_.file_count));
                }
                current_path_ = file.path;
                throw error;
            }
            Changed(file.folder, file.identity.device);
            host_.AppendLog(run_texts::FileRow(file.path, file.length) + file.note);
            if (!file.next_row.empty())
                host_.AppendLog(file.next_row);
            if (!outcome.leftover.empty()) {
                host_.ShowMessageAbout(file.path, outcome.leftover, MessageIcon::kError,
                                       kWalkerTitle);
                run_.result.level_ended_early = true;
            }
        }
        if (run_.waiting.changed_folders.size() >= kUnsyncedFolders)
            SyncChangedFolders();
    }

    // A file of a level walked before that failed with an access error, as its level would
    // have met it: its message, its bytes off the counter, and the later files of that level,
    // in the batches after this one too, stay as they were.
    void EndedAt(WaitingRewrite& file, const PlatformError& error) {
        Uncount(file.counted_bytes);
        HandleErrorAt(error, file.path);
        run_.waiting.ended_levels.push_back(file.folder);
        const auto drop_later = [&](std::vector<WaitingRewrite>& files) {
            std::vector<WaitingRewrite> kept;
            for (WaitingRewrite& other : files) {
                if (other.folder == file.folder)
                    NeverReached(other);
                else
                    kept.push_back(std::move(other));
            }
            files = std::move(kept);
        };
        drop_later(run_.waiting.files);
        run_.waiting.bytes = 0;
        for (const WaitingRewrite& other : run_.waiting.files)
            run_.waiting.bytes += static_cast<std::size_t>(other.length);
    }

    // A file its level never came to, as it ended before: nothing of it counts, and its
    // temporary file goes.
    void NeverReached(WaitingRewrite& file) {
        Uncount(file.counted_bytes);
        --run_.file_count;
        host_.ShowFileCount(std::to_string(run_.file_count));
        if (!file.bytes_kept)
            DropNamingLeftover(file);
    }

    // A waiting rewrite that will not be renamed: its temporary file goes, or is named.
    void DropNamingLeftover(WaitingRewrite& file) {
        const std::string temporary = file.folder->PathOf(file.rewrite.temporary_name());
        if (const int err = file.rewrite.DropNow()) {
            host_.ShowMessageAbout(
                temporary,
                run_texts::TemporaryLeftMessage(temporary, ErrorFromErrno(err, "").description()),
                MessageIcon::kError, kWalkerTitle);
        }
    }

    // A folder renamed into, whose entries go on the disk by a later sync.
    void Changed(const std::shared_ptr<const FolderRef>& folder, unsigned long long device) {
        std::vector<ChangedFolder>& folders = run_.waiting.changed_folders;
        if (folders.empty() || folders.back().folder != folder)
            folders.push_back({device, folder});
    }

    // The entries of the folders renamed into on the disk: one sync of each file system they
    // are on, or where that fails, folder by folder, so that the error falls to its folder.
    void SyncChangedFolders() {
        std::vector<ChangedFolder> folders = std::move(run_.waiting.changed_folders);
        run_.waiting.changed_folders.clear();
        run_.waiting.changed_before_sync = 0;
        std::vector<unsigned long long> synced;
        std::vector<unsigned long long> failed;
        for (const ChangedFolder& changed : folders) {
            const unsigned long long device = changed.device;
            if (std::find(synced.begin(), synced.end(), device) != synced.end())
                continue;
            if (std::find(failed.begin(), failed.end(), device) == failed.end()) {
                if (SyncFileSystemOf(*changed.folder) == 0) {
                    synced.push_back(device);
                    continue;
                }
                failed.push_back(device);
            }
            SyncFolder(*changed.folder);
        }
    }

    // A level's end: its rewrites wait on, for a batch over more folders.
    void EndLevel() {
        if (run_.stop_requested)
            CommitWaiting();
    }

    void Uncount(long long bytes) {
        if (bytes == 0)
            return;
        run_.byte_count -= bytes;
        run_.byte_count_text = FormatByteCount(run_.byte_count);
        host_.ShowByteCount(run_.byte_count_text);
    }

    // A file left as it was, for a reason of its own: its message, and the level goes on.
    void ShowKept(const PlatformError& error, const std::string& path) {
        host_.ShowMessageAbout(path, error.description(), MessageIcon::kError, kWalkerTitle);
        run_.result.level_ended_early = true;
    }

    // The plan and entry 0 of both working tables. The level works on a copy of the tables
    // made here, so a table chosen at a pause takes effect at the next folder, and on one
    // conversion program made from that copy and the plan. False when the tables do not fit
    // the plan: the level ends before any file is touched.
    bool PrepareTables(const RunOptions& options) {
        TableState& tables = run_.tables;
        PlanInputs inputs;
        inputs.old_table_name = options.old_table_name;
        inputs.convert_letters = options.convert_letters;
        inputs.search_replace = options.search_replace;
        inputs.case_sensitive = options.case_sensitive;
        inputs.custom_name1 = tables.custom.name1;
        inputs.custom_name2 = tables.custom.name2;
        inputs.custom_count = tables.custom.count;
        inputs.custom_loaded = tables.custom.loaded;
        run_.plan = ComputeConversionPlan(inputs);
        plan_ = run_.plan;

        last_options_ = options;
        SetSearchEntries(tables, options.search_box_shown ? options.search_text : std::string(),
                         options.replace_text);
        from_ = tables.from_table;
        to_ = tables.to_table;
        level_program_.emplace(from_, to_, plan_);
        program_ = &*level_program_;
        if (TakesOwnTable(options.old_table_name) && options.convert_letters) {
            PrepareOwnTables(options, inputs);
            return true;
        }
        SetPageJob(options);

        // The pair is checked as soon as the level may convert; where neither box is checked
        // now, at the first piece that converts.
        if (options.convert_letters || options.search_replace)
            return AcceptPlan();
        return true;
    }

    // A level that takes each file's own table: a program for each table its files are found
    // in, each checked against the new table when its first file comes (OwnTablePrograms).
    // Until a file's table is chosen, the level's program is the one that keeps the bytes.
    void PrepareOwnTables(const RunOptions& options, const PlanInputs& inputs) {
        own_ = std::make_unique<OwnLevel>(
            OwnTablePrograms::Level{inputs, from_[0], options.new_table_name, options.whole_page},
            to_, run_.tables.custom);
        program_ = &own_->programs.Keeping();
        misread_check_.reset();
        plan_checked_ = true;
    }

    // In such a level: the file's table, as chosen ahead where it was, else from text; false
    // when the file keeps its bytes, with its row (unsure, mixed, or a table the new one does
    // not fit), and is not counted.
    bool TakeOwnTable(std::string_view text, const PreparedFile* prepared) {
        return UseOwnTable(prepared != nullptr && prepared->own_choice
                               ? *prepared->own_choice
                               : Detector().ChooseOwnTable(text, own_->programs.job()));
    }
    bool UseOwnTable(const OwnTableChoice& choice) {
        std::string refusal;
        LevelProgram* program = own_->programs.For(choice, &refusal);
        run_.own_plan.Add(choice);
        if (program == nullptr) {
            if (!refusal.empty())
                run_.own_plan.Unadd(choice);
            CommitWaiting();  // the rows of the files before come first
            host_.AppendLog(refusal.empty()
                                ? run_texts::OwnLeftRow(current_path_, choice)
                                : run_texts::OwnRefusedRow(current_path_, choice, refusal));
            ++run_.own_left;
            --run_.file_count;
            host_.ShowFileCount(std::to_string(run_.file_count));
            return false;
        }
        program_ = program;
        own_->choice = choice;
        own_->taken = true;
        misread_check_.reset();
        if (run_.dry_run) {
            if (const MisreadCheck* misread = own_->programs.MisreadFor(choice))
                misread_check_ = *misread;
        }
        return true;
    }

    // A page that a job of letters into "Unicode UTF-8" (references) leaves with bytes from
    // 0x80 up that are not UTF-8 under a UTF-8 declaration: its row, counted; else nothing. The
    // old text tells at once where it has no such byte. Told with the table check on, so that
    // the run without it keeps the rows it always had.
    std::string FalseUtf8RowOf(std::string_view old_text,
                               const std::vector<std::string_view>& stretches) {
        if (!run_.table_check || !last_options_.convert_letters ||
            last_options_.new_table_name != table_names::kUnicodeUtf8 ||
            std::none_of(old_text.begin(), old_text.end(),
                         [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return {};
        std::string bytes;
        for (const std::string_view stretch : stretches)
            bytes.append(stretch);
        if (!ClaimsUtf8Falsely(bytes))
            return {};
        ++run_.false_utf8;
        return run_texts::FalseUtf8Row(current_path_);
    }

    // A check run's row of a file.
    std::string CheckRowOf(const std::string& path, long long length, const ChangeCounts& changes,
                           bool unchanged) const {
        if (own_)
            return run_texts::OwnCheckRow(path, length, changes.letters, changes.texts, unchanged,
                                          own_->choice);
        return run_texts::CheckRow(path, length, changes.letters, changes.texts, unchanged);
    }

    // What a file's row says after its size: in a level that takes each file's own table,
    // where its table was found.
    std::string FileNote() const { return own_ ? run_texts::OwnFileNote(own_->choice) : ""; }

    // A level that moves its pages' declarations to UTF-8 (into "Pravi UTF-8", or taking each
    // file's own table) names the folder's server settings that would still serve them as
    // another encoding; they are not changed.
    void ReportServerSettings() {
        const RunOptions& options = last_options_;
        if (!options.convert_letters || !options.search_replace ||
            (!own_ && options.new_table_name != table_names::kRealUtf8))
            return;
        const std::optional<std::string> name = DeclaredNameOf(options.new_table_name, to_);
        if (!name || name->empty())
            return;
        std::vector<std::string> rows;
        try {
            rows = ServerSettingsRows(Folder(), folder_, *name);
        } catch (const PlatformError&) {
            return;  // the level's files meet the folder's error themselves
        }
        if (rows.empty())
            return;
        CommitWaiting();  // the rows of the files before come first
        for (const std::string& row : rows)
            host_.AppendLog(row);
    }

    // A pair with "Pravi UTF-8" on one side converts whole pages, when the level converts its
    // letters, and so does a pair of two code pages in the whole-page mode; every other pair
    // keeps the ten-letter pass.
    void SetPageJob(const RunOptions& options) {
        program_->SetPageJob(
            options.convert_letters
                ? PageJobOf(options.old_table_name, options.new_table_name, options.whole_page)
                : std::nullopt);
        PrepareMisreadCheck(options);
    }

    // A check run of the ten-letter pass between two code pages looks for the bytes it would
    // leave misread.
    void PrepareMisreadCheck(const RunOptions& options) {
        misread_check_.reset();
        if (run_.dry_run && options.convert_letters && !program_->converts_pages())
            misread_check_ =
                MisreadCheck::Prepare(options.old_table_name, options.new_table_name, from_, plan_);
    }

    // The bytes of a file (before the pass, which may convert it in place) that the ten-letter
    // pass would leave misread, in a check run.
    MisreadBytes CountMisread(std::string_view text) const {
        return misread_check_ ? misread_check_->Count(text) : MisreadBytes{};
    }

    // The check run's row for a file the ten-letter pass would leave with misread bytes. A file
    // whose bytes would stay as they are gets none: the run would change nothing in it, not its
    // declaration either, so nothing in it would read otherwise than before (a page already in
    // the new table, say).
    void ReportMisread(const std::string& path, const MisreadBytes& misread, bool unchanged) {
        if (misread.count == 0 || unchanged || !last_options_.convert_letters)
            return;
        host_.AppendLog(run_texts::MisreadRow(path, last_options_.new_table_name, misread));
        ++run_.misread_files;
    }

    // The plan check: a refused pair shows its message once and stops the run, which then ends
    // with its totals.
    bool AcceptPlan() {
        plan_checked_ = true;
        const std::optional<std::string> refusal = CheckConversionPlan(plan_, from_, to_);
        if (!refusal)
            return true;
        if (!run_.stop_requested) {
            host_.ShowMessage(*refusal, MessageIcon::kError, kAppTitle);
            run_.stop_requested = true;
            run_.result.level_ended_early = true;
        }
        run_.result.stopped = true;
        return false;
    }

    // The temporary files that rewrites of a run killed (or crashed) before their rename left
    // in the level's folder: each one removed gets its row, each one the folder keeps a message,
    // and the level goes on. Only a level that goes on to its files removes them, after a pause
    // of its own, so that a run that rewrites nothing (the tables do not fit, the run has been
    // asked to stop) changes nothing either; false when the run stopped there. This comes
    // before the level's first file, and so before any temporary file of the run itself is made
    // in the folder (those prepared ahead start at that file), while the levels of the
    // subfolders have ended, their temporary files with them. Once for each folder of the walk.
    // A folder that cannot be held or read here is left to the level's files, which meet the
    // error as they always have.
    bool RemoveLeftovers() {
        // A check run leaves them as they are.
        if (run_.dry_run)
            return true;
        const FolderRef* folder = nullptr;
        FolderLeftovers found;
        try {
            folder = &Folder();
            if (folder->inode() != 0 &&
                !run_.swept_folders.emplace(folder->device(), folder->inode()).second)
                return true;
            found = FindLeftovers(*folder);
        } catch (const PlatformError&) {
            return true;
        }
        if (found.temporaries.empty() && found.journals.empty() && found.foreign_journals.empty())
            return true;
        if (Pause())
            return false;
        CommitWaiting();  // the rows of the files before come first
        KeepForForeignJournals(found.foreign_journals);
        if (!found.journals.empty())
            SettleJournals(*folder, found.journals);
        for (const std::string& name : found.temporaries) {
            const std::string path = JoinPath(folder_, name);
            int error = 0;
            switch (RemoveLeftoverTemporary(*folder, name, error)) {
                case LeftoverRemoval::kRemoved:
                    host_.AppendLog(run_texts::LeftoverRemovedRow(path));
                    break;
                case LeftoverRemoval::kLeftAlone:
                    break;
                case LeftoverRemoval::kFailed:
                    host_.ShowMessageAbout(
                        path,
                        run_texts::LeftoverNotRemovedMessage(
                            path, ErrorFromErrno(error, std::string()).description()),
                        MessageIcon::kError, kWalkerTitle);
                    break;
            }
        }
        return true;
    }

    // The journals that writes in place of a killed run left: each file whose write did not end
    // gets its old bytes back (it is converted again in its turn), with a row each. One that a
    // live run holds is that run's; one that stays while its file may need it keeps the file.
    void SettleJournals(const FolderRef& folder, const std::vector<std::string>& journals) {
        for (const JournalOutcome& outcome : SettleJournalsIn(folder, journals)) {
            const std::string journal = JoinPath(folder_, outcome.journal);
            switch (outcome.kind) {
                case JournalOutcome::Kind::kRestored:
                    host_.AppendLog(
                        run_texts::JournalRestoredRow(JoinPath(folder_, outcome.target)));
                    break;
                case JournalOutcome::Kind::kFinished:
                case JournalOutcome::Kind::kDropped:
                    host_.AppendLog(run_texts::LeftoverRemovedRow(journal));
                    break;
                case JournalOutcome::Kind::kHeld:
                    break;
                case JournalOutcome::Kind::kLeft:
                    host_.ShowMessageAbout(journal,
                                           run_texts::JournalLeftMessage(journal, outcome.error),
                                           MessageIcon::kError, kWalkerTitle);
                    run_.result.level_ended_early = true;
                    if (outcome.holds_target)
                        journal_blocks_.Add(outcome.target, true, journal);
                    break;
            }
        }
    }

    // Files with a journal's name that no run of this user made: each is named, and the file
    // it is named for is not rewritten while it stays.
    void KeepForForeignJournals(const std::vector<std::string>& journals) {
        for (const std::string& name : journals) {
            const std::string journal = JoinPath(folder_, name);
            host_.ShowMessageAbout(journal, run_texts::ForeignJournalMessage(journal),
                                   MessageIcon::kError, kWalkerTitle);
            run_.result.level_ended_early = true;
            bool whole = true;
            const std::string target = JournalTargetPrefix(name, whole);
            if (!target.empty())
                journal_blocks_.Add(target, whole, journal);
        }
    }

    // The level's folder, opened before its first file (where its leftovers are looked for, or
    // else at that file) and held for the rest: the files are reached through it, so a name on
    // the way that changes (a folder swapped for a link, say) never leads a read or a rewrite
    // out of the tree.
    const FolderRef& Folder() {
        if (folder_ref_ != nullptr)
            return *folder_ref_;
        if (!run_.walk_root) {
            own_folder_ = std::make_shared<FolderRef>(FolderRef::Open(folder_));
            folder_ref_ = own_folder_.get();
            return *folder_ref_;
        }
        const std::string& root = run_.walk_root_path;
        if (folder_ == root) {
            folder_ref_ = &*run_.walk_root;
            return *folder_ref_;
        }
        const std::string prefix = !root.empty() && root.back() == '/' ? root : root + "/";
        if (folder_.size() > prefix.size() && folder_.compare(0, prefix.size(), prefix) == 0) {
            own_folder_ = std::make_shared<FolderRef>(
                FolderRef::OpenBeneath(*run_.walk_root, folder_.substr(prefix.size()), folder_));
        } else {
            // A folder the host names outside the tree.
            own_folder_ = std::make_shared<FolderRef>(FolderRef::Open(folder_));
        }
        folder_ref_ = own_folder_.get();
        return *folder_ref_;
    }

    // The level's folder, for what outlives the level: the rewrites waiting for their renames,
    // the folders whose entries are not yet synced. The walk's root lives as long as the walk.
    std::shared_ptr<const FolderRef> FolderShared() {
        const FolderRef& folder = Folder();
        if (own_folder_ && own_folder_.get() == &folder)
            return own_folder_;
        return std::shared_ptr<const FolderRef>(std::shared_ptr<const FolderRef>(), &folder);
    }

    Next ProcessFile(const std::vector<std::string>& names, std::size_t index) {
        const std::string& name = names[index];
        if (mode_ == Mode::kOneFile)
            host_.SetMaskText(name);
        current_path_ = JoinPath(folder_, name);
        const std::string& path = current_path_;
        host_.ShowCurrentFile(run_texts::CurrentFileText(path));
        host_.ShowFolderProgress(index + 1, names.size());
        ++run_.file_count;
        host_.ShowFileCount(std::to_string(run_.file_count));
        const FolderRef& folder = Folder();
        if (index == 0 && run_.prepare_threads > 0 && !run_.dry_run && names.size() > 1)
            StartPreparing(folder, names);
        if (const std::string* journal = journal_blocks_.Blocking(name)) {
            CommitWaiting();
            ShowKept(PlatformError(kErrFileKept, run_texts::KeptForJournalMessage(path, *journal)),
                     path);
            return Next::kNextName;
        }

        // A file whose read ends early is handled once more with shortfall 4; a read-only file
        // the user let be changed is not asked about again.
        bool write_allowed = false;
        for (int shortfall = 0;; shortfall = 4) {
            // The file as it was read ahead, if it was: taken before the file's status is read,
            // so that one look at the status serves both.
            std::optional<PreparedFile> prepared;
            if (shortfall == 0 && preparer_)
                prepared = preparer_->Take(index);
            struct stat status {};
            const bool read_only = IsReadOnly(folder, name, status);
            if (IsSpecialFile(status)) {
                // Never opened: a read of a pipe or a device may wait or change the device.
                if (prepared)
                    ++run_.prepared_dropped;
                CommitWaiting();
                host_.ShowMessageAbout(path, run_texts::NotAnOrdinaryFileMessage(path),
                                       MessageIcon::kError, kWalkerTitle);
                run_.result.level_ended_early = true;
                return Next::kNextName;
            }
            if (read_only && !write_allowed) {
                CommitWaiting();
                const Answer answer = host_.AskYesNoCancel(run_texts::ReadOnlyQuestion(path),
                                                           MessageIcon::kWarning, kWalkerTitle);
                if (answer == Answer::kNo) {
                    host_.AppendLog(run_texts::ReadOnlyRow(path));
                    return Next::kNextName;
                }
                if (answer == Answer::kCancel) {
                    run_.result.level_ended_early = true;
                    return Next::kEndLevel;
                }
                // Its write permission is given back only where its bytes change.
                write_allowed = true;
            } else if (read_only) {
                // Answered before the read that ended early.
            } else if (prepared && SameFileStatus(status, prepared->identity)) {
                // Still the file that was read.
                return ConvertAndWrite(folder, name, prepared->text, prepared->identity,
                                       std::move(prepared->read_file), &*prepared, false);
            }
            if (prepared)
                ++run_.prepared_dropped;
            std::optional<std::string> text;
            FileIdentity identity;
            UniqueFd read_file;
            try {
                if (Streamed(status)) {
                    if (own_)
                        own_->taken = false;
                    if (const std::optional<Next> next =
                            StreamAndWrite(folder, name, shortfall, read_only))
                        return *next;
                    if (own_ && own_->taken)
                        run_.own_plan.Remove(own_->choice);  // judged again, whole
                }
                text = ReadFileTextIn(folder, name, shortfall, &identity, &read_file);
            } catch (const PlatformError& error) {
                if (error.number() == kErrFileKept) {
                    // Another run writes it in place now: it stays as it is.
                    CommitWaiting();
                    ShowKept(error, path);
                    return Next::kNextName;
                }
                if (error.number() != kErrInputPastEnd)
                    throw;
                if (shortfall == 0)
                    continue;
                // Ended early twice: the file keeps its bytes, and the user is told.
                CommitWaiting();
                host_.ShowMessageAbout(path, run_texts::ChangedWhileReadingMessage(path),
                                       MessageIcon::kError, kWalkerTitle);
                run_.result.level_ended_early = true;
                return Next::kNextName;
            }
            return ConvertAndWrite(folder, name, *text, identity, std::move(read_file), nullptr,
                                   read_only);
        }
    }

    // With the table check on: a file whose letters the detection finds surely in another
    // table than the old one (already converted, or in a third) keeps its bytes, with its row,
    // and the file counter goes back. A check made ahead against the same old table is taken as
    // it is: the same detector and the same text give the same answer.
    bool LettersSurelyElsewhere(std::string_view text, const std::string& path,
                                const PreparedFile* prepared) {
        if (!run_.table_check || !last_options_.convert_letters || own_ ||
            last_options_.old_table_name == last_options_.new_table_name)
            return false;
        const TableCheckJob job = CheckJob();
        std::optional<TableCheckFinding> elsewhere;
        if (prepared != nullptr && prepared->table_check && prepared->table_check->job == job)
            elsewhere = prepared->table_check->elsewhere;
        else
            elsewhere = LettersElsewhere(Detector(), job, text);
        if (!elsewhere)
            return false;
        CommitWaiting();  // the rows of the files before come first
        host_.AppendLog(
            elsewhere->verdict == ConversionVerdict::kAlreadyUtf8
                ? run_texts::AlreadyUtf8Row(path, elsewhere->detection)
                : run_texts::NotInOldTableRow(path, job.old_table, elsewhere->detection));
        ++run_.not_in_old_table;
        --run_.file_count;
        host_.ShowFileCount(std::to_string(run_.file_count));
        return true;
    }

    // The job the table check judges: the level's pair of tables, whole pages or letters.
    TableCheckJob CheckJob() const {
        return {last_options_.old_table_name, last_options_.new_table_name,
                program_->converts_pages()};
    }

    // The tables the table check tells apart, made once a level: the old selector's tables, the
    // built-in ones, then those of the table file.
    const TableDetector& Detector() {
        if (!detector_) {
            const CustomTables& custom = run_.tables.custom;
            std::vector<std::string> names = OldSelectorNames();
            for (const std::string* name : {&custom.name1, &custom.name2}) {
                if (custom.loaded && !name->empty())
                    names.push_back(*name);
            }
            detector_.emplace(DetectionCandidates(names, custom));
        }
        return *detector_;
    }

    // A file whose new bytes are its old ones: it waits in the batch with the rewrites, so that
    // its row comes in its turn, and nothing of it is written.
    Next KeepUnchanged(const std::string& name, const std::string& path,
                       const FileIdentity& identity, long long length, long long counted,
                       std::string next_row = {}) {
        WaitingRewrite kept;
        kept.folder = FolderShared();
        kept.name = name;
        kept.path = path;
        kept.identity = identity;
        kept.length = length;
        kept.counted_bytes = counted;
        kept.file_count = run_.file_count;
        kept.bytes_kept = true;
        kept.note = FileNote();
        kept.next_row = std::move(next_row);
        WaitingRewrites& all = run_.waiting;
        all.files.push_back(std::move(kept));
        if (all.files.size() >= kBatchFiles)
            BatchFull();
        return Next::kNextName;
    }

    // The file is written back only while its path still names the file that was read. The
    // pieces stay in the text where their conversion keeps their length (a one-byte table, a
    // search text of the same length or not found); a piece that changes its length, or loses
    // its tags, gets bytes of its own. A rewrite prepared ahead is put in place when it holds
    // exactly these bytes. A file whose new bytes are its old ones stays as it is (its inode,
    // its times, its links), with its row as any other; a read-only file the user let be
    // changed (make_writable) gets its write permission only where its bytes change. A check
    // run writes nothing: each file gets its row with what would change in it.
    Next ConvertAndWrite(const FolderRef& folder, const std::string& name, std::string& text,
                         const FileIdentity& read_identity, UniqueFd read_file,
                         PreparedFile* prepared, bool make_writable) {
        FileIdentity identity = read_identity;
        const std::string& path = current_path_;
        if (LettersSurelyElsewhere(text, path, prepared)) {
            if (prepared != nullptr && prepared->rewrite) {
                ++run_.prepared_dropped;
                prepared->rewrite.Drop();
            }
            return Next::kNextName;
        }
        if (own_ && !TakeOwnTable(text, prepared))
            return Next::kNextName;  // nothing of it was written ahead
        // A level that converts pages takes each file whole, as one piece.
        const bool whole_page = program_->converts_pages();
        const std::optional<std::vector<PieceSpan>> spans =
            whole_page ? std::vector<PieceSpan>{{0, text.size()}}
                       : SplitPieceSpans(text, [this] { return Pause(); });
        if (!spans)
            return Next::kEndLevel;  // stopped while cutting; the file stays as it was

        std::vector<std::string_view> pieces;
        pieces.reserve(spans->size());
        std::deque<std::string> own_bytes;
        ChangeCounts changes;  // a check run's
        const MisreadBytes misread = CountMisread(text);
        const long long bytes_before = run_.byte_count;
        const std::string text_before = run_.byte_count_text;
        // Nothing of a file that is not written is counted.
        const auto uncount = [&] {
            if (run_.byte_count != bytes_before) {
                run_.byte_count = bytes_before;
                run_.byte_count_text = text_before;
                host_.ShowByteCount(run_.byte_count_text);
            }
        };
        for (const PieceSpan& span : *spans) {
            const std::optional<PieceRecipe> next_recipe = ReadPieceRecipe();
            if (!next_recipe) {
                uncount();
                return Next::kEndLevel;
            }
            const PieceRecipe recipe = *next_recipe;
            if (preparer_ && recipe != prepared_recipe_) {
                prepared_recipe_ = recipe;
                preparer_->SetRecipe(recipe);
            }
            std::string_view piece;
            if (whole_page) {
                const std::optional<std::string_view> page =
                    ConvertPage(name, text, recipe, own_bytes, run_.dry_run ? &changes : nullptr);
                if (!page) {
                    uncount();
                    return Next::kNextName;
                }
                piece = *page;
            } else {
                if (run_.dry_run && recipe.convert)
                    changes += program_->CountChanges(
                        std::string_view(text.data() + span.offset, span.length));
                piece = ConvertPieceAt(text, span, recipe, *program_, own_bytes);
            }
            pieces.push_back(piece);
            // A whole page is written as it is, with no line end after it.
            run_.byte_count += static_cast<long long>(piece.size()) + (whole_page ? 0 : 2);
            run_.byte_count_text = FormatByteCount(run_.byte_count);
            host_.ShowByteCount(run_.byte_count_text);
        }

        if (text.size() > kLargeFileBytes)
            host_.ShowProgressNow();
        const std::vector<std::string_view> stretches =
            whole_page ? PageStretches(pieces) : PieceStretches(pieces, text);
        const long long counted = run_.byte_count - bytes_before;
        long long length = 0;
        for (const std::string_view stretch : stretches)
            length += static_cast<long long>(stretch.size());
        const bool unchanged = FileHoldsBytes(read_file.get(), stretches, identity);
        std::string false_utf8 = FalseUtf8RowOf(text, stretches);
        if (run_.dry_run) {
            host_.AppendLog(CheckRowOf(path, length, changes, unchanged));
            if (!false_utf8.empty())
                host_.AppendLog(false_utf8);
            ReportMisread(path, misread, unchanged);
            return Next::kNextName;
        }
        if (unchanged) {
            if (prepared != nullptr && prepared->rewrite) {
                ++run_.prepared_dropped;
                prepared->rewrite.Drop();
            }
            return KeepUnchanged(name, path, identity, length, counted, std::move(false_utf8));
        }
        PreparedRewrite rewrite;
        try {
            if (make_writable)
                SetAttributesNormalOf(read_file.get(), identity, path);
            if (prepared != nullptr && prepared->rewrite && SameBytes(stretches, prepared->bytes)) {
                rewrite = std::move(prepared->rewrite);
                ++run_.prepared_used;
            } else {
                if (prepared != nullptr) {
                    if (prepared->rewrite)
                        ++run_.prepared_dropped;  // made with other options
                    prepared->rewrite.Drop();
                }
                rewrite = Prepare(folder, name, stretches, identity, read_file.get());
            }
            if (rewrite.in_place()) {
                // Written at once, after the files before it.
                CommitWaiting();
                const long long written = RewriteInPlaceIn(folder, name, stretches, identity,
                                                           read_file, run_.backup_suffix);
                Changed(FolderShared(), identity.device);
                host_.AppendLog(run_texts::FileRow(path, written) + FileNote());
                if (!false_utf8.empty())
                    host_.AppendLog(false_utf8);
                return Next::kNextName;
            }
        } catch (const PlatformError& error) {
            uncount();  // the file keeps its old bytes
            if (error.number() != kErrFileKept)
                throw;
            CommitWaiting();
            ShowKept(error, path);
            return Next::kNextName;
        }
        WaitingRewrite waiting;
        waiting.folder = FolderShared();
        waiting.name = name;
        waiting.path = path;
        waiting.rewrite = std::move(rewrite);
        waiting.identity = identity;
        waiting.read_file = std::move(read_file);
        waiting.length = length;
        waiting.counted_bytes = counted;
        waiting.file_count = run_.file_count;
        waiting.note = FileNote();
        waiting.next_row = std::move(false_utf8);
        WaitingRewrites& all = run_.waiting;
        all.files.push_back(std::move(waiting));
        all.bytes += static_cast<std::size_t>(length);
        if (all.files.size() >= kBatchFiles || all.bytes >= kBatchBytes)
            BatchFull();
        return Next::kNextName;
    }

    // A file larger than a stretch of the stream goes as one (StreamAndWrite), unless its level
    // converts whole pages, or a check run looks for the bytes the new code page would misread
    // (their places count from the file's start).
    bool Streamed(const struct stat& status) const {
        // A level that takes each file's own table streams where it converts pieces.
        const bool pages = own_ ? own_->programs.job().whole_page : program_->converts_pages();
        return static_cast<unsigned long long>(status.st_size) > run_.stream_above &&
               !pages && !(run_.dry_run && (misread_check_ || own_));
    }

    // A large file converted and written a stretch at a time, with only the bytes of the pieces
    // at hand in memory (a piece longer than a stretch goes in parts, unless its tags are
    // stripped): the same cut into pieces, the same options for each piece, the same
    // new bytes, rows, counters and checks as ConvertAndWrite gives it read whole. The new
    // bytes go to the temporary file from the first stretch that differs from the old bytes on
    // (those before it are copied from the file); a file whose new bytes are all its old ones
    // keeps its inode, and a check run writes nothing. Nothing when the file must be read whole
    // after all: a rename would lose something of it (a write in place), or a pause changed
    // the options of its pieces half-way (all of them follow the options after the last
    // pause). Throws as ReadFileTextIn and ConvertAndWrite do, with the counters back.
    std::optional<Next> StreamAndWrite(const FolderRef& folder, const std::string& name,
                                       int shortfall, bool make_writable) {
        const std::string& path = current_path_;
        ChunkedRead read(folder, name);
        PieceStream stream(
            read, [this] { return Pause(); }, run_.stream_chunk);
        // What the table check looks at, at most: the start of the file.
        stream.Fill(kLastLook + 1);
        if (LettersSurelyElsewhere(stream.window(), path, nullptr))
            return Next::kNextName;
        if (own_) {
            // Its table from its start, where that is sure and its letters go piece by piece;
            // any other file is read whole and judged whole.
            const OwnTableChoice choice = Detector().ChooseOwnTable(
                Utf8Prefix(stream.window(), kLastLook), own_->programs.job());
            if (choice.verdict != OwnVerdict::kConvert && choice.verdict != OwnVerdict::kAlreadyNew)
                return std::nullopt;
            const LevelProgram* program = own_->programs.For(choice);
            if (program == nullptr || program->converts_pages())
                return std::nullopt;
            if (!UseOwnTable(choice))
                return Next::kNextName;
        }

        ChangeCounts changes;  // a check run's
        const long long bytes_before = run_.byte_count;
        const std::string text_before = run_.byte_count_text;
        const auto uncount = [&] {
            if (run_.byte_count != bytes_before) {
                run_.byte_count = bytes_before;
                run_.byte_count_text = text_before;
                host_.ShowByteCount(run_.byte_count_text);
            }
        };
        // Where the disk is full, the rewrites waiting for their rename go in place first (the
        // files they replace free their space), as Prepare does.
        const auto more_space = [this] {
            if (!AnyWaiting())
                return false;
            CommitWaiting();
            run_.closer.Finish();
            return true;
        };
        bool same = true;  // the new bytes so far are the file's bytes
        unsigned long long length = 0;
        std::optional<ChunkedRewrite> rewrite;
        // Where a rename would lose something of the file (its other names, an owner the runner
        // cannot give back), the temporary file only gathers the new bytes, which then go into
        // the file itself a stretch at a time.
        bool in_place = false;
        // The temporary file, with the new bytes so far (the old ones), made when they first
        // differ.
        const auto begin_rewrite = [&] {
            rewrite.emplace(folder, name, rewrite_context_, more_space);
            in_place = read.opened().st_nlink != 1 ||
                       !rewrite->KeepsEverything(read.file().get(), IdentityOfStatus(read.opened()));
            rewrite->CopyOld(read.file().get(), length);
        };
        std::optional<PieceRecipe> first_recipe;
        // The piece whose first bytes went in parts: its recipe, its new bytes so far, and how
        // much of the part on offer is known to hold no byte it may be cut after.
        std::optional<PieceRecipe> part_recipe;
        long long part_bytes = 0;
        std::size_t part_scanned = 0;
        FileIdentity identity;
        try {
            std::vector<PieceSpan> spans;
            std::vector<std::string_view> pieces;
            // The options of the piece that begins now, as the whole file's turn reads them:
            // nothing when the level ends, or when they differ from the first piece's (the
            // whole file is read then, and each of its pieces follows the options after the
            // last pause).
            std::optional<Next> refused;
            const auto piece_recipe = [&]() -> std::optional<PieceRecipe> {
                const std::optional<PieceRecipe> recipe = ReadPieceRecipe();
                if (!recipe) {
                    refused = Next::kEndLevel;
                    return std::nullopt;
                }
                if (!first_recipe) {
                    first_recipe = recipe;
                } else if (*recipe != *first_recipe) {
                    refused.reset();
                    return std::nullopt;
                }
                if (preparer_ && *recipe != prepared_recipe_) {
                    prepared_recipe_ = *recipe;
                    preparer_->SetRecipe(*recipe);
                }
                return recipe;
            };
            for (;;) {
                const PieceStream::Step step = stream.Next(spans);
                if (step == PieceStream::Step::kStopped) {
                    uncount();
                    return Next::kEndLevel;  // stopped while cutting; the file stays as it was
                }
                if (step == PieceStream::Step::kDone)
                    break;
                std::string& buffer = stream.buffer();
                const std::string_view window = stream.window();
                std::deque<std::string> own_bytes;
                pieces.clear();
                std::vector<std::string_view> stretches;
                if (step == PieceStream::Step::kPart) {
                    // A piece longer than a stretch, with no cut yet: its bytes so far go as far
                    // as a byte the conversion leaves alone, so the parts give exactly the
                    // piece's new bytes. Stripped tags need the whole piece.
                    if (!part_recipe) {
                        part_recipe = piece_recipe();
                        if (!part_recipe) {
                            uncount();
                            return refused;
                        }
                    }
                    const PieceRecipe recipe = *part_recipe;
                    const std::string_view offered(window.data() + spans[0].offset,
                                                   spans[0].length);
                    std::size_t take = 0;
                    if (!recipe.strip_tags && !recipe.convert) {
                        take = offered.size();
                    } else if (!recipe.strip_tags) {
                        const std::size_t found =
                            program_->Get().UntouchedStart(offered.substr(part_scanned));
                        take = found == 0 ? 0 : part_scanned + found;
                    }
                    part_scanned = take == 0 ? offered.size() : 0;
                    stream.TakePart(take);
                    if (take == 0)
                        continue;
                    const PieceSpan part{spans[0].offset, take};
                    if (run_.dry_run && recipe.convert)
                        changes += program_->CountChanges(offered.substr(0, take));
                    const std::string_view bytes =
                        ConvertPieceAt(buffer, part, recipe, *program_, own_bytes);
                    part_bytes += static_cast<long long>(bytes.size());
                    if (!bytes.empty())
                        stretches.push_back(bytes);
                } else {
                    for (std::size_t k = 0; k < spans.size(); ++k) {
                        const PieceSpan& span = spans[k];
                        // The piece a part was offered of: its options are read.
                        const bool rest = k == 0 && part_recipe.has_value();
                        const std::optional<PieceRecipe> next_recipe =
                            rest ? part_recipe : piece_recipe();
                        if (!next_recipe) {
                            uncount();
                            return refused;
                        }
                        const PieceRecipe recipe = *next_recipe;
                        if (run_.dry_run && recipe.convert)
                            changes += program_->CountChanges(
                                std::string_view(window.data() + span.offset, span.length));
                        const std::string_view piece =
                            ConvertPieceAt(buffer, span, recipe, *program_, own_bytes);
                        pieces.push_back(piece);
                        long long piece_bytes = static_cast<long long>(piece.size());
                        if (rest) {
                            piece_bytes += part_bytes;
                            part_recipe.reset();
                            part_bytes = 0;
                            part_scanned = 0;
                        }
                        run_.byte_count += piece_bytes + 2;
                        run_.byte_count_text = FormatByteCount(run_.byte_count);
                        host_.ShowByteCount(run_.byte_count_text);
                    }
                    stretches = PieceStretches(pieces, window);
                }
                unsigned long long stretch_bytes = 0;
                for (const std::string_view stretch : stretches)
                    stretch_bytes += stretch.size();
                if (same)
                    same = read.Holds(stretches, length);
                if (!same && !run_.dry_run) {
                    if (!rewrite)
                        begin_rewrite();
                    rewrite->Append(stretches);
                }
                length += stretch_bytes;
                host_.ShowProgressNow();
            }
            identity = read.Finish(shortfall);
        } catch (...) {
            uncount();  // the file keeps its old bytes
            throw;
        }
        const long long counted = run_.byte_count - bytes_before;
        const bool unchanged = same && read.EndsAt(length, identity);
        const auto file_length = static_cast<long long>(length);
        if (run_.dry_run) {
            host_.AppendLog(CheckRowOf(path, file_length, changes, unchanged));
            return Next::kNextName;
        }
        if (unchanged) {
            return KeepUnchanged(name, path, identity, file_length, counted);
        }
        PreparedRewrite prepared;
        try {
            if (make_writable)
                SetAttributesNormalOf(read.file().get(), identity, path);
            // Its new bytes may be its old ones and more, or fewer.
            if (!rewrite)
                begin_rewrite();
            if (in_place) {
                // Written at once, after the files before it, from the temporary file.
                CommitWaiting();
                const long long written = RewriteInPlaceIn(
                    folder, name, NewBytes(rewrite->fd(), length), identity, read.file(),
                    run_.backup_suffix);
                rewrite->Drop();
                Changed(FolderShared(), identity.device);
                host_.AppendLog(run_texts::FileRow(path, written));
                return Next::kNextName;
            }
            prepared = rewrite->Finish(read.file().get(), identity);
        } catch (const PlatformError& error) {
            uncount();  // the file keeps its old bytes
            if (error.number() != kErrFileKept)
                throw;
            CommitWaiting();
            ShowKept(error, path);
            return Next::kNextName;
        }
        if (prepared.in_place()) {
            uncount();
            return std::nullopt;  // written in place, as the whole file
        }
        WaitingRewrite waiting;
        waiting.folder = FolderShared();
        waiting.name = name;
        waiting.path = path;
        waiting.rewrite = std::move(prepared);
        waiting.identity = identity;
        waiting.read_file = std::move(read.file());
        waiting.length = file_length;
        waiting.counted_bytes = counted;
        waiting.file_count = run_.file_count;
        waiting.note = FileNote();
        WaitingRewrites& all = run_.waiting;
        all.files.push_back(std::move(waiting));
        all.bytes += static_cast<std::size_t>(length);
        if (all.files.size() >= kBatchFiles || all.bytes >= kBatchBytes)
            BatchFull();
        return Next::kNextName;
    }

    // A file of a level that converts pages: its new bytes, in own_bytes or (when they are its
    // old ones) in the text; or nothing when the file stays as it was: it gets a row that says
    // why, is counted apart from the files done, and its message goes to the host (which may
    // show only the first of a run), and the level goes on. A check run does the same.
    std::optional<std::string_view> ConvertPage(const std::string& name, const std::string& text,
                                                const PieceRecipe& recipe,
                                                std::deque<std::string>& own_bytes,
                                                ChangeCounts* changes) {
        WholePageResult result = ConvertWholeFile(text, name, recipe, *program_, changes);
        if (!result.converted()) {
            if (own_)
                run_.own_plan.Unadd(own_->choice);
            CommitWaiting();  // the rows of the files before come first
            const std::string_view page = program_->Page().TargetName();
            host_.AppendLog(run_texts::PageKeptRow(current_path_, RefusalReason(result, page)));
            ++run_.pages_kept;
            --run_.file_count;
            host_.ShowFileCount(std::to_string(run_.file_count));
            host_.ShowPageKept(
                current_path_,
                run_texts::PageKeptMessage(current_path_, RefusalMessage(result, page)),
                MessageIcon::kError, kWalkerTitle);
            run_.result.level_ended_early = true;
            return std::nullopt;
        }
        if (result.text == text)
            return std::string_view(text);
        return own_bytes.emplace_back(std::move(result.text));
    }

    // The one piece of a whole page as the stretches of its write: nothing for an empty page.
    static std::vector<std::string_view> PageStretches(
        const std::vector<std::string_view>& pieces) {
        std::vector<std::string_view> stretches;
        for (const std::string_view piece : pieces) {
            if (!piece.empty())
                stretches.push_back(piece);
        }
        return stretches;
    }

    // The file's rewrite made now. Where the disk is full, the rewrites waiting for their
    // rename go in place first (the files they replace free their space), and it is tried once
    // more.
    PreparedRewrite Prepare(const FolderRef& folder, const std::string& name,
                            const std::vector<std::string_view>& stretches,
                            const FileIdentity& identity, int read_fd) {
        try {
            return PrepareRewriteIn(folder, name, stretches, identity, read_fd, rewrite_context_);
        } catch (const PlatformError& error) {
            if (error.number() != kErrDiskFull || !AnyWaiting())
                throw;
        }
        CommitWaiting();
        run_.closer.Finish();
        return PrepareRewriteIn(folder, name, stretches, identity, read_fd, rewrite_context_);
    }

    void HandleError(const PlatformError& error) {
        // Before the level's first file the error is its folder's (the list of its subfolders,
        // its files, the folder itself): the message names the folder.
        HandleErrorAt(error, current_path_.empty() ? folder_ : current_path_);
    }

    void HandleErrorAt(const PlatformError& error, const std::string& path) {
        switch (error.number()) {
            case kErrFileNotFound:
                host_.ShowMessageAbout(path, run_texts::NotFoundMessage(path), MessageIcon::kNone,
                                       kAppTitle);
                run_.result.level_ended_early = true;
                return;
            case kErrFileKept:
                ShowKept(error, path);
                return;
            case kErrPathFileAccess:
                host_.ShowMessageAbout(path, run_texts::ReadOnlyMediumMessage(path),
                                       MessageIcon::kError, kWalkerTitle);
                run_.result.level_ended_early = true;
                return;
            default:
                EndProgram(error.description(), path);
        }
    }

    // The message names path when it is about one.
    [[noreturn]] void EndProgram(const std::string& description, const std::string& path = {}) {
        // What was renamed before the error stays renamed after a power cut too.
        try {
            SyncChangedFolders();
        } catch (const PlatformError&) {
        }
        if (path.empty())
            host_.ShowMessage(description, MessageIcon::kNone, kAppTitle);
        else
            host_.ShowMessageAbout(path, description, MessageIcon::kNone, kAppTitle);
        host_.EndProgram();
        throw ProgramEnded{};
    }

    static bool SameBytes(const std::vector<std::string_view>& stretches, std::string_view bytes) {
        for (const std::string_view stretch : stretches) {
            if (bytes.substr(0, stretch.size()) != stretch)
                return false;
            bytes.remove_prefix(stretch.size());
        }
        return bytes.empty();
    }

    WalkContext& run_;
    RunHost& host_;
    const std::string folder_;
    Mode mode_ = Mode::kAllFiles;
    std::string current_path_;  // P; empty before the level's first file
    ConversionPlan plan_;
    CodeTable from_;
    CodeTable to_;
    // Prepared from plan_, from_ and to_ at the level's first converting piece; outlives the
    // preparer, whose threads use it too.
    std::optional<LevelProgram> level_program_;
    // A level that takes each file's own table: its programs, and the table of the file at
    // hand. On the heap, so that a level's frame stays small however deep the walk goes.
    struct OwnLevel {
        OwnLevel(OwnTablePrograms::Level level, const CodeTable& to, const CustomTables& custom)
            : programs(std::move(level), to, custom) {}
        OwnTablePrograms programs;
        OwnTableChoice choice;
        bool taken = false;  // the stream of the file at hand chose its table
    };
    std::unique_ptr<OwnLevel> own_;
    // The program the level's file at hand is converted with: level_program_, or in a level
    // that takes each file's own table the program of its table.
    LevelProgram* program_ = nullptr;
    // A check run's look for the bytes the ten-letter pass would leave misread, set with the
    // level's job.
    std::optional<MisreadCheck> misread_check_;
    // The tables the table check tells apart, read once at the level's first check.
    std::optional<TableDetector> detector_;
    bool plan_checked_ = false;
    std::shared_ptr<FolderRef> own_folder_;  // this level's folder, when it is not the root
    const FolderRef* folder_ref_ = nullptr;
    RunOptions last_options_;      // as the level last read them
    PieceRecipe prepared_recipe_;  // what the files prepared from now on follow
    std::unique_ptr<FilePreparer> preparer_;
    RewriteContext rewrite_context_;  // the run's closer, and what the preparer may free
    JournalBlocks journal_blocks_;    // the files its sweep found journals for that stay
};

void WalkFolder(WalkContext& walk, const std::string& folder) {
    FolderLevel(walk, folder).Process();
}

}  // namespace velmora
