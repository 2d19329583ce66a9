// The map script played through the map's own states: unit changes, conditional calls, exits
// and arrivals, scripted battles, character changes, weapon instances and effect scripts. Each
// row's script is the map's start event, compiled by the map-script reader from the battle list
// text, and run by the state stack before the first phase. A mark at its end takes the field as
// the script left it; the figures are worked out by hand from the rules of each element.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/data_file.h"
#include "game/data/chara_database.h"
#include "game/data/keyword_tables.h"
#include "game/data/progress_store.h"
#include "game/data/skill_effects.h"
#include "game/data/weapon_info.h"
#include "game/audio/sound_globals.h"
#include "game/gui/game_input.h"
#include "game/gui/script_commands.h"
#include "game/map/ai/ai_strategies.h"
#include "game/map/events/map_event_commands.h"
#include "game/map/view/map_view.h"
#include "game/map/states/state_stack.h"
#include "game/map/states/clip_state.h"
#include "game/map/world/battle_record.h"
#include "game/map/script/battle_events.h"
#include "game/map/script/condition.h"
#include "game/map/script/script_parser.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/view/effect_layer.h"
#include "game/map/world/weapon_modifiers.h"
#include "game/map/view/turn_display.h"
#include "game/tables/global_tables.h"
#include "../gui/sound_recorder.h"
#include "../gui/symbol_test_util.h"
#include "rule_scenario.h"
#include "script/data_root.h"
#if VDR_KEYWORD_COUNT
#include "game/tables/keyword_count.h"
#endif

namespace VDR::test::map_script_scenario {
namespace {

using namespace VDR::test;
using unit_side::kEnemy;
using unit_side::kNeutral;
using unit_side::kPlayer;

constexpr int kP = 1;
constexpr int kP2 = 2;
constexpr int kE = 11;
constexpr int kN = 21;
// The battle list's variable "V".
constexpr int kVariable = 3;
// The game's progress flag "SCRIPT_GLORY".
constexpr int kGlobalFlag = 7301;

// The end of the start event: marks that the script before it has run and takes the field
// as it left it (the map's own steps after the event may take units off it).
class CMarkCommand : public CScriptCommand {
public:
    explicit CMarkCommand(std::function<void(CSlgWorld&)> mark) : m_mark(std::move(mark)) {}
    void Execute(CSceneContext& ctx) override
    {
        if (auto* world = AsWorld(ctx))
            m_mark(*world);
    }

private:
    std::function<void(CSlgWorld&)> m_mark;
};

// A unit's figures as the script left them.
struct UnitFigures {
    int id;
    int hp = 1000;
    int en = 50;
    int sp = 80;
    int morale = 100;
    int actionState = 0;
    int facing = 0;
    int cell = -1;
    int revealed = 0;
};

// P (player) on 12, P2 (player) on 20, E (enemy) on 15 and N (neutral) on 28 of a 10 x 3
// field; none acts. Each has 1000 HP, 50 EN, 80 SP and morale 100. The battle list names the
// units P, P2, E and N, the variable V, and the function HIT, which takes 1 HP from P.
class CScriptPlay {
public:
    explicit CScriptPlay(int height = 3) : play(10, height)
    {
        auto owned = std::make_unique<CSlgBattleData>();
        data = owned.get();
        data->unitNames.Add("P", kP);
        data->unitNames.Add("P2", kP2);
        data->unitNames.Add("E", kE);
        data->unitNames.Add("N", kN);
        data->variableNames.Add("V", kVariable);
        play.world.SetBattleData(std::move(owned));
        for (const ScenarioUnit& u : {ScenarioUnit{kP, kPlayer, 12, ai_type::NO}, ScenarioUnit{kP2, kPlayer, 20, ai_type::NO},
                                      ScenarioUnit{kE, kEnemy, 15, ai_type::NO}, ScenarioUnit{kN, kNeutral, 28, ai_type::NO}}) {
            CMapUnit* unit = play.Add(u);
            unit->status.fund[CFundValues::kSp] = 80;
            unit->status.morale = 100;
        }
        data->DeclareFunction("HIT");
        data->DeclareFunction("SLG_START_EVENT");
    }
    // Compiles the function's script as the battle list would (the whole text) and registers it.
    void Function(const std::string& name, const std::string& script, bool mark = false)
    {
        std::size_t stop = 0;
        auto list = ScriptParse(play.world, *data, script, &stop);
        EXPECT_EQ(stop, script.size()) << "the script stopped at " << script.substr(stop);
        if (mark)
            list->Append(new CMarkCommand([this](CSlgWorld& world) {
                ran = true;
                if (world.map)
                    world.map->GetPosition(&viewX, &viewY);
                skipsAtMark = play.services.skips;
                cursorAtMark = play.world.ctx.input && play.world.ctx.input->IsCursorVisible();
                slideAtMark = world.effectLayer && world.effectLayer->turnDisplay ? world.effectLayer->turnDisplay->Step()
                                                                                    : CTurnDisplay::kIdle;
                for (const auto& [id, u] : world.units)
                    marked[id] = {id,
                                  static_cast<int>(u->status.GetHp()),
                                  static_cast<int>(u->status.GetEn()),
                                  static_cast<int>(u->status.GetSp()),
                                  u->status.morale,
                                  u->placement.actionState,
                                  u->placement.facing,
                                  u->placement.cell,
                                  u->placement.revealed};
            }));
        list->Append(new CReturnCommand());
        data->RegisterFunction(name, list);
    }
    // Runs script as the map's start event, up to its end.
    bool RunStart(const std::string& script)
    {
        Function("HIT", R"(<chara target="P" kind="HP" type="ABS" value="1"/>)");
        Function("SLG_START_EVENT", script, true);
        play.Start();
        return play.RunUntil([this] { return ran; });
    }
    CMapUnit* Unit(int id) { return play.world.FindUnit(id); }

    CRuleScenario play;
    CSlgBattleData* data = nullptr;
    bool ran = false;
    std::map<int, UnitFigures> marked;
    // Where the map view stood at the mark.
    int viewX = 0;
    int viewY = 0;
    // The frame-skip settings asked of the services up to the mark.
    std::vector<int> skipsAtMark;
    // Whether the pointer's cursor showed at the mark.
    bool cursorAtMark = false;
    // The turn display's step at the mark (when the effect layer has one).
    CTurnDisplay::SubState slideAtMark = CTurnDisplay::kIdle;
};


struct ChangeRow {
    const char* name;
    const char* script;
    std::vector<UnitFigures> expect;
};
void PrintTo(const ChangeRow& row, std::ostream* os) { *os << row.name; }

const ChangeRow kChangeRows[] = {
    // HP: the amount is HP damage (a negative one heals); ABS the value itself, RATIO_MAX the
    // value percent of the maximum, RATIO_CURRENT of the current HP, kept within 0..maximum.
    {"HpAbs", R"(<chara target="P" kind="HP" type="ABS" value="300"/>)", {{kP, 700}}},
    {"HpRatioOfMaximum", R"(<chara target="P" kind="HP" type="RATIO_MAX" value="50"/>)", {{kP, 500}}},
    // 200 down leaves 800; half of 800 is 400 more.
    {"HpRatioOfCurrent",
     R"(<chara target="P" kind="HP" type="ABS" value="200"/><chara target="P" kind="HP" type="RATIO_CURRENT" value="50"/>)",
     {{kP, 400}}},
    {"HpHealAfterDamage",
     R"(<chara target="P" kind="HP" type="ABS" value="300"/><chara target="P" kind="HP" type="ABS" value="-100"/>)",
     {{kP, 800}}},
    {"HpHealNeverPastTheMaximum", R"(<chara target="P" kind="HP" type="ABS" value="-500"/>)", {{kP, 1000}}},
    // An expert section is compiled only when its level is the expert test's value: with no
    // scenario entry the test is 0, so the NORMAL section's 300 damage is taken and the HARD
    // section is skipped unread.
    {"OnlyTheExpertSectionThatPasses",
     R"(<cond expert="NORMAL"><chara target="P" kind="HP" type="ABS" value="300"/></cond>)"
     R"(<cond expert="HARD"><chara target="P" kind="HP" type="ABS" value="200"/></cond>)",
     {{kP, 700}}},
    {"HpDamagePastZero", R"(<chara target="P" kind="HP" type="ABS" value="1500"/>)", {{kP, 0}}},
    // EN used grows by the amount: 20 of 50; half of 50 is 25; 10 used leaves 40, and 40 % of
    // 40 is 16 more, leaving 24.
    {"EnAbs", R"(<chara target="P" kind="EN" type="ABS" value="20"/>)", {{kP, 1000, 30}}},
    {"EnRatioOfMaximum", R"(<chara target="P" kind="EN" type="RATIO_MAX" value="50"/>)", {{kP, 1000, 25}}},
    {"EnRatioOfCurrent",
     R"(<chara target="P" kind="EN" type="ABS" value="10"/><chara target="P" kind="EN" type="RATIO_CURRENT" value="40"/>)",
     {{kP, 1000, 24}}},
    {"EnPastZero", R"(<chara target="P" kind="EN" type="ABS" value="90"/>)", {{kP, 1000, 0}}},
    // SP used the same way, of the 80 SP: 30 leaves 50; a quarter of 80 is 20; 20 used leaves
    // 60, half of it 30 more.
    {"SpAbs", R"(<chara target="P" kind="SP" type="ABS" value="30"/>)", {{kP, 1000, 50, 50}}},
    {"SpRatioOfMaximum", R"(<chara target="P" kind="SP" type="RATIO_MAX" value="25"/>)", {{kP, 1000, 50, 60}}},
    {"SpRatioOfCurrent",
     R"(<chara target="P" kind="SP" type="ABS" value="20"/><chara target="P" kind="SP" type="RATIO_CURRENT" value="50"/>)",
     {{kP, 1000, 50, 30}}},
    {"SpBackNeverPastTheMaximum", R"(<chara target="P" kind="SP" type="ABS" value="-40"/>)", {{kP, 1000, 50, 80}}},
    // Morale: type ABS sets it as given, unclamped; any other type adds, kept within 50..150.
    {"MentalSet", R"(<chara target="P" kind="MENTAL" type="ABS" value="200"/>)", {{kP, 1000, 50, 80, 200}}},
    {"MentalAddUpToTheTop", R"(<chara target="P" kind="MENTAL" type="RATIO_MAX" value="200"/>)",
     {{kP, 1000, 50, 80, 150}}},
    {"MentalAddDownToTheFloor", R"(<chara target="P" kind="MENTAL" type="RATIO_CURRENT" value="-80"/>)",
     {{kP, 1000, 50, 80, 50}}},
    {"MentalAdd", R"(<chara target="P" kind="MENTAL" type="RATIO_MAX" value="15"/>)", {{kP, 1000, 50, 80, 115}}},
    // STATE changes nothing.
    {"StateChangesNothing", R"(<chara target="P" kind="STATE" value="true"/>)", {{kP}}},
    // ACT sets the action state: BEFORE 0, AFTER 4, DEATH 5, DEATH_EVENT 6, REMOVE 7;
    // REMOVE_EVENT takes a defeated unit (5) to 6 and any other to 7.
    {"ActAfter", R"(<chara target="P" kind="ACT" value="AFTER"/>)", {{kP, 1000, 50, 80, 100, 4}}},
    {"ActBackToBefore", R"(<chara target="P" kind="ACT" value="AFTER"/><chara target="P" kind="ACT" value="BEFORE"/>)",
     {{kP, 1000, 50, 80, 100, 0}}},
    {"ActDeath", R"(<chara target="P" kind="ACT" value="DEATH"/>)", {{kP, 1000, 50, 80, 100, 5}}},
    {"ActDeathEvent", R"(<chara target="P" kind="ACT" value="DEATH_EVENT"/>)", {{kP, 1000, 50, 80, 100, 6}}},
    {"ActRemove", R"(<chara target="P" kind="ACT" value="REMOVE"/>)", {{kP, 1000, 50, 80, 100, 7}}},
    {"ActRemoveEventOfAReadyUnit", R"(<chara target="P" kind="ACT" value="REMOVE_EVENT"/>)",
     {{kP, 1000, 50, 80, 100, 7}}},
    {"ActRemoveEventOfADefeatedUnit",
     R"(<chara target="P" kind="ACT" value="DEATH"/><chara target="P" kind="ACT" value="REMOVE_EVENT"/>)",
     {{kP, 1000, 50, 80, 100, 6}}},
    // WAY sets the facing: TOP 0, LEFT 1, BOTTOM 2, RIGHT 3.
    {"WayBottom", R"(<chara target="P" kind="WAY" value="BOTTOM"/>)", {{kP, 1000, 50, 80, 100, 0, 2}}},
    {"WayBackToTop", R"(<chara target="P" kind="WAY" value="RIGHT"/><chara target="P" kind="WAY" value="TOP"/>)",
     {{kP, 1000, 50, 80, 100, 0, 0}}},
    // A whole side: HP, EN, MENTAL, ACT and SP reach each of its units that is alive, and no
    // other side's; WAY does nothing for a side.
    {"PlayerSideHp", R"(<chara target="PLAYER" kind="HP" type="ABS" value="100"/>)",
     {{kP, 900}, {kP2, 900}, {kE, 1000}, {kN, 1000}}},
    {"EnemySideEn", R"(<chara target="ENEMY" kind="EN" type="ABS" value="20"/>)",
     {{kP, 1000, 50}, {kE, 1000, 30}, {kN, 1000, 50}}},
    {"NeutralSideSp", R"(<chara target="NETUTORAL" kind="SP" type="RATIO_MAX" value="50"/>)",
     {{kP, 1000, 50, 80}, {kE, 1000, 50, 80}, {kN, 1000, 50, 40}}},
    {"PlayerSideMorale", R"(<chara target="PLAYER" kind="MENTAL" type="ABS" value="120"/>)",
     {{kP, 1000, 50, 80, 120}, {kP2, 1000, 50, 80, 120}, {kE, 1000, 50, 80, 100}}},
    {"PlayerSideAct", R"(<chara target="PLAYER" kind="ACT" value="AFTER"/>)",
     {{kP, 1000, 50, 80, 100, 4}, {kP2, 1000, 50, 80, 100, 4}, {kE, 1000, 50, 80, 100, 0}}},
    // P is removed first: the side change skips it.
    {"SideSkipsAUnitNotAlive",
     R"(<chara target="P" kind="ACT" value="REMOVE"/><chara target="PLAYER" kind="HP" type="ABS" value="100"/>)",
     {{kP, 1000, 50, 80, 100, 7}, {kP2, 900}}},
    {"SideWayDoesNothing", R"(<chara target="PLAYER" kind="WAY" value="BOTTOM"/>)",
     {{kP, 1000, 50, 80, 100, 0, 0}, {kP2, 1000, 50, 80, 100, 0, 0}}},
};

class RuleScenarioMapScriptChange : public ::testing::TestWithParam<ChangeRow> {};

TEST_P(RuleScenarioMapScriptChange, TheUnitsAsTheScriptLeavesThem)
{
    const ChangeRow& r = GetParam();
    CScriptPlay s;
    ASSERT_TRUE(s.RunStart(r.script));
    for (const UnitFigures& x : r.expect) {
        SCOPED_TRACE(x.id);
        ASSERT_EQ(s.marked.count(x.id), 1u);
        const UnitFigures& u = s.marked.at(x.id);
        EXPECT_EQ(u.hp, x.hp);
        EXPECT_EQ(u.en, x.en);
        EXPECT_EQ(u.sp, x.sp);
        EXPECT_EQ(u.morale, x.morale);
        EXPECT_EQ(u.actionState, x.actionState);
        EXPECT_EQ(u.facing, x.facing);
    }
}

INSTANTIATE_TEST_SUITE_P(UnitChange, RuleScenarioMapScriptChange, ::testing::ValuesIn(kChangeRows),
                         [](const ::testing::TestParamInfo<ChangeRow>& info) { return std::string(info.param.name); });

// APPER shows or hides one unit; VALID forbids (false) or allows one command by its index
// MOVE 0, ATTACK 1, SPIRIT 2, ITEM 3, CURE 4, REFILL 5, PERS 6, the others untouched; LOVE
// links the named partner.
TEST(RuleScenarioMapScript, RevealCommandsAndPartner)
{
    CScriptPlay s;
    ASSERT_TRUE(s.RunStart(R"(<chara target="P" kind="APPER" value="true"/>)"
                           R"(<chara target="E" kind="APPER" value="true"/><chara target="E" kind="APPER" value="false"/>)"
                           R"(<chara target="P" kind="VALID" type="MOVE" value="false"/>)"
                           R"(<chara target="P" kind="VALID" type="SPIRIT" value="false"/>)"
                           R"(<chara target="P" kind="VALID" type="CURE" value="false"/>)"
                           R"(<chara target="P" kind="VALID" type="PERS" value="false"/>)"
                           R"(<chara target="P2" kind="VALID" type="ATTACK" value="false"/>)"
                           R"(<chara target="P2" kind="VALID" type="ITEM" value="false"/>)"
                           R"(<chara target="P2" kind="VALID" type="REFILL" value="false"/>)"
                           R"(<chara target="P2" kind="VALID" type="ATTACK" value="true"/>)"
                           R"(<chara target="P" kind="LOVE" slg="P2"/>)"));
    EXPECT_EQ(s.Unit(kP)->placement.revealed, 1);
    EXPECT_EQ(s.Unit(kE)->placement.revealed, 0);
    const std::vector<int> p(std::begin(s.Unit(kP)->placement.commands), std::end(s.Unit(kP)->placement.commands));
    const std::vector<int> p2(std::begin(s.Unit(kP2)->placement.commands), std::end(s.Unit(kP2)->placement.commands));
    EXPECT_EQ(p, (std::vector<int>{0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(p2, (std::vector<int>{1, 1, 1, 0, 1, 0, 1}));
    EXPECT_EQ(s.Unit(kP)->linkedUnits, (std::vector<std::int32_t>{kP2}));
}

struct ConditionRow {
    const char* name;
    const char* before;     // the script before the conditional call
    const char* condition;  // the call's condition
    bool hit;               // whether HIT ran (P lost 1 HP)
    int variable = 0;       // V afterwards
    int global = -1;        // the progress flag afterwards (-1: absent)
};
void PrintTo(const ConditionRow& row, std::ostream* os) { *os << row.name; }

// The conditional call runs HIT when its condition holds.
const ConditionRow kConditionRows[] = {
    // SET and CALC write V and hold; COND compares V. V starts at 0.
    {"SetThenCompare", "", R"(<and><flag type="SET" name="V" value="4"/><flag name="V" value="4"/></and>)", true, 4},
    {"CalcAdds", "", R"(<and><flag type="CALC" name="V" value="3"/><flag type="CALC" name="V" value="4"/><flag type="COND" name="V" value="7"/></and>)", true, 7},
    {"CalcAddsANegative", "", R"(<and><flag type="SET" name="V" value="2"/><flag type="CALC" name="V" value="-5"/><flag name="V" value="-3"/></and>)", true, -3},
    {"CalcThenAWrongValue", "", R"(<and><flag type="CALC" name="V" value="3"/><flag name="V" value="4"/></and>)", false, 3},
    // The game's progress flags: SET_GLOBAL writes, CALC_GLOBAL adds (an absent flag is made
    // with the amount), COND_GLOBAL compares (an absent flag reads -1).
    {"GlobalSetThenCompare", "",
     R"(<and><flag type="SET_GLOBAL" name="SCRIPT_GLORY" value="6"/><flag type="COND_GLOBAL" name="SCRIPT_GLORY" value="6"/></and>)",
     true, 0, 6},
    {"GlobalCalcMakesAnAbsentFlag", "",
     R"(<and><flag type="CALC_GLOBAL" name="SCRIPT_GLORY" value="4"/><flag type="COND_GLOBAL" name="SCRIPT_GLORY" value="4"/></and>)",
     true, 0, 4},
    {"GlobalCalcAdds", "",
     R"(<and><flag type="SET_GLOBAL" name="SCRIPT_GLORY" value="2"/><flag type="CALC_GLOBAL" name="SCRIPT_GLORY" value="5"/><flag type="COND_GLOBAL" name="SCRIPT_GLORY" value="7"/></and>)",
     true, 0, 7},
    {"GlobalAbsentReadsMinusOne", "", R"(<flag type="COND_GLOBAL" name="SCRIPT_GLORY" value="-1"/>)", true, 0, -1},
    {"GlobalCalcThenAWrongValue", "",
     R"(<and><flag type="CALC_GLOBAL" name="SCRIPT_GLORY" value="3"/><flag type="COND_GLOBAL" name="SCRIPT_GLORY" value="2"/></and>)",
     false, 0, 3},
    // HP: current / maximum <= value percent. E at 1000 of 1000 is not at half; 600 down it is
    // (400 / 1000 <= 0.5); 500 down it is exactly at half.
    {"HpWhole", "", R"(<chara id="E" type="HP" value="50"/>)", false},
    {"HpBelowHalf", R"(<chara target="E" kind="HP" type="ABS" value="600"/>)", R"(<chara id="E" type="HP" value="50"/>)", true},
    {"HpAtHalf", R"(<chara target="E" kind="HP" type="ABS" value="500"/>)", R"(<chara id="E" type="HP" value="50"/>)", true},
    {"HpAboveHalf", R"(<chara target="E" kind="HP" type="ABS" value="499"/>)", R"(<chara id="E" type="HP" value="50"/>)", false},
    // INDEX: the unit's cell.
    {"IndexOfItsCell", "", R"(<chara id="E" type="INDEX" value="15"/>)", true},
    {"IndexOfAnotherCell", "", R"(<chara id="E" type="INDEX" value="16"/>)", false},
    // ID: the unit's own id, by the name of a unit.
    {"IdOfItself", "", R"(<chara id="E" type="ID" id="E"/>)", true},
    {"IdOfAnother", "", R"(<chara id="E" type="ID" id="P2"/>)", false},
    // CHARA: the unit's character, by the character's name (E plays character 111).
    {"CharaOfItsCharacter", "", R"(<chara id="E" type="CHARA" id="SCRIPT_ORVEN"/>)", true},
    {"CharaOfAnotherCharacter", "", R"(<chara id="E" type="CHARA" id="SCRIPT_TALIS"/>)", false},
    // The neutral side: N stands, so one of it is alive, and none is down.
    {"NeutralOneAlive", "", R"(<death type="ONE_ALIVE" phase="NEUTRAL"/>)", true},
    {"NeutralOneDown", "", R"(<death type="ONE" phase="NEUTRAL"/>)", false},
    {"NeutralOneDownOnceRemoved", R"(<chara target="N" kind="ACT" value="DEATH"/>)", R"(<death type="ONE" phase="NEUTRAL"/>)", true},
    // The condition lists (victory: every enemy down; defeat: the neutral side all down;
    // expert: P still at its cell 12). VICTORY holds only while the defeat does not.
    {"ListVictoryNotYet", "", R"(<victory type="VICTORY"/>)", false},
    {"ListVictory", R"(<chara target="E" kind="ACT" value="DEATH"/>)", R"(<victory type="VICTORY"/>)", true},
    {"ListVictoryUnderADefeat",
     R"(<chara target="E" kind="ACT" value="DEATH"/><chara target="N" kind="ACT" value="DEATH"/>)",
     R"(<victory type="VICTORY"/>)", false},
    {"ListLoseNotYet", "", R"(<victory type="LOSE"/>)", false},
    {"ListLose", R"(<chara target="N" kind="ACT" value="DEATH"/>)", R"(<victory type="LOSE"/>)", true},
    {"ListExpert", "", R"(<victory type="EXPERT"/>)", true},
    // or holds when one of its conditions does (V is 0).
    {"OrOneHolds", "", R"(<or><flag name="V" value="1"/><flag name="V" value="0"/></or>)", true},
    {"OrNoneHolds", "", R"(<or><flag name="V" value="1"/><flag name="V" value="2"/></or>)", false},
    // not negates the last condition before its end; one before that stays a plain member.
    {"NotOfAFalseOne", "", R"(<not><flag name="V" value="1"/></not>)", true},
    {"NotOfATrueOne", "", R"(<not><flag name="V" value="0"/></not>)", false},
    {"NotOfTheLastOnly", "", R"(<not><flag name="V" value="0"/><flag name="V" value="1"/></not>)", true},
    {"NotOfTheLastOnlyFails", "", R"(<not><flag name="V" value="1"/><flag name="V" value="2"/></not>)", false},
    // phase compares the turn t (the start event runs in turn 1): EQ t = turn, GT t >= turn, LT
    // t <= turn; turn 0 tests no turn.
    {"PhaseTurnEqual", "", R"(<phase cond="EQ" turn="1"/>)", true},
    {"PhaseTurnOther", "", R"(<phase cond="EQ" turn="2"/>)", false},
    {"PhaseFromTheTurnOn", "", R"(<phase cond="GT" turn="1"/>)", true},
    {"PhaseNotYetTheTurn", "", R"(<phase cond="GT" turn="2"/>)", false},
    {"PhaseUpToTheTurn", "", R"(<phase cond="LT" turn="1"/>)", true},
    {"PhaseNoTurnTest", "", R"(<phase cond="LT" turn="0"/>)", true},
    // death_live holds when every unit of the side but the listed ones is down: N (neutral)
    // stands unless the script took it off; E is listed, whatever its state.
    {"DeathLiveOthersStand", "", R"(<death_live phase="NEUTRAL"><chara id="E"/></death_live>)", false},
    {"DeathLiveOthersDown", R"(<chara target="N" kind="ACT" value="DEATH"/>)",
     R"(<death_live phase="NEUTRAL"><chara id="E"/></death_live>)", true},
    {"DeathLiveListedStands", "", R"(<death_live phase="ENEMY"><chara id="E"/></death_live>)", true},
};

class RuleScenarioMapScriptCondition : public ::testing::TestWithParam<ConditionRow> {};

TEST_P(RuleScenarioMapScriptCondition, TheCallRunsWhenItsConditionHolds)
{
    const ConditionRow& r = GetParam();
    GlobalTables().charaIds.Add("SCRIPT_ORVEN", 100 + kE);
    GlobalTables().charaIds.Add("SCRIPT_TALIS", 100 + kP2);
    GlobalTables().flagIds.Add("SCRIPT_GLORY", kGlobalFlag);
    CDataRoot root;
    CScriptPlay s;
    root.AttachTo(s.play.world);
    auto all = [](int side) {
        auto c = std::make_unique<CCondDeath>();
        c->kind = cond_side_test::ALL;
        c->side = side;
        return c;
    };
    s.data->victoryList.push_back(all(kEnemy));
    s.data->loseList.push_back(all(kNeutral));
    auto at = std::make_unique<CCondChara>();
    at->unitRef = kP;
    at->kind = cond_unit::INDEX;
    at->value = 12;
    s.data->expertList.push_back(std::move(at));
    ASSERT_TRUE(s.RunStart(std::string(r.before) + R"(<cond_call name="HIT">)" + r.condition + "</cond_call>"));
    EXPECT_EQ(s.marked.at(kP).hp, r.hit ? 999 : 1000);
    EXPECT_EQ(s.play.world.GetVariable(kVariable), r.variable);
    std::int32_t flag = 0;
    root.store.GetFlag(kGlobalFlag, &flag);
    EXPECT_EQ(flag, r.global);
}

INSTANTIATE_TEST_SUITE_P(Conditions, RuleScenarioMapScriptCondition, ::testing::ValuesIn(kConditionRows),
                         [](const ::testing::TestParamInfo<ConditionRow>& info) { return std::string(info.param.name); });

struct PlaceRow {
    const char* name;
    const char* script;
    int id;  // the unit placed or taken off
    int cell;
    int facing;
    int revealed;
};
void PrintTo(const PlaceRow& row, std::ostream* os) { *os << row.name; }

// Cells of the 10 x 3 field: cell = 10 y + x; a cell's neighbours TOP, LEFT, BOTTOM, RIGHT are
// the ones above, left of, below and right of it. P stands on 12.
const PlaceRow kPlaceRows[] = {
    // An exit of any kind takes the unit off the map (cell -1): NO without a clip, DEATH and
    // REMOVE with theirs.
    {"ExitWithoutAnEffect", R"(<delmap slg="E" effect="NO"/>)", kE, -1, 0, 0},
    {"ExitByDeath", R"(<delmap slg="E" effect="DEATH"/>)", kE, -1, 0, 0},
    {"ExitByRemoval", R"(<delmap slg="E" effect="REMOVE"/>)", kE, -1, 0, 0},
    // Back on the map beside a unit: the start cell is P's neighbour in the direction given (it
    // is free, so the unit stands there), turned the way given; an enemy stays hidden.
    {"ArrivalAboveWithoutACutIn",
     R"(<delmap slg="E" effect="NO"/><addmap slg="E" target="P" on="TOP" way="BOTTOM" effect="NO"/>)", kE, 2, 2, 0},
    {"ArrivalBelowWithACutIn",
     R"(<delmap slg="E" effect="NO"/><addmap slg="E" target="P" on="BOTTOM" way="TOP" effect="NORMAL"/>)", kE, 22, 0,
     0},
    {"ArrivalLeftWithTheBossCutIn",
     R"(<delmap slg="E" effect="NO"/><addmap slg="E" target="P" on="LEFT" way="RIGHT" effect="BOSS"/>)", kE, 11, 3, 0},
    {"ArrivalOnACellWithTheLastCutIn",
     R"(<delmap slg="E" effect="NO"/><addmap slg="E" index="25" way="LEFT" effect="DUSKMARA"/>)", kE, 25, 1, 0},
    // A player's unit arrives revealed.
    {"PlayerArrivalIsRevealed",
     R"(<delmap slg="P2" effect="REMOVE"/><addmap slg="P2" target="P" on="RIGHT" way="BOTTOM" effect="NORMAL"/>)", kP2,
     13, 2, 1},
};

class RuleScenarioMapScriptPlace : public ::testing::TestWithParam<PlaceRow> {};

TEST_P(RuleScenarioMapScriptPlace, WhereTheUnitStands)
{
    const PlaceRow& r = GetParam();
    CScriptPlay s;
    ASSERT_TRUE(s.RunStart(r.script));
    ASSERT_EQ(s.marked.count(r.id), 1u);
    const UnitFigures& u = s.marked.at(r.id);
    EXPECT_EQ(u.cell, r.cell);
    EXPECT_EQ(u.facing, r.facing);
    EXPECT_EQ(u.revealed, r.revealed);
    EXPECT_EQ(u.actionState, 0);
}

INSTANTIATE_TEST_SUITE_P(ExitAndArrival, RuleScenarioMapScriptPlace, ::testing::ValuesIn(kPlaceRows),
                         [](const ::testing::TestParamInfo<PlaceRow>& info) { return std::string(info.param.name); });

// A unit arriving on the map has the phase-start upkeep of an arrival: a level of BATTLESPIRIT
// (above 0) raises its morale by 5, within 50..150; without a level nothing changes.
TEST(RuleScenarioMapScript, BattleSpiritOnArriving)
{
    struct Row {
        const char* name;
        int level;  // -1: E lacks the skill
        int morale;
        int moraleAfter;
    } rows[] = {
        {"WithALevel", 1, 100, 105},
        {"AtTheTop", 1, 148, 150},
        {"AtLevelZero", 0, 100, 100},
        {"Without", -1, 100, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CScriptPlay s;
        CMapUnit* e = s.Unit(kE);
        if (r.level >= 0)
            GiveSkill(e, skill::BATTLESPIRIT, r.level);
        e->status.morale = r.morale;
        ASSERT_TRUE(s.RunStart(R"(<delmap slg="E" effect="NO"/><addmap slg="E" index="25" way="LEFT" effect="NO"/>)"));
        ASSERT_EQ(s.marked.count(kE), 1u);
        EXPECT_EQ(s.marked.at(kE).cell, 25);
        EXPECT_EQ(s.marked.at(kE).morale, r.moraleAfter);
    }
}

struct BattleEventRow {
    const char* name;
    const char* before;  // the script before the battle
    const char* attack;  // the blocks of E's attack record
    const char* counter; // the blocks of P's answer
    const char* attackBack;   // the unit of the attack's supporter ("NONE": none)
    const char* counterBack;  // the unit of the defence's supporter
    int attackDamage;
    int counterDamage;
    int defenderReaction;  // the answering side's result code
};
void PrintTo(const BattleEventRow& row, std::ostream* os) { *os << row.name; }

// E's scripted attack on P: the battle's figures are filled from the battle list's set, the
// map's units keep their values. A ratio is of the current HP of the unit that takes the blow
// (for the attack: the defence's supporter when there is one, else the defender; for the
// answer: the attacker); the reactions HIT -3, DEF -2, AVOID -1.
const BattleEventRow kBattleEventRows[] = {
    {"AbsoluteBlowTakenAsAHit", "", R"(<atk><weapon id="BLADE"/><damage type="ABS" value="300"/></atk>)",
     R"(<def><action id="HIT"/></def>)", "NONE", "NONE", 300, 0, -3},
    // Without a type the damage is absolute.
    {"UntypedBlowDefended", "", R"(<atk><weapon id="BLADE"/><damage value="120"/></atk>)",
     R"(<def><action id="DEF"/></def>)", "NONE", "NONE", 120, 0, -2},
    // A quarter of P's 800 left is 200; half of E's 1000 in the answer is 500.
    {"RatioBlowsBothWays", R"(<chara target="P" kind="HP" type="ABS" value="200"/>)",
     R"(<atk><weapon id="BLADE"/><damage type="RATIO" value="25"/></atk>)",
     R"(<atk><weapon id="BLADE"/><damage type="RATIO" value="50"/></atk><def><action id="AVOID"/></def>)", "NONE",
     "NONE", 200, 500, -1},
    // Half of 333 is 166 (the fraction dropped).
    {"RatioDropsTheFraction", R"(<chara target="P" kind="HP" type="ABS" value="667"/>)",
     R"(<atk><weapon id="BLADE"/><damage type="RATIO" value="50"/></atk>)", R"(<def><action id="HIT"/></def>)", "NONE",
     "NONE", 166, 0, -3},
    // With P2 defending for P, the attack's ratio is of P2's 600.
    {"RatioOfTheDefencesSupporter", R"(<chara target="P2" kind="HP" type="ABS" value="400"/>)",
     R"(<atk><weapon id="BLADE"/><damage type="RATIO" value="50"/></atk>)", R"(<def><action id="DEF"/></def>)", "NONE",
     "P2", 300, 0, -2},
    // The attack's supporter has a record of its own: the attack's absolute blow and the answer
    // are the same as without it.
    {"WithTheAttacksSupporter", "", R"(<atk><weapon id="BLADE"/><damage type="ABS" value="300"/></atk>)",
     R"(<def><action id="HIT"/></def>)", "N", "NONE", 300, 0, -3},
};

class RuleScenarioMapScriptBattleEvent : public ::testing::TestWithParam<BattleEventRow> {};

TEST_P(RuleScenarioMapScriptBattleEvent, TheBattleAsTheSetWritesIt)
{
    const BattleEventRow& r = GetParam();
    CScriptPlay s;
    const std::string set = std::string(R"(<attack><chara id="E"/>)") + r.attack + "</attack><counter><chara id=\"P\"/>" +
                            r.counter + R"(</counter><attack_back><chara id=")" + r.attackBack +
                            R"("/></attack_back><counter_back><chara id=")" + r.counterBack + R"("/></counter_back>)";
    s.data->AddBattleEvents("DUEL", BattleEventParse(*s.data, set));
    ASSERT_NE(s.data->GetBattleEvents(s.data->battleNames.Find("DUEL")), nullptr);
    ASSERT_TRUE(s.RunStart(std::string(r.before) + R"(<battle name="DUEL" demo="false" side="LEFT"/>)"));
    const CBattleRecord& b = *s.play.world.battleRecord;
    EXPECT_EQ(b.sides[0].action.damage, r.attackDamage);
    EXPECT_EQ(b.sides[1].action.damage, r.counterDamage);
    EXPECT_EQ(b.sides[1].result.code, r.defenderReaction);
    // The units keep their values: only the script's own change before the battle shows.
    EXPECT_EQ(s.marked.at(kE).hp, 1000);
}

INSTANTIATE_TEST_SUITE_P(BattleEvents, RuleScenarioMapScriptBattleEvent, ::testing::ValuesIn(kBattleEventRows),
                         [](const ::testing::TestParamInfo<BattleEventRow>& info) { return std::string(info.param.name); });

// A scripted battle's blow carries the flags the set gives it (ct the critical, death the fatal
// blow; false when left out) and shows every skill its abilities name as activated, the EN they
// name added up; the answer's result part likewise.
TEST(RuleScenarioMapScript, TheBattleSetsFlagsAndSkills)
{
    struct Row {
        const char* name;
        const char* flags;  // the weapon's attributes after its id
        bool critical;
        bool fatal;
    } rows[] = {
        {"CriticalAndFatal", R"(ct="true" death="true")", true, true},
        {"NeitherSaid", R"(ct="false" death="false")", false, false},
        {"LeftOut", "", false, false},
    };
    std::string abilities;
    std::set<int> every;
    for (size_t id = 0; id < SkillKeys.size(); ++id) {
        abilities += std::string(R"(<ability id=")") + SkillKeys[id] + R"(" en="1"/>)";
        every.insert(static_cast<int>(id));
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CScriptPlay s;
        const std::string set = std::string(R"(<attack><chara id="E"/><atk><weapon id="BLADE" )") + r.flags +
                                R"(/><damage value="100"/>)" + abilities +
                                R"(</atk></attack><counter><chara id="P"/><def><action id="HIT"/><ability id="GUARD"/></def>)"
                                R"(</counter><attack_back><chara id="NONE"/></attack_back>)"
                                R"(<counter_back><chara id="NONE"/></counter_back>)";
        s.data->AddBattleEvents("DUEL", BattleEventParse(*s.data, set));
        ASSERT_TRUE(s.RunStart(R"(<battle name="DUEL" demo="false" side="LEFT"/>)"));
        const CBattleRecord& b = *s.play.world.battleRecord;
        EXPECT_EQ(b.sides[0].action.critical != 0, r.critical);
        EXPECT_EQ(b.sides[0].action.destroyed != 0, r.fatal);
        EXPECT_EQ(b.sides[0].action.damage, 100);
        EXPECT_EQ(b.sides[0].action.activatedSkills, every);
        EXPECT_EQ(b.sides[0].action.skillEn, static_cast<int>(SkillKeys.size()));
        EXPECT_EQ(b.sides[1].result.activatedSkills, (std::set<int>{skill::GUARD}));
    }
}

// The counts of every word of a family so far (none in a build that does not count), and
// how much each has grown since.
std::vector<std::uint64_t> FamilyCounts([[maybe_unused]] const char* family)
{
    std::vector<std::uint64_t> counts;
#if VDR_KEYWORD_COUNT
    for (const CKeywordFamily* f : KeywordFamilies())
        if (std::string(f->Name()) == family)
            for (size_t i = 0; i < f->Words().size(); ++i)
                counts.push_back(f->Count(static_cast<int>(i)));
#endif
    return counts;
}
[[maybe_unused]] std::vector<std::uint64_t> CountsSince(const char* family, const std::vector<std::uint64_t>& before)
{
    std::vector<std::uint64_t> counts = FamilyCounts(family);
    for (size_t i = 0; i < counts.size() && i < before.size(); ++i)
        counts[i] -= before[i];
    return counts;
}

// A record's blow carries the weapon EN its weapon element names and the messages of its msg
// and msg_backup; the answer's result part its own messages. The defence's supporter (P2, whose
// sword is the weapon SCRIPT_PIKE) takes only the weapon of its blow: its damage and message stay
// out of the battle, while its def block reaches its result. Two abilities of en 10 and 15 give
// a skill EN of 25 and two skills.
TEST(RuleScenarioMapScript, TheBattleCarriesItsMessagesAndEn)
{
    constexpr int kPike = 77;
    GlobalTables().weaponIds.Add("SCRIPT_PIKE", kPike);
    CScriptPlay s;
    s.play.world.FindWeapon(1000 + kP2)->definitionId = kPike;
    const std::string set =
        R"(<attack><chara id="E"/><atk><weapon id="BLADE" en="15"/><damage value="50"/>)"
        R"(<ability id="GUARD" en="10"/><ability id="SPUP" en="15"/><msg id="E_CRY"/><msg_backup id="E_CRY2"/></atk>)"
        R"(</attack><counter><chara id="P"/><def><action id="DEF"/><msg id="P_ANSWER"/><msg_backup id="P_ANSWER2"/>)"
        R"(</def></counter><attack_back><chara id="NONE"/></attack_back><counter_back><chara id="P2"/>)"
        R"(<atk><weapon id="SCRIPT_PIKE"/><damage value="999"/><msg id="P2_CRY"/></atk><def><action id="HIT"/></def>)"
        R"(</counter_back>)";
    std::size_t stop = 0;
    s.data->AddBattleEvents("DUEL", BattleEventParse(*s.data, set, &stop));
    ASSERT_EQ(stop, set.size()) << set.substr(stop);
    [[maybe_unused]] const std::vector<std::uint64_t> before = FamilyCounts("battle event element");
    ASSERT_TRUE(s.RunStart(R"(<battle name="DUEL" demo="false" side="LEFT"/>)"));
#if VDR_KEYWORD_COUNT
    // Each element counts as the battle takes what it wrote (chara, atk, weapon, damage, def,
    // action, ability, msg, msg_backup): not the supporter's damage and message.
    // ability once for the part that names two.
    EXPECT_EQ(CountsSince("battle event element", before), (std::vector<std::uint64_t>{3, 2, 2, 1, 2, 2, 1, 2, 2}));
#endif
    const CBattleRecord& b = *s.play.world.battleRecord;
    EXPECT_EQ(b.sides[0].action.damage, 50);
    EXPECT_EQ(b.sides[0].action.weaponEn, 15);
    EXPECT_EQ(b.sides[0].action.skillEn, 25);
    EXPECT_EQ(b.sides[0].action.activatedSkills, (std::set<int>{skill::GUARD, skill::SPUP}));
    EXPECT_EQ(b.sides[0].action.text1, "E_CRY");
    EXPECT_EQ(b.sides[0].action.text2, "E_CRY2");
    EXPECT_EQ(b.sides[1].result.code, -2);
    EXPECT_EQ(b.sides[1].result.text1, "P_ANSWER");
    EXPECT_EQ(b.sides[1].result.text2, "P_ANSWER2");
    EXPECT_EQ(b.sides[3].unit, s.Unit(kP2));
    EXPECT_EQ(b.sides[3].action.weapon, s.play.world.FindWeapon(1000 + kP2));
    EXPECT_EQ(b.sides[3].action.damage, 0);
    EXPECT_EQ(b.sides[3].action.text1, "");
    EXPECT_EQ(b.sides[3].result.code, -3);
}

struct LevelRow {
    const char* name;
    const char* before;  // the script before the change
    const char* mode;    // the level mode and offset attributes
    int level;           // the new unit's level
};
void PrintTo(const LevelRow& row, std::ostream* os) { *os << row.name; }

// E is replaced by the character SCRIPT_VARGO drawing on the battle list's training record 0
// (level 1). P is at level 4 and P2 at level 9: with AVERAGE the figure is the sum of the
// levels of the player's units alive over the number listed, with MAX the highest of them;
// a figure other than 0 raises the record's level to the figure plus the offset, never below
// the record's own and never past 99. NORMAL leaves the record's level.
const LevelRow kLevelRows[] = {
    {"NormalKeepsTheRecordsLevel", "", R"(flag="NORMAL" offset="5")", 1},
    {"Average", "", R"(flag="AVERAGE")", 6},                    // (4 + 9) / 2
    {"AveragePlusTheOffset", "", R"(flag="AVERAGE" offset="2")", 8},
    {"Maximum", "", R"(flag="MAX" offset="1")", 10},
    {"MaximumNeverBelowTheRecord", "", R"(flag="MAX" offset="-20")", 1},
    {"MaximumNeverPastNinetyNine", "", R"(flag="MAX" offset="95")", 99},
    // P2 down: only P's 4 is summed, still over the two listed.
    {"AverageOfTheUnitsAlive", R"(<chara target="P2" kind="ACT" value="DEATH"/>)", R"(flag="AVERAGE")", 2},
};

class RuleScenarioMapScriptLevel : public ::testing::TestWithParam<LevelRow> {};

TEST_P(RuleScenarioMapScriptLevel, TheNewUnitsLevel)
{
    const LevelRow& r = GetParam();
    constexpr int kVargo = 150;
    GlobalTables().charaIds.Add("SCRIPT_VARGO", kVargo);
    CCharaDatabase characters;
    characters.Insert(kVargo, std::make_unique<CCharaDefinition>())->id = kVargo;
    CScriptPlay s;
    s.play.world.databases.characters = &characters;
    s.Unit(kP)->status.level = 4;
    s.Unit(kP2)->status.level = 9;
    s.data->AddTrainRecord(0, CRosterRecord());
    ASSERT_TRUE(s.RunStart(std::string(r.before) + R"(<change_chara slg="E" chara="SCRIPT_VARGO" train="0" )" + r.mode +
                           "/>"));
    CMapUnit* e = s.Unit(kE);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->status.id, kVargo);
    EXPECT_EQ(e->status.level, r.level);
    EXPECT_EQ(e->side, kEnemy);
    EXPECT_EQ(e->placement.cell, 15);
}

INSTANTIATE_TEST_SUITE_P(CharacterChange, RuleScenarioMapScriptLevel, ::testing::ValuesIn(kLevelRows),
                         [](const ::testing::TestParamInfo<LevelRow>& info) { return std::string(info.param.name); });

struct ArrivalSideRow {
    const char* name;
    const char* phase;   // the side word of the added unit
    const char* action;  // its strategy
    int side;
    bool computer;  // its strategy plays it for the computer
};
void PrintTo(const ArrivalSideRow& row, std::ostream* os) { *os << row.name; }

// A unit added by the script (number 31, the character SCRIPT_VARGO from training record 0)
// joins the side its phase word names and its list, and the placement puts it on cell 25.
const ArrivalSideRow kArrivalSideRows[] = {
    {"Neutral", "NEUTRAL", "NO", kNeutral, true},
    {"Enemy", "ENEMY", "NORMAL", kEnemy, true},
    // The PLAYER strategy leaves the unit to the player.
    {"PlayersOwn", "PLAYER", "PLAYER", kPlayer, false},
    {"PlayerUnderTheComputer", "PLAYER", "NORMAL", kPlayer, true},
};

class RuleScenarioMapScriptArrivalSide : public ::testing::TestWithParam<ArrivalSideRow> {};

TEST_P(RuleScenarioMapScriptArrivalSide, TheAddedUnitsSide)
{
    const ArrivalSideRow& r = GetParam();
    constexpr int kVargo = 150;
    constexpr int kAdded = 31;
    GlobalTables().charaIds.Add("SCRIPT_VARGO", kVargo);
    CCharaDatabase characters;
    characters.Insert(kVargo, std::make_unique<CCharaDefinition>())->id = kVargo;
    CAiFactory factory;
    CScriptPlay s;
    s.play.world.databases.characters = &characters;
    s.play.world.aiFactory = &factory;
    s.data->AddTrainRecord(0, CRosterRecord());
    ASSERT_TRUE(s.RunStart(std::string(R"(<addchara no="31" train="0" chara="SCRIPT_VARGO" phase=")") + r.phase +
                           R"(" action=")" + r.action + R"("/><addmap no="31" index="25" way="LEFT" effect="NO"/>)"));
    CMapUnit* u = s.Unit(kAdded);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->side, r.side);
    EXPECT_TRUE(s.play.world.IsInSideList(u, r.side));
    EXPECT_EQ(s.marked.at(kAdded).cell, 25);
    ASSERT_TRUE(u->ai);
    EXPECT_EQ(IsComputerControlled(u), r.computer);
}

INSTANTIATE_TEST_SUITE_P(Arrival, RuleScenarioMapScriptArrivalSide, ::testing::ValuesIn(kArrivalSideRows),
                         [](const ::testing::TestParamInfo<ArrivalSideRow>& info) { return std::string(info.param.name); });

// The map's effects and cell graphics, changed by the effect scripts inside the map script.
// The battle list's effect symbols are four still graphics G0..G3; cell 5's graphic container
// (as the map file gives it) holds a graphic under priority 1 at (7, 9). The map's own
// symbols hold the clip BEACON.
class CEffectPlay : public CScriptPlay {
public:
    CEffectPlay()
    {
        data->eventCommands = &events;
        EXPECT_TRUE(data->effectSymbols.ParseText("<symbol>" + Graphics(4) + "</symbol>", ""));
        EXPECT_TRUE(common.ParseText("<symbol>" + Graphics(2) + "<movieclip name=\"BEACON\" type=\"DEMO\"><layer>" +
                                         Keyframe("G1", 4) + "</layer></movieclip></symbol>",
                                     ""));
        play.world.symbols = &common;
        play.world.effectLayer = &play.layer;
        auto* graphics = new CGuiContainer();
        chip = data->effectSymbols.CreateInstance(data->effectSymbols.FindSymbolId("G0"));
        chip->SetX(7);
        chip->SetY(9);
        graphics->AddChild(chip, 1);
        DrawnCell(play.world, 5)->AddChild(graphics, CMapCell::kObjectLayer);
    }
    CGuiObject* Effect(int no)
    {
        CEffectLayer::EffectEntry* e = play.layer.FindEffect(no);
        return e ? e->object : nullptr;
    }
    IGuiContainer* EffectHost(int no)
    {
        CEffectLayer::EffectEntry* e = play.layer.FindEffect(no);
        return e ? e->host : nullptr;
    }
    CGuiObject* Graphic(int cell, int priority)
    {
        auto* graphics = dynamic_cast<IGuiContainer*>(DrawnCell(play.world, cell)->FindChild(CMapCell::kObjectLayer));
        return graphics ? graphics->FindChild(priority) : nullptr;
    }
    static CDrawState Place(const CGuiObject* o)
    {
        CDrawState d;
        o->GetDrawState(d, false);
        return d;
    }

    CMapEventCommands events;
    CSlgSymbolManager common;
    CGuiObject* chip = nullptr;
};

struct EffectRow {
    const char* name;
    const char* effect;  // the effect script
    std::function<void(CEffectPlay&)> check;
};
void PrintTo(const EffectRow& row, std::ostream* os) { *os << row.name; }

const char* const kLoad = R"(<load no="1" symbol="G0" effect="NORMAL"/>)";

const EffectRow kEffectRows[] = {
    // Loading files the effect under its number, attached nowhere.
    {"LoadedNotAttached", "",
     [](CEffectPlay& e) {
         ASSERT_NE(e.Effect(1), nullptr);
         EXPECT_EQ(e.EffectHost(1), nullptr);
     }},
    // The source: NORMAL an instance of the battle list's effect symbols (G0, a still graphic),
    // COMMON a clip of the map's own symbols.
    {"FromTheMapsOwnSymbols", R"(<load no="2" symbol="BEACON" effect="COMMON"/>)",
     [](CEffectPlay& e) {
         ASSERT_NE(e.Effect(1), nullptr);
         ASSERT_NE(e.Effect(2), nullptr);
         EXPECT_EQ(dynamic_cast<CClipState*>(e.Effect(1)), nullptr);
         EXPECT_NE(dynamic_cast<CClipState*>(e.Effect(2)), nullptr);
         EXPECT_EQ(e.EffectHost(2), nullptr);
     }},
    // addevent attaches it to the effect layer itself: EVENT at the given place on the screen,
    // CHARA and MAP placed as the unit's or the cell's cell, offset by (x, y).
    {"OnTheLayer", R"(<addevent no="1" target="EVENT" x="320" y="240"/>)",
     [](CEffectPlay& e) {
         ASSERT_NE(e.Effect(1), nullptr);
         EXPECT_EQ(e.EffectHost(1), &e.play.layer);
         EXPECT_EQ(e.Effect(1)->GetParent().get(), &e.play.layer);
         EXPECT_EQ(e.Place(e.Effect(1)).x, 320);
         EXPECT_EQ(e.Place(e.Effect(1)).y, 240);
     }},
    {"OnTheLayerAtAUnit", R"(<addevent no="1" target="CHARA" chara="P" x="4" y="5"/>)",
     [](CEffectPlay& e) {
         ASSERT_NE(e.Effect(1), nullptr);
         EXPECT_EQ(e.EffectHost(1), &e.play.layer);
         EXPECT_EQ(e.Effect(1)->GetParent().get(), DrawnCell(e.play.world, 12));
         EXPECT_EQ(e.Place(e.Effect(1)).x, 4);
     }},
    {"OnTheLayerAtACell", R"(<addevent no="1" target="MAP" index="7"/>)",
     [](CEffectPlay& e) {
         ASSERT_NE(e.Effect(1), nullptr);
         EXPECT_EQ(e.Effect(1)->GetParent().get(), DrawnCell(e.play.world, 7));
     }},
    // addmap attaches it to a cell, under the first effect key (3) of a cell without effects.
    {"OnACell", R"(<addmap no="1" target="MAP" index="7" x="3" y="2"/>)",
     [](CEffectPlay& e) {
         ASSERT_NE(e.Effect(1), nullptr);
         EXPECT_EQ(e.EffectHost(1), DrawnCell(e.play.world, 7));
         EXPECT_EQ(DrawnCell(e.play.world, 7)->FindChild(CMapCell::kEffectLayer), e.Effect(1));
         EXPECT_EQ(e.Place(e.Effect(1)).y, 2);
     }},
    {"OnAUnitsCell", R"(<addmap no="1" target="CHARA" chara="E"/>)",
     [](CEffectPlay& e) {
         ASSERT_NE(e.Effect(1), nullptr);
         EXPECT_EQ(e.EffectHost(1), DrawnCell(e.play.world, 15));
     }},
    // ctrl: VALID the effect's active flag, VISIBLE its visible flag.
    {"StoppedByValid", R"(<addevent no="1" target="EVENT"/><ctrl no="1" type="VALID" value="false"/>)",
     [](CEffectPlay& e) {
         ASSERT_NE(e.Effect(1), nullptr);
         EXPECT_FALSE(e.Effect(1)->IsActive());
         EXPECT_TRUE(e.Effect(1)->IsVisible());
     }},
    {"HiddenByVisible", R"(<addevent no="1" target="EVENT"/><ctrl no="1" type="VISIBLE" value="false"/>)",
     [](CEffectPlay& e) {
         ASSERT_NE(e.Effect(1), nullptr);
         EXPECT_TRUE(e.Effect(1)->IsActive());
         EXPECT_FALSE(e.Effect(1)->IsVisible());
     }},
    {"ShownAgainByVisible",
     R"(<addevent no="1" target="EVENT"/><ctrl no="1" type="VISIBLE" value="false"/>)"
     R"(<ctrl no="1" type="VISIBLE" value="true"/>)",
     [](CEffectPlay& e) {
         ASSERT_NE(e.Effect(1), nullptr);
         EXPECT_TRUE(e.Effect(1)->IsVisible());
     }},
    // nop gives up the rest of the frame; the script goes on in the next one (here deleting
    // the effect).
    {"GoesOnAfterAYield", R"(<addevent no="1" target="EVENT"/><nop/><del no="1"/>)",
     [](CEffectPlay& e) { EXPECT_EQ(e.Effect(1), nullptr); }},
    // back puts a new instance of the effect symbol in place of the map's background.
    {"TheMapsBackgroundReplaced", R"(<back symbol="G2"/>)",
     [](CEffectPlay& e) {
         ASSERT_TRUE(e.play.world.map);
         CGuiObject* back = e.play.world.map->background.FindChild(0);
         ASSERT_NE(back, nullptr);
         EXPECT_NE(back, e.chip);
         EXPECT_EQ(back->GetParent().get(), &e.play.world.map->background);
     }},
    // mapchip CHARA shows or hides the unit's sprite on its cell.
    {"UnitSpriteHidden", R"(<mapchip type="CHARA" chara="P" visible="false"/>)",
     [](CEffectPlay& e) {
         CGuiObject* sprite = DrawnCell(e.play.world, 12)->FindChild(CMapCell::kUnitLayer);
         ASSERT_NE(sprite, nullptr);
         EXPECT_FALSE(sprite->IsVisible());
     }},
    // mapchip MAP: VISIBLE the cell's graphic under the priority, ADD a new graphic under it,
    // SWAP a new one in the old one's place.
    {"CellGraphicHidden", R"(<mapchip type="MAP" ctrl="VISIBLE" symbol="G0" index="5" priority="1" visible="false"/>)",
     [](CEffectPlay& e) {
         ASSERT_EQ(e.Graphic(5, 1), e.chip);
         EXPECT_FALSE(e.chip->IsVisible());
     }},
    {"CellGraphicAdded", R"(<mapchip type="MAP" ctrl="ADD" symbol="G2" index="5" priority="4"/>)",
     [](CEffectPlay& e) {
         EXPECT_EQ(e.Graphic(5, 1), e.chip);
         ASSERT_NE(e.Graphic(5, 4), nullptr);
         EXPECT_EQ(e.Place(e.Graphic(5, 4)).x, 0);
     }},
    {"CellGraphicSwapped", R"(<mapchip type="MAP" ctrl="SWAP" symbol="G3" index="5" priority="1"/>)",
     [](CEffectPlay& e) {
         CGuiObject* swapped = e.Graphic(5, 1);
         ASSERT_NE(swapped, nullptr);
         EXPECT_NE(swapped, e.chip);
         e.chip = nullptr;  // deleted by the swap
         EXPECT_EQ(e.Place(swapped).x, 7);
         EXPECT_EQ(e.Place(swapped).y, 9);
     }},
};

class RuleScenarioMapScriptEffect : public ::testing::TestWithParam<EffectRow> {};

TEST_P(RuleScenarioMapScriptEffect, TheEffectsAndGraphicsOfTheMap)
{
    const EffectRow& r = GetParam();
    CEffectPlay e;
    // Effect 1 is loaded from G0 first.
    ASSERT_TRUE(e.RunStart(std::string("<effect>") + kLoad + r.effect + "</effect>"));
    r.check(e);
}

INSTANTIATE_TEST_SUITE_P(Effects, RuleScenarioMapScriptEffect, ::testing::ValuesIn(kEffectRows),
                         [](const ::testing::TestParamInfo<EffectRow>& info) { return std::string(info.param.name); });

// skip sets the game's frame skipping: reset back to the options' setting (-1), false off
// (0), true on (1); help opens its topic: SLG_START 0, SLG_START2 1, SLG_CHARA_METOR 4.
class CHelpRoot : public CDataRoot {
public:
    void OpenHelp(int topic, CSceneContext&) override { opened.push_back(topic); }
    std::vector<int> opened;
};

TEST(RuleScenarioMapScript, TheSkipAndHelpOfAnEffectScript)
{
    struct Row {
        const char* name;
        const char* effect;
        std::vector<int> skips;
        std::vector<int> topics;
    } rows[] = {
        {"SkipReset", R"(<skip flag="reset"/>)", {-1}, {}},
        {"SkipOff", R"(<skip flag="false"/>)", {0}, {}},
        {"SkipOn", R"(<skip flag="true"/>)", {1}, {}},
        {"HelpStart", R"(<help type="SLG_START"/>)", {}, {0}},
        {"HelpStartTwo", R"(<help type="SLG_START2"/>)", {}, {1}},
        {"HelpMeteor", R"(<help type="SLG_CHARA_METOR"/>)", {}, {4}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CEffectPlay e;
        CHelpRoot root;
        root.AttachTo(e.play.world);
        e.play.services.skips.clear();
        ASSERT_TRUE(e.RunStart(std::string("<effect>") + r.effect + "</effect>"));
        EXPECT_EQ(e.skipsAtMark, r.skips);
        EXPECT_EQ(root.opened, r.topics);
        e.play.world.ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>();
    }
}

// The effect script's scroll moves the map view: MAP centres it on the cell, CHARA on the
// unit's cell (the view stands at the screen's centre, 288, 224, less the cell's place); TWEEN
// glides it to x, y and holds the script until it is there; a coordinate left out stays as it
// was. Cell i of the field stands at (32 x (i % 10), 16 x (i / 10)); E is on 15. The view is
// read as the script ends.
TEST(RuleScenarioMapScript, TheScrolledView)
{
    struct Row {
        const char* name;
        const char* effect;
        int x;
        int y;
    } rows[] = {
        {"ToACell", R"(<scroll type="MAP" index="7"/>)", 288 - 7 * 32, 224},
        {"ToAUnit", R"(<scroll type="CHARA" chara="E"/>)", 288 - 5 * 32, 224 - 16},
        {"GlidedToAPlace", R"(<scroll type="TWEEN" x="-40" y="-16" frame="3" edging="0"/>)", -40, -16},
        {"GlidedDownOnly", R"(<scroll type="MAP" index="7"/><scroll type="TWEEN" y="-16" frame="3" edging="0"/>)",
         288 - 7 * 32, -16},
        {"GlideWithoutAPlaceStays", R"(<scroll type="MAP" index="7"/><scroll type="TWEEN" frame="3" edging="0"/>)",
         288 - 7 * 32, 224},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CEffectPlay e;
        CSlgMap* map = e.play.world.map.get();
        for (int i = 0; i < map->CellCount(); ++i) {
            map->GetCell(i)->SetX(32 * (i % 10));
            map->GetCell(i)->SetY(16 * (i / 10));
        }
        ASSERT_TRUE(e.RunStart(std::string("<effect>") + r.effect + "</effect>"));
        EXPECT_EQ(e.viewX, r.x);
        EXPECT_EQ(e.viewY, r.y);
    }
}

struct UpgradeRow {
    const char* name;
    int rank;      // the weapon's upgrade rank, A 0 .. F 5
    int training;  // the weapon training level of P2's roster record
    int power;     // the instance's power, from 1000
};
void PrintTo(const UpgradeRow& row, std::ostream* os) { *os << row.name; }

// The instance adds the first `training` steps of its rank's row of the upgrade table
// (A 100 100 100 200 200 200 300 300 300 400, B 100 100 100 200 200 200 200 200 300 300,
// C 100 100 100 150 150 150 200 200 200 250, D 100 100 100 100 100 150 150 150 150 200,
// E 50 50 50 50 100 100 100 100 100 100, F nothing); training past 10 counts as 10.
const UpgradeRow kUpgradeRows[] = {
    {"A4", 0, 4, 1500},   {"A10", 0, 10, 3200}, {"B4", 1, 4, 1500},  {"B10", 1, 10, 2900},
    {"C4", 2, 4, 1450},   {"C10", 2, 10, 2600}, {"D4", 3, 4, 1400},  {"D10", 3, 10, 2300},
    {"E4", 4, 4, 1200},   {"E10", 4, 10, 1800}, {"F10", 5, 10, 1000}, {"A12CountsAsTen", 0, 12, 3200},
    {"AUntrained", 0, 0, 1000},
};

class RuleScenarioMapScriptUpgrade : public ::testing::TestWithParam<UpgradeRow> {};

// P2's weapon list holds the definition 500 (a FIGHT weapon of power 1000) until the script's
// setweapon makes its instance.
TEST_P(RuleScenarioMapScriptUpgrade, TheTrainedPower)
{
    const UpgradeRow& r = GetParam();
    CWeaponTable weapons;
    CWeaponInfo* info = weapons.Create(500);
    info->kind = weapon_kind::FIGHT;
    info->power = 1000;
    info->upgradeRank = r.rank;
    CProgressStore progress;
    progress.GetRoster(100 + kP2, true)->weaponLevel = r.training;
    CScriptPlay s;
    s.play.world.databases.weapons = &weapons;
    s.play.world.databases.progress = &progress;
    s.play.world.SetVariable(world_var::kNextWeaponId, 3000);
    CMapUnit* p2 = s.Unit(kP2);
    p2->hasWeapons = 0;
    p2->status.weaponIds = {500};
    ASSERT_TRUE(s.RunStart(R"(<setweapon slg="P2"/>)"));
    ASSERT_EQ(p2->status.weaponIds, (std::vector<std::int32_t>{3000}));
    CWeapon* made = s.play.world.FindWeapon(3000);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->definition.power, r.power);
}

INSTANTIATE_TEST_SUITE_P(UpgradeRanks, RuleScenarioMapScriptUpgrade, ::testing::ValuesIn(kUpgradeRows),
                         [](const ::testing::TestParamInfo<UpgradeRow>& info) { return std::string(info.param.name); });

// setweapon numbers the instances it makes within their kind by rising power, equal powers in
// list order: of P2's FIGHT weapons 800 is 0, the two of 1000 are 1 and 2 as listed, 1200 is 3;
// its one MAGIC weapon is 0 of its kind.
TEST(RuleScenarioMapScript, TheNewInstancesRankByPower)
{
    struct Def {
        int id;
        int kind;
        int power;
        int rank;  // of the instance made from it
    };
    const Def defs[] = {{500, weapon_kind::FIGHT, 1000, 1}, {501, weapon_kind::FIGHT, 800, 0},
                        {502, weapon_kind::MAGIC, 900, 0},  {503, weapon_kind::FIGHT, 1200, 3},
                        {504, weapon_kind::FIGHT, 1000, 2}};
    CWeaponTable weapons;
    CProgressStore progress;
    CScriptPlay s;
    for (const Def& d : defs) {
        CWeaponInfo* info = weapons.Create(d.id);
        info->kind = d.kind;
        info->power = d.power;
    }
    s.play.world.databases.weapons = &weapons;
    s.play.world.databases.progress = &progress;
    s.play.world.SetVariable(world_var::kNextWeaponId, 3000);
    CMapUnit* p2 = s.Unit(kP2);
    p2->hasWeapons = 0;
    p2->status.weaponIds = {500, 501, 502, 503, 504};
    ASSERT_TRUE(s.RunStart(R"(<setweapon slg="P2"/>)"));
    ASSERT_EQ(p2->status.weaponIds, (std::vector<std::int32_t>{3000, 3001, 3002, 3003, 3004}));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(defs[i].id);
        const CWeapon* made = s.play.world.FindWeapon(3000 + i);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->rank, defs[i].rank);
    }
}

// The saving skills shape the instance setweapon makes for P2 from the definition 500: with
// BALLETSAVE at any level (0 included) its ammunition is half as much again, rounded up, and it
// starts full; with MAGICSAVE its EN cost is 40 / 50 of the definition's, the fraction dropped.
TEST(RuleScenarioMapScript, TheSavingSkillsShapeANewInstance)
{
    struct Row {
        const char* name;
        int skill;  // -1 for none
        int level;
        int ammunition;
        int enCost;
        int madeAmmunition;
        int madeEnCost;
    } rows[] = {
        {"Neither", -1, 0, 5, 25, 5, 25},
        {"BalletSave", skill::BALLETSAVE, 1, 5, 25, 8, 25},
        {"BalletSaveAtLevelZero", skill::BALLETSAVE, 0, 6, 25, 9, 25},
        {"BalletSaveWithoutAmmunition", skill::BALLETSAVE, 1, 0, 25, 0, 25},
        {"MagicSave", skill::MAGICSAVE, 1, 5, 25, 5, 20},
        {"MagicSaveDropsTheFraction", skill::MAGICSAVE, 1, 5, 7, 5, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CWeaponTable weapons;
        CWeaponInfo* info = weapons.Create(500);
        info->kind = weapon_kind::FIGHT;
        info->power = 1000;
        info->ammunition = r.ammunition;
        info->enCost = r.enCost;
        CProgressStore progress;
        CScriptPlay s;
        s.play.world.databases.weapons = &weapons;
        s.play.world.databases.progress = &progress;
        s.play.world.SetVariable(world_var::kNextWeaponId, 3000);
        CMapUnit* p2 = s.Unit(kP2);
        p2->hasWeapons = 0;
        p2->status.weaponIds = {500};
        if (r.skill >= 0)
            GiveSkill(p2, r.skill, r.level);
        ASSERT_TRUE(s.RunStart(R"(<setweapon slg="P2"/>)"));
        CWeapon* made = s.play.world.FindWeapon(3000);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->definition.ammunition, r.madeAmmunition);
        EXPECT_EQ(made->currentAmmo, r.madeAmmunition);
        EXPECT_EQ(made->definition.enCost, r.madeEnCost);
    }
}

// An enemy handed the PLAYER strategy by the script is the player's to move: the computer's
// phase takes it in turn and it stands where it is, striking nobody; with a NORMAL strategy
// it walks beside P (to 13) and strikes.
TEST(RuleScenarioMapScript, AnEnemyHandedThePlayersStrategyStands)
{
    CAiFactory factory;
    for (const char* action : {"NORMAL", "PLAYER"}) {
        SCOPED_TRACE(action);
        const bool player = std::string(action) == "PLAYER";
        CScriptPlay s;
        s.play.world.aiFactory = &factory;
        ASSERT_TRUE(s.RunStart(std::string(R"(<chara target="E" kind="ACTION" action=")") + action + R"("/>)"));
        EXPECT_EQ(IsComputerControlled(s.Unit(kE)), !player);
        ASSERT_TRUE(s.play.PlayToPhase(kPlayer, 2));
        EXPECT_EQ(s.Unit(kE)->placement.cell, player ? 15 : 13);
        EXPECT_EQ(s.Unit(kP)->status.GetHp() < 1000, !player);
    }
}

struct CommandRow {
    const char* name;
    const char* forbidden;  // the command the script forbids P ("" none)
    const char* missing;    // the ring item that is then not offered ("" none)
};
void PrintTo(const CommandRow& row, std::ostream* os) { *os << row.name; }

// P, the player's own, with a CURE and a REFILL weapon; P3 (player, a wall) beside it on 13
// misses 300 HP and has used 30 EN, and the script links it to P as P's partner. Before P
// acts its ring offers MOVE, ATK, SP, CURE, PIT and LOVE; a command the script forbids is
// left out of it, the others stay.
const CommandRow kCommandRows[] = {
    {"NoneForbidden", "", ""},         {"Move", "MOVE", "MOVE"},  {"Attack", "ATTACK", "ATK"},
    {"Spirit", "SPIRIT", "SP"},        {"Cure", "CURE", "CURE"},  {"Refill", "REFILL", "PIT"},
    {"Persuade", "PERS", "LOVE"},
};

class RuleScenarioMapScriptCommand : public ::testing::TestWithParam<CommandRow> {};

TEST_P(RuleScenarioMapScriptCommand, TheRingOffersWhatIsAllowed)
{
    const CommandRow& r = GetParam();
    constexpr int kP3 = 3;
    constexpr int kCure = 2001;
    constexpr int kRefill = 2002;
    CScriptPlay s;
    auto& play = s.play;
    s.data->unitNames.Add("P3", kP3);
    CMapUnit* p = play.Hand(s.Unit(kP));
    CMapUnit* p3 = play.Add({kP3, kPlayer, 13, ai_type::WALL_COUNTER});
    p3->status.used[CBattleValues::kHp] = 300;
    p3->status.used[CBattleValues::kEn] = 30;
    for (auto [id, kind] : {std::pair{kCure, weapon_kind::CURE}, std::pair{kRefill, weapon_kind::REFILL}}) {
        auto w = CreateWeapon(kind);
        w->definition = play.world.FindWeapon(1000 + kP)->definition;
        w->definition.kind = kind;
        play.world.AddWeapon(id, std::move(w));
    }
    p->status.cureWeaponId = kCure;
    p->status.refillWeaponId = kRefill;
    std::string script = R"(<chara target="P" kind="LOVE" slg="P3"/>)";
    if (*r.forbidden)
        script += std::string(R"(<chara target="P" kind="VALID" type=")") + r.forbidden + R"(" value="false"/>)";
    ASSERT_TRUE(s.RunStart(script));
    ASSERT_TRUE(play.Play({play.OpenRing(12), CRuleScenario::WaitFor("the ring", [&play] {
                               return play.RingOpen(map_state::kCharaMenu);
                           })}));
    for (const char* item : {"MOVE", "ATK", "SP", "CURE", "PIT", "LOVE"}) {
        SCOPED_TRACE(item);
        EXPECT_EQ(play.RingOffers(map_state::kCharaMenu, item), std::string(item) != r.missing);
    }
}

INSTANTIATE_TEST_SUITE_P(UnitCommands, RuleScenarioMapScriptCommand, ::testing::ValuesIn(kCommandRows),
                         [](const ::testing::TestParamInfo<CommandRow>& info) { return std::string(info.param.name); });

// The ATK flag also rules the answer: P (NORMAL under the computer) walks to 14 and strikes E
// (a wall that answers) on 15; E answers only while the script leaves its ATTACK allowed.
TEST(RuleScenarioMapScript, AnEnemyForbiddenToAttackDoesNotAnswer)
{
    for (const bool forbidden : {false, true}) {
        SCOPED_TRACE(forbidden ? "forbidden" : "allowed");
        CScriptPlay s;
        s.Unit(kP)->SetAi(CreateAiForSide(ai_type::NORMAL, {}, kPlayer));
        s.Unit(kE)->SetAi(CreateAiForSide(ai_type::WALL_COUNTER, {}, kEnemy));
        ASSERT_TRUE(s.RunStart(forbidden ? R"(<chara target="E" kind="VALID" type="ATTACK" value="false"/>)" : ""));
        ASSERT_TRUE(s.play.PlayToPhase(kEnemy, 1));
        EXPECT_LT(s.Unit(kE)->status.GetHp(), 1000);
        EXPECT_EQ(s.Unit(kP)->status.GetHp() < 1000, !forbidden);
    }
}

// The map kinds a battle list names with its factory: each kind's table runs its own event when
// the script calls the function of its name. The battle list's effect symbols hold the clips
// TRAP and BOWMARK_SNIPE (four frames each).
class CKindPlay : public CScriptPlay {
public:
    CKindPlay(int kind, const char* function, int height = 3) : CScriptPlay(height)
    {
        play.mapKind = kind;
        EXPECT_TRUE(data->effectSymbols.ParseText(
            "<symbol>" + Graphics(2) + "<movieclip name=\"TRAP\" type=\"DEMO\"><layer>" + Keyframe("G1", 4) +
                "</layer></movieclip><movieclip name=\"BOWMARK_SNIPE\" type=\"DEMO\"><layer>" + Keyframe("G1", 4) +
                "</layer></movieclip></symbol>",
            ""));
        data->DeclareFunction(function);
    }
};

// Plays the trap map's start (P2 goes down, then RUNEHAND_TRAP is called) and returns the cells
// whose effect layer held a clip while the trap ran; *trapRan says that it ran.
std::set<int> CellsTheTrapMarks(CKindPlay& k, bool* trapRan)
{
    std::set<int> marked;
    const int trap = k.data->FindFunction("RUNEHAND_TRAP");
    k.Function("HIT", "");
    k.Function("SLG_START_EVENT", R"(<chara target="P2" kind="ACT" value="DEATH"/><call name="RUNEHAND_TRAP"/>)", true);
    k.play.Start();
    EXPECT_TRUE(k.play.RunUntil([&] {
        if (k.play.host->stack->TopSceneId() == trap) {
            *trapRan = true;
            // The map view plays what its cells hold, as the map scene has it do each frame.
            test::CSceneWorld& w = k.play.world;
            w.ctx.isUpdatePass = true;
            w.map->Process(w);
            w.ctx.isUpdatePass = false;
            w.map->Process(w);
            for (int i = 0; i < w.map->CellCount(); ++i)
                if (dynamic_cast<CClipState*>(DrawnCell(w, i)->FindChild(CMapCell::kEffectLayer)))
                    marked.insert(i);
        }
        return k.ran;
    }));
    return marked;
}

// C_06, the trap: calling RUNEHAND_TRAP sets a TRAP clip on the cell of every living player's
// unit (P on 12; P2 on 20 is down) until the clips have played; nobody's values change.
TEST(RuleScenarioMapKind, TheTrapMarksTheLivingPlayersUnits)
{
    CKindPlay k(0, "RUNEHAND_TRAP");
    bool trapRan = false;
    const std::set<int> marked = CellsTheTrapMarks(k, &trapRan);
    EXPECT_TRUE(trapRan);
    EXPECT_EQ(marked, (std::set<int>{12}));
    EXPECT_EQ(DrawnCell(k.play.world, 12)->FindChild(CMapCell::kEffectLayer), nullptr);
    for (int id : {kP, kE, kN})
        EXPECT_EQ(k.marked.at(id).hp, 1000) << id;
}

// T_20, the sniper: calling BOWMARK_SNIPE draws a living player's unit (the draw modulo the
// player list's size: P first, P2 second; a unit that is down is drawn again) and takes a
// twentieth of its HP: 1000 - 50 = 950.
TEST(RuleScenarioMapKind, TheSniperHitsADrawnPlayersUnit)
{
    struct Row {
        const char* name;
        const char* before;
        std::vector<std::uint32_t> draws;
        int pHp;
        int p2Hp;
    } rows[] = {
        {"SecondDrawn", "", {3}, 1000, 950},
        {"FirstDrawn", "", {4}, 950, 1000},
        {"DownDrawnAgain", R"(<chara target="P2" kind="ACT" value="DEATH"/>)", {1, 2}, 950, 1000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CKindPlay k(2, "BOWMARK_SNIPE");
        k.Function("HIT", "");
        k.Function("SLG_START_EVENT", std::string(r.before) + R"(<call name="BOWMARK_SNIPE"/>)", true);
        k.play.Start();
        k.play.ScriptRolls(r.draws);
        ASSERT_TRUE(k.play.RunUntil([&k] { return k.ran; }));
        EXPECT_EQ(CRuleScenario::RollsLeft(), 0u);
        EXPECT_EQ(k.marked.at(kP).hp, r.pHp);
        EXPECT_EQ(k.marked.at(kP2).hp, r.p2Hp);
        EXPECT_EQ(k.marked.at(kE).hp, 1000);
    }
}

// C_11, the boss: calling GRIMALD_CREATE draws r = a value & 3. At 3 nobody comes. Otherwise
// unit 1000 + n (n the battle list's variable GRIMALD_BATTLE, raised by 1) of the character
// ENEMY_GRIMALD_SHIKA_2 + r joins the enemy from training record 2, and a second draw % 3
// picks its start cell: 37, 45 or 53 (free here, so it stands there). A 10 x 6 field.
TEST(RuleScenarioMapKind, TheBossComesThreeTimesInFour)
{
    constexpr int kShika = 160;
    constexpr int kBossVariable = 4;
    GlobalTables().charaIds.Add("ENEMY_GRIMALD_SHIKA_2", kShika);
    struct Row {
        const char* name;
        std::vector<std::uint32_t> draws;
        int n;  // GRIMALD_BATTLE before
        bool comes;
        int chara;
        int cell;
    } rows[] = {
        {"NobodyAtThree", {7}, 0, false, -1, -1},
        {"FirstKindOnTheFirstCell", {4, 3}, 0, true, kShika, 37},
        {"ThirdKindOnTheSecondCell", {6, 4}, 2, true, kShika + 2, 45},
        {"SecondKindOnTheLastCell", {1, 5}, 1, true, kShika + 1, 53},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CCharaDatabase characters;
        for (int c = kShika; c < kShika + 3; ++c)
            characters.Insert(c, std::make_unique<CCharaDefinition>())->id = c;
        CAiFactory factory;
        CKindPlay k(1, "GRIMALD_CREATE", 6);
        k.play.world.databases.characters = &characters;
        k.play.world.aiFactory = &factory;
        k.data->AddTrainRecord(2, CRosterRecord());
        k.data->variableNames.Add("GRIMALD_BATTLE", kBossVariable);
        k.play.world.SetVariable(kBossVariable, r.n);
        k.Function("HIT", "");
        k.Function("SLG_START_EVENT", R"(<call name="GRIMALD_CREATE"/>)", true);
        k.play.Start();
        k.play.ScriptRolls(r.draws);
        ASSERT_TRUE(k.play.RunUntil([&k] { return k.ran; }));
        EXPECT_EQ(CRuleScenario::RollsLeft(), 0u);
        const CMapUnit* boss = k.Unit(1000 + r.n);
        EXPECT_EQ(k.play.world.GetVariable(kBossVariable), r.comes ? r.n + 1 : r.n);
        if (!r.comes) {
            EXPECT_EQ(boss, nullptr);
            continue;
        }
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->status.id, r.chara);
        EXPECT_EQ(boss->side, kEnemy);
        EXPECT_EQ(boss->placement.cell, r.cell);
    }
}

// delchara deletes the unit, by name or by number: it is gone from the world, the others stay.
TEST(RuleScenarioMapScript, DeletedUnitsAreGone)
{
    CScriptPlay s;
    ASSERT_TRUE(s.RunStart(R"(<delchara slg="E"/><delchara no="21"/>)"));
    EXPECT_EQ(s.marked.count(kE), 0u);
    EXPECT_EQ(s.marked.count(kN), 0u);
    EXPECT_EQ(s.marked.count(kP), 1u);
    EXPECT_EQ(s.marked.count(kP2), 1u);
}

// cursol shows or hides the pointer's cursor; the event that runs the script has hidden it
// first, so only enable="true" shows it while the script runs.
TEST(RuleScenarioMapScript, TheCursorAsTheScriptSetsIt)
{
    for (const bool enable : {true, false}) {
        SCOPED_TRACE(enable);
        CScriptPlay s;
        ASSERT_TRUE(s.RunStart(std::string(R"(<cursol enable=")") + (enable ? "true" : "false") + R"("/>)"));
        EXPECT_EQ(s.cursorAtMark, enable);
    }
}

// phase slides the turn display in (intro="true") or out (intro="false"); a script without it
// leaves the display still.
TEST(RuleScenarioMapScript, PhaseSlidesTheTurnDisplay)
{
    struct Row {
        const char* script;
        CTurnDisplay::SubState step;
    };
    const Row rows[] = {
        {R"(<phase intro="true"/>)", CTurnDisplay::kSliding},
        {R"(<phase intro="false"/>)", CTurnDisplay::kSliding},
        {R"(<call name="HIT"/>)", CTurnDisplay::kIdle},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.script);
        CTurnDisplay display;
        CMapEventCommands events;
        CScriptPlay s;
        s.data->eventCommands = &events;
        s.play.world.effectLayer = &s.play.layer;
        s.play.layer.turnDisplay = &display;
        ASSERT_TRUE(s.RunStart(r.script));
        EXPECT_EQ(s.slideAtMark, r.step);
        s.play.layer.turnDisplay = nullptr;
    }
}

// Where phase slides the display: in (intro="true") to its own place, the TURNBALL panel's y
// (44), over 15 frames; out (intro="false") as far the other way (-44), over 10. Each slide
// starts from where the panel stands: out from its place, in from where a slide out left it.
TEST(RuleScenarioMapScript, PhaseSlidesTheTurnDisplayInOrOut)
{
    struct Row {
        const char* script;
        int from;
        int to;
        int frames;
    };
    const Row rows[] = {
        {R"(<phase intro="false"/>)", 44, -44, 10},
        {R"(<phase intro="true"/>)", -44, 44, 15},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.script);
        CGuiDef defs;
        ASSERT_TRUE(defs.Parse(R"(<interface><panel name="TURNBALL"><pos x="596" y="44"/></panel></interface>)"));
        CTurnDisplay display;
        display.Build(&defs, nullptr);
        ASSERT_NE(display.Panel(), nullptr);
        display.Panel()->SetY(r.from);
        CMapEventCommands events;
        CScriptPlay s;
        s.data->eventCommands = &events;
        s.play.world.effectLayer = &s.play.layer;
        s.play.layer.turnDisplay = &display;
        ASSERT_TRUE(s.RunStart(r.script));
        s.play.layer.turnDisplay = nullptr;
        auto panelY = [&display] {
            CDrawState state;
            display.Panel()->GetDrawState(state, false);
            return state.y;
        };
        // The display's own steps, one a frame, as the layer runs them.
        for (int frame = 1; frame <= r.frames; ++frame) {
            ASSERT_EQ(display.Step(), CTurnDisplay::kSliding) << frame;
            display.Update(s.play.world);
            if (frame < r.frames) {
                EXPECT_NE(panelY(), r.to) << frame;
            }
        }
        EXPECT_EQ(panelY(), r.to);
        display.Update(s.play.world);
        EXPECT_EQ(display.Step(), CTurnDisplay::kIdle);
        EXPECT_EQ(panelY(), r.to);
    }
}

// slg2valid makes the progress store's character set the characters of the player's units on
// the map (P is character 101, P2 102): what the set held before is dropped, enemies and
// neutrals stay out.
TEST(RuleScenarioMapScript, TheSortieIsThePlayersUnits)
{
    CScriptPlay s;
    s.play.services.store.AddId(111);
    s.play.services.store.AddId(555);
    ASSERT_TRUE(s.RunStart(R"(<slg2valid/>)"));
    EXPECT_EQ(s.play.services.store.Ids(), (std::set<std::int32_t>{101, 102}));
}

// slg_end ends the map as won: save="true" writes the map's results first (with outcome 0),
// without save nothing is written; the scene goes to its ending with 0 on the value stack and
// the input locked. Run a second time, the same command does nothing (one commit only).
TEST(RuleScenarioMapScript, TheScriptEndsTheMap)
{
    struct Row {
        const char* end;
        int commits;
    };
    const Row rows[] = {
        {R"(<slg_end save="true"/>)", 1},
        {R"(<slg_end save="false"/>)", 0},
        {R"(<slg_end/>)", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.end);
        CScriptPlay s;
        s.data->DeclareFunction("END");
        s.Function("END", r.end);
        ASSERT_TRUE(s.RunStart(R"(<call name="END"/><call name="END"/>)"));
        EXPECT_EQ(std::count(s.play.services.calls.begin(), s.play.services.calls.end(), "commit 0"), r.commits);
        EXPECT_EQ(s.play.host->SceneState(), CSlgStateStack::kMapEndState);
        EXPECT_TRUE(s.play.host->input.locked);
        ASSERT_FALSE(s.play.world.ctx.valueStack.empty());
        EXPECT_EQ(s.play.world.ctx.TopValue(), 0);
    }
}

// se asks the sound effect named in the SE list (BELL is number 6) of the game's sound cache:
// PLAY plays it unless it already plays, PLAY_N plays it in any case, PLAY_L and PLAY_LN
// likewise looping, STOP stops it.
class CSoundRoot : public CDataRoot {
public:
    orvascoEngine::ISoundCache* GetSoundCache() override { return &cache; }
    CRecordingSoundCache cache;
};

TEST(RuleScenarioMapScript, TheSoundEffectAsked)
{
    struct Row {
        const char* ctrl;
        const char* asked;
    };
    const Row rows[] = {
        {"PLAY", "PlayIfStopped 6"}, {"PLAY_N", "Play 6"},  {"PLAY_L", "PlayLoopIfStopped 6"},
        {"PLAY_LN", "PlayLoop 6"},   {"STOP", "Stop 6"},
    };
    SoundGlobals().soundEffectNames.Add("BELL", 6);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ctrl);
        CSoundRoot root;
        root.cache.Add(6);
        CScriptPlay s;
        root.AttachTo(s.play.world);
        ASSERT_TRUE(s.RunStart(std::string(R"(<se ctrl=")") + r.ctrl + R"(" id="BELL"/>)"));
        EXPECT_EQ(root.cache.log, std::vector<std::string>{r.asked});
        s.play.world.ctx.gameRoot = {};
    }
    SoundGlobals().soundEffectNames.Clear();
}

// The battle list read from text by the battle-list reader into the map's battle data, before
// the map starts.
bool ReadBattleList(CScriptPlay& s, const std::string& body)
{
    const std::string text = R"(<?xml version="1.0"?><slg>)" + body + "</slg>";
    std::size_t stop = 0;
    const bool read = ParseSlgBattleText(*s.data, text, s.play.world, &stop);
    EXPECT_TRUE(read) << "the battle list stopped at " << text.substr(stop);
    return read;
}

// factory names the map's kind: C_06 is the trap map, whose RUNEHAND_TRAP (a map state of
// that kind alone) sets a TRAP clip on the cell of every living player's unit: P on 12, P2 on
// 20 is down.
TEST(RuleScenarioMapKind, TheBattleListNamesTheKind)
{
    CKindPlay k(-1, "RUNEHAND_TRAP");
    ASSERT_TRUE(ReadBattleList(k, R"(<factory id="C_06"/><map src="m"/><victory src="v"/><id></id>)"));
    bool trapRan = false;
    const std::set<int> marked = CellsTheTrapMarks(k, &trapRan);
    EXPECT_TRUE(trapRan);
    EXPECT_EQ(marked, (std::set<int>{12}));
}

// An expert section of the battle list ("<cond expert=...>") is read only when its level is the
// game's: 1 (HARD) while the progress flag VICTORY is not 0 (here there is no store, so it
// reads as absent) and the expert conditions are not switched off (variable -3 is 0), else 0
// (NORMAL). The training blocks read are numbered from 0, so record 0 is the first block of the
// section read: E, changed to SCRIPT_VARGO on record 0, takes its level (NORMAL 3, HARD 7). A
// HEAVY section is never read and its block takes no number.
TEST(RuleScenarioMapScript, TheExpertSectionOfTheBattleList)
{
    struct Row {
        int expertOff;
        int level;
    };
    constexpr int kVargo = 150;
    GlobalTables().charaIds.Add("SCRIPT_VARGO", kVargo);
    for (const Row r : {Row{0, 7}, Row{1, 3}}) {
        SCOPED_TRACE(r.expertOff);
        CCharaDatabase characters;
        characters.Insert(kVargo, std::make_unique<CCharaDefinition>())->id = kVargo;
        CScriptPlay s;
        s.play.world.databases.characters = &characters;
        s.play.world.SetVariable(world_var::kExpertNegative, r.expertOff);
        ASSERT_TRUE(ReadBattleList(s, R"(<map src="m"/><victory src="v"/>)"
                                      R"(<cond expert="HEAVY"><train name="SCRIPT_VARGO"><lv value="50"/><exp value="0"/></train></cond>)"
                                      R"(<cond expert="NORMAL"><train name="SCRIPT_VARGO"><lv value="3"/><exp value="0"/></train></cond>)"
                                      R"(<cond expert="HARD"><train name="SCRIPT_VARGO"><lv value="7"/><exp value="0"/></train></cond>)"
                                      R"(<id></id>)"));
        ASSERT_TRUE(s.RunStart(R"(<change_chara slg="E" chara="SCRIPT_VARGO" train="0" flag="NORMAL"/>)"));
        CMapUnit* e = s.Unit(kE);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->status.id, kVargo);
        EXPECT_EQ(e->status.level, r.level);
    }
}

// A training block gives the unit built from it (E changed to SCRIPT_VARGO on record 0) its
// level, experience, penalty, fp and kill count as written; its fund increments added to the
// definition's (the file names defence before avoid); its battle steps as percentages of the
// definition's (HP 2 and EN 1 steps +10 %, quickness 3 steps +15 %, toughness 0 steps none); its
// weapon training level; the talent SPUP held with the skill's level raised by the skill
// element's 2 (so SP 6 x 2: the block's SP increment is not applied); and the MEDI it carries in
// slot 3.
TEST(RuleScenarioMapScript, TheTrainingBlockBuildsTheUnit)
{
    constexpr int kVargo = 150;
    GlobalTables().charaIds.Add("SCRIPT_VARGO", kVargo);
    CCharaDatabase characters;
    CCharaDefinition* d = characters.Insert(kVargo, std::make_unique<CCharaDefinition>());
    d->id = kVargo;
    d->battle[CBattleValues::kHp] = 1000;
    d->battle[CBattleValues::kEn] = 200;
    d->battle[CBattleValues::kTough] = 30;
    d->battle[CBattleValues::kQuick] = 40;
    d->fund[CFundValues::kHit] = 10;
    CScriptPlay s;
    s.play.world.databases.characters = &characters;
    ASSERT_TRUE(ReadBattleList(s, R"(<map src="m"/><victory src="v"/>)"
                                  R"(<train name="SCRIPT_VARGO"><lv value="12"/><exp value="345"/><penalty value="3"/>)"
                                  R"(<fp value="7"/><kill value="4"/>)"
                                  R"(<fund strength="1" magic="2" hit="3" defence="4" avoid="5" skill="6" sp="7"/>)"
                                  R"(<battle hp="2" en="1" tough="0" quick="3"/><weapon value="2"/>)"
                                  R"(<skill id="SPUP" attr="2"/><talent id="SPUP"/><item id="MEDI" attr="3"/></train>)"
                                  R"(<id></id>)"));
    [[maybe_unused]] const std::vector<std::uint64_t> before = FamilyCounts("training block element");
    ASSERT_TRUE(s.RunStart(R"(<change_chara slg="E" chara="SCRIPT_VARGO" train="0" flag="NORMAL"/>)"));
#if VDR_KEYWORD_COUNT
    // Every element of the block counts once, as the unit is built from it.
    EXPECT_EQ(CountsSince("training block element", before), std::vector<std::uint64_t>(12, 1));
#endif
    CMapUnit* e = s.Unit(kE);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->status.id, kVargo);
    const CMapUnitStatus& st = e->status;
    EXPECT_EQ(st.level, 12);
    EXPECT_EQ(st.expNext, 345);
    EXPECT_EQ(st.penalty, 3);
    EXPECT_EQ(st.fp, 7);
    EXPECT_EQ(st.killCount, 4);
    const int fund[] = {1, 2, 10 + 3, 5, 4, 6, 6 * 2};  // strength, magic, hit, avoid, defence, skill, SP
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(st.fund[i], fund[i]) << "fund " << i;
    EXPECT_EQ(st.battle[CBattleValues::kHp], 1100);
    EXPECT_EQ(st.battle[CBattleValues::kEn], 220);
    EXPECT_EQ(st.battle[CBattleValues::kTough], 30);
    EXPECT_EQ(st.battle[CBattleValues::kQuick], 46);
    EXPECT_EQ(UnitWeaponTrainingLevel(e, &s.play.world, &s.play.services.store), 2);
    EXPECT_TRUE(st.HasSkill(skill::SPUP));
    EXPECT_EQ(st.GetSkillLevel(skill::SPUP), 2);
    const int medi = static_cast<int>(std::find(ItemKeys.begin(), ItemKeys.end(), std::string("MEDI")) - ItemKeys.begin());
    ASSERT_EQ(st.items.size(), 1u);
    EXPECT_EQ(st.items[0].id, medi);
    EXPECT_EQ(st.items[0].value, 3);
}

// se with WAIT holds the start event while the sound effect plays: the script goes on once the
// sound has stopped by itself, or once the cancel button held or Ctrl pressed has stopped it;
// a sound effect that is not playing is not waited for.
TEST(RuleScenarioMapScript, TheSoundEffectWaitedFor)
{
    struct Row {
        const char* name;
        bool playing;
        int button;  // -1: none, the sound ends by itself at frame 10
        bool stopAsked;
    };
    const Row rows[] = {
        {"NotPlaying", false, -1, false},
        {"PlaysToItsEnd", true, -1, false},
        {"CancelHeld", true, kButtonCancel, true},
        {"CtrlPressed", true, kButtonCtrl, true},
    };
    SoundGlobals().soundEffectNames.Add("BELL", 6);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CSoundRoot root;
        root.cache.Add(6)->playing = r.playing;
        CScriptPlay s;
        root.AttachTo(s.play.world);
        s.Function("HIT", R"(<chara target="P" kind="HP" type="ABS" value="1"/>)");
        s.Function("SLG_START_EVENT", R"(<se ctrl="WAIT" id="BELL"/>)", true);
        s.play.Start();
        int frame = 0;
        int topAtFive = -1;
        ASSERT_TRUE(s.play.RunUntil([&] {
            if (s.ran)
                return true;
            ++frame;
            if (frame == 5)
                topAtFive = s.play.host->stack->TopSceneId();
            if (frame == 10) {
                if (r.button < 0)
                    root.cache.Sound(6)->playing = false;
                else
                    s.play.host->input.buttons[r.button] = kButtonHeld;
            }
            return false;
        }));
        // Still waiting in the sound-effect wait (state 63) until the sound stops.
        if (r.playing) {
            EXPECT_EQ(topAtFive, 63);
            EXPECT_GE(frame, 10);
        } else {
            EXPECT_LT(frame, 5);
        }
        const bool stopped = std::count(root.cache.log.begin(), root.cache.log.end(), "Stop 6") > 0;
        EXPECT_EQ(stopped, r.stopAsked);
        s.play.world.ctx.gameRoot = {};
    }
    SoundGlobals().soundEffectNames.Clear();
}

// The battle list's effect element reads the map's effect symbols from its file: the effect
// script's load then finds G0 among them (NORMAL), and addevent puts the effect on the layer.
// Without the element there is no G0 and nothing to load.
TEST(RuleScenarioMapScript, TheBattleListsEffectSymbols)
{
    const std::string symbols = "<symbol>" + Graphics(1) + "</symbol>";
    const std::string file = orvascoEngine::RegisterMemoryFile(symbols.data(), static_cast<std::uint32_t>(symbols.size()));
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed);
        CMapEventCommands events;
        CScriptPlay s;
        s.data->eventCommands = &events;
        s.play.world.effectLayer = &s.play.layer;
        ASSERT_TRUE(ReadBattleList(s, R"(<map src="m"/><victory src="v"/>)" +
                                          (listed ? R"(<effect src=")" + file + R"("/>)" : std::string()) + "<id></id>"));
        ASSERT_TRUE(s.RunStart(std::string("<effect>") + kLoad + R"(<addevent no="1" target="EVENT"/></effect>)"));
        CEffectLayer::EffectEntry* e = s.play.layer.FindEffect(1);
        if (listed) {
            ASSERT_NE(e, nullptr);
            ASSERT_NE(e->object, nullptr);
            EXPECT_EQ(e->host, &s.play.layer);
        } else {
            EXPECT_TRUE(e == nullptr || e->object == nullptr);
        }
    }
    orvascoEngine::UnregisterMemoryFile(file);
}

#if VDR_KEYWORD_COUNT
// A command counts each time it runs, not as it is compiled: HIT (one "<chara" element) runs
// twice from the start event, UNUSED is compiled and never called; the battle list's
// functions count as they run (the start event once, HIT twice).
TEST(RuleScenarioMapScript, ACommandCountsAsItRuns)
{
    struct Word {
        const char* family;
        const char* word;
        std::uint64_t runs;
    };
    const Word words[] = {
        {"map script command", "call", 2},
        {"map script command", "chara", 2 + 1},
        {"map script command", "cursol", 0},
        {"map script true/false", "true", 1},
        {"map script true/false", "false", 0},
        {"battle list element", "fun", 3},
    };
    std::vector<std::uint64_t> before;
    for (const Word& w : words)
        before.push_back(KeywordCountOf(w.family, w.word));
    CScriptPlay s;
    s.data->DeclareFunction("UNUSED");
    s.Function("UNUSED", R"(<cursol enable="false"/><chara target="P" kind="APPER" value="false"/>)");
    ASSERT_TRUE(s.RunStart(R"(<call name="HIT"/><chara target="E" kind="APPER" value="true"/><call name="HIT"/>)"));
    for (size_t i = 0; i < std::size(words); ++i)
        EXPECT_EQ(KeywordCountOf(words[i].family, words[i].word) - before[i], words[i].runs)
            << words[i].family << " " << words[i].word;
}
#endif

// An attack whose own battle-end event takes the struck enemy off the map, played through the
// map's states from the player's clicks to the battle result. P (the player's own, level 10,
// 500 or 1000 to its next level) on 13 strikes E (enemy, level 12, worth 450 experience, 40 BP
// and 7 FP, carrying a MEDI) on 14; a far enemy on 29 keeps the map going. E is two levels
// above P: factor 160.
class CResultPlay {
public:
    // The id the other scenarios of this program give the character too.
    static constexpr int kVargo = 150;
    static constexpr int kFar = 15;

    CResultPlay(int eHp, int pExpNext, const std::string& battleEnd)
    {
        GlobalTables().charaIds.Set("SCRIPT_VARGO", kVargo);
        CCharaDefinition* d = characters.Insert(kVargo, std::make_unique<CCharaDefinition>());
        d->id = kVargo;
        d->battle[CBattleValues::kHp] = 2000;
        auto owned = std::make_unique<CSlgBattleData>();
        data = owned.get();
        data->unitNames.Add("P", kP);
        data->unitNames.Add("E", kE);
        play.world.SetBattleData(std::move(owned));
        play.world.databases.characters = &characters;
        // The training record the change takes: far above P, worth far more than E.
        const std::string list = R"(<?xml version="1.0"?><slg><map src="m"/><victory src="v"/>)"
                                 R"(<train name="SCRIPT_VARGO"><lv value="30"/><exp value="990"/></train><id></id></slg>)";
        std::size_t stop = 0;
        EXPECT_TRUE(ParseSlgBattleText(*data, list, play.world, &stop)) << list.substr(stop);
        p = play.Hand(play.Add({kP, kPlayer, 13, ai_type::NO}));
        p->status.level = 10;
        p->status.expNext = pExpNext;
        e = play.Add({kE, kEnemy, 14, ai_type::NO, {}, eHp});
        e->status.level = 12;
        e->status.expNext = 450;
        e->status.penalty = 40;
        e->status.fp = 7;
        medi = static_cast<int>(std::find(ItemKeys.begin(), ItemKeys.end(), std::string("MEDI")) - ItemKeys.begin());
        e->status.items.emplace_back(medi, 1);
        play.Add({kFar, kEnemy, 29, ai_type::NO});
        data->DeclareFunction("BATTLE_END_EVENT");
        std::size_t scriptStop = 0;
        auto f = ScriptParse(play.world, *data, battleEnd, &scriptStop);
        EXPECT_EQ(scriptStop, battleEnd.size()) << battleEnd.substr(scriptStop);
        f->Append(new CReturnCommand());
        data->RegisterFunction("BATTLE_END_EVENT", f);
    }
    // P strikes E and the battle result is applied (P has acted).
    bool Strike()
    {
        play.Start();
        if (!play.Play({play.OpenRing(13), play.ChooseCommand("ATK"), play.PickWeapon(1), play.PickTarget(14),
                        play.StartBattle()}))
            return false;
        return play.RunUntil([this] { return p->placement.actionState == unit_state::kAfter; });
    }

    CCharaDatabase characters;
    CRuleScenario play{10, 3};
    CSlgBattleData* data = nullptr;
    CMapUnit* p = nullptr;
    CMapUnit* e = nullptr;
    int medi = -1;
};

// The event changes E, struck but standing, into another character: the hit still earns what E
// gave. Not destroyed: a tenth of 450, 45, at factor 160 is 72 experience, and no BP or FP. The
// new E (level 30, 990) would have given 99 x 400 / 100. Once the result is applied the record
// no longer reads the old E, and the new one stands in its place.
TEST(RuleScenarioBattleResult, AHitEarnsFromTheEnemyItsOwnEventReplaced)
{
    CResultPlay r(1000, 500, R"(<change_chara slg="E" chara="SCRIPT_VARGO" train="0" flag="NORMAL"/>)");
    ASSERT_TRUE(r.Strike());
    const CBattleSide* s = r.play.world.battleRecord->sides;
    EXPECT_GT(s[0].action.damage, 0);
    EXPECT_EQ(s[0].action.destroyed, 0);
    EXPECT_EQ(r.p->status.expNext, 500 - 72);
    EXPECT_EQ(r.p->status.level, 10);
    EXPECT_EQ(r.play.world.GetVariable(world_var::kBpTotal), 0);
    EXPECT_EQ(r.play.world.GetVariable(world_var::kFpTotal), 0);
    CMapUnit* changed = r.play.world.FindUnit(kE);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->status.id, CResultPlay::kVargo);
    EXPECT_EQ(s[1].unit.get(), nullptr);
}

// E, destroyed, is deleted by its own battle-end event: its kill still counts. 450 at factor 160
// is 720 experience (1000 to P's next level leaves 280); its 40 BP rise by a fifth (no chapter
// threshold is reached) to 48; its 7 FP; P's kill count 1; its MEDI is collected. The unit stays
// off the map: no exit is played on its id.
TEST(RuleScenarioBattleResult, AKillEarnsFromTheEnemyItsOwnEventDeleted)
{
    CResultPlay r(100, 1000, R"(<delchara slg="E"/>)");
    ASSERT_TRUE(r.Strike());
    const CBattleSide* s = r.play.world.battleRecord->sides;
    EXPECT_EQ(s[0].action.destroyed, 1);
    EXPECT_EQ(r.p->status.expNext, 1000 - 720);
    EXPECT_EQ(r.p->status.level, 10);
    EXPECT_EQ(r.p->status.killCount, 1);
    EXPECT_EQ(r.play.world.GetVariable(world_var::kBpTotal), 48);
    EXPECT_EQ(r.play.world.GetVariable(world_var::kFpTotal), 7);
    EXPECT_EQ(r.play.world.gainedItems, std::vector<std::int32_t>{r.medi});
    EXPECT_EQ(r.play.world.FindUnit(kE), nullptr);
    EXPECT_EQ(s[1].unit.get(), nullptr);
}

} // namespace
} // namespace VDR::test::map_script_scenario
