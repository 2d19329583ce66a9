"""The map scene's outcome and event screens: the continue, penalty, announce, system, options,
save and load panels, the exchange result and level-up pages, the compact battle display and the
map-weapon start panel (data1/gui/slg_panels.xml, which data1/gui/slg.xml includes); the
condition view of chapter 1 (data1/gui/slg_result.xml, the battle list's victory file); the
map's common clips ("MAP_EFFECT": clear and game-over banners, arrivals, exits and the compact
display's words); the units' own clips of the compact display; the map's theme and sounds.

Pictures are drawn here: plates, buttons and digits from shapes, words from a small pixel font."""
import math
import os

from demo_common import *  # noqa: F401,F403
from demo_digits import digit_strip
from demo_glyphs import word_ink

PANEL_SYMBOLS = "data1/gui/slg_panel_symbol.xml"
MAP_EFFECT_FILE = "data1/map/effect.xml"
RESULT_FILE = "data1/gui/slg_result.xml"
KEYS.extend([("MAP_EFFECT", MAP_EFFECT_FILE)])

# Sound effects this module adds (name, file); the list files are written by make_demo.py.
SOUND_EFFECTS.extend([("OK", "sound\\se\\ok.wav"), ("HIT", "sound\\se\\hit.wav"), ("MISS", "sound\\se\\miss.wav"),
                      ("KNOCK", "sound\\se\\knock.wav"), ("LV_UP", "sound\\se\\lv_up.wav")])
# The moor road's theme, played by the chapter's start event.
MOOR_THEME = [(220, 1), (262, 1), (294, 2), (262, 1), (220, 1), (196, 2), (220, 1), (262, 1), (330, 2),
              (294, 1), (262, 1), (220, 3), (196, 1), (220, 4)]
MUSIC_TRACKS.extend([("MOOR_ROAD", "moor_road", MOOR_THEME, 0.3)])


# ---------------------------------------------------------------------------------------------
# The words the map shows over its units, in the shared pixel font.

def word_size(word, scale):
    return (6 * len(word) + 1) * scale + 2, 9 * scale + 2


# What a player reads for the words the data names (the names stay as they are).
SPOKEN = {"HIT": "命中", "MISS": "ミス", "GUARD": "防御", "CRITICAL": "会心の一撃", "ASSIST": "援護攻撃",
          "COVER": "援護防御", "DECOY": "分身", "COUNTER": "反撃", "BARRIER": "結界", "POWER UP": "能力上昇",
          "STAGGER": "よろめき", "VICTORY": "勝利", "DEFEAT": "敗北", "ON": "演出あり", "OFF": "演出なし",
          "RESUME": "再開する", "RETRY": "やり直す", "TITLE": "タイトルへ"}


def spoken_picture(words, size, colour, outline=(20, 16, 12)):
    """Japanese words at a pixel size (tools/demo_glyphs.py) with a dark outline; clear around it."""
    w, h, glyphs = word_ink(words, size)
    top = min(y for _, y in glyphs)
    ink = {(x + 2, y - top + 2) for x, y in glyphs}
    width, height = w + 4, max(y for _, y in ink) + 3

    def pixel(x, y):
        if (x, y) in ink:
            shade = 1.0 - 0.35 * (y / height)
            return tuple(int(c * shade) for c in colour) + (255,)
        if any((x + dx, y + dy) in ink for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
            return outline + (255,)
        return (0, 0, 0, 0)
    return width, height, pixel


def word_picture(word, scale, colour, outline=(20, 16, 12), spoken=False):
    """The word in the pixel font with a dark outline; clear around it. spoken: the Japanese
    words a player reads for it, where SPOKEN has them."""
    if spoken and word in SPOKEN:
        return spoken_picture(SPOKEN[word], 8 * scale + 2, colour, outline)
    width, height = word_size(word, scale)

    def ink(x, y):
        gx, gy = (x - 1) // scale - 1, (y - 1) // scale - 1
        if gx < 0 or gy < 0 or gy >= 7:
            return False
        cell, col = gx // 6, gx % 6
        if cell >= len(word) or col >= 5:
            return False
        return FONT[word[cell]][gy][col] == "1"

    def pixel(x, y):
        if ink(x, y):
            shade = 1.0 - 0.35 * (y / height)
            return tuple(int(c * shade) for c in colour) + (255,)
        for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1), (-1, -1), (1, 1), (-1, 1), (1, -1)):
            if 0 <= x + dx < width and 0 <= y + dy < height and ink(x + dx, y + dy):
                return outline + (255,)
        return (0, 0, 0, 0)
    return width, height, pixel


# ---------------------------------------------------------------------------------------------
# Symbols: the panels' plates, buttons and digits (PANEL_SYMBOLS), and the map's common clips
# (MAP_EFFECT).

DIGIT_SETS = [("WHITE", (250, 250, 240)), ("LOSS", (255, 110, 80)), ("GAIN", (120, 240, 140))]
def digits(colour):
    """Twelve digit cells of 12 x 18: 0-9, minus, plus."""
    return digit_strip(12, 18, 8, 14, colour)


def button_sheet(x, y):
    """Three plates of 160 x 28 one under another: normal, over, pressed."""
    fills = [(54, 48, 66), (112, 86, 58), (168, 118, 56)]
    return plate(160, 28, fills[y // 28], (214, 184, 124))(x, y % 28)


def small_button_sheet(x, y):
    """Three square plates of 24 x 24: normal, over, pressed (the volume steps and switches)."""
    fills = [(54, 48, 66), (112, 86, 58), (230, 170, 70)]
    row = y // 24
    cx, cy = x - 11.5, y % 24 - 11.5
    if max(abs(cx), abs(cy)) > 11:
        return (0, 0, 0, 0)
    if max(abs(cx), abs(cy)) > 9.5:
        return (214, 184, 124, 255)
    return fills[row] + (230,)


SWITCH_WORDS = ["ON", "OFF"]
# The continue panel's buttons carry their words: "SAVE" is hidden without a continue file, and
# a label beside it would stay.
CONTINUE_WORDS = [("SAVE", "RESUME"), ("MAP", "RETRY"), ("TITLE", "TITLE")]
WORDED_BUTTONS = SWITCH_WORDS + [word for _, word in CONTINUE_WORDS]


def worded(sheet, word):
    """A button sheet of 28-pixel rows with the word centred on each row."""
    w, h, ink = word_picture(word, 2, (250, 240, 210), spoken=True)

    def pixel(x, y):
        wx, wy = x - (160 - w) // 2, y % 28 - (28 - h) // 2
        if 0 <= wx < w and 0 <= wy < h:
            r, g, b, a = ink(wx, wy)
            if a:
                return (r, g, b, a)
        return sheet(x, y)
    return pixel


def turn_ball(x, y):
    """Three discs of 56 x 56 one under another in the sides' colours: player, enemy, neutral."""
    colours = [(60, 100, 200), (190, 60, 50), (70, 150, 80)]
    cx, cy = x - 27.5, y % 56 - 27.5
    d = math.hypot(cx, cy)
    if d > 27:
        return (0, 0, 0, 0)
    if d > 24.5:
        return (220, 200, 150, 255)
    # Opaque: the turn's number stands on it over the map.
    return mix(colours[y // 56], (255, 255, 255), max(0.0, 0.45 - d / 60)) + (255,)


def panel_symbols():
    # The plates words stand on over the map hide it under them (a tile's edge or a token seen
    # through the letters breaks them up): the conditions, the continue and penalty panels, the
    # options (one plate the height of all its rows), the exchange's result, the strips of the
    # level rise and the map weapon, the speech window.
    oxa("data1/gui/slg_plate.oxa", 360, 240, plate(360, 240, (28, 30, 52), (200, 170, 110), 255))
    oxa("data1/gui/slg_options.oxa", OPTIONS_W, OPTIONS_H, plate(OPTIONS_W, OPTIONS_H, (28, 30, 52), (200, 170, 110), 255))
    oxa("data1/gui/slg_solid.oxa", 360, 240, plate(360, 240, (28, 30, 52), (200, 170, 110), 255))
    oxa("data1/gui/slg_strip.oxa", 300, 90, plate(300, 90, (20, 24, 40), (160, 140, 100), 255))
    oxa("data1/gui/slg_page.oxa", 300, 210, plate(300, 210, (20, 24, 40), (160, 140, 100), 255))
    oxa("data1/gui/slg_button.oxa", 160, 84, button_sheet)
    oxa("data1/gui/slg_step.oxa", 24, 72, small_button_sheet)
    oxa("data1/gui/slg_chip_frame.oxa", 40, 40, plate(40, 40, (40, 46, 40), (180, 160, 110)))
    oxa("data1/gui/slg_turnball.oxa", 56, 168, turn_ball)
    oxa("data1/gui/slg_message.oxa", 620, 108, plate(620, 108, (18, 22, 40), (200, 170, 110), 255))
    # The map weapon's animation switch: plates with their word drawn on (a page of a control
    # panel shows one object, so the word cannot be a label beside it).
    for word in WORDED_BUTTONS:
        oxa("data1/gui/slg_button_%s.oxa" % word.lower(), 160, 84, worded(button_sheet, word))
    for name, colour in DIGIT_SETS:
        oxa("data1/gui/slg_digits_%s.oxa" % name.lower(), 12 * 12, 18, digits(colour))
    # The conditions' chapter number, as large as the title's words beside it (20).
    oxa("data1/gui/slg_digits_title.oxa", 16 * 12, 24, digit_strip(16, 24, 12, 20, (255, 232, 176)))
    planes = [("SLG_PLATE", "slg_plate.oxa"), ("SLG_OPTIONS", "slg_options.oxa"), ("SLG_SOLID", "slg_solid.oxa"),
              ("SLG_STRIP", "slg_strip.oxa"), ("SLG_PAGE", "slg_page.oxa"), ("SLG_BUTTON", "slg_button.oxa"),
              ("SLG_STEP", "slg_step.oxa"), ("SLG_CHIP_FRAME", "slg_chip_frame.oxa"),
              ("SLG_TURNBALL", "slg_turnball.oxa"), ("SLG_MESSAGE", "slg_message.oxa")]
    planes += [("SLG_BUTTON_%s" % w, "slg_button_%s.oxa" % w.lower()) for w in WORDED_BUTTONS]
    planes += [("SLG_DIGITS_%s" % n, "slg_digits_%s.oxa" % n.lower()) for n, _ in DIGIT_SETS]
    planes.append(("SLG_DIGITS_TITLE", "slg_digits_title.oxa"))
    text("data1/gui/slg_panel_plane.xml", [XML, "<planedef>"] +
         ['<plane name="%s" src="data1/gui/%s"/>' % p for p in planes] + ["</planedef>"])

    def sprite(name, plane, l, t, r, b):
        return ('<sprite name="%s"><plane name="%s"/><rect left="%d" top="%d" right="%d" bottom="%d"/></sprite>'
                % (name, plane, l, t, r, b))
    sprites = [sprite("SLG_PLATE", "SLG_PLATE", 0, 0, 360, 240), sprite("SLG_STRIP", "SLG_STRIP", 0, 0, 300, 90),
               sprite("SLG_PAGE", "SLG_PAGE", 0, 0, 300, 210),
               sprite("SLG_OPTIONS", "SLG_OPTIONS", 0, 0, OPTIONS_W, OPTIONS_H),
               sprite("SLG_SOLID", "SLG_SOLID", 0, 0, 360, 240),
               sprite("SLG_CHIP_FRAME", "SLG_CHIP_FRAME", 0, 0, 40, 40),
               sprite("SLG_MESSAGE", "SLG_MESSAGE", 0, 0, 620, 108)]
    for i, state in enumerate("NOP"):
        sprites.append(sprite("SLG_BUTTON_" + state, "SLG_BUTTON", 0, 28 * i, 160, 28 * i + 28))
        sprites.append(sprite("SLG_STEP_" + state, "SLG_STEP", 0, 24 * i, 24, 24 * i + 24))
        for w in WORDED_BUTTONS:
            sprites.append(sprite("SLG_%s_%s" % (w, state), "SLG_BUTTON_" + w, 0, 28 * i, 160, 28 * i + 28))
    for i, side in enumerate(("PLAYER", "ENEMY", "NEUTRAL")):
        sprites.append(sprite("SLG_BALL_" + side, "SLG_TURNBALL", 0, 56 * i, 56, 56 * i + 56))
    # A loss (damage, a cost) reads as one: its sign cell, which a number shows before a positive
    # value when it shows signs, is the minus.
    for name, _ in DIGIT_SETS:
        sprites += [sprite("SLG_%s_%d" % (name, d), "SLG_DIGITS_" + name, 12 * c, 0, 12 * c + 12, 18)
                    for d, c in enumerate(list(range(11)) + [10 if name == "LOSS" else 11])]
    sprites += [sprite("SLG_TITLE_%d" % d, "SLG_DIGITS_TITLE", 16 * d, 0, 16 * d + 16, 24) for d in range(12)]
    text("data1/gui/slg_panel_sprite.xml", [XML, "<spritedef>", '<planedef src="data1/gui/slg_panel_plane.xml"/>'] +
         sprites + ["</spritedef>"])
    symbols = [XML, "<symbol>", '<spritedef src="data1/gui/slg_panel_sprite.xml"/>']
    symbols += ['<graphic name="%s_G"><sprite name="%s"/></graphic>' % (n, n)
                for n in ("SLG_PLATE", "SLG_OPTIONS", "SLG_SOLID", "SLG_STRIP", "SLG_PAGE", "SLG_CHIP_FRAME", "SLG_MESSAGE")]
    symbols.append('<button name="SLG_B"><range left="0" top="0" right="160" bottom="28"/>'
                   '<sprite name="SLG_BUTTON_N"/><sprite name="SLG_BUTTON_O"/><sprite name="SLG_BUTTON_P"/></button>')
    symbols.append('<button name="SLG_STEP_B"><range left="0" top="0" right="24" bottom="24"/>'
                   '<sprite name="SLG_STEP_N"/><sprite name="SLG_STEP_O"/><sprite name="SLG_STEP_P"/></button>')
    # The turn ball's colour: the phase's side selects the picture (states 0-2).
    symbols.append('<button name="SLG_BALL_B"><range left="0" top="0" right="56" bottom="56"/>'
                   '<sprite name="SLG_BALL_PLAYER"/><sprite name="SLG_BALL_ENEMY"/><sprite name="SLG_BALL_NEUTRAL"/>'
                   "</button>")
    for w in WORDED_BUTTONS:
        symbols.append('<button name="SLG_%s_B"><range left="0" top="0" right="160" bottom="28"/>' % w +
                       "".join('<sprite name="SLG_%s_%s"/>' % (w, state) for state in "NOP") + "</button>")
    for name in [n for n, _ in DIGIT_SETS] + ["TITLE"]:
        symbols.append('<num name="SLG_%s_N">' % name +
                       "".join('<sprite name="SLG_%s_%d"/>' % (name, d) for d in range(12)) + "</num>")
    text(PANEL_SYMBOLS, symbols + ["</symbol>"])


# The compact display's words: the exchange's 15 and the spirit and item commands' 29, with the
# word shown and its colour.
EXCHANGE_WORDS = [("BASHI", "HIT", (255, 236, 150)), ("MISS_R", "MISS", (170, 200, 255)),
                  ("MISS_L", "MISS", (170, 200, 255)), ("DEF", "GUARD", (200, 220, 255)),
                  ("CRITY", "CRITICAL", (255, 120, 80)), ("ENGO_ATK", "ASSIST", (255, 200, 120)),
                  ("ENGO_DEF", "COVER", (160, 220, 255)), ("BUNSHIN", "DECOY", (200, 170, 255)),
                  ("COUNTER", "COUNTER", (255, 170, 90)), ("BARRIER_L", "BARRIER", (150, 240, 240)),
                  ("BARRIER_R", "BARRIER", (150, 240, 240)), ("STATUS_UP_L", "POWER UP", (255, 230, 120)),
                  ("STATUS_UP_R", "POWER UP", (255, 230, 120)), ("CONDITION_L", "STAGGER", (230, 150, 255)),
                  ("CONDITION_R", "STAGGER", (230, 150, 255))]
COMMAND_WORDS = ["FIREBALL", "SPIRIT", "AVOID", "TOUGH", "DEFENCE", "CONCENT", "HIT", "ACC", "JUMP", "AWAKE",
                 "GUTS", "VERYGUTS", "TRUST", "FRIEND", "SUPPLY", "HOPE", "POWER", "ENCOURAGE", "SNIPE", "DIRECT",
                 "CHARGE", "SPY", "WEAK", "EASYON", "MIRACLE", "FORTUNE", "EFFORT", "FAITH", "PROVO"]
# What a player reads for each command word: the spirit's own name, but for TRUST, which also
# shows a healing item and a cure, the word for what it does (SUPPLY also shows a refill).
COMMAND_SPOKEN = {"FIREBALL": "熱血", "SPIRIT": "魂", "AVOID": "ひらめき", "TOUGH": "不屈", "DEFENCE": "鉄壁",
                  "CONCENT": "集中", "HIT": "必中", "ACC": "加速", "JUMP": "跳躍", "AWAKE": "覚醒", "GUTS": "根性",
                  "VERYGUTS": "ド根性", "TRUST": "回復", "FRIEND": "友情", "SUPPLY": "補給", "HOPE": "期待",
                  "POWER": "気合", "ENCOURAGE": "激励", "SNIPE": "狙撃", "DIRECT": "直撃", "CHARGE": "突撃",
                  "SPY": "偵察", "WEAK": "脱力", "EASYON": "てかげん", "MIRACLE": "奇跡", "FORTUNE": "幸運",
                  "EFFORT": "努力", "FAITH": "信念", "PROVO": "挑発"}
# The sound each exchange word plays as it pops up.
WORD_SOUNDS = {"BASHI": "HIT", "CRITY": "KNOCK", "MISS_R": "MISS", "MISS_L": "MISS", "COUNTER": "HIT",
               "ENGO_ATK": "HIT"}
WORD_COLOUR = (255, 240, 200)


def word_key(word, colour):
    return word.replace(" ", "_") + "_%02X%02X%02X" % colour


BANNERS = [("MAP_CLEAR", "VICTORY", (255, 220, 120)), ("GAME_OVER", "DEFEAT", (200, 80, 70))]


def draw(x, y, alpha=100, size=100):
    """A keyframe's place; alpha and size are written in percent."""
    return '<draw x="%d" y="%d" alpha="%d" width="%d" height="%d" angle="0"/>' % (x, y, alpha, size, size)


def tween(symbol, frames, start, end):
    return '<tween><symbol name="%s"/><change value="%d"/>%s%s</tween>' % (symbol, frames, start, end)


def hold(symbol, frames, at):
    return '<keyframe><symbol name="%s"/><change value="%d"/>%s</keyframe>' % (symbol, frames, at)


END = "<keyframe><end/></keyframe>"


def sound_layer(name):
    return '<layer><keyframe><se id="%s"/></keyframe></layer>' % name


def word_clip(name, graphic, width, height, sound=None, beside=False):
    """A word that pops up over its place, stays, and fades; then the clip ends (a clip of kind
    DEMO stays finished; another kind starts again). beside: the word stands right of its place
    (a spirit's or an item's word, shown where the served unit's chip is)."""
    x, y = (26 if beside else -width // 2), -height
    body = ('<layer>' + tween(graphic, 5, draw(x, y + 10, 0), draw(x, y, 100)) + hold(graphic, 12, draw(x, y)) +
            tween(graphic, 8, draw(x, y), draw(x, y - 6, 0)) + END + "</layer>")
    return '<movieclip name="%s" type="DEMO">' % name + body + (sound_layer(sound) if sound else "") + "</movieclip>"


def ring(colour, radius, width):
    size = 2 * radius + 2

    def pixel(x, y):
        d = math.hypot(x - size / 2, y - size / 2)
        if abs(d - radius + width / 2) <= width / 2:
            return colour + (int(255 * (1 - abs(d - radius + width / 2) / (width / 2 + 1)) * 0.9),)
        return (0, 0, 0, 0)
    return size, pixel


def burst(x, y):
    """A burst of 64 x 64: a hot core fading out through orange to clear."""
    d = math.hypot(x - 31.5, y - 31.5)
    spikes = 0.75 + 0.25 * math.cos(8 * math.atan2(y - 31.5, x - 31.5))
    r = 30 * spikes
    if d > r:
        return (0, 0, 0, 0)
    t = d / r
    return mix((255, 250, 200), (230, 90, 30), t) + (int(255 * (1 - t * t)),)


def swirl(x, y):
    """The exit: a pale swirl of 64 x 64."""
    dx, dy = x - 31.5, y - 31.5
    d = math.hypot(dx, dy)
    if d > 30:
        return (0, 0, 0, 0)
    band = 0.5 + 0.5 * math.sin(math.atan2(dy, dx) * 3 + d / 4)
    return mix((120, 160, 220), (240, 240, 255), band) + (int(200 * band * (1 - d / 31)),)


def map_effects():
    """The map's common symbols: pictures, sprites and clips in one plane set of their own."""
    planes, sprites, graphics = [], [], []

    def add_picture(name, width, height, pixel):
        oxa("data1/map/effect_%s.oxa" % name.lower(), width, height, pixel)
        planes.append('<plane name="FX_%s" src="data1/map/effect_%s.oxa"/>' % (name, name.lower()))
        sprites.append('<sprite name="FX_%s"><plane name="FX_%s"/><rect left="0" top="0" right="%d" bottom="%d"/>'
                       "</sprite>" % (name, name, width, height))
        graphics.append('<graphic name="FX_%s_G"><sprite name="FX_%s"/></graphic>' % (name, name))

    # The words share one sheet, one under another.
    words, sheet, top = {}, [], 0
    for _, word, colour in EXCHANGE_WORDS + [(w, w, WORD_COLOUR) for w in COMMAND_WORDS]:
        key = word_key(word, colour)
        if key not in words:
            if colour == WORD_COLOUR:
                w, h, pixel = spoken_picture(COMMAND_SPOKEN[word], 18, colour)
            else:
                w, h, pixel = word_picture(word, 2, colour, spoken=True)
            sheet.append((top, w, h, pixel))
            sprites.append('<sprite name="FX_W_%s"><plane name="FX_WORDS"/><rect left="0" top="%d" right="%d" '
                           'bottom="%d"/></sprite>' % (key, top, w, top + h))
            graphics.append('<graphic name="FX_W_%s_G"><sprite name="FX_W_%s"/></graphic>' % (key, key))
            words[key] = (w, h)
            top += h
    sheet_width = max(w for _, w, _, _ in sheet)

    def sheet_pixel(x, y):
        for at, w, h, pixel in sheet:
            if at <= y < at + h:
                return pixel(x, y - at) if x < w else (0, 0, 0, 0)
        return (0, 0, 0, 0)
    oxa("data1/map/effect_words.oxa", sheet_width, top, sheet_pixel)
    planes.append('<plane name="FX_WORDS" src="data1/map/effect_words.oxa"/>')
    sizes = {}
    for name, word, colour in BANNERS:
        w, h, pixel = word_picture(word, 6, colour, spoken=True)
        add_picture(name, w, h, pixel)
        sizes[name] = (w, h)
    size, pixel = ring((255, 230, 150), 30, 8)
    add_picture("RING", size, size, pixel)
    size, pixel = ring((255, 120, 90), 30, 10)
    add_picture("RING_RED", size, size, pixel)
    size, pixel = ring((190, 140, 255), 30, 10)
    add_picture("RING_VIOLET", size, size, pixel)
    add_picture("BURST", 64, 64, burst)
    add_picture("SWIRL", 64, 64, swirl)

    clips = []
    for name, _, _ in BANNERS:
        w, h = sizes[name]
        x, y = 320 - w // 2, 200 - h // 2
        g = "FX_%s_G" % name
        clips.append('<movieclip name="%s" type="DEMO"><layer>' % name + tween(g, 20, draw(x, y - 30, 0), draw(x, y, 100)) +
                     hold(g, 50, draw(x, y)) + tween(g, 20, draw(x, y), draw(x, y, 0)) + END + "</layer>" +
                     sound_layer("KNOCK" if name == "GAME_OVER" else "LV_UP") + "</movieclip>")
    # Arrivals: a ring that closes over the cell and fades; the boss's is red, the third violet.
    for name, picture in (("ARIVE", "RING"), ("ARIVE_BOSS", "RING_RED"), ("ARIVE_DUSKMARA", "RING_VIOLET")):
        g = "FX_%s_G" % picture
        clips.append('<movieclip name="%s" type="DEMO"><layer>' % name +
                     tween(g, 12, draw(-31, -47, 0, 200), draw(0, -31, 100, 100)) +
                     tween(g, 8, draw(0, -31, 100), draw(0, -31, 0)) + END + "</layer></movieclip>")
    clips.append('<movieclip name="BOM" type="DEMO"><layer>' + tween("FX_BURST_G", 6, draw(0, -32, 100, 50), draw(0, -32, 100)) +
                 tween("FX_BURST_G", 14, draw(0, -32, 100), draw(0, -32, 0)) + END + "</layer>" +
                 sound_layer("KNOCK") + "</movieclip>")
    # The turn display's flash as a phase begins.
    clips.append('<movieclip name="PHOTON" type="DEMO"><layer>' +
                 tween("FX_RING_G", 12, draw(0, 0, 100, 50), draw(-31, -31, 0, 200)) + END + "</layer></movieclip>")
    # The opening's effect script marks the old automaton's cell with a beacon that pulses
    # twice and goes out.
    clips.append('<movieclip name="BEACON" type="DEMO"><layer>' +
                 "".join(tween("FX_RING_G", 10, draw(0, -31, 100, 75), draw(-15, -46, 24, 150)) for _ in range(2)) +
                 END + "</layer></movieclip>")
    clips.append('<movieclip name="EXIT" type="DEMO"><layer>' + tween("FX_SWIRL_G", 10, draw(0, -32, 0), draw(0, -32, 100)) +
                 tween("FX_SWIRL_G", 10, draw(0, -40, 100), draw(0, -56, 0)) + END + "</layer></movieclip>")
    for name, word, colour in EXCHANGE_WORDS:
        key = word_key(word, colour)
        w, h = words[key]
        clips.append(word_clip(name, "FX_W_%s_G" % key, w, h, WORD_SOUNDS.get(name)))
    for word in COMMAND_WORDS:
        key = word_key(word, WORD_COLOUR)
        w, h = words[key]
        clips.append(word_clip(word, "FX_W_%s_G" % key, w, h, beside=True))
    text("data1/map/effect_plane.xml", [XML, "<planedef>"] + planes + ["</planedef>"])
    text("data1/map/effect_sprite.xml", [XML, "<spritedef>", '<planedef src="data1/map/effect_plane.xml"/>'] +
         sprites + ["</spritedef>"])
    text(MAP_EFFECT_FILE, [XML, "<symbol>", '<spritedef src="data1/map/effect_sprite.xml"/>'] + graphics + clips +
         ["</symbol>"])


# The units' own clips of the compact display, included at the end of each token file (they use
# its BEFORE_ graphics).
UNIT_CLIP_TOKENS = ["lead", "raider", "automaton"]


def unit_clip_file(token):
    return "data1/map/token_clips_%s.xml" % token


def unit_clips():
    def moves(name, stand, steps):
        items = ""
        x, y = 0, 0
        for frames, nx, ny in steps:
            items += tween(stand, frames, draw(x, y), draw(nx, ny))
            x, y = nx, ny
        return '<movieclip name="%s" type="DEMO"><layer>%s%s</layer></movieclip>' % (name, items, END)
    # The display waits on the word over a guarding or struck unit, and on the word and then its
    # number over a served one, not on these clips; an ended clip hides itself, so they rest at
    # the end until the word (26 frames) and then the number (17 more) are gone.
    rest_word, rest_number = (18, 0, 0), (32, 0, 0)
    for token in UNIT_CLIP_TOKENS:
        clips = [moves("ATK", "BEFORE_LEFT", [(4, -6, -2), (3, 4, 0), (5, 0, 0)]),
                 moves("DEFENCE", "BEFORE_LEFT", [(3, 2, 0), (3, 0, 0), (4, 0, 0), rest_word]),
                 moves("AVOID_L", "BEFORE_BOTTOM", [(4, -10, 0), (4, -10, 0), (4, 0, 0)]),
                 moves("AVOID_R", "BEFORE_LEFT", [(4, 10, 0), (4, 10, 0), (4, 0, 0)]),
                 moves("DAMAGE", "BEFORE_LEFT", [(2, 3, 0), (2, -3, 0), (2, 3, 0), (2, 0, 0), (4, 0, 0), rest_word]),
                 moves("ITEM", "BEFORE_LEFT", [(5, 0, -4), (5, 0, 0), (6, 0, 0), rest_number]),
                 moves("ITEM_COUNTER", "BEFORE_LEFT",
                       [(3, -3, 0), (3, 3, 0), (3, -3, 0), (3, 0, 0), (4, 0, 0), rest_number])]
        text(unit_clip_file(token), [XML, "<symbol>"] + clips + ["</symbol>"])


# ---------------------------------------------------------------------------------------------
# The panels.

OPTIONS_W, OPTIONS_H = 400, 340


def button(name, words, x, y):
    return ('<widget name="%s"><button symbol="SLG_B"/><pos x="%d" y="%d"/></widget>' % (name, x, y) +
            caption(name + "_T", words, x + 80, y + 5, 16))


def step(name, x, y):
    return '<widget name="%s"><button symbol="SLG_STEP_B"/><pos x="%d" y="%d"/></widget>' % (name, x, y)


def num(name, x, y, digit_set="WHITE"):
    return '<widget name="%s"><num name="SLG_%s_N"/><pos x="%d" y="%d"/></widget>' % (name, digit_set, x, y)


def back(x=0, y=0, graphic="SLG_PLATE_G"):
    return '<widget name="BACK"><symbol name="%s"/><pos x="%d" y="%d"/></widget>' % (graphic, x, y)


def panels():
    body = []
    # Defeat: SAVE resumes the interrupted map (shown only with a whole continue file), MAP
    # retries it, TITLE leaves.
    body.append('<panel name="PANEL_CONTINUE"><pos x="140" y="120"/>' + back() +
                label("CAPTION", "部隊は敗れた……", 24, 20, 24, "#FFB0A0") +
                label("ASK", "どうしますか？", 24, 60) +
                "".join('<widget name="%s"><button symbol="SLG_%s_B"/><pos x="100" y="%d"/></widget>'
                        % (name, word, 100 + 40 * i) for i, (name, word) in enumerate(CONTINUE_WORDS)) + "</panel>")
    # The fallen units' BP cost: up to nine rows of token and cost, and the sum. A row's cost
    # stands right of its framed token (40 across), level with the token's middle, five digits
    # keeping 10 clear of the frame; the sum stands on the row of its words.
    body.append('<panel name="PENALTY_ROW"><widget name="FRAME"><symbol name="SLG_CHIP_FRAME_G"/></widget>'
                '<widget name="CHARA"><obj type="GRAPHIC"/><pos x="20" y="32"/></widget>' +
                num("NUM", 100, 28, "LOSS") + "</panel>")
    body.append('<panel name="PENALTY_ROWS">' +
                "".join('<widget name="CHARA%d"><panel name="PENALTY_ROW"/><pos x="%d" y="%d"/></widget>'
                        % (r + 1, 110 * (r % 3), 44 * (r // 3)) for r in range(9)) + "</panel>")
    body.append('<panel name="PANEL_PENALTY"><pos x="140" y="100"/>' + back() +
                label("CAPTION", "倒れた仲間の治療費", 24, 16, 22) +
                '<widget name="DEATH_CHARAS"><panel name="PENALTY_ROWS"/><pos x="20" y="56"/></widget>' +
                label("SUM_T", "合計 BP", 150, 200) + num("BP_SUM", 300, 218, "LOSS") + "</panel>")
    # The condition notice: the changed rows (victory, defeat, expert, keys 0-2), or the expert
    # condition met.
    body.append('<panel name="ANNOUNCE_ROWS">' + label("VICTORY_T", "勝利条件が変わった", 0, 0, 18, "#FFE8A0") +
                label("LOSE_T", "敗北条件が変わった", 0, 0, 18, "#FFB0A0") +
                label("EXPERT_T", "熟練条件が変わった", 0, 0, 18, "#B0E0FF") + "</panel>")
    body.append('<panel name="ANNOUNCE_EXPERT">' + label("GOT_T", "熟練条件を達成した！", 0, 0, 18, "#B0E0FF") +
                "</panel>")
    body.append('<panel name="ANNOUNCE_PAGES" type="CTRL"><widget name="VICTORY"><panel name="ANNOUNCE_ROWS"/></widget>'
                '<widget name="EXPERT_GET"><panel name="ANNOUNCE_EXPERT"/></widget></panel>')
    body.append('<panel name="PANEL_ANNOUNCE"><pos x="170" y="180"/><widget name="BACK"><symbol name="SLG_STRIP_G"/>'
                '<pos x="0" y="-40"/></widget>'
                '<widget name="CHANGE"><panel name="ANNOUNCE_PAGES"/><pos x="40" y="-8"/></widget></panel>')
    # The system menu (the right click on an empty cell): back to the title or end the game.
    body.append('<panel name="EXIT"><widget name="BACK"><symbol name="SLG_STRIP_G"/><pos x="-20" y="-10"/></widget>' +
                button("GOTITLE", "タイトルに戻る", 0, 0) + button("ENDGAME", "ゲームを終わる", 0, 36) + "</panel>")
    # The in-map save: save here, or load the interrupted map; the word in their place once saved.
    body.append('<panel name="SAVELOAD"><widget name="BACK"><symbol name="SLG_STRIP_G"/><pos x="-20" y="-10"/></widget>' +
                button("SAVE", "中断して記録", 0, 0) + button("LOAD", "記録を読む", 0, 36) +
                label("SAVED", "中断データを記録しました", 0, 22, 16, "#FFE8A0") + "</panel>")
    # The options: four switches, two volume rows of eleven steps, OK.
    # Each word level with its box (a 16-pixel word's ink stands 1 to 15 below its top).
    body.append('<panel name="SWITCH">' + step("ON", 0, 0) + label("ON_T", "あり", 28, 4, 16) + step("OFF", 70, 0) +
                label("OFF_T", "なし", 98, 4, 16) + "</panel>")
    body.append('<panel name="VOLUME">' + "".join(step("VOLUME_BUTTON_%d" % v, 26 * v, 0) for v in range(11)) +
                "</panel>")
    switches = [("ON_GRID", "マス目"), ("ON_FRAME", "コマ落とし"), ("ON_MUSICCHANGE", "曲の切り替え"),
                ("ON_HELP", "ヘルプ")]
    rows = "".join(label(n + "_T", w, 24, 56 + 34 * i) +
                   '<widget name="%s"><panel name="SWITCH"/><pos x="170" y="%d"/></widget>' % (n, 54 + 34 * i)
                   for i, (n, w) in enumerate(switches))
    # One plate holds every row; the volume steps start clear of the longest word ("効果音").
    body.append('<panel name="SYSTEM"><pos x="%d" y="70"/>' % ((640 - OPTIONS_W) // 2) +
                back(0, 0, "SLG_OPTIONS_G") + label("CAPTION", "設定", 24, 16, 22) + rows +
                label("BGM_T", "音楽", 24, 200) + '<widget name="VOLUME_BGM"><panel name="VOLUME"/>'
                '<pos x="96" y="198"/></widget>' + label("SE_T", "効果音", 24, 240) +
                '<widget name="VOLUME_SE"><panel name="VOLUME"/><pos x="96" y="238"/></widget>' +
                button("OK", "決定", (OPTIONS_W - 160) // 2, 296) + "</panel>")
    # The exchange's result: the unit, its gains and the items it found; the level-up page.
    # A number is placed by its right and bottom edge: each stands on the foot of its word's
    # line (a 16-pixel word's line ends 18 below its top, as the 18-pixel digits do).
    body.append('<panel name="RESULT_TITLE"><widget name="FRAME"><symbol name="SLG_CHIP_FRAME_G"/></widget>'
                '<widget name="CHARA"><obj type="GRAPHIC"/><pos x="20" y="32"/></widget>'
                '<widget name="CHARANAME"><name toward="LEFT"/><pos x="52" y="4"/></widget>' +
                label("LV_T", "Lv", 210, 10, 16) + num("CHARALEVEL", 270, 28) + "</panel>")
    body.append('<panel name="RESULT_GAINS">' + label("EXP_T", "経験値", 0, 0, 16) + num("EXP", 110, 18) +
                label("BP_T", "BP", 0, 26, 16) + num("BP", 110, 44) + label("FP_T", "FP", 0, 52, 16) +
                num("FP", 110, 70) + "</panel>")
    body.append('<panel name="RESULT_ITEMS">' + label("GOT_T", "入手した道具", 0, 0, 16) +
                "".join('<widget name="ITEM%d"><text font="GOTHIC" size="16" color="#FFFFC0" type="POPUP"/>'
                        '<pos x="10" y="%d"/></widget>' % (n, 4 + 22 * n) for n in range(1, 5)) + "</panel>")
    body.append('<panel name="PANEL_RESULT"><pos x="140" y="120"/>' + back(0, 0, "SLG_SOLID_G") +
                '<widget name="TITLE_CHARA"><panel name="RESULT_TITLE"/><pos x="20" y="16"/></widget>'
                '<widget name="GET_EXPBPFP"><panel name="RESULT_GAINS"/><pos x="40" y="80"/></widget>'
                '<widget name="GET_ITEM"><panel name="RESULT_ITEMS"/><pos x="200" y="80"/></widget></panel>')
    # PANEL_BASICSTATUS, the unit's lists beside the result, is the command screens'
    # (demo_map_commands.py).
    # Beside the unit's lists (PANEL_BASICSTATUS at 20, 190), on a plate of their size: the bust
    # whole on the plate's left (a face is placed by its foot), the old and the new level with the
    # arrow between them right of it.
    body.append('<panel name="LEVELUP_FACE"><pos x="330" y="190"/>' + back(0, 0, "SLG_PAGE_G") +
                '<widget name="FACE"><face toward="LEFT" battle="false"/><pos x="14" y="196"/></widget>' +
                label("CAPTION", "レベルアップ！", 130, 70, 20, "#FFE8A0") + num("PRELEVEL", 150, 128) +
                label("ARROW_T", "→", 168, 112, 18) + num("UPLEVEL", 220, 128, "GAIN") + "</panel>")
    # The compact battle display: a half per side with the number (its digit sets: damage on
    # either side reads as a loss, in warm red; a cure or a refill as a gain, in green),
    # the header (the four exchange rows, then cure, spirit, item, refill), the unit's chip and
    # the word over it. The defender's row heads every exchange, countered or not: it names the
    # side, not a counter that may not come.
    headers = [("ROW%d" % r, w) for r, w in enumerate(("攻撃側", "防御側", "援護攻撃", "援護防御"))]
    headers += [("CUR", "回復"), ("SPIRIT", "精神"), ("ITEM", "道具"), ("PIT", "補給")]
    for name, words in headers:
        body.append('<panel name="DEMOOFF_%s">' % name + label("WORD", words, 0, 0, 16, "#FFE8A0") + "</panel>")
    body.append('<panel name="DEMOOFF_HEADER" type="CTRL">' +
                "".join('<widget name="%s"><panel name="DEMOOFF_%s"/></widget>' % (n, n) for n, _ in headers) +
                "</panel>")
    for half in ("PLAYER", "ENEMY"):
        body.append('<panel name="DEMOOFF_%s">' % half +
                    back(0, 0, "SLG_STRIP_G") +
                    '<widget name="HEADER"><panel name="DEMOOFF_HEADER"/><pos x="14" y="8"/></widget>'
                    '<widget name="FRAME"><symbol name="SLG_CHIP_FRAME_G"/><pos x="40" y="36"/></widget>'
                    '<widget name="CHIP"><obj/><pos x="60" y="64"/></widget>'
                    '<widget name="SERIF"><obj/><pos x="160" y="60"/></widget>'
                    '<widget name="DAMAGE"><num name="SLG_LOSS_N" name="SLG_LOSS_N" name="SLG_GAIN_N"/>'
                    '<pos x="200" y="60"/></widget></panel>')
    # A widget places what it holds: the halves sit side by side at the foot of the screen.
    body.append('<panel name="PANEL_DEMOOFF"><widget name="PLAYER"><panel name="DEMOOFF_PLAYER"/><pos x="330" y="380"/>'
                '</widget><widget name="ENEMY"><panel name="DEMOOFF_ENEMY"/><pos x="10" y="380"/></widget></panel>')
    # The turn display's ball, centred on the display: the side's colour and the turn (one or
    # two digits).
    # A number's position is its right and bottom edge: one digit or two centred on the ball.
    body.append('<panel name="TURN_NUMBERS">' + num("TURN1", 6, 9) + num("TURN2", 12, 9) + "</panel>")
    # It sits in the top right corner and slides up out of the screen (to minus its own y).
    body.append('<panel name="TURNBALL"><pos x="596" y="44"/><widget name="COLOR"><button symbol="SLG_BALL_B"/><pos x="-28" y="-28"/></widget>'
                '<widget name="TURN"><panel name="TURN_NUMBERS"/></widget></panel>')
    # The map weapon's start: the animation switch and the start button.
    body.append('<panel name="MAPWEAPON_ONOFF" type="CTRL">' +
                "".join('<widget name="%s_BUTTON"><button symbol="SLG_%s_B"/></widget>' % (w, w) for w in SWITCH_WORDS) +
                "</panel>")
    # Its strip (300 x 90 from -20, -34) on the screen, the two buttons on the strip, one under
    # the other 12 pixels clear of its top and foot; the switch's words left of it on its row.
    body.append('<panel name="PANEL_MAPWEAPON"><pos x="330" y="380"/>' + back(-20, -34, "SLG_STRIP_G") +
                label("DEMO_T", "戦闘演出", 0, -16, 16) +
                '<widget name="DEMO_ONOFF"><panel name="MAPWEAPON_ONOFF"/><pos x="80" y="-22"/></widget>' +
                button("BATTLESTART", "発動", 80, 16) + "</panel>")
    # The speech windows of the map's events, one shown at a time at the foot of the screen
    # over the map (the map sets the left one's height): the speaker's face standing on the
    # plate's edge, the name and the words beside it, and a mark that a click reads on.
    for name, toward, face_x, words_x, next_x in (("MSG_LEFT", "LEFT", 14, 130, 590), ("MSG_RIGHT", "RIGHT", 500, 18, 470)):
        body.append('<panel name="%s"><pos x="10" y="365"/>' % name + back(0, 0, "SLG_MESSAGE_G") +
                    '<widget name="FACE"><face toward="%s" battle="false"/><pos x="%d" y="104"/></widget>'
                    % (toward, face_x) +
                    # The message window puts the speaker's name plate on a face object.
                    '<widget name="NAME"><face toward="%s" battle="false"/><pos x="%d" y="10"/></widget>'
                    % (toward, words_x) +
                    '<widget name="MSG_TEXT"><text size="16" color="#FFFFFF"/><pos x="%d" y="36"/></widget>'
                    % words_x + label("NEXT_T", "▼", next_x, 84, 14, "#FFE8A0") + "</panel>")
    gui_file("data1/gui/slg_panels.xml", PANEL_SYMBOLS, body)


def condition_view():
    """Chapter 1's conditions (the battle list's victory file): the chapter's number and title,
    and one page per condition index of the victory, defeat and expert lists."""
    conditions = [("VICTORY", ["・敵の頭が現れた後、敵を全滅させる"]),
                  ("LOSE", ["・ドヴァンかミレスが倒れる", "・8ターンが過ぎる"]),
                  ("EXPERT", ["・4ターン以内に、誰も倒れずに勝つ"])]
    body = []
    for name, lines in conditions:
        body.append('<panel name="COND_%s_0">' % name +
                    "".join(label("LINE%d" % i, words, 0, 22 * i, 16) for i, words in enumerate(lines)) + "</panel>")
        body.append('<panel name="COND_%s" type="CTRL"><widget name="PAGE0"><panel name="COND_%s_0"/></widget></panel>'
                    % (name, name))
    # The chapter's number in digits as large as the words round it, standing on their foot.
    body.append('<panel name="COND_TITLE">' + label("CHAPTER_T", "第", 0, 0, 20) + num("CAPTER", 46, 24, "TITLE") +
                label("CHAPTER2_T", "章", 54, 0, 20) +
                '<widget name="STORYTITLE"><text font="GOTHIC" size="20" color="#FFE8B0"/><pos x="90" y="0"/></widget>'
                "</panel>")
    heads = [("VICTORY", "勝利条件", "#FFE8A0"), ("LOSE", "敗北条件", "#FFB0A0"), ("EXPERT", "熟練条件", "#B0E0FF")]
    rows = "".join(label(n + "_T", w, 24, 50 + 66 * i, 18, c) +
                   '<widget name="%s"><panel name="COND_%s"/><pos x="40" y="%d"/></widget>' % (n, n, 72 + 66 * i)
                   for i, (n, w, c) in enumerate(heads))
    body.append('<panel name="PANEL_VICTORY"><pos x="140" y="100"/>' + back() +
                '<widget name="TITLE"><panel name="COND_TITLE"/><pos x="24" y="16"/></widget>' + rows + "</panel>")
    # Read after data1/gui/slg.xml into the same definitions, whose panel symbols it uses.
    text(RESULT_FILE, [XML, "<interface>"] + body + ["</interface>"])


# ---------------------------------------------------------------------------------------------
# Sounds.

def noise_wav(path, seconds, pitch, volume=0.5, seed=7):
    """A knock: filtered noise under a falling tone, 16-bit mono 22050 Hz."""
    import struct
    import wave
    rate = 22050
    n = int(rate * seconds)
    state, low = seed, 0.0
    frames = bytearray()
    for i in range(n):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        white = state / 0x3FFFFFFF - 1.0
        low += (white - low) * 0.25
        t = i / rate
        env = math.exp(-t * 18 / seconds)
        v = env * (0.7 * low + 0.5 * math.sin(2 * math.pi * pitch * (1 - t / seconds * 0.5) * t))
        frames += struct.pack("<h", max(-32767, min(32767, int(32767 * volume * v))))
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with wave.open(full, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def sounds():
    tone_wav("sound/se/ok.wav", [740], 0.05, 0.3)
    noise_wav("sound/se/hit.wav", 0.18, 180, 0.6)
    tone_wav("sound/se/miss.wav", [1200, 900, 700], 0.15, 0.2)
    noise_wav("sound/se/knock.wav", 0.35, 90, 0.7, seed=11)
    tone_wav("sound/se/lv_up.wav", [523, 659, 784, 1047], 0.6, 0.3)


def write():
    panel_symbols()
    panels()
    condition_view()
    map_effects()
    unit_clips()
    sounds()
