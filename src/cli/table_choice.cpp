#include "cli/table_choice.h"

#include <algorithm>
#include <cctype>

#include "tables/code_table.h"

namespace velmora::cli {
namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

const std::vector<std::pair<std::string_view, std::string_view>>& TableAliases() {
    using namespace table_names;
    // "utf8" has always named the references of "Unicode UTF-8" and keeps that sense; real
    // UTF-8 is "pravi-utf8".
    static const std::vector<std::pair<std::string_view, std::string_view>> aliases{
        {"cp1250", kWindows1250},    {"windows-1250", kWindows1250},
        {"iso-8859-2", kIso88592},   {"latin2", kIso88592},
        {"utf8", kUnicodeUtf8},      {"unicode", kUnicodeUtf8},
        {"cp852", kDos852},          {"dos", kDos852},
        {"croscii", kCroscii},       {"html", kSymbolicHtml},
        {"symbolic", kSymbolicHtml}, {"ccdsz", kCcdsz},
        {"ascii", kCcdsz},           {"pravi-utf8", kRealUtf8},
        {"pravi", kRealUtf8},        {"prepoznaj", kOwnTable},
        {"svoja", kOwnTable},
    };
    return aliases;
}

std::optional<std::string> ResolveTableName(std::string_view typed,
                                            const std::vector<std::string>& side_names) {
    if (std::ranges::find(side_names, typed) != side_names.end())
        return std::string(typed);
    for (const auto& [alias, name] : TableAliases()) {
        if (EqualsIgnoringAsciiCase(alias, typed) &&
            std::ranges::find(side_names, name) != side_names.end()) {
            return std::string(name);
        }
    }
    return std::nullopt;
}

}  // namespace velmora::cli
