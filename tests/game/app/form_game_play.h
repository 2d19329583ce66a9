// The plays of the tests' second game folder (tests/game/app/form_game, written by
// tools/make_form_game.py): a copy of the sample game with the form game's files laid over it,
// played from the title through the real scenes, its files read by the game's own loaders in the
// game's order. A play notes what the screens and the world show at each stop of a map's script
// (a line read on by a click) and at each phase start; the tests check the notes against the
// languages' own rules.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/scratch_folder.h"

namespace VDR {

class CGameMain;
class CHeadlessPlayer;
class CSlgWorld;
class CBattleSide;

namespace test {

// The form game's folder: a copy of the sample game in a scratch folder with the form game's
// files laid over it, removed when the returned guard ends (none made when either is missing;
// why in *error).
vdr_test::ScratchFolder MakeFormGameFolder(const std::string& name, std::string* error);

// One unit as the world holds it.
struct UnitSeen {
    int side = -1, chara = -1, cell = -1, action = -1, facing = -1, level = 0;
    int hp = 0, maxHp = 0, en = 0, maxEn = 0, sp = 0, maxSp = 0, morale = 0;
    bool revealed = false, hasWeapons = false, spriteShown = false;
    std::array<int, 7> commands{};
    std::vector<int> links;
    std::vector<int> items;       // item indices carried
    std::vector<int> weaponDefs;  // the definition of each weapon instance, in list order
    int aiType = -1;              // as the strategy exports it; -1 without one
    std::vector<int> aiParams;
    bool computer = false;
};

// One map effect of the effect layer's table.
struct EffectSeen {
    bool object = false;
    int host = 0;  // 0 not attached, 1 the effect layer, 2 a cell
    int hostCell = -1;
    bool visible = false, active = false;
    int x = 0, y = 0;
    int key = -1;  // its key in the host
};

// One side of the battle record.
struct RecordSideSeen {
    int unit = -1;
    int weaponDef = -1;
    int damage = 0, enDamage = 0, weaponEn = 0, actionSkillEn = 0, resultSkillEn = 0, code = 0;
    bool critical = false, destroyed = false;
    std::set<int> actionSkills, resultSkills;
    std::string text1, text2;
};

// One side of the battle record as the world holds it.
RecordSideSeen SeeSide(const CBattleSide& side);

// What a stop of a map's script shows.
struct MapSeen {
    int frame = 0;
    std::string words;  // the line read on (CP932)
    std::map<int, UnitSeen> units;
    std::map<int, int> variables;  // every variable the world holds, system ones included
    std::map<int, EffectSeen> effects;
    std::array<RecordSideSeen, 4> record;
    int musicState = -1, musicTrack = -1;
    bool cursorShown = false;
    int viewX = 0, viewY = 0;
    // The keys of the children of a cell's graphic container, for the cells the ford marks.
    std::map<int, std::vector<int>> cellGraphics;
    std::map<int, std::vector<bool>> cellGraphicsShown;
    // The keys of each cell's own children (graphics 0, unit sprite 2, effects from 3).
    std::map<int, std::vector<int>> cellChildren;
    // Each cell's own position in the view (the view is centred on a cell at (288, 224) less it).
    std::map<int, std::pair<int, int>> cellPos;
    int backChildren = -1;
    // Where the turn display's ball stands (it slides out and in on the scripts' ask).
    int turnBallX = 0, turnBallY = 0;
    // The title of the help window shown (CP932); empty without one.
    std::string helpTitle;
    bool frameSkip = false;
    // Progress flags by name.
    std::map<std::string, int> flags;
};

// The title of the help window on the screen (CP932); empty when none is shown.
std::string ShownHelpTitle(CGameMain& root);

// Notes a map scene's world.
MapSeen SeeMap(CGameMain& root, CSlgWorld& world);

} // namespace test
} // namespace VDR
