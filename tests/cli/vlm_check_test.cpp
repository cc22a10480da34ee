// vlm -n (a check run) and vlm --backup over a tree of pages, as a user runs them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "expected_rows.h"
#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli_test {
namespace {

using velmora::testing::RunVlm;
using velmora::testing::TempTree;
using velmora::testing::VlmOutput;

// Š š Ž ž and the charset declaration, which the default job changes; then a settled page.
const std::string kOld = "<meta charset=windows-1250>\r\n\x8A\x9A\x8E\x9E\r\n";
const std::string kNew = "<meta charset=ISO-8859-2>\r\n\xA9\xB9\xAE\xBE\r\n";

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class VlmCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        tree_.Write("a.htm", kOld);
        tree_.Write("B/b.htm", kOld);
        tree_.Write("n.htm", kNew);
    }
    std::string Row(const std::string& file) const {
        return tree_.Path(file) + " - " + std::to_string(kNew.size()) + " Byte";
    }
    TempTree tree_;
};

TEST_F(VlmCheck, ACheckRunPrintsTheRunWithWhatWouldChangeAndWritesNothing) {
    const ino_t inode = InodeOf(tree_.Path("a.htm"));
    const VlmOutput result = RunVlm({"-n", "-R", "--no-table-check"}, tree_.root());
    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    std::vector<std::string> rows = RunRows(
        kDefaultHeader,
        {Row("B/b.htm") + " - provjera: slova 4, tekstova 1",
         Row("a.htm") + " - provjera: slova 4, tekstova 1",
         Row("n.htm") + " - provjera: slova 0, tekstova 0, bez promjene"},
        "UKUPNO: 3 datoteke =   " + std::to_string(3 * kNew.size()) + " Byte");
    rows.insert(rows.end() - 1, "PROVJERA: ništa nije zapisano");
    EXPECT_EQ(result.Rows(), rows);
    EXPECT_EQ(tree_.Read("a.htm"), kOld);
    EXPECT_EQ(tree_.Read("B/b.htm"), kOld);
    EXPECT_EQ(InodeOf(tree_.Path("a.htm")), inode);
    EXPECT_EQ(tree_.EntryCount(), 4u);
}

// By default a second run of a job over pages it has already converted leaves each page that
// converting again would harm: real UTF-8 in a job into "Pravi UTF-8" (it would be decoded a
// second time), Windows-1250 in a job from DOS 852 (its ć, E6, is DOS 852's Š). The page keeps
// its bytes and inode, its row says why, and a row after the files counts such pages. The check
// run shows the same.
TEST(VlmSecondRun, LeavesEachPageThatConvertingAgainWouldHarm) {
    struct Case {
        const char* name;
        std::vector<std::string> job;
        std::string page;
        std::string row;  // how the second run's row of the page starts, after its path
    };
    const Case cases[] = {
        {"into real UTF-8",
         {"-f", "cp1250", "-t", "pravi"},
         "<meta charset=windows-1250>\r\nKu\xE6" "a i \x9A" "e\xE6" "er, \x84" "da\x93.\r\n",
         " - nije promijenjena, već je u pravom UTF-8: UTF-8 ("},
        {"from DOS 852",
         {"-f", "cp852", "-t", "cp1250"},
         "Ku\x86" "a i \xE7" "e\x86" "er, \xA6" "aba i \xAC" "a\xE7" "a.\r\n",
         " - nije promijenjena, slova nisu u tablici MS DOS CP-852: Windows CP-1250 ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        tree.Write("a.htm", c.page);
        std::vector<std::string> args = c.job;
        const VlmOutput first = RunVlm(args, tree.root());
        ASSERT_EQ(first.exit_code, 0) << first.Describe();
        const std::string converted = tree.Read("a.htm");
        ASSERT_NE(converted, c.page);
        const ino_t inode = InodeOf(tree.Path("a.htm"));
        for (const bool check_run : {true, false}) {
            SCOPED_TRACE(check_run ? "check run" : "run");
            std::vector<std::string> again = c.job;
            if (check_run)
                again.push_back("-n");
            const VlmOutput result = RunVlm(again, tree.root());
            EXPECT_EQ(result.exit_code, 0) << result.Describe();
            const std::string row = tree.Path("a.htm") + c.row;
            EXPECT_NE(result.out.find("\n" + row), std::string::npos) << result.out;
            EXPECT_NE(result.out.find(
                          "\nNije promijenjeno datoteka čija slova nisu u staroj tablici: 1\n"),
                      std::string::npos)
                << result.out;
            EXPECT_NE(result.out.find("\nUKUPNO: 0 datoteka = 0 Byte\n"), std::string::npos)
                << result.out;
            EXPECT_EQ(tree.Read("a.htm"), converted);
            EXPECT_EQ(InodeOf(tree.Path("a.htm")), inode);
        }
    }
}

// A second run whose conversion would change nothing the old table does not own converts the
// page as any other: Windows-1250 to ISO 8859-2 moves only Š š Ž ž, and a page in ISO 8859-2
// holds none of Windows-1250's; its bytes stay as they are.
TEST_F(VlmCheck, APageAConversionCannotHarmIsConverted) {
    const ino_t inode = InodeOf(tree_.Path("n.htm"));
    const VlmOutput result = RunVlm({"-R"}, tree_.root());
    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    EXPECT_EQ(result.Rows(),
              RunRows(kDefaultHeader, {Row("B/b.htm"), Row("a.htm"), Row("n.htm")},
                      "UKUPNO: 3 datoteke =   " + std::to_string(3 * kNew.size()) + " Byte"));
    EXPECT_EQ(tree_.Read("n.htm"), kNew);
    EXPECT_EQ(InodeOf(tree_.Path("n.htm")), inode);
    EXPECT_EQ(tree_.Read("a.htm"), kNew);
}

// The check reads a long page whole where its start tells nothing: real UTF-8 after a long
// stretch of plain text still keeps the page from a conversion that would change bytes of its
// sequences (9E, Windows-1250's ž, ends the "„"), while a page whose start is surely in the old
// table is converted.
TEST(VlmTableCheck, ALongPageIsReadWholeWhereItsStartTellsNothing) {
    TempTree tree;
    const std::string plain(6000, 'x');
    const std::string later = plain + "\r\n\xE2\x80\x9E\xC5\xA0uma\xE2\x80\x9C i \xC5\xBE" "aba\r\n";
    tree.Write("later.htm", later);
    tree.Write("early.htm", "\x8Ata \x9A" "ara \x8E" "uta \x9E" "aba\r\n" + plain + "\r\n");
    const VlmOutput result = RunVlm({}, tree.root());
    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    EXPECT_EQ(tree.Read("later.htm"), later);
    EXPECT_EQ(tree.Read("early.htm"), "\xA9ta \xB9" "ara \xAE" "uta \xBE" "aba\r\n" + plain + "\r\n");
    const std::string out = result.out;
    EXPECT_NE(out.find(tree.Path("later.htm") + " - nije promijenjena"), std::string::npos) << out;
}

TEST_F(VlmCheck, BackupsRestoreTheOldBytesInEveryFolder) {
    const VlmOutput result = RunVlm({"-R", "--backup=.stari", "--no-table-check"}, tree_.root());
    EXPECT_EQ(result.exit_code, 0) << result.Describe();
    // The rows are those of a run without backups.
    EXPECT_EQ(result.Rows(),
              RunRows(kDefaultHeader, {Row("B/b.htm"), Row("a.htm"), Row("n.htm")},
                      "UKUPNO: 3 datoteke =   " + std::to_string(3 * kNew.size()) + " Byte"));
    for (const char* file : {"a.htm", "B/b.htm"}) {
        EXPECT_EQ(tree_.Read(file), kNew) << file;
        ASSERT_EQ(std::rename(tree_.Path(std::string(file) + ".stari").c_str(),
                              tree_.Path(file).c_str()),
                  0);
        EXPECT_EQ(tree_.Read(file), kOld) << file;
    }
    EXPECT_FALSE(tree_.Exists("n.htm.stari"));  // its bytes stayed as they were
}

TEST_F(VlmCheck, AMaskThatTakesTheBackupsIsRefusedBeforeAnyFile) {
    const VlmOutput result = RunVlm({"--backup", "-m", "*.*"}, tree_.root());
    EXPECT_EQ(result.exit_code, 1) << result.Describe();
    EXPECT_NE(result.err.find("Maska *.* obuhvaća i sigurnosne kopije (npr. a.a.bak)"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(tree_.Read("a.htm"), kOld);
    EXPECT_EQ(tree_.EntryCount(), 4u);
}

}  // namespace
}  // namespace velmora::cli_test
