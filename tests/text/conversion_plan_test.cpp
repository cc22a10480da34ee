// The plan of a folder (which entries, in which order, how entry 0 is matched) and the check
// that refuses a pair of working tables the plan would read past.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/code_table.h"
#include "base/platform_error.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"

namespace velmora {
namespace {

constexpr const char* kCustomA = "Moja tablica";
constexpr const char* kCustomB = "Druga tablica";

struct PlanCase {
    const char* label;
    std::string old_name;
    bool search_replace;   // chkSRhide
    bool convert_letters;  // chkCPhide
    std::int16_t custom_count;
    std::string custom_name1;
    std::string custom_name2;
    ConversionPlan expected;  // CaseMode is checked separately for both chkCase values
};

std::vector<PlanCase> PlanCases() {
    const std::string dos = "MS DOS CP-852";
    std::vector<PlanCase> cases;
    // Every cell of the plan table, for each kind of old table.
    for (auto [label, name] :
         {std::pair{"dos", dos}, std::pair{"windows", std::string("Windows CP-1250")},
          std::pair{"unicode", std::string("Unicode UTF-8")},
          std::pair{"symbolic", std::string("Symbolic HTML tags")},
          std::pair{"croscii", std::string("CROSCII CP-999")},
          std::pair{"iso", std::string("ISO 8859-2")}}) {
        const bool is_dos = name == dos;
        for (bool letters : {true, false}) {
            cases.push_back(
                {label, name, true, letters, 14, kCustomA, kCustomB,
                 letters ? (is_dos ? ConversionPlan{10, 0, -1, 0} : ConversionPlan{0, 10, 1, 0})
                         : ConversionPlan{0, 0, 1, 0}});
            cases.push_back({label, name, false, letters, 14, kCustomA, kCustomB,
                             is_dos ? ConversionPlan{10, 1, -1, 0} : ConversionPlan{1, 10, 1, 0}});
        }
    }
    for (const char* custom : {kCustomA, kCustomB}) {
        for (bool letters : {true, false}) {
            cases.push_back({"custom", custom, true, letters, 14, kCustomA, kCustomB,
                             letters ? ConversionPlan{0, 14, 1, 0} : ConversionPlan{0, 0, 1, 0}});
            cases.push_back({"custom", custom, false, letters, 14, kCustomA, kCustomB,
                             ConversionPlan{1, 14, 1, 0}});
        }
    }
    // A custom old table without entries: letters alone visit nothing.
    cases.push_back({"custom, no entries", kCustomA, false, true, 0, kCustomA, kCustomB,
                     ConversionPlan{1, 0, 1, 0}});
    cases.push_back({"custom, no entries", kCustomA, true, true, 0, kCustomA, kCustomB,
                     ConversionPlan{0, 0, 1, 0}});
    // Names are compared with "MS DOS CP-852" first, then with the custom names.
    cases.push_back({"custom named like DOS", dos, true, true, 14, dos, kCustomB,
                     ConversionPlan{10, 0, -1, 0}});
    // A built-in name borne by a custom table takes the custom row.
    cases.push_back({"custom named like Windows", "Windows CP-1250", true, true, 14,
                     "Windows CP-1250", kCustomB, ConversionPlan{0, 14, 1, 0}});
    // Comparison is exact: letter case and a trailing space matter.
    cases.push_back({"custom name in other case", "moja tablica", true, true, 14, kCustomA,
                     kCustomB, ConversionPlan{0, 10, 1, 0}});
    cases.push_back({"dos name with a space", "MS DOS CP-852 ", false, true, 14, kCustomA, kCustomB,
                     ConversionPlan{1, 10, 1, 0}});
    cases.push_back({"dos name in other case", "ms dos cp-852", true, true, 14, kCustomA, kCustomB,
                     ConversionPlan{0, 10, 1, 0}});
    return cases;
}

PlanInputs Inputs(const std::string& old_name, bool sr, bool cp, std::int16_t count,
                  const std::string& custom_name1 = kCustomA,
                  const std::string& custom_name2 = kCustomB) {
    PlanInputs in;
    in.old_table_name = old_name;
    in.search_replace = sr;
    in.convert_letters = cp;
    in.custom_name1 = custom_name1;
    in.custom_name2 = custom_name2;
    in.custom_count = count;
    in.custom_loaded = true;
    return in;
}

TEST(ComputeConversionPlan, EveryCellOfThePlanTableForBothCaseModes) {
    for (const PlanCase& c : PlanCases()) {
        for (bool case_sensitive : {false, true}) {
            PlanInputs in = Inputs(c.old_name, c.search_replace, c.convert_letters, c.custom_count,
                                   c.custom_name1, c.custom_name2);
            in.case_sensitive = case_sensitive;
            ConversionPlan expected = c.expected;
            expected.CaseMode = case_sensitive ? 0 : 1;
            const ConversionPlan got = ComputeConversionPlan(in);
            EXPECT_EQ(got, expected)
                << c.label << " old=\"" << c.old_name << "\" SR=" << c.search_replace
                << " CP=" << c.convert_letters << " case=" << case_sensitive << ": got "
                << got.FirstEntry << "," << got.LastEntry << "," << got.Step << " mode "
                << got.CaseMode;
        }
    }
}

TEST(ComputeConversionPlan, NoTableFileMeansNoCustomRow) {
    PlanInputs in;
    in.old_table_name = "Windows CP-1250";
    in.search_replace = false;
    in.convert_letters = true;
    EXPECT_EQ(ComputeConversionPlan(in), (ConversionPlan{1, 10, 1, 1}));
}

CodeTable TableOf(int letters, const std::string& header = "h") {
    CodeTable table{header};
    for (int i = 1; i <= letters; ++i)
        table.push_back("L" + std::to_string(i));
    return table;
}

const CodeTable& Builtin(const char* name) {
    const CodeTable* table = FindCodeTable(name, CustomTables{});
    EXPECT_NE(table, nullptr) << name;
    static const CodeTable kNone;
    return table ? *table : kNone;
}

struct CheckCase {
    const char* label;
    PlanInputs in;
    CodeTable from;
    CodeTable to;
    bool refused;  // the plan would read past one of the tables
};

std::vector<CheckCase> CheckCases() {
    constexpr bool kRefused = true;
    constexpr bool kAccepted = false;
    return {
        {"custom old with 12 letters, built-in new", Inputs(kCustomA, true, true, 12), TableOf(12),
         Builtin("ISO 8859-2"), kRefused},
        {"custom old with 12 letters, letters only", Inputs(kCustomA, false, true, 12), TableOf(12),
         Builtin("Windows CP-1250"), kRefused},
        {"built-in old, custom new with 8 letters", Inputs("Windows CP-1250", true, true, 8),
         Builtin("Windows CP-1250"), TableOf(8), kRefused},
        {"DOS old, custom new with 9 letters", Inputs("MS DOS CP-852", true, true, 9),
         Builtin("MS DOS CP-852"), TableOf(9), kRefused},
        {"DOS old letters only, custom new with 9 letters", Inputs("MS DOS CP-852", false, true, 9),
         Builtin("MS DOS CP-852"), TableOf(9), kRefused},
        {"built-in name borne by a custom table with 12 letters",
         Inputs("Windows CP-1250", true, true, 12, "Windows CP-1250"), Builtin("Windows CP-1250"),
         TableOf(12), kRefused},
        {"built-in pair", Inputs("Windows CP-1250", true, true, 0), Builtin("Windows CP-1250"),
         Builtin("Unicode UTF-8"), kAccepted},
        {"DOS to built-in", Inputs("MS DOS CP-852", true, true, 0), Builtin("MS DOS CP-852"),
         Builtin("CCDSZ"), kAccepted},
        {"custom pair of 12", Inputs(kCustomA, true, true, 12), TableOf(12), TableOf(12),
         kAccepted},
        {"custom pair of 5", Inputs(kCustomB, false, true, 5), TableOf(5), TableOf(5), kAccepted},
        {"custom old with 10 letters, built-in new", Inputs(kCustomA, true, true, 10), TableOf(10),
         Builtin("Windows CP-1250"), kAccepted},
        {"custom old with 12, search only", Inputs(kCustomA, true, false, 12), TableOf(12),
         Builtin("Windows CP-1250"), kAccepted},
        {"built-in old, custom new with 3, search only", Inputs("ISO 8859-2", true, false, 3),
         Builtin("ISO 8859-2"), TableOf(3), kAccepted},
        {"custom old without letters, letters only", Inputs(kCustomA, false, true, 0), TableOf(0),
         TableOf(0), kAccepted},
    };
}

TEST(CheckConversionPlan, RefusesExactlyTheTablesTooShortForThePlan) {
    for (const CheckCase& c : CheckCases()) {
        const ConversionPlan plan = ComputeConversionPlan(c.in);
        const auto refusal = CheckConversionPlan(plan, c.from, c.to);
        if (c.refused) {
            ASSERT_TRUE(refusal.has_value()) << c.label;
            EXPECT_NE(refusal->find("tablic"), std::string::npos) << c.label << ": " << *refusal;
            // The pass itself never reads past a table either: it stops with an error.
            const std::string text = "L1 L9 L10 L11 L12 h";
            EXPECT_THROW(ConvertText(text, c.from, c.to, plan), PlatformError) << c.label;
            EXPECT_THROW(ConvertTextPlain(text, c.from, c.to, plan), PlatformError) << c.label;
        } else {
            EXPECT_FALSE(refusal.has_value()) << c.label << ": " << refusal.value_or("");
            const std::string text = "L1 L5 h";
            EXPECT_NO_THROW(ConvertText(text, c.from, c.to, plan)) << c.label;
            EXPECT_NO_THROW(ConvertTextPlain(text, c.from, c.to, plan)) << c.label;
        }
    }
}

}  // namespace
}  // namespace velmora
