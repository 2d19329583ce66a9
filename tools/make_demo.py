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
         ['<confinfo id="%s" src="%s"/>' % kv for kv in KEYS] + ["</config>"])

    # Music: one title tune; effects: a click and a decide chime.
    # List lines end a name at "/", so list paths use backslashes.
    text("data1/list/bgm.txt", ["// music files, one a line; the line is the track number",
                                "sound\\bgm\\title.wav"])
    text("data1/list/bgm_id.txt", ["TITLE"])
    text("data1/list/se.txt", ["// effect files and their numbers", "sound\\se\\click.wav, 0",
                               "sound\\se\\decide.wav, 1"])
    text("data1/list/se_id.txt", ["SE_CLICK", "SE_DECIDE"])
    tone_wav("sound/bgm/title.wav", [262, 330, 392, 330, 294, 349, 440, 392], 4.0, 0.2)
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
    text("data1/face/plane.xml", [XML, "<planedef>", '<plane name="DOVAN" src="data1/face/dovan.bmp"/>',
                                  '<plane name="MIRETH" src="data1/face/mireth.bmp"/>', "</planedef>"])
    text("data1/face/sprite.xml", [XML, "<spritedef>", '<planedef src="data1/face/plane.xml"/>'] +
         ['<sprite name="%s"><plane name="%s"/><rect left="0" top="0" right="128" bottom="160"/></sprite>'
          % (n, n) for n in ("DOVAN", "MIRETH")] + ["</spritedef>"])
    for name in ("DOVAN", "MIRETH"):
        text("data1/face/%s.xml" % name.lower(), ['<face><spritedef src="data1/face/sprite.xml"/>'
                                                  '<faceinfo name="NORMAL"><sprite name="%s"/><sprite name="%s"/></faceinfo></face>'
                                                  % (name, name)])
    text("data1/db/facemap.xml", [DATA_XML, "<facemap>",
                                  '<face name="FACE_DOVAN" src="data1/face/dovan.xml"/>',
                                  '<face name="FACE_MIRETH" src="data1/face/mireth.xml"/>', "</facemap>"])

    # Databases: the two leads, one weapon, a flag, chapter 01_C and two items.
    text("data1/db/chara_id.txt", ["PLAYER_DOVAN", "PLAYER_MIRETH"])
    text("data1/db/weapon_id.txt", ["W_WATCH_SPEAR"])
    text("data1/db/flag_id.txt", ["MET_MESSENGER"])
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
    text("data1/db/chara.xml", charas + ["</chara>"])
    fund = ('<fund strength="3" magic="2" hit="3" defence="2" avoid="3" skill="2" sp="4"/>')
    text("data1/db/status.xml", ['<?xml version="1.0"?>', "<status>", '<growth type="FIGHT_STANDART">'] +
         ['<growthinfo lv="%d">%s</growthinfo>' % (lv, fund) for lv in range(2, 11)] +
         ["</growth>", "</status>"])
    write_adventure()


# The adventure screen's key; read when the key table is written.
ADVENTURE_KEYS = [("ADV", "data1/adv/gui.xml")]
KEYS.extend(ADVENTURE_KEYS)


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


if __name__ == "__main__":
    main()
