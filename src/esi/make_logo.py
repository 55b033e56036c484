#!/usr/bin/env python3
"""Prints the maker's 16 x 14 logo as the hexadecimal digits of a BMP file.

The ESI file carries the logo in its ImageData16x14 elements as exactly 345
bytes (690 hex digits): an 8-bit BMP with a 16-colour palette. Edit the picture
below, run this script and paste its output into Maker_ESI.h (Maker_Logo_Hex).
"""
import struct

PICTURE = [  # top row first; one character per pixel
    "................",
    "..BBBBBBBBBBBB..",
    ".BBBBBBBBBBBBBB.",
    ".BWWBBBBBBBBWWB.",
    ".BWWBBBBBBBBWWB.",
    ".BBWWBBBBBBWWBB.",
    ".BBWWBBBBBBWWBB.",
    ".BBBWWBBBBWWBBB.",
    ".BBBWWBBBBWWBBB.",
    ".BBBBWWBBWWBBBB.",
    ".BBBBBWWWWBBBBB.",
    ".BBBBBBWWBBBBBB.",
    "..BBBBBBBBBBBB..",
    "....OOOOOOOO....",
]
COLOURS = {  # pixel character -> (palette index, (red, green, blue))
    ".": (0, (255, 255, 255)),
    "W": (1, (255, 255, 255)),
    "B": (2, (0x1F, 0x4E, 0x9A)),
    "O": (3, (0xF0, 0x8C, 0x1E)),
}
WIDTH, HEIGHT, PALETTE_SIZE = 16, 14, 16
FILE_SIZE = 345
INFO_SIZE = 40


def bmp() -> bytes:
    assert len(PICTURE) == HEIGHT and all(len(row) == WIDTH for row in PICTURE)
    palette = [(0, 0, 0)] * PALETTE_SIZE
    for index, rgb in COLOURS.values():
        palette[index] = rgb
    pixels = b"".join(bytes(COLOURS[c][0] for c in row) for row in reversed(PICTURE))  # bottom-up
    offset = FILE_SIZE - len(pixels)  # the palette is followed by 3 unused bytes
    info = struct.pack("<IiiHHIIiiII", INFO_SIZE, WIDTH, HEIGHT, 1, 8, 0, len(pixels), 2835, 2835,
                       PALETTE_SIZE, PALETTE_SIZE)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    head = b"BM" + struct.pack("<IHHI", FILE_SIZE, 0, 0, offset)
    gap = offset - len(head) - len(info) - len(table)
    assert gap >= 0
    data = head + info + table + bytes(gap) + pixels
    assert len(data) == FILE_SIZE
    return data


if __name__ == "__main__":
    print(bmp().hex().upper())
