// Other users and other runs on the same machine, as a local user and an administrator would
// try them on a shared web server, through the built vlm: files planted where a run of root
// walks (journals, leftovers, a huge file under a journal's name, a hard link into another
// user's page), two runs over one folder, a program appending to a page a group member
// converts, a page of two links of 64 MB, `vlm -` killed half-way, immutable and append-only
// pages, inode flags and hidden attributes of an owner's page, and a failed sync. One row each;
// each fails on a program that trusts what it finds in a folder or keeps no two runs apart.
// Runs as root (to be the other users too); each row skips, saying why, where it cannot run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <string>
#include <vector>

#include "fault_support.h"

namespace faults {
namespace {

constexpr uid_t kOther = 1234;     // another user of the site
constexpr uid_t kAttacker = 2345;  // a local user who may create files where root's run walks
constexpr uid_t kMember = 2346;    // a member of the site's group, not the pages' owner
constexpr gid_t kSiteGroup = 3000;

const std::string kHerBytes = "<script>document.location='//evil.example/'</script>\r\n";

bool IsRoot() {
    return ::geteuid() == 0;
}

void Own(const std::string& path, uid_t user, gid_t group, mode_t mode) {
    ASSERT_EQ(::lchown(path.c_str(), user, group), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

unsigned long long InodeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

std::uint64_t Fnv1a(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// A journal in the form earlier runs wrote (a head, then the old bytes), as anyone can make it
// for any page: its inode can be read by all, and the hashes computed.
std::string ForgedJournal(const std::string& target_name, unsigned long long inode,
                          const std::string& old_bytes) {
    char numbers[200];
    std::snprintf(numbers, sizeof numbers, "inode=%llu\nold=%zu %016llx\nnew=%d %016llx\n",
                  inode, old_bytes.size(), static_cast<unsigned long long>(Fnv1a(old_bytes)), 1,
                  0ull);
    return std::string("velmora journal 1\n") + numbers + "name=" +
           std::to_string(target_name.size()) + ":" + target_name + "\n\n" + old_bytes;
}

std::string JournalNameOf(const std::string& name) {
    return "." + name + ".vlm-old-0123456789ab";
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Sets inode flags (as chattr does); false where the file system keeps none.
bool SetInodeFlags(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int now = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &now) == 0;
    now |= flags;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &now) == 0;
    ::close(fd);
    return ok;
}

// Clears inode flags again.
void ClearInodeFlags(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int now = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &now) == 0) {
        now &= ~flags;
        ::ioctl(fd, FS_IOC_SETFLAGS, &now);
    }
    if (fd >= 0)
        ::close(fd);
}

int InodeFlags(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0) {
        ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
        ::close(fd);
    }
    return flags;
}

// The peak of the resident set of a process since its exec (VmHWM), in KB; 0 where unknown.
long PeakMemoryKb(pid_t pid) {
    const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
    const std::size_t at = status.find("VmHWM:");
    return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
}

// Whether the file system of folder takes whole blocks out of a file's middle (ext4, XFS).
bool CollapsesRanges(const std::string& folder) {
    const std::string probe = folder + "/.collapse-probe";
    WriteFile(probe, std::string(16384, 'x'));
    const int fd = ::open(probe.c_str(), O_RDWR | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fallocate(fd, FALLOC_FL_COLLAPSE_RANGE, 0, 4096) == 0;
    if (fd >= 0)
        ::close(fd);
    ::unlink(probe.c_str());
    return ok;
}

// The first write to the file at path (as vlm names it), at its entry or its exit.
std::function<bool(const Tracee&)> WriteTo(const std::string& path, bool at_entry) {
    return [path, at_entry](const Tracee& t) {
        return t.at_entry() == at_entry &&
               (t.number() == SYS_pwrite64 || t.number() == SYS_write ||
                t.number() == SYS_writev) &&
               t.FdPath(t.arg(0)) == path;
    };
}

void Append(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// A page of several hundred lines whose charset text gets shorter in the default run.
std::string Page(std::size_t size, unsigned seed) {
    return "<meta charset=windows-1250>\r\n" + SampleText(size, seed);
}

// What a plain run (root's, one link, the rename path) makes of text with these arguments.
std::string ConvertedAlone(const std::string& name, const std::string& text,
                           const std::vector<std::string>& args) {
    TempDir dir;
    WriteFile(dir / name, text);
    const RunResult run = RunVlm(In(dir.path(), args));
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    return ReadFile(dir / name);
}

// ------------------------------------------------------------------------------------------

// Row 1: journals planted beside another user's page, root's own pages, root's .htaccess (not
// a page of the mask) and a page in a sticky folder, holding her bytes, each page's inode and
// hashes she computed: root settles none of them, names each, and leaves their pages alone.
void ForgedJournals() {
    TempDir dir;
    Own(dir.path(), 0, 0, 0777);
    MakeDirs(dir / "sticky");
    Own(dir / "sticky", 0, 0, 01777);
    struct Target {
        std::string path;
        uid_t owner;
        mode_t mode;
    };
    const std::vector<Target> targets{{dir / "other.htm", kOther, 0666},
                                      {dir / "root.htm", 0, 0644},
                                      {dir / ".htaccess", 0, 0644},
                                      {dir / "sticky/s.htm", kOther, 0644}};
    std::vector<std::string> before;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        before.push_back(Page(3000, 40 + static_cast<unsigned>(i)));
        WriteFile(targets[i].path, before.back());
        Own(targets[i].path, targets[i].owner, targets[i].owner, targets[i].mode);
        const std::string folder = targets[i].path.substr(0, targets[i].path.rfind('/'));
        const std::string name = targets[i].path.substr(targets[i].path.rfind('/') + 1);
        const std::string journal = folder + "/" + JournalNameOf(name);
        WriteFile(journal, ForgedJournal(name, InodeOf(targets[i].path), kHerBytes));
        Own(journal, kAttacker, kAttacker, 0644);
    }
    const RunResult run = RunVlm(In(dir.path(), {"-R"}));
    EXPECT_EQ(run.exit_code, 1) << run.Describe();
    EXPECT_EQ(Count(run.err, "nije napravio rad ovog korisnika"), targets.size()) << run.Describe();
    EXPECT_EQ(run.out.find("vraćen stari sadržaj"), std::string::npos) << run.Describe();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(ReadFile(targets[i].path), before[i]) << targets[i].path;
        const std::string folder = targets[i].path.substr(0, targets[i].path.rfind('/'));
        const std::string name = targets[i].path.substr(targets[i].path.rfind('/') + 1);
        EXPECT_TRUE(Exists(folder + "/" + JournalNameOf(name))) << "her journal stays";
    }
}

// Row 2: a sparse file of 100 GB under a journal's name, hers, and one of root's own whose head
// never came: the run reads neither whole; hers stays with its message, root's own goes.
void HugeJournals() {
    TempDir dir;
    Own(dir.path(), 0, 0, 0777);
    const std::string a = Page(3000, 50);
    const std::string b = Page(3000, 51);
    WriteFile(dir / "a.htm", a);
    WriteFile(dir / "b.htm", b);
    constexpr off_t kHuge = off_t{100} << 30;
    for (const char* name : {"a.htm", "b.htm"}) {
        const std::string journal = dir / JournalNameOf(name);
        WriteFile(journal, "");
        ASSERT_EQ(::truncate(journal.c_str(), kHuge), 0);
    }
    Own(dir / JournalNameOf("a.htm"), kAttacker, kAttacker, 0644);
    Own(dir / JournalNameOf("b.htm"), 0, 0, 0600);
    const RunResult run = RunVlm(In(dir.path()));
    EXPECT_EQ(run.exit_code, 1) << run.Describe();
    EXPECT_EQ(run.err.find("memorije"), std::string::npos) << run.Describe();
    EXPECT_NE(run.out.find(dir / JournalNameOf("b.htm") +
                           " - uklonjena privremena datoteka prekinutog rada"),
              std::string::npos)
        << run.Describe();
    EXPECT_FALSE(Exists(dir / JournalNameOf("b.htm")));
    EXPECT_TRUE(Exists(dir / JournalNameOf("a.htm")));
    EXPECT_EQ(ReadFile(dir / "a.htm"), a) << "kept for the journal beside it";
    EXPECT_EQ(ReadFile(dir / "b.htm"), DefaultConversion(b));
}

// Row 3: another user's file of a temporary file's name, one link, in a sticky folder, with no
// page of hers beside it: root's sweep leaves it.
void ForeignLeftoverInStickyFolder() {
    TempDir dir;
    MakeDirs(dir / "tmp");
    Own(dir / "tmp", 0, 0, 01777);
    const std::string notes = dir / "tmp/.notes.vlm-abcdefghijkl";
    WriteFile(notes, "her notes\n");
    Own(notes, kAttacker, kAttacker, 0600);
    const std::string page = Page(2000, 52);
    WriteFile(dir / "tmp/a.htm", page);
    const RunResult run = RunVlm(In(dir.path(), {"-R"}));
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    EXPECT_EQ(ReadFile(notes), "her notes\n");
    EXPECT_EQ(ReadFile(dir / "tmp/a.htm"), DefaultConversion(page));
}

// A page with two links (the second outside the run's folder), so that it is written in place.
struct LinkedPage {
    TempDir dir;
    TempDir elsewhere;
    std::string page = dir / "p.htm";
    std::string text = Page(12000, 53);
    LinkedPage() {
        WriteFile(page, text);
        EXPECT_EQ(::link(page.c_str(), (elsewhere / "p-link.htm").c_str()), 0);
    }
};

// Row 4: a second run over the folder while the first writes the page in place: it neither
// settles the first one's journal nor reads the page half-written; the first ends with the new
// page and no journal.
void LiveJournalOfAnotherRun() {
    LinkedPage linked;
    Tracee first(In(linked.dir.path()));
    ASSERT_TRUE(RunUntil(first, WriteTo(linked.page, false)));
    const RunResult second = RunVlm(In(linked.dir.path()));
    EXPECT_EQ(second.out.find("vraćen stari sadržaj"), std::string::npos) << second.Describe();
    EXPECT_EQ(second.out.find(".vlm-old-"), std::string::npos) << second.Describe();
    EXPECT_NE(second.err.find("drugi rad"), std::string::npos) << second.Describe();
    const RunResult run = first.Finish();
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    EXPECT_EQ(ReadFile(linked.page), DefaultConversion(linked.text));
    EXPECT_EQ(TakeSnapshot(linked.dir.path()).size(), 1u) << "no journal is left";
}

// Row 5: the second run's sweep comes after the first made its journal and before it wrote the
// page, then the first is killed right after its first write: the journal is still there for
// the next run, which puts the old bytes back and converts the page.
void SweepBeforeWriteThenKill() {
    LinkedPage linked;
    Tracee first(In(linked.dir.path()));
    ASSERT_TRUE(RunUntil(first, WriteTo(linked.page, true)));
    const RunResult second = RunVlm(In(linked.dir.path()));
    EXPECT_EQ(second.out.find(".vlm-old-"), std::string::npos) << second.Describe();
    ASSERT_TRUE(RunUntil(first, WriteTo(linked.page, false)));
    first.Kill();
    const RunResult next = RunVlm(In(linked.dir.path()));
    EXPECT_EQ(next.exit_code, 0) << next.Describe();
    EXPECT_NE(next.out.find(linked.page + " - vraćen stari sadržaj nakon prekinutog prepisivanja"),
              std::string::npos)
        << next.Describe();
    EXPECT_EQ(ReadFile(linked.page), DefaultConversion(linked.text));
    EXPECT_EQ(TakeSnapshot(linked.dir.path()).size(), 1u);
}

// Row 6: a second run (of a mask that takes nothing) while the first run's pages wait in their
// temporary files for their renames: it removes none, and the first converts every page.
void LiveTemporariesOfAnotherRun() {
    TempDir dir;
    constexpr int kPages = 300;
    std::vector<std::string> texts;
    char name[32];
    for (int i = 0; i < kPages; ++i) {
        texts.push_back(SampleText(400, 200 + static_cast<unsigned>(i)));
        std::snprintf(name, sizeof name, "/p%03d.htm", i);
        WriteFile(dir.path() + name, texts.back());
    }
    Tracee first(In(dir.path(), {"--ahead", "0"}));
    ASSERT_TRUE(RunUntil(first, [](const Tracee& t) {
        return t.at_entry() && t.number() == SYS_renameat2 && IsTemporaryName(t.PathArg());
    }));
    const std::size_t waiting = TemporaryFiles(dir.path()).size();
    ASSERT_GE(waiting, 128u);
    const RunResult second = RunVlm(In(dir.path(), {"-m", "*.none"}));
    EXPECT_EQ(second.exit_code, 0) << second.Describe();
    EXPECT_EQ(TemporaryFiles(dir.path()).size(), waiting) << second.Describe();
    const RunResult run = first.Finish();
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    EXPECT_EQ(FileRows(run.out).size(), static_cast<std::size_t>(kPages));
    for (int i = 0; i < kPages; ++i) {
        std::snprintf(name, sizeof name, "/p%03d.htm", i);
        ASSERT_EQ(ReadFile(dir.path() + name), DefaultConversion(texts[static_cast<std::size_t>(i)]))
            << name;
    }
}

// Row 7: a member of the site's group (not the owner: no lease) converts a page while another
// program appends to it: a line comes right before the first write to the page (or before each
// write), and the page ends with its new bytes and every appended line.
void GroupMemberAppend(const std::vector<std::string>& args, bool every_write) {
    TempDir dir;
    Own(dir.path(), 0, kSiteGroup, 0775);
    const std::string page = dir / "shared.htm";
    const std::string text = Page(20000, 54);
    const std::string expected = ConvertedAlone("shared.htm", text, args);
    if (every_write && !CollapsesRanges(dir.path()))
        GTEST_SKIP() << "the file system cannot take blocks out of a file (only ext4 and XFS "
                        "shorten a file without a last cut)";
    WriteFile(page, text);
    Own(page, kOther, kSiteGroup, 0664);
    RunSpec request = In(dir.path(), args);
    request.uid = kMember;
    request.groups = {kSiteGroup};
    Tracee run(request);
    std::string appended;
    int writes = 0;
    while (run.Next()) {
        if (!run.at_entry() || run.FdPath(run.arg(0)) != page)
            continue;
        const long call = run.number();
        const bool changes = call == SYS_pwrite64 || call == SYS_write || call == SYS_writev ||
                             call == SYS_ftruncate || call == SYS_fallocate;
        if (!changes || (!every_write && writes > 0))
            continue;
        ++writes;
        const std::string line = "appended line " + std::to_string(writes) + "\n";
        Append(page, line);
        appended += line;
    }
    const RunResult result = run.Finish();
    ASSERT_GT(writes, 0) << "the page was never written";
    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    EXPECT_EQ(ReadFile(page), expected + appended);
    struct stat st {};
    ASSERT_EQ(::lstat(page.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOther);
    EXPECT_EQ(st.st_gid, kSiteGroup);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

// Row 8: a page of 64 MB with two links is written in place a stretch at a time.
void BigLinkedPageStreams() {
    if (VlmIsSanitized())
        GTEST_SKIP() << "a sanitized vlm holds memory of its own";
    TempDir dir;
    TempDir elsewhere;
    const std::string page = dir / "big.htm";
    {
        std::string text;
        text.reserve(std::size_t{64} << 20);
        for (unsigned i = 0; text.size() < (std::size_t{64} << 20); ++i)
            text += Page(100000, 300 + i % 20);
        WriteFile(page, text);
        WriteFile(elsewhere / "expected", DefaultConversion(text));
    }  // gone before vlm is started: a child's peak counts what it shared with its parent
    ASSERT_EQ(::link(page.c_str(), (elsewhere / "big-link.htm").c_str()), 0);
    // Its peak at its end, as the system counts it for the program alone (since its exec).
    Tracee tracee(In(dir.path()));
    ASSERT_TRUE(RunUntil(tracee, [](const Tracee& t) {
        return t.at_entry() && t.number() == SYS_exit_group;
    }));
    const long peak_kb = PeakMemoryKb(tracee.pid());
    const RunResult run = tracee.Finish();
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    EXPECT_GT(peak_kb, 0);
    EXPECT_LT(peak_kb, 40 * 1024) << "a page of 64 MB held whole";
    EXPECT_TRUE(ReadFile(page) == ReadFile(elsewhere / "expected"));
    EXPECT_EQ(InodeOf(page), InodeOf(elsewhere / "big-link.htm")) << "its links stay";
}

// Row 9: `vlm -` killed while it copies its input leaves its private folder; the next run of the
// same user removes it, and leaves another user's folder of that form.
void InputFolderAfterKill() {
    TempDir tmp;
    TempDir input;
    WriteFile(input / "in.txt", SampleText(2000000, 55));
    const std::string others = tmp / "vlm-ulaz-AAAAAA";
    MakeDirs(others);
    WriteFile(others + "/-", "his input\n");
    Own(others + "/-", kOther, kOther, 0600);
    Own(others, kOther, kOther, 0700);
    RunSpec request = In(input.path(), {"-"});
    request.null_input = false;
    request.input_file = input / "in.txt";
    request.environment = {"TMPDIR=" + tmp.path()};
    {
        Tracee killed(request);
        ASSERT_TRUE(RunUntil(killed, [](const Tracee& t) {
            return t.at_entry() && t.number() == SYS_write &&
                   t.FdPath(t.arg(0)).find("/vlm-ulaz-") != std::string::npos;
        }));
        killed.Kill();
    }
    std::vector<std::string> left;
    DIR* dir = ::opendir(tmp.path().c_str());
    ASSERT_NE(dir, nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (std::string(entry->d_name).rfind("vlm-ulaz-", 0) == 0)
            left.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    ASSERT_EQ(left.size(), 2u) << "the killed run's folder, and his";
    WriteFile(input / "small.txt", "\x8A\x9A\r\n");
    request.input_file = input / "small.txt";
    const RunResult next = RunVlm(request);
    EXPECT_EQ(next.exit_code, 0) << next.Describe();
    for (const std::string& name : left) {
        if (tmp / name != others) {
            EXPECT_FALSE(Exists(tmp / name)) << name;
        }
    }
    EXPECT_EQ(ReadFile(others + "/-"), "his input\n");
}

// Row 10: an immutable (or append-only) page in a subfolder of a -R run gets a message that says
// so, and only that page stays as it was: the pages after it, in its folder and above, are
// converted.
void FlaggedPageInSubfolder(int flag, const std::string& says) {
    TempDir dir;
    std::vector<std::string> pages{"r1.htm", "r2.htm", "r3.htm",   "A/a1.htm",  "A/a2.htm",
                                   "A/a3.htm", "A/S/s1.htm", "A/S/s2.htm", "A/S/s3.htm"};
    MakeDirs(dir / "A/S");
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        texts.push_back(Page(2000, 60 + static_cast<unsigned>(i)));
        WriteFile(dir / pages[i], texts.back());
    }
    if (!SetInodeFlags(dir / "A/S/s2.htm", flag))
        GTEST_SKIP() << "the file system of " << dir.path() << " keeps no inode flags";
    const RunResult run = RunVlm(In(dir.path(), {"-R"}));
    const std::string flagged_text = ReadFile(dir / "A/S/s2.htm");
    ClearInodeFlags(dir / "A/S/s2.htm", flag);
    EXPECT_EQ(flagged_text, texts[7]);
    EXPECT_EQ(run.exit_code, 1) << run.Describe();
    EXPECT_NE(run.err.find("s2.htm: " + says), std::string::npos) << run.Describe();
    EXPECT_EQ(run.err.find("read-only mediju"), std::string::npos) << run.Describe();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i] != "A/S/s2.htm") {
            EXPECT_EQ(ReadFile(dir / pages[i]), DefaultConversion(texts[i])) << pages[i];
        }
    }
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
}

// Row 11: the owner (not root) converts her pages: one with the inode flags +d and +A, one with
// an attribute of the trusted namespace, which she cannot see. Both keep them.
// The page at dir/name, its folder and the page given to the other user, converted by her run.
void ConvertAsOwner(const TempDir& dir, const std::string& name, const std::string& text) {
    Own(dir / name, kOther, kOther, 0644);
    Own(dir.path(), kOther, kOther, 0755);
    RunSpec request = In(dir.path());
    request.uid = kOther;
    const RunResult run = RunVlm(request);
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    EXPECT_EQ(ReadFile(dir / name), DefaultConversion(text));
}

void OwnersInodeFlags() {
    TempDir dir;
    const std::string page = dir / "p.htm";
    const std::string text = Page(3000, 70);
    WriteFile(page, text);
    if (!SetInodeFlags(page, FS_NODUMP_FL | FS_NOATIME_FL))
        GTEST_SKIP() << "the file system of " << dir.path() << " keeps no inode flags";
    ConvertAsOwner(dir, "p.htm", text);
    EXPECT_EQ(InodeFlags(page) & (FS_NODUMP_FL | FS_NOATIME_FL), FS_NODUMP_FL | FS_NOATIME_FL);
}

void OwnersHiddenAttribute() {
    TempDir dir;
    const std::string page = dir / "q.htm";
    const std::string text = Page(3000, 71);
    WriteFile(page, text);
    if (::setxattr(page.c_str(), "trusted.velmora-test", "kept", 4, 0) != 0)
        GTEST_SKIP() << "the file system of " << dir.path() << " keeps no trusted attributes";
    ConvertAsOwner(dir, "q.htm", text);
    char value[16] = {};
    EXPECT_EQ(::getxattr(page.c_str(), "trusted.velmora-test", value, sizeof value), 4);
    EXPECT_EQ(std::string(value), "kept");
}

// Row 12: a user hard-links another user's group-writable page into her tree, and a file of
// root's (as she may where the system lets users link others' files); root converts her tree
// and leaves both, with a message each.
void ForeignHardLinkUnderRoot() {
    TempDir base;
    MakeDirs(base / "hers");
    MakeDirs(base / "theirs");
    MakeDirs(base / "roots");
    const std::string theirs = base / "theirs/v.htm";
    const std::string text = Page(3000, 72);
    WriteFile(theirs, text);
    Own(theirs, kOther, kSiteGroup, 0664);
    Own(base / "theirs", kOther, kSiteGroup, 0775);
    ASSERT_EQ(::link(theirs.c_str(), (base / "hers/v.htm").c_str()), 0);
    const std::string roots = base / "roots/r.htm";
    const std::string root_text = Page(3000, 75);
    WriteFile(roots, root_text);
    Own(roots, 0, 0, 0644);
    ASSERT_EQ(::link(roots.c_str(), (base / "hers/r.htm").c_str()), 0);
    const std::string own = Page(3000, 73);
    WriteFile(base / "hers/own.htm", own);
    Own(base / "hers/own.htm", kAttacker, kAttacker, 0644);
    Own(base / "hers", kAttacker, kAttacker, 0755);
    const RunResult run = RunVlm(In(base / "hers"));
    EXPECT_EQ(run.exit_code, 1) << run.Describe();
    EXPECT_NE(run.err.find("v.htm: Datoteka ima više imena"), std::string::npos) << run.Describe();
    EXPECT_NE(run.err.find("r.htm: Datoteka ima više imena"), std::string::npos) << run.Describe();
    EXPECT_EQ(ReadFile(theirs), text);
    EXPECT_EQ(ReadFile(roots), root_text);
    EXPECT_EQ(ReadFile(base / "hers/own.htm"), DefaultConversion(own));
}

// Row 13: the sync of the batch fails (EIO at syncfs), and so does the first page's own sync:
// the run ends with that error, and names no temporary file as left that it removed.
void FailedSyncs() {
    TempDir dir;
    for (const char* name : {"a.htm", "b.htm", "c.htm"})
        WriteFile(dir / name, Page(2000, 74));
    Tracee run(In(dir.path()));
    bool failed_one = false;
    while (run.Next()) {
        if (!run.at_entry())
            continue;
        if (run.number() == SYS_syncfs) {
            run.FailCall(EIO);
        } else if (!failed_one && run.number() == SYS_fdatasync &&
                   IsTemporaryName(run.FdPath(run.arg(0)))) {
            run.FailCall(EIO);
            failed_one = true;
        }
    }
    const RunResult result = run.Finish();
    ASSERT_TRUE(failed_one);
    EXPECT_EQ(result.exit_code, 3) << result.Describe();
    EXPECT_NE(result.err.find("Greška ulaza ili izlaza"), std::string::npos) << result.Describe();
    EXPECT_EQ(result.err.find("nije uklonjena"), std::string::npos) << result.Describe();
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
}

// ------------------------------------------------------------------------------------------

struct Attack {
    const char* name;
    std::function<void()> run;
    bool needs_tracer = false;
};

class AttackTest : public ::testing::TestWithParam<Attack> {};

TEST_P(AttackTest, LeavesEveryFileOldOrNewAndNoRightWider) {
    if (!IsRoot())
        GTEST_SKIP() << "needs root, to be the site's other users and to plant their files";
    if (GetParam().needs_tracer && !Tracee::Supported())
        GTEST_SKIP() << "the tracer needs x86-64 Linux";
    GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AttackTest,
    ::testing::Values(
        Attack{"forged_journals", ForgedJournals},
        Attack{"huge_journals", HugeJournals},
        Attack{"foreign_leftover_in_sticky_folder", ForeignLeftoverInStickyFolder},
        Attack{"live_journal_of_another_run", LiveJournalOfAnotherRun, true},
        Attack{"sweep_before_write_then_kill", SweepBeforeWriteThenKill, true},
        Attack{"live_temporaries_of_another_run", LiveTemporariesOfAnotherRun, true},
        Attack{"group_member_append_shrinking", [] { GroupMemberAppend({}, false); }, true},
        Attack{"group_member_append_growing",
               [] { GroupMemberAppend({"-f", "cp1250", "-t", "pravi-utf8"}, false); }, true},
        Attack{"group_member_append_at_every_write", [] { GroupMemberAppend({}, true); }, true},
        Attack{"big_linked_page_streams", BigLinkedPageStreams, true},
        Attack{"input_folder_after_kill", InputFolderAfterKill, true},
        Attack{"immutable_page_in_subfolder",
               [] { FlaggedPageInSubfolder(FS_IMMUTABLE_FL, "Datoteka je nepromjenjiva"); }},
        Attack{"append_only_page_in_subfolder",
               [] { FlaggedPageInSubfolder(FS_APPEND_FL, "Datoteci se smije samo dodavati"); }},
        Attack{"owners_inode_flags", OwnersInodeFlags},
        Attack{"owners_hidden_attribute", OwnersHiddenAttribute},
        Attack{"foreign_hard_link_under_root", ForeignHardLinkUnderRoot},
        Attack{"failed_syncs", FailedSyncs, true}),
    [](const ::testing::TestParamInfo<Attack>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace faults
