// --list-tables=tab: each table on a line of its own, its side, a tab and its name as
// --list-tables prints it, for a script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/published_tables.h"
#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli_test {
namespace {

using velmora::testing::kNewTableNames;
using velmora::testing::kOldSelectorItems;
using velmora::testing::RunVlm;
using velmora::testing::TempTree;
using velmora::testing::VlmOutput;

TEST(VlmListTablesTab, EachNameAfterItsSideAndATabTheCustomOnesOnBothSides) {
    TempTree tree;
    // A Windows-1250 letter in a custom name: listed as UTF-8, as --list-tables lists it.
    tree.Write("vlm.cfg",
               "(set1);\r\n___Imena\r\nMoj \x8A"
               "et;Tvoj\r\n");
    const VlmOutput plain = RunVlm({"--list-tables"}, tree.root());
    const VlmOutput tab = RunVlm({"--list-tables=tab"}, tree.root());

    EXPECT_EQ(tab.exit_code, 0);
    EXPECT_EQ(tab.err, "");
    std::vector<std::string> expected;
    const std::vector<std::string> custom{
        "Moj \xC5\xA0"
        "et",
        "Tvoj"};
    for (const std::string& name : kOldSelectorItems)
        expected.push_back("stara\t" + name);
    for (const std::string& name : custom)
        expected.push_back("stara\t" + name);
    for (const std::string& name : kNewTableNames)
        expected.push_back("nova\t" + name);
    for (const std::string& name : custom)
        expected.push_back("nova\t" + name);
    EXPECT_EQ(tab.Rows(), expected);
    // The names are those of the plain list, in its order.
    std::vector<std::string> names;
    for (const std::string& row : tab.Rows())
        names.push_back(row.substr(row.find('\t') + 1));
    EXPECT_EQ(names, plain.Rows());
}

TEST(VlmListTablesTab, TakesNoOtherForm) {
    TempTree tree;
    for (const auto& [arg, message] : std::vector<std::pair<std::string, std::string>>{
             {"--list-tables=", "vlm: opcija --list-tables= traži oblik"},
             {"--list-tables=csv", "vlm: nepoznat oblik 'csv' za --list-tables (samo tab)"}}) {
        const VlmOutput result = RunVlm({arg}, tree.root());
        EXPECT_EQ(result.exit_code, 2) << arg;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, message + " (upute: vlm --help)\n");
    }
}

}  // namespace
}  // namespace velmora::cli_test
