// Whole jobs of vlm on one file: the bytes it leaves and the rows it writes, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_rows.h"
#include "support/case_name.h"
#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli_test {
namespace {

using velmora::testing::RunVlm;
using velmora::testing::TempTree;
using velmora::testing::VlmOutput;

// A Windows-1250 page: the charset declaration and the ten letters Č č Ć ć Đ đ Š š Ž ž.
const std::string kPage =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=windows-1250\"></head>\r\n<body>\xC8\xE8\xC6\xE6\xD0\xF0\x8A\x9A\x8E\x9E</body>"
    "</html>\r\n";
const std::string kPageIso =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=ISO-8859-2\"></head>\r\n<body>\xC8\xE8\xC6\xE6\xD0\xF0\xA9\xB9\xAE\xBE</body>"
    "</html>\r\n";
const std::string kPageLettersOnly =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=windows-1250\"></head>\r\n<body>\xC8\xE8\xC6\xE6\xD0\xF0\xA9\xB9\xAE\xBE</body>"
    "</html>\r\n";
const std::string kPageCharsetOnly =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=ISO-8859-2\"></head>\r\n<body>\xC8\xE8\xC6\xE6\xD0\xF0\x8A\x9A\x8E\x9E</body>"
    "</html>\r\n";
const std::string kUpperPage = "<meta content=\"text/html; CHARSET=Windows-1250\">\x8A\r\n";

// Not matched by any mask of these jobs; must never change.
const std::string kOther = "charset=windows-1250 \x8A\x9A\r\n";

struct JobCase {
    const char* label;
    std::vector<std::string> args;
    std::string file;
    std::string before;
    std::string after;
    std::vector<std::string> header;
    std::string totals;
};

void PrintTo(const JobCase& job, std::ostream* out) {
    *out << job.label;
}

class VlmJob : public ::testing::TestWithParam<JobCase> {};

TEST_P(VlmJob, RewritesTheFileAndWritesExactlyTheRunRows) {
    const JobCase& job = GetParam();
    TempTree tree;
    tree.Write(job.file, job.before);
    tree.Write("other.dat", kOther);

    const VlmOutput result = RunVlm(job.args, tree.root());

    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(tree.Read(job.file), job.after);
    EXPECT_EQ(tree.Read("other.dat"), kOther);
    const std::string file_row =
        tree.Path(job.file) + " - " + std::to_string(job.after.size()) + " Byte";
    EXPECT_EQ(result.Rows(), RunRows(job.header, {file_row}, job.totals));
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, VlmJob,
    ::testing::Values(JobCase{"default: Windows-1250 page to ISO 8859-2 with its charset",
                              {},
                              "index.htm",
                              kPage,
                              kPageIso,
                              kDefaultHeader,
                              "UKUPNO: 1 datoteka =   125 Byte"},
                      JobCase{"--no-search keeps the declaration",
                              {"--no-search"},
                              "index.htm",
                              kPage,
                              kPageLettersOnly,
                              {"Windows CP-1250 => ISO 8859-2"},
                              "UKUPNO: 1 datoteka =   127 Byte"},
                      JobCase{"--no-letters keeps the letters",
                              {"--no-letters"},
                              "index.htm",
                              kPage,
                              kPageCharsetOnly,
                              {"Pronadji: charset=windows-1250", "Zamijeni: charset=ISO-8859-2"},
                              "UKUPNO: 1 datoteka =   125 Byte"},
                      JobCase{"the search ignores letter case by default",
                              {},
                              "upper.htm",
                              kUpperPage,
                              "<meta content=\"text/html; charset=ISO-8859-2\">\xA9\r\n",
                              kDefaultHeader,
                              "UKUPNO: 1 datoteka =   49 Byte"},
                      JobCase{"-c matches the search text exactly",
                              {"-c"},
                              "upper.htm",
                              kUpperPage,
                              "<meta content=\"text/html; CHARSET=Windows-1250\">\xA9\r\n",
                              kDefaultHeader,
                              "UKUPNO: 1 datoteka =   51 Byte"},
                      JobCase{"--strip-tags removes tags, converts letters, applies no search text",
                              {"--strip-tags"},
                              "tags.htm",
                              "<p>charset=windows-1250 <b>\x8A\x9A</b></p>\r\n<br>\x8E\r\n",
                              "charset=windows-1250 \xA9\xB9\r\n\xAE\r\n",
                              {"Windows CP-1250 => ISO 8859-2", "Uklanjanje svih HTML tagova !"},
                              "UKUPNO: 1 datoteka =   28 Byte"},
                      JobCase{"DOS 852 text files to Windows-1250",
                              {"-f", "cp852", "-t", "cp1250", "-m", "*.txt", "--no-search"},
                              "dos.txt",
                              "\xAC\x9F\x8F\x86\xD1\xD0\xE6\xE7\xA6\xA7\r\n",
                              "\xC8\xE8\xC6\xE6\xD0\xF0\x8A\x9A\x8E\x9E\r\n",
                              {"MS DOS CP-852 => Windows CP-1250"},
                              "UKUPNO: 1 datoteka =   12 Byte"},
                      JobCase{"typed search and replacement texts through Windows-1250",
                              {"--no-letters", "-s", "\xC5\xA0uma", "-r", "\xC5\xBDir"},
                              "typed.htm",
                              "\x8Auma i \x9Auma\r\n",
                              "\x8Eir i \x8Eir\r\n",
                              {"Pronadji: \xC5\xA0uma", "Zamijeni: \xC5\xBDir"},
                              "UKUPNO: 1 datoteka =   11 Byte"},
                      JobCase{"to character references, the last line gaining its line end",
                              {"--to=utf8"},
                              "refs.htm",
                              "charset=windows-1250 \x8A\x9E",
                              "charset=utf-8 &#352;&#382;\r\n",
                              {"Windows CP-1250 => Unicode UTF-8", "Pronadji: charset=windows-1250",
                               "Zamijeni: charset=utf-8"},
                              "UKUPNO: 1 datoteka =   28 Byte"}),
    velmora::testing::ByLabel{});

TEST(VlmFatal, AnErrorThatEndsTheProgramExitsThreeWithoutTotalsLeavingTheFile) {
    TempTree tree;
    tree.Write("a.htm", kPage);
    tree.Write("b.htm", kPage);
    // A search text longer than a table entry may be: the replacement pass refuses it.
    const std::string search(32768, 'x');

    const VlmOutput result = RunVlm({"-s", search}, tree.root());

    EXPECT_EQ(result.exit_code, 3);
    EXPECT_FALSE(result.err.empty());
    EXPECT_EQ(tree.Read("a.htm"), kPage);
    EXPECT_EQ(tree.Read("b.htm"), kPage);
    const std::vector<std::string> rows = result.Rows();
    ASSERT_EQ(rows.size(), 5u);  // the header rows only
    EXPECT_EQ(rows[2], "Pronadji: " + search);
    EXPECT_EQ(rows[4], kRule);
}

}  // namespace
}  // namespace velmora::cli_test
