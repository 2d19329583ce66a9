#!/usr/bin/env python3
"""Writes the seed corpus of the list files fuzz target under tests/fuzz/list_files/.

The first byte of a seed picks the reader by its low three bits (0 the numbered sound-effect
list, 1 the music list, 2 the picture list, 3 music names, 4 sound-effect names, 5 a line
table) and the entries' folder and load limit by the rest; the rest is a list file in CP932.
Run from the repository root: python3 tools/make_list_fuzz_corpus.py
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "list_files")


def text(s):
    return s.encode("cp932")


def main():
    os.makedirs(ROOT, exist_ok=True)
    seeds = {
        "se_list_numbered": b"\x00" + text(
            "// sound effects\r\nse/click.wav, 1\r\n\r\n  se/step.wav ,2\r\nse/足音.wav,\t30\r\n"
            "se/door.wav,-4 // closing\r\nse/bell.wav, 2\r\n"),
        "se_list_number_missing": b"\x18" + text("se/one.wav,1\nse/two.wav\nse/three.wav,3\n"),
        "se_list_long_line": b"\x30" + text("se/" + "x" * 300 + ".wav,7\nse/after.wav,8"),
        "se_list_double_byte_before_comma": b"\x08" + b"se/\x83\x2c.wav,5\r\nse/\x82/x.wav,6\n",
        "bgm_list": b"\x01" + text("bgm/title.ogg\r\nbgm/field.mid\n// skipped\n,bgm/leading_comma.wav\nbgm/戦闘.wav"),
        "bgm_list_limit_two": b"\x19" + text("a.wav\nb.wav\nc.wav\nd.wav\ne.wav\n"),
        "picture_list": b"\x02" + text("pic/face01.bmp,unused\r\npic/背景.png\r\n\r\n/pic/abs.png\r\n"),
        "bgm_names": b"\x03" + text("TITLE\r\nFIELD\r\nBATTLE\r\nTITLE\r\n\r\n戦闘\r\nLAST"),
        "se_names": b"\x04" + text("CLICK\nSTEP\n\nSTEP\r\nDOOR\r\r\n"),
        "line_table": b"\x05" + text("back/forest.bmp\r\nback/town.bmp\n\nback/夜.bmp\r\n"),
        "line_table_no_end": b"\x05" + b"one\rtwo\r\n\x00three",
    }
    for name, data in seeds.items():
        with open(os.path.join(ROOT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
