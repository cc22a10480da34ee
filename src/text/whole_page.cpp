#include "text/whole_page.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "text/page/kernels.h"
#include "text/scan/scan.h"

namespace velmora {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kLetterCount = 10;

const page::ToUtf8Tables& ToUtf8TablesOf(CodePage page) {
    // Built once, on first use, and never changed afterwards.
    static const std::array<page::ToUtf8Tables, 3> tables{
        page::MakeToUtf8Tables(CodePageTables(CodePage::kWindows1250)),
        page::MakeToUtf8Tables(CodePageTables(CodePage::kIso88592)),
        page::MakeToUtf8Tables(CodePageTables(CodePage::kDos852))};
    return tables[static_cast<std::size_t>(page)];
}

void AppendReference(std::string& out, std::size_t& written, char32_t code_point) {
    const std::string reference =
        "&#" + std::to_string(static_cast<unsigned long>(code_point)) + ";";
    std::memcpy(out.data() + written, reference.data(), reference.size());
    written += reference.size();
}

// The longest reference, &#1114111;.
constexpr std::size_t kMaxReference = 10;

WholePageResult Refused(PageOutcome outcome, std::string_view text, std::size_t offset, bool utf8,
                        char32_t code_point = 0) {
    WholePageResult result;
    result.outcome = outcome;
    result.code_point = code_point;
    result.place = TextPlaceOf(text, offset, utf8);
    return result;
}

WholePageResult Converted(std::string text) {
    WholePageResult result;
    result.text = std::move(text);
    return result;
}

}  // namespace

std::string CodePageToUtf8(std::string_view text, CodePage page) {
    const page::PageKernels& kernels = page::ActivePageKernels();
    const page::ToUtf8Tables& tables = ToUtf8TablesOf(page);
    const std::size_t size = kernels.utf8_size(tables, text.data(), text.size());
    // The loops write whole sequences of four bytes: room for three past the end.
    std::string out(size + 3, '\0');
    kernels.to_utf8(tables, text.data(), text.size(), out.data());
    out.resize(size);
    return out;
}

WholePageResult Utf8ToCodePage(std::string_view text, CodePage page, LackingRule rule) {
    const page::PageKernels& kernels = page::ActivePageKernels();
    const page::FromUtf8Tables tables{CodePageTables(page).from_unicode.data()};
    // Every character the page has takes no more bytes than in UTF-8; only references widen.
    std::string out(text.size(), '\0');
    page::Utf8Progress at;
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        at.read = kByteOrderMark.size();
    std::optional<page::Utf8Progress> first_lacking;
    for (;;) {
        at = kernels.from_utf8(tables, text.data(), text.size(), out.data(), at);
        if (at.stop == page::Utf8Stop::kEnd)
            break;
        if (at.stop == page::Utf8Stop::kInvalid)
            return Refused(PageOutcome::kInvalidUtf8, text, at.read, true);
        if (rule == LackingRule::kRefuse) {
            // Refused already; read on only for invalid bytes, which name the fault better.
            if (!first_lacking)
                first_lacking = at;
            out[at.written++] = '?';
            at.read += at.length;
            continue;
        }
        const std::size_t needed = at.written + kMaxReference + (text.size() - at.read - at.length);
        if (out.size() < needed)
            out.resize(std::max(needed, out.size() + out.size() / 2));
        AppendReference(out, at.written, at.code_point);
        at.read += at.length;
    }
    if (first_lacking)
        return Refused(PageOutcome::kLacking, text, first_lacking->read, true,
                       first_lacking->code_point);
    out.resize(at.written);
    return Converted(std::move(out));
}

WholePageResult CodePageToCodePage(std::string_view text, CodePage from, CodePage to,
                                   LackingRule rule) {
    return CodePagePass(from, to).Apply(text, rule, ReferenceRule::kKeep);
}

namespace {

// The map of a pair: each byte of the old page to its character's byte in the new one; a byte
// whose character the new page lacks keeps its value here and is marked in lacking.
fast::ByteMap PairMap(CodePage from, CodePage to, std::array<bool, 256>& lacking) {
    const CodePageData& old_page = CodePageTables(from);
    fast::ByteMap map = fast::IdentityByteMap();
    for (std::size_t b = 0; b < 256; ++b) {
        if (const std::optional<unsigned char> byte = UnicodeToCodePage(to, old_page.to_unicode[b]))
            map[b] = *byte;
        else
            lacking[b] = true;
    }
    return map;
}

std::array<bool, 256> LackingOf(CodePage from, CodePage to) {
    std::array<bool, 256> lacking{};
    PairMap(from, to, lacking);
    return lacking;
}

std::array<bool, 256> WithAmpersand(std::array<bool, 256> members) {
    members['&'] = true;
    return members;
}

// The decimal reference in the form AppendReference writes that starts at text[at] (an '&'):
// its length, with its code point; 0 for anything else.
std::size_t ReadReference(std::string_view text, std::size_t at, char32_t* code_point) {
    std::size_t i = at + 1;
    if (i >= text.size() || text[i] != '#')
        return 0;
    const std::size_t digits = ++i;
    char32_t value = 0;
    // Seven digits reach past U+10FFFF; no code page holds anything near that.
    while (i < text.size() && i - digits < 7 && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + static_cast<char32_t>(text[i] - '0');
        ++i;
    }
    if (i == digits || text[digits] == '0' || i >= text.size() || text[i] != ';')
        return 0;
    *code_point = value;
    return i + 1 - at;
}

}  // namespace

CodePagePass::CodePagePass(CodePage from, CodePage to)
    : from_(from),
      to_(to),
      map_(PairMap(from, to, lacking_)),
      stops_(LackingOf(from, to)),
      html_stops_(WithAmpersand(LackingOf(from, to))) {
    const CodePageData& old_page = CodePageTables(from);
    for (std::size_t b = 0; b < 256; ++b) {
        lacks_any_ = lacks_any_ || lacking_[b];
        moved_[b] = lacking_[b] || map_[static_cast<unsigned char>(b)] != b;
        std::string written(kMaxReference, '\0');
        std::size_t length = 1;
        if (lacking_[b]) {
            length = 0;
            AppendReference(written, length, old_page.to_unicode[b]);
        } else {
            written[0] = static_cast<char>(map_[static_cast<unsigned char>(b)]);
        }
        std::memcpy(sequence_[b].data(), written.data(), length);
        length_[b] = static_cast<unsigned char>(length);
    }
    for (std::size_t c = 0x80; c < kCodePageReach && !takes_back_any_; ++c) {
        takes_back_any_ = !UnicodeToCodePage(from, static_cast<char32_t>(c)) &&
                          UnicodeToCodePage(to, static_cast<char32_t>(c));
    }
}

namespace {

// A stretch between two stops of at most this many bytes is copied as a whole block of it: one
// fixed copy costs less than a call for the few bytes there are.
constexpr std::size_t kShortStretch = 16;
// A text with a stop at every this many bytes or closer, on average, goes byte by byte: the
// stretches between its stops are too short to pay for their copies.
constexpr std::size_t kDenseStops = 8;
// No code page holds a code point of more than four digits: &#9632; is the longest reference
// of a byte, and every sequence is written as a whole 8 bytes.
static_assert(kCodePageReach < 10000);

}  // namespace

// Two passes over the text, each in the vector form where there is one: the map of every byte,
// and the places of the stops (the lacking bytes, and the '&' of a reference to take back).
// Without stops the mapped text is the result; otherwise the mapped stretches between the stops
// are put together with what each stop becomes, or, where the stops are dense, every byte's
// sequence is written in turn.
WholePageResult CodePagePass::Apply(std::string_view text, LackingRule lacking,
                                    ReferenceRule references, long long* changed) const {
    const CodePageData& old_page = CodePageTables(from_);
    const bool take_back = references == ReferenceRule::kTakeBack && takes_back_any_;
    long long moved = 0;
    if (changed != nullptr) {
        for (const char c : text)
            moved += moved_[static_cast<unsigned char>(c)] ? 1 : 0;
    }
    std::vector<std::size_t> stops;
    // Enough for a text of the density that goes byte by byte, so that the list grows no more
    // than a few times there.
    stops.reserve(text.size() / kDenseStops + 1);
    if (lacks_any_ || take_back)
        (take_back ? html_stops_ : stops_).FindAll(text.data(), text.size(), 0, stops);
    if (stops.empty()) {
        std::string out(text.size(), '\0');
        map_.ApplyCopy(out.data(), text.data(), text.size());
        if (changed != nullptr)
            *changed += moved;
        return Converted(std::move(out));
    }
    if (lacking == LackingRule::kRefuse) {
        for (const std::size_t at : stops) {
            const auto byte = static_cast<unsigned char>(text[at]);
            if (lacking_[byte])
                return Refused(PageOutcome::kLacking, text, at, false, old_page.to_unicode[byte]);
        }
    }
    // Room for every stop at its longest, 7 bytes; a taken-back reference shrinks.
    std::string out(text.size() + stops.size() * (sizeof(sequence_[0]) - 1) + kShortStretch, '\0');
    std::size_t written = 0;
    // The '&' of a reference to take back: what it becomes written, and its length read.
    const auto take_back_at = [&](std::size_t at) {
        char32_t code_point = 0;
        const std::size_t length = ReadReference(text, at, &code_point);
        std::optional<unsigned char> taken;
        if (length != 0 && !UnicodeToCodePage(from_, code_point))
            taken = UnicodeToCodePage(to_, code_point);
        out[written++] = taken ? static_cast<char>(*taken) : '&';
        moved += taken ? 1 : 0;
        // The rest of a reference is digits and ';': no stop among them.
        return taken ? length : std::size_t{1};
    };
    if (stops.size() * kDenseStops > text.size()) {
        // Dense with stops: byte by byte, each byte's sequence whole.
        for (std::size_t at = 0; at < text.size();) {
            const auto byte = static_cast<unsigned char>(text[at]);
            if (take_back && byte == '&') {
                at += take_back_at(at);
                continue;
            }
            std::memcpy(out.data() + written, sequence_[byte].data(), sizeof(sequence_[byte]));
            written += length_[byte];
            ++at;
        }
        out.resize(written);
        if (changed != nullptr)
            *changed += moved;
        return Converted(std::move(out));
    }
    std::string mapped(text.size() + kShortStretch, '\0');
    map_.ApplyCopy(mapped.data(), text.data(), text.size());
    std::size_t read = 0;  // the mapped text is taken up to here
    for (const std::size_t at : stops) {
        const std::size_t stretch = at - read;
        std::memcpy(out.data() + written, mapped.data() + read,
                    stretch <= kShortStretch ? kShortStretch : stretch);
        written += stretch;
        const auto byte = static_cast<unsigned char>(text[at]);
        if (take_back && byte == '&') {
            read = at + take_back_at(at);
            continue;
        }
        std::memcpy(out.data() + written, sequence_[byte].data(), sizeof(sequence_[byte]));
        written += length_[byte];
        read = at + 1;
    }
    std::memcpy(out.data() + written, mapped.data() + read, text.size() - read);
    written += text.size() - read;
    out.resize(written);
    if (changed != nullptr)
        *changed += moved;
    return Converted(std::move(out));
}

TableToUtf8 TableToUtf8::Prepare(const CodeTable& from, const ConversionPlan& plan) {
    TableToUtf8 prepared;
    ConversionPlan letters = plan;
    constexpr std::int16_t kFirst = 1;
    constexpr auto kLast = static_cast<std::int16_t>(kLetterCount);
    if (letters.Step > 0) {
        letters.FirstEntry = std::max(letters.FirstEntry, kFirst);
        letters.LastEntry = std::min(letters.LastEntry, kLast);
        if (letters.FirstEntry > letters.LastEntry)
            return prepared;
    } else {
        letters.FirstEntry = std::min(letters.FirstEntry, kLast);
        letters.LastEntry = std::max(letters.LastEntry, kFirst);
        if (letters.FirstEntry < letters.LastEntry)
            return prepared;
    }
    CodeTable forms = from;
    for (std::size_t i = 1; i < forms.size() && i <= kLetterCount; ++i) {
        const std::string& form = forms[i];
        const bool bare_letter = form.size() == 1 && ((form[0] >= 'A' && form[0] <= 'Z') ||
                                                      (form[0] >= 'a' && form[0] <= 'z'));
        if (bare_letter)
            forms[i].clear();
    }
    const CodeTable& windows1250 = *FindCodeTable(table_names::kWindows1250, CustomTables{});
    prepared.letters_ = ConversionProgram::Prepare(forms, windows1250, letters);
    return prepared;
}

std::string TableToUtf8::Apply(std::string_view text) const {
    if (!letters_)
        return CodePageToUtf8(text, CodePage::kWindows1250);
    return CodePageToUtf8(letters_->Apply(std::string(text)), CodePage::kWindows1250);
}

TextPlace TextPlaceOf(std::string_view text, std::size_t offset, bool utf8) {
    TextPlace place;
    place.offset = offset;
    // A byte order mark at the start takes no column.
    std::size_t i = utf8 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark
                        ? std::min(offset, kByteOrderMark.size())
                        : 0;
    for (; i < offset; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        const bool line_end =
            b == '\n' || (b == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
        if (line_end) {
            ++place.line;
            place.column = 1;
        } else if (b != '\r' && (!utf8 || (b & 0xC0) != 0x80)) {
            ++place.column;
        }
    }
    return place;
}

std::string CodePointName(char32_t code_point) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    for (char32_t c = code_point; c != 0 || digits.size() < 4; c >>= 4)
        digits.insert(digits.begin(), kHex[c & 0xF]);
    return "U+" + digits;
}

std::string RefusalReason(const WholePageResult& result, std::string_view page_name) {
    const TextPlace& at = result.place;
    const std::string place = "redak " + std::to_string(at.line) + ", stupac " +
                              std::to_string(at.column) + ", bajt " + std::to_string(at.offset) +
                              " brojeći od 0";
    switch (result.outcome) {
        case PageOutcome::kLacking:
            return "Kodna stranica " + std::string(page_name) + " nema znak " +
                   CodePointName(result.code_point) + " (" + place + ")";
        case PageOutcome::kInvalidUtf8:
            return "Datoteka nije ispravan UTF-8: neispravan niz bajtova (" + place + ")";
        case PageOutcome::kConverted:
            break;
    }
    return {};
}

std::string RefusalMessage(const WholePageResult& result, std::string_view page_name) {
    const std::string reason = RefusalReason(result, page_name);
    return reason.empty() ? reason : reason + ". Datoteka nije promijenjena.";
}

}  // namespace velmora
