"""The intermission's upgrade pages: battle training, fund training, skills and weapon training,
with numbers in three digit sets (normal, raised, lowered) and the level marks of a training row.
Written to data1/gui/inter_upgrades.xml, which data1/gui/intermission.xml includes; the text looks
of the skills ("_T") to data1/db/skill_icon.xml, the skill registry's definitions."""
from demo_common import *  # noqa: F401,F403

# Seven segments a b c d e f g of the digits 0..9 (top, upper left, upper right, middle,
# lower left, lower right, bottom).
UPGRADE_SEGMENTS = ["1110111", "0010010", "1011101", "1011011", "0111010", "1101011", "1101111", "1010010",
                    "1111111", "1111011"]
# Normal, raised (the warning set: also for points below zero) and lowered digits.
UPGRADE_DIGIT_COLOURS = [(240, 226, 190), (250, 120, 90), (120, 170, 250)]


def upgrade_digit_strip(x, y):
    """Three rows of twelve cells of 10 x 16: the digits 0..9, a minus and a plus."""
    cell, cx, row, cy = x // 10, x % 10, y // 16, y % 16
    on = UPGRADE_DIGIT_COLOURS[row] + (255,)
    if cell >= 10:
        horizontal = cy == 8 and 2 <= cx <= 7
        vertical = cell == 11 and cx == 5 and 5 <= cy <= 11
        return on if horizontal or vertical else (0, 0, 0, 0)
    seg = UPGRADE_SEGMENTS[cell]
    lit = [
        seg[0] == "1" and cy <= 1 and 2 <= cx <= 7,
        seg[1] == "1" and cx <= 1 and 2 <= cy <= 7,
        seg[2] == "1" and cx >= 8 and 2 <= cy <= 7,
        seg[3] == "1" and 7 <= cy <= 8 and 2 <= cx <= 7,
        seg[4] == "1" and cx <= 1 and 9 <= cy <= 14,
        seg[5] == "1" and cx >= 8 and 9 <= cy <= 14,
        seg[6] == "1" and cy >= 14 and 2 <= cx <= 7,
    ]
    return on if any(lit) else (0, 0, 0, 0)


def upgrade_mark(x, y):
    """Two marks of 14 x 14: a pending step (hollow) and a bought step (filled)."""
    cell, cx, cy = x // 14, x % 14, y
    d = max(abs(cx - 6.5), abs(cy - 6.5))
    if d > 6:
        return (0, 0, 0, 0)
    if cell == 0:
        return (250, 200, 120, 255) if d > 4.5 else (0, 0, 0, 0)
    return (120, 220, 140, 255) if d <= 6 else (0, 0, 0, 0)


# The skills' names, the key of each with "_T" (the trainable ones first, in list order).
SKILL_NAMES = [
    ("FUNDPOWER", "底力"), ("COUNTER", "反撃"), ("MOVE_UP", "健脚"), ("BACKUPATTACK", "援護攻撃"),
    ("BACKUPDEFENCE", "援護防御"), ("LINKAGEATTACK", "連携攻撃"), ("HITAWAY", "一撃離脱"), ("SPUP", "精神強化"),
    ("SPRECOVER", "精神回復"), ("CONCENT", "集中"), ("MAGICSAVE", "魔力節約"), ("BALLETSAVE", "弾数節約"),
    ("ATTACKER", "強打"), ("REVENGE", "報復"), ("BATTLESPIRIT", "闘志"), ("FIGHTUP", "格闘強化"),
    ("RITHM", "律動"), ("AGAINST", "逆境"), ("IKIYOYO", "意気揚々"), ("GUARD", "防御姿勢"), ("BREAKLINE", "突破"),
    ("LUCKY", "幸運"),
]


def write():
    text("data1/db/skill_icon.xml", [XML, "<interface>"] +
         ['<text name="%s_T">%s</text>' % (key, words) for key, words in SKILL_NAMES] + ["</interface>"])
    oxa("data1/gui/inter_up_digits.oxa", 120, 48, upgrade_digit_strip)
    oxa("data1/gui/inter_up_mark.oxa", 28, 14, upgrade_mark)
    text("data1/gui/inter_up_plane.xml", [XML, "<planedef>",
                                          '<plane name="INTER_UP_DIGITS" src="data1/gui/inter_up_digits.oxa"/>',
                                          '<plane name="INTER_UP_MARK" src="data1/gui/inter_up_mark.oxa"/>',
                                          "</planedef>"])
    sprites = [("UP_D%d_%d" % (row, i), "INTER_UP_DIGITS", 10 * i, 16 * row, 10 * i + 10, 16 * row + 16)
               for row in range(3) for i in range(12)]
    sprites += [("UP_MARK_PENDING", "INTER_UP_MARK", 0, 0, 14, 14), ("UP_MARK_BOUGHT", "INTER_UP_MARK", 14, 0, 28, 14)]
    text("data1/gui/inter_up_sprite.xml", [XML, "<spritedef>", '<planedef src="data1/gui/inter_up_plane.xml"/>'] +
         ['<sprite name="%s"><plane name="%s"/><rect left="%d" top="%d" right="%d" bottom="%d"/></sprite>' % s
          for s in sprites] + ["</spritedef>"])
    text("data1/gui/inter_up_symbol.xml", [XML, "<symbol>", '<spritedef src="data1/gui/inter_up_sprite.xml"/>'] +
         ['<num name="UP_DIGITS_%d">' % row + "".join('<sprite name="UP_D%d_%d"/>' % (row, i) for i in range(12)) + "</num>"
          for row in range(3)] +
         ['<graphic name="UP_MARK_PENDING_G"><sprite name="UP_MARK_PENDING"/></graphic>',
          '<graphic name="UP_MARK_BOUGHT_G"><sprite name="UP_MARK_BOUGHT"/></graphic>', "</symbol>"])

    def num(name, x, y):
        return ('<widget name="%s"><num name="UP_DIGITS_0" name="UP_DIGITS_1" name="UP_DIGITS_2"/>'
                '<pos x="%d" y="%d"/></widget>' % (name, x, y))

    def button(name, words, x, y):
        return ('<widget name="%s"><button symbol="MENU_B"/><pos x="%d" y="%d"/></widget>' % (name, x, y) +
                label(name + "_T", words, x + 24, y + 7, 14))

    body = []
    # A level mark: page 0 a pending step, page 1 a bought one; ten of them in a row.
    body.append('<panel name="UP_MARK" type="CTRL"><widget name="PENDING"><symbol name="UP_MARK_PENDING_G"/></widget>'
                '<widget name="BOUGHT"><symbol name="UP_MARK_BOUGHT_G"/></widget></panel>')
    body.append('<panel name="UP_MARKS">' +
                "".join('<widget name="M%d"><panel name="UP_MARK"/><pos x="%d" y="0"/></widget>' % (i, 16 * i)
                        for i in range(10)) + "</panel>")
    # Battle training: one row per value.
    body.append('<panel name="UP_BATTLE_ROW">' + num("NOW", 70, 0) + num("UP", 140, 0) + num("BP", 210, 0) +
                '<widget name="YOUSEI_LEVEL"><panel name="UP_MARKS"/><pos x="230" y="0"/></widget>' +
                button("LEFT_DOWN", "", 400, -6) + button("RIGHT_UP", "", 440, -6) + "</panel>")
    rows = [("HP", "HP"), ("EN", "EN"), ("QUICK", "運動"), ("TOUGH", "装甲")]
    body.append('<panel name="PANEL_YOUSEI_BATTLE">' + label("CAPTION", "戦闘訓練", 0, 0, 20) +
                "".join(label(name + "_T", words, 0, 40 + 30 * i) +
                        '<widget name="%s"><panel name="UP_BATTLE_ROW"/><pos x="0" y="%d"/></widget>' % (name, 40 + 30 * i)
                        for i, (name, words) in enumerate(rows)) +
                label("SUM_T", "消費BP", 0, 170) + num("SUM", 160, 172) +
                label("REMAIN_T", "残りBP", 200, 170) + num("REMAIN", 360, 172) +
                button("RESET", "戻す", 300, 200) + button("OK", "決定", 420, 200) + "</panel>")
    # Fund training: six values bought point by point.
    body.append('<panel name="UP_FUND_ROW">' + num("NOW", 70, 0) + num("TRAIN", 140, 0) + num("PLUS", 190, 0) +
                num("SPEND_FP", 260, 0) + button("DOWN", "", 300, -6) + button("UP", "", 340, -6) + "</panel>")
    values = [("STR", "筋力"), ("MGC", "魔力"), ("HIT", "命中"), ("AVO", "回避"), ("DEF", "防御"), ("SKL", "技量")]
    body.append('<panel name="PANEL_YOUSEI_FND">' + label("CAPTION", "基礎鍛錬", 0, 0, 20) +
                "".join(label(name + "_T", words, 0, 34 + 24 * i) +
                        '<widget name="%s"><panel name="UP_FUND_ROW"/><pos x="0" y="%d"/></widget>' % (name, 34 + 24 * i)
                        for i, (name, words) in enumerate(values)) +
                label("FP_SUM_T", "消費FP", 0, 184) + num("FP_SUM", 160, 186) +
                label("FP_REMAIN_T", "残りFP", 200, 184) + num("FP_REMAIN", 360, 186) +
                button("RESET", "戻す", 300, 206) + button("OK", "決定", 420, 206) + "</panel>")
    # Weapon training: three weapon lines a page, the level marks and the page turner.
    body.append('<panel name="UP_WEAPON_LINE">' + label("WEAPONNAME", "", 0, 0, 14) + num("ATK", 220, 2) +
                num("ATK_UP", 290, 2) + "</panel>")
    body.append('<panel name="WEAPON_PANEL_T">' +
                "".join('<widget name="LINE%d"><panel name="UP_WEAPON_LINE"/><pos x="0" y="%d"/></widget>' % (i, 24 * (i - 1))
                        for i in (1, 2, 3)) + "</panel>")
    body.append('<panel name="UP_PAGE_TURNER">' + button("BUTTON", "次の頁", 0, 0) + num("PAGE", 130, 8) + "</panel>")
    body.append('<panel name="PANEL_YOUSEI_WEAPON">' + label("CAPTION", "武器鍛錬", 0, 0, 20) +
                '<widget name="YOUSEI_LEVEL"><panel name="UP_MARKS"/><pos x="0" y="34"/></widget>' +
                num("YOUSEI_PERCENT", 200, 34) + label("PERCENT_T", "%", 204, 30, 14) +
                button("DOWN", "", 240, 26) + button("UP", "", 280, 26) +
                '<widget name="WEAPON_PANEL"><obj/><pos x="0" y="64"/></widget>' +
                '<widget name="CHANGE"><panel name="UP_PAGE_TURNER"/><pos x="0" y="140"/></widget>' +
                label("BP_SPEND_T", "消費BP", 0, 184) + num("BP_SPEND", 160, 186) +
                label("BP_REMAINS_T", "残りBP", 200, 184) + num("BP_REMAINS", 360, 186) +
                button("OK", "決定", 420, 206) + "</panel>")
    # Skills: the 21 to buy in three columns of seven, the six held below in two columns.
    body.append('<panel name="UP_SKILL_ROW"><widget name="SHORTBAR"><button symbol="MENU_B" type="KEEP"/>'
                '<pos x="0" y="-4"/></widget>'
                '<widget name="SKILLNAME"><text font="GOTHIC" size="12" color="#F0E0B0" type="POPUP"></text>'
                '<pos x="24" y="0"/></widget>' + num("SKILLPOINT", 124, 0) + "</panel>")
    body.append('<panel name="UP_SKILL_HAVE">' +
                "".join('<widget name="ROW%d"><panel name="UP_SKILL_ROW"/><pos x="%d" y="%d"/></widget>'
                        % (i, 200 * ((i - 1) // 3), 18 * ((i - 1) % 3)) for i in range(1, 7)) + "</panel>")
    body.append('<panel name="UP_SKILL_GET">' +
                "".join('<widget name="ROW%d"><panel name="UP_SKILL_ROW"/><pos x="0" y="%d"/></widget>' % (i, 18 * (i - 1))
                        for i in range(1, 8)) + "</panel>")
    body.append('<panel name="PANEL_YOUSEI_SKILL">' + label("CAPTION", "技能", 0, 0, 18) +
                "".join('<widget name="GET%d"><panel name="UP_SKILL_GET"/><pos x="%d" y="26"/></widget>' % (g, 136 * (g - 1))
                        for g in (1, 2, 3)) +
                '<widget name="HAVE"><panel name="UP_SKILL_HAVE"/><pos x="0" y="160"/></widget>' +
                label("REMAIN_T", "残りFP", 0, 218) + num("REMAIN", 160, 220) +
                button("OK", "決定", 300, 212) + "</panel>")
    text("data1/gui/inter_upgrades.xml", [XML, "<interface>", '<symboldef src="data1/gui/inter_up_symbol.xml"/>'] +
         body + ["</interface>"])
