#!/usr/bin/env python3
"""Writes the seed corpora of the file-layer fuzz targets under tests/fuzz/.

Each seed is small and made here from scratch: folder archives of the three formats (plain,
LZSS and scrambled entries), LZSS streams, save-archive streams and key tables.
Run from the repository root: python3 tools/make_files_fuzz_corpus.py
"""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz")

MAGICS = [b"orvapack", b"orvapkEx", b"orvapkDx"]
NAME_SIZES = [32, 32, 256]
ENTRY_SIZES = [40, 44, 268]


def scramble(data):
    return b"OPK1" + bytes((((b << 4) | (b >> 4)) & 0xFF) ^ 0xBB for b in data)


def archive(fmt, items):
    """items: (name, stored bytes, unpacked size)"""
    header = MAGICS[fmt] + struct.pack("<i", len(items))
    offset = 12 + ENTRY_SIZES[fmt] * len(items)
    directory = b""
    body = b""
    for name, stored, unpacked in items:
        entry = name.ljust(NAME_SIZES[fmt], b"\0")
        entry += struct.pack("<II", offset + len(body), unpacked)
        if fmt != 0:
            entry += struct.pack("<I", len(stored))
        directory += entry
        body += stored
    return header + directory + body


# A literal x, then a reference to its own ring position of length 18: 19 x's.
RUN = bytes([0x01, ord("x"), 0xEE, 0xFF])


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    text = b"<panel name=\"title\"/>\r\n"
    write("data_file", "plain_pack", archive(0, [(b"a.txt", text, len(text)), (b"gui\\t.xml", b"x", 1)]))
    write("data_file", "lzss_ex", archive(1, [(b"run.txt", RUN, 19), (b"plain.txt", text, len(text))]))
    write("data_file", "scrambled_dx", archive(2, [(b"sub\\s.txt", scramble(text), len(text) + 4)]))
    write("data_file", "duplicate", archive(1, [(b"d.txt", b"one", 3), (b"D.TXT", b"two", 3)]))
    bad = bytearray(archive(0, [(b"e.txt", text, len(text))]))
    bad[44:48] = struct.pack("<I", 0xFFFFFF00)
    write("data_file", "offset_past_end", bytes(bad))
    write("data_file", "unknown_magic", b"orvapakk" + struct.pack("<i", 1) + b"\0" * 40)

    write("lzss_codec", "run", struct.pack("<H", 19) + RUN)
    write("lzss_codec", "zeros_before_write", struct.pack("<H", 3) + bytes([0, 0, 0]))
    write("lzss_codec", "two_groups", struct.pack("<H", 9) + bytes([0xFF]) + b"12345678" + bytes([0x01]) + b"9")
    write("lzss_codec", "text", b"\x40\x00" + text * 4)

    def s32(v):
        return struct.pack("<i", v)

    write("save_archive", "values", s32(1) + b"\x02\x00" + b"ab\0" + s32(1) + s32(7) + s32(2) + b"\x01\x00\x02\x00"
          + s32(1) + b"x\0" + s32(3) + b"\x01\x00\x01" + s32(2) + b"\xaa\xbb" + s32(2) + b"\x05\x06" + b"\x00" + s32(0))
    write("save_archive", "key_values", s32(2) + b"a\0\0k\0v\0")
    write("save_archive", "huge_count", s32(0x7FFFFFFF) + b"a\0")
    write("save_archive", "options_v5", s32(5) + b"\x01" + s32(32) + s32(80) + s32(80) + b"\x01\x00" + s32(0)
          + b"\x00\x01" + s32(0) + b"\x00" * 5 + s32(-1) + b"\x00")

    header = b"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
    write("config_store", "entries", header + b"<config>\r\n<confinfo id=\"A\" src=\"data1/a.xml\"/>\r\n"
          b"<!-- note --><confinfo id=\"B\" <!-- x --> src=\" b \"/>\r\n</config>\r\n")
    write("config_store", "duplicate", header + b"<config><confinfo id=\"A\" src=\"1\"/><confinfo id=\"A\" src=\"2\"/></config>")
    write("config_store", "src_first", header + b"<config><confinfo src=\"1\" id=\"A\"/></config>")
    write("config_store", "open_comment", header + b"<config><!-- open")


if __name__ == "__main__":
    main()
