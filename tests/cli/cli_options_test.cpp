// The command line's forms: long and short options, values attached or apart, bundles, "--".
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "support/case_name.h"

namespace velmora::cli {
namespace {

TEST(ParseCliOptions, ValuesAttachedOrApartAndBundledFlags) {
    const ParseResult parsed = ParseCliOptions(
        {"-RcC", "site", "--from=DOS", "--to", "cp1250", "-mtxt*", "a.htm", "--search=a=b", "-r",
         "", "--log=x", "--here-only", "Da", "--read-only=CANCEL", "--", "--strip-tags", "-"});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const CliOptions& o = parsed.options;
    EXPECT_TRUE(o.include_subfolders);
    EXPECT_TRUE(o.case_sensitive);
    EXPECT_EQ(o.start_folder, "site");
    EXPECT_EQ(o.from, "DOS");
    EXPECT_EQ(o.to, "cp1250");
    EXPECT_EQ(o.mask, "txt*");
    EXPECT_EQ(o.search, "a=b");  // only the first "=" separates
    EXPECT_EQ(o.replace, "");    // an empty value is a value
    EXPECT_EQ(o.log_file, "x");
    EXPECT_EQ(o.here_only, AnswerPolicy::kYes);
    EXPECT_EQ(o.read_only, AnswerPolicy::kCancel);
    EXPECT_FALSE(o.strip_tags);
    EXPECT_EQ(o.names, (std::vector<std::string>{"a.htm", "--strip-tags", "-"}));
}

TEST(ParseCliOptions, TheNoFlagsUncheckTheirBoxes) {
    const ParseResult parsed = ParseCliOptions({"--no-letters", "--no-search"});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_FALSE(parsed.options.convert_letters);
    EXPECT_FALSE(parsed.options.search_replace);
    EXPECT_FALSE(parsed.options.include_subfolders);
}

TEST(ParseCliOptions, DefaultsStandForTheWindowsDesignValues) {
    const ParseResult parsed = ParseCliOptions({});
    ASSERT_TRUE(parsed.ok());
    const CliOptions& o = parsed.options;
    EXPECT_EQ(o.mask, "*.htm");
    EXPECT_FALSE(o.start_folder || o.from || o.to || o.search || o.replace || o.log_file);
    EXPECT_FALSE(o.read_only || o.here_only);
    EXPECT_TRUE(o.convert_letters && o.search_replace);
    EXPECT_FALSE(o.case_sensitive || o.strip_tags || o.include_subfolders);
    EXPECT_TRUE(o.names.empty());
}

TEST(ParseCliOptions, WholePageChecksItsBox) {
    EXPECT_FALSE(ParseCliOptions({}).options.whole_page);
    const ParseResult parsed = ParseCliOptions({"-f", "latin2", "--whole-page", "-t", "cp852"});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_TRUE(parsed.options.whole_page);
    EXPECT_TRUE(parsed.options.convert_letters);
    EXPECT_FALSE(ParseCliOptions({"--whole-page=yes"}).ok());
}

TEST(ParseCliOptions, AheadTakesACountOfThreads) {
    // None given: the run chooses from the processors.
    EXPECT_EQ(ParseCliOptions({}).options.ahead, std::nullopt);
    EXPECT_EQ(ParseCliOptions({"--ahead", "0"}).options.ahead, 0);
    EXPECT_EQ(ParseCliOptions({"--ahead=2"}).options.ahead, 2);
    EXPECT_EQ(ParseCliOptions({"--ahead", "64"}).options.ahead, 64);
}

// --detect takes what chooses the files, the new table of its plan, and nothing else of what a
// run changes.
TEST(ParseCliOptions, DetectTakesTheChoiceOfFilesAndTheNewTable) {
    const ParseResult parsed =
        ParseCliOptions({"--detect", "-RC", "stranice", "--mask=*.txt", "a.txt", "b.txt"});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_TRUE(parsed.options.detect);
    EXPECT_TRUE(parsed.options.include_subfolders);
    EXPECT_EQ(parsed.options.start_folder, "stranice");
    EXPECT_EQ(parsed.options.mask, "*.txt");
    EXPECT_EQ(parsed.options.names, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_FALSE(ParseCliOptions({}).options.detect);
    const ParseResult plan = ParseCliOptions({"-tpravi", "--detect", "--whole-page"});
    ASSERT_TRUE(plan.ok()) << plan.error;
    EXPECT_EQ(plan.options.to, "pravi");
    EXPECT_NE(ParseCliOptions({"--detect", "--whole-page"}).error.find("ide samo s -t"),
              std::string::npos);

    const std::vector<std::vector<std::string>> refused{
        {"--detect", "-f", "cp1250"},
        {"--detect", "--no-letters"},
        {"--detect", "-s", "a"},
        {"--detect", "--replace=b"},
        {"--detect", "--no-search"},
        {"--detect", "-c"},
        {"--detect", "--strip-tags"},
        {"--detect", "--read-only=no"},
        {"--detect", "--here-only", "yes"},
        {"--detect", "--log", "x"},
        {"--detect", "--ahead", "1"},
        {"--detect", "--list-tables"},
    };
    for (const std::vector<std::string>& args : refused) {
        const ParseResult refusal = ParseCliOptions(args);
        EXPECT_FALSE(refusal.ok()) << ::testing::PrintToString(args);
        EXPECT_NE(refusal.error.find("ne ide uz --detect"), std::string::npos) << refusal.error;
    }
}

TEST(ParseCliOptions, RefusesWhatTheWindowCouldNotBeSetTo) {
    const std::vector<std::vector<std::string>> bad{
        {"--dir"},
        {"-C"},
        {"-Rf"},
        {"--no-search=1"},
        {"--he", "yes"},
        {"--here-only"},
        {"-Z"},
        {"--no-search", "--replace", "x"},
        {"a", "b", "a"},
        {""},
        {"--read-only=y"},
        {"--ahead", "-1"},
        {"--ahead", "65"},
        {"--ahead=2x"},
        {"--ahead", ""},
        {"--ahead"},
    };
    for (const std::vector<std::string>& args : bad) {
        const ParseResult parsed = ParseCliOptions(args);
        EXPECT_FALSE(parsed.ok()) << ::testing::PrintToString(args);
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

// A NAME with a folder in it is a path; the parser keeps it as given for vlm to take apart.
TEST(ParseCliOptions, NamesWithAFolderAreKeptAsGiven) {
    const ParseResult parsed = ParseCliOptions({".", "x/y.htm", "/abs/a.htm", "..", "b.htm"});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.options.names,
              (std::vector<std::string>{".", "x/y.htm", "/abs/a.htm", "..", "b.htm"}));
}

}  // namespace
}  // namespace velmora::cli

namespace velmora::cli {
namespace {

// -n/--dry-run and --backup[=SUFFIX]: the suffix only attached, ".bak" without one.
struct CheckAndBackupCase {
    const char* label;
    std::vector<std::string> args;
    bool dry_run;
    std::optional<std::string> backup_suffix;
    std::vector<std::string> names;
    std::string error;
};

class CheckAndBackupOptions : public ::testing::TestWithParam<CheckAndBackupCase> {};

TEST_P(CheckAndBackupOptions, ParseAsTheWindowsControls) {
    const CheckAndBackupCase& c = GetParam();
    const ParseResult parsed = ParseCliOptions(c.args);
    EXPECT_EQ(parsed.error, c.error);
    if (!c.error.empty())
        return;
    EXPECT_EQ(parsed.options.dry_run, c.dry_run);
    EXPECT_EQ(parsed.options.backup_suffix, c.backup_suffix);
    EXPECT_EQ(parsed.options.names, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CheckAndBackupOptions,
    ::testing::Values(
        CheckAndBackupCase{"none", {}, false, std::nullopt, {}, ""},
        CheckAndBackupCase{"dry run short", {"-n"}, true, std::nullopt, {}, ""},
        CheckAndBackupCase{"dry run twice", {"-Rn", "--dry-run"}, true, std::nullopt, {}, ""},
        CheckAndBackupCase{"backup", {"--backup"}, false, ".bak", {}, ""},
        CheckAndBackupCase{
            "backup then a name", {"--backup", ".orig"}, false, ".bak", {".orig"}, ""},
        CheckAndBackupCase{"backup suffix tilde", {"--backup=~"}, false, "~", {}, ""},
        CheckAndBackupCase{"backup empty suffix",
                           {"--backup="},
                           false,
                           std::nullopt,
                           {},
                           "opcija --backup= traži nastavak"},
        CheckAndBackupCase{"backup suffix with slash",
                           {"--backup=x/y"},
                           false,
                           std::nullopt,
                           {},
                           "nastavak sigurnosne kopije 'x/y' ne smije sadržavati '/'"},
        CheckAndBackupCase{"dry run with a value",
                           {"--dry-run=da"},
                           false,
                           std::nullopt,
                           {},
                           "opcija --dry-run ne uzima vrijednost"}),
    velmora::testing::ByLabel{});

}  // namespace
}  // namespace velmora::cli
