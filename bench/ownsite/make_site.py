#!/usr/bin/env python3
"""Makes an old Croatian web site of many tables from the real set (bench/real/fetch.sh): each
page in one of the eight tables as a real legacy page in that table holds it, some declarations
lying, some pages opening with <?xml ... encoding=...?>, style sheets with @charset, and a
.htaccess that names a charset for the whole site. What each page should read as in UTF-8 goes
beside it, for judge_site.py.

    make_site.py SET OUT [--seed S] [--pages N] [--small N]

SET: the set of fetch.sh (MANIFEST and the files, all UTF-8). OUT/site: the site; OUT/truth: for
each page, the text it holds as UTF-8 (its own table's reading of its bytes); OUT/MANIFEST: one
line for each page, "path<TAB>table<TAB>declaration", the declaration one of

  true      the page's declarations name its table, as the program's header names it
  lie       they name another table's encoding
  none      the page declares nothing
  xml-true  the page opens with <?xml ... encoding=...?> naming its table (and its <meta> too)
  xml-lie   the same, both naming another table's encoding

The pages: every HTML page of the set; the longer ones cut into further pages of a few
kilobytes, each with the head of its page; and the set's plain texts as simple old pages. A
CROSCII page cannot hold the signs its letters are written with (^ ~ ] } \\ | [ { @ `), so in a
page made CROSCII they are first written otherwise ((, ), /, -). --small N makes N small pages
instead (a few hundred bytes each, for the speed benchmark), in the same tables.
"""
import html
import os
import random
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "real"))
import make_tables  # noqa: E402  (the tables as real files hold them)

TABLES = ["cp1250", "iso8859-2", "utf-8", "cp852", "references", "symbolic", "croscii", "ascii"]
WEIGHTS = [30, 20, 15, 8, 8, 7, 5, 7]
DECLARATIONS = ["true", "lie", "none", "xml-true", "xml-lie"]
DECLARATION_WEIGHTS = [55, 15, 10, 10, 10]
NAMES = {"cp1250": "windows-1250", "iso8859-2": "ISO-8859-2", "cp852": "IBM852",
         "references": "utf-8", "symbolic": "windows-1250", "croscii": "ISO-8859-1",
         "ascii": "us-ascii", "utf-8": "UTF-8"}
# What a lying declaration names instead.
LIES = {"cp1250": "ISO-8859-2", "iso8859-2": "windows-1250", "cp852": "windows-1250",
        "references": "windows-1250", "symbolic": "ISO-8859-2", "croscii": "windows-1250",
        "ascii": "windows-1250", "utf-8": "windows-1250"}
FOLDERS = ["", "arhiva", "arhiva/2003", "arhiva/2004", "vijesti", "upute", "upute/stare",
           "o-nama", "galerija"]
SIGNS = {"[": "(", "]": ")", "{": "(", "}": ")", "|": "/", "\\": "/", "@": "(a)", "^": "-",
         "~": "-", "`": "'"}
ANY_DECLARATION = re.compile(
    r"(charset=[\"']?|<\?xml[^>]*?encoding=[\"'])([A-Za-z0-9_.:-]+)", re.I)
XML_OPENING = re.compile(r"^\s*<\?xml[^>]*\?>\s*", re.I)


def declare(text, name):
    return ANY_DECLARATION.sub(lambda m: m.group(1) + name, text)


def undeclare(text):
    text = XML_OPENING.sub("", text)
    text = re.sub(r"<meta[^>]*charset=[^>]*>\s*", "", text, flags=re.I)
    return text


def has_meta(text):
    return re.search(r"<meta[^>]*charset=", text, re.I) is not None


def with_meta(text, name):
    if has_meta(text):
        return text
    meta = '<meta http-equiv="Content-Type" content="text/html; charset=%s">' % name
    if re.search(r"<head[^>]*>", text, re.I):
        return re.sub(r"(<head[^>]*>)", lambda m: m.group(1) + "\n" + meta, text, count=1,
                      flags=re.I)
    return meta + "\n" + text


def declared_page(text, table, mode):
    """The page with its declarations as the mode says."""
    if mode == "none":
        return undeclare(text)
    name = NAMES[table] if mode in ("true", "xml-true") else LIES[table]
    text = with_meta(XML_OPENING.sub("", text), name)
    text = declare(text, name)
    if mode.startswith("xml"):
        text = '<?xml version="1.0" encoding="%s"?>\n' % name + text
    return text


def truth_of(data, table):
    """The text a page's bytes hold, read by its own table, as UTF-8."""
    if table == "utf-8":
        return data.decode("utf-8")
    if table in make_tables.CODECS:
        return data.decode(make_tables.CODECS[table])
    text = data.decode("ascii")
    if table == "ascii":
        return text
    forms = make_tables.FORMS[table]
    if table == "croscii":
        return "".join(make_tables.LETTERS[forms.index(c)] if c in forms else c for c in text)
    for letter, form in zip(make_tables.LETTERS, forms):
        text = text.replace(form, letter)
    return text


def old_page(title, paragraphs):
    body = "\n".join("<p>%s</p>" % html.escape(p, quote=False) for p in paragraphs)
    return ('<html>\n<head>\n<meta http-equiv="Content-Type" content="text/html; '
            'charset=UTF-8">\n<title>%s</title>\n<link rel="stylesheet" href="stil.css">\n'
            '</head>\n<body>\n<h1>%s</h1>\n%s\n</body>\n</html>\n'
            % (html.escape(title), html.escape(title), body))


def cut_body(text, rng, size):
    """Further pages of a long page: its head, then a run of its body's elements."""
    match = re.search(r"<body[^>]*>", text, re.I)
    if not match:
        return []
    head, body = text[:match.end()], text[match.end():]
    parts = re.split(r"(?=<(?:p|div|h[1-6]|li|table|pre)\b)", body)
    pages, current = [], ""
    for part in parts:
        current += part
        if len(current) >= size:
            pages.append(head + current + "\n</body></html>\n")
            current = ""
            size = rng.randrange(1500, 5000)
    return pages[1:] if len(pages) > 1 else []


def sources(set_dir, rng):
    names = [line.split("\t")[0] for line in open(os.path.join(set_dir, "MANIFEST"),
                                                    encoding="utf-8") if line.strip()]
    for name in names:
        with open(os.path.join(set_dir, name), "rb") as f:
            text = f.read().decode("utf-8", errors="replace").replace("\ufeff", "")
        if name.startswith("html-"):
            yield text
            for piece in cut_body(text, rng, rng.randrange(1500, 5000)):
                yield piece
        elif name.startswith("text-"):
            lines = [line.strip() for line in text.splitlines() if line.strip()]
            for start in range(0, len(lines), 12):
                paragraphs = lines[start:start + 12]
                yield old_page(paragraphs[0][:60], paragraphs[1:] or paragraphs)


def small_sources(rng, count, set_dir):
    words = []
    for name in sorted(os.listdir(set_dir)):
        if name.startswith("text-"):
            with open(os.path.join(set_dir, name), encoding="utf-8", errors="replace") as f:
                words += f.read().split()
    for _ in range(count):
        start = rng.randrange(max(1, len(words) - 80))
        sentence = " ".join(words[start:start + rng.randrange(20, 70)])
        yield old_page(" ".join(words[start:start + 4]), [sentence])


def main():
    args = sys.argv[1:]
    seed = int(args[args.index("--seed") + 1]) if "--seed" in args else 685
    pages_wanted = int(args[args.index("--pages") + 1]) if "--pages" in args else 0
    small = int(args[args.index("--small") + 1]) if "--small" in args else 0
    positional = [a for i, a in enumerate(args)
                  if not a.startswith("--") and (i == 0 or args[i - 1] not in
                                                 ("--seed", "--pages", "--small"))]
    set_dir, out = positional[:2]
    rng = random.Random(seed)
    pages = list(small_sources(rng, small, set_dir) if small else sources(set_dir, rng))
    if pages_wanted:
        rng.shuffle(pages)
        pages = pages[:pages_wanted]
    site, truth = os.path.join(out, "site"), os.path.join(out, "truth")
    for folder in FOLDERS:
        os.makedirs(os.path.join(site, folder), exist_ok=True)
        os.makedirs(os.path.join(truth, folder), exist_ok=True)
    manifest = []
    for number, text in enumerate(pages):
        table = rng.choices(TABLES, WEIGHTS)[0]
        mode = rng.choices(DECLARATIONS, DECLARATION_WEIGHTS)[0]
        if table == "croscii":
            text = "".join(SIGNS.get(c, c) for c in text)
        page = declared_page(text, table, mode)
        data = make_tables.encode(page, table, True)
        folder = FOLDERS[number % len(FOLDERS)]
        path = os.path.join(folder, "stranica-%04d.%s" % (number, "htm" if number % 3 else "html"))
        with open(os.path.join(site, path), "wb") as f:
            f.write(data)
        with open(os.path.join(truth, path), "wb") as f:
            f.write(truth_of(data, table).encode("utf-8"))
        manifest.append("%s\t%s\t%s" % (path, table, mode))
    # A style sheet in each folder, most declaring the site's old encoding.
    for number, folder in enumerate(FOLDERS):
        charset = ["windows-1250", "ISO-8859-2", None][number % 3]
        css = ('@charset "%s";\n' % charset if charset else "") + \
            "body { font-family: Verdana, sans-serif; }\nh1 { color: #036; }\n"
        with open(os.path.join(site, folder, "stil.css"), "w", encoding="ascii") as f:
            f.write(css)
    # The server's setting for the whole site, which overrides every page's declaration.
    with open(os.path.join(site, ".htaccess"), "w", encoding="ascii") as f:
        f.write("Options -Indexes\nAddDefaultCharset windows-1250\n")
    with open(os.path.join(out, "MANIFEST"), "w", encoding="utf-8") as f:
        f.write("\n".join(manifest) + "\n")
    print("%d pages in %s" % (len(manifest), site), file=sys.stderr)


if __name__ == "__main__":
    main()
