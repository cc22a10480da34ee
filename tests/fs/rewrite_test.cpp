// Reading a file whole and rewriting it from its pieces: the bytes written back, the error
// numbers, and that a failed rewrite leaves the old bytes and no temporary file.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include <csignal>
#include <string>
#include <vector>

#include "base/platform_error.h"
#include "fs/rewrite.h"
#include "support/temp_tree.h"
#include "support/whole_file.h"
#include "tables/code_table.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"
#include "text/pieces.h"
#include "text/text_test_support.h"

namespace velmora {
namespace {

using test::ChildOutcome;
using test::FileMode;
using test::Hex;
using test::ListFolder;
using test::ReadRaw;
using test::RunInChild;
using test::WriteRaw;

// Drives the whole-file reader and the rewriter on real files and judges them by the bytes, modes
// and folder listing found afterwards. The usual road is read, split into pieces, rewrite; the
// rewriter ends each piece with CR LF, so the pieces given here carry none. Failures arrive as
// PlatformError, which the helpers below turn into a number or a child's outcome. What needs lost
// privileges or a lowered limit runs in a child process, so the test process keeps its own. An
// exact listing after a rewrite is what shows a temporary file left behind.
class FileTextTest : public ::testing::Test {
  protected:
    // A child that has become an unprivileged user reaches the files inside.
    void SetUp() override {
        dir_.OpenToOthers();
        ASSERT_TRUE(dir_.Exists(""));
    }
    std::string File(const std::string& name) const { return dir_.Path(name); }
    const std::string& Folder() const { return dir_.path(); }

    // The walker's road for one file, with no pass changing the pieces.
    long long ReadSplitRewrite(const std::string& path) {
        const std::string text = ReadFileText(path, 0);
        // The callback answers false throughout, and a split under that answer must yield pieces.
        auto pieces = SplitPieces(text, [] { return false; });
        // EXPECT and not ASSERT: an ASSERT returns without a value, which a function returning a
        // length cannot do. An absent result is recorded as a failure and goes on as an empty
        // list.
        EXPECT_TRUE(pieces.has_value());
        return RewriteFile(path, pieces.value_or(std::vector<std::string>{}));
    }

    // The framework builds a new fixture object for each test, so no test finds the files of
    // another.
    testing::TempTree dir_;
};

// The error number ReadFileText raises, or -1 when it returns a text.
int ReadError(const std::string& path, int shortfall) {
    try {
        ReadFileText(path, shortfall);
    } catch (const PlatformError& e) {
        // Checked here once, so that every error number the tests compare also came with a text.
        EXPECT_FALSE(e.description().empty());
        return e.number();
    }
    // Any text gives -1, an empty one too, so a read that worked is not taken for an error.
    return -1;
}

// Runs action in a child process as an unprivileged user (a child of root becomes nobody): it
// passes when the action raises the access error, and reports done when nothing is raised.
ChildOutcome AccessErrorAsOrdinaryUser(const std::function<void()>& action, const char* done) {
    // The string returned is the verdict: empty passes, anything else is the failure text. The
    // error is caught inside the lambda because an exception cannot cross from the child to the
    // parent.
    return RunInChild(
        [&]() -> std::string {
            try {
                action();
                return done;
            } catch (const PlatformError& e) {
                // Another error number fails too, and its number and description go into the
                // message, since the parent sees nothing else of it.
                return e.number() == kErrPathFileAccess
                           ? ""
                           : "error " + std::to_string(e.number()) + ": " + e.description();
            }
        },
        true);
}

std::string AllByteValues() {
    std::string s;
    // The counter is an int, as an unsigned char would wrap from 255 to 0 and never end the loop.
    for (int i = 0; i < 256; ++i)
        s += static_cast<char>(i);
    return s;
}

TEST_F(FileTextTest, ReadsEveryByteAndNeverLessThanTheFileHolds) {
    struct Case {
        const char* label;
        std::string bytes;
        int shortfall;
    };
    // A shortfall of 4 is tried on ten bytes and on two, once smaller and once larger than the
    // file. Both must give the whole content.
    const std::vector<Case> cases = {
        {"empty", "", 0},
        {"every byte value, 0 and 26 too", AllByteValues() + AllByteValues(), 0},
        {"repeated read still gives every byte", "0123456789", 4},
        {"shortfall larger than the file", "ab", 4},
        {"line ends kept as they are", "a\r\nb\nc\rd", 0},
    };
    for (const Case& c : cases) {
        const std::string path = File("read.txt");
        WriteRaw(path, c.bytes);
        // Compared as hex, so that a mismatch in bytes such as 0 or 26 can be read in the failure
        // message.
        EXPECT_EQ(Hex(ReadFileText(path, c.shortfall)), Hex(c.bytes)) << c.label;
    }
}

TEST_F(FileTextTest, ReadErrorsCarryThePlatformNumbers) {
    ASSERT_EQ(::mkdir(File("folder").c_str(), 0755), 0);
    // Nothing opens this pipe for writing, so a plain blocking open for reading would hang the
    // test.
    ASSERT_EQ(::mkfifo(File("pipe").c_str(), 0644), 0);
    WriteRaw(File("plain"), "x");
    EXPECT_EQ(ReadError(File("missing.txt"), 0), kErrFileNotFound);
    EXPECT_EQ(ReadError(File("no-folder/missing.txt"), 0), kErrFileNotFound);
    EXPECT_EQ(ReadError(File("folder"), 0), kErrPathFileAccess);
    // A named pipe is refused at once, never waited on.
    EXPECT_EQ(ReadError(File("pipe"), 0), kErrPathFileAccess);
    // The control: an ordinary file in the same folder reads without error, so the refusals above
    // come from the entries themselves.
    EXPECT_EQ(ReadError(File("plain"), 0), -1);
}

TEST_F(FileTextTest, ReadWithoutPermissionIsAnAccessError) {
    const std::string path = File("secret.txt");
    WriteRaw(path, "secret");
    // Mode 0000 does not stop root, which is why the read has to happen in a child without
    // privileges.
    ASSERT_EQ(::chmod(path.c_str(), 0000), 0);
    const ChildOutcome outcome =
        AccessErrorAsOrdinaryUser([&] { ReadFileText(path, 0); }, "the file was read");
    // The skip is made here and not in a helper, because GTEST_SKIP returns only from the function
    // it stands in.
    if (outcome.kind == ChildOutcome::kSkipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.kind, ChildOutcome::kPassed) << outcome.message;
}

TEST_F(FileTextTest, FileThatEndsBeforeItsLengthIsInputPastEnd) {
    // Kernel attribute files announce a length of a page and hold a few bytes: the read ends
    // before the length promised, as with a file cut short while it is read.
    for (const char* candidate :
         {"/sys/devices/system/cpu/online", "/sys/devices/system/cpu/possible",
          "/sys/kernel/mm/transparent_hugepage/enabled", "/sys/power/state"}) {
        struct stat st {};
        if (::stat(candidate, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 64)
            continue;
        const std::string content = ReadRaw(candidate);
        // More than 4 bytes must be missing, because the second read below passes a shortfall of
        // 4. With 96 bytes of content a file announcing 100 is passed over, and one announcing 101
        // is taken.
        if (content.empty() || static_cast<long long>(content.size()) + 4 >= st.st_size)
            continue;
        EXPECT_EQ(ReadError(candidate, 0), kErrInputPastEnd) << candidate;
        EXPECT_EQ(ReadError(candidate, 4), kErrInputPastEnd) << candidate;
        // One suitable file is enough; which of them exist depends on the kernel and the machine.
        return;
    }
    GTEST_SKIP() << "no file here announces more bytes than it holds";
}

TEST_F(FileTextTest, RewriteGivesBackTheTableOfLineEnds) {
    struct Case {
        const char* label;
        std::string text;
        std::string written;
    };
    // With CR LF these make exactly 16000 bytes, and the rewrite ends them with one CR LF more,
    // 16002 in all. One letter more makes 16001, and that text comes back unchanged. The two rows
    // hold the boundary from both sides.
    const std::string a15998(15998, 'a');
    const std::string long_line(20000, 'b');
    std::string lines;
    // The lines are 98 to 100 bytes long and 49890 together, so the text goes well past 16000
    // several times, and a byte lost or doubled at a cut would show.
    for (int i = 0; i < 500; ++i)
        lines += "line " + std::to_string(i) + std::string(90, 'x') + "\r\n";
    const std::vector<Case> cases = {
        {"lines ending with CR LF, the last one too", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"the last line without CR LF", "one\r\ntwo", "one\r\ntwo\r\n"},
        {"empty", "", "\r\n"},
        {"exactly 16000 ending with CR LF", a15998 + "\r\n", a15998 + "\r\n\r\n"},
        {"16000 or more without CR after 16000", "x\r\n" + long_line, "x\r\n" + long_line + "\r\n"},
        {"many pieces of CR LF lines", lines, lines},
        {"16001 ending with CR LF", std::string(15999, 'c') + "\r\n",
         std::string(15999, 'c') + "\r\n"},
    };
    for (const Case& c : cases) {
        const std::string path = File("page.htm");
        WriteRaw(path, c.text);
        const long long length = ReadSplitRewrite(path);
        const std::string written = ReadRaw(path);
        // The size is compared by itself and the bytes through EXPECT_TRUE, so a failure prints
        // two numbers and a label instead of tens of thousands of characters.
        EXPECT_EQ(written.size(), c.written.size()) << c.label;
        EXPECT_TRUE(written == c.written) << c.label;
        // The length returned counts the bytes written, not those read: "one\r\ntwo" is 8 bytes
        // and returns 10.
        EXPECT_EQ(length, static_cast<long long>(c.written.size())) << c.label;
        EXPECT_EQ(ListFolder(Folder()), std::vector<std::string>{"page.htm"}) << c.label;
    }
}

TEST_F(FileTextTest, RewriteKeepsPermissionBits) {
    // 0444 belongs here because a rename asks for write permission on the folder, not on the file
    // it replaces.
    for (unsigned mode : {0644u, 0600u, 0640u, 0604u, 0755u, 0444u, 0751u}) {
        const std::string path = File("kept.txt");
        WriteRaw(path, "old");
        // Set by chmod, which the umask does not touch, so the file has exactly these bits before
        // the rewrite.
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        RewriteFile(path, {"new"});
        EXPECT_EQ(ReadRaw(path), "new\r\n");
        EXPECT_EQ(FileMode(path), mode) << std::oct << mode;
    }
}

TEST_F(FileTextTest, RewriteKeepsTheOwnerWhereItMaySetIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a privileged process may give a file to another owner";
    const std::string path = File("owned.txt");
    WriteRaw(path, "old");
    // The runner is root here, and a file it creates would normally be root's. Finding another
    // owner afterwards shows that the rewrite carried the owner over.
    ASSERT_EQ(::chown(path.c_str(), test::kNobody, test::kNobody), 0);
    RewriteFile(path, {"new"});
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, test::kNobody);
    EXPECT_EQ(st.st_gid, test::kNobody);
}

TEST_F(FileTextTest, TemporaryFileIsHiddenBesideTheFileAndGoneAfterwards) {
    // The longest name a folder takes: the temporary name must still fit.
    for (const std::string& name : {std::string("page.htm"), std::string(255, 'n')}) {
        const std::string path = File(name);
        WriteRaw(path, "old");
        // Non-blocking, so that the read loop below ends with an error once the queue is empty
        // instead of waiting for another event.
        const int watch_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch_fd, 0);
        // The watch starts after the old file is written, so the only creation it can report is
        // the rewrite's own.
        ASSERT_GE(::inotify_add_watch(watch_fd, Folder().c_str(), IN_CREATE | IN_MOVED_TO), 0);
        RewriteFile(path, {"new", "lines"});
        std::vector<std::string> created;
        std::vector<std::string> moved_to;
        // Aligned for the cast to inotify_event below, and large enough for an event with the
        // longest name.
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(watch_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string event_name = event->len ? event->name : "";
                if (event->mask & IN_CREATE)
                    created.push_back(event_name);
                if (event->mask & IN_MOVED_TO)
                    moved_to.push_back(event_name);
                // Events vary in length: len counts the name with its padding and is 0 without a
                // name, so the step is the header plus len.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        ::close(watch_fd);
        // ASSERT, because created[0] is read next and must exist.
        ASSERT_EQ(created.size(), 1u) << name.size();
        const std::string& tmp = created[0];
        EXPECT_EQ(tmp[0], '.') << tmp;
        EXPECT_NE(tmp.find(".vlm-"), std::string::npos) << tmp;
        // The eight characters after the dot are the start of the file's own name, "page.htm" in
        // the first case. A name of 255 characters cannot be repeated whole with a dot and a mark
        // added.
        EXPECT_EQ(tmp.compare(1, 8, name.substr(0, 8)), 0) << tmp;
        // The file's name is taken by a move and not by a second creation, so nobody opening it
        // meets half-written bytes.
        EXPECT_EQ(moved_to, std::vector<std::string>{name});
        EXPECT_EQ(ReadRaw(path), "new\r\nlines\r\n");
        EXPECT_EQ(ListFolder(Folder()), std::vector<std::string>{name});
        ::unlink(path.c_str());
    }
}

TEST_F(FileTextTest, ReadingRefusesALinkAndAPlainRewriteFollowsIt) {
    ASSERT_EQ(::mkdir(File("real").c_str(), 0755), 0);
    const std::string target = File("real/page.htm");
    WriteRaw(target, "old\r\n");
    // The link's target is relative and resolves from the folder the link lies in, so it leads to
    // the same file as target.
    ASSERT_EQ(::symlink("real/page.htm", File("link.htm").c_str()), 0);
    try {
        ReadFileText(File("link.htm"), 0);
        ADD_FAILURE() << "a link was read";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.number(), 53);
    }
    RewriteFile(File("link.htm"), {"new"});
    EXPECT_EQ(ReadRaw(target), "new\r\n");
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report an ordinary file either way.
    ASSERT_EQ(::lstat(File("link.htm").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link became a file of its own";
    EXPECT_EQ(ListFolder(Folder()), (std::vector<std::string>{"link.htm", "real"}));
    // The folder of the target is listed too, as a temporary file could be left there as well as
    // beside the link.
    EXPECT_EQ(ListFolder(File("real")), std::vector<std::string>{"page.htm"});
}

TEST_F(FileTextTest, RewriteOfTheFileReadRefusesWhatTookItsName) {
    const std::string path = File("page.htm");
    const std::string other = File("other.htm");
    WriteRaw(other, "other\r\n");
    struct Case {
        const char* label;
        std::function<void()> swap;
    };
    const Case cases[] = {
        {"a link", [&] { ASSERT_EQ(::symlink("other.htm", path.c_str()), 0); }},
        {"a hard link to another file", [&] { ASSERT_EQ(::link(other.c_str(), path.c_str()), 0); }},
        {"a new file", [&] { WriteRaw(path, "new file\r\n"); }},
    };
    for (const Case& c : cases) {
        WriteRaw(path, "old\r\n");
        FileIdentity identity;
        // The read fills identity, which the rewrite later holds against whatever bears the name
        // by then.
        EXPECT_EQ(ReadFileText(path, 0, &identity), "old\r\n");
        // The name must be free first, since symlink and link both fail on a name that exists.
        ASSERT_EQ(::unlink(path.c_str()), 0);
        c.swap();
        // Read through the name after the swap: for both kinds of link this gives the bytes of
        // other.htm, for the new file its own.
        std::string before = ReadRaw(path);
        try {
            RewriteFile(path, {"converted"}, &identity);
            ADD_FAILURE() << c.label << " was rewritten";
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.number(), kErrFileKept) << c.label;
        }
        EXPECT_EQ(ReadRaw(path), before) << c.label;
        EXPECT_EQ(ReadRaw(other), "other\r\n") << c.label;
        ::unlink(path.c_str());
    }
    EXPECT_EQ(ListFolder(Folder()), std::vector<std::string>{"other.htm"});
    // The file read, still in its place, is rewritten.
    WriteRaw(path, "old\r\n");
    FileIdentity identity;
    ReadFileText(path, 0, &identity);
    // The control for the refusals above: with the file unswapped the same call succeeds and
    // returns 11, 9 letters and CR LF.
    EXPECT_EQ(RewriteFile(path, {"converted"}, &identity), 11);
    EXPECT_EQ(ReadRaw(path), "converted\r\n");
}

TEST_F(FileTextTest, RewriteThatFailsHalfWayLeavesTheOldBytes) {
    const std::string path = File("big.txt");
    const std::string old_bytes = "old text\r\n";
    WriteRaw(path, old_bytes);
    // With a CR LF each, the 40 pieces make 40080 bytes, far beyond the 4096 that the limit lets
    // in.
    const std::vector<std::string> pieces(40, std::string(1000, 'n'));
    // A file size limit lets the new bytes in only up to 4096; the write fails after part of
    // them is on the disk.
    const ChildOutcome outcome = RunInChild(
        [&]() -> std::string {
            // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error
            // that the rewrite can report.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // Only the soft limit goes down, and only in the child, so the test process can still
            // write files of any size.
            limit.rlim_cur = 4096;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return "setrlimit failed";
            try {
                RewriteFile(path, pieces);
                return "the rewrite reported success";
            } catch (const PlatformError& e) {
                // Any PlatformError with a description passes; the number is left open.
                return e.description().empty() ? "an error without a description" : "";
            }
        },
        false);
    EXPECT_EQ(outcome.kind, ChildOutcome::kPassed) << outcome.message;
    EXPECT_EQ(ReadRaw(path), old_bytes);
    EXPECT_EQ(ListFolder(Folder()), std::vector<std::string>{"big.txt"});
}

TEST_F(FileTextTest, FolderThatTakesNoTemporaryFileIsAnAccessError) {
    // The file itself could be written in place; the folder takes no new file. The file must
    // keep its bytes: it is never rewritten in place.
    const std::string folder = File("closed");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/page.htm";
    WriteRaw(path, "old bytes");
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    // As root the test gives the file to the user the child becomes; otherwise the runner owns it
    // already. Either way, only the folder stands in the way.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), test::kNobody, test::kNobody), 0);
    }
    // The folder is closed last, since page.htm could not be created in it afterwards by an
    // ordinary user.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const ChildOutcome outcome = AccessErrorAsOrdinaryUser([&] { RewriteFile(path, {"new"}); },
                                                           "the rewrite reported success");
    if (outcome.kind == ChildOutcome::kSkipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.kind, ChildOutcome::kPassed) << outcome.message;
    EXPECT_EQ(ReadRaw(path), "old bytes");
    EXPECT_EQ(ListFolder(folder), std::vector<std::string>{"page.htm"});
}

TEST_F(FileTextTest, OverlongEntryStopsBeforeTheFileIsTouched) {
    const std::string path = File("page.htm");
    const std::string old_bytes =
        "<meta charset=windows-1250>\r\n\x8A"
        "uma\r\n";
    WriteRaw(path, old_bytes);
    // The tables are local objects, so the entries changed below alter nothing for other users of
    // the built-in tables.
    CodeTable from = *FindCodeTable("Windows CP-1250", CustomTables{});
    CodeTable to = *FindCodeTable("ISO 8859-2", CustomTables{});
    // Entry 0 is set to a string that stands in the page, so the conversion meets it and has to
    // put the 32768 letters in its place.
    from[0] = "charset=windows-1250";
    to[0] = std::string(32768, 'x');
    const ConversionPlan plan{0, 10, 1, 1};
    const std::string text = ReadFileText(path, 0);
    auto pieces = SplitPieces(text, [] { return false; });
    ASSERT_TRUE(pieces.has_value());
    try {
        // Every piece is converted before RewriteFile is called, so an overflow in any of them
        // leaves the loop with the file still untouched.
        for (std::string& piece : *pieces)
            piece = ConvertText(piece, from, to, plan);
        RewriteFile(path, *pieces);
        ADD_FAILURE() << "no overflow";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.number(), kErrOverflow);
    }
    EXPECT_EQ(ReadRaw(path), old_bytes);
    EXPECT_EQ(ListFolder(Folder()), std::vector<std::string>{"page.htm"});
}

TEST_F(FileTextTest, WriteFileAtomicallyCreatesAFileWithTheUsualMode) {
    const std::string path = File("vlm-log.txt");
    // The mode of a new file depends on the umask, so it is fixed for this one call: 0666 without
    // the bits of 022 is 0644. The old mask is put back straight after.
    const mode_t mask = ::umask(022);
    WriteFileAtomically(path, "row 1\r\nrow 2\r\n");
    ::umask(mask);
    EXPECT_EQ(ReadRaw(path), "row 1\r\nrow 2\r\n");
    EXPECT_EQ(FileMode(path), 0644u);
    // The second call replaces a file that exists. Its empty text stays empty, while the split and
    // rewrite of an empty file gives a CR LF.
    WriteFileAtomically(path, "");
    EXPECT_EQ(ReadRaw(path), "");
    EXPECT_EQ(ListFolder(Folder()), std::vector<std::string>{"vlm-log.txt"});
}

}  // namespace
}  // namespace velmora
