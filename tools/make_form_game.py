#!/usr/bin/env python3
"""Writes the tests' second game folder: the files that make a copy of the sample game into a game
of its own, whose chapter uses every form an author writes in the languages of the map battle
(battle lists with training blocks, expert sections, conditions, battle events, map scripts and
the effect blocks inside them), in the adventure script and in the game's databases, with
optional attributes both given and left out, includes, nested sections, and ids in other orders
than the sample's.

The folder holds only what differs from the sample game: a play copies demo/ and lays these files
over it, so the pictures, sounds and screens are the sample's wherever a form does not care what
they show. Text files are CP932 with CR LF line ends; running the script again writes the same
bytes.
Usage: tools/make_form_game.py [folder]   (default tests/game/app/form_game)
To play it by hand: cp -r demo <game> && cp -r tests/game/app/form_game/. <game>, then start the
game in <game>.
"""
import os
import shutil
import sys

import form_game_yard
import form_game_rules

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "game", "app",
                                                            "form_game")
XML = '<?xml version="1.0" encoding="Shift_JIS"?>'
DATA_XML = "<?xml?>"


def text(path, lines):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp932"))


# --- the databases -------------------------------------------------------------------------------

# Characters: key, shown name, face, map symbols, battle file and its symbol, nature, growth type,
# weapons, and what else the character's element gives (the optional elements of the character
# file are given for some and left out for others).
# The character list begins with the ford's own people, so that no character keeps the id it has
# in the sample game; the two leads the new game asks for by key come late.
CHARA_IDS = [
    "FORD_WARDEN", "FORD_PIKE", "FORD_FERRY", "FORD_BELL", "FORD_MOSS", "FORD_REED", "FORD_SHADE", "FORD_FLINT",
    "FORD_OTTER", "FORD_WREN", "FORD_HOLLOW", "FORD_CAIRN", "PLAYER_MIRETH", "FORD_GUEST", "PLAYER_DOVAN",
    "FORD_SPARE", "FORD_HERALD", "ENEMY_GRIMALD_SHIKA_2", "ENEMY_GRIMALD_SHIKA_3", "ENEMY_GRIMALD_SHIKA_4",
] + form_game_yard.CHARA_IDS + form_game_rules.CHARA_IDS

# Weapons: the ford's own first, the sample's leads' spears after them.
WEAPON_IDS = ["W_FORD_STAFF", "W_FORD_PIKE", "W_FORD_BOW", "W_FORD_NET", "W_FORD_FLARE", "W_FORD_HOOK",
              "W_WATCH_SPEAR", "W_MIRETH_SPEAR", "W_RAIDER_AXE"] + form_game_yard.WEAPON_IDS + form_game_rules.WEAPON_IDS

HELP_TOPICS = ["SLG_START", "SLG_START2", "SLG_CHARA_SELECT", "SLG_CHARA_SELECT2", "SLG_CHARA_METOR",
               "SLG_CHARA_MENU", "SLG_MOVE_SELECT", "SLG_ATK", "SLG_ATK_SELECT", "SLG_ATK_CHECK", "SLG_ATK_STATUS",
               "SLG_ATK_COND", "SLG_ATK_COLLAB", "SLG_ATK_FIELD_CENTER", "SLG_ATK_FIELD_LINE", "SLG_ATK_FIELD_THROW",
               "SLG_SPIRIT", "SLG_CURE", "SLG_PIT", "SLG_TURN_MENU", "SLG_ICHIRAN", "SLG_SAVE", "INTER_SELECT",
               "INTER_FUND", "INTER_SKILL", "INTER_BATTLE", "INTER_WEAPON", "INTER_ITEM", "INTER_ITEM_CHANGE"]
# The ford's own progress flags stand before the help topics and the game's own flags.
FLAG_IDS = ["FORD_TOLL", "FORD_CROSSED", "FORD_BELLS"] + HELP_TOPICS + ["HANDOVER", "ENEMY_TRAIN", "VICTORY",
                                                                          "MET_MESSENGER"]

# Growth types: every table of the status file, one character (or lead) of each.
GROWTH_TYPES = ["FIGHT_STANDART", "FIGHT_VERSATILITY", "FIGHT_DEFENCE", "FIGHT_MAGIC", "FIGHT_SLOW",
                "MAGIC_STANDART", "MAGIC_VERSATILITY", "MAGIC_FIGHT", "MAGIC_DEFENCE", "MAGIC_SLOW",
                "BACKUP_DEFENCE", "BACKUP_AVOID", "BACKUP_SP", "VERSATILITY_STANDART", "VERSATILITY_SLOW"]


def fund(strength, magic, hit, defence, avoid, skill, sp):
    return ('<fund strength="%d" magic="%d" hit="%d" defence="%d" avoid="%d" skill="%d" sp="%d"/>'
            % (strength, magic, hit, defence, avoid, skill, sp))


def status_file():
    # Each type grows by its own steps, so that a table read for the wrong type shows in a figure.
    lines = [DATA_XML, "<status>"]
    for n, kind in enumerate(GROWTH_TYPES):
        lines.append('<growth type="%s">' % kind)
        for lv in range(2, 21):
            lines.append('<growthinfo lv="%d">%s</growthinfo>' % (lv, fund(1 + n % 3, 1, 2, 1 + n % 2, 2, 1, 1 + n % 4)))
        lines.append("</growth>")
    # A second element of a type already given: its rows merge into the same table.
    lines += ['<growth type="BACKUP_SP">', '<growthinfo lv="21">%s</growthinfo>' % fund(9, 9, 9, 9, 9, 9, 9),
              "</growth>", "</status>"]
    text("data1/db/status.xml", lines)


def character(key, name, face, symbols, demo, nature, growth, weapons, battle, extra="", parent="", train="",
              fund_values=None, growth_block=None, items=None, cost=None, penalty=None, fp=None, bgm=None):
    attrs = ' id="%s"' % key
    if parent:
        attrs += ' parent="%s"' % parent
    if train:
        attrs += ' train="%s"' % train
    body = '<init name="%s">' % name
    if face:
        body += '<face id="%s"/>' % face
    body += '<map src="%s"/><demo src="%s" symbol="%s"/>' % (symbols, demo[0], demo[1])
    if bgm:
        body += '<bgm id="%s"/>' % bgm
    if nature:
        body += '<nature type="%s"/>' % nature
    if growth:
        body += '<growth type="%s"/>' % growth
    if penalty is not None:
        body += '<penalty value="%d"/>' % penalty
    if fp is not None:
        body += '<fp value="%d"/>' % fp
    if fund_values:
        body += fund(*fund_values)
    if battle:
        body += '<battle hp="%d" en="%d" tough="%d" quick="%d" move="%d" jump="%d"/>' % battle
    body += extra
    body += "".join('<weapon id="%s"/>' % w for w in weapons)
    if cost:
        body += '<weaponcost type="%s"/>' % cost
    if items is not None:
        body += '<item num="%d"/>' % items
    body += "</init>"
    if growth_block is not None:
        body += "<growth>%s</growth>" % growth_block
    return "<character%s>%s</character>" % (attrs, body)


RAIDER = ("map/raider.xml", ("demo/raider.dat", "RAIDER"))
AUTOMATON = ("map/automaton.xml", ("demo/automaton.dat", "AUTOMATON"))
LEAD = ("map/lead.xml", ("demo/fen_scout.dat", "LEAD"))
FOE_FUND = (100, 60, 110, 80, 70, 70, 30)


def foe(key, name, face, looks, nature, growth, weapons, hp, move, **more):
    return character(key, name, face, looks[0], looks[1], nature, growth, weapons,
                     (hp, 120, 700, 100, move, 1), fund_values=FOE_FUND, **more)


def chara_files():
    leads = [
        # The hero: every optional element of the character file given, two learned spirits and
        # two learned skills.
        character("PLAYER_DOVAN", "ドヴァン", "FACE_DOVAN", "map/dovan.xml", ("demo/lead.dat", "LEAD"), "STRONG",
                  "BACKUP_SP", ["W_WATCH_SPEAR"], (3200, 180, 900, 120, 5, 2), penalty=0, fp=0, bgm="MOOR_ROAD",
                  fund_values=(120, 80, 140, 90, 110, 100, 60), cost="A", items=2,
                  extra='<skill fundpower="1" counter="1" attack="1" defence="1" spup="1"/>'
                        '<talent id="COUNTER" attr="1"/><talent id="GUARD" attr="2"/>',
                  growth_block='<spirit lv="1" id="CONCENT" attr="10"/><spirit lv="1" id="TRUST" attr="25"/>'
                               '<skill lv="1" id="SPUP" attr="1"/><skill lv="3" id="FIGHTUP" attr="1"/>'),
        # The heroine: the same body of values, another growth type and weapon-cost rank.
        character("PLAYER_MIRETH", "ミレス", "FACE_MIRETH", "map/mireth.xml", ("demo/mireth.dat", "LEAD"), "WEAK",
                  "MAGIC_FIGHT", ["W_MIRETH_SPEAR", "W_FORD_STAFF"], (3200, 180, 900, 120, 5, 2),
                  fund_values=(120, 80, 140, 90, 110, 100, 60), cost="B", items=1,
                  extra='<talent id="COUNTER" attr="1"/>',
                  growth_block='<spirit lv="1" id="CONCENT" attr="10"/><spirit lv="1" id="TRUST" attr="25"/>'),
    ]
    foes = [
        foe("FORD_WARDEN", "浅瀬の番人", "FACE_CHIEF", RAIDER, "VERYSTRONG", "MAGIC_STANDART",
            ["W_FORD_PIKE"], 2600, 4, penalty=300, fp=50, cost="C", items=1),
        # A character whose values come from its parent: no fund or battle element of its own.
        character("FORD_PIKE", "番人の槍兵", "FACE_RAIDER", RAIDER[0], RAIDER[1], "NORMAL", "FIGHT_VERSATILITY",
                  ["W_FORD_PIKE"], None, parent="FORD_WARDEN", cost="D"),
        foe("FORD_FERRY", "渡し守", "FACE_HESK", LEAD, "WEAK", "FIGHT_DEFENCE", ["W_FORD_HOOK"], 2000, 3, cost="E"),
        foe("FORD_BELL", "鐘つき", "FACE_RAIDER", RAIDER, "NORMAL", "FIGHT_MAGIC", ["W_FORD_STAFF"], 1800, 4, cost="F"),
        foe("FORD_MOSS", "苔むした機械", "FACE_AUTOMATON", AUTOMATON, "STRONG", "FIGHT_SLOW", ["W_FORD_NET"], 2200, 3),
        foe("FORD_REED", "葦の射手", "FACE_RAIDER", RAIDER, "WEAK", "MAGIC_VERSATILITY", ["W_FORD_BOW"], 1500, 4),
        foe("FORD_SHADE", "川霧の影", "FACE_AUTOMATON", AUTOMATON, "VERYSTRONG", "MAGIC_DEFENCE",
            ["W_FORD_FLARE", "W_FORD_PIKE"], 2000, 3),
        foe("FORD_FLINT", "火打ちの男", "FACE_RAIDER", RAIDER, "NORMAL", "MAGIC_SLOW", ["W_FORD_PIKE"], 1700, 4),
        foe("FORD_OTTER", "川獺の狩人", "FACE_RAIDER", RAIDER, "STRONG", "BACKUP_DEFENCE", ["W_FORD_BOW"], 1600, 5),
        foe("FORD_WREN", "鷦鷯の斥候", "FACE_RAIDER", RAIDER, "WEAK", "BACKUP_AVOID", ["W_FORD_PIKE"], 1400, 5),
        foe("FORD_HOLLOW", "洞の番兵", "FACE_AUTOMATON", AUTOMATON, "STRONG", "VERSATILITY_STANDART",
            ["W_FORD_FLARE"], 2400, 2),
        foe("FORD_CAIRN", "石塚の守り", "FACE_AUTOMATON", AUTOMATON, "NORMAL", "VERSATILITY_SLOW", ["W_FORD_PIKE"],
            2800, 2),
        # The guest: a player-side unit the map's script drives, on the sample's lead token.
        foe("FORD_GUEST", "旅の薬師", "FACE_HESK", ("map/hesk.xml", ("demo/hesk.dat", "LEAD")), "NORMAL",
            "FIGHT_STANDART", ["W_FORD_HOOK"], 2500, 4),
        # A second name for the warden's record: the train= link of the character file.
        character("FORD_SPARE", "控えの番人", None, RAIDER[0], RAIDER[1], None, None, ["W_RAIDER_AXE"],
                  (1000, 50, 500, 80, 3, 1), train="FORD_WARDEN"),
        foe("FORD_HERALD", "触れ役", "FACE_FEN_SCOUT", LEAD, "STRONG", "FIGHT_STANDART", ["W_FORD_PIKE"], 2100, 4),
    ]
    grimald = [foe("ENEMY_GRIMALD_SHIKA_%d" % n, "石鹿 %d" % n, "FACE_AUTOMATON", AUTOMATON, "STRONG",
                   "FIGHT_STANDART", ["W_RAIDER_AXE"], 1500 + 100 * n, 3) for n in (2, 3, 4)]
    # The file begins with the foes, includes the heroine's file in the middle, and ends with the
    # hero (the parent of FORD_PIKE is read before it) and the drill yard's and the proving ground's files.
    text("data1/db/chara.xml", [DATA_XML, "<chara>"] + foes[:8] +
         ['<include src="data1/db/chara_leads.xml"/>'] + foes[8:] + grimald + [leads[0]] +
         ['<include src="data1/db/chara_yard.xml"/>', '<include src="data1/db/chara_rules.xml"/>', "</chara>"])
    text("data1/db/chara_leads.xml", [DATA_XML, "<chara>", leads[1], "</chara>"])


def weapon(key, name, demo, kind, attr, power, all_range, core, height, hit, ct, train, need=None, aid=None,
           extra=""):
    w = ('<weaponinfo id="%s" name="%s"><demo src="%s"/><kind type="%s"/>'
         '<attr p="%s" m="%s" t="%s" f="%s"/><attack><power value="%d"/><all min="%d" max="%d"/>'
         '<core min="%d" max="%d"/><height value="%d"/></attack><corect hit="%d" ct="%d"/>'
         % ((key, name, demo, kind) + attr + (power,) + all_range + core + (height, hit, ct)))
    if need:
        w += '<need mental="%d" ballet="%d" en="%d"/>' % need
    w += extra
    w += '<train type="%s"/>' % train
    if aid:
        w += "<aid>%s</aid>" % aid
    return w + "</weaponinfo>"


def weapon_file():
    yes, no = "true", "false"
    weapons = [
        weapon("W_FORD_STAFF", "川辺の杖", "demo/spear.xml", "MAGIC", (yes, yes, no, no), 1000, (1, 2), (1, 2), 2,
               5, 0, "A"),
        weapon("W_FORD_PIKE", "番所の槍", "demo/w_raider_axe.xml", "FIGHT", (yes, no, no, no), 900, (1, 1), (1, 1),
               1, 0, 0, "C"),
        weapon("W_FORD_BOW", "葦の弓", "demo/w_raider_axe.xml", "FIGHT", (no, no, no, no), 800, (2, 3), (2, 3), 3,
               10, 5, "B"),
        weapon("W_FORD_NET", "投げ網", "demo/w_automaton_arm.xml", "FIGHT", (yes, no, no, no), 700, (1, 2), (1, 1),
               2, 0, 0, "D"),
        # A map weapon of the center shape, and one of the line shape.
        weapon("W_FORD_FLARE", "川霧の炎", "demo/w_steam_burst.xml", "MAGIC", (yes, no, no, yes), 900, (1, 1), (1, 1),
               1, 5, 0, "E", need=(0, 0, 20),
               aid='<field type="CENTER" friend="false" size="1" src="demo/w_steam_burst_field.xml"/>'),
        weapon("W_FORD_HOOK", "渡し鉤", "demo/w_mill_hammer.xml", "FIGHT", (yes, no, no, yes), 800, (1, 1), (1, 1),
               1, 0, 0, "F", need=(0, 0, 10),
               aid='<field type="LINE" friend="false" size="2" src="demo/w_mill_mortar_field.xml"/>'),
    ]
    lead_spears = [
        weapon("W_WATCH_SPEAR", "見張りの槍", "demo/spear.xml", "FIGHT", (yes, no, no, no), 1200, (1, 2), (1, 1), 2,
               10, 0, "C"),
        weapon("W_MIRETH_SPEAR", "見張りの槍", "demo/mireth_spear.xml", "FIGHT", (yes, no, no, no), 1200, (1, 2),
               (1, 1), 2, 10, 0, "C"),
        weapon("W_RAIDER_AXE", "手斧", "demo/w_raider_axe.xml", "FIGHT", (yes, no, no, no), 900, (1, 1), (1, 1), 1,
               0, 0, "C"),
    ]
    text("data1/db/weapon.xml", [DATA_XML, "<weapon>", '<include src="data1/db/weapon_leads.xml"/>'] + weapons +
         ['<include src="data1/db/weapon_yard.xml"/>', '<include src="data1/db/weapon_rules.xml"/>', "</weapon>"])
    text("data1/db/weapon_leads.xml", [DATA_XML, "<weapon>"] + lead_spears + ["</weapon>"])


def lists():
    text("data1/db/chara_id.txt", CHARA_IDS)
    text("data1/db/weapon_id.txt", WEAPON_IDS)
    text("data1/db/flag_id.txt", FLAG_IDS)


def scenario_file():
    # Chapter 01_C: the gate's adventure, then the ford. The clears the save list asks for follow
    # in an included file.
    text("data1/db/scenario.xml", [
        DATA_XML, "<game>",
        '<scenario id="01_C"><title no="1">浅瀬の番所</title><expert normal="0" hard="500"/>'
        '<adv src="adv/f01_gate.txt"/><slg src="%s"/><slg src="map/f01_ford.xml"/><slg src="map/f02_trap.xml"/>'
        '<slg src="map/f03_boss.xml"/><slg src="map/f04_snipe.xml"/>'
        '<event><chara id="PLAYER_DOVAN"/><chara id="FORD_WARDEN"/></event></scenario>' % form_game_yard.MAP,
        '<include src="data1/db/scenario_clears.xml"/>',
        "</game>"])
    text("data1/db/scenario_clears.xml", [
        DATA_XML, "<game>",
        '<scenario id="CLEAR_NORMAL"><title no="2">渡りきって</title><adv src="adv/f01_gate.txt"/></scenario>',
        '<scenario id="CLEAR_GOOD"><title no="2">渡りきって</title><adv src="adv/f01_gate.txt"/></scenario>',
        '<scenario id="CLEAR_TRUE"><title no="2">渡りきって</title><adv src="adv/f01_gate.txt"/></scenario>',
        '<scenario id="HANDOVER"><title no="0">引き継ぎ</title><adv src="adv/f01_gate.txt"/></scenario>',
        "</game>"])


# --- the gate's adventure ------------------------------------------------------------------------

def gate_adventure():
    text("adv/f01_gate.txt", [
        XML, "<adv>",
        '<backdef src="data1/adv/back.xml"/>',
        '<include src="adv/f01_gate_words.txt"/>',
        "<main>",
        '  <fade ctrl="FADE_IN" frame="1" color="BLACK"/>',
        '  <back id="MOOR_ROAD"/>',
        '  <fade ctrl="FADE_OUT" frame="10"/>',
        '  <wait kind="FADE"/>',
        '  <call name="GATE"/>',
        '  <valid ctrl="ADD"><chara id="FORD_GUEST"/></valid>',
        '  <item_ctrl ctrl="ADD"><item id="MEDI" value="1"/><item id="BP" value="300"/></item_ctrl>',
        "</main>", "</adv>"])
    text("adv/f01_gate_words.txt", [
        DATA_XML, "<adv>",
        '<fun name="GATE">',
        '  <msg side="LEFT" chara="FACE_DOVAN" face="NORMAL">浅瀬の番所だ。\\n渡し賃を払えと言っている。</msg>',
        '  <state side="LEFT" ctrl="VISIBLE" flag="true"/>',
        '  <wait kind="INPUT"/>',
        '  <cond hero="DOVAN"><msg side="RIGHT" chara="FACE_MIRETH" face="NORMAL">払う気はないわね。</msg>'
        '<state side="RIGHT" ctrl="VISIBLE" flag="true"/><wait kind="INPUT"/></cond>',
        '  <cond hero="MIRETH"><msg side="RIGHT" chara="FACE_MIRETH" face="NORMAL">払わずに渡るわ。</msg>'
        '<state side="RIGHT" ctrl="VISIBLE" flag="true"/><wait kind="INPUT"/></cond>',
        "</fun>", "</adv>"])


# --- the ford's map ------------------------------------------------------------------------------

def ford_effects():
    """The ford's effect symbols (the battle list's effect element): a clip the script waits for,
    graphics it lays on cells and the background it swaps in, of every graphic kind."""
    kinds = ["NORMAL", "SIZE", "ROTATE", "ROTATE2", "ROTATE3", "MORPH", "AFFINE"]
    lines = [XML, "<symbol>", '<spritedef src="data1/map/effect_sprite.xml"/>', '<spritedef src="data1/map/sprite.xml"/>',
             '<graphic name="FORD_BACK_G"><sprite name="MOOR_TILE"/></graphic>']
    for kind in kinds:
        lines.append('<graphic name="FORD_%s_G" type="%s"><sprite name="FX_W_HIT_FFEC96"/></graphic>' % (kind, kind))
    lines += [
        # A graphic without type= is a plain one.
        '<graphic name="FORD_MARK_G"><sprite name="FX_W_GUARD_C8DCFF"/></graphic>',
        '<button name="FORD_BUTTON_NONE" type="NONE"><range left="0" top="0" right="20" bottom="20"/></button>',
        '<button name="FORD_BUTTON"><range left="0" top="0" right="20" bottom="20"/>'
        '<symbol name="FORD_MARK_G"/><symbol name="FORD_NORMAL_G"/><symbol name="FORD_MARK_G"/></button>',
        '<num name="FORD_NUMBER" type="SYMBOL">' + '<sprite name="FX_W_HIT_FFEC96"/>' * 12 + "</num>",
        '<movieclip name="FORD_RIPPLE" type="BORN"><layer name="RING"><tween><symbol name="FORD_MARK_G"/>'
        '<change value="6"/><draw x="0" y="-16" alpha="100" width="50" height="50" angle="0"/>'
        '<draw x="0" y="-16" alpha="0" width="150" height="150" angle="90"/><edging value="50"/></tween>'
        "<keyframe><end/></keyframe></layer></movieclip>",
        '<movieclip name="FORD_STILL"><layer><keyframe name="HOLD"><symbol name="FORD_MARK_G"/><change value="-1"/>'
        '<draw x="4" y="-8" alpha="100" width="100" height="100" angle="0"/></keyframe></layer></movieclip>',
        # The snipe and the trap of the variant maps.
        '<movieclip name="TRAP" type="DEMO"><layer><keyframe><symbol name="FORD_MARK_G"/><change value="4"/>'
        "</keyframe><keyframe><end/></keyframe></layer></movieclip>",
        '<movieclip name="BOWMARK_SNIPE" type="DEMO"><layer><keyframe><symbol name="FORD_NORMAL_G"/>'
        '<change value="4"/></keyframe><keyframe><end/></keyframe></layer></movieclip>',
        "</symbol>"]
    text("map/f_ford_effects.xml", lines)


# The ford's units by script name, in the order of its <id> block: the unit id is the place.
FORD_UNITS = ["WARDEN", "WALLC", "DOVAN", "MIRETH", "GUEST", "WALL", "NOACT", "WAITER", "PARAM", "ONLYATK",
              "FIELD", "EVAL", "FEVAL", "SORV", "ATKMOVE", "FERRY", "GONE", "FALLEN", "LEAVER", "STAYER",
              "SPARE_A", "SPARE_B", "HERALD", "CHG_N", "CHG_A", "CHG_M", "PACKER", "STRIKER", "IDLE"]


# Conditions the ford's opening tests, each with the map variable that a SET at its end writes
# when it holds (a condition's members are tested in order, and the SET only when all before it
# held).
FORD_CONDITIONS = [
    ("R_ONE_DOWN", '<death type="ONE" phase="ENEMY"/>'),
    ("R_NEUTRAL_ALIVE", '<death type="ONE_ALIVE" phase="NEUTRAL"/>'),
    ("R_ALL_ALIVE", '<death type="ALL_ALIVE" phase="ENEMY"/>'),
    ("R_PLAYERS_ALIVE", '<death type="ALL_ALIVE" phase="PLAYER"/>'),
    ("R_NEUTRAL_GONE", '<death type="ALL" phase="NEUTRAL"/>'),
    ("R_BUT_ONE", '<death_live phase="ENEMY"><chara id="WARDEN"/><chara id="WALLC"/><chara id="WALL"/>'
                  '<chara id="NOACT"/><chara id="WAITER"/><chara id="PARAM"/><chara id="ONLYATK"/>'
                  '<chara id="FIELD"/><chara id="EVAL"/><chara id="FEVAL"/><chara id="SORV"/>'
                  '<chara id="ATKMOVE"/></death_live>'),
    ("R_EVERY_FOE", '<death_live phase="ENEMY"><chara id="WARDEN"/><chara id="WALLC"/><chara id="WALL"/>'
                    '<chara id="NOACT"/><chara id="WAITER"/><chara id="PARAM"/><chara id="ONLYATK"/>'
                    '<chara id="FIELD"/><chara id="EVAL"/><chara id="FEVAL"/><chara id="SORV"/>'
                    '<chara id="ATKMOVE"/><chara id="HERALD"/></death_live>'),
    # A unit in action state 6 on its cell is alive; units an exit took off the map are not.
    ("R_WITH_SPARE", '<death_live phase="ENEMY"><chara id="WARDEN"/><chara id="WALLC"/><chara id="WALL"/>'
                     '<chara id="NOACT"/><chara id="WAITER"/><chara id="PARAM"/><chara id="ONLYATK"/>'
                     '<chara id="FIELD"/><chara id="EVAL"/><chara id="FEVAL"/><chara id="SORV"/>'
                     '<chara id="ATKMOVE"/><chara id="HERALD"/><chara id="SPARE_A"/><chara id="PACKER"/>'
                     '</death_live>'),
    ("R_HP_AT_MOST", '<chara id="WALL" type="HP" value="83"/>'),
    ("R_HP_BELOW", '<chara id="WALL" type="HP" value="82"/>'),
    ("R_DAMAGE_EXACT", '<chara id="WALL" type="DAMAGE" value="500"/>'),
    ("R_DAMAGE_MORE", '<chara id="WALL" type="DAMAGE" value="501"/>'),
    ("R_INDEX", '<chara id="WARDEN" type="INDEX" value="50"/>'),
    ("R_CHARA", '<chara id="WALLC" type="CHARA" id="FORD_PIKE"/>'),
    ("R_ID", '<chara id="WALLC" type="ID" id="WALLC"/>'),
    ("R_ID_OTHER", '<chara id="WALLC" type="ID" id="WALL"/>'),
    ("R_GONE_EXISTS", '<chara id="GONE" type="EXIST" value="0"/>'),
    ("R_WON", '<victory type="VICTORY"/>'),
    ("R_LOST", '<victory type="LOSE"/>'),
    ("R_EXPERT", '<victory type="EXPERT"/>'),
    ("R_TOLL_SET", '<flag type="SET_GLOBAL" name="FORD_TOLL" value="7"/><flag type="CALC_GLOBAL" name="FORD_TOLL" '
                   'value="3"/><flag type="COND_GLOBAL" name="FORD_TOLL" value="10"/>'),
    ("R_BELLS_NEW", '<flag type="CALC_GLOBAL" name="FORD_BELLS" value="4"/>'
                    '<flag type="COND_GLOBAL" name="FORD_BELLS" value="4"/>'),
    ("R_NOT_PAIR", '<not><flag name="STEP" value="4"/><flag name="STEP" value="5"/></not>'),
    ("R_OR_AND", '<or><flag name="STEP" value="9"/><and><flag name="OPENED" value="1"/>'
                 '<flag name="STEP" value="4"/></and></or>'),
    ("R_SKIPPED", '<flag name="STEP" value="5"/><flag type="SET" name="STEP" value="50"/>'),
]


# Further map variables the ford's scripts count in (their start values 0).
FORD_RESULTS = ["S_LEAD", "S_HARD", "S_NORMAL", "S_AFTER", "S_HELL", "P_ENEMY1", "P_NEUTRAL", "P_FROM2",
                "P_UPTO1", "P_ANY", "CLOSED", "B_WARDEN_IN", "B_DOVAN_IN", "B_DOVAN_HURT", "B_WARDEN_HURT", "RESUMED"]
# The script functions declared ahead of their bodies (one of them twice).
FORD_DECLARED = ["OPENING", "PLACE_FOES", "SET_UNITS", "TEST_CONDITIONS", "MARK", "SOUNDS", "EFFECTS", "EFFECTS_TOO",
                 "SECTIONS", "CHANGES", "CLOSING", "OPENING"]


def stop(n):
    """A stop of the script: a line in the left window and a wait for the click that reads it on."""
    # The speaker's face is on no unit of the map: the view stays where the script left it.
    return ('  <state visible="true"/><msg side="LEFT" chara="FACE_MILL_AUTOMATON" face="NORMAL">その%d</msg>'
            '<wait kind="INPUT"/><state visible="false"/>' % n)


# The items of the pack: every one with an effect object but the five consumables.
PACK_ITEMS = ["OTSU", "WOTSU", "NEKO", "HOUI", "BOOT", "KYUDO", "MAID", "MEGANE", "ROD", "GEM", "EARRING", "RIBBON",
              "KORVEL", "KESTREL", "PIKEWARD", "BOWMARK", "STEEDRA", "RUNEHAND", "RAGEBORN", "TRUE_NIGHTBLADE",
              "OSKRA", "VENDRIC", "PELTAN"]


def ford_battle_list():
    u = {name: i for i, name in enumerate(FORD_UNITS)}
    skills = ["SPECTER", "MAGICIAN", "VAMPIRE", "FUNDPOWER", "COUNTER", "BACKUPATTACK", "BACKUPDEFENCE",
              "LINKAGEATTACK", "ATTACKER", "REVENGE", "GUARD", "BREAKLINE", "HITAWAY", "MAGICSAVE", "BATTLESPIRIT",
              "FIGHTUP", "RITHM", "AGAINST", "SPUP", "SPRECOVER", "CONCENT", "LUCKY", "MAGICBARRIER_A",
              "MAGICBARRIER_B", "MAGICBARRIER_C", "MAGICRELEASE", "SELDANE", "ARROWBLESS", "BATTLEFOLLOW", "VELMORT",
              "SUPERPOWER", "DEMON", "TWELVECROSS", "DEATH", "ORIGIN", "GORVANE", "SYNC", "DIVISION", "DEATH_TRUE",
              "SCAPEGOAT", "FUTUREEYE", "FLY", "FUTSUNO", "FLOAT", "HP_RECOVER_S", "HP_RECOVER_M", "HP_RECOVER_L",
              "EN_RECOVER_S", "EN_RECOVER_M", "EN_RECOVER_L", "MOVE_UP", "BALLETSAVE", "IKIYOYO", "ALTER_EGO",
              "COND_IGNORE", "LOLI", "DEKA", "DEATH_EX", "FUTOU", "FIELD_IGNORE", "KEHAI_SHADAN", "CHALICE_CONECT",
              "MEKA_BARRIAR", "FUTUREEYE_SECOND", "TWICE_ACTION", "HIYOKURENRI", "TRUE_DIVISION", "COLA_BARRIAR",
              "OPEN_GET", "MUDAI_SHIELD", "LAND_IGNORE", "TWICE_ATTACK", "TWICE_ATTACK_ENEMY", "MEKA_BARRIAR_WEAK"]
    lines = [XML, "<slg>",
             "<!-- The ford: every form of the battle list, read by the game from this file -->",
             '<map src="map/01_moor_road.map"/>',
             '<victory src="map/f_ford_result.xml"/>',
             '<effect src="map/f_ford_effects.xml"/>',
             # Train 0: every element of the training block.
             '<train name="WARDEN">',
             '  <lv value="5"/>', '  <exp value="320"/>', '  <penalty value="777"/>', '  <fp value="33"/>',
             '  <kill value="51"/>', "  " + fund(10, 0, 20, 0, 5, 0, 4),
             '  <battle hp="2" en="1" tough="0" quick="3"/>', '  <weapon value="2"/>',
             '  <skill id="SPUP" attr="1"/>', '  <skill id="SPUP" attr="1"/>', '  <talent id="COUNTER"/>',
             '  <item id="MEGANE" attr="0"/>',
             "</train>",
             # Expert sections: only the one whose test passes is read (a new game has no VICTORY
             # flag, which reads as not 0: the HARD section), and its block takes train 1.
             '<cond expert="NORMAL"><train name="NORMAL_ONLY"><lv value="9"/><exp value="100"/></train></cond>',
             '<cond expert="HARD">',
             '  <train name="HARD_ONLY"><lv value="7"/><exp value="150"/><talent id="GUARD"/></train>',
             "</cond>",
             '<cond expert="HEAVY"><train name="NEVER"><lv value="20"/><exp value="1"/></train></cond>',
             # Train 2: only the required elements.
             '<train name="PLAIN"><lv value="3"/><exp value="200"/></train>',
             '<train name="RISE"><lv value="2"/><exp value="100"/></train>',
             # Train 4: the guest's, with the items that act at each phase start of its side.
             '<train name="TOP"><lv value="4"/><exp value="100"/><item id="EARRING" attr="0"/><item id="RIBBON" attr="1"/>'
             '<item id="KESTREL" attr="2"/><item id="RUNEHAND" attr="3"/><item id="OSKRA" attr="4"/></train>',
             # Train 5: a pack of every item a unit can carry to an effect (slot keys 0 up).
             '<train name="PACK"><lv value="2"/><exp value="100"/>' +
             "".join('<item id="%s" attr="%d"/>' % (key, n) for n, key in enumerate(PACK_ITEMS)) + "</train>",
             "<flag>",
             '  <id name="OPENED" init="0"/>',
             '  <id name="COUNT"/>',
             '  <id name="STEP" init="4"/>',
             '  <id name="SEEN_ORDER" init="0"/>',
             '  <id name="BATTLE_MARK" init="0"/>',
             '  <id name="COUNT"/>',
             ] + ['  <id name="%s" init="0"/>' % r for r, _ in FORD_CONDITIONS] + [
             ] + ['  <id name="%s" init="0"/>' % r for r in FORD_RESULTS] + [
             "</flag>",
             "<id>"] + ['  <map slg="%s"/>' % name for name in FORD_UNITS] + [
             "</id>",
             "<def>",
             ] + ['  <fun name="%s"/>' % name for name in FORD_DECLARED] + [
             "</def>",
             # Victory: entry 1 from the start (init), the second check of the list; entry 2 holds
             # always, for the script to switch to.
             '<vic init="1">',
             '  <check><flag name="STEP" value="99"/></check>',
             '  <check><death type="ALL" phase="ENEMY"/></check>',
             "  <check></check>",
             "</vic>",
             '<lose init="0" hard="1">',
             '  <check><death type="ALL" phase="PLAYER"/></check>',
             '  <check><or><not><chara id="DOVAN" type="EXIST" value="0"/></not>'
             '<not><chara id="MIRETH" type="EXIST" value="0"/></not></or></check>',
             "</lose>",
             '<expert init="0">',
             '  <check><phase cond="LT" turn="3"/><death type="ALL_ALIVE" phase="PLAYER"/></check>',
             "</expert>",
             # A scripted exchange of every element: four records, the defender's supporter given.
             '<battle name="SHOWN">',
             '  <attack><chara id="DOVAN"/>',
             '    <atk><weapon id="W_WATCH_SPEAR" en="5" ct="true" death="false"/><damage type="ABS" value="300"/>'
             + "".join('<ability id="%s" en="1"/>' % s for s in skills[:37]) +
             '<msg id="ATK_MSG"/><msg_backup id="ATK_BACKUP"/></atk>',
             '    <def><action id="HIT"/><ability id="GUARD"/><msg id="HIT_MSG"/></def>',
             "  </attack>",
             '  <counter><chara id="WARDEN"/>',
             '    <atk><weapon id="W_FORD_PIKE" ct="false" death="true"/><damage type="RATIO" value="10"/>'
             + "".join('<ability id="%s"/>' % s for s in skills[37:]) + "</atk>",
             '    <def><action id="DEF"/></def>',
             "  </counter>",
             '  <attack_back><chara id="MIRETH"/><atk><weapon id="W_MIRETH_SPEAR"/><damage value="120"/></atk>'
             '<def><action id="AVOID"/></def></attack_back>',
             '  <counter_back><chara id="WALLC"/><atk><weapon id="W_FORD_PIKE" en="3"/></atk></counter_back>',
             "</battle>",
             # A second set, shown without the animation: the remaining skill keys.
             '<battle name="QUIET">',
             '  <attack><chara id="WARDEN"/><atk><weapon id="W_FORD_PIKE"/></atk></attack>',
             '  <counter><chara id="DOVAN"/></counter>',
             '  <attack_back><chara id="NOBODY"/></attack_back>',
             "  <counter_back><chara id=\"NOBODY\"/></counter_back>",
             "</battle>",
             '<fun name="SLG_START_EVENT">',
             '  <cond_call name="OPENING"><flag name="OPENED" value="0"/><flag type="SET" name="OPENED" value="1"/>'
             "</cond_call>",
             "</fun>",
             '<fun name="OPENING">',
             '  <fade ctrl="FADE_IN" frame="1" color="WHITE"/>',
             '  <bgm ctrl="PLAY" id="MOOR_ROAD"/>',
             '  <addchara slg="DOVAN" train="-1" chara="PLAYER_DOVAN" phase="PLAYER" action="PLAYER"/>',
             '  <addmap slg="DOVAN" index="49" way="RIGHT" effect="NO"/>',
             '  <setweapon slg="DOVAN"/>',
             '  <addchara no="%d" train="-1" chara="PLAYER_MIRETH" phase="PLAYER" action="PLAYER"/>' % u["MIRETH"],
             '  <addmap slg="MIRETH" target="DOVAN" on="BOTTOM" way="TOP" effect="NORMAL"/>',
             '  <setweapon no="%d"/>' % u["MIRETH"],
             '  <call name="PLACE_FOES"/>',
             '  <fade ctrl="FADE_OUT" frame="12" color="RED"/>',
             '  <wait kind="FADE"/>',
             '  <state visible="true"/>',
             # Stop 1: the units placed.
             '  <msg side="LEFT" slg="DOVAN" face="NORMAL">浅瀬を渡る。\\n番人どもを退けろ。</msg>',
             '  <wait kind="INPUT"/>',
             '  <call name="SET_UNITS"/>',
             '  <call name="TEST_CONDITIONS"/>',
             # Stop 2: the units changed and the conditions tested.
             '  <msg side="RIGHT" chara="FACE_MIRETH" face="NORMAL" mask="true">  霧が出てきたわ。  </msg>',
             '  <wait kind="INPUT"/>',
             '  <call name="SOUNDS"/>',
             stop(3),
             '  <call name="EFFECTS"/>',
             stop(4),
             '  <call name="EFFECTS_TOO"/>',
             stop(5),
             '  <battle name="SHOWN" demo="false" side="LEFT"/>',
             stop(6),
             '  <battle name="QUIET" demo="false" side="RIGHT"/>',
             stop(7),
             '  <battle name="SHOWN" demo="true" side="RIGHT"/>',
             stop(8),
             '  <call name="SECTIONS"/>',
             stop(9),
             '  <call name="CHANGES"/>',
             stop(10),
             '  <phase intro="false"/>',
             '  <cursol enable="false"/>',
             stop(11),
             '  <cursol enable="true"/>',
             '  <phase intro="true"/>',
             '  <state visible="false"/>',
             '  <sally max="3" index="49"><chara slg="DOVAN"/><chara slg="MIRETH"/><out slg="GUEST"/>'
             '<map>49,61,48,72</map></sally>',
             "</fun>",
             '<fun name="PLACE_FOES">',
             '  <addchara slg="WARDEN" train="0" chara="FORD_WARDEN" phase="ENEMY" action="BATTERY"/>',
             '  <addmap slg="WARDEN" index="50" way="LEFT" effect="BOSS"/>',
             '  <setweapon slg="WARDEN"/>',
             '  <addchara slg="WALLC" train="1" chara="FORD_PIKE" phase="ENEMY" action="WALL_COUNTER"/>',
             '  <addmap slg="WALLC" index="62" way="LEFT" effect="DUSKMARA"/>',
             '  <setweapon slg="WALLC"/>',
             '  <addchara slg="WALL" train="2" chara="FORD_CAIRN" phase="ENEMY" action="WALL"/>',
             '  <addmap slg="WALL" index="37" way="BOTTOM" effect="NO"/>',
             '  <setweapon slg="WALL"/>',
             '  <addchara slg="NOACT" train="-1" chara="FORD_HOLLOW" phase="ENEMY" action="NO"/>',
             '  <addmap slg="NOACT" index="60" way="RIGHT" effect="NO"/>',
             '  <setweapon slg="NOACT"/>',
             '  <addchara slg="WAITER" train="-1" chara="FORD_BELL" phase="ENEMY" action="WAIT" wait="1"/>',
             '  <addmap slg="WAITER" index="58" way="LEFT" effect="NO"/>',
             '  <setweapon slg="WAITER"/>',
             '  <addchara slg="PARAM" train="-1" chara="FORD_MOSS" phase="ENEMY" action="NORMAL_PARAM" wait="0" '
             'move="MOVE_ONLY" slg="DOVAN"/>',
             '  <addmap slg="PARAM" index="70" way="LEFT" effect="NO"/>',
             '  <setweapon slg="PARAM"/>',
             '  <addchara slg="ONLYATK" train="-1" chara="FORD_REED" phase="ENEMY" action="NORMAL_PARAM" wait="0" '
             'move="MOVE_ONLY_ATK" slg="MIRETH"/>',
             '  <addmap slg="ONLYATK" index="82" way="LEFT" effect="NO"/>',
             '  <setweapon slg="ONLYATK"/>',
             '  <addchara slg="FIELD" train="-1" chara="FORD_SHADE" phase="ENEMY" action="FIELD_PARAM" wait="0" '
             'move="MOVE" slg="MIRETH" param="1"/>',
             '  <addmap slg="FIELD" index="26" way="RIGHT" effect="NO"/>',
             '  <setweapon slg="FIELD"/>',
             '  <addchara slg="EVAL" train="-1" chara="FORD_FLINT" phase="ENEMY" action="NORMAL_EVAL" wait="0" '
             'move="MOVE_BATTERY" slg="DOVAN" e_move="SHORT" e_atk="LONG" e_hp="LOW"/>',
             '  <addmap slg="EVAL" index="46" way="LEFT" effect="NO"/>',
             '  <setweapon slg="EVAL"/>',
             '  <addchara slg="FEVAL" train="-1" chara="FORD_SHADE" phase="ENEMY" action="FIELD_EVAL" wait="0" '
             'move="MOVE_NO" slg="CHANGE" e_move="LONG" e_atk="SHORT" e_hp="HIGH" param="9"/>',
             '  <addmap slg="FEVAL" index="34" way="LEFT" effect="NO"/>',
             '  <setweapon slg="FEVAL"/>',
             '  <addchara slg="SORV" train="-1" chara="FORD_WREN" phase="ENEMY" action="SORVINE" param="0" param="0" '
             'param="-1"/>',
             '  <addmap slg="SORV" index="106" way="TOP" effect="NO"/>',
             '  <setweapon slg="SORV"/>',
             '  <addchara slg="ATKMOVE" train="-1" chara="FORD_OTTER" phase="ENEMY" action="NORMAL_PARAM" wait="0" '
             'move="MOVE_ATK" slg="MIRETH"/>',
             '  <addmap slg="ATKMOVE" index="22" way="LEFT" effect="NO"/>',
             '  <setweapon slg="ATKMOVE"/>',
             '  <addchara slg="FERRY" train="2" chara="FORD_FERRY" phase="NEUTRAL" action="NORMAL"/>',
             '  <addmap slg="FERRY" index="11" way="BOTTOM" effect="NO"/>',
             '  <setweapon slg="FERRY"/>',
             '  <addchara slg="GUEST" train="4" chara="FORD_GUEST" phase="PLAYER" action="PLAYER"/>',
             '  <addmap slg="GUEST" index="27" way="RIGHT" effect="NO"/>',
             '  <setweapon slg="GUEST"/>',
             '  <addchara slg="HERALD" train="2" chara="FORD_HERALD" phase="ENEMY" action="NO"/>',
             '  <addmap slg="HERALD" target="WAITER" on="TOP" way="LEFT" effect="NO"/>',
             '  <setweapon slg="HERALD"/>',
             '  <addchara slg="PACKER" train="5" chara="FORD_SPARE" phase="ENEMY" action="NO"/>',
             '  <addmap slg="PACKER" index="117" way="TOP" effect="NO"/>',
             '  <setweapon slg="PACKER"/>',
             "</fun>",
             '<fun name="SET_UNITS">',
             # Figures: an amount, a share of the maximum and of the current figure, side-wide.
             '  <chara target="WALL" kind="HP" type="ABS" value="500"/>',
             '  <chara target="ENEMY" kind="EN" type="RATIO_MAX" value="10"/>',
             '  <chara target="DOVAN" kind="SP" type="RATIO_CURRENT" value="50"/>',
             '  <chara target="DOVAN" kind="MENTAL" type="ABS" value="120"/>',
             '  <chara target="PLAYER" kind="MENTAL" type="RATIO_MAX" value="5"/>',
             '  <chara target="NOACT" kind="STATE" value="true"/>',
             '  <chara target="WAITER" kind="WAY" value="TOP"/>',
             '  <chara target="GUEST" kind="APPER" value="false"/>',
             '  <chara target="FERRY" kind="APPER" value="true"/>',
             # The guest's commands, each switched; the last word of each is what stays.
             '  <chara target="GUEST" kind="VALID" type="MOVE" value="false"/>',
             '  <chara target="GUEST" kind="VALID" type="ATTACK" value="false"/>',
             '  <chara target="GUEST" kind="VALID" type="SPIRIT" value="false"/>',
             '  <chara target="GUEST" kind="VALID" type="ITEM" value="false"/>',
             '  <chara target="GUEST" kind="VALID" type="ITEM" value="true"/>',
             '  <chara target="GUEST" kind="VALID" type="CURE" value="false"/>',
             '  <chara target="GUEST" kind="VALID" type="REFILL" value="false"/>',
             '  <chara target="GUEST" kind="VALID" type="PERS" value="false"/>',
             '  <chara target="GUEST" kind="ACT" value="AFTER"/>',
             '  <chara target="GUEST" kind="ACT" value="BEFORE"/>',
             '  <chara target="HERALD" kind="ACTION" action="WAIT" wait="3"/>',
             '  <chara target="DOVAN" kind="LOVE" slg="MIRETH"/>',
             # Units that come and go: deleted, and taken off the map by each exit.
             '  <addchara slg="GONE" train="2" chara="FORD_FLINT" phase="ENEMY" action="NORMAL"/>',
             '  <addmap slg="GONE" index="117" way="TOP" effect="NO"/>',
             '  <delchara slg="GONE"/>',
             '  <addchara slg="FALLEN" train="2" chara="FORD_FLINT" phase="ENEMY" action="NORMAL"/>',
             '  <addmap slg="FALLEN" index="118" way="TOP" effect="NO"/>',
             '  <delmap slg="FALLEN" effect="DEATH"/>',
             '  <addchara slg="LEAVER" train="2" chara="FORD_FLINT" phase="ENEMY" action="NORMAL"/>',
             '  <addmap slg="LEAVER" index="119" way="TOP" effect="NO"/>',
             '  <delmap slg="LEAVER" effect="REMOVE"/>',
             '  <addchara slg="STAYER" train="2" chara="FORD_FLINT" phase="ENEMY" action="NORMAL"/>',
             '  <addmap slg="STAYER" index="116" way="TOP" effect="NO"/>',
             '  <delmap slg="STAYER" effect="NO"/>',
             # Units put out of play by their action state.
             '  <addchara slg="SPARE_A" train="2" chara="FORD_WREN" phase="ENEMY" action="NO"/>',
             '  <addmap slg="SPARE_A" index="108" way="TOP" effect="NO"/>',
             '  <chara target="SPARE_A" kind="ACT" value="DEATH"/>',
             '  <chara target="SPARE_A" kind="ACT" value="REMOVE_EVENT"/>',
             '  <addchara slg="SPARE_B" train="2" chara="FORD_WREN" phase="ENEMY" action="NO"/>',
             '  <addmap slg="SPARE_B" index="109" way="TOP" effect="NO"/>',
             '  <chara target="SPARE_B" kind="ACT" value="REMOVE"/>',
             '  <chara target="SPARE_B" kind="ACT" value="DEATH_EVENT"/>',
             '  <chara target="SPARE_B" kind="ACT" value="REMOVE_EVENT"/>',
             "</fun>",
             '<fun name="TEST_CONDITIONS">',
             ] + ['  <cond_call name="NONE">%s<flag type="SET" name="%s" value="1"/></cond_call>' % (c, r)
                  for r, c in FORD_CONDITIONS] + [
             '  <call name="MARK"/>',
             '  <call name="MARK"/>',
             "</fun>",
             '<fun name="SOUNDS">',
             '  <bgm ctrl="PAUSE"/>',
             '  <bgm ctrl="REPLAY"/>',
             '  <bgm ctrl="FADE_OUT" fade="6"/>',
             '  <wait kind="BGM"/>',
             '  <bgm ctrl="FADE_IN" id="BOSS" fade="4"/>',
             '  <wait kind="BGM"/>',
             '  <bgm ctrl="STOP"/>',
             '  <bgm ctrl="PLAY" id="MOOR_ROAD"/>',
             '  <se ctrl="PLAY" id="KNOCK"/>',
             '  <se ctrl="WAIT" id="KNOCK"/>',
             '  <se ctrl="PLAY_L" id="WHEEL"/>',
             '  <se ctrl="PAUSE" id="WHEEL"/>',
             '  <se ctrl="REPLAY" id="WHEEL"/>',
             '  <se ctrl="STOP" id="WHEEL"/>',
             '  <se ctrl="PLAY_N" id="OK"/>',
             '  <se ctrl="PLAY_LN" id="HIT"/>',
             '  <se ctrl="STOP" id="HIT"/>',
             '  <se ctrl="PLAY" id="LV_UP"/>',
             '  <wait kind="SE"/>',
             '  <wait frame="3"/>',
             "</fun>",
             '<fun name="EFFECTS">',
             # Effects loaded from the map's own symbols and from the common ones, laid on a unit,
             # on the screen, on cells, waited for and switched.
             '  <effect name="ripples">',
             '    <load no="1" symbol="FORD_RIPPLE" effect="NORMAL"/>',
             '    <addevent no="1" target="CHARA" chara="WARDEN" x="2" y="3"/>',
             '    <wait no="1"/>',
             '    <load no="2" symbol="BEACON" effect="COMMON"/>',
             '    <addevent no="2" target="EVENT" x="320" y="240"/>',
             '    <ctrl no="2" type="VISIBLE" value="false"/>',
             '    <ctrl no="2" type="VALID" value="false"/>',
             '    <load no="3" symbol="FORD_STILL" effect="NORMAL"/>',
             '    <addmap no="3" target="MAP" index="75"/>',
             '    <load no="4" symbol="FORD_MARK_G" effect="NORMAL"/>',
             '    <addmap no="4" target="CHARA" chara="FERRY" x="1" y="-2"/>',
             '    <load no="5" symbol="FORD_STILL" effect="NORMAL"/>',
             '    <addevent no="5" target="MAP" index="76" x="5" y="6"/>',
             '    <nop/>',
             '    <scroll type="MAP" index="58"/>',
             '    <scroll type="CHARA" chara="DOVAN"/>',
             '    <scroll type="TWEEN" y="-20" frame="4" edging="0"/>',
             '    <mapchip type="CHARA" chara="NOACT" visible="false"/>',
             '    <mapchip type="MAP" ctrl="ADD" symbol="FORD_MARK_G" index="75" priority="5"/>',
             '    <mapchip type="MAP" ctrl="ADD" symbol="FORD_MARK_G" index="76" priority="6"/>',
             '    <mapchip type="MAP" ctrl="SWAP" symbol="FORD_ROTATE_G" index="76" priority="6"/>',
             '    <mapchip type="MAP" ctrl="VISIBLE" symbol="FORD_MARK_G" index="75" priority="5" visible="false"/>',
             '    <skip flag="true"/>',
             '    <skip flag="false"/>',
             '  </effect>',
             "</fun>",
             '<fun name="EFFECTS_TOO">',
             '  <effect>',
             '    <skip flag="reset"/>',
             '    <help type="SLG_START"/>',
             '    <help type="SLG_START2"/>',
             '    <help type="SLG_CHARA_METOR"/>',
             ] + ['    <load no="%d" symbol="FORD_%s_G" effect="NORMAL"/>' % (10 + n, kind)
                  for n, kind in enumerate(["SIZE", "ROTATE2", "ROTATE3", "MORPH", "AFFINE"])] + [
             '    <load no="20" symbol="FORD_BUTTON_NONE" effect="NORMAL"/>',
             '    <load no="21" symbol="FORD_BUTTON" effect="NORMAL"/>',
             '    <load no="22" symbol="FORD_NUMBER" effect="NORMAL"/>',
             '    <back symbol="FORD_BACK_G"/>',
             '    <del no="2"/>',
             '    <mapchip type="CHARA" chara="NOACT" visible="true"/>',
             '  </effect>',
             "</fun>",
             '<fun name="SECTIONS">',
             # The map script's sections: the lead (each lead's section holds the same nested
             # ones, so that whichever lead the game has runs them) and the expert test (the
             # chapter's proficiency is reached at 0: HARD passes).
             ] + sum([['  <cond hero="%s">' % lead,
                       '    <cond_call name="NONE"><flag type="SET" name="S_LEAD" value="%d"/></cond_call>' % value,
                       '    <cond expert="HARD"><cond_call name="NONE"><flag type="CALC" name="S_HARD" value="1"/></cond_call>'
                       '</cond>',
                       '    <cond expert="NORMAL"><cond_call name="NONE"><flag type="CALC" name="S_NORMAL" value="1"/>'
                       '</cond_call></cond>',
                       '    <cond_call name="NONE"><flag type="CALC" name="S_AFTER" value="1"/></cond_call>',
                       '  </cond>'] for lead, value in (("DOVAN", 1), ("MIRETH", 2))], []) + [
             '  <cond expert="HELL"><cond_call name="NONE"><flag type="SET" name="S_HELL" value="1"/></cond_call></cond>',
             '  <cond expert="ALL_BEFORE"><cond_call name="NONE"><flag type="SET" name="S_HELL" value="2"/></cond_call></cond>',
             '  <cond expert="ALL_AFTER"><cond_call name="NONE"><flag type="SET" name="S_HELL" value="3"/></cond_call></cond>',
             '  <cond expert="OVER_45"><cond_call name="NONE"><flag type="SET" name="S_HELL" value="4"/></cond_call></cond>',
             '  <cond expert="HEAVY"><cond_call name="NONE"><flag type="SET" name="S_HELL" value="5"/></cond_call></cond>',
             "</fun>",
             '<fun name="CHANGES">',
             '  <addchara slg="CHG_N" train="2" chara="FORD_REED" phase="ENEMY" action="NO"/>',
             '  <addmap slg="CHG_N" index="0" way="BOTTOM" effect="NO"/>',
             '  <change_chara slg="CHG_N" chara="FORD_OTTER"/>',
             '  <addchara slg="CHG_A" train="2" chara="FORD_REED" phase="ENEMY" action="NO"/>',
             '  <addmap slg="CHG_A" index="1" way="BOTTOM" effect="NO"/>',
             '  <change_chara no="%d" chara="FORD_BELL" train="3" flag="AVERAGE" offset="4"/>' % u["CHG_A"],
             '  <addchara slg="CHG_M" train="2" chara="FORD_REED" phase="ENEMY" action="NO"/>',
             '  <addmap slg="CHG_M" index="2" way="BOTTOM" effect="NO"/>',
             '  <change_chara slg="CHG_M" chara="FORD_CAIRN" train="4" flag="MAX" offset="1"/>',
             "</fun>",
             '<fun name="PHASE_START_EVENT">',
             '  <cond_call name="NONE"><phase turn="1" phase="ENEMY"/><flag type="CALC" name="P_ENEMY1" value="1"/></cond_call>',
             '  <cond_call name="NONE"><phase phase="NEUTRAL"/><flag type="CALC" name="P_NEUTRAL" value="1"/></cond_call>',
             '  <cond_call name="NONE"><phase cond="GT" turn="2"/><flag type="CALC" name="P_FROM2" value="1"/></cond_call>',
             '  <cond_call name="NONE"><phase cond="LT" turn="1" phase="PLAYER"/><flag type="CALC" name="P_UPTO1" value="1"/>'
             '</cond_call>',
             '  <cond_call name="NONE"><phase/><flag type="CALC" name="P_ANY" value="1"/></cond_call>',
             '  <cond_call name="CLOSING"><phase turn="2" phase="PLAYER"/><flag name="CLOSED" value="0"/>'
             '<flag type="SET" name="CLOSED" value="1"/></cond_call>',
             "</fun>",
             '<fun name="BATTLE_START_EVENT">',
             '  <cond_call name="NONE"><battle id="WARDEN" kind="CHARA" value="0"/><flag type="CALC" name="B_WARDEN_IN" value="1"/>'
             '</cond_call>',
             '  <cond_call name="NONE"><battle id="DOVAN"/><flag type="CALC" name="B_DOVAN_IN" value="1"/></cond_call>',
             "</fun>",
             '<fun name="BATTLE_END_EVENT">',
             '  <cond_call name="NONE"><battle id="DOVAN" kind="DAMAGE" value="1"/><flag type="CALC" name="B_DOVAN_HURT" value="1"/>'
             '</cond_call>',
             '  <cond_call name="NONE"><battle id="WARDEN" kind="DAMAGE" value="1"/>'
             '<flag type="CALC" name="B_WARDEN_HURT" value="1"/></cond_call>',
             "</fun>",
             '<fun name="CONTINUE_START_EVENT">',
             # The resumed map stays dark until its continue event has run: the event shows it.
             '  <fade ctrl="FADE_OUT" frame="8" color="BLACK"/>',
             '  <wait kind="FADE"/>',
             '  <state visible="true"/>',
             '  <msg side="RIGHT" no="%d" face="NORMAL">続きからよ。</msg>' % u["MIRETH"],
             '  <wait kind="INPUT"/>',
             '  <effect><load no="7" symbol="FORD_STILL" effect="NORMAL"/><addmap no="7" target="CHARA" chara="WARDEN"/>'
             '<load no="8" symbol="FORD_RIPPLE" effect="NORMAL"/><addevent no="8" target="CHARA" chara="MIRETH"/></effect>',
             '  <cond_call name="NONE"><flag type="CALC" name="RESUMED" value="1"/></cond_call>',
             '  <call name="VICTORY_VIEW"/>',
             # Units made after the resume keep the type they are made with (a resumed strategy
             # comes back as the one it saves as).
             '  <addchara slg="STRIKER" train="2" chara="FORD_BELL" phase="ENEMY" action="BATTERY"/>',
             '  <addmap slg="STRIKER" target="MIRETH" on="BOTTOM" way="TOP" effect="NO"/>',
             '  <setweapon slg="STRIKER"/>',
             '  <addchara slg="IDLE" train="2" chara="FORD_HOLLOW" phase="ENEMY" action="PLAYER"/>',
             '  <addmap slg="IDLE" index="118" way="TOP" effect="NO"/>',
             '  <setweapon slg="IDLE"/>',
             stop(12),
             '  <state visible="false"/>',
             "</fun>",
             '<fun name="CLOSING">',
             '  <slg2valid/>',
             '  <vic vic="2" lose="0" expert="0" apper="1"/>',
             "</fun>",
             '<fun name="MARK">',
             '  <cond_call name="NONE"><flag type="CALC" name="COUNT" value="2"/></cond_call>',
             "</fun>",
             "</slg>"]
    text("map/f01_ford.xml", lines)


# The three maps of the state-table variants: a trap, a boss that comes again and again, and a
# sniper. Each runs its special event at its fresh start and again as it is resumed, then ends
# itself. Their unit names are laid out so that the leads' unit ids are their character ids (the
# trap centres the view on the unit whose id is the lead's character id).
VARIANT_UNITS = ["T%d" % n for n in range(12)] + ["MIRETH", "T13", "DOVAN", "GUARD"]


def variant_map(path, factory, function, comment, end, extra_flags=(), trains=()):
    lead_units = [
        '  <addchara slg="DOVAN" train="-1" chara="PLAYER_DOVAN" phase="PLAYER" action="PLAYER"/>',
        '  <addmap slg="DOVAN" index="49" way="RIGHT" effect="NO"/>',
        '  <setweapon slg="DOVAN"/>',
        '  <addchara slg="MIRETH" train="-1" chara="PLAYER_MIRETH" phase="PLAYER" action="PLAYER"/>',
        '  <addmap slg="MIRETH" index="75" way="RIGHT" effect="NO"/>',
        '  <setweapon slg="MIRETH"/>',
        '  <addchara slg="GUARD" train="0" chara="FORD_CAIRN" phase="ENEMY" action="WALL"/>',
        '  <addmap slg="GUARD" index="58" way="LEFT" effect="NO"/>',
        '  <setweapon slg="GUARD"/>',
    ]
    lines = [XML, "<slg>", "<!-- %s -->" % comment,
             '<factory id="%s"/>' % factory,
             '<map src="map/01_moor_road.map"/>',
             '<victory src="data1/gui/slg_result.xml"/>',
             '<effect src="map/f_ford_effects.xml"/>',
             '<train name="GUARD"><lv value="2"/><exp value="100"/></train>'] + list(trains) + [
             "<flag>", '  <id name="OPENED" init="0"/>'] + ['  <id name="%s" init="0"/>' % f for f in extra_flags] + [
             "</flag>",
             "<id>"] + ['  <map slg="%s"/>' % name for name in VARIANT_UNITS] + ["</id>",
             # The special event's function: declared first, so that its name has the id 86; its
             # body, had it one, would never run. The opening is declared for the start event to
             # call it before its body is read.
             "<def>", '  <fun name="%s"/>' % function, '  <fun name="OPENING"/>', "</def>",
             '<fun name="SLG_START_EVENT">',
             '  <cond_call name="OPENING"><flag name="OPENED" value="0"/><flag type="SET" name="OPENED" value="1"/>'
             "</cond_call>",
             "</fun>",
             '<fun name="OPENING">',
             '  <fade ctrl="FADE_IN" frame="1" color="BLACK"/>'] + lead_units + [
             '  <fade ctrl="FADE_OUT" frame="8" color="BLACK"/>',
             '  <wait kind="FADE"/>',
             stop(1),
             '  <call name="%s"/>' % function,
             stop(2),
             '  <state visible="false"/>',
             "</fun>",
             '<fun name="CONTINUE_START_EVENT">',
             '  <fade ctrl="FADE_OUT" frame="8" color="BLACK"/>',
             '  <wait kind="FADE"/>',
             stop(3),
             '  <call name="%s"/>' % function,
             stop(4),
             '  <state visible="false"/>',
             "  " + end,
             "</fun>",
             "</slg>"]
    text(path, lines)


def variant_maps():
    variant_map("map/f02_trap.xml", "C_06", "RUNEHAND_TRAP", "The trap: every living player unit marked", '<slg_end save="true"/>')
    # The boss map declares the variable its event counts in, and the training records up to the
    # boss's (train 2).
    variant_map("map/f03_boss.xml", "C_11", "GRIMALD_CREATE", "The boss that comes again", "<slg_end/>",
                extra_flags=["GRIMALD_BATTLE"],
                trains=['<train name="SECOND"><lv value="3"/><exp value="100"/></train>',
                        '<train name="BOSS"><lv value="6"/><exp value="300"/></train>'])
    variant_map("map/f04_snipe.xml", "T_20", "BOWMARK_SNIPE", "The sniper", '<slg_end save="false"/>')


def ford_conditions_view():
    """The ford's conditions view (the battle list's victory element): a page per condition of
    each list, their words in each font, side and type of the definition language, and a page
    holding the object types that stand for a button."""
    def line(name, words, y, font="GOTHIC", side=None, kind=None):
        attrs = ' font="%s" size="16"' % font
        if side:
            attrs += ' side="%s"' % side
        attrs += ' color="#F0E0B0"'
        if kind:
            attrs += ' type="%s"' % kind
        return '<widget name="%s"><text%s>%s</text><pos x="%d" y="%d"/></widget>' % (name, attrs, words, 0 if side != "RIGHT" else 296, y)

    def pages(name, rows):
        lines = []
        for n, row in enumerate(rows):
            lines.append('<panel name="%s_%d">%s</panel>' % (name, n, "".join(row)))
        lines.append('<panel name="%s" type="CTRL">%s</panel>' % (
            name, "".join('<widget name="PAGE%d"><panel name="%s_%d"/></widget>' % (n, name, n) for n in range(len(rows)))))
        return lines

    text("map/f_ford_result.xml", [XML, "<interface>"] +
         pages("COND_VICTORY", [[line("LINE0", FORD_VIEW_WORDS[0], 0)],
                                [line("LINE0", FORD_VIEW_WORDS[1], 0, font="P_GOTHIC", side="CENTER", kind="NORMAL")],
                                [line("LINE0", FORD_VIEW_WORDS[2], 0, font="P_MINCHO", side="RIGHT", kind="SIZE"),
                                 '<widget name="MARK"><obj type="BUTTON"/><pos x="0" y="20"/></widget>',
                                 '<widget name="HOLD"><obj type="KEEP"/><pos x="20" y="20"/></widget>']]) +
         pages("COND_LOSE", [[line("LINE0", "・味方が全滅する", 0, font="MINCHO")],
                             [line("LINE0", "・ドヴァンかミレスが倒れる", 0)]]) +
         pages("COND_EXPERT", [[line("LINE0", "・3ターン以内に、誰も倒れずに勝つ", 0)]]) +
         ['<panel name="COND_TITLE"><widget name="CHAPTER_T"><text font="GOTHIC" size="20" color="#F0E0B0">第</text>'
          '<pos x="0" y="0"/></widget><widget name="CAPTER"><num name="SLG_TITLE_N"/><pos x="46" y="24"/></widget>'
          '<widget name="CHAPTER2_T"><text font="GOTHIC" size="20" color="#F0E0B0">章</text><pos x="54" y="0"/></widget>'
          '<widget name="STORYTITLE"><text font="GOTHIC" size="20" color="#FFE8B0"/><pos x="90" y="0"/></widget></panel>',
          '<panel name="PANEL_VICTORY"><pos x="140" y="100"/><widget name="BACK"><symbol name="SLG_PLATE_G"/>'
          '<pos x="0" y="0"/></widget><widget name="TITLE"><panel name="COND_TITLE"/><pos x="24" y="16"/></widget>'
          '<widget name="VICTORY_T"><text font="GOTHIC" size="18" color="#FFE8A0">勝利条件</text><pos x="24" y="50"/>'
          '</widget><widget name="VICTORY"><panel name="COND_VICTORY"/><pos x="40" y="72"/></widget>'
          '<widget name="LOSE_T"><text font="GOTHIC" size="18" color="#FFB0A0">敗北条件</text><pos x="24" y="116"/>'
          '</widget><widget name="LOSE"><panel name="COND_LOSE"/><pos x="40" y="138"/></widget>'
          '<widget name="EXPERT_T"><text font="GOTHIC" size="18" color="#B0E0FF">熟練条件</text><pos x="24" y="182"/>'
          '</widget><widget name="EXPERT"><panel name="COND_EXPERT"/><pos x="40" y="204"/></widget></panel>',
          "</interface>"])


# The words of the ford's three victory conditions.
FORD_VIEW_WORDS = ["・番人を一人残らず退ける", "・敵をすべて倒す", "・いつでも渡れる"]


def main():
    if os.path.isdir(ROOT):
        shutil.rmtree(ROOT)
    lists()
    scenario_file()
    chara_files()
    status_file()
    weapon_file()
    gate_adventure()
    ford_effects()
    ford_battle_list()
    ford_conditions_view()
    variant_maps()
    form_game_yard.write(text)
    form_game_rules.write(ROOT, text)


if __name__ == "__main__":
    main()
