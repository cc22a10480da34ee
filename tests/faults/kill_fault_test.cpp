// vlm ended from outside during a run over a tree of a few hundred files: SIGKILL at random
// moments and at chosen system calls, and Ctrl-C (SIGINT). Afterwards every file holds byte for
// byte its old or its new text, never a mixture, never less; a temporary file that a kill leaves
// is hidden, and a later run lists none of them among its files and removes each, with its row.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fault_support.h"

namespace faults {
namespace {

int Iterations(int fallback) {
    const char* value = std::getenv("VELMORA_FAULT_ITERATIONS");
    return value && *value ? std::max(1, std::atoi(value)) : fallback;
}

// A pristine tree and the new text of each of its files.
struct SampleRun {
    TempDir pristine;
    Snapshot old_files;
    Snapshot new_files;
    SampleRun(int folders, int files_per_folder, unsigned seed, bool some_large = true) {
        old_files = MakeSampleTree(pristine.path(), folders, files_per_folder, seed, some_large);
        for (const auto& [path, text] : old_files)
            new_files[path] = DefaultConversion(text);
    }
    // A fresh copy of the pristine tree in dir.
    void CopyTo(const std::string& dir) const { CopyTree(pristine.path(), dir); }
};

struct TreeCheck {
    long long bytes_lost = 0;
    int mixed = 0;      // files that hold neither their old nor their new text
    int converted = 0;  // files that hold their new text
    std::vector<std::string> temporaries;
    std::vector<std::string> strangers;  // files that are neither sample files nor temporaries
};

TreeCheck CheckTree(const std::string& root, const SampleRun& sample) {
    TreeCheck check;
    const Snapshot now = TakeSnapshot(root);
    for (const auto& [path, old_text] : sample.old_files) {
        const auto it = now.find(path);
        const std::string got = it == now.end() ? std::string() : it->second;
        const std::string& new_text = sample.new_files.at(path);
        if (got == new_text) {
            ++check.converted;
        } else if (got != old_text) {
            ++check.mixed;
            check.bytes_lost += BytesLost(got, {old_text, new_text});
            ADD_FAILURE() << path << " holds neither its old nor its new bytes (" << got.size()
                          << " bytes; old " << old_text.size() << ", new " << new_text.size()
                          << ")";
        }
    }
    for (const auto& [path, bytes] : now) {
        if (sample.old_files.count(path))
            continue;
        if (IsTemporaryName(path))
            check.temporaries.push_back(path);
        else
            check.strangers.push_back(path);
    }
    return check;
}

// The call that has just made a temporary file, in any thread.
bool MadeATemporaryFile(const Tracee& t) {
    return !t.at_entry() && t.number() == SYS_openat && t.result() >= 0 &&
           (t.arg(2) & O_CREAT) != 0 && IsTemporaryName(t.PathArg());
}

// A later run over the tree (-R and extra) converts every file that still holds its old text,
// lists exactly the sample files, and removes every temporary file the kill left, each with its
// row before the rows of its folder's files, and no other. Traced (for a tree of one folder):
// each of them is gone before the run makes its first temporary file there.
void ExpectLaterRunRecovers(const std::string& root, const SampleRun& sample,
                            const TreeCheck& before, const std::vector<std::string>& extra = {},
                            bool traced = false) {
    std::vector<std::string> args{"-R"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::set<std::string> left;
    for (const std::string& tmp : before.temporaries)
        left.insert(root + "/" + tmp);
    RunResult run;
    if (traced) {
        Tracee tracee(In(root, args));
        bool made = false;
        std::set<std::string> removed_first;
        while (tracee.Next()) {
            if (MadeATemporaryFile(tracee))
                made = true;
            if (!made && !tracee.at_entry() && tracee.number() == SYS_unlinkat &&
                tracee.result() == 0 && left.count(tracee.PathArg()) != 0)
                removed_first.insert(tracee.PathArg());
        }
        run = tracee.Finish();
        EXPECT_TRUE(made);
        EXPECT_EQ(removed_first, left) << "removed before the run's first temporary file";
    } else {
        run = RunVlm(In(root, args));
    }
    ASSERT_EQ(run.exit_code, 0) << run.Describe();
    std::set<std::string> listed;
    for (const std::string& row : FileRows(run.out))
        listed.insert(RowPath(row));
    // A file the killed run had already converted is recognised and left as it is.
    for (const std::string& row : NotInOldTableRows(run.out))
        listed.insert(row.substr(0, row.find(" - nije promijenjena")));
    std::set<std::string> expected;
    for (const auto& [path, text] : sample.old_files)
        expected.insert(root + "/" + path);
    EXPECT_EQ(listed, expected) << "a later run processes the files and nothing else";

    std::set<std::string> removed;
    std::set<std::string> folders_begun;  // folders whose first file has its row
    const auto folder_of = [](const std::string& path) { return path.substr(0, path.rfind('/')); };
    for (const std::string& row : Rows(run.out)) {
        if (listed.count(RowPath(row)) != 0) {
            folders_begun.insert(folder_of(RowPath(row)));
        } else if (!LeftoverRows(row).empty()) {
            removed.insert(RowPath(row));
            EXPECT_EQ(folders_begun.count(folder_of(RowPath(row))), 0u)
                << row << " comes after a file of its folder";
        }
    }
    EXPECT_EQ(removed, left) << "the rows name exactly the temporary files the kill left";

    const TreeCheck after = CheckTree(root, sample);
    EXPECT_EQ(after.converted, static_cast<int>(sample.old_files.size()));
    EXPECT_EQ(after.temporaries, std::vector<std::string>{});
    EXPECT_EQ(after.strangers, std::vector<std::string>{});
}

// A run with these options (-R and extra) over a tree of the folders given, 60 files in each,
// killed at random moments; at most max_temporaries hidden temporary files may be left, which
// must be fewer than the files.
void SigkillAtRandomMoments(const std::vector<std::string>& extra, int folders,
                            std::size_t max_temporaries, const std::string& report) {
    std::vector<std::string> args{"-R"};
    args.insert(args.end(), extra.begin(), extra.end());
    SampleRun sample(folders, 60, 7);  // a few of the files about 2 MB
    ASSERT_LT(max_temporaries, sample.old_files.size()) << "a bound every run would meet";
    // Runs to their end: the new texts are what vlm writes, and the time a run takes. The
    // fastest of three sets the moments, so that one run slowed down by a busy machine does not
    // spread the kills past the end of every run.
    double run_seconds = 0;
    for (int i = 0; i < 3; ++i) {
        TempDir reference;
        sample.CopyTo(reference.path());
        const RunResult full = RunVlm(In(reference.path(), args));
        ASSERT_EQ(full.exit_code, 0) << full.Describe();
        const TreeCheck full_check = CheckTree(reference.path(), sample);
        ASSERT_EQ(full_check.converted, static_cast<int>(sample.old_files.size()));
        run_seconds = i == 0 ? full.seconds : std::min(run_seconds, full.seconds);
    }

    std::mt19937 random(20240611);
    const int iterations = Iterations(40);
    long long lost = 0;
    int inside_rewrite = 0;
    int mid_run = 0;
    for (int i = 0; i < iterations; ++i) {
        TempDir dir;
        sample.CopyTo(dir.path());
        RunSpec request = In(dir.path(), args);
        std::uniform_real_distribution<double> moment(0.0, run_seconds * 1.1);
        request.signal_after_us = static_cast<long>(moment(random) * 1e6);
        request.signal_number = SIGKILL;
        const RunResult run = RunVlm(request);
        ASSERT_FALSE(run.timed_out);
        SCOPED_TRACE("kill after " + std::to_string(*request.signal_after_us) + " us");
        const TreeCheck check = CheckTree(dir.path(), sample);
        lost += check.bytes_lost;
        EXPECT_EQ(check.mixed, 0);
        EXPECT_TRUE(check.strangers.empty()) << check.strangers.front();
        if (run.term_signal == SIGKILL)
            ++mid_run;
        if (!check.temporaries.empty())
            ++inside_rewrite;
        EXPECT_LE(check.temporaries.size(), max_temporaries);
        ExpectLaterRunRecovers(dir.path(), sample, check, extra);
    }
    std::printf("%d kills, %d during the run, %d inside a rewrite\n", iterations, mid_run,
                inside_rewrite);
    EXPECT_GE(mid_run, 1) << "no kill landed during a run";
    ReportRow(report, iterations, lost);
}

TEST(KillFaultTest, SigkillAtRandomMomentsOfARun) {
    // Nothing prepared ahead: at most two batches of rewrites waiting for their renames (128
    // files each: one syncing, one being made), and the old bytes of the file whose rename has
    // just swapped them out.
    SigkillAtRandomMoments({"--ahead", "0"}, 4, 257,
                           "SIGKILL at a random moment of a run over 300 files (-R --ahead 0)");
}

TEST(KillFaultTest, SigkillAtRandomMomentsOfTheDefaultRun) {
    // The default run prepares files ahead on up to four threads, and renames each synced batch
    // on a thread of its own: at most the files prepared ahead (128 where a run may hold 4,096
    // descriptors, as the tests may), those being prepared (4), three batches of rewrites
    // waiting for their renames (384: one being renamed, one syncing, one being made) and the
    // old bytes of the file at its rename.
    SigkillAtRandomMoments({}, 8, 517, "SIGKILL at a random moment of a run over 600 files (-R)");
}

TEST(KillFaultTest, SigkillAtRandomMomentsOfARunThatPreparesFilesAhead) {
    // At most the files prepared ahead (128), those being prepared (3), three batches of
    // rewrites waiting for their renames (384) and the old bytes of the file at its rename.
    SigkillAtRandomMoments({"--ahead", "3"}, 8, 516,
                           "SIGKILL at a random moment of a run over 600 files (-R --ahead 3)");
}

// A run that prepares files ahead over a folder of many small pages, killed right after the
// fortieth temporary file of the run is made (every file's rewrite makes one at least, so every
// run gets there; most of them are made ahead, by the two threads). The file just made is left,
// with whatever else was on its way to the disk; every page holds its old or its new bytes. The
// next run, which prepares files ahead too, removes exactly what the kill left, each with its
// row, before it makes a temporary file of its own in the folder, and leaves none.
TEST(KillFaultTest, SigkillRightAfterATemporaryFileOfARunThatPreparesFilesAhead) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    SampleRun sample(0, 150, 43, false);
    const std::vector<std::string> ahead{"--ahead", "2"};
    constexpr int kMade = 40;
    for (int iteration = 0; iteration < Iterations(3); ++iteration) {
        SCOPED_TRACE("iteration " + std::to_string(iteration));
        TempDir dir;
        sample.CopyTo(dir.path());
        Tracee tracee(In(dir.path(), {"-R", "--ahead", "2"}));
        int made = 0;
        std::string last;
        ASSERT_TRUE(RunUntil(tracee,
                             [&](const Tracee& t) {
                                 if (!MadeATemporaryFile(t))
                                     return false;
                                 last = t.PathArg();
                                 return ++made == kMade;
                             }))
            << "the run made fewer than " << kMade << " temporary files";
        tracee.Kill();
        const TreeCheck check = CheckTree(dir.path(), sample);
        EXPECT_EQ(check.mixed, 0);
        EXPECT_EQ(check.strangers, std::vector<std::string>{});
        ASSERT_FALSE(check.temporaries.empty()) << "the kill left no temporary file";
        EXPECT_NE(std::find(check.temporaries.begin(), check.temporaries.end(),
                            last.substr(dir.path().size() + 1)),
                  check.temporaries.end())
            << last << " was made right before the kill";
        EXPECT_LT(check.converted, static_cast<int>(sample.old_files.size()));
        std::printf("killed with %zu temporary files, %d of %zu pages converted\n",
                    check.temporaries.size(), check.converted, sample.old_files.size());
        ExpectLaterRunRecovers(dir.path(), sample, check, ahead, true);
    }
}

// The number of calls the main thread makes in a run, and the span of them that rewrites one
// file. Only the main thread's calls count: the closer's calls fall between them at other places
// in every run, and would move each point.
struct CallMap {
    long total = 0;
    long rewrite_first = -1;  // the creation of the file's temporary file
    long rewrite_last = -1;   // the rename that puts it in place
};

// The call that creates the temporary file of watched (a path relative to the tree).
bool CreatesTemporaryOf(const Tracee& t, const std::string& watched) {
    return t.at_entry() && t.number() == SYS_openat && IsTemporaryName(t.PathArg()) &&
           t.PathArg().find("/" + watched + ".vlm-") != std::string::npos;
}

// The runs of SigkillAtChosenSystemCalls: one thread, so that the main thread's calls are the
// run's and come in the same order every time (the default run's threads have a test of their
// own below).
const std::vector<std::string> kSerialRun{"-R", "--ahead", "0"};

CallMap MapCalls(const std::string& root, const std::string& watched) {
    CallMap map;
    std::string temporary;
    Tracee tracee(In(root, kSerialRun));
    while (tracee.Next()) {
        if (!MainThreadCall(tracee))
            continue;
        ++map.total;
        if (map.rewrite_first < 0 && CreatesTemporaryOf(tracee, watched)) {
            map.rewrite_first = map.total;
            temporary = tracee.PathArg();
        }
        if (tracee.number() == SYS_renameat2 && map.rewrite_first >= 0 && map.rewrite_last < 0 &&
            tracee.PathArg() == temporary)
            map.rewrite_last = map.total;
    }
    EXPECT_EQ(tracee.Finish().exit_code, 0);
    return map;
}

TEST(KillFaultTest, SigkillAtChosenSystemCalls) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    SampleRun sample(2, 10, 31);  // 30 files; f1/p5.htm is cut into many pieces
    TempDir large_source;
    const std::string large = SampleText(900000, 99);
    WriteFile(sample.pristine / "f1/p5.htm", large);
    sample.old_files["f1/p5.htm"] = large;
    sample.new_files["f1/p5.htm"] = DefaultConversion(large);

    TempDir probe;
    sample.CopyTo(probe.path());
    const std::string watched = "f1/.p5.htm";
    const CallMap map = MapCalls(probe.path(), watched);
    ASSERT_GT(map.rewrite_first, 0);
    ASSERT_GT(map.rewrite_last, map.rewrite_first);

    // Every call of the large file's rewrite, counted from the creation of its temporary file, up
    // to the call after the rename; and calls spread over the whole run, counted from its start.
    struct Point {
        bool in_rewrite;
        long call;
    };
    std::vector<Point> points;
    for (long n = 0; n <= map.rewrite_last - map.rewrite_first + 1; ++n)
        points.push_back({true, n});
    const long spread = Iterations(40);
    for (long k = 1; k <= spread; ++k)
        points.push_back({false, std::max(1L, k * map.total / (spread + 1))});

    long long lost = 0;
    for (const Point& point : points) {
        TempDir dir;
        sample.CopyTo(dir.path());
        Tracee tracee(In(dir.path(), kSerialRun));
        long seen = 0;
        long since_creation = -1;
        const bool reached = RunUntil(tracee, [&](const Tracee& t) {
            if (!MainThreadCall(t))
                return false;
            ++seen;
            if (since_creation >= 0)
                ++since_creation;
            else if (CreatesTemporaryOf(t, watched))
                since_creation = 0;
            return (point.in_rewrite ? since_creation : seen) == point.call;
        });
        const std::string where =
            point.in_rewrite
                ? "call " + std::to_string(point.call) + " of the rewrite"
                : "call " + std::to_string(point.call) + " of " + std::to_string(map.total);
        ASSERT_TRUE(reached) << where;
        tracee.Kill();
        SCOPED_TRACE("killed at " + where);
        const TreeCheck check = CheckTree(dir.path(), sample);
        lost += check.bytes_lost;
        EXPECT_EQ(check.mixed, 0);
        EXPECT_TRUE(check.strangers.empty());
        // At most the rewrites waiting for their renames (a batch takes more than the 30 files
        // of the run) and the old bytes of the file at its rename.
        EXPECT_LE(check.temporaries.size(), 31u);
        ExpectLaterRunRecovers(dir.path(), sample, check, {"--ahead", "0"});
    }
    ReportRow("SIGKILL at chosen system calls (every call of one 900 KB rewrite, " +
                  std::to_string(spread) + " spread over the run)",
              static_cast<long long>(points.size()), lost);
}

// The same for a file of several stretches of the stream (1 MiB each), whose new bytes go to its
// temporary file a stretch at a time: a kill at every call of its rewrite, from the creation of
// its temporary file to the call after its rename, and at every read of its bytes before.
TEST(KillFaultTest, SigkillAtEveryCallOfAStreamedRewrite) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    SampleRun sample(0, 4, 37, false);
    const std::string large = SampleText(3500000, 98);
    WriteFile(sample.pristine / "p2.htm", large);
    sample.old_files["p2.htm"] = large;
    sample.new_files["p2.htm"] = DefaultConversion(large);

    TempDir probe;
    sample.CopyTo(probe.path());
    const std::string watched = ".p2.htm";
    const CallMap map = MapCalls(probe.path(), watched);
    ASSERT_GT(map.rewrite_first, 0);
    ASSERT_GT(map.rewrite_last, map.rewrite_first);

    long long lost = 0;
    long points = 0;
    // From a few calls before the temporary file (the first stretch read and converted).
    for (long n = -4; n <= map.rewrite_last - map.rewrite_first + 1; ++n) {
        TempDir dir;
        sample.CopyTo(dir.path());
        Tracee tracee(In(dir.path(), kSerialRun));
        long seen = 0;
        const long point = map.rewrite_first + n;
        ASSERT_TRUE(
            RunUntil(tracee, [&](const Tracee& t) { return MainThreadCall(t) && ++seen == point; }))
            << "call " << point;
        tracee.Kill();
        ++points;
        SCOPED_TRACE("killed at call " + std::to_string(n) + " of the streamed rewrite");
        const TreeCheck check = CheckTree(dir.path(), sample);
        lost += check.bytes_lost;
        EXPECT_EQ(check.mixed, 0);
        EXPECT_TRUE(check.strangers.empty());
        EXPECT_LE(check.temporaries.size(), 5u);
        ExpectLaterRunRecovers(dir.path(), sample, check);
    }
    ReportRow("SIGKILL at every call of a streamed 3.5 MB rewrite", points, lost);
}

// The processors this test may run on: what the default run chooses its threads from.
int ProcessorsHere() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// The default run (no --ahead) prepares the small files of each folder ahead on threads of its
// own, so the calls that change the tree come from several threads in the order the scheduler
// gives them. SIGKILL at chosen calls of any thread, counted over all of them: the entry and the
// exit of the first, an early and a later call of each kind that makes, fills, hands on, renames
// or removes a file, or syncs. Wherever it lands, every page holds its old or its new bytes,
// and the next run (the default again) converts the rest, removes what the kill left, each with
// its row, and leaves nothing.
TEST(KillFaultTest, SigkillAtChosenSystemCallsOfTheDefaultRunWithItsThreads) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    if (ProcessorsHere() < 2)
        GTEST_SKIP() << "one processor: the default run prepares nothing ahead, as "
                        "SigkillAtChosenSystemCalls runs";
    SampleRun sample(3, 30, 57, false);  // 120 small pages in four folders
    struct Kind {
        long number;
        const char* name;
    };
    const std::vector<Kind> kinds{
        {SYS_openat, "openat of a temporary file"},
        {SYS_writev, "writev"},
        {SYS_fchmod, "fchmod"},
        {SYS_sync_file_range, "sync_file_range"},
        {SYS_close, "close"},
        {SYS_syncfs, "syncfs"},
        {SYS_renameat2, "renameat2"},
        {SYS_unlinkat, "unlinkat"},
    };
    const std::vector<long> ordinals{1, 9, 60};
    long long lost = 0;
    int points = 0;
    int off_main = 0;
    for (const Kind& kind : kinds) {
        for (const long ordinal : ordinals) {
            for (const bool entry : {true, false}) {
                const std::string where = std::string(entry ? "the entry" : "the exit") +
                                          " of call " + std::to_string(ordinal) + " of " +
                                          kind.name;
                SCOPED_TRACE("killed at " + where);
                TempDir dir;
                sample.CopyTo(dir.path());
                Tracee tracee(In(dir.path(), {"-R"}));
                long seen = 0;
                const bool reached = RunUntil(tracee, [&](const Tracee& t) {
                    if (t.number() != kind.number || t.at_entry() != entry)
                        return false;
                    if (kind.number == SYS_openat &&
                        ((t.arg(2) & O_CREAT) == 0 || !IsTemporaryName(t.PathArg())))
                        return false;
                    return ++seen == ordinal;
                });
                if (!reached) {
                    // Fewer such calls in the whole run (one syncfs of each batch): the run
                    // ended as usual.
                    const RunResult run = tracee.Finish();
                    EXPECT_EQ(run.exit_code, 0) << run.Describe();
                    continue;
                }
                ++points;
                if (tracee.tid() != tracee.pid())
                    ++off_main;
                tracee.Kill();
                const TreeCheck check = CheckTree(dir.path(), sample);
                lost += check.bytes_lost;
                EXPECT_EQ(check.mixed, 0);
                EXPECT_EQ(check.strangers, std::vector<std::string>{});
                ExpectLaterRunRecovers(dir.path(), sample, check);
            }
        }
    }
    // Most kinds come from the threads that prepare files, the renames from the main thread.
    EXPECT_GE(points, static_cast<int>(kinds.size()) * 2 * 2);
    EXPECT_GE(off_main, 1) << "no kill landed in a thread that prepares files ahead";
    std::printf("%d kills, %d of them in another thread than the main one\n", points, off_main);
    ReportRow(
        "SIGKILL at chosen system calls of any thread of the default run (first, 9th and "
        "60th of each kind, entry and exit)",
        points, lost);
}

// The byte count of the totals row: the digits of "UKUPNO: ... = <count> Byte".
long long TotalBytes(const std::string& out) {
    for (const std::string& row : Rows(out)) {
        if (row.rfind("UKUPNO: ", 0) != 0)
            continue;
        const std::size_t eq = row.find("= ");
        std::string digits;
        for (std::size_t i = eq + 2; i < row.size() && row.compare(i, 5, " Byte") != 0; ++i) {
            if (row[i] >= '0' && row[i] <= '9')
                digits += row[i];
        }
        return std::atoll(digits.c_str());
    }
    return -1;
}

// A run that Ctrl-C stopped: it ends with its totals (exit 130); exactly the files with a row are
// converted, the others keep their old bytes, and no temporary file is left. Returns the bytes
// lost.
long long CheckStoppedRun(const RunResult& run, const std::string& root, const SampleRun& sample) {
    EXPECT_EQ(run.exit_code, 130) << run.Describe();
    const std::vector<std::string> rows = Rows(run.out);
    EXPECT_GE(rows.size(), 4u) << run.Describe();
    if (rows.size() >= 4) {
        EXPECT_EQ(rows[rows.size() - 3].rfind("UKUPNO: ", 0), 0u) << "the totals close the run";
    }
    std::set<std::string> written;
    long long row_bytes = 0;
    for (const std::string& row : FileRows(run.out)) {
        written.insert(RowPath(row));
        const std::size_t dash = row.rfind(" - ");
        row_bytes += std::atoll(row.c_str() + dash + 3);
    }
    EXPECT_EQ(TotalBytes(run.out), row_bytes) << "the byte counter sums the files written";
    const TreeCheck check = CheckTree(root, sample);
    EXPECT_TRUE(check.temporaries.empty()) << "a stop never falls inside a rewrite";
    EXPECT_EQ(check.converted, static_cast<int>(written.size()));
    for (const auto& [path, old_text] : sample.old_files) {
        const std::string got = ReadFile(root + "/" + path);
        if (written.count(root + "/" + path)) {
            EXPECT_EQ(got, sample.new_files.at(path)) << path;
        } else {
            EXPECT_EQ(got, old_text) << path << " has no row and must be untouched";
        }
    }
    return check.bytes_lost;
}

bool InstallsInterruptHandler(const Tracee& t) {
    return t.at_entry() && t.number() == SYS_rt_sigaction && t.arg(0) == SIGINT;
}

// A traced run (-R --ahead 0, so that the main thread's calls come in the same order in every
// run; CtrlCAtRandomMoments stops the default run with its threads) over a fresh copy of the
// sample in dir, sent SIGINT at the entry of the point-th call of the main thread; nothing when
// the run ends before it. The signal goes to the main thread, which takes it as that call
// returns, before any other code of its own runs: the point is the moment of the Ctrl-C in every
// run. (A Ctrl-C sent to the whole process would go
// to another thread here, since the tracer holds the main one, and that thread's handler might
// run only after the main thread has passed a pause or two.)
std::optional<RunResult> InterruptedAt(const SampleRun& sample, const std::string& dir,
                                       long point) {
    sample.CopyTo(dir);
    Tracee tracee(In(dir, kSerialRun));
    long seen = 0;
    if (!RunUntil(tracee, [&](const Tracee& t) { return MainThreadCall(t) && ++seen == point; }))
        return std::nullopt;
    ::syscall(SYS_tgkill, tracee.pid(), tracee.pid(), SIGINT);
    return tracee.Finish();
}

bool WritesAFileRow(const Tracee& t) {
    return t.at_entry() && t.number() == SYS_write && t.arg(0) == 1 &&
           !FileRows(t.ReadBytes(t.arg(1), static_cast<std::size_t>(t.arg(2)))).empty();
}

TEST(KillFaultTest, CtrlCAtChosenSystemCallsStopsAtTheNextPauseWithTotals) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    SampleRun sample(4, 60, 8);
    // Where vlm takes Ctrl-C over, and where it writes the row of the last file but one: the
    // pause before the last file comes after that.
    long installed = -1;
    std::vector<long> row_writes;
    {
        TempDir probe;
        sample.CopyTo(probe.path());
        Tracee tracee(In(probe.path(), kSerialRun));
        long seen = 0;
        while (tracee.Next()) {
            if (!MainThreadCall(tracee))
                continue;
            ++seen;
            if (installed < 0 && InstallsInterruptHandler(tracee))
                installed = seen;
            if (WritesAFileRow(tracee))
                row_writes.push_back(seen);
        }
        ASSERT_EQ(tracee.Finish().exit_code, 0);
    }
    ASSERT_GT(installed, 0) << "vlm never installed a handler for SIGINT";
    ASSERT_EQ(row_writes.size(), sample.old_files.size());
    const long last = row_writes[row_writes.size() - 2];
    // Calls spread from the one after the handler's installation to that row's write.
    const long points = Iterations(30);
    long long lost = 0;
    for (long k = 1; k <= points; ++k) {
        const long point = installed + k * (last - installed) / points;
        SCOPED_TRACE("SIGINT at main-thread call " + std::to_string(point) + " (the row of the " +
                     "last file but one is written at call " + std::to_string(last) + ")");
        TempDir dir;
        const std::optional<RunResult> run = InterruptedAt(sample, dir.path(), point);
        ASSERT_TRUE(run.has_value()) << "the run ended before that call";
        ASSERT_EQ(run->term_signal, 0) << run->Describe();
        lost += CheckStoppedRun(*run, dir.path(), sample);
    }
    ReportRow("SIGINT at chosen system calls of a run over 300 files (-R)", points, lost);
}

// Ctrl-C at each of the last calls of the main thread, as the program ends: the run and its
// objects are gone by then, and the handler must touch none of them (a sanitizer build keeps the
// frames of returned functions poisoned, so a late write into one ends the program).
TEST(KillFaultTest, CtrlCAsTheProgramEnds) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    SampleRun sample(1, 6, 12);
    long total = 0;
    {
        TempDir probe;
        sample.CopyTo(probe.path());
        Tracee tracee(In(probe.path(), kSerialRun));
        while (tracee.Next()) {
            if (MainThreadCall(tracee))
                ++total;
        }
        ASSERT_EQ(tracee.Finish().exit_code, 0);
    }
    const long points = std::min(total - 1, 16L);
    for (long k = 1; k <= points; ++k) {
        const long point = total - k;  // the last call, exit_group, takes no signal
        SCOPED_TRACE("SIGINT at main-thread call " + std::to_string(point) + " of " +
                     std::to_string(total));
        TempDir dir;
        const std::optional<RunResult> run = InterruptedAt(sample, dir.path(), point);
        ASSERT_TRUE(run.has_value()) << "the run ended before that call";
        ASSERT_EQ(run->term_signal, 0) << run->Describe();
        EXPECT_TRUE(run->exit_code == 0 || run->exit_code == 130) << run->Describe();
        EXPECT_EQ(run->err.find("Sanitizer"), std::string::npos) << run->Describe();
        const TreeCheck check = CheckTree(dir.path(), sample);
        EXPECT_EQ(check.bytes_lost, 0);
        EXPECT_EQ(check.mixed, 0);
        EXPECT_TRUE(check.temporaries.empty());
    }
}

void CtrlCAtRandomMoments(const std::vector<std::string>& extra, const std::string& report) {
    std::vector<std::string> args{"-R"};
    args.insert(args.end(), extra.begin(), extra.end());
    SampleRun sample(4, 60, 9);
    TempDir reference;
    sample.CopyTo(reference.path());
    const RunResult full = RunVlm(In(reference.path(), args));
    ASSERT_EQ(full.exit_code, 0) << full.Describe();

    std::mt19937 random(77);
    const int iterations = Iterations(20);
    long long lost = 0;
    int stopped = 0;
    for (int i = 0; i < iterations; ++i) {
        TempDir dir;
        sample.CopyTo(dir.path());
        RunSpec request = In(dir.path(), args);
        std::uniform_real_distribution<double> moment(0.0, full.seconds);
        request.signal_after_us = static_cast<long>(moment(random) * 1e6);
        request.signal_number = SIGINT;
        const RunResult run = RunVlm(request);
        ASSERT_FALSE(run.timed_out) << "Ctrl-C must not hang the run";
        SCOPED_TRACE("SIGINT after " + std::to_string(*request.signal_after_us) + " us");
        if (run.term_signal == SIGINT) {
            // Before vlm has taken Ctrl-C over (still starting up), it ends at once; then no
            // file may have been touched.
            EXPECT_TRUE(FileRows(run.out).empty()) << run.Describe();
            EXPECT_EQ(TakeSnapshot(dir.path()), sample.old_files);
            continue;
        }
        ASSERT_EQ(run.term_signal, 0) << run.Describe();
        if (run.exit_code == 0) {
            // The signal came after the walk's last pause, or after the end: no pause was left
            // to stop at, so the run is whole, exactly as the run without a signal.
            EXPECT_EQ(TakeSnapshot(dir.path()), TakeSnapshot(reference.path())) << run.Describe();
            continue;
        }
        ++stopped;
        lost += CheckStoppedRun(run, dir.path(), sample);
    }
    std::printf("%d of %d interrupts came during the run\n", stopped, iterations);
    ReportRow(report, iterations, lost);
}

TEST(KillFaultTest, CtrlCAtRandomMoments) {
    CtrlCAtRandomMoments({}, "SIGINT at a random moment of a run over 300 files (-R)");
}

TEST(KillFaultTest, CtrlCAtRandomMomentsOfARunThatPreparesFilesAhead) {
    // The files prepared ahead are dropped with the stop: none is left.
    CtrlCAtRandomMoments({"--ahead", "3"},
                         "SIGINT at a random moment of a run over 300 files (-R --ahead 3)");
}

// A write in place (a page of another owner, in a folder the runner shares) killed after the new
// bytes went in and before the file was cut to their length: the next run puts the old bytes
// back from the journal, says so, and converts the page in its turn.
TEST(KillFaultTest, AWriteInPlaceKilledHalfWayIsUndoneByTheNextRun) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the page to another user";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string page = dir.path() + "/shared.htm";
    // The charset text gets shorter, so the half-written page is neither old nor new.
    const std::string text = "<meta charset=windows-1250>\r\n" + SampleText(3000, 5);
    WriteFile(page, text);
    ASSERT_EQ(::chown(page.c_str(), 1234, 2345), 0);
    ASSERT_EQ(::chmod(page.c_str(), 0666), 0);
    RunSpec request = In(dir.path());
    request.uid = 65534;
    Tracee tracee(request);
    ASSERT_TRUE(RunUntil(tracee, [&](const Tracee& t) {
        return t.at_entry() && t.number() == SYS_ftruncate && t.FdPath(t.arg(0)) == page;
    }));
    tracee.Kill();
    const std::string half = ReadFile(page);
    ASSERT_NE(half, text);
    ASSERT_NE(half, DefaultConversion(text));

    RunSpec again = In(dir.path());
    again.uid = 65534;
    const RunResult run = RunVlm(again);
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    const std::size_t restored =
        run.out.find(page + " - vraćen stari sadržaj nakon prekinutog prepisivanja");
    const std::size_t converted = run.out.find(page + " - ");
    EXPECT_NE(restored, std::string::npos) << run.Describe();
    EXPECT_NE(run.out.find(page + " - ", restored + 1), std::string::npos) << run.Describe();
    EXPECT_EQ(converted, restored) << "the row of the journal comes first";
    EXPECT_EQ(ReadFile(page), DefaultConversion(text));
    struct stat st {};
    ASSERT_EQ(::lstat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 2345u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(TakeSnapshot(dir.path()).size(), 1u) << "no journal or temporary file is left";
}

}  // namespace
}  // namespace faults
