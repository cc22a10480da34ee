/*
 * Writes table files into a temporary directory, reads them with ReadTableFile and checks the
 * names, headers and entries that end up in CustomTables. Most cases go through the fixture, with
 * ReadText for files that must be read and ErrorOf where the error number counts. One custom_
 * serves all reads of a test, so a loop over cases also checks that nothing of the earlier file
 * stays behind. A (set1) line sets the separator, ___Imena announces the names, ___PrviSet and
 * ___DrugiSet the two headers, and entries run from ___Start to ___Kraj or the end of the file.
 */
#include "tables/table_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/platform_error.h"
#include "support/ordinary_user.h"
#include "support/published_tables.h"
#include "support/temp_tree.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class TableFileTest : public ::testing::Test {
  protected:
    void SetUp() override { path_ = (dir_ / kTableFileName).string(); }
    // Binary mode keeps CR and LF as given, and trunc drops the file of the case before.
    void Write(const std::string& bytes) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good());
    }
    TableFileResult ReadText(const std::string& bytes) {
        Write(bytes);
        return ReadTableFile(path_, custom_);
    }
    // The error number ReadTableFile throws, or 0 when it reads the file.
    int ErrorOf(const std::string& bytes, std::string* description = nullptr) {
        // Exceptions of other types pass through and fail the test. description is left alone when
        // the file is read without error.
        Write(bytes);
        try {
            ReadTableFile(path_, custom_);
        } catch (const PlatformError& error) {
            if (description != nullptr)
                *description = error.description();
            return error.number();
        }
        return 0;
    }

    // Must stay ahead of dir_, which is built from tree_.root(); members are initialised in the
    // order they are declared.
    const testing::TempTree tree_;
    const fs::path dir_{tree_.root()};
    std::string path_;
    CustomTables custom_;
};

// The entries are the decoded bytes: chr(200) is 0xC8, chr(232) is 0xE8 and chr(138) is 0x8A.
// count is 3 while each table has four elements, since element 0 is the header.
void ExpectExampleTables(const TableFileResult& result, const CustomTables& custom) {
    EXPECT_EQ(result.selector_names, (Names{"Moj set 1", "Moj set 2"}));
    EXPECT_TRUE(custom.loaded);
    EXPECT_EQ(custom.name1, "Moj set 1");
    EXPECT_EQ(custom.name2, "Moj set 2");
    EXPECT_EQ(custom.count, 3);
    EXPECT_EQ(custom.table1, (CodeTable{"charset=windows-1250", "\xC8", "\xE8", "\x8A"}));
    EXPECT_EQ(custom.table2, (CodeTable{"charset=us-ascii", "Ch", "ch", "Sh"}));
}

// The example files here are the example table file the other tests write, with each of the
// three line ends.
TEST(TableFileData, ExampleFilesAreTheExampleWithEachLineEnd) {
    const std::string& example = testing::kExampleTableFile;
    std::string cr;
    std::string lf;
    // Turns each CR LF into a lone CR in one copy and a lone LF in the other; the extra step of i
    // skips the LF of the pair. At the last character compare has one character left to look at,
    // so it finds no pair there.
    for (std::size_t i = 0; i < example.size(); ++i) {
        if (example.compare(i, 2, "\r\n") == 0) {
            cr += '\r';
            lf += '\n';
            ++i;
        } else {
            cr += example[i];
            lf += example[i];
        }
    }
    const std::string data = std::string(VELMORA_TEST_DATA) + "/";
    EXPECT_EQ(testing::ReadFile(data + "example.cfg"), example);
    EXPECT_EQ(testing::ReadFile(data + "example_cr.cfg"), cr);
    EXPECT_EQ(testing::ReadFile(data + "example_lf.cfg"), lf);
}

// The same example read from each of the three line ends, and from lines that mix them: a
// file written on DOS or Windows (CR LF), on an old Mac (CR) or on Linux (LF) gives the same
// two tables.
TEST_F(TableFileTest, EachLineEndGivesTheSameTables) {
    struct Case {
        const char* what;
        std::string file;
    };
    const std::string data = std::string(VELMORA_TEST_DATA) + "/";
    // The last case puts all three line ends in one file and stops right after ___Kraj, which must
    // not turn into a fourth entry for want of a line end.
    const Case cases[] = {
        {"CR LF (example.cfg)", testing::ReadFile(data + "example.cfg")},
        {"lone CR (example_cr.cfg)", testing::ReadFile(data + "example_cr.cfg")},
        {"lone LF (example_lf.cfg)", testing::ReadFile(data + "example_lf.cfg")},
        {"the three mixed, the last line without an end",
         "(set1);\n___Imena\r\nMoj set 1;Moj set 2\r___PrviSet\ncharset=windows-1250\r\n"
         "___DrugiSet\rcharset=us-ascii\n___Start\r\nchr(200);Ch\rchr(232);ch\n"
         "chr(138);Sh\r\n___Kraj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectExampleTables(ReadText(c.file), custom_);
    }
}

// One file and what must come out of it. Element 0 of a table is its header, so {""} means an
// empty header and no entries.
struct LineCase {
    const char* what;
    std::string file;
    Names selector_names;
    std::string name1;
    std::string name2;
    CodeTable table1;
    CodeTable table2;
};

// A line is split at its first separator: with ; the line x;;y gives x and ;y. A line without the
// separator goes whole to both sides. With an empty separator the match is at position 1 and the
// right part still starts one character later, so AB gives an empty left part and B, and the A is
// lost.
TEST_F(TableFileTest, LineRules) {
    // One line can play two roles. After ___Start, the line H1;x that follows ___PrviSet becomes
    // the first header as it stands and also the entry H1 and x. In the same way (set1)| sets the
    // separator to | and, already split by it, gives the entry (set1) with an empty right part.
    // Markers match by their exact first characters: ___Starter starts the entries and ___Kraj!
    // ends them, while ___KRAJ is an ordinary entry.
    const LineCase cases[] = {
        {"empty file", "", {}, "", "", {""}, {""}},
        {"no (set1): empty separator at position 1 of every non-empty line",
         "___Imena\r\nAB\r\n___Start\r\nxyz\r\n\r\n",
         {"", "B"},
         "",
         "B",
         {"", "", ""},
         {"", "yz", ""}},
        {"(set1) of 6 characters empties the separator",
         "(set1);\r\n(set1)\r\n___Imena\r\nA;B\r\n",
         {"", ";B"},
         "",
         ";B",
         {""},
         {""}},
        {"names line without separator",
         "(set1);\r\n___Imena\r\nJedan set\r\n",
         {"Jedan set"},
         "Jedan set",
         "Jedan set",
         {""},
         {""}},
        {"further separators belong to the second part",
         "(set1);\r\n___Imena\r\nA;B;C\r\n___Start\r\nx;;y\r\n",
         {"A", "B;C"},
         "A",
         "B;C",
         {"", "x"},
         {"", ";y"}},
        {"two names lines append both, the last one names the tables",
         "(set1);\r\n___Imena\r\nA;B\r\n___Imena\r\nC;D\r\n",
         {"A", "B", "C", "D"},
         "C",
         "D",
         {""},
         {""}},
        {"a marker as the names line is both names and still a marker",
         "(set1);\r\n___Imena\r\n___Start\r\nchr(65)\r\n",
         {"___Start"},
         "___Start",
         "___Start",
         {"", "A"},
         {"", "A"}},
        {"___Imena right after ___Imena only expects the names again",
         "(set1);\r\n___Imena\r\n___Imena\r\nA;B\r\n",
         {"A", "B"},
         "A",
         "B",
         {""},
         {""}},
        {"a (set1) line as the names line sets the separator first",
         "___Imena\r\n(set1);\r\n",
         {"(set1)", ""},
         "(set1)",
         "",
         {""},
         {""}},
        {"headers are taken whole, neither split nor decoded",
         "(set1);\r\n___PrviSet\r\nchr(65);x\r\n___DrugiSet\r\n  h2 \r\n",
         {},
         "",
         "",
         {"chr(65);x"},
         {"  h2 "}},
        {"a marker as the header line is the header and still a marker",
         "(set1);\r\n___PrviSet\r\n___Start\r\nx\r\n",
         {},
         "",
         "",
         {"___Start", "x"},
         {"", "x"}},
        {"headers after ___Start are also entry lines",
         "(set1);\r\n___Start\r\n___PrviSet\r\nH1;x\r\n___DrugiSet\r\nchr(66);y\r\n",
         {},
         "",
         "",
         {"H1;x", "H1", "B"},
         {"chr(66);y", "x", "y"}},
        {"a (set1) line after ___Start changes the separator and is an entry",
         "(set1);\r\n___Start\r\na;b\r\n(set1)|\r\nc|d;e\r\n",
         {},
         "",
         "",
         {"", "a", "(set1)", "c"},
         {"", "b", "", "d;e"}},
        {"lone CR and lone LF each end a line",
         "(set1);\r___Imena\rA;B\n C\r___Start\r\nx;y\nz\r",
         {"A", "B"},
         "A",
         "B",
         {"", "x", "z"},
         {"", "y", "z"}},
        {"CR CR LF is two line ends",
         "(set1);\r___Start\r\r\nx\r\r\n",
         {},
         "",
         "",
         {"", "", "x", ""},
         {"", "", "x", ""}},
        {"LF CR is two line ends, CR LF one",
         "(set1);\n___Start\n\rx\n\r\n",
         {},
         "",
         "",
         {"", "", "x", ""},
         {"", "", "x", ""}},
        {"LF LF is two line ends",
         "(set1);\n___Start\n\nx;y\n\n",
         {},
         "",
         "",
         {"", "", "x", ""},
         {"", "", "y", ""}},
        {"CR LF then LF is two line ends",
         "(set1);\r\n___Start\r\n\nx\r\n",
         {},
         "",
         "",
         {"", "", "x"},
         {"", "", "x"}},
        {"last line without a line end",
         "(set1);\r\n___Start\r\nchr(66)",
         {},
         "",
         "",
         {"", "B"},
         {"", "B"}},
        {"markers in other letter case or after a blank are ordinary lines",
         "(SET1);\r\n___imena\r\nA;B\r\n___START\r\n ___Start\r\nx\r\n",
         {},
         "",
         "",
         {""},
         {""}},
        {"a marker followed by more characters still counts",
         "(set1);;;\r\n___Imenaxyz\r\nA;B\r\n___Starter\r\n___KRAJ\r\n___Kraj!\r\nz\r\n",
         {"A", "B"},
         "A",
         "B",
         {"", "___KRAJ"},
         {"", "___KRAJ"}},
        {"lines shorter than a marker never match",
         "(set1)x\r\n___Start\r\n___Kra\r\n___Im\r\n(set\r\n",
         {},
         "",
         "",
         {"", "___Kra", "___Im", "(set"},
         {"", "___Kra", "___Im", "(set"}},
        {"___Kraj before ___Start ends with no entries",
         "(set1);\r\n___Imena\r\nA;B\r\n___Kraj\r\n___Start\r\nx;y\r\n",
         {"A", "B"},
         "A",
         "B",
         {""},
         {""}},
        {"empty lines count only after ___Start",
         "(set1);\r\n\r\n\r\n___Start\r\n\r\nchr(65)\r\n\r\n",
         {},
         "",
         "",
         {"", "", "A", ""},
         {"", "", "A", ""}},
        {"nothing is trimmed",
         "(set1);\r\n___Start\r\n a ; b \r\n\tx\t\r\n",
         {},
         "",
         "",
         {"", " a ", "\tx\t"},
         {"", " b ", "\tx\t"}},
        {"chr( decoded on each side, and once when there is no separator",
         "(set1);\r\n___Start\r\nchr(200);CHR(&H8A)\r\nchr(65.5)\r\n",
         {},
         "",
         "",
         {"", "\xC8", "B"},
         {"", "\x8A", "B"}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        TableFileResult result = ReadText(c.file);
        EXPECT_EQ(result.selector_names, c.selector_names);
        EXPECT_EQ(custom_.name1, c.name1);
        EXPECT_EQ(custom_.name2, c.name2);
        // In the last case chr(65.5) comes out as B, character 66, so the number is rounded and
        // not cut off, and CHR(&H8A) is read as hexadecimal in spite of its capitals.
        EXPECT_EQ(custom_.table1, c.table1);
        EXPECT_EQ(custom_.table2, c.table2);
        // count leaves out the header, so a file without entries gives 0 and tables of one
        // element.
        EXPECT_EQ(static_cast<std::size_t>(custom_.count) + 1, c.table1.size());
        EXPECT_TRUE(custom_.loaded);
    }
}

TEST_F(TableFileTest, LongLinesAreKeptWhole) {
    const std::string left(100000, 'a');
    const std::string right(100000, 'b');
    // The blanks stand inside the parentheses, so the last line has more than 100000 characters
    // but still decodes like chr(66), which is B.
    ReadText("(set1);\r\n___Start\r\n" + left + ";" + right + "\r\nchr(" +
             std::string(100000, ' ') + "66)\r\n");
    // Ends the test here if entries are missing, as the indexes below would run past the tables.
    ASSERT_EQ(custom_.count, 2);
    EXPECT_EQ(custom_.table1[1], left);
    EXPECT_EQ(custom_.table2[1], right);
    EXPECT_EQ(custom_.table1[2], "B");
}

TEST_F(TableFileTest, NumbersOutsideAByteAreErrorsNamingTheLine) {
    struct Case {
        std::string file;
        int number;
        std::string line;
    };
    const Case cases[] = {
        {"(set1);\r\n___Start\r\nok\r\nchr(256)\r\n", kErrInvalidArgument, "redak 4"},
        {"(set1);\r\n___Start\r\na;chr(-1)\r\n", kErrInvalidArgument, "redak 3"},
        {"(set1);\r\n___Start\r\nchr(1e12)\r\n", kErrOverflow, "redak 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string description;
        EXPECT_EQ(ErrorOf(c.file, &description), c.number);
        EXPECT_NE(description.find(c.line), std::string::npos) << description;
    }
    // Outside the entries a chr( value is not decoded, so it is no error there.
    EXPECT_EQ(ErrorOf("___PrviSet\r\nchr(256)\r\n___Start\r\n"), 0);
    EXPECT_EQ(ErrorOf("chr(999)\r\n___Start\r\n___Kraj\r\nchr(999)\r\n"), 0);
}

TEST_F(TableFileTest, AcceptsExactly32767EntryLines) {
    std::string file = "(set1);\r\n___Start\r\n";
    for (int i = 1; i <= 32767; ++i)
        file += std::to_string(i) + ";" + std::to_string(-i) + "\r\n";
    // The line after ___Kraj is not counted, or it would be entry 32768.
    ReadText(file + "___Kraj\r\nmore\r\n");
    EXPECT_EQ(custom_.count, 32767);
    ASSERT_EQ(custom_.table1.size(), 32768u);
    ASSERT_EQ(custom_.table2.size(), 32768u);
    EXPECT_EQ(custom_.table1[32767], "32767");
    EXPECT_EQ(custom_.table2[32767], "-32767");

    std::string description;
    EXPECT_EQ(ErrorOf(file + "\r\n", &description), kErrOverflow);
    EXPECT_NE(description.find("32767"), std::string::npos) << description;
    EXPECT_NE(description.find("redak 32770"), std::string::npos) << description;
}

TEST_F(TableFileTest, MissingFileIsError53AndLeavesNoTables) {
    // Filled by hand first, so that the checks at the end show a failed read clearing the tables
    // of an earlier one.
    custom_.table1 = {"old", "x"};
    custom_.table2 = {"old", "y"};
    custom_.name1 = "Stari";
    custom_.count = 1;
    custom_.loaded = true;
    try {
        ReadTableFile(path_, custom_);
        FAIL() << "no error";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.number(), kErrFileNotFound);
    }
    EXPECT_FALSE(custom_.loaded);
    EXPECT_EQ(custom_.count, 0);
    EXPECT_TRUE(custom_.table1.empty());
    EXPECT_TRUE(custom_.table2.empty());
    EXPECT_TRUE(custom_.name1.empty());
    EXPECT_TRUE(custom_.name2.empty());
}

TEST_F(TableFileTest, ADirectoryOrAPipeOfThatNameIsAnotherError) {
    for (bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "pipe" : "directory");
        // On the first pass there is nothing to remove, which remove_all does not treat as an
        // error; on the second it clears away the directory.
        fs::remove_all(path_);
        // Nothing opens the pipe for writing, and a plain blocking open for reading would wait for
        // a writer, so the read has to report an error and not hang.
        ASSERT_EQ(pipe ? ::mkfifo(path_.c_str(), 0600) : ::mkdir(path_.c_str(), 0700), 0);
        try {
            ReadTableFile(path_, custom_);
            // Unlike FAIL, this does not leave the test, so the pipe is still tried after a
            // failure with the directory.
            ADD_FAILURE() << "no error";
        } catch (const PlatformError& error) {
            EXPECT_NE(error.number(), kErrFileNotFound);
            EXPECT_NE(error.description().find(kTableFileName), std::string::npos)
                << error.description();
        }
        EXPECT_FALSE(custom_.loaded);
    }
}

TEST_F(TableFileTest, UnreadableFileIsAnotherError) {
    Write("___Start\r\nx\r\n");
    fs::permissions(path_, fs::perms::none);
    // Permission bits do not hold back root, so the result depends on the user the read runs as.
    // The file is written and its permissions taken away before this object is made, and the
    // object lives on past the read.
    const testing::OrdinaryUser user({dir_.string()});
    try {
        ReadTableFile(path_, custom_);
        FAIL() << "no error";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.number(), kErrPathFileAccess);
        EXPECT_FALSE(error.description().empty());
    }
    EXPECT_FALSE(custom_.loaded);
}

TEST(StartupLogLine, NameFourBlanksThenDateAndTime) {
    // The date and time come in as finished text and appear unchanged in the line.
    EXPECT_EQ(StartupLogLine("22.12.2026. 03:41:32"), "Velmora    22.12.2026. 03:41:32");
}

}  // namespace
}  // namespace velmora
