#include "run/listing.h"

#include <algorithm>
#include <cstdint>

#include "fs/listing.h"
#include "fs/path.h"
#include "tables/codepage.h"

namespace velmora {
namespace {

// A byte that is not part of valid UTF-8 stands for itself, above every code point, so that it
// never equals a decoded character.
constexpr char32_t kRawByteBase = 0x110000;

// One character of a name: a code point, or kRawByteBase + byte for an invalid byte.
std::vector<char32_t> DecodeName(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            length = 1;
            cp = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
            cp = b0 & 0x1F;
            min = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            cp = b0 & 0x0F;
            min = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            cp = b0 & 0x07;
            min = 0x10000;
        }
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) {
                valid = false;
            } else {
                cp = (cp << 6) | (b & 0x3F);
            }
        }
        if (valid && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        if (valid) {
            out.push_back(cp);
            i += static_cast<std::size_t>(length);
        } else {
            out.push_back(kRawByteBase + b0);
            ++i;
        }
    }
    return out;
}

// The lower-case form of a character: ASCII letters, and the case pairs of Windows-1250
// mapped through Unicode (Š/š, Ž/ž, Č/č, Ł/ł, ...). Every other character stays as it is.
char32_t FoldCase(char32_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    if (c >= kRawByteBase)
        return c;
    const unsigned char byte = UnicodeToCp1250(c);
    if (byte == '?')
        return c;
    return Cp1250ToUnicode(Cp1250ToLower(byte));
}

std::vector<char32_t> FoldedName(std::string_view text) {
    std::vector<char32_t> chars = DecodeName(text);
    for (char32_t& c : chars)
        c = FoldCase(c);
    return chars;
}

// "*" matches any run of characters, "?" exactly one; everything else itself.
bool MatchesPattern(const std::vector<char32_t>& name, const std::vector<char32_t>& pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t star = std::string::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            resume = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The folder's entries of one kind, in name order.
std::vector<std::string> SortedEntries(const std::string& folder, EntryKind kind) {
    std::vector<std::string> names = ListFolderEntries(folder, kind);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NameLess(a, b); });
    return names;
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
    const std::vector<char32_t> folded_name = FoldedName(name);
    std::size_t start = 0;
    while (start <= mask.size()) {
        std::size_t end = mask.find(';', start);
        if (end == std::string_view::npos)
            end = mask.size();
        const std::string_view pattern = TrimBlanks(mask.substr(start, end - start));
        if (!pattern.empty()) {
            const std::vector<char32_t> folded = FoldedName(pattern);
            if (MatchesPattern(folded_name, folded))
                return true;
            // As on the file lists of the program's first platform, a pattern ending in ".*"
            // also takes a name without that extension: "*.*" lists every file.
            if (folded.size() >= 2 && folded[folded.size() - 2] == U'.' && folded.back() == U'*') {
                const std::vector<char32_t> stem(folded.begin(), folded.end() - 2);
                if (MatchesPattern(folded_name, stem))
                    return true;
            }
        }
        start = end + 1;
    }
    return false;
}

std::vector<std::string> ListFolderFiles(const std::string& folder, std::string_view mask) {
    std::vector<std::string> names = SortedEntries(folder, EntryKind::kFile);
    std::erase_if(names, [&](const std::string& name) { return !MatchesMask(name, mask); });
    return names;
}

std::vector<std::string> ListFolderSubfolders(const std::string& folder) {
    std::vector<std::string> paths = SortedEntries(folder, EntryKind::kFolder);
    for (std::string& path : paths)
        path = JoinPath(folder, path);
    return paths;
}

bool NameLess(std::string_view a, std::string_view b) {
    const std::vector<char32_t> fa = FoldedName(a);
    const std::vector<char32_t> fb = FoldedName(b);
    if (fa != fb)
        return std::lexicographical_compare(fa.begin(), fa.end(), fb.begin(), fb.end());
    return a < b;
}

}  // namespace velmora
