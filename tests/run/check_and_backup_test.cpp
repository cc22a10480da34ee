// A check run (nothing written, what would change counted), files whose bytes stay as they are
// (left untouched), and the backups of the old bytes (rename and in-place paths).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_fixture.h"

namespace velmora::testing {
namespace {

using Rows = std::vector<std::string>;

// What a test compares of a file to tell that it was left alone.
struct Stamp {
    ino_t inode = 0;
    long long modify_ns = 0;
    long long change_ns = 0;
    nlink_t links = 0;
    mode_t mode = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
            st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec, st.st_nlink,
            st.st_mode & 07777};
}

// A page already in ISO 8859-2 ending in CR LF: the default run gives it its own bytes again.
const std::string& kSettledPage = kPageIso;

// A check run over a real run's fixtures: a page to convert, a page already converted, a
// read-only page the user lets be changed, and a subfolder.
class CheckRunTest : public RunFixture {
  protected:
    CheckRunTest() {
        tree.Write("a.htm", kPage1250);
        tree.Write("b.htm", kSettledPage);
        tree.Write("c.htm", kPage1250);
        tree.SetReadOnly("c.htm", true);
        tree.Write("sub/d.htm", kPage1250);
        host.options.include_subfolders = true;
    }
    // The row of a page of the fixture: its new length is that of kPageIso.
    std::string Row(const std::string& file) const {
        return P(file) + " - " + std::to_string(kPageIso.size()) + " Byte";
    }
    const Rows files_{"a.htm", "b.htm", "c.htm", "sub/d.htm"};
};

TEST_F(CheckRunTest, WritesNothingAndShowsWhatTheRealRunWould) {
    std::vector<Stamp> before;
    for (const std::string& file : files_)
        before.push_back(StampOf(P(file)));
    const std::size_t entries = tree.EntryCount();

    host.options.dry_run = true;
    host.answers = {Answer::kYes};
    run.Run();
    // Š š Ž ž change (Č č are the same in both tables), and the charset declaration once.
    const std::string changes = " - provjera: slova 4, tekstova 1";
    EXPECT_EQ(host.FileRows(),
              (Rows{Row("sub/d.htm") + changes, Row("a.htm") + changes,
                    Row("b.htm") + " - provjera: slova 0, tekstova 0, bez promjene",
                    Row("c.htm") + changes}));
    ASSERT_GE(host.log.size(), 2u);
    EXPECT_EQ(host.log[host.log.size() - 2], "PROVJERA: ništa nije zapisano");
    EXPECT_EQ(host.questions.size(), 1u);  // the read-only question, as the real run asks it
    EXPECT_TRUE(host.messages.empty());
    for (std::size_t i = 0; i < files_.size(); ++i)
        EXPECT_EQ(StampOf(P(files_[i])), before[i]) << files_[i];  // its mode too
    EXPECT_EQ(tree.Read("a.htm"), kPage1250);
    EXPECT_EQ(tree.EntryCount(), entries);  // no temporary file, no backup, nothing

    // The real run after it: the same questions, rows (without the check's part) and counters.
    const ScriptedHost checked = host;
    host.log.clear();
    host.questions.clear();
    host.file_counts.clear();
    host.byte_counts.clear();
    host.files_words.clear();
    host.options.dry_run = false;
    host.options.include_subfolders = true;  // unchecked at the end of every run
    host.answers = {Answer::kYes};
    run.Run();
    Rows rows;
    for (std::string row : checked.FileRows())
        rows.push_back(row.substr(0, row.find(" - provjera: ")));
    EXPECT_EQ(host.FileRows(), rows);
    EXPECT_EQ(host.questions.size(), checked.questions.size());
    EXPECT_EQ(host.file_counts, checked.file_counts);
    EXPECT_EQ(host.byte_counts, checked.byte_counts);
    EXPECT_EQ(host.files_words, checked.files_words);
    EXPECT_EQ(tree.Read("a.htm"), kPageIso);
    EXPECT_EQ(tree.Read("c.htm"), kPageIso);
    EXPECT_EQ(host.log[host.log.size() - 2], kRule);  // no check row in a real run
}

TEST_F(CheckRunTest, LeavesALeftoverTemporaryFileAndPreparesNothingAhead) {
    const std::string leftover = ".a.htm.vlm-0123456789ab";
    tree.Write(leftover, "stari");
    RunController two_ahead(host, tables, Ahead(2, true));
    host.controller = &two_ahead;
    host.options.dry_run = true;
    host.answers = {Answer::kNo};
    two_ahead.Run();
    EXPECT_EQ(tree.Read(leftover), "stari");
    EXPECT_EQ(two_ahead.stats().prepared_used + two_ahead.stats().prepared_dropped, 0);
    for (const std::string& row : host.log)
        EXPECT_EQ(row.find("uklonjena"), std::string::npos) << row;
}

// The counts follow the plan: letters only, the search text only, and several occurrences.
struct CountCase {
    const char* name;
    std::string text;
    bool letters;
    bool search;
    const char* part;
};

class CheckRunCounts : public RunFixture, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CheckRunCounts, CountEveryReplacementOnce) {
    const CountCase& c = GetParam();
    tree.Write("p.htm", c.text);
    host.options.dry_run = true;
    host.options.convert_letters = c.letters;
    host.options.search_replace = c.search;
    if (!c.search) {
        host.options.search_text.clear();
        host.options.replace_text.clear();
    }
    run.Run();
    ASSERT_EQ(host.FileRows().size(), 1u);
    const std::string row = host.FileRows()[0];
    EXPECT_EQ(row.substr(row.find(" - provjera: ")), c.part);
    EXPECT_EQ(tree.Read("p.htm"), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Plans, CheckRunCounts,
    ::testing::Values(
        CountCase{"Both", kPage1250, true, true, " - provjera: slova 4, tekstova 1"},
        CountCase{"LettersOnly", kPage1250, true, false, " - provjera: slova 4, tekstova 0"},
        CountCase{"SearchOnly", kPage1250, false, true, " - provjera: slova 0, tekstova 1"},
        CountCase{"TwiceAndCaseBlind",
                  "charset=windows-1250 CHARSET=WINDOWS-1250 \x9A\x9A\x9A\r\n", true, true,
                  " - provjera: slova 3, tekstova 2"},
        CountCase{"OnlyTheLineEndChanges", "\xC8\xE8", true, true,
                  " - provjera: slova 0, tekstova 0"}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

// A file whose new bytes are its old ones keeps its inode, its times, its links and its mode;
// its row and the counters are those of a rewrite.
TEST_F(RunFixture, AFileThatWouldNotChangeIsLeftUntouched) {
    tree.Write("a.htm", kPage1250);
    tree.Write("b.htm", kSettledPage);
    tree.Write("c.htm", kSettledPage);
    ASSERT_EQ(::link(P("c.htm").c_str(), P("c-link.txt").c_str()), 0);  // two names
    tree.Write("d.htm", kSettledPage);
    tree.SetReadOnly("d.htm", true);
    tree.Write("e.htm", kPage1250);
    const Stamp b = StampOf(P("b.htm"));
    const Stamp c = StampOf(P("c.htm"));
    const Stamp d = StampOf(P("d.htm"));
    host.answers = {Answer::kYes};
    run.Run();
    EXPECT_EQ(host.FileRows(), (Rows{ByteRow("a.htm"), ByteRow("b.htm"), ByteRow("c.htm"),
                                     ByteRow("d.htm"), ByteRow("e.htm")}));
    EXPECT_EQ(host.questions.size(), 1u);  // asked as before
    EXPECT_EQ(StampOf(P("b.htm")), b);
    EXPECT_EQ(StampOf(P("c.htm")), c);
    EXPECT_EQ(StampOf(P("c.htm")).links, 2u);
    EXPECT_EQ(StampOf(P("d.htm")), d);  // still read-only: nothing widened
    EXPECT_EQ(tree.Mode("d.htm") & 0200, 0u);
    EXPECT_EQ(tree.Read("a.htm"), kPageIso);
    EXPECT_EQ(tree.Read("e.htm"), kPageIso);
    EXPECT_EQ(run.file_count(), 5);
    EXPECT_EQ(run.byte_count(), 5 * static_cast<long long>(kPageIso.size()));
    EXPECT_EQ(tree.EntryCount(), 6u);
}

TEST_F(RunFixture, AReadOnlyFileThatChangesGetsItsWritePermissionOnYesAsBefore) {
    tree.Write("a.htm", kPage1250);
    tree.SetReadOnly("a.htm", true);
    host.answers = {Answer::kYes};
    run.Run();
    EXPECT_EQ(tree.Read("a.htm"), kPageIso);
    EXPECT_NE(tree.Mode("a.htm") & 0200, 0u);
    EXPECT_EQ(host.FileRows(), Rows{ByteRow("a.htm")});
}

// Backups: the old bytes beside each rewritten file, on both paths and in several folders, and
// putting them back gives the old bytes exactly.
class BackupTest : public RunFixture {
  protected:
    BackupTest() { host.options.backup_suffix = ".bak"; }
    // The backup renamed over the page, as a user restores it.
    void Restore(const std::string& file) {
        ASSERT_EQ(::rename(P(file + ".bak").c_str(), P(file).c_str()), 0) << file;
    }
};

TEST_F(BackupTest, TheRenameKeepsTheOldFileItselfAsTheBackup) {
    const std::string other = std::string(kPage1250) + "\x8E\x9E drugo\r\n";
    for (const char* file : {"a.htm", "sub/b.htm", "sub/deeper/c.htm"})
        tree.Write(file, kPage1250);
    tree.Write("sub/o.htm", other);
    ::chmod(P("sub/o.htm").c_str(), 0640);
    const Stamp old = StampOf(P("sub/o.htm"));
    host.options.include_subfolders = true;
    run.Run();
    EXPECT_TRUE(host.messages.empty());
    // The old inode, its mode and its times: no copy was made.
    const Stamp backup = StampOf(P("sub/o.htm.bak"));
    EXPECT_EQ(backup.inode, old.inode);
    EXPECT_EQ(backup.modify_ns, old.modify_ns);
    EXPECT_EQ(backup.mode, 0640u);
    EXPECT_EQ(backup.links, 1u);
    for (const char* file : {"a.htm", "sub/b.htm", "sub/deeper/c.htm"}) {
        EXPECT_EQ(tree.Read(file), kPageIso) << file;
        Restore(file);
        EXPECT_EQ(tree.Read(file), kPage1250) << file;
    }
    Restore("sub/o.htm");
    EXPECT_EQ(tree.Read("sub/o.htm"), other);
    EXPECT_EQ(tree.EntryCount(), 6u);  // two folders and four pages: nothing else left
}

TEST_F(BackupTest, AWriteInPlaceCopiesTheOldBytesFirst) {
    tree.Write("a.htm", kPage1250);
    ASSERT_EQ(::link(P("a.htm").c_str(), P("a-link.txt").c_str()), 0);
    const Stamp old = StampOf(P("a.htm"));
    run.Run();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(StampOf(P("a.htm")).inode, old.inode);  // written in place, both names new
    EXPECT_EQ(tree.Read("a-link.txt"), kPageIso);
    EXPECT_EQ(tree.Mode("a.htm.bak"), tree.Mode("a.htm"));
    EXPECT_EQ(StampOf(P("a.htm.bak")).links, 1u);
    Restore("a.htm");
    EXPECT_EQ(tree.Read("a.htm"), kPage1250);
}

TEST_F(BackupTest, AnEarlierBackupIsReplacedAndALinkThereIsNeverFollowed) {
    tree.Write("a.htm", kPage1250);
    tree.Write("a.htm.bak", "stara kopija");
    tree.Write("b.htm", kPage1250);
    tree.Write("target.txt", "ne dirati");
    std::filesystem::create_symlink(P("target.txt"), P("b.htm.bak"));
    tree.Write("c.htm", kPage1250);
    ASSERT_EQ(::link(P("c.htm").c_str(), P("c-link.txt").c_str()), 0);
    std::filesystem::create_symlink(P("target.txt"), P("c.htm.bak"));
    run.Run();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(tree.Read("a.htm.bak"), kPage1250);
    EXPECT_FALSE(std::filesystem::is_symlink(P("b.htm.bak")));
    EXPECT_EQ(tree.Read("b.htm.bak"), kPage1250);
    EXPECT_FALSE(std::filesystem::is_symlink(P("c.htm.bak")));
    EXPECT_EQ(tree.Read("c.htm.bak"), kPage1250);
    EXPECT_EQ(tree.Read("target.txt"), "ne dirati");
}

TEST_F(BackupTest, AFolderUnderTheBackupsNameKeepsTheFileAsItWas) {
    tree.Write("a.htm", kPage1250);
    tree.MakeFolder("a.htm.bak");
    tree.Write("b.htm", kPage1250);
    run.Run();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find("Sigurnosna kopija " + P("a.htm.bak")),
              std::string::npos)
        << host.messages[0].text;
    EXPECT_EQ(tree.Read("a.htm"), kPage1250);
    EXPECT_EQ(tree.Read("b.htm"), kPageIso);
    EXPECT_EQ(tree.Read("b.htm.bak"), kPage1250);
    EXPECT_EQ(host.FileRows(), Rows{ByteRow("b.htm")});
}

TEST_F(BackupTest, AFileThatStaysAsItIsGetsNoBackup) {
    tree.Write("a.htm", kSettledPage);
    run.Run();
    EXPECT_FALSE(tree.Exists("a.htm.bak"));
    EXPECT_EQ(host.FileRows(), Rows{ByteRow("a.htm")});
}

TEST_F(BackupTest, AMaskThatTakesTheBackupsForPagesStartsNoRun) {
    tree.Write("a.htm", kPage1250);
    for (const char* mask : {"*.*", "*", "*.htm;*.bak", "*.htm*"}) {
        host.messages.clear();
        host.options.mask = mask;
        const RunResult result = run.Run();
        EXPECT_FALSE(result.completed) << mask;
        ASSERT_EQ(host.messages.size(), 1u) << mask;
        EXPECT_EQ(host.messages[0].text.rfind(std::string("Maska ") + mask + " obuhvaća", 0), 0u)
            << host.messages[0].text;
        EXPECT_EQ(tree.Read("a.htm"), kPage1250) << mask;
    }
    host.messages.clear();
    host.options.mask = "*.htm;*.html";
    EXPECT_TRUE(run.Run().completed);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(tree.Read("a.htm.bak"), kPage1250);
}

}  // namespace
}  // namespace velmora::testing
