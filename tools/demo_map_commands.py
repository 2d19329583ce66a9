"""The map scene's screens: the unit ring, movement, weapon and target choice, the attack check and forecast, the status panels, the turn menu, the range overlay and the help binding.
Written to data1/gui/slg_commands.xml, which data1/gui/slg.xml includes, with its own pictures
(data1/gui/slg_cmd_*.oxa), planes, sprites and symbols, and the map tokens' walk, jump and pinch
clips (data1/map/<token>_clips.xml, included by the tokens' symbol files).

The names of the definitions and of their children are the ones the map states look up; the
table of them in tests/game/app/map_commands_data_test.cpp follows this file."""
import math

from demo_common import *  # noqa: F401,F403
from demo_digits import digit_strip
from demo_glyphs import centred_ink

def label_ink(words, scale, width, height):
    """The set of (x, y) pixels of words drawn centred in a width x height cell."""
    text_w = len(words) * 6 * scale - scale
    x0 = (width - text_w) // 2
    y0 = (height - 7 * scale) // 2
    ink = set()
    for i, ch in enumerate(words):
        glyph = FONT[ch]
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit == "1":
                    for sy in range(scale):
                        for sx in range(scale):
                            ink.add((x0 + i * 6 * scale + gx * scale + sx, y0 + gy * scale + sy))
    return ink


# ---------------------------------------------------------------------------------------------
# Pictures. Each sheet is one plane; its sprites are cut from it by rectangles.

BUTTON_W, BUTTON_H = 72, 24
# The three looks of a button: normal, pointer over, pressed.
BUTTON_LOOKS = [((52, 60, 84), (200, 180, 120)), ((86, 96, 138), (255, 226, 150)), ((150, 110, 60), (255, 240, 200))]
# Labels of the ring and panel buttons: picture name, words.
BUTTON_LABELS = [
    ("MOVE", "移動"), ("ATK", "攻撃"), ("CURE", "回復"), ("PIT", "補給"), ("SP", "精神"), ("ITEM", "道具"),
    ("SPEC", "特殊"), ("LOVE", "信頼"), ("END", "待機"),
    ("PHASEEND", "終了"), ("VICTORY", "目的"), ("SEARCH", "探す"), ("SYSTEM", "設定"), ("SAVE", "記録"),
    ("EXIT", "中断"),
    ("COUNTER", "反撃"), ("AVOID", "回避"), ("DEF", "防御"), ("DONT_ATK", "なし"),
    ("START", "戦闘開始"), ("ANIM_ON", "演出あり"), ("ANIM_OFF", "演出なし"), ("WEAPON", "武器"), ("CHIP", "仲間"),
    ("YES", "はい"), ("NO", "いいえ"), ("FUND", "基本"), ("PAGE", "次頁"),
]

ICON = 40
# A line of the status pages' weapon list: as wide as the page's plate, one line's pitch high.
WEAPON_LINE_W, WEAPON_LINE_H = 300, 44
# Weapon icon pages of the weapon ring: page name, letter (the kind pages hold three ranks).
WEAPON_ICON_PAGES = [("KAKUTOU1", "F1"), ("KAKUTOU2", "F2"), ("KAKUTOU3", "F3"), ("MAJUTSU1", "M1"),
                     ("MAJUTSU2", "M2"), ("MAJUTSU3", "M3"), ("JOUTAI", "ST"), ("UP", "UP"), ("CURE", "CU"),
                     ("REFILL", "RE"), ("GATTAI", "CO"), ("GATTAI2", "C2"), ("GATTAI3", "C3"), ("SPARE", "")]
WEAPON_ICON_COLOURS = {"F": (170, 70, 50), "M": (70, 90, 180), "S": (120, 60, 150), "U": (60, 140, 90),
                       "C": (60, 150, 150), "R": (150, 140, 60), "": (80, 80, 80)}

MARK = 24
# Small marks: name, words or shape, colour.
MARKS = [("CROSS", "x", (220, 60, 50)), ("UNKNOWN", "?", (200, 200, 210)), ("P", "P", (200, 120, 60)),
         ("M", "M", (90, 110, 220)), ("T", "T", (110, 180, 90)), ("F", "F", (220, 200, 80)),
         ("PM", "PM", (180, 110, 170)), ("PT", "PT", (170, 150, 80)), ("FP", "FP", (220, 160, 70)),
         ("FM", "FM", (150, 150, 220)), ("FT", "FT", (160, 200, 100)), ("FPM", "FPM", (230, 190, 200)),
         ("UP_STR", "S", (230, 90, 70)), ("UP_MGC", "M", (110, 110, 230)), ("UP_HIT", "H", (230, 200, 80)),
         ("UP_AVOID", "A", (120, 210, 200)), ("UP_TOUGH", "D", (160, 160, 170)), ("UP_SKILL", "K", (200, 140, 220)),
         ("UP_KI", "K", (250, 150, 60)), ("COND", "C", (150, 90, 180)), ("ACTION", "A", (240, 120, 60)),
         ("MOVE", "V", (90, 170, 240)), ("TOUGH", "D", (170, 170, 180)), ("HIT", "H", (240, 210, 90)),
         ("AVOIDS", "E", (110, 220, 190)), ("ENGO_ATK", "+", (230, 100, 80)), ("ENGO_DEF", "+", (90, 150, 230)),
         ("SPIRIT", "*", (250, 230, 160)), ("CORERANGE", "C", (230, 70, 60)), ("ALLRANGE", "A", (230, 200, 70)),
         ("GOLD", "G", (240, 200, 40)), ("NATURE", "N", (140, 200, 140))]

# Plates: name, width, height, fill, edge, how much of its fill covers what is under it. Plates
# that words stand on over the map (status panels, weapon panels, the forecast, the question
# box) cover it wholly, so no tile or token shows through the letters; so does the large plate
# of the pages a player reads at length (status pages, level rise), where the grid and the units
# seen faintly through it would run across the rows.
PLATES = [("PLATE_S", 200, 64, (36, 44, 62), (176, 158, 112), 255),
          ("PLATE_M", 280, 120, (34, 40, 58), (168, 150, 108), 255),
          ("PLATE_L", 300, 210, (30, 36, 52), (160, 144, 104), 255),
          # The question box: its words and buttons each keep clear of the frame.
          ("PLATE_ASK", 200, 76, (36, 44, 62), (176, 158, 112), 255),
          # The defender's prompt beside its reaction button, level with the buttons' row.
          ("PLATE_PROMPT", 176, 36, (36, 44, 62), (176, 158, 112), 255),
          ("PLATE_BALL", 72, 72, (40, 36, 30), (230, 200, 120), 200),
          # The status pages' backdrop: the whole screen, opaque, so no map shows behind them.
          ("PLATE_SCREEN", 640, 480, (22, 26, 38), (120, 108, 80), 255)]

# The five square graphics of the cell overlays: grid, pointer, movement, core and outer range.
SQUARES = [("SQU_GRID", None, (230, 230, 210)), ("SQU_ACTIVE", (255, 250, 200, 120), (255, 250, 220)),
           ("SQU_BLUE", (60, 120, 255, 110), (120, 170, 255)), ("SQU_RED", (240, 60, 50, 120), (255, 120, 100)),
           ("SQU_YELLOW", (240, 210, 60, 110), (255, 230, 120))]

DIGIT_W, DIGIT_H = 8, 12
# The bars of the gauges: HP, EN, SP, the support count.
BARS = [("BAR_HP", (90, 200, 90)), ("BAR_EN", (80, 140, 230)), ("BAR_SP", (220, 190, 70)), ("BAR_SUPPORT", (230, 130, 80))]
BAR_W, BAR_H = 100, 6


def button_sheet(x, y):
    col, row = x // BUTTON_W, y // BUTTON_H
    cx, cy = x % BUTTON_W, y % BUTTON_H
    fill, edge = BUTTON_LOOKS[col]
    # A pill: rounded ends of radius 12.
    r = BUTTON_H / 2
    dx = max(r - cx, 0, cx - (BUTTON_W - 1 - r))
    d = math.hypot(dx, cy - (BUTTON_H - 1) / 2)
    if d > r:
        return (0, 0, 0, 0)
    if (cx, cy) in BUTTON_INK[row]:
        return (255, 248, 230, 255) if col < 2 else (40, 24, 10, 255)
    if d > r - 2:
        return edge + (255,)
    return mix(fill, (10, 10, 16), cy / (BUTTON_H * 2.5)) + (230,)


BUTTON_INK = [centred_ink(words, 16 if len(words) < 4 else 14, BUTTON_W, BUTTON_H) for _, words in BUTTON_LABELS]


def weapon_icon_sheet(x, y):
    col, row = x // ICON, y // ICON
    cx, cy = x % ICON - (ICON - 1) / 2, y % ICON - (ICON - 1) / 2
    d = math.hypot(cx, cy)
    if d > ICON / 2 - 1:
        return (0, 0, 0, 0)
    name, words = WEAPON_ICON_PAGES[row]
    base = WEAPON_ICON_COLOURS.get(words[:1], (80, 80, 80))
    if (x % ICON, y % ICON) in WEAPON_INK[row]:
        return (255, 250, 235, 255)
    if d > ICON / 2 - 3:
        return ((255, 230, 150) if col == 1 else (210, 190, 140) if col == 0 else (255, 255, 255)) + (255,)
    shade = 1.0 + 0.25 * col
    return tuple(min(255, int(c * shade)) for c in mix(base, (20, 20, 20), (cy + ICON / 2) / (ICON * 2))) + (240,)


WEAPON_INK = [label_ink(words, 2, ICON, ICON) for _, words in WEAPON_ICON_PAGES]


def mark_sheet(x, y):
    i = x // MARK
    cx, cy = x % MARK, y
    name, words, colour = MARKS[i]
    if words == "x":
        on = abs(cx - cy) <= 2 or abs(cx - (MARK - 1 - cy)) <= 2
        return (colour + (255,)) if on and 2 <= cx < MARK - 2 and 2 <= cy < MARK - 2 else (0, 0, 0, 0)
    d = math.hypot(cx - 11.5, cy - 11.5)
    if (cx, cy) in MARK_INK[i]:
        return (20, 18, 16, 255)
    if d <= 11:
        return (colour + (255,)) if d <= 9.5 else (30, 26, 20, 255)
    return (0, 0, 0, 0)


MARK_INK = [label_ink(words if words in FONT or len(words) > 1 else "?", 1, MARK, MARK) if words != "x"
            else set() for _, words, _ in MARKS]


def square_sheet(x, y):
    i = x // 64
    cx, cy = x % 64, y
    _, fill, rim = SQUARES[i]
    edge = abs(cx - 31.5) / 32.0 + abs(cy - 15.5) / 16.0
    if edge > 1.0:
        return (0, 0, 0, 0)
    if edge > 0.93:
        return rim + (220,)
    return fill if fill else (0, 0, 0, 0)


digit_sheet = digit_strip(DIGIT_W, DIGIT_H, 5, 7, (250, 240, 210), (20, 16, 12))


def bar_sheet(x, y):
    _, colour = BARS[y // BAR_H]
    return mix(colour, (255, 255, 255), 0.3 if y % BAR_H < 2 else 0.0) + (255,)


def pictures():
    oxa("data1/gui/slg_cmd_buttons.oxa", BUTTON_W * 3, BUTTON_H * len(BUTTON_LABELS), button_sheet)
    oxa("data1/gui/slg_cmd_weapons.oxa", ICON * 3, ICON * len(WEAPON_ICON_PAGES), weapon_icon_sheet)
    oxa("data1/gui/slg_cmd_marks.oxa", MARK * len(MARKS), MARK, mark_sheet)
    oxa("data1/gui/slg_cmd_squares.oxa", 64 * len(SQUARES), 32, square_sheet)
    oxa("data1/gui/slg_cmd_digits.oxa", DIGIT_W * 12, DIGIT_H, digit_sheet)
    oxa("data1/gui/slg_cmd_bars.oxa", BAR_W, BAR_H * len(BARS), bar_sheet)
    for name, w, h, fill, edge, inside in PLATES:
        oxa("data1/gui/slg_cmd_%s.oxa" % name.lower(), w, h, plate(w, h, fill, edge, inside))
    # The weapon lines' pointer area: clear, the line's own size.
    oxa("data1/gui/slg_cmd_line_area.oxa", WEAPON_LINE_W, WEAPON_LINE_H, lambda x, y: (0, 0, 0, 0))
    planes = [("CMD_BUTTONS", "slg_cmd_buttons.oxa"), ("CMD_WEAPONS", "slg_cmd_weapons.oxa"),
              ("CMD_MARKS", "slg_cmd_marks.oxa"), ("CMD_SQUARES", "slg_cmd_squares.oxa"),
              ("CMD_DIGITS", "slg_cmd_digits.oxa"), ("CMD_BARS", "slg_cmd_bars.oxa")]
    planes += [("CMD_" + name, "slg_cmd_%s.oxa" % name.lower()) for name, _, _, _, _, _ in PLATES]
    planes += [("CMD_LINE_AREA", "slg_cmd_line_area.oxa")]
    text("data1/gui/slg_cmd_plane.xml", [XML, "<planedef>"] +
         ['<plane name="%s" src="data1/gui/%s"/>' % p for p in planes] + ["</planedef>"])

    sprites = []

    def sprite(name, plane_name, left, top, w, h, ox=0, oy=0):
        offset = '<offset x="%d" y="%d"/>' % (ox, oy) if ox or oy else ""
        sprites.append('<sprite name="%s"><plane name="%s"/><rect left="%d" top="%d" right="%d" bottom="%d"/>%s'
                       "</sprite>" % (name, plane_name, left, top, left + w, top + h, offset))

    # Buttons are drawn centred on their place.
    for row, (name, _) in enumerate(BUTTON_LABELS):
        for col, look in enumerate(("N", "O", "P")):
            sprite("CMD_%s_%s" % (name, look), "CMD_BUTTONS", col * BUTTON_W, row * BUTTON_H, BUTTON_W, BUTTON_H,
                   BUTTON_W // 2, BUTTON_H // 2)
    for row, (name, _) in enumerate(WEAPON_ICON_PAGES):
        for col, look in enumerate(("N", "O", "P")):
            sprite("CMD_W_%s_%s" % (name, look), "CMD_WEAPONS", col * ICON, row * ICON, ICON, ICON, ICON // 2, ICON // 2)
    for i, (name, _, _) in enumerate(MARKS):
        sprite("CMD_MARK_%s" % name, "CMD_MARKS", i * MARK, 0, MARK, MARK, MARK // 2, MARK // 2)
    for i, (name, _, _) in enumerate(SQUARES):
        sprite(name, "CMD_SQUARES", i * 64, 0, 64, 32)
    for i in range(12):
        sprite("CMD_DIGIT%d" % i, "CMD_DIGITS", i * DIGIT_W, 0, DIGIT_W, DIGIT_H)
    for i, (name, _) in enumerate(BARS):
        sprite("CMD_" + name, "CMD_BARS", 0, i * BAR_H, BAR_W, BAR_H)
    for name, w, h, _, _, _ in PLATES:
        sprite("CMD_" + name, "CMD_" + name, 0, 0, w, h)
    sprite("CMD_LINE_AREA", "CMD_LINE_AREA", 0, 0, WEAPON_LINE_W, WEAPON_LINE_H)
    text("data1/gui/slg_cmd_sprite.xml", [XML, "<spritedef>", '<planedef src="data1/gui/slg_cmd_plane.xml"/>'] +
         sprites + ["</spritedef>"])

    symbols = []

    def graphic(name, sprite_name):
        symbols.append('<graphic name="%s"><sprite name="%s"/></graphic>' % (name, sprite_name))

    def button(name, prefix, w, h):
        for look in ("N", "O", "P"):
            graphic("%s_%s_G" % (prefix, look), "%s_%s" % (prefix, look))
        symbols.append('<button name="%s"><range left="%d" top="%d" right="%d" bottom="%d"/>'
                       '<symbol name="%s_N_G"/><symbol name="%s_O_G"/><symbol name="%s_P_G"/></button>'
                       % (name, -w // 2, -h // 2, w - w // 2, h - h // 2, prefix, prefix, prefix))

    for name, _ in BUTTON_LABELS:
        button("CMD_%s_B" % name, "CMD_" + name, BUTTON_W, BUTTON_H)
    for name, _ in WEAPON_ICON_PAGES:
        button("CMD_W_%s_B" % name, "CMD_W_" + name, ICON, ICON)
    # A weapon line's pointer area: the whole line, clear in every look (the details below the
    # lines show the weapon under the pointer).
    graphic("CMD_LINE_AREA_G", "CMD_LINE_AREA")
    symbols.append('<button name="CMD_WEAPON_LINE_AREA_B"><range left="0" top="0" right="%d" bottom="%d"/>%s</button>'
                   % (WEAPON_LINE_W, WEAPON_LINE_H, '<symbol name="CMD_LINE_AREA_G"/>' * 3))
    for name, _, _ in MARKS:
        graphic("CMD_MARK_%s_G" % name, "CMD_MARK_" + name)
    graphic("CMD_DASH_G", "CMD_DIGIT10")
    for name, _, _ in SQUARES:
        graphic("CMD_%s_G" % name, name)
    for name, _ in BARS:
        graphic("CMD_%s_G" % name, "CMD_" + name)
    for name, _, _, _, _, _ in PLATES:
        graphic("CMD_%s_G" % name, "CMD_" + name)
    symbols.append('<num name="CMD_DIGITS_N">' + "".join('<sprite name="CMD_DIGIT%d"/>' % i for i in range(12)) +
                   "</num>")
    text("data1/gui/slg_cmd_symbol.xml", [XML, "<symbol>", '<spritedef src="data1/gui/slg_cmd_sprite.xml"/>'] +
         symbols + ["</symbol>"])


# ---------------------------------------------------------------------------------------------
# Definitions.

TEXT_COLOUR = "#F0E0B0"
# The captions a player reads for the values named by their children's names.
CAPTIONS = dict(FIGURE_NAMES, SYOUGAI="障害", TURN="ターン", JUKUREN="熟練", CT="会心", TAMA="弾数", KI="気力")


def w(name, child, x=0, y=0):
    return '<widget name="%s">%s<pos x="%d" y="%d"/></widget>' % (name, child, x, y)


def sym(name):
    return '<symbol name="%s"/>' % name


def btn(name, keep=False):
    return '<button symbol="CMD_%s_B"%s/>' % (name, ' type="KEEP"' if keep else "")


def num():
    return '<num name="CMD_DIGITS_N"/>'


def txt(words="", size=14, colour=TEXT_COLOUR):
    return '<text font="GOTHIC" size="%d" color="%s">%s</text>' % (size, colour, words)


def sub(name):
    return '<panel name="%s"/>' % name


def gauge(name):
    return '<gage name="%s"/>' % name


def mark(name):
    return sym("CMD_MARK_%s_G" % name)


def graphic_obj():
    return '<obj type="GRAPHIC"/>'


def panel(name, widgets, x=0, y=0, ctrl=False):
    pos = '<pos x="%d" y="%d"/>' % (x, y) if x or y else ""
    return '<panel name="%s"%s>%s%s</panel>' % (name, ' type="CTRL"' if ctrl else "", pos, "".join(widgets))


def circle(name, radius, items):
    return '<circle name="%s"><r value="%d"/><frame intro="10" exit="5"/>%s</circle>' % (name, radius, "".join(items))


def definitions():
    d = []
    # Counters and gauges: digits for the current value, a max and a slash for the bars.
    d.append('<remain name="CMD_COUNT"><current_num_n name="CMD_DIGITS_N"/><current_num_e name="CMD_DIGITS_N"/>'
             '</remain>')
    d.append('<remain name="CMD_COUNT_MAX"><turn value="25"/><current_num_n name="CMD_DIGITS_N"/>'
             '<current_num_e name="CMD_DIGITS_N"/><max_num name="CMD_DIGITS_N" x="70" y="0"/></remain>')
    for bar in ("HP", "EN", "SP", "SUPPORT"):
        d.append('<gage name="CMD_GAGE_%s"><current_gage name="CMD_BAR_%s_G"/><remain name="CMD_COUNT_MAX" x="40" y="-2"/>'
                 "</gage>" % (bar, bar))

    # The five squares of the cell overlays.
    for name, _, _ in SQUARES:
        d.append('<graphic name="%s_G"><symbol name="CMD_%s_G"/></graphic>' % (name, name))

    # The unit ring: buttons, and the attack item with its cross for "no weapon can be used".
    d.append(panel("CMD_ATK_ITEM", [w("ATK_B", btn("ATK")), w("BATSU", mark("CROSS"), 24, -6)]))
    ring_items = []
    for name in ("MOVE", "ATK", "CURE", "PIT", "SP", "ITEM", "SPEC", "LOVE", "END"):
        ring_items.append(w(name, sub("CMD_ATK_ITEM") if name == "ATK" else btn(name)))
    d.append(circle("CHARA_CIRCLE", 50, ring_items))

    # The weapon ring: each item an icon switch of fourteen pages, the attribute mark and a cross.
    d.append(panel("CMD_WEAPON_ICONS", [w(page, btn("W_" + page)) for page, _ in WEAPON_ICON_PAGES], ctrl=True))
    attrs = ["P", "M", "T", "F", "PM", "PT", "FP", "FM", "FT", "FPM"]
    d.append(panel("CMD_WEAPON_ATTRS", [w(a, mark(a)) for a in attrs], ctrl=True))
    d.append(panel("CMD_WEAPON_ITEM", [w("ICON", sub("CMD_WEAPON_ICONS")), w("PMT", sub("CMD_WEAPON_ATTRS"), 16, 14),
                                       w("PEKE", mark("CROSS"), 0, 0)]))
    d.append(circle("WEAPON_CIRCLE", 30, [w("WEAPON%d" % n, sub("CMD_WEAPON_ITEM")) for n in range(1, 7)]))

    # Range pictures: one distance, or a distance from - to.
    # The dash between them is the digits' own minus; a number stands on its right edge, one
    # digit or two after the dash.
    for name, digits in (("CMD_RANGE_SPAN", 1), ("CMD_RANGE_SPAN2", 2)):
        d.append(panel(name, [w("MIN", num(), 8, 12), w("DASH", sym("CMD_DASH_G"), 8, 0),
                              w("MAX", num(), 16 + DIGIT_W * digits, 12)]))
    d.append(panel("CMD_RANGE", [w("RANGE1", num(), 8, 12), w("RANGE1_1", sub("CMD_RANGE_SPAN")),
                                 w("RANGE1_2", sub("CMD_RANGE_SPAN2"))], ctrl=True))
    # What a weapon raises or which condition it gives.
    raised = ["UP_STR", "UP_MGC", "UP_HIT", "UP_AVOID", "UP_TOUGH", "UP_SKILL", "UP_KI"]
    d.append(panel("CMD_WEAPON_ETC", [w("COND%d" % i, mark("COND")) for i in range(6)] +
                   [w(r, mark(r)) for r in raised], ctrl=True))

    def weapon_detail(name, x, y):
        # Every figure after a caption of its own, the weapon's need over what the unit has: the
        # hit and critical corrections, the EN it spends over the EN left, the morale it needs
        # over the morale, and its full ammunition beside what is left of it (the words a
        # status page's weapon details use).
        cells = [("HIT_REVISION", "命中", 0, 0), ("CT_REVISION", "会心", 0, 1), ("TAMA_ALL", "最大弾", 0, 2),
                 ("EN_SPEND", "消費EN", 1, 0), ("EN_MAX", "残EN", 1, 1), ("TAMA_NOW", "残弾", 1, 2),
                 ("KIRYOKU_WANT", "必要気力", 2, 0), ("KIRYOKU_NOW", "気力", 2, 1)]
        # Attack and height on the right, the ranges under the name.
        widgets = [w("BACK", sym("CMD_PLATE_M_G")), w("WEAPONNAME", txt("", 16), 12, 8),
                   w("ATK_T", txt("攻撃", 12), 180, 8), w("ATK", num(), 250, 20),
                   w("HEIGHT_T", txt("高低", 12), 180, 28), w("HEIGHT", num(), 250, 40),
                   w("CORE_RANGE_T", txt("射程", 12), 12, 40), w("CORE_RANGE", sub("CMD_RANGE"), 40, 40),
                   w("ALL_RANGE_T", txt("範囲", 12), 92, 40), w("ALL_RANGE", sub("CMD_RANGE"), 120, 40),
                   w("ETC1", sub("CMD_WEAPON_ETC"), 176, 44), w("ETC2", sub("CMD_WEAPON_ETC"), 206, 44)]
        # Three columns of 88, three rows of 20 under the ranges; the widest caption (four
        # letters) ends 6 pixels short of its figure, and the last row 6 above the plate's foot.
        for child, caption, col, row in cells:
            widgets.append(w(child + "_T", txt(caption, 12), 12 + 88 * col, 60 + 20 * row))
            widgets.append(w(child, txt("", 12), 66 + 88 * col, 60 + 20 * row))
        return panel(name, widgets, x, y)

    # 2: beside the attacker's ring (fixed); without 2: above the counter's chosen item.
    d.append(weapon_detail("PANEL_WEAPONSELECT2", 16, 96))
    d.append(weapon_detail("PANEL_WEAPONSELECT", 0, 0))

    # The forecast panels of the two sides (the effect layer's items 100 and 101).
    d.append(panel("CMD_SIDE_COLOURS", [w("PLAYER", mark("MOVE"), 12, 12), w("ENEMY", mark("ACTION"), 12, 12),
                                        w("NEUTRAL", mark("NATURE"), 12, 12)], ctrl=True))
    d.append(panel("CMD_HIT_PERCENT", [w("CAPTION", txt("命中率", 12), 0, 0), w("HIT_PERCENT", num(), 90, 14)]))
    d.append(panel("CMD_MENTAL", [w("CAPTION", txt("気力", 12), 0, 0), w("KI_PREVIEW", num(), 90, 14)]))
    d.append(panel("CMD_REACTIONS", [w(r, txt(words, 12), 0, 0) for r, words in
                                      (("COUNTER", "反撃"), ("AVOID", "回避"), ("DEF", "防御"), ("NONE", "なし"))],
                   ctrl=True))
    d.append(panel("CMD_REACTION", [w("CAPTION", txt("反応", 12), 0, 0), w("COUNTER_ACTION", sub("CMD_REACTIONS"), 60, 0)]))
    d.append(panel("CMD_INFORMATION", [w("HIT_PERCENT", sub("CMD_HIT_PERCENT")), w("MENTAL", sub("CMD_MENTAL")),
                                       w("REACTION", sub("CMD_REACTION"))], ctrl=True))

    # A gauge draws its counter above its bar (the numbers' bottom 2 pixels over it), so each
    # row's bar lies under its numbers. The right panel ends short of the turn ball.
    def forecast(name, x):
        # The mark of a side whose figures are unknown stands inside the plate, right of the
        # bars (a mark is drawn round its place).
        return panel(name, [w("BACK", sym("CMD_PLATE_S_G")), w("CRAN", sub("CMD_SIDE_COLOURS"), 6, 6),
                            w("UNKNOWN", mark("UNKNOWN"), 180, 32),
                            w("HP_T", txt("HP", 12), 36, 7), w("HP", gauge("CMD_GAGE_HP"), 64, 21),
                            w("EN_T", txt("EN", 12), 36, 25), w("EN", gauge("CMD_GAGE_EN"), 64, 39),
                            w("INFORMATION", sub("CMD_INFORMATION"), 36, 46)], x, 16)
    d.append(forecast("EASY_STATUS2_L", 16))
    d.append(forecast("EASY_STATUS2_R", 352))

    # Condition, support and spirit icons (shared by the attack check and the status panel).
    d.append(panel("CMD_JOUTAI", [w("BACK", txt("", 12)), w("ACTION", mark("ACTION"), 12, 12), w("MOVE", mark("MOVE"), 38, 12),
                                  w("TOUGH", mark("TOUGH"), 64, 12), w("HIT", mark("HIT"), 90, 12),
                                  w("AVOID", mark("AVOIDS"), 116, 12)]))
    d.append(panel("CMD_ENGO", [w("BACK", txt("", 12))] +
                   [w("ENGO_ATK%d" % n, mark("ENGO_ATK"), 12 + 26 * (n - 1), 12) for n in range(1, 5)] +
                   [w("ENGO_DEF%d" % n, mark("ENGO_DEF"), 12 + 26 * (n - 1), 38) for n in range(1, 5)]))
    # The marks of the spirits in effect (18 x 18 each), eight a row.
    d.append(panel("CMD_SPIRITS", [w("ICON%d" % n, graphic_obj(), 8 + 20 * ((n - 1) % 8), 2 + 20 * ((n - 1) // 8))
                                   for n in range(1, 19)]))

    # The attack check: both sides' lines, the start button, the animation switch and the
    # defender's reaction button.
    d.append(panel("CMD_MARK_RANGE", [w("CORERANGE", mark("CORERANGE"), 12, 12), w("ALLRANGE", mark("ALLRANGE"), 12, 12)],
                   ctrl=True))

    def action_side(name):
        return panel(name, [w("BACK", sym("CMD_PLATE_M_G")), w("WEAPON_NAME", txt("", 16), 12, 10),
                            w("MARK_RANGE", sub("CMD_MARK_RANGE"), 250, 10),
                            w("HIT_T", txt("命中率", 12), 12, 40), w("HIT", num(), 120, 54),
                            w("JOUTAI", sub("CMD_JOUTAI"), 130, 36), w("SPIRITS", sub("CMD_SPIRITS"), 12, 64)])
    d.append(action_side("PANEL_ACTION_L"))
    d.append(action_side("PANEL_ACTION_R"))
    d.append(panel("CMD_ACTION_BUTTONS", [w("ATK", btn("COUNTER")), w("AVOID", btn("AVOID")), w("DEF", btn("DEF")),
                                          w("DONT_ATK", btn("DONT_ATK"))], ctrl=True))
    d.append(panel("CMD_DEMO_ONOFF", [w("OFF_BUTTON", btn("ANIM_OFF")), w("ON_BUTTON", btn("ANIM_ON"))], ctrl=True))
    # The defender's prompt stands on a plate of its own right of the reaction button (the map
    # lies all round the buttons' row).
    d.append(panel("CMD_HEADER_ACTION", [w("BACK", sym("CMD_PLATE_PROMPT_G")),
                                         w("WORDS", txt("敵の攻撃にどう応じるか", 14), 10, 10)]))
    d.append(panel("CMD_BATTLESTART", [w("BATTLESTART", btn("START"), 320, 0), w("DEMO_ONOFF", sub("CMD_DEMO_ONOFF"), 230, 0),
                                       w("ACTION_BUTTON", sub("CMD_ACTION_BUTTONS"), 410, 0),
                                       w("HEADER_ACTION", sub("CMD_HEADER_ACTION"), 456, -18)]))
    # Children take their places from the widgets: the player's side on the right. The buttons'
    # row stands above the help's lower strip (its rows from 384 down), which the check's
    # first-time help slides in over the foot of the screen.
    d.append(panel("PANEL_BATTLEMAIN", [w("PANEL_ACTION_L", sub("PANEL_ACTION_L"), 24, 204),
                                        w("PANEL_ACTION_R", sub("PANEL_ACTION_R"), 336, 204),
                                        w("PANEL_BATTLESTART", sub("CMD_BATTLESTART"), 0, 368)]))
    d.append(circle("COUNTER_CIRCLE", 40, [w("COUNTER", btn("COUNTER")), w("AVOID", btn("AVOID")), w("DEF", btn("DEF"))]))

    # The supporters' chips and lines of each side.
    d.append(panel("CMD_SUPPORT_CHIP", [w("CHIP", btn("CHIP", keep=True), 36, 12), w("REMAIN", num(), 86, 18)]))
    d.append(panel("CMD_SUPPORT_SIDE", [w("BACK", sym("CMD_PLATE_S_G")), w("CHARA", sub("CMD_SUPPORT_CHIP"), 8, 4)] +
                   [w("CHARA%d" % n, sub("CMD_SUPPORT_CHIP"), 8 + 96 * ((n - 1) % 2), 4 + 28 * ((n - 1) // 2))
                    for n in range(1, 5)] +
                   [w("HIT", num(), 190, 50), w("WEAPON_NAME", txt("", 12), 8, 34), w("MARK_RANGE", sub("CMD_MARK_RANGE"), 176, 36),
                    w("WEAPON_SELECT", btn("WEAPON"), 150, -14), w("HP", gauge("CMD_GAGE_HP"), 8, 56),
                    w("HP_MAX", mark("UNKNOWN"), 150, 52), w("HP_NOW", mark("UNKNOWN"), 176, 52)]))
    for name in ("PANEL_SUPPORT_PLAYER", "PANEL_SUPPORT_ENEMY"):
        d.append(panel(name, [w("PANEL_SUPPORT_L", sub("CMD_SUPPORT_SIDE"), 24, 150),
                              w("PANEL_SUPPORT_R", sub("CMD_SUPPORT_SIDE"), 416, 150)]))

    # The turn menu.
    d.append(circle("TURN_CIRCLE", 50, [w(name, btn(name)) for name in
                                        ("PHASEEND", "VICTORY", "SEARCH", "SYSTEM", "SAVE", "EXIT")]))
    # The turn ball (TURNBALL) is the outcome panels' (demo_map_panels.py).

    # The map's yes/no dialog.
    # The question, a page of words per kind the map asks: 1 the sortie with every place
    # filled, 2 the end of the phase with units still to act (their count at -61, the first
    # character's place), 4 the sortie with places left (the count at -29, the third place).
    questions = ["よろしいですか？", "出撃しますか？", "　部隊待機。終了？", "よろしいですか？", "残り　枠で出撃？"]
    d.append(panel("YESNO_ASK", [w("K%d" % k, txt(words, 16)) for k, words in enumerate(questions)], ctrl=True))
    # The words stand 10 pixels under the plate's top, the buttons 12 under them and 14 over its foot.
    d.append(panel("YESNO", [w("PLATE", sym("CMD_PLATE_ASK_G"), -100, -32), w("CAUTION", mark("UNKNOWN"), -84, -13),
                             w("ASK", sub("YESNO_ASK"), -60, -22), w("CHARA_NUMBER", txt("", 16), -61, -22),
                             w("YES", btn("YES"), -48, 18), w("NO", btn("NO"), 48, 18)]))

    # The unit's header: face, side, name, gauges, level, next and morale.
    # The side's mark and the name a little above the first gauge's row, so the mark keeps
    # clear of its caption under it.
    d.append(panel("CMD_UNIT_STATUS", [w("CRAN", sub("CMD_SIDE_COLOURS"), 0, -4), w("NAME", '<name toward="LEFT"/>', 30, -4),
                                       # Each gauge's numbers stand over its bar, clear of the bar above;
                                       # its caption stands level with the numbers, not with the bar.
                                       w("HP_T", txt("HP", 12), 0, 22), w("HP", gauge("CMD_GAGE_HP"), 30, 36),
                                       w("EN_T", txt("EN", 12), 0, 42), w("EN", gauge("CMD_GAGE_EN"), 30, 56),
                                       w("SP_T", txt("SP", 12), 0, 62), w("SP", gauge("CMD_GAGE_SP"), 30, 76),
                                       w("LV_T", txt("レベル", 12), 150, 30), w("LV", num(), 240, 44),
                                       w("NEXT_T", txt("次まで", 12), 150, 48), w("NEXT", num(), 240, 62),
                                       w("KIRYOKU_T", txt("気力", 12), 150, 66), w("KIRYOKU", num(), 240, 80)]))
    # The portrait stands on the screen above the plate's left end (drawn up from its bottom
    # left corner), the game's margin from the screen's edge. It is drawn before the plate and
    # reaches 24 rows down behind it: the picture ends in a straight cut across the shoulders,
    # which the plate's top edge hides, so the bust stands behind the plate.
    d.append(panel("CMD_UNIT_HEADER", [w("FACE", '<face toward="LEFT" battle="false"/>', -5, 24), w("BACK", sym("CMD_PLATE_M_G")),
                                       w("STATUS", sub("CMD_UNIT_STATUS"), 16, 12)]))
    # The same header on the status pages, its portrait (drawn up from its bottom left corner)
    # in the free space at the bottom right, under the page buttons, standing on the screen's
    # foot, which cuts it where its picture does.
    d.append(panel("CMD_PAGE_HEADER", [w("BACK", sym("CMD_PLATE_M_G")), w("FACE", '<face toward="LEFT" battle="false"/>', 424, 400),
                                       w("STATUS", sub("CMD_UNIT_STATUS"), 16, 12)]))
    # The status panel of state 51: header, conditions, support, spirits and the terrain.
    # Five figures in two columns of 96, three rows of 18, beside and under the caption: one
    # column of five rows ran past the plate's foot.
    terrain_cells = {"SYOUGAI": (1, 0), "HIT": (0, 1), "DEF": (1, 1), "HP": (0, 2), "EN": (1, 2)}
    d.append(panel("CMD_TERRAIN_VALUES", [w(n + "_T", txt(CAPTIONS.get(n, n), 12), 96 * c, 18 * r)
                                          for n, (c, r) in terrain_cells.items()] +
                   [w(n, num(), 96 * c + 84, 18 * r + 12) for n, (c, r) in terrain_cells.items()]))
    d.append(panel("CMD_TERRAIN", [w("BACK", sym("CMD_PLATE_S_G")), w("CAPTION", txt("地形効果", 12), 10, 8),
                                   w("VALUES", sub("CMD_TERRAIN_VALUES"), 10, 8)]))
    d.append(panel("EASYSTATUS_DETAIL", [w("STATUS", sub("CMD_UNIT_HEADER"), 16, 300), w("JOUTAI", sub("CMD_JOUTAI"), 310, 300),
                                         w("ENGO", sub("CMD_ENGO"), 310, 336),
                                         # The spirits in effect on their own plate, under their caption.
                                         w("SPIRITS_BACK", sym("CMD_PLATE_S_G"), 430, 408),
                                         w("SPIRITS_T", txt("精神の効果", 12, "#FFE8A0"), 442, 416),
                                         w("SPIRITS", sub("CMD_SPIRITS"), 430, 428),
                                         w("CHIKEI", sub("CMD_TERRAIN"), 352, 16)]))
    d.append(panel("UNKNOWN_STATUS1", [w("BACK", sym("CMD_PLATE_S_G"), 310, 300), w("MARK", mark("UNKNOWN"), 410, 332)]))

    # The status pages of state 35.
    # The chapter's number between its words, a page for one digit and one for two (the filler
    # shows the page by the number's length and sets the number on it).
    d.append(panel("CMD_CHAPTER_NUMBER", [w("1_DIGIT", num(), 30, 14), w("2_DIGIT", num(), 34, 14)], ctrl=True))
    d.append(panel("CMD_GAMELEVEL", [w("NORMAL", txt("普通", 12)), w("HARD", txt("難しい", 12))], ctrl=True))
    # The chapter with the level and the enemy training on the first line; the title on a line of
    # its own, room for sixteen signs before the turn ball; the four totals two a line under it.
    d.append(panel("CMD_CLEARTITLE", [w("CHAPTER_T", txt("第", 14), 0, 0), w("CHAPTER_NUMBER", sub("CMD_CHAPTER_NUMBER"), 0, 0),
                                      w("CHAPTER_T2", txt("章", 14), 40, 0),
                                      w("GAMELEVEL", sub("CMD_GAMELEVEL"), 64, 2), w("TEKI_YOUSEI", mark("ACTION"), 112, 8),
                                      w("TEKI_YOUSEI_NUM", txt("", 12), 124, 2), w("CHAPTER_TITLE", txt("", 14), 0, 18)] +
                   # The right column ends short of the turn ball.
                   [w(n + "_T", txt(CAPTIONS.get(n.split("_")[0], n.split("_")[0]), 12), 130 * (i % 2), 38 + 18 * (i // 2))
                    for i, n in enumerate(("BP_ALL", "FP_ALL", "TURN_ALL", "JUKUREN_ALL"))] +
                   [w(n, num(), 130 * (i % 2) + 100, 50 + 18 * (i // 2))
                    for i, n in enumerate(("BP_ALL", "FP_ALL", "TURN_ALL", "JUKUREN_ALL"))]))
    d.append(panel("CMD_NATURES", [w("N%d" % n, mark("NATURE")) for n in range(8)], ctrl=True))
    d.append(panel("CMD_BATTLE_STATUS", [w("BACK", sym("CMD_PLATE_M_G"))] +
                   [w(n + "_T", txt(CAPTIONS.get(n, n), 12), 12 + 130 * (i % 2), 10 + 22 * (i // 2)) for i, n in
                    enumerate(("MOVE", "JUMP", "QUICK", "TOUGH", "PENALTY", "GEKITSUI"))] +
                   [w(n, num(), 120 + 130 * (i % 2), 24 + 22 * (i // 2)) for i, n in
                    enumerate(("MOVE", "JUMP", "QUICK", "TOUGH", "PENALTY", "GEKITSUI"))] +
                   [w("CHARACTER", sub("CMD_NATURES"), 250, 90), w("GOLD_KINOKO", mark("GOLD"), 220, 90)]))
    d.append(panel("CMD_STATUS_MENU", [w("FUND", btn("FUND")), w("WEAPON", btn("WEAPON"), 0, 32)]))
    # Three columns inside the large plate (300 wide): caption, then the value ending 80 further.
    d.append(panel("CMD_BASIC_VALUES", [w(n + "_T", txt(CAPTIONS.get(n, n), 12), 92 * (i % 3), 22 * (i // 3)) for i, n in
                                        enumerate(("STR", "MGC", "HIT", "AVD", "DEF", "SKL"))] +
                   [w(n, num(), 92 * (i % 3) + 80, 22 * (i // 3) + 14) for i, n in
                    enumerate(("STR", "MGC", "HIT", "AVD", "DEF", "SKL"))]))
    d.append(panel("CMD_TEXT_ROWS", [w("ROW%d" % i, '<text font="GOTHIC" size="12" color="%s" type="POPUP"></text>'
                                       % TEXT_COLOUR, 0, 18 * i) for i in range(6)]))
    # The spirit's mark (18 x 18) at the row's left, its name beside it, its cost at the right.
    d.append(panel("CMD_SPIRIT_ROW", [w("ICON", graphic_obj(), 0, 0), w("SPIRITNAME", txt("", 12), 22, 2),
                                      w("SP_SPEND", num(), 110, 14)]))
    d.append(panel("CMD_SPIRIT_ROWS", [w("ROW%d" % i, sub("CMD_SPIRIT_ROW"), 0, 18 * i) for i in range(6)]))
    d.append(panel("CMD_ITEM_ROWS", [w("ROW%d" % i, graphic_obj(), 12 + 28 * i, 12) for i in range(4)]))
    # The unit's lists under the values, each under its caption: skills, talents, spirits (mark,
    # name, cost) and the items carried.
    lists = [w("BASIC", sub("CMD_BASIC_VALUES"), 12, 8),
             w("SKILL_T", txt("技能", 12, "#FFE8A0"), 12, 52), w("SKILL", sub("CMD_TEXT_ROWS"), 12, 70),
             w("TALENT_T", txt("才能", 12, "#FFE8A0"), 96, 52), w("TALENT", sub("CMD_TEXT_ROWS"), 96, 70),
             w("SPIRITS_T", txt("精神", 12, "#FFE8A0"), 180, 52), w("SPIRITS", sub("CMD_SPIRIT_ROWS"), 170, 70),
             w("ITEM_T", txt("道具", 12, "#FFE8A0"), 12, 178), w("ITEM", sub("CMD_ITEM_ROWS"), 40, 158)]
    d.append(panel("CMD_BASIC_PAGE", [w("BACK", sym("CMD_PLATE_L_G"))] + lists))
    # The battle result of state 21: the unit's gains, its level rise and its lists (the state
    # places the lists itself).
    d.append(panel("PANEL_BASICSTATUS", [w("BACK", sym("CMD_PLATE_L_G"))] + lists))
    # The battle result (PANEL_RESULT) and the level rise (LEVELUP_FACE) are the outcome
    # panels' (demo_map_panels.py).
    d.append(panel("CMD_PAGE_CHANGE", [w("BUTTON", btn("PAGE")), w("PAGE", num(), 60, 6)]))
    d.append(panel("CMD_WEAPON_PAGE", [w("BACK", sym("CMD_PLATE_L_G")), w("PANEL", "<obj/>", 0, 0),
                                       w("CHANGE", sub("CMD_PAGE_CHANGE"), 240, 190)]))
    d.append(panel("CMD_CHARAPANEL", [w("BASIC", sub("CMD_BASIC_PAGE")), w("WEAPON", sub("CMD_WEAPON_PAGE"))], ctrl=True))
    # The plate at the top right covers the status panel under the pages; the map's totals stand
    # on it, above the battle values. The header stands left of it, at the pages' left edge
    # (280 wide, it ends short of the plate at 320).
    # The totals and the battle values' plate (280 wide) keep 10 pixels and more inside it.
    d.append(panel("CHARA_STATUS", [w("SCREEN", sym("CMD_PLATE_SCREEN_G")), w("BACK", sym("CMD_PLATE_L_G"), 320, 10), w("CLEARTITLE", sub("CMD_CLEARTITLE"), 332, 18),
                                    w("EASY_STATUS", sub("CMD_PAGE_HEADER"), 16, 80),
                                    w("BATTLE_STATUS", sub("CMD_BATTLE_STATUS"), 330, 94),
                                    # The page buttons (24 high, centred on their place) start 4
                                    # below the top right plate's foot (220).
                                    w("MENU", sub("CMD_STATUS_MENU"), 580, 236),
                                    w("CHARAPANEL", sub("CMD_CHARAPANEL"), 16, 230)]))
    # The weapon list of the status pages: three lines, each with its icon and its detail.
    # The attribute's badge on the icon's lower left, clear of the first caption beside it.
    d.append(panel("CMD_WEAPON_LINE_ICON", [w("ICON", sub("CMD_WEAPON_ICONS")), w("PMT", sub("CMD_WEAPON_ATTRS"), 11, 14),
                                            w("PEKE", mark("CROSS"))]))
    # A line: icon and name on the first row; each figure after its caption on the second, clear
    # of the icon's mark. The pointer anywhere on the line shows its details below the lines. The
    # icon (40 across, drawn round its place) keeps 10 pixels inside the page's plate (300 wide),
    # and each figure keeps 10 pixels from the next caption.
    d.append(panel("CMD_WEAPON_LINE", [w("CURSOL", '<button symbol="CMD_WEAPON_LINE_AREA_B"/>'),
                                       w("ICON", sub("CMD_WEAPON_LINE_ICON"), 30, 22),
                                       w("WEAPONNAME", txt("", 14), 56, 4),
                                       w("ATK_T", txt("攻撃", 12), 56, 28), w("ATK", num(), 116, 40),
                                       w("CORE_RANGE_T", txt("射程", 12), 126, 28),
                                       w("CORE_RANGE", sub("CMD_RANGE"), 152, 28),
                                       w("ALL_RANGE_T", txt("範囲", 12), 188, 28),
                                       w("ALL_RANGE", sub("CMD_RANGE"), 214, 28),
                                       w("HEIGHT_T", txt("高低", 12), 250, 28), w("HEIGHT", num(), 286, 40)]))
    # The weapon's details in three columns of 96, each caption a word of its own and its number
    # ending 86 further (inside the page's plate).
    detail = [("HIT", "命中"), ("CT", "会心"), ("TAMA_MAX", "最大弾"), ("TAMA_NOW", "残弾"), ("EN_NOW", "残EN"),
              ("EN_SPEND", "消費EN"), ("KI_NOW", "気力"), ("KI_WANT", "必要気力")]
    d.append(panel("CMD_WEAPON_DETAIL", [w(n + "_T", txt(words, 12), 96 * (i % 3), 18 * (i // 3))
                                         for i, (n, words) in enumerate(detail)] +
                   [w(n, num(), 96 * (i % 3) + 86, 18 * (i // 3) + 12) for i, (n, _) in enumerate(detail)] +
                   [w("SPECIAL_EF", txt("", 12), 0, 60)]))
    d.append(panel("CMD_WEAPON_DETAILS", [w("DETAIL%d" % n, sub("CMD_WEAPON_DETAIL")) for n in (1, 2, 3)], ctrl=True))
    d.append(panel("WEAPON_PANEL", [w("LINE%d" % n, sub("CMD_WEAPON_LINE"), 0, 8 + 44 * (n - 1)) for n in (1, 2, 3)] +
                   [w("DETAIL", sub("CMD_WEAPON_DETAILS"), 12, 142)]))
    return d


# ---------------------------------------------------------------------------------------------
# The map tokens' clips: walking bobs the standing picture, the three jump phases lift it, and a
# unit in a pinch flashes.

TOKEN_NAMES = ("lead", "raider", "automaton")
WAYS = ("TOP", "LEFT", "BOTTOM", "RIGHT")


def clip(name, frames):
    """A clip of keyframes (symbol, frames, x, y, alpha %)."""
    keys = "".join('<keyframe><symbol name="%s"/><change value="%d"/>'
                   '<draw x="%d" y="%d" alpha="%d" width="100" height="100" angle="0"/></keyframe>' % f for f in frames)
    return '<movieclip name="%s"><layer>%s</layer></movieclip>' % (name, keys)


def token_clips():
    lines = []
    for way in WAYS:
        before = "BEFORE_" + way
        lines.append(clip("WALK_" + way, [(before, 3, 0, 0, 100), (before, 3, 0, -2, 100)]))
        for phase, lift in ((1, 6), (2, 12), (3, 6)):
            lines.append(clip("JUMP_%s%d" % (way, phase), [(before, 2, 0, -lift, 100)]))
        for when in ("BEFORE", "AFTER"):
            lines.append(clip("%s_PINCH_%s" % (when, way), [("%s_%s" % (when, way), 8, 0, 0, 100),
                                                           ("%s_%s" % (when, way), 8, 0, 0, 45)]))
    # The token files include this one after their own graphics, which the clips name.
    for name in TOKEN_NAMES:
        text("data1/map/%s_clips.xml" % name, [XML, "<symbol>"] + lines + ["</symbol>"])


def write():
    pictures()
    token_clips()
    text("data1/gui/slg_commands.xml", [XML, "<interface>", '<symboldef src="data1/gui/slg_cmd_symbol.xml"/>'] +
         definitions() + ["</interface>"])
