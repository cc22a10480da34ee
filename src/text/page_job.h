// Whole pages in a run: which pairs of tables a folder converts whole, and the conversion of one
// file's whole text with the search and replacement that go with it.
//
// A pair converts whole when one side is "Pravi UTF-8" and the other is not:
// - a code page (Windows CP-1250, ISO 8859-2, MS DOS CP-852) to UTF-8: every byte of the page;
// - UTF-8 to a code page: every character the page has becomes its byte, one it lacks a
//   reference (HTML pages) or the file's refusal (other files);
// - any other table (references, symbolic tags, CROSCII, CCDSZ, the tables of vlm.cfg) to
//   UTF-8: its letter forms become the letters, and every other byte of 128 or more is read as
//   Windows-1250, the program's code page;
// - UTF-8 to any other table: the way back, through Windows-1250: the page goes to Windows-1250
//   as to a code page, then its letters to the table's forms.
// With the whole-page mode (RunOptions::whole_page) a pair of two different code pages converts
// whole too:
// - a code page to another: every character the new page has becomes its byte there, one it
//   lacks a reference (HTML pages) or the file's refusal (other files); in an HTML page the
//   references to characters the old page lacks and the new one has become their bytes
//   (CodePagePass, ReferenceRule::kTakeBack), so a page goes there and back to its own bytes.
// Every other pair, "Pravi UTF-8" on both sides included, keeps the ten-letter pass.
//
// The search text and its replacement (entry 0 of the working tables, 8-bit as the boxes hold
// them, in Windows-1250) are looked for after the page is converted, in the new bytes: they are
// written in the new encoding first. A search without regard to letter case compares the case
// pairs of Windows-1250, which in UTF-8 hold only for ASCII: a search text with other characters
// is matched exactly in a UTF-8 page. Where search and replace is on (the plan visits entry 0),
// a job into UTF-8 then moves every declaration of the page's encoding to "UTF-8", whatever it
// names (text/declarations.h), and so does any job given a name to move them to.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "tables/code_table.h"
#include "tables/codepage.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"
#include "text/convert_text_fast.h"
#include "text/whole_page.h"

namespace velmora {

enum class PageJobKind {
    kCodePageToUtf8,
    kUtf8ToCodePage,
    kTableToUtf8,
    kUtf8ToTable,
    kCodePageToCodePage,
    // A page already in the new table (or with nothing to convert), in a run that takes each
    // file's own table: its bytes stay, and only the search text and the declarations move.
    kKeep,
};

struct PageJob {
    PageJobKind kind = PageJobKind::kCodePageToUtf8;
    CodePage page = CodePage::kWindows1250;       // the code page side, for the first two; the new
                                                  // page for kCodePageToCodePage; kKeep's page
    CodePage from_page = CodePage::kWindows1250;  // the old page, for kCodePageToCodePage
    bool utf8 = false;                            // kKeep: the page is real UTF-8

    bool operator==(const PageJob&) const = default;
};

// The job that keeps a page of the table as it is: real UTF-8 for "Pravi UTF-8", the code page
// of a code page's table, Windows-1250 (the program's code page) for any other table.
PageJob KeepPageJob(std::string_view table_name);

// The job between the old and the new table by their selector names, or nothing when the pair
// keeps the ten-letter pass; whole_page adds the pairs of two different code pages.
std::optional<PageJob> PageJobOf(std::string_view old_name, std::string_view new_name,
                                 bool whole_page = false);

// True for the file names a browser is served as HTML, by their extension, without regard to
// letter case: .htm .html .shtml .shtm .xhtml .xht .php .phtml .asp .aspx .jsp. Their lacking
// characters become references; any other file is refused instead.
bool IsHtmlName(std::string_view file_name);

// The rule for the lacking characters of a file by its name.
inline LackingRule LackingRuleOf(std::string_view file_name) {
    return IsHtmlName(file_name) ? LackingRule::kReference : LackingRule::kRefuse;
}

// What the ten-letter pass between two different code pages would leave misread: the bytes it
// keeps as they are (all but the old table's letter forms that the plan moves) whose character in
// the new page is another one than in the old, or none (a control where the old page had a
// sign: Windows-1250's „ as ISO 8859-2's U+0084). A check run reports them for each file, so the
// user learns before writing what the whole-page mode would keep.
struct MisreadBytes {
    long long count = 0;
    char32_t first = 0;  // the first one's character in the old page
    TextPlace place;     // its place (columns in bytes)
};

class MisreadCheck {
  public:
    // Nothing unless both tables are code pages and not the same one. from is the old table as
    // the level works with it, plan the level's plan.
    static std::optional<MisreadCheck> Prepare(std::string_view old_name, std::string_view new_name,
                                               const CodeTable& from, const ConversionPlan& plan);

    MisreadBytes Count(std::string_view text) const;

  private:
    CodePage from_ = CodePage::kWindows1250;
    std::array<bool, 256> misread_{};
};

// A folder's whole-page conversion, prepared once from its job, its working tables and its plan
// and then applied to the texts of its files, from any thread.
class PageConversion {
  public:
    // Throws what ConversionProgram::Prepare throws for the letters of the tables. With
    // declared_name, the declarations move to it (an empty one: they stay); without, to "UTF-8"
    // in a job into UTF-8.
    static PageConversion Prepare(const PageJob& job, const CodeTable& from, const CodeTable& to,
                                  const ConversionPlan& plan,
                                  const std::optional<std::string>& declared_name = std::nullopt);

    // The file's new bytes, or its refusal. With counts, also what changes: the characters
    // written in other bytes (as letters) and the search texts replaced.
    WholePageResult Convert(std::string_view text, LackingRule rule,
                            ChangeCounts* counts = nullptr) const;

    // The name of the new code page's table, for a refusal's message.
    std::string_view TargetName() const;

  private:
    PageJob job_;
    std::optional<TableToUtf8> to_utf8_;         // kTableToUtf8
    std::optional<ConversionProgram> to_forms_;  // kUtf8ToTable: Windows-1250 to the forms
    std::optional<CodePagePass> pages_;          // kCodePageToCodePage
    CodeTable search_from_;                      // the search text in the new bytes
    CodeTable search_to_;                        // the replacement in the new bytes
    ConversionPlan search_plan_;                 // entry 0 alone
    std::optional<ConversionProgram> search_;    // nothing when there is nothing to look for
    std::string declared_name_;                  // the declarations move to it; empty: they stay
};

}  // namespace velmora
