#include "text/whole_page.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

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

// Where `offset` stands in the text; `utf8` counts the columns in characters, else in bytes.
TextPlace PlaceOf(std::string_view text, std::size_t offset, bool utf8) {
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

WholePageResult Refused(PageOutcome outcome, std::string_view text, std::size_t offset, bool utf8,
                        char32_t code_point = 0) {
    WholePageResult result;
    result.outcome = outcome;
    result.code_point = code_point;
    result.place = PlaceOf(text, offset, utf8);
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
    const CodePageData& old_page = CodePageTables(from);
    fast::ByteMap map = fast::IdentityByteMap();
    std::array<bool, 256> lacking{};
    bool lacks_any = false;
    for (std::size_t b = 0; b < 256; ++b) {
        const std::optional<unsigned char> byte = UnicodeToCodePage(to, old_page.to_unicode[b]);
        if (byte) {
            map[b] = *byte;
        } else {
            lacking[b] = true;
            lacks_any = true;
        }
    }
    const fast::BytePass pass(map);
    std::string out(text.size(), '\0');
    if (!lacks_any) {
        pass.ApplyCopy(out.data(), text.data(), text.size());
        return Converted(std::move(out));
    }
    const fast::ByteSetFinder finder(lacking);
    std::size_t read = 0;
    std::size_t written = 0;
    for (;;) {
        const std::size_t next = finder.Find(text.data(), text.size(), read);
        const std::size_t end = next == std::string_view::npos ? text.size() : next;
        if (next != std::string_view::npos && rule == LackingRule::kRefuse) {
            return Refused(PageOutcome::kLacking, text, next, false,
                           old_page.to_unicode[static_cast<unsigned char>(text[next])]);
        }
        pass.ApplyCopy(out.data() + written, text.data() + read, end - read);
        written += end - read;
        if (next == std::string_view::npos)
            break;
        const std::size_t needed = written + kMaxReference + (text.size() - next - 1);
        if (out.size() < needed)
            out.resize(std::max(needed, out.size() + out.size() / 2));
        AppendReference(out, written, old_page.to_unicode[static_cast<unsigned char>(text[next])]);
        read = next + 1;
    }
    out.resize(written);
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

std::string CodePointName(char32_t code_point) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    for (char32_t c = code_point; c != 0 || digits.size() < 4; c >>= 4)
        digits.insert(digits.begin(), kHex[c & 0xF]);
    return "U+" + digits;
}

std::string RefusalMessage(const WholePageResult& result, std::string_view page_name) {
    const TextPlace& at = result.place;
    const std::string place = "redak " + std::to_string(at.line) + ", stupac " +
                              std::to_string(at.column) + ", bajt " + std::to_string(at.offset) +
                              " brojeći od 0";
    switch (result.outcome) {
        case PageOutcome::kLacking:
            return "Kodna stranica " + std::string(page_name) + " nema znak " +
                   CodePointName(result.code_point) + " (" + place +
                   "). Datoteka nije promijenjena.";
        case PageOutcome::kInvalidUtf8:
            return "Datoteka nije ispravan UTF-8: neispravan niz bajtova (" + place +
                   "). Datoteka nije promijenjena.";
        case PageOutcome::kConverted:
            break;
    }
    return {};
}

}  // namespace velmora
