// A chapter of a rule scenario, played headless through the real scenes from the title: a copy of
// the sample game whose chapter 1 is a battle list, a map file, characters and weapons the test
// writes, read by the game's own loaders in the game's order. The player's side plays its attacks
// by clicks (the unit, ATK, the weapon's ring item, the target or the area) and ends each phase
// from the turn menu; everything else (the opening, help windows, questions, the attack
// confirmation and a map weapon's start panel, the gains) is read on as a player would.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/game/app/headless_player.h"
#include "tests/scratch_folder.h"

namespace VDR {

class CGameMain;
class CSlgWorld;

namespace test {

// A level field of w x h cells (cell = w y + x), each linked to its four neighbours, drawn and
// scrolled as the sample maps are; the view starts on cell start. Its background covers every
// screen the view can show, or, without coverView, is one moor tile (240 x 200) whose top left
// corner stands 120 left of and 100 above where cell (0, h - 1) is drawn.
std::string FieldMapText(int w, int h, int start = 0, bool coverView = true);

// A character of the chapter: the values of its "<init" in the character file's order, its
// weapons by id, the raider's pictures and a growth table of the sample game.
struct ChapterCharacter {
    std::string id = "";
    int strength = 100, magic = 100, hit = 100, defence = 100, avoid = 0, skill = 100, sp = 50;
    int hp = 3000, en = 200, tough = 100, quick = 0, move = 4, jump = 2;
    int penalty = -1;  // -1: none given
    std::vector<std::string> weapons = {};
};
std::string CharacterText(const ChapterCharacter& c);

// A weapon of the chapter. shape: empty for an ordinary weapon, else CENTER, LINE or THROW (a
// map weapon whose area keeps off the user's side when friendOff, with the sample's cut-in).
struct ChapterWeapon {
    std::string id = "";
    std::string kind = "FIGHT";
    bool magic = false;  // the "m" attribute
    bool afterMove = true;  // the "p" attribute: usable after moving
    int power = 1000;
    int allMin = 1, allMax = 1, coreMin = 1, coreMax = 1;
    int height = 2;
    int hit = 0;
    std::string shape = "";
    bool friendOff = true;
    int size = 1;
};
std::string WeaponText(const ChapterWeapon& w);

// The chapter's own files.
struct RuleChapterFiles {
    std::string battleList;  // the battle list of chapter 1's map (its map file: map/rule_field.map)
    std::string map;
    std::vector<ChapterCharacter> characters;
    std::vector<ChapterWeapon> weapons;
};

// Makes the chapter's game folder (a copy of the sample game) in a scratch folder, removed when
// the returned guard ends; none made (Made() false) when the sample game is missing.
vdr_test::ScratchFolder MakeRuleChapter(const std::string& name, const RuleChapterFiles& files);

// One attack of the player's side as clicks: in the player's phase of turn, the unit on cell
// from, the weapon ring's item weapon (1 the first weapon), then the target's cell, or for a map
// weapon the cell its area is pointed at and clicked.
struct HandAttack {
    int turn = 1;
    int from = -1;
    int weapon = 1;
    int aim = -1;
};

// What a map weapon's shot hit: the ids of the units its record hit.
struct MapWeaponShot {
    int attacker = -1;
    std::string weapon;
    std::set<int> hit;
    std::set<int> missed;
};

// An attack confirmation as the start button was clicked: the participants' unit ids (-1 none),
// the attacker's weapon and the defender's reaction (a weapon id, -1 evade, -2 defend, -3 none),
// and the distances the confirmation measured.
struct ConfirmationSeen {
    int attacker = -1, defender = -1, attackSupporter = -1, defenceSupporter = -1;
    int weapon = -1, reaction = -1, supportWeapon = -1;
    int distance = -1, secondCount = -1, counterDistance = -1;
};

class CRuleChapterPlay {
public:
    // Plays the chapter in folder until until answers true (called every frame once the map scene
    // has been on top), the frames run out or an attack's weapon or area is refused. Returns the
    // frames run.
    int Run(const std::filesystem::path& folder);

    std::vector<HandAttack> attacks;
    // True ends the play; world is null once the map scene is no longer on top.
    std::function<bool(CGameMain& root, CSlgWorld* world, int frame)> until;
    // Called every frame the map scene is on top, before anything is answered.
    std::function<void(CGameMain& root, CSlgWorld& world, int frame)> watch;
    int maxFrames = 9000;

    // The attack confirmations started, in order.
    std::vector<ConfirmationSeen> confirmations;
    // The map weapons fired, in order.
    std::vector<MapWeaponShot> shots;
    // The attacks (indices into attacks) whose weapon (on the weapon ring) or map weapon area
    // (pointed at its aim) never took the click, each with where: "weapon" or "area".
    std::map<size_t, std::string> refused;
    // The attacks that reached their start button.
    std::set<size_t> started;
    // The units' HP at the start of each phase, by (turn, side).
    std::map<std::pair<int, int>, std::map<int, int>> hpAtPhase;
    // The map states on top as the play met them and the log, for a play that goes astray.
    std::string trace;

    CHeadlessPlayer player;
};

// The unit id of a script name of the battle list (-1 when none).
int ChapterUnitId(CSlgWorld& world, const char* name);

} // namespace test
} // namespace VDR
