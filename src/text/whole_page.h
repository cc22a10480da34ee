// Whole pages between a code page and real UTF-8: every byte of the page, not only the ten
// letters. The three code pages are the data of tables/codepage.h; the loops run in the form
// chosen once at start (text/page/kernels.h).
//
// - Code page to UTF-8: each of the 256 bytes becomes its character; no byte order mark is
//   added (a page that had none gains none).
// - UTF-8 to a code page: each character the page has becomes its byte. One it lacks becomes a
//   decimal numeric character reference (&#8364;) under LackingRule::kReference, for HTML pages,
//   so nothing is lost; under LackingRule::kRefuse, for other files, the text is refused with
//   the first such character and its place. Text that is not valid UTF-8 is refused with the
//   place of its first invalid sequence, under either rule and before any lacking character.
//   A byte order mark at the very start is dropped, as code pages have none; one further on is
//   the character U+FEFF, which no code page has.
// - Code page to code page, through the same data: each character of the old page that the new
//   one has becomes its byte there, one it lacks a reference or the refusal, as above. Prepared
//   once for a pair (CodePagePass), it can also take back in an HTML page the references such a
//   pass made the other way, so that a page goes to the other code page and back to its bytes.
// - A page of a table that is not a code page (references, symbolic tags, CROSCII, CCDSZ, the
//   tables of vlm.cfg) to UTF-8: its letter forms go to their Windows-1250 bytes by the
//   conversion program of the ten-letter pass, then the whole page is read as Windows-1250,
//   the program's code page, so every other byte of 128 or more is read as Windows-1250 too.
//
// A refused text is never touched: the functions read a view and answer new bytes. Places count
// from the start of the text given, so the caller gives the whole file.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tables/code_table.h"
#include "tables/codepage.h"
#include "text/conversion_plan.h"
#include "text/convert_text_fast.h"
#include "text/scan/scan.h"

namespace velmora {

// What becomes of a character the new code page lacks.
enum class LackingRule {
    kReference,  // a decimal numeric character reference, &#N; (HTML pages)
    kRefuse,     // the whole text is refused (other files)
};

enum class PageOutcome {
    kConverted,
    kLacking,      // a character the new page lacks, under LackingRule::kRefuse
    kInvalidUtf8,  // bytes that are not valid UTF-8
};

// A place in the text: the byte offset from its start (from 0), and the line and the column
// (from 1) as an editor counts them, a line ending at LF, CR LF or a lone CR and a column
// counting characters (UTF-8 sequences in UTF-8 text, bytes in a code page).
struct TextPlace {
    std::size_t offset = 0;
    std::size_t line = 1;
    std::size_t column = 1;

    bool operator==(const TextPlace&) const = default;
};

// Where offset stands in the text; utf8 counts the columns in characters, else in bytes.
TextPlace TextPlaceOf(std::string_view text, std::size_t offset, bool utf8);

struct WholePageResult {
    PageOutcome outcome = PageOutcome::kConverted;
    std::string text;         // the converted text; empty unless kConverted
    char32_t code_point = 0;  // kLacking: the first character the new page lacks
    TextPlace place;          // kLacking, kInvalidUtf8: where its sequence starts

    bool converted() const { return outcome == PageOutcome::kConverted; }
};

// Code page to UTF-8, every byte. Never refuses.
std::string CodePageToUtf8(std::string_view text, CodePage page);

// UTF-8 to a code page.
WholePageResult Utf8ToCodePage(std::string_view text, CodePage page, LackingRule rule);

// One code page to another, through their characters.
WholePageResult CodePageToCodePage(std::string_view text, CodePage from, CodePage to,
                                   LackingRule rule);

// What a pass between two code pages does with the decimal references of the text.
enum class ReferenceRule {
    kKeep,      // they are text like any other (files that are not HTML)
    kTakeBack,  // one the pass to the old page would have made becomes the new page's byte
};

// One code page to another, prepared once for the pair and then applied to texts, from any
// thread. Each byte goes by one map to the byte of its character in the new page; a byte whose
// character the new page lacks becomes a decimal reference or refuses the text (LackingRule).
// Under ReferenceRule::kTakeBack a reference in the form this pass writes (&#8222;: "&#", decimal
// digits without a leading zero, ";") to a character that the old page lacks and the new one
// has becomes that character's byte: those are exactly the references the pass the other way
// makes, so an HTML page that goes there and back comes back with every byte it had. A
// reference to a character the old page has stays as it is, as does every other form (&#x201E;,
// &#08222;, &bdquo;): a reference the page held before is taken back only where its own page
// could not hold the character as a byte.
class CodePagePass {
  public:
    CodePagePass(CodePage from, CodePage to);

    // The new bytes, or the refusal at the first character the new page lacks. With changed,
    // also the number of characters written in other bytes (references made and taken back
    // included).
    WholePageResult Apply(std::string_view text, LackingRule lacking, ReferenceRule references,
                          long long* changed = nullptr) const;

    CodePage from() const { return from_; }
    CodePage to() const { return to_; }

  private:
    CodePage from_;
    CodePage to_;
    std::array<bool, 256> lacking_{};  // bytes whose character the new page lacks (before map_,
                                       // which fills it)
    fast::BytePass map_;
    std::array<bool, 256> moved_{};  // bytes written otherwise: another byte, a reference
    // What each byte becomes (its byte in the new page, or its reference, at most 7 bytes:
    // &#9632;) and how many bytes that is: for the stops, and for every byte where the text is
    // dense with stops and goes byte by byte.
    std::array<std::array<char, 8>, 256> sequence_{};
    std::array<unsigned char, 256> length_{};
    bool lacks_any_ = false;
    bool takes_back_any_ = false;     // the old page lacks a character the new one has
    fast::ByteSetFinder stops_;       // the lacking bytes
    fast::ByteSetFinder html_stops_;  // the lacking bytes and '&'
};

// A page whose letters are written in the forms of a code table that is not a code page, to
// UTF-8. Prepared once for a table and plan, as the ten-letter pass is, then applied to texts.
class TableToUtf8 {
  public:
    // The plan's letter entries (1 to 10, in the plan's order) of `from` go to the letters of
    // the Windows-1250 table; entry 0, the header, is the search and replacement's business,
    // and the entries of a table of vlm.cfg past the ten letters stand for no letter. A form
    // that is a bare ASCII letter (the C c D d S s Z z of CCDSZ) is left as it stands: in the
    // text it cannot be told from that letter. Throws what ConversionProgram::Prepare throws.
    static TableToUtf8 Prepare(const CodeTable& from, const ConversionPlan& plan);

    std::string Apply(std::string_view text) const;

  private:
    std::optional<ConversionProgram> letters_;
};

// The Croatian message for a refused text, naming the character or the invalid bytes and the
// place; `page_name` is the name of the new code page's table. The reason is the message
// without its last sentence, that the file was not changed.
std::string RefusalMessage(const WholePageResult& result, std::string_view page_name);
std::string RefusalReason(const WholePageResult& result, std::string_view page_name);

// "U+20AC": the code point in four or more upper-case hex digits.
std::string CodePointName(char32_t code_point);

}  // namespace velmora
