#!/usr/bin/env python3
"""Writes the sample game's start-up data into demo/: the key table, the music and sound
lists, the overlay's symbols and pictures, and the databases the boot scene reads.

Everything is generated here (pictures drawn from shapes and gradients, sounds from tones), so
running the script again recreates the same bytes. Text files are CP932 with CR LF line ends.
Usage: tools/make_demo.py [demo folder]
"""
import math
import os
import struct
import sys
import wave

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "demo")


def put(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


def text(path, lines):
    """A CP932 text file, each line ended by CR LF."""
    put(path, "".join(line + "\r\n" for line in lines).encode("cp932"))


def bmp24(path, width, height, pixel):
    """A bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b)."""
    row_size = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        rows.append(bytes(row))
    image = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    put(path, header + info + image)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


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


def cursor(x, y):
    """An arrow head on the key colour (pure green is transparent)."""
    if x <= y and x + y // 2 <= 20 and y < 24:
        edge = x == 0 or x == y or x + y // 2 >= 19 or y == 23
        return (30, 20, 10) if edge else (250, 230, 170)
    return (0, 255, 0)


def portrait(base):
    def pixel(x, y):
        dx, dy = x - 64, y - 60
        if dx * dx + dy * dy <= 40 * 40:
            return mix(base, (250, 220, 190), 0.6)
        if y > 100 and abs(dx) < 56:
            return base
        return (0, 255, 0)
    return pixel


def tone_wav(path, freqs, seconds, volume=0.35):
    """16-bit mono 22050 Hz: the tones one after another, each with a short fade."""
    rate = 22050
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    frames = bytearray()
    per = int(rate * seconds / len(freqs))
    for f in freqs:
        for i in range(per):
            env = min(1.0, i / 200.0, (per - i) / 400.0)
            frames += struct.pack("<h", int(32767 * volume * env * math.sin(2 * math.pi * f * i / rate)))
    with wave.open(full, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


XML = '<?xml version="1.0" encoding="Shift_JIS"?>'
# The game-data readers take the short declaration.
DATA_XML = "<?xml?>"

KEYS = [
    ("BGM", "data1/list/bgm.txt"),
    ("BGM_ID", "data1/list/bgm_id.txt"),
    ("SE", "data1/list/se.txt"),
    ("SE_ID", "data1/list/se_id.txt"),
    ("FOWARD", "data1/overlay/symbol.xml"),
    ("FACE_MAP", "data1/db/facemap.xml"),
    ("CHARA_ID", "data1/db/chara_id.txt"),
    ("WEAPON_ID", "data1/db/weapon_id.txt"),
    ("FLAG_ID", "data1/db/flag_id.txt"),
    ("SCENARIO", "data1/db/scenario.xml"),
    ("CHARA_INIT", "data1/db/chara.xml"),
    ("CHARA_GROWTH", "data1/db/status.xml"),
    ("ITEM_NAME", "data1/db/item_name.txt"),
]

GROWTH_TYPES = ["NORMAL"]


def main():
    text("data1/config.xml", [XML, "<config>"] +
         ['<confinfo id="%s" src="%s"/>' % kv for kv in KEYS + FRONT_END_KEYS] + ["</config>"])

    # Music (front_end_music); effects: a click and a decide chime.
    # List lines end a name at "/", so list paths use backslashes.
    text("data1/list/se.txt", ["// effect files and their numbers", "sound\\se\\click.wav, 0",
                               "sound\\se\\decide.wav, 1"])
    text("data1/list/se_id.txt", ["SE_CLICK", "SE_DECIDE"])
    tone_wav("sound/se/click.wav", [880], 0.06)
    tone_wav("sound/se/decide.wav", [660, 990], 0.2)

    # Overlay: the loading picture and the cursor.
    bmp24("data1/overlay/load.bmp", 640, 480, loading_picture)
    bmp24("data1/overlay/cursor.bmp", 24, 24, cursor)
    text("data1/overlay/plane.xml", [XML, "<planedef>",
                                     '<plane name="LOAD" src="data1/overlay/load.bmp"/>',
                                     '<plane name="CURSOR" src="data1/overlay/cursor.bmp"/>',
                                     "</planedef>"])
    text("data1/overlay/sprite.xml", [XML, "<spritedef>", '<planedef src="data1/overlay/plane.xml"/>',
                                      '<sprite name="LOAD"><plane name="LOAD"/>'
                                      '<rect left="0" top="0" right="640" bottom="480"/></sprite>',
                                      '<sprite name="CURSOR"><plane name="CURSOR"/>'
                                      '<rect left="0" top="0" right="24" bottom="24"/></sprite>',
                                      "</spritedef>"])
    text("data1/overlay/symbol.xml", [XML, "<symbol>", '<spritedef src="data1/overlay/sprite.xml"/>',
                                      '<graphic name="BACK_LOAD_G"><sprite name="LOAD"/></graphic>',
                                      '<graphic name="JITEN_CAUTION_G"><sprite name="LOAD"/></graphic>',
                                      '<graphic name="CURSOL_G"><sprite name="CURSOR"/></graphic>',
                                      "</symbol>"])

    # Faces of the two leads.
    bmp24("data1/face/dovan.bmp", 128, 160, portrait((60, 80, 140)))
    bmp24("data1/face/mireth.bmp", 128, 160, portrait((140, 70, 60)))
    bmp24("data1/face/chief.bmp", 128, 160, portrait((90, 60, 40)))
    text("data1/face/plane.xml", [XML, "<planedef>", '<plane name="DOVAN" src="data1/face/dovan.bmp"/>',
                                  '<plane name="MIRETH" src="data1/face/mireth.bmp"/>',
                                  '<plane name="CHIEF" src="data1/face/chief.bmp"/>', "</planedef>"])
    text("data1/face/sprite.xml", [XML, "<spritedef>", '<planedef src="data1/face/plane.xml"/>'] +
         ['<sprite name="%s"><plane name="%s"/><rect left="0" top="0" right="128" bottom="160"/></sprite>'
          % (n, n) for n in ("DOVAN", "MIRETH", "CHIEF")] + ["</spritedef>"])
    for name in ("DOVAN", "MIRETH", "CHIEF"):
        text("data1/face/%s.xml" % name.lower(), ['<face><spritedef src="data1/face/sprite.xml"/>'
                                                  '<faceinfo name="NORMAL"><sprite name="%s"/><sprite name="%s"/></faceinfo></face>'
                                                  % (name, name)])
    text("data1/db/facemap.xml", [DATA_XML, "<facemap>",
                                  '<face name="FACE_DOVAN" src="data1/face/dovan.xml"/>',
                                  '<face name="FACE_MIRETH" src="data1/face/mireth.xml"/>',
                                  '<face name="FACE_CHIEF" src="data1/face/chief.xml"/>', "</facemap>"])

    # Databases: the two leads, one weapon, a flag, chapter 01_C and two items.
    text("data1/db/chara_id.txt", ["PLAYER_DOVAN", "PLAYER_MIRETH"] + [key for key, _, _, _, _, _ in ENEMIES])
    text("data1/db/weapon_id.txt", ["W_WATCH_SPEAR"] + [weapon for _, _, _, _, weapon, _ in ENEMIES])
    text("data1/db/flag_id.txt", ["MET_MESSENGER"] + HELP_TOPICS)
    text("data1/db/item_name.txt", ["灯油", "携帯食"])
    text("data1/db/scenario.xml", [DATA_XML, "<game>",
                                   '<scenario id="01_C"><title no="1">見張り小屋</title>'
                                   '<expert normal="100" hard="200"/>'
                                   '<adv src="adv/01_watchhouse.txt"/><slg src="map/01_moor_road.xml"/>'
                                   "</scenario>", "</game>"])
    leads = [("PLAYER_DOVAN", "ドヴァン", "FACE_DOVAN"), ("PLAYER_MIRETH", "ミレス", "FACE_MIRETH")]
    charas = [DATA_XML, "<chara>"]
    for key, name, face in leads:
        charas.append('<character id="%s"><init name="%s"><face id="%s"/><map src="map/lead.xml"/>'
                      '<demo src="demo/lead.dat" symbol="LEAD"/><nature type="STRONG"/>'
                      '<growth type="FIGHT_STANDART"/><fund strength="120" magic="80" hit="140" defence="90" '
                      'avoid="110" skill="100" sp="60"/><battle hp="3200" en="180" tough="900" quick="120" '
                      'move="5" jump="2"/><talent id="COUNTER" attr="1"/><weapon id="W_WATCH_SPEAR"/><weaponcost type="B"/><item num="3"/>'
                      "</init><growth></growth></character>" % (key, name, face))
    for key, name, face, token, weapon, (hp, move) in ENEMIES:
        charas.append('<character id="%s"><init name="%s"><face id="%s"/><map src="map/%s.xml"/>'
                      '<demo src="demo/%s.dat" symbol="%s"/><nature type="STRONG"/>'
                      '<growth type="FIGHT_STANDART"/><fund strength="100" magic="40" hit="110" defence="80" '
                      'avoid="80" skill="70" sp="20"/><battle hp="%d" en="100" tough="700" quick="100" '
                      'move="%d" jump="1"/><weapon id="%s"/><weaponcost type="C"/><item num="0"/>'
                      "</init><growth></growth></character>" % (key, name, face, token, token, token.upper(), hp,
                                                                 move, weapon))
    text("data1/db/chara.xml", charas + ["</chara>"])
    fund = ('<fund strength="3" magic="2" hit="3" defence="2" avoid="3" skill="2" sp="4"/>')
    text("data1/db/status.xml", ['<?xml version="1.0"?>', "<status>", '<growth type="FIGHT_STANDART">'] +
         ['<growthinfo lv="%d">%s</growthinfo>' % (lv, fund) for lv in range(2, 11)] +
         ["</growth>", "</status>"])
    write_adventure()
    moor_road_map()
    unit_tokens()
    map_screen_definitions()


# The enemies of chapter 1: key, shown name, face, map token, weapon, (HP, move).
ENEMIES = [
    ("RAIDER", "荒れ野の盗賊", "FACE_CHIEF", "raider", "W_RAIDER_AXE", (1800, 4)),
    ("AUTOMATON", "古い機械兵", "FACE_CHIEF", "automaton", "W_AUTOMATON_ARM", (2600, 3)),
    ("RAIDER_CHIEF", "盗賊の頭ガルム", "FACE_CHIEF", "raider", "W_RAIDER_AXE", (2800, 4)),
]


# The adventure screen's key; read when the key table is written.
ADVENTURE_KEYS = [("ADV", "data1/adv/gui.xml")]
KEYS.extend(ADVENTURE_KEYS)
# The help window's own definitions.
HELP_KEYS = [("HELP", "data1/gui/help.xml")]
KEYS.extend(HELP_KEYS)


def backdrop(top, bottom, ground):
    """A 640 x 480 backdrop: a sky gradient over a ground band with a horizon line."""
    def pixel(x, y):
        if y < 300:
            return mix(top, bottom, y / 300.0)
        shade = 0.85 + 0.15 * math.sin(x / 23.0 + y / 11.0)
        return tuple(int(c * shade) for c in ground)
    return pixel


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

    def window(name, x, toward):
        return ('<panel name="%s"><pos x="%d" y="330"/>'
                '<widget name="FACE"><face toward="%s" battle="false"/><pos x="0" y="0"/></widget>'
                '<widget name="NAME"><face toward="%s" battle="false"/><pos x="0" y="120"/></widget>'
                '<widget name="MSG_TEXT"><text size="16" color="#FFFFFF"/><pos x="140" y="10"/></widget>'
                "</panel>" % (name, x, toward, toward))
    text("data1/adv/gui.xml", [XML, "<interface>", window("MSG_LEFT", 10, "LEFT"), window("MSG_RIGHT", 150, "RIGHT"),
                               '<panel name="PLACE"><pos x="16" y="16"/>'
                               '<widget name="MSG_TEXT"><text size="18" color="#FFFFFF"/></widget></panel>',
                               '<panel name="PANEL_ITEMGET"><pos x="200" y="160"/>'
                               '<widget name="BACK"><text size="14" color="#FFFFFF">――――――――</text></widget>'
                               '<widget name="GET"><text size="16" color="#FFFF80">入手しました</text>'
                               '<pos x="0" y="20"/></widget>'] +
         ['<widget name="ROW%d"><text size="16" color="#FFFFFF"/><pos x="0" y="%d"/></widget>' % (r, 30 + 22 * r)
          for r in range(1, 5)] + ["</panel>", "</interface>"])
    # Paths inside the script are relative to the data folder, like every other key's file.
    text("adv/01_watchhouse.txt", [
        XML, "<adv>", '<backdef src="data1/adv/back.xml"/>',
        '<fun name="WATCH">',
        '  <msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">今夜も荒れ野は静かだ。\\n……静かすぎる。</msg>',
        '  <wait kind="INPUT"/>',
        "</fun>",
        "<main>",
        '  <fade ctrl="FADE_IN" frame="1" color="BLACK"/>',
        '  <back id="WATCH_HOUSE"/>',
        '  <bgm ctrl="PLAY" id="TITLE"/>',
        '  <state side="LEFT" ctrl="VISIBLE" flag="true"/>',
        '  <fade ctrl="FADE_OUT" frame="30"/>',
        '  <wait kind="FADE"/>',
        '  <call name="WATCH"/>',
        '  <state side="RIGHT" ctrl="VISIBLE" flag="true"/>',
        '  <msg side="RIGHT" chara="FACE_MIRETH" face="NORMAL" mask="true">そこの見張り番、灯りを貸して。</msg>',
        '  <se ctrl="PLAY" id="SE_CLICK"/>',
        '  <wait kind="INPUT"/>',
        '  <cond hero="MIRETH"><msg side="RIGHT" chara="FACE_MIRETH" face="NORMAL">ミレスよ。道に迷ったの。</msg></cond>',
        '  <cond hero="DOVAN"><msg side="RIGHT" chara="FACE_MIRETH" face="NORMAL">使いの者よ。急ぎなの。</msg></cond>',
        '  <wait kind="INPUT"/>',
        '  <item_ctrl ctrl="ADD"><item id="MEDI" value="2"/><item id="BP" value="500"/></item_ctrl>',
        '  <fade ctrl="FADE_IN" frame="20" color="BLACK"/>',
        '  <wait kind="FADE"/>',
        '  <back id="MOOR_ROAD"/>',
        '  <fade ctrl="FADE_OUT" frame="20"/>',
        '  <wait kind="FADE"/>',
        '  <msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">夜明けまでに街道へ出よう。</msg>',
        '  <wait kind="INPUT"/>',
        '  <bgm ctrl="FADE_OUT" fade="30"/>',
        '  <wait kind="BGM"/>',
        "</main>", "</adv>"])

    front_end_music()
    front_end_screens()
    front_end_databases()
    help_file()
    handover_screen()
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


def tune_wav(path, notes, beat, volume=0.25):
    """A plucked melody over a drone fifth, 16-bit mono 22050 Hz; notes are (Hz, beats)."""
    rate = 22050
    frames = bytearray()
    for freq, beats in notes:
        n = int(rate * beat * beats)
        for i in range(n):
            t = i / rate
            env = min(1.0, i / 300.0) * math.exp(-2.5 * t / (beat * beats))
            v = env * (math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t))
            v += 0.25 * (math.sin(2 * math.pi * 131 * t) + 0.6 * math.sin(2 * math.pi * 196 * t))
            frames += struct.pack("<h", max(-32767, min(32767, int(32767 * volume * v / 1.6))))
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with wave.open(full, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def find_ogg_encoder():
    """tools/ogg_encode as built by CMake (VDR_OGG_ENCODE names it elsewhere)."""
    named = os.environ.get("VDR_OGG_ENCODE")
    if named:
        return named
    build = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build")
    for kind in ("release", "dev", "asan"):
        candidate = os.path.join(build, kind, "tools", "ogg_encode")
        if os.path.exists(candidate):
            return candidate
    return None


def front_end_music():
    """The title track as Ogg Vorbis (encoded by tools/ogg_encode), the hero selection's as WAV."""
    text("data1/list/bgm.txt", ["// music files, one a line; the line is the track number",
                                "sound\\bgm\\title.ogg", "sound\\bgm\\status.wav"])
    text("data1/list/bgm_id.txt", ["TITLE", "STATUS"])
    tune_wav("sound/bgm/status.wav", [(330, 1), (392, 1), (440, 2), (392, 1), (330, 3)], 0.4, 0.18)
    encoder = find_ogg_encoder()
    source = os.path.join(ROOT, "sound", "bgm", "title_source.wav")
    tune_wav("sound/bgm/title_source.wav", TITLE_TUNE, 0.35)
    try:
        if encoder:
            import subprocess
            subprocess.check_call([encoder, source, os.path.join(ROOT, "sound", "bgm", "title.ogg"), "0.2"])
        else:
            print("make_demo: no tools/ogg_encode built; sound/bgm/title.ogg left as it is", file=sys.stderr)
    finally:
        os.remove(source)


def oxa(path, width, height, pixel):
    """The engine's own picture format: header, then ARGB8888 pixels from the top row, stored
    plain; pixel(x, y) gives (r, g, b, a)."""
    body = bytearray()
    for y in range(height):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            body += bytes((b, g, r, a))
    header = b"oxa\0" + struct.pack("<iiIII", width, height, 0, len(body), len(body))
    put(path, header + bytes(body))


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


def plate(width, height, fill, edge):
    """A rounded plate with a soft edge; outside the corners it is transparent."""
    def pixel(x, y):
        r = 8
        dx = max(r - x, 0, x - (width - 1 - r))
        dy = max(r - y, 0, y - (height - 1 - r))
        d = math.hypot(dx, dy)
        if d > r:
            return (0, 0, 0, 0)
        if d > r - 2 or x < 2 or y < 2 or x >= width - 2 or y >= height - 2:
            return edge + (255,)
        return mix(fill, (0, 0, 0), y / (height * 3)) + (200,)
    return pixel


def menu_buttons(x, y):
    """Three plates of 200 x 32 one under another: normal, over, pressed."""
    row = y // 32
    fills = [(60, 50, 70), (120, 90, 60), (170, 120, 60)]
    return plate(200, 32, fills[row], (210, 180, 120))(x, y % 32)


def standing(base, hair):
    """A standing figure of 200 x 360: head, hair, body and legs on a transparent ground."""
    def pixel(x, y):
        cx = 100
        if (x - cx) ** 2 + (y - 60) ** 2 <= 34 ** 2:
            if y < 50 and (x - cx) ** 2 + (y - 52) ** 2 >= 26 ** 2:
                return hair + (255,)
            return (236, 206, 176, 255)
        if 96 <= y <= 250 and abs(x - cx) <= 30 + (y - 96) // 6:
            return mix(base, (0, 0, 0), (y - 96) / 400) + (255,)
        if 250 < y <= 350 and 10 <= abs(x - cx) <= 34:
            return (50, 44, 40, 255)
        return (0, 0, 0, 0)
    return pixel


def gui_file(path, symbol_file, body):
    text(path, [XML, "<interface>", '<symboldef src="%s"/>' % symbol_file] + body + ["</interface>"])


def label(name, words, x, y, size=18, color="#F0E0B0"):
    return ('<widget name="%s"><text font="GOTHIC" size="%d" color="%s">%s</text><pos x="%d" y="%d"/></widget>'
            % (name, size, color, words, x, y))


def front_end_screens():
    # Pictures: the backgrounds and the logo as 24-bit BMP, plates and figures as oxa (alpha).
    bmp24("data1/gui/title_back.bmp", 640, 480, title_back(False))
    bmp24("data1/gui/title2_back.bmp", 640, 480, title_back(True))
    bmp24("data1/gui/logo.bmp", 320, 120, logo_picture)
    bmp24("data1/gui/hero_back.bmp", 640, 480, lambda x, y: mix((30, 36, 48), (70, 60, 52), y / 479))
    oxa("data1/gui/menu_button.oxa", 200, 96, menu_buttons)
    oxa("data1/gui/stand_dovan.oxa", 200, 360, standing((60, 80, 140), (60, 40, 30)))
    oxa("data1/gui/stand_mireth.oxa", 200, 360, standing((140, 70, 60), (200, 150, 60)))

    planes = [("TITLE_BACK", "title_back.bmp"), ("TITLE2_BACK", "title2_back.bmp"), ("LOGO", "logo.bmp"),
              ("HERO_BACK", "hero_back.bmp"), ("MENU_BUTTON", "menu_button.oxa"),
              ("STAND_DOVAN", "stand_dovan.oxa"), ("STAND_MIRETH", "stand_mireth.oxa")]
    text("data1/gui/plane.xml", [XML, "<planedef>"] +
         ['<plane name="%s" src="data1/gui/%s"/>' % p for p in planes] + ["</planedef>"])
    sprites = [("TITLE_BACK", 0, 0, 640, 480), ("TITLE2_BACK", 0, 0, 640, 480), ("LOGO", 0, 0, 320, 120),
               ("HERO_BACK", 0, 0, 640, 480), ("STAND_DOVAN", 0, 0, 200, 360), ("STAND_MIRETH", 0, 0, 200, 360)]
    sprite_lines = ['<sprite name="%s"><plane name="%s"/><rect left="%d" top="%d" right="%d" bottom="%d"/></sprite>'
                    % (n, n, l, t, r, b) for n, l, t, r, b in sprites]
    for i, state in enumerate(("N", "O", "P")):
        sprite_lines.append('<sprite name="MENU_%s"><plane name="MENU_BUTTON"/>'
                            '<rect left="0" top="%d" right="200" bottom="%d"/></sprite>' % (state, 32 * i, 32 * i + 32))
    text("data1/gui/sprite.xml", [XML, "<spritedef>", '<planedef src="data1/gui/plane.xml"/>'] + sprite_lines +
         ["</spritedef>"])
    graphics = ["TITLE_BACK", "TITLE2_BACK", "LOGO", "HERO_BACK", "STAND_DOVAN", "STAND_MIRETH",
                "MENU_N", "MENU_O", "MENU_P"]
    text("data1/gui/symbol.xml", [XML, "<symbol>", '<spritedef src="data1/gui/sprite.xml"/>'] +
         ['<graphic name="%s_G"><sprite name="%s"/></graphic>' % (g, g) for g in graphics] +
         ['<button name="MENU_B"><range left="0" top="0" right="200" bottom="32"/>'
          '<symbol name="MENU_N_G"/><symbol name="MENU_O_G"/><symbol name="MENU_P_G"/></button>',
          "</symbol>"])

    # The MAIN panel's clip: the logo fades in, stays and fades out.
    text("data1/gui/main_panel.xml", [XML, "<symbol>", '<include src="data1/gui/symbol.xml"/>',
                                      '<movieclip name="MAIN"><layer>'
                                      '<tween><symbol name="LOGO_G"/><change value="20"/>'
                                      '<draw x="160" y="180" alpha="0" width="256" height="256" angle="0"/>'
                                      '<draw x="160" y="180" alpha="255" width="256" height="256" angle="0"/></tween>'
                                      '<keyframe><symbol name="LOGO_G"/><change value="40"/>'
                                      '<draw x="160" y="180" alpha="255" width="256" height="256" angle="0"/></keyframe>'
                                      "<keyframe><end/></keyframe></layer></movieclip>", "</symbol>"])

    gui_file("data1/gui/logo.xml", "data1/gui/symbol.xml", [
        '<panel name="LOGO"><widget name="EMBLEM"><symbol name="LOGO_G"/><pos x="160" y="160"/></widget>',
        label("NAME", "ランタン・ワークス", 236, 296, 20) + "</panel>"])

    # Title: the menu with six plates; the dictionaries show only after a clear (a plate's caption
    # is named after it with "_T"). Widgets place what they hold.
    items = [("NEWGAME", "はじめから"), ("LOAD", "つづきから"), ("CONTINUE", "中断したマップから"),
             ("CHARA_DIC", "人物辞典"), ("SOUND_DIC", "音楽室"), ("EXIT", "おわる")]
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
                        label(n + "_T", words, x + 24, y + 7) for n, words, x, y in buttons) +
                "</panel>")
    gui_file("data1/gui/hero.xml", "data1/gui/symbol.xml", hero)


def front_end_databases():
    """The weapon table and the icon files of the skill, spirit and item registries."""
    text("data1/db/weapon.xml", [DATA_XML, "<weapon>",
                                 '<weaponinfo id="W_WATCH_SPEAR" name="見張りの槍"><demo src="demo/spear.xml"/>'
                                 '<kind type="FIGHT"/><attr p="true" m="false" t="false" f="false"/>'
                                 '<attack><power value="1200"/><all min="1" max="2"/><core min="1" max="1"/>'
                                 '<height value="2"/></attack><corect hit="10" ct="0"/><train type="C"/>'
                                 "</weaponinfo>"] +
         ['<weaponinfo id="%s" name="%s"><demo src="demo/%s.xml"/>'
          '<kind type="FIGHT"/><attr p="true" m="false" t="false" f="false"/>'
          '<attack><power value="%d"/><all min="1" max="1"/><core min="1" max="1"/>'
          '<height value="1"/></attack><corect hit="0" ct="0"/><train type="C"/>'
          "</weaponinfo>" % (key, name, key.lower(), power)
          for key, name, power in (("W_RAIDER_AXE", "手斧", 900), ("W_AUTOMATON_ARM", "鉄の腕", 1100))] +
         ["</weapon>"])
    for name in ("skill", "spirit", "item"):
        text("data1/db/%s_icon.xml" % name, [XML, "<interface>", "</interface>"])


# Each help topic's title and two lines of text, by flag name (the order of HELP_TOPICS).
HELP_TEXTS = [
    ("見張りの地図", "部隊を動かして街道を守ります。", "味方の番が終わると敵と中立の番が来ます。"),
    ("勝利と敗北", "勝利の条件は地図の始めに示されます。", "条件は地図の途中で変わることがあります。"),
    ("出撃する仲間", "地図に出る仲間を選びます。", "必ず出る仲間には印がついています。"),
    ("出撃の配置", "選んだ仲間を青いマスに置きます。", "置き終えたら出撃を決めます。"),
    ("落ちてくる石", "ときどき空から石が降ってきます。", "赤く光るマスから離れましょう。"),
    ("部隊の命令", "部隊を選ぶと命令の輪が開きます。", "右クリックで輪を閉じます。"),
    ("移動", "青いマスが移動できる範囲です。", "行き先を左クリックで選びます。"),
    ("攻撃", "使う武器を選びます。", "射程と消費ENに気をつけましょう。"),
    ("目標の選択", "射程内の敵を選びます。", "左右の小窓に予想が出ます。"),
    ("攻撃の確認", "相手の反撃と援護を確かめます。", "よければ攻撃を決めます。"),
    ("状態の表示", "小窓に体力と気力が出ます。", "正体の分からない敵は数字が隠れます。"),
    ("状態異常", "行動不能や能力半減が続く間は印が出ます。", "印は相手の番ごとに減ります。"),
    ("合体攻撃", "隣の仲間と力を合わせる武器があります。", "仲間が揃わないと使えません。"),
    ("周囲への攻撃", "自分の周りを一度に攻撃します。", "味方を巻き込まない位置を選びましょう。"),
    ("直線の攻撃", "向きを選んで一直線に攻撃します。", "マウスで向きを変えられます。"),
    ("投げる攻撃", "離れたマスを中心に攻撃します。", "中心のマスを選びます。"),
    ("精神コマンド", "SPを使って一時的な力を得ます。", "効果は地図の上の印で分かります。"),
    ("回復", "仲間の体力を回復します。", "隣のマスの仲間を選びます。"),
    ("補給", "仲間のENと弾数を戻します。", "補給した側の気力は下がりません。"),
    ("ターンの命令", "何もないマスで左クリックすると開きます。", "番の終了や保存ができます。"),
    ("部隊一覧", "仲間の一覧を並べ替えられます。", "選んだ仲間のところへ移ります。"),
    ("中断の保存", "地図の途中で中断できます。", "次はタイトルから再開します。"),
    ("幕間の選択", "次の地図の前に仲間を整えます。", "項目を左クリックで選びます。"),
    ("能力の鍛錬", "FPを払って基本の能力を上げます。", "上げた分は戻せます。"),
    ("技能", "BPを払って技能の段階を上げます。", "段階には上限があります。"),
    ("戦闘能力", "BPを払って体力やENを強くします。", "上げるほど費用が増えます。"),
    ("武器の鍛錬", "BPを払って武器を強くします。", "鍛えた武器は全員に効きます。"),
    ("道具の装備", "持たせた道具は地図で使えます。", "装備できる数は人によって違います。"),
    ("道具の交換", "仲間同士で道具を渡します。", "渡す相手を左クリックで選びます。"),
]


def help_file():
    """The help window's strips and a title and text for each of the 29 topics."""
    body = ['<panel name="PANEL_HELP_TOP">' + label("TITLE", "", 24, 16, 28) + "</panel>",
            '<panel name="PANEL_HELP_BOTTOM">' + label("TEXT", "", 24, -90) + "</panel>"]
    for key, (title, first, second) in zip(HELP_TOPICS, HELP_TEXTS):
        body.append('<text name="%s_TITLE" font="GOTHIC" size="28" color="#FFE8B0" type="NORMAL">%s</text>'
                    % (key, title))
        body.append('<text name="%s_TEXT" font="GOTHIC" size="18" color="#F0E0B0" type="NORMAL">%s\\n%s</text>'
                    % (key, first, second))
    gui_file("data1/gui/help.xml", "data1/gui/symbol.xml", body)


def handover_screen():
    """The offer of a new cycle after a clear: the question, then eleven fairy stages."""
    body = ['<panel name="YESNO">',
            '<widget name="YES"><button symbol="MENU_B"/><pos x="-210" y="-16"/></widget>',
            label("YES_T", "はい", -186, -9),
            '<widget name="NO"><button symbol="MENU_B"/><pos x="10" y="-16"/></widget>',
            label("NO_T", "いいえ", 34, -9), "</panel>",
            '<panel name="PANEL_HIKITSUGISENTAKU"><widget name="BACK"><symbol name="HERO_BACK_G"/></widget>' +
            label("ASK", "これまでの記録を引き継いで、新しい旅を始めますか？", 60, 180, 22) + "</panel>"]
    stages = ""
    for stage in range(11):
        x, y = 40 + (stage % 6) * 96, 150 + (stage // 6) * 60
        stages += ('<widget name="YOUSEI_BUTTON_%d"><button symbol="MENU_B"/><pos x="%d" y="%d"/></widget>'
                   % (stage, x, y)) + label("STAGE%d_T" % stage, "段階%d" % stage, x + 24, y + 7)
    body.append('<panel name="PANEL_YOUSEINUM">' + stages + "</panel>")
    body.append('<panel name="PANEL_YOUSEIDANKAI"><widget name="PANEL_YOUSEINUM"><panel name="PANEL_YOUSEINUM"/>'
                "</widget></panel>")
    body.append('<panel name="PANEL_YOUSEISENTAKU"><widget name="BACK"><symbol name="HERO_BACK_G"/></widget>' +
                label("CAPTION", "妖精の強さを選んでください（敵の強さが変わります）", 40, 60, 22) +
                '<widget name="PANEL_YOUSEIDANKAI"><panel name="PANEL_YOUSEIDANKAI"/></widget>'
                '<widget name="BLACK"><symbol name="LOGO_G"/><pos x="160" y="300"/></widget></panel>')
    gui_file("data1/gui/handover.xml", "data1/gui/symbol.xml", body)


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
# Chapter 1's map: the moor road, 12 x 10 cells drawn as diamonds of 64 x 32 on one picture,
# and the map tokens of the units.

MAP_W, MAP_H = 12, 10
# The map's margin of open moor on every side, so the picture covers the screen wherever the
# view is scrolled; cell (x, y)'s bounding box lies 32 (x - y) right and 16 (x + y) down from
# cell (0, 0)'s.
MAP_MARGIN = 300
MAP_ORIGIN = (MAP_MARGIN + 16 + 9 * 32, MAP_MARGIN + 24)
MAP_SIZE = (720 + 2 * MAP_MARGIN, 400 + 2 * MAP_MARGIN)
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


def cell_origin(x, y):
    return MAP_ORIGIN[0] + 32 * (x - y), MAP_ORIGIN[1] + 16 * (x + y)


def moor_tile(px, py):
    """Open moor at night: dark heather in soft bands."""
    band = 0.5 + 0.5 * math.sin((px + 2 * py) / 23.0)
    return mix((30, 38, 34), (44, 54, 44), band * 0.6)


def chip(colour):
    """A diamond of 64 x 32 with a dark rim; clear outside."""
    def pixel(x, y):
        edge = abs(x - 31.5) / 32.0 + abs(y - 15.5) / 16.0
        if edge > 1.0:
            return (0, 0, 0, 0)
        if edge > 0.9:
            return mix(colour, (20, 24, 20), 0.6) + (255,)
        return mix(colour, (240, 230, 200), 0.15 * (1.0 - edge)) + (255,)
    return pixel


def moor_road_map():
    bmp24("data1/map/moor_tile.bmp", MOOR_TILE[0], MOOR_TILE[1], moor_tile)
    planes = [XML, "<planedef>", '<plane name="MOOR_TILE" src="data1/map/moor_tile.bmp"/>']
    sprites = [XML, "<spritedef>", '<planedef src="data1/map/plane.xml"/>',
               '<sprite name="MOOR_TILE"><plane name="MOOR_TILE"/>'
               '<rect left="0" top="0" right="%d" bottom="%d"/></sprite>' % MOOR_TILE]
    for name, (colour, _, _, _) in sorted(TERRAIN.items()):
        oxa("data1/map/chip_%s.oxa" % name, 64, 32, chip(colour))
        planes.append('<plane name="CHIP_%s" src="data1/map/chip_%s.oxa"/>' % (name.upper(), name))
        sprites.append('<sprite name="CHIP_%s"><plane name="CHIP_%s"/>'
                       '<rect left="0" top="0" right="64" bottom="32"/></sprite>' % (name.upper(), name.upper()))
    text("data1/map/plane.xml", planes + ["</planedef>"])
    text("data1/map/sprite.xml", sprites + ["</spritedef>"])
    tiles = ['<graphic><sprite name="MOOR_TILE"/><pos x="%d" y="%d"/></graphic>' % (tx, ty)
             for ty in range(0, MAP_SIZE[1], MOOR_TILE[1]) for tx in range(0, MAP_SIZE[0], MOOR_TILE[0])]
    # The view's centre stays over the cells, where the picture covers the whole screen.
    left, top = MAP_MARGIN + 100, MAP_MARGIN + 120
    lines = [XML, '<map size="%d">' % (MAP_W * MAP_H), '<spritedef src="data1/map/sprite.xml"/>',
             '<back><demo src="MOOR_ROAD"/>' + "".join(tiles) + "</back>",
             '<rect left="%d" top="%d" bottom="%d" right="%d"/>' % (left, top, top + 160, left + 520),
             '<start index="%d"/>' % (4 * MAP_W + 2)]
    for y in range(MAP_H):
        for x in range(MAP_W):
            terrain = moor_terrain(x, y)
            _, cost, height, (hp, en, hit, defence) = TERRAIN[terrain]
            def link(cx, cy):
                return cy * MAP_W + cx if 0 <= cx < MAP_W and 0 <= cy < MAP_H else -1
            px, py = cell_origin(x, y)
            lines.append('<chip index="%d"><info><need move="%d" height="%d"/>'
                         '<corect hp="%d" en="%d" hit="%d" defence="%d"/>'
                         '<on left="%d" top="%d" right="%d" bottom="%d"/><back id="STREET"/>'
                         '<range left="16" top="8" bottom="24" right="48"/></info>'
                         '<pos x="%d" y="%d"/><obj><graphic><sprite name="CHIP_%s"/><pos x="0" y="0"/></graphic>'
                         '</obj></chip>'
                         % (y * MAP_W + x, cost, height, hp, en, hit, defence, link(x - 1, y), link(x, y - 1),
                            link(x + 1, y), link(x, y + 1), px, py, terrain.upper()))
    lines.append("</map>")
    text("map/01_moor_road.map", lines)


def map_screen_definitions():
    """The map scene's own definitions: the two message windows for now (the map's panels and
    command screens come with them as they are drawn)."""
    def window(name, x, toward):
        return ('<panel name="%s"><pos x="%d" y="330"/>'
                '<widget name="FACE"><face toward="%s" battle="false"/><pos x="0" y="0"/></widget>'
                '<widget name="NAME"><face toward="%s" battle="false"/><pos x="0" y="120"/></widget>'
                '<widget name="MSG_TEXT"><text size="16" color="#FFFFFF"/><pos x="140" y="10"/></widget>'
                "</panel>" % (name, x, toward, toward))
    text("data1/gui/slg.xml", [XML, "<interface>", window("MSG_LEFT", 10, "LEFT"), window("MSG_RIGHT", 150, "RIGHT"),
                               "</interface>"])
    # The victory screen's definitions, which the battle list names; empty until it is drawn.
    text("data1/gui/slg_result.xml", [XML, "<interface>", "</interface>"])


# The map scene's definitions.
MAP_KEYS = [("SLG", "data1/gui/slg.xml")]
KEYS.extend(MAP_KEYS)


# Map tokens: a disc in the side's colour with a pale mark towards the facing (top, left,
# bottom, right); a greyed row for units that have acted.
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


def unit_tokens():
    planes = [XML, "<planedef>"]
    sprites = [XML, "<spritedef>", '<planedef src="data1/map/token_plane.xml"/>']
    for name, colour in TOKENS:
        oxa("data1/map/token_%s.oxa" % name, 128, 64, token_sheet(colour))
        planes.append('<plane name="TOKEN_%s" src="data1/map/token_%s.oxa"/>' % (name.upper(), name))
        for row, when in enumerate(("BEFORE", "AFTER")):
            for col, way in enumerate(("TOP", "LEFT", "BOTTOM", "RIGHT")):
                sprites.append('<sprite name="%s_%s_%s"><plane name="TOKEN_%s"/>'
                               '<rect left="%d" top="%d" right="%d" bottom="%d"/><offset x="16" y="24"/></sprite>'
                               % (name.upper(), when, way, name.upper(), col * 32, row * 32, col * 32 + 32,
                                  row * 32 + 32))
        text("map/%s.xml" % name, [XML, "<symbol>", '<spritedef src="data1/map/token_sprite.xml"/>'] +
             ['<graphic name="%s_%s"><sprite name="%s_%s_%s"/></graphic>' % (when, way, name.upper(), when, way)
              for when in ("BEFORE", "AFTER") for way in ("TOP", "LEFT", "BOTTOM", "RIGHT")] + ["</symbol>"])
    text("data1/map/token_plane.xml", planes + ["</planedef>"])
    text("data1/map/token_sprite.xml", sprites + ["</spritedef>"])


if __name__ == "__main__":
    main()
