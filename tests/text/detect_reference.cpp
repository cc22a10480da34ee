// The detection of a text's table as it was first written, a byte at a time and each table's
// reading on its own: the reference that tests/text/detect_differential_test.cpp holds the
// detection of src/text/detect.cpp to, field for field. Kept as it was; change it only with the
// model itself (its counts and weights), never for speed.
#include "detect_reference.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <utility>

#include "tables/codepage.h"
#include "text/detect_evidence.h"
#include "text/detect_model.h"
#include "text/detect_plain_letters.h"

namespace velmora {
namespace reference {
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

// How many UTF-8 sequences the text holds when every byte from 0x80 up is part of valid
// UTF-8; 0 otherwise.
std::size_t WhollyUtf8(std::string_view text) {
    std::size_t any = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceAt(text, i);
        if (length == 0)
            return 0;
        ++any;
        i += length;
    }
    return any;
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
    // A name with a byte from 0x80 up is no element's.
    for (std::size_t k = i + 1; k < text.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        if (c <= ' ' || c == '>' || (c == '/' && k > i + 1))
            break;
        if (c >= 0x80)
            return i;
    }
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

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool TextAttributeName(std::string name) {
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* known :
         {"alt", "title", "content", "value", "placeholder", "label", "summary", "abbr",
          "aria-label", "aria-description", "standby", "prompt", "aria-placeholder",
          "aria-valuetext", "aria-roledescription"}) {
        if (name == known)
            return true;
    }
    return false;
}

// Marks the bytes of a tag from `start` to its ">" at `close` that are read as text: the values
// of its text attributes, or every quoted value of an entity declaration. A byte at a time,
// through the states of a tag.
void MarkTagText(std::string_view text, std::size_t start, std::size_t close,
                 std::vector<char>& read, bool attributes_only = false) {
    if (!attributes_only && StartsWithFolded(text, start, "<!entity")) {
        char quote = 0;
        for (std::size_t i = start; i < close; ++i) {
            if (quote == 0 && (text[i] == '"' || text[i] == '\''))
                quote = text[i];
            else if (quote != 0 && text[i] == quote)
                quote = 0;
            else if (quote != 0)
                read[i] = 1;
        }
        return;
    }
    if (!attributes_only &&
        (start + 1 >= close || !IsAsciiLetter(static_cast<unsigned char>(text[start + 1]))))
        return;
    enum State { kName, kBetween, kAttribute, kAfterAttribute, kBeforeValue, kQuoted, kUnquoted };
    State state = attributes_only ? kBetween : kName;
    std::string attribute;
    char quote = 0;
    // A text cut inside a tag may start with an attribute's name cut short: its value is read.
    bool cut_name = attributes_only && start == 0;
    auto text_attribute = [&](const std::string& name) {
        return TextAttributeName(name) || cut_name;
    };
    for (std::size_t i = attributes_only ? start : start + 1; i < close; ++i) {
        const char c = text[i];
        switch (state) {
            case kName:
                if (Blank(c) || c == '/')
                    state = kBetween;
                break;
            case kBetween:
                if (!Blank(c) && c != '/') {
                    cut_name = cut_name && i == start;
                    attribute.assign(1, c);
                    state = (c == '=' || c == '"' || c == '\'') ? kBetween : kAttribute;
                    if (c == '=')
                        attribute.clear();
                }
                break;
            case kAttribute:
                if (c == '=') {
                    state = kBeforeValue;
                } else if (Blank(c)) {
                    state = kAfterAttribute;
                } else if (c == '/' || c == '"' || c == '\'') {
                    state = kBetween;
                } else {
                    attribute += c;
                }
                break;
            case kAfterAttribute:
                if (c == '=') {
                    state = kBeforeValue;
                } else if (!Blank(c)) {
                    state = kBetween;
                    --i;  // a new attribute starts here
                }
                break;
            case kBeforeValue:
                if (c == '"' || c == '\'') {
                    quote = c;
                    state = kQuoted;
                } else if (!Blank(c)) {
                    state = kUnquoted;
                    if (text_attribute(attribute))
                        read[i] = 1;
                }
                break;
            case kQuoted:
                if (c == quote) {
                    state = kBetween;
                } else if (text_attribute(attribute)) {
                    read[i] = 1;
                }
                break;
            case kUnquoted:
                if (Blank(c)) {
                    state = kBetween;
                } else if (text_attribute(attribute)) {
                    read[i] = 1;
                }
                break;
        }
    }
}

// The runs of bytes from `from` to `to` that are not read, as ranges of markup.
void AddUnreadRuns(const std::vector<char>& read, std::size_t from, std::size_t to,
                   std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
    for (std::size_t k = from; k < to; ++k) {
        if (read[k] != 0)
            continue;
        if (k == from || read[k - 1] != 0)
            ranges.emplace_back(k, k + 1);
        else
            ranges.back().second = k + 1;
    }
}

// The ranges of markup, in order: tags without the values of their text attributes, comments,
// and scripts and styles whole; each tag's pieces apart; a tag cut off at the start (a ">"
// after a quotation mark before any "<", within 256 bytes) or at the end (a "<" with a letter or
// "/" after it, no ">" and no other "<" to the end, within 256 bytes).
std::vector<std::pair<std::size_t, std::size_t>> MarkupRanges(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t k = 0; k < text.size() && k < 256; ++k) {
        if (text[k] == '<')
            break;
        if (text[k] == '>') {
            if (k > 0 && (text[k - 1] == '"' || text[k - 1] == '\'')) {
                // Inside a value where its quotation marks are odd; then attributes.
                std::vector<char> read(text.size(), 0);
                std::size_t marks = 0;
                std::size_t first = k;
                for (std::size_t q = 0; q < k; ++q) {
                    if (text[q] == text[k - 1]) {
                        first = std::min(first, q);
                        ++marks;
                    }
                }
                std::size_t from = 0;
                if (marks % 2 == 1) {
                    for (std::size_t q = 0; q < first; ++q)
                        read[q] = 1;
                    from = first + 1;
                }
                MarkTagText(text, from, k, read, true);
                AddUnreadRuns(read, 0, k + 1, ranges);
            }
            break;
        }
    }
    std::size_t i = text.find('<', ranges.empty() ? 0 : ranges.back().second);
    while (i != std::string_view::npos && i < text.size()) {
        const std::size_t end = MarkupEnd(text, i);
        if (end > i) {
            std::vector<char> read(text.size(), 0);
            if (text.compare(i, 4, "<!--") != 0 && text[end - 1] == '>' &&
                text.find('>', i) == end - 1)
                MarkTagText(text, i, end - 1, read);
            AddUnreadRuns(read, i, end, ranges);
            i = text.find('<', end);
        } else {
            bool cut = text.size() - i <= 256 && i + 1 < text.size() &&
                       (IsAsciiLetter(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '/');
            for (std::size_t k = i + 1; cut && k < text.size(); ++k)
                cut = text[k] != '<' && text[k] != '>';
            if (cut) {
                std::vector<char> read(text.size(), 0);
                MarkTagText(text, i, text.size(), read);
                AddUnreadRuns(read, i, text.size(), ranges);
            }
            i = text.find('<', i + 1);
        }
    }
    return ranges;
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
    std::optional<CodePage> page;  // the code page of its table, if any
};

// How one table (or UTF-8) reads a text: its forms by their first byte, longest first.
struct Reader {
    std::vector<Form> forms;
    std::array<std::vector<std::size_t>, 256> by_first;
    bool utf8 = false;                // the reading of real UTF-8
    std::array<bool, 256> control{};  // bytes its code page holds only as control characters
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
             std::optional<CodePage> page = std::nullopt) {
    if (Unreadable(bytes))
        return;
    reader.forms.push_back({bytes, letter, KindOf(bytes), page});
}

void IndexForms(Reader& reader) {
    for (std::size_t i = 0; i < reader.forms.size(); ++i)
        reader.by_first[static_cast<unsigned char>(reader.forms[i].bytes[0])].push_back(i);
    for (auto& list : reader.by_first) {
        std::stable_sort(list.begin(), list.end(), [&](std::size_t a, std::size_t b) {
            return reader.forms[a].bytes.size() > reader.forms[b].bytes.size();
        });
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
    for (int entry = 1; entry <= last; ++entry)
        AddForm(reader, table[static_cast<std::size_t>(entry)], entry - 1,
                CodePageOfTable(candidate.name));
    IndexForms(reader);
    MarkControlBytes(reader, candidate);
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

// What the text's plain c, s, z and d outside markup say for its being written without the
// diacritics, a byte at a time.
double WithoutDiacritics(std::string_view text,
                         const std::vector<std::pair<std::size_t, std::size_t>>& markup) {
    const WithoutDiacriticsTable& logs = WithoutDiacriticsLogs();
    double sum = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool in_markup = std::any_of(markup.begin(), markup.end(), [&](const auto& range) {
            return range.first <= i && i < range.second;
        });
        const auto byte = static_cast<unsigned char>(text[i]);
        const char folded = static_cast<char>(std::tolower(byte));
        if (in_markup || byte >= 0x80 || !std::isalpha(byte) ||
            kPlainOfMarked.find(folded) == std::string_view::npos)
            continue;
        int before = 26;
        if (i > 0 && IsAsciiLetter(static_cast<unsigned char>(text[i - 1])))
            before = std::tolower(static_cast<unsigned char>(text[i - 1])) - 'a';
        int after = 26;
        if (i + 1 < text.size() && IsAsciiLetter(static_cast<unsigned char>(text[i + 1])))
            after = std::tolower(static_cast<unsigned char>(text[i + 1])) - 'a';
        sum += logs.value[kPlainOfMarked.find(folded)][static_cast<std::size_t>(before)]
                         [static_cast<std::size_t>(after)];
    }
    return sum;
}

struct Reading {
    double score = 0;
    long long letters = 0;
    std::uint64_t fingerprint = 14695981039346656037ull;  // of the letters and where they stand
    // Against another reading's bytes: the sure letters on bytes it leaves.
    double residue = 0;
    long long residue_letters = 0;
    bool only_signs = true;  // every letter a single ASCII sign
};

struct TextFacts {
    std::string_view text;
    std::vector<std::pair<std::size_t, std::size_t>> markup;
    bool wholly_utf8 = false;
    bool byte_references = false;  // a reference to a code from 128 to 159
    // Where brackets of a pair stand that hold code: "{" and "}", or "[" and "]", with one of
    // ; : = ( between them, as in CSS rules, program blocks and indexes ("{color:red}",
    // "a[i+1]" does not, but "[i]" reads badly as letters anyway). In order.
    std::vector<std::size_t> code_brackets;
};

// True when the byte at i stands between two ASCII letters, as a letter in a word does.
bool InsideWord(std::string_view text, std::size_t i) {
    return i > 0 && i + 1 < text.size() && IsAsciiLetter(static_cast<unsigned char>(text[i - 1])) &&
           IsAsciiLetter(static_cast<unsigned char>(text[i + 1]));
}

// How much of a word opens a menu item's key: quotation marks and brackets, then "_".
std::size_t MenuKeyLength(std::string_view word) {
    std::size_t k = 0;
    while (k < word.size() && std::string_view("\"'([").find(word[k]) != std::string_view::npos)
        ++k;
    return k < word.size() && word[k] == '_' ? k + 1 : 0;
}

std::vector<std::size_t> CodeBrackets(std::string_view original,
                                      const std::vector<std::pair<std::size_t, std::size_t>>& markup) {
    // Markup reads as spaces.
    std::string spaced(original);
    for (const auto& [from, to] : markup) {
        for (std::size_t k = from; k < to; ++k)
            spaced[k] = ' ';
    }
    const std::string_view text = spaced;
    constexpr std::size_t kLongestPair = 4096;
    constexpr std::size_t kLongestQuote = 80;
    std::vector<std::size_t> found;
    for (const char* pair : {"{}", "[]"}) {
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == pair[0]) {
                open.push_back(i);
            } else if (text[i] == pair[1] && !open.empty()) {
                const std::size_t start = open.back();
                open.pop_back();
                if (i - start > kLongestPair)
                    continue;
                const std::string_view inside = text.substr(start + 1, i - start - 1);
                const bool list = inside.find(',') != std::string_view::npos &&
                                  inside.find_first_of(" \t\r\n") == std::string_view::npos;
                // A rule written tight ("a{color:red}") may start inside a word; one that
                // spreads over words starts and ends outside them.
                const bool tight = inside.find_first_of(" \t\r\n") == std::string_view::npos;
                if ((list || inside.find_first_of(";:=(") != std::string_view::npos) &&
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
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                open.clear();
            } else if (text[i] == '[' && !InsideWord(text, i)) {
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
            const std::size_t close =
                text.find_first_of(std::string("\n") + std::string(pair.substr(1)), i + 1);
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
    // "x_y{"), or a word of signs alone ("||", "{"); empty pairs ("{}", "[]"), and a sign twice.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = start;
        while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ')
            ++end;
        const std::string_view word = text.substr(start, end - start);
        const bool no_letter = std::none_of(word.begin(), word.end(), [](char c) {
            return IsAsciiLetter(static_cast<unsigned char>(c)) ||
                   static_cast<unsigned char>(c) >= 0x80;
        });
        const bool address = word.find("://") != std::string_view::npos ||
                             word.find(":\\") != std::string_view::npos ||
                             std::count(word.begin(), word.end(), '\\') >= 2 ||
                             word.find("www.") != std::string_view::npos ||
                             word.find("/~") != std::string_view::npos ||
                             (word.size() >= 2 && word[0] == '~' && word[1] == '/') ||
                             (!word.empty() && word[0] == '/') ||
                             word.find("mailto:") != std::string_view::npos;
        if (no_letter || address ||
            word.find_first_of("%=_$<>#", MenuKeyLength(word)) !=
                std::string_view::npos) {
            for (std::size_t k = 0; k < word.size(); ++k) {
                if (std::string_view("^~]}\\|[{@`").find(word[k]) != std::string_view::npos)
                    found.push_back(start + k);
            }
        }
        // Escapes of code: \n \t \r \" \' \\ \0 \/ and \u with four hexadecimal digits.
        for (std::size_t k = 0; k + 1 < word.size(); ++k) {
            if (word[k] != '\\')
                continue;
            bool escape = std::string_view("ntr\"'\\0/").find(word[k + 1]) != std::string_view::npos;
            if (!escape && word[k + 1] == 'u' && k + 6 <= word.size()) {
                escape = true;
                for (std::size_t d = k + 2; d < k + 6; ++d)
                    escape = escape && std::isxdigit(static_cast<unsigned char>(word[d])) != 0;
            }
            if (escape) {
                found.push_back(start + k);
                ++k;
            }
        }
        for (std::size_t k = 0; k + 1 < word.size(); ++k) {
            const std::string_view two = word.substr(k, 2);
            // A sign twice ("||", "{{"): no letter of the ten is written twice in a row.
            const bool twice =
                two[0] == two[1] && kCrosciiSigns.find(two[0]) != std::string_view::npos;
            if (twice || two == "{}" || two == "[]" || two == "()") {
                found.push_back(start + k);
                found.push_back(start + k + 1);
            }
        }
        start = end + 1;
    }
    // "~" and one letter as a whole word: a format directive.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '~' && (i == 0 || !IsAsciiWord(static_cast<unsigned char>(text[i - 1]))) &&
            IsAsciiLetter(static_cast<unsigned char>(text[i + 1])) &&
            (i + 2 >= text.size() || !IsAsciiWord(static_cast<unsigned char>(text[i + 2]))))
            found.push_back(i);
    }
    // What stands inside <code>, <pre>, <kbd>, <samp>, <tt> and <var>: signs of code.
    for (const auto& [from, to] : markup) {
        for (const char* element :
             {"code", "pre", "kbd", "samp", "tt", "var", "screen", "cmd", "sys", "file", "literal",
              "command", "filename", "userinput", "computeroutput", "programlisting"}) {
            const std::string_view name(element);
            if (original[from] != '<' || !StartsWithFolded(original, from + 1, name) ||
                (from + 1 + name.size() < original.size() &&
                 IsAsciiWord(static_cast<unsigned char>(original[from + 1 + name.size()]))))
                continue;
            // To the next markup that closes the element; one never closed holds nothing known.
            std::size_t end = 0;
            for (const auto& [later, later_end] : markup) {
                if (later > from && original.compare(later, 2, "</") == 0 &&
                    StartsWithFolded(original, later + 2, name)) {
                    end = later;
                    break;
                }
            }
            for (std::size_t k = to; k < end; ++k) {
                if (kCrosciiSigns.find(original[k]) != std::string_view::npos)
                    found.push_back(k);
            }
            break;
        }
    }
    // "|" in a wiki link or template: after "[[" (or "{{") on its line, at most 1024 bytes back,
    // with no "]]" (or "}}") between, and such a close within 1024 bytes after it.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '|')
            continue;
        std::size_t from = i;
        while (from > 0 && i - from < 1024 && text[from - 1] != '\n')
            --from;
        for (const auto& [open, close] : {std::pair<std::string_view, std::string_view>{"[[", "]]"},
                                          std::pair<std::string_view, std::string_view>{"{{", "}}"}}) {
            std::size_t last_open = std::string_view::npos;
            for (std::size_t k = from; k + 1 < i + 1 && k + 2 <= i; ++k) {
                if (text.compare(k, 2, open) == 0)
                    last_open = k;
            }
            if (last_open == std::string_view::npos)
                continue;
            bool closed_between = false;
            for (std::size_t k = last_open; k + 2 <= i; ++k)
                closed_between = closed_between || text.compare(k, 2, close) == 0;
            const std::string_view after = text.substr(i, std::min<std::size_t>(text.size() - i, 1024));
            if (!closed_between && after.find(close) != std::string_view::npos) {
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

// Reads the text as the reader's table would. With covered, marks the bytes of its letters;
// with against, sums the residue on bytes that against leaves unmarked.
Reading Read(const TextFacts& facts, const Reader& reader, std::vector<char>* covered,
             const std::vector<char>* against) {
    const std::string_view text = facts.text;
    const GainTable& gains = Gains();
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
                // rare: a form in a poor context still counts for a little; not a byte that
                // another code page holds as a common sign, nor a reference to another letter.
                bool floor = true;
                if (form.kind == FormKind::kHighByte &&
                    detect_evidence::SymbolElsewhere(static_cast<unsigned char>(form.bytes[0]),
                                                     form.page) &&
                    (pending_prev == kS || pending_prev == kW) && next_cls == kS)
                    floor = false;
                if (form.kind == FormKind::kMarkup && !facts.byte_references &&
                    detect_evidence::NamesAnotherLetter(form.bytes, form.letter)) {
                    floor = false;
                    gain -= kNamedLetterCost;
                }
                if (floor)
                    gain = std::max(gain, kLeastFormGain);
            } else {
                gain -=
                    SignLog(static_cast<unsigned char>(form.bytes[0]), pending_prev * 3 + next_cls);
            }
        }
        reading.score += gain;
        ++reading.letters;
        if (form.kind != FormKind::kSign)
            reading.only_signs = false;
        reading.fingerprint = (reading.fingerprint ^ pending_at) * 1099511628211ull;
        reading.fingerprint =
            (reading.fingerprint ^ static_cast<std::uint64_t>(form.letter)) * 1099511628211ull;
        const std::size_t end = pending_at + form.bytes.size();
        if (covered != nullptr)
            std::fill(covered->begin() + static_cast<std::ptrdiff_t>(pending_at),
                      covered->begin() + static_cast<std::ptrdiff_t>(end), 1);
        if (against != nullptr && gain >= kResidueLetter &&
            std::none_of(against->begin() + static_cast<std::ptrdiff_t>(pending_at),
                         against->begin() + static_cast<std::ptrdiff_t>(end),
                         [](char c) { return c != 0; })) {
            reading.residue += gain;
            ++reading.residue_letters;
        }
    };

    std::size_t next_markup = 0;
    std::size_t i = 0;
    while (i < text.size()) {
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
        for (std::size_t index : reader.by_first[byte]) {
            const Form& form = reader.forms[index];
            if (form.bytes.size() >= shortest &&
                text.compare(i, form.bytes.size(), form.bytes) == 0) {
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

struct Group {
    std::vector<std::size_t> members;  // indexes of the readers
    double score = 0;
    long long letters = 0;
};

}  // namespace

Detection DetectTable(std::string_view text, const std::vector<DetectionCandidate>& candidates) {
    TextFacts facts;
    facts.text = text;
    facts.markup = MarkupRanges(text);
    const std::size_t sequences = WhollyUtf8(text);
    facts.wholly_utf8 = sequences > 0;
    facts.code_brackets = CodeBrackets(text, facts.markup);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const long code = detect_evidence::NumericReferenceAt(text, i);
        facts.byte_references = facts.byte_references || (code >= 128 && code <= 159);
    }
    const std::string declared = detect_evidence::DeclaredEncoding(text);
    const CodeTable& real_utf8 = *FindCodeTable(table_names::kRealUtf8, {});

    // The readers: the candidates in order, then real UTF-8.
    std::vector<Reader> readers;
    for (const DetectionCandidate& candidate : candidates) {
        if (candidate.table != nullptr)
            readers.push_back(TableReader(candidate));
        else
            readers.emplace_back();
    }
    readers.push_back(Utf8Reader());
    const std::size_t utf8_index = readers.size() - 1;
    auto declares = [&](std::size_t r) {
        if (r == utf8_index)
            return detect_evidence::DeclarationNames(declared, table_names::kRealUtf8, real_utf8);
        return detect_evidence::DeclarationNames(declared, candidates[r].name, *candidates[r].table);
    };

    // The readings, grouped where they find the same letters in the same places: converting
    // from any table of a group gives the same bytes. The group without letters is "none".
    std::vector<Reading> readings;
    std::map<std::pair<std::uint64_t, long long>, std::size_t> group_of;
    std::vector<Group> groups{Group{}};  // groups[0]: no letters, score 0
    group_of[{Reading{}.fingerprint, 0}] = 0;
    for (std::size_t r = 0; r < readers.size(); ++r) {
        readings.push_back(Read(facts, readers[r], nullptr, nullptr));
        Reading& reading = readings.back();
        if (reading.letters > 0 && reading.only_signs)
            reading.score -= std::min(std::max(0.0, WithoutDiacritics(text, facts.markup)),
                                      kMostWithoutDiacriticsPerSign *
                                          static_cast<double>(reading.letters));
        if (declares(r))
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

    std::size_t best = 0;
    for (std::size_t g = 1; g < groups.size(); ++g) {
        if (groups[g].score > groups[best].score)
            best = g;
    }
    double spread = 0;
    for (const Group& group : groups)
        spread += std::exp(group.score - groups[best].score);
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

    Detection detection;
    detection.declared = declared;
    std::size_t winner = best;
    if (facts.wholly_utf8) {
        // All valid UTF-8 with a character from U+0080 up: UTF-8, whatever its letters.
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (has_utf8(groups[g]))
                winner = g;
        }
        detection.kind = DetectedKind::kUtf8;
        detection.letters = groups[winner].letters;
        detection.confidence = sequences >= 3 ? 100 : sequences == 2 ? 99 : kConfidentPercent - 1;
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
        if (detection.letters < 2)
            detection.confidence = std::min(detection.confidence, kConfidentPercent - 1);
        if (best != 0) {
            detection.tables = names_of(groups[best]);
            detection.kind = has_utf8(groups[best]) ? DetectedKind::kUtf8 : DetectedKind::kTable;
        }
    }

    // Mixed: another reading finds sure letters on bytes the answer's reading leaves; not one
    // of ASCII signs alone where the answer's letters are of another kind.
    if (winner != 0 || facts.wholly_utf8) {
        const std::size_t main = groups[winner].members.front();
        std::vector<char> covered(text.size(), 0);
        Read(facts, readers[main], &covered, nullptr);
        double best_residue = 0;
        std::size_t residue_group = 0;
        for (std::size_t g = 1; g < groups.size(); ++g) {
            if (g == winner)
                continue;
            const std::size_t other = groups[g].members.front();
            if (readings[other].only_signs && !readings[main].only_signs &&
                (readings[main].letters > 0 || facts.wholly_utf8))
                continue;
            const Reading residue = Read(facts, readers[other], nullptr, &covered);
            if (residue.residue_letters >= 2 && residue.residue > best_residue) {
                best_residue = residue.residue;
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
        const bool utf8_declared = declares(utf8_index);
        const bool high_bytes = std::any_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
        if (facts.wholly_utf8) {
            detection.declaration_disagrees = !utf8_declared;
        } else if (utf8_declared && high_bytes) {
            detection.declaration_disagrees = true;
        } else if (detection.kind == DetectedKind::kTable &&
                   detection.confidence >= kConfidentPercent) {
            bool named = false;
            for (std::size_t r : groups[winner].members)
                named = named || (r != utf8_index && declares(r));
            detection.declaration_disagrees = !named;
        }
    }
    return detection;
}

}  // namespace reference
}  // namespace velmora
