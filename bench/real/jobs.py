#!/usr/bin/python3
"""The default job's table check on the real set's tables: for each file truly in one table and
each job (old table, new table), whether the check run (vlm -n) leaves the file, beside whether
the job would harm it. A file is counted in its own table's jobs only where its text holds one of
the ten letters.

    jobs.py TABLES VLM [--detail FILE]

A job harms a file when it would change bytes that are, in this file, not the letters of the old
table that it takes them for: a letter form of the old table standing where the file holds no
such letter (a sign, another letter, a byte of a UTF-8 sequence), and, in a job into or out of
"Pravi UTF-8" (whole pages), a byte from 0x80 up that the old table reads as another character
than the file means. A job from the file's own table never harms it. Prints, by true table: the
files of the job's own old table left (should be none), the harmful jobs' files left out of all
harmful ones, and the harmless ones left.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_tables import CODECS, FORMS, LETTERS, TABLES, declare, encode, markup  # noqa: E402
from judge import forms_of  # noqa: E402

OPTION = {"cp1250": "cp1250", "iso8859-2": "latin2", "cp852": "cp852", "croscii": "croscii",
          "references": "utf8", "symbolic": "symbolic", "utf-8": "pravi"}
JOBS = ([("cp1250", "cp852"), ("iso8859-2", "cp852"), ("cp852", "cp1250"), ("croscii", "cp1250"),
         ("references", "cp1250"), ("symbolic", "cp1250")] +
        [(x, "utf-8") for x in ("cp1250", "iso8859-2", "cp852", "croscii", "references",
                                "symbolic")] + [("utf-8", "cp1250")])
UTF8_FORMS = [c.encode("utf-8") for c in LETTERS]


def chunks(text, table, is_markup):
    """The file's bytes as the encoder writes them, each chunk with the character it holds."""
    page = declare(text, table)
    return [(encode(ch, table, is_markup), ch) for ch in page]


def decode_byte(table, b):
    codec = CODECS.get(table, "cp1250")
    return bytes([b]).decode(codec, errors="replace")


def harms(pieces, old, new):
    data = b"".join(p for p, _ in pieces)
    if old == "utf-8":
        return False
    starts = {}
    at = 0
    for chunk, ch in pieces:
        starts[at] = (len(chunk), ch)
        at += len(chunk)
    forms = forms_of(old)
    new_forms = UTF8_FORMS if new == "utf-8" else forms_of(new)
    order = sorted(range(10), key=lambda i: -len(forms[i]))
    pattern = re.compile(b"|".join(re.escape(forms[i]) for i in order))
    index = {forms[i]: i for i in range(10)}
    true_letters = set()
    for m in pattern.finditer(data):
        letter = index[m.group(0)]
        here = starts.get(m.start())
        true = here is not None and here[0] == len(m.group(0)) and here[1] == LETTERS[letter]
        if true:
            true_letters.add(m.start())
        elif new_forms[letter] != forms[letter]:
            return True
    if new != "utf-8":
        return False
    at = 0
    for chunk, ch in pieces:
        if at not in true_letters and any(b >= 0x80 for b in chunk):
            if len(chunk) > 1 or decode_byte(old, chunk[0]) != ch:
                return True
        at += len(chunk)
    return False


def left_by_check(vlm, folder, old, new):
    out = subprocess.run([vlm, "-n", "-C", folder, "-m", "*.*", "-f", OPTION[old], "-t",
                          OPTION[new]], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout.decode("utf-8", "replace")
    left = set()
    for line in out.splitlines():
        if " - nije promijenjena, " in line:
            left.add(os.path.basename(line.split(" - nije promijenjena, ")[0]))
    return left


def main():
    args = sys.argv[1:]
    detail = open(args[args.index("--detail") + 1], "w") if "--detail" in args else None
    tables_dir, vlm = [a for i, a in enumerate(args)
                       if not a.startswith("--") and (i == 0 or args[i - 1] != "--detail")][:2]
    names = sorted(os.listdir(os.path.join(tables_dir, "utf-8", "whole")))
    texts = {}
    for n in names:
        with open(os.path.join(tables_dir, "utf-8", "whole", n), "rb") as f:
            texts[n] = f.read().decode("utf-8", "replace").replace("\ufeff", "")
    print("| true table | own old table: left | harmful: left / all | harmless: left / all |")
    print("|---|---:|---:|---:|")
    totals = [0, 0, 0, 0, 0, 0]
    for truth in TABLES:
        folder = os.path.join(tables_dir, truth, "whole")
        own_left = own_all = harm_left = harm_all = ok_left = ok_all = 0
        for old, new in JOBS:
            left = left_by_check(vlm, folder, old, new)
            for n in names:
                pieces = chunks(texts[n], truth, markup(n))
                # A file is in its own table only where it has letters: without them, a job
                # from its table has nothing of its own to convert (CROSCII's signs are signs).
                if old == truth and any(ch in LETTERS for ch in texts[n]):
                    own_all += 1
                    own_left += n in left
                    if detail and n in left:
                        detail.write("own\t%s\t%s->%s\t%s\n" % (truth, old, new, n))
                    continue
                if harms(pieces, old, new):
                    harm_all += 1
                    harm_left += n in left
                    if detail and n not in left:
                        detail.write("harm-converted\t%s\t%s->%s\t%s\n" % (truth, old, new, n))
                else:
                    ok_all += 1
                    ok_left += n in left
                    if detail and n in left:
                        detail.write("harmless-left\t%s\t%s->%s\t%s\n" % (truth, old, new, n))
        for k, v in enumerate((own_left, own_all, harm_left, harm_all, ok_left, ok_all)):
            totals[k] += v
        print("| %s | %s | %d / %d (%.1f %%) | %d / %d |" % (
            truth, "%d of %d" % (own_left, own_all) if own_all else "—", harm_left, harm_all,
            100.0 * harm_left / harm_all if harm_all else 100.0, ok_left, ok_all))
    print("| all | %d of %d | %d / %d (%.1f %%) | %d / %d |" % (
        totals[0], totals[1], totals[2], totals[3], 100.0 * totals[2] / max(1, totals[3]),
        totals[4], totals[5]))


if __name__ == "__main__":
    main()
