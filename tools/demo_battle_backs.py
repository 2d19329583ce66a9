"""The battle animation's scrolling backgrounds: the moor road's, which chapter 1's map file names
in its demo element, and the night and dawn moors the character dictionary's weapon demo picks
from (data1/list/battle_back.txt). Each background is a file of strips (sky, far hills and the
moor with its road behind the actors, grass tufts in front), every strip a picture that repeats
every 640 pixels, shown twice side by side, scrolling at its own pace so the far strips drift and
the near ones rush past. Pictures and symbols are the section's own (names start with BB_)."""
from demo_common import *  # noqa: F401,F403

# The background the moor road's exchanges play over (the map file's demo element names it).
MOOR_ROAD_BACK = "back/moor_road.xml"
# The backgrounds of the dictionary's weapon demo, one a line of its list.
DICTIONARY_BACKS = ["back/moor_night.xml", "back/moor_dawn.xml"]

PICTURES = "data1/back/"
SYMBOLS = "back/symbols.xml"
WIDTH = 640
# Strip heights and the screen rows they start at: the sky reaches the ground, behind the hills'
# ridge; the actors stand on the road, feet near 296.
SKY_H, HILLS_H, GROUND_H, TUFTS_H = 250, 120, 230, 70
SKY_Y, HILLS_Y, GROUND_Y, TUFTS_Y = 0, 140, 250, 410
# The skies: (top colour, horizon colour, cloud colour, stars, sun (x, y, radius, colour) or None).
SKIES = {
    "DAY": ((70, 110, 170), (200, 190, 160), (235, 235, 240), False, None),
    "NIGHT": ((8, 10, 32), (46, 42, 78), (60, 60, 90), True, (470, 70, 22, (230, 230, 200))),
    "DAWN": ((60, 60, 120), (240, 160, 100), (250, 200, 170), False, (150, 240, 40, (255, 220, 140))),
}
# Each background: its sky, then the pace of every strip (the velocity of speed k is k x pace).
BACKS = [(MOOR_ROAD_BACK, "DAY"), (DICTIONARY_BACKS[0], "NIGHT"), (DICTIONARY_BACKS[1], "DAWN")]
PACES = {"SKY": 0.05, "HILLS": 0.1, "GROUND": 0.4, "TUFTS": 0.7}


def wave(x, periods, phase=0.0):
    """A sine that repeats every WIDTH pixels (periods a whole number), so the strips tile."""
    return math.sin(2 * math.pi * periods * x / WIDTH + phase)


def around(x, centre):
    """The horizontal distance on a strip that wraps at WIDTH."""
    d = abs(x - centre) % WIDTH
    return min(d, WIDTH - d)


def grain(x, y):
    """A fixed speckle 0..1 of a pixel (no generator: the bytes stay the same on every run)."""
    return ((x * 73856093) ^ (y * 19349663) ^ 0x5BD1E995) % 1000 / 1000.0


def sky(kind):
    top, horizon, cloud, stars, sun = SKIES[kind]
    clouds = [(60, 50, 70, 14), (250, 90, 110, 18), (420, 40, 60, 12), (560, 120, 90, 16)]

    def pixel(x, y):
        colour = mix(top, horizon, y / (SKY_H - 1))
        if sun:
            sx, sy, r, shade = sun
            d = math.hypot(around(x, sx), y - sy)
            if d < r:
                return shade
            if d < r * 2.5:
                colour = mix(colour, shade, 0.35 * (1 - (d - r) / (r * 1.5)))
        if stars and y < SKY_H - 80 and grain(x, y) > 0.9975:
            return (220, 220, 240)
        for cx, cy, w, h in clouds:
            t = (around(x, cx) / w) ** 2 + ((y - cy) / h) ** 2
            if t < 1:
                colour = mix(colour, cloud, 0.7 * (1 - t))
        return colour
    return pixel


def hills(x, y):
    """Far ridges as a silhouette; above the ridge the strip is clear."""
    ridge = HILLS_H - (55 + 22 * wave(x, 2) + 12 * wave(x, 5, 1.0) + 5 * wave(x, 11, 2.0))
    if y < ridge:
        return (0, 0, 0, 0)
    return mix((62, 78, 84), (44, 56, 50), (y - ridge) / max(1.0, HILLS_H - ridge)) + (255,)


def ground(x, y):
    """Heather and grass with a rutted road across it, the road where the actors stand."""
    if 20 <= y < 80:
        rut = 30 <= y < 33 or 64 <= y < 67
        base = (132, 112, 80) if rut else (168, 146, 106)
        return mix(base, (120, 100, 74), grain(x, y) * 0.5)
    heather = 0.5 + 0.5 * wave(x, 7, y / 9.0)
    base = mix((96, 104, 60), (104, 78, 86), heather * 0.6)
    return mix(base, (52, 58, 36), min(1.0, y / GROUND_H * 0.8 + grain(x, y) * 0.25))


def tufts(x, y):
    """Grass blades at the front edge; between them the strip is clear."""
    blade = max(0.0, wave(x, 37)) ** 3 * 40 + max(0.0, wave(x, 23, 0.7)) ** 4 * 30 + 18 + 6 * wave(x, 3)
    if y < TUFTS_H - blade:
        return (0, 0, 0, 0)
    return mix((70, 100, 44), (18, 30, 14), (y - (TUFTS_H - blade)) / max(1.0, blade)) + (255,)


def pictures():
    planes = []
    for kind in SKIES:
        name = "sky_%s.bmp" % kind.lower()
        bmp24(PICTURES + name, WIDTH, SKY_H, sky(kind))
        planes.append(("BB_SKY_" + kind, name, SKY_H))
    oxa(PICTURES + "hills.oxa", WIDTH, HILLS_H, hills)
    bmp24(PICTURES + "ground.bmp", WIDTH, GROUND_H, ground)
    oxa(PICTURES + "tufts.oxa", WIDTH, TUFTS_H, tufts)
    planes += [("BB_HILLS", "hills.oxa", HILLS_H), ("BB_GROUND", "ground.bmp", GROUND_H),
               ("BB_TUFTS", "tufts.oxa", TUFTS_H)]
    text(PICTURES + "plane.xml", [XML, "<planedef>"] +
         ['<plane name="%s" src="%s%s"/>' % (n, PICTURES, f) for n, f, _ in planes] + ["</planedef>"])
    text(PICTURES + "sprite.xml", [XML, "<spritedef>", '<planedef src="%splane.xml"/>' % PICTURES] +
         ['<sprite name="%s"><plane name="%s"/><rect left="0" top="0" right="%d" bottom="%d"/></sprite>'
          % (n, n, WIDTH, h) for n, _, h in planes] + ["</spritedef>"])
    text(SYMBOLS, [XML, "<symbol>", '<spritedef src="%ssprite.xml"/>' % PICTURES] +
         ['<graphic name="%s_G"><sprite name="%s"/></graphic>' % (n, n) for n, _, _ in planes] + ["</symbol>"])


def line(layer, no, y, symbol, pace):
    """One strip: copy A on the screen, copy B just right of it; whichever leaves the two screen
    widths jumps one width past the other, so the strip scrolls without a seam either way."""
    copy = '<symbol name="%s" x="%d" left="-640" right="640" move="640"/>'
    vel = "".join('<%d value="%g"/>' % (k, round(k * pace, 4)) for k in range(1, 11))
    return ('<line type="%s" no="%d" y="%d">%s%s<vel>%s</vel></line>'
            % (layer, no, y, copy % (symbol, 0), copy % (symbol, WIDTH), vel))


def write():
    pictures()
    for path, kind in BACKS:
        text(path, [XML, '<demo_back forward="1" back="3">', '<symboldef src="%s"/>' % SYMBOLS,
                    line("BACK", 0, SKY_Y, "BB_SKY_%s_G" % kind, PACES["SKY"]),
                    line("BACK", 1, HILLS_Y, "BB_HILLS_G", PACES["HILLS"]),
                    line("BACK", 2, GROUND_Y, "BB_GROUND_G", PACES["GROUND"]),
                    line("FORWARD", 0, TUFTS_Y, "BB_TUFTS_G", PACES["TUFTS"]),
                    "</demo_back>"])
