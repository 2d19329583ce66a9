"""The intermission's upgrade pages: battle training, fund training, skills, weapon training, the
item page and its exchange page, with numbers in three digit sets (normal, raised, lowered) and
the level marks of a training row. Written to data1/gui/inter_upgrades.xml, which
data1/gui/intermission.xml includes; the text looks of the skills ("_T") to data1/db/skill_icon.xml
and the button, graphic and text looks of the items ("_B", "_G", "_T") to data1/db/item_icon.xml, the
two registries' definitions."""
import functools
import math

from demo_common import *  # noqa: F401,F403
from demo_digits import bold_digit_cell
from demo_glyphs import centred_ink

# Normal, raised (the warning set: also for points below zero) and lowered digits.
UPGRADE_DIGIT_COLOURS = [(240, 226, 190), (250, 120, 90), (120, 170, 250)]


def upgrade_digit_strip(x, y):
    """Three rows of twelve cells of 10 x 16: the digits 0..9, a minus and a plus."""
    row = y // 16
    on = UPGRADE_DIGIT_COLOURS[row] + (255,)
    return on if bold_digit_cell(x // 10, x % 10, y % 16, 10, 16) else (0, 0, 0, 0)


# The skill page's prices: small digits (8 x 10 cells, a glyph of seven rows) that stand inside
# their 20-pixel bar with room above, below and beside them.
SMALL_DIGIT = (8, 10)


def upgrade_small_digit_strip(x, y):
    """Three rows of twelve cells of 8 x 10 in the colours of the upgrade digits."""
    w, h = SMALL_DIGIT
    on = UPGRADE_DIGIT_COLOURS[y // h] + (255,)
    return on if bold_digit_cell(x // w, x % w, y % h, w, h) else (0, 0, 0, 0)


def upgrade_mark(x, y):
    """Two marks of 12 x 12: a pending step (hollow) and a bought step (filled)."""
    cell, cx, cy = x // UP_MARK, x % UP_MARK, y
    d = max(abs(cx - 5.5), abs(cy - 5.5))
    if d > 5:
        return (0, 0, 0, 0)
    if cell == 0:
        return (250, 200, 120, 255) if d > 3.5 else (0, 0, 0, 0)
    return (120, 220, 140, 255)


UP_MARK = 12
# The pages' own buttons (the menu's plates are 200 wide, too wide for a row): a step down and a
# step up, a command plate and a skill row's bar, each with the normal, pointed and pressed looks
# one under another.
# The skill page's OK comes and goes with a choice: its words are part of its picture, so that
# they go with it (a caption beside a hidden button would stay on the page as loose words).
UP_BUTTONS = [("UP_MINUS", 28, 22), ("UP_PLUS", 28, 22), ("UP_WIDE", 84, 26), ("UP_BAR", 128, 20),
              ("UP_DECIDE", 84, 26)]
UP_BUTTON_WORDS = {"UP_DECIDE": "決定"}
UP_BUTTON_FILLS = [(60, 50, 70), (120, 90, 60), (170, 120, 60)]
UP_CAPTION_COLOUR = (240, 224, 176)


def upgrade_button(kind, width, height):
    words = centred_ink(UP_BUTTON_WORDS[kind], 14, width, height) if kind in UP_BUTTON_WORDS else set()

    def pixel(x, y):
        look, cy = y // height, y % height
        colour = plate(width, height, UP_BUTTON_FILLS[look], (210, 180, 120))(x, cy)
        if (x, cy) in words:
            return UP_CAPTION_COLOUR + (255,)
        cx, my = x - width // 2, cy - height // 2
        bar = abs(my) <= 1 and abs(cx) <= 6
        if (kind == "UP_MINUS" and bar) or (kind == "UP_PLUS" and (bar or (abs(cx) <= 1 and abs(my) <= 6))):
            return (250, 236, 200, 255)
        return colour
    return pixel


def upgrade_buttons():
    """The buttons' pictures and symbols (UP_MINUS_B, UP_PLUS_B, UP_WIDE_B, UP_BAR_B)."""
    planes, sprites, symbols = [], [], []
    for kind, width, height in UP_BUTTONS:
        path = "data1/gui/inter_%s.oxa" % kind.lower()
        oxa(path, width, height * 3, upgrade_button(kind, width, height))
        planes.append('<plane name="%s" src="%s"/>' % (kind, path))
        for look, state in enumerate("NOP"):
            sprites.append('<sprite name="%s_%s"><plane name="%s"/><rect left="0" top="%d" right="%d" bottom="%d"/>'
                           "</sprite>" % (kind, state, kind, height * look, width, height * (look + 1)))
            symbols.append('<graphic name="%s_%s_G"><sprite name="%s_%s"/></graphic>' % (kind, state, kind, state))
        symbols.append('<button name="%s_B"><range left="0" top="0" right="%d" bottom="%d"/>' % (kind, width, height) +
                       "".join('<symbol name="%s_%s_G"/>' % (kind, state) for state in "NOP") + "</button>")
    return planes, sprites, symbols


# The skills' names, the key of each with "_T" (the trainable ones first, in list order).
SKILL_NAMES = [
    ("FUNDPOWER", "底力"), ("COUNTER", "反撃"), ("MOVE_UP", "健脚"), ("BACKUPATTACK", "援護攻撃"),
    ("BACKUPDEFENCE", "援護防御"), ("LINKAGEATTACK", "連携攻撃"), ("HITAWAY", "一撃離脱"), ("SPUP", "精神強化"),
    ("SPRECOVER", "精神回復"), ("CONCENT", "集中"), ("MAGICSAVE", "魔力節約"), ("BALLETSAVE", "弾数節約"),
    ("ATTACKER", "強打"), ("REVENGE", "報復"), ("BATTLESPIRIT", "闘志"), ("FIGHTUP", "格闘強化"),
    ("RITHM", "律動"), ("AGAINST", "逆境"), ("IKIYOYO", "意気揚々"), ("GUARD", "防御姿勢"), ("BREAKLINE", "突破"),
    ("LUCKY", "幸運"),
]


# The leads' weapon cost rank and item slots (the weapon page prices by the rank; the item page
# shows as many slots): DOVAN rank A with two slots, MIRETH rank C with one.
LEAD_UPGRADES = {"PLAYER_DOVAN": ("A", 2), "PLAYER_MIRETH": ("C", 1)}


# The items by index (the item table's keys), each drawn as a tile of its own colour.
ITEM_KEYS = ["MEDI", "CURRY", "PALLEN", "MAGAZINE", "MABO", "OTSU", "WOTSU", "NEKO", "HOUI", "BOOT", "KYUDO",
             "MAID", "MEGANE", "ROD", "GEM", "EARRING", "RIBBON", "KORVEL", "KESTREL", "PIKEWARD", "BOWMARK",
             "STEEDRA", "RUNEHAND", "NIGHTBLADE", "RAGEBORN", "TRUE_NIGHTBLADE", "OSKRA", "VENDRIC", "BP", "PELTAN"]
ITEM_TILE = 32


@functools.lru_cache(maxsize=None)
def item_mark(cell):
    """The first character of the item's name, centred on its tile: the tile reads by it."""
    return centred_ink(ITEM_NAMES[cell][0], 16, ITEM_TILE, ITEM_TILE)


def item_tiles(x, y):
    """A strip of 32 x 32 tiles: the 30 items, an empty slot and the "nothing" cross; three rows
    for the normal, pointed and pressed looks. Each item's diamond carries the first character
    of its name."""
    cell, cx, state, cy = x // ITEM_TILE, x % ITEM_TILE, y // ITEM_TILE, y % ITEM_TILE
    edge = cx < 2 or cy < 2 or cx >= ITEM_TILE - 2 or cy >= ITEM_TILE - 2
    shade = (1.0, 1.3, 0.7)[state]
    if cell == len(ITEM_KEYS):
        return (120, 110, 90, 255) if edge else (30, 30, 36, 180)
    if cell == len(ITEM_KEYS) + 1:
        cross = abs(cx - cy) <= 1 or abs(cx + cy - ITEM_TILE + 1) <= 1
        return (200, 80, 70, 255) if cross and 5 <= cx <= 26 else (0, 0, 0, 0)
    hue = cell / len(ITEM_KEYS)
    base = (int(120 + 100 * math.sin(6.28 * hue)), int(120 + 100 * math.sin(6.28 * hue + 2.1)),
            int(120 + 100 * math.sin(6.28 * hue + 4.2)))
    colour = tuple(max(0, min(255, int(c * shade))) for c in base)
    if edge:
        return (240, 226, 190, 255)
    if (cx, cy) in item_mark(cell):
        return (255, 252, 240, 255)
    inner = abs(cx - 15.5) + abs(cy - 15.5) < 11
    return colour + (255,) if inner else mix(colour, (20, 20, 24), 0.6) + (255,)


def item_looks():
    count = len(ITEM_KEYS) + 2
    oxa("data1/gui/inter_up_items.oxa", ITEM_TILE * count, ITEM_TILE * 3, item_tiles)
    text("data1/gui/inter_up_item_plane.xml", [XML, "<planedef>",
                                               '<plane name="INTER_UP_ITEMS" src="data1/gui/inter_up_items.oxa"/>',
                                               "</planedef>"])
    names = ITEM_KEYS + ["UP_EMPTY_SLOT", "UP_PERGE"]
    sprites = ['<sprite name="IT_%s_%s"><plane name="INTER_UP_ITEMS"/><rect left="%d" top="%d" right="%d" bottom="%d"/>'
               "</sprite>" % (name, look, ITEM_TILE * i, ITEM_TILE * s, ITEM_TILE * (i + 1), ITEM_TILE * (s + 1))
               for i, name in enumerate(names) for s, look in enumerate("NOP")]
    text("data1/gui/inter_up_item_sprite.xml", [XML, "<spritedef>", '<planedef src="data1/gui/inter_up_item_plane.xml"/>'] +
         sprites + ["</spritedef>"])
    symbols = []
    for name in names:
        symbols += ['<graphic name="IT_%s_%s_G"><sprite name="IT_%s_%s"/></graphic>' % (name, look, name, look)
                    for look in "NOP"]
        symbols.append('<button name="IT_%s_B"><range left="0" top="0" right="%d" bottom="%d"/>' % (name, ITEM_TILE, ITEM_TILE) +
                       "".join('<symbol name="IT_%s_%s_G"/>' % (name, look) for look in "NOP") + "</button>")
    text("data1/gui/inter_up_item_symbol.xml", [XML, "<symbol>", '<spritedef src="data1/gui/inter_up_item_sprite.xml"/>'] +
         symbols + ["</symbol>"])
    # The item registry's own definitions: each item's button and graphic look.
    text("data1/db/item_icon.xml", [XML, "<interface>", '<symboldef src="data1/gui/inter_up_item_symbol.xml"/>'] +
         # The item's name is the tip of its button (the map's item ring) and of its graphic (the
         # status windows' item rows).
         ['<button name="%s_B"><symbol name="IT_%s_B"/><popup>%s</popup></button>' % (key, key, words)
          for key, words in zip(ITEM_KEYS, ITEM_NAMES)] +
         ['<graphic name="%s_G"><symbol name="IT_%s_N_G"/><popup>%s</popup></graphic>' % (key, key, words)
          for key, words in zip(ITEM_KEYS, ITEM_NAMES)] +
         ['<text name="%s_T">%s</text>' % (key, words) for key, words in zip(ITEM_KEYS, ITEM_NAMES)] +
         ["</interface>"])


# The items' names, their "_T" looks (the battle result's gains and the pages' tips read them).
ITEM_NAMES = ["薬草", "香辛粥", "花粉袋", "予備弾倉", "辛味煮", "御守り", "二重の御守り", "猫の鈴", "方位盤", "革の長靴",
              "弓懸", "給仕の前掛け", "眼鏡", "細杖", "宝玉", "耳飾り", "髪紐", "コーヴェルの印", "ケストレルの羽", "槍守り",
              "弓の刻印", "駿馬の蹄鉄", "刻文の手袋", "夜刃", "憤怒の牙", "真・夜刃", "オスクラの鏡", "ヴェンドリクの杯", "戦功",
              "ペルタンの毛皮"]

# Where the pages sit: the status menu puts them at (16, 226), left of its buttons (x 424 on) and
# below the unit's plates, so a page keeps within 400 x 240 (the skill page's foot, 242, still
# stays 10 pixels above the screen's foot).
PAGE_WIDTH, PAGE_HEIGHT = 400, 240


def write():
    item_looks()
    # The skills' and items' "_T" looks: only the words; the pages' text widgets keep their own
    # font, size and colour (a look sets the label alone).
    text("data1/db/skill_icon.xml", [XML, "<interface>"] +
         ['<text name="%s_T">%s</text>' % (key, words) for key, words in SKILL_NAMES] + ["</interface>"])
    oxa("data1/gui/inter_up_digits.oxa", 120, 48, upgrade_digit_strip)
    oxa("data1/gui/inter_up_small_digits.oxa", 12 * SMALL_DIGIT[0], 3 * SMALL_DIGIT[1], upgrade_small_digit_strip)
    oxa("data1/gui/inter_up_mark.oxa", 2 * UP_MARK, UP_MARK, upgrade_mark)
    button_planes, button_sprites, button_symbols = upgrade_buttons()
    text("data1/gui/inter_up_plane.xml", [XML, "<planedef>",
                                          '<plane name="INTER_UP_DIGITS" src="data1/gui/inter_up_digits.oxa"/>',
                                          '<plane name="INTER_UP_SMALL_DIGITS" src="data1/gui/inter_up_small_digits.oxa"/>',
                                          '<plane name="INTER_UP_MARK" src="data1/gui/inter_up_mark.oxa"/>'] +
         button_planes + ["</planedef>"])
    sprites = [("UP_D%d_%d" % (row, i), "INTER_UP_DIGITS", 10 * i, 16 * row, 10 * i + 10, 16 * row + 16)
               for row in range(3) for i in range(12)]
    sw, sh = SMALL_DIGIT
    sprites += [("UP_S%d_%d" % (row, i), "INTER_UP_SMALL_DIGITS", sw * i, sh * row, sw * i + sw, sh * row + sh)
                for row in range(3) for i in range(12)]
    sprites += [("UP_MARK_PENDING", "INTER_UP_MARK", 0, 0, UP_MARK, UP_MARK),
                ("UP_MARK_BOUGHT", "INTER_UP_MARK", UP_MARK, 0, 2 * UP_MARK, UP_MARK)]
    text("data1/gui/inter_up_sprite.xml", [XML, "<spritedef>", '<planedef src="data1/gui/inter_up_plane.xml"/>'] +
         ['<sprite name="%s"><plane name="%s"/><rect left="%d" top="%d" right="%d" bottom="%d"/></sprite>' % s
          for s in sprites] + button_sprites + ["</spritedef>"])
    text("data1/gui/inter_up_symbol.xml", [XML, "<symbol>", '<spritedef src="data1/gui/inter_up_sprite.xml"/>'] +
         ['<num name="UP_DIGITS_%d">' % row + "".join('<sprite name="UP_D%d_%d"/>' % (row, i) for i in range(12)) + "</num>"
          for row in range(3)] +
         ['<num name="UP_SMALL_%d">' % row + "".join('<sprite name="UP_S%d_%d"/>' % (row, i) for i in range(12)) + "</num>"
          for row in range(3)] +
         ['<graphic name="UP_MARK_PENDING_G"><sprite name="UP_MARK_PENDING"/></graphic>',
          '<graphic name="UP_MARK_BOUGHT_G"><sprite name="UP_MARK_BOUGHT"/></graphic>'] + button_symbols + ["</symbol>"])

    def num(name, x, y, digits=4):
        """A number in the box of digits cells from (x, y): a number's position is its right and
        bottom edge."""
        return ('<widget name="%s"><num name="UP_DIGITS_0" name="UP_DIGITS_1" name="UP_DIGITS_2"/>'
                '<pos x="%d" y="%d"/></widget>' % (name, x + 10 * digits, y + 16))

    def step(name, symbol, x, y):
        return '<widget name="%s"><button symbol="%s"/><pos x="%d" y="%d"/></widget>' % (name, symbol, x, y)

    wide = dict((n, w) for n, w, _ in UP_BUTTONS)["UP_WIDE"]

    def button(name, words, x, y):
        return step(name, "UP_WIDE_B", x, y) + caption(name + "_T", words, x + wide // 2, y + 5, 14)

    body = []
    # A level mark: page 0 a pending step, page 1 a bought one; ten of them in a row.
    body.append('<panel name="UP_MARK" type="CTRL"><widget name="PENDING"><symbol name="UP_MARK_PENDING_G"/></widget>'
                '<widget name="BOUGHT"><symbol name="UP_MARK_BOUGHT_G"/></widget></panel>')
    body.append('<panel name="UP_MARKS">' +
                "".join('<widget name="M%d"><panel name="UP_MARK"/><pos x="%d" y="0"/></widget>' % (i, 12 * i)
                        for i in range(10)) + "</panel>")
    # Battle training: one row per value (now, with the steps, their BP, the marks, down and up).
    body.append('<panel name="UP_BATTLE_ROW">' + num("NOW", 40, 0) + num("UP", 100, 0) + num("BP", 160, 0) +
                '<widget name="YOUSEI_LEVEL"><panel name="UP_MARKS"/><pos x="212" y="2"/></widget>' +
                step("LEFT_DOWN", "UP_MINUS_B", 336, -3) + step("RIGHT_UP", "UP_PLUS_B", 368, -3) + "</panel>")
    rows = [(n, FIGURE_NAMES[n]) for n in ("HP", "EN", "QUICK", "TOUGH")]
    # Each column's heading centred over its numbers, between the caption and the first row.
    def headings(columns, y):
        return "".join(caption(name + "_T", words, middle, y, 12) for name, words, middle in columns)

    body.append('<panel name="PANEL_YOUSEI_BATTLE">' + label("CAPTION", "戦闘訓練", 0, 0, 18) +
                headings((("NOW", "現在", 60), ("UP", "訓練後", 120), ("BP", "消費BP", 180)), 24) +
                "".join(label(name + "_T", words, 0, 42 + 26 * i, 14) +
                        '<widget name="%s"><panel name="UP_BATTLE_ROW"/><pos x="0" y="%d"/></widget>' % (name, 42 + 26 * i)
                        for i, (name, words) in enumerate(rows)) +
                label("SUM_T", "消費BP", 0, 146, 14) + num("SUM", 80, 146, 5) +
                label("REMAIN_T", "残りBP", 150, 146, 14) + num("REMAIN", 230, 146, 5) +
                button("RESET", "戻す", 220, 182) + button("OK", "決定", 312, 182) + "</panel>")
    # Fund training: six values bought point by point.
    body.append('<panel name="UP_FUND_ROW">' + num("NOW", 50, 0, 3) + num("TRAIN", 110, 0, 3) + num("PLUS", 160, 0, 3) +
                num("SPEND_FP", 220, 0) + step("DOWN", "UP_MINUS_B", 336, -3) + step("UP", "UP_PLUS_B", 368, -3) +
                "</panel>")
    values = [(n, FIGURE_NAMES[f]) for n, f in (("STR", "STR"), ("MGC", "MGC"), ("HIT", "HIT"), ("AVO", "AVD"),
                                                  ("DEF", "DEF"), ("SKL", "SKL"))]
    body.append('<panel name="PANEL_YOUSEI_FND">' + label("CAPTION", "基礎鍛錬", 0, 0, 18) +
                headings((("NOW", "現在", 65), ("TRAIN", "鍛錬後", 125), ("PLUS", "上昇", 175), ("SPEND_FP", "消費FP", 240)),
                         22) +
                "".join(label(name + "_T", words, 0, 40 + 22 * i, 14) +
                        '<widget name="%s"><panel name="UP_FUND_ROW"/><pos x="0" y="%d"/></widget>' % (name, 40 + 22 * i)
                        for i, (name, words) in enumerate(values)) +
                label("FP_SUM_T", "消費FP", 0, 176, 14) + num("FP_SUM", 80, 176, 5) +
                label("FP_REMAIN_T", "残りFP", 150, 176, 14) + num("FP_REMAIN", 230, 176, 5) +
                button("RESET", "戻す", 220, 206) + button("OK", "決定", 312, 206) + "</panel>")
    # Weapon training: three weapon lines a page, the level marks and the page turner.
    body.append('<panel name="UP_WEAPON_LINE">' + label("WEAPONNAME", "", 0, 0, 14) + num("ATK", 200, 0) +
                num("ATK_UP", 260, 0) + "</panel>")
    body.append('<panel name="WEAPON_PANEL_T">' +
                "".join('<widget name="LINE%d"><panel name="UP_WEAPON_LINE"/><pos x="0" y="%d"/></widget>' % (i, 22 * (i - 1))
                        for i in (1, 2, 3)) + "</panel>")
    body.append('<panel name="UP_PAGE_TURNER">' + button("BUTTON", "次の頁", 0, 0) + num("PAGE", 96, 5, 2) + "</panel>")
    body.append('<panel name="PANEL_YOUSEI_WEAPON">' + label("CAPTION", "武器鍛錬", 0, 0, 18) +
                '<widget name="YOUSEI_LEVEL"><panel name="UP_MARKS"/><pos x="0" y="30"/></widget>' +
                num("YOUSEI_PERCENT", 130, 28, 3) + label("PERCENT_T", "%", 164, 28, 14) +
                step("DOWN", "UP_MINUS_B", 336, 25) + step("UP", "UP_PLUS_B", 368, 25) +
                headings((("ATK", "攻撃", 220), ("ATK_UP", "鍛錬後", 280)), 44) +
                '<widget name="WEAPON_PANEL"><obj/><pos x="0" y="60"/></widget>' +
                '<widget name="CHANGE"><panel name="UP_PAGE_TURNER"/><pos x="0" y="126"/></widget>' +
                label("BP_SPEND_T", "消費BP", 0, 170, 14) + num("BP_SPEND", 80, 170, 5) +
                label("BP_REMAINS_T", "残りBP", 150, 170, 14) + num("BP_REMAINS", 230, 170, 5) +
                button("OK", "決定", 312, 200) + "</panel>")
    # Skills: the 21 to buy in three columns of seven, the six held below in three columns of two.
    # A row is its bar, the name the skill's "_T" look writes (with its level and a held mark),
    # set clear of the bar's rounded rim, and the price; a held skill's row has no price.
    held_row = ('<widget name="SHORTBAR"><button symbol="UP_BAR_B" type="KEEP"/><pos x="0" y="0"/></widget>'
                '<widget name="SKILLNAME"><text font="GOTHIC" size="12" color="#F0E0B0" type="POPUP"></text>'
                '<pos x="8" y="4"/></widget>')
    body.append('<panel name="UP_SKILL_HELD_ROW">' + held_row + "</panel>")
    # The price in small digits, ending 10 pixels short of the bar's right end and centred on
    # its height (a number's position is its right and bottom edge).
    body.append('<panel name="UP_SKILL_ROW">' + held_row +
                '<widget name="SKILLPOINT"><num name="UP_SMALL_0" name="UP_SMALL_1" name="UP_SMALL_2"/>'
                '<pos x="118" y="15"/></widget>' + "</panel>")
    body.append('<panel name="UP_SKILL_HAVE">' +
                "".join('<widget name="ROW%d"><panel name="UP_SKILL_HELD_ROW"/><pos x="%d" y="%d"/></widget>'
                        % (i, 132 * ((i - 1) % 3), 20 * ((i - 1) // 3)) for i in range(1, 7)) + "</panel>")
    body.append('<panel name="UP_SKILL_GET">' +
                "".join('<widget name="ROW%d"><panel name="UP_SKILL_ROW"/><pos x="0" y="%d"/></widget>' % (i, 20 * (i - 1))
                        for i in range(1, 8)) + "</panel>")
    # The OK button stands below the held rows, beside the points left (the page starts 226 down
    # the screen: its foot stays above 244, 10 pixels clear of the screen's foot).
    body.append('<panel name="PANEL_YOUSEI_SKILL">' + label("CAPTION", "技能", 0, 0, 18) +
                "".join('<widget name="GET%d"><panel name="UP_SKILL_GET"/><pos x="%d" y="20"/></widget>' % (g, 132 * (g - 1))
                        for g in (1, 2, 3)) +
                label("HAVE_T", "習得済み", 0, 162, 12) +
                '<widget name="HAVE"><panel name="UP_SKILL_HAVE"/><pos x="0" y="176"/></widget>' +
                label("REMAIN_T", "残りFP", 0, 220, 14) + num("REMAIN", 80, 218, 5) +
                step("OK", "UP_DECIDE_B", 312, 216) + "</panel>")
    # Items: the stock in four rows of seven, the unit's slots (one to four) and the values now
    # and with the change under the pointer.
    body.append('<button name="EMPTY_ITEM"><symbol name="IT_UP_EMPTY_SLOT_B"/></button>')
    body.append('<graphic name="PERGE_G"><symbol name="IT_UP_PERGE_N_G"/></graphic>')
    body.append('<panel name="UP_ITEM_ROW">' +
                "".join('<widget name="ITEM%d"><button symbol="IT_UP_EMPTY_SLOT_B"/><pos x="%d" y="0"/></widget>' % (i, 36 * (i - 1))
                        for i in range(1, 8)) + "</panel>")
    for n in range(1, 5):
        body.append('<panel name="UP_ITEM_SET%d">' % n +
                    "".join('<widget name="ITEM%d"><button symbol="IT_UP_EMPTY_SLOT_B"/><pos x="%d" y="0"/></widget>'
                            % (i, 36 * (i - 1)) for i in range(1, n + 1)) + "</panel>")
    body.append('<panel name="UP_ITEM_SETS" type="CTRL">' +
                "".join('<widget name="SET%d"><panel name="UP_ITEM_SET%d"/></widget>' % (n, n) for n in range(1, 5)) +
                "</panel>")
    values = [(n, FIGURE_NAMES[n]) for n in ("HP", "EN", "QUICK", "TOUGH", "MOVE", "JUMP")]
    # The values now with their words; beside them, 20 pixels on, the values with the change
    # alone (the words on the row read for both), each column under its heading.
    body.append('<panel name="UP_ITEM_VALUES">' +
                "".join(label(name + "_T", words, 0, 18 * i, 12) + num(name, 28, 18 * i) for i, (name, words) in enumerate(values)) +
                "</panel>")
    body.append('<panel name="UP_ITEM_CHANGED">' + "".join(num(name, 0, 18 * i) for i, (name, _) in enumerate(values)) +
                "</panel>")
    value_columns = (headings((("CURRENT_STATUS", "現在", 310), ("CHANGE_STATUS", "変更後", 370)), 12) +
                     '<widget name="CURRENT_STATUS"><panel name="UP_ITEM_VALUES"/><pos x="262" y="30"/></widget>'
                     '<widget name="CHANGE_STATUS"><panel name="UP_ITEM_CHANGED"/><pos x="350" y="30"/></widget>')
    body.append('<panel name="PANEL_ITEM1">' + label("CAPTION", "道具", 0, 0, 18) +
                '<widget name="ITEM_VIEW"><panel name="UP_ITEM_VIEW"/><pos x="0" y="24"/></widget>' +
                num("ITEM_NUMBER", 180, 2, 2) +
                label("SLOTS_T", "装備", 0, 176, 14) +
                '<widget name="SET_ITEMS"><panel name="UP_ITEM_SETS"/><pos x="40" y="170"/></widget>' +
                value_columns + '</panel>')
    body.append('<panel name="UP_ITEM_VIEW">' +
                "".join('<widget name="ROW%d"><panel name="UP_ITEM_ROW"/><pos x="0" y="%d"/></widget>' % (r, 36 * (r - 1))
                        for r in range(1, 5)) + "</panel>")
    # The exchange: the slot's item and the item to receive, the carriers' chips in three rows.
    body.append('<graphic name="UP_ITEM_SHOWN"><symbol name="IT_UP_PERGE_N_G"/></graphic>')
    body.append('<panel name="SET_CHARAS">' +
                "".join('<widget name="CHIP%d"><obj/><pos x="%d" y="%d"/></widget>' % (i + 1, 86 * (i % 3), 60 * (i // 3))
                        for i in range(9)) + "</panel>")
    body.append('<panel name="PANEL_ITEM2">' + label("CAPTION", "道具の交換", 0, 0, 18) +
                '<widget name="SETITEM"><graphic name="UP_ITEM_SHOWN"/><pos x="120" y="0"/></widget>' +
                label("ARROW_T", "←", 160, 6) +
                '<widget name="CHANGEITEM"><graphic name="UP_ITEM_SHOWN"/><pos x="190" y="0"/></widget>'
                '<widget name="SET_CHARAS"><obj/><pos x="0" y="44"/></widget>' + value_columns + '</panel>')
    text("data1/gui/inter_upgrades.xml", [XML, "<interface>", '<symboldef src="data1/gui/inter_up_symbol.xml"/>',
                                          '<symboldef src="data1/gui/inter_up_item_symbol.xml"/>'] + body + ["</interface>"])
