#!/usr/bin/env python3
"""Prints the same MusicXML files with plktool and with MuseScore 3 and
compares the pages: the bars and lyric syllables each printed (none may be
lost) and the pairs of words whose boxes overlap on a page (no more than
MuseScore's). "last bar" is the highest bar number printed, the first bar
of the last system: it differs where the two programs break their lines
differently, with no bar lost.

    side_by_side.py PLKTOOL [FILE.xml ...]

Without files it writes the two-part scores of make_score.py (60 and 240
bars). Needs mscore3 and poppler-utils; exits 1 when plktool prints fewer
syllables than MuseScore, or more pairs of overlapping words.
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw)


def words(pdf):
    """(page, text, x0, y0, x1, y1) of every word of the PDF."""
    html = run(["pdftotext", "-bbox", pdf, "-"]).stdout
    out = []
    for page, body in enumerate(html.split("<page ")[1:], start=1):
        for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', body):
            out.append((page, m.group(5), *map(float, m.group(1, 2, 3, 4))))
    return out


def overlaps(ws, shrink=0.15):
    """Pairs of words on one page whose boxes overlap (each box shrunk a little,
    so that words that merely touch do not count)."""
    n = 0
    by_page = {}
    for w in ws:
        by_page.setdefault(w[0], []).append(w)
    for page in by_page.values():
        boxes = []
        for _, _, x0, y0, x1, y1 in page:
            dx, dy = (x1 - x0) * shrink / 2, (y1 - y0) * shrink / 2
            boxes.append((x0 + dx, y0 + dy, x1 - dx, y1 - dy))
        boxes.sort()
        for i, a in enumerate(boxes):
            for b in boxes[i + 1:]:
                if b[0] >= a[2]:
                    break
                if a[1] < b[3] and b[1] < a[3]:
                    n += 1
    return n


def syllables(ws):
    return {t for _, t, *_ in ws if re.fullmatch(r"la\d+x\d+", t)} | {
        m for _, t, *_ in ws for m in re.findall(r"la\d+x\d", t)}


def bar_numbers(ws):
    return {int(t) for _, t, *_ in ws if t.isdigit()}


def pages(pdf):
    return int(re.search(r"Pages:\s+(\d+)", run(["pdfinfo", pdf]).stdout).group(1))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    plktool = sys.argv[1]
    tmp = tempfile.mkdtemp(prefix="corvin-side-by-side-")
    files = sys.argv[2:]
    if not files:
        for bars in (60, 240):
            path = os.path.join(tmp, f"sonata{bars}.xml")
            with open(path, "w") as f:
                f.write(run([sys.executable, os.path.join(HERE, "make_score.py"), "2", str(bars)]).stdout)
            files.append(path)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    failed = False
    print(f"{'file':32} {'':10} {'pages':>5} {'syllables':>9} {'last bar':>8} {'overlaps':>8}")
    for xml in files:
        name = os.path.splitext(os.path.basename(xml))[0]
        plk = os.path.join(tmp, name + ".plk")
        ours = os.path.join(tmp, name + "-corvin.pdf")
        theirs = os.path.join(tmp, name + "-musescore.pdf")
        run([plktool, "import-musicxml", xml, plk], env=env)
        run([plktool, "pdf", plk, ours], env=env)
        run(["mscore3", "-o", theirs, xml], env=env)
        rows = {}
        for who, pdf in (("corvin", ours), ("musescore", theirs)):
            ws = words(pdf)
            rows[who] = (pages(pdf), len(syllables(ws)), max(bar_numbers(ws) or {0}), overlaps(ws))
            print(f"{name:32} {who:10} {rows[who][0]:5} {rows[who][1]:9} {rows[who][2]:8} {rows[who][3]:8}")
        c, m = rows["corvin"], rows["musescore"]
        if c[1] < m[1]:
            print(f"  lost syllables: {m[1] - c[1]}")
            failed = True
        if c[3] > m[3]:
            print(f"  more overlapping words than MuseScore: {c[3]} against {m[3]}")
            failed = True
    print("files in", tmp)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
