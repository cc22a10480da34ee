/*
 * Picks out of server settings text the charsets that its directives name, in the order found. The
 * text is cut into physical lines, and lines that continue are joined into one logical line. That
 * line is split into words, and its first word decides where a charset is looked for. Results
 * gather in one list passed down by reference, and a line that names no charset adds nothing.
 */
#include "text/server_charset.h"

#include <algorithm>
#include <optional>

#include "text/ascii_case.h"

namespace velmora {
namespace {

using ascii::Lower;

// Adds one result for each character, so a position found in the folded text also holds in the
// original, which CharsetParameter relies on.
std::string Folded(std::string_view word) {
    std::string folded;
    for (const char c : word)
        folded += Lower(c);
    return folded;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// The words of a directive line: separated by white space, a quoted word whole.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::string word;
        if (line[i] == '"' || line[i] == '\'') {
            const char quote = line[i++];
            // There are no escapes: the word runs to the next quote of the same kind, or to the
            // line's end if none follows.
            while (i < line.size() && line[i] != quote)
                word += line[i++];
            ++i;
        } else {
            while (i < line.size() && !IsSpace(line[i]))
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The charset parameter of a media type ("text/html; charset=windows-1250").
std::optional<std::string> CharsetParameter(std::string_view type) {
    const std::string folded = Folded(type);
    const std::size_t at = folded.find("charset=");
    if (at == std::string::npos)
        return std::nullopt;
    // Past the 8 characters of "charset=". In "text/html; charset=windows-1250" the match is at
    // 11, so the name runs from 19 to 31.
    std::size_t begin = at + 8;
    while (begin < type.size() && (type[begin] == '"' || type[begin] == '\''))
        ++begin;
    std::size_t end = begin;
    while (end < type.size() && type[end] != ';' && type[end] != '"' && type[end] != '\'' &&
           !IsSpace(type[end]))
        ++end;
    if (end == begin)
        return std::nullopt;
    return std::string(type.substr(begin, end - begin));
}

void Directive(const std::vector<std::string>& words, std::size_t line,
               std::vector<ServerCharset>& found) {
    if (words.size() < 2)
        return;
    const std::string name = Folded(words[0]);
    if (name == "adddefaultcharset") {
        const std::string value = Folded(words[1]);
        if (value == "off")
            return;
        found.push_back({words[0], value == "on" ? std::string("ISO-8859-1") : words[1], line});
        return;
    }
    if (name == "addcharset") {
        found.push_back({words[0], words[1], line});
        return;
    }
    if (name == "addtype" || name == "forcetype" || name == "header") {
        // Header [condition] set|append|... Content-Type "type; charset=..."
        if (name == "header") {
            // The header's name is sought among all the words, since a condition and an action may
            // stand before it.
            const auto content_type = std::find_if(
                words.begin(), words.end(),
                [](const std::string& word) { return Folded(word) == "content-type"; });
            if (content_type == words.end())
                return;
        }
        for (std::size_t k = 1; k < words.size(); ++k) {
            // The first word with a charset ends the search, so a line adds one entry at most.
            if (const std::optional<std::string> charset = CharsetParameter(words[k])) {
                found.push_back({words[0], *charset, line});
                return;
            }
        }
    }
}

}  // namespace

std::vector<ServerCharset> ServerCharsets(std::string_view settings) {
    std::vector<ServerCharset> found;
    std::size_t line_number = 1;
    std::size_t at = 0;
    std::string logical;
    std::size_t logical_line = 1;
    // With <=, a text that ends in a newline gets one more, empty line, which completes a
    // directive continued just before it.
    while (at <= settings.size()) {
        const std::size_t newline = std::min(settings.find('\n', at), settings.size());
        std::string_view line = settings.substr(at, newline - at);
        // Must come before the backslash test, or a continued line ending in CR LF would not be
        // seen as one.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (logical.empty())
            logical_line = line_number;
        const bool goes_on = !line.empty() && line.back() == '\\';
        logical.append(line.substr(0, goes_on ? line.size() - 1 : line.size()));
        if (!goes_on) {
            const std::size_t first = logical.find_first_not_of(" \t");
            if (first != std::string::npos && logical[first] != '#')
                Directive(Words(logical), logical_line, found);
            logical.clear();
        } else {
            // Keeps the joined words apart, and keeps logical non-empty so that logical_line stays
            // at the first line.
            logical += ' ';
        }
        if (newline >= settings.size())
            break;
        at = newline + 1;
        ++line_number;
    }
    return found;
}

}  // namespace velmora
