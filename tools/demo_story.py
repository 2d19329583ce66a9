"""The story after chapter 1: chapter 2 at the ruined mill on both routes ("02_H" for the heroine,
"02_T" for the hero), the hand-over chapter, the three clear chapters with an epilogue each and
the two continuation chapters after the good ending ("52_C", "53_C").

Chapter 2: an adventure at the mill (the miller's son joins, is trained and brings a MEDI), the
mill map (16 x 12 cells with a hill and a stream bank that limit moves and jumps, map weapons on
an enemy automaton and on the new ally, an expert condition, the raiders' leader arriving in turn
3), a closing adventure that names the clear chapter, the route's ending clip and the notices.

Also: the new characters' and weapons' database entries, battle animation and map tokens, the
map's battle background, the dictionaries' rows, the map, boss and ending themes."""
import math
import re

import demo_glyphs
from demo_common import *  # noqa: F401,F403
import demo_battle_backs
import demo_map_panels

# ---------------------------------------------------------------------------------------------
# Names registered at import, before make_demo.py writes the boot databases.

ALLY = "PLAYER_HESK"
MILL_AUTOMATON = "MILL_AUTOMATON"
BOSS = "RAIDER_LORD_VARGA"
CHARA_IDS.extend([ALLY, MILL_AUTOMATON, BOSS])
# The ally's hammer and mortar (a thrown map weapon), the automaton's steam burst (a map weapon
# round itself) and the leader's blade.
WEAPONS = [
    # key, shown name, power, (all min, max), (core min, max), height, map weapon field or None, EN
    ("W_MILL_HAMMER", "粉ひき槌", 1000, (1, 1), (1, 1), 1, None, 0),
    ("W_MILL_MORTAR", "石臼砲", 1300, (2, 4), (1, 1), 3, ("THROW", 1), 30),
    ("W_STEAM_BURST", "蒸気噴射", 1000, (1, 1), (1, 1), 1, ("CENTER", 1), 20),
    ("W_VARGA_BLADE", "首領の大刀", 1500, (1, 1), (1, 1), 2, None, 0),
]
WEAPON_IDS.extend(w[0] for w in WEAPONS)
# Flags the hand-over and the intermission write (the program's own names).
FLAG_IDS.extend(["HANDOVER", "ENEMY_TRAIN", "VICTORY"])

# Theme of the mill map, the leader's theme and the ending's.
MILL_THEME = [(196, 1), (247, 1), (294, 2), (330, 1), (294, 1), (247, 2), (220, 1), (247, 1), (196, 3), (0, 1)]
BOSS_THEME = [(147, 1), (175, 1), (147, 1), (208, 1), (196, 2), (175, 1), (147, 1), (131, 2), (147, 4)]
ENDING_THEME = [(262, 2), (330, 2), (392, 2), (523, 3), (494, 1), (440, 2), (392, 2), (330, 2), (392, 4)]
MUSIC_TRACKS.extend([("MILL", "mill", MILL_THEME, 0.32), ("BOSS", "boss", BOSS_THEME, 0.28),
                     ("ENDING", "ending", ENDING_THEME, 0.4)])

# The chapters. 02_H and 02_T share the mill's adventures and map; only the ending clip differs.
# The expert values: a proficiency of 1 (the mill's expert condition met, or chapter 1's)
# opens the good ending.
MILL_STEPS = ('<adv src="adv/02_mill.txt"/><slg src="map/02_mill.xml"/><adv src="adv/02_mill_end.txt"/>'
              '<edr src="%s"/><end src="data1/gui/end.xml"/>')
SCENARIO_ENTRIES.extend([
    '<scenario id="02_H"><title no="2">水車小屋の跡</title><expert normal="1" hard="2"/>' +
    MILL_STEPS % "data1/gui/ed_mill_heroine.xml" + "</scenario>",
    '<scenario id="02_T"><title no="2">水車小屋の跡</title><expert normal="1" hard="2"/>' +
    MILL_STEPS % "data1/gui/ed_mill_hero.xml" + "</scenario>",
    '<scenario id="HANDOVER"><title no="0">引き継ぎ</title><adv src="adv/00_handover.txt"/></scenario>',
    # A clear chapter closes the game: its epilogue, then the ending (the clear data may be saved)
    # and the title. Without the ending the intermission after the epilogue would offer the same
    # clear chapter again for ever (the epilogue names no chapter after it).
    *['<scenario id="CLEAR_%s"><title no="3">後日談</title><adv src="adv/clear_%s.txt"/>'
      '<ed src="data1/gui/ed_clip.xml"/></scenario>' % (kind.upper(), kind) for kind in ("normal", "good", "true")],
    '<scenario id="52_C"><title no="52">霧の向こう</title><adv src="adv/52_beyond.txt"/></scenario>',
    '<scenario id="53_C"><title no="53">灯りの帰る道</title><adv src="adv/53_return.txt"/></scenario>',
])

# Each character's face (tools/demo_faces.py draws them).
CHARA_FACES = {ALLY: "FACE_HESK", MILL_AUTOMATON: "FACE_MILL_AUTOMATON", BOSS: "FACE_VARGA"}
LEAD_INIT = ('<character id="%s"><init name="%s"><face id="%s"/><map src="map/%s.xml"/>'
             '<demo src="demo/%s.dat" symbol="%s"/><nature type="STRONG"/><growth type="FIGHT_STANDART"/>%s'
             '<fund strength="%d" magic="60" hit="%d" defence="%d" avoid="%d" skill="80" sp="%d"/>'
             '<battle hp="%d" en="%d" tough="%d" quick="110" move="%d" jump="%d"/>%s%s'
             '<weaponcost type="%s"/><item num="%d"/></init><growth>%s</growth></character>')


def chara_entry(key, name, token, actor, penalty, fund, battle, weapons, rank, items, growth="", talent=""):
    """token: the map token file (map/<token>.xml); actor: the battle animation (demo/<actor>.dat)."""
    strength, hit, defence, avoid, sp = fund
    hp, en, tough, move, jump = battle
    # A character with list chips of its own has a map symbol file of its own (make_demo.OWN_CHIPS).
    own = {ALLY: "hesk"}
    return LEAD_INIT % (key, name, CHARA_FACES[key], own.get(key, token), actor, token.upper(), penalty, strength, hit, defence,
                        avoid, sp, hp, en, tough, move, jump, talent,
                        "".join('<weapon id="%s"/>' % w for w in weapons), rank, items, growth)


CHARA_ENTRIES.extend([
    # The miller's son: slow and sure-footed, the mortar reaches over the bank.
    chara_entry(ALLY, "粉屋のヘスク", "lead", "hesk", "", (110, 120, 100, 90, 50), (3000, 160, 850, 4, 2),
                ["W_MILL_HAMMER", "W_MILL_MORTAR"], "B", 2,
                '<spirit lv="1" id="CONCENT" attr="10"/>', '<talent id="COUNTER" attr="1"/>'),
    chara_entry(MILL_AUTOMATON, "水車の機械兵", "automaton", "mill_automaton", '<penalty value="300"/>', (100, 100, 90, 60, 20),
                (2800, 120, 800, 3, 1), ["W_MILL_ARM", "W_STEAM_BURST"], "C", 0),
    # The leader comes late (turn 3, on the hill): he falls within the expert condition's six
    # turns only to a party that climbs to meet him at once.
    chara_entry(BOSS, "盗賊団の首領ヴァルガ", "raider", "varga", '<penalty value="800"/>', (130, 130, 100, 90, 40),
                (1600, 150, 900, 4, 2), ["W_VARGA_BLADE"], "C", 0),
])

for key, name, power, (amin, amax), (cmin, cmax), height, field, en in WEAPONS:
    aid = ""
    if field:
        # A map weapon: its demo file holds the cut-in the map weapon's start plays.
        aid = '<aid><field type="%s" friend="false" size="%d" src="demo/%s_field.xml"/></aid>' % (
            field[0], field[1], key.lower())
    # Every weapon's demo file is its battle animation definition; a map weapon's cut-in, which
    # its start plays, is the symbol file its field names.
    demo = "demo/%s.xml" % key.lower()
    WEAPON_ENTRIES.append(
        '<weaponinfo id="%s" name="%s"><demo src="%s"/><kind type="FIGHT"/>'
        '<attr p="true" m="false" t="false" f="%s"/><attack><power value="%d"/><all min="%d" max="%d"/>'
        '<core min="%d" max="%d"/><height value="%d"/></attack><corect hit="5" ct="0"/>%s<train type="C"/>%s'
        "</weaponinfo>" % (key, name, demo, "true" if field else "false", power, amin, amax, cmin, cmax,
                           height, '<need mental="0" ballet="0" en="%d"/>' % en if en else "", aid))

# Dictionary rows: (no, key, name, ruby, origin, ncv, profile, intro, comment). The automaton's
# profile holds "ソ" and "表", whose second byte in CP932 is a backslash.
DICT_CHARA_ENTRIES.extend([
    (4, "RAIDER", "荒れ野の盗賊", "あれののとうぞく", "FEN", "街道の盗賊", "霧の荒れ野を渡り歩く。\\n荷車を狙う。",
     "見張り小屋の近くに現れる。", "名は名乗らない。"),
    (5, "AUTOMATON", "古い機械兵", "ふるいきかいへい", "FEN", "古いからくり", "盗賊に起こされた番兵。",
     "街道の奥で目を覚ます。", "ソルムと呼ばれる型。"),
    (6, "RAIDER_CHIEF", "盗賊の頭ガルム", "とうぞくのかしらがるむ", "FEN", "盗賊の頭", "荒れ野の盗賊を束ねる。",
     "二つ目の番に駆けつける。", "声だけは大きい。"),
    (7, ALLY, "粉屋のヘスク", "こなやのへすく", "MOOR", "粉屋の息子", "水車小屋で育つ。\\n石臼を砲に変えた。",
     "水車小屋の跡で仲間に加わる。", "力持ちで口数は少ない。"),
    (8, MILL_AUTOMATON, "水車の機械兵", "すいしゃのきかいへい", "FEN", "水車のからくり",
     "ソルム型の改造機。\\n表の板に蒸気の管。", "水車小屋を守らされている。", "周りを蒸気で焼く。"),
    (9, BOSS, "盗賊団の首領ヴァルガ", "とうぞくだんのしゅりょうヴァルガ", "FEN", "盗賊団の首領",
     "荒れ野の盗賊団をまとめる。\\n大刀を振るう。", "三つ目の番に丘へ現れる。", "灯りを憎む。"),
])
DICT_SOUND_ENTRIES.extend([
    (2, "MOOR_ROAD", "荒れ野の道", "ランタン・ワークス", "第1章の地図", "夜の街道を進む曲。"),
    (3, "MILL", "水車小屋の跡", "ランタン・ワークス", "第2章の地図", "止まった水車。\\n流れだけが続く。"),
    (4, "BOSS", "首領ヴァルガ", "ランタン・ワークス", "首領の登場", "低い太鼓の曲。"),
    (5, "ENDING", "灯りの帰る道", "ランタン・ワークス", "エンディング", "夜明けの荒れ野。\\n灯りが村へ戻る。"),
])


# ---------------------------------------------------------------------------------------------
# Adventures.

def backdrop(top, bottom, ground, wheel):
    """640 x 480: a sky gradient over the ground; with wheel, a broken mill wheel on the right."""
    def pixel(x, y):
        if wheel:
            d = math.hypot(x - 470, y - 250)
            if 70 <= d <= 80 or (d < 76 and (abs(x - 470) < 5 or abs(y - 250) < 5)) and y < 300:
                return (60, 46, 34)
            if 380 <= x <= 430 and 170 <= y <= 300:
                return (88, 74, 60)
        if y < 300:
            return mix(top, bottom, y / 300.0)
        shade = 0.85 + 0.15 * math.sin(x / 19.0 + y / 13.0)
        return tuple(int(c * shade) for c in ground)
    return pixel


STORY_BACKS = [("MILL", "mill.bmp", "水車小屋の跡", ((90, 120, 160), (200, 180, 140), (70, 90, 50), True)),
               ("MILL_DAWN", "mill_dawn.bmp", "夜明けの水車小屋", ((200, 150, 120), (250, 220, 170), (80, 100, 60), True)),
               ("VILLAGE", "village.bmp", "荒れ野の村", ((50, 60, 110), (170, 130, 100), (90, 80, 60), False))]


def adventure_backs():
    for name, picture, _, (top, bottom, ground, wheel) in STORY_BACKS:
        bmp24("data1/adv/" + picture, 640, 480, backdrop(top, bottom, ground, wheel))
    text("data1/adv/story_plane.xml", [XML, "<planedef>"] +
         ['<plane name="%s" src="data1/adv/%s"/>' % (n, p) for n, p, _, _ in STORY_BACKS] + ["</planedef>"])
    text("data1/adv/story_sprite.xml", [XML, "<spritedef>", '<planedef src="data1/adv/story_plane.xml"/>'] +
         ['<sprite name="%s"><plane name="%s"/><rect left="0" top="0" right="640" bottom="480"/></sprite>'
          % (n, n) for n, _, _, _ in STORY_BACKS] + ["</spritedef>"])
    text("data1/adv/story_back.xml", [XML, "<back>", '<spritedef src="data1/adv/story_sprite.xml"/>'] +
         ['<backinfo id="%s" name="%s"><sprite name="%s"/></backinfo>' % (n, words, n)
          for n, _, words, _ in STORY_BACKS] + ["</back>"])


def msg(side, face, words):
    return ['  <msg side="%s" chara="%s" face="NORMAL">%s</msg>' % (side, face, words), '  <wait kind="INPUT"/>']


def shown_as_they_speak(body):
    """The body with each window shown right after its speaker's first message, so that no window
    is ever on the screen without words (showing a window ends the frame, so it comes after the
    message, not before). A <cond> block may not be compiled: a window first shown inside one
    is shown again by the next message of its side after the block."""
    out, shown, outer = [], set(), []
    for line in body:
        out.append(line)
        words = line.strip()
        if words.startswith("<cond") and not words.endswith("</cond>"):
            outer.append(set(shown))
        elif words == "</cond>":
            shown = outer.pop()
        elif words.startswith("<msg "):
            side = re.search(r'side="(\w+)"', words).group(1)
            if side not in shown:
                out.append('  <state side="%s" ctrl="VISIBLE" flag="true"/>' % side)
                shown.add(side)
    return out


def scene(path, back, music, body, fade_music=True):
    """An adventure: fade in on the background with its music, the body with each window shown
    as its side first speaks, and the music faded out (unless the next step goes on with it)."""
    lines = [XML, "<adv>", '<backdef src="data1/adv/story_back.xml"/>', "<main>",
             '  <fade ctrl="FADE_IN" frame="1" color="BLACK"/>', '  <back id="%s"/>' % back,
             '  <bgm ctrl="PLAY" id="%s"/>' % music,
             '  <fade ctrl="FADE_OUT" frame="30"/>', '  <wait kind="FADE"/>'] + shown_as_they_speak(body)
    if fade_music:
        lines += ['  <bgm ctrl="FADE_OUT" fade="30"/>', '  <wait kind="BGM"/>']
    text(path, lines + ["</main>", "</adv>"])


def adventures():
    # Chapter 2's opening: the mill, the miller's son joins the party.
    scene("adv/02_mill.txt", "MILL", "MILL", [
        *msg("LEFT", "FACE_DOVAN", "水車が止まっている。\\n粉屋はどこへ行った？"),
        '  <cond hero="DOVAN">', *msg("RIGHT", "FACE_MIRETH", "隊長、丘の上に煙が見えるわ。"), "  </cond>",
        '  <cond hero="MIRETH">', *msg("LEFT", "FACE_DOVAN", "ミレス、あの機械兵の声は聞こえるか？"),
        *msg("RIGHT", "FACE_MIRETH", "ええ。水車を回せと命じられているみたい。"), "  </cond>",
        *msg("RIGHT", "FACE_HESK", "粉屋のヘスクだ。\\n盗賊どもに小屋を取られた。"),
        *msg("RIGHT", "FACE_HESK", "この石臼砲で手を貸す。\\n土手の向こうまで届くぞ。"),
        '  <valid ctrl="ADD"><chara id="%s"/></valid>' % ALLY,
        '  <se ctrl="PLAY" id="JOIN"/>',
        # Joining gives him no roster record, and experience goes only to a record that exists:
        # a copy onto himself makes his (a fresh one, level 1), so the 300 points raise him to
        # level 2 before the map.
        '  <train id="%s" kind="COPY" value="%s"/>' % (ALLY, ALLY),
        '  <train id="%s" kind="EXP" type="ADD" value="300"/>' % ALLY,
        '  <item_ctrl ctrl="ADD"><item id="MEDI" value="1"/></item_ctrl>',
        *msg("LEFT", "FACE_DOVAN", "丘と土手に気をつけろ。\\n登れる所は限られている。"),
    ])
    # The closing: the clear chapter follows the proficiency; a handed-over game that reaches it
    # has the true end.
    scene("adv/02_mill_end.txt", "MILL_DAWN", "ENDING", [
        '  <se ctrl="PLAY" id="WHEEL"/>',
        *msg("RIGHT", "FACE_HESK", "水車がまた回り出した。\\nありがとう。"),
        '  <cond hero="DOVAN">', *msg("LEFT", "FACE_DOVAN", "見張り小屋へ戻ろう。\\n灯りを絶やすな。"), "  </cond>",
        '  <cond hero="MIRETH">', *msg("LEFT", "FACE_MIRETH", "からくりの声が静かになったわ。"), "  </cond>",
        # The last <next> that holds counts; the blocks stay flat (a skipped block ends at the
        # first "</cond>" after it).
        '  <cond expert="HARD"><next id="CLEAR_GOOD"/></cond>',
        '  <cond flag="HANDOVER" value="1"><next id="CLEAR_TRUE"/></cond>',
        '  <cond flag="HANDOVER" value="2"><next id="CLEAR_TRUE"/></cond>',
        '  <cond expert="NORMAL"><next id="CLEAR_NORMAL"/></cond>',
    ], fade_music=False)
    scene("adv/00_handover.txt", "VILLAGE", "STATUS", [
        *msg("LEFT", "FACE_DOVAN", "また荒れ野に霧が出た。\\n盗賊どもも強くなっている。"),
        *msg("RIGHT", "FACE_MIRETH", "前の旅のことは覚えているわ。\\nもう一度行きましょう。"),
    ])
    epilogues = [("clear_normal", "VILLAGE", "村に灯りが戻った。\\n見張りの夜は続く。"),
                 ("clear_good", "MILL_DAWN", "水車が粉をひく音がする。\\n荒れ野は少しだけ明るい。"),
                 ("clear_true", "MILL_DAWN", "霧が晴れた。\\n古いからくりはもう眠っている。")]
    for stem, back, words in epilogues:
        scene("adv/%s.txt" % stem, back, "ENDING", [*msg("LEFT", "FACE_DOVAN", words)])
    scene("adv/52_beyond.txt", "MILL_DAWN", "MILL", [
        *msg("RIGHT", "FACE_MIRETH", "霧の向こうに、まだ灯りがある。"), '  <next id="53_C"/>'])
    scene("adv/53_return.txt", "VILLAGE", "ENDING", [
        *msg("LEFT", "FACE_DOVAN", "灯りを持って帰ろう。\\n村が待っている。"), '  <next id="CLEAR_GOOD"/>'])


# ---------------------------------------------------------------------------------------------
# The mill map: 16 x 12 cells. A stream runs down column 6 with a steep bank (height 3) on its
# east side, crossed only at the ford of the bottom rows; the mill stands on a hill (height 4)
# ringed by a slope (height 2) in the east. The leads jump 2, the raiders and the automaton 1.

MILL_W, MILL_H = 16, 12
MILL_TILE = (240, 200)
# Terrain: colour, move cost, height, (hp, en, hit, defence) corrections.
MILL_TERRAIN = {
    "meadow": ((96, 124, 70), 1, 0, (0, 0, 0, 0)),
    "stream": ((60, 100, 150), 2, 0, (0, 0, -10, -10)),
    "bank": ((120, 100, 70), 1, 3, (0, 0, 10, 10)),
    "ford": ((110, 130, 140), 1, 1, (0, 0, 0, 0)),
    "slope": ((130, 120, 80), 1, 2, (0, 0, 5, 10)),
    "hill": ((160, 140, 100), 1, 4, (0, 0, 10, 20)),
}


def mill_terrain(x, y):
    if x == 6:
        return "stream"
    if x == 7:
        return "ford" if y >= 8 else "bank"
    if 11 <= x <= 13 and 3 <= y <= 5:
        return "hill"
    if 10 <= x <= 14 and 2 <= y <= 6:
        return "slope"
    return "meadow"


def mill_map():
    # Raised cells are drawn higher by 8 pixels a step.
    write_map("map/02_mill.map", (MILL_W, MILL_H), MILL_TERRAIN, mill_terrain,
              ("MILL_TILE", "data1/map/mill_tile.bmp", MILL_TILE,
               lambda px, py: mix((34, 44, 30), (52, 64, 40), 0.5 + 0.5 * math.sin((2 * px + py) / 27.0))),
              ("data1/map/mill_plane.xml", "data1/map/mill_sprite.xml", "data1/map/mill_%s.oxa", "MILL_%s"),
              "demo/mill_back.xml", (2, 6), raise_step=8)


def cell(x, y):
    return y * MILL_W + x


def battle_list():
    """Units, conditions and events of the mill. Victory: the leader falls (after arriving);
    defeat: a lead falls; expert: won within turn 6 with nobody down."""
    lines = [XML, "<slg>", "<!-- Chapter 2: the ruined mill -->", '<map src="map/02_mill.map"/>',
             '<victory src="data1/gui/slg_result_mill.xml"/>']

    def train(name, level, exp):
        return ['<train name="%s">' % name, '  <lv value="%d"/>' % level, '  <exp value="%d"/>' % exp, "</train>"]
    lines += train("RAIDER", 3, 150) + train(MILL_AUTOMATON, 4, 250) + train(BOSS, 5, 400)
    lines += ["<flag>", '  <id name="BOSS_ARRIVED" init="0"/>', '  <id name="OPENED" init="0"/>', "</flag>"]
    units = ["DOVAN", "MIRETH", "HESK", "RAIDER_A", "RAIDER_B", "STEAM", "VARGA"]
    lines += ["<id>"] + ['  <map slg="%s"/>' % n for n in units] + ["</id>"]
    lines += ["<def>", '  <fun name="OPENING"/>', '  <fun name="BOSS_ARRIVES"/>', "</def>"]
    lines += ['<vic init="0">',
              '  <check><flag name="BOSS_ARRIVED" value="1"/><not><chara id="VARGA" type="EXIST" value="0"/></not></check>',
              "</vic>", "<lose>",
              '  <check><or><not><chara id="DOVAN" type="EXIST" value="0"/></not>'
              '<not><chara id="MIRETH" type="EXIST" value="0"/></not></or></check>',
              "</lose>", '<expert init="0">',
              # The expert check runs at every victory check: it holds the victory's own terms, so
              # that it is met by the win itself, not by a first phase in which nobody has fallen.
              # "LT" holds up to its turn: a win within turn 6, as the condition's text says.
              '  <check><phase cond="LT" turn="6"/><death type="ALL_ALIVE" phase="PLAYER"/>'
              '<flag name="BOSS_ARRIVED" value="1"/><not><chara id="VARGA" type="EXIST" value="0"/></not></check>',
              "</expert>"]

    def fun(name, body):
        return ['<fun name="%s">' % name] + ["  " + line for line in body] + ["</fun>"]

    def unit(slg, chara, phase, action, at, way, train_no, effect="NO"):
        return ['<addchara slg="%s" train="%d" chara="%s" phase="%s" action="%s"/>' % (slg, train_no, chara, phase, action),
                '<addmap slg="%s" index="%d" way="%s" effect="%s"/>' % (slg, at, way, effect),
                '<setweapon slg="%s"/>' % slg]
    lines += fun("SLG_START_EVENT", [
        '<bgm ctrl="PLAY" id="MILL"/>',
        '<cond_call name="OPENING"><flag name="OPENED" value="0"/><flag type="SET" name="OPENED" value="1"/></cond_call>',
    ])
    # Opens from black like the first map, fading in once the units stand.
    lines += fun("OPENING",
                 ['<fade ctrl="FADE_IN" frame="1" color="BLACK"/>'] +
                 unit("DOVAN", "PLAYER_DOVAN", "PLAYER", "PLAYER", cell(2, 6), "RIGHT", -1) +
                 unit("MIRETH", "PLAYER_MIRETH", "PLAYER", "PLAYER", cell(2, 7), "RIGHT", -1) +
                 unit("HESK", ALLY, "PLAYER", "PLAYER", cell(1, 8), "RIGHT", -1) +
                 unit("RAIDER_A", "RAIDER", "ENEMY", "NORMAL", cell(9, 8), "LEFT", 0) +
                 unit("RAIDER_B", "RAIDER", "ENEMY", "NORMAL", cell(9, 10), "LEFT", 0) +
                 unit("STEAM", MILL_AUTOMATON, "ENEMY", "NORMAL", cell(12, 8), "LEFT", 1) + [
                     '<fade ctrl="FADE_OUT" frame="20" color="BLACK"/>',
                     '<wait kind="FADE"/>',
                     '<effect><load no="1" symbol="BEACON" effect="COMMON"/><addevent no="1" target="MAP" index="%d"/>'
                     '<wait no="1"/><del no="1"/></effect>' % cell(12, 4),
                     # The map's message windows are shown for the words only.
                     '<state visible="true"/>',
                     '<msg side="LEFT" slg="DOVAN" face="NORMAL">土手は高い。\\n浅瀬を渡るしかない。</msg>',
                     '<wait kind="INPUT"/>',
                     '<msg side="RIGHT" slg="HESK" face="NORMAL">石臼砲なら土手越しに届く。</msg>',
                     '<wait kind="INPUT"/>',
                     '<state visible="false"/>',
                     '<sally max="3" index="%d"><chara slg="DOVAN"/><chara slg="MIRETH"/><chara slg="HESK"/>'
                     '<map>%s</map></sally>' % (cell(2, 6), ",".join(str(cell(x, y)) for x in (1, 2, 3) for y in (6, 7, 8))),
                 ])
    lines += fun("PHASE_START_EVENT", [
        '<cond_call name="BOSS_ARRIVES"><phase turn="3" phase="PLAYER"/><flag name="BOSS_ARRIVED" value="0"/>'
        '<flag type="SET" name="BOSS_ARRIVED" value="1"/></cond_call>',
    ])
    lines += fun("BOSS_ARRIVES", [
        '<bgm ctrl="PLAY" id="BOSS"/>'] + unit("VARGA", BOSS, "ENEMY", "NORMAL", cell(12, 4), "LEFT", 2, "BOSS") + [
        '<state visible="true"/>',
        '<msg side="RIGHT" slg="VARGA" face="NORMAL">水車小屋はおれたちの砦だ。\\n灯りなど消してやる！</msg>',
        '<wait kind="INPUT"/>',
        '<msg side="LEFT" slg="DOVAN" face="NORMAL">あれが首領か。丘を登るぞ。</msg>',
        '<wait kind="INPUT"/>',
        '<state visible="false"/>',
        # His coming changes none of the conditions (each list has one, already active; its own
        # check waits for the flag set above): an index under -2 keeps its condition, so nothing
        # is announced as changed.
        '<vic vic="-3" lose="-3" expert="-3" apper="1"/>',
    ])
    text("map/02_mill.xml", lines + ["</slg>"])


def condition_view():
    """The mill's conditions, read into the map's definitions (its symbols come from them)."""
    label_ = label
    conditions = [("VICTORY", ["・盗賊団の首領ヴァルガを倒す"]),
                  ("LOSE", ["・ドヴァンかミレスが倒れる"]),
                  ("EXPERT", ["・6ターン以内に、誰も倒れずに勝つ"])]
    body = []
    for name, lines in conditions:
        body.append('<panel name="COND_%s_0">' % name +
                    "".join(label_("LINE%d" % i, words, 0, 22 * i, 16) for i, words in enumerate(lines)) + "</panel>")
        body.append('<panel name="COND_%s" type="CTRL"><widget name="PAGE0"><panel name="COND_%s_0"/></widget></panel>'
                    % (name, name))
    body.append('<panel name="COND_TITLE">' + label_("CHAPTER_T", "第", 0, 0, 20) + demo_map_panels.num("CAPTER", 46, 24, "TITLE") +
                label_("CHAPTER2_T", "章", 54, 0, 20) +
                '<widget name="STORYTITLE"><text font="GOTHIC" size="20" color="#FFE8B0"/><pos x="90" y="0"/></widget>'
                "</panel>")
    heads = [("VICTORY", "勝利条件", "#FFE8A0"), ("LOSE", "敗北条件", "#FFB0A0"), ("EXPERT", "熟練条件", "#B0E0FF")]
    rows = "".join(label_(n + "_T", w, 24, 50 + 66 * i, 18, c) +
                   '<widget name="%s"><panel name="COND_%s"/><pos x="40" y="%d"/></widget>' % (n, n, 72 + 66 * i)
                   for i, (n, w, c) in enumerate(heads))
    body.append('<panel name="PANEL_VICTORY"><pos x="140" y="100"/>' + demo_map_panels.back() +
                '<widget name="TITLE"><panel name="COND_TITLE"/><pos x="24" y="16"/></widget>' + rows + "</panel>")
    text("data1/gui/slg_result_mill.xml", [XML, "<interface>"] + body + ["</interface>"])


# ---------------------------------------------------------------------------------------------
# Battle animation: the new actors act with chapter 1's body symbols in words of their own; the
# new weapons thrust with the spear's clips; the map weapons' files hold their cut-ins.

def sections():
    return "".join("<%s>%s</%s>" % (tag, "".join('<symbol name="%s_%s" ratio="%d"/>' % (sym, v, r)
                                                   for v, r in (("1", 50), ("2", 100))), tag)
                   for tag, sym in (("attack", "THRUST"), ("hit", "STRUCK"), ("defence", "BLOCKED"), ("avoid", "MISSED")))


# The map weapons' shots in the battle animation: the mortar lobs a millstone shell high over
# to the opponent, the automaton's burst rolls a cloud of steam low across. Each: the picture's
# cell in the shots' sheet and the heights of the path's start, top and end.
SHOTS = {"W_MILL_MORTAR": ("SHELL", (250, 110, 230)), "W_STEAM_BURST": ("STEAM", (250, 215, 225))}
SHOT = 32


def shot_cell(name, x, y):
    """A 32 x 32 shot: a grey stone ball with a rim and a light spot, or a soft white puff."""
    d = math.hypot(x - 15.5, y - 15.5)
    if name == "SHELL":
        if d > 11:
            return (0, 0, 0, 0)
        if d > 9.5:
            return (60, 56, 52, 255)
        lit = max(0.0, 1 - math.hypot(x - 11, y - 11) / 9)
        return mix((120, 116, 110), (230, 226, 215), lit) + (255,)
    puff = min(math.hypot(x - 10, y - 17), math.hypot(x - 21, y - 17) * 1.1, math.hypot(x - 15.5, y - 11) * 1.2)
    if puff > 9:
        return (0, 0, 0, 0)
    return mix((250, 250, 255), (170, 180, 195), puff / 9) + (int(230 - 10 * puff),)


BLAST = 64


def blast_cell(x, y):
    """A 64 x 64 burst where a shot comes down: a white-hot core in a ragged orange flash."""
    dx, dy = x - 31.5, y - 31.5
    d = math.hypot(dx, dy)
    reach = 22 + 8 * math.cos(7 * math.atan2(dy, dx))
    if d > reach:
        return (0, 0, 0, 0)
    return mix((255, 250, 210), (230, 90, 30), d / reach) + (255,)


def shot_pictures():
    names = [v[0] for v in SHOTS.values()]
    oxa("data1/demo/shots.oxa", SHOT * len(names), SHOT, lambda x, y: shot_cell(names[x // SHOT], x % SHOT, y))
    oxa("data1/demo/blast.oxa", BLAST, BLAST, blast_cell)
    text("data1/demo/shot_plane.xml", [XML, "<planedef>", '<plane name="SHOTS" src="data1/demo/shots.oxa"/>',
                                       '<plane name="BLASTS" src="data1/demo/blast.oxa"/>', "</planedef>"])
    text("data1/demo/shot_sprite.xml", [XML, "<spritedef>", '<planedef src="data1/demo/shot_plane.xml"/>'] +
         ['<sprite name="SHOT_%s"><plane name="SHOTS"/><rect left="%d" top="0" right="%d" bottom="%d"/></sprite>'
          % (n, SHOT * i, SHOT * i + SHOT, SHOT) for i, n in enumerate(names)] +
         ['<sprite name="BLAST"><plane name="BLASTS"/><rect left="0" top="0" right="%d" bottom="%d"/></sprite>'
          % (BLAST, BLAST), "</spritedef>"])


def shot_symbols(path, shot, side, body):
    """A map weapon's clips: its quote and the background's run as the spear's, the one who
    fires standing at its place on its side (body: the owner's figure), and the shot flying
    from the actor's side towards the far side in two halves (up to the top, down to the end):
    rightwards from the left side, leftwards from the right; where it comes down it bursts. The
    clip is the animation's only step, so it holds the quote for two seconds at 30 frames a
    second before the scene fades out. A map weapon's animation has no opponent, so its clips
    name no reserved symbol. Variant 2 flies a little slower."""
    name, (start, top, end) = shot

    def draw(x, y, size=SHOT, alpha=100):
        if side == "RIGHT":
            x = 640 - size - x
        return '<draw x="%d" y="%d" alpha="%d" width="100" height="100" angle="0"/>' % (x, y, alpha)

    def clip(clip_name, half):
        flight, whole = 2 * half, 2 * half + 60
        landing = draw(460 + (SHOT - BLAST) // 2, end + (SHOT - BLAST) // 2, BLAST)
        return ('<movieclip name="%s" type="DEMO"><layer>'
                '<keyframe><msg no="0"/><change value="1"/></keyframe>'
                '<keyframe><back vel="LEFT_5"/><change value="%d"/></keyframe>'
                '<keyframe><back type="ALL" visible="true"/><change value="8"/></keyframe></layer>'
                '<layer><keyframe><symbol name="OWNER_G"/><change value="%d"/>%s</keyframe></layer>'
                '<layer><tween><symbol name="SHOT_G"/><change value="%d"/>%s%s</tween>'
                '<tween><symbol name="SHOT_G"/><change value="%d"/>%s%s</tween></layer>'
                '<layer><tween><symbol name="BLAST_G"/><change value="%d"/>%s%s</tween>'
                '<tween><symbol name="BLAST_G"/><change value="24"/>%s%s</tween></layer></movieclip>'
                % (clip_name, flight - 1, whole, draw(BATTLE_SIDES[side]["rest"] if side == "LEFT"
                                                       else 640 - BATTLE_SIDES[side]["rest"] - 64, 200, 64),
                   half, draw(200, start), draw(330, top), half, draw(330, top), draw(460, end),
                   flight, landing.replace('alpha="100"', 'alpha="0"'), landing.replace('alpha="100"', 'alpha="0"'),
                   landing, landing.replace('alpha="100"', 'alpha="0"')))
    clips = ['<graphic name="SHOT_G"><sprite name="SHOT_%s"/></graphic>' % name,
             '<graphic name="BLAST_G"><sprite name="BLAST"/></graphic>',
             '<graphic name="OWNER_G"><sprite name="%s"/></graphic>' % body,
             clip("SHOT_1", 8), clip("SHOT_2", 10)]
    text(path, [XML, "<symbol>", '<spritedef src="data1/demo/sprite.xml"/>',
                '<spritedef src="data1/demo/shot_sprite.xml"/>'] + clips + ["</symbol>"])


def shot_sections():
    """Every section of a map weapon plays its shot (its animation shows no reaction)."""
    return "".join("<%s>%s</%s>" % (tag, '<symbol name="SHOT_1" ratio="50"/><symbol name="SHOT_2" ratio="100"/>', tag)
                   for tag in ("attack", "hit", "defence", "avoid"))


def battle_animation():
    # Hesk stands as the miller's own figure (its symbols come with the leads').
    # Each: its token, face, side, symbols, its quotes, the lists its struck weapons attack with
    # (a map weapon's shot speaks only its first line) and their words on the outcome.
    actors = [("hesk", "FACE_HESK", "RIGHT", "hesk", [("ATTACK", "石臼の重さを知れ！"), ("HAMMER", "槌の一撃だ！"),
                                                     ("GUARD", "効かないな。"), ("HURT", "ぐうっ……\\n腰に来たわい。"),
                                                     ("DODGE", "おっと。")],
               ("HAMMER",), ["効いたろう！", "受け止めたか。", "空振りか！"]),
              ("mill_automaton", "FACE_MILL_AUTOMATON", "LEFT", "automaton",
               [("ATTACK", "蒸気、放出。"), ("BURST", "高圧蒸気、全方位噴射。"), ("GUARD", "装甲健在。"),
                ("HURT", "圧力低下。機能、維持困難。"), ("DODGE", "回避行動。")], ("ATTACK",), ["命中ヲ確認。", "装甲ニ阻マレタ。", "目標、ロスト。"]),
              ("varga", "FACE_VARGA", "LEFT", "raider", [("ATTACK", "灯りごと斬り捨てる！"), ("GUARD", "ぬるい！"),
                                                        ("HURT", "ぐっ……\\nこの俺が、押されるだと。"), ("DODGE", "遅いわ。")],
               ("ATTACK",), ["斬った！", "受けたか、小僧。", "ちょこまかと……"])]
    for token, face, side, body, quotes, attacks, outcome in actors:
        text("demo/%s_quotes.xml" % token, [XML, "<demo_msg>"] + quote_lists(side, face, quotes, attacks, outcome) +
             ["</demo_msg>"])
        text("demo/%s.dat" % token, [XML, "<demodef>", '<symboldef src="demo/%s_symbols.xml"/>' % body,
                                     '<msgdef src="demo/%s_quotes.xml"/>' % token,
                                     # Half its HP or more left, it takes the blow; below, it is hurt.
                                     '<msg_cond name="DEFENCE"><cond type="HP" cond="50" msg="GUARD"/>'
                                     '<cond type="RANDOM" cond="100" msg="HURT"/></msg_cond>',
                                     '<msg_cond name="AVOID"><cond type="RANDOM" cond="100" msg="DODGE"/></msg_cond>',
                                     "</demodef>"])
    owners = {"W_MILL_HAMMER": "hesk", "W_MILL_MORTAR": "hesk", "W_STEAM_BURST": "mill_automaton",
              "W_VARGA_BLADE": "varga"}
    # The side each owner stands on in the battle animation: the party's ally on the right.
    sides = {"hesk": "RIGHT", "mill_automaton": "LEFT", "varga": "LEFT"}
    # The figure each owner stands as, and the line each weapon's attack speaks (its owner's
    # "ATTACK" unless the weapon has one of its own).
    bodies = {"hesk": "BODY_MILLER", "mill_automaton": "BODY_MACHINE", "varga": "BODY_FOE"}
    lines = {"W_MILL_HAMMER": "HAMMER", "W_STEAM_BURST": "BURST"}
    shot_pictures()
    for key, _, _, _, _, _, field, _ in WEAPONS:
        # The map weapons fire their own shots; the chief's blade and the miller's hammer strike
        # with clips of their own.
        side = sides[owners[key]]
        symbols = ("demo/%s_symbols.xml" % key.lower() if field else
                   {"W_VARGA_BLADE": BLADE_SYMBOLS, "W_MILL_HAMMER": HAMMER_SYMBOLS}.get(key, SPEAR_SYMBOLS[side]))
        if field:
            shot_symbols(symbols, SHOTS[key], side, bodies[owners[key]])
        text("demo/%s.xml" % key.lower(), [XML, "<demodef>", '<symboldef src="%s"/>' % symbols,
                                           shot_sections() if field else sections(),
                                           '<msgdef src="demo/%s_quotes.xml"/>' % owners[key],
                                           '<msg_cond name="ATTACK"><cond type="RANDOM" cond="100" msg="%s"/>'
                                           "</msg_cond>" % lines.get(key, "ATTACK"), "</demodef>"])
        if field:
            # The map weapon's cut-in: a bar sweeps across the screen with the weapon's sound, at its
            # own size (200 pixels) from just off the left edge to just off the right.
            text("demo/%s_field.xml" % key.lower(), [
                XML, "<symbol>", '<spritedef src="data1/demo/sprite.xml"/>',
                '<graphic name="CUTIN_BAR_G"><sprite name="CUTIN"/></graphic>',
                '<movieclip name="CUTIN" type="DEMO"><layer><tween><symbol name="CUTIN_BAR_G"/><change value="16"/>'
                '<draw x="-200" y="220" alpha="100" width="100" height="100" angle="0"/>'
                '<draw x="640" y="220" alpha="100" width="100" height="100" angle="0"/></tween>'
                "<keyframe><end/></keyframe></layer><layer><keyframe><se id=\"HIT\"/></keyframe></layer></movieclip>",
                "</symbol>"])

    # The mill's battle background: a dawn sky behind the far hills and the meadow, grass tufts
    # in front; the strips are the battle backgrounds' own pictures (their symbols' file).
    vel = "<vel>%s</vel>" % "".join('<%d value="%g"/>' % (k, k * 0.5) for k in range(1, 11))
    strip = ('<line type="%s" no="%d" y="%d"><symbol name="%s" x="0" left="-640" right="640" move="640"/>'
             '<symbol name="%s" x="640" left="-640" right="640" move="640"/>%s</line>')
    text("demo/mill_back.xml", [XML, '<demo_back forward="1" back="3">',
                                '<symboldef src="%s"/>' % demo_battle_backs.SYMBOLS,
                                strip % ("BACK", 0, 0, "BB_SKY_DAWN_G", "BB_SKY_DAWN_G", vel),
                                strip % ("BACK", 1, 140, "BB_HILLS_G", "BB_HILLS_G", vel),
                                strip % ("BACK", 2, 250, "BB_GROUND_G", "BB_GROUND_G", vel),
                                strip % ("FORWARD", 0, 410, "BB_TUFTS_G", "BB_TUFTS_G", vel), "</demo_back>"])


# ---------------------------------------------------------------------------------------------
# The endings: one clip "ED" a route, drawn over the ending screen's black back.

# What each route's ending tells, under its picture.
ENDING_WORDS = {
    True: ["水車小屋は取り戻された。", "ドヴァンは見張り小屋へ戻り、", "今夜も荒れ野に灯りをともす。"],
    False: ["水車は再び回り出した。", "ミレスは村の薬を届け、", "からくりの声はもう聞こえない。"],
}


def ending_picture(hero):
    """The whole screen: the dawn over the mill in a frame, the route's lines under it."""
    top, bottom = ((60, 90, 150), (250, 200, 140)) if hero else ((120, 70, 110), (250, 180, 150))
    writing = demo_glyphs.Writing()
    for i, words in enumerate(ENDING_WORDS[hero]):
        writing.add(words, 22, 320, 318 + 38 * i, (245, 235, 215), centre=True)
    writing.add("― 完 ―", 18, 320, 440, (200, 180, 140), centre=True)

    def scene(x, y):
        d = math.hypot(x - 160, y - 150)
        if d < 28:
            return (255, 230, 150)
        if y > 180 + int(10 * math.sin(x / 30.0)):
            return mix((40, 60, 30), (20, 30, 16), (y - 180) / 60.0)
        return mix(top, bottom, y / 240.0)

    def pixel(x, y):
        if 160 <= x < 480 and 40 <= y < 280:
            return scene(x - 160, y - 40)
        if 157 <= x < 483 and 37 <= y < 283:
            return (150, 130, 100)
        return writing.pixel(x, y, (0, 0, 0))
    return pixel


def endings():
    for stem, hero in (("hero", True), ("heroine", False)):
        bmp24("data1/gui/ed_mill_%s.bmp" % stem, 640, 480, ending_picture(hero))
        name = "ED_MILL_%s" % stem.upper()
        text("data1/gui/ed_mill_%s_plane.xml" % stem, [XML, "<planedef>",
                                                       '<plane name="%s" src="data1/gui/ed_mill_%s.bmp"/>' % (name, stem),
                                                       "</planedef>"])
        text("data1/gui/ed_mill_%s_sprite.xml" % stem, [
            XML, "<spritedef>", '<planedef src="data1/gui/ed_mill_%s_plane.xml"/>' % stem,
            '<sprite name="%s"><plane name="%s"/><rect left="0" top="0" right="640" bottom="480"/></sprite>' % (name, name),
            "</spritedef>"])
        # Long enough to read the lines: 1 s in, 5 s held, 0.5 s out. A clip's alpha and sizes
        # are written in per cent: the picture fills the screen at its own size, wholly drawn.
        draw = '<draw x="0" y="0" alpha="%d" width="100" height="100" angle="0"/>'
        text("data1/gui/ed_mill_%s.xml" % stem, [
            XML, "<symbol>", '<spritedef src="data1/gui/ed_mill_%s_sprite.xml"/>' % stem,
            '<graphic name="%s_G"><sprite name="%s"/></graphic>' % (name, name),
            '<movieclip name="ED" type="DEMO"><layer>'
            '<tween><symbol name="%s_G"/><change value="60"/>%s%s</tween>' % (name, draw % 0, draw % 100) +
            '<keyframe><symbol name="%s_G"/><change value="300"/>%s</keyframe>' % (name, draw % 100) +
            '<tween><symbol name="%s_G"/><change value="30"/>%s%s</tween>' % (name, draw % 100, draw % 0) +
            "<keyframe><end/></keyframe></layer></movieclip>", "</symbol>"])


def write():
    adventure_backs()
    adventures()
    mill_map()
    battle_list()
    condition_view()
    battle_animation()
    endings()
