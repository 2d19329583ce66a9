"""The form game's proving ground: the map rules that a rule reads only in its situation (a skill
in a counter, a support, a pinch, on a terrain, in a roll; an item the player drinks; the weapon
kinds, attack modes and condition targets; the line-shaped map weapon), each set up by the game's
own files so that a play meets every one where the game reads it.

Its characters and weapons join the form game's databases (tools/make_form_game.py lists their
keys and includes their files). Its chapter and map are a folder of their own, form_rules beside
the form game, laid over it: a new game always starts the chapter "01_C", so the proving ground
has a scenario file of its own whose 01_C is the ground, and the form game's own chapter stays as
it is.

The ground: stations where an enemy that never moves strikes the one player unit beside it and
that unit answers (the enemy's phase plays them all), units the player commands in turn 1 and 2
(items, cure, refill, a status weapon, collaboration weapons, a chosen supporter, a line-shaped map
weapon, a move up a cliff, a spirit), and units whose skills act at the start of their phase.
Every unit's values are those of R_BASE unless its row says otherwise, so that each figure can be
worked out by hand from the rules; the play's test (tests/game/app/form_rules_play_test.cpp) does.
"""
import os
import shutil

from demo_common import map_chip_xml

XML = '<?xml version="1.0" encoding="Shift_JIS"?>'
DATA_XML = "<?xml?>"


def writer(root):
    def text(path, lines):
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode("cp932"))
    return text


# --- the characters ------------------------------------------------------------------------------

# Every proving-ground character is a child of R_BASE: strength, magic, hit, defence and skill 100,
# avoid 0, SP 50; HP 3000, EN 100, toughness 1000, quickness 0, move 3, jump 2; the NORMAL nature
# (morale +1 when hit, +4 for a kill, +1 when an ally kills, nothing else) and no growth type (a
# level gained changes none of its values). A child gives only what differs: a value above 0
# replaces the parent's, talents (possessed skills) and weapons add to its, and its own growth
# block gives the levels of the skills it learns at level 1.
RAIDER = ("map/raider.xml", "demo/raider.dat", "RAIDER")
AUTOMATON = ("map/automaton.xml", "demo/automaton.dat", "AUTOMATON")
LEAD = ("map/lead.xml", "demo/fen_scout.dat", "LEAD")
FUND_KEYS = ["strength", "magic", "hit", "defence", "avoid", "skill", "sp"]
BATTLE_KEYS = ["hp", "en", "tough", "quick", "move", "jump"]


def base_character():
    return ('<character id="R_BASE"><init name="試しの者"><face id="FACE_RAIDER"/><map src="%s"/>'
            '<demo src="%s" symbol="%s"/><nature type="NORMAL"/><penalty value="100"/><fp value="10"/>'
            '<fund strength="100" magic="100" hit="100" defence="100" avoid="0" skill="100" sp="50"/>'
            '<battle hp="3000" en="100" tough="1000" quick="0" move="3" jump="2"/><weaponcost type="F"/>'
            '<item num="4"/></init></character>' % RAIDER)


class Chara:
    def __init__(self, key, weapons=("W_R_BLADE",), talents=(), learned=(), spirits=(), fund=None, battle=None,
                 looks=RAIDER, penalty=None):
        self.key, self.weapons, self.talents, self.learned = key, list(weapons), list(talents), list(learned)
        self.spirits, self.fund, self.battle, self.looks, self.penalty = list(spirits), fund, battle, looks, penalty

    def element(self):
        symbols, demo, symbol = self.looks
        body = '<init name="%s"><map src="%s"/><demo src="%s" symbol="%s"/>' % (self.key, symbols, demo, symbol)
        if self.penalty is not None:
            body += '<penalty value="%d"/>' % self.penalty
        if self.fund:
            body += "<fund %s/>" % " ".join('%s="%d"' % (k, self.fund.get(k, 0)) for k in FUND_KEYS)
        if self.battle:
            body += "<battle %s/>" % " ".join('%s="%d"' % (k, self.battle.get(k, 0)) for k in BATTLE_KEYS)
        body += "".join('<talent id="%s" attr="1"/>' % t for t in self.talents)
        body += "".join('<weapon id="%s"/>' % w for w in self.weapons)
        body += "</init>"
        if self.learned or self.spirits:
            body += "<growth>%s%s</growth>" % (
                "".join('<spirit lv="1" id="%s" attr="%d"/>' % s for s in self.spirits),
                "".join('<skill lv="1" id="%s" attr="%d"/>' % s for s in self.learned))
        return '<character id="%s" parent="R_BASE">%s</character>' % (self.key, body)


# --- the weapons ---------------------------------------------------------------------------------

def weapon(key, name, kind, attr, power, all_range=(1, 1), core=(1, 1), height=2, need=None, aid="",
           demo="demo/w_raider_axe.xml"):
    w = ('<weaponinfo id="%s" name="%s"><demo src="%s"/><kind type="%s"/>'
         '<attr p="%s" m="%s" t="%s" f="%s"/><attack><power value="%d"/><all min="%d" max="%d"/>'
         '<core min="%d" max="%d"/><height value="%d"/></attack><corect hit="0" ct="0"/>'
         % ((key, name, demo, kind) + tuple("true" if a else "false" for a in attr) + (power,) +
            all_range + core + (height,)))
    if need:
        w += '<need mental="%d" ballet="%d" en="%d"/>' % need
    w += '<train type="F"/>'
    if aid:
        w += "<aid>%s</aid>" % aid
    return key, w + "</weaponinfo>"


P, M, T, F = (True, False, False, False), (True, True, False, False), (True, False, True, False), \
    (True, False, False, True)


def cond(kind, target, value):
    return weapon("W_R_C_" + target, "縛りの" + target, kind, P, 2000, aid='<cond type="%s" value="%d"/>' % (target, value))


def special(key, mode):
    return weapon(key, "構えの" + mode, "FIGHT", P, 2000, aid='<special type="%s"/>' % mode)


WEAPONS = [
    # The blade every fighter of the ground carries: power 2000 at distance 1, height 2.
    weapon("W_R_BLADE", "試しの剣", "FIGHT", P, 2000),
    weapon("W_R_AXE3", "重い斧", "FIGHT", P, 3000),
    weapon("W_R_MAUL", "大槌", "FIGHT", P, 8000),
    weapon("W_R_STAFF", "試しの杖", "MAGIC", M, 2000),
    weapon("W_R_STAFF3", "重い杖", "MAGIC", M, 3000),
    weapon("W_R_STAFF4", "大杖", "MAGIC", M, 4000),
    weapon("W_R_BOW", "短弓", "FIGHT", T, 2000),
    weapon("W_R_BOW3", "強弓", "FIGHT", T, 3000),
    weapon("W_R_BOW6", "剛弓", "FIGHT", T, 6000),
    weapon("W_R_LANCE", "長槍", "FIGHT", P, 2500),
    # Three uses a map.
    weapon("W_R_SLING", "投石紐", "FIGHT", P, 2000, need=(0, 3, 0)),
    # The condition weapons: one for each target.
    cond("FIGHT_COND", "ACTION", 2),
    cond("MAGIC_COND", "MOVE", 2),
    cond("FIGHT_COND", "DEFENCE", 1),
    cond("MAGIC_COND", "HIT", 2),
    cond("FIGHT_COND", "AVOID", 1),
    cond("MAGIC_COND", "EN", 30),
    cond("FIGHT_COND", "MENTAL", -20),
    special("W_R_EXTEND", "NORMAL_EXTEND"),
    special("W_R_CEXTEND", "COUNTER_EXTEND"),
    special("W_R_CSPECIAL", "COUNTER_SPECIAL"),
    # Support weapons of the player's commands.
    weapon("W_R_CURE", "癒しの手", "CURE", P, 0, need=(0, 0, 10)),
    weapon("W_R_REFILL", "補給袋", "REFILL", P, 0),
    weapon("W_R_BOOST", "鼓舞の旗", "STATUS", P, 0,
           aid='<fund strength="50" magic="0" hit="0" defence="0" avoid="0" skill="0" sp="0"/><mental value="10"/>'),
    # A collaboration of three: the user's weapon names the two partners and the weapon each must
    # carry; theirs are plain weapons with EN costs of their own.
    weapon("W_R_PAIR", "三人斬り", "FIGHT_COLLAB", P, 3000, need=(0, 0, 20),
           aid='<chara id="R_PAIR_B" weapon="W_R_PAIR_B"/><chara id="R_PAIR_C" weapon="W_R_PAIR_C"/>'),
    weapon("W_R_PAIRM", "三人の術", "MAGIC_COLLAB", M, 3000, need=(0, 0, 20),
           aid='<chara id="R_PAIR_B" weapon="W_R_PAIR_B"/><chara id="R_PAIR_C" weapon="W_R_PAIR_C"/>'),
    weapon("W_R_PAIR_B", "合わせの剣", "FIGHT", P, 2000, need=(0, 0, 10)),
    weapon("W_R_PAIR_C", "合わせの槍", "FIGHT", P, 2000, need=(0, 0, 15)),
    # The line-shaped map weapon: three cells in one of the four directions.
    weapon("W_R_LINE", "貫きの槍", "FIGHT", F, 2000, all_range=(1, 3), core=(1, 3), need=(0, 0, 20),
           aid='<field type="LINE" friend="false" size="0" src="demo/w_mill_mortar_field.xml"/>',
           demo="demo/w_mill_mortar.xml"),
]

WEAPON_IDS = [key for key, _ in WEAPONS]


# --- the ground's map ----------------------------------------------------------------------------

MAP_W, MAP_H = 28, 13
MAP_MARGIN = 300
# Terrain: chip, move cost, height, (hp, en, hit, defence) corrections.
ROAD = ("CHIP_ROAD", 1, 0, (0, 0, 0, 0))
# A thicket: hits on a unit there come 20 less likely, and it takes 30 % less damage.
THICKET = ("CHIP_BOG", 1, 0, (0, 0, -20, 30))
# A cliff five steps high.
CLIFF = ("CHIP_STONE", 1, 5, (0, 0, 0, 0))


def cell(x, y):
    return y * MAP_W + x


# --- the ground's units --------------------------------------------------------------------------

class Unit:
    """One unit of the ground: script name, character, side, strategy, cell, facing; train: a
    training block of the battle list (-1: none); changes: unit-change lines run after all are
    placed."""

    def __init__(self, name, chara, side, action, at, way, train=-1, changes=()):
        self.name, self.chara, self.side, self.action, self.at, self.way = name, chara, side, action, at, way
        self.train, self.changes = train, list(changes)


def hp(amount):
    return ("HP", "ABS", amount)


def en(amount):
    return ("EN", "ABS", amount)


def sp(amount):
    return ("SP", "ABS", amount)


def mental(value):
    return ("MENTAL", "ABS", value)


# The station block (rows 0 to 3): columns by role, so that every enemy has exactly one player
# unit beside it (left or right) and units above and below each other are of one side. Four
# groups of pair columns "E P P E", then four of triple columns "E P E" (a player unit struck by
# the enemies on both sides).
PAIR_GROUPS, TRIPLE_GROUPS, BLOCK_ROWS = 4, 4, 4


def pair_slots():
    slots = []
    for row in range(BLOCK_ROWS):
        for g in range(PAIR_GROUPS):
            x = 4 * g
            slots.append(((x, row), (x + 1, row)))       # E P
            slots.append(((x + 3, row), (x + 2, row)))   # P E, the enemy on the right
    return slots


def triple_slots():
    slots = []
    for row in range(BLOCK_ROWS):
        for g in range(TRIPLE_GROUPS):
            x = 4 * PAIR_GROUPS + 3 * g
            slots.append(((x, row), (x + 1, row), (x + 2, row)))
    return slots


# A pair station: (name, enemy character, player character, enemy changes, player changes,
# player's terrain).
class Pair:
    def __init__(self, name, enemy, player, e_changes=(), p_changes=(), terrain=None, p_train=-1, e_action="BATTERY"):
        self.name, self.enemy, self.player = name, enemy, player
        self.e_changes, self.p_changes, self.terrain = list(e_changes), list(p_changes), terrain
        self.p_train, self.e_action = p_train, e_action


def C(key, **kw):
    return Chara(key, **kw)


PAIRS = [
    # The skills of the hit, evade and damage figures. The enemies' weapons carry the conditions
    # too (one target each, power 2000 as the blade's), and a player unit's answering weapon an
    # attack mode.
    Pair("S01", C("R_S01_E", weapons=["W_R_C_ACTION"], learned=[("SPECTER", 2), ("IKIYOYO", 1)]),
         C("R_S01_P", learned=[("VAMPIRE", 2), ("AGAINST", 1)], looks=LEAD)),
    Pair("S02", C("R_S02_E", weapons=["W_R_C_MOVE"], learned=[("MAGICIAN", 2)]),
         C("R_S02_P", learned=[("FUNDPOWER", 9)], looks=LEAD), p_changes=[hp(1950)]),
    Pair("S04", C("R_S04_E", weapons=["W_R_BOW"], talents=["DEATH"], learned=[("BREAKLINE", 1)]),
         C("R_S04_P", talents=["ARROWBLESS", "LOLI"], looks=LEAD), e_changes=[mental(130)]),
    Pair("S05", C("R_S05_E", weapons=["W_R_C_DEFENCE"], talents=["DEATH_EX"]),
         C("R_S05_P", talents=["DEATH_TRUE"], looks=LEAD), e_changes=[mental(110)], p_changes=[mental(110)]),
    Pair("S06", C("R_S06_E", weapons=["W_R_C_HIT"], talents=["ORIGIN"]),
         C("R_S06_P", talents=["DIVISION"], fund={"skill": 90}, looks=LEAD)),
    Pair("S07", C("R_S07_E", weapons=["W_R_C_AVOID"], talents=["LAND_IGNORE"]),
         C("R_S07_P", talents=["TRUE_DIVISION"], looks=LEAD), terrain=THICKET),
    Pair("S08", C("R_S08_E", weapons=["W_R_C_EN"]), C("R_S08_P", talents=["LAND_IGNORE", "DEKA"], looks=LEAD),
         terrain=THICKET),
    Pair("S09", C("R_S09_E", weapons=["W_R_EXTEND"], talents=["FUTOU"]),
         C("R_S09_P", weapons=["W_R_CEXTEND"], learned=[("GUARD", 1)], looks=LEAD),
         e_changes=[mental(130), hp(2200)], p_changes=[mental(130)]),
    # The answering weapon only answers: in the player's phase the unit has no weapon to use.
    Pair("S10", C("R_S10_E", talents=["DEMON"], learned=[("ATTACKER", 1)]),
         C("R_S10_P", weapons=["W_R_CSPECIAL"], learned=[("REVENGE", 1)], looks=LEAD), e_changes=[mental(130)]),
    # The struck unit answers with a sling of three uses, BALLETSAVE making them five; it carries
    # a MAGAZINE (training block 0) for turn 2.
    Pair("S11", C("R_S11_E", talents=["SUPERPOWER", "CHALICE_CONECT"]),
         C("R_S11_P", weapons=["W_R_SLING"], learned=[("BALLETSAVE", 1)], looks=LEAD), e_changes=[mental(140)],
         p_train=0),
    Pair("S12", C("R_S12_E", weapons=["W_R_C_MENTAL"], talents=["MAGICRELEASE"]), C("R_S12_P", looks=LEAD)),
    # The damage barriers, each on the player unit the enemy strikes.
    Pair("R01", C("R_R01_E"), C("R_R01_P", talents=["GORVANE"], learned=[("RITHM", 1)], looks=LEAD)),
    Pair("R02", C("R_R02_E", weapons=["W_R_MAUL"]), C("R_R02_P", talents=["TWELVECROSS"], battle={"hp": 9000},
                                                        looks=LEAD)),
    Pair("R03", C("R_R03_E"), C("R_R03_P", talents=["FUTSUNO"], looks=LEAD)),
    Pair("R04", C("R_R04_E", weapons=["W_R_BOW6"]), C("R_R04_P", talents=["VELMORT"], battle={"hp": 5000}, looks=LEAD),
         p_changes=[mental(120)]),
    Pair("R05", C("R_R05_E", weapons=["W_R_BOW3"]), C("R_R05_P", talents=["MUDAI_SHIELD"], looks=LEAD)),
    Pair("R06", C("R_R06_E"), C("R_R06_P", talents=["MEKA_BARRIAR"], looks=LEAD)),
    Pair("R07", C("R_R07_E", weapons=["W_R_STAFF"]),
         C("R_R07_P", talents=["MEKA_BARRIAR_WEAK", "MAGICBARRIER_B"], looks=LEAD)),
    Pair("R08", C("R_R08_E", weapons=["W_R_STAFF3"]), C("R_R08_P", talents=["MAGICBARRIER_A"], looks=LEAD)),
    Pair("R09", C("R_R09_E", weapons=["W_R_STAFF"]), C("R_R09_P", talents=["MAGICBARRIER_B"], looks=LEAD)),
    Pair("R10", C("R_R10_E", weapons=["W_R_STAFF"]), C("R_R10_P", talents=["MAGICBARRIER_C"], looks=LEAD)),
    Pair("R11", C("R_R11_E", weapons=["W_R_STAFF4"]), C("R_R11_P", talents=["COLA_BARRIAR"], looks=LEAD)),
    # A magic barrier against a weapon without the m attribute; the struck unit is also immune to
    # the condition the blow carries.
    Pair("R12", C("R_R12_E", weapons=["W_R_C_MOVE"]),
         C("R_R12_P", talents=["MAGICBARRIER_A", "COND_IGNORE"], looks=LEAD)),
    # An enemy that acts twice in its phase.
    Pair("T1", C("R_T1_E", talents=["TWICE_ACTION"]), C("R_T1_P", battle={"hp": 9000}, looks=LEAD)),
    # Lethal blows last: BATTLEFOLLOW always keeps 10 HP (its chance is 10 + 200 - 100); SCAPEGOAT
    # on a roll.
    Pair("L1", C("R_L1_E"), C("R_L1_P", talents=["BATTLEFOLLOW"], fund={"skill": 200}, looks=LEAD),
         p_changes=[hp(2500)]),
]


# A triple station: a player unit with a skill (or item) decided by a roll, struck by the enemies
# on both sides.
class Triple:
    def __init__(self, name, enemy, player, e_changes=(), p_changes=(), p_train=-1):
        self.name, self.enemy, self.player = name, enemy, player
        self.e_changes, self.p_changes, self.p_train = list(e_changes), list(p_changes), p_train


def rolled(name, skill, morale, count):
    """count stations of a player unit with an avoiding skill (morale and EN enough), each struck by
    two plain enemies: the skill acts on a roll."""
    return [Triple(name + ("" if n == 0 else chr(ord("B") + n - 1)), C("R_V_E"),
                   C("R_%s_P" % name, talents=[skill], battle={"hp": 6000}, looks=LEAD), p_changes=[mental(morale)])
            for n in range(count)]


TRIPLES = rolled("V1", "FUTUREEYE", 130, 2) + rolled("V2", "ALTER_EGO", 130, 2) + rolled("V3", "DEATH_TRUE", 130, 1) + \
    rolled("V4", "OPEN_GET", 120, 3) + rolled("V5", "SELDANE", 140, 1) + [
    # FUTUREEYE_SECOND on the strikers: their blows at a unit they cannot hit (quickness 300).
    Triple("V6", C("R_V6_E", talents=["FUTUREEYE_SECOND"]), C("R_V6_P", battle={"hp": 6000, "quick": 300}, looks=LEAD),
           e_changes=[mental(110)]),
    Triple("V6B", C("R_V6_E", talents=["FUTUREEYE_SECOND"]), C("R_V6_P", battle={"hp": 6000, "quick": 300}, looks=LEAD),
           e_changes=[mental(110)]),
    # VENDRIC carried by the struck unit (training block 1).
    Triple("V7", C("R_V_E"), C("R_V7_P", battle={"hp": 9000}, looks=LEAD), p_train=1),
    Triple("V7B", C("R_V_E"), C("R_V7_P", battle={"hp": 9000}, looks=LEAD), p_train=1),
] + [
    # SCAPEGOAT against killing blows (500 HP left; morale 130): the second blow comes only when
    # the first was turned away. They act last of all.
    Triple(name, C("R_V_E"), C("R_L2_P", talents=["SCAPEGOAT"], looks=LEAD), p_changes=[hp(2500), mental(130)])
    for name in ("L2", "L2B", "L2C")]


def station_units():
    """The station block's units, enemies in the order they act, then the player units."""
    enemies, players, terrain = [], [], {}
    pairs = pair_slots()
    for station, (e_at, p_at) in zip(PAIRS, pairs):
        e_way, p_way = ("RIGHT", "LEFT") if e_at[0] < p_at[0] else ("LEFT", "RIGHT")
        enemies.append(Unit(station.name + "_E", station.enemy, "ENEMY", station.e_action, cell(*e_at), e_way,
                            changes=station.e_changes))
        players.append(Unit(station.name + "_P", station.player, "PLAYER", "PLAYER", cell(*p_at), p_way,
                            train=station.p_train, changes=station.p_changes))
        if station.terrain:
            terrain[p_at] = station.terrain
    triple_enemies = []
    for station, (a_at, p_at, b_at) in zip(TRIPLES, triple_slots()):
        triple_enemies.append(Unit(station.name + "_EA", station.enemy, "ENEMY", "BATTERY", cell(*a_at), "RIGHT",
                                   changes=station.e_changes))
        triple_enemies.append(Unit(station.name + "_EB", station.enemy, "ENEMY", "BATTERY", cell(*b_at), "LEFT",
                                   changes=station.e_changes))
        players.append(Unit(station.name + "_P", station.player, "PLAYER", "PLAYER", cell(*p_at), "TOP",
                            train=station.p_train, changes=station.p_changes))
    # The lethal blows act last.
    lethal = [u for u in enemies + triple_enemies if u.name.startswith("L")]
    enemies = [u for u in enemies if u not in lethal]
    triple_enemies = [u for u in triple_enemies if u not in lethal]
    return enemies + triple_enemies, lethal, players, terrain


# Stations outside the block (row 6), each with nobody else in its enemy's reach.
SPECIALS_ROW = 6
SPECIAL_CHARAS = [
    # MAGICIAN 7: the staff's range +1; it strikes from two cells away.
    C("R_S03_E", weapons=["W_R_STAFF"], learned=[("MAGICIAN", 7)]), C("R_S03_P", looks=LEAD),
    # HIYOKURENRI on the struck unit and on the one that steps in for it (BACKUPDEFENCE 2).
    C("R_S13_E", weapons=["W_R_AXE3"]), C("R_S13_P", talents=["HIYOKURENRI"], looks=LEAD),
    C("R_S13_Q", talents=["HIYOKURENRI"], learned=[("BACKUPDEFENCE", 2)], looks=LEAD),
    # A supporting enemy without LINKAGEATTACK (BACKUPATTACK 1).
    C("R_S14_E"), C("R_S14_F", learned=[("BACKUPATTACK", 1)]), C("R_S14_P", looks=LEAD),
    # FLY: it reaches a unit on a cliff five steps higher.
    C("R_S16_E", talents=["FLY"]), C("R_S16_P", looks=LEAD),
]


def special_units():
    y = SPECIALS_ROW
    enemies = [
        Unit("S03_E", "R_S03_E", "ENEMY", "BATTERY", cell(1, y), "RIGHT"),
        Unit("S13_E", "R_S13_E", "ENEMY", "BATTERY", cell(6, y), "RIGHT"),
        # The struck enemy acts before its supporter (a supporter must not have acted).
        Unit("S14_E", "R_S14_E", "ENEMY", "BATTERY", cell(12, y), "RIGHT"),
        Unit("S14_F", "R_S14_F", "ENEMY", "BATTERY", cell(11, y), "RIGHT"),
        Unit("S16_E", "R_S16_E", "ENEMY", "BATTERY", cell(16, y), "RIGHT", changes=[mental(130)]),
    ]
    players = [
        Unit("S03_P", "R_S03_P", "PLAYER", "PLAYER", cell(3, y), "LEFT"),
        Unit("S13_P", "R_S13_P", "PLAYER", "PLAYER", cell(7, y), "LEFT"),
        Unit("S13_Q", "R_S13_Q", "PLAYER", "PLAYER", cell(8, y), "LEFT"),
        Unit("S14_P", "R_S14_P", "PLAYER", "PLAYER", cell(13, y), "LEFT"),
        Unit("S16_P", "R_S16_P", "PLAYER", "PLAYER", cell(17, y), "LEFT"),
    ]
    return enemies, players, {(17, y): CLIFF}


# The player's commands (rows 8 to 12) and the units whose skills act at their phase's start.
COMMAND_CHARAS = [
    # Drinkers (each with its item in a training block).
    C("R_CURRY", looks=LEAD), C("R_PALLEN", looks=LEAD), C("R_MABO", looks=LEAD),
    # Cure with MAGICSAVE (its EN cost 10 becomes 8), refill, a status weapon.
    C("R_CURER", weapons=["W_R_BLADE", "W_R_CURE"], learned=[("MAGICSAVE", 1)], looks=LEAD),
    C("R_CURED", looks=LEAD),
    C("R_FILLER", weapons=["W_R_BLADE", "W_R_REFILL"], looks=LEAD), C("R_FILLED", looks=LEAD),
    C("R_BOOSTER", weapons=["W_R_BLADE", "W_R_BOOST"], looks=LEAD),
    C("R_BOOSTED", fund={"strength": 370}, looks=LEAD),
    # The collaboration: its user attacks again after its first attack (TWICE_ATTACK_ENEMY).
    C("R_PAIR_A", weapons=["W_R_PAIR", "W_R_PAIRM"], talents=["TWICE_ATTACK_ENEMY"], looks=LEAD),
    C("R_PAIR_B", weapons=["W_R_PAIR_B"], looks=LEAD), C("R_PAIR_C", weapons=["W_R_PAIR_C"], looks=LEAD),
    # A striker and its two possible supporters: the stronger (the default) and the one with
    # LINKAGEATTACK the player chooses.
    C("R_STRIKER", looks=LEAD),
    C("R_LINKER", learned=[("BACKUPATTACK", 1), ("LINKAGEATTACK", 1)], looks=LEAD),
    C("R_HEAVY", weapons=["W_R_LANCE"], learned=[("BACKUPATTACK", 2)], looks=LEAD),
    # HITAWAY and TWICE_ATTACK (at morale 120): after its attack the ring offers MOVE and ATK.
    C("R_HITAWAY", talents=["TWICE_ATTACK"], learned=[("HITAWAY", 1)], looks=LEAD),
    # CONCENT: its CONCENT spirit of cost 15 costs 12.
    C("R_CONCENT", learned=[("CONCENT", 1)], spirits=[("CONCENT", 15)], looks=LEAD),
    # The line-shaped map weapon's user, and the three enemies in its line.
    C("R_LINER", weapons=["W_R_LINE"], looks=LEAD),
    C("R_LINE_IGNORE", talents=["FIELD_IGNORE"]), C("R_LINE_SELDANE", talents=["SELDANE"]), C("R_LINE_PLAIN"),
    # FLOAT: up a cliff its jump of 2 never climbs.
    C("R_FLOAT", talents=["FLOAT"], looks=LEAD),
    # LUCKY: its kill in turn 2 (a foe worth 500 BP) gains 500 x 6 / 5 x 120 / 100.
    C("R_LUCKY", learned=[("LUCKY", 1)], looks=LEAD), C("R_PREY", penalty=500),
    # The enemies the commands strike: they never act nor answer.
    C("R_DUMMY"), C("R_DUMMY_MEKA", talents=["MEKA_BARRIAR"]), C("R_DUMMY_MAGIC", talents=["MAGICBARRIER_A"]),
    # Skills of the phase start.
    C("R_UP_HP_S", talents=["HP_RECOVER_S"], looks=LEAD),
    C("R_UP_HP_M", talents=["HP_RECOVER_M", "EN_RECOVER_S"], looks=LEAD),
    C("R_UP_HP_L", talents=["HP_RECOVER_L", "EN_RECOVER_M"], looks=LEAD),
    C("R_UP_EN_L", talents=["EN_RECOVER_L"], looks=LEAD),
    C("R_UP_SP", learned=[("SPRECOVER", 1)], looks=LEAD),
    C("R_UP_FIGHT", learned=[("FIGHTUP", 1)], looks=LEAD),
    C("R_UP_SPIRIT", learned=[("BATTLESPIRIT", 1)], looks=LEAD),
    C("R_UP_CHALICE", talents=["CHALICE_CONECT"], looks=LEAD),
    C("R_UP_SELDANE", talents=["SELDANE"], looks=LEAD),
    C("R_UP_DIVISION", talents=["TRUE_DIVISION"], looks=LEAD),
    C("R_UP_MOVE", learned=[("MOVE_UP", 2)], talents=["ORIGIN"], looks=LEAD),
]


def command_units():
    rows = []

    def add(name, chara, side, action, x, y, way, train=-1, changes=()):
        rows.append(Unit(name, chara, side, action, cell(x, y), way, train=train, changes=changes))
    # Row 8: the drinkers, the cure, the refill and the status weapon, each beside its ally.
    add("CURRY", "R_CURRY", "PLAYER", "PLAYER", 0, 8, "BOTTOM", train=2, changes=[en(60)])
    add("PALLEN", "R_PALLEN", "PLAYER", "PLAYER", 2, 8, "BOTTOM", train=3, changes=[sp(40)])
    add("MABO", "R_MABO", "PLAYER", "PLAYER", 4, 8, "BOTTOM", train=4, changes=[hp(1000), en(30)])
    add("CURER", "R_CURER", "PLAYER", "PLAYER", 6, 8, "RIGHT")
    add("CURED", "R_CURED", "PLAYER", "PLAYER", 7, 8, "LEFT", changes=[hp(1500)])
    add("FILLER", "R_FILLER", "PLAYER", "PLAYER", 9, 8, "RIGHT")
    add("FILLED", "R_FILLED", "PLAYER", "PLAYER", 10, 8, "LEFT", changes=[en(50)])
    add("BOOSTER", "R_BOOSTER", "PLAYER", "PLAYER", 12, 8, "RIGHT")
    add("BOOSTED", "R_BOOSTED", "PLAYER", "PLAYER", 13, 8, "LEFT")
    # The collaboration at (16, 9) with its partners left and right, its two targets above and
    # below.
    # The partners are placed first: a collaboration weapon links the partners on the map when
    # its unit is placed.
    add("PAIR_B", "R_PAIR_B", "PLAYER", "PLAYER", 15, 9, "TOP")
    add("PAIR_C", "R_PAIR_C", "PLAYER", "PLAYER", 17, 9, "TOP")
    add("PAIR_A", "R_PAIR_A", "PLAYER", "PLAYER", 16, 9, "TOP")
    add("DUMMY_MEKA", "R_DUMMY_MEKA", "ENEMY", "NO", 16, 8, "BOTTOM")
    add("DUMMY_MAGIC", "R_DUMMY_MAGIC", "ENEMY", "NO", 16, 10, "TOP")
    # Row 10: the striker with its supporters left and below, its target right; HITAWAY and its
    # target; CONCENT; the line weapon and the three enemies of its line.
    add("STRIKER", "R_STRIKER", "PLAYER", "PLAYER", 2, 10, "RIGHT")
    add("LINKER", "R_LINKER", "PLAYER", "PLAYER", 1, 10, "RIGHT")
    add("HEAVY", "R_HEAVY", "PLAYER", "PLAYER", 2, 11, "TOP")
    add("DUMMY_S", "R_DUMMY", "ENEMY", "NO", 3, 10, "LEFT")
    add("HITAWAY", "R_HITAWAY", "PLAYER", "PLAYER", 6, 10, "RIGHT", changes=[mental(120)])
    add("DUMMY_H", "R_DUMMY", "ENEMY", "NO", 7, 10, "LEFT")
    add("CONCENT", "R_CONCENT", "PLAYER", "PLAYER", 9, 11, "TOP")
    add("LINER", "R_LINER", "PLAYER", "PLAYER", 11, 10, "RIGHT")
    add("LINE_IGNORE", "R_LINE_IGNORE", "ENEMY", "NO", 12, 10, "LEFT")
    add("LINE_SELDANE", "R_LINE_SELDANE", "ENEMY", "NO", 13, 10, "LEFT", changes=[mental(130)])
    add("LINE_PLAIN", "R_LINE_PLAIN", "ENEMY", "NO", 14, 10, "LEFT")
    add("FLOAT", "R_FLOAT", "PLAYER", "PLAYER", 19, 11, "RIGHT")
    add("LUCKY", "R_LUCKY", "PLAYER", "PLAYER", 5, 12, "RIGHT")
    add("PREY", "R_PREY", "ENEMY", "NO", 6, 12, "LEFT", changes=[hp(2500)])
    # Row 12: the skills of the phase start, struck or drained by the opening's changes.
    ups = [("UP_HP_S", [hp(1500)]), ("UP_HP_M", [hp(1500), en(50)]), ("UP_HP_L", [hp(1500), en(50)]),
           ("UP_EN_L", [en(50)]), ("UP_SP", [sp(30), en(50)]), ("UP_FIGHT", []), ("UP_SPIRIT", []),
           ("UP_CHALICE", [mental(140), hp(1000), en(50)]), ("UP_SELDANE", [hp(1000)]),
           ("UP_DIVISION", [mental(130)]), ("UP_MOVE", [])]
    for n, (name, changes) in enumerate(ups):
        add(name, "R_" + name, "PLAYER", "PLAYER", 10 + n, 12, "TOP", changes=changes)
    return rows, {(20, 11): CLIFF}


# The training blocks: 0 the MAGAZINE of the sling's unit, 1 the VENDRIC, 2 to 4 the drinkers'.
TRAINS = [
    ("SLINGER", "MAGAZINE"), ("VENDRIC", "VENDRIC"), ("CURRY", "CURRY"), ("PALLEN", "PALLEN"), ("MABO", "MABO"),
]


def all_units():
    enemies, lethal, players, terrain = station_units()
    s_enemies, s_players, s_terrain = special_units()
    commands, c_terrain = command_units()
    terrain.update(s_terrain)
    terrain.update(c_terrain)
    # The enemies act in this order: the block's stations, the stations outside it, the rolls,
    # and the lethal blows last.
    units = commands + players + s_players + enemies + s_enemies + lethal
    return units, terrain


def characters():
    return [c for p in PAIRS for c in (p.enemy, p.player)] + \
        [c for t in TRIPLES for c in (t.enemy, t.player)] + SPECIAL_CHARAS + COMMAND_CHARAS


def unique(charas):
    seen, out = set(), []
    for c in charas:
        if c.key not in seen:
            seen.add(c.key)
            out.append(c)
    return out


CHARAS = unique(characters())
CHARA_IDS = ["R_BASE"] + [c.key for c in CHARAS]


def databases(text):
    text("data1/db/chara_rules.xml", [DATA_XML, "<chara>", base_character()] + [c.element() for c in CHARAS] +
         ["</chara>"])
    text("data1/db/weapon_rules.xml", [DATA_XML, "<weapon>"] + [w for _, w in WEAPONS] + ["</weapon>"])


def ground_map(text, path, terrain):
    """The ground's map file over the sample's chips (a cliff's height, as the sample's stone's,
    does not raise its picture)."""
    picture = ((MAP_W + MAP_H) * 32 + 16 + 2 * MAP_MARGIN, (MAP_W + MAP_H) * 16 + 48 + 2 * MAP_MARGIN)
    origin = (MAP_MARGIN + 16 + (MAP_H - 1) * 32, MAP_MARGIN + 24)
    tiles = ['<graphic><sprite name="MOOR_TILE"/><pos x="%d" y="%d"/></graphic>' % (tx, ty)
             for ty in range(0, picture[1], 200) for tx in range(0, picture[0], 240)]
    left, top = MAP_MARGIN + 100, MAP_MARGIN + 120
    lines = [XML, '<map size="%d">' % (MAP_W * MAP_H), '<spritedef src="data1/map/sprite.xml"/>',
             '<back><demo src="back/moor_road.xml"/>' + "".join(tiles) + "</back>",
             '<rect left="%d" top="%d" bottom="%d" right="%d"/>' % (
                 left, top, top + picture[1] - 2 * MAP_MARGIN - 240, left + picture[0] - 2 * MAP_MARGIN - 200),
             '<start index="%d"/>' % cell(8, 9)]

    def link(cx, cy):
        return cy * MAP_W + cx if 0 <= cx < MAP_W and 0 <= cy < MAP_H else -1
    for y in range(MAP_H):
        for x in range(MAP_W):
            chip, cost, steps, (hp_c, en_c, hit_c, defence) = terrain.get((x, y), ROAD)
            px, py = origin[0] + 32 * (x - y), origin[1] + 16 * (x + y)
            lines.append(map_chip_xml(cell(x, y), cost, steps, (hp_c, en_c, hit_c, defence),
                                      (link(x - 1, y), link(x, y - 1), link(x + 1, y), link(x, y + 1)), (px, py), chip))
    text(path, lines + ["</map>"])


def ground(text):
    units, terrain = all_units()
    ground_map(text, "map/r01_ground.map", terrain)
    place, changes = [], []
    for u in units:
        place += ['  <addchara slg="%s" train="%d" chara="%s" phase="%s" action="%s"/>' % (
                      u.name, u.train, u.chara if isinstance(u.chara, str) else u.chara.key, u.side, u.action),
                  '  <addmap slg="%s" index="%d" way="%s" effect="NO"/>' % (u.name, u.at, u.way),
                  '  <setweapon slg="%s"/>' % u.name]
        for kind, amount_type, value in u.changes:
            changes.append('  <chara target="%s" kind="%s" type="%s" value="%d"/>' % (u.name, kind, amount_type, value))
    trains = ['<train name="%s"><lv value="1"/><exp value="500"/><item id="%s" attr="0"/></train>' % t for t in TRAINS]
    text("map/r01_ground.xml", [
        XML, "<slg>",
        "<!-- The proving ground: the rules each read in its own situation -->",
        '<map src="map/r01_ground.map"/>',
        '<victory src="data1/gui/slg_result.xml"/>'] + trains + [
        "<flag>", '  <id name="OPENED" init="0"/>', "</flag>",
        "<id>"] + ['  <map slg="%s"/>' % u.name for u in units] + ["</id>",
        '<def><fun name="OPENING"/></def>',
        '<vic init="0"><check><flag name="OPENED" value="9"/></check></vic>',
        '<lose init="0"><check><death type="ALL" phase="PLAYER"/></check></lose>',
        '<expert init="0"><check><flag name="OPENED" value="9"/></check></expert>',
        '<fun name="SLG_START_EVENT">',
        '  <cond_call name="OPENING"><flag name="OPENED" value="0"/><flag type="SET" name="OPENED" value="1"/>'
        "</cond_call>",
        "</fun>",
        '<fun name="OPENING">',
        '  <fade ctrl="FADE_IN" frame="1" color="BLACK"/>'] + place + changes + [
        '  <fade ctrl="FADE_OUT" frame="8" color="BLACK"/>',
        '  <wait kind="FADE"/>',
        "</fun>",
        "</slg>"])


def chapter(text):
    text("data1/db/scenario.xml", [
        DATA_XML, "<game>",
        '<scenario id="01_C"><title no="1">試しの野</title><slg src="map/r01_ground.xml"/></scenario>',
        '<include src="data1/db/scenario_clears.xml"/>',
        "</game>"])


def write(form_root, text):
    """Writes the proving ground's databases into the form game (form_root, through its text
    writer) and its chapter into the folder beside it, form_rules."""
    databases(text)
    folder = os.path.join(os.path.dirname(os.path.abspath(form_root)), "form_rules")
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    rules = writer(folder)
    chapter(rules)
    ground(rules)
