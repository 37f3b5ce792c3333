#!/usr/bin/env python3
"""Draws the application icon: a note sheet on a blue tile with an orange arrow carrying it on.

Writes Sources/KaskelNotesExporter/Resources/AppIcon.png (512 x 512, RGBA) with the standard
library only, each pixel the average of 4 x 4 samples of the shapes below.

    python3 scripts/make-app-icon.py
"""
import math
import pathlib
import struct
import zlib

SIZE = 512
SAMPLES = 4
OUT = pathlib.Path(__file__).resolve().parent.parent / "Sources/KaskelNotesExporter/Resources/AppIcon.png"


def rounded_box(x, y, left, top, right, bottom, radius):
    """Signed distance to a rounded rectangle: negative inside."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    dx, dy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(dx, 0), max(dy, 0))
    return outside + min(max(dx, dy), 0) - radius


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


TILE_TOP = (64, 140, 235)
TILE_BOTTOM = (28, 78, 170)
SHEET = (255, 253, 246)
FOLD = (222, 216, 196)
LINE = (176, 186, 204)
ARROW = (255, 149, 38)
WHITE = (255, 255, 255)


def sample(x, y):
    """The colour and coverage of the icon at one point, painted back to front."""
    colour, alpha = (0, 0, 0), 0.0

    # Every shape is opaque, so each one painted covers what lies under it.
    def paint(c):
        nonlocal colour, alpha
        colour, alpha = c, 1.0

    if rounded_box(x, y, 24, 24, 488, 488, 104) < 0:
        paint(mix(TILE_TOP, TILE_BOTTOM, (y - 24) / 464))
    else:
        return colour, 0.0

    # The note: a sheet with its top-right corner folded down.
    fold = 70
    if rounded_box(x, y, 108, 92, 352, 400, 18) < 0 and (x - (352 - fold)) + (92 + fold - y) < fold:
        paint(SHEET)
        for top in (168, 216, 264, 312):
            width = 196 if top != 312 else 120
            if rounded_box(x, y, 140, top, 140 + width, top + 14, 7) < 0:
                paint(LINE)
    if (352 - fold) <= x and y <= 92 + fold and (x - (352 - fold)) + (92 + fold - y) <= fold:
        if x <= 352 and y >= 92:
            paint(FOLD)

    # The arrow badge that carries the note on.
    if math.hypot(x - 360, y - 372) < 96:
        paint(ARROW)
        shaft = rounded_box(x, y, 306, 358, 384, 386, 14) < 0
        head = x >= 360 and x <= 414 and abs(y - 372) <= (414 - x) * 0.95
        if shaft or head:
            paint(WHITE)
    return colour, alpha


def render():
    rows = []
    step = 1 / SAMPLES
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    (cr, cg, cb), ca = sample(px + (sx + 0.5) * step, py + (sy + 0.5) * step)
                    r, g, b, a = r + cr * ca, g + cg * ca, b + cb * ca, a + ca
            n = SAMPLES * SAMPLES
            if a:
                row += bytes([round(r / a), round(g / a), round(b / a), round(255 * a / n)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_bytes(png(render()))
    print(OUT)
