#!/usr/bin/env python3
"""Writes the sample game's start-up data into demo/: the key table, the music and sound
lists, the overlay's symbols and pictures, and the databases the boot scene reads.

Everything is generated here (pictures drawn from shapes and gradients, sounds from tones), so
running the script again recreates the same bytes. Text files are CP932 with CR LF line ends.
Usage: tools/make_demo.py [demo folder]
"""
import math
import re
import os
import struct
import sys
import wave

from demo_common import *  # noqa: F401,F403 (the shared helpers and key table)

# Sections kept in files of their own (tools/demo_*.py): each adds its keys to KEYS when imported
# and writes its files from write(), called at the end of main().
SECTIONS = []

import demo_glyphs  # noqa: E402
import demo_map_commands  # noqa: E402
import demo_map_panels  # noqa: E402
import demo_map_spirits  # noqa: E402
SECTIONS += [demo_map_commands, demo_map_panels, demo_map_spirits]
import demo_intermission_upgrades  # noqa: E402
SECTIONS += [demo_intermission_upgrades]
import demo_battle_backs  # noqa: E402
import demo_digits  # noqa: E402
SECTIONS += [demo_battle_backs]
import demo_story  # noqa: E402
SECTIONS += [demo_story]
import demo_sound_effects  # noqa: E402
SECTIONS += [demo_sound_effects]
import demo_faces  # noqa: E402
SECTIONS += [demo_faces]
import demo_main_panel  # noqa: E402
SECTIONS += [demo_main_panel]


def loading_picture(x, y):
    """Night moor: a dusk gradient, a dark hill line and a row of lantern dots."""
    sky = mix((24, 20, 56), (120, 70, 60), y / 479)
    hill = 360 + int(18 * math.sin(x / 70.0)) + int(8 * math.sin(x / 23.0))
    if y > hill:
        return mix((20, 28, 20), (8, 10, 8), (y - hill) / 140)
    for i in range(5):
        cx, cy = 420 + i * 40, 420 - i * 6
        if (x - cx) ** 2 + (y - cy) ** 2 <= 16:
            return (255, 200, 90)
    return sky


# The title's button words for the character dictionary; its caution picture names it alike.
CHARA_DICTIONARY_WORDS = "人物辞典"


def dictionary_caution_picture():
    """What the character dictionary shows while it opens (for its fixed while at least): the
    night moor with the dictionary's name and a line saying that it opens."""
    writing = demo_glyphs.Writing()
    writing.add(CHARA_DICTIONARY_WORDS, 32, 320, 170, (255, 236, 180), centre=True, shadow=(20, 16, 12))
    writing.add("登場人物の記録をひらいています……", 20, 320, 236, (240, 230, 210), centre=True, shadow=(20, 16, 12))

    def pixel(x, y):
        return writing.pixel(x, y, loading_picture(x, y))
    return pixel


def cursor(x, y):
    """An arrow head on the key colour (pure green is transparent)."""
    if x <= y and x + y // 2 <= 20 and y < 24:
        edge = x == 0 or x == y or x + y // 2 >= 19 or y == 23
        return (30, 20, 10) if edge else (250, 230, 170)
    return (0, 255, 0)


GROWTH_TYPES = ["NORMAL"]


def main():
    text("data1/config.xml", [XML, "<config>"] +
         ['<confinfo id="%s" src="%s"/>' % kv for kv in KEYS + FRONT_END_KEYS] + ["</config>"])

    # Music (front_end_music); effects: a click and a decide chime.
    # List lines end a name at "/", so list paths use backslashes.
    effects = [("SE_CLICK", "sound\\se\\click.wav"), ("SE_DECIDE", "sound\\se\\decide.wav")] + SOUND_EFFECTS
    text("data1/list/se.txt", ["// effect files and their numbers"] +
         ["%s, %d" % (path, i) for i, (_, path) in enumerate(effects)])
    text("data1/list/se_id.txt", [name for name, _ in effects])
    tone_wav("sound/se/click.wav", [880], 0.06)
    tone_wav("sound/se/decide.wav", [660, 990], 0.2)

    # Overlay: the loading picture, the character dictionary's caution picture, the cursor and
    # the name plate of a unit not known yet (drawn as the faces' name plates are).
    bmp24("data1/overlay/load.bmp", 640, 480, loading_picture)
    bmp24("data1/overlay/caution.bmp", 640, 480, dictionary_caution_picture())
    bmp24("data1/overlay/cursor.bmp", 24, 24, cursor)
    bmp24("data1/overlay/unknown.bmp", demo_faces.PLATE_W, demo_faces.PLATE_H,
          demo_faces.plate(demo_faces.UNKNOWN_NAME))
    text("data1/overlay/plane.xml", [XML, "<planedef>",
                                     '<plane name="LOAD" src="data1/overlay/load.bmp"/>',
                                     '<plane name="CAUTION" src="data1/overlay/caution.bmp"/>',
                                     '<plane name="CURSOR" src="data1/overlay/cursor.bmp"/>',
                                     '<plane name="UNKNOWN" src="data1/overlay/unknown.bmp"/>',
                                     "</planedef>"])
    text("data1/overlay/sprite.xml", [XML, "<spritedef>", '<planedef src="data1/overlay/plane.xml"/>',
                                      '<sprite name="LOAD"><plane name="LOAD"/>'
                                      '<rect left="0" top="0" right="640" bottom="480"/></sprite>',
                                      '<sprite name="CAUTION"><plane name="CAUTION"/>'
                                      '<rect left="0" top="0" right="640" bottom="480"/></sprite>',
                                      '<sprite name="CURSOR"><plane name="CURSOR"/>'
                                      '<rect left="0" top="0" right="24" bottom="24"/></sprite>',
                                      '<sprite name="UNKNOWN"><plane name="UNKNOWN"/>'
                                      '<rect left="0" top="0" right="%d" bottom="%d"/></sprite>'
                                      % (demo_faces.PLATE_W, demo_faces.PLATE_H),
                                      "</spritedef>"])
    text("data1/overlay/symbol.xml", [XML, "<symbol>", '<spritedef src="data1/overlay/sprite.xml"/>',
                                      '<graphic name="BACK_LOAD_G"><sprite name="LOAD"/></graphic>',
                                      '<graphic name="JITEN_CAUTION_G"><sprite name="CAUTION"/></graphic>',
                                      '<graphic name="CURSOL_G"><sprite name="CURSOR"/></graphic>',
                                      '<graphic name="UNKNOWN_G"><sprite name="UNKNOWN"/></graphic>',
                                      "</symbol>"])

    # Databases: the two leads, one weapon, a flag, chapter 01_C and two items.
    text("data1/db/chara_id.txt", ["PLAYER_DOVAN", "PLAYER_MIRETH", "ENEMY_FEN_SCOUT"] +
         [key for key, _, _, _, _, _ in ENEMIES] + CHARA_IDS)
    # The chief's axe takes the line his shared axe had; the other own weapons follow every id.
    enemy_weapons = [weapon for _, _, _, _, weapon, _ in ENEMIES]
    text("data1/db/weapon_id.txt", ["W_WATCH_SPEAR"] + enemy_weapons + WEAPON_IDS +
         [key for key, _, _, _, _ in OWN_WEAPONS if key not in enemy_weapons])
    text("data1/db/flag_id.txt", ["MET_MESSENGER"] + HELP_TOPICS + FLAG_IDS)
    text("data1/db/item_name.txt", demo_intermission_upgrades.ITEM_NAMES)
    text("data1/db/scenario.xml", [DATA_XML, "<game>",
                                   '<scenario id="01_C"><title no="1">見張り小屋</title>'
                                   '<expert normal="100" hard="200"/>'
                                   '<adv src="adv/01_watchhouse.txt"/><slg src="map/01_moor_road.xml"/>'
                                   "</scenario>"] + SCENARIO_ENTRIES + ["</game>"])
    # The leads' spirits (level learned, SP cost): concentration on oneself, trust on an ally.
    LEAD_SPIRITS = '<spirit lv="1" id="CONCENT" attr="10"/><spirit lv="1" id="TRUST" attr="25"/>'
    # Each with a battle animation file and a spear of its own, so that its quotes show its own face.
    leads = [("PLAYER_DOVAN", "ドヴァン", "FACE_DOVAN", "lead", "W_WATCH_SPEAR"),
             ("PLAYER_MIRETH", "ミレス", "FACE_MIRETH", "mireth", "W_MIRETH_SPEAR"),
             ("ENEMY_FEN_SCOUT", "斥候", "FACE_FEN_SCOUT", "fen_scout", "W_SCOUT_SPEAR")]
    charas = [DATA_XML, "<chara>"]
    for key, name, face, actor, spear in leads:
        charas.append('<character id="%s"><init name="%s"><face id="%s"/><map src="map/%s.xml"/>'
                      '<demo src="demo/%s.dat" symbol="LEAD"/><nature type="STRONG"/>'
                      '<growth type="FIGHT_STANDART"/><fund strength="120" magic="80" hit="140" defence="90" '
                      'avoid="110" skill="100" sp="60"/><battle hp="3200" en="180" tough="900" quick="120" '
                      'move="5" jump="2"/><talent id="COUNTER" attr="1"/><weapon id="%s"/><weaponcost type="%s"/><item num="%d"/>'
                      "</init><growth>%s</growth></character>"
                      % ((key, name, face, own_chip_file(key) or "lead", actor, spear) + demo_intermission_upgrades.LEAD_UPGRADES.get(key, ("B", 3)) +
                         (LEAD_SPIRITS,)))
    for key, name, face, token, weapon, (hp, move) in ENEMIES:
        actor = ENEMY_ACTORS.get(key, token)
        charas.append('<character id="%s"><init name="%s"><face id="%s"/><map src="map/%s.xml"/>'
                      '<demo src="demo/%s.dat" symbol="%s"/><nature type="STRONG"/>'
                      '<growth type="FIGHT_STANDART"/><penalty value="%d"/><fp value="%d"/>'
                      '<fund strength="100" magic="40" hit="110" defence="80" '
                      'avoid="80" skill="70" sp="20"/><battle hp="%d" en="100" tough="700" quick="100" '
                      'move="%d" jump="1"/><weapon id="%s"/><weaponcost type="C"/><item num="0"/>'
                      "</init><growth></growth></character>" % (key, name, face, token, actor, token.upper(),
                                                                 ENEMY_BOUNTY[key], ENEMY_FUND[key], hp,
                                                                 move, weapon))
    text("data1/db/chara.xml", charas + CHARA_ENTRIES + ["</chara>"])
    fund = ('<fund strength="3" magic="2" hit="3" defence="2" avoid="3" skill="2" sp="4"/>')
    text("data1/db/status.xml", ['<?xml version="1.0"?>', "<status>", '<growth type="FIGHT_STANDART">'] +
         ['<growthinfo lv="%d">%s</growthinfo>' % (lv, fund) for lv in range(2, 11)] +
         ["</growth>", "</status>"])
    write_adventure()
    moor_road_map()
    unit_tokens()
    map_screen_definitions()


# The BP a side earns for bringing each enemy of chapter 1 down.
ENEMY_BOUNTY = {"RAIDER": 150, "AUTOMATON": 250, "RAIDER_CHIEF": 400}
# And the FP (the intermission's fundamental training and skills spend them).
ENEMY_FUND = {"RAIDER": 40, "AUTOMATON": 60, "RAIDER_CHIEF": 100}
# The enemies of chapter 1: key, shown name, face, map token, weapon, (HP, move).
ENEMIES = [
    ("RAIDER", "荒れ野の盗賊", "FACE_RAIDER", "raider", "W_RAIDER_AXE", (1800, 4)),
    ("AUTOMATON", "古い機械兵", "FACE_AUTOMATON", "automaton", "W_AUTOMATON_ARM", (2600, 3)),
    ("RAIDER_CHIEF", "盗賊の頭ガルム", "FACE_CHIEF", "raider", "W_CHIEF_AXE", (2800, 4)),
]
# The chief stands on the raiders' token but speaks from a battle animation file of his own.
ENEMY_ACTORS = {"RAIDER_CHIEF": "chief"}
# Weapons that copy another's numbers for a character of its own, so that the quotes of its
# battle animation show that character's face: key, shown name, demo file (demo/<stem>.xml),
# power, and "spear" for a copy of the watch spear (else of the one-cell weapons).
OWN_WEAPONS = [
    ("W_MIRETH_SPEAR", "見張りの槍", "mireth_spear", 1200, "spear"),
    ("W_SCOUT_SPEAR", "斥候の槍", "scout_spear", 1200, "spear"),
    ("W_CHIEF_AXE", "手斧", "w_chief_axe", 900, "plain"),
    ("W_MILL_ARM", "鉄の腕", "w_mill_arm", 1100, "plain"),
]


# The adventure screen's key; read when the key table is written.
ADVENTURE_KEYS = [("ADV", "data1/adv/gui.xml")]
KEYS.extend(ADVENTURE_KEYS)
# The help window's own definitions.
HELP_KEYS = [("HELP", "data1/gui/help.xml")]
KEYS.extend(HELP_KEYS)
# The quit question the game draws in its window where the system shows no message box.
QUIT_KEYS = [("QUIT", "data1/overlay/quit.xml")]
KEYS.extend(QUIT_KEYS)


def backdrop(top, bottom, ground):
    """A 640 x 480 backdrop: a sky gradient over a ground band with a horizon line."""
    def pixel(x, y):
        if y < 300:
            return mix(top, bottom, y / 300.0)
        shade = 0.85 + 0.15 * math.sin(x / 23.0 + y / 11.0)
        return tuple(int(c * shade) for c in ground)
    return pixel


# The item panel's plate (width, height): "入手しました" and four rows of 22 pixels, the
# longest item name with its count, and a margin all round: as much under the last row as
# above the heading.
ITEM_PLATE = (200, 140)
# The place name's plate (width, height): the longest place name (eight letters of 18 pixels)
# with the margins a plate's words keep; dark, so a name reads on a pale sky as on a night one.
PLACE_PLATE = (176, 36)


def write_adventure():
    """The first adventure step of chapter 1: the ADV screen, the two backgrounds and the script."""
    bmp24("data1/adv/watch_house.bmp", 640, 480, backdrop((40, 50, 90), (160, 120, 90), (70, 60, 45)))
    bmp24("data1/adv/moor_road.bmp", 640, 480, backdrop((120, 150, 190), (200, 210, 200), (80, 100, 60)))
    text("data1/adv/plane.xml", [XML, "<planedef>",
                                 '<plane name="WATCH_HOUSE" src="data1/adv/watch_house.bmp"/>',
                                 '<plane name="MOOR_ROAD" src="data1/adv/moor_road.bmp"/>', "</planedef>"])
    text("data1/adv/sprite.xml", [XML, "<spritedef>", '<planedef src="data1/adv/plane.xml"/>'] +
         ['<sprite name="%s"><plane name="%s"/><rect left="0" top="0" right="640" bottom="480"/></sprite>'
          % (n, n) for n in ("WATCH_HOUSE", "MOOR_ROAD")] + ["</spritedef>"])
    text("data1/adv/back.xml", [XML, "<back>", '<spritedef src="data1/adv/sprite.xml"/>',
                                '<backinfo id="WATCH_HOUSE" name="見張り小屋"><sprite name="WATCH_HOUSE"/></backinfo>',
                                '<backinfo id="MOOR_ROAD" name="荒れ野の道"><sprite name="MOOR_ROAD"/></backinfo>',
                                "</back>"])

    # The two speakers apart: the left window along the bottom (the bust standing at its left
    # end), the right one along the top (the head at its right end), each on a dark plate with
    # the name plate over the words; what is obtained shows between them.
    oxa("data1/adv/window.oxa", 620, 126, plate(620, 126, (24, 26, 40), (150, 140, 110)))
    # What is obtained stands on a plate of the windows' make, sized for four rows; opaque, so
    # that the picture behind does not show through its rows.
    oxa("data1/adv/item_plate.oxa", ITEM_PLATE[0], ITEM_PLATE[1],
        plate(ITEM_PLATE[0], ITEM_PLATE[1], (24, 26, 40), (150, 140, 110), 255))
    oxa("data1/adv/place_plate.oxa", PLACE_PLATE[0], PLACE_PLATE[1],
        plate(PLACE_PLATE[0], PLACE_PLATE[1], (24, 26, 40), (150, 140, 110), 230))
    text("data1/adv/gui_plane.xml", [XML, "<planedef>", '<plane name="ADV_WINDOW" src="data1/adv/window.oxa"/>',
                                     '<plane name="ADV_ITEM_PLATE" src="data1/adv/item_plate.oxa"/>',
                                     '<plane name="ADV_PLACE_PLATE" src="data1/adv/place_plate.oxa"/>', "</planedef>"])
    text("data1/adv/gui_sprite.xml", [XML, "<spritedef>", '<planedef src="data1/adv/gui_plane.xml"/>',
                                      '<sprite name="ADV_WINDOW"><plane name="ADV_WINDOW"/>'
                                      '<rect left="0" top="0" right="620" bottom="126"/></sprite>',
                                      '<sprite name="ADV_ITEM_PLATE"><plane name="ADV_ITEM_PLATE"/>'
                                      '<rect left="0" top="0" right="%d" bottom="%d"/></sprite>' % ITEM_PLATE,
                                      '<sprite name="ADV_PLACE_PLATE"><plane name="ADV_PLACE_PLATE"/>'
                                      '<rect left="0" top="0" right="%d" bottom="%d"/></sprite>' % PLACE_PLATE,
                                      "</spritedef>"])
    text("data1/adv/gui_symbol.xml", [XML, "<symbol>", '<spritedef src="data1/adv/gui_sprite.xml"/>',
                                      '<graphic name="ADV_WINDOW_G"><sprite name="ADV_WINDOW"/></graphic>',
                                      '<graphic name="ADV_ITEM_PLATE_G"><sprite name="ADV_ITEM_PLATE"/></graphic>',
                                      '<graphic name="ADV_PLACE_PLATE_G"><sprite name="ADV_PLACE_PLATE"/></graphic>',
                                      "</symbol>"])

    def window(name, y, toward, face, words):
        return ('<panel name="%s"><pos x="10" y="%d"/><widget name="PLATE"><symbol name="ADV_WINDOW_G"/></widget>'
                '<widget name="FACE"><face toward="%s" battle="false"/><pos x="%d" y="%d"/></widget>'
                '<widget name="NAME"><face toward="%s" battle="false"/><pos x="%d" y="10"/></widget>'
                '<widget name="MSG_TEXT"><text size="16" color="#FFFFFF"/><pos x="%d" y="44"/></widget>'
                "</panel>" % (name, y, toward, face[0], face[1], toward, words, words))
    gui_file("data1/adv/gui.xml", "data1/adv/gui_symbol.xml", [
        window("MSG_LEFT", 344, "LEFT", (4, 122), 140), window("MSG_RIGHT", 50, "RIGHT", (506, 100), 16),
        # The place's name on its plate in the top left corner, above the right window.
        '<panel name="PLACE"><pos x="20" y="18"/>'
        '<widget name="PLATE"><symbol name="ADV_PLACE_PLATE_G"/><pos x="-10" y="-8"/></widget>'
        '<widget name="MSG_TEXT"><text size="18" color="#FFFFFF"/></widget></panel>',
        '<panel name="PANEL_ITEMGET"><pos x="240" y="184"/>'
        '<widget name="BACK"><symbol name="ADV_ITEM_PLATE_G"/><pos x="-20" y="8"/></widget>'
        '<widget name="GET"><text size="16" color="#FFFF80">入手しました</text>'
        '<pos x="0" y="20"/></widget>'] +
        ['<widget name="ROW%d"><text size="16" color="#FFFFFF"/><pos x="0" y="%d"/></widget>' % (r, 26 + 22 * r)
         for r in range(1, 5)] + ["</panel>"])
    # Paths inside the script are relative to the data folder, like every other key's file.
    text("adv/01_watchhouse.txt", [
        XML, "<adv>", '<backdef src="data1/adv/back.xml"/>',
        '<fun name="WATCH">',
        '  <msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">今夜も荒れ野は静かだ。\\n……静かすぎる。</msg>',
        # A window is shown after its first message: showing it ends the frame, and it is never
        # on the screen without words.
        '  <state side="LEFT" ctrl="VISIBLE" flag="true"/>',
        '  <wait kind="INPUT"/>',
        "</fun>",
        # The messenger at the door: masked until she names herself (the chosen lead hears it
        # in words of their own).
        '<fun name="MESSENGER">',
        '  <msg side="RIGHT" chara="FACE_MIRETH" face="NORMAL" mask="true">そこの見張り番、灯りを貸して。</msg>',
        '  <state side="RIGHT" ctrl="VISIBLE" flag="true"/>',
        '  <wait kind="INPUT"/>',
        '  <cond hero="MIRETH"><msg side="RIGHT" chara="FACE_MIRETH" face="NORMAL">ミレスよ。道に迷ったの。</msg></cond>',
        '  <cond hero="DOVAN"><msg side="RIGHT" chara="FACE_MIRETH" face="NORMAL">使いの者よ。急ぎなの。</msg></cond>',
        '  <wait kind="INPUT"/>',
        '  <msg side="RIGHT" chara="FACE_MIRETH" face="NORMAL">街道に襲撃者が出たわ。\\n村の薬を預かってきたの。</msg>',
        '  <wait kind="INPUT"/>',
        "</fun>",
        "<main>",
        '  <fade ctrl="FADE_IN" frame="1" color="BLACK"/>',
        '  <back id="WATCH_HOUSE"/>',
        '  <bgm ctrl="PLAY" id="TITLE"/>',
        '  <fade ctrl="FADE_OUT" frame="30"/>',
        '  <wait kind="FADE"/>',
        '  <call name="WATCH"/>',
        # A knock at the door, and the time it takes.
        '  <se ctrl="PLAY" id="KNOCK"/>',
        '  <wait frame="20"/>',
        '  <call name="MESSENGER"/>',
        '  <item_ctrl ctrl="ADD"><item id="MEDI" value="2"/><item id="OTSU" value="1"/><item id="MEGANE" value="1"/>'
        '<item id="BP" value="500"/></item_ctrl>',
        '  <fade ctrl="FADE_IN" frame="20" color="BLACK"/>',
        '  <wait kind="FADE"/>',
        '  <back id="MOOR_ROAD"/>',
        '  <fade ctrl="FADE_OUT" frame="20"/>',
        '  <wait kind="FADE"/>',
        '  <msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">夜明けまでに街道へ出よう。</msg>',
        '  <wait kind="INPUT"/>',
        # The route of chapter 2 follows the chosen lead; named before the map, so a save in the
        # intermission after it lists the chapter to come.
        '  <cond hero="DOVAN"><next id="02_T"/></cond>',
        '  <cond hero="MIRETH"><next id="02_H"/></cond>',
        '  <bgm ctrl="FADE_OUT" fade="30"/>',
        '  <wait kind="BGM"/>',
        "</main>", "</adv>"])

    front_end_music()
    front_end_screens()
    front_end_databases()
    help_file()
    quit_file()
    save_load_screens()
    handover_screen()
    dictionaries()
    intermission_screens()
    battle_animation()
    for section in SECTIONS:
        section.write()
    # After the sections: tools/demo_faces.py draws the faces into the folder.
    pack_face_archive()


# ---------------------------------------------------------------------------------------------
# Front end: logo, title (both menus), MAIN panel, hero selection, the title music, the rest of
# the boot databases, and the face folder packed as an archive.

FRONT_END_KEYS = [
    ("LOGO", "data1/gui/logo.xml"),
    ("TITLE_GUI", "data1/gui/title.xml"),
    ("HERO", "data1/gui/hero.xml"),
    ("MAIN_PANEL", "data1/gui/main_panel.xml"),
    ("WEAPON_INIT", "data1/db/weapon.xml"),
    ("ABILITY", "data1/db/skill_icon.xml"),
    ("SPIRIT", "data1/db/spirit_icon.xml"),
    ("ITEM", "data1/db/item_icon.xml"),
    ("DATA", "data1/gui/data.xml"),
    ("ED", "data1/gui/ed.xml"),
    ("END", "data1/gui/end.xml"),
    ("HANDOVER", "data1/gui/handover.xml"),
]

# The one-time help topics that a new game registers (flag names).
HELP_TOPICS = ["SLG_START", "SLG_START2", "SLG_CHARA_SELECT", "SLG_CHARA_SELECT2", "SLG_CHARA_METOR",
               "SLG_CHARA_MENU", "SLG_MOVE_SELECT", "SLG_ATK", "SLG_ATK_SELECT", "SLG_ATK_CHECK",
               "SLG_ATK_STATUS", "SLG_ATK_COND", "SLG_ATK_COLLAB", "SLG_ATK_FIELD_CENTER", "SLG_ATK_FIELD_LINE",
               "SLG_ATK_FIELD_THROW", "SLG_SPIRIT", "SLG_CURE", "SLG_PIT", "SLG_TURN_MENU", "SLG_ICHIRAN",
               "SLG_SAVE", "INTER_SELECT", "INTER_FUND", "INTER_SKILL", "INTER_BATTLE", "INTER_WEAPON",
               "INTER_ITEM", "INTER_ITEM_CHANGE"]

TITLE_TUNE = [(392, 1), (440, 1), (494, 2), (440, 1), (392, 1), (330, 2), (294, 1), (330, 1),
              (392, 2), (440, 1), (392, 1), (330, 1), (294, 1), (262, 4)]


def front_end_music():
    """The title track as Ogg Vorbis (encoded by tools/ogg_encode), the hero selection's as WAV,
    then the sections' tracks as Ogg Vorbis."""
    text("data1/list/bgm.txt", ["// music files, one a line; the line is the track number",
                                "sound\\bgm\\title.ogg", "sound\\bgm\\status.wav"] +
         ["sound\\bgm\\%s.ogg" % stem for _, stem, _, _ in MUSIC_TRACKS])
    text("data1/list/bgm_id.txt", ["TITLE", "STATUS"] + [name for name, _, _, _ in MUSIC_TRACKS])
    tune_wav("sound/bgm/status.wav", [(330, 1), (392, 1), (440, 2), (392, 1), (330, 3)], 0.4, 0.18)
    for stem, tune, beat in [("title", TITLE_TUNE, 0.35)] + [(s, t, b) for _, s, t, b in MUSIC_TRACKS]:
        ogg_track(stem, tune, beat)


def ogg_track(stem, tune, beat):
    encoder = find_ogg_encoder()
    source = os.path.join(ROOT, "sound", "bgm", stem + "_source.wav")
    tune_wav("sound/bgm/%s_source.wav" % stem, tune, beat)
    try:
        if encoder:
            import subprocess
            subprocess.check_call([encoder, source, os.path.join(ROOT, "sound", "bgm", stem + ".ogg"), "0.2"])
        else:
            print("make_demo: no tools/ogg_encode built; sound/bgm/%s.ogg left as it is" % stem, file=sys.stderr)
    finally:
        os.remove(source)


def title_back(true_end):
    """Dusk over the moor with a lantern on a post; the true-end title has a dawn sky."""
    top, bottom = ((40, 70, 120), (230, 170, 110)) if true_end else ((14, 12, 40), (90, 50, 70))

    def pixel(x, y):
        hill = 330 + int(22 * math.sin(x / 90.0)) + int(9 * math.sin(x / 31.0 + 1))
        if y > hill:
            return mix((26, 34, 24), (6, 8, 6), (y - hill) / 150)
        if 486 <= x <= 492 and y > 170:
            return (20, 16, 14)
        d = (x - 489) ** 2 + (y - 160) ** 2
        if d <= 144:
            return (255, 214, 120)
        glow = max(0.0, 1.0 - d / 9000.0)
        return mix(mix(top, bottom, y / 479), (255, 200, 110), glow * 0.5)
    return pixel


def logo_picture(x, y):
    """An emblem: a lantern in a ring on a dark plate."""
    cx, cy = 160, 60
    d = math.hypot(x - cx, y - cy)
    if 44 <= d <= 50:
        return (200, 160, 90)
    if abs(x - cx) <= 12 and abs(y - cy) <= 18:
        return (255, 210, 120) if abs(x - cx) <= 9 and abs(y - cy) <= 14 else (60, 40, 30)
    return mix((18, 16, 24), (30, 26, 40), y / 119)


def menu_buttons(x, y):
    """Three plates of 200 x 32 one under another: normal, over, pressed."""
    row = y // 32
    fills = [(60, 50, 70), (120, 90, 60), (170, 120, 60)]
    return plate(200, 32, fills[row], (210, 180, 120))(x, y % 32)


def standing(face_name):
    """A standing figure of 200 x 360 on a transparent ground: the head is the character's face
    picture (tools/demo_faces.py) enlarged, so hair, eyes and skin match the portrait; below it
    the body in the portrait's clothing colours, and the legs."""
    look = dict((name, look) for name, _, look in demo_faces.FACES)[face_name]
    bust = demo_faces.portrait(look)
    cx, scale = 100, 1.25
    # The portrait's head centre lands at (cx, 62); everything above its shoulders is taken.
    top = 62 - demo_faces.HY * scale
    neck_end = demo_faces.SHOULDER_Y - 4

    def pixel(x, y):
        px = int(demo_faces.HX + (x - cx) / scale)
        py = int((y - top) / scale)
        if 0 <= px < demo_faces.FACE_W and 0 <= py < neck_end:
            p = bust(px, py)
            if p != demo_faces.KEY:
                return tuple(p) + (255,)
        if 98 <= y <= 250 and abs(x - cx) <= 30 + (y - 98) // 6:
            # A collar of the trim colour, then the clothing darkening towards the hem.
            if y < 108 and abs(x - cx) < 22:
                return look["trim"] + (255,)
            return mix(look["body"], (0, 0, 0), (y - 98) / 400) + (255,)
        if 250 < y <= 350 and 10 <= abs(x - cx) <= 34:
            return (50, 44, 40, 255)
        return (0, 0, 0, 0)
    return pixel


def front_end_screens():
    # Pictures: the backgrounds and the logo as 24-bit BMP, plates and figures as oxa (alpha).
    bmp24("data1/gui/title_back.bmp", 640, 480, title_back(False))
    bmp24("data1/gui/title2_back.bmp", 640, 480, title_back(True))
    bmp24("data1/gui/logo.bmp", 320, 120, logo_picture)
    bmp24("data1/gui/hero_back.bmp", 640, 480, lambda x, y: mix((30, 36, 48), (70, 60, 52), y / 479))
    oxa("data1/gui/menu_button.oxa", 200, 96, menu_buttons)
    oxa("data1/gui/stand_dovan.oxa", 200, 360, standing("FACE_DOVAN"))
    oxa("data1/gui/stand_mireth.oxa", 200, 360, standing("FACE_MIRETH"))
    # The help window's plates: dark and nearly opaque, so that its words read over any map.
    oxa("data1/gui/help_plate.oxa", HELP_TEXT_PLATE[0], HELP_TEXT_PLATE[1] + HELP_TITLE_PLATE[1], help_plates())

    planes = [("TITLE_BACK", "title_back.bmp"), ("TITLE2_BACK", "title2_back.bmp"), ("LOGO", "logo.bmp"),
              ("HERO_BACK", "hero_back.bmp"), ("MENU_BUTTON", "menu_button.oxa"),
              ("STAND_DOVAN", "stand_dovan.oxa"), ("STAND_MIRETH", "stand_mireth.oxa"), ("HELP_PLATE", "help_plate.oxa")]
    text("data1/gui/plane.xml", [XML, "<planedef>"] +
         ['<plane name="%s" src="data1/gui/%s"/>' % p for p in planes] + ["</planedef>"])
    sprites = [("TITLE_BACK", 0, 0, 640, 480), ("TITLE2_BACK", 0, 0, 640, 480), ("LOGO", 0, 0, 320, 120),
               ("HERO_BACK", 0, 0, 640, 480), ("STAND_DOVAN", 0, 0, 200, 360), ("STAND_MIRETH", 0, 0, 200, 360)]
    sprites += [("HELP_TEXT_PLATE", 0, 0) + HELP_TEXT_PLATE,
                ("HELP_TITLE_PLATE", 0, HELP_TEXT_PLATE[1], HELP_TITLE_PLATE[0], HELP_TEXT_PLATE[1] + HELP_TITLE_PLATE[1])]
    sprite_lines = ['<sprite name="%s"><plane name="%s"/><rect left="%d" top="%d" right="%d" bottom="%d"/></sprite>'
                    % (n, "HELP_PLATE" if n.startswith("HELP_") else n, l, t, r, b) for n, l, t, r, b in sprites]
    for i, state in enumerate(("N", "O", "P")):
        sprite_lines.append('<sprite name="MENU_%s"><plane name="MENU_BUTTON"/>'
                            '<rect left="0" top="%d" right="200" bottom="%d"/></sprite>' % (state, 32 * i, 32 * i + 32))
    text("data1/gui/sprite.xml", [XML, "<spritedef>", '<planedef src="data1/gui/plane.xml"/>'] + sprite_lines +
         ["</spritedef>"])
    graphics = ["TITLE_BACK", "TITLE2_BACK", "LOGO", "HERO_BACK", "STAND_DOVAN", "STAND_MIRETH",
                "MENU_N", "MENU_O", "MENU_P", "HELP_TEXT_PLATE", "HELP_TITLE_PLATE"]
    text("data1/gui/symbol.xml", [XML, "<symbol>", '<spritedef src="data1/gui/sprite.xml"/>'] +
         ['<graphic name="%s_G"><sprite name="%s"/></graphic>' % (g, g) for g in graphics] +
         ['<button name="MENU_B"><range left="0" top="0" right="200" bottom="32"/>'
          '<symbol name="MENU_N_G"/><symbol name="MENU_O_G"/><symbol name="MENU_P_G"/></button>',
          "</symbol>"])

    gui_file("data1/gui/logo.xml", "data1/gui/symbol.xml", [
        '<panel name="LOGO"><widget name="EMBLEM"><symbol name="LOGO_G"/><pos x="160" y="160"/></widget>',
        label("NAME", "ランタン・ワークス", 236, 296, 20) + "</panel>"])

    # Title: the menu with six plates; the dictionaries show only after a clear (a plate's caption
    # is named after it with "_T"). Widgets place what they hold.
    items = [("NEWGAME", "はじめから"), ("LOAD", "つづきから"), ("CONTINUE", "中断したマップから"),
             ("CHARA_DIC", CHARA_DICTIONARY_WORDS), ("SOUND_DIC", "音楽室"), ("EXIT", "おわる")]
    menu = ['<button name="CONTINUE_B"><symbol name="MENU_B"/><popup>中断したマップを再開します</popup></button>',
            '<panel name="MENU">']
    for i, (name, words) in enumerate(items):
        button = '<button name="CONTINUE_B"/>' if name == "CONTINUE" else '<button symbol="MENU_B"/>'
        menu.append('<widget name="%s">%s<pos x="0" y="%d"/></widget>' % (name, button, 38 * i))
        menu.append(label(name + "_T", words, 24, 38 * i + 7))
    menu.append("</panel>")
    screens = []
    for title, back in (("TITLE", "TITLE_BACK_G"), ("TITLE2", "TITLE2_BACK_G")):
        screens.append('<panel name="%s"><widget name="BACK"><symbol name="%s"/></widget>' % (title, back) +
                       label("CAPTION", "灯りのアッシュムーア", 150, 96, 36, "#FFE8B0") +
                       # The game's note when the continue file cannot be resumed (hidden otherwise).
                       label("NOTE", "", 95, 186, 18, "#FFC8A0") +
                       '<widget name="MENU"><panel name="MENU"/><pos x="220" y="236"/></widget></panel>')
    gui_file("data1/gui/title.xml", "data1/gui/symbol.xml", menu + screens)

    # Hero selection: the standing picture and the profile each have a page per lead.
    leads = [("DOVAN", "ドヴァン", ["見張り隊の隊長。", "槍を手に、荒れ野の村々を守る。"]),
             ("MIRETH", "ミレス", ["旅の技師。", "古いからくりの声を聞く。"])]
    hero = []
    for key, name, lines in leads:
        hero.append('<panel name="STAND_%s"><widget name="PICTURE"><symbol name="STAND_%s_G"/></widget></panel>'
                    % (key, key))
        hero.append('<panel name="PROFILE_%s">' % key + label("NAME", name, 0, 0, 28) +
                    "".join(label("LINE%d" % i, words, 0, 44 + 26 * i) for i, words in enumerate(lines)) + "</panel>")
    hero.append('<panel name="STAND" type="CTRL">' +
                "".join('<widget name="%s"><panel name="STAND_%s"/></widget>' % (k, k) for k, _, _ in leads) +
                "</panel>")
    hero.append('<panel name="PROFILE" type="CTRL">' +
                "".join('<widget name="%s"><panel name="PROFILE_%s"/></widget>' % (k, k) for k, _, _ in leads) +
                "</panel>")
    buttons = [("SUPER", "ドヴァン", 300, 300), ("REAL", "ミレス", 300, 340), ("OK", "決定", 300, 400)]
    hero.append('<panel name="HEROSELECT"><widget name="BACK"><symbol name="HERO_BACK_G"/></widget>' +
                label("CAPTION", "主人公を選んでください", 40, 30, 24) +
                '<widget name="STAND"><panel name="STAND"/><pos x="40" y="80"/></widget>'
                '<widget name="PROFILE"><panel name="PROFILE"/><pos x="300" y="120"/></widget>' +
                "".join('<widget name="%s"><button symbol="MENU_B"/><pos x="%d" y="%d"/></widget>' % (n, x, y) +
                        caption(n + "_T", words, x + 100, y + 7) for n, words, x, y in buttons) +
                "</panel>")
    gui_file("data1/gui/hero.xml", "data1/gui/symbol.xml", hero)


def front_end_databases():
    """The weapon table and the icon files of the skill, spirit and item registries."""
    spear = ('<weaponinfo id="%s" name="%s"><demo src="demo/%s.xml"/>'
             '<kind type="FIGHT"/><attr p="true" m="false" t="false" f="false"/>'
             '<attack><power value="%d"/><all min="1" max="2"/><core min="1" max="1"/>'
             '<height value="2"/></attack><corect hit="10" ct="0"/><train type="C"/>'
             "</weaponinfo>")
    plain = ('<weaponinfo id="%s" name="%s"><demo src="demo/%s.xml"/>'
             '<kind type="FIGHT"/><attr p="true" m="false" t="false" f="false"/>'
             '<attack><power value="%d"/><all min="1" max="1"/><core min="1" max="1"/>'
             '<height value="1"/></attack><corect hit="0" ct="0"/><train type="C"/>'
             "</weaponinfo>")
    text("data1/db/weapon.xml", [DATA_XML, "<weapon>", spear % ("W_WATCH_SPEAR", "見張りの槍", "spear", 1200)] +
         [plain % (key, name, key.lower(), power)
          for key, name, power in (("W_RAIDER_AXE", "手斧", 900), ("W_AUTOMATON_ARM", "鉄の腕", 1100))] +
         WEAPON_ENTRIES +
         [(spear if like == "spear" else plain) % (key, name, stem, power) for key, name, stem, power, like in OWN_WEAPONS] +
         ["</weapon>"])
    # The skills' and items' looks come with the intermission's upgrade pages
    # (demo_intermission_upgrades).
    for name in ("spirit",):
        text("data1/db/%s_icon.xml" % name, [XML, "<interface>", "</interface>"])


# Each help topic's title and two lines of text, by flag name (the order of HELP_TOPICS).
HELP_TEXTS = [
    ("見張りの地図", "部隊を動かして街道を守ります。", "味方の番が終わると敵と中立の番が来ます。"),
    ("勝利と敗北", "勝利の条件は地図の始めに示されます。", "条件は途中で変わることがあります。"),
    ("出撃する仲間", "地図に出る仲間を選びます。", "必ず出る仲間には印がついています。"),
    ("出撃の配置", "選んだ仲間を青いマスに置きます。", "置き終えたら出撃を決めます。"),
    ("落ちてくる石", "ときどき空から石が降ってきます。", "赤く光るマスから離れましょう。"),
    ("部隊の命令", "部隊を選ぶと命令の輪が開きます。", "右クリックで輪を閉じます。"),
    ("移動", "青いマスが移動できる範囲です。", "行き先を左クリックで選びます。"),
    ("攻撃", "使う武器を選びます。", "射程と消費ENに気をつけましょう。"),
    ("目標の選択", "射程内の敵を選びます。", "左右の小窓に予想が出ます。"),
    ("戦闘の確認", "両者の武器と命中率を確かめます。", "よければ戦闘開始を押します。"),
    ("状態の表示", "小窓に体力と気力が出ます。", "正体の分からない敵は数字が隠れます。"),
    ("状態異常", "行動不能や能力半減が続く間は印が出ます。", "印は相手の番ごとに減ります。"),
    ("合体攻撃", "隣の仲間と力を合わせる武器があります。", "仲間が揃わないと使えません。"),
    ("周囲への攻撃", "自分の周りを一度に攻撃します。", "味方を巻き込まない位置を選びましょう。"),
    ("直線の攻撃", "向きを選んで一直線に攻撃します。", "マウスで向きを変えられます。"),
    ("投げる攻撃", "離れたマスを中心に攻撃します。", "中心のマスを選びます。"),
    ("精神コマンド", "SPを使って一時的な力を得ます。", "効果の印は部隊を右クリックすると出ます。"),
    ("回復", "仲間の体力を回復します。", "隣のマスの仲間を選びます。"),
    ("補給", "仲間のENと弾数を戻します。", "補給した側の気力は下がりません。"),
    ("ターンの命令", "何もないマスで左クリックすると開きます。", "番の終了や保存ができます。"),
    ("部隊一覧", "仲間の一覧を並べ替えられます。", "選んだ仲間のところへ移ります。"),
    ("中断の保存", "地図の途中で中断できます。", "次はタイトルから再開します。"),
    ("幕間の選択", "次の地図の前に仲間を整えます。", "項目を左クリックで選びます。"),
    ("能力の鍛錬", "FPを払って基本の能力を上げます。", "上げた分は戻せます。"),
    ("技能", "FPを払って技能の段階を上げます。", "段階には上限があります。"),
    ("戦闘能力", "BPを払って体力やENを強くします。", "上げるほど費用が増えます。"),
    ("武器の鍛錬", "BPを払って武器を強くします。", "鍛えた武器は全員に効きます。"),
    ("道具の装備", "持たせた道具は地図で使えます。", "装備できる数は人によって違います。"),
    ("道具の交換", "仲間同士で道具を渡します。", "渡す相手を左クリックで選びます。"),
]


# The help strips' plates (width, height): the text's holds three lines of at most 12 signs of
# 16 over the sign that a click closes the help, the title's the longest title (6 signs of 28).
# The text stands in the screen's bottom right corner, under the intermission status menu's page
# buttons and right of its pages' rows, which the pages' helps talk about; the title stands under
# the map's top panels and inside the status menu's unit plate, over no row of either.
HELP_TEXT_PLATE = (212, 88)
HELP_TEXT_AT = (416, -94)
HELP_TEXT_SIZE = 16
HELP_LINE_SIGNS = 12
HELP_LINES = 3
# The sign under the text, at the plate's right: the help holds the game until it is clicked away.
HELP_CLOSE_WORDS = "（クリックで閉じる）"
HELP_CLOSE_SIZE = 14
HELP_TITLE_PLATE = (212, 44)
HELP_TITLE_AT = (26, 86)


def help_lines(words):
    """The words broken into lines of at most HELP_LINE_SIGNS signs (a half-width letter is half
    a sign); a closing mark never starts a line."""
    lines, line, width = [], "", 0.0
    for sign in words:
        step = 0.5 if ord(sign) < 0x80 else 1.0
        if width + step > HELP_LINE_SIGNS:
            carried = ""
            if sign in "。、）」":
                carried, line = line[-1], line[:-1]
            lines.append(line)
            line, width = carried, sum(0.5 if ord(c) < 0x80 else 1.0 for c in carried)
        line += sign
        width += step
    lines.append(line)
    assert len(lines) <= HELP_LINES, words
    return lines


def help_plates():
    """The text's plate above the title's, in one picture; opaque, as the help opens over the map."""
    text_plate = plate(*HELP_TEXT_PLATE, (24, 28, 40), (200, 170, 110), 255)
    title_plate = plate(*HELP_TITLE_PLATE, (24, 28, 40), (200, 170, 110), 255)

    def pixel(x, y):
        if y < HELP_TEXT_PLATE[1]:
            return text_plate(x, y)
        return title_plate(x, y - HELP_TEXT_PLATE[1]) if x < HELP_TITLE_PLATE[0] else (0, 0, 0, 0)
    return pixel


def help_file():
    """The help window's strips and a title and text for each of the 29 topics."""
    # The title under the map's top panels (the forecast panels, 16 to 80), which stay shown.
    tx, ty = HELP_TITLE_AT
    x, y = HELP_TEXT_AT
    body = ['<panel name="PANEL_HELP_TOP"><widget name="PLATE"><symbol name="HELP_TITLE_PLATE_G"/>'
            '<pos x="%d" y="%d"/></widget>' % (tx, ty) + label("TITLE", "", tx + 12, ty + 6, 28) + "</panel>",
            '<panel name="PANEL_HELP_BOTTOM"><widget name="PLATE"><symbol name="HELP_TEXT_PLATE_G"/>'
            '<pos x="%d" y="%d"/></widget>' % (x, y) + label("TEXT", "", x + 10, y + 8, HELP_TEXT_SIZE) +
            label("CLOSE", HELP_CLOSE_WORDS, x + HELP_TEXT_PLATE[0] - 10 - HELP_CLOSE_SIZE * len(HELP_CLOSE_WORDS),
                  y + HELP_TEXT_PLATE[1] - 8 - HELP_CLOSE_SIZE - 2, HELP_CLOSE_SIZE, "#C8B890") + "</panel>"]
    for key, (title, first, second) in zip(HELP_TOPICS, HELP_TEXTS):
        body.append('<text name="%s_TITLE" font="GOTHIC" size="28" color="#FFE8B0" type="NORMAL">%s</text>'
                    % (key, title))
        body.append('<text name="%s_TEXT" font="GOTHIC" size="%d" color="#F0E0B0" type="NORMAL">%s</text>'
                    % (key, HELP_TEXT_SIZE, "\\n".join(help_lines(first + second))))
    gui_file("data1/gui/help.xml", "data1/gui/symbol.xml", body)


# ---------------------------------------------------------------------------------------------
# Save and load ("DATA" with its ten pages of ten rows, the choice panel "SAVELOAD"), the ending
# ("BACK_ED", the question whether to save the clear data, one ending clip) and the notices.

DIALOG_W, DIALOG_H = 460, 120


def yes_no_panel(question):
    """The yes/no question: a plate that holds the question over the YES and NO buttons."""
    return ('<panel name="YESNO"><widget name="PLATE"><symbol name="DIALOG_G"/><pos x="%d" y="-76"/></widget>'
            % (-DIALOG_W // 2) + label("ASK", question, -9 * len(question), -56) +
            '<widget name="YES"><button symbol="MENU_B"/><pos x="-210" y="0"/></widget>' +
            label("YES_T", "はい", -128, 7) +
            '<widget name="NO"><button symbol="MENU_B"/><pos x="10" y="0"/></widget>' +
            label("NO_T", "いいえ", 83, 7) + "</panel>")


def quit_file():
    """The quit question over the darkened screen: on a plate of its own, as the other questions
    stand, so that whatever the screen behind writes there (the title's line on a damaged
    continue file, its menu) never runs through the question or its buttons."""
    gui_file("data1/overlay/quit.xml", "data1/gui/story_symbol.xml", [yes_no_panel("本当に終了してよろしいですか？")])


# What each notice tells: the first clear, the clear with the other lead too, the true end. A
# notice names the title's buttons in the title's own words.
NOTICE_WORDS = [
    ("荒れ野の灯り　クリア", ["旅を最後まで見届けました。", "タイトルに人物辞典と音楽室が加わりました。",
                           "「はじめから」で記録を引き継いで旅に出られます。"]),
    ("二人の旅を終えて", ["ドヴァンとミレス、二人の主人公で", "荒れ野の旅を終えました。",
                       "次の旅では、もう一度どちらかを選べます。"]),
    ("真の結末", ["霧の向こうの灯りまでたどり着きました。", "これが荒れ野の物語の本当の終わりです。",
               "遊んでくださって、ありがとうございました。"]),
]


def notice_picture(tint, heading, lines):
    """A dusky back, a plate in the middle with the heading and the lines, a hint below."""
    writing = demo_glyphs.Writing()
    writing.add(heading, 32, 320, 130, (255, 236, 180), centre=True, shadow=(20, 16, 12))
    for i, words in enumerate(lines):
        writing.add(words, 20, 320, 200 + 36 * i, (240, 230, 210), centre=True)
    writing.add("クリックで次へ", 14, 320, 372, (200, 190, 160), centre=True)
    board = plate(520, 300, mix(tint, (0, 0, 0), 0.55), mix(tint, (255, 230, 170), 0.6))

    def pixel(x, y):
        under = mix(tint, (0, 0, 0), 0.4 + y / 1200)
        if 60 <= x < 580 and 100 <= y < 400:
            p = board(x - 60, y - 100)
            if p[3]:
                under = mix(under, p[:3], p[3] / 255)
        return writing.pixel(x, y, under)
    return pixel


SAVE_ROW_W = 430


def save_row_bar(x, y):
    """A slot's bar in three looks (normal, pointed, pressed), 30 high each."""
    fills = [(44, 46, 64), (86, 76, 60), (120, 96, 60)]
    return plate(SAVE_ROW_W, 30, fills[y // 30], (210, 180, 120))(x, y % 30)


def save_load_screens():
    bmp24("data1/gui/black.bmp", 640, 480, lambda x, y: (0, 0, 0))
    for i, (tint, (heading, lines)) in enumerate(zip([(90, 60, 40), (40, 70, 100), (110, 90, 30)], NOTICE_WORDS),
                                                 start=1):
        bmp24("data1/gui/kokuchi%d.bmp" % i, 640, 480, notice_picture(tint, heading, lines))
    # The questions' plate is solid: it stands over the darkened screen, and nothing the screen
    # behind writes (the title's line, a list's rows) may show through the question's words.
    oxa("data1/gui/dialog.oxa", DIALOG_W, DIALOG_H, plate(DIALOG_W, DIALOG_H, (36, 40, 58), (190, 170, 120), 255))
    oxa("data1/gui/save_row.oxa", SAVE_ROW_W, 90, save_row_bar)
    planes = [("BLACK", "black.bmp")] + [("KOKUCHI%d" % i, "kokuchi%d.bmp" % i) for i in (1, 2, 3)]
    text("data1/gui/story_plane.xml", [XML, "<planedef>"] +
         ['<plane name="%s" src="data1/gui/%s"/>' % p for p in planes] +
         ['<plane name="DIALOG" src="data1/gui/dialog.oxa"/>', '<plane name="SAVE_ROW" src="data1/gui/save_row.oxa"/>',
          "</planedef>"])
    text("data1/gui/story_sprite.xml", [XML, "<spritedef>", '<planedef src="data1/gui/story_plane.xml"/>'] +
         ['<sprite name="%s"><plane name="%s"/><rect left="0" top="0" right="640" bottom="480"/></sprite>'
          % (n, n) for n, _ in planes] +
         ['<sprite name="DIALOG"><plane name="DIALOG"/><rect left="0" top="0" right="%d" bottom="%d"/></sprite>'
          % (DIALOG_W, DIALOG_H)] +
         ['<sprite name="SAVE_ROW_%s"><plane name="SAVE_ROW"/><rect left="0" top="%d" right="%d" bottom="%d"/></sprite>'
          % (state, 30 * i, SAVE_ROW_W, 30 * i + 30) for i, state in enumerate("NOP")] + ["</spritedef>"])
    text("data1/gui/story_symbol.xml", [XML, "<symbol>", '<include src="data1/gui/symbol.xml"/>',
                                        '<spritedef src="data1/gui/story_sprite.xml"/>'] +
         ['<graphic name="%s_G"><sprite name="%s"/></graphic>' % (n, n) for n, _ in planes + [("DIALOG", "")]] +
         ['<button name="SAVE_ROW_B"><range left="0" top="0" right="%d" bottom="30"/>' % SAVE_ROW_W +
          "".join('<sprite name="SAVE_ROW_%s"/>' % state for state in "NOP") + "</button>", "</symbol>"])

    # A row: the bar to click (under every column), the slot number, the lead, the chapter and
    # five numbers, each column under its heading; the slot's details stand right of the rows.
    # The lead's column holds the longest full name (ten characters of 14 pixels) with room to
    # spare, and BP and FP five digits each.
    columns = [("DATA_NUMBER", "番号", 8), ("HERONAME", "主人公", 44), ("SCENARIO", "章", 194), ("LV", "Lv", 222),
               ("JUKUREN", "熟練", 254), ("TURN", "ターン", 290), ("BP", "BP", 332), ("FP", "FP", 382)]
    row = ('<panel name="ROW"><widget name="DATA_BAR"><button symbol="SAVE_ROW_B"/><pos x="0" y="0"/></widget>' +
           "".join(label(name, "", x, 7, 14) for name, _, x in columns) + "</panel>")
    page = ('<panel name="PAGE">' +
            "".join('<widget name="ROW%d"><panel name="ROW"/><pos x="0" y="%d"/></widget>' % (r, 33 * r)
                    for r in range(10)) + "</panel>")
    pages = ('<panel name="PAGES" type="CTRL">' +
             "".join('<widget name="PAGE%d"><panel name="PAGE"/></widget>' % p for p in range(10)) + "</panel>")
    panel1 = ('<panel name="PANEL1">' + "".join(label("HEAD_" + name, words, x, -20, 12) for name, words, x in columns) +
              '<widget name="PANEL"><panel name="PAGES"/><pos x="0" y="0"/></widget>' +
              '<widget name="PAGE_LEFT"><button symbol="MENU_B"/><pos x="0" y="340"/></widget>' +
              label("PAGE_LEFT_T", "前の頁", 70, 347) + label("PAGE_NUMBER", "1", 100, -62, 20) +
              label("PAGE_T", "頁", 124, -62, 20) +
              '<widget name="PAGE_RIGHT"><button symbol="MENU_B"/><pos x="204" y="340"/></widget>' +
              label("PAGE_RIGHT_T", "次の頁", 274, 347) +
              # The way back, as the right button.
              '<widget name="RETURN"><button symbol="MENU_B"/><pos x="408" y="340"/></widget>' +
              label("RETURN_T", "戻る", 490, 347) + "</panel>")
    # The details of the slot pointed at; an empty slot shows only the heading ("BACK"). The
    # chapter reads "第 n 章" over its title; the ace's token stands beside its caption (the
    # token's picture is centred on its place); the cycle reads "n 周目".
    detail = ('<panel name="PANEL2">' + label("BACK", "記録の内容", 0, 0, 16) +
              label("CHAPTER_T", "第", 10, 34, 20) + caption("CLEARCHAPTER", "", 46, 34, 20) +
              label("CHAPTER_T2", "章", 62, 34, 20) + label("CLEARTITLE", "", 10, 66, 20) +
              label("ACE_T", "殊勲", 10, 110, 16) +
              '<widget name="ACEPILOT"><symbol name="MENU_O_G"/><pos x="80" y="120"/></widget>' +
              caption("SHUUKAI", "", 24, 150) + label("SYUUME", "周目", 42, 150) + "</panel>")
    data = ('<panel name="DATA"><widget name="BACK"><symbol name="HERO_BACK_G"/></widget>' +
            label("CAPTION", "記録", 30, 16, 28) +
            '<widget name="PANEL1"><panel name="PANEL1"/><pos x="16" y="82"/></widget>'
            '<widget name="PANEL2"><panel name="PANEL2"/><pos x="458" y="82"/></widget>' +
            # The game's line when a chosen slot cannot be loaded (hidden otherwise), under the
            # buttons (their foot at 454) and 10 pixels clear of the screen's foot.
            label("MESSAGE", "", 40, 454, 18, "#FFC8A0") +
            '<widget name="BLACK"><symbol name="BLACK_G"/></widget></panel>')
    choice = ('<panel name="SAVELOAD"><widget name="SAVE"><button symbol="MENU_B"/><pos x="220" y="200"/></widget>' +
              label("SAVE_T", "上書きして記録", 250, 207) +
              '<widget name="LOAD"><button symbol="MENU_B"/><pos x="220" y="240"/></widget>' +
              label("LOAD_T", "この記録を読む", 250, 247) + "</panel>")
    # The list asks only before writing over a save; the ending asks about the clear data.
    question = "クリアデータを記録しますか？"
    gui_file("data1/gui/data.xml", "data1/gui/story_symbol.xml",
             [row, page, pages, panel1, detail, data, choice, yes_no_panel("この記録に上書きしますか？")])

    # The ending: a dark back, the question, and the clip "ED" of the ending step's file (a
    # clip's alpha and sizes are written in per cent: the logo fades in to whole, at its size).
    gui_file("data1/gui/ed.xml", "data1/gui/story_symbol.xml",
             ['<panel name="BACK_ED"><widget name="BACK"><symbol name="BLACK_G"/></widget></panel>',
              yes_no_panel(question)])
    text("data1/gui/ed_clip.xml", [XML, "<symbol>", '<include src="data1/gui/symbol.xml"/>',
                                   '<movieclip name="ED" type="DEMO"><layer>'
                                   '<tween><symbol name="LOGO_G"/><change value="60"/>'
                                   '<draw x="160" y="180" alpha="0" width="100" height="100" angle="0"/>'
                                   '<draw x="160" y="180" alpha="100" width="100" height="100" angle="0"/></tween>'
                                   '<keyframe><symbol name="LOGO_G"/><change value="60"/>'
                                   '<draw x="160" y="180" alpha="100" width="100" height="100" angle="0"/></keyframe>'
                                   "<keyframe><end/></keyframe></layer></movieclip>", "</symbol>"])
    # The notices' pictures.
    gui_file("data1/gui/end.xml", "data1/gui/story_symbol.xml", [])
def handover_screen():
    """The offer of a new cycle after a clear: the question, then eleven fairy stages."""
    body = ['<panel name="YESNO">',
            '<widget name="YES"><button symbol="MENU_B"/><pos x="-210" y="-16"/></widget>',
            caption("YES_T", "はい", -110, -9),
            '<widget name="NO"><button symbol="MENU_B"/><pos x="10" y="-16"/></widget>',
            caption("NO_T", "いいえ", 110, -9), "</panel>",
            '<panel name="PANEL_HIKITSUGISENTAKU"><widget name="BACK"><symbol name="HERO_BACK_G"/></widget>' +
            label("ASK", "これまでの記録を引き継いで、新しい旅を始めますか？", 60, 180, 22) + "</panel>"]
    stages = ""
    # Three plates a row: a plate is 200 pixels wide, so plates closer together would share
    # clicks (the one drawn later takes the pointer where two overlap).
    for stage in range(11):
        x, y = 10 + (stage % 3) * 210, 130 + (stage // 3) * 42
        stages += ('<widget name="YOUSEI_BUTTON_%d"><button symbol="MENU_B"/><pos x="%d" y="%d"/></widget>'
                   % (stage, x, y)) + caption("STAGE%d_T" % stage, "段階%d" % stage, x + 100, y + 7)
    body.append('<panel name="PANEL_YOUSEINUM">' + stages + "</panel>")
    body.append('<panel name="PANEL_YOUSEIDANKAI"><widget name="PANEL_YOUSEINUM"><panel name="PANEL_YOUSEINUM"/>'
                "</widget></panel>")
    # The chosen stage's confirmation: a plate with the question, the dialog's buttons on it.
    body.append('<panel name="HANDOVER_CONFIRM"><widget name="PLATE"><symbol name="DIALOG_G"/>'
                '<pos x="%d" y="304"/></widget>' % (320 - DIALOG_W // 2) +
                label("ASK", "この強さで新しい旅を始めますか？", 176, 326, 18) + "</panel>")
    body.append('<panel name="PANEL_YOUSEISENTAKU"><widget name="BACK"><symbol name="HERO_BACK_G"/></widget>' +
                label("CAPTION", "妖精の強さを選んでください（敵の強さが変わります）", 40, 56, 22) +
                label("STAGE_HELP1", "段階0：敵は前の旅と同じ強さです。", 40, 90, 14) +
                label("STAGE_HELP2", "段階が一つ上がるごとに敵が鍛えられて強くなり、段階10 が最も強い敵です。", 40, 108, 14) +
                '<widget name="PANEL_YOUSEIDANKAI"><panel name="PANEL_YOUSEIDANKAI"/></widget>'
                '<widget name="BLACK"><panel name="HANDOVER_CONFIRM"/></widget></panel>')
    gui_file("data1/gui/handover.xml", "data1/gui/story_symbol.xml", body)


def pack_face_archive():
    """Moves data1/face/ into the folder archive data1/face.dat (entries named in lower case)."""
    folder = os.path.join(ROOT, "data1", "face")
    names = sorted(os.listdir(folder))
    blobs = []
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            blobs.append(f.read())
    offset = 12 + 40 * len(names)
    directory = bytearray()
    for name, blob in zip(names, blobs):
        directory += name.lower().encode("ascii").ljust(32, b"\0") + struct.pack("<II", offset, len(blob))
        offset += len(blob)
    put("data1/face.dat", b"orvapack" + struct.pack("<I", len(names)) + bytes(directory) + b"".join(blobs))
    for name in names:
        os.remove(os.path.join(folder, name))
    os.rmdir(folder)


# ---------------------------------------------------------------------------------------------
# Battle animation: the DEMO screen (gauge panels, quote window, damage digits, critical mark,
# curtains and every skill cut-in), the leads' and the spear's definitions with their symbols
# and quotes. The scrolling backgrounds are tools/demo_battle_backs.py's.

BATTLE_ANIMATION_KEYS = [("DEMO", "data1/demo/gui.xml")]
KEYS.extend(BATTLE_ANIMATION_KEYS)

# Cut-in words of the skills, by side; the left side serves the enemies, the right the party.
CUT_IN_WORDS_LEFT = ["STONEHIDE", "WARDWALL", "FLASHSTEP", "LASTBREATH", "WINDVEIL", "MIRAGE", "IRONPALM",
                     "IRONSKIN", "RAGEFIST", "SHADOWSLIP", "BULWARK", "SECONDWIND", "THORNGUARD", "SPIRITSHELL",
                     "FEINT"]
CUT_IN_WORDS_RIGHT = ["STONEHIDE", "WARDWALL", "FLASHSTEP", "LASTBREATH", "WINDVEIL", "MIRAGE", "STILLEYE",
                      "IRONSKIN", "DEEPGUARD", "HEARTFIRE", "MENDLIGHT", "SPIRITSHELL", "TRUEAIM", "FEINT"]
NAMED_CUT_INS = ["ENGO_DEF", "ENGO_ATK", "COUNTER"]

def great_blade(x, y):
    """A 120 x 24 great blade pointing right: a dark grip with a gold guard, then a broad
    steel blade with a bright edge along its bottom and a slanted point."""
    if x < 22:
        return (70, 44, 30, 255) if 9 <= y < 15 else (0, 0, 0, 0)
    if x < 27:
        return (214, 170, 70, 255)
    if y < 4 or y >= 21 or (x >= 100 and y < 4 + (x - 100)):
        return (0, 0, 0, 0)
    if y >= 17:
        return (246, 248, 252, 255)
    return mix((206, 210, 220), (150, 156, 170), (y - 4) / 13.0) + (255,)


def hand_axe(x, y):
    """A 96 x 40 hand axe pointing right: a wooden haft along the upper middle with a leather
    wrap at its butt, and an iron head near its tip whose bearded blade hangs down and flares
    to a bright curved edge. Transparent around it."""
    if 60 <= x < 94:
        t = (x - 60) / 33.0
        top, bottom = 12 - 8 * t * t, 26 + 12 * t ** 1.5
        edge = 93 - 4 * ((y - 21) / 17.0) ** 2
        if top <= y <= bottom and x <= edge:
            if x >= edge - 3:
                return (236, 240, 246, 255)
            return mix((126, 130, 140), (78, 80, 90), (y - top) / max(1.0, bottom - top)) + (255,)
    if x < 80 and 15 <= y < 21:
        if x < 14:
            return (60, 40, 34, 255) if (x // 3) % 2 else (84, 56, 44, 255)
        return mix((150, 104, 60), (112, 76, 44), (y - 15) / 6.0) + (255,)
    return (0, 0, 0, 0)


def mill_hammer(x, y):
    """A 96 x 40 miller's hammer pointing left: a square oak head bound with iron bands at the
    left end, on a long pale haft. Transparent around it."""
    if x < 26 and 4 <= y < 36:
        if x < 2 or x >= 24 or y < 6 or y >= 34:
            return (64, 48, 34, 255)
        if x % 11 < 3:
            return (96, 98, 108, 255)  # the iron bands
        return mix((170, 124, 76), (126, 88, 52), (y - 6) / 28.0) + (255,)
    if 26 <= x < 96 and 17 <= y < 23:
        return mix((214, 190, 150), (170, 146, 108), (y - 17) / 6.0) + (255,)
    return (0, 0, 0, 0)


def iron_arm(x, y):
    """A 112 x 28 automaton's arm reaching right: an iron forearm in three plated segments
    joined by brass rings, a pipe along its top, and a square iron fist at the end.
    Transparent around it."""
    if x >= 88:
        # The fist, with the knuckles' grooves.
        if 2 <= y < 26:
            if x >= 108 or y < 4 or y >= 24:
                return (70, 72, 80, 255)
            return (92, 94, 104, 255) if (y - 4) % 5 == 4 else (140, 144, 156, 255)
        return (0, 0, 0, 0)
    if 6 <= y < 22:
        if x % 30 < 5:
            return (200, 160, 70, 255)  # the brass rings
        return mix((156, 160, 170), (90, 92, 102), (y - 6) / 16.0) + (255,)
    if 3 <= y < 6 and 4 <= x < 84:
        return (184, 140, 60, 255)  # the pipe
    return (0, 0, 0, 0)


def cut_in_bar(x, y):
    edge = y < 2 or y > 29
    return (250, 240, 200) if edge else mix((120, 30, 20), (220, 120, 40), x / 200.0)


BODY_W, BODY_H = 64, 96


def battle_figure(kind):
    """A standing figure of the battle animation, 64 x 96, facing the viewer (the exchange draws
    an actor the same way on either side): "PARTY" a traveller in a blue tunic and cloak with a
    bare head; "HEROINE" the same traveller's build with long copper hair and a green tunic and
    cloak; "MILLER" the same build with grey hair, a brown tunic and a flour-white apron; "FOE" a raider in a rust-red jerkin, broad shoulder plates and a horned iron
    helmet; "MACHINE" a brass and iron automaton with a boxed chest, a red eye and pipes.
    Transparent around the figure."""
    def disc(x, y, cx, cy, r):
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    def pixel(x, y):
        cx = 32
        if kind == "MACHINE":
            if disc(x, y, cx, 16, 11):
                if disc(x, y, cx + 3, 15, 3):
                    return (255, 80, 40, 255)  # the eye
                return mix((150, 140, 120), (90, 84, 72), (y - 5) / 22) + (255,)
            if abs(x - cx) <= 4 and 26 <= y < 30:
                return (70, 66, 60, 255)  # the neck
            if abs(x - cx) <= 20 and 30 <= y < 68:
                if abs(x - cx) >= 18 or y < 32 or y >= 66:
                    return (200, 160, 70, 255)  # the brass frame
                if (x - cx) % 12 == 0 and y % 8 == 2:
                    return (230, 210, 150, 255)  # rivets
                return mix((120, 116, 110), (80, 78, 76), (y - 30) / 38) + (255,)
            if 22 <= abs(x - cx) <= 27 and 32 <= y < 70:
                return (110, 100, 90, 255) if y % 6 else (200, 160, 70, 255)  # the pipe arms
            if 6 <= abs(x - cx) <= 14 and 68 <= y < 96:
                return (90, 84, 80, 255) if y < 92 else (200, 160, 70, 255)  # the legs
            return (0, 0, 0, 0)
        party = kind in ("PARTY", "HEROINE", "MILLER")
        heroine, miller = kind == "HEROINE", kind == "MILLER"
        # The heroine's hair falls past her ears to the shoulders.
        if heroine and 8 <= abs(x - cx) <= 12 and 12 <= y < 32:
            return (150, 70, 36, 255)
        # The head: bare with brown hair for the party, a horned iron helmet for the raiders.
        if disc(x, y, cx, 15, 10):
            if party:
                if y < 11 or (y < 16 and abs(x - cx) >= 8):
                    return (150, 70, 36, 255) if heroine else (172, 170, 164, 255) if miller else (96, 62, 38, 255)
                return (228, 190, 150, 255) if not (y == 16 and abs(x - cx) in (3, 4)) else (50, 40, 40, 255)
            if y < 15:
                return mix((110, 106, 104), (60, 58, 58), (y - 5) / 10) + (255,)
            return (210, 160, 120, 255) if not (y == 18 and abs(x - cx) in (3, 4)) else (30, 20, 20, 255)
        if not party and 9 <= abs(x - cx) <= 15 and 0 <= y - (12 - 2 * (abs(x - cx) - 9)) < 4:
            return (232, 220, 190, 255)  # the horns, up and out from the helmet's sides
        # The body widens from the shoulders; the raiders' shoulder plates stand out further.
        top, waist, hem = 26, 54, 80
        half = (14 if party else 19) if y < 34 else (12 if y < waist else 12 + (y - waist) // 3)
        if top <= y < hem and abs(x - cx) <= half:
            if waist <= y < waist + 3:
                return (110, 70, 36, 255)  # the belt
            if party:
                if abs(x - cx) >= half - 3:
                    # The cloak's edge (the miller's sleeves).
                    return (24, 110, 70, 255) if heroine else (84, 60, 36, 255) if miller else (40, 58, 120, 255)
                if heroine:
                    return mix((56, 196, 120), (28, 146, 88), (y - top) / (hem - top)) + (255,)
                if miller:
                    if abs(x - cx) <= 8 and y >= 36:
                        return (232, 226, 210, 255)  # the apron
                    return mix((150, 108, 66), (104, 74, 44), (y - top) / (hem - top)) + (255,)
                return mix((70, 110, 200), (40, 70, 150), (y - top) / (hem - top)) + (255,)
            if y < 34 and abs(x - cx) >= 12:
                return (120, 116, 110, 255)  # the shoulder plates
            return mix((170, 70, 40), (110, 40, 30), (y - top) / (hem - top)) + (255,)
        if hem <= y < BODY_H and 4 <= abs(x - cx) <= 9:
            return (50, 48, 70, 255) if party else (70, 50, 40, 255)
        return (0, 0, 0, 0)
    return pixel


# The battle animation's figures: the hero's (the party's own), the heroine's, the miller's, the
# raiders' and the machines'.
BATTLE_FIGURES = [("BODY_PARTY", "body_party.oxa", "PARTY"), ("BODY_HEROINE", "body_heroine.oxa", "HEROINE"),
                  ("BODY_MILLER", "body_miller.oxa", "MILLER"), ("BODY_FOE", "body_foe.oxa", "FOE"),
                  ("BODY_MACHINE", "body_machine.oxa", "MACHINE")]


def critical_mark():
    """The critical hit's mark, 160 x 40: its word in bright letters with a dark rim, clear around
    them, so it reads over the battle's background."""
    ink = demo_glyphs.centred_ink("クリティカル！", 22, 160, 40)

    def pixel(x, y):
        if (x, y) in ink:
            return mix((255, 240, 120), (255, 140, 40), y / 40.0) + (255,)
        if any((x + dx, y + dy) in ink for dx in (-2, -1, 0, 1, 2) for dy in (-2, -1, 0, 1, 2)):
            return (90, 20, 10, 255)
        return (0, 0, 0, 0)
    return pixel


def battle_animation():
    # The digits are drawn over the background: clear where they are black.
    planes = [("DIGITS", "digits.oxa"), ("GAUGE_DIGITS", "gauge_digits.oxa"), ("CUTIN", "cutin.bmp"), ("CURTAIN", "curtain.bmp"),
              ("BAR", "bar.bmp"), ("PANEL", "panel.bmp"), ("WINDOW", "window.bmp"), ("CRITICAL", "critical.oxa"),
              ("SPEAR", "spear.bmp"), ("SPEAR_L", "spear_left.bmp"), ("BLADE", "blade.oxa"),
              ("AXE", "axe.oxa"), ("ARM", "arm.oxa"), ("HAMMER", "hammer.oxa")] + \
        [(name, file) for name, file, _ in BATTLE_FIGURES]
    # The damage's digits, and smaller ones for the gauges' counters.
    oxa("data1/demo/digits.oxa", 16 * 12, 24, demo_digits.digit_strip(16, 24, 10, 20, (255, 230, 120)))
    oxa("data1/demo/gauge_digits.oxa", 10 * 12, 16, demo_digits.digit_strip(10, 16, 6, 12, (255, 240, 200)))
    bmp24("data1/demo/cutin.bmp", 200, 32, cut_in_bar)
    bmp24("data1/demo/curtain.bmp", 640, 480, lambda x, y: mix((10, 10, 30), (40, 20, 60), y / 480.0))
    bmp24("data1/demo/bar.bmp", 120, 8, lambda x, y: (60, 200, 90))
    bmp24("data1/demo/panel.bmp", 200, 60, lambda x, y: (30, 40, 70) if 1 < y < 58 else (200, 200, 220))
    bmp24("data1/demo/window.bmp", 560, 100, lambda x, y: (20, 20, 40) if 2 < y < 97 else (220, 210, 170))
    oxa("data1/demo/critical.oxa", 160, 40, critical_mark())
    for _, file, kind in BATTLE_FIGURES:
        oxa("data1/demo/" + file, BODY_W, BODY_H, battle_figure(kind))
    # The spear points right for the left side's thrust, left for the right side's.
    bmp24("data1/demo/spear.bmp", 120, 8, lambda x, y: (200, 200, 210) if x > 100 else (120, 80, 40))
    bmp24("data1/demo/spear_left.bmp", 120, 8, lambda x, y: (200, 200, 210) if x < 20 else (120, 80, 40))
    oxa("data1/demo/blade.oxa", 120, 24, great_blade)
    oxa("data1/demo/axe.oxa", 96, 40, hand_axe)
    oxa("data1/demo/arm.oxa", 112, 28, iron_arm)
    oxa("data1/demo/hammer.oxa", 96, 40, mill_hammer)
    text("data1/demo/plane.xml", [XML, "<planedef>"] +
         ['<plane name="%s" src="data1/demo/%s"/>' % p for p in planes] + ["</planedef>"])

    def rect(l, t, r, b):
        return '<rect left="%d" top="%d" right="%d" bottom="%d"/>' % (l, t, r, b)
    sprites = ['<sprite name="D%d"><plane name="DIGITS"/>%s</sprite>' % (i, rect(16 * i, 0, 16 * i + 16, 24))
               for i in range(12)]
    sprites += ['<sprite name="G%d"><plane name="GAUGE_DIGITS"/>%s</sprite>' % (i, rect(10 * i, 0, 10 * i + 10, 16))
                for i in range(12)]
    sizes = {"CUTIN": (200, 32), "CURTAIN": (640, 480), "BAR": (120, 8), "PANEL": (200, 60), "WINDOW": (560, 100),
             "CRITICAL": (160, 40), "SPEAR": (120, 8), "SPEAR_L": (120, 8), "BLADE": (120, 24),
             "AXE": (96, 40), "ARM": (112, 28), "HAMMER": (96, 40)}
    sizes.update((name, (BODY_W, BODY_H)) for name, _, _ in BATTLE_FIGURES)
    # The critical mark hangs from the damage figure's right edge and foot (the number's place):
    # its offset sets it centred over a figure of some four digits (16 each), clear above it.
    offsets = {"CRITICAL": (80 + 32, 40 + 24 + 4)}
    sprites += ['<sprite name="%s"><plane name="%s"/>%s%s</sprite>'
                % (n, n, rect(0, 0, w, h), '<offset x="%d" y="%d"/>' % offsets[n] if n in offsets else "")
                for n, (w, h) in sizes.items()]
    text("data1/demo/sprite.xml", [XML, "<spritedef>", '<planedef src="data1/demo/plane.xml"/>'] + sprites +
         ["</spritedef>"])

    def clip(name, body, frames, x0, x1, y=0, script=""):
        """A DEMO clip: the body slides from x0 to x1 over frames; script (frame-script commands)
        runs on the first frame, each command in a layer of its own."""
        own = "".join('<layer><keyframe>%s<change value="1"/></keyframe></layer>' % command
                      for command in re.findall(r"<[^>]*/>", script))
        return ('<movieclip name="%s" type="DEMO"><layer><tween><symbol name="%s"/><change value="%d"/>'
                '<draw x="%d" y="%d" alpha="100" width="100" height="100" angle="0"/>'
                '<draw x="%d" y="%d" alpha="100" width="100" height="100" angle="0"/></tween></layer>%s</movieclip>'
                % (name, body, frames, x0, y, x1, y, own))
    graphics = ['<graphic name="%s"><sprite name="%s"/></graphic>' % g for g in
                [("CRITICAL_G", "CRITICAL"), ("CURTAIN_BODY_G", "CURTAIN"), ("BAR_G", "BAR"),
                 ("PANEL_G", "PANEL"), ("WINDOW_G", "WINDOW")]]
    keys = (["SKILL_%s_L_G" % w for w in CUT_IN_WORDS_LEFT] + ["SKILL_%s_R_G" % w for w in CUT_IN_WORDS_RIGHT] +
            ["SKILL_%s_%s_G" % (w, s) for w in NAMED_CUT_INS for s in "LR"])
    graphics += ['<graphic name="%s"><sprite name="CUTIN"/></graphic>' % k for k in keys]
    digits = "".join('<sprite name="D%d"/>' % i for i in range(12))
    text("data1/demo/symbol.xml", [XML, "<symbol>", '<spritedef src="data1/demo/sprite.xml"/>'] + graphics +
         ['<num name="LR_N">%s</num>' % digits,
          '<num name="GAUGE_N">%s</num>' % "".join('<sprite name="G%d"/>' % i for i in range(12)),
          clip("CURTAIN_R", "CURTAIN_BODY_G", 12, 640, -640),
          clip("CURTAIN_L", "CURTAIN_BODY_G", 12, -640, 640), "</symbol>"])

    # A gauge's bar at its position, its counter left of the bar (a number's position is its
    # right and bottom edge), a row's caption 10 pixels in from the plate's left edge.
    panel = ('<panel name="%s"><pos x="%d" y="16"/><widget name="BACK"><symbol name="PANEL_G"/></widget>'
             '<widget name="HP_T"><text size="14" color="#FFF4D8">HP</text><pos x="10" y="13"/></widget>'
             '<widget name="HP"><gage name="BAR_GAGE"/><pos x="76" y="16"/></widget>'
             '<widget name="EN_T"><text size="14" color="#FFF4D8">EN</text><pos x="10" y="37"/></widget>'
             '<widget name="EN"><gage name="BAR_GAGE"/><pos x="76" y="40"/></widget></panel>')
    text("data1/demo/gui.xml", [XML, "<interface>", '<symboldef src="data1/demo/symbol.xml"/>',
                                '<remain name="BAR_NUM"><current_num_n name="GAUGE_N"/><current_num_e name="GAUGE_N"/>'
                                '</remain>',
                                '<gage name="BAR_GAGE"><current_gage name="BAR_G"/><remain name="BAR_NUM" x="-8" y="12"/>'
                                '</gage>',
                                panel % ("EASY_STATUS2_L", 16), panel % ("EASY_STATUS2_R", 424),
                                '<panel name="WINDOW"><pos x="40" y="370"/>'
                                '<widget name="BACK"><symbol name="WINDOW_G"/></widget>'
                                '<widget name="FACE"><face toward="RIGHT" battle="true"/><pos x="8" y="96"/></widget>'
                                '<widget name="NAME"><name toward="RIGHT"/><pos x="120" y="8"/></widget>'
                                '<widget name="MSG"><text size="16" color="#FFF4D8"/><pos x="120" y="32"/></widget></panel>',
                                "</interface>"])

    # Step symbols of an actor: each step a short slide of the body; the gauge, quote and
    # background commands ride on the steps that need them.
    def actor_symbols(path, body, extra, side):
        rest, off = BATTLE_SIDES[side]["rest"], BATTLE_SIDES[side]["off"]
        steps = {"INTRO": (off, rest), "EXIT": (rest, off), "INTRO_REVENGE": (off, rest), "INTRO_REVERSE": (off, rest),
                 "INTRO_COUNTER": (off, rest), "INTRO_BACK_DEF": (off, rest), "INTRO_BACK_ATTACK": (off, rest)}
        waits = ["WAIT_ATTACK_SKILL", "WAIT_ATTACK_WEAPON", "WAIT_COUNTER_DEF", "WAIT_ATTACK_HP",
                 "WAIT_COUNTER_SKILL", "WAIT_COUNTER_WEAPON", "WAIT_ATTACK_DEF", "WAIT_COUNTER_HP",
                 "WAIT_COUNTER_BACK_DEF", "WAIT_ATTACK_BACK_SKILL", "WAIT_ATTACK_BACK_WEAPON", "WAIT_ATTACK_BACK_DEF",
                 "WAIT_ATTACK_BACK_HP", "WAIT_JOUTAI_ACTION", "WAIT_JOUTAI_MOVE", "WAIT_JOUTAI_DEFENCE",
                 "WAIT_JOUTAI_HIT", "WAIT_JOUTAI_AVOID", "WAIT_JOUTAI_EN"]
        body_symbols = ['<graphic name="%s"><sprite name="%s"/></graphic>' % (n, body)
                        for n in ("HIT", "AVOID", "DEFENCE", "DEFAULT", "HIT_SIZE", "AVOID_SIZE", "DEFENCE_SIZE",
                                  "DEFAULT_SIZE", "HIT_ROTATE", "AVOID_ROTATE", "DEFENCE_ROTATE", "DEFAULT_ROTATE",
                                  "HIT_MORPH", "AVOID_MORPH", "DEFENCE_MORPH", "DEFAULT_MORPH")]
        # The gauges follow the steps the exchange's flows give them: EN as a weapon is readied,
        # HP once the blow has landed (its step lasts while the number counts), and a panel is
        # refilled as a supporter or the defender comes in. The steps are the same whether the
        # actor attacks or counters, so the weapons' clips carry none.
        gauges = {"WAIT_ATTACK_WEAPON": "ATTACK_WEAPON_EN", "WAIT_COUNTER_WEAPON": "COUNTER_WEAPON_EN",
                  "WAIT_ATTACK_BACK_WEAPON": "ATTACK_BACK_WEAPON_EN", "WAIT_ATTACK_HP": "ATTACK_HP",
                  "WAIT_COUNTER_HP": "COUNTER_HP", "WAIT_ATTACK_BACK_HP": "ATTACK_BACK_HP",
                  "INTRO_REVENGE": "COUNTER_CHANGE", "INTRO_BACK_ATTACK": "ATTACK_BACK_CHANGE",
                  "INTRO_BACK_DEF": "COUNTER_BACK_CHANGE"}

        def gauge(n):
            return '<gage type="%s"/>' % gauges[n] if n in gauges else ""

        # The step after a blow is where the one struck answers (its reaction's quote is chosen
        # just before it) and often the exchange's last: it holds for two seconds at 30 frames a
        # second so that the words can be read before the scene fades out.
        def script(n):
            return gauge(n) + ('<msg no="0"/>' if n.endswith("_HP") else "")
        clips = [clip(n, "DEFAULT", 12, a, b, 200, gauge(n)) for n, (a, b) in steps.items()]
        clips += [clip(n, "DEFAULT", 60 if n.endswith("_HP") else 20, rest, rest, 200, script(n)) for n in waits]
        text(path, [XML, "<symbol>", '<spritedef src="data1/demo/sprite.xml"/>'] + body_symbols + clips + extra +
             ["</symbol>"])

    def keyframe(script, frames=1):
        return "<keyframe>%s<change value=\"%d\"/></keyframe>" % (script, frames)

    # A weapon's clips each speak one line of the attack's quote list: the attack its first,
    # then the attacker's word on the outcome, so that a blow, a block and a miss each say
    # something of their own rather than the attack's line again.
    outcomes = (("THRUST", "DEF_DEFAULT"), ("STRUCK", "DEF_HIT"), ("BLOCKED", "DEF_DEFENCE_SIZE"),
                ("MISSED", "DEF_AVOID"))

    def weapon_clip(name, opponent, side, weapon="SPEAR_G", path=None):
        """A weapon's stroke from the actor's side against the opponent's body on the other
        side (reserved names), with its quote (the line of the outcome's place, OUTCOME_LINES);
        path: the weapon's x and height at the start and at the end (the spear's thrust level
        at 240 by default; a blade or an axe cuts down on the way)."""
        _, start, end = BATTLE_SIDES[side]["spear"]
        (x0, y0), (x1, y1) = path or ((start, 240), (end, 240))
        line = OUTCOME_LINES[name.rsplit("_", 1)[0]]
        return ('<movieclip name="%s" type="DEMO"><layer>%s%s%s</layer>'
                '<layer><tween><symbol name="%s"/><change value="16"/>'
                '<draw x="%d" y="%d" alpha="100" width="100" height="100" angle="0"/>'
                '<draw x="%d" y="%d" alpha="100" width="100" height="100" angle="0"/></tween></layer>'
                '<layer><keyframe><symbol name="%s"/><change value="24"/>'
                '<draw x="%d" y="200" alpha="100" width="100" height="100" angle="0"/></keyframe></layer></movieclip>'
                % (name, keyframe('<msg no="%d"/>' % line), keyframe('<back vel="LEFT_5"/>', 15),
                   keyframe('<back type="ALL" visible="true"/>'), weapon, x0, y0, x1, y1,
                   opponent, BATTLE_SIDES[side]["opponent"]))

    def weapon_symbols(path, side, graphic, sprite, paths=(None, None)):
        """A weapon's symbol file: its picture and the four outcomes' clips in two variants
        (paths: each variant's stroke, see weapon_clip)."""
        clips = ['<graphic name="%s"><sprite name="%s"/></graphic>' % (graphic, sprite)]
        for variant, stroke in zip(("1", "2"), paths):
            clips += [weapon_clip("%s_%s" % (clip_name, variant), opponent, side, graphic, stroke)
                      for clip_name, opponent in outcomes]
        text(path, [XML, "<symbol>", '<spritedef src="data1/demo/sprite.xml"/>'] + clips + ["</symbol>"])
    # The party's spears thrust from the right, the foes' from the left.
    for path, side in ((SPEAR_SYMBOLS["RIGHT"], "RIGHT"), (SPEAR_SYMBOLS["LEFT"], "LEFT")):
        weapon_symbols(path, side, "SPEAR_G", BATTLE_SIDES[side]["spear"][0])
    # The foes' great blade: a broad blade brought down from above onto the opponent.
    weapon_symbols(BLADE_SYMBOLS, "LEFT", "BLADE_G", "BLADE", (((260, 170), (420, 250)), ((260, 150), (420, 240))))
    # The raiders' hand axe chops down in a short arc onto the opponent's shoulder.
    weapon_symbols(AXE_SYMBOLS, "LEFT", "AXE_G", "AXE", (((250, 150), (440, 224)), ((230, 130), (440, 216))))
    # The automatons' iron arm shoots straight out at chest height, fist first.
    weapon_symbols(ARM_SYMBOLS, "LEFT", "ARM_G", "ARM", (((190, 226), (424, 226)), ((150, 232), (424, 232))))
    # The miller's hammer, swung from the right: brought down on the opponent's head.
    weapon_symbols(HAMMER_SYMBOLS, "RIGHT", "HAMMER_G", "HAMMER", (((340, 120), (110, 196)), ((360, 100), (110, 190))))

    def sections(pairs):
        return "".join("<%s>%s</%s>" % (tag, "".join('<symbol name="%s_%s" ratio="%d"/>' % (sym, v, r)
                                                          for v, r in (("1", 50), ("2", 100))), tag)
                       for tag, sym in pairs)
    # Each lead speaks from a quote file of its own: its battle animation file and its spear name it.
    # An HP condition holds at that HP per cent or more, so the attack lines test for 30 per cent
    # or more first (calm or bold by half) and the hurt line is what is left below that. Struck,
    # a lead takes the blow while half its HP or more is left after it and says its hurt line
    # below, as the foes do.
    def lead_actor(token, spear, face, quotes, outcome, symbols="demo/lead_symbols.xml"):
        text("demo/%s.xml" % spear, [XML, "<demodef>", '<symboldef src="%s"/>' % SPEAR_SYMBOLS["RIGHT"],
                                     sections([("attack", "THRUST"), ("hit", "STRUCK"), ("defence", "BLOCKED"),
                                               ("avoid", "MISSED")]),
                                     '<msgdef src="demo/%s_quotes.xml"/>' % token,
                                     '<msg_cond name="ATTACK"><cond type="HP" cond="30" rand="50" msg="ATTACK_BOLD"/>'
                                     '<cond type="HP" cond="30" msg="ATTACK_CALM"/>'
                                     '<cond type="RANDOM" cond="100" msg="ATTACK_HURT"/></msg_cond>',
                                     "</demodef>"])
        text("demo/%s_quotes.xml" % token, [XML, "<demo_msg>"] +
             quote_lists("RIGHT", face, quotes, ("ATTACK_CALM", "ATTACK_BOLD", "ATTACK_HURT"), outcome) +
             ["</demo_msg>"])
        text("demo/%s.dat" % token, [XML, "<demodef>", '<symboldef src="%s"/>' % symbols,
                                     '<msgdef src="demo/%s_quotes.xml"/>' % token,
                                     '<msg_cond name="DEFENCE"><cond type="HP" cond="50" msg="GUARD"/>'
                                     '<cond type="RANDOM" cond="100" msg="HURT"/></msg_cond>',
                                     '<msg_cond name="AVOID"><cond type="RANDOM" cond="100" msg="DODGE"/></msg_cond>',
                                     '<msg_cond name="ALTER_AGO"><cond type="RANDOM" cond="100" msg="DODGE"/></msg_cond>',
                                     '<msg_cond name="BARRIAR"><cond type="RANDOM" cond="100" msg="GUARD"/></msg_cond>',
                                     '<msg_cond name="BACK_DEF"><cond type="CHARA" cond="PLAYER_MIRETH" msg="COVER"/>'
                                     '<cond type="RANDOM" cond="100" msg="COVER"/></msg_cond>',
                                     '<msg_cond name="BACK_ATK"><cond type="RANDOM" cond="100" msg="JOIN"/></msg_cond>',
                                     "</demodef>"])

    # Each lead is drawn with a figure of its own.
    actor_symbols("demo/lead_symbols.xml", "BODY_PARTY", [], "RIGHT")
    actor_symbols("demo/mireth_symbols.xml", "BODY_HEROINE", [], "RIGHT")
    actor_symbols("demo/hesk_symbols.xml", "BODY_MILLER", [], "RIGHT")
    lead_actor("lead", "spear", "FACE_DOVAN",
               [("ATTACK_CALM", "行くぞ。"), ("ATTACK_BOLD", "道を開けろ！"), ("ATTACK_HURT", "まだ倒れん……"),
                ("HURT", "くっ……\\n浅い傷だ。"), ("DODGE", "遅い！"), ("GUARD", "受け止めた。"),
                ("COVER", "下がっていろ！"), ("JOIN", "加勢する！")],
               ["手応えあり！", "防がれたか。", "かわされた……"])
    lead_actor("mireth", "mireth_spear", "FACE_MIRETH",
               [("ATTACK_CALM", "通してもらうわ。"), ("ATTACK_BOLD", "そこをどいて！"), ("ATTACK_HURT", "まだ歩ける……"),
                ("HURT", "痛っ……\\nでも平気。"), ("DODGE", "見えてるわ。"), ("GUARD", "止めた！"),
                ("COVER", "後ろにいて！"), ("JOIN", "手を貸すわ！")],
               ["当たった！", "固いわね……", "外れた！？"], symbols="demo/mireth_symbols.xml")

    # Chapter 1's enemies act with the leads' clips in their own words, as raiders or as machines.
    def actor_definition(token, face, quotes, outcome, body="BODY_FOE"):
        actor_symbols("demo/%s_symbols.xml" % token, body, [], "LEFT")
        text("demo/%s_quotes.xml" % token, [XML, "<demo_msg>"] + quote_lists("LEFT", face, quotes, ("ATTACK",), outcome) +
             ["</demo_msg>"])
        text("demo/%s.dat" % token, [XML, "<demodef>", '<symboldef src="demo/%s_symbols.xml"/>' % token,
                                     '<msgdef src="demo/%s_quotes.xml"/>' % token,
                                     # Struck: a line of taking the blow while half the HP or more is
                                     # left after it, a hurt one below.
                                     '<msg_cond name="DEFENCE"><cond type="HP" cond="50" msg="GUARD"/>'
                                     '<cond type="RANDOM" cond="100" msg="HURT"/></msg_cond>',
                                     '<msg_cond name="AVOID"><cond type="RANDOM" cond="100" msg="DODGE"/></msg_cond>',
                                     "</demodef>"])

    def weapon_definition(weapon, token, symbols=SPEAR_SYMBOLS["LEFT"]):
        text("demo/%s.xml" % weapon, [XML, "<demodef>", '<symboldef src="%s"/>' % symbols,
                                      sections([("attack", "THRUST"), ("hit", "STRUCK"), ("defence", "BLOCKED"),
                                                ("avoid", "MISSED")]),
                                      '<msgdef src="demo/%s_quotes.xml"/>' % token,
                                      '<msg_cond name="ATTACK"><cond type="RANDOM" cond="100" msg="ATTACK"/></msg_cond>',
                                      "</demodef>"])

    actor_definition("raider", "FACE_RAIDER", [("ATTACK", "荷を置いていけ！"), ("GUARD", "ぐっ、やりやがる。"),
                                              ("HURT", "ぐああっ……！"), ("DODGE", "当たるかよ。")],
                     ["どうだ！", "ちっ、止めやがった。", "すばしっこい奴め！"])
    actor_definition("automaton", "FACE_AUTOMATON", [("ATTACK", "排除スル。"), ("GUARD", "損傷軽微。"),
                                                 ("HURT", "損傷甚大。"), ("DODGE", "回避。")],
                     ["命中。", "防御ヲ確認。", "目標、回避。"], body="BODY_MACHINE")
    actor_definition("chief", "FACE_CHIEF", [("ATTACK", "野郎ども、続け！"), ("GUARD", "その程度か。"),
                                            ("HURT", "ぐっ……小僧どもが。"), ("DODGE", "甘いわ。")],
                     ["思い知ったか！", "やるじゃねえか。", "逃げ足だけは速いな。"])
    actor_definition("fen_scout", "FACE_FEN_SCOUT", [("ATTACK", "霧の中から失礼。"), ("GUARD", "っ、重い。"),
                                                    ("HURT", "ここまで、か……。"), ("DODGE", "見切った。")],
                     ["手応えあり。", "受け流されたか。", "霧に紛れたか。"])
    weapon_definition("w_raider_axe", "raider", AXE_SYMBOLS)
    weapon_definition("w_automaton_arm", "automaton", ARM_SYMBOLS)
    weapon_definition("w_chief_axe", "chief", AXE_SYMBOLS)
    weapon_definition("scout_spear", "fen_scout")
    # The mill's automaton speaks from its own quotes (tools/demo_story.py writes them).
    weapon_definition("w_mill_arm", "mill_automaton", ARM_SYMBOLS)


# ---------------------------------------------------------------------------------------------
# The dictionaries of a cleared game: the character dictionary (both leads and one raider) and
# the sound room (every track), their screens and the battle backgrounds of the demo.

DICT_KEYS = [
    ("DICT", "data1/gui/dict.xml"),
    ("DICT_CHARA_QUELLA", "data1/db/dict_chara.xml"),
    ("DICT_SOUND", "data1/db/dict_sound.xml"),
    ("BATTLE_BACK", "data1/list/battle_back.txt"),
]
KEYS.extend(DICT_KEYS)

# The weapon icon pictures, in the order the icon panels hold them.
ICON_PAGES = ["KAKUTOU1", "KAKUTOU2", "KAKUTOU3", "MAJUTSU1", "MAJUTSU2", "MAJUTSU3", "GATTAI", "GATTAI2",
              "JOUTAI", "JOUTAI2", "UP", "UP2", "CURE", "REFILL"]
ICON_COLOURS = [(200, 80, 60), (220, 110, 60), (240, 150, 70), (70, 90, 210), (90, 120, 230), (120, 160, 240),
                (170, 80, 200), (190, 110, 220), (90, 170, 90), (120, 200, 110), (220, 200, 80), (240, 220, 120),
                (230, 120, 160), (120, 200, 210)]


def near_segment(x, y, a, b, width):
    """Whether the pixel centre lies within width / 2 of the segment a-b."""
    px, py = x + 0.5, y + 0.5
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy)) <= width / 2.0


def weapon_pictogram(page, tint, x, y):
    """A 24 x 24 icon of a weapon kind on a dark plate of the kind's colour: a blade (fighting),
    a staff with its orb (magic), crossed blades (combined), an eye (status), an arrow (raising),
    a cross (cure) and a flask (refill); a kind's ranks carry one to three pips."""
    steel, hilt, wood = (226, 230, 236), (214, 170, 70), (130, 86, 50)
    if x < 1 or y < 1 or x > 22 or y > 22:
        return (30, 24, 20)
    if x < 2 or y < 2 or x > 21 or y > 21:
        return mix(tint, (255, 255, 255), 0.3)
    kind = page.rstrip("0123456789")
    rank = int(page[len(kind):] or 1)
    # The rank's pips along the top edge, right to left.
    if kind in ("KAKUTOU", "MAJUTSU", "GATTAI", "JOUTAI", "UP") and y in (3, 4) and x in (19, 20, 16, 17, 13, 14)[:2 * rank]:
        return (250, 240, 200)

    def blade(tip, length):
        # Grip at the bottom left, guard across the diagonal, blade up to the tip.
        base = (tip[0] - length * 0.707, tip[1] + length * 0.707)
        if near_segment(x, y, (base[0] - 4, base[1] + 4), base, 2.6):
            return wood
        guard = (base[0] + 0.707 * 4, base[1] + 0.707 * 4), (base[0] - 0.707 * 4, base[1] - 0.707 * 4)
        if near_segment(x, y, guard[0], guard[1], 2.4):
            return hilt
        if near_segment(x, y, base, tip, 3.2):
            return steel if (x - y) % 5 else (170, 176, 186)
        return None

    ink = None
    if kind == "KAKUTOU":
        ink = blade((18, 6), 9 + 2 * rank)
    elif kind == "MAJUTSU":
        if math.hypot(x + 0.5 - 16, y + 0.5 - 8) <= 3.6:
            ink = (250, 250, 255) if math.hypot(x - 15, y - 7) < 1.2 else (150, 200, 255)
        elif near_segment(x, y, (5, 20), (14, 10), 2.4):
            ink = wood
    elif kind == "GATTAI":
        ink = blade((18, 6), 12) or (
            near_segment(x, y, (5, 5), (17, 17), 3.0) and steel) or (
            near_segment(x, y, (15, 19), (19, 15), 2.4) and hilt) or None
    elif kind == "JOUTAI":
        e = ((x + 0.5 - 12) / 8.5) ** 2 + ((y + 0.5 - 13) / 5.0) ** 2
        if e <= 1.0:
            ink = (30, 30, 30) if math.hypot(x + 0.5 - 12, y + 0.5 - 13) <= 1.8 else (
                (120, 220, 140) if math.hypot(x + 0.5 - 12, y + 0.5 - 13) <= 3.6 else (245, 245, 235))
    elif kind == "UP":
        if (abs(x + 0.5 - 12) <= 2.2 and 11 <= y <= 19) or (5 <= y <= 11 and abs(x + 0.5 - 12) <= (y - 4) * 0.9):
            ink = (255, 220, 90)
    elif kind == "CURE":
        if (abs(x + 0.5 - 12) <= 2.5 and 5 <= y <= 19) or (abs(y + 0.5 - 12) <= 2.5 and 5 <= x <= 19):
            ink = (255, 250, 250)
    elif kind == "REFILL":
        if 9 <= x <= 14 and 4 <= y <= 8:
            ink = (200, 160, 110) if y <= 5 else (230, 240, 245)
        elif math.hypot(x + 0.5 - 12, y + 0.5 - 14) <= 6.5 and y >= 9:
            ink = (90, 200, 240) if y >= 13 else (230, 240, 245)
    return ink or mix(tint, (20, 18, 24), 0.55)


def dict_parts(x, y):
    """320 x 64: digits (8 x 12 cells) on the top row, the weapon icons (24 x 24) below them, a
    small button in three states at x 180 and a chip plate at x 260."""
    if y < 12 and x < 96:
        return (255, 240, 200, 255) if demo_digits.bold_digit_cell(x // 8, x % 8, y, 8, 12) else (0, 0, 0, 0)
    if 16 <= y < 64 and x < 168:
        i = (y - 16) // 24 * 7 + x // 24
        return weapon_pictogram(ICON_PAGES[i], ICON_COLOURS[i], x % 24, (y - 16) % 24) + (255,)
    if 180 <= x < 240 and y < 60:
        return plate(60, 20, [(60, 50, 70), (120, 90, 60), (170, 120, 60)][y // 20], (210, 180, 120))(x - 180, y % 20)
    if 260 <= x < 300 and y < 40:
        return plate(40, 40, (80, 70, 60), (200, 170, 110))(x - 260, y)
    return (0, 0, 0, 0)


# Six chips a row, 2 apart, 15 in from either edge of the screen as the game's other lists stand;
# the face's name plate (100 wide) heads the chip from edge to edge.
DICT_CHIP_W, DICT_CHIP_H = 100, 44
DICT_CHIP_GAP = 2
DICT_LIST_X = (640 - 6 * DICT_CHIP_W - 5 * DICT_CHIP_GAP) // 2
# The character page's portrait frame (x, y, width, height): round the bust (its ink 57 to 156
# across, 70 to 230 down), whose straight cut at the foot ends 4 rows above the frame's foot.
DICT_FRAME = (40, 58, 132, 176)


def volume_square(x, y):
    """The sound room's volume square in three looks: dim, pointed, and lit for the level set."""
    state, cx, cy = y // 24, x, y % 24
    edge = cx < 2 or cy < 2 or cx >= 22 or cy >= 22
    fill = [(50, 46, 40), (110, 96, 70), (250, 210, 110)][state]
    return ((210, 180, 120) if edge else fill) + (255,)


def dictionaries():
    oxa("data1/gui/dict_parts.oxa", 320, 64, dict_parts)
    # A list chip's plate: opaque, drawn over the character's small chip button.
    chip_plate = plate(DICT_CHIP_W, DICT_CHIP_H, (44, 40, 52), (200, 170, 110))
    oxa("data1/gui/dict_chip.oxa", DICT_CHIP_W, DICT_CHIP_H,
        lambda x, y: (lambda p: p[:3] + (255,) if p[3] else p)(chip_plate(x, y)))
    oxa("data1/gui/dict_volume.oxa", 24, 72, volume_square)
    # The character page's portrait frame: the bust stands on its foot.
    oxa("data1/gui/dict_frame.oxa", DICT_FRAME[2], DICT_FRAME[3], plate(DICT_FRAME[2], DICT_FRAME[3], (44, 40, 52), (200, 170, 110)))
    bmp24("data1/gui/dict_back.bmp", 640, 480, lambda x, y: mix((24, 22, 34), (52, 44, 40), y / 479))
    sprites = ['<sprite name="DICT_BACK"><plane name="DICT_BACK"/><rect left="0" top="0" right="640" bottom="480"/></sprite>']
    for i in range(12):
        sprites.append('<sprite name="DIGIT%d"><plane name="DICT_PARTS"/><rect left="%d" top="0" right="%d" bottom="12"/>'
                       '</sprite>' % (i, 8 * i, 8 * i + 8))
    for i, page in enumerate(ICON_PAGES):
        x, y = 24 * (i % 7), 16 + 24 * (i // 7)
        sprites.append('<sprite name="ICON_%s"><plane name="DICT_PARTS"/><rect left="%d" top="%d" right="%d" bottom="%d"/>'
                       '</sprite>' % (page, x, y, x + 24, y + 24))
    for i, state in enumerate("NOP"):
        sprites.append('<sprite name="SMALL_%s"><plane name="DICT_PARTS"/><rect left="180" top="%d" right="240" bottom="%d"/>'
                       '</sprite>' % (state, 20 * i, 20 * i + 20))
    sprites.append('<sprite name="CHIP_PLATE"><plane name="DICT_PARTS"/><rect left="260" top="0" right="300" bottom="40"/></sprite>')
    sprites.append('<sprite name="DICT_FRAME"><plane name="DICT_FRAME"/><rect left="0" top="0" right="%d" bottom="%d"/></sprite>'
                   % DICT_FRAME[2:])
    sprites.append('<sprite name="DICT_CHIP"><plane name="DICT_CHIP"/><rect left="0" top="0" right="%d" bottom="%d"/></sprite>'
                   % (DICT_CHIP_W, DICT_CHIP_H))
    sprites += ['<sprite name="VOLUME_%s"><plane name="DICT_VOLUME"/><rect left="0" top="%d" right="24" bottom="%d"/></sprite>'
                % (state, 24 * i, 24 * i + 24) for i, state in enumerate("NOP")]
    text("data1/gui/dict_plane.xml", [XML, "<planedef>", '<plane name="DICT_PARTS" src="data1/gui/dict_parts.oxa"/>',
                                      '<plane name="DICT_BACK" src="data1/gui/dict_back.bmp"/>',
                                      '<plane name="DICT_CHIP" src="data1/gui/dict_chip.oxa"/>',
                                      '<plane name="DICT_FRAME" src="data1/gui/dict_frame.oxa"/>',
                                      '<plane name="DICT_VOLUME" src="data1/gui/dict_volume.oxa"/>', "</planedef>"])
    text("data1/gui/dict_sprite.xml", [XML, "<spritedef>", '<planedef src="data1/gui/dict_plane.xml"/>'] + sprites +
         ["</spritedef>"])
    symbols = [XML, "<symbol>", '<include src="data1/gui/symbol.xml"/>', '<spritedef src="data1/gui/dict_sprite.xml"/>',
               '<graphic name="DICT_BACK_G"><sprite name="DICT_BACK"/></graphic>',
               '<graphic name="CHIP_PLATE_G"><sprite name="CHIP_PLATE"/></graphic>',
               '<graphic name="DICT_CHIP_G"><sprite name="DICT_CHIP"/></graphic>',
               '<graphic name="DICT_FRAME_G"><sprite name="DICT_FRAME"/></graphic>',
               '<button name="VOLUME_B"><range left="0" top="0" right="24" bottom="24"/><sprite name="VOLUME_N"/>'
               '<sprite name="VOLUME_O"/><sprite name="VOLUME_P"/></button>',
               '<num name="DICT_NUM">' + "".join('<sprite name="DIGIT%d"/>' % i for i in range(12)) + "</num>",
               '<button name="SMALL_B"><range left="0" top="0" right="60" bottom="20"/><sprite name="SMALL_N"/>'
               '<sprite name="SMALL_O"/><sprite name="SMALL_P"/></button>']
    for page in ICON_PAGES:
        symbols.append('<button name="ICON_%s_B"><range left="0" top="0" right="24" bottom="24"/>'
                       '<sprite name="ICON_%s"/><sprite name="ICON_%s"/><sprite name="ICON_%s"/></button>'
                       % (page, page, page, page))
    text("data1/gui/dict_symbol.xml", symbols + ["</symbol>"])

    def small(name, words, x, y):
        # The words centred on the 60 x 20 button (a double-byte character is 14 wide, others 7).
        width = sum(14 if ord(c) > 0x7F else 7 for c in words)
        return ('<widget name="%s"><button symbol="SMALL_B"/><pos x="%d" y="%d"/></widget>' % (name, x, y) +
                label(name + "_T", words, x + max(6, (60 - width) // 2), y + 2, 14))

    def number(name, x, y):
        return '<widget name="%s"><num name="DICT_NUM"/><pos x="%d" y="%d"/></widget>' % (name, x, y)

    back = '<widget name="BACK"><symbol name="DICT_BACK_G"/></widget>'
    # A chip: the character's small chip button under an opaque plate (the whole plate answers),
    # the name plate and the list number.
    body = ['<panel name="DICT_CHIP"><widget name="CHIP"><symbol name="CHIP_PLATE_G"/></widget>'
            '<widget name="PLATE"><symbol name="DICT_CHIP_G"/></widget>'
            '<widget name="NAME"><face toward="LEFT" battle="false"/><pos x="0" y="3"/></widget>'
            '<widget name="SORT"><panel name="DICT_SORT"/><pos x="%d" y="%d"/></widget></panel>'
            % (DICT_CHIP_W - 8, DICT_CHIP_H - 5),
            '<panel name="DICT_SORT"><widget name="ID"><panel name="DICT_ID"/></widget></panel>',
            '<panel name="DICT_ID">' + number("NUM", 0, 0) + "</panel>",
            '<panel name="DICT_ROW">' + "".join('<widget name="CHIP%d"><panel name="DICT_CHIP"/><pos x="%d" y="0"/></widget>'
                                                 % (c, (DICT_CHIP_W + DICT_CHIP_GAP) * (c - 1)) for c in range(1, 7)) +
            "</panel>",
            '<panel name="PANEL_CHARA">' + "".join('<widget name="ROW%d"><panel name="DICT_ROW"/><pos x="0" y="%d"/></widget>'
                                                    % (r, (DICT_CHIP_H + 4) * (r - 1)) for r in range(1, 7)) + "</panel>",
            '<panel name="DICT_PAGECHANGE">' + small("BUTTON", "次頁", 0, 0) + number("PAGE", 80, 16) + "</panel>",
            '<panel name="PANEL_CHARA_JITEN">' + back + label("CAPTION", "人物辞典", 24, 16, 24) +
            '<widget name="PANEL_CHARA"><panel name="PANEL_CHARA"/><pos x="%d" y="60"/></widget>' % DICT_LIST_X +
            '<widget name="PAGECHANGE"><panel name="DICT_PAGECHANGE"/><pos x="24" y="440"/></widget>'
            # The character pointed at: the bust (its bottom edge stands on its position, the
            # screen's foot, which cuts it where its picture does) and name.
            '<widget name="FACE"><face toward="LEFT" battle="false"/><pos x="500" y="480"/></widget>'
            '<widget name="NAME"><name toward="LEFT"/><pos x="380" y="446"/></widget></panel>']
    # The character page.
    body.append('<panel name="DICT_ICON" type="CTRL">' +
                "".join('<widget name="%s"><button symbol="ICON_%s_B"/></widget>' % (p, p) for p in ICON_PAGES) + "</panel>")
    body.append('<panel name="DICT_ICONS">' + "".join('<widget name="WEAPON%d"><panel name="DICT_ICON"/><pos x="%d" y="0"/></widget>'
                                                       % (i, 30 * (i - 1)) for i in range(1, 5)) + "</panel>")
    body.append('<panel name="DICT_DATA">' + label("NCV", "肩書き", 0, 0, 14) + label("ORIGIN", "出典", 0, 22, 14) +
                label("RUBY", "", 0, -22, 14) + label("NCV_NAME", "", 60, 0, 14) + label("GAME_NAME", "", 60, 22, 14) +
                "</panel>")
    body.append('<panel name="DICT_PAGES">' + label("PAGE_SLASH", "/", 40, 2, 14) + label("PAGE_NOW", "", 0, 2, 14) +
                label("PAGE_MAX", "", 54, 2, 14) + small("CHARALEFT", "<", 100, 0) + small("CHARARIGHT", ">", 170, 0) +
                "</panel>")
    body.append('<panel name="DICT_CHANGE">' + small("BUTTON", "次へ", 0, 0) + number("PAGE", 80, 16) + "</panel>")
    for tab, words in (("ORIJINAL", "原作"), ("VDR", "本編"), ("COMMENT", "解説")):
        body.append('<panel name="DICT_TAB_%s">' % tab + small("BAR_CHARA", "", 0, 0) + caption(tab, words, 30, 2, 14) + "</panel>")
    body.append('<panel name="DICT_PLOT">' + "".join('<widget name="PLOT_%s"><panel name="DICT_TAB_%s"/><pos x="%d" y="0"/></widget>'
                                                      % (t, t, 70 * i) for i, t in enumerate(("ORIJINAL", "VDR", "COMMENT"))) +
                "</panel>")
    body.append('<panel name="CHARA_PAGE">' + back +
                '<widget name="FRAME"><symbol name="DICT_FRAME_G"/><pos x="%d" y="%d"/></widget>' % DICT_FRAME[:2] +
                '<widget name="CHARA_DEFAULT"><symbol name="CHIP_PLATE_G"/><pos x="86" y="126"/></widget>'
                # The character's bust where it has a face (its bottom edge on the position), in
                # its frame.
                '<widget name="FACE"><face toward="LEFT" battle="false"/><pos x="56" y="230"/></widget>' +
                label("CHARA_NAME", "", 240, 40, 28) +
                '<widget name="DATA_CHARA"><panel name="DICT_DATA"/><pos x="240" y="110"/></widget>' +
                label("TEXT", "", 240, 200, 14) +
                '<widget name="WEAPON_ICON"><panel name="DICT_ICONS"/><pos x="40" y="400"/></widget>'
                '<widget name="PAGE_CHANGE_CHARA"><panel name="DICT_PAGES"/><pos x="380" y="440"/></widget>'
                '<widget name="CHANGE_BUTTON"><panel name="DICT_CHANGE"/><pos x="240" y="360"/></widget>'
                '<widget name="PANEL_PLOT"><panel name="DICT_PLOT"/><pos x="240" y="166"/></widget></panel>')
    # The sound room.
    body.append('<panel name="DICT_SOUND_ROW">' + small("PLAY_BUTTON", "再生", 0, 0) + label("TITLE_NUM", "", 66, 2, 14) +
                label("TITLE", "", 96, 2, 14) + "</panel>")
    body.append('<panel name="DICT_SOUND_COLUMN">' +
                "".join('<widget name="PANEL_SOUND_ROW%d"><panel name="DICT_SOUND_ROW"/><pos x="0" y="%d"/></widget>'
                        % (r, 22 * (r - 1)) for r in range(1, 13)) + "</panel>")
    # The volume: eleven squares, the one of the level set lit.
    body.append('<panel name="DICT_VOLUME">' + label("VOLUME_T", "音量", -44, 2, 16) +
                "".join('<widget name="VOLUME_BUTTON_%d"><button symbol="VOLUME_B"/>'
                        '<pos x="%d" y="0"/></widget>' % (n, 28 * n) for n in range(11)) + "</panel>")
    # The composer and where the track plays, each under its caption.
    body.append('<panel name="DICT_DATA_SOUND">' + label("COMPOSE", "作曲", 0, 0, 14) + label("NAME", "", 60, 0, 14) +
                label("USE_T", "使用", 0, 22, 14) + label("USE", "", 60, 22, 14) + "</panel>")
    body.append('<panel name="DICT_SOUND_PAGES">' + label("PAGE_SLASH", "/", 20, 2, 14) + label("PAGE_NOW", "", 0, 2, 14) +
                label("PAGE_MAX", "", 34, 2, 14) + small("CHARALEFT", "<", 60, 0) + small("CHARARIGHT", ">", 130, 0) +
                "</panel>")
    body.append('<panel name="PANEL_SOUND_JITEN">' + back + label("CAPTION", "音楽室", 24, 16, 24) +
                '<widget name="VOLUME"><panel name="DICT_VOLUME"/><pos x="320" y="440"/></widget>'
                '<widget name="PANEL_SOUND_COLOMN1"><panel name="DICT_SOUND_COLUMN"/><pos x="24" y="60"/></widget>'
                '<widget name="PANEL_SOUND_COLOMN2"><panel name="DICT_SOUND_COLUMN"/><pos x="24" y="330"/></widget>' +
                label("TITLE_NUM", "", 340, 60, 20) + label("TITLE", "", 380, 60, 20) +
                '<widget name="DATA_SOUND"><panel name="DICT_DATA_SOUND"/><pos x="340" y="100"/></widget>' +
                label("TEXT", "", 340, 150, 14) +
                '<widget name="CHANGE_BUTTON"><panel name="DICT_CHANGE"/><pos x="340" y="300"/></widget>'
                '<widget name="PAGE_CHANGE_SOUND"><panel name="DICT_SOUND_PAGES"/><pos x="24" y="440"/></widget></panel>')
    gui_file("data1/gui/dict.xml", "data1/gui/dict_symbol.xml", body)

    # Both leads and one raider; each text pages at seven lines.
    entries = [
        (1, "PLAYER_DOVAN", "ドヴァン", "どばん", "MOOR", "見張り隊の隊長", "荒れ野の村に生まれる。\\n槍の名手。",
         "街道の見張り小屋を預かる。", "灯りを絶やさない男。"),
        (2, "PLAYER_MIRETH", "ミレス", "みれす", "WATCH", "旅の技師", "古いからくりの声を聞く。",
         "使いとして街道を急ぐ。", "迷っても引き返さない。"),
        (3, "ENEMY_FEN_SCOUT", "斥候", "せっこう", "FEN", "荒れ野の斥候", "霧にまぎれて動く。", "街道を探る。", "名は知られていない。"),
    ] + DICT_CHARA_ENTRIES
    blocks = [XML, "<dictionary>"]
    for no, key, name, ruby, origin, ncv, profile, intro, comment in entries:
        blocks.append("<chara><no>%d</no><id>%s</id><name>%s</name><ruby>%s</ruby><origin>%s</origin><ncv>%s</ncv>"
                      "<ncv_in></ncv_in><profile>%s</profile><intro>%s</intro><comment>%s</comment></chara>"
                      % (no, key, name, ruby, origin, ncv, profile, intro, comment))
    text("data1/db/dict_chara.xml", blocks + ["</dictionary>"])
    # Every row names a track of the music list; the title's comment runs to a second page.
    tracks = [(0, "TITLE", "灯りのアッシュムーア", "ランタン・ワークス", "タイトル画面",
               "荒れ野の夕暮れ。\\n遠くに灯りがひとつ。\\n風が草を渡る。\\n見張り小屋の窓に火が入る。"
               "\\n街道は静かに延びる。\\n旅人はまだ来ない。\\n夜が降りてくる。\\n灯りだけが待っている。"),
              (1, "STATUS", "見張り小屋", "ランタン・ワークス", "辞典と幕間", "静かな夜の曲。")] + DICT_SOUND_ENTRIES
    blocks = [XML, "<dictionary>"]
    for no, key, title, composer, use, comment in tracks:
        blocks.append("<sound><no>%d</no><id>%s</id><title>%s</title><composer>%s</composer><use>%s</use>"
                      "<comment>%s</comment></sound>" % (no, key, title, composer, use, comment))
    text("data1/db/dict_sound.xml", blocks + ["</dictionary>"])
    # The battle backgrounds the dictionary's weapon demos cycle through: the moor's two lights and
    # the mill's.
    text("data1/list/battle_back.txt", demo_battle_backs.DICTIONARY_BACKS + ["demo/mill_back.xml"])


# ---------------------------------------------------------------------------------------------
# Intermission: the top menu with its chip pages and the status menu with its basic and weapon
# pages, drawn from plates, labels and a digit strip.

INTERMISSION_KEYS = [("INTERMISSION", "data1/gui/intermission.xml")]
KEYS.extend(INTERMISSION_KEYS)

def inter_digit_strip(x, y):
    """Twelve cells of 10 x 16: the digits 0..9, a minus and a plus, in warm white; the ink of a
    digit keeps two columns clear at each side, so neighbours never touch."""
    on = (240, 226, 190, 255)
    return on if demo_digits.bold_digit_cell(x // 10, x % 10, y, 10, 16) else (0, 0, 0, 0)


def intermission_screens():
    bmp24("data1/gui/inter_back.bmp", 640, 480, lambda x, y: mix((24, 30, 44), (58, 48, 40), y / 479))
    # The chip's plate is drawn over the unit's small list chip (its button), opaque, so the
    # plate is what the player sees and points at.
    chip_plate = plate(170, 96, (50, 60, 80), (190, 170, 120))
    oxa("data1/gui/inter_chip.oxa", 170, 96,
        lambda x, y: (lambda p: p[:3] + (255,) if p[3] else p)(chip_plate(x, y)))
    oxa("data1/gui/inter_panel.oxa", 300, 200, plate(300, 200, (40, 44, 60), (150, 140, 110)))
    # The way-out question's plate: opaque, so nothing of the chips shows through it.
    oxa("data1/gui/inter_question.oxa", 300, 140, plate(300, 140, (40, 44, 60), (150, 140, 110), 255))
    oxa("data1/gui/inter_mark.oxa", 24, 24, plate(24, 24, (200, 60, 50), (255, 220, 120)))
    oxa("data1/gui/inter_digits.oxa", 120, 16, inter_digit_strip)
    # A chip's gauge bar (always full: the chip shows the whole value).
    oxa("data1/gui/inter_bar.oxa", 36, 4, lambda x, y: (110, 190, 230, 255) if 0 < y < 3 else (30, 50, 70, 255))
    text("data1/gui/inter_plane.xml", [XML, "<planedef>"] +
         ['<plane name="%s" src="data1/gui/%s"/>' % p for p in
          (("INTER_BACK", "inter_back.bmp"), ("INTER_CHIP", "inter_chip.oxa"), ("INTER_PANEL", "inter_panel.oxa"),
           ("INTER_MARK", "inter_mark.oxa"), ("INTER_DIGITS", "inter_digits.oxa"),
           ("INTER_QUESTION", "inter_question.oxa"), ("INTER_BAR", "inter_bar.oxa"))] + ["</planedef>"])
    sprites = [("INTER_BACK", "INTER_BACK", 0, 0, 640, 480), ("INTER_CHIP", "INTER_CHIP", 0, 0, 170, 96),
               ("INTER_PANEL", "INTER_PANEL", 0, 0, 300, 200), ("INTER_MARK", "INTER_MARK", 0, 0, 24, 24),
               ("INTER_QUESTION", "INTER_QUESTION", 0, 0, 300, 140), ("INTER_BAR", "INTER_BAR", 0, 0, 36, 4)]
    sprites += [("DIGIT%d" % i, "INTER_DIGITS", 10 * i, 0, 10 * i + 10, 16) for i in range(12)]
    text("data1/gui/inter_sprite.xml", [XML, "<spritedef>", '<planedef src="data1/gui/inter_plane.xml"/>'] +
         ['<sprite name="%s"><plane name="%s"/><rect left="%d" top="%d" right="%d" bottom="%d"/></sprite>' % s
          for s in sprites] + ["</spritedef>"])
    text("data1/gui/inter_symbol.xml", [XML, "<symbol>", '<include src="data1/gui/symbol.xml"/>',
                                        '<spritedef src="data1/gui/inter_sprite.xml"/>'] +
         ['<graphic name="%s_G"><sprite name="%s"/></graphic>' % (g, g)
          for g in ("INTER_BACK", "INTER_CHIP", "INTER_PANEL", "INTER_MARK", "INTER_QUESTION", "INTER_BAR")] +
         ['<num name="DIGITS_N">' + "".join('<sprite name="DIGIT%d"/>' % i for i in range(12)) + "</num>",
          "</symbol>"])

    def num(name, x, y):
        return '<widget name="%s"><num name="DIGITS_N"/><pos x="%d" y="%d"/></widget>' % (name, x, y)

    def button(name, words, x, y):
        return ('<widget name="%s"><button symbol="MENU_B"/><pos x="%d" y="%d"/></widget>' % (name, x, y) +
                caption(name + "_T", words, x + 100, y + 7))

    # The row pages are named as the row filler reads them, in the order of the sort keys.
    keys = [("ID", "番号"), ("LV", "レベル"), ("HP", "HP"), ("EN", "EN"), ("SP", "SP"), ("MENTAL", "気力"),
            ("NEXT", "次まで")]
    # The event mark "EV_G" is the map's (its definitions come in with the order screen's).
    body = ['<panel name="EMPTY"></panel>']
    # A chip: its plate, the button the unit's own symbols dress, and one row page per sort key.
    # The row filler writes HP, EN and SP into a gauge "GAGE" (its counter under the key, where
    # the other pages have their number; its bar beside the key's word) and the rest into "NUM".
    gauged = ("HP", "EN", "SP")
    body.append('<remain name="INTER_REMAIN"><current_num_n name="DIGITS_N"/><current_num_e name="DIGITS_N"/></remain>')
    body.append('<gage name="INTER_GAGE"><current_gage name="INTER_BAR_G"/><remain name="INTER_REMAIN" x="28" y="26"/>'
                '</gage>')
    for key, words in keys:
        value = ('<widget name="GAGE"><gage name="INTER_GAGE"/><pos x="26" y="4"/></widget>' if key in gauged
                 else num("NUM", 54, 30))
        body.append('<panel name="SORT_%s">' % key + label("KEY", words, 0, 0, 12) + value + "</panel>")
    body.append('<panel name="SORT_ROWS" type="CTRL">' +
                "".join('<widget name="%s"><panel name="SORT_%s"/></widget>' % (k, k) for k, _ in keys) +
                "</panel>")
    # The chip: the button (the unit's list chip, under the plate; the whole plate answers), the
    # name plate, the level and the sort key's value down the left, the face on the right.
    body.append('<panel name="CHIP_SORT"><widget name="CHIP"><button symbol="MENU_B"/><pos x="0" y="0"/></widget>'
                '<widget name="PLATE"><symbol name="INTER_CHIP_G"/></widget>'
                '<widget name="FACE"><face toward="RIGHT" battle="false"/><pos x="66" y="94"/></widget>'
                '<widget name="NAME"><face toward="LEFT" battle="false"/><pos x="6" y="4"/></widget>' +
                label("LV_T", "レベル", 8, 30, 12) + num("LV", 62, 60) +
                '<widget name="SORT"><panel name="SORT_ROWS"/><pos x="8" y="62"/></widget></panel>')
    body.append('<panel name="CHIPS_SORT">' +
                "".join('<widget name="CHIP%d"><obj/><pos x="%d" y="%d"/></widget>' % (i + 1, 180 * (i % 3), 100 * (i // 3))
                        for i in range(9)) + "</panel>")
    body.append('<panel name="PAGE_CHANGER">' + button("BUTTON", "次の頁", 0, 0) + num("PAGE", 210, 8) + "</panel>")
    # A unit's header as the status fillers read it: the name, level, next and morale in "STATUS"
    # (a number's position is its right and bottom edge).
    body.append('<panel name="INTER_UNIT_STATUS"><widget name="NAME"><name toward="LEFT"/><pos x="0" y="0"/></widget>' +
                "".join(label(n + "_T", words, 0, 40 + 22 * i, 14) + num(n, 120, 56 + 22 * i)
                        for i, (n, words) in enumerate((("LV", "レベル"), ("NEXT", "次まで"), ("KIRYOKU", "気力")))) +
                "</panel>")
    body.append('<panel name="EASY_PLATE"><widget name="PLATE"><symbol name="INTER_PANEL_G"/></widget>'
                '<widget name="STATUS"><panel name="INTER_UNIT_STATUS"/><pos x="16" y="12"/></widget></panel>')
    # The battle values under the status menu's header (INTER_PAGE_BATTLE_VALUES, below), and the
    # basic page's values, skills, talents and items.
    battle_values = [(n, FIGURE_NAMES[n]) for n in ("MOVE", "JUMP", "QUICK", "TOUGH", "PENALTY", "GEKITSUI")]
    basic_values = [(n, FIGURE_NAMES[n]) for n in ("STR", "MGC", "HIT", "AVD", "DEF", "SKL")]
    body.append('<panel name="INTER_BASIC_VALUES">' +
                "".join(label(n + "_T", words, 130 * (i % 3), 22 * (i // 3), 14) +
                        num(n, 130 * (i % 3) + 100, 22 * (i // 3) + 16) for i, (n, words) in enumerate(basic_values)) +
                "</panel>")
    body.append('<panel name="INTER_TEXT_ROWS">' +
                "".join('<widget name="ROW%d"><text font="GOTHIC" size="12" color="#F0E0B0" type="POPUP"></text>'
                        '<pos x="0" y="%d"/></widget>' % (i, 18 * i) for i in range(6)) + "</panel>")
    body.append('<panel name="INTER_ITEM_ROWS">' +
                "".join('<widget name="ROW%d"><obj type="GRAPHIC"/><pos x="%d" y="%d"/></widget>'
                        % (i, 36 * (i % 2), 36 * (i // 2)) for i in range(4)) + "</panel>")
    body.append('<panel name="INTERMISSION"><widget name="BACK"><symbol name="INTER_BACK_G"/></widget>'
                '<widget name="HEADER"><panel name="EMPTY"/></widget>' + label("CAPTION", "幕間", 24, 12, 28) +
                # The chips start under the rows the help's title lays over the screen (86 to 130,
                # up to 238 across), so that its banner hides no chip; their event marks stand 40
                # above them. The buttons stand above those rows, clear of the help's text strip
                # in the bottom right corner; the page turner at the foot, left of that strip.
                '<widget name="CHIPS_SORT"><obj/><pos x="40" y="134"/></widget>'
                '<widget name="PAGECHANGE"><panel name="PAGE_CHANGER"/><pos x="40" y="438"/></widget>'
                # The order screen's own place is (300, 20) inside it.
                '<widget name="SORTUNIT"><obj/><pos x="10" y="-8"/></widget>'
                # The short status under the first row of chips.
                '<widget name="EASY_STATUS"><panel name="EASY_PLATE"/><pos x="320" y="234"/></widget>' +
                button("SAVE", "記録する", 10, 46) + button("TOTITLE", "タイトルへ", 220, 46) +
                button("NEXTSTAGE", "次の章へ", 430, 46) + "</panel>")
    # The way out stands below the screen's centre (320, 240), under the first row of chips (their
    # plates end at 230), on an opaque plate of its own.
    body.append('<panel name="EXIT"><widget name="PLATE"><symbol name="INTER_QUESTION_G"/><pos x="-150" y="-4"/></widget>' +
                button("GOTITLE", "タイトルに戻る", -100, 26) + button("ENDGAME", "ゲームを終わる", -100, 86) + "</panel>")
    # The status menu: unit arrows, page buttons, the page switch's place and two lists of weapons.
    pages = [("STATUS_BASE", "基本"), ("STATUS_WEAPON", "武器"), ("YOUSEI_FND", "鍛錬"), ("YOUSEI_SKILL", "技能"),
             ("YOUSEI_BATTLE", "戦闘"), ("YOUSEI_WEAPON", "武器鍛錬"), ("ITEM", "道具")]
    # The buttons close up (34 apart) so that the unit's portrait stands under them.
    body.append('<panel name="STATUS_MENU">' + button("CHARALEFT", "前の人", 0, 0) + button("CHARARIGHT", "次の人", 0, 34) +
                "".join(button(n, w, 0, 72 + 34 * i) for i, (n, w) in enumerate(pages)) + "</panel>")
    # The status menu's unit plate leaves free the rows under the help's title (86 to 130 on
    # the screen, up to 238 across), which a page's help lays there: the name with the HP, EN
    # and SP gauges on a row above them (each counter over its bar), the battle values with the
    # level, next and morale in three columns below.
    # A header gauge: its counter right-aligned over its bar (36 x 4) with the bar's right end.
    body.append('<gage name="INTER_HEAD_GAGE"><current_gage name="INTER_BAR_G"/>'
                '<remain name="INTER_REMAIN" x="36" y="-4"/></gage>')
    body.append('<panel name="INTER_PAGE_UNIT_STATUS"><widget name="NAME"><name toward="LEFT"/><pos x="0" y="0"/></widget>' +
                "".join(label(n + "_T", words, 92 * i, 32, 14) +
                        '<widget name="%s"><gage name="INTER_HEAD_GAGE"/><pos x="%d" y="50"/></widget>' % (n, 92 * i + 48)
                        for i, (n, words) in enumerate((("HP", "HP"), ("EN", "EN"), ("SP", "SP")))) +
                "".join(label(n + "_T", words, 92 * i, 158, 14) + num(n, 92 * i + 84, 174)
                        for i, (n, words) in enumerate((("LV", "レベル"), ("NEXT", "次まで"), ("KIRYOKU", "気力")))) +
                "</panel>")
    # The portrait stands on the screen's foot under the page buttons (a face is placed by its
    # bottom left corner; the plate lies at 16, 16).
    body.append('<panel name="PAGE_PLATE"><widget name="PLATE"><symbol name="INTER_PANEL_G"/></widget>'
                '<widget name="FACE"><face toward="LEFT" battle="false"/><pos x="454" y="464"/></widget>'
                '<widget name="STATUS"><panel name="INTER_PAGE_UNIT_STATUS"/><pos x="16" y="12"/></widget></panel>')
    body.append('<panel name="INTER_PAGE_BATTLE_VALUES">' +
                "".join(label(n + "_T", words, 92 * (i % 3), 22 * (i // 3), 14) +
                        num(n, 92 * (i % 3) + 84, 16 + 22 * (i // 3)) for i, (n, words) in enumerate(battle_values)) +
                "</panel>")
    body.append('<panel name="CHARA_STATUS"><widget name="BACK"><symbol name="INTER_BACK_G"/></widget>'
                '<widget name="CLEARTITLE"><panel name="EMPTY"/></widget>'
                '<widget name="EASY_STATUS"><panel name="PAGE_PLATE"/><pos x="16" y="16"/></widget>'
                '<widget name="BATTLE_STATUS"><panel name="INTER_PAGE_BATTLE_VALUES"/><pos x="32" y="142"/></widget>'
                '<widget name="MENU"><panel name="STATUS_MENU"/><pos x="424" y="10"/></widget>'
                '<widget name="CHARAPANEL"><obj/><pos x="16" y="226"/></widget></panel>')
    body.append('<panel name="PANEL_BASICSTATUS">' + label("CAPTION", "基本の能力", 0, 0, 20) +
                '<widget name="BASIC"><panel name="INTER_BASIC_VALUES"/><pos x="0" y="30"/></widget>' +
                label("SKILL_T", "技能", 0, 82, 14) + label("TALENT_T", "特性", 130, 82, 14) + label("ITEM_T", "道具", 260, 82, 14) +
                '<widget name="SKILL"><panel name="INTER_TEXT_ROWS"/><pos x="0" y="104"/></widget>'
                '<widget name="TALENT"><panel name="INTER_TEXT_ROWS"/><pos x="130" y="104"/></widget>'
                '<widget name="ITEM"><panel name="INTER_ITEM_ROWS"/><pos x="260" y="104"/></widget></panel>')
    body.append('<panel name="WEAPON_LINE">' + label("WEAPONNAME", "", 0, 0) + num("ATK", 240, 4) + "</panel>")
    body.append('<panel name="WEAPON_LINES">' +
                "".join('<widget name="LINE%d"><panel name="WEAPON_LINE"/><pos x="0" y="%d"/></widget>' % (i, 30 * (i - 1))
                        for i in (1, 2, 3)) + "</panel>")
    body.append('<panel name="WEAPON_DETAILS" type="CTRL">' +
                "".join('<widget name="DETAIL%d"><panel name="EMPTY"/></widget>' % i for i in (1, 2, 3)) + "</panel>")
    body.append('<panel name="WEAPON_PANEL"><widget name="LINES"><panel name="WEAPON_LINES"/></widget>'
                '<widget name="DETAILS"><panel name="WEAPON_DETAILS"/><pos x="0" y="100"/></widget></panel>')
    body.append('<panel name="PANEL_WEAPONSTATUS">' + label("CAPTION", "武器", 0, 0, 20) +
                '<widget name="PANEL"><obj/><pos x="0" y="36"/></widget>'
                '<widget name="CHANGE"><panel name="PAGE_CHANGER"/><pos x="0" y="170"/></widget></panel>')
    body.insert(0, '<include src="data1/gui/inter_upgrades.xml"/>')
    # The order screen ("SORTUNIT", "SORT_CIRCLE") and its arrow clips are the map's; the map's
    # file names its own symbol file, read into the intermission's symbols. Its "EV_G" comes first.
    body.insert(1, '<include src="data1/gui/slg_spirits.xml"/>')
    gui_file("data1/gui/intermission.xml", "data1/gui/inter_symbol.xml", body)


# ---------------------------------------------------------------------------------------------
# Chapter 1's map: the moor road, 12 x 10 cells drawn as diamonds of 64 x 32 on one picture,
# and the map tokens of the units.

MAP_W, MAP_H = 12, 10
MOOR_TILE = (240, 200)
# Terrain: colour, move cost, height, (hp, en, hit, defence) corrections.
TERRAIN = {
    "road": ((156, 134, 92), 1, 0, (0, 0, 0, 0)),
    "heath": ((92, 112, 62), 1, 0, (0, 0, 0, 10)),
    "bog": ((58, 82, 74), 2, 0, (0, 0, -10, -10)),
    "stone": ((140, 138, 150), 1, 2, (0, 0, 10, 20)),
}


def moor_terrain(x, y):
    if (x, y) == (6, 7):
        return "stone"
    if (7 <= x <= 9 and 1 <= y <= 2) or (2 <= x <= 3 and 7 <= y <= 8):
        return "bog"
    if y in (4, 5):
        return "road"
    return "heath"


def moor_tile(px, py):
    """Open moor at night: dark heather in soft bands."""
    band = 0.5 + 0.5 * math.sin((px + 2 * py) / 23.0)
    return mix((30, 38, 34), (44, 54, 44), band * 0.6)


def moor_road_map():
    # The stone's height does not raise its picture.
    write_map("map/01_moor_road.map", (MAP_W, MAP_H), TERRAIN, moor_terrain,
              ("MOOR_TILE", "data1/map/moor_tile.bmp", MOOR_TILE, moor_tile),
              ("data1/map/plane.xml", "data1/map/sprite.xml", "data1/map/chip_%s.oxa", "CHIP_%s"),
              demo_battle_backs.MOOR_ROAD_BACK, (2, 4))


def map_screen_definitions():
    """The map scene's own definitions: its command screens, panels (with the message windows)
    and spirit screens."""
    text("data1/gui/slg.xml", [XML, "<interface>", '<include src="data1/gui/slg_commands.xml"/>',
                               '<include src="data1/gui/slg_panels.xml"/>', '<include src="data1/gui/slg_spirits.xml"/>',
                               "</interface>"])


# The map scene's definitions.
MAP_KEYS = [("SLG", "data1/gui/slg.xml")]
KEYS.extend(MAP_KEYS)


# Map tokens: a disc in the side's colour with a pale mark towards the facing (top, left,
# bottom, right); a greyed row for units that have acted.
# Every token's symbols also hold the chip button of the character list (which lists the enemies
# too) and, for the leads, of the intermission.
CHIP_BUTTON = ['<include src="data1/gui/dict_symbol.xml"/>',
                    '<button name="BUTTON_INTER"><range left="0" top="0" right="40" bottom="40"/>'
                    '<sprite name="CHIP_PLATE"/><sprite name="CHIP_PLATE"/><sprite name="CHIP_PLATE"/></button>']
TOKENS = [("lead", (70, 110, 200)), ("raider", (190, 70, 60)), ("automaton", (150, 90, 170))]
FACINGS = [(0, -1), (-1, 0), (0, 1), (1, 0)]


def token_sheet(colour):
    def pixel(x, y):
        col, row = x // 32, y // 32
        cx, cy = x % 32 - 15.5, y % 32 - 15.5
        r = math.hypot(cx, cy)
        if r > 13:
            return (0, 0, 0, 0)
        dx, dy = FACINGS[col]
        body = colour if row == 0 else mix(colour, (110, 110, 110), 0.7)
        if r > 11.5:
            return (20, 20, 24, 255)
        if math.hypot(cx - dx * 7, cy - dy * 7) < 3.5:
            return (250, 240, 200, 255)
        return body + (255,)
    return pixel


# The character's picture of the dictionary and the save list ("DEFO" of the token's symbols):
# the token facing the viewer drawn large, lit from the upper left, on a dusky round plate.
PORTRAIT = 160


def token_portrait(colour):
    def pixel(x, y):
        cx, cy = x - (PORTRAIT - 1) / 2, y - (PORTRAIT - 1) / 2
        r = math.hypot(cx, cy)
        if r > 78:
            return (0, 0, 0, 0)
        if r > 74:
            return (20, 20, 24, 255)
        if r > 66:
            return mix((40, 42, 54), (90, 88, 100), (66 - cy) / 132) + (255,)
        if r > 60:
            return (20, 20, 24, 255)
        if math.hypot(cx, cy - 32) < 15:
            return (250, 240, 200, 255)
        light = max(0.0, 1 - math.hypot(cx + 24, cy + 24) / 90)
        return mix(mix(colour, (16, 16, 20), 0.35), (255, 255, 255), 0.55 * light) + (255,)
    return pixel


def unit_tokens():
    planes = [XML, "<planedef>"]
    sprites = [XML, "<spritedef>", '<planedef src="data1/map/token_plane.xml"/>']
    portraits = [XML, "<planedef>"]
    for name, colour in TOKENS:
        oxa("data1/map/token_%s.oxa" % name, 128, 64, token_sheet(colour))
        oxa("data1/map/portrait_%s.oxa" % name, PORTRAIT, PORTRAIT, token_portrait(colour))
        portraits.append('<plane name="PORTRAIT_%s" src="data1/map/portrait_%s.oxa"/>' % (name.upper(), name))
        # One sprite file per token, so that each symbol file's "DEFO" is its own picture.
        text("data1/map/portrait_%s_sprite.xml" % name,
             [XML, "<spritedef>", '<planedef src="data1/map/portrait_plane.xml"/>',
              '<sprite name="DEFO"><plane name="PORTRAIT_%s"/><rect left="0" top="0" right="%d" bottom="%d"/></sprite>'
              % (name.upper(), PORTRAIT, PORTRAIT), "</spritedef>"])
        planes.append('<plane name="TOKEN_%s" src="data1/map/token_%s.oxa"/>' % (name.upper(), name))
        for row, when in enumerate(("BEFORE", "AFTER")):
            for col, way in enumerate(("TOP", "LEFT", "BOTTOM", "RIGHT")):
                sprites.append('<sprite name="%s_%s_%s"><plane name="TOKEN_%s"/>'
                               '<rect left="%d" top="%d" right="%d" bottom="%d"/><offset x="16" y="24"/></sprite>'
                               % (name.upper(), when, way, name.upper(), col * 32, row * 32, col * 32 + 32,
                                  row * 32 + 32))
        text("map/%s.xml" % name, [XML, "<symbol>", '<spritedef src="data1/map/token_sprite.xml"/>',
                                   '<spritedef src="data1/map/portrait_%s_sprite.xml"/>' % name] +
             ['<graphic name="%s_%s"><sprite name="%s_%s_%s"/></graphic>' % (when, way, name.upper(), when, way)
              for when in ("BEFORE", "AFTER") for way in ("TOP", "LEFT", "BOTTOM", "RIGHT")] +
             CHIP_BUTTON +
             ['<include src="%s"/>' % demo_map_panels.unit_clip_file(name)] +
             # The walk, jump and pinch clips (tools/demo_map_commands.py) name the graphics above.
             ['<include src="data1/map/%s_clips.xml"/>' % name, "</symbol>"])
    text("data1/map/token_plane.xml", planes + ["</planedef>"])
    text("data1/map/token_sprite.xml", sprites + ["</spritedef>"])
    text("data1/map/portrait_plane.xml", portraits + ["</planedef>"])
    own_chips([line for line in planes if line.startswith("<plane ")],
              [line for line in sprites if line.startswith("<sprite ")])


# The player's characters with list chips of their own (character key, face, map token): their
# map symbol files are their token's with the chip buttons showing their face.
OWN_CHIPS = [("PLAYER_DOVAN", "FACE_DOVAN", "lead"), ("PLAYER_MIRETH", "FACE_MIRETH", "lead"),
             (demo_story.ALLY, "FACE_HESK", "lead")]


def own_chip_file(chara):
    """The map symbol file of a character (map/<file>.xml): its own where it has its own chips."""
    faces = dict((name, stem) for name, stem, _ in demo_faces.FACES)
    return dict((key, faces[face]) for key, face, _ in OWN_CHIPS).get(chara)


def own_chip(look, colour):
    """A character's list chip, 40 x 40 (row 0 ready, row 1 acted, greyed as its token is): its
    face in a round frame on its side's colour, so that the unit lists say who is who."""
    bust = demo_faces.portrait(look)

    def pixel(x, y):
        row, cy = y // 40, y % 40
        dx, dy = x - 19.5, cy - 19.5
        r = math.hypot(dx, dy)
        if r > 19.5:
            return (0, 0, 0, 0)
        if r > 17.5:
            c = (230, 220, 180)
        else:
            sx, sy = int(round(demo_faces.HX + dx * 1.6)), int(round(demo_faces.HY + 6 + dy * 1.6))
            p = bust(sx, sy) if 0 <= sx < demo_faces.FACE_W and 0 <= sy < demo_faces.FACE_H else demo_faces.KEY
            c = mix(colour, (16, 16, 20), 0.3) if p == demo_faces.KEY else tuple(int(v) for v in p)
        if row == 1:
            c = mix(c, (90, 90, 90), 0.45)
        return tuple(c) + (255,)
    return pixel


def own_chips(token_planes, token_sprites):
    """Each own-chip character's symbol file reads one sprite file: the tokens' sprites and its
    chips (under names and a plane of its own), as the symbol reader looks its sprites up there."""
    looks = dict((name, (stem, look)) for name, stem, look in demo_faces.FACES)
    colours = dict(TOKENS)
    for key, face, token in OWN_CHIPS:
        stem, look = looks[face]
        chip = "OWN_CHIP_%s" % stem.upper()
        oxa("data1/map/face_chip_%s.oxa" % stem, 40, 80, own_chip(look, colours[token]))
        # Its picture of the dictionary and the save list ("DEFO"): its token's, in a file of its
        # own as each symbol file reads its own pictures.
        oxa("data1/map/portrait_%s.oxa" % stem, PORTRAIT, PORTRAIT, token_portrait(colours[token]))
        text("data1/map/portrait_%s_plane.xml" % stem,
             [XML, "<planedef>", '<plane name="PORTRAIT_%s" src="data1/map/portrait_%s.oxa"/>' % (stem.upper(), stem),
              "</planedef>"])
        text("data1/map/portrait_%s_sprite.xml" % stem,
             [XML, "<spritedef>", '<planedef src="data1/map/portrait_%s_plane.xml"/>' % stem,
              '<sprite name="DEFO"><plane name="PORTRAIT_%s"/><rect left="0" top="0" right="%d" bottom="%d"/></sprite>'
              % (stem.upper(), PORTRAIT, PORTRAIT), "</spritedef>"])
        text("data1/map/face_chip_%s_plane.xml" % stem,
             [XML, "<planedef>"] + token_planes +
             ['<plane name="%s" src="data1/map/face_chip_%s.oxa"/>' % (chip, stem), "</planedef>"])
        text("data1/map/face_chip_%s_sprite.xml" % stem,
             [XML, "<spritedef>", '<planedef src="data1/map/face_chip_%s_plane.xml"/>' % stem] + token_sprites +
             ['<sprite name="%s%d"><plane name="%s"/><rect left="0" top="%d" right="40" bottom="%d"/>'
              '</sprite>' % (chip, row, chip, 40 * row, 40 * row + 40) for row in range(2)] + ["</spritedef>"])
        chips = ['<button name="%s"><range left="0" top="0" right="40" bottom="40"/>%s</button>'
                 % (name, '<sprite name="%s%d"/>' % (chip, row) * 3)
                 for name, row in (("BUTTON_INTER", 0), ("BUTTON_SLG", 1))]
        text("map/%s.xml" % stem, [XML, "<symbol>", '<spritedef src="data1/map/face_chip_%s_sprite.xml"/>' % stem,
                                   '<spritedef src="data1/map/portrait_%s_sprite.xml"/>' % stem] +
             ['<graphic name="%s_%s"><sprite name="%s_%s_%s"/></graphic>' % (when, way, token.upper(), when, way)
              for when in ("BEFORE", "AFTER") for way in ("TOP", "LEFT", "BOTTOM", "RIGHT")] + chips +
             ['<include src="%s"/>' % demo_map_panels.unit_clip_file(token),
              '<include src="data1/map/%s_clips.xml"/>' % token, "</symbol>"])


if __name__ == "__main__":
    main()
