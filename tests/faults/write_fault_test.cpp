// Rewrites that fail part-way: a file size limit, a full file system, a folder that loses its
// write permission during the run, and every step of a rewrite failing with the errors the
// platform gives. Each time the file keeps its old bytes, no temporary file stays behind, the
// message of the error table is shown and the run goes on or ends as that table says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fault_support.h"

namespace faults {
namespace {

// Three pages in one folder, processed as a, b, c; b is the large one.
struct ThreePages {
    TempDir dir;
    std::string a;
    std::string b;
    std::string c;
    explicit ThreePages(const std::string& root = std::string(), std::size_t b_size = 300000,
                        unsigned seed = 1)
        : a(SampleText(2000, seed)),
          b(SampleText(b_size, seed + 1)),
          c(SampleText(2000, seed + 2)) {
        const std::string at = root.empty() ? dir.path() : root;
        WriteFile(at + "/a.htm", a);
        WriteFile(at + "/b.htm", b);
        WriteFile(at + "/c.htm", c);
    }
};

void ExpectFiles(const std::string& root, const std::string& a, const std::string& b,
                 const std::string& c) {
    EXPECT_EQ(ReadFile(root + "/a.htm"), a);
    EXPECT_EQ(ReadFile(root + "/b.htm"), b) << "b.htm must keep its old bytes";
    EXPECT_EQ(ReadFile(root + "/c.htm"), c);
}

// A rewrite of b.htm that passes a limit: the program ends with the message of the error, the
// file keeps its old bytes, and the file after it is never reached.
struct FatalWrite {
    const char* name;
    std::size_t b_size;
    unsigned seed;  // of a.htm; b.htm and c.htm take the two after it
    std::optional<rlim_t> file_size_limit;
    bool ignore_sigxfsz;    // as a shell started with SIGXFSZ ignored
    long long tmpfs_bytes;  // the pages on a tmpfs of this size; 0: in TMPDIR
    const char* message;    // standard error shows it before the path of b.htm
    const char* row;        // of the closing table
};

class FatalWriteError : public ::testing::TestWithParam<FatalWrite> {};

TEST_P(FatalWriteError, EndsTheProgramWithItsMessageAndKeepsTheFile) {
    const FatalWrite& fault = GetParam();
    if (fault.tmpfs_bytes != 0 && !CanMount())
        GTEST_SKIP() << "no permission to mount a small tmpfs here";
    TempDir dir;
    std::optional<SmallFileSystem> fs;
    if (fault.tmpfs_bytes != 0) {
        fs.emplace(dir.path(), fault.tmpfs_bytes);
        ASSERT_TRUE(fs->ok());
    }
    const ThreePages pages(dir.path(), fault.b_size, fault.seed);
    RunSpec request = In(dir.path());
    request.file_size_limit = fault.file_size_limit;
    request.ignore_sigxfsz = fault.ignore_sigxfsz;
    const RunResult run = RunVlm(request);
    // The write that passes the limit comes back as an error, it does not end the process.
    EXPECT_NE(run.term_signal, SIGXFSZ) << run.Describe();
    EXPECT_EQ(run.exit_code, 3) << run.Describe();
    EXPECT_NE(run.err.find(std::string(fault.message) + ": " + dir / "b.htm"), std::string::npos)
        << run.Describe();
    // The program ended on the error: no totals.
    EXPECT_EQ(run.out.find("UKUPNO: "), std::string::npos) << run.Describe();
    ExpectFiles(dir.path(), DefaultConversion(pages.a), pages.b, pages.c);
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
    ReportRow(fault.row, 1, BytesLost(ReadFile(dir / "b.htm"), {pages.b}));
}

INSTANTIATE_TEST_SUITE_P(
    WriteFaultTest, FatalWriteError,
    ::testing::Values(
        // vlm started as a shell starts it: SIGXFSZ at its default action.
        FatalWrite{"FileSizeLimit", 300000, 1, 100 * 1024, false, 0, "Datoteka je prevelika",
                   "RLIMIT_FSIZE 100 KiB, SIGXFSZ default, rewrite of a 300 KB file"},
        FatalWrite{"FileSizeLimitWithTheSignalIgnored", 300000, 1, 100 * 1024, true, 0,
                   "Datoteka je prevelika", "RLIMIT_FSIZE 100 KiB, SIGXFSZ ignored"},
        // 1 MiB: the 300 KB page fits once, its temporary copy beside it too, a 700 KB one not.
        FatalWrite{"FullFileSystem", 600000, 11, std::nullopt, false, 1024 * 1024, "Disk je pun",
                   "full tmpfs of 1 MiB, rewrite of a 600 KB file"},
        // A file of several stretches of the stream (1 MiB each): its new bytes are written as
        // they come, and the limit stops the first stretch, or the disk fills with the third.
        FatalWrite{"FileSizeLimitOfAStreamedFile", 3500000, 1, 100 * 1024, false, 0,
                   "Datoteka je prevelika",
                   "RLIMIT_FSIZE 100 KiB, streamed rewrite of a 3.5 MB file"},
        FatalWrite{"FullFileSystemWithAStreamedFile", 3500000, 11, std::nullopt, false,
                   6 * 1024 * 1024, "Disk je pun",
                   "full tmpfs of 6 MiB, streamed rewrite of a 3.5 MB file"}),
    [](const ::testing::TestParamInfo<FatalWrite>& info) { return std::string(info.param.name); });

// Every page holds its new bytes and no temporary file is left; returns the bytes lost.
long long ExpectAllConverted(const TempDir& dir, const Snapshot& pages) {
    long long lost = 0;
    for (const auto& [name, text] : pages) {
        const std::string got = ReadFile(dir / name);
        EXPECT_EQ(got, DefaultConversion(text)) << name;
        lost += BytesLost(got, {text, DefaultConversion(text)});
    }
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
    return lost;
}

// Also with files prepared ahead, whose space a rewrite that finds the disk full gets back.
class NearlyFullFileSystem : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(NearlyFullFileSystem, ManyRewritesEachFitOnlyOnceTheLastIsFreed) {
    if (!CanMount())
        GTEST_SKIP() << "no permission to mount a small tmpfs here";
    TempDir dir;
    // 40 pages of 30 KB on 1.5 MiB: each rewrite fits beside its page, but not if the space of
    // the pages already replaced were still held.
    SmallFileSystem fs(dir.path(), 1536 * 1024);
    ASSERT_TRUE(fs.ok());
    Snapshot pages;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "p" + std::to_string(100 + i) + ".htm";
        pages[name] = SampleText(30000, 200 + i);
        WriteFile(dir / name, pages[name]);
    }
    const RunResult run = RunVlm(In(dir.path(), GetParam()));
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    const long long lost = ExpectAllConverted(dir, pages);
    ReportRow(GetParam().empty()
                  ? "40 rewrites on a nearly full tmpfs (each fits only once the last is freed)"
                  : "the same with --ahead 3 (prepared files hold space)",
              1, lost);
}

INSTANTIATE_TEST_SUITE_P(WriteFaultTest, NearlyFullFileSystem,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"--ahead", "3"}),
                         [](const auto& info) {
                             return info.param.empty() ? std::string("OneAfterAnother")
                                                       : std::string("PreparedAhead");
                         });

// Pages in root, by name: a-large.htm of large bytes, first in the folder, then small_count
// pages p100.htm, p101.htm, ... of small bytes each.
Snapshot WriteLargePageFirst(const std::string& root, std::size_t large, int small_count,
                             std::size_t small, unsigned seed) {
    Snapshot pages;
    pages["a-large.htm"] = SampleText(large, seed);
    for (int i = 0; i < small_count; ++i)
        pages["p" + std::to_string(100 + i) + ".htm"] =
            SampleText(small, seed + 1 + static_cast<unsigned>(i));
    for (const auto& [name, text] : pages)
        WriteFile(root + "/" + name, text);
    return pages;
}

// A file too large to be prepared ahead comes first; while it is read, the pages after it are
// prepared and take the space its rewrite needs. The rewrite that finds the disk full drops
// them and goes on; the pages are then done at their turns.
TEST(WriteFaultTest, ARewriteThatFindsTheDiskFullGetsBackWhatFilesPreparedAheadHold) {
    if (!CanMount())
        GTEST_SKIP() << "no permission to mount a small tmpfs here";
    TempDir dir;
    // 1.1 MB + 20 * 30 KB of pages, and 1.3 MB free: enough for the large file's rewrite, but
    // not beside the 600 KB of prepared pages.
    SmallFileSystem fs(dir.path(), 3000 * 1024);
    ASSERT_TRUE(fs.ok());
    const Snapshot pages = WriteLargePageFirst(dir.path(), 1100 * 1000, 20, 30000, 300);
    const RunResult run = RunVlm(In(dir.path(), {"--ahead", "3"}));
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    ReportRow("a 1.1 MB rewrite on a tmpfs filled by pages prepared ahead (--ahead 3)", 1,
              ExpectAllConverted(dir, pages));
}

// A fatal error while files of the folder are prepared ahead: the large first page passes the
// file size limit, and by then the threads have prepared every small page after it (the tracer
// holds the run at the large page's temporary file until they have). The program ends with the
// message, and the files prepared ahead go with it.
TEST(WriteFaultTest, AFatalErrorRemovesTheFilesPreparedAhead) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    TempDir dir;
    // The large page is larger than what is prepared ahead (1 MB), and than the limit.
    const Snapshot pages = WriteLargePageFirst(dir.path(), 1500 * 1000, 40, 2000, 400);
    RunSpec request = In(dir.path(), {"--ahead", "2"});
    request.file_size_limit = 1200 * 1000;
    Tracee tracee(request);
    ASSERT_TRUE(RunUntil(tracee, [&](const Tracee& t) {
        return t.at_entry() && t.number() == SYS_openat &&
               t.PathArg().rfind(dir / ".a-large.htm.vlm-", 0) == 0;
    }));
    const bool prepared = tracee.HoldWhileOthersRun(
        [&] { return TemporaryFiles(dir.path()).size() == pages.size() - 1; });
    ASSERT_TRUE(prepared) << "the pages after the large one were not prepared ahead";
    const RunResult run = tracee.Finish();
    EXPECT_EQ(run.exit_code, 3) << run.Describe();
    EXPECT_NE(run.err.find("Datoteka je prevelika: " + dir / "a-large.htm"), std::string::npos)
        << run.Describe();
    EXPECT_EQ(TemporaryFiles(dir.path()), std::vector<std::string>{}) << run.Describe();
    long long lost = 0;
    for (const auto& [name, text] : pages) {
        EXPECT_EQ(ReadFile(dir / name), text) << name;
        lost += BytesLost(ReadFile(dir / name), {text});
    }
    ReportRow("fatal error (file size limit) with 40 pages prepared ahead (--ahead 2)", 1, lost);
}

// The disk is full once, at the creation of the temporary file or at its write, and has room
// again by the time the rewrite looks for space to free: what the closer's threads and the
// threads that prepare files give back on their own comes free at any moment, so the rewrite
// tries once more even where nothing is left for it to free. Here nothing was ever held: the
// page is alone in its folder and nothing is prepared ahead.
TEST(WriteFaultTest, TheDiskFullOnceIsTriedAgain) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    for (const long call : {long{SYS_openat}, long{SYS_writev}}) {
        SCOPED_TRACE(call == SYS_openat ? "at the creation" : "at the write");
        TempDir dir;
        const std::string text = SampleText(50000, 500);
        WriteFile(dir / "a.htm", text);
        Tracee tracee(In(dir.path()));
        int failed = 0;
        while (tracee.Next()) {
            if (failed == 0 && tracee.at_entry() && tracee.number() == call) {
                const std::string named =
                    call == SYS_openat ? tracee.PathArg() : tracee.FdPath(tracee.arg(0));
                if (named.rfind(dir / ".a.htm.vlm-", 0) == 0) {
                    tracee.FailCall(ENOSPC);
                    ++failed;
                }
            }
        }
        ASSERT_EQ(failed, 1) << "the call never came";
        const RunResult run = tracee.Finish();
        EXPECT_EQ(run.exit_code, 0) << run.Describe();
        EXPECT_EQ(ReadFile(dir / "a.htm"), DefaultConversion(text));
        EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
    }
}

// Runs the default conversion over root under the tracer; once a.htm has its new bytes in
// place, change() takes the folder's write permission away.
RunResult RunLosingWritePermission(const std::string& root, std::optional<uid_t> uid,
                                   const std::function<void()>& change) {
    RunSpec request = In(root);
    request.uid = uid;
    Tracee tracee(request);
    const bool found = RunUntil(tracee, [&](const Tracee& t) {
        // a.htm's old bytes, swapped out to its temporary name by the rename, are removed.
        return !t.at_entry() && t.number() == SYS_unlinkat && t.result() == 0 &&
               t.PathArg().rfind(root + "/.a.htm.vlm-", 0) == 0;
    });
    EXPECT_TRUE(found);
    change();
    return tracee.Finish();
}

void ExpectLevelEndedOnB(const RunResult& run, const ThreePages& pages, const std::string& root) {
    EXPECT_EQ(run.exit_code, 1) << run.Describe();
    EXPECT_NE(run.err.find(root + "/b.htm se nalazi na read-only mediju!"), std::string::npos)
        << run.Describe();
    EXPECT_NE(run.out.find("UKUPNO: "), std::string::npos) << "the run ends with its totals";
    ExpectFiles(root, DefaultConversion(pages.a), pages.b, pages.c);
    // The new bytes of b and c wait in temporary files for their renames when the folder
    // changes, and a folder that takes no rename may take no removal either: each one left is
    // named.
    for (const std::string& temporary : TemporaryFiles(root)) {
        EXPECT_NE(run.err.find("Privremena datoteka nije uklonjena: " + root + "/" + temporary),
                  std::string::npos)
            << run.Describe();
    }
}

TEST(WriteFaultTest, FolderMadeImmutableMidRun) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    ThreePages pages;
    const std::string root = pages.dir.path();
    // Whether this file system takes the immutable flag at all.
    const int probe = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    const bool usable = probe >= 0 && ::ioctl(probe, FS_IOC_GETFLAGS, &flags) == 0 && [&] {
        int set = flags | FS_IMMUTABLE_FL;
        if (::ioctl(probe, FS_IOC_SETFLAGS, &set) != 0)
            return false;
        ::ioctl(probe, FS_IOC_SETFLAGS, &flags);
        return true;
    }();
    if (!usable) {
        if (probe >= 0)
            ::close(probe);
        GTEST_SKIP() << "the file system of TMPDIR takes no immutable flag (or no permission)";
    }
    const RunResult run = RunLosingWritePermission(root, std::nullopt, [&] {
        int set = flags | FS_IMMUTABLE_FL;
        ASSERT_EQ(::ioctl(probe, FS_IOC_SETFLAGS, &set), 0);
    });
    ::ioctl(probe, FS_IOC_SETFLAGS, &flags);
    ::close(probe);
    ExpectLevelEndedOnB(run, pages, root);
    ReportRow("folder made immutable (chattr +i) after the first file", 1,
              BytesLost(ReadFile(root + "/b.htm"), {pages.b}) +
                  BytesLost(ReadFile(root + "/c.htm"), {pages.c}));
}

TEST(WriteFaultTest, FolderLosesWritePermissionMidRunForAnOrdinaryUser) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run vlm as another user";
    TempDir base;
    ASSERT_EQ(::chmod(base.path().c_str(), 0755), 0);
    const std::string root = base / "pages";
    MakeDirs(root);
    ThreePages pages(root);
    constexpr uid_t kNobody = 65534;
    for (const char* name : {"", "/a.htm", "/b.htm", "/c.htm"})
        ASSERT_EQ(::chown((root + name).c_str(), kNobody, kNobody), 0);
    const RunResult run =
        RunLosingWritePermission(root, kNobody, [&] { ASSERT_EQ(::chmod(root.c_str(), 0555), 0); });
    ::chmod(root.c_str(), 0755);
    ExpectLevelEndedOnB(run, pages, root);
    ReportRow("folder chmod 0555 after the first file, vlm as an ordinary user", 1,
              BytesLost(ReadFile(root + "/b.htm"), {pages.b}) +
                  BytesLost(ReadFile(root + "/c.htm"), {pages.c}));
}

// One step of the rewrite of b.htm fails with an error number.
struct StepFault {
    const char* name;
    long call;     // the system call that fails
    bool on_temp;  // the call names the temporary file (by path or descriptor)
    int err;
    int exit_code;        // 1: the level ends with the read-only-medium message; 3: the program
    const char* message;  // what standard error shows
};

class RewriteStepFault : public ::testing::TestWithParam<StepFault> {};

bool IsTheCall(const Tracee& t, const StepFault& fault, const std::string& root) {
    if (!t.at_entry() || t.number() != fault.call)
        return false;
    std::string named;
    switch (fault.call) {
        case SYS_openat:
        case SYS_renameat2:
            named = t.PathArg();
            break;
        case SYS_read:
        case SYS_writev:
        case SYS_write:
        case SYS_fchown:
        case SYS_fchmod:
        case SYS_fdatasync:
        case SYS_close:
            named = t.FdPath(t.arg(0));
            break;
        default:
            return false;
    }
    if (fault.on_temp)
        return IsTemporaryName(named) && named.find(".b.htm.vlm-") != std::string::npos;
    return named == root + "/b.htm";
}

TEST_P(RewriteStepFault, KeepsTheOldBytesAndRemovesTheTemporaryFile) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    const StepFault& fault = GetParam();
    ThreePages pages;
    const std::string root = pages.dir.path();
    if (fault.call == SYS_fchown && ::chown((root + "/b.htm").c_str(), 1234, 1234) != 0) {
        // The owner is set only where it differs from what a new file gets anyway.
        GTEST_SKIP() << "needs root to give b.htm another owner";
    }
    Tracee tracee(In(root));
    // Every such call fails, retries too: the fault stays until the run has dealt with it.
    int failed = 0;
    while (tracee.Next()) {
        if (IsTheCall(tracee, fault, root)) {
            tracee.FailCall(fault.err);
            ++failed;
        } else if (fault.call == SYS_fdatasync && tracee.at_entry() &&
                   tracee.number() == SYS_syncfs) {
            // The new bytes of b cannot reach the disk: the sync of the whole file system says
            // so first, and the sync of b then names the file.
            tracee.FailCall(fault.err);
        }
    }
    ASSERT_GT(failed, 0) << fault.name << ": the call never came";
    const RunResult run = tracee.Finish();

    EXPECT_EQ(run.exit_code, fault.exit_code) << run.Describe();
    EXPECT_NE(run.err.find(fault.message), std::string::npos)
        << "expected message: " << fault.message << "\n"
        << run.Describe();
    EXPECT_EQ(ReadFile(root + "/a.htm"), DefaultConversion(pages.a));
    EXPECT_EQ(ReadFile(root + "/b.htm"), pages.b);
    EXPECT_EQ(ReadFile(root + "/c.htm"), pages.c) << "the level (or the program) ended at b";
    EXPECT_TRUE(TemporaryFiles(root).empty());
    ReportRow(std::string("rewrite step fails: ") + fault.name, 1,
              BytesLost(ReadFile(root + "/b.htm"), {pages.b}));
}

// Many small pages in a subfolder, so that one batch of rewrites is renamed while the next is
// synced and another is made, and one step of the rewrite of the 201st page fails: its sync
// (the sync of the file system fails every time too) or its rename, which the run makes on a
// thread of its own. The failure comes out while the folder above is walked, when the batch
// after it is full. The pages before it are renamed with their rows, that page and every one
// after it in its folder (those of the batches after its own too) keep their old bytes, and no
// temporary file stays. An error that ends the program leaves the folder above's pages old
// too; one that ends only the level (a read-only medium) ends only the subfolder's, and the
// folder above is converted, as its level would have been had the subfolder's ended at once.
struct BatchFault {
    const char* name;
    long call;  // fails for the temporary file of the failing page
    int err;
    int exit_code;
    const char* message;
};

class BatchStepFault : public ::testing::TestWithParam<BatchFault> {};

TEST_P(BatchStepFault, StopsAtItsFileWhileTheBatchesAfterItAreMade) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    const BatchFault& fault = GetParam();
    TempDir dir;
    const std::string root = dir.path();
    const std::string sub = root + "/sub";
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    constexpr int kPages = 400;       // in sub
    constexpr int kPagesAbove = 120;  // in root, walked after sub
    constexpr int kFailing = 200;
    std::vector<std::string> texts;
    char name[32];
    for (int i = 0; i < kPages + kPagesAbove; ++i) {
        texts.push_back(SampleText(600, 100 + static_cast<unsigned>(i)));
        std::snprintf(name, sizeof name, i < kPages ? "/sub/p%03d.htm" : "/q%03d.htm", i);
        WriteFile(root + name, texts.back());
    }
    std::snprintf(name, sizeof name, ".p%03d.htm.vlm-", kFailing);
    const std::string failing_temp = name;
    Tracee tracee(In(root, {"-R"}));
    int failed = 0;
    while (tracee.Next()) {
        if (!tracee.at_entry())
            continue;
        if (fault.call == SYS_fdatasync && tracee.number() == SYS_syncfs) {
            tracee.FailCall(EIO);
        } else if (tracee.number() == fault.call) {
            const std::string named =
                fault.call == SYS_fdatasync ? tracee.FdPath(tracee.arg(0)) : tracee.PathArg();
            if (named.find(failing_temp) != std::string::npos) {
                tracee.FailCall(fault.err);
                ++failed;
            }
        }
    }
    ASSERT_GT(failed, 0) << "the call for the page never came";
    const RunResult run = tracee.Finish();
    EXPECT_EQ(run.exit_code, fault.exit_code) << run.Describe();
    EXPECT_NE(run.err.find(fault.message), std::string::npos) << run.Describe();
    const bool level_only = fault.exit_code == 1;
    const std::vector<std::string> rows = FileRows(run.out);
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(kFailing + (level_only ? kPagesAbove : 0)))
        << run.Describe();
    for (int i = 0; i < kPages + kPagesAbove; ++i) {
        std::snprintf(name, sizeof name, i < kPages ? "/sub/p%03d.htm" : "/q%03d.htm", i);
        const bool converted = i < kFailing || (level_only && i >= kPages);
        const std::string expected = converted
                                         ? DefaultConversion(texts[static_cast<std::size_t>(i)])
                                         : texts[static_cast<std::size_t>(i)];
        ASSERT_EQ(ReadFile(root + name), expected) << name;
    }
    EXPECT_TRUE(TemporaryFiles(root).empty());
    EXPECT_TRUE(TemporaryFiles(sub).empty());
}

INSTANTIATE_TEST_SUITE_P(
    OfTheSecondBatch, BatchStepFault,
    ::testing::Values(BatchFault{"sync_EIO", SYS_fdatasync, EIO, 3, "Greška ulaza ili izlaza"},
                      BatchFault{"rename_EIO", SYS_renameat2, EIO, 3, "Greška ulaza ili izlaza"},
                      BatchFault{"rename_EROFS", SYS_renameat2, EROFS, 1,
                                 "p200.htm se nalazi na read-only mediju!"}),
    [](const ::testing::TestParamInfo<BatchFault>& info) { return std::string(info.param.name); });

constexpr const char* kReadOnlyMedium = "b.htm se nalazi na read-only mediju!";

INSTANTIATE_TEST_SUITE_P(
    EveryStep, RewriteStepFault,
    ::testing::Values(
        StepFault{"read_EIO", SYS_read, false, EIO, 3, "Greška ulaza ili izlaza na uređaju"},
        StepFault{"create_temp_EACCES", SYS_openat, true, EACCES, 1, kReadOnlyMedium},
        StepFault{"create_temp_EROFS", SYS_openat, true, EROFS, 1, kReadOnlyMedium},
        StepFault{"create_temp_ENOSPC", SYS_openat, true, ENOSPC, 3, "Disk je pun"},
        StepFault{"create_temp_EDQUOT", SYS_openat, true, EDQUOT, 3, "kvota"},
        StepFault{"write_ENOSPC", SYS_writev, true, ENOSPC, 3, "Disk je pun"},
        StepFault{"write_EIO", SYS_writev, true, EIO, 3, "Greška ulaza ili izlaza"},
        StepFault{"write_EFBIG", SYS_writev, true, EFBIG, 3, "Datoteka je prevelika"},
        StepFault{"fchown_EIO", SYS_fchown, true, EIO, 3, "Greška ulaza ili izlaza"},
        StepFault{"fchmod_EIO", SYS_fchmod, true, EIO, 3, "Greška ulaza ili izlaza"},
        StepFault{"sync_EIO", SYS_fdatasync, true, EIO, 3, "Greška ulaza ili izlaza"},
        StepFault{"rename_EIO", SYS_renameat2, true, EIO, 3, "Greška ulaza ili izlaza"},
        StepFault{"rename_EROFS", SYS_renameat2, true, EROFS, 1, kReadOnlyMedium},
        StepFault{"rename_EXDEV", SYS_renameat2, true, EXDEV, 3, "b.htm"},
        StepFault{"rename_ENOSPC", SYS_renameat2, true, ENOSPC, 3, "Disk je pun"}),
    [](const ::testing::TestParamInfo<StepFault>& info) { return std::string(info.param.name); });

// The temporary file is held open, and so locked against the sweeps of other runs, until it has
// taken the page's name, its bytes synced before the rename: a close that fails then, as a close
// may report a write that failed, comes after everything that decides the page and changes
// nothing of it.
TEST(WriteFaultTest, AFailedCloseOfTheRenamedTemporaryFileChangesNothing) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    for (const int err : {EIO, ENOSPC}) {
        SCOPED_TRACE(err == EIO ? "EIO" : "ENOSPC");
        ThreePages pages;
        const std::string root = pages.dir.path();
        Tracee tracee(In(root));
        int failed = 0;
        while (tracee.Next()) {
            // (The file read, which the swap left under that name, is closed once it is gone.)
            const std::string closed =
                tracee.at_entry() && tracee.number() == SYS_close ? tracee.FdPath(tracee.arg(0))
                                                                  : std::string();
            if (closed.find(".b.htm.vlm-") != std::string::npos &&
                closed.find(" (deleted)") == std::string::npos) {
                tracee.FailCall(err);
                ++failed;
            }
        }
        const RunResult run = tracee.Finish();
        EXPECT_EQ(failed, 0) << "b's temporary file is closed only under b's name";
        EXPECT_EQ(run.exit_code, 0) << run.Describe();
        ExpectFiles(root, DefaultConversion(pages.a), DefaultConversion(pages.b),
                    DefaultConversion(pages.c));
        EXPECT_TRUE(TemporaryFiles(root).empty());
    }
}

// A page of several stretches of the stream that belongs to another user, in a folder the
// runner shares: its temporary file could not keep the owner, so the stream gives it up and the
// page is written in place, whole, with its owner, group and mode, and nothing left beside it.
TEST(WriteFaultTest, AStreamedPageOfAnotherOwnerIsWrittenInPlace) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the page to another user";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string page = dir / "shared.htm";
    const std::string text = SampleText(3500000, 6);
    WriteFile(page, text);
    ASSERT_EQ(::chown(page.c_str(), 1234, 2345), 0);
    ASSERT_EQ(::chmod(page.c_str(), 0666), 0);
    RunSpec request = In(dir.path());
    request.uid = 65534;
    const RunResult run = RunVlm(request);
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    EXPECT_NE(run.out.find(page + " - " + std::to_string(DefaultConversion(text).size()) + " Byte"),
              std::string::npos)
        << run.Describe();
    EXPECT_EQ(ReadFile(page), DefaultConversion(text));
    struct stat st {};
    ASSERT_EQ(::lstat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 2345u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
    EXPECT_EQ(TakeSnapshot(dir.path()).size(), 1u) << "no journal or temporary file is left";
}

}  // namespace
}  // namespace faults
