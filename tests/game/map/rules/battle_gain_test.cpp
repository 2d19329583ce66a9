/*
 * Checks what a battle pays out: experience, BP, FP, items and levels. The first tests cover the
 * building blocks, namely level-ups, the level difference factor and the spirit bonuses. The
 * fixture then records one hit by a player's unit, from which the later tests figure the gain of a
 * round or a map weapon and finally let GrantBattleResult write it to the unit, the world totals
 * and the roster. Amounts are integers, so the order of the divisions shows in the results.
 */
#include <gtest/gtest.h>

#include <climits>

#include "tests/game/map/battle_rules_fixture.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/data/skill_effects.h"
#include "game/map/rules/battle_gain.h"

namespace VDR {
namespace {

using F = CMapUnitStatus::EffectFlag;

TEST(BattleGain, AddExpWrapsBy500)
{
    struct Row { int level; int expNext; int gain; int levels; int level2; int expNext2; };
    // expNext counts down to the next level, and each level after that costs 500. Gaining 1200
    // from 300 leaves 900, then 400 after a second level, so 500 - 400 = 100 are still needed. A
    // gain of exactly 300 levels up and starts a full 500. At level 99 the counter still wraps but
    // no level is added.
    for (const Row& r : {Row{10, 300, 1200, 2, 12, 100}, Row{10, 300, 299, 0, 10, 1}, Row{10, 300, 300, 1, 11, 500},
                         Row{99, 300, 1200, 0, 99, 100}, Row{98, 300, 1200, 1, 99, 100}, Row{10, 300, 0, 0, 10, 300}}) {
        CMapUnitStatus s;
        s.level = r.level;
        s.expNext = r.expNext;
        EXPECT_EQ(AddExp(&s, r.gain), r.levels) << r.level << " " << r.gain;
        EXPECT_EQ(s.level, r.level2);
        EXPECT_EQ(s.expNext, r.expNext2);
    }
}

TEST(BattleGain, LevelDifferenceFactorRows)
{
    // d = target - own: 10 or more is row 0, -7 or less row 17.
    for (int d = -12; d <= 14; ++d) {
        const int row = GetLevelDiffFactor(50, 50 + d);
        EXPECT_EQ(row, 10 - std::clamp(d, -7, 10)) << d;
    }
    // The function returns a row of the table, not the factor, so the two are always used
    // together. The first argument is the unit's own level.
    EXPECT_EQ(kLevelDiffFactors[GetLevelDiffFactor(10, 20)], 400);
    EXPECT_EQ(kLevelDiffFactors[GetLevelDiffFactor(27, 20)], 2);
    EXPECT_EQ(kLevelDiffFactors[GetLevelDiffFactor(20, 20)], 100);
    EXPECT_EQ(kLevelDiffFactors[GetLevelDiffFactor(22, 20)], 50);
    // A plain int subtraction of these levels would overflow, yet the extremes must still land on
    // the end rows.
    EXPECT_EQ(GetLevelDiffFactor(INT_MIN, INT_MAX), 0);
    EXPECT_EQ(GetLevelDiffFactor(INT_MAX, INT_MIN), 17);
}

TEST(BattleGain, SpiritBonuses)
{
    struct Row { bool effort; bool fortune; bool lucky; int kills; int exp; int bp; };
    // Effort doubles the experience. Fortune's doubling of BP replaces the other bonuses: with
    // LUCKY and 60 kills it still gives 200. Without it LUCKY and 50 kills are worth 6 / 5 each
    // and multiply, 100 to 120 to 144.
    for (const Row& r : {Row{true, false, false, 0, 80, 100}, Row{false, true, true, 60, 40, 200},
                         Row{false, false, true, 0, 40, 120}, Row{false, false, true, 50, 40, 144},
                         Row{false, false, false, 50, 40, 120}, Row{false, false, false, 49, 40, 100}}) {
        CMapUnitStatus s;
        s.effectFlags[F::kFlagEffort] = r.effort;
        s.effectFlags[F::kFlagFortune] = r.fortune;
        if (r.lucky)
            s.skillLevels.emplace_back(skill::LUCKY, 0);
        s.killCount = r.kills;
        BattleGain g{40, 100, 3};
        ApplySpiritBonuses(&g, &s);
        EXPECT_EQ(g.exp, r.exp);
        EXPECT_EQ(g.bp, r.bp) << r.effort << r.fortune << r.lucky << r.kills;
        EXPECT_EQ(g.fp, 3);
        // The spirits are spent by being applied, so a second call would not double again.
        EXPECT_EQ(s.effectFlags[F::kFlagEffort], 0);
        EXPECT_EQ(s.effectFlags[F::kFlagFortune], 0);
    }
}

// Player 1 (level 10) against enemy 2 (level 11: factor 130) worth 55 experience, 50 BP, 7 FP.
class GainTest : public test::BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        a = Unit(1, 0, 0);
        d = Unit(2, 1, 1);
        a->status.level = 10;
        d->status.level = 11;
        d->status.expNext = 55;
        d->status.penalty = 50;
        d->status.fp = 7;
        wa = Weapon(10, a, weapon_kind::FIGHT, 100);
        // The record is cleared before it is filled; a later reset would drop the sides set below.
        Record().Reset();
        Record().sides[0].unit = a;
        Record().sides[1].unit = d;
        Record().sides[0].action.weapon = wa;
        // The hit is noted on the side that was struck, not on the side that earns from it.
        Record().sides[1].result.code = battle_result::kHit;
        world.databases.progress = &progress;
        // Passing true creates the roster entry for unit 1, and false only looks it up.
        progress.GetRoster(1, true);
    }
    BattleGain Round(bool destroyed)
    {
        // Each call starts from an empty gain, so the results of several rounds do not add up.
        Record().sides[0].action.destroyed = destroyed;
        BattleGain g;
        AddRoundGain(&g, Record().sides[0], d, &world, a->status.level);
        return g;
    }

    CProgressStore progress;
    CMapUnit *a = nullptr, *d = nullptr;
    CWeapon* wa = nullptr;
};

TEST_F(GainTest, RoundGainByWeaponKindAndKill)
{
    BattleGain g = Round(false);
    EXPECT_EQ(g.exp, 6);  // the tenth (5) before the factor, not 55 x 130 / 1000 = 7
    EXPECT_EQ(g.bp, 0);
    g = Round(true);
    // A kill pays the whole worth instead of a tenth: 55 x 130 / 100 = 71.
    EXPECT_EQ(g.exp, 71);
    EXPECT_EQ(g.bp, 60);  // x 6 / 5 before the chapter threshold
    EXPECT_EQ(g.fp, 7);

    auto entry = orvascoEngine::make_ref<CScenarioEntry>();
    entry->normal = 20;
    world.scenario = entry;
    // The 6 / 5 on BP lasts while proficiency is below the scenario's threshold. At 19 of 20 it
    // applies, and on reaching 20 the plain 50 is paid.
    progress.Summary().ints[CProgressSummary::kProficiency] = 19;
    EXPECT_EQ(Round(true).bp, 60);
    progress.Summary().ints[CProgressSummary::kProficiency] = 20;
    EXPECT_EQ(Round(true).bp, 50);

    wa->definition.kind = weapon_kind::STATUS;
    // STATUS pays from a base of 200 and not from the target's 55: 200 x 130 / 100 = 260, without
    // a kill.
    EXPECT_EQ(Round(false).exp, 260);
    wa->definition.kind = weapon_kind::CURE;
    Record().sides[0].action.damage = -400;
    EXPECT_EQ(Round(false).exp, 26);
}

TEST_F(GainTest, MapWeaponGainIsHalf)
{
    CMapWeaponRecord attack;
    attack.weapon = wa;
    CMapWeaponHit hit;
    hit.unit = d;
    BattleGain g;
    AddMapWeaponGain(&g, attack, hit, &world, 10);
    EXPECT_EQ(g.exp, 3);
    hit.destroyed = 1;
    AddMapWeaponGain(&g, attack, hit, &world, 10);
    // The gain accumulates across calls: 3 from the hit, then 71 / 2 = 35 from the kill.
    EXPECT_EQ(g.exp, 3 + 35);
    EXPECT_EQ(g.bp, 50);  // no 6 / 5
    EXPECT_EQ(g.fp, 7);
    wa->definition.kind = weapon_kind::STATUS;
    AddMapWeaponGain(&g, attack, hit, &world, 10);
    EXPECT_EQ(g.exp, 38 + 65);
}

TEST_F(GainTest, KillGrantsEverythingOnce)
{
    d->placement.actionState = unit_state::kDead;
    d->status.AppendItem(4, 0);
    d->status.AppendItem(9, 1);
    Record().sides[0].action.destroyed = 1;
    // 71 points against 30 needed leave 41 for the new level, so 500 - 41 = 459 remain. The roster
    // must end up with the same level and remainder as the unit.
    a->status.expNext = 30;
    world.SetVariable(world_var::kBpTotal, 100);
    world.SetVariable(world_var::kFpTotal, 10);
    BattleResultGains r = GrantBattleResult(&world);
    EXPECT_EQ(r.unit, a);
    EXPECT_EQ(r.levelBefore, 10);
    EXPECT_EQ(r.gain.exp, 71);
    EXPECT_EQ(r.gain.bp, 60);
    EXPECT_EQ(r.gain.fp, 7);
    EXPECT_EQ(r.levelsGained, 1);
    EXPECT_EQ(a->status.level, 11);
    EXPECT_EQ(a->status.expNext, 459);
    EXPECT_EQ(a->status.killCount, 1);
    EXPECT_EQ(r.items, (std::vector<std::int32_t>{4, 9}));
    EXPECT_EQ(world.gainedItems, (std::vector<std::int32_t>{4, 9}));
    EXPECT_EQ(world.GetVariable(world_var::kBpTotal), 160);
    EXPECT_EQ(world.GetVariable(world_var::kFpTotal), 17);
    const CRosterRecord* roster = progress.GetRoster(1, false);
    EXPECT_EQ(roster->level, 11);
    EXPECT_EQ(roster->expNext, 459);
}

TEST_F(GainTest, TotalsStopAtTheirCaps)
{
    Record().sides[0].action.destroyed = 1;
    d->placement.actionState = unit_state::kDead;
    // Adding 60 BP and 7 FP would carry both totals past their caps, so they must stop there.
    world.SetVariable(world_var::kBpTotal, 9999990);
    world.SetVariable(world_var::kFpTotal, 999998);
    GrantBattleResult(&world);
    EXPECT_EQ(world.GetVariable(world_var::kBpTotal), kBpTotalCap);
    EXPECT_EQ(world.GetVariable(world_var::kFpTotal), kFpTotalCap);
}

TEST_F(GainTest, AGuestGainsLevelsWithoutARoster)
{
    progress.RemoveRoster(1);
    // Even the 6 points of a hit without a kill are enough for a level here. The lookup at the end
    // shows that granting does not create a roster entry.
    a->status.expNext = 1;
    BattleResultGains r = GrantBattleResult(&world);
    EXPECT_EQ(r.levelsGained, 1);
    EXPECT_EQ(a->status.level, 11);
    EXPECT_EQ(progress.GetRoster(1, false), nullptr);
}

TEST_F(GainTest, NoPanelForComputerOrFallenUnits)
{
    // A computer attacker: the player's defender earns from its counter.
    a->side = 1;
    d->side = 0;
    // The id lists are swapped together with the sides, so that unit 2 is the player's everywhere.
    world.playerIds = {2};
    world.enemyIds = {1};
    Record().sides[1].action.weapon = wa;
    Record().sides[0].result.code = battle_result::kHit;
    a->placement.actionState = unit_state::kDead;
    Record().sides[1].action.destroyed = 1;
    a->status.expNext = 100;
    a->status.penalty = 10;
    BattleResultGains r = GrantBattleResult(&world);
    EXPECT_EQ(r.unit, d);
    EXPECT_EQ(d->status.killCount, 1);
    // own level 11, target level 10: factor 70
    EXPECT_EQ(r.gain.exp, 70);

    // The defender fell: no panel, and it joins the fallen.
    d->placement.actionState = unit_state::kDead;
    // The same record is granted again with only the defender's state changed, so the missing
    // panel is due to its fall.
    r = GrantBattleResult(&world);
    EXPECT_EQ(r.unit, nullptr);
    EXPECT_EQ(world.fallenPlayers.count(2), 1u);
    EXPECT_TRUE(world.playerIds.empty());
}

} // namespace
} // namespace VDR
