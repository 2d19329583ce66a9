#!/usr/bin/env python3
"""Writes the seed corpus of the image file fuzz target (tests/fuzz/image_file).

Each seed is one selector byte (even: the file is named .oxa, odd: .bmp; the bits above pick the
surface layout) followed by a file image: small valid BMP and oxa pictures of each kind the
readers take, and a few damaged ones. The PNG, GIF and JPEG seeds beside them are kept as they
are, in the same form (a selector byte, then the file)."""
import os
import struct
import sys


def bmp(width, height, bpp, pixels, palette=(), compression=0, offset=None):
    table = b"".join(struct.pack("<I", c) for c in palette)
    off = 54 + len(table) if offset is None else offset
    header = struct.pack("<2sIHHI", b"BM", 54 + len(table) + len(pixels), 0, 0, off)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, compression, len(pixels), 3780, 3780,
                       len(palette), 0)
    return header + info + table + pixels


def oxa(width, height, compressed, raw, stored, data):
    return b"oxa\0" + struct.pack("<iiIII", width, height, compressed, raw, stored) + data


def main(folder):
    os.makedirs(folder, exist_ok=True)
    seeds = {
        "bmp24": (1, bmp(2, 2, 24, bytes([0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 1, 2, 3, 0, 0]))),
        "bmp24_top_down": (3, bmp(2, -2, 24, bytes(16))),
        "bmp16": (5, bmp(3, 1, 16, bytes([0x1F, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0]))),
        "bmp8": (7, bmp(2, 1, 8, bytes([1, 0, 0, 0]), palette=(0x000000, 0x112233))),
        "bmp_rle8": (9, bmp(4, 2, 8, bytes([2, 1, 0, 3, 1, 0, 1, 0, 0, 0, 0, 2, 1, 0, 3, 1, 0, 1]),
                            palette=(0, 0xFFFFFF), compression=1)),
        "bmp32": (11, bmp(1, 1, 32, bytes([1, 2, 3, 4]))),
        "bmp_rows_missing": (13, bmp(4, 40, 24, bytes(12))),
        "bmp_bad_offset": (15, bmp(2, 2, 24, bytes(16), offset=0x7FFFFFF0)),
        "oxa_plain": (0, oxa(2, 1, 0, 8, 8, bytes([1, 2, 3, 255, 4, 5, 6, 128]))),
        # Flags 0: one back-reference of 16 zero bytes from the cleared ring.
        "oxa_lzss": (2, oxa(2, 2, 1, 16, 3, bytes([0x00, 0x00, 0x0D]))),
        "oxa_lzss_into_argb": (6, oxa(2, 2, 1, 16, 3, bytes([0x00, 0x00, 0x0D]))),
        "oxa_truncated": (4, oxa(4, 4, 1, 64, 40, bytes(8))),
        "oxa_raw_mismatch": (8, oxa(2, 2, 0, 8, 8, bytes(8))),
        "oxa_huge": (10, oxa(0x7FFFFFFF, 2, 0, 8, 8, bytes(8))),
    }
    for name, (selector, image) in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bytes([selector]) + image)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "fuzz", "image_file"))
