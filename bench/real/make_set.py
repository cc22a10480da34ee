#!/usr/bin/env python3
"""Picks the files of the detection benchmark's real set from unpacked Debian packages.

    make_set.py UNPACKED WEB OUT

UNPACKED: a folder of packages unpacked one a folder (named as the .deb without .deb); WEB:
bench/real/web (plain texts with their addresses in SOURCES); OUT: the set, one file a name,
and MANIFEST (name, kind, package, path). The choice is fixed: sorted paths, every n-th.
"""
import fnmatch
import glob
import html
import os
import re
import subprocess
import sys
import tempfile

LETTERS = "ČčĆćĐđŠšŽž"


def package_of(path, unpacked):
    return os.path.relpath(path, unpacked).split(os.sep)[0]


def inner(path, unpacked):
    return "/" + os.sep.join(os.path.relpath(path, unpacked).split(os.sep)[1:])


def main():
    unpacked, web, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    manifest = []
    counts = {}

    def add(kind, ext, data, package, source):
        counts[kind] = counts.get(kind, 0) + 1
        name = "%s-%03d.%s" % (kind, counts[kind], ext)
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        manifest.append("\t".join([name, kind, package, source]))

    def first(pattern):
        found = sorted(glob.glob(os.path.join(unpacked, pattern), recursive=True))
        return found

    # html: the GNOME help made into HTML pages, every second; the handbook, every second page.
    gud = first("gnome-user-docs_*/usr/share/help/hr/gnome-help")[0]
    built = tempfile.mkdtemp(prefix="velmora-yelp-")
    subprocess.run(["yelp-build", "html", "-o", built, gud], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    gud_package = package_of(gud, unpacked)
    pages = sorted(glob.glob(os.path.join(built, "*.html")))
    for path in pages[::2]:
        with open(path, "rb") as f:
            add("html", "html", f.read(), gud_package,
                "yelp-build html of " + inner(gud, unpacked) + " -> " + os.path.basename(path))
    for path in first("debian-handbook_*/usr/share/doc/debian-handbook/html/hr-HR/*.html")[::2]:
        with open(path, "rb") as f:
            add("html", "html", f.read(), package_of(path, unpacked), inner(path, unpacked))

    # xml: Mallard pages as shipped.
    for path in (first("gnome-user-docs_*/usr/share/help/hr/**/*.page")[::6] +
                 first("baobab_*/usr/share/help/hr/**/*.page")):
        with open(path, "rb") as f:
            add("xml", "page", f.read(), package_of(path, unpacked), inner(path, unpacked))

    # ui: catalogues, JSON, JavaScript and PHP strings.
    # pidgin's catalogue is left out: its translation holds the C1 controls U+009A and U+009E
    # where š and ž stand (Windows-1250 bytes read as ISO 8859-1 long ago), so no table is its
    # own.
    for path in first("*/usr/share/locale/hr/LC_MESSAGES/*.mo"):
        if os.path.basename(path) == "pidgin.mo":
            continue
        po = subprocess.run(["msgunfmt", path], stdout=subprocess.PIPE, check=True).stdout
        add("ui", "po", po, package_of(path, unpacked), "msgunfmt " + inner(path, unpacked))
    ui = (first("mediawiki_*/**/i18n/**/hr.json") + first("mediawiki_*/**/MessagesHr.php") +
          first("webext-ublock-origin-firefox_*/**/_locales/hr/messages.json") +
          first("ckeditor_*/**/lang/hr.js") + first("libjs-jquery-ui_*/**/datepicker-hr.js") +
          first("roundcube-core_*/**/tinymce/langs/hr.js") +
          first("roundcube-core_*/**/localization/hr_HR/*.inc"))
    for path in ui:
        with open(path, "rb") as f:
            add("ui", path.rsplit(".", 1)[1], f.read(), package_of(path, unpacked),
                inner(path, unpacked))

    # text: the web pages, and the text of every tenth help page.
    with open(os.path.join(web, "SOURCES"), encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, address = line.rstrip("\n").split("\t")
                with open(os.path.join(web, name), "rb") as page:
                    add("text", "txt", page.read(), "web", address)
    for path in pages[::10]:
        with open(path, encoding="utf-8") as f:
            page = f.read()
        page = re.sub(r"(?is)<(script|style)\b.*?</\1>", "", page)
        page = re.sub(r"(?s)<[^>]*>", "", page)
        page = html.unescape(page)
        page = re.sub(r"\n\s*\n+", "\n\n", page).strip() + "\n"
        add("text", "txt", page.encode("utf-8"), gud_package,
            "text of yelp-build html of " + inner(gud, unpacked) + " -> " + os.path.basename(path))

    # words: the words of groups of files of the set, one a line.
    groups = [("nautilus-data_*", "nautilus catalogue"), ("thunar-data_*", "thunar catalogue"),
              ("evince-common_*", "evince catalogue"), ("gnome-calculator_*", "calculator catalogue"),
              ("mediawiki_*", "MediaWiki messages")]
    for pattern, what in groups:
        words = set()
        for line in manifest:
            name, kind, package, source = line.split("\t")
            if kind == "ui" and fnmatch.fnmatch(package, pattern):
                with open(os.path.join(out, name), encoding="utf-8", errors="replace") as f:
                    words.update(w for w in re.findall(r"[^\W\d_]+", f.read())
                                 if any(c in LETTERS for c in w) or len(w) > 3)
        if words:
            listed = sorted(words, key=lambda w: (w.lower(), w))[:4000]
            add("words", "txt", ("\n".join(listed) + "\n").encode("utf-8"),
                pattern.rstrip("_*"), "words of the " + what)

    with open(os.path.join(out, "MANIFEST"), "w", encoding="utf-8") as f:
        f.write("\n".join(manifest) + "\n")


if __name__ == "__main__":
    main()
