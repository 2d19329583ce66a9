// What the battle record says after the units it names have left the map, played through the
// map's own states: a defeated unit stays on the map until the next phase change deletes it, and
// the record of the exchange that defeated it is read after that, by a one-sided scripted battle
// and by the conditions. A unit that is gone must read as no unit: never as the freed unit (the
// address sanitizer stops the test on such a read) nor as a unit that arrived in its place.
#include <gtest/gtest.h>

#include <memory>

#include "game/data/skill_effects.h"
#include "game/map/world/battle_record.h"
#include "game/map/states/event_arguments.h"
#include "game/map/rules/battle_apply.h"
#include "game/map/script/battle_events.h"
#include "game/map/script/condition.h"
#include "game/map/script/slg_battle_data.h"
#include "rule_scenario.h"

namespace VDR::test::record_scenario {
namespace {

using namespace VDR::test;
using unit_side::kEnemy;
using unit_side::kPlayer;

constexpr int kP = 1;
constexpr int kE = 11;
constexpr int kG = 13;
constexpr int kFar = 15;
constexpr int kLate = 16;

// The map's battle list names the units; its battle set "ONE" (id 0) names only P, attacking
// for half of its target's HP, with no counter and no supporters.
struct RecordField {
    RecordField()
    {
        auto owned = std::make_unique<CSlgBattleData>();
        data = owned.get();
        data->unitNames.Add("P", kP);
        data->unitNames.Add("E", kE);
        data->AddBattleEvents("ONE", BattleEventParse(*data, "<attack><chara id=\"P\"/><atk><weapon id=\"X\"/>"
                                                             "<damage type=\"RATIO\" value=\"50\"/></atk></attack>"
                                                             "<counter><chara id=\"-\"/></counter>"
                                                             "<attack_back><chara id=\"-\"/></attack_back>"
                                                             "<counter_back><chara id=\"-\"/></counter_back>"));
        play.world.SetBattleData(std::move(owned));
    }
    const CBattleRecord& Record() const { return *play.world.battleRecord; }

    CRuleScenario play{10, 3};
    CSlgBattleData* data = nullptr;
};

// P (the player's own) on 13 strikes E (enemy, 100 HP) on 14 for 150 and defeats it; E keeps its
// place in the record while it lies on the map. The enemy's phase start deletes it and a unit
// arrives on 28. In the player's next phase the script shows battle "ONE": the record's defender
// is E's no longer, so side 0's ratio has no HP to take half of (0), and the music of a
// one-sided record (P's weapon's, P's, the defender's) finds none (P has neither; E had 7).
TEST(RuleScenarioRecord, AOneSidedBattleAfterTheDefenderWasDeleted)
{
    RecordField f;
    auto& play = f.play;
    CMapUnit* p = play.Hand(play.Add({kP, kPlayer, 13, ai_type::NO}));
    CMapUnit* e = play.Add({kE, kEnemy, 14, ai_type::NO, {}, 100});
    e->status.musicId = 7;
    play.Add({kFar, kEnemy, 29, ai_type::NO});
    play.Start();
    ASSERT_TRUE(play.Play({play.OpenRing(13), play.ChooseCommand("ATK"), play.PickWeapon(1), play.PickTarget(14),
                           play.StartBattle()}));
    ASSERT_TRUE(play.RunUntil([p] { return p->placement.actionState == unit_state::kAfter; }));
    ASSERT_TRUE(f.Record().sides[CBattleRecord::kAttacker].action.destroyed);
    EXPECT_EQ(f.Record().sides[CBattleRecord::kDefender].unit, e);

    ASSERT_TRUE(play.PlayToPhase(kEnemy, 1));
    ASSERT_EQ(play.world.FindUnit(kE), nullptr) << "the phase change deletes the defeated";
    CMapUnit* late = play.Add({kLate, kEnemy, 28, ai_type::NO});
    EXPECT_EQ(f.Record().sides[CBattleRecord::kDefender].unit, nullptr);
    EXPECT_NE(f.Record().sides[CBattleRecord::kDefender].unit, late);

    ASSERT_TRUE(play.PlayToPhase(kPlayer, 2));
    ASSERT_TRUE(play.Play({CRuleScenario::WaitFor("the player's phase", [&play] { return play.PhaseWaits(); })}));
    ScriptedBattleArguments{0, 0, 1}.Push(play.world);
    play.host->stack->CallScene(map_state::kScriptedBattle, true);
    ASSERT_TRUE(play.Play({CRuleScenario::WaitFor("the battle shown", [&play] { return play.PhaseWaits(); })}));

    const CBattleRecord& rec = f.Record();
    EXPECT_EQ(rec.oneSided, 1);
    EXPECT_EQ(rec.sides[CBattleRecord::kAttacker].unit, p);
    EXPECT_EQ(rec.sides[CBattleRecord::kDefender].unit, nullptr);
    EXPECT_EQ(rec.sides[CBattleRecord::kAttacker].action.damage, 0);
    EXPECT_EQ(ChooseBattleMusic(rec), -1);
    EXPECT_EQ(play.world.exchangeView->UnitId(IExchangeView::kDefender), -1);
}

// P (a player under the computer, not moving) on 13 strikes E on 14; G (enemy, 50 HP, one support defence)
// on 24 takes the blow for it, 150 / 2 = 75 (93 after a critical), and falls. The enemy's phase
// start deletes G while the record still says that the defence's supporter took part. A
// condition "G took at least 1 damage in the battle" then finds no supporter in the exchange:
// the unit is gone from the map, and no id (its own or a later unit's) is read for it.
TEST(RuleScenarioRecord, AConditionAfterTheDefenceSupporterWasDeleted)
{
    RecordField f;
    auto& play = f.play;
    // P does not move: E beside it is the only unit it can strike.
    play.Add({kP, kPlayer, 13, ai_type::NORMAL})->status.battle[CBattleValues::kMove] = 0;
    play.Add({kE, kEnemy, 14, ai_type::NO});
    CMapUnit* g = play.Add({kG, kEnemy, 24, ai_type::NO, {}, 50});
    GiveSkill(g, skill::BACKUPDEFENCE, 1);
    g->PhaseStartUpkeep(&play.world, true, false);
    play.Start();
    ASSERT_TRUE(play.RunUntil([g] { return g->placement.actionState >= unit_state::kDead; }));
    EXPECT_EQ(f.Record().sides[CBattleRecord::kDefenceSupporter].unit, g);
    EXPECT_EQ(play.world.exchangeView->UnitId(IExchangeView::kDefenceSupporter), kG);

    ASSERT_TRUE(play.PlayToPhase(kEnemy, 1));
    ASSERT_EQ(play.world.FindUnit(kG), nullptr) << "the phase change deletes the defeated";
    EXPECT_EQ(f.Record().sides[CBattleRecord::kDefenceSupporter].result.code, battle_result::kGuarded);
    EXPECT_EQ(f.Record().sides[CBattleRecord::kDefenceSupporter].unit, nullptr);
    EXPECT_EQ(play.world.exchangeView->UnitId(IExchangeView::kDefenceSupporter), -1);
    CCondBattle took;
    took.unitId = kG;
    took.kind = cond_battle::DAMAGE;
    took.value = 1;
    EXPECT_FALSE(took.Evaluate(play.world));
}

} // namespace
} // namespace VDR::test::record_scenario
