// The temporary file of a rewrite is made safely: created exclusively, so that a link or a file
// planted at its name is never followed nor reused; readable and writable by the owner only
// until it takes the file's mode and owner; hidden, beside the file, under a name nobody can
// foretell. The tracer stops vlm at the calls that make and finish the temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <set>
#include <string>

#include "fault_support.h"

namespace faults {
namespace {

bool CreatesTemporary(const Tracee& t) {
    return t.at_entry() && t.number() == SYS_openat && IsTemporaryName(t.PathArg()) &&
           (t.arg(2) & O_CREAT) != 0;
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

TEST(TempFileSafetyTest, APlantedLinkOrFileAtTheTemporaryNameIsNeverUsed) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    for (const bool plant_link : {true, false}) {
        SCOPED_TRACE(plant_link ? "a symbolic link planted" : "a file planted");
        TempDir dir;
        TempDir outside;
        const std::string text = SampleText(20000, 61);
        WriteFile(dir / "p.htm", text);
        const std::string victim = outside / "victim";
        WriteFile(victim, "victim\n", 0644);

        Tracee tracee(In(dir.path()));
        ASSERT_TRUE(RunUntil(tracee, CreatesTemporary));
        const std::string planned = tracee.PathArg();
        EXPECT_EQ(planned.rfind(dir / ".p.htm.vlm-", 0), 0u) << "hidden, beside the file";
        EXPECT_NE(tracee.arg(2) & O_EXCL, 0) << "created exclusively";
        EXPECT_EQ(tracee.arg(3) & 07777, 0600) << "owner-only at creation";
        // Someone else was quicker at exactly that name.
        if (plant_link) {
            ASSERT_EQ(::symlink(victim.c_str(), planned.c_str()), 0);
        } else {
            WriteFile(planned, "planted\n", 0666);
        }
        const RunResult run = tracee.Finish();
        EXPECT_EQ(run.exit_code, 0) << run.Describe();
        EXPECT_EQ(ReadFile(victim), "victim\n") << "the link is never followed";
        EXPECT_EQ(ReadFile(dir / "p.htm"), DefaultConversion(text));
        struct stat st {};
        ASSERT_EQ(::lstat(planned.c_str(), &st), 0) << "what was planted stays as it was";
        if (plant_link) {
            EXPECT_TRUE(S_ISLNK(st.st_mode));
        } else {
            EXPECT_EQ(ReadFile(planned), "planted\n");
        }
        ReportRow(std::string("a ") + (plant_link ? "link" : "file") +
                      " planted at the exact temporary name",
                  1, BytesLost(ReadFile(victim), {"victim\n"}));
    }
}

TEST(TempFileSafetyTest, OwnerOnlyUntilItTakesTheFilesModeAndOwner) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    const bool root = ::geteuid() == 0;
    for (const mode_t mode : {mode_t{0644}, mode_t{0664}, mode_t{0600}, mode_t{0444}}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        TempDir dir;
        const std::string text = SampleText(200000, 62);
        const std::string page = dir / "p.htm";
        WriteFile(page, text, mode);
        if (root) {
            ASSERT_EQ(::chown(page.c_str(), 1234, 2345), 0);
        }
        Tracee tracee(In(dir.path(), {"--read-only", "yes"}));
        std::string temporary;
        bool checked_write = false;
        bool checked_rename = false;
        while (tracee.Next()) {
            if (!tracee.at_entry())
                continue;
            if (tracee.number() == SYS_writev && IsTemporaryName(tracee.FdPath(tracee.arg(0)))) {
                // While the new bytes are written: nobody but the owner can open it.
                temporary = tracee.FdPath(tracee.arg(0));
                EXPECT_EQ(StatOf(temporary).st_mode & 07777, 0600u);
                checked_write = true;
            }
            if (tracee.number() == SYS_renameat2 && IsTemporaryName(tracee.PathArg())) {
                // Just before it takes the file's place: the file's mode and owner.
                const struct stat st = StatOf(tracee.PathArg());
                const mode_t expected = mode | (mode == 0444 ? S_IWUSR : 0);
                EXPECT_EQ(st.st_mode & 07777, expected);
                if (root) {
                    EXPECT_EQ(st.st_uid, 1234u);
                    EXPECT_EQ(st.st_gid, 2345u);
                }
                checked_rename = true;
            }
        }
        const RunResult run = tracee.Finish();
        EXPECT_EQ(run.exit_code, 0) << run.Describe();
        EXPECT_TRUE(checked_write && checked_rename);
        EXPECT_EQ(ReadFile(page), DefaultConversion(text));
        EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
    }
    ReportRow("temporary file mode while written and before the rename (4 modes)", 4, 0);
}

TEST(TempFileSafetyTest, TheNameCannotBeForetold) {
    if (!Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    std::set<std::string> names;
    for (int i = 0; i < 5; ++i) {
        TempDir dir;
        WriteFile(dir / "p.htm", "\x8A\r\n");  // Š: its bytes change
        Tracee tracee(In(dir.path()));
        ASSERT_TRUE(RunUntil(tracee, CreatesTemporary));
        const std::string path = tracee.PathArg();
        names.insert(path.substr(path.rfind(".vlm-")));
        tracee.Finish();
    }
    EXPECT_EQ(names.size(), 5u) << "every run takes a new random name";
}

}  // namespace
}  // namespace faults
