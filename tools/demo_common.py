"""Helpers shared by the sample game's generators: where files go, text in CP932 with CR LF,
BMP and oxa pictures, WAV tones, and the key table every section adds to."""
import math
import os
import struct
import sys
import wave

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "demo")

XML = '<?xml version="1.0" encoding="Shift_JIS"?>'

# The one name each of a unit's figures goes by, on every screen that shows it.
FIGURE_NAMES = {"STR": "筋力", "MGC": "魔力", "HIT": "命中", "AVD": "回避", "DEF": "防御", "SKL": "技量",
                "MOVE": "移動", "JUMP": "跳躍", "QUICK": "運動", "TOUGH": "装甲", "PENALTY": "治療費",
                "GEKITSUI": "撃破数", "HP": "HP", "EN": "EN"}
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

# Sound effects sections add (name, list path with backslashes); make_demo.py numbers them after
# its own in data1/list/se.txt and se_id.txt. Each section writes its own files.
SOUND_EFFECTS = []
# Music tracks sections add (name, file stem, (Hz, beats) notes, beat seconds); make_demo.py lists
# them after its own and encodes each as Ogg Vorbis.
MUSIC_TRACKS = []
# Story sections add to the boot databases: names appended to the id lists (so the ids that
# come before keep their numbers), whole entries appended to the character, weapon and scenario
# files, and rows of the two dictionaries ((no, key, ...) as make_demo.py writes them).
CHARA_IDS = []
WEAPON_IDS = []
FLAG_IDS = []
CHARA_ENTRIES = []
WEAPON_ENTRIES = []
SCENARIO_ENTRIES = []
DICT_CHARA_ENTRIES = []
DICT_SOUND_ENTRIES = []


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


def plate(width, height, fill, edge, inside=200):
    """A rounded plate with a soft edge; outside the corners it is transparent, inside it lets
    `inside` of 255 of its fill over what lies under it."""
    def pixel(x, y):
        r = 8
        dx = max(r - x, 0, x - (width - 1 - r))
        dy = max(r - y, 0, y - (height - 1 - r))
        d = math.hypot(dx, dy)
        if d > r:
            return (0, 0, 0, 0)
        if d > r - 2 or x < 2 or y < 2 or x >= width - 2 or y >= height - 2:
            return edge + (255,)
        return mix(fill, (0, 0, 0), y / (height * 3)) + (inside,)
    return pixel


def gui_file(path, symbol_file, body):
    text(path, [XML, "<interface>", '<symboldef src="%s"/>' % symbol_file] + body + ["</interface>"])


def label(name, words, x, y, size=18, color="#F0E0B0"):
    return ('<widget name="%s"><text font="GOTHIC" size="%d" color="%s">%s</text><pos x="%d" y="%d"/></widget>'
            % (name, size, color, words, x, y))


def caption(name, words, middle, y, size=18, color="#F0E0B0"):
    """A label centred on x = middle (a button's caption: the words the game writes in later
    stay centred too)."""
    return ('<widget name="%s"><text font="GOTHIC" size="%d" side="CENTER" color="%s">%s</text>'
            '<pos x="%d" y="%d"/></widget>' % (name, size, color, words, middle, y))


# A 5 x 7 pixel font for words drawn into pictures (capitals, digits, a few marks); each glyph is
# seven rows of five columns, "1" for ink.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "10001", "11001", "10101", "10011", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11111", "00010", "00100", "00010", "00001", "10001", "01110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "+": ["00000", "00100", "00100", "11111", "00100", "00100", "00000"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    "/": ["00001", "00010", "00010", "00100", "01000", "01000", "10000"],
    "?": ["01110", "10001", "00001", "00010", "00100", "00000", "00100"],
    "%": ["11001", "11010", "00010", "00100", "01000", "01011", "10011"],
    "*": ["00000", "10101", "01110", "11111", "01110", "10101", "00000"],
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
    " ": ["00000"] * 7,
}


# ---------------------------------------------------------------------------------------------
# Map files: width x height cells drawn as diamonds of 64 x 32 over a picture tiled from one
# bitmap, with a margin of open ground on every side so that the picture covers the screen
# wherever the view is scrolled. Cell (x, y)'s bounding box lies 32 (x - y) right and 16 (x + y)
# down from cell (0, 0)'s.

MAP_MARGIN = 300


def map_origin(height, margin=MAP_MARGIN):
    """Cell (0, 0)'s bounding box's top-left on the map's picture."""
    return margin + 16 + (height - 1) * 32, margin + 24


def map_picture_size(width, height, margin=MAP_MARGIN):
    return (width + height) * 32 + 16 + 2 * margin, (width + height) * 16 + 48 + 2 * margin


def diamond_chip(colour):
    """A diamond of 64 x 32 with a dark rim; clear outside."""
    def pixel(x, y):
        edge = abs(x - 31.5) / 32.0 + abs(y - 15.5) / 16.0
        if edge > 1.0:
            return (0, 0, 0, 0)
        if edge > 0.9:
            return mix(colour, (20, 24, 20), 0.6) + (255,)
        return mix(colour, (240, 230, 200), 0.15 * (1.0 - edge)) + (255,)
    return pixel



def map_chip_xml(index, cost, steps, corrections, links, pos, sprite):
    """One cell of a map file: its move cost and height, its HP, EN, hit and defence
    corrections, the cells to its left, top, right and bottom (-1 none), where its chip is
    drawn and the chip's sprite."""
    return ('<chip index="%d"><info><need move="%d" height="%d"/>'
            '<corect hp="%d" en="%d" hit="%d" defence="%d"/>'
            '<on left="%d" top="%d" right="%d" bottom="%d"/><back id="STREET"/>'
            '<range left="16" top="8" bottom="24" right="48"/></info>'
            '<pos x="%d" y="%d"/><obj><graphic><sprite name="%s"/><pos x="0" y="0"/></graphic>'
            '</obj></chip>' % ((index, cost, steps) + tuple(corrections) + tuple(links) + tuple(pos) + (sprite,)))

def write_map(path, size, terrains, terrain_at, tile, files, back, start, raise_step=0):
    """The map file at path with its pictures, plane and sprite files.

    size: (width, height) in cells; terrains: name -> (colour, move cost, height, (hp, en, hit,
    defence) corrections); terrain_at(x, y): a cell's terrain name; tile: (plane name, bitmap
    path, (width, height), pixel(x, y)) of the ground; files: (plane file, sprite file, chip
    picture path with %s for the terrain, chip plane and sprite name with %s for the terrain in
    capitals); back: the battle background's file; start: the cell (x, y) the view starts on;
    raise_step: pixels a cell is drawn higher for each step of its height."""
    width, height = size
    tile_name, tile_path, tile_size, tile_pixel = tile
    plane_file, sprite_file, chip_path, chip_name = files
    picture = map_picture_size(width, height)
    origin = map_origin(height)
    bmp24(tile_path, tile_size[0], tile_size[1], tile_pixel)
    planes = [XML, "<planedef>", '<plane name="%s" src="%s"/>' % (tile_name, tile_path)]
    sprites = [XML, "<spritedef>", '<planedef src="%s"/>' % plane_file,
               '<sprite name="%s"><plane name="%s"/>' % (tile_name, tile_name) +
               '<rect left="0" top="0" right="%d" bottom="%d"/></sprite>' % tile_size]
    for name, (colour, _, _, _) in sorted(terrains.items()):
        chip = chip_name % name.upper()
        oxa(chip_path % name, 64, 32, diamond_chip(colour))
        planes.append('<plane name="%s" src="%s"/>' % (chip, chip_path % name))
        sprites.append('<sprite name="%s"><plane name="%s"/>'
                       '<rect left="0" top="0" right="64" bottom="32"/></sprite>' % (chip, chip))
    text(plane_file, planes + ["</planedef>"])
    text(sprite_file, sprites + ["</spritedef>"])
    tiles = ['<graphic><sprite name="%s"/><pos x="%d" y="%d"/></graphic>' % (tile_name, tx, ty)
             for ty in range(0, picture[1], tile_size[1]) for tx in range(0, picture[0], tile_size[0])]
    # The view's centre stays over the cells, where the picture covers the whole screen.
    left, top = MAP_MARGIN + 100, MAP_MARGIN + 120
    lines = [XML, '<map size="%d">' % (width * height), '<spritedef src="%s"/>' % sprite_file,
             '<back><demo src="%s"/>' % back + "".join(tiles) + "</back>",
             '<rect left="%d" top="%d" bottom="%d" right="%d"/>' % (
                 left, top, top + picture[1] - 2 * MAP_MARGIN - 240, left + picture[0] - 2 * MAP_MARGIN - 200),
             '<start index="%d"/>' % (start[1] * width + start[0])]

    def link(cx, cy):
        return cy * width + cx if 0 <= cx < width and 0 <= cy < height else -1
    for y in range(height):
        for x in range(width):
            terrain = terrain_at(x, y)
            _, cost, steps, (hp, en, hit, defence) = terrains[terrain]
            px, py = origin[0] + 32 * (x - y), origin[1] + 16 * (x + y)
            lines.append(map_chip_xml(y * width + x, cost, steps, (hp, en, hit, defence),
                                      (link(x - 1, y), link(x, y - 1), link(x + 1, y), link(x, y + 1)),
                                      (px, py - raise_step * steps), chip_name % terrain.upper()))
    text(path, lines + ["</map>"])


# Where an actor stands on its side of the battle animation: the exchange shows the party on the
# right and its foes on the left. Each side: the figure's resting x, where it enters from and
# leaves to, the spear's thrust (its sprite and its x from and to) and where the opponent stands;
# and the symbol file of each side's thrust.
SPEAR_SYMBOLS = {"RIGHT": "demo/spear_symbols.xml", "LEFT": "demo/foe_spear_symbols.xml"}
# The foes' great blade, the raiders' hand axe, the automatons' iron arm and the miller's
# hammer strike with pictures and clips of their own.
BLADE_SYMBOLS = "demo/foe_blade_symbols.xml"
AXE_SYMBOLS = "demo/foe_axe_symbols.xml"
ARM_SYMBOLS = "demo/foe_arm_symbols.xml"
HAMMER_SYMBOLS = "demo/hammer_symbols.xml"
# The place in an attack's quote list of the line each stroke speaks: the attack's own line,
# then the attacker's word when the blow lands, is blocked or misses.
OUTCOME_LINES = {"THRUST": 0, "STRUCK": 1, "BLOCKED": 2, "MISSED": 3}


def quote_lists(side, face, quotes, attacks=(), outcome=()):
    """An actor's quote lists, one a line (name, line); a list named in attacks is an attack's:
    it goes on with the three outcome lines (landed, blocked, missed) in OUTCOME_LINES' places."""
    lists = []
    for name, line in quotes:
        lines = [line] + (list(outcome) if name in attacks else [])
        lists.append('<msglist name="%s" size="%d">%s</msglist>' % (name, len(lines), "".join(
            '<msg side="%s" chara="%s" face="NORMAL" mask="false">%s</msg>' % (side, face, said) for said in lines)))
    return lists
BATTLE_SIDES = {
    "LEFT": dict(rest=40, off=-200, spear=("SPEAR", 260, 420), opponent=536),
    "RIGHT": dict(rest=536, off=840, spear=("SPEAR_L", 380, 100), opponent=40),
}
