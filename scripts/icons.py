#!/usr/bin/env python3
"""Draws the application icons from the icon's text pixel art (resources/icons/quorvan-ship.art).

Writes resources/icons/hicolor/SIDExSIDE/quorvan.png for each hicolor size (RGBA; the art's white
FFFFFF, the game's transparent colour, becomes transparent) and resources/icons/quorvan.svg (one
square per art pixel, so it scales without blurring). Each size is the art enlarged by the largest
whole factor that fits, centred; the same art always gives the same bytes.

Usage: scripts/icons.py [--check]   (--check: write nothing, exit 1 naming each file that differs)
"""
import os
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
TRANSPARENT = "FFFFFF"


def load_art(path):
    """The art's rows as lists of RRGGBB strings (None where transparent)."""
    palette, rows, in_rows = {}, [], False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.startswith("#") or (not in_rows and not line.strip()):
                continue
            if not in_rows:
                if line == "---":
                    in_rows = True
                elif line.startswith("scale "):
                    pass  # the pack tool's enlargement; the icons pick their own
                elif len(line) == 8 and line[1] == " ":
                    palette[line[0]] = line[2:].upper()
                else:
                    sys.exit(f"{path}:{number}: expected a palette line 'c RRGGBB' or '---'")
                continue
            try:
                rows.append([None if palette[c] == TRANSPARENT else palette[c] for c in line])
            except KeyError as e:
                sys.exit(f"{path}:{number}: {e} is not in the palette")
    if not rows or any(len(r) != len(rows[0]) for r in rows):
        sys.exit(f"{path}: the rows must all have the same length")
    return rows


def png(rows, side):
    height, width = len(rows), len(rows[0])
    factor = max(1, side // max(width, height))
    left, top = (side - width * factor) // 2, (side - height * factor) // 2
    raw = bytearray()
    for y in range(side):
        raw.append(0)  # filter: none
        for x in range(side):
            ax, ay = (x - left) // factor, (y - top) // factor
            inside = 0 <= x - left < width * factor and 0 <= y - top < height * factor
            colour = rows[ay][ax] if inside else None
            raw += bytes.fromhex(colour) + b"\xff" if colour else b"\0\0\0\0"

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def svg(rows):
    height, width = len(rows), len(rows[0])
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width * 16}" height="{height * 16}" '
           f'viewBox="0 0 {width} {height}" shape-rendering="crispEdges">',
           "<title>Quorvan</title>"]
    # One rectangle per run of equal pixels in a row.
    for y, row in enumerate(rows):
        x = 0
        while x < width:
            end = x
            while end < width and row[end] == row[x]:
                end += 1
            if row[x]:
                out.append(f'<rect x="{x}" y="{y}" width="{end - x}" height="1" fill="#{row[x].lower()}"/>')
            x = end
    out.append("</svg>")
    return ("\n".join(out) + "\n").encode()


def main():
    check = sys.argv[1:] == ["--check"]
    if sys.argv[1:] not in ([], ["--check"]):
        sys.exit("usage: scripts/icons.py [--check]")
    icons = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons")
    rows = load_art(os.path.join(icons, "quorvan-ship.art"))
    files = {os.path.join(icons, "hicolor", f"{s}x{s}", "quorvan.png"): png(rows, s) for s in SIZES}
    files[os.path.join(icons, "quorvan.svg")] = svg(rows)
    stale = []
    for path, data in files.items():
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            continue
        if check:
            stale.append(os.path.relpath(path, os.path.join(icons, "..", "..")))
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)
        print(f"icons: wrote {os.path.relpath(path)}")
    if stale:
        sys.exit("icons: not as resources/icons/quorvan-ship.art draws them (run scripts/icons.py): " + ", ".join(stale))


if __name__ == "__main__":
    main()
