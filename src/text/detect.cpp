#include "text/detect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "tables/codepage.h"
#include "text/detect_evidence.h"
#include "text/detect_model.h"
#include "text/detect_plain_letters.h"
#include "text/scan/scan.h"

namespace velmora {
namespace {

// The model: what Croatian text looks like around the ten letters, and the weights.
using namespace detect_model;

enum class FormKind { kHighByte, kMultiByte, kMarkup, kSign };

double MeasuredShare(int letter) {
    long long total = 0;
    long long mine = 0;
    for (int i = 0; i < 10; ++i) {
        for (int count : kLetterContexts[static_cast<std::size_t>(i)]) {
            total += count;
            if (i == letter)
                mine += count;
        }
    }
    return (static_cast<double>(mine) + kSmoothing) /
           (static_cast<double>(total) + 10 * kSmoothing);
}

// A capital's share is taken as at least this part of its small letter's: the least of the
// other four pairs in the measured text (Ž to ž); Ć, 7 times in that text, is written more often
// elsewhere (Ćirilica, names).
constexpr double kLeastCapitalPart = 1.0 / 51;

double LetterShare(int letter) {
    const double measured = MeasuredShare(letter);
    if (letter % 2 != 0)
        return measured;
    return std::max(measured, MeasuredShare(letter + 1) * kLeastCapitalPart);
}

double LetterContext(int letter, int context) {
    const auto& row = kLetterContexts[static_cast<std::size_t>(letter)];
    int total = 0;
    for (int count : row)
        total += count;
    return (row[static_cast<std::size_t>(context)] + kSmoothing) / (total + kContexts * kSmoothing);
}

double SignContext(int context) {
    int total = 0;
    for (int count : kSignContexts)
        total += count;
    return (kSignContexts[static_cast<std::size_t>(context)] + kSmoothing) /
           (total + kContexts * kSmoothing);
}

// The share of a context among the contexts of each of the ten signs, the ten alike.
double SignContextEach(int context) {
    double sum = 0;
    for (const auto& row : kSignContextsEach) {
        int total = 0;
        for (int count : row)
            total += count;
        sum += (row[static_cast<std::size_t>(context)] + kSmoothing) /
               (total + kContexts * kSmoothing);
    }
    return sum / static_cast<double>(kSignContextsEach.size());
}

// The context of one sign: its own counts, drawn towards those of all ten by this many.
constexpr double kSignPull = 20;

double SignContextOf(unsigned char sign, int context) {
    const std::size_t index = kCrosciiSigns.find(static_cast<char>(sign));
    if (index == std::string_view::npos)
        return SignContext(context);
    const auto& row = kSignContextsEach[index];
    int total = 0;
    for (int count : row)
        total += count;
    return (row[static_cast<std::size_t>(context)] + kSignPull * SignContextEach(context)) /
           (total + kSignPull);
}

// The gain of a letter of one kind in each context, computed once.
struct GainTable {
    std::array<std::array<std::array<double, kContexts>, 10>, 4> gain{};
    GainTable() {
        for (int kind = 0; kind < 4; ++kind) {
            for (int letter = 0; letter < 10; ++letter) {
                for (int context = 0; context < kContexts; ++context) {
                    const double share = std::log(LetterShare(letter) * 10);
                    const double here = LetterContext(letter, context);
                    double value = 0;
                    switch (static_cast<FormKind>(kind)) {
                        case FormKind::kHighByte:
                            value = kHighByteBase + share + std::log(here * kContexts);
                            break;
                        case FormKind::kMultiByte:
                            value = kMultiByteBase + share + std::log(here * kContexts);
                            break;
                        case FormKind::kMarkup:
                            value = kMarkupBase + share + std::log(here * kContexts);
                            break;
                        case FormKind::kSign:
                            // What the sign itself weighs is taken off where the sign is known.
                            value = kSignCaution + std::log(kMeasuredLetters / kMeasuredCharacters *
                                                            LetterShare(letter) * here);
                            break;
                    }
                    gain[static_cast<std::size_t>(kind)][static_cast<std::size_t>(letter)]
                        [static_cast<std::size_t>(context)] = value;
                }
            }
        }
    }
    double Of(FormKind kind, int letter, int prev, int next) const {
        return gain[static_cast<std::size_t>(kind)][static_cast<std::size_t>(letter)]
                   [static_cast<std::size_t>(prev * 3 + next)];
    }
};

// What a sign form's gain takes off for the sign itself: the log of how often the sign stands
// in that context.
double SignLog(unsigned char sign, int context) {
    double share = kLeastSignShare;
    if (sign >= ' ' && sign <= '~') {
        share = std::max(share,
                         kSignCounts[static_cast<std::size_t>(sign - ' ')] / kMeasuredCharacters);
    }
    return std::log(share * SignContextOf(sign, context));
}

// SignLog of every byte in every context, computed once.
struct SignLogTable {
    std::array<std::array<double, kContexts>, 256> value{};
    SignLogTable() {
        for (int sign = 0; sign < 256; ++sign) {
            for (int context = 0; context < kContexts; ++context)
                value[static_cast<std::size_t>(sign)][static_cast<std::size_t>(context)] =
                    SignLog(static_cast<unsigned char>(sign), context);
        }
    }
};

// How much more often the ASCII letter (0 to 25) follows the letter than it stands anywhere.
double NextLetterLog(int letter, int next) {
    const auto& row = kNextLetters[static_cast<std::size_t>(letter)];
    double row_total = 0;
    for (int count : row)
        row_total += count;
    double all_total = 0;
    for (int count : kAllLetters)
        all_total += count;
    const double after =
        (row[static_cast<std::size_t>(next)] + kSmoothing) / (row_total + 26 * kSmoothing);
    const double anywhere =
        (kAllLetters[static_cast<std::size_t>(next)] + kSmoothing) / (all_total + 26 * kSmoothing);
    return std::clamp(std::log(after / anywhere), -kMostNextLetter, kMostNextLetter);
}

struct NextLetterTable {
    std::array<std::array<double, 26>, 10> value{};
    NextLetterTable() {
        for (int letter = 0; letter < 10; ++letter) {
            for (int next = 0; next < 26; ++next)
                value[static_cast<std::size_t>(letter)][static_cast<std::size_t>(next)] =
                    NextLetterLog(letter, next);
        }
    }
};

const NextLetterTable& NextLetters() {
    static const NextLetterTable table;
    return table;
}

const GainTable& Gains() {
    static const GainTable table;
    return table;
}

const SignLogTable& SignLogs() {
    static const SignLogTable table;
    return table;
}

// ---- Bytes ----

bool IsAsciiLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiWord(unsigned char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9');
}

// The length of the valid UTF-8 sequence of two bytes or more at i, or 0.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1Fu;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0Fu;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07u;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0u) != 0x80u)
            return 0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// The UTF-8 sequences of the text when every byte from 0x80 up is part of valid UTF-8, or 0.
// Looks only at the stops (which hold every byte from 0x80 up), in order.
std::size_t WhollyUtf8(std::string_view text, const std::vector<std::size_t>& stops) {
    std::size_t any = 0;
    std::size_t next = 0;  // where the next character starts
    for (const std::size_t at : stops) {
        if (at < next || static_cast<unsigned char>(text[at]) < 0x80)
            continue;
        const std::size_t length = Utf8SequenceAt(text, at);
        if (length == 0)
            return 0;
        ++any;
        next = at + length;
    }
    return any;
}

using ByteSet = std::array<bool, 256>;

constexpr ByteSet SetOf(std::string_view bytes) {
    ByteSet members{};
    for (const char c : bytes)
        members[static_cast<unsigned char>(c)] = true;
    return members;
}

// The first position from `from` on whose byte is in the set, or npos: a byte at a time, with a
// table, for the short stretches the sets are looked for in.
std::size_t FindIn(std::string_view text, std::size_t from, const ByteSet& set) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (set[static_cast<unsigned char>(text[i])])
            return i;
    }
    return std::string_view::npos;
}

bool AnyIn(std::string_view text, const ByteSet& set) {
    return FindIn(text, 0, set) != std::string_view::npos;
}

// ---- Markup: what no letter is read in ----

bool StartsWithFolded(std::string_view text, std::size_t at, std::string_view lower) {
    if (at + lower.size() > text.size())
        return false;
    for (std::size_t k = 0; k < lower.size(); ++k) {
        auto c = static_cast<unsigned char>(text[at + k]);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        if (c != static_cast<unsigned char>(lower[k]))
            return false;
    }
    return true;
}

// Where a tag, a comment, or the contents of a script or style element end when one starts at
// i; i itself when none does. A "<" that closes nowhere near is a sign, not a tag.
std::size_t MarkupEnd(std::string_view text, std::size_t i) {
    constexpr std::size_t kLongestTag = 4096;
    if (text[i] != '<' || i + 1 >= text.size())
        return i;
    if (text.compare(i, 4, "<!--") == 0) {
        const std::size_t end = text.find("-->", i + 4);
        return end == std::string_view::npos ? text.size() : end + 3;
    }
    const auto next = static_cast<unsigned char>(text[i + 1]);
    const bool closing = next == '/' && i + 2 < text.size() &&
                         IsAsciiLetter(static_cast<unsigned char>(text[i + 2]));
    if (!IsAsciiLetter(next) && !closing && next != '!' && next != '?')
        return i;
    // An element's name is ASCII: "<tekst_pogled_greška>" of a message is text with a letter.
    std::size_t name = i + (closing ? 2 : 1);
    while (name < text.size() && static_cast<unsigned char>(text[name]) > ' ' &&
           text[name] != '>' && text[name] != '/')
        if (static_cast<unsigned char>(text[name++]) >= 0x80)
            return i;
    std::size_t end = i + 1;
    while (end < text.size() && end - i < kLongestTag && text[end] != '>' && text[end] != '<')
        ++end;
    if (end >= text.size() || text[end] != '>')
        return i;
    ++end;
    // Scripts and styles are code to the end of their element.
    for (std::string_view element : {std::string_view("script"), std::string_view("style")}) {
        if (StartsWithFolded(text, i + 1, element) &&
            (i + 1 + element.size() >= text.size() ||
             !IsAsciiWord(static_cast<unsigned char>(text[i + 1 + element.size()])))) {
            const std::string close = "</" + std::string(element);
            std::size_t at = end;
            while (at < text.size() && !(text[at] == '<' && StartsWithFolded(text, at, close)))
                ++at;
            if (at >= text.size())
                return text.size();
            const std::size_t gt = text.find('>', at);
            return gt == std::string_view::npos ? text.size() : gt + 1;
        }
    }
    return end;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The attributes whose values are text that a reader sees (an image's alt, a link's title, a
// page's description), read as the text is.
bool TextAttribute(std::string_view name) {
    static constexpr std::string_view kNames[] = {
        "alt",        "title",       "content",          "value",           "placeholder",
        "label",      "summary",     "abbr",             "aria-label",      "aria-description",
        "standby",    "prompt",      "aria-placeholder", "aria-valuetext",  "aria-roledescription"};
    for (std::string_view known : kNames) {
        if (name.size() == known.size() && StartsWithFolded(name, 0, known))
            return true;
    }
    return false;
}

// The values of the text attributes among the attributes from `i` to `close`; with cut_name,
// also the value of an attribute whose name starts right at `i` (cut off with the text's start).
void AttributeValues(std::string_view text, std::size_t i, std::size_t close,
                     std::vector<std::pair<std::size_t, std::size_t>>& values,
                     bool cut_name = false) {
    const std::size_t first = i;
    while (i < close) {
        while (i < close && (IsSpace(text[i]) || text[i] == '/'))
            ++i;
        const std::size_t name_start = i;
        while (i < close && !IsSpace(text[i]) && text[i] != '=' && text[i] != '/' &&
               text[i] != '"' && text[i] != '\'')
            ++i;
        const std::string_view name = text.substr(name_start, i - name_start);
        while (i < close && IsSpace(text[i]))
            ++i;
        if (i >= close || text[i] != '=') {
            if (i == name_start)
                ++i;  // a stray quote
            continue;
        }
        ++i;
        while (i < close && IsSpace(text[i]))
            ++i;
        std::size_t value_start = i;
        std::size_t value_end = i;
        if (i < close && (text[i] == '"' || text[i] == '\'')) {
            value_start = i + 1;
            const std::size_t quote = text.find(text[i], value_start);
            value_end = quote == std::string_view::npos || quote > close ? close : quote;
            i = value_end < close ? value_end + 1 : close;
        } else {
            while (i < close && !IsSpace(text[i]))
                ++i;
            value_end = i;
        }
        if (value_end > value_start &&
            (TextAttribute(name) || (cut_name && name_start == first)))
            values.emplace_back(value_start, value_end);
    }
}

// The ranges from `start` to `end` without the values read as text.
void AddRangesAround(std::size_t start, std::size_t end,
                     const std::vector<std::pair<std::size_t, std::size_t>>& values,
                     std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
    std::size_t from = start;
    for (const auto& [value_start, value_end] : values) {
        if (value_start > from)
            ranges.emplace_back(from, value_start);
        from = value_end;
    }
    if (end > from)
        ranges.emplace_back(from, end);
}

// The ranges of a tag from `start` to `end` without the values of its text attributes, or of
// an entity declaration without its quoted values, which are read as text. `close` is its ">",
// or the text's end for a tag cut off there.
void AddTagRanges(std::string_view text, std::size_t start, std::size_t close, std::size_t end,
                  std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
    std::vector<std::pair<std::size_t, std::size_t>> values;
    if (StartsWithFolded(text, start, "<!entity")) {
        for (std::size_t i = start; i < close; ++i) {
            if (text[i] == '"' || text[i] == '\'') {
                const std::size_t quote = text.find(text[i], i + 1);
                const std::size_t value_end = quote == std::string_view::npos || quote > close ? close : quote;
                values.emplace_back(i + 1, value_end);
                i = value_end;
            }
        }
    } else if (start + 1 < close && IsAsciiLetter(static_cast<unsigned char>(text[start + 1]))) {
        std::size_t i = start + 1;
        while (i < close && !IsSpace(text[i]) && text[i] != '/')
            ++i;  // the element's name
        AttributeValues(text, i, close, values);
    }
    AddRangesAround(start, end, values, ranges);
}

// The ranges of a tag cut off at the text's start, to its ">" at `close`: where its quotation
// marks are odd, the text begins inside a value, read as text to its closing mark; the
// attributes after are read as in any tag.
void AddCutStartRanges(std::string_view text, std::size_t close,
                       std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
    const char quote = text[close - 1];
    const auto marks = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(close), quote);
    std::vector<std::pair<std::size_t, std::size_t>> values;
    std::size_t from = 0;
    if (marks % 2 == 1) {
        const std::size_t first = text.find(quote);
        if (first > 0)
            values.emplace_back(0, first);
        from = first + 1;
    }
    AttributeValues(text, from, close, values, from == 0);
    AddRangesAround(0, close + 1, values, ranges);
}

// The most of a tag cut off at a text's start or end that is taken for one.
constexpr std::size_t kLongestCutTag = 256;

// The ranges of markup, in order: tags without the values of their text attributes,
// comments, and scripts and styles whole. A text cut out of a page may start inside a tag
// (its first ">" after a quotation mark, no "<" before it) and end inside one (a "<" and a
// letter or "/" with no ">" after it): those pieces are markup too.
std::vector<std::pair<std::size_t, std::size_t>> MarkupRanges(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t i = text.find('<');
    const std::size_t first_close = text.substr(0, std::min(text.size(), kLongestCutTag)).find('>');
    if (first_close != std::string_view::npos && first_close > 0 && first_close < i &&
        (text[first_close - 1] == '"' || text[first_close - 1] == '\'')) {
        AddCutStartRanges(text, first_close, ranges);
        i = text.find('<', first_close + 1);
    }
    while (i != std::string_view::npos && i < text.size()) {
        const std::size_t end = MarkupEnd(text, i);
        if (end > i) {
            // A tag alone ends at its first ">"; a comment, script or style goes further.
            if (text[end - 1] == '>' && text.find('>', i) == end - 1 &&
                text.compare(i, 4, "<!--") != 0)
                AddTagRanges(text, i, end - 1, end, ranges);
            else
                ranges.emplace_back(i, end);
            i = text.find('<', end);
        } else {
            const std::size_t next = text.find('<', i + 1);
            if (next == std::string_view::npos && text.size() - i <= kLongestCutTag &&
                i + 1 < text.size() &&
                (IsAsciiLetter(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '/') &&
                text.find('>', i) == std::string_view::npos)
                AddTagRanges(text, i, text.size(), text.size(), ranges);
            i = next;
        }
    }
    return ranges;
}

// What the text's plain c, s, z and d outside markup say for its being written without the
// diacritics: the score of "no letters" against the readings that find letters.
double WithoutDiacritics(std::string_view text,
                         const std::vector<std::pair<std::size_t, std::size_t>>& markup) {
    const WithoutDiacriticsTable& logs = WithoutDiacriticsLogs();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    double sum = 0;
    std::size_t from = 0;
    for (std::size_t range = 0; range <= markup.size(); ++range) {
        const std::size_t to = range < markup.size() ? markup[range].first : size;
        for (std::size_t i = from; i < to; ++i) {
            const int group = logs.group_of[bytes[i]];
            if (group < 0)
                continue;
            const std::size_t before = i > 0 ? logs.class_of[bytes[i - 1]] : 26;
            const std::size_t after = i + 1 < size ? logs.class_of[bytes[i + 1]] : 26;
            sum += logs.value[static_cast<std::size_t>(group)][before][after];
        }
        if (range < markup.size())
            from = markup[range].second;
    }
    return sum;
}

// The length of a character reference at i ("&amp;", "&#8222;", "&#x17E;"), or 0, and the class
// it stands in: a named letter ("&eacute;") as a letter of its case, everything else as a sign.
std::size_t ReferenceAt(std::string_view text, std::size_t i, int& cls) {
    constexpr std::size_t kLongest = 12;
    if (text[i] != '&')
        return 0;
    std::size_t end = i + 1;
    const bool numeric = end < text.size() && text[end] == '#';
    if (numeric)
        ++end;
    const std::size_t first = end;
    while (end < text.size() && end - i < kLongest &&
           IsAsciiWord(static_cast<unsigned char>(text[end])))
        ++end;
    if (end == first || end >= text.size() || text[end] != ';')
        return 0;
    cls = kS;
    if (!numeric) {
        const std::string_view name = text.substr(first, end - first);
        for (std::string_view mark :
             {"acute", "grave", "uml", "circ", "tilde", "cedil", "caron", "ring", "slash", "lig"}) {
            if (name.size() > mark.size() && name.ends_with(mark)) {
                cls = (name[0] >= 'A' && name[0] <= 'Z') ? kU : kL;
                break;
            }
        }
    }
    return end + 1 - i;
}

// ---- Readings ----

struct Form {
    std::string bytes;
    int letter = 0;  // 0 to 9 for the ten letters in table order; 10 up for further entries
    FormKind kind = FormKind::kHighByte;
    // Whether the form counts for at least kLeastFormGain in any context: not a reference to
    // another letter, nor alone (no letter on either side) where another code page holds its
    // byte as a common sign ("© 2024").
    bool floor = true;
    bool sign_elsewhere = false;
    // What is taken off its gain: for a reference to another letter, kNamedLetterCost.
    double cost = 0;
};

// How one table (or UTF-8) reads a text: its forms by their first byte, longest first.
struct Reader {
    std::vector<Form> forms;  // once indexed: by first byte, longest first, otherwise in order
    std::array<std::uint32_t, 257> first_begin{};  // the forms of byte b: from [b] to [b + 1]
    bool HasFormsAt(std::size_t byte) const { return first_begin[byte] != first_begin[byte + 1]; }
    bool utf8 = false;                // the reading of real UTF-8
    std::array<bool, 256> control{};  // bytes its code page holds only as control characters
    // The bytes at which this reading may do more than take one byte of a known class: the
    // first bytes of its forms, "&" (a reference), and every byte from 0x80 up where it reads
    // UTF-8 sequences. Between two of them it only needs the class of the last byte.
    std::array<bool, 256> stops{};
    std::array<bool, 256> stops_in_utf8{};  // the stops in a text that is all valid UTF-8
    std::array<char32_t, 256> decoded{};    // what a whole page out of its table makes of a byte
};

FormKind KindOf(const std::string& bytes) {
    const bool high = std::any_of(bytes.begin(), bytes.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (bytes.size() == 1)
        return high ? FormKind::kHighByte : FormKind::kSign;
    if (high)
        return FormKind::kMultiByte;
    return bytes.size() >= 3 ? FormKind::kMarkup : FormKind::kSign;
}

// A form the text's own characters could not be told from: a letter, digit, space or control.
bool Unreadable(const std::string& bytes) {
    if (bytes.size() != 1)
        return bytes.empty();
    const auto c = static_cast<unsigned char>(bytes[0]);
    return c < 0x80 && (IsAsciiWord(c) || c <= ' ' || c == 0x7F);
}

void AddForm(Reader& reader, const std::string& bytes, int letter,
             std::optional<CodePage> own = std::nullopt) {
    if (Unreadable(bytes))
        return;
    Form form{bytes, letter, KindOf(bytes)};
    if (form.kind == FormKind::kHighByte &&
        detect_evidence::SymbolElsewhere(static_cast<unsigned char>(bytes[0]), own))
        form.sign_elsewhere = true;
    if (form.kind == FormKind::kMarkup && detect_evidence::NamesAnotherLetter(bytes, letter)) {
        form.floor = false;
        form.cost = kNamedLetterCost;
    }
    reader.forms.push_back(std::move(form));
}

void IndexForms(Reader& reader) {
    std::stable_sort(reader.forms.begin(), reader.forms.end(), [](const Form& a, const Form& b) {
        const auto first_a = static_cast<unsigned char>(a.bytes[0]);
        const auto first_b = static_cast<unsigned char>(b.bytes[0]);
        return first_a != first_b ? first_a < first_b : a.bytes.size() > b.bytes.size();
    });
    std::size_t at = 0;
    for (std::size_t byte = 0; byte <= 256; ++byte) {
        while (at < reader.forms.size() &&
               static_cast<unsigned char>(reader.forms[at].bytes[0]) < byte)
            ++at;
        reader.first_begin[byte] = static_cast<std::uint32_t>(at);
    }
}

// The bytes that the candidate's own code page holds only as control characters (C1), which
// Croatian text never holds: ISO 8859-2 reads Windows-1250's Š š Ž ž and „ “ – … there. The
// tables that are not code pages read other bytes as Windows-1250; a custom table marks none.
void MarkControlBytes(Reader& reader, const DetectionCandidate& candidate) {
    std::optional<CodePage> page = CodePageOfTable(candidate.name);
    if (!page) {
        const bool builtin =
            std::any_of(BuiltinTables().begin(), BuiltinTables().end(),
                        [&](const NamedTable& table) { return &table.table == candidate.table; });
        if (!builtin)
            return;
        page = CodePage::kWindows1250;
    }
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const char32_t code = CodePageToUnicode(*page, static_cast<unsigned char>(byte));
        reader.control[static_cast<std::size_t>(byte)] = code >= 0x80 && code <= 0x9F;
    }
}

Reader TableReader(const DetectionCandidate& candidate) {
    Reader reader;
    const CodeTable& table = *candidate.table;
    const int last = std::min<int>(candidate.letter_entries, static_cast<int>(table.size()) - 1);
    const std::optional<CodePage> own = CodePageOfTable(candidate.name);
    for (int entry = 1; entry <= last; ++entry)
        AddForm(reader, table[static_cast<std::size_t>(entry)], entry - 1, own);
    IndexForms(reader);
    MarkControlBytes(reader, candidate);
    // How a whole page out of it reads the bytes from 0x80 up: its code page's characters, or
    // Windows-1250's for a table that is no code page.
    for (int byte = 0x80; byte < 0x100; ++byte)
        reader.decoded[static_cast<std::size_t>(byte)] = CodePageToUnicode(
            own.value_or(CodePage::kWindows1250), static_cast<unsigned char>(byte));
    return reader;
}

Reader Utf8Reader() {
    static constexpr std::array<const char*, 10> kUtf8Letters{
        "\xC4\x8C", "\xC4\x8D", "\xC4\x86", "\xC4\x87", "\xC4\x90",
        "\xC4\x91", "\xC5\xA0", "\xC5\xA1", "\xC5\xBD", "\xC5\xBE"};
    Reader reader;
    reader.utf8 = true;
    for (int letter = 0; letter < 10; ++letter)
        AddForm(reader, kUtf8Letters[static_cast<std::size_t>(letter)], letter);
    IndexForms(reader);
    return reader;
}

// A letter a reading finds: its bytes and what it adds to the score.
struct FoundLetter {
    std::size_t at = 0;
    std::size_t end = 0;
    double gain = 0;
    int letter = 0;
};

struct Reading {
    double score = 0;
    long long letters = 0;
    std::uint64_t fingerprint = 14695981039346656037ull;  // of the letters and where they stand
    std::vector<FoundLetter> found;                       // in order
    bool only_signs = true;                               // every letter a single ASCII sign
};

struct TextFacts {
    std::string_view text;
    std::vector<std::pair<std::size_t, std::size_t>> markup;
    bool wholly_utf8 = false;
    std::size_t utf8_sequences = 0;  // when wholly_utf8
    // A reference to a code from 128 to 159: the text writes a code page's bytes as references.
    bool byte_references = false;
    // Where brackets of a pair stand that hold code: "{" and "}", or "[" and "]", with one of
    // ; : = ( between them, as in CSS rules, program blocks and indexes ("{color:red}",
    // "a[i+1]" does not, but "[i]" reads badly as letters anyway). In order.
    std::vector<std::size_t> code_brackets;
    // Every position whose byte is a stop of some reader, in order.
    std::vector<std::size_t> stops;
};

// True when the byte at i stands between two ASCII letters, as a letter in a word does.
bool InsideWord(std::string_view text, std::size_t i) {
    return i > 0 && i + 1 < text.size() && IsAsciiLetter(static_cast<unsigned char>(text[i - 1])) &&
           IsAsciiLetter(static_cast<unsigned char>(text[i + 1]));
}

// True when the word holds an address or a path: "http://", "www.", "/~ana", "~/.bashrc",
// "C:\\TEMP", "\\\\server\\share".
bool AddressWord(std::string_view word) {
    return word.find("://") != std::string_view::npos || word.find(":\\") != std::string_view::npos ||
           std::count(word.begin(), word.end(), '\\') >= 2 ||
           word.find("www.") != std::string_view::npos ||
           word.find("/~") != std::string_view::npos || word.starts_with("~/") ||
           word.starts_with("/") || word.find("mailto:") != std::string_view::npos;
}

// True when the backslash at k of the word starts an escape of code: \n \t \r \" \' \\ \0 \/
// or \u with four hexadecimal digits.
bool EscapeAt(std::string_view word, std::size_t k) {
    if (k + 1 >= word.size())
        return false;
    const char next = word[k + 1];
    if (std::string_view("ntr\"'\\0/").find(next) != std::string_view::npos)
        return true;
    if (next != 'u' || k + 6 > word.size())
        return false;
    for (std::size_t d = k + 2; d < k + 6; ++d) {
        const char c = word[d];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

std::vector<std::size_t> CodeBrackets(std::string_view original,
                                      const std::vector<std::pair<std::size_t, std::size_t>>& markup) {
    // Markup is read as spaces: a tag ends a word ("<b>Po~etak</b>"), and what it holds is
    // not read.
    std::string spaced;
    if (!markup.empty()) {
        spaced.assign(original);
        for (const auto& [from, to] : markup)
            std::fill(spaced.begin() + static_cast<std::ptrdiff_t>(from),
                      spaced.begin() + static_cast<std::ptrdiff_t>(to), ' ');
    }
    const std::string_view text = markup.empty() ? original : std::string_view(spaced);
    constexpr std::size_t kLongestPair = 4096;
    constexpr std::size_t kLongestQuote = 80;
    static constexpr ByteSet kSpaces = SetOf(" \t\r\n");
    static constexpr ByteSet kCodeSigns = SetOf(";:=(");
    static constexpr ByteSet kQuoteEnds = SetOf("\n'`");
    static constexpr ByteSet kFormatSigns = SetOf("%=_$<>#");
    static constexpr ByteSet kSigns = SetOf(kCrosciiSigns);
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::vector<std::size_t> found;
    for (const char* pair : {"{}", "[]"}) {
        std::vector<std::size_t> open;
        std::vector<std::size_t> brackets;
        fast::ByteSetFinder(SetOf(pair)).FindAll(data, size, 0, brackets);
        for (const std::size_t i : brackets) {
            if (text[i] == pair[0]) {
                open.push_back(i);
            } else if (text[i] == pair[1] && !open.empty()) {
                const std::size_t start = open.back();
                open.pop_back();
                if (i - start > kLongestPair)
                    continue;
                const std::string_view inside = text.substr(start + 1, i - start - 1);
                // A rule written tight ("a{color:red}") may start inside a word; one that
                // spreads over words starts and ends outside them.
                const bool tight = !AnyIn(inside, kSpaces);
                const bool list = tight && inside.find(',') != std::string_view::npos;
                if ((list || AnyIn(inside, kCodeSigns)) &&
                    (tight || (!InsideWord(text, start) && !InsideWord(text, i)))) {
                    found.push_back(start);
                    found.push_back(i);
                }
            }
        }
    }
    // "[" closed by "]", and "`" closed by "'" or "`", on the same line and near: an option, a
    // placeholder, a quotation; a brace pair around a list without spaces ("{a,b}"). (Ć, which "]"
    // stands for, is the rarest of the ten letters.) Brackets nest on their line: "[[CC]YY]".
    {
        std::vector<std::size_t> open;
        std::vector<std::size_t> brackets;
        fast::ByteSetFinder(SetOf("[]")).FindAll(data, size, 0, brackets);
        std::size_t looked = 0;  // the lines before it are looked at
        for (const std::size_t i : brackets) {
            // A line that ends since the last bracket closes all that are open.
            if (!open.empty() && std::memchr(data + looked, '\n', i - looked) != nullptr)
                open.clear();
            looked = i;
            if (text[i] == '[' && !InsideWord(text, i)) {
                open.push_back(i);
            } else if (text[i] == ']' && !open.empty()) {
                if (i - open.back() <= kLongestQuote) {
                    found.push_back(open.back());
                    found.push_back(i);
                }
                open.pop_back();
            }
        }
    }
    for (std::string_view pair : {std::string_view("`'`")}) {
        for (std::size_t i = text.find(pair[0]); i != std::string_view::npos;
             i = text.find(pair[0], i + 1)) {
            // Farther than kLongestQuote, an end is no end of this one.
            const std::size_t close =
                FindIn(text.substr(0, std::min(size, i + 1 + kLongestQuote)), i + 1, kQuoteEnds);
            // Brackets and quotes stand outside words; a sign inside one is a letter's place.
            if (close != std::string_view::npos && text[close] != '\n' &&
                close - i <= kLongestQuote && !InsideWord(text, i) &&
                (text[close] != '`' || !InsideWord(text, close) ||
                 text.substr(i, close - i).find(' ') == std::string_view::npos)) {
                found.push_back(i);
                if (text[close] != '\'')
                    found.push_back(close);
                if (text[close] == '`')
                    i = close;  // the closing one opens nothing
            }
        }
    }
    // Signs inside a word of code: a format, an assignment, a name ("%s[%s]", "a=b|c",
    // "x_y{", but not the menu key "_Pomo}"), or a word of signs alone ("||", "{"); empty pairs
    // ("{}", "[]"), and a sign twice. Only a word that holds one of the signs or "(" adds any: from
    // each such byte, the word around it, each word once.
    std::vector<std::size_t> hits;
    fast::ByteSetFinder(SetOf(std::string(kCrosciiSigns) + "(")).FindAll(data, size, 0, hits);
    std::size_t looked = 0;  // the words before it are looked at
    for (const std::size_t hit : hits) {
        if (hit < looked)
            continue;
        std::size_t start = hit;
        while (start > looked && static_cast<unsigned char>(text[start - 1]) > ' ')
            --start;
        std::size_t end = hit;
        while (end<size&& static_cast<unsigned char>(text[end])> ' ')
            ++end;
        looked = end + 1;
        const std::string_view word = text.substr(start, end - start);
        const bool no_letter = std::none_of(word.begin(), word.end(), [](char c) {
            return IsAsciiLetter(static_cast<unsigned char>(c)) ||
                   static_cast<unsigned char>(c) >= 0x80;
        });
        // A "_" that opens a word, after any quotation marks or brackets, marks the key of a
        // menu item ("_Pomo}", "\"_Veli~ina"), not a name.
        std::size_t opens = 0;
        while (opens < word.size() && (word[opens] == '"' || word[opens] == '\'' ||
                                       word[opens] == '(' || word[opens] == '['))
            ++opens;
        const std::string_view inside =
            opens < word.size() && word[opens] == '_' ? word.substr(opens + 1) : word;
        if (no_letter || AnyIn(inside, kFormatSigns) || AddressWord(word)) {
            for (std::size_t k = 0; k < word.size(); ++k) {
                if (kSigns[static_cast<unsigned char>(word[k])])
                    found.push_back(start + k);
            }
        }
        for (std::size_t k = 0; k < word.size(); ++k) {
            if (word[k] == '\\' && EscapeAt(word, k)) {
                found.push_back(start + k);
                ++k;  // "\\" is one escape
            }
        }
        for (std::size_t k = 0; k + 1 < word.size(); ++k) {
            const std::string_view two = word.substr(k, 2);
            // A sign twice ("||", "{{"): no letter of the ten is written twice in a row.
            const bool twice = two[0] == two[1] && kSigns[static_cast<unsigned char>(two[0])];
            if (twice || two == "{}" || two == "[]" || two == "()") {
                found.push_back(start + k);
                found.push_back(start + k + 1);
            }
        }
    }
    // A format directive: "~" and one letter, the whole word ("~a", "~s.").
    for (std::size_t i = text.find('~'); i != std::string_view::npos; i = text.find('~', i + 1)) {
        if ((i == 0 || !IsAsciiWord(static_cast<unsigned char>(text[i - 1]))) &&
            i + 1 < size && IsAsciiLetter(static_cast<unsigned char>(text[i + 1])) &&
            (i + 2 >= size || !IsAsciiWord(static_cast<unsigned char>(text[i + 2]))))
            found.push_back(i);
    }
    // The contents of elements of code (HTML's <code>, <pre>, <kbd>, <samp>, <tt>, <var>; the
    // help formats' <screen>, <cmd>, <sys>, <file>, <literal>, <command>, <filename>,
    // <userinput>, <computeroutput>, <programlisting>): commands, paths and expressions,
    // whose signs are signs.
    static constexpr std::string_view kCodeElements[] = {
        "code",    "pre",      "kbd",       "samp",          "tt",
        "var",     "screen",   "cmd",       "sys",           "file",
        "literal", "command",  "filename",  "userinput",     "computeroutput",
        "programlisting"};
    static constexpr ByteSet kCodeInitials = SetOf("cpkstvfluCPKSTVFLU");
    for (std::size_t r = 0; r < markup.size(); ++r) {
        const std::size_t open = markup[r].first;
        if (open + 1 >= size || !kCodeInitials[static_cast<unsigned char>(original[open + 1])])
            continue;
        for (std::string_view element : kCodeElements) {
            const std::size_t after = open + 1 + element.size();
            if (original[open] != '<' || !StartsWithFolded(original, open + 1, element) ||
                (after < size && IsAsciiWord(static_cast<unsigned char>(original[after]))))
                continue;
            std::size_t close = r + 1;
            while (close < markup.size() &&
                   !(original.compare(markup[close].first, 2, "</") == 0 &&
                     StartsWithFolded(original, markup[close].first + 2, element)))
                ++close;
            if (close >= markup.size())
                break;  // an element that is not closed holds nothing known
            const std::size_t end = markup[close].first;
            for (std::size_t k = markup[r].second; k < end; ++k) {
                if (kSigns[static_cast<unsigned char>(original[k])])
                    found.push_back(k);
            }
            break;
        }
    }
    constexpr std::size_t kLongestWikiLink = 1024;
    // "|" inside a wiki's link or template on its line: "[[Posebno:Pomo\u0107|pomo\u0107]]",
    // "{{a|b}}".
    for (std::size_t i = text.find('|'); i != std::string_view::npos; i = text.find('|', i + 1)) {
        // On its line, at most kLongestWikiLink bytes back.
        const std::size_t reach = i > kLongestWikiLink ? i - kLongestWikiLink : 0;
        const std::size_t line = text.substr(reach, i - reach).rfind('\n');
        const std::size_t from = line == std::string_view::npos ? reach : reach + line + 1;
        const std::string_view before = text.substr(from, i - from);
        for (std::string_view open : {std::string_view("[["), std::string_view("{{")}) {
            const std::size_t at = before.rfind(open);
            const std::string_view close = open == "[[" ? "]]" : "}}";
            if (at != std::string_view::npos &&
                before.substr(at).find(close) == std::string_view::npos &&
                text.substr(i, std::min(size - i, kLongestWikiLink)).find(close) !=
                    std::string_view::npos) {
                found.push_back(i);
                break;
            }
        }
    }
    // "|" between brackets in one word: alternatives, "(a|b)", "[x|y]".
    for (std::size_t i = text.find('|'); i != std::string_view::npos; i = text.find('|', i + 1)) {
        std::size_t from = i;
        while (from > 0 && static_cast<unsigned char>(text[from - 1]) > ' ')
            --from;
        const std::size_t opener = text.substr(from, i - from).find_last_of("([");
        std::size_t to = i + 1;
        while (to < text.size() && static_cast<unsigned char>(text[to]) > ' ')
            ++to;
        const std::size_t closer = text.substr(i + 1, to - i - 1).find_first_of(")]");
        if (opener != std::string_view::npos && closer != std::string_view::npos)
            found.push_back(i);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// Forms are short: a byte at a time beats a call.
bool SameBytes(const char* a, const char* b, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        if (a[k] != b[k])
            return false;
    }
    return true;
}

// The class that the byte before `stop` leaves for what follows it, where the bytes from `from`
// to `stop` (at least one) are each read as one byte of no form, and the byte before `from` left
// from_cls. Only a space looks further back: after a lower-case letter it is a word's space.
int ClassBefore(std::string_view text, std::size_t from, std::size_t stop, int from_cls) {
    const auto last = static_cast<unsigned char>(text[stop - 1]);
    if (IsAsciiLetter(last))
        return last >= 'a' ? kL : kU;
    if (last != ' ')
        return kS;
    int before = from_cls;
    if (stop - 1 > from) {
        const auto c = static_cast<unsigned char>(text[stop - 2]);
        before = IsAsciiLetter(c) ? (c >= 'a' ? kL : kU) : kS;
    }
    return before == kL ? kW : kS;
}

// Reads the text as the reader's table would, with the letters it finds. It steps over a byte
// at a time only where one of its stops or markup stands, or a letter waits for what follows
// it; the bytes between are each one byte of no form, and only the last one's class counts.
Reading Read(const TextFacts& facts, const Reader& reader) {
    const std::string_view text = facts.text;
    const GainTable& gains = Gains();
    const SignLogTable& sign_logs = SignLogs();
    Reading reading;
    int prev_cls = kS;
    // The letter found last, waiting for the class of what follows it.
    bool pending = false;
    const Form* pending_form = nullptr;
    int pending_prev = kS;
    std::size_t pending_at = 0;

    const NextLetterTable& next_letters = NextLetters();
    // next_letter: the ASCII letter that follows, 0 to 25, or -1. next_cls -1: the text ends
    // there, and may have been cut anywhere; the best of the three contexts counts.
    auto settle = [&](int next_cls, int next_letter) {
        if (!pending)
            return;
        if (next_cls < 0) {
            int best_next = kS;
            for (int candidate : {kL, kU}) {
                if (gains.Of(pending_form->kind, std::min(pending_form->letter, 9), pending_prev,
                             candidate) > gains.Of(pending_form->kind,
                                                   std::min(pending_form->letter, 9), pending_prev,
                                                   best_next))
                    best_next = candidate;
            }
            next_cls = best_next;
        }
        pending = false;
        const Form& form = *pending_form;
        double gain = 0;
        if (form.letter < 10) {
            gain = gains.Of(form.kind, form.letter, pending_prev, next_cls);
            if (next_letter >= 0)
                gain += next_letters.value[static_cast<std::size_t>(form.letter)]
                                          [static_cast<std::size_t>(next_letter)];
            if (form.kind != FormKind::kSign) {
                // The byte is a character all the same, and any other than these letters is
                // rare: a form in a poor context still counts for a little, unless the byte is
                // a common sign elsewhere or the form names another letter.
                const bool named = form.cost > 0 && !facts.byte_references;
                if (named)
                    gain -= form.cost;
                const bool alone = (pending_prev == kS || pending_prev == kW) && next_cls == kS;
                if ((form.floor || !named) && !(form.sign_elsewhere && alone))
                    gain = std::max(gain, kLeastFormGain);
            } else {
                gain -= sign_logs.value[static_cast<unsigned char>(form.bytes[0])]
                                       [static_cast<std::size_t>(pending_prev * 3 + next_cls)];
            }
        }
        reading.score += gain;
        ++reading.letters;
        if (form.kind != FormKind::kSign)
            reading.only_signs = false;
        reading.fingerprint = (reading.fingerprint ^ pending_at) * 1099511628211ull;
        reading.fingerprint =
            (reading.fingerprint ^ static_cast<std::uint64_t>(form.letter)) * 1099511628211ull;
        reading.found.push_back({pending_at, pending_at + form.bytes.size(), gain, form.letter});
    };

    std::size_t next_markup = 0;
    std::size_t next_stop = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!pending) {
            // To the next byte where this reading may do more than take one byte.
            const std::size_t limit =
                next_markup < facts.markup.size() ? facts.markup[next_markup].first : text.size();
            while (next_stop < facts.stops.size() && facts.stops[next_stop] < i)
                ++next_stop;
            while (next_stop < facts.stops.size() && facts.stops[next_stop] < limit &&
                   !(facts.wholly_utf8
                         ? reader.stops_in_utf8
                         : reader.stops)[static_cast<unsigned char>(text[facts.stops[next_stop]])])
                ++next_stop;
            const std::size_t stop =
                next_stop < facts.stops.size() ? std::min(facts.stops[next_stop], limit) : limit;
            if (stop > i) {
                prev_cls = ClassBefore(text, i, stop, prev_cls);
                i = stop;
                if (i >= text.size())
                    break;
            }
        }
        if (next_markup < facts.markup.size() && facts.markup[next_markup].first == i) {
            settle(kS, -1);
            prev_cls = kS;
            i = facts.markup[next_markup].second;
            ++next_markup;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        // In a text that is all valid UTF-8, a form shorter than the sequence it starts is no
        // letter of a code page (D0 9F is a Cyrillic letter, not DOS 852's đ and a byte).
        const std::size_t shortest =
            !reader.utf8 && facts.wholly_utf8 && byte >= 0x80 ? Utf8SequenceAt(text, i) : 0;
        const Form* found = nullptr;
        for (std::uint32_t index = reader.first_begin[byte]; index < reader.first_begin[byte + 1];
             ++index) {
            const Form& form = reader.forms[index];
            const std::size_t length = form.bytes.size();
            // The first byte is this one.
            if (length >= shortest && length <= text.size() - i &&
                SameBytes(text.data() + i + 1, form.bytes.data() + 1, length - 1)) {
                found = &form;
                break;
            }
        }
        // A bracket of a pair, a quotation mark, a sign in code: no letter.
        if (found != nullptr && found->kind == FormKind::kSign &&
            std::binary_search(facts.code_brackets.begin(), facts.code_brackets.end(), i))
            found = nullptr;
        int cls = byte == ' ' && prev_cls == kL ? kW : kS;
        std::size_t length = 1;
        if (found != nullptr) {
            cls = (found->letter < 10 && found->letter % 2 == 0) ? kU : kL;
            length = found->bytes.size();
        } else if (IsAsciiLetter(byte)) {
            cls = (byte >= 'a') ? kL : kU;
        } else if (byte == '&') {
            int reference_cls = kS;
            if (const std::size_t reference = ReferenceAt(text, i, reference_cls); reference > 0) {
                cls = reference_cls;
                length = reference;
            }
        } else if (byte >= 0x80) {
            const std::size_t sequence = Utf8SequenceAt(text, i);
            if (reader.utf8) {
                if (sequence > 0)
                    length = sequence;
                else
                    reading.score += kInvalidUtf8;
            } else if (facts.wholly_utf8) {
                // In a text that is all valid UTF-8, a byte of a sequence is no letter of a
                // code page.
                length = sequence;
            } else if (reader.control[byte]) {
                reading.score += kControlByte;
            }
        }
        // A form never runs into markup that starts inside it.
        settle(cls == kW ? kS : cls,
               found == nullptr && IsAsciiLetter(byte) ? (byte | 0x20) - 'a' : -1);
        if (found != nullptr) {
            pending = true;
            pending_form = found;
            pending_prev = prev_cls;
            pending_at = i;
        }
        prev_cls = cls;
        i += std::max<std::size_t>(length, 1);
        while (next_markup < facts.markup.size() && facts.markup[next_markup].first < i)
            ++next_markup;
    }
    settle(-1, -1);
    return reading;
}

// The reader's forms in the text as the conversion finds them, leftmost and longest first,
// wherever they stand (tags and UTF-8 sequences too); visit(form, at) returns true to stop, and
// visit_other(at), where given, is called for each byte that starts no form.
template <typename Visit, typename VisitOther>
void EachFormAndByte(const Reader& reader, std::string_view text, const Visit& visit,
                     const VisitOther& visit_other) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const Form* found = nullptr;
        for (std::uint32_t k = reader.first_begin[byte]; k < reader.first_begin[byte + 1]; ++k) {
            const Form& form = reader.forms[k];
            if (form.bytes.size() <= text.size() - i &&
                SameBytes(text.data() + i + 1, form.bytes.data() + 1, form.bytes.size() - 1)) {
                found = &form;
                break;
            }
        }
        if (found != nullptr) {
            if (visit(*found, i))
                return;
            i += found->bytes.size();
        } else {
            visit_other(i);
            ++i;
        }
    }
}

template <typename Visit>
void EachForm(const Reader& reader, std::string_view text, const Visit& visit) {
    EachFormAndByte(reader, text, visit, [](std::size_t) {});
}

struct Group {
    std::vector<std::size_t> members;  // indexes of the readers
    double score = 0;
    long long letters = 0;
};

}  // namespace

std::vector<DetectionCandidate> DetectionCandidates(const std::vector<std::string>& old_names,
                                                    const CustomTables& custom) {
    std::vector<DetectionCandidate> candidates;
    for (const std::string& name : old_names) {
        const CodeTable* table = FindCodeTable(name, custom);
        if (table == nullptr)
            continue;
        const bool is_custom =
            std::none_of(BuiltinTables().begin(), BuiltinTables().end(),
                         [&](const NamedTable& builtin) { return &builtin.table == table; });
        candidates.push_back({name, table, is_custom ? static_cast<int>(custom.count) : 10});
    }
    return candidates;
}

struct TableDetector::Prepared {
    std::vector<DetectionCandidate> candidates;
    std::vector<Reader> readers;  // the candidates in order, then real UTF-8
    std::size_t utf8_index = 0;
    std::array<bool, 256> any_stop{};  // the stops of all readers
};

TableDetector::TableDetector(const std::vector<DetectionCandidate>& candidates)
    : prepared_(std::make_unique<Prepared>()) {
    Prepared& p = *prepared_;
    p.candidates = candidates;
    std::vector<Reader>& readers = p.readers;
    for (const DetectionCandidate& candidate : candidates) {
        if (candidate.table != nullptr)
            readers.push_back(TableReader(candidate));
        else
            readers.emplace_back();
    }
    readers.push_back(Utf8Reader());
    p.utf8_index = readers.size() - 1;

    // One pass finds the stops of all readers; each reading then visits only its own.
    for (int byte = 0x80; byte < 256; ++byte)
        p.any_stop[static_cast<std::size_t>(byte)] = true;
    p.any_stop['&'] = true;
    for (Reader& reader : readers) {
        for (std::size_t byte = 0; byte < 256; ++byte) {
            if (reader.HasFormsAt(byte))
                p.any_stop[byte] = true;
            reader.stops[byte] = reader.HasFormsAt(byte) || byte == '&' ||
                                 (byte >= 0x80 && reader.utf8) || reader.control[byte];
            reader.stops_in_utf8[byte] = reader.stops[byte] || byte >= 0x80;
        }
    }
}

TableDetector::~TableDetector() = default;

const std::vector<DetectionCandidate>& TableDetector::candidates() const {
    return prepared_->candidates;
}
TableDetector::TableDetector(TableDetector&&) noexcept = default;
TableDetector& TableDetector::operator=(TableDetector&&) noexcept = default;

Detection DetectTable(std::string_view text, const std::vector<DetectionCandidate>& candidates) {
    return TableDetector(candidates).Detect(text);
}

// The readings of one text, grouped, and what they come to.
struct TableDetector::Analysis {
    TextFacts facts;
    std::vector<Reading> readings;  // one for each reader
    std::vector<Group> groups;      // groups[0]: no letters
    std::size_t best = 0;           // the group with the best score
    std::size_t winner = 0;         // the group the answer names (real UTF-8 in a text all of it)
    double spread = 1;              // the sum over the groups of exp(score - best score)
    Detection detection;
};

TableDetector::Analysis TableDetector::Analyze(std::string_view text) const {
    const std::vector<DetectionCandidate>& candidates = prepared_->candidates;
    const std::vector<Reader>& readers = prepared_->readers;
    const std::size_t utf8_index = prepared_->utf8_index;
    Analysis analysis;
    TextFacts& facts = analysis.facts;
    facts.text = text;
    fast::ByteSetFinder(prepared_->any_stop).FindAll(text.data(), text.size(), 0, facts.stops);
    facts.markup = MarkupRanges(text);
    facts.utf8_sequences = WhollyUtf8(text, facts.stops);
    facts.wholly_utf8 = facts.utf8_sequences > 0;
    facts.code_brackets = CodeBrackets(text, facts.markup);
    for (const std::size_t at : facts.stops) {
        if (text[at] == '&') {
            const long code = detect_evidence::NumericReferenceAt(text, at);
            if (code >= 128 && code <= 159) {
                facts.byte_references = true;
                break;
            }
        }
    }
    const std::string declared = detect_evidence::DeclaredEncoding(text);

    // The readings, grouped where they find the same letters in the same places: converting
    // from any table of a group gives the same bytes. The group without letters is "none".
    std::vector<Reading>& readings = analysis.readings;
    std::vector<Group>& groups = analysis.groups;
    std::map<std::pair<std::uint64_t, long long>, std::size_t> group_of;
    groups.push_back(Group{});  // no letters, score 0
    group_of[{Reading{}.fingerprint, 0}] = 0;
    std::optional<double> without_diacritics;
    for (std::size_t r = 0; r < readers.size(); ++r) {
        readings.push_back(Read(facts, readers[r]));
        Reading& reading = readings.back();
        // Letters written as ASCII signs alone weigh against the text's plain letters: a 7-bit
        // text may be one with the diacritics left off, and then its signs are signs.
        if (reading.letters > 0 && reading.only_signs) {
            if (!without_diacritics)
                without_diacritics = std::max(0.0, WithoutDiacritics(text, facts.markup));
            reading.score -= std::min(*without_diacritics,
                                      kMostWithoutDiacriticsPerSign *
                                          static_cast<double>(reading.letters));
        }
        if (!declared.empty() && detect_evidence::DeclarationNames(
                                     declared, r == utf8_index ? table_names::kRealUtf8
                                                               : std::string_view(candidates[r].name),
                                     r == utf8_index ? *FindCodeTable(table_names::kRealUtf8, {})
                                                     : *candidates[r].table))
            reading.score += kDeclaredPrior;
        const std::pair<std::uint64_t, long long> key{reading.fingerprint, reading.letters};
        auto [it, inserted] = group_of.emplace(key, groups.size());
        if (inserted) {
            groups.push_back(Group{{}, reading.score, reading.letters});
        } else if (it->second != 0) {
            groups[it->second].score = std::max(groups[it->second].score, reading.score);
        }
        groups[it->second].members.push_back(r);
    }
    Summarize(analysis, declared);
    return analysis;
}

void TableDetector::Summarize(Analysis& analysis, const std::string& declared) const {
    const std::vector<DetectionCandidate>& candidates = prepared_->candidates;
    const std::size_t utf8_index = prepared_->utf8_index;
    const std::vector<Reading>& readings = analysis.readings;
    const std::vector<Group>& groups = analysis.groups;
    const TextFacts& facts = analysis.facts;

    std::size_t best = 0;
    for (std::size_t g = 1; g < groups.size(); ++g) {
        if (groups[g].score > groups[best].score)
            best = g;
    }
    double spread = 0;
    for (const Group& group : groups)
        spread += std::exp(group.score - groups[best].score);
    analysis.best = best;
    analysis.spread = spread;
    Detection& detection = analysis.detection;
    detection.declared = declared;

    auto names_of = [&](const Group& group) {
        std::vector<std::string> names;
        for (std::size_t r : group.members) {
            if (r != utf8_index)
                names.push_back(candidates[r].name);
        }
        return names;
    };
    auto has_utf8 = [&](const Group& group) {
        return std::find(group.members.begin(), group.members.end(), utf8_index) !=
               group.members.end();
    };

    // A text that is all valid UTF-8, with a character from U+0080 up, is UTF-8 whatever its
    // letters: no code page makes such bytes by chance, above all not a whole file of them.
    std::size_t winner = best;
    if (facts.wholly_utf8) {
        winner = 0;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (has_utf8(groups[g]))
                winner = g;
        }
        detection.kind = DetectedKind::kUtf8;
        detection.letters = groups[winner].letters;
        detection.confidence =
            facts.utf8_sequences >= 3 ? 100 : facts.utf8_sequences == 2 ? 99 : kConfidentPercent - 1;
        if (winner == 0) {
            for (const DetectionCandidate& candidate : candidates) {
                if (candidate.name == table_names::kRealUtf8)
                    detection.tables.push_back(candidate.name);
            }
        } else {
            detection.tables = names_of(groups[winner]);
        }
    } else {
        detection.confidence = static_cast<int>(std::lround(100.0 / spread));
        detection.letters = groups[best].letters;
        // One letter is never sure.
        if (detection.letters < 2)
            detection.confidence = std::min(detection.confidence, kConfidentPercent - 1);
        if (best != 0) {
            detection.tables = names_of(groups[best]);
            detection.kind = has_utf8(groups[best]) ? DetectedKind::kUtf8 : DetectedKind::kTable;
        }
    }
    analysis.winner = winner;

    // Mixed: another reading finds sure letters on bytes the answer's reading leaves. Letters
    // that are ASCII signs alone make no text mixed whose answer has letters of another kind:
    // a page of 8-bit or UTF-8 letters holds such signs as signs ("|", "{0}", "~").
    if (winner != 0 || facts.wholly_utf8) {
        const Reading& main = readings[groups[winner].members.front()];
        const std::vector<FoundLetter>& covered = main.found;
        double best_residue = 0;
        std::size_t residue_group = 0;
        for (std::size_t g = 1; g < groups.size(); ++g) {
            if (g == winner)
                continue;
            const Reading& other = readings[groups[g].members.front()];
            if (other.only_signs && !main.only_signs && (main.letters > 0 || facts.wholly_utf8))
                continue;
            double residue = 0;
            long long residue_letters = 0;
            // Both lists are in order and their letters do not overlap: one walk over each.
            std::size_t w = 0;
            for (const FoundLetter& letter : other.found) {
                if (letter.gain < kResidueLetter)
                    continue;
                while (w < covered.size() && covered[w].end <= letter.at)
                    ++w;
                if (w < covered.size() && covered[w].at < letter.end)
                    continue;
                residue += letter.gain;
                ++residue_letters;
            }
            if (residue_letters >= 2 && residue > best_residue) {
                best_residue = residue;
                residue_group = g;
            }
        }
        if (residue_group != 0 && best_residue >= kResidueSum &&
            best_residue >= kResidueShare * std::max(0.0, groups[winner].score)) {
            detection.kind = DetectedKind::kMixed;
            detection.mixed_with = names_of(groups[residue_group]);
            if (has_utf8(groups[residue_group]))
                detection.mixed_with.push_back("UTF-8");
            if (detection.tables.empty())
                detection.tables.push_back("UTF-8");
        }
    }

    // The declaration against the bytes.
    if (!declared.empty()) {
        const bool utf8_declared = detect_evidence::DeclarationNames(
            declared, table_names::kRealUtf8, *FindCodeTable(table_names::kRealUtf8, {}));
        const bool high_bytes = std::any_of(facts.stops.begin(), facts.stops.end(), [&](std::size_t at) {
            return static_cast<unsigned char>(facts.text[at]) >= 0x80;
        });
        if (facts.wholly_utf8) {
            detection.declaration_disagrees = !utf8_declared;
        } else if (utf8_declared && high_bytes) {
            detection.declaration_disagrees = true;
        } else if (detection.kind == DetectedKind::kTable &&
                   detection.confidence >= kConfidentPercent) {
            detection.declaration_disagrees = std::none_of(
                groups[winner].members.begin(), groups[winner].members.end(), [&](std::size_t r) {
                    return r != utf8_index &&
                           detect_evidence::DeclarationNames(declared, candidates[r].name,
                                                             *candidates[r].table);
                });
        }
    }
}

Detection TableDetector::Detect(std::string_view text) const {
    return Analyze(text).detection;
}

ConversionCheck TableDetector::CheckConversion(std::string_view text,
                                               const ConversionJob& job) const {
    const std::vector<DetectionCandidate>& candidates = prepared_->candidates;
    const std::vector<Reader>& readers = prepared_->readers;
    const std::size_t utf8_index = prepared_->utf8_index;
    ConversionCheck check;
    const auto old_it =
        std::find_if(candidates.begin(), candidates.end(),
                     [&](const DetectionCandidate& candidate) { return candidate.name == job.old_table; });
    Analysis analysis = Analyze(text);
    check.detection = analysis.detection;
    if (old_it == candidates.end() || old_it->table == nullptr || job.new_table == nullptr ||
        job.old_table == table_names::kRealUtf8)
        return check;
    const std::size_t x = static_cast<std::size_t>(old_it - candidates.begin());
    const TextFacts& facts = analysis.facts;
    const Reader& old_reader = readers[x];
    const CodeTable& new_table = *job.new_table;
    const bool whole_page = job.whole_page || new_table == *FindCodeTable(table_names::kRealUtf8, {});

    // Whether the conversion changes the old table's form of a letter: in a whole page every
    // form becomes the new table's character, otherwise the form of the same entry.
    auto changes = [&](const Form& form) {
        if (whole_page)
            return true;
        const auto entry = static_cast<std::size_t>(form.letter) + 1;
        return entry >= new_table.size() || new_table[entry] != form.bytes;
    };
    // The old table's forms in the text as the conversion finds them.
    auto each_form = [&](const auto& visit) { EachForm(old_reader, text, visit); };

    const Reading& old_reading = analysis.readings[x];
    const double top = analysis.groups[analysis.best].score;
    const double share = std::exp(old_reading.score - top) / analysis.spread;
    check.old_table_share = static_cast<int>(std::lround(100.0 * std::min(1.0, share)));

    if (facts.wholly_utf8) {
        // Real UTF-8 is in no other table: a whole page out of one decodes it a second time,
        // and a conversion of letters changes bytes of its sequences or its signs.
        check.old_table_share = 0;
        if (whole_page) {
            check.verdict = ConversionVerdict::kAlreadyUtf8;
            return check;
        }
        each_form([&](const Form& form, std::size_t) {
            if (!changes(form))
                return false;
            check.verdict = ConversionVerdict::kHarmful;
            return true;
        });
        return check;
    }
    // Signs that a table writes letters with, where its reading finds no letter at all: the
    // conversion would only make signs of code and markup into letters ("{" of a script).
    const bool builtin_old =
        std::any_of(BuiltinTables().begin(), BuiltinTables().end(),
                    [&](const NamedTable& table) { return &table.table == old_it->table; });
    const bool sign_table =
        !old_reader.forms.empty() &&
        std::all_of(old_reader.forms.begin(), old_reader.forms.end(),
                    [](const Form& form) { return form.kind == FormKind::kSign; });
    if (builtin_old && sign_table && old_reading.letters == 0 && job.whole_text) {
        each_form([&](const Form& form, std::size_t) {
            if (!changes(form))
                return false;
            check.verdict = ConversionVerdict::kHarmful;
            return true;
        });
        if (check.verdict == ConversionVerdict::kHarmful)
            return check;
    }
    // Only a sure reading rules the old table out: sure of its letters, or sure that the text
    // has none (one letter may do, where the old table's reading of it is far less likely). A
    // table of signs alone is ruled out where a text without letters reads better than it.
    const bool signs_read_worse = builtin_old && sign_table && job.whole_text &&
                                  analysis.best == 0 && 2 * check.old_table_share < 100;
    if (!signs_read_worse && (check.old_table_share >= kUnlikelyPercent ||
                              100.0 / analysis.spread < kConfidentPercent))
        return check;

    // The likeliest reading: the best of the answer's group, or of the readings without letters.
    const Group& winner = analysis.groups[analysis.winner];
    std::size_t likeliest = readers.size();
    for (std::size_t r : winner.members) {
        if (likeliest == readers.size() ||
            analysis.readings[r].score > analysis.readings[likeliest].score)
            likeliest = r;
    }
    if (likeliest == readers.size() || likeliest == x)
        return check;
    // Sure of no letters: only a built-in table's forms are known well enough to call them no
    // letters here; a custom table's may be anything.
    if (analysis.winner == 0 && !builtin_old)
        return check;
    const bool utf8_likeliest = likeliest == utf8_index;
    const CodeTable* likeliest_table = utf8_likeliest ? nullptr : candidates[likeliest].table;
    bool harmful = false;
    each_form([&](const Form& form, std::size_t) {
        if (!changes(form))
            return false;
        // The same bytes are the same letter in the likeliest table.
        const auto entry = static_cast<std::size_t>(form.letter) + 1;
        if (likeliest_table != nullptr && form.letter < 10 && entry < likeliest_table->size() &&
            (*likeliest_table)[entry] == form.bytes)
            return false;
        harmful = true;
        return true;
    });
    if (!harmful && whole_page) {
        // Every byte from 0x80 up becomes the character the old table reads it as.
        for (const std::size_t at : facts.stops) {
            const auto byte = static_cast<unsigned char>(text[at]);
            if (byte < 0x80)
                continue;
            if (utf8_likeliest || old_reader.decoded[byte] != readers[likeliest].decoded[byte]) {
                harmful = true;
                break;
            }
        }
    }
    if (harmful)
        check.verdict = ConversionVerdict::kHarmful;
    return check;
}

namespace {

// What one table's conversion makes of a text, in short: a hash of each character it writes
// otherwise (where, and as what), so that two tables with the same hash give the same bytes;
// whether it reads a byte as a control character, which no page holds; and how well what it
// writes fits where it stands.
struct OwnOutput {
    std::uint64_t hash = 14695981039346656037ull;
    bool control = false;
    // How well the characters it reads the other bytes as fit where they stand (SignFit).
    long long fit = 0;
    void Fold(std::uint64_t value) { hash = (hash ^ value) * 1099511628211ull; }
};

// A run that takes each file's own table converts a text of one letter from the table of that
// letter's reading where the reading's share is at least this: over the real set's texts of one
// letter (bench/real) no such reading was wrong, and most were 99.5 % or more.
constexpr double kSureOfOneLetterPercent = 99.0;

constexpr std::array<char32_t, 10> kLetterCodes{0x10C, 0x10D, 0x106, 0x107, 0x110,
                                                0x111, 0x160, 0x161, 0x17D, 0x17E};

// The conversion from the reader's table: its forms become letters (into the new table's forms
// where only the letters move, where those differ), and on a whole page every other byte from
// 0x80 up becomes the character its table reads it as.
OwnOutput OutputOf(const Reader& reader, const Reading& reading, std::string_view text,
                   const CodeTable& new_table, bool whole_page) {
    OwnOutput output;
    std::size_t next_found = 0;
    EachFormAndByte(
        reader, text,
        [&](const Form& form, std::size_t at) {
            const auto entry = static_cast<std::size_t>(form.letter) + 1;
            if (!whole_page && entry < new_table.size() && new_table[entry] == form.bytes)
                return false;
            // A form the reading does not take for a letter (in markup, in code) fits badly.
            while (next_found < reading.found.size() && reading.found[next_found].at < at)
                ++next_found;
            if (next_found >= reading.found.size() || reading.found[next_found].at != at)
                --output.fit;
            output.Fold(at);
            output.Fold(form.letter < 10 ? kLetterCodes[static_cast<std::size_t>(form.letter)]
                                         : 0x110000u + static_cast<std::uint64_t>(form.letter));
            return false;
        },
        [&](std::size_t at) {
            const auto byte = static_cast<unsigned char>(text[at]);
            if (!whole_page || byte < 0x80)
                return;
            const char32_t code = reader.decoded[byte];
            if (reader.control[byte] || (code >= 0x80 && code <= 0x9F))
                output.control = true;
            output.fit += detect_evidence::SignFit(
                code, at > 0 && IsAsciiLetter(static_cast<unsigned char>(text[at - 1])),
                at + 1 < text.size() && IsAsciiLetter(static_cast<unsigned char>(text[at + 1])));
            output.Fold(at);
            output.Fold(code);
        });
    return output;
}

}  // namespace

OwnTableChoice TableDetector::ChooseOwnTable(std::string_view text, const OwnTableJob& job) const {
    const std::vector<DetectionCandidate>& candidates = prepared_->candidates;
    const std::vector<Reader>& readers = prepared_->readers;
    const std::size_t utf8_index = prepared_->utf8_index;
    OwnTableChoice choice;
    const Analysis analysis = Analyze(text);
    choice.detection = analysis.detection;
    const TextFacts& facts = analysis.facts;
    const auto is_candidate = [&](std::string_view name) {
        return std::any_of(candidates.begin(), candidates.end(),
                           [&](const DetectionCandidate& c) { return c.name == name; });
    };
    if (job.new_entries == nullptr)
        return choice;
    if (facts.wholly_utf8) {
        if (is_candidate(table_names::kRealUtf8)) {
            choice.table = table_names::kRealUtf8;
            choice.verdict = job.new_table == table_names::kRealUtf8 ? OwnVerdict::kAlreadyNew
                                                                     : OwnVerdict::kConvert;
        }
        return choice;
    }
    if (analysis.detection.kind == DetectedKind::kMixed) {
        choice.verdict = OwnVerdict::kMixed;
        return choice;
    }
    const std::vector<Group>& groups = analysis.groups;
    const Group& best = groups[analysis.best];
    // The readings that may convert the text: a table's, not real UTF-8's (the text is not all
    // valid UTF-8, so a conversion out of it would refuse the text).
    const auto may_convert = [&](std::size_t r) {
        return r != utf8_index && candidates[r].table != nullptr &&
               candidates[r].name != table_names::kRealUtf8;
    };
    const auto names_of = [&](const Group& group) {
        std::vector<std::string> names;
        for (const std::size_t r : group.members) {
            if (may_convert(r))
                names.push_back(candidates[r].name);
        }
        return names;
    };
    // Sure as the detection is sure; one letter only where nothing else reads nearly as well.
    const double share = 100.0 / analysis.spread;
    const bool sure = share >= kConfidentPercent &&
                      (analysis.best == 0 || best.letters >= 2 || share >= kSureOfOneLetterPercent);
    if (!sure) {
        // The rivals: the next likeliest reading with letters.
        std::size_t second = 0;
        for (std::size_t g = 1; g < groups.size(); ++g) {
            if (g != analysis.best && (second == 0 || groups[g].score > groups[second].score))
                second = g;
        }
        if (second != 0)
            choice.rivals = names_of(groups[second]);
        return choice;
    }
    const bool whole_page = job.whole_page || job.new_table == table_names::kRealUtf8;
    std::vector<std::size_t> members;
    if (analysis.best == 0) {
        const bool high_bytes = std::any_of(
            facts.stops.begin(), facts.stops.end(),
            [&](std::size_t at) { return static_cast<unsigned char>(text[at]) >= 0x80; });
        if (!whole_page || !high_bytes) {
            choice.verdict = OwnVerdict::kNoLetters;
            return choice;
        }
        // Signs alone: every table reads them, each its own way.
        for (std::size_t r = 0; r < candidates.size(); ++r) {
            if (may_convert(r))
                members.push_back(r);
        }
    } else {
        for (const std::size_t r : best.members) {
            if (may_convert(r))
                members.push_back(r);
        }
    }
    if (members.empty())
        return choice;

    // The tables of the reading, by what their conversions would write.
    struct OutputClass {
        OwnOutput output;
        std::vector<std::size_t> members;
    };
    std::vector<OutputClass> classes;
    for (const std::size_t r : members) {
        const OwnOutput output =
            OutputOf(readers[r], analysis.readings[r], text, *job.new_entries, whole_page);
        auto it = std::find_if(classes.begin(), classes.end(),
                               [&](const OutputClass& c) { return c.output.hash == output.hash; });
        if (it == classes.end())
            classes.push_back({output, {r}});
        else
            it->members.push_back(r);
    }
    const auto declared = [&](std::size_t r) {
        return detect_evidence::DeclarationNames(analysis.detection.declared, candidates[r].name,
                                                 *candidates[r].table);
    };
    const auto pick = [&](const OutputClass& chosen) {
        std::size_t table = chosen.members.front();
        for (const std::size_t r : chosen.members) {
            if (declared(r)) {
                table = r;
                break;
            }
        }
        for (const std::size_t r : chosen.members) {
            if (candidates[r].name == job.new_table)
                table = r;
        }
        choice.table = candidates[table].name;
        choice.verdict =
            choice.table == job.new_table ? OwnVerdict::kAlreadyNew : OwnVerdict::kConvert;
        return choice;
    };
    if (classes.size() == 1)
        return pick(classes.front());
    // A table that reads a byte of the text as a control character is not its table.
    std::vector<const OutputClass*> plausible;
    for (const OutputClass& c : classes) {
        if (!c.output.control)
            plausible.push_back(&c);
    }
    if (plausible.empty()) {
        for (const OutputClass& c : classes)
            plausible.push_back(&c);
    }
    if (plausible.size() == 1)
        return pick(*plausible.front());
    // Then the tables whose characters fit best where they stand: a no-break space rather than
    // an á, a © rather than a Š standing alone.
    long long best_fit = plausible.front()->output.fit;
    for (const OutputClass* c : plausible)
        best_fit = std::max(best_fit, c->output.fit);
    std::erase_if(plausible, [&](const OutputClass* c) { return c->output.fit < best_fit; });
    if (plausible.size() == 1)
        return pick(*plausible.front());
    // Then the text's own declaration, where it names the tables of one of them.
    const OutputClass* named = nullptr;
    int named_classes = 0;
    for (const OutputClass* c : plausible) {
        if (std::any_of(c->members.begin(), c->members.end(), declared)) {
            named = c;
            ++named_classes;
        }
    }
    if (named_classes == 1)
        return pick(*named);
    for (const OutputClass* c : plausible)
        choice.rivals.push_back(candidates[c->members.front()].name);
    return choice;
}

bool ConfidentlyNotIn(const Detection& detection, std::string_view table_name) {
    if (detection.kind != DetectedKind::kTable && detection.kind != DetectedKind::kUtf8)
        return false;
    if (detection.letters < 1 || detection.confidence < kConfidentPercent)
        return false;
    return std::find(detection.tables.begin(), detection.tables.end(), table_name) ==
           detection.tables.end();
}

}  // namespace velmora
