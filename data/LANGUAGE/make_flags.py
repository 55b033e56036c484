#!/usr/bin/env python3
"""Generate the flag pictures shown next to each language in the options window.

Writes Italiano.bmp, Deutsch.bmp, English.bmp and DefaultFlag.bmp next to this
script: 48x48 pixels, 24-bit, uncompressed Windows BMP (BITMAPINFOHEADER).
Standard library only.  Run:  python3 make_flags.py
"""

import math
import os
import struct

SIZE = 48

WHITE = (255, 255, 255)


def write_bmp(path, pixel):
    """Write a SIZE x SIZE 24-bit BMP; pixel(x, y) gives (r, g, b) with y = 0 at the top."""
    row_bytes = SIZE * 3
    padding = (4 - row_bytes % 4) % 4
    image_size = (row_bytes + padding) * SIZE
    file_header = struct.pack("<2sIHHI", b"BM", 54 + image_size, 0, 0, 54)
    info_header = struct.pack(
        "<IiiHHIIiiII",
        40,          # header size
        SIZE,        # width
        SIZE,        # height (positive: rows stored bottom-up)
        1,           # planes
        24,          # bits per pixel
        0,           # BI_RGB, no compression
        image_size,
        2835,        # 72 dpi
        2835,
        0,
        0,
    )
    rows = []
    for y in range(SIZE - 1, -1, -1):   # bottom row first
        row = bytearray()
        for x in range(SIZE):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * padding
        rows.append(bytes(row))
    with open(path, "wb") as f:
        f.write(file_header + info_header + b"".join(rows))


def italiano(x, y):
    if x < 16:
        return (0, 146, 70)
    if x < 32:
        return WHITE
    return (206, 43, 55)


def deutsch(x, y):
    if y < 16:
        return (0, 0, 0)
    if y < 32:
        return (221, 0, 0)
    return (255, 206, 0)


def english(x, y):
    """Union-Jack-like design on a square field."""
    blue = (1, 33, 105)
    red = (200, 16, 46)
    cx = x + 0.5 - SIZE / 2
    cy = y + 0.5 - SIZE / 2
    # straight cross: red centre on a white border
    if abs(cx) < 4 or abs(cy) < 4:
        return red
    if abs(cx) < 7 or abs(cy) < 7:
        return WHITE
    # diagonals: distance from the two diagonals of the square
    d1 = abs(cx - cy) / math.sqrt(2)
    d2 = abs(cx + cy) / math.sqrt(2)
    if d1 < 1.5 or d2 < 1.5:
        return red
    if d1 < 4.5 or d2 < 4.5:
        return WHITE
    return blue


def default_flag(x, y):
    """Neutral grey flag with a white globe."""
    grey = (128, 128, 128)
    light = (176, 176, 176)
    cx = x + 0.5 - SIZE / 2
    cy = y + 0.5 - SIZE / 2
    r = math.hypot(cx, cy)
    radius = 17.0
    if abs(r - radius) < 1.2:
        return WHITE                          # outline
    if r < radius:
        if abs(cy) < 0.9 or abs(cx) < 0.9:
            return WHITE                      # equator and central meridian
        if abs(abs(cy) - 9.0) < 0.7:
            return WHITE                      # two parallels
        ellipse = (cx / 8.5) ** 2 + (cy / radius) ** 2
        if abs(ellipse - 1.0) < 0.12:
            return WHITE                      # side meridians
        return light
    return grey


FLAGS = {
    "Italiano.bmp": italiano,
    "Deutsch.bmp": deutsch,
    "English.bmp": english,
    "DefaultFlag.bmp": default_flag,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, pixel in FLAGS.items():
        path = os.path.join(here, name)
        write_bmp(path, pixel)
        print("written", path)


if __name__ == "__main__":
    main()
