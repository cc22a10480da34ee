// Files and folders that change under a run, at exact points of it (a system-call tracer stops
// vlm there): a file deleted between the listing and the reading, shrunk or grown between
// taking its length and reading it, made read-only or unreadable, replaced by a link, a folder
// removed while its parent's subfolders are walked. Each gives the message that its error
// number calls for, and nothing else is touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "fault_support.h"

namespace faults {
namespace {

bool ReadsFile(const Tracee& t, const std::string& path) {
    return t.at_entry() && t.number() == SYS_read && t.FdPath(t.arg(0)) == path;
}

bool NamesFirst(const Tracee& t, const std::string& path) {
    return t.at_entry() && t.PathArg() == path;
}

bool OpensForReading(const Tracee& t, const std::string& path) {
    return t.at_entry() && t.number() == SYS_openat && t.PathArg() == path &&
           (t.arg(2) & O_ACCMODE) == O_RDONLY;
}

// a.htm, b.htm and c.htm in one folder, processed in that order; b.htm is changed.
struct Pages {
    TempDir dir;
    std::string root;
    std::string a = SampleText(3000, 21);
    std::string b = SampleText(90000, 22);
    std::string c = SampleText(3000, 23);
    explicit Pages(bool for_nobody = false) {
        root = for_nobody ? dir / "pages" : dir.path();
        if (for_nobody) {
            MakeDirs(root);
            EXPECT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        }
        WriteFile(root + "/a.htm", a);
        WriteFile(root + "/b.htm", b);
        WriteFile(root + "/c.htm", c);
        if (for_nobody) {
            for (const char* name : {"", "/a.htm", "/b.htm", "/c.htm"})
                EXPECT_EQ(::chown((root + name).c_str(), 65534, 65534), 0);
        }
    }
    std::string B() const { return root + "/b.htm"; }
};

// What the rewrite gives back of a text that was read whole: cut at line ends, each piece
// followed by CR LF, so a text not ending with CR LF gains one.
std::string Rewritten(const std::string& text) {
    const bool ends = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
    return DefaultConversion(ends ? text : text + "\r\n");
}

// Runs the default conversion; at the first stop where when() holds, change() runs.
RunResult RunChanging(const Pages& pages, const std::function<bool(const Tracee&)>& when,
                      const std::function<void()>& change, bool as_nobody = false,
                      std::vector<std::string> args = {}) {
    RunSpec request = In(pages.root, std::move(args));
    if (as_nobody)
        request.uid = 65534;
    Tracee tracee(request);
    EXPECT_TRUE(RunUntil(tracee, when)) << "the moment of the change never came";
    change();
    return tracee.Finish();
}

#define SKIP_WITHOUT_TRACER() \
    if (!Tracee::Supported()) \
    GTEST_SKIP() << "the tracer needs x86-64 Linux"

TEST(ChangeFaultTest, DeletedBetweenListingAndReading) {
    SKIP_WITHOUT_TRACER();
    // Once at the attribute check, once right at the open.
    for (int moment = 0; moment < 2; ++moment) {
        Pages pages;
        const RunResult run = RunChanging(
            pages,
            [&](const Tracee& t) {
                return moment == 0 ? NamesFirst(t, pages.B()) : OpensForReading(t, pages.B());
            },
            [&] { ASSERT_EQ(::unlink(pages.B().c_str()), 0); });
        EXPECT_EQ(run.exit_code, 1) << run.Describe();
        EXPECT_NE(run.err.find("Datoteka " + pages.B() + " ne postoji"), std::string::npos)
            << run.Describe();
        EXPECT_NE(run.out.find("UKUPNO: "), std::string::npos);
        EXPECT_EQ(ReadFile(pages.root + "/a.htm"), DefaultConversion(pages.a));
        EXPECT_FALSE(Exists(pages.B())) << "nothing is made in its place";
        EXPECT_EQ(ReadFile(pages.root + "/c.htm"), pages.c) << "the level ends at the message";
        EXPECT_TRUE(TemporaryFiles(pages.root).empty());
    }
    ReportRow("file deleted between listing and reading (at the check, at the open)", 2, 0);
}

TEST(ChangeFaultTest, ShrunkBetweenLengthAndReadIsReadAgain) {
    SKIP_WITHOUT_TRACER();
    Pages pages;
    const std::string half = pages.b.substr(0, pages.b.size() / 2 + 1);
    const RunResult run = RunChanging(
        pages, [&](const Tracee& t) { return ReadsFile(t, pages.B()); },
        [&] { ASSERT_EQ(::truncate(pages.B().c_str(), static_cast<off_t>(half.size())), 0); });
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    // Read once more with the shortfall: the file is converted as it now stands, whole.
    EXPECT_EQ(ReadFile(pages.B()), Rewritten(half));
    EXPECT_EQ(ReadFile(pages.root + "/c.htm"), DefaultConversion(pages.c));
    EXPECT_TRUE(TemporaryFiles(pages.root).empty());
    ReportRow("file shrunk between taking its length and reading it", 1,
              BytesLost(ReadFile(pages.B()), {Rewritten(half)}));
}

TEST(ChangeFaultTest, ShrinkingAtEveryReadIsLeftAsItIsWithAMessage) {
    SKIP_WITHOUT_TRACER();
    Pages pages;
    RunSpec request = In(pages.root);
    Tracee tracee(request);
    std::string now = pages.b;
    while (tracee.Next()) {
        if (ReadsFile(tracee, pages.B()) && now.size() > 1000) {
            now.resize(now.size() - 500);
            ASSERT_EQ(::truncate(pages.B().c_str(), static_cast<off_t>(now.size())), 0);
        }
    }
    const RunResult run = tracee.Finish();
    EXPECT_EQ(run.exit_code, 1) << run.Describe();
    EXPECT_NE(run.err.find(pages.B() + " se mijenja tijekom čitanja i nije promijenjena."),
              std::string::npos)
        << run.Describe();
    EXPECT_EQ(ReadFile(pages.B()), now) << "vlm does not write a file it could not read whole";
    EXPECT_EQ(ReadFile(pages.root + "/c.htm"), DefaultConversion(pages.c)) << "the run goes on";
    EXPECT_TRUE(TemporaryFiles(pages.root).empty());
    ReportRow("file shrunk at every read (both tries end early)", 1,
              BytesLost(ReadFile(pages.B()), {now}));
}

bool PreadsFile(const Tracee& t, const std::string& path) {
    return t.at_entry() && t.number() == SYS_pread64 && t.FdPath(t.arg(0)) == path;
}

// b.htm of several stretches of the stream (1 MiB each): read, converted and written a
// stretch at a time.
struct StreamedPages : Pages {
    StreamedPages() {
        b = SampleText(3500000, 25);
        WriteFile(B(), b);
    }
};

// Where another program changes b.htm in place (its length stays): in its first stretch, which
// the run has read, converted and written by the later reads.
constexpr std::size_t kChangedAt = 1000;

void ChangeAt(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(kChangedAt)),
              static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

TEST(ChangeFaultTest, ChangedWhileStreamedIsReadAgain) {
    SKIP_WITHOUT_TRACER();
    StreamedPages pages;
    const std::string change = "\r\nizmijenjeno \x8A\x9A\r\n";
    std::string changed = pages.b;
    changed.replace(kChangedAt, change.size(), change);
    int reads = 0;
    // The fourth read of its bytes: the first stretch is converted and written by then.
    const RunResult run = RunChanging(
        pages, [&](const Tracee& t) { return PreadsFile(t, pages.B()) && ++reads == 4; },
        [&] { ChangeAt(pages.B(), change); });
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    // Read once more, all of it: the file is converted as it now stands.
    EXPECT_EQ(ReadFile(pages.B()), Rewritten(changed));
    EXPECT_EQ(ReadFile(pages.root + "/c.htm"), DefaultConversion(pages.c));
    EXPECT_TRUE(TemporaryFiles(pages.root).empty());
    ReportRow("file changed in place while it was streamed", 1,
              BytesLost(ReadFile(pages.B()), {Rewritten(changed)}));
}

TEST(ChangeFaultTest, ChangedAtEveryStreamedReadIsLeftAsItIsWithAMessage) {
    SKIP_WITHOUT_TRACER();
    StreamedPages pages;
    Tracee tracee(In(pages.root));
    std::string now = pages.b;
    int reads = 0;
    while (tracee.Next()) {
        // Every fourth read: each try sees a change after its first stretch.
        if (PreadsFile(tracee, pages.B()) && ++reads % 4 == 0) {
            const std::string change = "\x8E" + std::to_string(reads);
            now.replace(kChangedAt, change.size(), change);
            ChangeAt(pages.B(), change);
        }
    }
    const RunResult run = tracee.Finish();
    EXPECT_EQ(run.exit_code, 1) << run.Describe();
    EXPECT_NE(run.err.find(pages.B() + " se mijenja tijekom čitanja i nije promijenjena."),
              std::string::npos)
        << run.Describe();
    EXPECT_EQ(ReadFile(pages.B()), now) << "vlm does not write a file it could not read whole";
    EXPECT_EQ(ReadFile(pages.root + "/c.htm"), DefaultConversion(pages.c)) << "the run goes on";
    EXPECT_TRUE(TemporaryFiles(pages.root).empty());
    ReportRow("file changed at every streamed read (both tries)", 1,
              BytesLost(ReadFile(pages.B()), {now}));
}

TEST(ChangeFaultTest, GrownBetweenLengthAndReadKeepsEveryByte) {
    SKIP_WITHOUT_TRACER();
    Pages pages;
    const std::string extra = SampleText(20000, 24) + "tail without a line end";
    const RunResult run = RunChanging(
        pages, [&](const Tracee& t) { return ReadsFile(t, pages.B()); },
        [&] {
            const int fd = ::open(pages.B().c_str(), O_WRONLY | O_APPEND);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, extra.data(), extra.size()), static_cast<ssize_t>(extra.size()));
            ::close(fd);
        });
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    EXPECT_EQ(ReadFile(pages.B()), Rewritten(pages.b + extra));
    ReportRow("file grown between taking its length and reading it", 1,
              BytesLost(ReadFile(pages.B()), {Rewritten(pages.b + extra)}));
}

TEST(ChangeFaultTest, MadeReadOnlyBeforeItsCheck) {
    SKIP_WITHOUT_TRACER();
    Pages pages;
    const RunResult run = RunChanging(
        pages, [&](const Tracee& t) { return NamesFirst(t, pages.B()); },
        [&] { ASSERT_EQ(::chmod(pages.B().c_str(), 0444), 0); });
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    EXPECT_NE(run.out.find(pages.B() + " - (Read-only)\n"), std::string::npos) << run.Describe();
    EXPECT_EQ(ReadFile(pages.B()), pages.b);
    EXPECT_EQ(ReadFile(pages.root + "/c.htm"), DefaultConversion(pages.c));
    ReportRow("file made read-only between listing and its check (answer no)", 1,
              BytesLost(ReadFile(pages.B()), {pages.b}));
}

TEST(ChangeFaultTest, MadeUnreadableForAnOrdinaryUser) {
    SKIP_WITHOUT_TRACER();
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run vlm as another user";
    Pages pages(true);
    const RunResult run = RunChanging(
        pages, [&](const Tracee& t) { return OpensForReading(t, pages.B()); },
        [&] { ASSERT_EQ(::chmod(pages.B().c_str(), 0200), 0); }, true);
    EXPECT_EQ(run.exit_code, 1) << run.Describe();
    EXPECT_NE(run.err.find(pages.B() + " se nalazi na read-only mediju!"), std::string::npos)
        << run.Describe();
    ::chmod(pages.B().c_str(), 0644);
    EXPECT_EQ(ReadFile(pages.B()), pages.b);
    EXPECT_EQ(ReadFile(pages.root + "/c.htm"), pages.c);
    EXPECT_TRUE(TemporaryFiles(pages.root).empty());
    ReportRow("file made unreadable before its open (vlm as an ordinary user)", 1,
              BytesLost(ReadFile(pages.B()), {pages.b}));
}

TEST(ChangeFaultTest, FolderRemovedWhileItsParentsSubfoldersAreWalked) {
    SKIP_WITHOUT_TRACER();
    // root/A/B and root/A/C: C is walked first, then B, then A's own files, then root's.
    Pages pages;
    const std::string& root = pages.root;
    MakeDirs(root + "/A/B");
    MakeDirs(root + "/A/C");
    const std::string x = SampleText(2000, 25);
    WriteFile(root + "/A/B/x.htm", x);
    WriteFile(root + "/A/C/y.htm", x);
    WriteFile(root + "/A/z.htm", x);
    const RunResult run = RunChanging(
        pages,
        [&](const Tracee& t) {
            return !t.at_entry() && t.number() == SYS_renameat2 &&
                   t.SecondPathArg() == root + "/A/C/y.htm";
        },
        [&] { RemoveTree(root + "/A/B"); }, false, {"-R"});
    EXPECT_EQ(run.exit_code, 1) << run.Describe();
    // The level of B finds no folder: the not-found message, with no file's path yet.
    EXPECT_NE(run.err.find("ne postoji"), std::string::npos) << run.Describe();
    EXPECT_FALSE(Exists(root + "/A/B")) << "nothing is made in its place";
    EXPECT_EQ(ReadFile(root + "/A/C/y.htm"), DefaultConversion(x));
    EXPECT_EQ(ReadFile(root + "/A/z.htm"), DefaultConversion(x)) << "A's own files go on";
    EXPECT_EQ(ReadFile(root + "/a.htm"), DefaultConversion(pages.a)) << "and root's";
    EXPECT_EQ(ReadFile(root + "/c.htm"), DefaultConversion(pages.c));
    EXPECT_TRUE(TemporaryFiles(root).empty());
    ReportRow("subfolder removed while its parent's subfolders are walked", 1, 0);
}

TEST(ChangeFaultTest, ReplacedByALinkOutOfTheTreeBeforeTheRead) {
    SKIP_WITHOUT_TRACER();
    Pages pages;
    TempDir outside;
    const std::string victim = outside / "secret.htm";
    const std::string secret = SampleText(4000, 26);
    WriteFile(victim, secret, 0600);
    const RunResult run = RunChanging(
        pages, [&](const Tracee& t) { return OpensForReading(t, pages.B()); },
        [&] {
            ASSERT_EQ(::rename(pages.B().c_str(), (pages.root + "/b.moved").c_str()), 0);
            ASSERT_EQ(::symlink(victim.c_str(), pages.B().c_str()), 0);
        });
    ReportRow("file swapped for a link out of the tree before its open", 1,
              BytesLost(ReadFile(victim), {secret}));
    KNOWN_FAULT_IF(ReadFile(victim) != secret,
                   "a page swapped for a symbolic link between the walker's check (lstat) and "
                   "ReadFileText's open is read through the link, and RewriteFile follows the "
                   "link too: the file outside the tree is rewritten");
    struct stat st {};
    ASSERT_EQ(::lstat(pages.B().c_str(), &st), 0);
    // The walk never follows a link: the link is refused, and nothing of the file it points to
    // is copied into the tree.
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file" << run.Describe();
    EXPECT_EQ(ReadFile(pages.root + "/b.moved"), pages.b);
    EXPECT_TRUE(TemporaryFiles(pages.root).empty());
}

// Moves folder away to folder.moved and puts a link to target in its place.
void SwapForALink(const std::string& folder, const std::string& target) {
    ASSERT_EQ(::rename(folder.c_str(), (folder + ".moved").c_str()), 0);
    ASSERT_EQ(::symlink(target.c_str(), folder.c_str()), 0);
}

TEST(ChangeFaultTest, FolderSwappedForALinkOutOfTheTreeDuringItsFiles) {
    SKIP_WITHOUT_TRACER();
    // root/A holds a.htm and b.htm; after a.htm is written, A is moved away and a link to a
    // folder outside the tree takes its name.
    Pages pages;
    const std::string& root = pages.root;
    MakeDirs(root + "/A");
    WriteFile(root + "/A/a.htm", pages.a);
    WriteFile(root + "/A/b.htm", pages.b);
    TempDir outside;
    const std::string victim = outside / "b.htm";
    const std::string secret = SampleText(3000, 27);
    WriteFile(victim, secret);
    const RunResult run = RunChanging(
        pages,
        [&](const Tracee& t) {
            return !t.at_entry() && t.number() == SYS_renameat2 &&
                   t.SecondPathArg() == root + "/A/a.htm";
        },
        [&] { SwapForALink(root + "/A", outside.path()); }, false, {"-R"});
    ReportRow("folder swapped for a link out of the tree between two of its files", 1,
              BytesLost(ReadFile(victim), {secret}));
    EXPECT_EQ(ReadFile(victim), secret)
        << "the file outside the tree is never written" << run.Describe();
    // The level goes on in the folder it listed, under its new name.
    EXPECT_EQ(ReadFile(root + "/A.moved/b.htm"), DefaultConversion(pages.b)) << run.Describe();
    struct stat st {};
    ASSERT_EQ(::lstat((root + "/A").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    EXPECT_TRUE(TemporaryFiles(outside.path()).empty());
    EXPECT_TRUE(TemporaryFiles(root).empty());
}

TEST(ChangeFaultTest, FolderOnTheWaySwappedForALinkBeforeALevelBelowIt) {
    SKIP_WITHOUT_TRACER();
    // root/A/B holds x.htm; when B's level first lists its folder, A is moved away and a link
    // to a folder outside the tree (with a B/x.htm of its own) takes its name.
    Pages pages;
    const std::string& root = pages.root;
    MakeDirs(root + "/A/B");
    const std::string x = SampleText(2000, 28);
    WriteFile(root + "/A/B/x.htm", x);
    TempDir outside;
    MakeDirs(outside / "B");
    const std::string victim = outside / "B/x.htm";
    const std::string secret = SampleText(2500, 29);
    WriteFile(victim, secret);
    const RunResult run = RunChanging(
        pages,
        [&](const Tracee& t) {
            return t.at_entry() && t.number() == SYS_openat && t.PathArg() == root + "/A/B";
        },
        [&] { SwapForALink(root + "/A", outside.path()); }, false, {"-R"});
    ReportRow("folder on the way swapped for a link out of the tree before a level below it", 1,
              BytesLost(ReadFile(victim), {secret}));
    EXPECT_EQ(ReadFile(victim), secret)
        << "the file outside the tree is never written" << run.Describe();
    EXPECT_TRUE(TemporaryFiles(outside.path()).empty());
    // The levels below the link find no folder of the tree: the not-found message.
    EXPECT_EQ(run.exit_code, 1) << run.Describe();
    EXPECT_NE(run.err.find("ne postoji"), std::string::npos) << run.Describe();
    EXPECT_EQ(ReadFile(root + "/A.moved/B/x.htm"), x);
    EXPECT_EQ(ReadFile(root + "/a.htm"), DefaultConversion(pages.a)) << "root's files go on";
    EXPECT_TRUE(TemporaryFiles(root).empty());
}

// A set-user-ID program of another user, outside the tree.
struct SetIdTool {
    TempDir outside;
    std::string path = outside / "tool";
    std::string text = "#!/bin/sh\r\necho tool\r\n";
    SetIdTool() {
        WriteFile(path, text, 0755);
        EXPECT_EQ(::chown(path.c_str(), 1234, 1234), 0);
        EXPECT_EQ(::chmod(path.c_str(), 04755), 0);
    }
    mode_t Mode() const {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_mode;
    }
};

// Runs the default conversion; once b.htm has been read, when its temporary file is created,
// swap() replaces it.
RunResult RunSwappingAfterTheRead(const Pages& pages, const std::function<void()>& swap,
                                  std::vector<std::string> args = {}) {
    bool read_done = false;
    const std::string temporary_prefix = pages.root + "/.b.htm.vlm-";
    return RunChanging(
        pages,
        [&](const Tracee& t) {
            if (ReadsFile(t, pages.B()))
                read_done = true;
            return read_done && t.at_entry() && t.number() == SYS_openat &&
                   t.PathArg().rfind(temporary_prefix, 0) == 0;
        },
        swap, false, std::move(args));
}

TEST(ChangeFaultTest, ReplacedByALinkToASetIdFileBeforeTheRewrite) {
    SKIP_WITHOUT_TRACER();
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to own files as another user";
    Pages pages;
    SetIdTool tool;
    const RunResult run = RunSwappingAfterTheRead(pages, [&] {
        ASSERT_EQ(::unlink(pages.B().c_str()), 0);
        ASSERT_EQ(::symlink(tool.path.c_str(), pages.B().c_str()), 0);
    });
    const std::string now = ReadFile(tool.path);
    ReportRow("file swapped for a link to a set-ID file between read and rewrite", 1,
              BytesLost(now, {tool.text}));
    // Text of the tree never becomes a set-ID program.
    if (now != tool.text) {
        EXPECT_EQ(tool.Mode() & (S_ISUID | S_ISGID), 0u)
            << "the page's text now runs as user 1234\n"
            << run.Describe();
    }
    KNOWN_FAULT_IF(now != tool.text,
                   "a page swapped for a symbolic link after it was read is rewritten through "
                   "the link: RewriteFile puts the page's text into the file the link names, "
                   "outside the tree (with that file's owner)");
}

TEST(ChangeFaultTest, ReplacedByAHardLinkToASetIdFileBeforeTheRewrite) {
    SKIP_WITHOUT_TRACER();
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to own files as another user";
    // b.htm named alone, and among its folder's files: either way the name is swapped after the
    // read, as its new bytes are written.
    for (const bool alone : {true, false}) {
        SCOPED_TRACE(alone ? "b.htm named alone" : "the whole folder");
        Pages pages;
        SetIdTool tool;
        const RunResult run = RunSwappingAfterTheRead(
            pages,
            [&] {
                ASSERT_EQ(::unlink(pages.B().c_str()), 0);
                ASSERT_EQ(::link(tool.path.c_str(), pages.B().c_str()), 0);
            },
            // The swap comes between the read and the temporary file of one thread.
            alone ? std::vector<std::string>{"b.htm", "--ahead", "0"}
                  : std::vector<std::string>{"--ahead", "0"});
        EXPECT_EQ(ReadFile(tool.path), tool.text) << "the tool is never written";
        EXPECT_NE(tool.Mode() & S_ISUID, 0u);
        // The name no longer stands for the file that was read: it is refused and left alone,
        // so the page's text never becomes a set-user-ID program.
        struct stat st {};
        ASSERT_EQ(::lstat(pages.B().c_str(), &st), 0);
        EXPECT_EQ(ReadFile(pages.B()), tool.text) << run.Describe();
        EXPECT_NE(run.err.find("promijenio drugi program pa nije prepisana: " + pages.B()),
                  std::string::npos)
            << run.Describe();
        if (!alone) {
            // The level goes on with the file after it.
            EXPECT_EQ(ReadFile(pages.dir.path() + "/c.htm"), DefaultConversion(pages.c))
                << run.Describe();
        }
        EXPECT_TRUE(TemporaryFiles(pages.dir.path()).empty());
        ReportRow(std::string("file swapped for a hard link to a set-ID file between read and "
                              "rewrite") +
                      (alone ? " (named alone)" : " (whole folder)"),
                  1, BytesLost(ReadFile(tool.path), {tool.text}));
    }
}

// A page that another program holds open for writing (an editor, a log writer) while vlm runs:
// it keeps its bytes and the writer's, with a message, and the level goes on with its next file.
TEST(ChangeFaultTest, APageHeldOpenForWritingByAnotherProgramIsLeftWithAMessage) {
    Pages pages;
    const std::string b = pages.root + "/b.htm";
    const int writer = ::open(b.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const RunResult run = RunVlm(In(pages.root));
    ASSERT_EQ(::write(writer, "kraj\r\n", 6), 6);
    ::close(writer);
    EXPECT_EQ(run.exit_code, 1) << run.Describe();
    EXPECT_NE(
        run.err.find("Datoteku drugi program drži otvorenu za pisanje pa nije prepisana: " + b),
        std::string::npos)
        << run.Describe();
    EXPECT_EQ(ReadFile(pages.root + "/a.htm"), DefaultConversion(pages.a));
    EXPECT_EQ(ReadFile(b), pages.b + "kraj\r\n") << "the writer's bytes are all there";
    EXPECT_EQ(ReadFile(pages.root + "/c.htm"), DefaultConversion(pages.c)) << run.Describe();
    EXPECT_TRUE(TemporaryFiles(pages.root).empty());
}

}  // namespace
}  // namespace faults
