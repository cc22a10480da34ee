#include "text/detect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

namespace velmora {
namespace {

// ---- What Croatian text looks like around the ten letters ----
//
// The figures below were counted by this program's developers from the Croatian translations
// that Debian 12 installs under /usr/share/locale/hr/LC_MESSAGES (46 catalogues, the msgstr
// texts of `msgunfmt`, 869,304 characters, 15,046 of them the ten letters). They are counts,
// not weights; the model smooths them.
//
// The context of a character: the class of the character before it and of the one after it,
// each S (no letter: space, digit, sign, the start or end), L (a lower-case letter) or U (an
// upper-case letter); the nine pairs in the order SS SL SU LS LL LU US UL UU.
enum Cls : int { kS = 0, kL = 1, kU = 2 };
constexpr int kContexts = 9;

// How often each letter stands in each context, in the order Č č Ć ć Đ đ Š š Ž ž.
constexpr std::array<std::array<int, kContexts>, 10> kLetterContexts{{
    {0, 146, 2, 0, 0, 0, 33, 0, 99},       // Č
    {0, 428, 0, 160, 4266, 0, 0, 40, 0},   // č
    {0, 3, 0, 0, 0, 0, 0, 0, 4},           // Ć
    {0, 170, 0, 150, 2094, 0, 0, 0, 0},    // ć
    {0, 0, 0, 0, 0, 0, 0, 0, 38},          // Đ
    {0, 0, 0, 0, 1024, 0, 0, 1, 0},        // đ
    {0, 174, 26, 0, 0, 0, 1, 0, 43},       // Š
    {0, 182, 0, 74, 3308, 0, 0, 9, 0},     // š
    {2, 31, 0, 0, 0, 0, 0, 0, 16},         // Ž
    {0, 93, 0, 26, 2384, 0, 0, 19, 0},     // ž
}};

// How often the ten signs that CROSCII gives the letters (^ ~ ] } \ | [ { @ `) stand in each
// context in the same text, where they are signs: brackets, paths, addresses, alternatives.
constexpr std::array<int, kContexts> kSignContexts{1015, 306, 297, 409, 115, 14, 436, 1, 16};

// ---- The scores ----
//
// A reading's score is the sum, over the letters it finds, of how much more likely the text is
// with that letter there than with the byte as something else: the letter's share of the ten,
// its context, and what a form of that kind is a sign of on its own.
constexpr double kSmoothing = 0.5;
// A byte from 0x80 up that is not a letter is some other character of the page's code page:
// in Croatian text far rarer than the letters.
constexpr double kHighByteBase = 2.5;
// A longer form with such bytes (a custom table's, or real UTF-8): more specific still.
constexpr double kMultiByteBase = 3.0;
// A form of three ASCII characters or more, such as "&#268;": a reference for that very letter.
constexpr double kMarkupBase = 5.0;
// A single ASCII sign is far more often the sign than a letter: a 7-bit text is plain ASCII
// much more often than CROSCII.
constexpr double kSignBase = -2.5;
// A byte outside valid UTF-8 weighs against reading the text as UTF-8.
constexpr double kInvalidUtf8 = -3.0;
// The residue that makes a text mixed: letters of another reading, each this sure, on bytes the
// best reading leaves, at least two and this share of the best score.
constexpr double kResidueLetter = 2.0;
constexpr double kResidueShare = 0.2;

enum class FormKind { kHighByte, kMultiByte, kMarkup, kSign };

double LetterShare(int letter) {
    long long total = 0;
    long long mine = 0;
    for (int i = 0; i < 10; ++i) {
        for (int count : kLetterContexts[static_cast<std::size_t>(i)]) {
            total += count;
            if (i == letter)
                mine += count;
        }
    }
    return (static_cast<double>(mine) + kSmoothing) / (static_cast<double>(total) + 10 * kSmoothing);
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
                            value = kSignBase + share + std::log(here / SignContext(context));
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

// True when every byte from 0x80 up is part of valid UTF-8 and there is at least one.
bool WhollyUtf8(std::string_view text) {
    bool any = false;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceAt(text, i);
        if (length == 0)
            return false;
        any = true;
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

// The ranges of markup, in order.
std::vector<std::pair<std::size_t, std::size_t>> MarkupRanges(std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t i = text.find('<');
    while (i != std::string_view::npos && i < text.size()) {
        const std::size_t end = MarkupEnd(text, i);
        if (end > i) {
            ranges.emplace_back(i, end);
            i = text.find('<', end);
        } else {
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
    while (end < text.size() && end - i < kLongest && IsAsciiWord(static_cast<unsigned char>(text[end])))
        ++end;
    if (end == first || end >= text.size() || text[end] != ';')
        return 0;
    cls = kS;
    if (!numeric) {
        const std::string_view name = text.substr(first, end - first);
        for (std::string_view mark : {"acute", "grave", "uml", "circ", "tilde", "cedil", "caron",
                                      "ring", "slash", "lig"}) {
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
};

// How one table (or UTF-8) reads a text: its forms by their first byte, longest first.
struct Reader {
    std::vector<Form> forms;
    std::array<std::vector<std::size_t>, 256> by_first;
    bool utf8 = false;  // the reading of real UTF-8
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

void AddForm(Reader& reader, const std::string& bytes, int letter) {
    if (Unreadable(bytes))
        return;
    reader.forms.push_back({bytes, letter, KindOf(bytes)});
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

Reader TableReader(const DetectionCandidate& candidate) {
    Reader reader;
    const CodeTable& table = *candidate.table;
    const int last = std::min<int>(candidate.letter_entries, static_cast<int>(table.size()) - 1);
    for (int entry = 1; entry <= last; ++entry)
        AddForm(reader, table[static_cast<std::size_t>(entry)], entry - 1);
    IndexForms(reader);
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

struct Reading {
    double score = 0;
    long long letters = 0;
    std::uint64_t fingerprint = 14695981039346656037ull;  // of the letters and where they stand
    // Against another reading's bytes: the sure letters on bytes it leaves.
    double residue = 0;
    long long residue_letters = 0;
};

struct TextFacts {
    std::string_view text;
    std::vector<std::pair<std::size_t, std::size_t>> markup;
    bool wholly_utf8 = false;
};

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

    auto settle = [&](int next_cls) {
        if (!pending)
            return;
        pending = false;
        const Form& form = *pending_form;
        double gain = 0;
        if (form.letter < 10)
            gain = gains.Of(form.kind, form.letter, pending_prev, next_cls);
        reading.score += gain;
        ++reading.letters;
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
            settle(kS);
            prev_cls = kS;
            i = facts.markup[next_markup].second;
            ++next_markup;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        const Form* found = nullptr;
        for (std::size_t index : reader.by_first[byte]) {
            const Form& form = reader.forms[index];
            if (text.compare(i, form.bytes.size(), form.bytes) == 0) {
                found = &form;
                break;
            }
        }
        int cls = kS;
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
            }
        }
        // A form never runs into markup that starts inside it.
        settle(cls);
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
    settle(kS);
    return reading;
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
        const bool is_custom = std::none_of(
            BuiltinTables().begin(), BuiltinTables().end(),
            [&](const NamedTable& builtin) { return &builtin.table == table; });
        candidates.push_back({name, table, is_custom ? static_cast<int>(custom.count) : 10});
    }
    return candidates;
}

Detection DetectTable(std::string_view text, const std::vector<DetectionCandidate>& candidates) {
    TextFacts facts;
    facts.text = text;
    facts.markup = MarkupRanges(text);
    facts.wholly_utf8 = WhollyUtf8(text);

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

    // The readings, grouped where they find the same letters in the same places: converting
    // from any table of a group gives the same bytes. The group without letters is "none".
    std::vector<Reading> readings;
    std::map<std::pair<std::uint64_t, long long>, std::size_t> group_of;
    std::vector<Group> groups{Group{}};  // groups[0]: no letters, score 0
    group_of[{Reading{}.fingerprint, 0}] = 0;
    for (std::size_t r = 0; r < readers.size(); ++r) {
        readings.push_back(Read(facts, readers[r], nullptr, nullptr));
        const Reading& reading = readings.back();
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
    Detection detection;
    detection.confidence = static_cast<int>(std::floor(100.0 / spread));
    detection.letters = groups[best].letters;
    if (best == 0)
        return detection;

    auto names_of = [&](const Group& group) {
        std::vector<std::string> names;
        for (std::size_t r : group.members) {
            if (r != utf8_index)
                names.push_back(candidates[r].name);
        }
        return names;
    };
    const Group& winner = groups[best];
    detection.tables = names_of(winner);
    detection.kind =
        std::find(winner.members.begin(), winner.members.end(), utf8_index) != winner.members.end()
            ? DetectedKind::kUtf8
            : DetectedKind::kTable;

    // Mixed: another reading finds sure letters on bytes the best one leaves.
    std::vector<char> covered(text.size(), 0);
    Read(facts, readers[winner.members.front()], &covered, nullptr);
    double best_residue = 0;
    std::size_t residue_group = 0;
    for (std::size_t g = 1; g < groups.size(); ++g) {
        if (g == best)
            continue;
        const Reading residue = Read(facts, readers[groups[g].members.front()], nullptr, &covered);
        if (residue.residue_letters >= 2 && residue.residue > best_residue) {
            best_residue = residue.residue;
            residue_group = g;
        }
    }
    if (residue_group != 0 && best_residue >= kResidueShare * winner.score) {
        detection.kind = DetectedKind::kMixed;
        detection.mixed_with = names_of(groups[residue_group]);
        if (std::find(groups[residue_group].members.begin(), groups[residue_group].members.end(),
                      utf8_index) != groups[residue_group].members.end())
            detection.mixed_with.push_back("UTF-8");
        if (detection.tables.empty())
            detection.tables.push_back("UTF-8");
    }
    return detection;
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
