// The committer alone, over real rewrites in a folder and a rename that the test scripts: each
// file of a batch is renamed (by the real commit), found kept or removed by another program, or
// stops its batch. What the sink is handed, and when, is the committer's whole contract: the
// files in their order, each one's row only once it has its new bytes, the files after a stop
// never renamed and their temporary files gone before the error goes on, and the counters told
// exactly what was not written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fs/file_read.h"
#include "fs/folder_ref.h"
#include "fs/rewrite.h"
#include "run/commit/committer.h"
#include "support/case_name.h"
#include "support/temp_tree.h"

namespace velmora::testing {
namespace {

struct CommitCase {
    const char* label;
    int files = 0;
    std::vector<int> kept = {};       // changed by another program meanwhile: left as they were
    std::vector<int> removed = {};    // removed by another program meanwhile
    std::vector<int> unchanged = {};  // new bytes equal to the old: only their row
    int stop = -1;                    // the file whose rename fails and stops its batch
    int access_error = -1;   // the file whose rename meets an access error: it ends its level
    long long length = 100;  // each file's new bytes, as the batch counts them
    bool rename_on_thread = false;
};

void PrintTo(const CommitCase& c, std::ostream* out) {
    *out << c.label << (c.rename_on_thread ? ", renames on a thread" : "");
}

bool In(const std::vector<int>& files, int file) {
    return std::find(files.begin(), files.end(), file) != files.end();
}

std::string NameOf(int file) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.htm", file);
    return name;
}
int FileOf(const std::string& name) {
    return std::stoi(name.substr(1, 3));
}
std::string OldBytes(int file) {
    return "old " + std::to_string(file) + "\r\n";
}
std::string NewBytes(int file) {
    return "new bytes of " + std::to_string(file) + "\r\n";
}

// What the rename of a batch does, by the case's script, and what it saw.
class ScriptedRename {
  public:
    explicit ScriptedRename(const CommitCase& c) : case_(c) {}

    RenameStep Step() {
        return [this](std::vector<WaitingRewrite>& batch, bool all_synced,
                      const RewriteContext& context, std::vector<const FolderRef*> ended) {
            (void)all_synced;
            threads_.push_back(std::this_thread::get_id());
            std::vector<RenameOutcome> outcomes;
            for (WaitingRewrite& file : batch) {
                RenameOutcome& outcome = outcomes.emplace_back();
                if (std::find(ended.begin(), ended.end(), file.folder.get()) != ended.end()) {
                    outcome.level_ended = true;
                    continue;
                }
                if (file.bytes_kept)
                    continue;
                const int index = FileOf(file.name);
                if (index == case_.access_error) {
                    // As RenameBatch: its temporary file goes, and so does the rest of its level.
                    file.rewrite.Drop();
                    outcome.error = PlatformError(kErrPathFileAccess, file.path);
                    ended.push_back(file.folder.get());
                    continue;
                }
                if (In(case_.kept, index) || In(case_.removed, index)) {
                    // As a commit that finds the file changed or gone: its temporary file goes.
                    file.rewrite.Drop();
                    outcome.error = PlatformError(
                        In(case_.kept, index) ? kErrFileKept : kErrFileNotFound, file.path);
                    continue;
                }
                if (index == case_.stop) {
                    stop_temporary_ = file.folder->PathOf(file.rewrite.temporary_name());
                    outcome.error = PlatformError(kErrDeviceIo, "V/I greška: " + file.path);
                    outcome.temporary_left = stop_temporary_;
                    break;
                }
                outcome.leftover =
                    CommitPreparedIn(*file.folder, file.name, std::move(file.rewrite),
                                     file.identity, file.read_file, context);
            }
            return outcomes;
        };
    }

    const std::vector<std::thread::id>& threads() const { return threads_; }
    const std::string& stop_temporary() const { return stop_temporary_; }

  private:
    const CommitCase& case_;
    std::vector<std::thread::id> threads_;
    std::string stop_temporary_;
};

// The sink's record, with what the disk held at each moment.
class RecordingSink : public CommitSink {
  public:
    explicit RecordingSink(const TempTree& tree) : tree_(tree) {}

    void Settled(const WaitingRewrite& file, const RenameOutcome& outcome) override {
        const int index = FileOf(file.name);
        std::string kind = "renamed";
        if (file.bytes_kept)
            kind = "unchanged";
        else if (outcome.error && outcome.error->number() == kErrFileKept)
            kind = "kept";
        else if (outcome.error)
            kind = "removed";
        events.push_back(kind + " " + std::to_string(index));
        // A row comes only once its file has its new bytes; a file left alone has its old ones.
        const std::string expected = kind == "renamed" ? NewBytes(index) : OldBytes(index);
        EXPECT_EQ(tree_.Read(Relative(file)), expected) << events.back();
    }
    void Stopped(const WaitingRewrite& file, const RenameOutcome& outcome,
                 long long not_written) override {
        events.push_back("stopped " + std::to_string(FileOf(file.name)));
        temporary_named = outcome.temporary_left;
        this->not_written = not_written;
    }
    void NotDropped(const std::string& temporary, int error) override {
        events.push_back("not dropped " + temporary + " " + std::to_string(error));
    }
    void StoppedAt(const WaitingRewrite& file) override {
        events.push_back("stopped at " + std::to_string(FileOf(file.name)));
        temporaries_at_stop = TemporaryFilesUnder(tree_.root());
    }
    void LevelEndedAt(const WaitingRewrite& file, const RenameOutcome& outcome) override {
        events.push_back("level ended at " + std::to_string(FileOf(file.name)) + " " +
                         std::to_string(outcome.error ? outcome.error->number() : 0));
    }
    void NeverReached(const WaitingRewrite& file) override {
        events.push_back("never reached " + std::to_string(FileOf(file.name)));
        EXPECT_EQ(tree_.Read(Relative(file)), OldBytes(FileOf(file.name)));
    }

    std::vector<std::string> events;
    std::string temporary_named;
    long long not_written = -1;
    std::vector<std::string> temporaries_at_stop;

  private:
    std::string Relative(const WaitingRewrite& file) const {
        return file.path.substr(tree_.root().size() + 1);
    }

    const TempTree& tree_;
};

class CommitterTable : public ::testing::TestWithParam<CommitCase> {};

TEST_P(CommitterTable, HandsEachFileOnInItsOrderAndStopsWhereABatchStops) {
    const CommitCase& c = GetParam();
    TempTree tree;
    const auto folder = std::make_shared<const FolderRef>(FolderRef::Open(tree.root()));
    // The counted bytes differ from file to file, so that a sum names the files it is of.
    const auto counted = [](int file) { return static_cast<long long>(file) + 1; };

    ScriptedRename rename(c);
    RecordingSink sink(tree);
    int added = 0;
    std::optional<PlatformError> error;
    {
        Committer committer(RewriteContext(), c.rename_on_thread, rename.Step());
        try {
            for (int i = 0; i < c.files; ++i) {
                const std::string name = NameOf(i);
                tree.Write(name, OldBytes(i));
                WaitingRewrite file;
                file.folder = folder;
                file.name = name;
                file.path = tree.Path(name);
                (void)ReadFileTextIn(*folder, name, 0, &file.identity, &file.read_file);
                if (In(c.unchanged, i)) {
                    file.bytes_kept = true;
                } else {
                    file.rewrite = PrepareRewriteIn(*folder, name, {NewBytes(i)}, file.identity,
                                                    file.read_file.get());
                }
                file.length = c.length;
                file.counted_bytes = counted(i);
                file.file_count = i + 1;
                ++added;
                committer.Add(std::move(file), sink);
            }
            committer.Drain(sink);
        } catch (const PlatformError& stopped) {
            error = stopped;
        }
        EXPECT_FALSE(committer.AnyWaiting());
    }

    std::vector<std::string> expected;
    const int settled = c.stop >= 0 ? c.stop : c.files;
    for (int i = 0; i < settled; ++i) {
        const char* kind = In(c.unchanged, i) ? "unchanged"
                           : In(c.kept, i)    ? "kept"
                           : In(c.removed, i) ? "removed"
                                              : "renamed";
        expected.push_back(std::string(kind) + " " + std::to_string(i));
    }
    if (c.stop >= 0) {
        expected.push_back("stopped " + std::to_string(c.stop));
        expected.push_back("stopped at " + std::to_string(c.stop));
    }
    EXPECT_EQ(sink.events, expected);

    if (c.stop >= 0) {
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->number(), kErrDeviceIo);
        // Not written: the stopping file and every file added after it, in its batch and after.
        long long not_written = 0;
        for (int i = c.stop; i < added; ++i)
            not_written += counted(i);
        EXPECT_EQ(sink.not_written, not_written);
        // The files after it lost their temporary files before the error went on; its own was
        // left, and named.
        EXPECT_EQ(sink.temporary_named, rename.stop_temporary());
        EXPECT_EQ(sink.temporaries_at_stop, std::vector<std::string>{rename.stop_temporary()});
    } else {
        EXPECT_FALSE(error.has_value()) << error->description();
        EXPECT_EQ(added, c.files);
    }
    // Once the committer is gone: nothing left beside the files, and only the files renamed
    // before the stop hold their new bytes.
    EXPECT_TRUE(TemporaryFilesUnder(tree.root()).empty());
    for (int i = 0; i < added; ++i) {
        const bool renamed =
            i < settled && !In(c.unchanged, i) && !In(c.kept, i) && !In(c.removed, i);
        EXPECT_EQ(tree.Read(NameOf(i)), renamed ? NewBytes(i) : OldBytes(i)) << i;
    }
    // A committer that renames on a thread of its own renames the first of three batches there
    // (the walk renames the last two as it drains).
    if (added > 2 * static_cast<int>(Committer::kBatchFiles)) {
        ASSERT_FALSE(rename.threads().empty());
        EXPECT_EQ(rename.threads().front() != std::this_thread::get_id(), c.rename_on_thread);
    }
}

constexpr int kBatch = static_cast<int>(Committer::kBatchFiles);

// Two levels' files wait together: those of a subfolder's level, walked before, and those of the
// level under way. An access error at a file of the subfolder's level ends that level alone:
// its message, its later files (in the batch being renamed, in the batch being made, and in a
// batch already syncing or renaming on its thread) never renamed and their temporary files
// gone, while the files of the level under way go on. No error reaches the level under way.
class CommitterLevels : public ::testing::TestWithParam<bool> {};

TEST_P(CommitterLevels, AnAccessErrorAtALevelWalkedBeforeEndsOnlyThatLevel) {
    const int files = 2 * kBatch + 10;
    const int first_of_level = kBatch + 10;  // files before it are the subfolder's
    CommitCase c{.label = "levels", .access_error = 3, .rename_on_thread = GetParam()};
    TempTree tree;
    tree.MakeFolder("sub");
    const auto sub = std::make_shared<const FolderRef>(FolderRef::Open(tree.Path("sub")));
    const auto level = std::make_shared<const FolderRef>(FolderRef::Open(tree.root()));
    const auto relative = [&](int i) { return (i < first_of_level ? "sub/" : "") + NameOf(i); };

    ScriptedRename rename(c);
    RecordingSink sink(tree);
    {
        Committer committer(RewriteContext(), c.rename_on_thread, rename.Step());
        committer.EnterLevel([&] { return level.get(); });
        for (int i = 0; i < files; ++i) {
            tree.Write(relative(i), OldBytes(i));
            WaitingRewrite file;
            file.folder = i < first_of_level ? sub : level;
            file.name = NameOf(i);
            file.path = tree.Path(relative(i));
            (void)ReadFileTextIn(*file.folder, file.name, 0, &file.identity, &file.read_file);
            file.rewrite = PrepareRewriteIn(*file.folder, file.name, {NewBytes(i)}, file.identity,
                                            file.read_file.get());
            file.length = 100;
            file.counted_bytes = i + 1;
            file.file_count = i + 1;
            committer.Add(std::move(file), sink);
        }
        committer.Drain(sink);
        EXPECT_FALSE(committer.AnyWaiting());
    }

    // The files before it renamed in their order, then its message, and only then its level's
    // later files, each once (in whichever batch it waited); the level under way renamed whole.
    std::vector<std::string> renamed;
    std::set<int> never_reached;
    std::size_t ended_at = sink.events.size();
    for (std::size_t k = 0; k < sink.events.size(); ++k) {
        const std::string& event = sink.events[k];
        if (event.rfind("renamed ", 0) == 0) {
            renamed.push_back(event);
        } else if (event.rfind("never reached ", 0) == 0) {
            EXPECT_GT(k, ended_at) << event;
            EXPECT_TRUE(never_reached.insert(std::stoi(event.substr(14))).second) << event;
        } else {
            EXPECT_EQ(event, "level ended at 3 " + std::to_string(kErrPathFileAccess));
            ended_at = k;
        }
    }
    ASSERT_LT(ended_at, sink.events.size());
    std::vector<std::string> expected_renamed;
    for (int i = 0; i < files; ++i) {
        if (i < 3 || i >= first_of_level)
            expected_renamed.push_back("renamed " + std::to_string(i));
    }
    EXPECT_EQ(renamed, expected_renamed);
    std::set<int> expected_never;
    for (int i = 4; i < first_of_level; ++i)
        expected_never.insert(i);
    EXPECT_EQ(never_reached, expected_never);
    for (int i = 0; i < files; ++i) {
        const bool new_bytes = i < 3 || i >= first_of_level;
        EXPECT_EQ(tree.Read(relative(i)), new_bytes ? NewBytes(i) : OldBytes(i)) << i;
    }
    EXPECT_TRUE(TemporaryFilesUnder(tree.root()).empty());
}

INSTANTIATE_TEST_SUITE_P(Batches, CommitterLevels, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "RenamesOnThread" : "RenamesHere");
                         });

constexpr long long kThirdOfABatch = static_cast<long long>(Committer::kBatchBytes) / 3 + 1;

std::vector<CommitCase> Cases() {
    const std::vector<CommitCase> cases = {
        {.label = "AllRenamed", .files = 2 * kBatch + 10},
        {.label = "KeptAndRemovedGoOn",
         .files = 2 * kBatch + 10,
         .kept = {3, kBatch + 1},
         .removed = {kBatch + 5, 2 * kBatch + 9}},
        {.label = "UnchangedKeepTheirTurn",
         .files = kBatch + 10,
         .unchanged = {0, 1, kBatch, kBatch + 9}},
        {.label = "StopInTheFirstBatch",
         .files = 2 * kBatch + 10,
         .kept = {2},
         .unchanged = {4},
         .stop = 5},
        {.label = "StopInTheSecondBatch",
         .files = 3 * kBatch + 10,
         .removed = {kBatch + 1},
         .stop = kBatch + 2},
        {.label = "StopAtTheLastFile", .files = 2 * kBatch + 10, .stop = 2 * kBatch + 9},
        {.label = "FullByBytes", .files = 12, .kept = {1}, .stop = 7, .length = kThirdOfABatch},
    };
    std::vector<CommitCase> all;
    for (const bool on_thread : {false, true}) {
        for (CommitCase c : cases) {
            c.rename_on_thread = on_thread;
            all.push_back(c);
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Batches, CommitterTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CommitCase>& info) {
                             return CaseName(info.param.label) +
                                    (info.param.rename_on_thread ? "_RenamesOnThread" : "");
                         });

}  // namespace
}  // namespace velmora::testing
