"""The form game's drill yard: the map the hero's game plays before the ford (the heroine's game
ends it at once). Its start stages two exchanges of all the battle animation's forms on its own
files: characters and weapons with animation definitions, symbols and quotes of their own, a
battle background of both layers named by its own map file; its player then attacks with the
animation on and casts every spirit the sample game leaves out from the spirit ring.

Called from tools/make_form_game.py, which lists the yard's characters and weapons after its own
(so that no id of the ford moves), includes the yard's databases and puts the yard's map in the
chapter.
"""

XML = '<?xml version="1.0" encoding="Shift_JIS"?>'
DATA_XML = "<?xml?>"

CHARA_IDS = ["YARD_LUNE", "YARD_ARDEN", "YARD_ASH", "YARD_BRAM", "YARD_COLE", "YARD_DELL", "YARD_EDDA", "YARD_FENN",
             "YARD_BRUTE", "YARD_WARD", "YARD_HEIR", "YARD_HEXER", "YARD_SCOUT"]
WEAPON_IDS = ["W_YARD_JAB", "W_YARD_GAUGE", "W_YARD_GALE", "W_YARD_SPARK", "W_YARD_DRILL_HIT", "W_YARD_DRILL_AVOID",
              "W_YARD_DRILL_EN", "W_YARD_HEX"]
MAP = "map/f00_yard.xml"

# The yard's map: 8 x 6 cells; a cell's index is y * 8 + x.
WIDTH, HEIGHT = 8, 6

# The battle animation's step names that a character's definition answers by name.
POSES = ["INTRO", "EXIT", "INTRO_REVENGE", "INTRO_REVERSE", "INTRO_COUNTER", "INTRO_BACK_DEF", "INTRO_BACK_ATTACK",
         "WAIT_ATTACK_SKILL", "WAIT_ATTACK_WEAPON", "WAIT_COUNTER_DEF", "WAIT_ATTACK_HP", "WAIT_COUNTER_SKILL",
         "WAIT_COUNTER_WEAPON", "WAIT_ATTACK_DEF", "WAIT_COUNTER_HP", "WAIT_COUNTER_BACK_DEF",
         "WAIT_ATTACK_BACK_SKILL", "WAIT_ATTACK_BACK_WEAPON", "WAIT_ATTACK_BACK_DEF", "WAIT_ATTACK_BACK_HP"]
# The condition steps, each as long as its place in the list plus 2 frames.
CONDITION_STEPS = ["WAIT_JOUTAI_ACTION", "WAIT_JOUTAI_MOVE", "WAIT_JOUTAI_DEFENCE", "WAIT_JOUTAI_HIT",
                   "WAIT_JOUTAI_AVOID", "WAIT_JOUTAI_EN"]
REACTIONS = ["HIT", "AVOID", "DEFENCE", "DEFAULT"]
FORMS = [("", "NORMAL"), ("_SIZE", "SIZE"), ("_ROTATE", "ROTATE"), ("_MORPH", "MORPH")]

# The characters' battle animation definitions: the party shares one and so do the foes, but
# the ward and its heir, whose bodies a weapon's strike shows, have their own. Each body is a cut
# of one of the sample game's body pictures (64 x 96) whose width names the definition (its place
# in the list + 60) and whose height the reaction (92 + its place in REACTIONS), so that a test can tell
# whose body a frame shows and in which reaction.
LOOKS = [("party", "BODY_PARTY", True), ("foe", "BODY_FOE", False), ("ward", "BODY_MACHINE", False),
         ("heir", "BODY_MACHINE", False)]


def body_width(looks):
    return 60 + [entry[0] for entry in LOOKS].index(looks)


def demo_file(looks):
    return "demo/f_yard_%s.xml" % looks


# --- the databases -------------------------------------------------------------------------------

def fund(strength, magic, hit, defence, avoid, skill, sp):
    return ('<fund strength="%d" magic="%d" hit="%d" defence="%d" avoid="%d" skill="%d" sp="%d"/>'
            % (strength, magic, hit, defence, avoid, skill, sp))


def character(key, name, face, looks, funds, battle, weapons, spirits=(), parent="", skills=()):
    attrs = ' id="%s"' % key + (' parent="%s"' % parent if parent else "")
    token = "map/lead.xml" if looks == "party" else "map/raider.xml"
    body = '<init name="%s"><face id="%s"/><map src="%s"/><demo src="%s" symbol="%s"/>' % (
        name, face, token, demo_file(looks), key)
    body += '<nature type="NORMAL"/><growth type="FIGHT_STANDART"/>'
    body += fund(*funds)
    body += '<battle hp="%d" en="%d" tough="%d" quick="%d" move="%d" jump="%d"/>' % battle
    body += "".join('<weapon id="%s"/>' % w for w in weapons) + "</init>"
    if spirits:
        body += "<growth>%s</growth>" % ("".join('<spirit lv="1" id="%s" attr="%d"/>' % s for s in spirits) +
                                         "".join('<skill lv="1" id="%s" attr="1"/>' % k for k in skills))
    return "<character%s>%s</character>" % (attrs, body)


# The casters' spirits with their SP costs, slot by slot. DELL learns the skill CONCENT at level
# 1: each of his costs is spent at 4/5.
SPIRITS = {
    "YARD_ASH": [("FIREBALL", 10), ("SPIRIT", 20), ("AVOID", 12), ("TOUGH", 8), ("DEFENCE", 14), ("HIT", 6)],
    "YARD_BRAM": [("ACC", 6), ("JUMP", 7), ("AWAKE", 30), ("SNIPE", 9), ("DIRECT", 11), ("CHARGE", 13)],
    "YARD_COLE": [("EASYON", 5), ("FORTUNE", 10), ("EFFORT", 15), ("FAITH", 20), ("GUTS", 25), ("VERYGUTS", 40)],
    "YARD_DELL": [("MIRACLE", 50), ("POWER", 20), ("SYNC", 15), ("AGAIN", 45), ("FRIEND", 30), ("SUPPLY", 25)],
    "YARD_EDDA": [("HOPE", 35), ("ENCOURAGE", 10), ("BLESS", 15), ("CHEER", 15), ("PRAY", 20), ("SPY", 5)],
    "YARD_FENN": [("WEAK", 10), ("PROVO", 12)],
}


def chara_file(text):
    party, foes = "party", "foe"
    plain = (60, 60, 100, 40, 20, 50, 150)
    people = [
        # The attacker of the turn: weak enough that the hexer outlives his jab, open to its hex
        # (no avoid, no quickness: the hex always lands).
        character("YARD_LUNE", "ルネ", "FACE_FEN_SCOUT", party, (20, 20, 100, 10, 0, 50, 100),
                  (2500, 150, 100, 0, 4, 1), ["W_YARD_JAB"]),
        character("YARD_ARDEN", "アーデン", "FACE_FEN_SCOUT", party, plain, (2000, 200, 300, 100, 4, 1),
                  ["W_YARD_GAUGE"]),
        character("YARD_ASH", "アッシュ", "FACE_HESK", party, plain, (1500, 120, 300, 100, 4, 1), ["W_YARD_SPARK"],
                  SPIRITS["YARD_ASH"]),
        character("YARD_BRAM", "ブラム", "FACE_HESK", party, plain, (1600, 130, 300, 100, 4, 1),
                  ["W_YARD_DRILL_HIT"], SPIRITS["YARD_BRAM"]),
        character("YARD_COLE", "コール", "FACE_HESK", party, plain, (1000, 110, 300, 100, 4, 1), ["W_YARD_DRILL_EN"],
                  SPIRITS["YARD_COLE"]),
        character("YARD_DELL", "デル", "FACE_MIRETH", party, (60, 60, 100, 40, 20, 50, 200),
                  (1700, 140, 300, 100, 4, 1), ["W_YARD_JAB"], SPIRITS["YARD_DELL"], skills=["CONCENT"]),
        character("YARD_EDDA", "エッダ", "FACE_MIRETH", party, plain, (1400, 120, 300, 100, 4, 1), ["W_YARD_JAB"],
                  SPIRITS["YARD_EDDA"]),
        character("YARD_FENN", "フェン", "FACE_FEN_SCOUT", party, (60, 60, 100, 40, 20, 50, 100),
                  (1300, 100, 300, 100, 4, 1), ["W_YARD_JAB"], SPIRITS["YARD_FENN"]),
        character("YARD_BRUTE", "荒くれ", "FACE_RAIDER", foes, plain, (1800, 160, 300, 100, 3, 1),
                  ["W_YARD_GALE"]),
        # The ward before its heir: a parent is looked up as the child is read.
        character("YARD_WARD", "番兵", "FACE_AUTOMATON", "ward", plain, (1200, 100, 300, 100, 3, 1), ["W_YARD_JAB"]),
        character("YARD_HEIR", "番兵の跡継ぎ", "FACE_AUTOMATON", "heir", plain, (1100, 90, 300, 100, 3, 1),
                  ["W_YARD_DRILL_AVOID"], parent="YARD_WARD"),
        # The hexer: sure of its hit, hard to hurt.
        character("YARD_HEXER", "呪い師", "FACE_RAIDER", foes, (100, 100, 200, 50, 50, 50, 50),
                  (5000, 200, 400, 100, 3, 1), ["W_YARD_HEX"]),
        character("YARD_SCOUT", "物見", "FACE_RAIDER", foes, plain, (1200, 100, 300, 100, 3, 1), ["W_YARD_JAB"]),
    ]
    text("data1/db/chara_yard.xml", [DATA_XML, "<chara>"] + people + ["</chara>"])


def weapon(key, name, demo, kind, power, hit, cond=None):
    w = ('<weaponinfo id="%s" name="%s"><demo src="%s"/><kind type="%s"/>'
         '<attr p="true" m="false" t="false" f="false"/><attack><power value="%d"/><all min="1" max="1"/>'
         '<core min="1" max="1"/><height value="2"/></attack><corect hit="%d" ct="0"/><train type="C"/>'
         % (key, name, demo, kind, power, hit))
    if cond:
        w += '<aid><cond type="%s" value="%d"/></aid>' % cond
    return w + "</weaponinfo>"


def weapon_file(text):
    weapons = [
        # The jab hits the hexer surely (hit 100 + 50 against its avoid 50 and quickness 100).
        weapon("W_YARD_JAB", "稽古の突き", "demo/f_w_drill.xml", "FIGHT", 100, 50),
        weapon("W_YARD_GAUGE", "計りの剣", "demo/f_w_gauge.xml", "FIGHT_COND", 900, 0, ("ACTION", 1)),
        weapon("W_YARD_GALE", "疾風の杖", "demo/f_w_gale.xml", "MAGIC_COND", 900, 0, ("MOVE", 1)),
        weapon("W_YARD_SPARK", "火花の槌", "demo/f_w_spark.xml", "FIGHT_COND", 900, 0, ("DEFENCE", 1)),
        weapon("W_YARD_DRILL_HIT", "稽古の剣", "demo/f_w_drill.xml", "FIGHT_COND", 900, 0, ("HIT", 1)),
        weapon("W_YARD_DRILL_AVOID", "稽古の杖", "demo/f_w_drill.xml", "MAGIC_COND", 900, 0, ("AVOID", 1)),
        weapon("W_YARD_DRILL_EN", "稽古の槌", "demo/f_w_drill.xml", "FIGHT_COND", 900, 0, ("EN", 10)),
        weapon("W_YARD_HEX", "足止めの呪い", "demo/f_w_drill.xml", "MAGIC_COND", 600, 50, ("MOVE", 2)),
    ]
    text("data1/db/weapon_yard.xml", [DATA_XML, "<weapon>"] + weapons + ["</weapon>"])


# --- the battle animation's files ----------------------------------------------------------------

def draw(x, y, alpha=100, width=100, height=100, angle=0):
    return '<draw x="%d" y="%d" alpha="%d" width="%d" height="%d" angle="%d"/>' % (x, y, alpha, width, height, angle)


def keyframe(content, length=1, at=None):
    return "<keyframe>%s<change value=\"%d\"/>%s</keyframe>" % (content, length, at or "")


def clip(name, layers):
    return '<movieclip name="%s" type="DEMO">%s</movieclip>' % (
        name, "".join("<layer>%s</layer>" % "".join(layer) for layer in layers))


def sprites_file(text):
    """The bodies: cuts of the sample's body pictures, one per definition and reaction."""
    lines = [XML, "<spritedef>", '<planedef src="data1/demo/plane.xml"/>']
    for looks, plane, _ in LOOKS:
        for r, reaction in enumerate(REACTIONS):
            lines.append('<sprite name="YARD_%s_%s"><plane name="%s"/><rect left="0" top="0" right="%d" bottom="%d"/>'
                         "</sprite>" % (looks.upper(), reaction, plane, body_width(looks), 92 + r))
    text("data1/demo/f_yard_sprite.xml", lines + ["</spritedef>"])


def poses(text, side, x):
    """A clip for every step name the battle animation asks of a character, on one side of the
    screen; included by each definition's symbols after its bodies, whose names it uses."""
    symbols = [XML, "<symbol>"]
    for pose in POSES:
        symbols.append(clip(pose, [[keyframe('<symbol name="DEFAULT"/>', 2, draw(x, 200))]]))
    for n, step in enumerate(CONDITION_STEPS):
        symbols.append(clip(step, [[keyframe('<symbol name="HIT"/>', n + 2, draw(x, 204))]]))
    text("demo/f_yard_poses_%s.xml" % side, symbols + ["</symbol>"])


def chara_animation(text, looks, party):
    """A definition's bodies in every reaction and form (a graphic kind left out for one), then
    the poses of its side."""
    symbols = [XML, "<symbol>", '<spritedef src="data1/demo/f_yard_sprite.xml"/>']
    for reaction in REACTIONS:
        for suffix, kind in FORMS:
            kind_attr = "" if kind == "NORMAL" and reaction == "HIT" else ' type="%s"' % kind
            symbols.append('<graphic name="%s%s"%s><sprite name="YARD_%s_%s"/></graphic>'
                           % (reaction, suffix, kind_attr, looks.upper(), reaction))
    symbols.append('<include src="demo/f_yard_poses_%s.xml"/>' % ("right" if party else "left"))
    text("demo/f_yard_%s_symbols.xml" % looks, symbols + ["</symbol>"])
    text(demo_file(looks), [XML, "<demodef>", '<symboldef src="demo/f_yard_%s_symbols.xml"/>' % looks,
                            "</demodef>"])


def weapon_symbols(text):
    """The clips of the yard's weapons."""
    def at(x, y):
        return draw(x, y)
    # Every gauge event, each followed by a wait as long as a bar takes to run (15 frames); the
    # quote first.
    gauge_events = ["ATTACK_BACK_CHANGE", "ATTACK_BACK_WEAPON_EN", "ATTACK_BACK_SKILL_EN", "ATTACK_BACK_SKILL_DEF_EN",
                    "ATTACK_WEAPON_EN", "ATTACK_SKILL_EN", "ATTACK_SKILL_DEF_EN", "ATTACK_CHANGE",
                    "COUNTER_BACK_CHANGE", "COUNTER_BACK_SKILL_DEF_EN", "ATTACK_HP", "ATTACK_BACK_HP",
                    "COUNTER_WEAPON_EN", "COUNTER_SKILL_EN", "COUNTER_SKILL_DEF_EN", "COUNTER_CHANGE", "COUNTER_HP",
                    "EXIT", "INTRO"]
    gauge = [keyframe('<msg no="0"/>')]
    for event in gauge_events:
        gauge += [keyframe('<gage type="%s"/>' % event), keyframe("<no/>", 15)]
    # Meanwhile the blade is held up where the attacker stands.
    held = [keyframe('<symbol name="BLADE_G"/>', len(gauge_events) * 16 + 1, at(360, 230))]
    # The opponent's body in each of its sixteen forms, one a frame, each at a place of its own.
    strike = []
    for r, reaction in enumerate(REACTIONS):
        for f, (suffix, _) in enumerate(FORMS):
            i = 4 * r + f
            strike.append(keyframe('<symbol name="DEF_%s%s"/>' % (reaction, suffix), 1, at(20 * (i + 1), 200 + i)))
    # Every background speed, one a frame, then the layers hidden and shown, then still.
    speeds = ["RIGHT_%d" % k for k in range(10, 0, -1)] + ["STOP"] + ["LEFT_%d" % k for k in range(1, 11)]
    wind = [keyframe('<back vel="%s"/>' % v) for v in speeds]
    wind += [keyframe('<back type="%s" visible="%s"/>' % tv) for tv in
             [("BACK", "false"), ("FORWARD", "false"), ("ALL", "true"), ("ALL", "false"), ("FORWARD", "true")]]
    wind += [keyframe('<back type="ALL" visible="true"/>'), keyframe('<back vel="STOP"/>'), keyframe("<no/>", 2)]
    text("demo/f_yard_arms.xml", [
        XML, "<symbol>", '<spritedef src="data1/demo/sprite.xml"/>',
        '<graphic name="BLADE_G"><sprite name="BLADE"/></graphic>',
        '<graphic name="SPEAR_G"><sprite name="SPEAR"/></graphic>',
        # A spark that turns with whatever holds it: its blade lies 10 pixels along the clip's x.
        '<movieclip name="SPIN" type="BORN"><layer><keyframe><symbol name="SPEAR_G"/><change value="-1"/>'
        + draw(10, 0) + "</keyframe></layer></movieclip>",
        clip("GAUGE_RUN", [gauge, held]),
        clip("STRIKE", [strike]),
        clip("WIND_RUN", [wind]),
        clip("SWING", [[keyframe('<msg no="0"/>'), keyframe('<symbol name="BLADE_G"/>', 3, at(300, 240))]]),
        # The drill's swing holds the spark turned a quarter.
        clip("DRILL", [[keyframe('<msg no="0"/>'), keyframe('<symbol name="SPIN"/>', 3, draw(300, 220, angle=90))]]),
        clip("GUARD", [[keyframe('<symbol name="BLADE_G"/>', 2, at(320, 250))]]),
        clip("DODGE", [[keyframe("<no/>", 2)]]),
        "</symbol>"])


def quote_file(text):
    lines = [XML, "<demo_msg>",
             '<msglist name="AT_WARD" size="1"><msg side="RIGHT" chara="FACE_FEN_SCOUT" face="NORMAL" mask="true">'
             "番兵め、\\nそこをどけ！</msg></msglist>",
             '<msglist name="PLAIN" size="1"><msg side="RIGHT" chara="FACE_HESK" face="NORMAL">いくぞ！</msg></msglist>',
             "</demo_msg>"]
    text("demo/f_yard_quotes.xml", lines)


def weapon_definition(text, path, attack, hit, comment):
    text(path, [
        XML, "<!-- %s -->" % comment, "<demodef>", '<symboldef src="demo/f_yard_arms.xml"/>',
        '<attack><symbol name="%s" ratio="100"/></attack>' % attack,
        '<hit><symbol name="%s" ratio="100"/></hit>' % hit,
        '<defence><symbol name="GUARD" ratio="100"/></defence>',
        '<avoid><symbol name="DODGE" ratio="100"/></avoid>',
        '<msgdef src="demo/f_yard_quotes.xml"/>',
        # The ward's line for the ward and its line; anything else a plain shout.
        '<msg_cond name="ATTACK"><cond type="CHARA" cond="YARD_WARD" msg="AT_WARD"/>'
        '<cond type="RANDOM" cond="100" msg="PLAIN"/></msg_cond>',
        "</demodef>"])


def animation_files(text):
    sprites_file(text)
    poses(text, "right", 470)
    poses(text, "left", 110)
    for looks, _, party in LOOKS:
        chara_animation(text, looks, party)
    weapon_symbols(text)
    quote_file(text)
    weapon_definition(text, "demo/f_w_gauge.xml", "GAUGE_RUN", "STRIKE", "Every gauge event; the struck body")
    weapon_definition(text, "demo/f_w_gale.xml", "WIND_RUN", "STRIKE",
                      "Every background speed and layer; the blade held up for a guarded blow")
    weapon_definition(text, "demo/f_w_spark.xml", "SWING", "GUARD", "A plain swing")
    weapon_definition(text, "demo/f_w_drill.xml", "DRILL", "STRIKE", "A swing with a turning spark; the struck body")


def background(text):
    """The yard's battle background: the sky, the hills and the ground behind the actors, the tufts
    in front.
    Every line's fifth speed is still, so that the strips stand where the file puts them until a
    clip asks for another speed."""
    def vel(values):
        return "<vel>%s</vel>" % "".join('<%d value="%s"/>' % (k + 1, v) for k, v in enumerate(values))

    text("back/f_yard_symbols.xml", [XML, "<symbol>", '<spritedef src="data1/back/sprite.xml"/>',
                                      '<graphic name="YARD_SKY"><sprite name="BB_SKY_DAWN"/></graphic>',
                                      '<graphic name="YARD_HILLS"><sprite name="BB_HILLS"/></graphic>',
                                      '<graphic name="YARD_GROUND"><sprite name="BB_GROUND"/></graphic>',
                                      '<graphic name="YARD_TUFTS"><sprite name="BB_TUFTS"/></graphic>',
                                      "</symbol>"])
    text("back/f_yard_back.xml", [
        XML, '<demo_back forward="1" back="3">', '<symboldef src="back/f_yard_symbols.xml"/>',
        '<line type="BACK" no="0" y="0"><symbol name="YARD_SKY" x="0" left="-20000" right="20000" move="640"/>'
        '<symbol name="YARD_SKY" x="640" left="-20000" right="20000" move="640"/>'
        + vel(["0.25", "0.5", "1.25", "2", "-0.5", "3.75", "1e1", "+0.125", "4.5", "0.75"]) + "</line>",
        '<line type="BACK" no="1" y="140"><symbol name="YARD_HILLS" x="-640" left="-20000" right="20000" move="640"/>'
        '<symbol name="YARD_HILLS" x="0" left="-20000" right="20000" move="640"/>'
        + vel(["1", "1", "1", "1", "0", "1", "1", "1", "1", "1"]) + "</line>",
        '<line type="BACK" no="2" y="250"><symbol name="YARD_GROUND" x="0" left="-1280" right="1280" move="1280"/>'
        '<symbol name="YARD_GROUND" x="640" left="-1280" right="1280" move="1280"/>'
        + vel(["2", "2", "2", "2", "0", "2", "2", "2", "2", "2"]) + "</line>",
        "<!-- Replaced by the line of the same place below. -->",
        '<line type="FORWARD" no="0" y="10"><symbol name="YARD_SKY" x="0" left="-1" right="1" move="0"/>'
        '<symbol name="YARD_SKY" x="0" left="-1" right="1" move="0"/>' + vel(["9"] * 10) + "</line>",
        '<line type="FORWARD" no="0" y="410"><symbol name="YARD_TUFTS" x="0" left="-30" right="38" move="60"/>'
        '<symbol name="YARD_TUFTS" x="128" left="105" right="300" move="80"/>'
        + vel(["1", "2", "3", "4", "0", "6", "7", "8", "9", "10"]) + "</line>",
        "</demo_back>"])


# --- the yard's map ------------------------------------------------------------------------------

def map_file(text):
    """8 x 6 cells of the sample's road and heath chips over its moor tiles, with no terrain
    corrections; the battle background is the yard's own."""
    margin = 300
    origin = (margin + 16 + (HEIGHT - 1) * 32, margin + 24)
    picture = ((WIDTH + HEIGHT) * 32 + 16 + 2 * margin, (WIDTH + HEIGHT) * 16 + 48 + 2 * margin)
    tiles = "".join('<graphic><sprite name="MOOR_TILE"/><pos x="%d" y="%d"/></graphic>' % (tx, ty)
                    for ty in range(0, picture[1], 200) for tx in range(0, picture[0], 240))
    left, top = margin + 100, margin + 120
    lines = [XML, '<map size="%d">' % (WIDTH * HEIGHT), '<spritedef src="data1/map/sprite.xml"/>',
             '<back><demo src="back/f_yard_back.xml"/>' + tiles + "</back>",
             '<rect left="%d" top="%d" bottom="%d" right="%d"/>' % (
                 left, top, top + picture[1] - 2 * margin - 240, left + picture[0] - 2 * margin - 200),
             '<start index="%d"/>' % (2 * WIDTH + 3)]

    def link(cx, cy):
        return cy * WIDTH + cx if 0 <= cx < WIDTH and 0 <= cy < HEIGHT else -1
    for y in range(HEIGHT):
        for x in range(WIDTH):
            chip = "CHIP_ROAD" if y in (2, 3) else "CHIP_HEATH"
            lines.append('<chip index="%d"><info><need move="1" height="0"/><corect hp="0" en="0" hit="0" defence="0"/>'
                         '<on left="%d" top="%d" right="%d" bottom="%d"/><back id="STREET"/>'
                         '<range left="16" top="8" bottom="24" right="48"/></info><pos x="%d" y="%d"/>'
                         '<obj><graphic><sprite name="%s"/><pos x="0" y="0"/></graphic></obj></chip>'
                         % (y * WIDTH + x, link(x - 1, y), link(x, y - 1), link(x + 1, y), link(x, y + 1),
                            origin[0] + 32 * (x - y), origin[1] + 16 * (x + y), chip))
    text("map/f00_yard.map", lines + ["</map>"])


# The yard's units by script name, in the order of its <id> block (the unit id is the place),
# with their characters, sides, strategies, cells and facings.
UNITS = [
    ("LUNE", "YARD_LUNE", "PLAYER", "PLAYER", 19, "RIGHT"),
    ("ARDEN", "YARD_ARDEN", "PLAYER", "PLAYER", 40, "RIGHT"),
    ("ASH", "YARD_ASH", "PLAYER", "PLAYER", 1, "RIGHT"),
    ("BRAM", "YARD_BRAM", "PLAYER", "PLAYER", 17, "RIGHT"),
    ("COLE", "YARD_COLE", "PLAYER", "PLAYER", 33, "RIGHT"),
    ("DELL", "YARD_DELL", "PLAYER", "PLAYER", 8, "RIGHT"),
    ("EDDA", "YARD_EDDA", "PLAYER", "PLAYER", 24, "RIGHT"),
    ("FENN", "YARD_FENN", "PLAYER", "PLAYER", 42, "RIGHT"),
    ("BRUTE", "YARD_BRUTE", "ENEMY", "NO", 6, "LEFT"),
    ("WARD", "YARD_WARD", "ENEMY", "NO", 15, "LEFT"),
    ("HEIR", "YARD_HEIR", "ENEMY", "NO", 38, "LEFT"),
    ("HEXER", "YARD_HEXER", "ENEMY", "NORMAL", 20, "LEFT"),
    ("SCOUT", "YARD_SCOUT", "ENEMY", "NO", 31, "LEFT"),
]


def battle_list(text):
    units = []
    for name, chara, side, action, cell, way in UNITS:
        units += ['  <addchara slg="%s" train="-1" chara="%s" phase="%s" action="%s"/>' % (name, chara, side, action),
                  '  <addmap slg="%s" index="%d" way="%s" effect="NO"/>' % (name, cell, way),
                  '  <setweapon slg="%s"/>' % name]
    text(MAP, [
        XML, "<slg>",
        "<!-- The drill yard: the battle animation's forms on files of its own, and the spirits -->",
        '<map src="map/f00_yard.map"/>',
        '<victory src="data1/gui/slg_result.xml"/>',
        "<flag>", '  <id name="NEVER" init="0"/>', "</flag>",
        "<id>"] + ['  <map slg="%s"/>' % u[0] for u in UNITS] + ["</id>",
        "<def>", '  <fun name="OPENING"/>', "</def>",
        '<vic init="0"><check><flag name="NEVER" value="1"/></check></vic>',
        '<lose init="0"><check><death type="ALL" phase="PLAYER"/></check></lose>',
        '<expert init="0"><check><flag name="NEVER" value="1"/></check></expert>',
        # All four sides: the attacker's supporter strikes too, the defender's supporter takes
        # the blow. Each weapon gives its EN, each side's skills theirs (none with a cut-in).
        '<battle name="ALL_FOUR">',
        '  <attack><chara id="ARDEN"/>',
        '    <atk><weapon id="W_YARD_GAUGE" en="40"/><damage type="ABS" value="300"/><ability id="SPECTER" en="7"/></atk>',
        # ARDEN guards against the counter: the staff's blow plays its DEFENCE section.
        '    <def><action id="DEF"/><ability id="MAGICIAN" en="9"/></def>',
        "  </attack>",
        '  <counter><chara id="BRUTE"/>',
        '    <atk><weapon id="W_YARD_GALE" en="30"/><damage value="120"/><ability id="FIGHTUP" en="5"/></atk>',
        '    <def><action id="HIT"/><ability id="SPUP" en="6"/></def>',
        "  </counter>",
        '  <attack_back><chara id="ASH"/>',
        '    <atk><weapon id="W_YARD_SPARK" en="25"/><damage value="90"/><ability id="FUNDPOWER" en="4"/></atk>',
        '    <def><action id="HIT"/><ability id="RITHM" en="3"/></def>',
        "  </attack_back>",
        '  <counter_back><chara id="WARD"/><def><action id="HIT"/><ability id="AGAINST" en="8"/></def></counter_back>',
        "</battle>",
        # The drill: the other three condition kinds, the heir struck in its own body.
        '<battle name="DRILL">',
        '  <attack><chara id="BRAM"/><atk><weapon id="W_YARD_DRILL_HIT"/><damage value="200"/></atk>'
        '<def><action id="HIT"/></def></attack>',
        '  <counter><chara id="HEIR"/><atk><weapon id="W_YARD_DRILL_AVOID"/><damage value="150"/></atk>'
        '<def><action id="HIT"/></def></counter>',
        '  <attack_back><chara id="COLE"/><atk><weapon id="W_YARD_DRILL_EN"/><damage value="100"/></atk>'
        '<def><action id="HIT"/></def></attack_back>',
        '  <counter_back><chara id="NOBODY"/></counter_back>',
        "</battle>",
        '<fun name="SLG_START_EVENT">',
        # The heroine's game goes straight on to the ford.
        '  <cond hero="MIRETH"><slg_end/></cond>',
        '  <cond hero="DOVAN"><call name="OPENING"/></cond>',
        "</fun>",
        '<fun name="OPENING">',
        '  <fade ctrl="FADE_IN" frame="1" color="BLACK"/>'] + units + [
        '  <fade ctrl="FADE_OUT" frame="8" color="BLACK"/>',
        '  <wait kind="FADE"/>',
        '  <battle name="ALL_FOUR" demo="true" side="RIGHT"/>',
        '  <battle name="DRILL" demo="true" side="RIGHT"/>',
        # What the spirits of the turn need: wounds to heal, EN to refill, morale to move.
        '  <chara target="COLE" kind="HP" type="RATIO_MAX" value="60"/>',
        '  <chara target="FENN" kind="HP" type="ABS" value="700"/>',
        '  <chara target="ARDEN" kind="EN" type="ABS" value="50"/>',
        '  <chara target="DELL" kind="MENTAL" type="ABS" value="120"/>',
        '  <chara target="BRAM" kind="MENTAL" type="ABS" value="90"/>',
        '  <chara target="SCOUT" kind="MENTAL" type="ABS" value="60"/>',
        # The view, left on the last unit placed, comes back to the yard's middle.
        '  <effect><scroll type="MAP" index="27"/></effect>',
        "</fun>",
        "</slg>"])


def write(text):
    chara_file(text)
    weapon_file(text)
    animation_files(text)
    background(text)
    map_file(text)
    battle_list(text)
