#!/usr/bin/env python3
"""The README's table of the eleven writing modes, made by the preview tool (the program's own
core) rather than typed by hand.

usage: tools/readme/examples.py PREVIEW README [--check]

Rewrites the rows of the table in README (between the header row and the first line that is not
a row) with what `PREVIEW --mode N hello` types; mode 2 draws at random and mode 9 types the
user's own alphabet, so those two say so and show one sample. With --check it changes nothing
and exits 1 when the README differs from what it would write.
"""

import subprocess
import sys

MODES = [
    (1, "Haxor (leet)"),
    (2, "special characters"),
    (3, "alternating capitals (optional vowel repetition)"),
    (4, "numerical code (a=1 e=2 i=3 o=4 u=5 l=6 m=7 n=8 r=9)"),
    (5, "ROT13"),
    (6, "encrypted (a fixed one-character substitution)"),
    (7, "letter spacing"),
    (8, "simple Haxor"),
    (9, "your personal alphabet"),
    (10, "binary key codes"),
    (11, "hexadecimal key codes"),
]
HEADER = '| # | mode | "hello" becomes |'


def example(preview, mode):
    out = subprocess.run([preview, "--mode", str(mode), "hello"], capture_output=True, text=True,
                         check=True).stdout.rstrip("\n")
    out = out.replace("|", "\\|")  # a bar inside a table cell must be escaped
    if mode == 2:
        return f"random accented variants, e.g. `{out}`"
    if mode == 9:
        return "whatever you defined (unsaved letters type a placeholder)"
    return f"`{out}`"


def rows(preview):
    return [f"| {n} | {name} | {example(preview, n)} |" for n, name in MODES]


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    preview, readme, check = sys.argv[1], sys.argv[2], "--check" in sys.argv[3:]
    lines = open(readme, encoding="utf-8").read().split("\n")
    start = lines.index(HEADER) + 2  # after the header and its rule
    end = start
    while end < len(lines) and lines[end].startswith("|"):
        end += 1
    new = rows(preview)
    if check:
        old = lines[start:end]
        # Mode 2 is drawn at random: its row is compared up to the sample.
        same = len(old) == len(new) and all(
            o == n or (o.startswith("| 2 |") and n.startswith("| 2 |")) for o, n in zip(old, new))
        if not same:
            print("README's mode table differs from vexaglyph-preview; run tools/readme/examples.py")
            return 1
        return 0
    lines[start:end] = new
    open(readme, "w", encoding="utf-8").write("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
