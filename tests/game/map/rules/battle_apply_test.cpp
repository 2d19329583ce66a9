/*
 * Hand-written battle outcomes are applied to real units here, and the tests check what changes in
 * HP, EN, ammunition, morale, counters and unit states. A test fills the world's battle record (or
 * its map weapon record), calls ApplyAttackResult, and may then call CollectDestroyedUnits, which
 * relies on the kDead states the first call leaves. No dice are rolled, because hit, damage and
 * destruction are inputs. Each unit gets a strategy double that writes morale events to a log
 * shared through the fixture, so the order of events across units can be compared. The last two
 * tests cover the choice of battle music and the use of spirit commands.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/game/map/battle_rules_fixture.h"
#include "game/data/skill_effects.h"
#include "game/data/spirit_effects.h"
#include "game/map/rules/battle_apply.h"

namespace VDR {
namespace {

using F = CMapUnitStatus::EffectFlag;
using Events = std::vector<std::pair<int, int>>;  // (unit id, morale event)

// Logs the morale events it is given.
class EventLogAi : public IAiStrategy {
public:
    EventLogAi(Events* log, int* others, bool computer) : log(log), others(others), computer(computer) {}
    // Only the morale events are this double's to answer; anything else it is asked is counted, so
    // a test sees the exchange's results ask nothing more of a unit's strategy.
    void Serialize(orvascoEngine::ISaveArchive*) override { ++*others; }
    bool IsComputer() const override { return computer; }
    void TickStatusCounters(CMapUnit*, CSlgWorld*) override { ++*others; }
    void PhaseStartUpkeep(CMapUnit*, CSlgWorld*, bool, bool) override { ++*others; }
    int ChooseExchangeWeapon(CMapUnit*, int, int, int, CSlgWorld*, int, int) const override { return -3; }
    // Logs the event without touching the unit's morale, so any morale change a test sees comes
    // from the unit's skills and not from its personality.
    void ChangeMoraleByPersonality(CMapUnit* unit, int event) override { log->emplace_back(unit->id, event); }
    void ExportParams(CAiParamRecord*) const override { ++*others; }

    // Not owned: both pointers lead to members of the fixture, which all five units' doubles
    // share.
    Events* log;
    int* others;
    bool computer;
};

// Attacker 1 and ally 3 (player), defender 2 and ally 4 (enemy), 5 a bystander enemy.
class ApplyTest : public test::BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        a = Unit(1, 0, 0);
        d = Unit(2, 1, 1);
        s = Unit(3, 0, 2);
        t = Unit(4, 1, 3);
        o = Unit(5, 1, 4);
        for (CMapUnit* u : {a, d, s, t, o})
            u->SetAi(std::make_unique<EventLogAi>(&events, &otherAsks, u->side != 0));
        wa = Weapon(10, a, weapon_kind::FIGHT, 100);
        wd = Weapon(11, d, weapon_kind::FIGHT, 100);
        ws = Weapon(12, s, weapon_kind::FIGHT, 100);
        // Only the two main sides get a unit. A test that wants a supporter sets side 2 (attack)
        // or side 3 (defence) itself.
        Record().Reset();
        Record().sides[0].unit = a;
        Record().sides[1].unit = d;
    }
    // Side i fired its weapon for damage; the recording result gets the code.
    void Fired(int i, CWeapon* w, int damage, int recordingSide, int code, bool destroyed = false)
    {
        // The blow is split over two places: what was fired goes in the striker's action, while
        // the code goes in the result of the side that records it. That is the struck side for an
        // attack, a counter or a blow on a defence supporter, but side 2 itself for a support
        // attack.
        CBattleSide& side = Record().sides[i];
        side.action.weapon = w;
        side.action.damage = damage;
        side.action.destroyed = destroyed;
        Record().sides[recordingSide].result.code = code;
    }
    void TearDown() override
    {
        // Checked here so that every test of the fixture is covered without asking for it.
        EXPECT_EQ(otherAsks, 0) << "the results asked a strategy for more than its morale events";
        BattleTest::TearDown();
    }
    int Hp(CMapUnit* u) { return u->status.GetHp(); }

    // The log keeps growing over several applications, so a test that compares it after each one
    // must clear it in between. By the expectations below, 1 and 4 go to striker and struck when
    // damage is dealt, 2 and 3 when none is; on a kill, 5 goes to the main unit credited, 6 to its
    // allies and 7 to the victim's allies.
    Events events;
    int otherAsks = 0;
    CMapUnit *a = nullptr, *d = nullptr, *s = nullptr, *t = nullptr, *o = nullptr;
    CWeapon *wa = nullptr, *wd = nullptr, *ws = nullptr;
};

// Weapon and skill costs add up: the attacker's EN is 100 - 20 - 10 = 70, and the defender pays
// only for its own skills, 100 - 5 = 95.
TEST_F(ApplyTest, HitConsumesOnceDealsDamageAndGivesMorale)
{
    wa->definition.ammunition = 3;
    wa->currentAmmo = 3;
    wa->definition.enCost = 20;
    Fired(0, wa, 300, 1, battle_result::kHit);
    Record().sides[0].action.skillEn = 10;
    Record().sides[1].result.skillEn = 5;
    Level(a, skill::IKIYOYO, 0);
    Level(d, skill::AGAINST, 0);
    EXPECT_EQ(ApplyAttackResult(&world), d);
    EXPECT_EQ(wa->currentAmmo, 2);
    EXPECT_EQ(a->status.GetEn(), 70);
    EXPECT_EQ(d->status.GetEn(), 95);
    EXPECT_EQ(Hp(d), 700);
    EXPECT_EQ(a->status.morale, 101);  // IKIYOYO
    EXPECT_EQ(d->status.morale, 102);  // AGAINST
    EXPECT_EQ(events, (Events{{1, 1}, {2, 4}}));
}

TEST_F(ApplyTest, ACollaborationAttackSpendsEveryPartnersOwnRoundAndEn)
{
    // The attacker (unit 1) and its partner (unit 3) each carry their half of the linked pair.
    auto* ca = dynamic_cast<CCollabWeapon*>(Weapon(20, a, weapon_kind::FIGHT_COLLAB, 100, 7));
    auto* cs = dynamic_cast<CCollabWeapon*>(Weapon(21, s, weapon_kind::FIGHT_COLLAB, 100, 8));
    ASSERT_TRUE(ca && cs);
    for (CCollabWeapon* w : {ca, cs}) {
        w->definition.ammunition = 3;
        w->currentAmmo = 3;
        w->definition.enCost = 30;
    }
    // Each definition names the other unit's id and the last number given to that unit's weapon,
    // so the two halves point at each other. Only the attacker's half is fired below, yet both
    // must pay.
    ca->definition.partners = {{3, 8}};
    cs->definition.partners = {{1, 7}};
    ca->partners = {3};
    cs->partners = {1};
    Fired(0, ca, 300, 1, battle_result::kHit);
    ApplyAttackResult(&world);
    EXPECT_EQ(ca->currentAmmo, 2);
    EXPECT_EQ(a->status.used[CBattleValues::kEn], 30);
    EXPECT_EQ(cs->currentAmmo, 2);
    EXPECT_EQ(s->status.used[CBattleValues::kEn], 30);
}

TEST_F(ApplyTest, MoraleOfAMissAndOfNoDamage)
{
    Level(d, skill::RITHM, 0);
    for (auto [code, damage] : {std::pair{battle_result::kMissed, 0}, std::pair{battle_result::kHit, 0}}) {
        events.clear();
        // Reset for each row, since the point RITHM gives would otherwise add up to 102 in the
        // second.
        d->status.morale = 100;
        Fired(0, wa, damage, 1, code);
        ApplyAttackResult(&world);
        EXPECT_EQ(events, (Events{{1, 2}, {2, 3}})) << code;
        EXPECT_EQ(d->status.morale, 101) << code;
    }
}

TEST_F(ApplyTest, SupportDefenderTakesTheHitAlone)
{
    // The code is recorded on side 3, which sends the damage to unit 4 (1000 - 50 = 950) and uses
    // up one of its two support defences.
    Record().sides[3].unit = t;
    t->status.supportDefencesLeft = 2;
    Fired(0, wa, 50, 3, battle_result::kGuarded);
    ApplyAttackResult(&world);
    EXPECT_EQ(Hp(t), 950);
    EXPECT_EQ(t->status.supportDefencesLeft, 1);
    EXPECT_EQ(Hp(d), 1000);
    EXPECT_EQ(Record().sides[1].result.code, battle_result::kNothing);
}

TEST_F(ApplyTest, KillsAndTheirMorale)
{
    // The support attacker's kill counts for the main attacker.
    Record().sides[2].unit = s;
    s->status.supportAttacksLeft = 1;
    // The two blows add up to the defender's 1000 HP: 100 from the attack, then 900 from the
    // support attack, which alone carries the destroyed flag. Unit 3 gets event 1 for its own hit,
    // but the kill's event 5 goes to unit 1, and unit 3 gets 6 as an ally.
    Fired(0, wa, 100, 1, battle_result::kHit);
    Fired(2, ws, 900, 2, battle_result::kHit, true);
    ApplyAttackResult(&world);
    EXPECT_EQ(d->placement.actionState, unit_state::kDead);
    EXPECT_EQ(s->status.supportAttacksLeft, 0);
    EXPECT_EQ(events, (Events{{1, 1}, {2, 4}, {3, 1}, {2, 4}, {1, 5}, {3, 6}, {4, 7}, {5, 7}}));
    EXPECT_EQ(CollectDestroyedUnits(&world), (std::vector<int>{2}));

    // A counter's kill; a unit destroyed by an event keeps its state.
    events.clear();
    // Reset clears the blows but leaves the units on their sides, so attacker and defender need
    // not be set again.
    Record().Reset();
    Record().sides[0].action.weapon = nullptr;  // the attacker never fired
    a->placement.actionState = unit_state::kDeadEvent;
    Fired(1, wd, 2000, 0, battle_result::kHit, true);
    ApplyAttackResult(&world);
    EXPECT_EQ(a->placement.actionState, unit_state::kDeadEvent);
    EXPECT_EQ(events, (Events{{2, 1}, {1, 4}, {2, 5}, {4, 6}, {5, 6}, {3, 7}}));
}

TEST_F(ApplyTest, DestroyedUnitsThatLeave)
{
    Record().sides[3].unit = t;
    struct Row { int destroyedSide; int supportCode; std::vector<int> dead; std::vector<int> expected; };
    // The destroyed flag picks whom to look at: side 0 or 2 points to the defender, or to the
    // defence supporter if side 3 has a result, and side 1 points to the attacker. The third row
    // shows that the flag is not enough, as a unit that is not kDead is left out.
    for (const Row& r : {Row{0, battle_result::kNothing, {2}, {2}}, Row{0, battle_result::kGuarded, {4}, {4}},
                         Row{0, battle_result::kGuarded, {}, {}}, Row{1, battle_result::kNothing, {1}, {1}},
                         Row{2, battle_result::kNothing, {2}, {2}}}) {
        Record().Reset();
        Record().sides[r.destroyedSide].action.destroyed = 1;
        Record().sides[3].result.code = r.supportCode;
        for (CMapUnit* u : {a, d, t})
            u->placement.actionState = 0;
        for (int id : r.dead)
            world.FindUnit(id)->placement.actionState = unit_state::kDead;
        EXPECT_EQ(CollectDestroyedUnits(&world), r.expected) << r.destroyedSide;
    }
}

TEST_F(ApplyTest, CounterOneLowersByThree)
{
    // The counter stops at zero: 2 - 3 gives 0, not -1. A miss is enough to lower it.
    for (auto [before, after] : {std::pair{2, 0}, std::pair{5, 2}, std::pair{0, 0}}) {
        d->status.counters[0] = before;
        Fired(0, wa, 0, 1, battle_result::kMissed);
        ApplyAttackResult(&world);
        EXPECT_EQ(d->status.counters[0], after) << before;
    }
}

TEST_F(ApplyTest, CureAndStatusWeaponsGiveNoMorale)
{
    wa->definition.kind = weapon_kind::CURE;
    wa->definition.enCost = 15;
    d->status.used[CBattleValues::kHp] = 300;
    // Healing is negative damage: 300 HP used less 200 leaves 100 used, so 900 HP.
    Fired(0, wa, -200, 1, battle_result::kHit);
    ApplyAttackResult(&world);
    EXPECT_EQ(Hp(d), 900);
    EXPECT_EQ(a->status.GetEn(), 85);
    EXPECT_TRUE(events.empty());

    auto status = CreateWeapon(weapon_kind::STATUS);
    status->definition.kind = weapon_kind::STATUS;
    status->definition.conditionTarget = status_target::MENTAL;
    status->definition.statusBonus[CFundValues::kHit] = 7;
    // Taken before the move below, which hands ownership to the world and leaves the local pointer
    // unusable.
    CWeapon* sw = status.get();
    world.AddWeapon(20, std::move(status));
    // With an ordinary weapon a hit for 0 damage would log events 2 and 3, so the empty log shows
    // that the weapon's kind decides.
    Fired(0, sw, 0, 1, battle_result::kHit);
    ApplyAttackResult(&world);
    EXPECT_TRUE(events.empty());
}

TEST_F(ApplyTest, MissingWeaponAppliesNothing)
{
    // Damage and a hit code are present, so only the null weapon can hold the blow back.
    Fired(0, nullptr, 500, 1, battle_result::kHit);
    ApplyAttackResult(&world);
    EXPECT_EQ(Hp(d), 1000);
    EXPECT_TRUE(events.empty());
}

TEST_F(ApplyTest, MapWeaponTargetWithKill)
{
    // The battle record holds no blow in this test, so the damage, the kill and the events can
    // only come from the map weapon record.
    world.SetVariable(world_var::kWeaponInUse, 10);
    wa->definition.f = true;
    CMapWeaponRecord& attack = world.mapWeaponRecord;
    attack.attacker = a;
    attack.weapon = wa;
    CMapWeaponHit hit;
    hit.unit = d;
    hit.hit = 1;
    hit.damage = 1000;
    hit.destroyed = 1;
    hit.skillEn = 5;
    attack.targets.push_back(hit);
    wa->definition.enCost = 50;
    EXPECT_EQ(ApplyAttackResult(&world), d);
    EXPECT_EQ(a->status.GetEn(), 100);  // consumed once by the map-weapon state, not here
    EXPECT_EQ(d->status.GetEn(), 95);
    EXPECT_EQ(d->placement.actionState, unit_state::kDead);
    EXPECT_EQ(events, (Events{{1, 1}, {2, 4}, {1, 5}, {3, 6}, {4, 7}, {5, 7}}));
    EXPECT_EQ(CollectDestroyedUnits(&world), (std::vector<int>{2}));
}

TEST_F(ApplyTest, BattleMusicChoice)
{
    struct Row { bool oneSided; int attackerIsPlayer; int weapon; int attacker; int defender; int expected; };
    // -1 means no music of its own. In a player's attack that is not one-sided, the defender's
    // music comes first, then the weapon's, then the attacker's. In the enemy's attack and in a
    // one-sided one, the weapon's goes before the defender's. With none set the answer is -1.
    for (const Row& r : {Row{false, 1, 5, 6, 7, 7}, Row{false, 1, 5, 6, -1, 5}, Row{false, 1, -1, 6, -1, 6},
                         Row{false, 0, 5, 6, 7, 5}, Row{false, 0, -1, -1, 7, 7}, Row{true, 1, 5, 6, 7, 5},
                         Row{true, 1, -1, -1, 7, 7}, Row{false, 0, -1, -1, -1, -1}}) {
        Record().oneSided = r.oneSided;
        Record().attackerIsPlayer = r.attackerIsPlayer;
        Record().sides[0].action.weapon = wa;
        wa->definition.battleMusic = r.weapon;
        a->status.musicId = r.attacker;
        d->status.musicId = r.defender;
        EXPECT_EQ(ChooseBattleMusic(Record()), r.expected) << r.oneSided << r.attackerIsPlayer;
    }
}

TEST_F(ApplyTest, SpiritUse)
{
    a->status.fund[CFundValues::kSp] = 100;
    // Each entry pairs a spirit with its SP cost, and the panel choice is an index into these
    // slots, not a spirit id.
    a->status.spirits[0] = CIdValue(spirit::HIT, 10);
    a->status.spirits[1] = CIdValue(spirit::SUPPLY, 40);
    a->status.spirits[2] = CIdValue(spirit::PROVO, 30);
    world.SetVariable(world_var::kActingUnit, 1);
    world.SetVariable(world_var::kTargetUnit, 1);
    world.SetVariable(world_var::kPanelChoice, 0);
    Level(a, skill::CONCENT, 0);
    UseSpiritCommand(&world);
    // CONCENT lowers the cost of 10 to 8.
    EXPECT_EQ(a->status.GetSpUsed(), 8);
    EXPECT_TRUE(HasFlag(a, F::kFlagHit));

    // Without CONCENT the full cost is paid again: 8 + 40 = 48 here and 48 + 30 = 78 after PROVO.
    // The acting unit pays, whoever the target is.
    a->status.skillLevels.clear();
    world.SetVariable(world_var::kTargetUnit, 3);
    world.SetVariable(world_var::kPanelChoice, 1);
    s->status.used[CBattleValues::kEn] = 60;
    ws->definition.ammunition = 4;
    ws->currentAmmo = 1;
    s->status.morale = 120;
    UseSpiritCommand(&world);
    EXPECT_EQ(a->status.GetSpUsed(), 48);
    EXPECT_EQ(s->status.GetEn(), 100);
    EXPECT_EQ(ws->currentAmmo, 4);
    EXPECT_EQ(s->status.morale, 120);  // no morale loss

    world.SetVariable(world_var::kTargetUnit, 2);
    world.SetVariable(world_var::kPanelChoice, 2);
    UseSpiritCommand(&world);
    EXPECT_TRUE(HasFlag(d, F::kFlagProvo));
    // The target remembers who provoked it, by the acting unit's id.
    EXPECT_EQ(d->status.provokerId, 1);

    // Neither slot gives a spirit to use, so the SP spent stays at 78.
    for (int slot : {-1, 6}) {
        world.SetVariable(world_var::kPanelChoice, slot);
        UseSpiritCommand(&world);
        EXPECT_EQ(a->status.GetSpUsed(), 78) << slot;
    }
}

} // namespace
} // namespace VDR
