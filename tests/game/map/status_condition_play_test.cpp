// The five status conditions played through the map's own states: a condition weapon's hit
// starts a counter, and the unit's own phase, its counter, its support and its move obey it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "battle_fixture.h"
#include "game/data/status_conditions.h"
#include "game/map/command/attack_check.h"
#include "game/map/world/weapon_hooks.h"
#include "tests/game/map/map_fixture.h"

namespace VDR::test {
namespace {

constexpr int kNoCondition = -1;
// Map state 17, the attack confirmation, which keeps the participants of the last attack.
constexpr int kAttackCheckState = 17;

// A 10 x 3 field of level cells (cell = 10 y + x). Every unit has HP 1000, EN 50, move 3,
// jump 2, morale 100, every other value 0, and a sword of power 300 (range 1). The unit under
// the condition, C, has toughness 100 and move 4.
class CConditionPlay {
public:
    CConditionPlay()
    {
        world.SetBattleData(std::make_unique<CSideCountBattleData>());
        world.services = &services;
        world.InitVariables();
        world.SetVariable(world_var::kFreshStart, 1);
        InstallBattleStates(services);
        EXPECT_TRUE(definitions.Parse(kTurnRingDefinitions));
        world.guiDef = &definitions;
        world.battleRecord = orvascoEngine::make_ref<CBattleRecord>();
        BuildMap(&world, Grid(10, 3));
    }
    CMapUnit* Add(int id, int side, int cell, int aiType) { return AddFighter(world, id, side, cell, 1000, 300, aiType); }
    // C, hit by a condition weapon of value 1 aimed at target: its counter becomes 3.
    CMapUnit* AddConditioned(int id, int side, int cell, int aiType, int target)
    {
        CMapUnit* c = Add(id, side, cell, aiType);
        c->status.battle[CBattleValues::kTough] = 100;
        c->status.battle[CBattleValues::kMove] = 4;
        if (target != kNoCondition) {
            auto w = CreateWeapon(weapon_kind::FIGHT_COND);
            w->definition.kind = weapon_kind::FIGHT_COND;
            w->definition.conditionTarget = target;
            w->definition.conditionValue = 1;
            WeaponApplyHit(*w, c);
        }
        return c;
    }
    // The player's units act under the computer's control; the player ends each phase.
    void Start()
    {
        orvascoEngine::CMtRandom::Shared().Seed(5);
        for (std::int32_t id : world.playerIds)
            if (IsComputerControlled(world.FindUnit(id)))
                world.computerPlayerIds.push_back(id);
        PlaceUnitSprites(world);
        host = std::make_unique<CStackHost>(world);
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterStates(world);
        table->RegisterEventStates(world);
        host->UseTable(std::move(table));
        host->stack->JumpScene(0);
    }
    // Frames until done holds (true), the map ends or the frames run out (false).
    bool RunUntil(const std::function<bool()>& done)
    {
        for (int f = 0; f < 6000; ++f) {
            if (done())
                return true;
            if (host->SceneState() == CSlgStateStack::kMapEndState) {
                ADD_FAILURE() << "the map ended after " << f << " frames";
                return false;
            }
            ender.Frame(*host);
        }
        ADD_FAILURE() << "still waiting in state " << host->stack->TopSceneId() << " of side " << PhaseSide() << "'s phase";
        return done();
    }
    int PhaseSide() { return world.GetVariable(world_var::kPhaseSide); }
    // Plays the player's phase to its end: the enemy's phase is about to begin.
    bool PlayThePlayersPhase()
    {
        return RunUntil([this] { return PhaseSide() == unit_side::kEnemy; });
    }
    // The confirmation of the last attack: its participants as it set them.
    const BattleParticipant& Participant(int i)
    {
        auto* check = dynamic_cast<CAttackCheckState*>(host->table->Find(kAttackCheckState));
        EXPECT_NE(check, nullptr);
        return check->Participant(i);
    }
    int Hp(int id) { return world.FindUnit(id)->status.GetHp(); }

    CGuiDef definitions;
    test::CSceneWorld world;
    CRecordingMapServices services;
    CPlayerPhaseEnder ender;
    std::unique_ptr<CStackHost> host;
};

struct ConditionRow {
    const char* name;
    int target;
    // C's cell after its own phase, walking from cell 19 toward the player on cell 10.
    int cellAfterItsPhase;
    // The player's attack on C: its rate, whether C answers and C's rate, the damage before a
    // critical, and C's counter of the condition once the player's phase is over.
    int rateOnIt;
    bool counters;
    int itsRate;
    int damage;
    int counterAfterTheAttack;
    // Whether C supports the defence of an ally beside it, and the attack of one beside it.
    bool supports;
};

void PrintTo(const ConditionRow& row, std::ostream* os) { *os << row.name; }

class StatusConditionPlay : public ::testing::TestWithParam<ConditionRow> {};

// Zero values at distance 1 on level ground: 140 + 3 x (0 - 1 + 3) = 146. The attack's part is
// (100 + 0) x 300 / 200 = 150, C's defence part (100 + 0) x 100 / 200 = 50 (25 with toughness
// halved).
const ConditionRow kRows[] = {
    {"None", kNoCondition, 15, 146, true, 146, 100, 0, true},
    // Unable to act: it stays put, does not answer or support, every attack on it hits, and
    // an attack takes 3 off its counter.
    {"Action", status_target::ACTION, 19, 200, false, 0, 100, 0, false},
    // Move halved: it acts, on 4 / 2 = 2 cells.
    {"Move", status_target::MOVE, 17, 146, true, 146, 100, 2, true},
    // Toughness halved: more damage; nothing else changes.
    {"Defence", status_target::DEFENCE, 15, 146, true, 146, 125, 2, true},
    // Its own hit rate halved.
    {"Hit", status_target::HIT, 15, 146, true, 73, 100, 2, true},
    // Attacks on it hit twice as often.
    {"Avoid", status_target::AVOID, 15, 292, true, 146, 100, 2, true},
};

TEST_P(StatusConditionPlay, ItsOwnPhaseAndItsMove)
{
    const ConditionRow& r = GetParam();
    CConditionPlay play;
    play.Add(1, unit_side::kPlayer, 10, ai_type::NO);  // stands where it is
    CMapUnit* c = play.AddConditioned(11, unit_side::kEnemy, 19, ai_type::NORMAL, r.target);
    play.Start();
    ASSERT_TRUE(play.PlayThePlayersPhase());
    // Its phase begins with the counter one down from 3.
    if (r.target != kNoCondition) {
        EXPECT_EQ(c->status.counters[r.target], 2);
    }
    ASSERT_TRUE(play.RunUntil([&play] { return play.PhaseSide() == unit_side::kPlayer; }));
    EXPECT_EQ(c->placement.cell, r.cellAfterItsPhase);
    EXPECT_EQ(play.world.GetCell(r.cellAfterItsPhase)->unitId, 11);
    // The changes to the neutral side (empty, skipped) and to the player's counted it out.
    if (r.target != kNoCondition) {
        EXPECT_EQ(c->status.counters[r.target], 0);
    }
}

TEST_P(StatusConditionPlay, AttackedItAnswersOrNot)
{
    const ConditionRow& r = GetParam();
    CConditionPlay play;
    CMapUnit* p = play.Add(1, unit_side::kPlayer, 13, ai_type::NORMAL);
    CMapUnit* c = play.AddConditioned(11, unit_side::kEnemy, 14, ai_type::NORMAL, r.target);
    play.Start();
    ASSERT_TRUE(play.PlayThePlayersPhase());
    const BattleParticipant& attacker = play.Participant(CBattleRecord::kAttacker);
    const BattleParticipant& defender = play.Participant(CBattleRecord::kDefender);
    ASSERT_EQ(attacker.unit, p);
    ASSERT_EQ(defender.unit, c);
    EXPECT_EQ(attacker.hitRate, r.rateOnIt);
    EXPECT_EQ(attacker.hitModifier, 0);
    const CBattleSide& hit = play.world.battleRecord->sides[CBattleRecord::kAttacker];
    EXPECT_EQ(hit.action.damage, hit.action.critical ? r.damage * 125 / 100 : r.damage);
    EXPECT_EQ(play.Hp(11), 1000 - hit.action.damage);
    if (r.counters) {
        EXPECT_EQ(defender.weapon, 1011);
        EXPECT_EQ(defender.hitRate, r.itsRate);
        if (r.itsRate >= 100) {
            EXPECT_LT(play.Hp(1), 1000);  // a rate of 100 or more always hits
        }
    } else {
        EXPECT_EQ(defender.weapon, reaction::kNone);
        EXPECT_EQ(play.Hp(1), 1000);
    }
    for (int k = 0; k < CMapUnitStatus::kCounters; ++k) {
        EXPECT_EQ(c->status.counters[k], k == r.target ? r.counterAfterTheAttack : 0) << "counter " << k;
    }
}

TEST_P(StatusConditionPlay, BesideAnAllyItSupportsOrNot)
{
    const ConditionRow& r = GetParam();
    {
        SCOPED_TRACE("the defence of an ally");
        CConditionPlay play;
        play.Add(1, unit_side::kPlayer, 13, ai_type::NORMAL);
        CMapUnit* ally = play.Add(12, unit_side::kEnemy, 14, ai_type::NO);
        ally->status.battle[CBattleValues::kHp] = 500;
        CMapUnit* c = play.AddConditioned(11, unit_side::kEnemy, 15, ai_type::NORMAL, r.target);
        c->status.supportDefencesLeft = 1;
        play.Start();
        ASSERT_TRUE(play.PlayThePlayersPhase());
        EXPECT_EQ(play.Participant(CBattleRecord::kDefender).unit, ally);
        EXPECT_EQ(play.Participant(CBattleRecord::kDefenceSupporter).unit, r.supports ? c : nullptr);
    }
    {
        SCOPED_TRACE("the attack of an ally");
        CConditionPlay play;
        CMapUnit* p = play.Add(1, unit_side::kPlayer, 13, ai_type::NORMAL);
        CMapUnit* c = play.AddConditioned(3, unit_side::kPlayer, 12, ai_type::WALL_COUNTER, r.target);
        c->status.supportAttacksLeft = 1;
        play.Add(12, unit_side::kEnemy, 14, ai_type::NO);
        play.Start();
        ASSERT_TRUE(play.PlayThePlayersPhase());
        EXPECT_EQ(play.Participant(CBattleRecord::kAttacker).unit, p);
        EXPECT_EQ(play.Participant(CBattleRecord::kAttackSupporter).unit, r.supports ? c : nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Conditions, StatusConditionPlay, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ConditionRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VDR::test
