#!/usr/bin/python3
"""The detection on the real set's tables side by side with enca, uchardet, chardet and
charset-normalizer: the share of files each got right, by table and size.

    judge.py TABLES VLM [--misses FILE] [--only-vlm]

TABLES: the output of make_tables.py; VLM: the vlm program (its --detect). Runs with Debian's
python3, whose chardet and charset_normalizer (python3-chardet, python3-charset-normalizer) are
the detectors people use; enca and uchardet are run over the same files.

A guess is right, for a file whose text holds one of the ten letters, when converting the file's
letters from the guessed table gives the same bytes as converting them from the true one (so a
tie of tables that write this file's letters alike is right); for a file without them, when the
guess converts nothing; for real UTF-8 with any character from U+0080 up, only "UTF-8". For plain
ASCII the letters are C, c, ... and right is a guess that converts nothing.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_tables import FORMS, LETTERS, SIZES, TABLES  # noqa: E402

CODE_PAGE_FORMS = {
    "cp1250": "ČčĆćĐđŠšŽž".encode("cp1250"),
    "iso8859-2": "ČčĆćĐđŠšŽž".encode("iso8859_2"),
    "cp852": "ČčĆćĐđŠšŽž".encode("cp852"),
}
NAMES = {"Windows CP-1250": "cp1250", "ISO 8859-2": "iso8859-2", "Unicode UTF-8": "references",
         "MS DOS CP-852": "cp852", "CROSCII CP-999": "croscii",
         "Symbolic HTML tags": "symbolic", "UTF-8": "utf-8"}
PEERS = ["enca", "uchardet", "chardet", "charset-normalizer"]


def forms_of(table):
    if table in CODE_PAGE_FORMS:
        return [bytes([b]) for b in CODE_PAGE_FORMS[table]]
    return [f.encode("ascii") for f in FORMS[table]]


PATTERNS = {}


def marked(page, table):
    """The page with the table's letter forms made into marks no page holds."""
    if table not in PATTERNS:
        forms = forms_of(table)
        order = sorted(range(10), key=lambda i: -len(forms[i]))
        PATTERNS[table] = (re.compile(b"|".join(re.escape(forms[i]) for i in order)),
                           {forms[i]: b"\x01" + bytes([0x30 + i]) for i in range(10)})
    pattern, marks = PATTERNS[table]
    return pattern.sub(lambda m: marks[m.group(0)], page)


def peer_table(answer):
    a = answer.strip().lower().replace("_", "-")
    return {"cp1250": "cp1250", "windows-1250": "cp1250", "iso-8859-2": "iso8859-2",
            "iso8859-2": "iso8859-2", "latin2": "iso8859-2", "ibm852": "cp852", "cp852": "cp852",
            "utf-8": "utf-8", "utf8": "utf-8", "ascii": "ascii", "us-ascii": "ascii"}.get(a, "?" + a)


def right(page, truth, has_letters, guess):
    """guess: a table key, "utf-8", "ascii", None (no letters), "mixed", or "?name"."""
    if truth == "utf-8" and any(b >= 0x80 for b in page):
        return guess == "utf-8"
    converts = guess in CODE_PAGE_FORMS or guess in FORMS
    if guess in FORMS and guess == "ascii":
        converts = False
    if truth == "ascii" or not has_letters or truth == "utf-8":
        if guess == "mixed":
            return False
        return not converts or marked(page, guess) == page
    if not converts:
        return False
    return marked(page, guess) == marked(page, truth)


def vlm_answers(vlm, folder):
    out = subprocess.run([vlm, "--detect", "-C", folder, "-m", "*.*"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout.decode("utf-8", "replace")
    answers = {}
    for line in out.splitlines():
        path, _, text = line.rpartition(": ")
        if not path:
            continue
        # "mješovito: A i B" has a colon of its own.
        if path.endswith(": mješovito") or text.startswith("mješovito"):
            path = path.split(": mješovito")[0]
            answers[os.path.basename(path)] = "mixed"
            continue
        if text.startswith("bez slova"):
            answers[os.path.basename(path)] = None
            continue
        name = re.split(r" ili | \(|;", text)[0]
        answers[os.path.basename(path)] = NAMES.get(name, "?" + name)
    return answers


def tool_answers(command, folder, names):
    answers = {}
    for i in range(0, len(names), 200):
        batch = [os.path.join(folder, n) for n in names[i:i + 200]]
        out = subprocess.run(command + batch, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL).stdout.decode("utf-8", "replace")
        for line in out.splitlines():
            path, _, answer = line.rpartition(": ")
            if path:
                answers[os.path.basename(path)] = peer_table(answer)
    return answers


def python_answers(folder, names, which):
    answers = {}
    if which == "chardet":
        import chardet
        for n in names:
            with open(os.path.join(folder, n), "rb") as f:
                answers[n] = peer_table(chardet.detect(f.read())["encoding"] or "none")
    else:
        import charset_normalizer
        for n in names:
            with open(os.path.join(folder, n), "rb") as f:
                best = charset_normalizer.from_bytes(f.read()).best()
                answers[n] = peer_table(best.encoding if best else "none")
    return answers


def main():
    args = sys.argv[1:]
    misses_path = args[args.index("--misses") + 1] if "--misses" in args else None
    only_vlm = "--only-vlm" in args
    tables_dir, vlm = [a for i, a in enumerate(args) if not a.startswith("--") and
                       (i == 0 or args[i - 1] != "--misses")][:2]
    names = sorted(os.listdir(os.path.join(tables_dir, "utf-8", "whole")))
    has_letters = {}
    for n in names:
        with open(os.path.join(tables_dir, "utf-8", "whole", n), "rb") as f:
            has_letters[n] = any(ch in LETTERS for ch in f.read().decode("utf-8", "replace"))
    misses = open(misses_path, "w", encoding="utf-8") if misses_path else None
    sizes = ["whole"] + [str(s) for s in SIZES]
    results = {}
    timing = {}
    for table in TABLES:
        for size in sizes:
            folder = os.path.join(tables_dir, table, size)
            here = sorted(os.listdir(folder))
            if size != "whole":
                letters_here = {}
                for n in here:
                    with open(os.path.join(tables_dir, "utf-8", size, n), "rb") as f:
                        letters_here[n] = any(ch in LETTERS for ch in
                                              f.read().decode("utf-8", "replace"))
            else:
                letters_here = has_letters
            started = time.monotonic()
            answers = {"vlm": vlm_answers(vlm, folder)}
            timing["vlm"] = timing.get("vlm", 0) + time.monotonic() - started
            if not only_vlm:
                for peer, command in (("enca", ["enca", "-L", "hr", "-i"]),
                                      ("uchardet", ["uchardet"])):
                    started = time.monotonic()
                    answers[peer] = tool_answers(command, folder, here)
                    timing[peer] = timing.get(peer, 0) + time.monotonic() - started
                for peer in ("chardet", "charset-normalizer"):
                    started = time.monotonic()
                    answers[peer] = python_answers(folder, here, peer)
                    timing[peer] = timing.get(peer, 0) + time.monotonic() - started
            for tool, got in answers.items():
                ok = 0
                for n in here:
                    with open(os.path.join(folder, n), "rb") as f:
                        page = f.read()
                    guess = got.get(n, "?missing")
                    if right(page, table, letters_here[n], guess):
                        ok += 1
                    elif misses and tool == "vlm":
                        misses.write("%s/%s/%s\t%s\n" % (table, size, n, guess))
                results[(table, size, tool)] = (ok, len(here))
    tools = ["vlm"] + ([] if only_vlm else PEERS)
    peer_knows = {"cp1250", "iso8859-2", "cp852", "utf-8", "ascii"}
    print("| table | size | files | " + " | ".join(
        "vlm --detect" if t == "vlm" else t for t in tools) + " |")
    print("|---|---|---:|" + "---:|" * len(tools))
    for table in TABLES:
        for size in sizes:
            ok, total = results[(table, size, "vlm")]
            cells = []
            for t in tools:
                ok, total = results[(table, size, t)]
                cells.append("%.1f %%" % (100.0 * ok / total) if total and
                             (t == "vlm" or table in peer_knows) else "—")
            print("| %s | %s | %d | %s |" % (table, size, total, " | ".join(cells)))
    if misses:
        misses.close()
    print("\nseconds: " + ", ".join("%s %.1f" % (t, timing[t]) for t in tools), file=sys.stderr)


if __name__ == "__main__":
    main()
