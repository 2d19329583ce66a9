"""The map scene's screens: the sortie screen, the spirit and item rings, the spirit search and the
unit list. Written to data1/gui/slg_spirits.xml, which data1/gui/slg.xml includes; the pictures
and symbols are the section's own (names start with SPI_). Also the registries' icon files: the
spirit and item buttons that the rings, the search and the lists show."""
from demo_common import *  # noqa: F401,F403
from demo_digits import bold_digit_cell
from demo_glyphs import centred_ink

GUI = "data1/gui/"
SYMBOLS = GUI + "slg_spirits_symbol.xml"

# The spirits and items that have icons of their own, with their colours; every other spirit
# shows the plain ring icon.
SPIRIT_ICONS = [("CONCENT", (80, 160, 230)), ("TRUST", (90, 210, 120))]
SPIRIT_KEYS = ["FIREBALL", "SPIRIT", "AVOID", "TOUGH", "DEFENCE", "CONCENT", "HIT", "SYNC", "ACC", "JUMP", "AWAKE",
               "AGAIN", "GUTS", "VERYGUTS", "TRUST", "FRIEND", "SUPPLY", "HOPE", "POWER", "ENCOURAGE", "SNIPE",
               "DIRECT", "CHARGE", "SPY", "WEAK", "EASYON", "MIRACLE", "FORTUNE", "BLESS", "EFFORT", "CHEER",
               "FAITH", "PRAY", "PROVO"]
# The search panel's buttons, in spirit order.
SEARCH_BUTTONS = ["NEKKETSU", "TAMASHII", "HIRAMEKI", "FUKUTSU", "TEPPEKI", "SYUUTYUU", "HITTYUU", "KANNOU",
                  "KASOKU", "CHOYAKU", "KAKUSEI", "SAIDOU", "KONJO", "DOKONJO", "SHINRAI", "YUJOU", "HOKYUU", "KITAI",
                  "KIAI", "GEKIREI", "SOGEKI", "CHOKUGEKI", "TOTSUGEKI", "TEISATSU", "DATSURYOKU", "TEKAGEN",
                  "KISEKI", "KOUUN", "SYUKUFUKU", "DORYOKU", "OUEN", "SHINNEN", "INORI", "CHOHATSU"]
SORT_KEYS = ["ID", "LV", "HP", "EN", "SP", "KI", "NEXT"]
# What the order ring's buttons read (as the key label does) and their tips.
SORT_WORDS = {"ID": "ID", "LV": "LV", "HP": "HP", "EN": "EN", "SP": "SP", "KI": "気力", "NEXT": "Next"}
SORT_TIPS = {"ID": "仲間になった順", "LV": "レベルの順", "HP": "HPの順", "EN": "ENの順", "SP": "SPの順",
             "KI": "気力の順", "NEXT": "次のレベルまでの経験値の順"}
ROW_PAGES = ["ID", "LV", "HP", "EN", "SP", "MENTAL", "NEXT"]
ITEM_ICONS = [("MEDI", (230, 110, 110))]

# The ring items of the sortie screen.
SORTIE_ITEMS = ["WAIT", "CHANGE", "SPEC", "VESK", "MORVANT", "NOCTIS", "TEVA", "LUMENTA", "TEMBRA", "QUELLA",
                "KESTREL", "LOSSIA"]
SORTIE_WORDS = {"WAIT": "待機", "CHANGE": "移動", "SPEC": "能力", "VESK": "変身", "MORVANT": "変身",
                "NOCTIS": "変身", "TEVA": "交代", "LUMENTA": "交代", "TEMBRA": "交代", "QUELLA": "交代",
                "KESTREL": "交代", "LOSSIA": "交代"}
SORTIE_TIPS = {"WAIT": "出撃をやめて控えに戻す", "CHANGE": "別の出撃位置へ移す", "SPEC": "能力を見る",
               "VESK": "姿を変える", "MORVANT": "姿を変える", "NOCTIS": "姿を変える", "TEVA": "仲間と入れ替える",
               "LUMENTA": "仲間と入れ替える", "TEMBRA": "仲間と入れ替える", "QUELLA": "仲間と入れ替える",
                "KESTREL": "仲間と入れ替える", "LOSSIA": "仲間と入れ替える"}


def disc(fill, edge, lit):
    """A round button face of 32 x 32 with an edge; lit brightens it."""
    def pixel(x, y):
        d = math.hypot(x - 15.5, y - 15.5)
        if d > 15.5:
            return (0, 0, 0, 0)
        if d > 13.5:
            return edge + (255,)
        c = mix(fill, (255, 255, 255), 0.35) if lit else fill
        return mix(c, (0, 0, 0), y / 90.0) + (235,)
    return pixel


def strip(width, height, count, cell):
    """count pictures side by side: cell(i, x, y) for picture i."""
    def pixel(x, y):
        return cell(x // width, x % width, y)
    return pixel


def digit_cell(i, x, y):
    """Digits 0-9, then a minus and a plus, 10 x 14 each: side by side two digits keep clear
    columns between them."""
    return (250, 240, 200, 255) if bold_digit_cell(i, x, y, 10, 14) else (0, 0, 0, 0)


def button_cell(i, x, y):
    """The text button's three states, 96 x 24."""
    fill = [(60, 70, 110), (90, 110, 170), (40, 50, 80)][i]
    if x < 1 or y < 1 or x > 94 or y > 22:
        return (220, 200, 150, 255)
    return mix(fill, (0, 0, 0), y / 40.0) + (230,)


def marker(x, y):
    """A downward arrow over a required unit."""
    if y < 18 and 12 <= x <= 19:
        return (250, 210, 60, 255)
    if 18 <= y < 30 and abs(x - 15.5) <= (30 - y):
        return (250, 170, 40, 255)
    return (0, 0, 0, 0)


def cross(x, y):
    if abs(x - y) <= 2 or abs(x + y - 31) <= 2:
        return (230, 40, 40, 220)
    return (0, 0, 0, 0)


BANNER_WORDS = "出撃準備"


def banner(x, y, words):
    """The sortie's intro banner, 320 x 48: a band with its words (their ink) across the middle;
    it holds the map until a click, so it says what comes."""
    edge = min(x, 319 - x)
    if edge < 4:
        return (0, 0, 0, 0)
    a = 220 if edge > 24 else int(220 * edge / 24)
    if (x, y) in words:
        return (250, 230, 160, 255)
    return mix((30, 50, 100), (90, 60, 120), y / 48.0) + (a,)


def pictures():
    # Opaque: their words stand over the map.
    oxa(GUI + "slg_spirits_plate.oxa", 220, 64, plate(220, 64, (30, 44, 80), (200, 180, 120), 255))
    oxa(GUI + "slg_spirits_short.oxa", 300, 84, plate(300, 84, (30, 44, 80), (200, 180, 120), 255))
    oxa(GUI + "slg_spirits_list.oxa", 520, 400, plate(520, 400, (24, 34, 60), (200, 180, 120), 255))
    oxa(GUI + "slg_spirits_list_narrow.oxa", 500, 340, plate(500, 340, (24, 34, 60), (200, 180, 120), 255))
    oxa(GUI + "slg_spirits_button.oxa", 96 * 3, 24, strip(96, 24, 3, button_cell))
    oxa(GUI + "slg_spirits_digits.oxa", 10 * 12, 14, strip(10, 14, 12, digit_cell))
    oxa(GUI + "slg_spirits_mark.oxa", 32, 32, marker)
    oxa(GUI + "slg_spirits_cross.oxa", 32, 32, cross)
    words = centred_ink(BANNER_WORDS, 28, 320, 48)
    oxa(GUI + "slg_spirits_banner.oxa", 320, 48, lambda x, y: banner(x, y, words))
    oxa(GUI + "slg_spirits_bar.oxa", 100, 6, lambda x, y: (90, 170, 240, 255) if 0 < y < 5 else (20, 30, 50, 255))
    icons = SPIRIT_ICONS + ITEM_ICONS + [("RING", (170, 150, 100))]
    for name, colour in icons:
        oxa(GUI + "slg_spirits_%s.oxa" % name.lower(), 64, 32,
            lambda x, y, c=colour: disc(c, (230, 220, 180), x >= 32)(x % 32, y))
    marks_sheet()
    ring_sheet()
    sort_sheet()
    sortie_sheet()
    planes = ["PLATE", "SHORT", "SORTIES", "LIST", "LIST_NARROW", "BUTTON", "DIGITS", "MARK", "CROSS", "BANNER", "BAR",
              "MARKS", "RINGS", "SORTS"] + [n for n, _ in icons]
    text(GUI + "slg_spirits_plane.xml", [XML, "<planedef>"] +
         ['<plane name="SPI_%s" src="%sslg_spirits_%s.oxa"/>' % (p, GUI, p.lower()) for p in planes] +
         ["</planedef>"])

    def sprite(name, plane, l, t, r, b):
        return ('<sprite name="%s"><plane name="%s"/><rect left="%d" top="%d" right="%d" bottom="%d"/></sprite>'
                % (name, plane, l, t, r, b))
    sprites = [sprite("SPI_PLATE", "SPI_PLATE", 0, 0, 220, 64), sprite("SPI_SHORT_PLATE", "SPI_SHORT", 0, 0, 300, 84),
               sprite("SPI_LIST", "SPI_LIST", 0, 0, 520, 400),
               sprite("SPI_LIST_NARROW", "SPI_LIST_NARROW", 0, 0, 500, 340),
               sprite("SPI_MARK", "SPI_MARK", 0, 0, 32, 32), sprite("SPI_CROSS", "SPI_CROSS", 0, 0, 32, 32),
               sprite("SPI_BANNER", "SPI_BANNER", 0, 0, 320, 48), sprite("SPI_BAR", "SPI_BAR", 0, 0, 100, 6)]
    sprites += [sprite("SPI_BUTTON%d" % i, "SPI_BUTTON", 96 * i, 0, 96 * i + 96, 24) for i in range(3)]
    sprites += [sprite("SPI_D%d" % i, "SPI_DIGITS", 10 * i, 0, 10 * i + 10, 14) for i in range(12)]
    sprites += [sprite("SPI_MARK_%s" % n, "SPI_MARKS", MARK * i, 0, MARK * i + MARK, MARK)
                for i, n in enumerate(SPIRIT_KEYS)]
    sprites += [sprite("SPI_RING_%s%d" % (n, lit), "SPI_RINGS", 32 * i, 32 * lit, 32 * i + 32, 32 * lit + 32)
                for i, n in enumerate(SPIRIT_KEYS) for lit in range(2)]
    sprites += [sprite("SPI_SORT_%s%d" % (n, lit), "SPI_SORTS", 32 * i, 32 * lit, 32 * i + 32, 32 * lit + 32)
                for i, n in enumerate(SORT_KEYS) for lit in range(2)]
    sprites += [sprite("SPI_SORTIE_%s%d" % (n, lit), "SPI_SORTIES", 32 * SORTIE_FACES.index(SORTIE_WORDS[n]), 32 * lit,
                       32 * SORTIE_FACES.index(SORTIE_WORDS[n]) + 32, 32 * lit + 32)
                for n in SORTIE_ITEMS for lit in range(2)]
    for name, _ in icons:
        sprites += [sprite("SPI_%s%d" % (name, i), "SPI_%s" % name, 32 * i, 0, 32 * i + 32, 32) for i in range(2)]
    text(GUI + "slg_spirits_sprite.xml", [XML, "<spritedef>", '<planedef src="%sslg_spirits_plane.xml"/>' % GUI] +
         sprites + ["</spritedef>"])

    graphics = ["PLATE", "SHORT_PLATE", "LIST", "LIST_NARROW", "MARK", "CROSS", "BANNER", "BAR"] + ["BUTTON%d" % i for i in range(3)]
    for name, _ in icons:
        graphics += ["%s%d" % (name, i) for i in range(2)]
    graphics += ["MARK_%s" % n for n in SPIRIT_KEYS]
    graphics += ["RING_%s%d" % (n, lit) for n in SPIRIT_KEYS for lit in range(2)]
    graphics += ["SORT_%s%d" % (n, lit) for n in SORT_KEYS for lit in range(2)]
    graphics += ["SORTIE_%s%d" % (n, lit) for n in SORTIE_ITEMS for lit in range(2)]
    symbols = ['<graphic name="SPI_%s_G"><sprite name="SPI_%s"/></graphic>' % (g, g) for g in graphics]
    symbols.append('<num name="SPI_NUM">%s</num>' % "".join('<sprite name="SPI_D%d"/>' % i for i in range(12)))
    symbols.append('<button name="SPI_BUTTON_S"><range left="0" top="0" right="96" bottom="24"/>'
                   '<symbol name="SPI_BUTTON0_G"/><symbol name="SPI_BUTTON1_G"/><symbol name="SPI_BUTTON2_G"/></button>')
    for name in ([n for n, _ in icons] + ["RING_%s" % n for n in SPIRIT_KEYS] + ["SORT_%s" % n for n in SORT_KEYS] +
                 ["SORTIE_%s" % n for n in SORTIE_ITEMS]):
        symbols.append('<button name="SPI_%s_S"><range left="0" top="0" right="32" bottom="32"/>'
                       '<symbol name="SPI_%s0_G"/><symbol name="SPI_%s1_G"/><symbol name="SPI_%s1_G"/></button>'
                       % (name, name, name, name))
    # The sortie's intro: the banner glides in, holds until a click, and glides back out. It holds
    # in the top left corner, beside the sortie panel: the map is centred on the places, and a
    # banner across the middle would hide them and the units on them.
    keyframe = '<draw x="%d" y="16" alpha="100" width="100" height="100" angle="0"/>'
    symbols.append('<movieclip name="INTRO_SYUTSUGEKI" type="DEMO"><layer>'
                   '<tween><symbol name="SPI_BANNER_G"/><change value="12"/>' + keyframe % -320 + keyframe % 8 +
                   '</tween>'
                   '<keyframe><symbol name="SPI_BANNER_G"/><change value="900"/>' + keyframe % 8 + '</keyframe>'
                   '<tween><symbol name="SPI_BANNER_G"/><change value="10"/>' + keyframe % 8 + keyframe % -320 +
                   '</tween>'
                   '<keyframe><end/></keyframe></layer></movieclip>')
    # The order screen's arrow turning to descending (_R) and back.
    for clip, (a, b) in (("SYOUKOU_ROTATE_R", (0, 180)), ("SYOUKOU_ROTATE", (180, 0))):
        symbols.append('<movieclip name="%s" type="DEMO"><layer><tween><symbol name="SPI_MARK_G"/>'
                       '<change value="8"/><draw x="0" y="0" alpha="100" width="50" height="50" angle="%d"/>'
                       '<draw x="0" y="0" alpha="100" width="50" height="50" angle="%d"/></tween></layer></movieclip>'
                       % (clip, a, b))
    text(SYMBOLS, [XML, "<symbol>", '<spritedef src="%sslg_spirits_sprite.xml"/>' % GUI] + symbols + ["</symbol>"])


def widget(name, body, x=0, y=0):
    return '<widget name="%s">%s<pos x="%d" y="%d"/></widget>' % (name, body, x, y)


def words(name, said, x, y, size=14, colour="#F0E0B0"):
    return widget(name, '<text font="GOTHIC" size="%d" color="%s">%s</text>' % (size, colour, said), x, y)


def shared_definitions():
    """Buttons, counters and gauges the screens below share."""
    return ['<button name="SPI_BTN"><symbol name="SPI_BUTTON_S"/></button>',
            '<button name="SPI_RING_B"><symbol name="SPI_RING_S"/></button>',
            '<graphic name="SPI_CROSS"><symbol name="SPI_CROSS_G"/></graphic>',
            '<remain name="SPI_REMAIN"><current_num_n name="SPI_NUM"/><current_num_e name="SPI_NUM"/>'
            '<max_num name="SPI_NUM" x="44" y="0"/></remain>',
            '<gage name="SPI_GAGE"><current_gage name="SPI_BAR_G"/><remain name="SPI_REMAIN"/></gage>',
            # The same bar with its counter moved in over it: the current figure ends 40 along the
            # bar (a number is placed by its right edge), the maximum 44 further, both on the bar's
            # length rather than on its start.
            '<gage name="SPI_GAGE_IN"><current_gage name="SPI_BAR_G"/><remain name="SPI_REMAIN" x="40" y="0"/></gage>',
            # A row's figures left of its bar: the current one ends 62 before the bar, the maximum
            # 52 after it, 10 before the bar; both stand on the bar's foot, level with the row's
            # caption.
            '<remain name="SPI_REMAIN_ROW"><current_num_n name="SPI_NUM"/><current_num_e name="SPI_NUM"/>'
            '<max_num name="SPI_NUM" x="52" y="0"/></remain>',
            '<gage name="SPI_GAGE_ROW"><current_gage name="SPI_BAR_G"/><remain name="SPI_REMAIN_ROW" x="-62" y="8"/>'
            '</gage>']


def sortie_screen():
    """The sortie: its panel with the places left and the sortie button, the short status of the
    unit under the pointer, the placed unit's ring, the required unit's marker and the yes/no
    question the button asks (the map's own question, when no other file defines one)."""
    body = []
    body.append('<panel name="SPI_PLACES">' + widget("PLATE", '<symbol name="SPI_PLATE_G"/>') +
                # The count beside its caption, centred on the caption's row: a number stands on
                # its position's bottom edge, and its digits are 14 rows whose glyph fills the cell,
                # so they end 22 down, one row below the caption's ink (9 to 21).
                words("LABEL", "残り出撃枠", 12, 8) + widget("SYUTSUGEKI_SUM", '<num name="SPI_NUM"/>', 130, 22) +
                widget("SYUTSUGEKI_B", '<button name="SPI_BTN"/>', 110, 32) +
                words("SYUTSUGEKI_T", "出撃", 140, 36) + "</panel>")
    # Left of the turn ball (its disc spans 568 to 624), not over it.
    body.append('<panel name="PANEL_SALLY_SELECT"><pos x="336" y="8"/>' +
                widget("PANEL_SYUTSUGEKI", '<panel name="SPI_PLACES"/>') + "</panel>")
    # The short status of the unit under the pointer, on a plate of its own: the name plate with
    # the level and morale right of it, then a row each for HP and SP: the caption, the current
    # figure and the maximum (a number is placed by its right and bottom edge, its digits 14
    # rows high, level with the caption's ink), the bar after them.
    status = ('<panel name="SPI_SHORT">' + widget("NAME", '<name toward="LEFT"/>', 8, 4) +
              words("LV_T", "LV", 160, 8, 12) + widget("LV", '<num name="SPI_NUM"/>', 200, 22) +
              words("KIRYOKU_T", "気力", 216, 8, 12) + widget("KIRYOKU", '<num name="SPI_NUM"/>', 282, 22) +
              words("HP_T", "HP", 8, 32, 12) + widget("HP", '<gage name="SPI_GAGE_ROW"/>', 146, 38) +
              words("SP_T", "SP", 8, 54, 12) + widget("SP", '<gage name="SPI_GAGE_ROW"/>', 146, 60) + "</panel>")
    body.append(status)
    body.append('<panel name="EASY_STATUS1_2">' + widget("PLATE", '<symbol name="SPI_SHORT_PLATE_G"/>', 0, -84) +
                widget("STATUS", '<panel name="SPI_SHORT"/>', 4, -80) + "</panel>")
    # Each ring item reads what it does and tells it in its tip.
    body += ['<button name="SPI_SORTIE_%s_B"><symbol name="SPI_SORTIE_%s_S"/><popup>%s</popup></button>'
             % (n, n, SORTIE_TIPS[n]) for n in SORTIE_ITEMS]
    items = "".join(widget(n, '<button name="SPI_SORTIE_%s_B"/>' % n) for n in SORTIE_ITEMS)
    body.append('<circle name="SYUTSUGEKI_CIRCLE"><r value="56"/><frame intro="8" exit="5"/>' + items + "</circle>")
    body.append('<graphic name="EV_G"><symbol name="SPI_MARK_G"/></graphic>')
    return body


def spirit_rings():
    """The spirit ring: six slots, each with its spirit's icon, the SP it costs and a cross when
    it cannot be used; the SP gauge beside it; the item ring with up to six items."""
    slot = ('<panel name="SPI_SLOT">' + widget("ICON", '<button name="SPI_RING_B"/>') +
            # The cost stands right of the icon (a number is placed by its right and bottom edge),
            # clear of the icon, its cross and the SP plate under the lowest slot.
            widget("SP_SPEND", '<num name="SPI_NUM"/>', 58, 23) +
            widget("PEKE", '<graphic name="SPI_CROSS"/>') + "</panel>")
    spirits = "".join(widget("SPIRIT%d" % i, '<panel name="SPI_SLOT"/>') for i in range(1, 7))
    items = "".join(widget("ITEM%d" % i, '<button name="SPI_RING_B"/>') for i in range(1, 7))
    return [slot,
            '<circle name="SPIRIT_CIRCLE"><r value="64"/><frame intro="8" exit="5"/>' + spirits + "</circle>",
            # The SP plate under the ring (the ring's items stand some 128 from its middle, the
            # lowest one 32 tall), its caption left of the bar, level with the figures over the
            # bar (they stand on the bar's top, 14 rows high).
            '<panel name="SP_MAP">' + widget("PLATE", '<symbol name="SPI_PLATE_G"/>', -110, 166) +
            words("SP_T", "SP", -100, 192, 12) + widget("GAGE", '<gage name="SPI_GAGE_IN"/>', -64, 204) + "</panel>",
            '<circle name="ITEM_CIRCLE"><r value="56"/><frame intro="8" exit="5"/>' + items + "</circle>"]


# The spirits' names, in spirit order: they head the tips of their ring buttons and marks.
SPIRIT_NAMES = ["熱血", "魂", "ひらめき", "不屈", "鉄壁", "集中", "必中", "感応", "加速", "跳躍", "覚醒", "再動", "根性",
                "ド根性", "信頼", "友情", "補給", "期待", "気合", "激励", "狙撃", "直撃", "突撃", "偵察", "脱力", "てかげん",
                "奇跡", "幸運", "祝福", "努力", "応援", "信念", "祈り", "挑発"]
# What each spirit does, in spirit order: its ring button's and mark's tip says it under the name.
UNTIL_NEXT = "\\n（次の自分のフェイズまで）"
SPIRIT_DOES = ["次の攻撃のダメージ2倍", "次の攻撃のダメージ2.5倍", "次に受ける攻撃を必ずかわす",
               "次に受けるダメージを10にする", "受けるダメージを1/4にする" + UNTIL_NEXT,
               "命中+30、敵の命中-30" + UNTIL_NEXT, "攻撃が必ず当たる" + UNTIL_NEXT, "味方一人の攻撃が必ず当たる",
               "次の移動で移動力+3", "次の移動で跳躍力+4", "行動を終えても\\nもう一度だけ行動できる",
               "行動を終えた味方一人を\\nもう一度行動させる", "HPを最大値の3割回復", "HPを全回復",
               "味方一人のHPを最大値の3割回復", "味方一人のHPを全回復", "味方一人のENと弾数を全回復",
               "味方一人のSPを50回復", "気力+10", "味方一人の気力+10", "次の攻撃の命中+50、射程+2",
               "次の攻撃では相手の回避と\\nダメージ軽減の技能が働かない",
               "移動後に使えない武器も\\n移動後に使える" + UNTIL_NEXT, "敵一人の能力がわかる", "敵一人の気力-10",
               "次の攻撃で倒すはずの相手を\\nHP10で残す", "いくつもの精神の効果を\\n一度に得る", "次に得る資金が2倍",
               "味方一人が次に得る資金が2倍", "次に得る経験値が2倍", "味方一人が次に得る経験値が2倍",
               "状態異常を治し、かからなくなる" + UNTIL_NEXT, "味方一人の状態異常を治す", "敵一人が次のターンに自分を狙う"]


def spirit_tip(i):
    """A spirit's tip: its name, then what it does."""
    return "%s\\n%s" % (SPIRIT_NAMES[i], SPIRIT_DOES[i])


# The first character of each spirit's name, in spirit order: its mark reads by it.
MARK_CHARACTERS = "熱魂閃不鉄集必感加跳覚再根ド信友補期気激狙直突偵脱手奇幸祝努応念祈挑"
MARK = 18


def marks_sheet():
    """The spirits' marks, 18 x 18 each side by side: a disc (the spirit's own colour where it has
    one) with the first character of its name, for the status windows' lists and the marks of
    the spirits in effect."""
    own = dict(SPIRIT_ICONS)
    inks = [centred_ink(ch, 13, MARK, MARK) for ch in MARK_CHARACTERS]

    def pixel(x, y):
        i, cx = x // MARK, x % MARK
        d = math.hypot(cx - 8.5, y - 8.5)
        if d > 8.7:
            return (0, 0, 0, 0)
        if (cx, y) in inks[i]:
            return (255, 250, 235, 255)
        if d > 7.6:
            return (230, 220, 180, 255)
        return own.get(SPIRIT_KEYS[i], (96, 84, 140)) + (255,)
    oxa(GUI + "slg_spirits_marks.oxa", MARK * len(SPIRIT_KEYS), MARK, pixel)


def ring_sheet():
    """The spirits' ring buttons, 32 x 32 each side by side (row 0 plain, row 1 lit): the ring's
    disc in the spirit's own colour where it has one, with the first character of its name."""
    own = dict(SPIRIT_ICONS)
    inks = [centred_ink(ch, 18, 32, 32) for ch in MARK_CHARACTERS]

    def pixel(x, y):
        i, cx, lit, cy = x // 32, x % 32, y // 32, y % 32
        face = disc(own.get(SPIRIT_KEYS[i], (170, 150, 100)), (230, 220, 180), lit == 1)(cx, cy)
        if face[3] and (cx, cy) in inks[i]:
            return (255, 252, 240, 255)
        return face
    oxa(GUI + "slg_spirits_rings.oxa", 32 * len(SPIRIT_KEYS), 64, pixel)


def sort_sheet():
    """The order ring's buttons, 32 x 32 each side by side (row 0 plain, row 1 lit): the ring's
    disc with the words of its key."""
    # Every key at 12: smaller, "Next" loses its strokes; at 12 it fits inside the disc's rim.
    inks = [centred_ink(SORT_WORDS[k], 12, 32, 32) for k in SORT_KEYS]

    def pixel(x, y):
        i, cx, lit, cy = x // 32, x % 32, y // 32, y % 32
        face = disc((120, 100, 150), (230, 220, 180), lit == 1)(cx, cy)
        if face[3] and (cx, cy) in inks[i]:
            return (255, 252, 240, 255)
        return face
    oxa(GUI + "slg_spirits_sorts.oxa", 32 * len(SORT_KEYS), 64, pixel)


# The sortie ring's faces, one a word.
SORTIE_FACES = list(dict.fromkeys(SORTIE_WORDS[n] for n in SORTIE_ITEMS))


def sortie_sheet():
    """The sortie ring's buttons, 32 x 32 each side by side (row 0 plain, row 1 lit): the ring's
    disc with the word of what the item does."""
    inks = [centred_ink(w, 12, 32, 32) for w in SORTIE_FACES]

    def pixel(x, y):
        i, cx, lit, cy = x // 32, x % 32, y // 32, y % 32
        face = disc((120, 110, 70), (230, 220, 180), lit == 1)(cx, cy)
        if face[3] and (cx, cy) in inks[i]:
            return (255, 252, 240, 255)
        return face
    oxa(GUI + "slg_spirits_sorties.oxa", 32 * len(SORTIE_FACES), 64, pixel)


def icon_files():
    """The spirit registry's buttons "<key>_B" (the spirit ring) and graphics "<key>_G" (the
    status windows' spirit lists and effect marks) for each spirit."""
    own = dict(SPIRIT_ICONS)
    look = lambda n: n if n in own else "RING"
    text("data1/db/spirit_icon.xml", [XML, "<interface>", '<symboldef src="%s"/>' % SYMBOLS] +
         ['<button name="%s_B"><symbol name="SPI_RING_%s_S"/><popup>%s</popup></button>' % (n, n, spirit_tip(i))
          for i, n in enumerate(SPIRIT_KEYS)] +
         ['<graphic name="%s_G"><symbol name="SPI_MARK_%s_G"/><popup>%s</popup></graphic>' % (n, n, spirit_tip(i))
          for i, n in enumerate(SPIRIT_KEYS)] +
         ["</interface>"])
    # The items' buttons are written with the intermission's item looks (demo_intermission_upgrades).


def unit_list():
    """The unit list: nine chips a page with the value of the chosen key, the page turner, the
    spirit search button and the order screen (the key ring, the key buttons and the direction);
    the spirit search: a button for each of the 34 spirits and five users a page."""
    body = []
    # A chip's value stands right of the chip (a number is placed by its right and bottom edge),
    # level with the chip's middle; a gauge's figure stands on its bar, both under that middle.
    value = lambda name: '<panel name="SPI_V_%s">%s</panel>' % (name, widget("NUM", '<num name="SPI_NUM"/>', 40, 27))
    gauge = lambda name: '<panel name="SPI_V_%s">%s</panel>' % (name, widget("GAGE", '<gage name="SPI_GAGE_IN"/>', 0, 28))
    for name in ROW_PAGES:
        body.append(gauge(name) if name in ("HP", "EN", "SP") else value(name))
    body.append('<panel name="SPI_ROW" type="CTRL">' +
                "".join(widget(n, '<panel name="SPI_V_%s"/>' % n) for n in ROW_PAGES) + "</panel>")
    # The chip: the unit's own chip button (its face: who it is) and the value beside it.
    body.append('<panel name="SPI_CHIP">' + widget("CHIP", '<button name="SPI_RING_B"/>') +
                widget("SORT", '<panel name="SPI_ROW"/>', 48, 0) + "</panel>")
    # The chips start under the rows the help's title lays over the screen (86 to 130, up to 238
    # across): its banner hides none of them.
    body.append('<panel name="CHARAS">' + "".join(
        widget("CHARACHIP%d" % (i + 1), '<panel name="SPI_CHIP"/>', 20 + 160 * (i % 3), 100 + 48 * (i // 3))
        for i in range(9)) + "</panel>")
    body.append('<panel name="SPI_PAGES">' + widget("BUTTON", '<button name="SPI_BTN"/>') +
                widget("PAGE", '<num name="SPI_NUM"/>', 104, 6) + "</panel>")
    # The list's plate keeps left of the turn ball (its disc from 569 across) and ends above the
    # help's text strip (from 386 down the screen), its buttons at its foot. The order screen
    # ("SORTUNIT", 206 across from 300) takes the place of "SORT": moved 16 left, its direction
    # button ends 10 inside the plate's right side.
    body.append('<panel name="KENSAKU"><pos x="60" y="40"/>' + widget("PLATE", '<symbol name="SPI_LIST_NARROW_G"/>') +
                widget("SORT", "<obj/>", -16, 0) + widget("CHARAS", "<obj/>") +
                widget("PAGECHANGE", '<panel name="SPI_PAGES"/>', 20, 300) +
                widget("SP_KENSAKU", '<button name="SPI_BTN"/>', 380, 300) +
                caption("SP_KENSAKU_T", "精神検索", 428, 304, 14) + "</panel>")
    # The order screen. The key ring opens under the key button (the panel "SORTUNIT" stands at
    # 300, 20 in the screen): its items stand 38 from the centre (twice the radius given), each
    # 32 across, so neighbouring keys keep apart and the whole ring keeps on the screen in the
    # unit list and in the intermission alike. In the intermission it lies within the face of
    # the second chip of the top row (the chips start under the help's banner, at 134): the top
    # and bottom keys pass right of the name plates above and below, the side keys between that
    # chip's own words and the third chip's, so no key hides whose chip it is or what it says.
    # Each item reads its key and tells it in its tip.
    body += ['<button name="SPI_SORT_%s_B"><symbol name="SPI_SORT_%s_S"/><popup>%s</popup></button>'
             % (k, k, SORT_TIPS[k]) for k in SORT_KEYS]
    body.append('<circle name="SORT_CIRCLE"><pos x="320" y="190"/><r value="19"/><frame intro="8" exit="5"/>' +
                "".join(widget(k, '<button name="SPI_SORT_%s_B"/>' % k) for k in SORT_KEYS) + "</circle>")
    body.append('<panel name="SPI_SORT_KEYS" type="CTRL">' +
                "".join(widget(k, '<button name="SPI_BTN"/>') for k in SORT_KEYS) + "</panel>")
    # The key's and the direction's words stand centred on their 96-wide buttons.
    body.append('<panel name="SPI_DIRECTION" type="CTRL">' + caption("SYOUJUN", "昇順", 0, 0, 14) +
                caption("KOUJUN", "降順", 0, 0, 14) + "</panel>")
    body.append('<panel name="SORTUNIT"><pos x="300" y="20"/>' + widget("SORT", '<panel name="SPI_SORT_KEYS"/>') +
                caption("SORT_DISPLAY", "ID", 48, 4, 14) +
                # The order button stays hidden (its plate stands for it) and answers over the words.
                widget("ORDER_PLATE", '<symbol name="SPI_BUTTON0_G"/>', 110, 0) +
                widget("ORDER_BUTTON", '<button name="SPI_BTN"/>', 110, 0) +
                widget("ORDER_DISPLAY", '<panel name="SPI_DIRECTION"/>', 158, 4) + "</panel>")
    # The search.
    body.append('<panel name="SPI_COMMANDS">' + "".join(
        widget(n, '<button name="SPI_RING_B"/>', 20 + 40 * (i % 12), 20 + 40 * (i // 12))
        for i, n in enumerate(SEARCH_BUTTONS)) + "</panel>")
    body.append('<panel name="SPI_USER">' + widget("CHIP", '<button name="SPI_RING_B"/>') +
                widget("SP_CHARA", '<panel name="SPI_V_SP"/>', 40, 10) + "</panel>")
    body.append('<panel name="CHARASP_5">' + "".join(
        widget("CHARASP%d" % (i + 1), '<panel name="SPI_USER"/>', 20, 160 + 40 * i) for i in range(5)) + "</panel>")
    # The search's plate (520 across) ends 9 short of the turn ball's disc (from 569).
    body.append('<panel name="PANEL_KENSAKU"><pos x="40" y="40"/>' + widget("PLATE", '<symbol name="SPI_LIST_G"/>') +
                widget("COMMAND", '<panel name="SPI_COMMANDS"/>') +
                widget("CHANGE", '<panel name="SPI_PAGES"/>', 20, 360) + "</panel>")
    return body


def write():
    pictures()
    icon_files()
    text(GUI + "slg_spirits.xml", [XML, "<interface>", '<symboldef src="%s"/>' % SYMBOLS] +
         shared_definitions() + sortie_screen() + spirit_rings() + unit_list() + ["</interface>"])
