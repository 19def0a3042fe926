#!/usr/bin/python3
"""Cuts the page's font down to the characters it can be asked to draw: every character of the resource
pack's string files (strings.LANG.txt), printable ASCII (numbers, scores, anything typed) and the few
the toolkit draws itself (the ellipsis of a cut line, the replacement character). Then checks the cut
font against every string file: a character without a glyph fails the build, named by file and line,
so that no text can lose a letter in the page.

Usage: subset-font.py FONT.ttf PACK_DIR OUT.ttf   (Debian's python3-fonttools)
"""
import glob
import logging
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Drawn by the toolkit whatever the texts say.
TOOLKIT_CHARS = {0x2026, 0xFFFD}


def string_lines(pack):
    """(file, line number, text) of every line of the string files that is not a comment."""
    files = sorted(glob.glob(os.path.join(pack, 'strings.*.txt')))
    if not files:
        sys.exit(f'subset-font: {pack} has no strings.LANG.txt')
    for path in files:
        try:
            with open(path, encoding='utf-8') as f:
                lines = f.read().split('\n')
        except UnicodeDecodeError as e:
            sys.exit(f'subset-font: {path}: not UTF-8 ({e.reason} at byte {e.start})')
        for number, line in enumerate(lines, 1):
            if not line.lstrip().startswith('#'):
                yield path, number, line


def main():
    if len(sys.argv) != 4:
        sys.exit('usage: subset-font.py FONT.ttf PACK_DIR OUT.ttf')
    font_path, pack, out = sys.argv[1:]
    wanted = set(range(0x20, 0x7F)) | TOOLKIT_CHARS
    lines = list(string_lines(pack))
    for _, _, line in lines:
        wanted |= {ord(c) for c in line if c.isprintable()}
    try:
        font = TTFont(font_path)
    except Exception as e:  # fontTools raises many kinds for a file that is no font
        sys.exit(f'subset-font: {font_path}: not a TrueType font ({e})')
    logging.getLogger('fontTools').setLevel(logging.ERROR)  # tables it drops are no news
    options = subset.Options()
    options.notdef_outline = True
    cutter = subset.Subsetter(options)
    cutter.populate(unicodes=sorted(wanted))
    cutter.subset(font)
    font.save(out)

    cmap = TTFont(out).getBestCmap()
    missing = []
    for path, number, line in lines:
        for c in line:
            if c.isprintable() and ord(c) not in cmap:
                missing.append(f'{path}:{number}: U+{ord(c):04X} "{c}" has no glyph in {font_path}')
    for code in sorted(TOOLKIT_CHARS - set(cmap)):
        missing.append(f'{font_path}: U+{code:04X}, which the toolkit draws, has no glyph')
    if missing:
        os.remove(out)
        sys.exit('subset-font: ' + '\nsubset-font: '.join(missing))
    print(f'subset-font: {len(cmap)} characters, {os.path.getsize(out)} bytes '
          f'(from {os.path.getsize(font_path)})')


if __name__ == '__main__':
    main()
