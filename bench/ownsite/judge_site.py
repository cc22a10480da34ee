#!/usr/bin/env python3
"""Moves a site of make_site.py to UTF-8 with vlm, enconv and charset-normalizer side by side,
and judges each page: right, wrong, or left as it was (vlm: with a row).

    judge_site.py OUT --vlm build-bench/src/cli/vlm [--only vlm,enconv,normalizer,vlm-cp1250]
                  [--keep DIR]

OUT is make_site.py's: OUT/site, OUT/truth, OUT/MANIFEST. Each contender works on a fresh copy
of the site (made before its clock starts) and is timed from the shell:

  vlm         vlm -R -m '*.htm;*.html' -f prepoznaj -t pravi-utf8, then the same again: the
              second run must change no byte
  vlm-cp1250  the one-table run, vlm -R -m '*.htm;*.html' -f cp1250 -t pravi-utf8
  enconv      enconv -L hr -x UTF-8, page by page (enca)
  normalizer  /usr/bin/normalizer -n -r -f, page by page (Debian's python3-charset-normalizer)

A page is right when its bytes are valid UTF-8, its text is the text its own table's bytes hold
(compared after numeric and named references are read, as a browser reads them, so that &#269;
and č are the same; the names of its declarations left out), and every declaration it holds
names UTF-8. A page whose bytes stayed as they were and whose truth is not what they hold is
"left" (for vlm, the run's rows say why), any other that is not right is wrong. Also counted:
the text right whatever the declarations say, and the declarations right.
"""
import hashlib
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

MASK = "*.htm;*.html"
DECLARATION = re.compile(
    r"(<meta[^>]*?charset\s*=\s*[\"']?|<\?xml[^>]*?encoding\s*=\s*[\"']|^\ufeff?@charset\s+[\"'])"
    r"([A-Za-z0-9_.:-]+)", re.I)
UTF8 = {"utf8"}


def folded(name):
    return re.sub(r"[-_ ]", "", name.lower())


def read_manifest(out):
    pages = []
    with open(os.path.join(out, "MANIFEST"), encoding="utf-8") as f:
        for line in f:
            if line.strip():
                path, table, mode = line.rstrip("\n").split("\t")
                pages.append((path, table, mode))
    return pages


def plain(text):
    """The text as a browser reads it, without the names its declarations give."""
    text = DECLARATION.sub(lambda m: m.group(1) + "X", text)
    return html.unescape(text)


def judge_page(data, truth, before):
    verdict = {"valid": True, "text": False, "declarations": False}
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        verdict["valid"] = False
        text = data.decode("utf-8", errors="replace")
    text = text.lstrip("\ufeff")
    verdict["text"] = verdict["valid"] and plain(text) == plain(truth)
    names = [m.group(2) for m in DECLARATION.finditer(text)]
    verdict["declarations"] = all(folded(n) in UTF8 for n in names)
    verdict["right"] = verdict["valid"] and verdict["text"] and verdict["declarations"]
    verdict["kept"] = data == before
    return verdict


def judge_tree(work, out, pages):
    counts = {"pages": 0, "right": 0, "wrong": 0, "left": 0, "text": 0, "declarations": 0}
    wrong = []
    for path, table, mode in pages:
        with open(os.path.join(work, path), "rb") as f:
            data = f.read()
        with open(os.path.join(out, "truth", path), encoding="utf-8") as f:
            truth = f.read()
        with open(os.path.join(out, "site", path), "rb") as f:
            before = f.read()
        v = judge_page(data, truth, before)
        counts["pages"] += 1
        counts["text"] += v["text"]
        counts["declarations"] += v["declarations"]
        if v["right"]:
            counts["right"] += 1
        elif v["kept"]:
            counts["left"] += 1
        else:
            counts["wrong"] += 1
            wrong.append((path, table, mode, v))
    return counts, wrong


def tree_hash(root):
    digest = hashlib.sha256()
    for folder, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                digest.update(path[len(root):].encode() + b"\0" + f.read())
    return digest.hexdigest()[:16]


def page_paths(root):
    for folder, _, files in os.walk(root):
        for name in sorted(files):
            if name.lower().endswith((".htm", ".html")):
                yield os.path.join(folder, name)


def timed(command, **kwargs):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)
    return time.perf_counter() - start, result


def run_vlm(vlm, work, old):
    seconds, result = timed([vlm, "-C", work, "-R", "-m", MASK, "-f", old, "-t", "pravi-utf8",
                             "--read-only", "no"])
    return seconds, result.stdout.decode("utf-8", errors="replace")


def run_each(command, work):
    paths = list(page_paths(work))
    start = time.perf_counter()
    for path in paths:
        subprocess.run(command + [path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def contender(name, vlm, work):
    notes = {}
    if name == "vlm":
        seconds, rows = run_vlm(vlm, work, "prepoznaj")
        notes["rows_left"] = sum(" - nije promijenjena" in row for row in rows.splitlines())
        notes["server_rows"] = sum(".htaccess" in row for row in rows.splitlines())
        first = tree_hash(work)
        again, rows2 = run_vlm(vlm, work, "prepoznaj")
        notes["second_run_same"] = tree_hash(work) == first
        notes["second_seconds"] = again
        notes["rows"] = rows
    elif name == "vlm-cp1250":
        seconds, rows = run_vlm(vlm, work, "cp1250")
    elif name == "enconv":
        seconds = run_each(["enconv", "-L", "hr", "-x", "UTF-8"], work)
    elif name == "normalizer":
        seconds = run_each(["/usr/bin/normalizer", "-n", "-r", "-f"], work)
    else:
        raise SystemExit("unknown contender " + name)
    return seconds, notes


def main():
    args = sys.argv[1:]
    out = args[0]
    vlm = args[args.index("--vlm") + 1] if "--vlm" in args else "build-bench/src/cli/vlm"
    only = (args[args.index("--only") + 1].split(",") if "--only" in args
            else ["vlm", "vlm-cp1250", "enconv", "normalizer"])
    keep = args[args.index("--keep") + 1] if "--keep" in args else None
    pages = read_manifest(out)
    print("| contender | pages | right | wrong | left | text right | declarations right | "
          "seconds |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for name in only:
        base = tempfile.mkdtemp(prefix="velmora-site-")
        work = os.path.join(base, "site")
        shutil.copytree(os.path.join(out, "site"), work, symlinks=True)
        seconds, notes = contender(name, os.path.abspath(vlm), work)
        counts, wrong = judge_tree(work, out, pages)
        print("| %s | %d | %d | %d | %d | %d | %d | %.2f |" % (
            name, counts["pages"], counts["right"], counts["wrong"], counts["left"],
            counts["text"], counts["declarations"], seconds))
        if "rows_left" in notes:
            print("|  | rows left %d, .htaccess rows %d, second run changes nothing: %s "
                  "(%.2f s) | | | | | | |" % (notes["rows_left"], notes["server_rows"],
                                              "yes" if notes["second_run_same"] else "NO",
                                              notes["second_seconds"]), file=sys.stdout)
        for path, table, mode, v in wrong[:20]:
            print("    wrong: %s (%s, %s) valid=%s text=%s declarations=%s"
                  % (path, table, mode, v["valid"], v["text"], v["declarations"]),
                  file=sys.stderr)
        if keep:
            target = os.path.join(keep, name)
            shutil.rmtree(target, ignore_errors=True)
            shutil.copytree(work, target, symlinks=True)
            if "rows" in notes:
                with open(os.path.join(keep, name + ".rows"), "w", encoding="utf-8") as f:
                    f.write(notes["rows"])
        shutil.rmtree(base)


if __name__ == "__main__":
    main()
