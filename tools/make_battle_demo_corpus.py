#!/usr/bin/env python3
"""Writes the seed corpora of the battle animation fuzz targets under tests/fuzz/: definition
files, quote files and background files, each small and made here from scratch.

Sources are written here in UTF-8; the files come out as CP932 text with CR LF line ends, as the
readers expect. In the definition seeds "!1" is the fuzzer's fixture symbol file, "!2" its quote
file and "!0" the input itself; in the background seeds "SYMBOLS" stands for the fixture symbols.
Run from the repository root: python3 tools/make_battle_demo_corpus.py
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz")


def write(folder, name, lines):
    path = os.path.join(ROOT, folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp932"))


def vel(value):
    return "<vel>" + "".join('<%d value="%s"/>' % (k, value) for k in range(1, 11)) + "</vel>"


def copy(name, x, left=-640, right=640, move=640):
    return '<symbol name="%s" x="%d" left="%d" right="%d" move="%d"/>' % (name, x, left, right, move)


def definitions():
    write("demo_def", "full.xml", [
        '<?xml version="1.0" encoding="Shift_JIS"?>',
        "<demodef>",
        '  <symboldef src="!1"/>',
        '  <attack><symbol name="SLASH" ratio="30"/><symbol name="STAND" ratio="100"/></attack>',
        '  <hit><symbol name="HIT" ratio="100"/></hit>',
        '  <defence><symbol name="DEF_HIT" ratio="50"/><symbol name="構え" ratio="100"/></defence>',
        '  <avoid><symbol name="INTRO" ratio="-5"/></avoid>',
        '  <msgdef src="!2"/>',
        "  <!-- 台詞の条件 -->",
        '  <msg_cond name="G"><cond type="HP" cond="50" rand="80" msg="CALM"/>'
        '<cond type="CHARA" cond="FUZZ_CHARA" msg="HURT"/><cond type="RANDOM" cond="40" msg="NONE"/></msg_cond>',
        '  <msg_cond name="G"><cond type="RANDOM" cond="100" msg="CALM"/></msg_cond>',
        '  <include src="!0"/>',
        "</demodef>",
    ])
    write("demo_def", "no_ratio.xml", ['<?xml version="1.0"?>', '<demodef><attack><symbol name="X"/></attack></demodef>'])
    write("demo_def", "bad_cond.xml", [
        '<?xml version="1.0"?>',
        '<demodef><msg_cond name="H"><cond type="HP" cond="KEY" msg="A"/></msg_cond>'
        '<include src="!0"/><include src="!5"/></demodef>',
    ])


def quotes():
    write("demo_quote", "lists.xml", [
        '<?xml version="1.0"?>',
        "<demo_msg>",
        '<msglist name="OPEN" size="3" cond="1">',
        '<msg side="LEFT" chara="FUZZ_FACE" face="A" mask="true">ここは通さない！\\n覚悟しろ</msg>',
        '<msg side="RIGHT" chara="NOBODY" face="Q">two</msg>',
        "</msglist>",
        '<msglist name="SMALL" size="1"><msg side="LEFT" chara="FUZZ_FACE" face="A">a</msg>'
        '<msg side="LEFT" chara="FUZZ_FACE" face="A">b</msg></msglist>',
        '<msglist name="OPEN" size="0"></msglist>',
        "</demo_msg>",
    ])
    write("demo_quote", "too_big.xml", [
        '<?xml version="1.0"?>',
        '<demo_msg><msglist name="BIG" size="257"><msg side="LEFT" chara="X" face="Y">z</msg></msglist></demo_msg>',
    ])


def backgrounds():
    write("demo_back", "strips.xml", [
        '<?xml version="1.0"?>',
        '<demo_back forward="1" back="2">',
        '<symboldef src="SYMBOLS"/>',
        '<line type="BACK" no="0" y="0">' + copy("SKY", 0) + copy("SKY", 640) + vel("0.5") + "</line>",
        '<line type="BACK" no="1" y="200">' + copy("CLOUD", -32768, -32768, 32767, 32767) +
        copy("HILL", 32767, -1, 1, 0) + vel("-3.75e2") + "</line>",
        '<line type="FORWARD" no="0" y="400">' + copy("NONE", 0, -1, 1, 2) + copy("HILL", 0, -1, 1, 2) + vel("1.25") +
        "</line>",
        '<line type="BACK" no="5" y="0">' + copy("SKY", 0, 0, 0, 0) + copy("SKY", 0, 0, 0, 0) + vel("2") + "</line>",
        '<line type="BACK" no="0" y="0">' + copy("SKY", 0) + copy("SKY", 640) + vel("1e39") + "</line>",
        "</demo_back>",
    ])
    write("demo_back", "empty.xml", ['<demo_back forward="0" back="0"><symboldef src="SYMBOLS"/></demo_back>'])


if __name__ == "__main__":
    definitions()
    quotes()
    backgrounds()
