// The small command states, the attack chains, the frame wait and the world-variable helpers,
// each run on the map's state stack with scripted stand-ins for the states they call.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <climits>

#include "command_fixture.h"
#include "game/data/skill_effects.h"
#include "game/map/world/battle_record.h"
#include "game/map/command/ring_command_states.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/world/world.h"
#include "game/map/world/weapon_hooks.h"
#include "tests/game/map/map_fixture.h"

namespace VDR::test {
namespace {

class SmallStatesTest : public CommandTest {
protected:
    // Gives the weapon to the world and its id to the unit. The raw pointer is read before the
    // move, which leaves w empty, and is good for as long as the world keeps the weapon. A cure or
    // refill weapon must also be named in the unit's cureWeaponId or refillWeaponId, which the
    // tests do themselves.
    CWeapon* AddWeapon(CMapUnit* u, int id, int kind, int enCost = 0, bool mapWeapon = false)
    {
        auto w = CreateWeapon(kind);
        w->definition.kind = kind;
        w->definition.enCost = enCost;
        w->definition.f = mapWeapon;
        CWeapon* raw = w.get();
        world.AddWeapon(id, std::move(w));
        u->status.weaponIds.push_back(id);
        return raw;
    }
};

// The first two rows miss more HP than the weapon restores: 500 at cost 0, 1100 at cost 10. The
// third uses the cost 0 weapon again with only 300 missing, so the heal is cut from 500 to 300.
TEST_F(SmallStatesTest, CureHealsByCostUpToTheMissingHp)
{
    struct Row {
        int enCost, damage, healed;
    };
    for (const Row& r : {Row{0, 1000, 500}, Row{10, 2000, 1100}, Row{0, 300, 300}}) {
        SCOPED_TRACE(r.enCost);
        test::CSceneWorld w;
        BuildMap(&w, Line(3));
        CMapUnit* healer = PlaceUnit(&w, 1, 0, 0);
        CMapUnit* target = PlaceUnit(&w, 2, 0, 1);
        target->status.battle[CBattleValues::kHp] = 3000;
        // used holds what has been spent, not what is left: 3000 in battle less 1000 used is 2000
        // HP.
        target->status.used[CBattleValues::kHp] = r.damage;
        auto weapon = CreateWeapon(weapon_kind::CURE);
        weapon->definition.enCost = r.enCost;
        w.AddWeapon(7, std::move(weapon));
        healer->status.cureWeaponId = 7;
        // The record is built from these three variables alone, so no state stack is needed and
        // PrepareRecord can be called directly.
        w.SetVariable(world_var::kActingUnit, 1);
        w.SetVariable(world_var::kTargetUnit, 2);
        w.SetVariable(world_var::kWeaponInUse, 7);
        CCureCommandState::PrepareRecord(w, false);
        const CBattleRecord& rec = *w.battleRecord;
        EXPECT_EQ(rec.sides[0].unit, healer);
        EXPECT_EQ(rec.sides[1].unit, target);
        EXPECT_EQ(rec.sides[0].action.weapon, w.FindWeapon(7));
        // Healing is carried as negative damage, so 500 HP restored reads -500.
        EXPECT_EQ(rec.sides[0].action.damage, -r.healed);
    }
}

TEST_F(SmallStatesTest, CureRunsTargetDisplayApplicationResultAndEnd)
{
    CMapUnit* healer = Unit(1, 0, 0);
    Unit(2, 0, 1)->status.used[CBattleValues::kHp] = 300;
    AddWeapon(healer, 7, weapon_kind::CURE);
    healer->status.cureWeaponId = 7;
    world.SetVariable(world_var::kActingUnit, 1);
    CScriptedState* target = Script(16, {2});
    target->onUpdate = [](CSceneContext& ctx) { ctx.variables[world_var::kTargetUnit] = 2; };
    CScriptedState* display = Script(38);
    // The display is handed its mode on the stack and has to take it off. Cure passes 1 and refill
    // 2, which is how popped tells them apart.
    display->pops = 1;
    Start(32);
    Run();
    // 19 and 21 are the core's: the healing lands on the target.
    EXPECT_EQ(log, (std::vector<std::string>{"16", "38"}));
    // Only 300 HP were missing, so the target ends at its full 3000 and not above it.
    EXPECT_EQ(world.FindUnit(2)->status.GetHp(), 3000);
    EXPECT_EQ(display->popped, (std::vector<int>{1}));
    EXPECT_EQ(world.GetVariable(world_var::kWeaponInUse), 7);
    EXPECT_EQ(Stack(), (std::vector<int>{2}));
    EXPECT_EQ(healer->placement.actionState, unit_state::kAfter);
}

TEST_F(SmallStatesTest, ACancelledTargetLeavesItsValueAndTouchesNothing)
{
    CMapUnit* healer = Unit(1, 0, 0);
    // Only the id is set and no weapon 8 is added to the world: the state notes the id before the
    // target is chosen, and the cancel comes before the weapon itself is needed.
    healer->status.refillWeaponId = 8;
    world.SetVariable(world_var::kActingUnit, 1);
    Script(16, {-1});
    Start(33);
    Run();
    EXPECT_EQ(log, (std::vector<std::string>{"16"}));
    EXPECT_EQ(Stack(), (std::vector<int>{-1}));
    EXPECT_EQ(world.GetVariable(world_var::kWeaponInUse), 8);
    EXPECT_EQ(healer->placement.actionState, 0);
}

// The target's 40 spent EN come back, giving 100 again. Its morale starts only 5 above the lower
// limit, so it stops at 50.
TEST_F(SmallStatesTest, RefillFillsAndCostsMoraleDownToFifty)
{
    CMapUnit* pit = Unit(1, 0, 0);
    CMapUnit* target = Unit(2, 0, 1);
    AddWeapon(pit, 8, weapon_kind::REFILL);
    pit->status.refillWeaponId = 8;
    target->status.used[CBattleValues::kEn] = 40;
    target->status.morale = 55;
    world.SetVariable(world_var::kActingUnit, 1);
    CScriptedState* choose = Script(16, {2});
    choose->onUpdate = [](CSceneContext& ctx) { ctx.variables[world_var::kTargetUnit] = 2; };
    CScriptedState* display = Script(38);
    display->pops = 1;
    Start(33);
    Run();
    EXPECT_EQ(log, (std::vector<std::string>{"16", "38"}));
    EXPECT_EQ(display->popped, (std::vector<int>{2}));
    EXPECT_EQ(target->status.GetEn(), 100);
    EXPECT_EQ(target->status.morale, 50);
    EXPECT_EQ(world.battleRecord->sides[1].unit, target);
    // A refill restores no HP, so the exchange's damage is exactly 0.
    EXPECT_EQ(world.battleRecord->sides[0].action.damage, 0);
    EXPECT_EQ(Stack(), (std::vector<int>{2}));
}

// One awake flag buys one more turn. The first run spends it and sets the unit back to 0; the
// second finds no flag and finishes the unit.
TEST_F(SmallStatesTest, EndFinishesTheUnitOrReadiesItOnceAfterAwake)
{
    CMapUnit* u = Unit(1, 0, 0, 1);
    u->status.effectFlags[CMapUnitStatus::kFlagAwake] = 1;
    world.SetVariable(world_var::kActingUnit, 1);
    Start(37);
    Run();
    EXPECT_EQ(u->placement.actionState, 0);
    EXPECT_EQ(u->status.effectFlags[CMapUnitStatus::kFlagAwake], 0);
    EXPECT_EQ(Stack(), (std::vector<int>{2}));

    // To run the target again on the same host, all three have to be reset: the old answer, the
    // noted return, which would stop Run before its first frame, and the driver's state, as it
    // calls its target only in state 0.
    world.ctx.valueStack.clear();
    driver->returned.clear();
    driver->SetState(0);
    Run();
    EXPECT_EQ(u->placement.actionState, unit_state::kAfter);

    // Out of play: nothing changes, 2 still comes back.
    u->placement.actionState = unit_state::kDead;
    world.ctx.valueStack.clear();
    driver->returned.clear();
    driver->SetState(0);
    Run();
    EXPECT_EQ(u->placement.actionState, unit_state::kDead);
    EXPECT_EQ(Stack(), (std::vector<int>{2}));
}

TEST_F(SmallStatesTest, LoveUsesUpTheFirstPartnerAndEnds)
{
    CMapUnit* u = Unit(1, 0, 0);
    // Neither partner is on the map; the ids in the list are enough. The first is removed and 6
    // moves up.
    u->linkedUnits = {5, 6};
    world.SetVariable(world_var::kActingUnit, 1);
    world.SetVariable(world_var::kPhaseSide, 0);
    // The map has no LOVE event (state 80 answers at once): the partner is used up all the same.
    Start(36);
    Run();
    EXPECT_EQ(u->linkedUnits, (std::vector<std::int32_t>{6}));
    EXPECT_EQ(u->placement.actionState, unit_state::kAfter);
    EXPECT_EQ(Stack(), (std::vector<int>{2}));
    EXPECT_TRUE(host->input.cursorVisible);
}

TEST_F(SmallStatesTest, TheFrameWaitCountsItsArgument)
{
    // The first call builds the host; later ones wake the same driver again. The count includes
    // the frames spent on calling and returning, so results are compared with the one-frame wait
    // and not with n itself.
    auto framesFor = [&](int n) {
        world.ctx.valueStack.clear();
        world.ctx.PushValue(n);
        driver->returned.clear();
        if (!host)
            Start(67);
        else
            driver->SetState(0);
        return Run();
    };
    const int one = framesFor(1);
    // Zero and negative arguments wait as long as 1 does. INT_MIN is there for the edge, where one
    // more subtraction would overflow.
    for (int n : {0, -5, INT_MIN})
        EXPECT_EQ(framesFor(n), one) << n;
    EXPECT_EQ(framesFor(3), one + 2);
    // The wait takes its argument off the stack and leaves no answer.
    EXPECT_TRUE(world.ctx.valueStack.empty());
}

TEST_F(SmallStatesTest, WorldVariablesByName)
{
    class CNamedData : public CPlainBattleData {
    public:
        int FindVariableId(const std::string& name) const override { return name == "GATE" ? 4 : -1; }
        int FindFunction(const std::string& name) const override { return name == "CONTINUE_START_EVENT" ? 120 : -1; }
    };
    // Takes the place of the plain battle data from SetUp, so that names can be looked up.
    world.SetBattleData(std::make_unique<CNamedData>());
    world.SetVariable(4, 9);
    EXPECT_EQ(MapVariableByName(world, "GATE"), 9);
    SetMapVariableByName(world, "GATE", 3);
    EXPECT_EQ(world.GetVariable(4), 3);
    // An unknown name gives id -1, and -1 works as a variable like any other. What is written
    // under one unknown name is therefore read back under every other name this table does not
    // know.
    SetMapVariableByName(world, "NOWHERE", 7);
    EXPECT_EQ(world.GetVariable(-1), 7);
    EXPECT_EQ(MapVariableByName(world, "NOWHERE"), 7);

    world.SetTargetUnitId(12);
    world.SetWeaponInUseId(13);
    world.SetCursorCell(14);
    EXPECT_EQ(world.GetVariable(world_var::kTargetUnit), 12);
    EXPECT_EQ(world.WeaponInUseId(), 13);
    // The id is kept even though the world has no weapon 13; only looking the weapon up gives
    // null.
    EXPECT_EQ(world.WeaponInUse(), nullptr);
    EXPECT_EQ(world.GetVariable(world_var::kCursorCell), 14);
}

// --- the attack chains ---

class AttackTest : public SmallStatesTest {
protected:
    // Places both units and scripts the answers of the weapon choice (14), the target choice (16)
    // and the confirmation (17). Each visit takes one answer, so a state the chain steps back to
    // needs one entry per visit. Must run before Start.
    void SetUpChain(std::deque<int> weapon, std::deque<int> target, std::deque<int> confirm)
    {
        attacker = Unit(1, 0, 0);
        defender = Unit(2, 1, 1);
        AddWeapon(attacker, 10, weapon_kind::FIGHT);
        AddWeapon(attacker, 11, weapon_kind::FIGHT, 0, true);
        world.SetVariable(world_var::kActingUnit, 1);
        world.SetVariable(world_var::kPhaseSide, 0);
        weaponSelect = Script(14, std::move(weapon));
        weaponSelect->pops = 4;
        Script(16, std::move(target));
        Script(17, std::move(confirm));
        Script(23, {-1}); // the area choice of the core's map-weapon state 22, cancelled
        // 18..21 and the event states are the core's own; the compact display is a stand-in that
        // takes its mode off the stack.
        Script(38)->pops = 1;
        ring = Script(5);
    }
    CMapUnit* attacker = nullptr;
    CMapUnit* defender = nullptr;
    CScriptedState* weaponSelect = nullptr;
    CScriptedState* ring = nullptr;
};

TEST_F(AttackTest, ACancelledWeaponChoiceLeavesMinusOne)
{
    SetUpChain({-1}, {}, {});
    Start(12);
    Run();
    EXPECT_EQ(log, (std::vector<std::string>{"14"}));
    EXPECT_EQ(weaponSelect->popped, (std::vector<int>{0, -1, -1, -1}));
    EXPECT_EQ(Stack(), (std::vector<int>{-1}));
}

// The chain goes 14 (10), 16 (2), 17 (-1), 16 (-1), 14 (10), 16 (2), 17 (1), then 38. Each cancel
// leads to the state just before it, and the second visit to 14 must get the same four arguments
// as the first.
TEST_F(AttackTest, EachCancelStepsBackOneState)
{
    // Confirmation cancelled once, then the target choice once.
    SetUpChain({10, 10}, {2, -1, 2}, {-1, 1});
    Start(12);
    Run();
    EXPECT_EQ(log, (std::vector<std::string>{"14", "16", "17", "16", "14", "16", "17", "38"}));
    EXPECT_EQ(weaponSelect->popped, (std::vector<int>{0, -1, -1, -1, 0, -1, -1, -1}));
    EXPECT_EQ(Stack(), (std::vector<int>{2}));
    EXPECT_EQ(attacker->placement.actionState, unit_state::kAfter);
}

TEST_F(AttackTest, AMapWeaponGoesToItsAreaChoice)
{
    // The core's map-weapon state asks for the area; cancelled there, the chain steps back to
    // the weapon choice, and cancelled there too, it answers -1.
    SetUpChain({11, -1}, {}, {});
    Start(12);
    Run();
    EXPECT_EQ(log, (std::vector<std::string>{"14", "23", "14"}));
    // The cancel does not clear the weapon in use: 11 stays from the first choice.
    EXPECT_EQ(world.GetVariable(world_var::kWeaponInUse), 11);
    EXPECT_EQ(Stack(), (std::vector<int>{-1}));
}

// The ring opens only when the skill can act and the unit had not moved before attacking. Its 2 is
// passed on as 2, while 0 and 5 both come out as 0. Without a ring the chain answers 2. Morale
// decides for TWICE_ATTACK: 120 is enough, 100 is not.
TEST_F(AttackTest, FollowUpRingAndWhatItReturns)
{
    struct Row {
        int skill, level, morale, startState, ringResult;
        bool ring;
        int result;
    };
    const Row rows[] = {
        {skill::TWICE_ATTACK_ENEMY, 1, 100, 0, 2, true, 2},
        {skill::TWICE_ATTACK_ENEMY, 1, 100, 0, 0, true, 0},
        {skill::TWICE_ATTACK_ENEMY, 1, 100, 0, 5, true, 0},
        {skill::TWICE_ATTACK, 1, 120, 0, 0, true, 0},
        {skill::TWICE_ATTACK, 1, 100, 0, 0, false, 2},  // cannot activate
        {skill::HITAWAY, 0, 100, 0, 0, true, 0},
        {skill::TWICE_ATTACK_ENEMY, 1, 100, 1, 0, false, 2},  // moved before attacking
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.skill) + " " + std::to_string(r.ringResult));
        log.clear();
        // A fresh fixture world per row.
        std::destroy_at(&world);
        // Rebuilt at the same address, so the fixture's references to the world still fit. What
        // SetUp had put into it is gone, so the map, the services and the battle data are set
        // again before any unit is placed.
        std::construct_at(&world);
        BuildMap(&world, Grid(5, 5));
        world.services = &services;
        world.SetBattleData(std::make_unique<CPlainBattleData>());
        // The driver is held by the services and outlives the world, so the last row's return is
        // still noted in it.
        driver->returned.clear();
        driver->SetState(0);
        SetUpChain({10}, {2}, {0});
        ring->results = {r.ringResult};
        attacker->placement.actionState = r.startState;
        attacker->status.morale = r.morale;
        attacker->status.skills.push_back({r.skill, r.level});
        attacker->status.skillLevels.push_back({r.skill, r.level});
        // Stays -1 unless the ring is entered. The state is read while the ring is up, because the
        // steps after it may change it again.
        int stateAtRing = -1;
        ring->onUpdate = [&](CSceneContext&) { stateAtRing = attacker->placement.actionState; };
        Start(12);
        Run();
        EXPECT_EQ(std::count(log.begin(), log.end(), "5"), r.ring ? 1 : 0);
        if (r.ring) {
            EXPECT_EQ(stateAtRing, unit_state::kMoved2);
        }
        EXPECT_EQ(Stack(), (std::vector<int>{r.result}));
        // The host was built on this world and must be gone before the next row destroys it.
        host.reset();
    }
}

TEST_F(AttackTest, TheComputersAttackShowsTheRangeThenRunsTheChain)
{
    // The confirmation's answer: the animation switch after the exchange, or -1 when it could
    // not be set up; then nothing is shown or applied (the record holds an older exchange).
    struct Row {
        int confirm;
        std::vector<std::string> calls;
    };
    for (const Row& r : {Row{1, {"17", "38"}}, Row{-1, {"17"}}}) {
        log.clear();
        // The computer has already chosen its weapon and target, both given as variables, so 14
        // and 16 get no answers and must not appear in the log.
        SetUpChain({}, {}, {r.confirm});
        world.SetVariable(world_var::kWeaponInUse, 10);
        world.SetVariable(world_var::kTargetUnit, 2);
        world.SetVariable(world_var::kPhaseSide, 1);
        Start(13);
        const int frames = Run();
        EXPECT_EQ(log, r.calls) << r.confirm;
        // The attack range stays up for at least 15 frames, also when the confirmation then
        // answers -1.
        EXPECT_GE(frames, 15);
        // The cursor has moved to cell 1, where the defender stands.
        EXPECT_EQ(world.GetVariable(world_var::kCursorCell), 1);
        EXPECT_TRUE(world.ctx.valueStack.empty()) << r.confirm;
        EXPECT_EQ(driver->returned, std::vector<int>{13}) << r.confirm;
        host.reset();
        // Run stops as soon as a return is noted, so the next row would not run a single frame
        // without this.
        driver->returned.clear();
    }
}

TEST_F(AttackTest, TheComputersAttackWithoutATargetEndsAtOnce)
{
    SetUpChain({}, {}, {});
    world.SetVariable(world_var::kWeaponInUse, 10);
    // No unit has id 40, while weapon 10 exists, so the missing target alone ends the state,
    // before even the confirmation is called.
    world.SetVariable(world_var::kTargetUnit, 40);
    Start(13);
    Run();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(driver->returned.empty());
}

TEST(CommandStateIdsTest, EveryIdMakesAStateAndIdsWithoutARowNone)
{
    test::CSceneWorld world;
    for (int id : state_group::kCommands)
        EXPECT_TRUE(MakeMapState(id, world)) << id;
    // An id without a row gives a null reference, not a failure.
    for (int id : {-1, 44, 47, 52, 53, 64, 70, 81})
        EXPECT_FALSE(MakeMapState(id, world)) << id;
}

} // namespace
} // namespace VDR::test
