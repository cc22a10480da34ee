// The declarations of a text's own encoding, in every form a page or a style sheet writes one,
// and their moving to another encoding's name:
//
// - each charset= inside a <meta ...> element: its charset attribute (<meta charset="utf-8">)
//   and the charset parameter of its content (<meta http-equiv="Content-Type"
//   content="text/html; charset=windows-1250">);
// - the encoding of the XML declaration that opens the text (<?xml version="1.0"
//   encoding="windows-1250"?>);
// - the @charset rule that opens a style sheet (@charset "windows-1250";).
//
// A tag is a "<", what follows it and the first ">" after it, as the tag stripper takes it. The
// declarations are ASCII, so they read alike in every table's bytes: in a code page, in UTF-8,
// in the forms of the 7-bit tables. Other uses of charset= (a <script> or a <link> naming the
// encoding of another file) are no declarations of this text and stay as they are.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/code_table.h"

namespace velmora {

enum class DeclarationForm {
    kMeta,        // charset= in a <meta> element, as its attribute or in its content
    kXml,         // encoding= of the opening <?xml ...?>
    kStyleSheet,  // the opening @charset "...";
};

struct EncodingDeclaration {
    DeclarationForm form = DeclarationForm::kMeta;
    std::size_t offset = 0;  // of the encoding's name in the text
    std::string name;        // as written (without its quotes)
};

// Every declaration of the text, in text order. Only a text's start (after a byte order mark
// and, for the XML declaration, white space) holds the XML declaration and the @charset rule;
// at_start false reads the text as a later piece of a file, whose <meta> elements alone count.
std::vector<EncodingDeclaration> FindDeclarations(std::string_view text, bool at_start = true);

// True when two names of encodings name the same one: without letter case, "-", "_" and
// spaces, and by the other names of the code pages ("cp1250", "latin2", "ibm852", "utf8").
bool SameEncoding(std::string_view a, std::string_view b);

// Every declaration of the text that names another encoding than `name` made to name it (as
// written: "UTF-8"); the quotes and everything around the name stay. The count of those
// changed; a declaration that already names it, in whatever spelling, stays as it is, so a
// second pass changes nothing.
long long MoveDeclarations(std::string& text, std::string_view name, bool at_start = true);

// The name a table's bytes are declared with: the value of its header "charset=NAME" ("UTF-8"
// for "Pravi UTF-8", "ISO-8859-2", "windows-1250", "utf-8" for the references), "IBM852" for MS
// DOS CP-852, whose header is empty; nothing for a table whose header names none (CCDSZ, a
// table of vlm.cfg without one).
std::optional<std::string> DeclaredNameOf(std::string_view table_name, const CodeTable& table);

// True when the text declares an encoding of UTF-8 (any of its declarations) and holds a byte
// from 0x80 up outside valid UTF-8 sequences: a page that claims UTF-8 and is not.
bool ClaimsUtf8Falsely(std::string_view text);

}  // namespace velmora
