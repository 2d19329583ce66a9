// The compact display's step lists, one row per battle record: every event (half, row, clip
// type, effect, wait, amount) and the unit clips the events show. A miss pauses with no number
// (amount -1): there is no damage to show beside its word.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/map/states/demo_off_events.h"
#include "game/data/skill_effects.h"
#include "game/data/weapon.h"
#include "game/map/world/battle_record.h"
#include "game/map/world/map_unit.h"

namespace VDR {

// Checks the step-list builders by comparing their whole output with tables written by hand. In an
// exchange row, setUp fills a fresh battle record, BuildExchangeEvents turns it into a plan, and
// the plan's events and clips must match the row in content and order. Map weapon rows do the same
// with a single CMapWeaponHit and BuildMapWeaponEvents. The records point at units and weapons
// owned by the test, so these must outlive the build. The PrintTo overloads make gtest print a
// mismatch as short tuples that read like the tables.
void PrintTo(const DemoOffEvent& e, std::ostream* os)
{
    *os << "{" << (e.half ? "N" : "P") << "," << e.row << "," << e.clipType << "," << e.effect << "," << e.wait << ","
        << e.amount << "}";
}
void PrintTo(const DemoOffClip& c, std::ostream* os) { *os << "(" << c.row << "," << c.clipType << ")"; }

namespace test {
namespace {

using namespace demo_effect;
// The same letters that PrintTo writes for a half, so a failure message can be held against the
// table directly.
constexpr bool P = false;  // the PLAYER half
constexpr bool N = true;   // the ENEMY half
// Unscoped on purpose: the short names convert to int where E and the clip rows take one.
enum : int { S = demo_clip::kStand, At = demo_clip::kAttack, Df = demo_clip::kDefend, Av = demo_clip::kAvoid,
             Dm = demo_clip::kDamage };

// Builds one expected event. A wait left out stays -1, as in the clip and kGoOn steps. An amount
// left out stays -1, which is not the same as 0: a status hit expects E(N, 1, S, kPause, 15, 0),
// with a figure of 0.
DemoOffEvent E(bool half, int row, int type, int effect, int wait = -1, int amount = -1)
{
    return {half, row, type, effect, wait, amount};
}

// Owns what a record only points at. The index of a unit is its row in the record and in the
// events: 0 attacks, 1 defends, 2 supports the attacker and 3 supports the defender.
class Participants {
public:
    Participants()
    {
        for (int i = 0; i < 4; ++i) {
            units[i] = std::make_unique<CMapUnit>();
            units[i]->id = i + 1;
            units[i]->placement.cell = 10 + i;
        }
    }
    // The attacker's side first; the defence stands on the other side.
    void Sides(int attackerSide)
    {
        units[0]->side = units[2]->side = attackerSide;
        // Sides(1) gives units 0 and 2 side 1 and units 1 and 3 side 0, which swaps the halves of
        // the display but leaves the rows as they are.
        units[1]->side = units[3]->side = attackerSide == 0 ? 1 : 0;
    }
    // Returns a pointer that stays good while more weapons are added: when the vector grows it
    // moves the unique_ptrs, not the weapons they own.
    CWeapon* Weapon(int kind)
    {
        weapons.push_back(CreateWeapon(kind));
        weapons.back()->definition.kind = kind;
        return weapons.back().get();
    }
    std::unique_ptr<CMapUnit> units[4];
    std::vector<std::unique_ptr<CWeapon>> weapons;
};

// One case: setUp gets an empty record and fresh participants, so nothing carries over from the
// row before.
struct ExchangeRow {
    const char* name;
    std::function<void(CBattleRecord&, Participants&)> setUp;
    std::vector<DemoOffEvent> events;
    std::vector<DemoOffClip> clips;
};

// The opening every exchange shares: both stand, the attacker pauses 5.
std::vector<DemoOffEvent> Opening(bool a)
{
    // The flag is the attacker's half and the defender takes the other one. Opening(N) gives row 0
    // on the ENEMY half, row 1 on the PLAYER half, then the pause of 5 on row 0.
    return {E(a, 0, S, kGoOn), E(!a, 1, S, kGoOn), E(a, 0, S, kPause, 5)};
}
// Puts the parts end to end in the order given, so a case can name its shared steps and spell out
// just its own.
std::vector<DemoOffEvent> Join(std::vector<std::vector<DemoOffEvent>> parts)
{
    std::vector<DemoOffEvent> all;
    for (auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A player attacker hits an enemy defender for 300 with a plain weapon; no counter, no support.
void PlainHit(CBattleRecord& r, Participants& p)
{
    p.Sides(0);
    r.sides[0].unit = p.units[0].get();
    r.sides[1].unit = p.units[1].get();
    r.sides[0].action.weapon = p.Weapon(weapon_kind::FIGHT);
    r.sides[0].action.damage = 300;
    // A blow is split over two sides: weapon and damage sit in the striker's action, how it was
    // received sits in the target's result.
    r.sides[1].result.code = battle_result::kHit;
}
// Adds the defender's answering blow, with the split mirrored: weapon and damage in row 1's
// action, the outcome in row 0's result. It sets no units, so a setUp also needs PlainHit.
void Counter(CBattleRecord& r, Participants& p, int code, int damage)
{
    r.sides[1].action.weapon = p.Weapon(weapon_kind::MAGIC);
    r.sides[1].action.damage = damage;
    r.sides[0].result.code = code;
}

// The attack clip runs to its end, then the attacker stands again without a wait. The half is
// fixed to PLAYER, so a case with Sides(1) has to write the pair out with N.
const std::vector<DemoOffEvent> kAttackOnD = {E(P, 0, At, kWaitUnitClip), E(P, 0, S, kGoOn)};

// Each setUp starts from PlainHit and changes a few fields, so the difference from the first row
// shows what those fields do. The clip lists name each row and type once, in order of first use:
// in the support case row 1 is hit twice but {1, Dm} is listed once.
TEST(DemoOffEventsTest, ExchangeStepLists)
{
    const ExchangeRow rows[] = {
        {"plain hit", PlainHit,
         Join({Opening(P), kAttackOnD, {E(N, 1, Dm, kBashi), E(N, 1, S, kPause, 15, 300)}}),
         {{0, S}, {1, S}, {0, At}, {1, Dm}}},
        {"miss on the ENEMY half",
         [](CBattleRecord& r, Participants& p) {
             PlainHit(r, p);
             r.sides[0].action.damage = 0;
             // The missed code is what leaves the amount at -1. Damage 0 alone does not: the
             // status weapon row also has damage 0 and expects a figure of 0.
             r.sides[1].result.code = battle_result::kMissed;
         },
         Join({Opening(P), kAttackOnD, {E(N, 1, Av, kMissL), E(N, 1, S, kPause, 15)}}),
         {{0, S}, {1, S}, {0, At}, {1, Av}}},
        {"miss on the PLAYER half",
         [](CBattleRecord& r, Participants& p) {
             PlainHit(r, p);
             // Has to come after PlainHit, which sets the attacker's side to 0. The defender is
             // now on the PLAYER half, so its word is kMissR instead of kMissL.
             p.Sides(1);
             r.sides[0].action.damage = 0;
             r.sides[1].result.code = battle_result::kMissed;
         },
         Join({Opening(N), {E(N, 0, At, kWaitUnitClip), E(N, 0, S, kGoOn), E(P, 1, Av, kMissR), E(P, 1, S, kPause, 15)}}),
         {{0, S}, {1, S}, {0, At}, {1, Av}}},
        {"miss with an avoid skill",
         [](CBattleRecord& r, Participants& p) {
             PlainHit(r, p);
             r.sides[0].action.damage = 0;
             r.sides[1].result.code = battle_result::kMissed;
             // A skill in the target's result changes the word, here kBunshin in place of kMissL.
             // The avoid clip and the pause without a figure stay as in a plain miss.
             r.sides[1].result.activatedSkills = {53};
         },
         Join({Opening(P), kAttackOnD, {E(N, 1, Av, kBunshin), E(N, 1, S, kPause, 15)}}),
         {{0, S}, {1, S}, {0, At}, {1, Av}}},
        {"critical",
         [](CBattleRecord& r, Participants& p) {
             PlainHit(r, p);
             // Adds one step on the attacker's own half, between its attack and the defender's
             // reaction. The figure stays 300, since the amount is taken from the record as it is.
             r.sides[0].action.critical = 1;
         },
         Join({Opening(P), kAttackOnD, {E(P, 0, S, kCrity), E(N, 1, Dm, kBashi), E(N, 1, S, kPause, 15, 300)}}),
         {{0, S}, {1, S}, {0, At}, {1, Dm}}},
        {"guarded",
         [](CBattleRecord& r, Participants& p) {
             PlainHit(r, p);
             // The code picks both clip and word, Df with kDef. The 300 is shown unchanged, so any
             // reduction must already be in the record's damage.
             r.sides[1].result.code = battle_result::kGuarded;
         },
         Join({Opening(P), kAttackOnD, {E(N, 1, Df, kDef), E(N, 1, S, kPause, 15, 300)}}),
         {{0, S}, {1, S}, {0, At}, {1, Df}}},
        {"counter after the attack",
         [](CBattleRecord& r, Participants& p) {
             PlainHit(r, p);
             // The counter starts after the pause that shows 300. Then the rows trade places: row
             // 1 attacks and row 0 is hit for 120.
             Counter(r, p, battle_result::kHit, 120);
         },
         Join({Opening(P), kAttackOnD,
               {E(N, 1, Dm, kBashi), E(N, 1, S, kPause, 15, 300), E(N, 1, At, kWaitUnitClip), E(N, 1, S, kGoOn),
                E(P, 0, Dm, kBashi), E(P, 0, S, kPause, 15, 120)}}),
         {{0, S}, {1, S}, {0, At}, {1, Dm}, {1, At}, {0, Dm}}},
        {"a destroyed defender does not counter",
         [](CBattleRecord& r, Participants& p) {
             PlainHit(r, p);
             Counter(r, p, battle_result::kHit, 120);
             // Set on the striker's action, it says that the target fell. The counter's weapon and
             // its 120 are still in the record, yet no step may come from them.
             r.sides[0].action.destroyed = 1;
         },
         Join({Opening(P), kAttackOnD, {E(N, 1, Dm, kBashi), E(N, 1, S, kPause, 15, 300)}}),
         {{0, S}, {1, S}, {0, At}, {1, Dm}}},
        {"first strike whose counter destroys the attacker",
         [](CBattleRecord& r, Participants& p) {
             PlainHit(r, p);
             Counter(r, p, battle_result::kHit, 1000);
             // This skill in the defender's action puts its blow ahead of the attack, opened by a
             // kCounter step on its own half.
             r.sides[1].action.activatedSkills = {skill::COUNTER};
             // The attacker falls to the first strike, so its own blow is left out: no attack clip
             // for row 0, and the list ends on the pause showing 1000.
             r.sides[1].action.destroyed = 1;
             r.sides[0].action.damage = 0;
             r.sides[1].result.code = battle_result::kNothing;
         },
         Join({Opening(P),
               {E(N, 1, S, kCounter), E(N, 1, At, kWaitUnitClip), E(N, 1, S, kGoOn), E(P, 0, Dm, kBashi),
                E(P, 0, S, kPause, 15, 1000)}}),
         {{0, S}, {1, S}, {1, At}, {0, Dm}}},
        {"first strike the attacker survives",
         [](CBattleRecord& r, Participants& p) {
             PlainHit(r, p);
             // A first strike that misses shows no figure, and the attacker's blow then follows in
             // full with its 300.
             Counter(r, p, battle_result::kMissed, 0);
             r.sides[1].action.activatedSkills = {skill::COUNTER};
         },
         Join({Opening(P),
               {E(N, 1, S, kCounter), E(N, 1, At, kWaitUnitClip), E(N, 1, S, kGoOn), E(P, 0, Av, kMissR),
                E(P, 0, S, kPause, 15)},
               kAttackOnD, {E(N, 1, Dm, kBashi), E(N, 1, S, kPause, 15, 300)}}),
         {{0, S}, {1, S}, {1, At}, {0, Av}, {0, At}, {1, Dm}}},
        {"defender's supporter takes the hit",
         [](CBattleRecord& r, Participants& p) {
             PlainHit(r, p);
             // The defender itself receives nothing; row 3 holds the outcome instead. The damage
             // still comes from the attacker's action, so the 300 appears on row 3. Row 1 gets no
             // reaction clip and stands again at the end.
             r.sides[1].result.code = battle_result::kNothing;
             r.sides[3].unit = p.units[3].get();
             r.sides[3].result.code = battle_result::kGuarded;
         },
         Join({Opening(P), kAttackOnD,
               {E(N, 1, S, kEngoDef), E(P, 0, S, kGoOn), E(N, 3, S, kGoOn), E(N, 3, Df, kDef),
                E(N, 3, S, kPause, 15, 300), E(N, 1, S, kGoOn)}}),
         {{0, S}, {1, S}, {0, At}, {3, S}, {3, Df}}},
        {"support attack",
         [](CBattleRecord& r, Participants& p) {
             PlainHit(r, p);
             r.sides[2].unit = p.units[2].get();
             r.sides[2].action.weapon = p.Weapon(weapon_kind::FIGHT);
             r.sides[2].action.damage = 150;
             r.sides[2].action.critical = 1;
             // The outcome of the support blow is kept in row 2's own result, because the
             // defender's result already holds the outcome of the first attack. The reaction and
             // the 150 are still shown on row 1.
             r.sides[2].result.code = battle_result::kHit;
         },
         Join({Opening(P), kAttackOnD,
               {E(N, 1, Dm, kBashi), E(N, 1, S, kPause, 15, 300), E(P, 2, S, kEngoAtk), E(P, 2, At, kWaitUnitClip),
                E(P, 2, S, kGoOn), E(P, 2, S, kCrity), E(N, 1, Dm, kBashi), E(N, 1, S, kPause, 15, 150)}}),
         {{0, S}, {1, S}, {0, At}, {1, Dm}, {2, S}, {2, At}}},
        {"barrier keeps the clip type",
         [](CBattleRecord& r, Participants& p) {
             PlainHit(r, p);
             // The skill swaps just the word, to kBarrierL. The code is still a hit, so the damage
             // clip stays.
             r.sides[1].result.activatedSkills = {35};
         },
         Join({Opening(P), kAttackOnD, {E(N, 1, Dm, kBarrierL), E(N, 1, S, kPause, 15, 300)}}),
         {{0, S}, {1, S}, {0, At}, {1, Dm}}},
        {"status weapon",
         [](CBattleRecord& r, Participants& p) {
             PlainHit(r, p);
             // The target keeps standing and plays no reaction clip, which is why the clip list
             // stops at the attack.
             r.sides[0].action.weapon = p.Weapon(weapon_kind::STATUS);
             r.sides[0].action.damage = 0;
         },
         Join({Opening(P), kAttackOnD, {E(N, 1, S, kStatusUpL), E(N, 1, S, kPause, 15, 0)}}),
         {{0, S}, {1, S}, {0, At}}},
        {"condition weapon with damage",
         [](CBattleRecord& r, Participants& p) {
             PlainHit(r, p);
             // The closing step changes: kConditionL with a wait of 20 takes the place of the
             // pause of 15 and carries the figure of 300.
             r.sides[0].action.weapon = p.Weapon(weapon_kind::MAGIC_COND);
         },
         Join({Opening(P), kAttackOnD, {E(N, 1, Dm, kBashi), E(N, 1, S, kConditionL, 20, 300)}}),
         {{0, S}, {1, S}, {0, At}, {1, Dm}}},
        {"condition weapon without damage",
         [](CBattleRecord& r, Participants& p) {
             PlainHit(r, p);
             // With no damage the condition step is dropped and the plain pause of 15 returns,
             // showing 0.
             r.sides[0].action.weapon = p.Weapon(weapon_kind::FIGHT_COND);
             r.sides[0].action.damage = 0;
         },
         Join({Opening(P), kAttackOnD, {E(N, 1, Dm, kBashi), E(N, 1, S, kPause, 15, 0)}}),
         {{0, S}, {1, S}, {0, At}, {1, Dm}}},
    };
    for (const ExchangeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Declared before the record, so it is destroyed after it and the record's pointers stay
        // valid throughout.
        Participants p;
        CBattleRecord r;
        row.setUp(r, p);
        const DemoOffPlan plan = BuildExchangeEvents(r);
        EXPECT_EQ(plan.events, row.events);
        EXPECT_EQ(plan.clips, row.clips);
        // The same for each row, whichever side attacks: both halves are in use, and no single
        // cell is the centre even though the units stand on cells 10 to 13.
        EXPECT_TRUE(plan.halfShown[demo_half::kPlayer]);
        EXPECT_TRUE(plan.halfShown[demo_half::kEnemy]);
        EXPECT_TRUE(plan.playerDigitSet1);
        EXPECT_EQ(plan.centreCell, -1);
    }
}

TEST(DemoOffEventsTest, AnExchangeWithoutBothParticipantsShowsNothing)
{
    Participants p;
    CBattleRecord r;
    PlainHit(r, p);
    // The rest of the record is complete, so the null unit alone must empty the list. It is put
    // back before the other one is taken away, to test each side by itself.
    r.sides[1].unit = nullptr;
    EXPECT_TRUE(BuildExchangeEvents(r).events.empty());
    r.sides[1].unit = p.units[1].get();
    r.sides[0].unit = nullptr;
    EXPECT_TRUE(BuildExchangeEvents(r).events.empty());
}

// A map weapon shows one target and no attacker. The target is therefore row 0, on the half of its
// own side, and the closing pause is 10 where an exchange has 15.
TEST(DemoOffEventsTest, MapWeaponTargets)
{
    struct Row {
        const char* name;
        int side;
        int kind;
        bool hit, critical;
        int damage;
        std::vector<int> skills;
        std::vector<DemoOffEvent> tail;  // after stand and pause 5
        std::vector<DemoOffClip> clips;
    };
    // Words made in two forms take L on the ENEMY half and R on the PLAYER half. The condition
    // step waits 20 here too, the pauses 10.
    const Row rows[] = {
        {"enemy hit", 1, weapon_kind::FIGHT, true, false, 200, {}, {E(N, 0, Dm, kBashi), E(N, 0, S, kPause, 10, 200)},
         {{0, S}, {0, Dm}}},
        {"enemy critical", 1, weapon_kind::MAGIC, true, true, 250, {},
         {E(N, 0, S, kCrity), E(N, 0, Dm, kBashi), E(N, 0, S, kPause, 10, 250)}, {{0, S}, {0, Dm}}},
        {"player missed", 0, weapon_kind::FIGHT, false, false, 0, {}, {E(P, 0, Av, kMissR), E(P, 0, S, kPause, 10)},
         {{0, S}, {0, Av}}},
        {"enemy avoids with a skill", 1, weapon_kind::FIGHT, false, false, 0, {26},
         {E(N, 0, Av, kBunshin), E(N, 0, S, kPause, 10)}, {{0, S}, {0, Av}}},
        {"player barrier", 0, weapon_kind::FIGHT, true, false, 40, {73},
         {E(P, 0, Df, kBarrierR), E(P, 0, S, kPause, 10, 40)}, {{0, S}, {0, Df}}},
        {"status on the player", 0, weapon_kind::STATUS, true, false, 0, {},
         {E(P, 0, S, kStatusUpR), E(P, 0, S, kPause, 10, 0)}, {{0, S}}},
        {"condition on the enemy", 1, weapon_kind::FIGHT_COND, true, false, 90, {},
         {E(N, 0, Dm, kBashi), E(N, 0, S, kConditionL, 20, 90)}, {{0, S}, {0, Dm}}},
        // A condition weapon that dealt nothing ends as any other blow does, with no condition.
        {"condition hitting the player for 0", 0, weapon_kind::FIGHT_COND, true, false, 0, {},
         {E(P, 0, Dm, kBashi), E(P, 0, S, kPause, 10, 0)}, {{0, S}, {0, Dm}}},
        {"condition missing the enemy", 1, weapon_kind::MAGIC_COND, false, false, 0, {},
         {E(N, 0, Av, kMissL), E(N, 0, S, kPause, 10)}, {{0, S}, {0, Av}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMapUnit unit;
        unit.id = 7;
        unit.side = row.side;
        unit.placement.cell = 33;
        CMapWeaponHit hit;
        hit.unit = &unit;
        hit.hit = row.hit;
        hit.critical = row.critical;
        hit.damage = row.damage;
        hit.activatedSkills.insert(row.skills.begin(), row.skills.end());
        const DemoOffPlan plan = BuildMapWeaponEvents(hit, row.kind);
        // Side 1 gives the ENEMY half and side 0 the PLAYER half, the same rule as for an
        // exchange.
        const bool g = row.side != 0;
        // The stand and the pause of 5 are common to all rows, so a row's tail holds only what
        // follows them.
        EXPECT_EQ(plan.events, Join({{E(g, 0, S, kGoOn), E(g, 0, S, kPause, 5)}, row.tail}));
        EXPECT_EQ(plan.clips, row.clips);
        // Unlike an exchange, the plan names the target's own cell as its centre.
        EXPECT_EQ(plan.centreCell, 33);
        EXPECT_EQ(plan.halfShown[demo_half::kEnemy], g);
        EXPECT_EQ(plan.halfShown[demo_half::kPlayer], !g);
        // Set just for a target on the PLAYER half, whereas the exchange rows expect it whoever
        // attacks.
        EXPECT_EQ(plan.playerDigitSet1, !g);
    }
    // A hit that was never given a unit yields an empty list.
    CMapWeaponHit none;
    EXPECT_TRUE(BuildMapWeaponEvents(none, weapon_kind::FIGHT).events.empty());
}

TEST(DemoOffEventsTest, UnitClipNamesFollowTheHalf)
{
    const char* enemy[] = {"BEFORE_BOTTOM", "ATK", "DEFENCE", "AVOID_L", "DAMAGE"};
    const char* player[] = {"BEFORE_LEFT", "ATK", "DEFENCE", "AVOID_R", "DAMAGE"};
    // The names are indexed by clip type, so their order must follow the type numbers. The bound
    // comes from demo_clip: a new type needs a name in both arrays, or the loop reads past their
    // ends.
    for (int t = 0; t < demo_clip::kTypes; ++t) {
        EXPECT_STREQ(UnitClipName(t, demo_half::kEnemy), enemy[t]);
        EXPECT_STREQ(UnitClipName(t, demo_half::kPlayer), player[t]);
    }
    // The number just past the last type has no name and must give null.
    EXPECT_EQ(UnitClipName(5, demo_half::kEnemy), nullptr);
}

} // namespace
} // namespace test
} // namespace VDR
