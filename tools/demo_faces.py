"""Every character's face: a bust portrait of 128 x 160 drawn from shapes (head, hair or
headgear, eyes, beard, clothing), one a character, each in files of its own under data1/face/
(picture, plane and sprite files, and the face file with its "NORMAL" and "DEFAULT" variants),
listed in data1/db/facemap.xml. make_demo.py packs the folder into data1/face.dat.

The head sits in the top left 100 x 75, the part a face widget cut to the window shows; the
rest of the picture is the key colour (clear) around the shoulders."""
import math

from demo_common import *  # noqa: F401,F403
import demo_glyphs

KEY = (0, 255, 0)
FACE_W, FACE_H = 128, 160
# Under the bust, the face's name plate ("NAME" of its sprites): the windows and the status
# panels show it where a speaker's or a unit's name belongs.
PLATE_H, PLATE_W = 22, 100
NAMES = {"FACE_DOVAN": "ドヴァン", "FACE_MIRETH": "ミレス", "FACE_CHIEF": "ガルム", "FACE_FEN_SCOUT": "斥候",
         "FACE_RAIDER": "盗賊", "FACE_AUTOMATON": "機械兵", "FACE_HESK": "ヘスク", "FACE_MILL_AUTOMATON": "水車の機械兵",
         "FACE_VARGA": "ヴァルガ"}
# Head centre and half sizes; the shoulders' top.
HX, HY, HRX, HRY = 50, 40, 25, 30
SHOULDER_Y = 80

# Face name, file stem, look. The first three keep their numbers (face numbers follow this order).
FACES = [
    ("FACE_DOVAN", "dovan", dict(skin=(226, 180, 140), hair=(70, 48, 30), style="short", eyes=(60, 90, 150),
                                 beard="stubble", body=(60, 80, 140), trim=(180, 186, 196), extra="pauldron")),
    ("FACE_MIRETH", "mireth", dict(skin=(244, 210, 184), hair=(160, 70, 40), style="long", eyes=(60, 130, 80),
                                   body=(140, 50, 50), trim=(220, 180, 80), extra="clasp")),
    ("FACE_CHIEF", "chief", dict(skin=(200, 150, 110), hair=(30, 26, 24), style="bald", eyes=(80, 60, 40),
                                 beard="full", body=(90, 60, 40), trim=(150, 140, 120), extra="fur", patch=True)),
    ("FACE_FEN_SCOUT", "fen_scout", dict(skin=(214, 176, 140), hair=(80, 96, 70), style="hood", eyes=(140, 110, 50),
                                         body=(80, 96, 70), trim=(50, 60, 44), mask=(60, 70, 56))),
    ("FACE_RAIDER", "raider", dict(skin=(170, 120, 84), hair=(50, 36, 24), style="bandana", eyes=(50, 40, 30),
                                   beard="stubble", body=(110, 80, 50), trim=(190, 60, 50), band=(190, 60, 50))),
    ("FACE_AUTOMATON", "automaton", dict(machine="lens", metal=(150, 120, 80), eyes=(200, 120, 240),
                                         body=(110, 90, 70), trim=(150, 90, 170))),
    ("FACE_HESK", "hesk", dict(skin=(236, 190, 160), hair=(150, 110, 60), style="cap", eyes=(90, 70, 40),
                               beard="none", body=(150, 120, 80), trim=(236, 232, 220), extra="apron", cheeks=True)),
    ("FACE_MILL_AUTOMATON", "mill_automaton", dict(machine="slits", metal=(100, 120, 140), eyes=(255, 150, 40),
                                                   body=(80, 90, 110), trim=(180, 110, 60))),
    ("FACE_VARGA", "varga", dict(skin=(210, 170, 140), hair=(226, 226, 230), style="horned", eyes=(170, 40, 40),
                                 beard="none", body=(120, 30, 36), trim=(60, 56, 60), extra="pauldron", scar=True)),
]


def inside(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2


def shade(colour, x, y):
    """Light from the upper left."""
    return mix(colour, (0, 0, 0), min(0.45, max(0.0, (x - HX + 0.6 * (y - HY)) / 140.0)))


def body_pixel(look, x, y):
    if y < SHOULDER_Y - 4 or inside(x, y, HX, 175, 50, 96) > 1.0:
        return None
    extra = look.get("extra")
    if extra == "pauldron" and (inside(x, y, HX - 34, SHOULDER_Y + 10, 18, 12) <= 1.0
                                or inside(x, y, HX + 34, SHOULDER_Y + 10, 18, 12) <= 1.0):
        return shade(mix(look["trim"], (255, 255, 255), 0.25), x, y)
    if extra == "fur" and y < SHOULDER_Y + 12 and (x * 7 + y * 3) % 5 != 0:
        return shade(look["trim"], x, y)
    if extra == "clasp" and math.hypot(x - HX, y - SHOULDER_Y - 10) <= 4:
        return look["trim"]
    if extra == "apron" and abs(x - HX) < 22 and y > SHOULDER_Y + 14:
        return shade(look["trim"], x, y)
    # A collar of the trim colour round the neck.
    if abs(x - HX) < 18 and y < SHOULDER_Y + 6:
        return shade(look["trim"], x, y)
    return shade(look["body"], x, y)


def machine_pixel(look, x, y):
    dx, dy = abs(x - HX), abs(y - HY)
    metal = look["metal"]
    if look["machine"] == "slits":
        # Steam pipes up both sides, copper.
        if HRX + 2 <= dx <= HRX + 8 and HY - 22 <= y <= HY + 34:
            return shade(look["trim"], x, y)
        if math.hypot(x - (HX + HRX + 5), y - (HY - 28)) <= 5 or math.hypot(x - (HX + HRX + 12), y - (HY - 34)) <= 4:
            return (220, 224, 228)
    # A box head with rounded corners and a dark rim.
    corner = math.hypot(max(0, dx - (HRX - 8)), max(0, dy - (HRY - 8)))
    if dx > HRX or dy > HRY or corner > 8:
        if abs(x - HX) < 9 and HY + HRY <= y < SHOULDER_Y:
            return shade(mix(metal, (30, 30, 30), 0.4), x, y)  # the neck joint
        return None
    if dx > HRX - 2 or dy > HRY - 2 or corner > 6:
        return (30, 28, 26)
    for rx_, ry_ in ((HX - HRX + 5, HY - HRY + 5), (HX + HRX - 5, HY - HRY + 5), (HX - HRX + 5, HY + HRY - 5),
                     (HX + HRX - 5, HY + HRY - 5)):
        if math.hypot(x - rx_, y - ry_) <= 2:
            return (40, 36, 30)
    if look["machine"] == "lens":
        d = math.hypot(x - HX, y - (HY - 6))
        if d <= 11:
            return mix(look["eyes"], (255, 255, 255), max(0.0, 0.6 - d / 12)) if d <= 8 else (30, 28, 26)
    else:
        for ex in (HX - 11, HX + 11):
            if abs(x - ex) <= 7 and abs(y - (HY - 6)) <= 2:
                return look["eyes"]
    # The mouth grille.
    if dx <= 12 and HY + 10 <= y <= HY + 20 and (y - HY) % 3 == 0:
        return (40, 36, 30)
    return shade(mix(metal, (255, 255, 255), max(0.0, 0.3 - (y - HY + HRY) / 200.0)), x, y)


def hair_pixel(look, x, y, face):
    """Hair or headgear in front of the face (face: inside() of the head ellipse)."""
    style, hair = look["style"], look["hair"]
    if style == "short":
        if face <= 1.0 and y < HY - 14:
            return shade(hair, x, y)
        if inside(x, y, HX, HY - 6, HRX + 3, HRY + 1) <= 1.0 and y < HY - 8 and face > 0.8:
            return shade(hair, x, y)
    elif style == "long":
        if face <= 1.0 and (y < HY - 16 or (y < HY - 8 and x < HX - 12 + (y - HY + 16))):
            return shade(hair, x, y)
    elif style == "hood":
        if face <= 1.0 and y < HY - 14:
            return shade(hair, x, y)
        if face <= 1.0 and y > HY + 6:
            return shade(look["mask"], x, y)
    elif style == "bandana":
        if face <= 1.0 and HY - 24 <= y <= HY - 14:
            return shade(look["band"], x, y)
        if face <= 1.0 and y < HY - 24:
            return shade(hair, x, y)
        if inside(x, y, HX + HRX + 6, HY - 16, 7, 5) <= 1.0:  # the knot
            return shade(look["band"], x, y)
    elif style == "cap":
        if inside(x, y, HX, HY - 26, HRX + 7, 14) <= 1.0 and y < HY - 16:
            return shade(look["trim"], x, y)
        if face <= 1.0 and HY - 18 <= y < HY - 12:
            return shade(hair, x, y)
    elif style == "horned":
        if face <= 1.0 and y < HY - 12:
            return shade((90, 88, 96), x, y)
        for side in (-1, 1):
            # A horn curving up from each side of the helmet.
            t = (x - HX) * side - HRX + 4
            if 0 <= t <= 16 and abs(y - (HY - 16 - t * 1.2 + 0.02 * t * t)) <= 4 - t / 6:
                return (236, 226, 200)
    return None


def behind_head(look, x, y):
    style = look.get("style")
    if style == "long" and inside(x, y, HX, HY + 14, HRX + 9, HRY + 22) <= 1.0 and y < SHOULDER_Y + 24:
        return shade(look["hair"], x, y)
    if style == "hood" and inside(x, y, HX, HY + 2, HRX + 11, HRY + 10) <= 1.0:
        return shade(look["hair"], x, y)
    if style == "horned" and inside(x, y, HX, HY + 16, HRX + 10, HRY + 20) <= 1.0 and y < SHOULDER_Y + 20:
        return shade(look["hair"], x, y)  # white mane under the helmet
    return None


def face_features(look, x, y, face):
    skin = look["skin"]
    if face > 0.92:
        return mix(skin, (40, 26, 20), 0.6)
    for side, ex in ((-1, HX - 10), (1, HX + 10)):
        if side == 1 and look.get("patch"):
            if inside(x, y, ex, HY - 2, 7, 6) <= 1.0:
                return (20, 18, 18)
            if abs((y - HY) + 0.55 * (x - HX)) <= 1 and face <= 1.0:
                return (20, 18, 18)  # the patch's strap
        if inside(x, y, ex, HY - 2, 5, 3) <= 1.0:
            return look["eyes"] if math.hypot(x - ex, y - HY + 2) <= 2.5 else (250, 250, 245)
        if HY - 10 <= y <= HY - 8 and 3 <= (x - HX) * side <= 15:
            return mix(look["hair"], (0, 0, 0), 0.3)
    if look.get("scar") and abs((x - HX + 10) - (y - HY + 2) * 0.5) <= 1 and abs(y - HY + 2) <= 12:
        return (200, 110, 110)
    if x == HX + 1 and HY + 1 <= y <= HY + 9:
        return mix(skin, (0, 0, 0), 0.25)
    beard = look.get("beard", "none")
    if beard == "full" and y >= HY + 8 and face <= 1.0 and not (abs(x - HX) <= 7 and HY + 14 <= y <= HY + 16):
        return shade(look["hair"], x, y)
    if abs(x - HX) <= 7 and y == HY + 15:
        return (150, 60, 60)
    if beard == "stubble" and y >= HY + 12 and (x + 2 * y) % 3 == 0:
        return mix(skin, look["hair"], 0.55)
    if look.get("cheeks") and (math.hypot(x - HX + 15, y - HY - 8) <= 4 or math.hypot(x - HX - 15, y - HY - 8) <= 4):
        return mix(skin, (230, 110, 110), 0.4)
    return shade(skin, x, y)


def portrait(look):
    def pixel(x, y):
        if "machine" in look:
            p = machine_pixel(look, x, y)
            return p or body_pixel(look, x, y) or KEY
        face = inside(x, y, HX, HY, HRX, HRY)
        p = hair_pixel(look, x, y, face)
        if p:
            return p
        if face <= 1.0:
            return face_features(look, x, y, face)
        p = behind_head(look, x, y)
        if p:
            return p
        if abs(x - HX) < 9 and HY < y < SHOULDER_Y + 2:
            return shade(mix(look["skin"], (0, 0, 0), 0.15), x, y)  # the neck
        return body_pixel(look, x, y) or KEY
    return pixel


def plate(words, top=0):
    """A dark plate of PLATE_W x PLATE_H from row top with the words in the middle; the plate's
    corners, and everything right of it, are clear."""
    writing = demo_glyphs.Writing()
    writing.add(words, 14, PLATE_W // 2, top + 3, (250, 240, 210), centre=True)

    def pixel(x, y):
        py = y - top
        if x >= PLATE_W or ((x < 2 or x >= PLATE_W - 2) and (py < 2 or py >= PLATE_H - 2)):
            return KEY
        edge = x == 0 or x == PLATE_W - 1 or py == 0 or py == PLATE_H - 1
        return writing.pixel(x, y, (170, 150, 110) if edge else mix((40, 44, 70), (20, 22, 36), py / PLATE_H))
    return pixel


# The plate of a unit the player does not know yet (the overlay's "UNKNOWN_G").
UNKNOWN_NAME = "？？？"


def name_plate(words, bust):
    """The bust over the plate with its name."""
    below = plate(words, FACE_H)

    def pixel(x, y):
        return bust(x, y) if y < FACE_H else below(x, y)
    return pixel


def write():
    for name, stem, look in FACES:
        base = "data1/face/%s" % stem
        bmp24(base + ".bmp", FACE_W, FACE_H + PLATE_H, name_plate(NAMES[name], portrait(look)))
        # Files of its own for each face, so that its sprite numbers count from its own picture.
        text(base + "_plane.xml", [XML, "<planedef>", '<plane name="FACE" src="%s.bmp"/>' % base, "</planedef>"])
        text(base + "_sprite.xml", [XML, "<spritedef>", '<planedef src="%s_plane.xml"/>' % base,
                                    '<sprite name="FACE"><plane name="FACE"/><rect left="0" top="0" right="%d" '
                                    'bottom="%d"/></sprite>' % (FACE_W, FACE_H),
                                    '<sprite name="NAME"><plane name="FACE"/><rect left="0" top="%d" right="%d" '
                                    'bottom="%d"/></sprite>' % (FACE_H, PLATE_W, FACE_H + PLATE_H), "</spritedef>"])
        text(base + ".xml", ['<face><spritedef src="%s_sprite.xml"/>' % base] +
             ['<faceinfo name="%s"><sprite name="FACE"/><sprite name="FACE"/></faceinfo>' % variant
              for variant in ("NORMAL", "DEFAULT")] + ["</face>"])
    text("data1/db/facemap.xml", [DATA_XML, "<facemap>"] +
         ['<face name="%s" src="data1/face/%s.xml"/>' % (name, stem) for name, stem, _ in FACES] + ["</facemap>"])
