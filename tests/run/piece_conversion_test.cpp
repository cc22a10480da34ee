// The conversion of a piece as a run does it: the level's program, prepared once at the first
// piece that converts and shared with the threads that prepare files ahead, gives what
// ConvertText gives piece by piece; a level where no piece converts never prepares it.
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "base/platform_error.h"
#include "run/piece_conversion.h"
#include "run_fixture.h"
#include "text/convert_text.h"
#include "text/strip_tags.h"

namespace velmora::testing {
namespace {

// Checks that a level's program, prepared on demand by Get, gives the bytes ConvertText gives, is
// one object for its callers, and can be prepared after an earlier failure; whole runs then show
// when such a failure ends the program. The tests work on copies of built-in tables, with the
// search text in entry 0 of the old table and its replacement in entry 0 of the new one.
// LevelProgram reads the tables when it prepares, not when it is constructed, so they must outlive
// it.
CodeTable Builtin(const std::string& name) {
    return *FindCodeTable(name, CustomTables{});
}

TEST(LevelProgramTest, GivesWhatConvertTextGivesPieceByPiece) {
    const std::vector<std::string> pieces{
        "",
        "<meta charset=windows-1250> \x8A\x9A\x8E\x9E \xC8\xE8",
        "CHARSET=WINDOWS-1250 <b>\xC8</b>",
        "no letters here",
    };
    for (const char* new_name : {"ISO 8859-2", "Unicode UTF-8", "Symbolic HTML tags"}) {
        for (const bool case_sensitive : {false, true}) {
            CodeTable from = Builtin("Windows CP-1250");
            CodeTable to = Builtin(new_name);
            from[0] = "charset=windows-1250";
            to[0] = "charset=x";
            PlanInputs inputs;
            inputs.old_table_name = "Windows CP-1250";
            inputs.case_sensitive = case_sensitive;
            const ConversionPlan plan = ComputeConversionPlan(inputs);
            LevelProgram program(from, to, plan);
            for (const PieceRecipe recipe : {PieceRecipe{true, false}, PieceRecipe{true, true},
                                             PieceRecipe{false, true}, PieceRecipe{false, false}}) {
                for (const std::string& piece : pieces) {
                    // The piece between two others in a file's text, as the run holds it.
                    std::string text = "before\r\n" + piece + "\r\nafter";
                    // "before\r\n" is 6 + 2 = 8 bytes, so the piece starts at offset 8; the empty
                    // piece gives a span of length 0 there.
                    const PieceSpan span{8, piece.size()};
                    // The result is a view, so whatever holds its bytes must live until the
                    // comparison; text and own_bytes both do.
                    std::deque<std::string> own_bytes;
                    const std::string_view got =
                        ConvertPieceAt(text, span, recipe, program, own_bytes);
                    // Conversion comes first and stripping second, so the charset inside the meta
                    // tag is replaced and then goes with its tag.
                    std::string want = recipe.convert ? ConvertText(piece, from, to, plan) : piece;
                    if (recipe.strip_tags)
                        want = StripTags(want);
                    EXPECT_EQ(got, want) << new_name << ", piece \"" << piece << "\"";
                    // Converted bytes can outgrow the piece: \xC8 becomes two bytes in UTF-8. The
                    // text on both sides must stay as it was, so the offsets use the piece's
                    // original length.
                    EXPECT_EQ(text.substr(0, 8), "before\r\n");
                    EXPECT_EQ(text.substr(8 + piece.size()), "\r\nafter");
                }
            }
        }
    }
}

// Given a name, each piece's declarations move to it after its letters, a piece after the
// first one its <meta> elements only; a check run counts them among the texts. With search and
// replace off they stay.
TEST(LevelProgramTest, EachPieceMovesItsDeclarationsToTheNameGiven) {
    CodeTable from = Builtin("MS DOS CP-852");
    CodeTable to = Builtin("ISO 8859-2");
    from[0] = "";
    to[0] = "";
    PlanInputs inputs;
    inputs.old_table_name = "MS DOS CP-852";
    const ConversionPlan plan = ComputeConversionPlan(inputs);
    LevelProgram program(from, to, plan);
    program.SetDeclaredName("ISO-8859-2");
    const std::string first = "<?xml version=\"1.0\" encoding=\"IBM852\"?><meta charset=cp852>\x9F";
    const std::string later = "<?xml version=\"1.0\" encoding=\"IBM852\"?><meta charset=cp852>";
    std::string text = first + "\r\n" + later;
    std::deque<std::string> own_bytes;
    EXPECT_EQ(ConvertPieceAt(text, PieceSpan{0, first.size()}, PieceRecipe{true, false}, program,
                             own_bytes),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><meta charset=ISO-8859-2>\xE8");
    EXPECT_EQ(ConvertPieceAt(text, PieceSpan{first.size() + 2, later.size()},
                             PieceRecipe{true, false}, program, own_bytes),
              "<?xml version=\"1.0\" encoding=\"IBM852\"?><meta charset=ISO-8859-2>");
    EXPECT_EQ(program.CountChanges(first), (ChangeCounts{1, 2}));
    EXPECT_EQ(program.CountChanges(later, false), (ChangeCounts{0, 1}));
    // Without converting, nothing moves.
    std::string again = first;
    EXPECT_EQ(ConvertPieceAt(again, PieceSpan{0, first.size()}, PieceRecipe{false, false},
                             program, own_bytes),
              first);

    inputs.search_replace = false;
    const ConversionPlan letters_only = ComputeConversionPlan(inputs);
    LevelProgram without(from, to, letters_only);
    without.SetDeclaredName("ISO-8859-2");
    EXPECT_EQ(without.PieceDeclaredName(), nullptr);
    EXPECT_EQ(ConvertPieceAt(text, PieceSpan{first.size() + 2, later.size()},
                             PieceRecipe{true, false}, without, own_bytes),
              later);
}

TEST(LevelProgramTest, OneProgramForEveryCallerAndThread) {
    CodeTable from = Builtin("Windows CP-1250");
    CodeTable to = Builtin("ISO 8859-2");
    const ConversionPlan plan{0, 10, 1, 1};
    LevelProgram program(from, to, plan);
    std::vector<const ConversionProgram*> seen(4, nullptr);
    {
        std::vector<std::thread> threads;
        // Nothing has called Get yet, so the threads compete for the first preparation. Each
        // writes its own element of a vector already at full size, so seen needs no lock.
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&program, &seen, i] { seen[i] = &program.Get(); });
        for (std::thread& thread : threads)
            thread.join();
    }
    for (const ConversionProgram* p : seen)
        EXPECT_EQ(p, &program.Get());
}

TEST(LevelProgramTest, APreparationThatFailsIsTriedAgainAtTheNextPiece) {
    CodeTable from = Builtin("Windows CP-1250");
    CodeTable to = Builtin("ISO 8859-2");
    from[0].assign(40000, 'x');  // longer than an entry may be
    to[0] = "";
    const ConversionPlan plan{0, 10, 1, 1};
    LevelProgram program(from, to, plan);
    for (int call = 0; call < 2; ++call) {
        try {
            // A return from Get is the failure here; the second call shows that the first
            // exception has not been taken for a finished preparation.
            program.Get();
            ADD_FAILURE() << "call " << call << " prepared a program for a text too long";
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.number(), kErrOverflow) << "call " << call;
        }
    }
    from[0] = "xx";
    // xx gives way to the empty replacement and \x8A becomes \xA9, with the same LevelProgram,
    // which picks up the shortened entry.
    EXPECT_EQ(program.Get().Apply("axxb\x8A"), "ab\xA9");
}

// A search text too long to prepare a program from ends the program at the first piece that
// converts, with and without files prepared ahead, and does no harm where no piece converts.
TEST(PieceConversionRunTest, ATooLongSearchTextMattersOnlyWhereAPieceConverts) {
    for (const int ahead : {0, 2}) {
        for (const bool converts : {true, false}) {
            SCOPED_TRACE(std::to_string(ahead) + " threads ahead, " +
                         (converts ? "converting" : "converting nothing"));
            TempTree files;
            for (const char* name : {"a.htm", "b.htm", "c.htm", "d.htm"})
                files.Write(name, kPage1250);
            TableState tables;
            ScriptedHost host;
            RunController run(host, tables, Ahead(ahead));
            host.controller = &run;
            SetStartupDefaults(host, tables, files.root());
            host.options.search_text.assign(40000, 'x');
            host.options.convert_letters = converts;
            host.options.search_replace = converts;
            const RunResult result = run.Run();
            if (converts) {
                EXPECT_TRUE(result.program_ended);
                ASSERT_EQ(host.messages.size(), 1u);
                EXPECT_EQ(host.messages[0].text.rfind("Preljev", 0), 0u) << host.messages[0].text;
                for (const char* name : {"a.htm", "b.htm", "c.htm", "d.htm"})
                    EXPECT_EQ(files.Read(name), kPage1250) << name;
            } else {
                EXPECT_TRUE(result.completed);
                EXPECT_FALSE(host.program_ended);
                EXPECT_TRUE(host.messages.empty());
                int rows = 0;
                for (const std::string& row : host.log)
                    rows += row.rfind(files.root(), 0) == 0 && row.ends_with(" Byte");
                EXPECT_EQ(rows, 4) << "a row for each file";
            }
        }
    }
}

}  // namespace
}  // namespace velmora::testing
