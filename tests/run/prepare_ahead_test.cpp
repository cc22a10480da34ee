// Files prepared ahead of their turn change nothing a run does: the same scripted runs, with
// options changed at pauses, stops, read-only files and files changed, removed or swapped for a
// link under the run, make the same host calls and leave the same bytes with and without
// preparing ahead, and leave no temporary file behind.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "run/file_preparer.h"
#include "run/prepare_threads.h"
#include "run_fixture.h"
#include "tables/selection.h"
#include "text/pieces.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

// One scripted run, drawn from a seed: the same for every tree it is played on.
struct Scenario {
    struct File {
        std::string path;  // relative to the tree
        std::string bytes;
        bool read_only = false;
    };
    enum class Act {
        kToggleTags,
        kToggleLetters,
        kToggleSearch,
        kGrow,
        kSameSizeChange,
        kRemove,
        kMakeReadOnly,
        kSwapForLink,
        kStop
    };
    struct Action {
        int pause = 0;
        Act act = Act::kStop;
        std::size_t file = 0;
    };
    std::vector<File> files;
    std::vector<Action> actions;
    std::vector<Answer> answers;
    bool subfolders = false;
    bool strip_tags = false;
    bool table_check = false;
    // The old table chosen at these pauses.
    std::map<int, std::string> old_table_at;
};

std::string RandomText(std::mt19937& random, std::size_t size) {
    static const std::vector<std::string> kBits = {"a",
                                                   "e",
                                                   "r",
                                                   " ",
                                                   "\x8A",
                                                   "\x9A",
                                                   "\x8E",
                                                   "\x9E",
                                                   "\xC8",
                                                   "\xE8",
                                                   "\xC6",
                                                   "\xE6",
                                                   "\xD0",
                                                   "\xF0",
                                                   "\xA9",
                                                   "\xB9",
                                                   "<b>",
                                                   "</p>",
                                                   "<",
                                                   ">",
                                                   "\r\n",
                                                   "\r",
                                                   "\n",
                                                   "charset=windows-1250",
                                                   "CHARSET=Windows-1250",
                                                   "<meta charset=windows-1250>"};
    std::string text;
    while (text.size() < size)
        text += kBits[random() % kBits.size()];
    return text;
}

Scenario MakeScenario(unsigned seed) {
    std::mt19937 random(seed);
    Scenario scenario;
    scenario.subfolders = random() % 2 == 0;
    scenario.strip_tags = random() % 5 == 0;
    for (const std::string folder : {"", "a/", "b/c/"}) {
        const int count = 3 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            Scenario::File file;
            file.path = folder + "f" + std::to_string(100 + i) + (i % 9 == 8 ? ".txt" : ".htm");
            std::size_t size = 1 + random() % 9000;
            if (random() % 60 == 0)
                size = 40000 + random() % 30000;  // several pieces
            if (random() % 150 == 0)
                size = (1u << 20) + random() % 5000;  // waits for its turn
            file.bytes = RandomText(random, size);
            file.read_only = random() % 12 == 0;
            scenario.files.push_back(std::move(file));
        }
    }
    for (int i = 0; i < 12; ++i)
        scenario.answers.push_back(random() % 7 == 0   ? Answer::kCancel
                                   : random() % 2 == 0 ? Answer::kYes
                                                       : Answer::kNo);
    const int actions = static_cast<int>(random() % 7);
    for (int i = 0; i < actions; ++i) {
        Scenario::Action action;
        action.pause = 1 + static_cast<int>(random() % (scenario.files.size() * 2 + 4));
        action.act = static_cast<Scenario::Act>(random() % 9);
        if (action.act == Scenario::Act::kStop && random() % 2 == 0)
            action.act = Scenario::Act::kGrow;  // fewer runs end early
        action.file = random() % scenario.files.size();
        scenario.actions.push_back(action);
    }
    return scenario;
}

struct Outcome {
    std::vector<std::string> calls;
    std::map<std::string, std::string> files;  // relative path -> bytes, or "-> target" for links
    std::map<std::string, unsigned> modes;
    std::vector<std::string> temporaries;
    RunResult result;
    long long used = 0;
    long long dropped = 0;
};

void Snapshot(const std::string& root, Outcome& outcome) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = entry.path().string().substr(root.size() + 1);
        const std::string name = entry.path().filename().string();
        if (name.find(".vlm-") != std::string::npos)
            outcome.temporaries.push_back(relative);
        if (entry.is_symlink()) {
            outcome.files[relative] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            std::FILE* f = std::fopen(entry.path().c_str(), "rb");
            std::string bytes;
            char buffer[65536];
            std::size_t n;
            while (f != nullptr && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                bytes.append(buffer, n);
            if (f != nullptr)
                std::fclose(f);
            outcome.files[relative] = bytes;
            struct stat st {};
            ::lstat(entry.path().c_str(), &st);
            outcome.modes[relative] = st.st_mode & 07777;
        }
    }
}

std::string Normalized(std::string text, const std::string& root) {
    for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root, at))
        text.replace(at, root.size(), "<root>");
    return text;
}

// The scenario played with ahead threads preparing files (0: none), running free beside the
// run or in step with its turns.
Outcome Play(const Scenario& scenario, int ahead, bool in_step = false) {
    TempTree tree;
    for (const Scenario::File& file : scenario.files) {
        tree.Write(file.path, file.bytes);
        if (file.read_only)
            ::chmod(tree.Path(file.path).c_str(), 0444);
    }
    TableState tables;
    ScriptedHost host;
    RunController run(host, tables);
    host.controller = &run;
    SetStartupDefaults(host, tables, tree.root());
    host.options.include_subfolders = scenario.subfolders;
    host.options.strip_tags = scenario.strip_tags;
    host.options.search_box_shown = !scenario.strip_tags;
    host.answers.assign(scenario.answers.begin(), scenario.answers.end());
    host.options.table_check = scenario.table_check;
    for (const auto& [pause, table] : scenario.old_table_at) {
        std::function<void()>& slot = host.at_pause[pause];
        slot = [earlier = slot, &host, table = table] {
            if (earlier)
                earlier();
            host.options.old_table_name = table;
        };
    }
    for (const Scenario::Action& action : scenario.actions) {
        const std::string path = tree.Path(scenario.files[action.file].path);
        std::function<void()> act;
        switch (action.act) {
            case Scenario::Act::kToggleTags:
                act = [&host] { host.options.strip_tags = !host.options.strip_tags; };
                break;
            case Scenario::Act::kToggleLetters:
                act = [&host] { host.options.convert_letters = !host.options.convert_letters; };
                break;
            case Scenario::Act::kToggleSearch:
                act = [&host] { host.options.search_replace = !host.options.search_replace; };
                break;
            case Scenario::Act::kGrow:
                act = [path] {
                    if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
                        std::fputs("\x8A\r\n", f);
                        std::fclose(f);
                    }
                };
                break;
            case Scenario::Act::kSameSizeChange:
                act = [path] {
                    if (std::FILE* f = std::fopen(path.c_str(), "r+b")) {
                        std::fputc('\x9E', f);
                        std::fclose(f);
                    }
                };
                break;
            case Scenario::Act::kRemove:
                act = [path] { ::unlink(path.c_str()); };
                break;
            case Scenario::Act::kMakeReadOnly:
                act = [path] { ::chmod(path.c_str(), 0444); };
                break;
            case Scenario::Act::kSwapForLink:
                act = [path] {
                    ::unlink(path.c_str());
                    (void)::symlink("f100.htm", path.c_str());
                };
                break;
            case Scenario::Act::kStop:
                act = [&run] { run.RequestStop(); };
                break;
        }
        std::function<void()>& slot = host.at_pause[action.pause];
        slot = [earlier = slot, act] {
            if (earlier)
                earlier();
            act();
        };
    }
    run.set_prepare_ahead(ahead);
    run.set_prepare_in_step(in_step);
    Outcome outcome;
    outcome.result = run.Run();
    for (const std::string& call : host.calls)
        outcome.calls.push_back(Normalized(call, tree.root()));
    Snapshot(tree.root(), outcome);
    outcome.used = run.prepared_used();
    outcome.dropped = run.prepared_dropped();
    for (const Scenario::File& file : scenario.files)
        ::chmod(tree.Path(file.path).c_str(), 0644);  // so the tree can go
    return outcome;
}

// Each scenario three ways: with no thread, with threads running free beside the run (however
// they are scheduled, the run is the same), and with threads in step with its turns, whose
// files used and dropped follow from the scenario alone and so can be counted.
TEST(PrepareAheadTest, ScriptedRunsAreTheSameWithAndWithoutPreparingAhead) {
    long long used = 0;
    long long dropped = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Scenario scenario = MakeScenario(seed);
        const Outcome plain = Play(scenario, 0);
        EXPECT_EQ(plain.used + plain.dropped, 0);
        EXPECT_TRUE(plain.temporaries.empty());
        const int threads = 1 + static_cast<int>(seed % 4);
        for (const bool in_step : {false, true}) {
            SCOPED_TRACE(in_step ? "threads in step" : "threads running free");
            const Outcome ahead = Play(scenario, threads, in_step);
            ASSERT_EQ(ahead.calls.size(), plain.calls.size());
            for (std::size_t i = 0; i < plain.calls.size(); ++i)
                ASSERT_EQ(ahead.calls[i], plain.calls[i]) << "call " << i;
            EXPECT_EQ(ahead.files == plain.files, true) << "the trees differ";
            EXPECT_EQ(ahead.modes, plain.modes);
            EXPECT_TRUE(ahead.temporaries.empty()) << ahead.temporaries.front();
            EXPECT_EQ(ahead.result.stopped, plain.result.stopped);
            EXPECT_EQ(ahead.result.level_ended_early, plain.result.level_ended_early);
            if (in_step) {
                used += ahead.used;
                dropped += ahead.dropped;
            }
        }
    }
    // Both ways of a turn were taken: a prepared file put in place, and one dropped.
    EXPECT_GT(used, 1000);
    EXPECT_GT(dropped, 10);
}

// A Croatian text in real UTF-8, with quotation marks: converting its letters from any of the
// code pages would change bytes of its sequences (9E of the "„" is Windows-1250's ž, BE of the
// "ž" ISO 8859-2's, 86 of the "Ć" DOS 852's ć), so the table check leaves a page of it alone.
const std::string kUtf8Prose =
    "\xE2\x80\x9E\xC5\xBD" "ena je \xC4\x8Ditala knjigu o \xC5\xA1umi\xE2\x80\x9C, a sutradan je "
    "i\xC5\xA1la u \xC5\xA1kolu. \xC4\x8Covjek iz \xC4\x90" "akova ka\xC5\xBE" "e: \xE2\x80\x9E"
    "\xC5\xA0to \xC4\x87" "e\xC5\xA1, \xC5\xBEivot je takav\xE2\x80\x9C \xE2\x80\x94 \xC4\x86iro. ";

// With the table check on, a file prepared ahead is checked on its thread, and the turn takes
// that check where it was made against the old table of the turn: the same scripted runs, with
// pages already in real UTF-8 among the others and the old table changed at pauses, make the
// same host calls (the rows of the files left alone among them) and leave the same bytes with
// and without preparing ahead.
TEST(PrepareAheadTest, TableChecksMadeAheadAreTheTurnsOwn) {
    int kept_rows = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Scenario scenario = MakeScenario(seed);
        scenario.table_check = true;
        scenario.strip_tags = false;
        for (std::size_t i = 0; i < scenario.files.size(); ++i) {
            if (i % 3 == 1) {
                std::string page = "<html><body>\r\n";
                for (std::size_t n = 0; n <= i % 5; ++n)
                    page += kUtf8Prose + "\r\n";
                scenario.files[i].bytes = page + "</body></html>\r\n";
            }
        }
        const int files = static_cast<int>(scenario.files.size());
        if (seed % 2 == 0)
            scenario.old_table_at[1 + static_cast<int>(seed) % files] = "ISO 8859-2";
        if (seed % 3 == 0)
            scenario.old_table_at[1 + static_cast<int>(seed * 7) % files] = "DOS 852";
        const Outcome plain = Play(scenario, 0);
        for (const std::string& call : plain.calls)
            kept_rows += call.find("nije promijenjena") != std::string::npos;
        for (const bool in_step : {false, true}) {
            SCOPED_TRACE(in_step ? "threads in step" : "threads running free");
            const Outcome ahead = Play(scenario, 1 + static_cast<int>(seed % 4), in_step);
            ASSERT_EQ(ahead.calls.size(), plain.calls.size());
            for (std::size_t i = 0; i < plain.calls.size(); ++i)
                ASSERT_EQ(ahead.calls[i], plain.calls[i]) << "call " << i;
            EXPECT_EQ(ahead.files == plain.files, true) << "the trees differ";
            EXPECT_TRUE(ahead.temporaries.empty()) << ahead.temporaries.front();
        }
    }
    EXPECT_GT(kept_rows, 30) << "the table check left pages alone";
}

// The threads a run takes when it is not told, from the processors it may run on.
TEST(PrepareAheadTest, TheDefaultThreadsFollowTheProcessors) {
    const std::vector<std::pair<int, int>> cases{{1, 0}, {2, 1},  {3, 2},  {4, 3},
                                                 {5, 4}, {15, 4}, {64, 4}, {0, 0}};
    for (const auto& [processors, threads] : cases)
        EXPECT_EQ(DefaultPrepareThreads(processors), threads) << processors << " processors";
}

// The files a run prepares ahead, from the descriptors it may hold: two for each of them.
TEST(PrepareAheadTest, TheFilesAheadFollowTheDescriptorLimit) {
    const std::vector<std::pair<std::size_t, std::size_t>> cases{
        {0, 64}, {1024, 64}, {kOpenFilesWanted - 1, 64}, {kOpenFilesWanted, 128}, {1u << 20, 128}};
    for (const auto& [limit, files] : cases)
        EXPECT_EQ(FilesAheadFor(limit), files) << limit << " descriptors";
}

// Waits until done() holds, for a minute at most: the threads of a busy machine may start late,
// but they do start. False when it never held.
bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The preparer alone: in order, with files skipped and a drop of everything, over a folder of
// pages; nothing it made is left once it ends.
TEST(PrepareAheadTest, PreparedFilesHoldTheNewBytesAndLeaveNothingBehind) {
    TempTree tree;
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back("p" + std::to_string(i) + ".htm");
        tree.Write(names.back(), kPage1250 + std::string(static_cast<std::size_t>(i), 'x'));
    }
    TableState tables;
    SelectDefaultTables(tables, true);
    CodeTable from = tables.from_table;
    CodeTable to = tables.to_table;
    from[0] = "charset=windows-1250";
    to[0] = "charset=ISO-8859-2";
    PlanInputs inputs;
    inputs.old_table_name = "Windows CP-1250";
    inputs.convert_letters = true;
    inputs.search_replace = true;
    const ConversionPlan plan = ComputeConversionPlan(inputs);
    LevelProgram program(from, to, plan);
    const FolderRef folder = FolderRef::Open(tree.root());
    PrepareThreads threads(3);
    auto hidden = [&tree] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(tree.root()))
            count += entry.path().filename().string()[0] == '.';
        return count;
    };
    // The temporary file of a page is there once a thread is at the page or has prepared it:
    // from then on, its turn gets it.
    auto being_prepared = [&tree](const std::string& name) {
        return [&tree, prefix = "." + name + ".vlm-"] {
            for (const auto& entry : fs::directory_iterator(tree.root())) {
                if (entry.path().filename().string().rfind(prefix, 0) == 0)
                    return true;
            }
            return false;
        };
    };
    {
        FilePreparer::Limits limits;
        limits.files_ahead = 8;
        FilePreparer preparer(threads, folder, names, program, PieceRecipe{true, false}, limits);
        // A file no thread has started on is the turn's own: each turn comes once a thread is
        // at its file.
        for (std::size_t i = 0; i < 20; i += 3) {
            ASSERT_TRUE(WaitUntil(being_prepared(names[i]))) << "no thread took " << names[i];
            std::optional<PreparedFile> file = preparer.Take(i);
            ASSERT_TRUE(file.has_value()) << i;
            EXPECT_EQ(file->text, tree.Read(names[i]));
            // The last line gets its CR LF, as every piece does.
            EXPECT_EQ(file->bytes, i == 0 ? kPageIso : kPageIso + std::string(i, 'x') + "\r\n");
            EXPECT_TRUE(file->rewrite);
        }
        EXPECT_LE(hidden(), 8 + 3);
        EXPECT_TRUE(preparer.DropAll());
        EXPECT_EQ(hidden(), 0) << "a drop removes every prepared file";
        EXPECT_FALSE(preparer.Take(25).has_value()) << "nothing is prepared after a drop";
    }
    {
        FilePreparer preparer(threads, folder, names, program, PieceRecipe{true, false},
                              FilePreparer::Limits{});
        ASSERT_TRUE(WaitUntil(being_prepared(names[0])));
        ASSERT_TRUE(preparer.Take(0).has_value());
        EXPECT_TRUE(WaitUntil([&hidden] { return hidden() > 0; }))
            << "the files after it are prepared";
    }
    EXPECT_EQ(hidden(), 0) << "a preparer that ends removes what it prepared";
    for (const std::string& name : names)
        EXPECT_EQ(tree.Read(name).substr(0, kPage1250.size()), kPage1250) << "files untouched";
}

}  // namespace
}  // namespace velmora::testing
