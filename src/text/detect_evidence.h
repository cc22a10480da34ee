// What a text says of its table beside its letters, and what its letter forms are besides
// letters: the page's own declaration of its encoding, the bytes that another code page holds
// as a common symbol, and references that name a letter of their own. Shared by the detection
// and the byte-by-byte form the tests hold it to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tables/code_table.h"
#include "tables/codepage.h"

namespace velmora::detect_evidence {

// The encoding a text declares near its start: the value of the first "charset=" (a <meta>
// element, a catalogue's Content-Type) or of the encoding of an opening "<?xml ...?>", in the
// first kDeclarationLook bytes; empty when there is none.
inline constexpr std::size_t kDeclarationLook = 4096;
std::string DeclaredEncoding(std::string_view text);

// One name for each encoding whatever its spelling: without letter case, "-", "_" and spaces,
// and the other names of the code pages as their main one ("cp1250" and "windows-1250" alike).
std::string CanonicalEncoding(std::string_view name);

// True when the declared encoding names the table: its header says the same charset
// ("charset=windows-1250" for Windows-1250 and the symbolic tags, "charset=utf-8" for the
// references and real UTF-8), or it is another name of the table's code page (cp1250, latin2,
// ibm852, ...). Names are compared without letter case, "-" and "_".
bool DeclarationNames(std::string_view declared, std::string_view table_name,
                      const CodeTable& table);

// True when another of the three code pages than `own` (or any, when none) holds the byte as
// a sign that Croatian text often holds: © ® ° ± × § „ “ – … € and the like. A letter form on
// such a byte standing alone, with no letter on either side, is no letter in a poor context.
bool SymbolElsewhere(unsigned char byte, std::optional<CodePage> own);

// How well a character other than the ten letters fits where it stands in a page, to tell apart
// the code pages whose bytes read as different characters there: +1 for a sign that pages hold
// (a no-break space, © ® ° „ “ – — … € and the like) not inside a word (’ there too); 0 for a
// letter next to an ASCII letter (the é of a foreign word); -1 for anything else (a letter
// standing alone, a rare sign such as ˙ or ‰ inside a word, a piece of a box drawing).
int SignFit(char32_t code, bool letter_before, bool letter_after);

// True when the form is a numeric character reference (&#232;, &#xE8;) to a letter (è) other
// than the one the table writes with it (č): read as a letter only where Croatian text is
// likelier than the letter the reference names.
bool NamesAnotherLetter(std::string_view form, int letter);

// The code point of the numeric character reference at `at` (&#132;, &#x84;), or -1. A page
// with references to the codes 128 to 159, which name no character, writes the bytes of a code
// page as references: there &#232; is that page's č, not è.
long NumericReferenceAt(std::string_view text, std::size_t at);

}  // namespace velmora::detect_evidence
