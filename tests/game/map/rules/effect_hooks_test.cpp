// Spirit commands and skills on map units, through their registries with the map's handlers.
#include <gtest/gtest.h>

#include "engine/core/mt_random.h"
#include "game/data/skill_effects.h"
#include "game/data/spirit_effects.h"
#include "game/map/rules/skill_hooks.h"
#include "game/map/rules/spirit_hooks.h"
#include "game/map/world/world.h"
#include "tests/game/map/map_doubles.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

using orvascoEngine::CMtRandom;
using Flag = CMapUnitStatus::EffectFlag;

// Both registries are loaded and joined to the map's handlers before a test starts. The user and
// the target stand on the player's side on cells 0 and 1, the foe is an enemy on cell 2, and all
// three have the maxima that MakeUnit writes.
class EffectHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        spirits.Load("spirits.xml");
        spirits.SetUnitHooks(&SpiritUnitHooks());
        skills.Load("skills.xml");
        skills.SetUnitHooks(&SkillUnitHooks());
        test::BuildMap(&world, test::Line(4));
        user = MakeUnit(1, unit_side::kPlayer, 0);
        target = MakeUnit(2, unit_side::kPlayer, 1);
        foe = MakeUnit(3, unit_side::kEnemy, 2);
    }
    // The generator is one shared object, so rolls that a failed test leaves in its script would
    // otherwise be drawn by the next test.
    void TearDown() override { CMtRandom::Shared().ClearScript(); }

    CMapUnit* MakeUnit(int id, int side, int cell)
    {
        CMapUnit* u = test::PlaceUnit(&world, id, side, cell);
        u->status.battle[CBattleValues::kHp] = 1005;
        u->status.battle[CBattleValues::kEn] = 200;
        u->status.fund[CFundValues::kSp] = 60;
        u->status.fund[CFundValues::kSkill] = 100;
        u->status.morale = 100;
        return u;
    }

    CSpiritRegistry spirits;
    CAbilityRegistry skills;
    CSlgWorld world;
    CMapUnit* user = nullptr;
    CMapUnit* target = nullptr;
    CMapUnit* foe = nullptr;
};

TEST_F(EffectHooks, SpiritActivationReadsTheUsersMapStatus)
{
    struct Row {
        int spirit;
        int cost;
        int sp;       // SP used
        int hpUsed;
        int morale;
        int flag;     // set before, -1 none
        bool usable;
    };
    // Several rows sit on either side of a limit: with 60 SP, a cost of 40 is refused once 21 are
    // used, since 39 remain, and POWER is refused at morale 150 but accepted at 149. A flag
    // already set rules out FIREBALL but not MIRACLE, which sets several flags at once.
    const Row rows[] = {
        {spirit::FIREBALL, 40, 0, 0, 100, -1, true},
        {spirit::FIREBALL, 40, 0, 0, 100, Flag::kFlagFireball, false},
        {spirit::FIREBALL, 40, 21, 0, 100, -1, false},   // 39 SP left
        {spirit::GUTS, 10, 0, 0, 100, -1, false},        // undamaged
        {spirit::GUTS, 10, 0, 1, 100, -1, true},
        {spirit::POWER, 10, 0, 0, 150, -1, false},
        {spirit::POWER, 10, 0, 0, 149, -1, true},
        {spirit::SPY, 0, 60, 0, 100, -1, false},         // SPY needs at least 1
        {spirit::SPY, 0, 59, 0, 100, -1, true},
        {spirit::MIRACLE, 60, 0, 0, 100, Flag::kFlagFireball, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << SpiritKey(r.spirit) << " cost " << r.cost);
        user->status.SetSpUsed(r.sp);
        user->status.used[CBattleValues::kHp] = r.hpUsed;
        user->status.morale = r.morale;
        // One user serves all rows. Without this, the flag of the second row would still be set in
        // the rows after it.
        std::fill(std::begin(user->status.effectFlags), std::end(user->status.effectFlags), 0);
        if (r.flag >= 0)
            user->status.effectFlags[r.flag] = 1;
        EXPECT_EQ(spirits.CanActivate(user, r.cost, &world, r.spirit), r.usable);
    }
    user->status.SetSpUsed(52);  // 8 SP left: cost 10 needs 8 with CONCENT
    EXPECT_FALSE(spirits.CanActivate(user, 10, &world, spirit::CHARGE));
    // The level is 0 and the discount still applies: the same call with the same 8 SP goes from
    // refused to accepted.
    user->status.SetSkillLevel(skill::CONCENT, 0, false);
    EXPECT_TRUE(spirits.CanActivate(user, 10, &world, spirit::CHARGE));
}

TEST_F(EffectHooks, SpiritTargetsReadTheUnitItself)
{
    // The weapon starts full and the unit has used no EN, so SUPPLY has nothing to restore until
    // the test takes one round or one EN away.
    auto w = CreateWeapon(weapon_kind::FIGHT);
    w->definition.ammunition = 4;
    w->currentAmmo = 4;
    world.AddWeapon(9, std::move(w));
    target->status.weaponIds = {9};

    // AGAIN: a unit that has acted and is not the computer's.
    target->placement.actionState = unit_state::kAfter;
    EXPECT_TRUE(spirits.CanTarget(target, 0, &world, spirit::AGAIN));
    target->placement.actionState = unit_state::kBefore;
    EXPECT_FALSE(spirits.CanTarget(target, 0, &world, spirit::AGAIN));
    target->placement.actionState = unit_state::kAfter;
    // Having an AI is not in itself what rules a unit out: one built with 3 makes AGAIN refuse an
    // acted unit, and one built with 0 lets it through again.
    target->SetAi(std::make_unique<test::CRecordingAi>(3, std::vector<std::int32_t>{}));
    EXPECT_FALSE(spirits.CanTarget(target, 0, &world, spirit::AGAIN));
    target->SetAi(std::make_unique<test::CRecordingAi>(0, std::vector<std::int32_t>{}));
    EXPECT_TRUE(spirits.CanTarget(target, 0, &world, spirit::AGAIN));

    // SUPPLY: used EN, or a weapon below its ammunition.
    EXPECT_FALSE(spirits.CanTarget(target, 0, &world, spirit::SUPPLY));
    world.FindWeapon(9)->currentAmmo = 3;
    EXPECT_TRUE(spirits.CanTarget(target, 0, &world, spirit::SUPPLY));
    world.FindWeapon(9)->currentAmmo = 4;
    target->status.used[CBattleValues::kEn] = 1;
    EXPECT_TRUE(spirits.CanTarget(target, 0, &world, spirit::SUPPLY));

    // SPY: not yet revealed.
    EXPECT_TRUE(spirits.CanTarget(foe, 0, &world, spirit::SPY));
    foe->placement.revealed = 1;
    EXPECT_FALSE(spirits.CanTarget(foe, 0, &world, spirit::SPY));

    // WEAK at the morale floor, ENCOURAGE at the ceiling.
    foe->status.morale = 50;
    EXPECT_FALSE(spirits.CanTarget(foe, 0, &world, spirit::WEAK));
    target->status.morale = 150;
    EXPECT_FALSE(spirits.CanTarget(target, 0, &world, spirit::ENCOURAGE));
    // A missing target is answered with false, so the pointer must be tested before the unit's
    // morale is read.
    EXPECT_FALSE(spirits.CanTarget(nullptr, 0, &world, spirit::WEAK));
}

TEST_F(EffectHooks, SpiritsChangeTheUnitAndRemovalUndoesWhatItCan)
{
    // AGAIN readies an acted unit; its removal does nothing.
    target->placement.actionState = unit_state::kAfter;
    spirits.ApplyToUnit(target, 0, spirit::AGAIN);
    EXPECT_EQ(target->placement.actionState, unit_state::kBefore);
    target->placement.actionState = unit_state::kAfter;
    RemoveSpiritFromUnit(target, 0, spirit::AGAIN);
    EXPECT_EQ(target->placement.actionState, unit_state::kAfter);

    // SPY reveals.
    spirits.ApplyToUnit(foe, 0, spirit::SPY);
    EXPECT_EQ(foe->placement.revealed, 1);
    RemoveSpiritFromUnit(foe, 0, spirit::SPY);
    EXPECT_EQ(foe->placement.revealed, 0);

    // GUTS on 1005 heals 301 and the pinch flag follows the HP.
    user->AddHpDamage(800);
    // 205 of 1005 HP are left. The flag is set while ten times the HP is at most three times the
    // maximum, here 2050 against 3015.
    ASSERT_EQ(user->placement.pinch, 1);
    spirits.ApplyToUnit(user, 0, spirit::GUTS);
    // 1005 x 3 / 10 is 301 in whole numbers, and 800 - 301 leaves 499 used. The 506 HP left give
    // 5060, above 3015, so the flag clears; removal puts the 301 back and sets it again.
    EXPECT_EQ(user->status.used[CBattleValues::kHp], 499);
    EXPECT_EQ(user->placement.pinch, 0);
    RemoveSpiritFromUnit(user, 0, spirit::GUTS);
    EXPECT_EQ(user->status.used[CBattleValues::kHp], 800);
    EXPECT_EQ(user->placement.pinch, 1);

    // PROVO carries the provoker's id; removal clears both.
    spirits.ApplyToUnit(foe, user->id, spirit::PROVO);
    // For PROVO the value passed to ApplyToUnit is a unit id, not an amount. Removal is given 0
    // and still clears it, with -1 standing for no provoker.
    EXPECT_EQ(foe->status.effectFlags[Flag::kFlagProvo], 1);
    EXPECT_EQ(foe->status.provokerId, user->id);
    RemoveSpiritFromUnit(foe, 0, spirit::PROVO);
    EXPECT_EQ(foe->status.effectFlags[Flag::kFlagProvo], 0);
    EXPECT_EQ(foe->status.provokerId, -1);

    // MIRACLE over a flag already set.
    user->status.effectFlags[Flag::kFlagHit] = 1;
    user->status.morale = 145;
    spirits.ApplyToUnit(user, 0, spirit::MIRACLE);
    // kFlagHit was 1 before the spirit and must still be 1, so the flags are set, not toggled or
    // counted up.
    for (int f : {Flag::kFlagAcc, Flag::kFlagJump, Flag::kFlagFireball, Flag::kFlagHit, Flag::kFlagAvoid,
                  Flag::kFlagFortune, Flag::kFlagEffort})
        EXPECT_EQ(user->status.effectFlags[f], 1) << f;
    EXPECT_EQ(user->status.morale, 150);
}

TEST_F(EffectHooks, SupplyRefillsEnAndAmmunitionAndKeepsMorale)
{
    auto w = CreateWeapon(weapon_kind::FIGHT);
    w->definition.ammunition = 4;
    world.AddWeapon(9, std::move(w));
    target->status.weaponIds = {9};
    target->status.used[CBattleValues::kEn] = 120;
    target->status.morale = 120;
    // The refill is called directly, since the registry's slot does not perform it. 120 of 200 EN
    // are used, so GetEn goes from 80 to 200.
    SpiritSupplyOnUse(target, 0, &world);
    EXPECT_EQ(target->status.GetEn(), 200);
    EXPECT_EQ(world.FindWeapon(9)->currentAmmo, 4);
    EXPECT_EQ(target->status.morale, 120);
    // The registry's slot for SUPPLY itself changes nothing.
    target->status.used[CBattleValues::kEn] = 120;
    spirits.ApplyToUnit(target, 0, spirit::SUPPLY);
    EXPECT_EQ(target->status.used[CBattleValues::kEn], 120);
}

TEST_F(EffectHooks, SkillActivationAtItsBoundaries)
{
    struct Row {
        int skill;
        int morale;
        int enUsed;
        int value;
        bool pinch;
        bool active;
    };
    // MAGICBARRIER_A needs EN of at least its value plus 5: with value 5, 190 used leaves 10 and
    // passes, 191 leaves 9 and fails. FUTOU needs the pinch flag on top of the morale. COUNTER is
    // refused here even at morale 150; it is decided through RollTrigger instead. SPECTER passes
    // at morale 50 with no EN left.
    const Row rows[] = {
        {skill::ATTACKER, 129, 0, 0, false, false},
        {skill::ATTACKER, 130, 0, 0, false, true},
        {skill::MAGICBARRIER_A, 100, 196, 0, false, false},  // EN 4
        {skill::MAGICBARRIER_A, 100, 195, 0, false, true},   // EN 5
        {skill::MAGICBARRIER_A, 100, 190, 5, false, true},   // EN value + 5
        {skill::MAGICBARRIER_A, 100, 191, 5, false, false},
        {skill::FUTOU, 130, 0, 0, false, false},
        {skill::FUTOU, 130, 0, 0, true, true},
        {skill::COUNTER, 150, 0, 0, false, false},
        {skill::SPECTER, 50, 200, 0, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << SkillKey(r.skill) << " morale " << r.morale << " EN used " << r.enUsed);
        user->status.morale = r.morale;
        user->status.used[CBattleValues::kEn] = r.enUsed;
        // The flag is written straight in. The user is at full HP, so UpdatePinch would clear it.
        user->placement.pinch = r.pinch ? 1 : 0;
        EXPECT_EQ(skills.CanActivate(user, r.value, &world, r.skill), r.active);
    }
    user->status.morale = 130;
    user->status.used[CBattleValues::kEn] = 0;
    EXPECT_TRUE(skills.CanTarget(user, 0, &world, skill::SELDANE));
    EXPECT_FALSE(skills.CanTarget(user, 0, &world, skill::ATTACKER));
    EXPECT_FALSE(skills.CanActivate(user, 0, &world, skill::SYNC));  // no effect object
}

TEST_F(EffectHooks, TriggerRollsReadSideAndOpponent)
{
    // COUNTER 9 against an equal skill: 56 for the player's side, halved for an enemy.
    struct Row {
        CMapUnit* unit;
        std::uint32_t roll;
        bool triggered;
    };
    // The number compared is the roll plus one, so a threshold of 56 lets rolls 0 to 55 through
    // and 28 lets 0 to 27 through. Each pair of rows takes the last roll that passes and the first
    // that fails.
    const Row rows[] = {
        {user, 55, true},   // 56 <= 56
        {user, 56, false},
        {foe, 27, true},    // 28 <= 28
        {foe, 28, false},
    };
    for (const Row& r : rows) {
        CMtRandom::Shared().ClearScript();
        CMtRandom::Shared().ScriptNext(r.roll);
        CMapUnit* u = r.unit;
        CMapUnit* opponent = u == user ? foe : user;
        EXPECT_EQ(skills.RollTrigger(u, opponent, 9, &world, skill::COUNTER), r.triggered) << r.roll;
    }
    CMtRandom::Shared().ClearScript();
    // COUNTER needs an opponent to measure against and fails without one. DEATH_EX does not: it
    // goes by morale, so 140 passes with a null opponent and value 0, while 139 fails even with a
    // foe.
    EXPECT_FALSE(skills.RollTrigger(user, nullptr, 9, &world, skill::COUNTER));
    user->status.morale = 140;
    EXPECT_TRUE(skills.RollTrigger(user, nullptr, 0, &world, skill::DEATH_EX));
    user->status.morale = 139;
    EXPECT_FALSE(skills.RollTrigger(user, foe, 0, &world, skill::DEATH_EX));
    EXPECT_EQ(CMtRandom::Shared().ScriptedLeft(), 0u);
}

TEST_F(EffectHooks, SkillUnitEffectsAtTheirBounds)
{
    struct Row {
        int skill;
        bool remove;
        int morale, hpUsed, enUsed;
        int moraleAfter, hpAfter, enAfter;
    };
    // Morale stops at 150 and 50, and used HP and EN stay between 0 and the maximum: removing
    // EN_RECOVER_S with 190 used gives 200, not 210. CHALICE_CONECT gives back 20 EN at morale
    // 129; from 130 it gives 40 EN and also 201 HP, so 500 used becomes 299.
    const Row rows[] = {
        {skill::BATTLESPIRIT, false, 148, 0, 0, 150, 0, 0},
        {skill::FIGHTUP, true, 51, 0, 0, 50, 0, 0},
        {skill::RITHM, false, 100, 0, 0, 101, 0, 0},
        {skill::HP_RECOVER_M, false, 100, 800, 0, 100, 599, 0},   // 2 x 1005 / 10 = 201
        {skill::HP_RECOVER_L, false, 100, 100, 0, 100, 0, 0},
        {skill::EN_RECOVER_S, false, 100, 0, 30, 100, 0, 10},
        {skill::EN_RECOVER_S, true, 100, 0, 190, 100, 0, 200},
        {skill::CHALICE_CONECT, false, 129, 500, 100, 129, 500, 80},
        {skill::CHALICE_CONECT, false, 130, 500, 100, 130, 299, 60},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << SkillKey(r.skill) << (r.remove ? " removed" : " applied"));
        user->status.morale = r.morale;
        user->status.used[CBattleValues::kHp] = r.hpUsed;
        user->status.used[CBattleValues::kEn] = r.enUsed;
        // Writing the used HP directly does not refresh the flag, so it is brought in line before
        // the effect runs. Otherwise a flag left by the previous row could decide the check below.
        user->UpdatePinch();
        if (r.remove)
            RemoveSkillFromUnit(user, 0, r.skill);
        else
            skills.ApplyToUnit(user, 0, r.skill);
        EXPECT_EQ(user->status.morale, r.moraleAfter);
        EXPECT_EQ(user->status.used[CBattleValues::kHp], r.hpAfter);
        EXPECT_EQ(user->status.used[CBattleValues::kEn], r.enAfter);
        // The expected flag is worked out from the HP the row ends with: 599 used leaves 406, and
        // 4060 is above 3015, so it is 0.
        EXPECT_EQ(user->placement.pinch, 10 * std::int64_t{user->status.GetHp()} <= 3 * 1005 ? 1 : 0);
    }
    // TRUE_DIVISION sets AVOID at 130 and has no removal.
    user->status.morale = 130;
    skills.ApplyToUnit(user, 0, skill::TRUE_DIVISION);
    EXPECT_EQ(user->status.effectFlags[Flag::kFlagAvoid], 1);
    RemoveSkillFromUnit(user, 0, skill::TRUE_DIVISION);
    EXPECT_EQ(user->status.effectFlags[Flag::kFlagAvoid], 1);
}

TEST_F(EffectHooks, UnknownIdsAnswerFalseAndAreNotInserted)
{
    // The counts are taken before the lookups, because a lookup that inserts missing keys, as
    // operator[] on a std::map does, would make them grow.
    const size_t spiritCount = spirits.Count();
    const size_t skillCount = skills.Count();
    user->status.used[CBattleValues::kHp] = 500;
    for (int id : {-1, 34, 36, 74}) {
        EXPECT_FALSE(spirits.CanActivate(user, 0, &world, id));
        EXPECT_FALSE(spirits.CanTarget(user, 0, &world, id));
        spirits.ApplyToUnit(user, 0, id);
        EXPECT_FALSE(skills.CanActivate(user, 0, &world, id));
        EXPECT_FALSE(skills.RollTrigger(user, foe, 9, &world, id));
        skills.ApplyToUnit(user, 0, id);
    }
    EXPECT_EQ(user->status.used[CBattleValues::kHp], 500);
    EXPECT_EQ(spirits.Count(), spiritCount);
    EXPECT_EQ(skills.Count(), skillCount);
}

} // namespace
} // namespace VDR
