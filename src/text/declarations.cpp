/*
 * Scans a text for the places where it names its own encoding, and compares, rewrites or checks
 * those names. FindDeclarations is the base: it reads the opening through OpeningDeclaration, then
 * the meta elements through MetaDeclarations, and both record a name's byte offset and a copy of
 * it through Add. MoveDeclarations edits the text at those offsets, which hold only for the text
 * as it was scanned. ClaimsUtf8Falsely sets the names found against the bytes present.
 */
#include "text/declarations.h"

#include <algorithm>
#include <cstring>

#include "text/ascii_case.h"
#include "text/detect_evidence.h"
#include "text/page/kernels.h"

namespace velmora {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

using ascii::Lower;
using ascii::StartsFolded;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Serves two checks: where a name stops, and whether a keyword begins a word. As "-" belongs to
// the set, "accept-charset" is not taken for "charset".
bool NameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

// The name after "=" at `at`: spaces, an optional quote, then the name's characters. Its
// offset, or npos when there is no name.
std::size_t NameAfterEquals(std::string_view text, std::size_t at, std::size_t end) {
    // For charset="utf-8" the "=" is at i + 7 and the quote at i + 8, so the answer is i + 9. The
    // closing quote is not checked; NameEnd stops at it as at any other character outside the set.
    while (at < end && IsSpace(text[at]))
        ++at;
    if (at >= end || text[at] != '=')
        return std::string_view::npos;
    ++at;
    while (at < end && IsSpace(text[at]))
        ++at;
    if (at < end && (text[at] == '"' || text[at] == '\''))
        ++at;
    if (at >= end || !NameCharacter(text[at]))
        return std::string_view::npos;
    return at;
}

std::size_t NameEnd(std::string_view text, std::size_t at, std::size_t end) {
    while (at < end && NameCharacter(text[at]))
        ++at;
    return at;
}

void Add(std::vector<EncodingDeclaration>& found, DeclarationForm form, std::string_view text,
         std::size_t name_at, std::size_t end) {
    const std::size_t name_end = NameEnd(text, name_at, end);
    found.push_back({form, name_at, std::string(text.substr(name_at, name_end - name_at))});
}

// The charset= of one <meta ...> element, from `from` to its ">" (end).
void MetaDeclarations(std::string_view text, std::size_t from, std::size_t end,
                      std::vector<EncodingDeclaration>& found) {
    // The caller passes the position just after "<meta", so text[i - 1] below is always inside the
    // text.
    for (std::size_t i = from; i + 7 <= end; ++i) {
        if (Lower(text[i]) != 'c' || !StartsFolded(text, i, "charset"))
            continue;
        // A whole word: "charset" as an attribute or a parameter, not the end of another.
        if (NameCharacter(text[i - 1]))
            continue;
        const std::size_t name_at = NameAfterEquals(text, i + 7, end);
        if (name_at == std::string_view::npos)
            continue;
        Add(found, DeclarationForm::kMeta, text, name_at, end);
        i = name_at;
    }
}

// The XML declaration and the @charset rule, which only open a text.
void OpeningDeclaration(std::string_view text, std::vector<EncodingDeclaration>& found) {
    std::size_t at = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    // Compared with exact letter case and before white space is skipped, so a blank ahead of the
    // rule rules it out. A text shorter than 10 bytes simply compares unequal.
    if (text.compare(at, 10, "@charset \"") == 0 || text.compare(at, 10, "@charset '") == 0) {
        const std::size_t name_at = at + 10;
        const std::size_t end = std::min(text.size(), name_at + 64);
        if (name_at < end && NameCharacter(text[name_at]))
            Add(found, DeclarationForm::kStyleSheet, text, name_at, end);
        return;
    }
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    // The white space required after "<?xml" keeps out "<?xml-stylesheet".
    if (!StartsFolded(text, at, "<?xml") || at + 5 >= text.size() || !IsSpace(text[at + 5]))
        return;
    const std::size_t close = text.find("?>", at);
    const std::size_t end = close == std::string_view::npos ? text.size() : close;
    for (std::size_t i = at + 5; i + 8 <= end; ++i) {
        if (!StartsFolded(text, i, "encoding") || !IsSpace(text[i - 1]))
            continue;
        const std::size_t name_at = NameAfterEquals(text, i + 8, end);
        if (name_at != std::string_view::npos)
            Add(found, DeclarationForm::kXml, text, name_at, end);
        // The first "encoding" that follows white space settles the search, even when no name
        // comes after it.
        return;
    }
}

}  // namespace

std::vector<EncodingDeclaration> FindDeclarations(std::string_view text, bool at_start) {
    std::vector<EncodingDeclaration> found;
    if (at_start)
        OpeningDeclaration(text, found);
    for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
        if (!StartsFolded(text, i, "<meta") || i + 5 >= text.size())
            continue;
        const char after = text[i + 5];
        // Turns away longer element names such as "<metadata".
        if (!IsSpace(after) && after != '/' && after != '>')
            continue;
        const std::size_t close = text.find('>', i + 5);
        const std::size_t end = close == std::string_view::npos ? text.size() : close;
        MetaDeclarations(text, i + 5, end, found);
        // With no ">" left, the element ran to the end of the text, so nothing remains to scan.
        if (close == std::string_view::npos)
            break;
        i = close;
    }
    return found;
}

bool SameEncoding(std::string_view a, std::string_view b) {
    return detect_evidence::CanonicalEncoding(a) == detect_evidence::CanonicalEncoding(b);
}

// The name must not be a view into text, whose bytes change while it is still being read. The
// names in found are copies and survive the edits.
long long MoveDeclarations(std::string& text, std::string_view name, bool at_start) {
    const std::vector<EncodingDeclaration> found = FindDeclarations(text, at_start);
    long long moved = 0;
    // From the last, so that the offsets of those before stay as they are.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        if (SameEncoding(it->name, name))
            continue;
        text.replace(it->offset, it->name.size(), name);
        ++moved;
    }
    return moved;
}

std::optional<std::string> DeclaredNameOf(std::string_view table_name, const CodeTable& table) {
    if (!table.empty() && StartsFolded(table[0], 0, "charset=")) {
        const std::string_view header(table[0]);
        // The prefix is 8 bytes, so "charset=ISO-8859-2" gives end 18 and a name of 10. An empty
        // value leaves end at 8 and falls through to the check of the table's name.
        const std::size_t end = NameEnd(header, 8, header.size());
        if (end > 8)
            return std::string(header.substr(8, end - 8));
    }
    if (table_name == table_names::kDos852)
        return std::string("IBM852");
    return std::nullopt;
}

bool ClaimsUtf8Falsely(std::string_view text) {
    const std::vector<EncodingDeclaration> found = FindDeclarations(text);
    if (std::none_of(found.begin(), found.end(), [](const EncodingDeclaration& declaration) {
            return SameEncoding(declaration.name, "UTF-8");
        }))
        return false;
    for (std::size_t i = 0; i < text.size();) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative and pass for
        // ASCII.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = page::DecodeUtf8(text.data(), text.size(), i, &code);
        // Returning here also keeps the loop moving, since a length of 0 would leave i where it
        // is.
        if (length == 0)
            return true;
        i += length;
    }
    return false;
}

}  // namespace velmora
