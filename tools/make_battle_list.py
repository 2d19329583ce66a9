#!/usr/bin/env python3
"""Writes the sample game's battle lists into demo/: for each map the units, training blocks,
variables, the victory, defeat and expert conditions, battle events and script functions.

Sources are written here in UTF-8; the files come out as CP932 text with CR LF line ends, as
the battle-list reader expects. Running the script again recreates the same bytes.
Usage: tools/make_battle_list.py [demo folder]
"""
import os
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "demo")


def write(path, lines):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp932"))


def train(name, level, exp):
    return ['<train name="%s">' % name, '  <lv value="%d"/>' % level, '  <exp value="%d"/>' % exp, "</train>"]


def fun(name, body):
    return ['<fun name="%s">' % name] + ["  " + line for line in body] + ["</fun>"]


def moor_road():
    """Chapter 1: the watch meets a raiding party on the moor road. A first cut: the units and
    events of the whole chapter come with its map data."""
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', "<slg>",
             "<!-- Chapter 1: the moor road -->",
             '<map src="map/01_moor_road.map"/>',
             '<victory src="data1/gui/slg_result.xml"/>']
    lines += train("RAIDER_SCOUT", 2, 120)
    lines += ['<cond expert="HARD">'] + train("RAIDER_VETERAN", 4, 80) + ["</cond>"]
    lines += ["<flag>", '  <id name="TALKED" init="0"/>', '  <id name="SCOUTS_DOWN"/>', "</flag>"]
    lines += ["<id>"] + ['  <map slg="%s"/>' % n for n in ("DOVAN", "MIRETH", "SCOUT_A", "SCOUT_B")] + ["</id>"]
    lines += ["<def>", '  <fun name="WARN"/>', "</def>"]
    lines += ['<vic init="0">', '  <check><death type="ALL" phase="ENEMY"/></check>', "</vic>",
              "<lose>", '  <check><death type="ALL" phase="PLAYER"/></check>', "</lose>",
              '<expert init="0">',
              '  <check><phase cond="LT" turn="5"/><death type="ALL_ALIVE" phase="PLAYER"/></check>',
              "</expert>"]
    lines += fun("SLG_START_EVENT", [
        '<bgm ctrl="PLAY" id="TITLE"/>',
        '<addchara slg="SCOUT_A" train="0" chara="RAIDER_SCOUT" phase="ENEMY" action="NORMAL"/>',
        '<addmap slg="SCOUT_A" index="13" way="LEFT" effect="NORMAL"/>',
        '<setweapon slg="SCOUT_A"/>',
        '<msg side="LEFT" chara="FACE_DOVAN" face="DEFAULT">街道の表に足跡がある。\\n気をつけろ。</msg>',
        '<wait kind="INPUT"/>',
        '<cond_call name="WARN"><flag name="TALKED" value="0"/></cond_call>',
    ])
    lines += fun("WARN", [
        '<msg side="RIGHT" chara="FACE_MIRETH" face="DEFAULT">ソの音が聞こえる……\\n罠かもしれない。</msg>',
        '<wait kind="INPUT"/>',
        '<se ctrl="PLAY" id="SE_CLICK"/>',
        '<vic vic="0" lose="0" expert="0" apper="1"/>',
    ])
    lines += fun("PHASE_START_EVENT", [
        '<cond expert="HARD"><chara target="ENEMY" kind="MENTAL" type="RATIO_MAX" value="10"/></cond>',
        '<wait frame="10"/>',
    ])
    lines.append("</slg>")
    write("map/01_moor_road.xml", lines)


def main():
    moor_road()


if __name__ == "__main__":
    main()
