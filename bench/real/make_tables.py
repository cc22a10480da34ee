#!/usr/bin/env python3
"""Makes each file of the real set into each of the eight tables, as a real file in that table
holds it, whole and in cuts of 30, 200 and 2000 characters.

    make_tables.py SET OUT [--seed S] [--keep-declarations]

SET: the set of fetch.sh (MANIFEST and the files, all UTF-8). OUT/<table>/<size>/<name>, size
"whole" or the cut's characters. A cut starts at a line's start at a seeded place and holds at
least one of the ten letters where the file has any (a file without them has no cuts). The
other characters of a file, by table:

  cp1250, iso8859-2, cp852  the code page's byte; one it lacks as a reference (&#8364;) in an
                            HTML or XML page, otherwise as its nearest ASCII (" for „, - for —)
  references                the letters as &#268;, every other character from U+0080 up as its
                            reference too: an ASCII file
  symbolic                  the letters as the table writes them (&#200;, Đ as &#240;), every
                            other Windows-1250 character as the reference of its byte (&#132; for
                            „), the rest as its reference
  croscii                   7-bit: the ASCII signs as they are (also ^ ~ ] } \\ | [ { @ `, which
                            are letters there), the rest as in ASCII
  ascii                     the letters without their marks (C for Č); the rest as in the code
                            pages where a page lacks a character
  utf-8                     the file as it is

A page's declaration (charset= in a <meta> or a catalogue's Content-Type, <?xml ... encoding=)
names the table it is in now, as the program's own header names it; --keep-declarations leaves
them as they were (UTF-8), declarations that lie.
"""
import os
import random
import re
import sys
import unicodedata

LETTERS = "ČčĆćĐđŠšŽž"
FORMS = {
    "references": ["&#268;", "&#269;", "&#262;", "&#263;", "&#272;", "&#273;", "&#352;", "&#353;",
                   "&#381;", "&#382;"],
    "symbolic": ["&#200;", "&#232;", "&#198;", "&#230;", "&#240;", "&#208;", "&#138;", "&#154;",
                 "&#142;", "&#158;"],
    "croscii": list("^~]}\\|[{@`"),
    "ascii": list("CcCcDdSsZz"),
}
CODECS = {"cp1250": "cp1250", "iso8859-2": "iso8859_2", "cp852": "cp852"}
DECLARED = {"cp1250": "windows-1250", "iso8859-2": "ISO-8859-2", "cp852": "IBM852",
            "references": "utf-8", "symbolic": "windows-1250", "croscii": "ISO-8859-1",
            "ascii": "us-ascii"}
TABLES = ["cp1250", "iso8859-2", "references", "cp852", "croscii", "symbolic", "utf-8", "ascii"]
SIZES = [30, 200, 2000]
NEAREST = {"„": '"', "“": '"', "”": '"', "‘": "'", "’": "'", "‚": "'", "«": '"', "»": '"',
           "–": "-", "—": "-", "−": "-", "…": "...", "\u00a0": " ", "€": "EUR", "©": "(c)",
           "®": "(R)", "™": "(TM)", "•": "*", "·": ".", "×": "x", "°": " ", "›": ">", "‹": "<",
           "→": "->", "←": "<-", "⇒": "=>"}


def markup(name):
    return name.endswith((".html", ".htm", ".page", ".xml"))


def nearest(ch):
    if ch in NEAREST:
        return NEAREST[ch]
    plain = "".join(c for c in unicodedata.normalize("NFKD", ch) if ord(c) < 0x80)
    return plain if plain else "?"


def other(ch, is_markup):
    return "&#%d;" % ord(ch) if is_markup else nearest(ch)


def encode(text, table, is_markup):
    if table == "utf-8":
        return text.encode("utf-8")
    out = []
    if table in CODECS:
        codec = CODECS[table]
        for ch in text:
            try:
                out.append(ch.encode(codec))
            except UnicodeEncodeError:
                out.append(other(ch, is_markup).encode("ascii"))
        return b"".join(out)
    forms = FORMS[table]
    for ch in text:
        i = LETTERS.find(ch)
        if i >= 0:
            out.append(forms[i])
        elif ord(ch) < 0x80:
            out.append(ch)
        elif table == "references":
            out.append("&#%d;" % ord(ch))
        elif table == "symbolic":
            try:
                out.append("&#%d;" % ch.encode("cp1250")[0])
            except UnicodeEncodeError:
                out.append("&#%d;" % ord(ch))
        else:
            out.append(other(ch, is_markup))
    return "".join(out).encode("ascii")


DECLARATION = re.compile(r"(charset=|<\?xml[^>]*?encoding=[\"'])([A-Za-z0-9_.:-]+)", re.I)


def declare(text, table):
    if table == "utf-8":
        return text
    return DECLARATION.sub(lambda m: m.group(1) + DECLARED[table], text)


def cut(text, size, rng):
    places = [i for i, ch in enumerate(text) if ch in LETTERS]
    if not places or len(text) <= size:
        return None
    letter = rng.choice(places)
    start = max(0, min(letter - rng.randrange(size), len(text) - size))
    line = text.rfind("\n", 0, start + 1)
    if line >= 0 and letter - (line + 1) < size:
        start = line + 1
    piece = text[start:start + size]
    return piece if any(ch in LETTERS for ch in piece) else None


def main():
    args = sys.argv[1:]
    keep = "--keep-declarations" in args
    seed = int(args[args.index("--seed") + 1]) if "--seed" in args else 1250
    set_dir, out = [a for a in args if not a.startswith("--") and not a.isdigit()][:2]
    names = [line.split("\t")[0] for line in open(os.path.join(set_dir, "MANIFEST"),
                                                    encoding="utf-8") if line.strip()]
    for table in TABLES:
        for size in ["whole"] + [str(s) for s in SIZES]:
            os.makedirs(os.path.join(out, table, size), exist_ok=True)
    for name in names:
        with open(os.path.join(set_dir, name), "rb") as f:
            text = f.read().decode("utf-8", errors="replace").replace("\ufeff", "")
        rng = random.Random("%d/%s" % (seed, name))
        pieces = {"whole": text}
        for size in SIZES:
            piece = cut(text, size, rng)
            if piece is not None:
                pieces[str(size)] = piece
        for table in TABLES:
            for size, piece in pieces.items():
                page = piece if keep else declare(piece, table)
                with open(os.path.join(out, table, size, name), "wb") as f:
                    f.write(encode(page, table, markup(name)))


if __name__ == "__main__":
    main()
