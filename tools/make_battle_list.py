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
    """Chapter 1: the watch meets a raiding party on the moor road. The leads stand on the road
    at the west end; two raiders and an old automaton hold the east; in the enemy phase of turn 2
    the raiders' chief arrives. Victory: every enemy down once the chief has come. Defeat: a
    lead down, or turn 8 over."""
    lines = ['<?xml version="1.0" encoding="Shift_JIS"?>', "<slg>",
             "<!-- Chapter 1: the moor road -->",
             '<map src="map/01_moor_road.map"/>',
             '<victory src="data1/gui/slg_result.xml"/>']
    lines += train("RAIDER", 2, 120)
    lines += train("AUTOMATON", 3, 200)
    lines += train("RAIDER_CHIEF", 4, 300)
    # DOVAN's start on a first play (record 3): a new recruit's level with a MEDI in his first item
    # slot. A lead deployed from a training record takes it as his roster record, so he carries the
    # MEDI into the battle before any intermission has equipped him.
    lines += train("DOVAN", 1, 500)[:-1] + ['  <item id="MEDI" attr="0"/>', "</train>"]
    # No course sections: a battle list reads its HARD section whenever the flag VICTORY is not 0,
    # which holds on every first play of this map (no map won yet), and its NORMAL section on a
    # handed-over cycle (the hand-over sets VICTORY to 0). A stronger chief record there would
    # either change every first play or never be used; the handed-over cycle's foes are raised
    # by its fairy stage instead.
    # OPENED keeps a resumed map (which runs the start event again) from placing the units twice.
    lines += ["<flag>", '  <id name="CHIEF_ARRIVED" init="0"/>', '  <id name="OPENED" init="0"/>', "</flag>"]
    lines += ["<id>"] + ['  <map slg="%s"/>' % n for n in
                         ("DOVAN", "MIRETH", "RAIDER_A", "RAIDER_B", "AUTOMATON", "CHIEF")] + ["</id>"]
    lines += ["<def>", '  <fun name="OPENING"/>', '  <fun name="CHIEF_ARRIVES"/>', '  <fun name="DOVAN_RECRUIT"/>',
              '  <fun name="DOVAN_CARRIED"/>', "</def>"]
    lines += ['<vic init="0">',
              '  <check><flag name="CHIEF_ARRIVED" value="1"/><death type="ALL" phase="ENEMY"/></check>',
              "</vic>",
              "<lose>",
              '  <check><or><not><chara id="DOVAN" type="EXIST" value="0"/></not>'
              '<not><chara id="MIRETH" type="EXIST" value="0"/></not><phase cond="GT" turn="9"/></or></check>',
              "</lose>",
              '<expert init="0">',
              # The expert check runs at every victory check: it holds the victory's own terms,
              # so that the win within turn 4 ("LT" holds up to its turn) with nobody down meets
              # it, not the first phase.
              '  <check><phase cond="LT" turn="4"/><death type="ALL_ALIVE" phase="PLAYER"/>'
              '<flag name="CHIEF_ARRIVED" value="1"/><death type="ALL" phase="ENEMY"/></check>',
              "</expert>"]
    # Cells: index = row * 12 + column; the road runs along rows 4 and 5.
    lines += fun("SLG_START_EVENT", [
        '<bgm ctrl="PLAY" id="MOOR_ROAD"/>',
        '<cond_call name="OPENING"><flag name="OPENED" value="0"/><flag type="SET" name="OPENED" value="1"/></cond_call>',
    ])
    # DOVAN comes from his start record on a first play only. A handed-over cycle (flag HANDOVER
    # 1 or 2) has trained and equipped him in its first intermission: he comes as his roster
    # stands, which the record would overwrite.
    handed_over = ('<or><flag type="COND_GLOBAL" name="HANDOVER" value="1"/>'
                   '<flag type="COND_GLOBAL" name="HANDOVER" value="2"/></or>')
    # A fresh map opens from black and fades in once its units stand: the map builds its
    # panels while the screen is dark.
    lines += fun("OPENING", [
        '<fade ctrl="FADE_IN" frame="1" color="BLACK"/>',
        '<cond_call name="DOVAN_RECRUIT"><not>%s</not></cond_call>' % handed_over,
        '<cond_call name="DOVAN_CARRIED">%s</cond_call>' % handed_over,
        '<addmap slg="DOVAN" index="49" way="RIGHT" effect="NO"/>',
        '<setweapon slg="DOVAN"/>',
        '<addchara slg="MIRETH" train="-1" chara="PLAYER_MIRETH" phase="PLAYER" action="PLAYER"/>',
        '<addmap slg="MIRETH" index="61" way="RIGHT" effect="NO"/>',
        '<setweapon slg="MIRETH"/>',
        '<addchara slg="RAIDER_A" train="0" chara="RAIDER" phase="ENEMY" action="NORMAL"/>',
        '<addmap slg="RAIDER_A" index="57" way="LEFT" effect="NO"/>',
        '<setweapon slg="RAIDER_A"/>',
        '<addchara slg="RAIDER_B" train="0" chara="RAIDER" phase="ENEMY" action="NORMAL"/>',
        '<addmap slg="RAIDER_B" index="69" way="LEFT" effect="NO"/>',
        '<setweapon slg="RAIDER_B"/>',
        '<addchara slg="AUTOMATON" train="1" chara="AUTOMATON" phase="ENEMY" action="WAIT" wait="2"/>',
        '<addmap slg="AUTOMATON" index="94" way="LEFT" effect="NO"/>',
        '<setweapon slg="AUTOMATON"/>',
        '<fade ctrl="FADE_OUT" frame="20" color="BLACK"/>',
        '<wait kind="FADE"/>',
        # A beacon over the old automaton (the map's common clip), played through.
        '<effect><load no="1" symbol="BEACON" effect="COMMON"/><addevent no="1" target="MAP" index="94"/>'
        '<wait no="1"/><del no="1"/></effect>',
        # The leads speak in the map's message windows, shown for their words only.
        '<state visible="true"/>',
        '<msg side="LEFT" slg="DOVAN" face="NORMAL">街道の表に人影がある。\\n構えろ。</msg>',
        '<wait kind="INPUT"/>',
        '<msg side="RIGHT" slg="MIRETH" face="NORMAL">後ろの影……古い機械兵ソルムだ。</msg>',
        '<wait kind="INPUT"/>',
        '<state visible="false"/>',
        # Both leads must go; they may change places over the road's west end before the first phase.
        '<sally max="2" index="49"><chara slg="DOVAN"/><chara slg="MIRETH"/><map>48,49,50,60,61,62</map></sally>',
    ])
    lines += fun("DOVAN_RECRUIT", ['<addchara slg="DOVAN" train="3" chara="PLAYER_DOVAN" phase="PLAYER" action="PLAYER"/>'])
    lines += fun("DOVAN_CARRIED", ['<addchara slg="DOVAN" train="-1" chara="PLAYER_DOVAN" phase="PLAYER" action="PLAYER"/>'])
    lines += fun("PHASE_START_EVENT", [
        '<cond_call name="CHIEF_ARRIVES"><phase turn="2" phase="ENEMY"/><flag name="CHIEF_ARRIVED" value="0"/>'
        '<flag type="SET" name="CHIEF_ARRIVED" value="1"/></cond_call>',
    ])
    lines += fun("CHIEF_ARRIVES", [
        '<addchara slg="CHIEF" train="2" chara="RAIDER_CHIEF" phase="ENEMY" action="NORMAL"/>',
        '<addmap slg="CHIEF" index="59" way="LEFT" effect="NORMAL"/>',
        '<setweapon slg="CHIEF"/>',
        '<state visible="true"/>',
        '<msg side="RIGHT" slg="CHIEF" face="NORMAL">見張りどもめ、道は渡さん！</msg>',
        '<wait kind="INPUT"/>',
        '<state visible="false"/>',
        # His coming changes none of the conditions (each list has one, already active; its own
        # check waits for the flag set above): an index under -2 keeps its condition, so nothing
        # is announced as changed.
        '<vic vic="-3" lose="-3" expert="-3" apper="1"/>',
    ])
    lines.append("</slg>")
    write("map/01_moor_road.xml", lines)


def main():
    moor_road()


if __name__ == "__main__":
    main()
