// Rules of the map that the sample game never plays, each in a chapter of its own played from the
// title through the real scenes: the characters, weapons, battle list and map are files the game
// reads with its own loaders (tests/game/app/rule_chapter.h). What each play checks is worked out
// by hand from the rules' own words.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/app/game_main.h"
#include "game/data/progress_store.h"
#include "game/map/world/map_unit.h"
#include "game/map/world/world.h"
#include "tests/game/app/rule_chapter.h"

namespace VDR::test {
namespace {

// A unit of a chapter's start event: its script name, character, side (PLAYER, ENEMY), strategy
// with its parameters, cell and facing.
struct ChapterUnit {
    std::string name;
    std::string chara;
    std::string side;
    std::string action;
    std::vector<int> params = {};
    int cell = 0;
    std::string way = "LEFT";
    std::string train = "0";
};

// A battle list on the chapter's field: every unit at level 1 by the one training block (plus
// the extra training blocks given, numbered from 1), won when no enemy is left (or as told),
// lost from turn 10 on, its expert condition met in turn 99 only.
std::string BattleList(const std::vector<ChapterUnit>& units, const std::string& extraTraining = "",
                       const std::string& victory = "<death type=\"ALL\" phase=\"ENEMY\"/>")
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<slg>\r\n<map src=\"map/rule_field.map\"/>\r\n"
        << "<victory src=\"data1/gui/slg_result.xml\"/>\r\n"
        << "<train name=\"PLAIN\">\r\n  <lv value=\"1\"/>\r\n  <exp value=\"500\"/>\r\n</train>\r\n"
        << extraTraining << "<id>\r\n";
    for (const ChapterUnit& u : units)
        out << "  <map slg=\"" << u.name << "\"/>\r\n";
    out << "</id>\r\n<vic init=\"0\">\r\n  <check>" << victory << "</check>\r\n</vic>\r\n"
        << "<lose>\r\n  <check><phase cond=\"GT\" turn=\"10\"/></check>\r\n</lose>\r\n"
        << "<expert init=\"0\">\r\n  <check><phase turn=\"99\"/></check>\r\n</expert>\r\n"
        << "<fun name=\"SLG_START_EVENT\">\r\n  <fade ctrl=\"FADE_IN\" frame=\"1\" color=\"BLACK\"/>\r\n";
    for (const ChapterUnit& u : units) {
        out << "  <addchara slg=\"" << u.name << "\" train=\"" << u.train << "\" chara=\"" << u.chara << "\" phase=\""
            << u.side << "\" action=\"" << u.action << "\"";
        if (!u.params.empty()) {
            out << " wait=\"" << u.params[0] << "\"";
            for (size_t i = 1; i < u.params.size(); ++i)
                out << " param=\"" << u.params[i] << "\"";
        }
        out << "/>\r\n  <addmap slg=\"" << u.name << "\" index=\"" << u.cell << "\" way=\"" << u.way
            << "\" effect=\"NO\"/>\r\n  <setweapon slg=\"" << u.name << "\"/>\r\n";
    }
    out << "  <fade ctrl=\"FADE_OUT\" frame=\"20\" color=\"BLACK\"/>\r\n  <wait kind=\"FADE\"/>\r\n</fun>\r\n</slg>\r\n";
    return out.str();
}

// Where each unit stands, by script name, once until holds.
int CellOf(CSlgWorld& world, const char* name)
{
    const CMapUnit* unit = world.FindUnit(ChapterUnitId(world, name));
    return unit ? unit->placement.cell : -1;
}

// --- the computer's walk toward its opponents ---

// A line of 21 cells. The enemy MOVER (move 3, a sword reaching 1) stands on 10; the player's
// FAR_RIGHT, listed first, on 18, and FAR_LEFT on 2. No opponent is in reach from where it
// stands or from any cell it can reach, so it walks toward them: the candidates are the cells of
// its move area with the fewest move points left, 0, which are 7 and 13. For the opponents in
// list order, FAR_RIGHT first, the route from each candidate in cell order: from 7, 11; from 13,
// 5 (the smallest so far); then FAR_LEFT: from 7, 5, not smaller; from 13, 11. The first smallest
// found is 13's route to FAR_RIGHT: MOVER ends its phase on 13.
TEST(MapRuleChapter, TheWalkTowardTheOpponentsBreaksATieByTheOpponentsOrder)
{
    RuleChapterFiles files;
    files.map = FieldMapText(21, 1, 10);
    files.weapons = {{.id = "W_RULE_SWORD"}};
    files.characters = {{.id = "RULE_FIGHTER", .move = 3, .weapons = {"W_RULE_SWORD"}}};
    files.battleList = BattleList({{"FAR_RIGHT", "RULE_FIGHTER", "PLAYER", "PLAYER", {}, 18},
                                   {"FAR_LEFT", "RULE_FIGHTER", "PLAYER", "PLAYER", {}, 2, "RIGHT"},
                                   {"MOVER", "RULE_FIGHTER", "ENEMY", "NORMAL", {}, 10}});
    const auto folder = MakeRuleChapter("walk_toward", files);
    if (folder.empty())
        GTEST_SKIP() << "no sample game at " << SampleGameFolder();
    CRuleChapterPlay play;
    int moverCell = -1;
    play.until = [&](CGameMain&, CSlgWorld* world, int) {
        if (!world)
            return true;
        // The player's second phase: the enemy's first is over.
        if (world->GetVariable(world_var::kTurn) == 2 && world->GetVariable(world_var::kPhaseSide) == unit_side::kPlayer) {
            moverCell = CellOf(*world, "MOVER");
            return true;
        }
        return false;
    };
    const int frames = play.Run(folder);
    SCOPED_TRACE("after " + std::to_string(frames) + " frames; the map's states:" + play.trace);
    EXPECT_EQ(moverCell, 13);
}

} // namespace
} // namespace VDR::test
