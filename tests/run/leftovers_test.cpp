// The temporary files that a killed run left: each level removes those of its folder before its
// first file, with a row each, in every mode of the file set; a run that rewrites nothing
// removes nothing; what the folder keeps gets a message and the walk goes on.
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "run/walker_texts.h"
#include "run_fixture.h"
#include "support/ordinary_user.h"
#include "support/temp_tree.h"

namespace velmora::testing {
namespace {

using Rows = std::vector<std::string>;

// Names of the form a rewrite gives its temporary files.
const std::string kLeftA = ".a.htm.vlm-0123456789ab";
const std::string kLeftB = ".b.htm.vlm-vvvvvvvvvvvv";
const std::string kLeftX = ".x.htm.vlm-000000000000";

class LeftoverRunTest : public RunFixture {
  protected:
    // a.htm and x.htm in the root, b.htm and x.htm in sub; a leftover beside each page of the
    // root and one in sub, as a killed run leaves them.
    LeftoverRunTest() {
        for (const char* name : {"a.htm", "x.htm", "sub/b.htm", "sub/x.htm"})
            tree.Write(name, kPage1250);
        for (const std::string& name : {kLeftA, kLeftX, "sub/" + kLeftB})
            tree.Write(name, "half of a page");
    }

    std::string Removed(const std::string& relative) const {
        return run_texts::LeftoverRemovedRow(P(relative));
    }
    bool AnyLeft() const {
        return tree.Exists(kLeftA) || tree.Exists(kLeftX) || tree.Exists("sub/" + kLeftB);
    }
};

TEST_F(LeftoverRunTest, EachFolderLosesItsLeftoversBeforeItsFirstFileWithARowEach) {
    host.options.include_subfolders = true;
    const RunResult result = run.Run();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(result.level_ended_early);
    const Rows rows = host.FileRows();
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], Removed("sub/" + kLeftB));
    EXPECT_EQ(rows[0], P("sub/" + kLeftB) + " - uklonjena privremena datoteka prekinutog rada");
    EXPECT_EQ(Rows(rows.begin() + 1, rows.begin() + 3),
              (Rows{ByteRow("sub/b.htm"), ByteRow("sub/x.htm")}));
    // The root's in the folder's own order.
    EXPECT_EQ((std::set<std::string>{rows[3], rows[4]}),
              (std::set<std::string>{Removed(kLeftA), Removed(kLeftX)}));
    EXPECT_EQ(Rows(rows.begin() + 5, rows.end()), (Rows{ByteRow("a.htm"), ByteRow("x.htm")}));
    EXPECT_FALSE(AnyLeft());
    for (const char* name : {"a.htm", "x.htm", "sub/b.htm", "sub/x.htm"})
        EXPECT_EQ(tree.Read(name), kPageIso) << name;
    // The files counter and the totals count the pages alone.
    EXPECT_EQ(run.file_count(), 4);
    EXPECT_EQ(host.log[host.log.size() - 3],
              "UKUPNO: 4 datoteke = " + FormatByteCount(run.byte_count()) + " Byte");

    // The next run finds none: its rows are those of a run without leftovers.
    host.log.clear();
    host.options.include_subfolders = true;  // unchecked at the end of a run
    run.Run();
    EXPECT_EQ(host.FileRows(), (Rows{ByteRow("sub/b.htm"), ByteRow("sub/x.htm"), ByteRow("a.htm"),
                                     ByteRow("x.htm")}));
}

TEST_F(LeftoverRunTest, OneNameTakesEveryLeftoverOfEachFolder) {
    host.options.include_subfolders = true;
    host.selected = {"x.htm"};
    host.current_file_name = "x.htm";
    run.Run();
    const Rows rows = host.FileRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(Rows(rows.begin(), rows.begin() + 2),
              (Rows{Removed("sub/" + kLeftB), ByteRow("sub/x.htm")}));
    EXPECT_EQ((std::set<std::string>{rows[2], rows[3]}),
              (std::set<std::string>{Removed(kLeftA), Removed(kLeftX)}));
    EXPECT_EQ(rows[4], ByteRow("x.htm"));
    EXPECT_FALSE(AnyLeft());
    EXPECT_EQ(tree.Read("a.htm"), kPage1250) << "not among the names";
}

TEST_F(LeftoverRunTest, SeveralNamesTakeTheLeftoversOfTheirFolder) {
    host.selected = {"x.htm", "a.htm"};
    run.Run();
    const Rows rows = host.FileRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ((std::set<std::string>{rows[0], rows[1]}),
              (std::set<std::string>{Removed(kLeftA), Removed(kLeftX)}));
    EXPECT_EQ(Rows(rows.begin() + 2, rows.end()), (Rows{ByteRow("x.htm"), ByteRow("a.htm")}));
    EXPECT_TRUE(tree.Exists("sub/" + kLeftB)) << "a folder the run does not walk";
}

TEST_F(LeftoverRunTest, AFolderWithoutMatchingFilesLosesItsLeftoversToo) {
    tree.Write("empty/" + kLeftA, "half");
    host.options.include_subfolders = true;
    host.options.mask = "*.txt";
    run.Run();
    EXPECT_FALSE(tree.Exists("empty/" + kLeftA));
    EXPECT_FALSE(AnyLeft());
    EXPECT_EQ(run.file_count(), 0);
}

// With no box checked the pages are still rewritten (with the same bytes), so the run takes
// its leftovers as any other.
TEST_F(LeftoverRunTest, ARunWithEveryBoxUncheckedStillRewritesAndRemoves) {
    host.options.convert_letters = false;
    host.options.search_replace = false;
    run.Run();
    EXPECT_FALSE(tree.Exists(kLeftA));
    EXPECT_FALSE(tree.Exists(kLeftX));
    EXPECT_EQ(tree.Read("a.htm"), kPage1250);
}

TEST_F(LeftoverRunTest, ARunAskedToStopRemovesNothing) {
    host.options.include_subfolders = true;
    host.StopAtPause(1);  // the pause before sub's leftovers
    const RunResult result = run.Run();
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(host.FileRows().empty());
    EXPECT_TRUE(tree.Exists(kLeftA));
    EXPECT_TRUE(tree.Exists(kLeftX));
    EXPECT_TRUE(tree.Exists("sub/" + kLeftB));
    EXPECT_EQ(tree.Read("sub/b.htm"), kPage1250);
}

TEST_F(LeftoverRunTest, ARefusedPairOfTablesRemovesNothing) {
    CustomTables& custom = tables.custom;
    custom.name1 = "Prvi";
    custom.name2 = "Drugi";
    custom.count = 3;  // fewer than the ten letters of the old table
    custom.loaded = true;
    custom.table1 = {"", "\x8A", "\x9A", "\x8E"};
    custom.table2 = {"", "S", "s", "Z"};
    ChooseOld("Windows CP-1250");
    ChooseNew("Drugi");
    host.options.include_subfolders = true;
    host.options.search_replace = false;
    const RunResult result = run.Run();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(host.FileRows().empty());
    EXPECT_TRUE(tree.Exists(kLeftA));
    EXPECT_TRUE(tree.Exists(kLeftX));
    EXPECT_TRUE(tree.Exists("sub/" + kLeftB));
}

// The files prepared ahead are made in the folder only from its first file on: the level
// removes the leftovers alone, never a file of its own.
TEST_F(LeftoverRunTest, FilesPreparedAheadAreNeverTakenForLeftovers) {
    for (int i = 0; i < 12; ++i)
        tree.Write("sub/p" + std::to_string(i) + ".htm", kPage1250);
    host.options.include_subfolders = true;
    RunController two_ahead(host, tables, Ahead(2, true));
    host.controller = &two_ahead;
    two_ahead.Run();
    Rows removed;
    for (const std::string& row : host.FileRows()) {
        if (row.find(" - uklonjena ") != std::string::npos)
            removed.push_back(row);
    }
    std::sort(removed.begin(), removed.end());
    Rows expected{Removed(kLeftA), Removed(kLeftX), Removed("sub/" + kLeftB)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    EXPECT_EQ(host.FileRows().size(), expected.size() + 16);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_GT(two_ahead.stats().prepared_used, 0);
    EXPECT_EQ(two_ahead.stats().prepared_dropped, 0);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(tree.Read("sub/p" + std::to_string(i) + ".htm"), kPageIso) << i;
    EXPECT_EQ(TemporaryFilesUnder(tree.root()), Rows{});
}

TEST_F(LeftoverRunTest, ALeftoverTheFolderKeepsGetsAMessageAndTheWalkGoesOn) {
    tree.Write("closed/" + kLeftA, "half");
    ASSERT_EQ(::chmod(P("closed").c_str(), 0555), 0);
    host.options.include_subfolders = true;
    RunResult result;
    {
        const OrdinaryUser user({tree.root()});
        result = run.Run();
    }
    ASSERT_EQ(::chmod(P("closed").c_str(), 0755), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Privremena datoteka prekinutog rada nije uklonjena: " +
                                         P("closed/" + kLeftA) + " (Pristup nije dozvoljen)");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::kError);
    EXPECT_EQ(host.messages[0].title, "Orva. - vlm");
    EXPECT_TRUE(tree.Exists("closed/" + kLeftA));
    EXPECT_FALSE(result.level_ended_early);
    EXPECT_FALSE(AnyLeft());
    for (const char* name : {"a.htm", "x.htm", "sub/b.htm", "sub/x.htm"})
        EXPECT_EQ(tree.Read(name), kPageIso) << name;
}

}  // namespace
}  // namespace velmora::testing
