#!/usr/bin/env python3
"""Writes the seed corpus of the morph scan-conversion fuzz target.

Layout of one input (see tests/engine/draw/morph/morph_scan_fuzz.cpp):
kind, source layout, destination layout, mode, count, ratio, [clip as 4 x int16 when
mode bit 0], then x, y, u, v per vertex as int16 (int32 when mode bit 1), the destination
coordinates shifted left by (mode >> 4) & 15.
"""
import math
import os
import random
import struct
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "tests", "engine", "draw", "morph", "morph_fuzz_corpus")


def seed(kind, src, dst, vertices, clip=None, flag=False, wide=False, shift=0, ratio=128):
    mode = (1 if clip else 0) | (2 if wide else 0) | (4 if flag else 0) | (shift << 4)
    data = bytes([kind, src, dst, mode, len(vertices), ratio])
    if clip:
        data += struct.pack("<4h", *clip)
    fmt = "<4i" if wide else "<4h"
    for v in vertices:
        data += struct.pack(fmt, *v)
    return data


def turned(cx, cy, w, h, angle, su=0, sv=0):
    """A w x h rectangle turned by angle (radians) about (cx, cy), rounded like the builders."""
    c, s = math.cos(angle), math.sin(angle)
    corners = [(-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)]
    tex = [(su, sv), (su + 9, sv), (su + 9, sv + 7), (su, sv + 7)]
    return [(round(cx + x * c - y * s), round(cy + x * s + y * c), u, v) for (x, y), (u, v) in zip(corners, tex)]


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "identity": seed(0, 4, 4, [(2, 2, 0, 0), (11, 2, 9, 0), (11, 9, 9, 7), (2, 9, 0, 7)]),
        "turned_30_alpha": seed(2, 8, 4, turned(11, 8, 14, 10, math.radians(30))),
        "turned_45_blend_clip": seed(3, 8, 8, turned(11, 8, 12, 12, math.radians(45)), clip=(-3, 4, 15, 40)),
        "tiny_turned": seed(1, 0, 0, [(8, 8, 0, 0), (9, 9, 0, 0), (8, 9, 0, 0), (7, 9, 0, 0)]),
        "climbing_chain": seed(0, 2, 2, [(0, 0, 0, 0), (5, 8, 1, 1), (6, 3, 2, 2), (9, 9, 3, 3), (2, 9, 0, 3)]),
        "two_vertices": seed(0, 0, 0, [(0, 0, 0, 0), (7, 7, 7, 7)]),
        "one_row": seed(0, 0, 0, [(0, 3, 0, 0), (5, 3, 3, 0), (9, 3, 3, 3)]),
        "texel_outside": seed(0, 0, 0, [(0, 0, -1, 0), (9, 0, 12, 0), (9, 9, 12, 10), (0, 9, 0, 13)]),
        "beyond_fixed_point": seed(0, 4, 4, [(0, 0, 0, 0), (100, 0, 9, 0), (100, 100, 9, 9), (0, 100, 0, 9)], shift=7),
        "wide_extremes": seed(3, 9, 9, [(-2**31, 0, 0, 0), (2**31 - 1, 0, 12, 0), (2**31 - 1, 2**31 - 1, 12, 10),
                                        (0, 2**31 - 1, 0, 10)], wide=True),
        "flag_mirrored": seed(2, 6, 0, [(20, 1, 0, 0), (1, 1, 12, 0), (1, 15, 12, 10), (20, 15, 0, 10)], flag=True),
        "inverted_clip": seed(1, 9, 9, [(0, 0, 0, 0), (22, 0, 12, 0), (22, 16, 12, 10), (0, 16, 0, 10)],
                              clip=(15, 12, 3, 2)),
        "palette": seed(0, 10, 10, [(0, 0, 0, 0), (5, 0, 5, 0), (5, 5, 5, 5), (0, 5, 0, 5)]),
    }
    rng = random.Random(7)
    for i in range(12):
        n = rng.randint(3, 11)
        verts = [(rng.randint(-6, 28), rng.randint(-6, 22), rng.randint(0, 12), rng.randint(0, 10)) for _ in range(n)]
        clip = (rng.randint(-5, 10), rng.randint(-5, 10), rng.randint(5, 30), rng.randint(5, 25)) if i % 2 else None
        seeds["random_%02d" % i] = seed(rng.randint(0, 3), rng.randint(0, 10), rng.randint(0, 10), verts, clip=clip,
                                        flag=bool(i % 3 == 0), ratio=rng.randint(0, 255))
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
