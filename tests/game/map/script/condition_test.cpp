/*
 * Compiles short condition texts with CondParse and checks three things: what the tree answers on
 * a small world, what evaluating it changes there, and where compiling stops. The table tests hand
 * rows to RunConditionRows, which builds a fresh ConditionWorld per row, runs the row's setup,
 * evaluates the text once and then lets the row inspect the world. The later tests call CondParse
 * directly to look at the stop position, the tree's depth and the logged messages. Names are
 * resolved while compiling, from the battle data and the global tables. Units, variables, flags
 * and battle lists are read while evaluating, so setup must run before Evaluate.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/map/script/condition.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/world.h"
#include "data_root.h"
#include "game/tables/global_tables.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

// An exchange as the conditions read it.
struct FakeExchange : IExchangeView {
    // The index is the side: 0 attacker, 1 defender, 2 attack supporter, 3 defence supporter.
    // BattleNodes fills the arrays by this order, and a side left false here takes no part.
    bool part[4] = {false, false, false, false};
    // The default must be -1, since 0 is a real unit id: it belongs to HERO, who would otherwise
    // seem to stand on each unset side.
    std::int32_t unit[4] = {-1, -1, -1, -1};
    // Damage is stored by who dealt it, not by who took it. What a unit suffered has to be read
    // from the other side's entries.
    std::int64_t dealt[4] = {0, 0, 0, 0};
    // The three hit fields describe the unit struck by the map weapon at this moment. They are
    // independent of the four sides, so a test can strike a unit that is neither attacker nor
    // defender.
    std::int32_t hitUnit = -1;
    std::int64_t hitDamage = 0;
    bool hit = false;
    bool TakesPart(int side) const override { return part[side]; }
    std::int32_t UnitId(int side) const override { return unit[side]; }
    std::int64_t DamageDealt(int side) const override { return dealt[side]; }
    // Both outputs are written even when there is no hit, so a caller has to go by the return
    // value. The row "DAMAGE map weapon, no current hit" relies on this: unit 2 and damage 40 are
    // still handed out, yet must not count.
    bool CurrentMapWeaponHit(std::int32_t* u, std::int64_t* d) const override
    {
        *u = hitUnit;
        *d = hitDamage;
        return hit;
    }
};

// A world with three unit names, two variables, one global flag and one character, but no units
// placed. Variables start at 0, which is why a row without setup can already satisfy value="0".
struct ConditionWorld {
    ConditionWorld()
    {
        // The raw pointer has to be taken before the move, which leaves d empty. From then on the
        // world owns the battle data and the data member merely points into it.
        auto d = std::make_unique<CSlgBattleData>();
        data = d.get();
        world.SetBattleData(std::move(d));
        root.AttachTo(world);
        // The world keeps the address of the exchange, so a setup can change the exchange's fields
        // later and the conditions will see the change.
        world.exchangeView = &exchange;
        data->unitNames.Add("HERO", 0);
        data->unitNames.Add("BOSS", 1);
        data->unitNames.Add("GRUNT", 2);
        data->variableNames.Add("COUNT", 0);
        data->variableNames.Add("DONE", 1);
        // Global flags and characters are looked up in the global tables, not in the battle data.
        // ROUTE and COUNT both have id 0 without clashing, because one is a flag in the store and
        // the other a variable of the world.
        GlobalTables().flagIds.Add("ROUTE", 0);
        GlobalTables().charaIds.Add("ALDO", 7);
    }
    // Places a unit whose id is the number its battle name stands for (HERO 0, BOSS 1, GRUNT 2),
    // while chara is the separate character number. Sides are 0 player, 1 enemy and 2 neutral. The
    // last argument is hit points already lost, not those left: maxHp 1000 with lost 700 leaves
    // 300.
    CMapUnit* Unit(int id, int side, int cell = 3, int chara = 0, int maxHp = 100, int lost = 0)
    {
        CMapUnit* u = test::PlaceUnit(&world, id, side, cell);
        u->status.id = chara;
        u->status.battle[0] = maxHp;
        u->status.used[0] = lost;
        return u;
    }
    // Compiles anew on each call and drops the tree afterwards. Evaluating can write variables and
    // flags, so a second call with the same text may answer differently.
    bool Eval(const std::string& text) { return CondParse(*data, text)->Evaluate(world); }

    // The order of the members matters. The store reference binds to root, which must be built
    // first, and the world comes last so that it is destroyed before the exchange and root it was
    // connected to.
    CSlgBattleData* data;
    test::CDataRoot root;
    CProgressStore& store = root.store;
    FakeExchange exchange;
    test::CSceneWorld world;
};

// One case of a table. A null setup leaves the world as built, and a null after means that just
// the answer is checked.
struct ConditionRow {
    const char* name;
    std::string text;
    std::function<void(ConditionWorld&)> setup;
    bool expected;
    std::function<void(ConditionWorld&)> after;
};

// Runs the rows independently of each other: a SET in one row cannot reach the next, because the
// world is made inside the loop.
void RunConditionRows(const std::vector<ConditionRow>& rows)
{
    for (const ConditionRow& row : rows) {
        ConditionWorld w;
        if (row.setup)
            row.setup(w);
        // The text is evaluated exactly once, so after sees the effect of a single run. A CALC
        // that ran twice would show up as a wrong sum there. EXPECT rather than ASSERT lets the
        // remaining rows run after a failure.
        EXPECT_EQ(w.Eval(row.text), row.expected) << row.name << ": " << row.text;
        if (row.after)
            row.after(w);
    }
}

// Covers the nodes that read or write variables and flags, the groups and the victory node. The
// root is itself an and-group, which is why an empty text holds and why two nodes written side by
// side must both hold.
TEST(ConditionTest, FlagsPhasesAndGroups)
{
    // In the phase rows, variable -22 holds the turn and -18 the side on move, 0 for the player
    // and 1 for the enemy. GT includes the turn it names: turn="3" holds at turn 3 and fails at
    // turn 2.
    RunConditionRows({
        {"empty text holds", "", nullptr, true, nullptr},
        {"comments only", " <!-- x --> ", nullptr, true, nullptr},
        {"COND on a fresh variable", R"(<flag name="COUNT" value="0"/>)", nullptr, true, nullptr},
        // value is required: the node cut short stays with value 1.
        {"COND cut short keeps value 1", R"(<flag name="COUNT"/>)", [](ConditionWorld& w) { w.world.SetVariable(0, 1); },
         true, nullptr},
        {"unknown variable uses -1", R"(<flag name="NOPE" value="5"/>)",
         [](ConditionWorld& w) { w.world.SetVariable(-1, 5); }, true, nullptr},
        // SET and CALC on a name the battle list does not declare write world variable -1 alone.
        {"SET on an unknown name writes variable -1", R"(<flag type="SET" name="NOPE" value="7"/>)", nullptr, true,
         [](ConditionWorld& w) {
             // Variables 0 and 1 are COUNT and DONE, the declared names. Checking that they are
             // still 0 shows that the write did not land on a real variable.
             EXPECT_EQ(w.world.GetVariable(-1), 7);
             EXPECT_EQ(w.world.GetVariable(0), 0);
             EXPECT_EQ(w.world.GetVariable(1), 0);
         }},
        {"CALC on an unknown name adds to variable -1", R"(<flag type="CALC" name="NOPE" value="3"/>)",
         [](ConditionWorld& w) { w.world.SetVariable(-1, 5); }, true,
         [](ConditionWorld& w) {
             // The old value is read from the same variable -1 that is written: 5 + 3 = 8.
             EXPECT_EQ(w.world.GetVariable(-1), 8);
             EXPECT_EQ(w.world.GetVariable(0), 0);
         }},
        {"SET writes", R"(<flag type="SET" name="DONE" value="4"/>)", nullptr, true,
         [](ConditionWorld& w) { EXPECT_EQ(w.world.GetVariable(1), 4); }},
        {"a name's blanks at both ends are dropped", R"(<flag type="SET" name=" DONE 	 " value="4"/>)", nullptr,
         true, [](ConditionWorld& w) {
             // Had the blanks stayed part of the name, it would not match DONE and the 4 would
             // have gone to variable -1 instead.
             EXPECT_EQ(w.world.GetVariable(1), 4);
             EXPECT_EQ(w.world.GetVariable(-1), 0);
         }},
        {"CALC adds", R"(<flag type="CALC" name="COUNT" value="3"/><flag type="CALC" name="COUNT" value="-1"/>)",
         nullptr, true, [](ConditionWorld& w) { EXPECT_EQ(w.world.GetVariable(0), 2); }},
        {"SET_GLOBAL and COND_GLOBAL",
         R"(<flag type="SET_GLOBAL" name="ROUTE" value="2"/><flag type="COND_GLOBAL" name="ROUTE" value="2"/>)",
         nullptr, true, nullptr},
        {"absent global flag reads -1", R"(<flag type="COND_GLOBAL" name="ROUTE" value="-1"/>)", nullptr, true,
         nullptr},
        {"CALC_GLOBAL creates with the value", R"(<flag type="CALC_GLOBAL" name="ROUTE" value="5"/>)", nullptr, true,
         [](ConditionWorld& w) {
             // COND_GLOBAL reads an absent flag as -1, but CALC_GLOBAL does not add to that -1.
             // The new flag gets the value itself, so the result is 5 and not 4.
             std::int32_t v = 0;
             EXPECT_TRUE(w.store.GetFlag(0, &v));
             EXPECT_EQ(v, 5);
         }},
        {"and stops at the first false: SET not run",
         R"(<flag name="COUNT" value="9"/><flag type="SET" name="DONE" value="1"/>)", nullptr, false,
         [](ConditionWorld& w) { EXPECT_EQ(w.world.GetVariable(1), 0); }},
        {"or runs SET only after false children",
         R"(<or><flag name="COUNT" value="9"/><flag type="SET" name="DONE" value="1"/></or>)", nullptr, true,
         [](ConditionWorld& w) { EXPECT_EQ(w.world.GetVariable(1), 1); }},
        {"or stops at the first true",
         R"(<or><flag name="COUNT" value="0"/><flag type="SET" name="DONE" value="1"/></or>)", nullptr, true,
         [](ConditionWorld& w) { EXPECT_EQ(w.world.GetVariable(1), 0); }},
        {"empty or fails", "<or></or>", nullptr, false, nullptr},
        {"empty and holds", "<and></and>", nullptr, true, nullptr},
        {"not negates only the last", R"(<not><flag name="COUNT" value="1"/><flag name="DONE" value="1"/></not>)",
         [](ConditionWorld& w) { w.world.SetVariable(0, 1); }, true, nullptr},
        {"not leaves the first in the group", R"(<not><flag name="COUNT" value="1"/><flag name="DONE" value="1"/></not>)",
         [](ConditionWorld& w) {
             // The negation applies to the node just before the end of its text. With both
             // variables at 1 the COUNT test holds and the negated DONE test fails, so the group
             // fails. In the row above DONE is 0, its test fails, and the negation turns that into
             // true.
             w.world.SetVariable(0, 1);
             w.world.SetVariable(1, 1);
         },
         false, nullptr},
        {"not on nothing negates nothing", "<not></not>", nullptr, true, nullptr},
        {"phase GT 3 at turn 3", R"(<phase cond="GT" turn="3"/>)",
         [](ConditionWorld& w) { w.world.SetVariable(-22, 3); }, true, nullptr},
        {"phase GT 3 at turn 2", R"(<phase cond="GT" turn="3"/>)",
         [](ConditionWorld& w) { w.world.SetVariable(-22, 2); }, false, nullptr},
        {"phase LT 2 at turn 5", R"(<phase cond="LT" turn="2"/>)",
         [](ConditionWorld& w) { w.world.SetVariable(-22, 5); }, false, nullptr},
        {"phase LT 0 tests no turn", R"(<phase cond="LT" turn="0"/>)",
         [](ConditionWorld& w) { w.world.SetVariable(-22, 5); }, true, nullptr},
        // A turn of 0 or below tests no turn, whatever the compare word.
        {"phase EQ -2 tests no turn", R"(<phase cond="EQ" turn="-2"/>)",
         [](ConditionWorld& w) { w.world.SetVariable(-22, 5); }, true, nullptr},
        {"phase GT -2 in the enemy's phase of turn 1", R"(<phase cond="GT" turn="-2" phase="ENEMY"/>)",
         [](ConditionWorld& w) {
             // With the turn test dropped, the side alone decides, and -18 set to 1 makes it the
             // enemy's phase. The next row leaves -18 at 0 and fails for that reason.
             w.world.SetVariable(-22, 1);
             w.world.SetVariable(-18, 1);
         },
         true, nullptr},
        {"phase LT -2 still tests the side", R"(<phase cond="LT" turn="-2" phase="ENEMY"/>)",
         [](ConditionWorld& w) { w.world.SetVariable(-22, 1); }, false, nullptr},
        {"phase EQ turn", R"(<phase turn="4"/>)", [](ConditionWorld& w) { w.world.SetVariable(-22, 4); }, true,
         nullptr},
        {"enemy phase any turn", R"(<phase phase="ENEMY"/>)",
         [](ConditionWorld& w) {
             // Without a turn attribute the turn is not tested, so 9 is just an arbitrary turn.
             w.world.SetVariable(-22, 9);
             w.world.SetVariable(-18, 1);
         },
         true, nullptr},
        {"enemy phase in the player's", R"(<phase phase="ENEMY"/>)", nullptr, false, nullptr},
        {"victory node", R"(<victory type="LOSE"/>)", nullptr, false, nullptr},
        // VICTORY holds only while the lose list does not.
        {"VICTORY with the lose list failing", R"(<victory type="VICTORY"/>)",
         [](ConditionWorld& w) {
             // An empty text compiles to a condition that holds and an empty or-group to one that
             // fails. That gives a list with a known answer without setting up units or turns.
             w.data->victoryList.push_back(CondParse(*w.data, ""));
             w.data->loseList.push_back(CondParse(*w.data, "<or></or>"));
         },
         true, nullptr},
        {"VICTORY with the lose list holding", R"(<victory type="VICTORY"/>)",
         [](ConditionWorld& w) {
             // Both lists hold here, and losing takes precedence: the victory test answers false
             // although its own list is satisfied.
             w.data->victoryList.push_back(CondParse(*w.data, ""));
             w.data->loseList.push_back(CondParse(*w.data, ""));
         },
         false, nullptr},
        {"phase turn and side together, other side", R"(<phase turn="3" phase="PLAYER"/>)",
         [](ConditionWorld& w) {
             // The turn matches and the side does not. Both parts of a phase node must hold, so
             // the node fails.
             w.world.SetVariable(-22, 3);
             w.world.SetVariable(-18, 1);
         },
         false, nullptr},
        {"CALC_GLOBAL adds to a set flag",
         R"(<flag type="SET_GLOBAL" name="ROUTE" value="4"/><flag type="CALC_GLOBAL" name="ROUTE" value="-6"/>)",
         nullptr, true,
         [](ConditionWorld& w) {
             // The flag exists this time, so the value is added to it: 4 + -6 = -2. Global flags
             // may go below zero.
             std::int32_t v = 0;
             EXPECT_TRUE(w.store.GetFlag(0, &v));
             EXPECT_EQ(v, -2);
         }},
        {"unknown global flag name uses flag -1", R"(<flag type="SET_GLOBAL" name="NOPE" value="3"/>)", nullptr,
         true, [](ConditionWorld& w) {
             // An undeclared global name falls back to -1 just as a variable name does. Flag 0
             // must still be absent, which GetFlag reports by returning false.
             std::int32_t v = 0;
             EXPECT_TRUE(w.store.GetFlag(-1, &v));
             EXPECT_EQ(v, 3);
             EXPECT_FALSE(w.store.GetFlag(0, &v));
         }},
    });
}

// Covers the tests on a single unit. The unit is given by its battle name, or as CTRL or TARGET,
// which take the id found in variable -6 or -7 when the condition is evaluated.
TEST(ConditionTest, UnitTests)
{
    // HP holds when the share of points left is at or below the value, DAMAGE when the points lost
    // reach it. A unit that does not exist passes both tests, as the first row and "DAMAGE of a
    // missing unit" show. The row with large values has 1000000000 points left. Times 100 that is
    // more than 32 bits can hold, so the ratio needs wider arithmetic.
    RunConditionRows({
        {"HP CTRL 30 with no acting unit", R"(<chara id="CTRL" type="HP" value="30"/>)",
         [](ConditionWorld& w) { w.world.SetVariable(-6, 42); }, true, nullptr},
        {"HP 30 at exactly 30 per cent", R"(<chara id="CTRL" type="HP" value="30"/>)",
         [](ConditionWorld& w) {
             // 1000 - 700 leaves 300 points, exactly 30 per cent, and the limit itself still
             // counts.
             w.Unit(0, 0, 3, 0, 1000, 700);
             w.world.SetVariable(-6, 0);
         },
         true, nullptr},
        {"HP 30 at 30.1 per cent", R"(<chara id="CTRL" type="HP" value="30"/>)",
         [](ConditionWorld& w) {
             // 301 points of 1000 are left. The answer must be false, so the ratio may not be cut
             // down to a whole 30 per cent before it is compared.
             w.Unit(0, 0, 3, 0, 1000, 699);
             w.world.SetVariable(-6, 0);
         },
         false, nullptr},
        {"HP with maximum 0 is ratio 0", R"(<chara id="HERO" type="HP" value="0"/>)",
         [](ConditionWorld& w) { w.Unit(0, 0, 3, 0, 0, 0); }, true, nullptr},
        {"HP large values exact", R"(<chara id="HERO" type="HP" value="50"/>)",
         [](ConditionWorld& w) { w.Unit(0, 0, 3, 0, 2000000000, 1000000000); }, true, nullptr},
        {"TARGET EXIST", R"(<chara id="TARGET" type="EXIST" value="0"/>)",
         [](ConditionWorld& w) {
             // TARGET has no id of its own. Variable -7 leads to unit 1, and since that unit
             // stands on the map the test holds.
             w.Unit(1, 1);
             w.world.SetVariable(-7, 1);
         },
         true, nullptr},
        {"EXIST of a fallen unit", R"(<chara id="BOSS" type="EXIST" value="0"/>)",
         [](ConditionWorld& w) { w.Unit(1, 1)->placement.actionState = 5; }, false, nullptr},
        {"INDEX", R"(<chara id="BOSS" type="INDEX" value="12"/>)", [](ConditionWorld& w) { w.Unit(1, 1, 12); }, true,
         nullptr},
        {"CHARA by key", R"(<chara id="BOSS" type="CHARA" id="ALDO"/>)",
         [](ConditionWorld& w) { w.Unit(1, 1, 3, 7); }, true, nullptr},
        {"CHARA other character", R"(<chara id="BOSS" type="CHARA" id="ALDO"/>)",
         [](ConditionWorld& w) { w.Unit(1, 1, 3, 8); }, false, nullptr},
        {"DAMAGE of a missing unit", R"(<chara id="BOSS" type="DAMAGE" value="10"/>)", nullptr, true, nullptr},
        {"DAMAGE below", R"(<chara id="BOSS" type="DAMAGE" value="10"/>)",
         [](ConditionWorld& w) { w.Unit(1, 1, 3, 0, 100, 9); }, false, nullptr},
        {"ID by name", R"(<chara id="TARGET" type="ID" id="GRUNT"/>)",
         [](ConditionWorld& w) {
             // ID compares the id behind TARGET with the id behind the name: variable -7 gives 2,
             // and GRUNT is declared as 2.
             w.Unit(2, 1);
             w.world.SetVariable(-7, 2);
         },
         true, nullptr},
        {"unknown unit name acts as CTRL", R"(<chara id="NOBODY" type="ID" id="BOSS"/>)",
         [](ConditionWorld& w) {
             // NOBODY is not declared, so the node looks at the acting unit instead. Variable -6
             // makes that unit 1, which is BOSS, and the comparison holds.
             w.Unit(1, 1);
             w.world.SetVariable(-6, 1);
         },
         true, nullptr},
        {"cut short before its type never holds", R"(<chara id="BOSS")", [](ConditionWorld& w) { w.Unit(1, 1); },
         false, nullptr},
    });
}

// Covers the tests on a whole side. A unit counts as down when its action state is 5 or 7, or when
// its cell is -1.
TEST(ConditionTest, SideQueries)
{
    // An empty side is a case of its own: ONE holds on it, while ONE_ALIVE fails.
    RunConditionRows({
        {"ONE ENEMY with an empty list", R"(<death type="ONE" phase="ENEMY"/>)", nullptr, true, nullptr},
        {"ONE ENEMY all alive", R"(<death type="ONE" phase="ENEMY"/>)", [](ConditionWorld& w) { w.Unit(1, 1); },
         false, nullptr},
        {"ONE ENEMY one fallen", R"(<death type="ONE" phase="ENEMY"/>)",
         [](ConditionWorld& w) {
             // One living and one fallen enemy: a single loss is enough for ONE, even though the
             // side still has a unit on the map.
             w.Unit(1, 1);
             w.Unit(2, 1)->placement.actionState = 7;
         },
         true, nullptr},
        {"ONE PLAYER after a loss", R"(<death type="ONE" phase="PLAYER"/>)",
         [](ConditionWorld& w) {
             // For the player's side the record of fallen units decides, not the units on the map.
             // Unit 0 is alive, yet the recorded id 5 makes the test hold. The next row is the
             // reverse: a unit in state 5 with nothing recorded is no loss.
             w.Unit(0, 0);
             w.world.fallenPlayers.insert(5);
         },
         true, nullptr},
        {"ONE PLAYER without loss", R"(<death type="ONE" phase="PLAYER"/>)",
         [](ConditionWorld& w) { w.Unit(0, 0)->placement.actionState = 5; }, false, nullptr},
        {"ALL ENEMY", R"(<death type="ALL" phase="ENEMY"/>)",
         [](ConditionWorld& w) { w.Unit(1, 1)->placement.cell = -1; }, true, nullptr},
        {"ALL NEUTRAL with one alive", R"(<death type="ALL" phase="NEUTRAL"/>)",
         [](ConditionWorld& w) { w.Unit(3, 2); }, false, nullptr},
        {"ALL_ALIVE ENEMY with a fallen one", R"(<death type="ALL_ALIVE" phase="ENEMY"/>)",
         [](ConditionWorld& w) { w.Unit(1, 1)->placement.actionState = 5; }, false, nullptr},
        {"ALL_ALIVE PLAYER without loss", R"(<death type="ALL_ALIVE" phase="PLAYER"/>)", nullptr, true, nullptr},
        {"ONE_ALIVE empty", R"(<death type="ONE_ALIVE" phase="ENEMY"/>)", nullptr, false, nullptr},
        // Listed ids whose units the world no longer has.
        {"ONE ENEMY when no listed unit exists", R"(<death type="ONE" phase="ENEMY"/>)",
         [](ConditionWorld& w) { w.world.SideList(1)->push_back(40); }, true, nullptr},
        {"ONE ENEMY with a gone id and a living unit", R"(<death type="ONE" phase="ENEMY"/>)",
         [](ConditionWorld& w) {
             // Id 40 is listed but has no unit behind it. Next to a living unit it must not be
             // taken for a fallen one. In the row above it stands alone, and the side is treated
             // like an empty list.
             w.world.SideList(1)->push_back(40);
             w.Unit(1, 1);
         },
         false, nullptr},
        {"ALL_ALIVE NEUTRAL skips a gone id", R"(<death type="ALL_ALIVE" phase="NEUTRAL"/>)",
         [](ConditionWorld& w) {
             // The gone id does not count against the side either: the one neutral unit that
             // exists is alive, so all are.
             w.world.SideList(2)->push_back(40);
             w.Unit(3, 2);
         },
         true, nullptr},
        {"death_live: others down, boss alive", R"(<death_live phase="ENEMY"><chara id="BOSS"/></death_live>)",
         [](ConditionWorld& w) {
             // death_live wants the named unit alive and the rest of its side down. GRUNT is in
             // state 5 and BOSS stands, so it holds. Two rows with an unknown test word follow
             // before its counterpart, where both are alive.
             w.Unit(1, 1);
             w.Unit(2, 1)->placement.actionState = 5;
         },
         true, nullptr},
        // A side test word the table lacks stops the text there; the node made at "<death" stays
        // with no kind, and a node of no kind never holds, whatever the side's units are.
        {"unknown side test with the enemy all down", R"(<death type="SOME" phase="ENEMY"/>)",
         [](ConditionWorld& w) { w.Unit(1, 1)->placement.actionState = 5; }, false, nullptr},
        {"unknown side test with the enemy all alive", R"(<death type="NONE" phase="ENEMY"/>)",
         [](ConditionWorld& w) { w.Unit(1, 1); }, false, nullptr},
        {"death_live: another alive", R"(<death_live phase="ENEMY"><chara id="BOSS"/></death_live>)",
         [](ConditionWorld& w) {
             w.Unit(1, 1);
             w.Unit(2, 1);
         },
         false, nullptr},
    });
}

// A world is made before its map's battle list is read into it. Until then a "<victory" node
// answers as an empty battle list would: no list has an entry, so no check holds.
TEST(ConditionTest, AVictoryNodeOnAWorldWithoutItsBattleListHoldsNothing)
{
    // The texts are compiled against separate battle data. The victory node does not look at that
    // data's lists but at those of the world passed to Evaluate, so the same tree can be tried on
    // both worlds.
    CSlgBattleData names;
    test::CSceneWorld bare;
    test::CSceneWorld empty;
    empty.SetBattleData(std::make_unique<CSlgBattleData>());
    for (const char* kind : {"VICTORY", "LOSE", "EXPERT"}) {
        const auto plain = CondParse(names, std::string(R"(<victory type=")") + kind + R"("/>)");
        const auto negated = CondParse(names, std::string(R"(<not><victory type=")") + kind + R"("/></not>)");
        // An empty root would hold by itself, so the answers below mean something only if the
        // victory node really is in the tree.
        ASSERT_EQ(plain->children.size(), 1u) << kind;
        EXPECT_FALSE(plain->Evaluate(bare)) << kind << " without a battle list";
        // The negated form shows that the missing battle list makes the node itself false. If it
        // made the whole evaluation fail, this would be false too.
        EXPECT_TRUE(negated->Evaluate(bare)) << kind << " negated, without a battle list";
        EXPECT_FALSE(plain->Evaluate(empty)) << kind << " with an empty battle list";
    }
}

// Covers the battle node, which asks whether a unit is in the exchange and how much damage it
// takes there. DAMAGE holds when the damage taken reaches the value.
TEST(ConditionTest, BattleNodes)
{
    // HERO deals 30 to BOSS and BOSS deals 12 back, with no supporters. HERO therefore takes 12,
    // which passes value="12" and fails value="13". Variable -8 at -1 means that no map weapon is
    // in use.
    auto exchange = [](ConditionWorld& w) {
        w.world.SetVariable(-6, 0);  // HERO attacks
        w.world.SetVariable(-7, 1);  // BOSS defends
        w.world.SetVariable(-8, -1);
        FakeExchange& e = w.exchange;
        e.part[0] = e.part[1] = true;
        e.unit[0] = 0;
        e.unit[1] = 1;
        e.dealt[0] = 30;
        e.dealt[1] = 12;
    };
    // Builds on the plain exchange and then switches to a map weapon. Attacker and defender stay
    // set on purpose, so that the rows can tell whether the node still goes by them.
    auto mapWeapon = [exchange](ConditionWorld& w) {
        exchange(w);
        auto weapon = std::make_unique<CWeapon>();
        weapon->definition.f = true;
        w.world.AddWeapon(9, std::move(weapon));
        // The number has to match the one the weapon was added under.
        w.world.SetVariable(-8, 9);
        w.exchange.hit = true;
        // The unit hit is GRUNT while the target variable still names BOSS. With a map weapon the
        // current hit decides: GRUNT is in the battle and BOSS is not.
        w.exchange.hitUnit = 2;
        w.exchange.hitDamage = 40;
    };
    RunConditionRows({
        {"CHARA acting", R"(<battle id="HERO" kind="CHARA" value="0"/>)", exchange, true, nullptr},
        {"CHARA target", R"(<battle id="BOSS"/>)", exchange, true, nullptr},
        {"CHARA bystander", R"(<battle id="GRUNT"/>)", exchange, false, nullptr},
        {"CHARA hit by the map weapon", R"(<battle id="GRUNT"/>)", mapWeapon, true, nullptr},
        {"CHARA map weapon: target not hit", R"(<battle id="BOSS"/>)", mapWeapon, false, nullptr},
        {"DAMAGE attacker gets the defender's", R"(<battle id="HERO" kind="DAMAGE" value="12"/>)", exchange, true,
         nullptr},
        {"DAMAGE attacker 13", R"(<battle id="HERO" kind="DAMAGE" value="13"/>)", exchange, false, nullptr},
        {"DAMAGE target gets the attacker's", R"(<battle id="BOSS" kind="DAMAGE" value="30"/>)", exchange, true,
         nullptr},
        {"DAMAGE target with a defence supporter", R"(<battle id="BOSS" kind="DAMAGE" value="1"/>)",
         [exchange](ConditionWorld& w) {
             // A defence supporter takes the blow in place of the target. BOSS is left with damage
             // 0, which does not reach even value="1".
             exchange(w);
             w.exchange.part[3] = true;
             w.exchange.unit[3] = 2;
         },
         false, nullptr},
        {"DAMAGE defence supporter takes the attacker's", R"(<battle id="GRUNT" kind="DAMAGE" value="30"/>)",
         [exchange](ConditionWorld& w) {
             // The same exchange seen from the supporter: GRUNT on side 3 takes the 30 that the
             // attacker dealt.
             exchange(w);
             w.exchange.part[3] = true;
             w.exchange.unit[3] = 2;
         },
         true, nullptr},
        {"DAMAGE target adds the attack supporter's", R"(<battle id="BOSS" kind="DAMAGE" value="35"/>)",
         [exchange](ConditionWorld& w) {
             // Both attacking sides strike the target, so BOSS takes 30 + 5 = 35. Their unit id is
             // not needed for the sum, and side 2 keeps -1.
             exchange(w);
             w.exchange.part[2] = true;
             w.exchange.dealt[2] = 5;
         },
         true, nullptr},
        {"DAMAGE map-weapon hit", R"(<battle id="GRUNT" kind="DAMAGE" value="40"/>)", mapWeapon, true, nullptr},
        {"DAMAGE map weapon, no current hit", R"(<battle id="GRUNT" kind="DAMAGE" value="1"/>)",
         [mapWeapon](ConditionWorld& w) {
             // The hit is withdrawn after the setup has filled in unit and damage. GRUNT then has
             // damage 0 and fails value="1". The last row has no exchange at all, which also means
             // damage 0 and so satisfies value="0".
             mapWeapon(w);
             w.exchange.hit = false;
         },
         false, nullptr},
        {"DAMAGE no exchange is damage 0", R"(<battle id="BOSS" kind="DAMAGE" value="0"/>)",
         [](ConditionWorld& w) { w.world.exchangeView = nullptr; }, true, nullptr},
    });
}

// Text with n nested and-groups around one true leaf.
std::string Nested(int n, const char* open, const char* close)
{
    // With n groups the leaf stands on level n + 2, counting the root as level 1. The tag pair is
    // given by the caller, so or-groups can be built as well.
    std::string s;
    for (int i = 0; i < n; ++i)
        s += open;
    s += R"(<flag name="COUNT" value="0"/>)";
    for (int i = 0; i < n; ++i)
        s += close;
    return s;
}

// Counts the levels of a tree. Groups and negations add one to their deepest child, and any other
// node counts as 1. A group without children also gives 1, so the tree of an empty text has depth
// 1.
int Depth(const CSlgCondition* node)
{
    if (auto* g = dynamic_cast<const CCondGroup*>(node)) {
        int d = 0;
        for (const auto& c : g->children)
            d = std::max(d, Depth(c.get()));
        return d + 1;
    }
    if (auto* n = dynamic_cast<const CCondNot*>(node))
        return Depth(n->child.get()) + 1;
    return 1;
}

TEST(ConditionTest, DepthIsLimitedToSixtyFourLevels)
{
    // No names are declared. The leaf's COUNT is then an unknown name, which still compiles, and
    // these trees are measured but not evaluated.
    CSlgBattleData data;
    std::size_t stop = 0;
    // Root + 62 groups + leaf = 64 levels: read whole.
    std::string text = Nested(62, "<and>", "</and>");
    auto tree = CondParse(data, text, &stop);
    EXPECT_EQ(stop, text.size());
    EXPECT_EQ(Depth(tree.get()), 64);
    // One more group stops at its start tag.
    text = Nested(63, "<or>", "</or>");
    tree = CondParse(data, text, &stop);
    EXPECT_EQ(stop, 0u);  // the enclosing groups never close
    // Groups join the tree as they open, so the 62 accepted ones remain although none was closed:
    // root + 62 = 63. The refused group leaves no node behind, and the leaf inside it is not read.
    EXPECT_EQ(Depth(tree.get()), 63);
    // Re-wrapping one leaf: 62 negations make 64 levels, the 63rd is refused.
    std::string nots;
    // The leaf comes first because "<not></not>" has no text of its own and wraps the node before
    // it. Each repetition puts one more negation around the same leaf.
    nots += R"(<flag name="COUNT" value="0"/>)";
    for (int i = 0; i < 63; ++i)
        nots += "<not></not>";
    tree = CondParse(data, nots, &stop);
    EXPECT_LT(stop, nots.size());
    // Unlike the nested groups, the negations before the refused one were already closed, so they
    // stay in the tree: root + 62 + leaf = 64.
    EXPECT_EQ(Depth(tree.get()), 64);
    // A negation after a closed group wraps the whole group: 64 levels already, so it is refused.
    text = Nested(62, "<and>", "</and>") + "<not></not>";
    tree = CondParse(data, text, &stop);
    EXPECT_LT(stop, text.size());
    EXPECT_EQ(Depth(tree.get()), 64);
}

// "<not>" reads its text before it wraps, so nesting must be refused on the way in: a text
// nested far past the limit ends the compile there instead of exhausting the stack.
TEST(ConditionTest, NestedNegationsStopAtTheLimit)
{
    // Negations nested in one another behave differently from a row of closed ones, because none
    // of them takes its place in the tree before its inner text has been read.
    CSlgBattleData data;
    data.variableNames.Add("COUNT", 0);
    struct Case {
        int nots;
        const char* inner;  // an and-group between the negations and the leaf, or none
        // True when the text is read to its end. A false value also means that exactly one message
        // is expected.
        bool whole;
        // A refusal gives 1, the bare root: all the negations were still open, so none of them
        // reached the tree and whatever they had read is dropped.
        int depth;
    };
    const Case cases[] = {
        {62, "", true, 64},          // root + 62 negations + leaf
        {63, "", false, 1},          // one more: refused at the 63rd "<not>"
        {61, "<and>", true, 64},     // root + 61 negations + group + leaf
        {62, "<and>", false, 1},
        {50000, "", false, 1},       // far past the limit
        {50000, "<or>", false, 1},
    };
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < c.nots; ++i)
            text += "<not>";
        const std::string inner = c.inner;
        text += inner + R"(<flag name="COUNT" value="0"/>)";
        // Makes the closing tag from the opening one: "<and>" without its first character is
        // "and>", which gives "</and>".
        if (!inner.empty())
            text += "</" + inner.substr(1);
        for (int i = 0; i < c.nots; ++i)
            text += "</not>";
        orvascoEngine::test::CScopedLogCapture log;
        std::size_t stop = 0;
        auto tree = CondParse(data, text, &stop);
        EXPECT_EQ(stop == text.size(), c.whole) << c.nots << c.inner;
        EXPECT_EQ(Depth(tree.get()), c.depth) << c.nots << c.inner;
        // A refusal deep inside must be reported once and not again by each enclosing level. With
        // 50000 negations the count is still 1.
        EXPECT_EQ(log.Texts().size(), c.whole ? 0u : 1u) << c.nots << c.inner;
    }
}

// A <chara> test's third attribute follows its kind: CHARA and ID name theirs with id=, every
// other kind gives a number in value=. The other form does not match, so the text ends there
// and what follows is not compiled.
TEST(ConditionTest, AUnitTestsThirdAttributeFollowsItsKind)
{
    struct Row {
        const char* text;
        bool matches;
    };
    const Row rows[] = {
        {R"(<chara id="BOSS" type="CHARA" id="ALDO"/>)", true},
        {R"(<chara id="BOSS" type="CHARA" value="7"/>)", false},
        {R"(<chara id="BOSS" type="ID" id="GRUNT"/>)", true},
        {R"(<chara id="BOSS" type="ID" value="1"/>)", false},
        {R"(<chara id="BOSS" type="INDEX" value="12"/>)", true},
        {R"(<chara id="BOSS" type="INDEX" id="GRUNT"/>)", false},
    };
    for (const Row& row : rows) {
        ConditionWorld w;
        // The SET behind the test is a probe. It becomes a second child of the root only if the
        // unit test before it was read completely.
        const std::string text = std::string(row.text) + R"( <flag type="SET" name="COUNT" value="1"/>)";
        testfixture::ScopedLogCapture log;
        std::size_t stop = 0;
        const auto tree = CondParse(*w.data, text, &stop);
        // On a mismatch stop goes back to the start of the tag that failed. The unit test opens
        // the text, so that is position 0.
        EXPECT_EQ(stop, row.matches ? text.size() : 0u) << row.text;
        // The node cut short stays in the tree, so a mismatch leaves one child and not none.
        EXPECT_EQ(tree->children.size(), row.matches ? 2u : 1u) << row.text;
        EXPECT_EQ(log.Texts().size(), row.matches ? 0u : 1u) << row.text;
    }
}

TEST(ConditionTest, BrokenTextKeepsWhatCameBefore)
{
    ConditionWorld w;
    std::size_t stop = 0;
    const std::string text = R"(<flag type="SET" name="DONE" value="3"/> <phase turn="x"/> <flag type="SET" name="COUNT" value="1"/>)";
    auto tree = CondParse(*w.data, text, &stop);
    ASSERT_EQ(tree->children.size(), 2u);  // the SET and the phase node cut short
    // Blanks from stop onward are skipped before comparing, so it makes no difference whether stop
    // stands on the blank before the broken tag or on the tag itself.
    EXPECT_EQ(text.find_first_not_of(' ', stop), text.find("<phase"));
    tree->Evaluate(w.world);
    // The SET before the broken node runs, since the and-group goes from left to right. COUNT
    // stays 0 because the second SET was not compiled.
    EXPECT_EQ(w.world.GetVariable(1), 3);
    EXPECT_EQ(w.world.GetVariable(0), 0);
    // Every prefix compiles and evaluates without fault.
    const std::string full = R"(<or><and><chara id="BOSS" type="HP" value="50"/><death_live phase="ENEMY"><chara id="GRUNT"/></death_live></and><not><victory type="EXPERT"/></not><battle id="HERO" kind="DAMAGE" value="3"/></or>)";
    // The loop runs from the empty text to the whole one. The answers are not compared, since a
    // prefix may hold or fail. None of the nodes in the text writes anything, so one world serves
    // for all of them.
    for (size_t n = 0; n <= full.size(); ++n)
        CondParse(*w.data, full.substr(0, n))->Evaluate(w.world);
}

// Read from a battle-list file, a condition nested too deep says where in the file the refused
// tag stands (in a list and in a map script's <cond_call> alike), and a list that names itself
// says which file it is in.
TEST(ConditionTest, MessagesNameTheBattleListFileLineAndColumn)
{
    testfixture::TempFolder folder;
    ConditionWorld w;
    w.world.SetVariable(-24, 1);
    std::string deep;
    // 70 negations are well past the 62 that fit, so the refusal falls inside the run and its
    // column can be worked out from the tag length.
    for (int i = 0; i < 70; ++i)
        deep += "<not>";
    deep += R"(<flag name="COUNT" value="0"/>)";
    for (int i = 0; i < 70; ++i)
        deep += "</not>";
    const std::string expertStart = R"(<expert init="0"><check>)";
    // The two leading blanks are part of the line and count towards the column.
    const std::string funStart = R"(  <fun name="G"><cond_call name="G">)";
    const std::string text = std::string(R"(<?xml version="1.0" encoding="Shift_JIS"?>)") + "\r\n<slg>\r\n" +
                             R"(<map src="map\moor.map"/><victory src="gui\result.xml"/>)" + "\r\n" +
                             R"(<flag><id name="COUNT"/></flag><id><map slg="U"/></id><def><fun name="G"/></def>)" +
                             "\r\n" +
                             R"(<vic init="0"><check><phase turn="20"/></check></vic>)" + "\r\n" +
                             R"(<lose init="0"><check><victory type="LOSE"/></check></lose>)" + "\r\n" +
                             expertStart + deep + "</check></expert>\r\n" +
                             funStart + deep + "</cond_call></fun>\r\n</slg>\r\n";
    const std::string path = folder.Write("battle.xml", std::vector<std::uint8_t>(text.begin(), text.end()));
    orvascoEngine::test::CScopedLogCapture log;
    // A condition nested too deep does not make the file fail: the load still succeeds and the
    // rest of the file is read.
    ASSERT_TRUE(LoadSlgBattleFile(*w.data, path, w.world));
    // Two levels (the root and the leaf) leave room for 62 negations: the 63rd is refused.
    const std::string refusedIn = "file \"" + path + "\", line ";
    const std::vector<std::string> compiled = log.Texts();
    // One message per refused text, in file order: the expert list first, then the map script.
    ASSERT_EQ(compiled.size(), 2u);
    // Columns count from 1. The start of the line has 24 characters and the 62 accepted "<not>"
    // tags take 5 each, so the refused tag stands at 24 + 310 + 1 = 335.
    EXPECT_EQ(compiled[0], "condition: nested deeper than 64 levels in " + refusedIn + "7, column " +
                               std::to_string(expertStart.size() + 62 * 5 + 1));
    // Same sum with the longer start of 36 characters: 36 + 310 + 1 = 347.
    EXPECT_EQ(compiled[1], "condition: nested deeper than 64 levels in " + refusedIn + "8, column " +
                               std::to_string(funStart.size() + 62 * 5 + 1));
    // The self-reference is noticed when the list is checked, not when it is loaded. The battle
    // data must therefore still know the file's path at this point.
    EXPECT_FALSE(w.data->CheckLose(&w.world));
    const std::vector<std::string> checked = log.Texts();
    // The log keeps the two messages from loading, so the new one is the third.
    ASSERT_EQ(checked.size(), 3u);
    EXPECT_EQ(checked[2], "battle list \"" + path +
                              "\": condition list LOSE names itself; it counts as false where it meets itself");
}

// A list that names itself (directly, or through the victory test, which asks the lose list
// first) answers false where it meets itself, and says so once.
TEST(ConditionTest, AListMetAgainWhileItIsCheckedAnswersFalse)
{
    struct Row {
        const char* name;
        int list;  // the list the text goes into: 0 victory, 1 lose, 2 expert
        std::string text;
        // Turn of the world during the checks, which the phase nodes read.
        int turn;
        bool expected;
        // The list name expected in the message, or null when no message may appear.
        const char* logged;
    };
    // In the first row at turn 11 the phase holds, so the victory node is asked. It asks the lose
    // list, which is being checked and answers false, and then the victory list, which wants turn
    // 20 and fails. The negation makes that true and the game is lost. At turn 5 the phase fails
    // first, the victory node is not reached, and nothing is logged.
    const std::vector<Row> rows = {
        // Lost after turn 10 unless won: the victory test inside asks the lose list again.
        {"lose unless won, turn 11", 1, R"(<phase cond="GT" turn="11"/><not><victory type="VICTORY"/></not>)", 11,
         true, "LOSE"},
        {"lose unless won, turn 5", 1, R"(<phase cond="GT" turn="11"/><not><victory type="VICTORY"/></not>)", 5,
         false, nullptr},
        {"lose names lose", 1, R"(<victory type="LOSE"/>)", 1, false, "LOSE"},
        {"not lose in lose", 1, R"(<not><victory type="LOSE"/></not>)", 1, true, "LOSE"},
        {"expert names expert", 2, R"(<or><victory type="EXPERT"/><flag name="COUNT" value="0"/></or>)", 1, true,
         "EXPERT"},
        {"victory names victory", 0, R"(<victory type="VICTORY"/>)", 1, false, "VICTORY"},
    };
    for (const Row& row : rows) {
        ConditionWorld w;
        w.world.SetVariable(world_var::kTurn, row.turn);
        // The order has to match the numbers in Row::list.
        std::vector<std::unique_ptr<CSlgCondition>>* lists[] = {&w.data->victoryList, &w.data->loseList,
                                                                &w.data->expertList};
        lists[row.list]->push_back(CondParse(*w.data, row.text));
        // The victory list of the first rows holds when the turn is 20.
        if (row.list == 1)
            w.data->victoryList.push_back(CondParse(*w.data, R"(<phase turn="20"/>)"));
        // Capturing starts after the texts are compiled, so what is counted comes from the checks.
        testfixture::ScopedLogCapture log;
        bool answers[2];
        // Each list is checked twice. The second check shows that the mark for "being checked" is
        // taken off again, since otherwise the list would answer false from then on, and that the
        // message is not repeated.
        for (bool& answer : answers) {
            answer = row.list == 0   ? w.data->CheckVictory(&w.world)
                     : row.list == 1 ? w.data->CheckLose(&w.world)
                                     : w.data->CheckExpert(&w.world);
        }
        EXPECT_EQ(answers[0], row.expected) << row.name;
        EXPECT_EQ(answers[1], row.expected) << row.name << ": the second check";
        if (!row.logged) {
            EXPECT_TRUE(log.Texts().empty()) << row.name;
            continue;
        }
        ASSERT_EQ(log.Texts().size(), 1u) << row.name;
        EXPECT_NE(log.Texts()[0].find(row.logged), std::string::npos) << row.name << ": " << log.Texts()[0];
    }
    // Won at turn 20: the lose list of the first row no longer holds.
    ConditionWorld w;
    // The phase GT 11 holds at turn 20, but now the victory list holds as well. The victory node
    // inside the lose list is true, its negation false, and so the lose list fails.
    w.world.SetVariable(world_var::kTurn, 20);
    w.data->loseList.push_back(CondParse(*w.data, rows[0].text));
    w.data->victoryList.push_back(CondParse(*w.data, R"(<phase turn="20"/>)"));
    EXPECT_FALSE(w.data->CheckLose(&w.world));
    // The victory test asks the lose list first, and that list asks the victory test in turn. It
    // still comes out true, because the victory list itself is not yet being checked at that
    // point.
    EXPECT_TRUE(w.data->CheckVictory(&w.world));

    // Cleared for a new reading (a resumed map reads its battle list again), the battle data
    // says so again when the list read anew names itself.
    testfixture::ScopedLogCapture log;
    // Empties the lists filled above, so that each reading below starts with the one entry it
    // adds.
    w.data->Clear();
    for (int reading = 0; reading < 2; ++reading) {
        w.data->loseList.push_back(CondParse(*w.data, R"(<victory type="LOSE"/>)"));
        EXPECT_FALSE(w.data->CheckLose(&w.world));
        EXPECT_FALSE(w.data->CheckLose(&w.world));
        // Two checks per reading add one message, so the total is 1 after the first reading and 2
        // after the second. Clear must forget that the message was given, or the second reading
        // would stay silent.
        ASSERT_EQ(log.Texts().size(), static_cast<std::size_t>(reading + 1)) << "reading " << reading;
        EXPECT_NE(log.Texts().back().find("LOSE names itself"), std::string::npos) << log.Texts().back();
        w.data->Clear();
    }
}

} // namespace
} // namespace VDR
