// The folder walk: order, file-set modes, read-only question, errors of a level, stops,
// options read at their moments, the plan check, and the counters.
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/platform_error.h"
#include "run/listing.h"
#include "run_fixture.h"
#include "support/deep_tree.h"
#include "support/ordinary_user.h"

namespace velmora::testing {
namespace {

using Rows = std::vector<std::string>;

// Lines of 98 characters, each followed by CR LF, so that the text is cut into pieces.
std::string LongText(std::size_t lines, char fill = 'a') {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i)
        text += std::string(98, fill) + "\r\n";
    return text;
}

TEST_F(RunFixture, SubfoldersFromLastToFirstBeforeTheFolderItself) {
    for (const char* name :
         {"a.htm", "B/b.htm", "B/B1/b1.htm", "B/B2/b2.htm", "C/c.htm", "C/C1/c1.htm"}) {
        tree.Write(name, kPage1250);
    }
    host.options.include_subfolders = true;
    run.Run();
    EXPECT_EQ(host.FileRows(),
              (Rows{ByteRow("C/C1/c1.htm"), ByteRow("C/c.htm"), ByteRow("B/B2/b2.htm"),
                    ByteRow("B/B1/b1.htm"), ByteRow("B/b.htm"), ByteRow("a.htm")}));
    // Every subfolder is opened before its level, and every level opens its folder before
    // listing its subfolders and again before its files.
    EXPECT_EQ(host.opened, (Rows{P(""), P("C"), P("C"), P("C/C1"), P("C/C1"), P("C/C1"), P("C"),
                                 P("B"), P("B"), P("B/B2"), P("B/B2"), P("B/B2"), P("B/B1"),
                                 P("B/B1"), P("B/B1"), P("B"), P("")}));
    for (const char* name : {"a.htm", "B/b.htm", "B/B1/b1.htm", "C/C1/c1.htm"})
        EXPECT_EQ(tree.Read(name), kPageIso) << name;
}

// 30 levels of folders named with 200 bytes each: the deepest paths are over 6000 bytes long,
// more than one call of the system takes. Every level is listed and reached through the folders
// above it, in the order of a shallow tree.
TEST_F(RunFixture, ATreeDeeperThanTheLongestPathIsWalkedWhole) {
    DeepTree deep(tree.root(), 30, 200);
    ASSERT_GT(deep.Path(deep.levels() - 1).size(), std::size_t{PATH_MAX});
    for (int level = 0; level < deep.levels(); ++level)
        deep.Write(level, "p.htm", kPage1250);
    host.options.include_subfolders = true;
    const RunResult result = run.Run();

    Rows rows;
    for (int level = deep.levels() - 1; level >= 0; --level)
        rows.push_back(deep.Path(level) + "/p.htm - " + std::to_string(kPageIso.size()) + " Byte");
    EXPECT_EQ(host.FileRows(), rows);
    for (int level = 0; level < deep.levels(); ++level)
        EXPECT_EQ(deep.Read(level, "p.htm"), kPageIso) << level;
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(result.level_ended_early);
    EXPECT_FALSE(host.program_ended);
}

TEST_F(RunFixture, AFolderWithoutMatchingFilesStillHasItsSubfoldersWalked) {
    tree.Write("notes.txt", "x");
    tree.Write("sub/a.htm", kPage1250);
    host.options.include_subfolders = true;
    run.Run();
    EXPECT_EQ(host.FileRows(), Rows{ByteRow("sub/a.htm")});
    EXPECT_EQ(tree.Read("notes.txt"), "x");
}

TEST_F(RunFixture, WithoutSubdirectoriesTheStartingFolderAlone) {
    tree.Write("a.htm", kPage1250);
    tree.Write("sub/a.htm", kPage1250);
    run.Run();
    EXPECT_EQ(host.FileRows(), Rows{ByteRow("a.htm")});
    EXPECT_EQ(host.CallCount("ListSubfolders"), 0);
    EXPECT_EQ(tree.Read("sub/a.htm"), kPage1250);
}

// The options are read at the start of the level, once for the plan and entry 0, and once
// for every piece; the file set is listed once.
TEST_F(RunFixture, OneLevelCallsItsOperationsInOrder) {
    tree.Write("a.htm", "x");
    tree.Write("b.htm", "y");
    run.ProcessFolder(tree.root());
    Rows calls;
    for (const std::string& call : host.calls) {
        if (call.rfind("ShowByteCount", 0) != 0)
            calls.push_back(call);
    }
    // The rows come once the folder's rewrites are on the disk and in place: at its end here.
    EXPECT_EQ(calls, (Rows{"ReadRunOptions", "OpenFolder " + P(""), "ListFiles", "ReadRunOptions",
                           "PumpEvents", "ShowCurrentFile " + P("a.htm"), "ShowFileCount 1",
                           "ReadRunOptions", "PumpEvents", "ShowCurrentFile " + P("b.htm"),
                           "ShowFileCount 2", "ReadRunOptions", "AppendLog " + P("a.htm") + " - 3 Byte",
                           "AppendLog " + P("b.htm") + " - 3 Byte"}));
    // Entry 0 of both working tables holds the texts of the level.
    EXPECT_EQ(tables.from_table[0], "charset=windows-1250");
    EXPECT_EQ(tables.to_table[0], "charset=ISO-8859-2");
}

TEST_F(RunFixture, EveryPieceReadsTheOptions) {
    tree.Write("big.htm", LongText(400));  // 40000 characters: three pieces
    run.ProcessFolder(tree.root());
    EXPECT_EQ(host.option_reads, 2 + 3);
    EXPECT_EQ(tree.Read("big.htm"), LongText(400));
}

class OneFileTest : public RunFixture {
  protected:
    OneFileTest() {
        tree.Write("x.htm", kPage1250);
        tree.Write("y.htm", kPage1250);
        tree.Write("B/x.htm", kPage1250);
        tree.Write("B/y.htm", kPage1250);
        tree.Write("C/y.htm", kPage1250);
        tree.Write("outside.htm", kPage1250);
        tree.MakeFolder("D");
        std::filesystem::create_symlink(P("outside.htm"), P("D/x.htm"));
        host.selected = {"x.htm"};
        host.current_file_name = "x.htm";
    }
};

TEST_F(OneFileTest, EveryFolderProcessesTheSelectedName) {
    host.options.include_subfolders = true;
    const RunResult result = run.Run();
    EXPECT_TRUE(host.questions.empty());
    // D's x.htm is a symbolic link: the walk never follows it out of its folder.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, "Datoteka " + P("D/x.htm") + " ne postoji");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::kNone);
    EXPECT_EQ(host.messages[0].title, "Orva. Velmora");
    EXPECT_EQ(host.messages[1].text, "Datoteka " + P("C/x.htm") + " ne postoji");
    EXPECT_EQ(host.FileRows(), (Rows{ByteRow("B/x.htm"), ByteRow("x.htm")}));
    EXPECT_EQ(tree.Read("outside.htm"), kPage1250);
    EXPECT_TRUE(std::filesystem::is_symlink(P("D/x.htm")));
    EXPECT_EQ(tree.Read("B/y.htm"), kPage1250);
    EXPECT_EQ(tree.Read("y.htm"), kPage1250);
    EXPECT_EQ(host.mask_texts, (Rows{"x.htm", "x.htm", "x.htm", "x.htm"}));
    EXPECT_EQ(host.options.mask, "x.htm");
    EXPECT_EQ(host.CallCount("ListFiles"), 0);
    EXPECT_TRUE(result.level_ended_early);
    EXPECT_EQ(host.file_counts.back(), "4");
}

TEST_F(OneFileTest, TheNameStaysWhateverTheFileListShowsLater) {
    host.options.include_subfolders = true;
    host.at_pause[1] = [&] { host.current_file_name = "y.htm"; };
    run.Run();
    EXPECT_EQ(host.FileRows(), (Rows{ByteRow("B/x.htm"), ByteRow("x.htm")}));
    EXPECT_EQ(tree.Read("y.htm"), kPage1250);
}

TEST_F(OneFileTest, WithoutSubdirectoriesOnlyTheStartingFolder) {
    run.Run();
    EXPECT_EQ(host.FileRows(), Rows{ByteRow("x.htm")});
    EXPECT_EQ(tree.Read("B/x.htm"), kPage1250);
    EXPECT_EQ(host.options.mask, "x.htm");
}

TEST_F(RunFixture, SeveralFilesMissingInASubfolderEndOnlyThatLevel) {
    for (const char* name : {"a.htm", "b.htm", "c.htm", "B/a.htm", "B/c.htm", "C/a.htm", "C/b.htm",
                             "C/c.htm", "C/d.htm"}) {
        tree.Write(name, kPage1250);
    }
    host.selected = {"a.htm", "b.htm", "c.htm"};
    host.options.include_subfolders = true;
    host.answers = {Answer::kNo};
    const RunResult result = run.Run();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Datoteka " + P("B/b.htm") + " ne postoji");
    EXPECT_EQ(host.FileRows(),
              (Rows{ByteRow("C/a.htm"), ByteRow("C/b.htm"), ByteRow("C/c.htm"), ByteRow("B/a.htm"),
                    ByteRow("a.htm"), ByteRow("b.htm"), ByteRow("c.htm")}));
    EXPECT_EQ(tree.Read("B/c.htm"), kPage1250);
    EXPECT_EQ(tree.Read("C/d.htm"), kPage1250);
    EXPECT_TRUE(result.level_ended_early);
    EXPECT_EQ(host.file_counts.back(), "8");  // the missing name is counted too
}

TEST_F(RunFixture, ASocketOrAPipeUnderAGivenNameIsSkippedWithItsMessage) {
    tree.Write("a.htm", kPage1250);
    tree.Write("d.htm", kPage1250);
    ASSERT_EQ(::mkfifo(P("pipe.htm").c_str(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = P("socket.htm");
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    host.selected = {"a.htm", "pipe.htm", "socket.htm", "d.htm"};
    const RunResult result = run.Run();
    ::close(sock);

    ASSERT_EQ(host.messages.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(host.messages[i].text,
                  "Nije obična datoteka (utičnica, cijev ili uređaj) pa je preskočena: " +
                      P(i == 0 ? "pipe.htm" : "socket.htm"));
        EXPECT_EQ(host.messages[i].icon, MessageIcon::kError);
    }
    // The level goes on past them: the file after them is converted as well.
    EXPECT_EQ(host.FileRows(), (Rows{ByteRow("a.htm"), ByteRow("d.htm")}));
    EXPECT_EQ(tree.Read("a.htm"), kPageIso);
    EXPECT_EQ(tree.Read("d.htm"), kPageIso);
    EXPECT_TRUE(result.level_ended_early);
    EXPECT_FALSE(host.program_ended);
    EXPECT_EQ(host.file_counts.back(), "4");
}

const std::string kReadOnlyQuestionEnd =
    " je zasticena (read-only)!\r\n\r\nZelite li  SKINUTI ZASTITU  s datoteke?";

// Names with a control byte or a byte outside valid UTF-8: the file rows, the read-only row and
// question and the current file all show the path with those bytes as \xHH; the files are
// reached by their own bytes and converted as any other.
TEST_F(RunFixture, NamesWithControlBytesOrBytesOutsideUtf8AreShownEscaped) {
    tree.Write("a\nb.htm", kPage1250);
    tree.Write("c\xFF.htm", kPage1250);
    tree.Write("r\x7F.htm", kPage1250);
    ::chmod(P("r\x7F.htm").c_str(), 0444);
    host.answers = {Answer::kNo};
    run.ProcessFolder(tree.root());

    const std::string size = std::to_string(kPageIso.size());
    EXPECT_EQ(host.log,
              (Rows{P("a\\x0Ab.htm") + " - " + size + " Byte",
                    P("c\\xFF.htm") + " - " + size + " Byte", P("r\\x7F.htm") + " - (Read-only)"}));
    EXPECT_EQ(host.shown_files, (Rows{P("a\\x0Ab.htm"), P("c\\xFF.htm"), P("r\\x7F.htm")}));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].text, "Datoteka \r\n\r\n" + P("r\\x7F.htm") + kReadOnlyQuestionEnd);
    EXPECT_EQ(tree.Read("a\nb.htm"), kPageIso);
    EXPECT_EQ(tree.Read("c\xFF.htm"), kPageIso);
    EXPECT_EQ(tree.Read("r\x7F.htm"), kPage1250);
}

// What each answer to the read-only question about B/b1.htm leaves: B/b2.htm comes after it in
// the same level, C/c.htm and a.htm in the levels around it.
struct ReadOnlyCase {
    const char* name;
    Answer answer;
    bool b1_converted;
    unsigned b1_mode;  // owner write back on Yes, the other bits kept
    bool b2_converted;
    Rows rows;                   // relative paths, in the order of their rows
    const char* left_read_only;  // the row of this file tells it was left as it was
    const char* files_counted;
    long long pages_written;
    bool level_ended_early;
    friend void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }
};

class ReadOnlyTest : public RunFixture, public ::testing::WithParamInterface<ReadOnlyCase> {
  protected:
    ReadOnlyTest() {
        for (const char* name : {"a.htm", "B/b1.htm", "B/b2.htm", "C/c.htm"})
            tree.Write(name, kPage1250);
        ::chmod(P("B/b1.htm").c_str(), 0444);
        host.options.include_subfolders = true;
    }
};

TEST_P(ReadOnlyTest, AnswerDecidesTheFile) {
    const ReadOnlyCase& c = GetParam();
    host.answers = {c.answer};
    const RunResult result = run.Run();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].text, "Datoteka \r\n\r\n" + P("B/b1.htm") + kReadOnlyQuestionEnd);
    EXPECT_EQ(host.questions[0].icon, MessageIcon::kWarning);
    EXPECT_EQ(host.questions[0].title, "Orva. - vlm");
    EXPECT_EQ(host.file_counts.back(), c.files_counted);
    EXPECT_EQ(tree.Read("C/c.htm"), kPageIso);
    EXPECT_EQ(tree.Read("a.htm"), kPageIso);
    EXPECT_EQ(tree.Read("B/b1.htm"), c.b1_converted ? kPageIso : kPage1250);
    EXPECT_EQ(tree.Mode("B/b1.htm"), c.b1_mode);
    EXPECT_EQ(tree.Read("B/b2.htm"), c.b2_converted ? kPageIso : kPage1250);
    Rows rows;
    for (const std::string& name : c.rows) {
        const bool left = c.left_read_only != nullptr && name == c.left_read_only;
        rows.push_back(left ? P(name) + " - (Read-only)" : ByteRow(name));
    }
    EXPECT_EQ(host.FileRows(), rows);
    EXPECT_EQ(run.byte_count(), c.pages_written * static_cast<long long>(kPageIso.size()));
    EXPECT_EQ(result.level_ended_early, c.level_ended_early);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReadOnlyTest,
    ::testing::Values(ReadOnlyCase{"Yes", Answer::kYes, true, 0644u, true,
                                   Rows{"C/c.htm", "B/b1.htm", "B/b2.htm", "a.htm"}, nullptr, "4",
                                   4, false},
                      ReadOnlyCase{"No", Answer::kNo, false, 0444u, true,
                                   Rows{"C/c.htm", "B/b1.htm", "B/b2.htm", "a.htm"}, "B/b1.htm",
                                   "4", 3, false},
                      // Only the subfolder ends; its parent goes on.
                      ReadOnlyCase{"Cancel", Answer::kCancel, false, 0444u, false,
                                   Rows{"C/c.htm", "a.htm"}, nullptr, "3", 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct SabotageCase {
    const char* name;
    std::function<void(const std::string&)> act;  // done to B/x2.htm at the pause before it
    bool needs_non_root;
    bool not_found;  // error 53, else 75
    friend void PrintTo(const SabotageCase& c, std::ostream* os) { *os << c.name; }
};

class SabotageTest : public RunFixture, public ::testing::WithParamInterface<SabotageCase> {};

TEST_P(SabotageTest, TheLevelEndsWithItsMessageAndTheWalkGoesOn) {
    const SabotageCase& c = GetParam();
    for (const char* name : {"a.htm", "B/x1.htm", "B/x2.htm", "B/x3.htm"})
        tree.Write(name, kPage1250);
    host.options.include_subfolders = true;
    host.at_pause[2] = [&] { c.act(P("B/x2.htm")); };  // pause 1 is before B/x1.htm
    std::optional<testing::OrdinaryUser> user;
    if (c.needs_non_root)
        user.emplace(std::vector<std::string>{tree.root()});
    const RunResult result = run.Run();
    user.reset();
    ASSERT_EQ(host.messages.size(), 1u);
    const Shown& message = host.messages[0];
    if (c.not_found) {
        EXPECT_EQ(message.text, "Datoteka " + P("B/x2.htm") + " ne postoji");
        EXPECT_EQ(message.icon, MessageIcon::kNone);
        EXPECT_EQ(message.title, "Orva. Velmora");
    } else {
        EXPECT_EQ(message.text,
                  "Datoteka \r\n\r\n" + P("B/x2.htm") + " se nalazi na read-only mediju!\r\n\r\n");
        EXPECT_EQ(message.icon, MessageIcon::kError);
        EXPECT_EQ(message.title, "Orva. - vlm");
    }
    EXPECT_EQ(host.FileRows(), (Rows{ByteRow("B/x1.htm"), ByteRow("a.htm")}));
    EXPECT_EQ(tree.Read("B/x3.htm"), kPage1250);
    EXPECT_TRUE(result.level_ended_early);
    EXPECT_FALSE(result.program_ended);
    // Only what was written is counted, also where the file was read and converted before its
    // rewrite failed.
    const auto written =
        static_cast<long long>(tree.Read("B/x1.htm").size() + tree.Read("a.htm").size());
    EXPECT_EQ(host.byte_counts.back(), FormatByteCount(written));
    EXPECT_EQ(host.log[host.log.size() - 3],
              "UKUPNO: 3 datoteke = " + FormatByteCount(written) + " Byte");
}

INSTANTIATE_TEST_SUITE_P(
    MidRun, SabotageTest,
    ::testing::Values(
        SabotageCase{"Vanishes", [](const std::string& p) { ::unlink(p.c_str()); }, false, true},
        SabotageCase{"BecomesAFolder",
                     [](const std::string& p) {
                         ::unlink(p.c_str());
                         ::mkdir(p.c_str(), 0755);
                     },
                     false, false},
        SabotageCase{"LosesReadPermission", [](const std::string& p) { ::chmod(p.c_str(), 0200); },
                     true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder that takes no more files in the middle of its level takes no renames either: the
// file whose new bytes wait for their rename keeps its old bytes too, with the message of the
// first file that fails, and each temporary file the folder keeps is named.
TEST_F(RunFixture, AFolderThatTakesNoMoreFilesMidLevelKeepsTheWaitingFilesToo) {
    // The folder is closed at the pause before B/x2.htm, where a run that prepares files ahead
    // has made the temporary files of B already: the order of one thread is what is watched.
    RunController one_thread(host, tables, Ahead(0));
    host.controller = &one_thread;
    for (const char* name : {"a.htm", "B/x1.htm", "B/x2.htm", "B/x3.htm"})
        tree.Write(name, kPage1250);
    host.options.include_subfolders = true;
    host.at_pause[2] = [&] { ::chmod(P("B").c_str(), 0555); };  // before B/x2.htm
    std::optional<testing::OrdinaryUser> user;
    user.emplace(std::vector<std::string>{tree.root()});
    const RunResult result = one_thread.Run();
    user.reset();
    ::chmod(P("B").c_str(), 0755);
    ASSERT_GE(host.messages.size(), 1u);
    EXPECT_EQ(host.messages.back().text,
              "Datoteka \r\n\r\n" + P("B/x1.htm") + " se nalazi na read-only mediju!\r\n\r\n");
    for (std::size_t i = 0; i + 1 < host.messages.size(); ++i) {
        EXPECT_EQ(host.messages[i].text.rfind("Privremena datoteka nije uklonjena: " + P("B/.x"), 0),
                  0u)
            << host.messages[i].text;
    }
    EXPECT_EQ(host.FileRows(), (Rows{ByteRow("a.htm")}));
    for (const char* name : {"B/x1.htm", "B/x2.htm", "B/x3.htm"})
        EXPECT_EQ(tree.Read(name), kPage1250) << name;
    EXPECT_TRUE(result.level_ended_early);
    EXPECT_FALSE(result.program_ended);
    const auto written = static_cast<long long>(tree.Read("a.htm").size());
    EXPECT_EQ(host.byte_counts.back(), FormatByteCount(written));
}

TEST_F(RunFixture, ErrorsBeforeTheFirstFileNameTheFolder) {
    for (const char* name : {"a.htm", "B/b.htm", "C/c.htm", "D/d.htm"})
        tree.Write(name, kPage1250);
    host.options.include_subfolders = true;
    // D's level: its subfolder list fails. C's pause: B disappears before its turn.
    host.before_list_subfolders = [&] {
        if (host.open_folder == P("D"))
            throw PlatformError(kErrPathFileAccess, "Pristup nije dozvoljen");
    };
    host.at_pause[1] = [&] { std::filesystem::remove_all(P("B")); };
    const RunResult result = run.Run();
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text,
              "Datoteka \r\n\r\n" + P("D") + " se nalazi na read-only mediju!\r\n\r\n");
    EXPECT_EQ(host.messages[1].text, "Datoteka " + P("B") + " ne postoji");
    EXPECT_EQ(host.FileRows(), (Rows{ByteRow("C/c.htm"), ByteRow("a.htm")}));
    EXPECT_EQ(tree.Read("D/d.htm"), kPage1250);
    EXPECT_TRUE(result.level_ended_early);
}

TEST_F(RunFixture, AnUnreadableSubfolderEndsOnlyItsLevel) {
    tree.Write("a.htm", kPage1250);
    tree.Write("closed/b.htm", kPage1250);
    ::chmod(P("closed").c_str(), 0);
    host.options.include_subfolders = true;
    {
        const testing::OrdinaryUser user({tree.root()});
        run.Run();
    }
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "Datoteka \r\n\r\n" + P("closed") + " se nalazi na read-only mediju!\r\n\r\n");
    EXPECT_EQ(host.FileRows(), Rows{ByteRow("a.htm")});
}

TEST_F(RunFixture, AStopWhileCuttingLeavesTheFileUntouched) {
    const std::string big = LongText(400);
    tree.Write("a.htm", kPage1250);
    tree.Write("big.htm", big);
    tree.Write("c.htm", kPage1250);
    // Pauses: 1 before a.htm, 2 before big.htm, 3 in its first cut.
    host.StopAtPause(3);
    const RunResult result = run.Run();
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(host.pumps, 3);
    EXPECT_EQ(tree.Read("big.htm"), big);
    EXPECT_EQ(tree.Read("c.htm"), kPage1250);
    EXPECT_EQ(host.FileRows(), (Rows{ByteRow("a.htm")}));
    EXPECT_EQ(host.shown_files.back(), P("big.htm"));
    EXPECT_EQ(host.log[host.log.size() - 3],
              "UKUPNO: 2 datoteke = " + FormatByteCount(static_cast<long long>(kPageIso.size())) +
                  " Byte");
}

TEST_F(RunFixture, AStopInASubfolderStartsNoFurtherFile) {
    for (const char* name : {"a.htm", "B/b.htm", "C/c1.htm", "C/c2.htm"})
        tree.Write(name, kPage1250);
    host.options.include_subfolders = true;
    host.StopAtPause(2);  // before C/c2.htm
    const RunResult result = run.Run();
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(host.FileRows(), Rows{ByteRow("C/c1.htm")});
    for (const char* name : {"a.htm", "B/b.htm", "C/c2.htm"})
        EXPECT_EQ(tree.Read(name), kPage1250) << name;
}

TEST_F(RunFixture, OptionsChangedAtAPauseTakeEffectAtTheNextPieceOrLevel) {
    const std::string page =
        "<p>\x8A"
        "charset=windows-1250</p>";
    for (const char* name : {"a.htm", "B/b1.htm", "B/b2.htm", "B/b3.htm"})
        tree.Write(name, page);
    host.options.include_subfolders = true;
    host.at_pause[2] = [&] {
        // Per piece: tag mode from b2.htm on. Per level: the new table, the texts.
        host.options.strip_tags = true;
        ChooseNew("CCDSZ");
        host.options.search_text = "</P>";
        host.options.replace_text = "!";
        host.options.case_sensitive = true;
    };
    host.at_pause[3] = [&] { host.options.strip_tags = false; };
    run.Run();
    EXPECT_EQ(tree.Read("B/b1.htm"),
              "<p>\xA9"
              "charset=ISO-8859-2</p>\r\n");
    EXPECT_EQ(tree.Read("B/b2.htm"),
              "\xA9"
              "charset=ISO-8859-2\r\n");
    EXPECT_EQ(tree.Read("B/b3.htm"),
              "<p>\xA9"
              "charset=ISO-8859-2</p>\r\n");
    // The next level: CCDSZ, the new search text matched exactly (no "</P>" in the page).
    EXPECT_EQ(tree.Read("a.htm"), "<p>Scharset=windows-1250</p>\r\n");
}

TEST_F(RunFixture, TagModeLeavesTheSearchTextAloneButConvertsLetters) {
    tree.Write("a.htm", kPage1250);
    host.options.strip_tags = true;
    host.options.search_box_shown = false;
    run.Run();
    EXPECT_EQ(tree.Read("a.htm"), "\r\n\xA9\xB9\xAE\xBE \xC8\xE8\r\n");
    EXPECT_EQ(tables.from_table[0], "");
}

TEST_F(RunFixture, TheByteCounterIsTheSumOfTheWrittenLengths) {
    ChooseNew("Unicode UTF-8");  // six characters for every letter: lengths change
    tree.Write("a.htm", kPage1250);
    tree.Write("big.htm", LongText(250, '\x8A') + "tail");
    tree.Write("empty.htm", "");
    tree.Write("ro.htm", kPage1250);
    tree.Write("sub/lf.htm", "one\ntwo\n\x9E");
    ::chmod(P("ro.htm").c_str(), 0400);
    host.options.include_subfolders = true;
    host.answers = {Answer::kNo};
    run.Run();
    long long sum = 0;
    for (const char* name : {"a.htm", "big.htm", "empty.htm", "sub/lf.htm"}) {
        sum += static_cast<long long>(tree.Read(name).size());
        EXPECT_NE(std::find(host.log.begin(), host.log.end(), ByteRow(name)), host.log.end())
            << name;
    }
    EXPECT_EQ(tree.Read("empty.htm"), "\r\n");
    EXPECT_EQ(tree.Read("ro.htm"), kPage1250);
    EXPECT_EQ(run.byte_count(), sum);
    EXPECT_EQ(host.byte_counts.back(), FormatByteCount(sum));
    EXPECT_EQ(host.log[host.log.size() - 3],
              "UKUPNO: 5 datoteka = " + FormatByteCount(sum) + " Byte");
}

class CustomTableTest : public RunFixture {
  protected:
    CustomTableTest() {
        CustomTables& custom = tables.custom;
        custom.name1 = "Prvi";
        custom.name2 = "Drugi";
        custom.count = 12;
        custom.loaded = true;
        custom.table1 = {"",     "\x8A", "\x9A", "\x8E", "\x9E", "\xC8", "\xE8",
                         "\xC6", "\xE6", "\xD0", "\xF0", "q",    "w"};
        custom.table2 = {"", "S", "s", "Z", "z", "C", "c", "C", "c", "D", "d", "Q", "W"};
        tree.Write("a.htm", "\x8A\x9E qw");
        tree.Write("sub/b.htm", "\x8A\x9E qw");
        host.options.include_subfolders = true;
        host.options.search_replace = false;
    }
};

TEST_F(CustomTableTest, AMatchingCustomPairConvertsEveryEntry) {
    ChooseOld("Prvi");
    ChooseNew("Drugi");
    run.Run();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(tree.Read("a.htm"), "Sz QW\r\n");
    EXPECT_EQ(tree.Read("sub/b.htm"), "Sz QW\r\n");
}

TEST_F(CustomTableTest, ARefusedPairStopsTheRunBeforeAnyFile) {
    struct Pair {
        const char* old_name;
        const char* new_name;
        std::int16_t count;
    };
    // A custom old table longer than a built-in new one; a built-in old table against a
    // custom new one with fewer than ten entries.
    for (const Pair& pair : {Pair{"Prvi", "ISO 8859-2", 12}, Pair{"Windows CP-1250", "Drugi", 3}}) {
        SCOPED_TRACE(pair.old_name);
        host.options.include_subfolders = true;
        tables.custom.count = pair.count;
        tables.custom.table2.resize(static_cast<std::size_t>(pair.count) + 1);
        ChooseOld(pair.old_name);
        ChooseNew(pair.new_name);
        host.messages.clear();
        host.log.clear();
        const RunResult result = run.Run();
        ASSERT_EQ(host.messages.size(), 1u);  // one message, not one per folder
        EXPECT_FALSE(host.messages[0].text.empty());
        EXPECT_EQ(host.messages[0].icon, MessageIcon::kError);
        EXPECT_EQ(host.messages[0].title, "Orva. Velmora");
        EXPECT_TRUE(result.stopped);
        EXPECT_TRUE(host.FileRows().empty());
        EXPECT_EQ(tree.Read("a.htm"), "\x8A\x9E qw");
        EXPECT_EQ(tree.Read("sub/b.htm"), "\x8A\x9E qw");
        EXPECT_EQ(host.log[host.log.size() - 3], "UKUPNO: 0 datoteka = 0 Byte");
    }
}

TEST_F(CustomTableTest, APairRefusedOnlyOnceConversionIsSwitchedOnAtAPause) {
    ChooseOld("Prvi");
    ChooseNew("ISO 8859-2");
    host.options.include_subfolders = false;
    host.options.convert_letters = false;
    host.options.strip_tags = true;
    tree.Write("b.htm", "<i>\x8A</i>");
    host.at_pause[2] = [&] { host.options.convert_letters = true; };
    const RunResult result = run.Run();
    // a.htm: tags only, no conversion, no check. b.htm: the check refuses, nothing written.
    EXPECT_EQ(tree.Read("a.htm"), "\x8A\x9E qw\r\n");
    EXPECT_EQ(tree.Read("b.htm"), "<i>\x8A</i>");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::kError);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(run.byte_count(), 7);
    EXPECT_EQ(host.byte_counts.back(), "  7");
}

TEST_F(CustomTableTest, ARefusalInsideAFileCountsNoneOfItsBytes) {
    ChooseOld("Prvi");
    ChooseNew("ISO 8859-2");
    host.options.include_subfolders = false;
    host.options.convert_letters = false;
    tree.Write("a.htm", LongText(300));  // two pieces
    host.options.strip_tags = true;
    // Reads: 1 the run, 2 the level's start, 3 the plan, 4 and 5 the two pieces.
    host.at_option_read[5] = [&] { host.options.convert_letters = true; };
    run.Run();
    EXPECT_EQ(tree.Read("a.htm"), LongText(300));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(run.byte_count(), 0);
    EXPECT_EQ(host.byte_counts.back(), "0");
    EXPECT_EQ(host.log[host.log.size() - 3], "UKUPNO: 1 datoteka = 0 Byte");
}

// Restores the file size limit of the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, old_handler_);
    }

  private:
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};

TEST_F(RunFixture, AFileTooLargeToWriteEndsTheProgramAndKeepsItsBytes) {
    // Š at its end, so that the new bytes differ and the write is tried.
    const std::string text = std::string(300, 'x') + "\x8A\r\n";
    tree.Write("a.htm", text);
    RunResult result;
    {
        FileSizeLimit limit(100);
        result = run.Run();
    }
    EXPECT_TRUE(result.program_ended);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::kNone);
    EXPECT_EQ(host.calls.back(), "EndProgram");
    EXPECT_EQ(tree.Read("a.htm"), text);
    EXPECT_EQ(ListFolderFiles(tree.root(), "*.*"), Rows{"a.htm"});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.root()),
                            std::filesystem::directory_iterator()),
              1);  // no temporary file left behind
}

}  // namespace
}  // namespace velmora::testing
