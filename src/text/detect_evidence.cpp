/*
 * Supplies evidence about a text's encoding: what the text declares about itself, and how
 * plausible single bytes, characters and numeric references are as signs or letters. The functions
 * share no state beyond constant tables and report a miss through an empty string, false or a
 * negative number. A declared name is returned as written; it is brought to canonical form only
 * when compared, so spellings such as "Latin-2" and "ISO_8859-2" meet there. The check for
 * references to a wrong letter builds on the reference parser and relies on its -1 for malformed
 * input.
 */
#include "text/detect_evidence.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "text/ascii_case.h"

namespace velmora::detect_evidence {
namespace {

using ascii::Lower;
using ascii::StartsFolded;

// A name without letter case, "-", "_" and spaces: "ISO-8859-2" and "iso_8859_2" alike.
std::string Folded(std::string_view name) {
    std::string folded;
    for (const char c : name) {
        if (c != '-' && c != '_' && c != ' ')
            folded += Lower(c);
    }
    return folded;
}

// The one name of a code page that its other names stand for.
std::string Canonical(std::string_view name) {
    const std::string folded = Folded(name);
    // Keys must be in folded form (lower case, no "-", "_" or space), or they can never match:
    // "x-cp1250" arrives here as "xcp1250". A name without an entry comes back merely folded,
    // which is how "windows-1250" reaches "windows1250".
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kAliases{{
        {"cp1250", "windows1250"},
        {"xcp1250", "windows1250"},
        {"win1250", "windows1250"},
        {"iso88592", "iso88592"},
        {"latin2", "iso88592"},
        {"l2", "iso88592"},
        {"isoir101", "iso88592"},
        {"cp852", "ibm852"},
        {"852", "ibm852"},
        {"dos852", "ibm852"},
        {"utf8", "utf8"},
        {"latin1", "iso88591"},
        {"l1", "iso88591"},
        {"cp819", "iso88591"},
    }};
    for (const auto& [alias, canonical] : kAliases) {
        if (folded == alias)
            return std::string(canonical);
    }
    return folded;
}

bool NameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_' || c == '.' || c == ':';
}

// The name that starts at `at` after optional spaces and a quote.
std::string NameAt(std::string_view text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '"' || text[at] == '\''))
        ++at;
    std::size_t end = at;
    while (end < text.size() && NameCharacter(text[end]))
        ++end;
    return std::string(text.substr(at, end - at));
}

}  // namespace

std::string CanonicalEncoding(std::string_view name) {
    return Canonical(name);
}

std::string DeclaredEncoding(std::string_view text) {
    const std::string_view look = text.substr(0, std::min(text.size(), kDeclarationLook));
    // The scan stops only at bytes that can start a declaration, and the first one with a
    // non-empty name wins. An empty name, as in "charset=;", lets the search go on.
    for (std::size_t i = look.find_first_of("cC<"); i != std::string_view::npos;
         i = look.find_first_of("cC<", i + 1)) {
        const char c = Lower(look[i]);
        if (c == 'c' && StartsFolded(look, i, "charset=")) {
            std::string name = NameAt(look, i + 8);
            if (!name.empty())
                return name;
        } else if (c == '<' && StartsFolded(look, i, "<?xml")) {
            const std::size_t end = look.find("?>", i);
            // Bounded by "?>" so that the word "encoding" later in the document is not taken for
            // the declaration; if the look ends first, the rest of it is searched.
            const std::string_view head =
                look.substr(i, end == std::string_view::npos ? look.size() - i : end - i);
            // Nine characters are the eight of "encoding" and at least one more for the "=".
            for (std::size_t k = 0; k + 9 <= head.size(); ++k) {
                if (StartsFolded(head, k, "encoding")) {
                    std::size_t at = k + 8;
                    while (at < head.size() && head[at] == ' ')
                        ++at;
                    if (at < head.size() && head[at] == '=') {
                        std::string name = NameAt(head, at + 1);
                        if (!name.empty())
                            return name;
                    }
                }
            }
        }
    }
    return {};
}

bool DeclarationNames(std::string_view declared, std::string_view table_name,
                      const CodeTable& table) {
    // Without this, an empty declaration would equal a table entry that is a bare "charset=".
    if (declared.empty())
        return false;
    const std::string name = Canonical(declared);
    // A table's own charset entry is tried first; if it differs, the code page found by the
    // table's name can still match.
    if (!table.empty() && StartsFolded(table[0], 0, "charset=") &&
        Canonical(std::string_view(table[0]).substr(8)) == name)
        return true;
    if (const std::optional<CodePage> page = CodePageOfTable(table_name)) {
        switch (*page) {
            case CodePage::kWindows1250:
                return name == "windows1250";
            case CodePage::kIso88592:
                return name == "iso88592";
            case CodePage::kDos852:
                return name == "ibm852";
        }
    }
    return false;
}

// True when a code page other than `own` reads the byte as a common sign. Byte A9 with ISO 8859-2
// as `own` gives true, since Windows-1250 has © there. Without `own`, each page is asked.
bool SymbolElsewhere(unsigned char byte, std::optional<CodePage> own) {
    static constexpr std::u32string_view kCommonSigns =
        U"\u00A4\u00A6\u00A7\u00A8\u00A9\u00AB\u00AC\u00AE\u00B0\u00B1\u00B4\u00B5"
        U"\u00B6\u00B7\u00B8\u00BB\u00D7\u00F7\u02C7\u02D8\u02DD\u02DB\u2013\u2014\u2018\u2019"
        U"\u201A\u201C\u201D\u201E\u2020\u2021\u2022\u2026\u2030\u2039\u203A\u20AC\u2122";
    if (byte < 0x80)
        return false;
    for (const CodePage page : kCodePages) {
        if (own && page == *own)
            continue;
        if (kCommonSigns.find(CodePageToUnicode(page, byte)) != std::u32string_view::npos)
            return true;
    }
    return false;
}

// Returns 1 for a sign that fits, 0 for no evidence, -1 for a poor fit. A × between two letters
// gives -1, but ’ there gives 1 because it serves as an apostrophe. The é of "café" gives 0, while
// an é with no letter beside it gives -1.
int SignFit(char32_t code, bool letter_before, bool letter_after) {
    static constexpr std::u32string_view kPageSigns =
        U"\u00A0\u00A9\u00AE\u00B0\u00B1\u00D7\u00F7\u00A7\u00B6\u00B7\u00AB\u00BB\u00B5"
        U"\u201E\u201C\u201D\u2018\u2019\u201A\u2013\u2014\u2026\u2022\u20AC\u2122\u2039"
        U"\u203A";
    if (kPageSigns.find(code) != std::u32string_view::npos)
        return (letter_before && letter_after && code != U'\u2019') ? -1 : 1;
    const bool latin_letter =
        (code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7) || code == 0xAA ||
        code == 0xBA;
    if (latin_letter && (letter_before || letter_after))
        return 0;
    return -1;
}

long NumericReferenceAt(std::string_view text, std::size_t at) {
    // Counted from the "&", this allows eight decimal or seven hex digits, so `code` cannot
    // overflow even a 32-bit long. The ";" may stand just past the limit.
    constexpr std::size_t kLongest = 10;
    if (at + 3 >= text.size() || text[at] != '&' || text[at + 1] != '#')
        return -1;
    std::size_t k = at + 2;
    const bool hex = text[k] == 'x' || text[k] == 'X';
    if (hex)
        ++k;
    const std::size_t first = k;
    long code = 0;
    for (; k < text.size() && k - at < kLongest; ++k) {
        const char c = Lower(text[k]);
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            break;
        code = code * (hex ? 16 : 10) + digit;
    }
    // Rejects a reference without digits ("&#x;"), one cut off by the end of the text, and one
    // that another character or too many digits separate from its ";".
    if (k == first || k >= text.size() || text[k] != ';')
        return -1;
    return code;
}

// `letter` indexes kLetters; outside 0 to 9 no letter is exempt. For letter 0, "&#268;" (10C, Č)
// gives false and "&#269;" (10D, č) gives true.
bool NamesAnotherLetter(std::string_view form, int letter) {
    static constexpr std::array<char32_t, 10> kLetters{0x10C, 0x10D, 0x106, 0x107, 0x110,
                                                       0x111, 0x160, 0x161, 0x17D, 0x17E};
    if (form.empty() || form.back() != ';')
        return false;
    const long code = NumericReferenceAt(form, 0);
    // The first ";" must also be the last character, so the form is exactly one reference with
    // nothing after it.
    if (code < 0 || form.find(';') + 1 != form.size())
        return false;
    if (letter >= 0 && letter < 10 &&
        static_cast<char32_t>(code) == kLetters[static_cast<std::size_t>(letter)])
        return false;
    // The letters of Latin-1 and Latin Extended-A (without × and ÷).
    return code >= 0xC0 && code <= 0x17F && code != 0xD7 && code != 0xF7;
}

}  // namespace velmora::detect_evidence
