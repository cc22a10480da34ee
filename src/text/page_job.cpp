/*
 * Turns one choice of tables into a page conversion that is prepared once and then run on each
 * text. PageJobOf or KeepPageJob picks the kind of job, and PageConversion::Prepare builds only
 * the tables and programs that kind needs. Convert is const and works in a fixed order: bytes
 * first, then the search text of entry 0, then the declared character set, so both later steps see
 * the new bytes. MisreadCheck stands beside this: for a change between two code pages it marks the
 * bytes that would read differently, and counts them in a text.
 */
#include "text/page_job.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "text/declarations.h"

namespace velmora {
namespace {

// Typed as the plan's entry fields are, because std::min and std::max take two arguments of one
// type.
constexpr std::int16_t kFirstLetter = 1;
constexpr std::int16_t kLastLetter = 10;

// The plan's letter entries (1 to 10) alone, in its order, or nothing when it visits none.
std::optional<ConversionPlan> LettersOf(const ConversionPlan& plan) {
    ConversionPlan letters = plan;
    // The clamping follows the direction of the plan. Upwards, 0 to 12 becomes 1 to 10; a plan of
    // 0 to 0 becomes 1 to 0, which is out of order and so visits no letter.
    if (letters.Step > 0) {
        letters.FirstEntry = std::max(letters.FirstEntry, kFirstLetter);
        letters.LastEntry = std::min(letters.LastEntry, kLastLetter);
        if (letters.FirstEntry > letters.LastEntry)
            return std::nullopt;
    } else {
        // Downwards the first entry is the higher one, so the bounds change places: 12 to 0
        // becomes 10 to 1, and 0 to 0 becomes 0 to 1, which is again out of order.
        letters.FirstEntry = std::min(letters.FirstEntry, kLastLetter);
        letters.LastEntry = std::max(letters.LastEntry, kFirstLetter);
        if (letters.FirstEntry < letters.LastEntry)
            return std::nullopt;
    }
    return letters;
}

// Entry 0 holds the searched text and its replacement. A plan that leaves it out gets neither the
// search nor the change of declarations in Prepare.
bool VisitsHeader(const ConversionPlan& plan) {
    return plan.Step > 0 ? plan.FirstEntry <= 0 && plan.LastEntry >= 0
                         : plan.LastEntry <= 0 && plan.FirstEntry >= 0;
}

bool WritesUtf8(const PageJob& job) {
    return job.kind == PageJobKind::kCodePageToUtf8 || job.kind == PageJobKind::kTableToUtf8 ||
           (job.kind == PageJobKind::kKeep && job.utf8);
}

bool HasHighByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The characters of valid UTF-8 text that are not ASCII: each is written in other bytes on the
// other side.
long long NonAsciiCharacters(std::string_view utf8) {
    // Counts lead bytes only: continuation bytes lie in 80 to BF, below the limit. C3 A9 is two
    // bytes but one character, and adds 1.
    return std::count_if(utf8.begin(), utf8.end(),
                         [](char c) { return static_cast<unsigned char>(c) >= 0xC0; });
}

// Text of the boxes (Windows-1250) as the new bytes of the job write it.
std::string InNewBytes(const std::string& box_text, const PageJob& job) {
    switch (job.kind) {
        case PageJobKind::kCodePageToUtf8:
        case PageJobKind::kTableToUtf8:
            return CodePageToUtf8(box_text, CodePage::kWindows1250);
        case PageJobKind::kUtf8ToCodePage:
        case PageJobKind::kCodePageToCodePage:
            return CodePageToCodePage(box_text, CodePage::kWindows1250, job.page,
                                      LackingRule::kReference)
                .text;
        // A kept text holds the bytes it came with, so the box text has to follow the file's own
        // encoding; only Windows-1250 needs no change.
        case PageJobKind::kKeep:
            if (job.utf8)
                return CodePageToUtf8(box_text, CodePage::kWindows1250);
            if (job.page != CodePage::kWindows1250)
                return CodePageToCodePage(box_text, CodePage::kWindows1250, job.page,
                                          LackingRule::kReference)
                    .text;
            break;
        // The search runs on Windows-1250 bytes that have passed through the letter forms, so the
        // box text already fits as it is.
        case PageJobKind::kUtf8ToTable:
            break;
    }
    return box_text;
}

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
    // Without this check the iterator arithmetic below would start before the beginning of a name
    // shorter than the suffix.
    if (name.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(),
                      name.end() - static_cast<std::ptrdiff_t>(suffix.size()), [](char a, char b) {
                          const auto lower = [](char c) {
                              // Folds ASCII letters alone, independent of the locale: 'H' (0x48)
                              // plus 0x20 gives 'h' (0x68).
                              return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
                          };
                          return lower(a) == lower(b);
                      });
}

}  // namespace

std::optional<PageJob> PageJobOf(std::string_view old_name, std::string_view new_name,
                                 bool whole_page) {
    const bool old_utf8 = old_name == table_names::kRealUtf8;
    const bool new_utf8 = new_name == table_names::kRealUtf8;
    // Both sides are UTF-8 or neither is. Two UTF-8 names are equal, so they can't give two
    // different pages and end in no job; two different code pages make a job only when whole_page
    // is set.
    if (old_utf8 == new_utf8) {
        const std::optional<CodePage> from = CodePageOfTable(old_name);
        const std::optional<CodePage> to = CodePageOfTable(new_name);
        if (!whole_page || !from || !to || *from == *to)
            return std::nullopt;
        // The target page comes before the source page here, the reverse of the order in which
        // Prepare passes them to pages_.
        return PageJob{PageJobKind::kCodePageToCodePage, *to, *from};
    }
    const std::string_view other = old_utf8 ? new_name : old_name;
    PageJob job;
    if (const std::optional<CodePage> page = CodePageOfTable(other)) {
        job.kind = old_utf8 ? PageJobKind::kUtf8ToCodePage : PageJobKind::kCodePageToUtf8;
        job.page = *page;
    } else {
        job.kind = old_utf8 ? PageJobKind::kUtf8ToTable : PageJobKind::kTableToUtf8;
    }
    return job;
}

PageJob KeepPageJob(std::string_view table_name) {
    PageJob job;
    job.kind = PageJobKind::kKeep;
    job.utf8 = table_name == table_names::kRealUtf8;
    // The page is consulted only when utf8 is false; a table that has no code page of its own is
    // treated as Windows-1250.
    job.page = CodePageOfTable(table_name).value_or(CodePage::kWindows1250);
    return job;
}

bool IsHtmlName(std::string_view file_name) {
    static constexpr std::array<std::string_view, 11> kExtensions{
        ".htm", ".html",  ".shtml", ".shtm", ".xhtml", ".xht",
        ".php", ".phtml", ".asp",   ".aspx", ".jsp"};
    return std::any_of(kExtensions.begin(), kExtensions.end(), [&](std::string_view extension) {
        // The comparison is strict, so at least one character must precede the extension: ".htm"
        // alone is no HTML name, "a.HTM" is.
        return file_name.size() > extension.size() && EndsWithIgnoringCase(file_name, extension);
    });
}

PageConversion PageConversion::Prepare(const PageJob& job, const CodeTable& from,
                                       const CodeTable& to, const ConversionPlan& plan,
                                       const std::optional<std::string>& declared_name) {
    PageConversion conversion;
    conversion.job_ = job;
    // An empty declared_name_ tells Convert to leave declarations alone. That is the result when
    // the plan skips entry 0, or when no name was given and the job doesn't write UTF-8.
    if (VisitsHeader(plan))
        conversion.declared_name_ = declared_name.value_or(WritesUtf8(job) ? "UTF-8" : "");
    if (job.kind == PageJobKind::kTableToUtf8)
        conversion.to_utf8_ = TableToUtf8::Prepare(from, plan);
    if (job.kind == PageJobKind::kCodePageToCodePage)
        conversion.pages_.emplace(job.from_page, job.page);
    if (job.kind == PageJobKind::kUtf8ToTable) {
        // With no letter entries in the plan to_forms_ stays unset, and Convert leaves the text in
        // plain Windows-1250.
        if (const std::optional<ConversionPlan> letters = LettersOf(plan)) {
            const CodeTable& windows1250 =
                *FindCodeTable(table_names::kWindows1250, CustomTables{});
            conversion.to_forms_ = ConversionProgram::Prepare(windows1250, to, *letters);
        }
    }
    // Both tables must have an entry 0 before it is read, and an empty search text means no search
    // at all. An empty replacement is allowed.
    if (VisitsHeader(plan) && !from.empty() && !to.empty() && !from[0].empty()) {
        conversion.search_from_ = {InNewBytes(from[0], job)};
        conversion.search_to_ = {InNewBytes(to[0], job)};
        // One pass over entry 0 alone, upwards, since both search tables hold just that entry.
        conversion.search_plan_ = ConversionPlan{0, 0, 1, plan.CaseMode};
        const bool windows1250_bytes = job.kind == PageJobKind::kUtf8ToTable ||
                                       ((job.kind == PageJobKind::kUtf8ToCodePage ||
                                         job.kind == PageJobKind::kCodePageToCodePage ||
                                         (job.kind == PageJobKind::kKeep && !job.utf8)) &&
                                        job.page == CodePage::kWindows1250);
        // Outside Windows-1250 a searched text with high bytes gives up the plan's CaseMode; in
        // UTF-8, for instance, such a letter spans several bytes. A purely ASCII text keeps it.
        // This has to be settled before the program is prepared from the plan.
        if (!windows1250_bytes && HasHighByte(conversion.search_from_[0]))
            conversion.search_plan_.CaseMode = 0;
        conversion.search_ = ConversionProgram::Prepare(
            conversion.search_from_, conversion.search_to_, conversion.search_plan_);
    }
    return conversion;
}

WholePageResult PageConversion::Convert(std::string_view text, LackingRule rule,
                                        ChangeCounts* counts) const {
    WholePageResult result;
    // Collected apart from counts, so that a conversion that stops adds nothing to the caller's
    // totals.
    long long moved = 0;
    switch (job_.kind) {
        case PageJobKind::kCodePageToUtf8:
            result.text = CodePageToUtf8(text, job_.page);
            break;
        case PageJobKind::kTableToUtf8:
            // Prepare fills to_utf8_ for this kind only, and pages_ likewise for
            // kCodePageToCodePage; a new kind that reads either must fill it there.
            result.text = to_utf8_->Apply(text);
            break;
        case PageJobKind::kUtf8ToCodePage:
            result = Utf8ToCodePage(text, job_.page, rule);
            break;
        case PageJobKind::kUtf8ToTable:
            result = Utf8ToCodePage(text, CodePage::kWindows1250, rule);
            if (result.converted() && to_forms_)
                result.text = to_forms_->Apply(std::move(result.text));
            break;
        case PageJobKind::kKeep:
            result.text = std::string(text);
            break;
        case PageJobKind::kCodePageToCodePage:
            // References are text outside HTML: there they are neither made nor taken back.
            result = pages_->Apply(
                text, rule,
                rule == LackingRule::kReference ? ReferenceRule::kTakeBack : ReferenceRule::kKeep,
                counts != nullptr ? &moved : nullptr);
            break;
    }
    // A stopped conversion goes back before any counting, search or declaration change, so the
    // caller sees the result just as the conversion left it.
    if (!result.converted())
        return result;
    // Counting comes before the search is applied, as afterwards the searched texts would be gone
    // and replacements could add characters of their own. Letters are counted on whichever side is
    // UTF-8: the result when the job writes it, otherwise the input.
    if (counts != nullptr) {
        if (job_.kind == PageJobKind::kCodePageToCodePage)
            counts->letters += moved;
        else if (job_.kind != PageJobKind::kKeep)
            counts->letters +=
                NonAsciiCharacters(WritesUtf8(job_) ? std::string_view(result.text) : text);
        if (search_)
            counts->texts +=
                CountChanges(result.text, search_from_, search_to_, search_plan_).texts;
    }
    if (search_)
        result.text = search_->Apply(std::move(result.text));
    // Runs after the replacement, so a declaration that the replacement text brings in is covered
    // too. The change is made in result.text itself, whether or not counts are wanted.
    if (!declared_name_.empty()) {
        const long long moved = MoveDeclarations(result.text, declared_name_);
        if (counts != nullptr)
            counts->texts += moved;
    }
    return result;
}

std::optional<MisreadCheck> MisreadCheck::Prepare(std::string_view old_name,
                                                  std::string_view new_name, const CodeTable& from,
                                                  const ConversionPlan& plan) {
    const std::optional<CodePage> old_page = CodePageOfTable(old_name);
    const std::optional<CodePage> new_page = CodePageOfTable(new_name);
    if (!old_page || !new_page || *old_page == *new_page)
        return std::nullopt;
    MisreadCheck check;
    check.from_ = *old_page;
    // A byte is marked when the two pages give it different code points; bytes on which they agree
    // read the same under either name.
    for (std::size_t b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        check.misread_[b] =
            CodePageToUnicode(*old_page, byte) != CodePageToUnicode(*new_page, byte);
    }
    // The letter forms the pass moves are written anew.
    if (const std::optional<ConversionPlan> letters = LettersOf(plan)) {
        // A downward plan has its higher entry first; 10 to 1 gives low 1 and high 10, so the loop
        // can run upwards either way.
        const std::int16_t low = std::min(letters->FirstEntry, letters->LastEntry);
        const std::int16_t high = std::max(letters->FirstEntry, letters->LastEntry);
        for (std::int16_t i = low; i <= high; ++i) {
            const auto entry = static_cast<std::size_t>(i);
            // Only single-byte forms can be cleared in a table indexed by byte. Entries past the
            // end of the table, empty ones and longer ones leave the marks as they are.
            if (entry < from.size() && from[entry].size() == 1)
                check.misread_[static_cast<unsigned char>(from[entry][0])] = false;
        }
    }
    return check;
}

MisreadBytes MisreadCheck::Count(std::string_view text) const {
    MisreadBytes found;
    std::size_t first = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!misread_[static_cast<unsigned char>(text[i])])
            continue;
        // The old count is tested before it grows, so only the first marked byte sets the
        // position.
        if (found.count++ == 0)
            first = i;
    }
    // The place is worked out once, after the loop, and only if something was found; until then
    // first is npos and no valid index. The character is decoded by the old page, the one the text
    // was written in.
    if (found.count > 0) {
        found.first = CodePageToUnicode(from_, static_cast<unsigned char>(text[first]));
        found.place = TextPlaceOf(text, first, false);
    }
    return found;
}

std::string_view PageConversion::TargetName() const {
    switch (job_.kind) {
        case PageJobKind::kUtf8ToCodePage:
        case PageJobKind::kCodePageToCodePage:
            return CodePageTableName(job_.page);
        // The table's letter forms are laid over Windows-1250 bytes, so that is the page named
        // here.
        case PageJobKind::kUtf8ToTable:
            return table_names::kWindows1250;
        case PageJobKind::kKeep:
            if (!job_.utf8)
                return CodePageTableName(job_.page);
            break;
        case PageJobKind::kCodePageToUtf8:
        case PageJobKind::kTableToUtf8:
            break;
    }
    return table_names::kRealUtf8;
}

}  // namespace velmora
