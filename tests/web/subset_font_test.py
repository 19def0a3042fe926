#!/usr/bin/python3
"""The page's font cut (tools/web/subset-font.py): the cut font has a glyph for every character of every
string file, multi-byte ones included, keeps the shapes of the whole face, and a string file asking for
a character the face lacks fails the build naming the file and the line.

Usage: subset_font_test.py FONT.ttf"""
import os
import subprocess
import sys
import tempfile
import unittest

from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, '..', '..', 'tools', 'web', 'subset-font.py')
FONT = sys.argv.pop(1) if len(sys.argv) > 1 else '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'


def cut(strings):
    """Runs the tool on a pack of the given string files; returns (exit code, stderr, cmap or None)."""
    with tempfile.TemporaryDirectory() as pack:
        for name, text in strings.items():
            with open(os.path.join(pack, name), 'w', encoding='utf-8') as f:
                f.write(text)
        out = os.path.join(pack, 'cut.ttf')
        run = subprocess.run([sys.executable, TOOL, FONT, pack, out], capture_output=True, text=True)
        cmap = TTFont(out).getBestCmap() if os.path.exists(out) else None
        return run.returncode, run.stderr, cmap


class SubsetFont(unittest.TestCase):
    def test_every_character_of_every_string_file_keeps_its_glyph(self):
        code, err, cmap = cut({'strings.en.txt': '7001 "Quorvan"\n',
                               'strings.de.txt': '# ein Kommentar: Ω nur hier\n7001 "Größe – „Zoë“ €"\n'})
        self.assertEqual(code, 0, err)
        # Two-, three-byte UTF-8 characters of the texts; ASCII and the toolkit's ellipsis always.
        for c in 'öëß–„“€' + 'Qz09~' + '\u2026\ufffd':
            self.assertIn(ord(c), cmap, c)
        self.assertNotIn(ord('Ω'), cmap, 'a comment needs no glyph')  # only the comment has it
        self.assertNotIn(ord('Ж'), cmap, 'no character that no text uses')

    def test_the_shapes_are_the_whole_faces(self):
        whole = TTFont(FONT)
        with tempfile.TemporaryDirectory() as pack:
            with open(os.path.join(pack, 'strings.en.txt'), 'w', encoding='utf-8') as f:
                f.write('1 "Ag"\n')
            out = os.path.join(pack, 'cut.ttf')
            subprocess.run([sys.executable, TOOL, FONT, pack, out], check=True, capture_output=True)
            part = TTFont(out)
            for c in 'Ag':
                a, b = whole.getBestCmap()[ord(c)], part.getBestCmap()[ord(c)]
                self.assertEqual(whole['hmtx'][a], part['hmtx'][b], c)
                self.assertEqual(whole['glyf'][a].getCoordinates(whole['glyf'])[0],
                                 part['glyf'][b].getCoordinates(part['glyf'])[0], c)
            self.assertEqual(whole['head'].unitsPerEm, part['head'].unitsPerEm)

    def test_a_character_the_face_lacks_fails_naming_file_and_line(self):
        cases = [
            ('strings.en.txt', '1 "fine"\n2 "a ship \u26f5"\n', 'strings.en.txt:2: U+26F5'),  # three bytes
            ('strings.de.txt', '# note\n\n3 "\U0001f6f8"\n', 'strings.de.txt:3: U+1F6F8'),  # four bytes
        ]
        for name, text, want in cases:
            with self.subTest(want=want):
                code, err, cmap = cut({name: text})
                self.assertEqual(code, 1)
                self.assertIn(want, err)
                self.assertIsNone(cmap, 'no font is left behind')

    def test_a_pack_without_string_files_is_refused(self):
        code, err, cmap = cut({'pack.txt': 'bitmap 1 a.png\n'})
        self.assertEqual(code, 1)
        self.assertIn('has no strings.LANG.txt', err)


if __name__ == '__main__':
    unittest.main()
