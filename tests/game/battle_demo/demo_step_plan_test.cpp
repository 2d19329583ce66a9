// The plans of the battle animation, one row per battle record: the exact steps with their
// cut-ins, the quote choices between them, the curtains, the values the gauge commands read and
// the background speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/battle_demo/demo_step_plan.h"
#include "game/data/weapon.h"
#include "game/map/world/battle_record.h"
#include "game/map/world/map_unit.h"

namespace VDR::test {
namespace {

// One roll per slot, in the order attacker, defender, attacker's supporter, defender's supporter.
// They differ from each other and from 100, so the number after @ in a described step shows whose
// roll it carries.
constexpr std::array<int, 4> kRolls = {11, 22, 33, 44};

// "C1 INTRO_REVENGE", "W0 ATTACK@11 +SKILL_FLASHSTEP_L_G#0", "Q W0 ATTACK 0 0>1",
// "Q C3 =MY_LIST 0 3>1", "CURTAIN 1"; a critical layer is "+CRITICAL", a named cut-in ends in '!'.
std::string Describe(const DemoPlanItem& item)
{
    // W stands for a step taken from a weapon's definition and C for one from a character's; the
    // digit is the slot, 0 to 3.
    std::string slot = std::string(item.weapon ? "W" : "C") + std::to_string(item.slot);
    switch (item.kind) {
    case DemoPlanItem::kCurtain:
        return "CURTAIN " + std::to_string(item.curtain);
    case DemoPlanItem::kQuote:
        // Shows the damage passed to the choice, then the speaker and the unit spoken to. The
        // equals sign marks a list asked for by name instead of a condition group.
        return "Q " + slot + " " + (item.byName ? "=" : "") + item.name + " " + std::to_string(item.damage) + " " +
               std::to_string(item.speaker) + ">" + std::to_string(item.other);
    default:
        break;
    }
    std::string s = slot + " " + item.name;
    // A roll of 100 is left out, so a step without @ in the expected lists is one whose roll is
    // 100.
    if (item.roll != 100)
        s += "@" + std::to_string(item.roll);
    // The cut-ins are written in plan order, so a change of order fails a comparison too. Only
    // skill cut-ins show their row.
    for (const DemoCutInPlan& cut : item.cutIns) {
        if (cut.kind == DemoCutInPlan::kCritical)
            s += " +CRITICAL";
        else if (cut.kind == DemoCutInPlan::kNamed)
            s += " +" + cut.key + "!";
        else
            s += " +" + cut.key + "#" + std::to_string(cut.row);
    }
    return s;
}

std::vector<std::string> Describe(const DemoStepPlan& plan)
{
    std::vector<std::string> out;
    for (const DemoPlanItem& item : plan.items)
        out.push_back(Describe(item));
    return out;
}

// Holds a battle record and owns the units and weapons it refers to. The record names no unit
// until Plain or Supporter is called; Counter and Supporter then add to the exchange that Plain
// set up.
class Fixture {
public:
    Fixture()
    {
        for (int i = 0; i < 4; ++i) {
            units[i] = std::make_unique<CMapUnit>();
            // Ids 1 to 4 for slots 0 to 3, so no two units of a record share an id.
            units[i]->id = i + 1;
        }
    }
    CWeapon* Weapon(int kind, bool mapWeapon = false, int conditionKind = 0)
    {
        // The vector owns the weapons for as long as the fixture lives. When it grows it moves the
        // owning pointers, not the weapons, so pointers handed out earlier stay valid.
        weapons.push_back(CreateWeapon(kind));
        CWeapon* w = weapons.back().get();
        w->definition.kind = kind;
        w->definition.f = mapWeapon;
        w->definition.conditionTarget = conditionKind;
        return w;
    }
    // A attacks D with a plain weapon and hits for 300; no counter, no supporters.
    void Plain(int sel = 0)
    {
        record.attackerIsPlayer = sel;
        record.sides[0].unit = units[0].get();
        record.sides[1].unit = units[1].get();
        record.sides[0].action.weapon = Weapon(weapon_kind::FIGHT);
        record.sides[0].action.damage = 300;
        // The outcome of a blow is kept with the side that receives it: the damage is in A's
        // action, but whether it hit is in D's result.
        record.sides[1].result.code = battle_result::kHit;
    }
    // D answers with code for A's result.
    void Counter(int code, int damage)
    {
        record.sides[1].action.weapon = Weapon(weapon_kind::MAGIC);
        record.sides[1].action.damage = damage;
        // Stored in A's result because A receives this blow. Only D's action and A's result are
        // written, so D's own result from Plain stays as it was.
        record.sides[0].result.code = code;
    }
    void Supporter(int slot, int code)
    {
        record.sides[slot].unit = units[slot].get();
        record.sides[slot].result.code = code;
        // Only the attacker's supporter strikes, so only it gets a weapon. The defender's
        // supporter just receives the blow, and its code says how.
        if (slot == kDemoSlotAS)
            record.sides[slot].action.weapon = Weapon(weapon_kind::FIGHT);
    }

    CBattleRecord record;
    std::unique_ptr<CMapUnit> units[4];
    std::vector<std::unique_ptr<CWeapon>> weapons;
};

// One record and the plan expected for it. The setup runs on a fresh fixture, so rows do not
// affect each other.
struct PlanRow {
    const char* name;
    std::function<void(Fixture&)> setUp;
    std::vector<std::string> items;
    std::int32_t speed;
};

// A's attack when D receives it, from the skill step to the curtain. It leaves out the INTRO,
// because the rows put that in front themselves, or leave it out after a first strike.
const std::vector<std::string> kPlanAttackOnD = {"C0 WAIT_ATTACK_SKILL", "C0 WAIT_ATTACK_WEAPON", "Q W0 ATTACK 0 0>1",
                                             "W0 ATTACK@11", "CURTAIN 0"};
// Concatenates the shared runs of steps with the ones written out in a row.
std::vector<std::string> JoinSteps(std::vector<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
// D's counter on A, which avoids it.
const std::vector<std::string> kCounterMissed = {
    "C1 WAIT_COUNTER_SKILL", "C1 WAIT_COUNTER_WEAPON", "Q W1 ATTACK 0 1>0", "W1 ATTACK@22", "CURTAIN 1",
    "C0 INTRO", "C0 WAIT_ATTACK_DEF", "W1 AVOID@22", "Q C0 AVOID 0 0>1", "C0 WAIT_COUNTER_HP"};
// D's reaction to A's hit for 300. The hit step comes from W0 with A's roll although D is the one
// reacting: the striking weapon supplies it.
const std::vector<std::string> kReactionD = {"C1 INTRO_REVENGE", "C1 WAIT_COUNTER_DEF", "W0 HIT@11",
                                             "Q C1 DEFENCE 300 1>0", "C1 WAIT_ATTACK_HP"};

// Compares complete plans, so an extra, missing or moved step fails the row. Together the rows
// cover who strikes first, who receives the blow, when a blow that destroys its target cuts the
// exchange short, and which supporter enters or leaves.
TEST(DemoStepPlanTest, FlowsOfTheExchange)
{
    const PlanRow rows[] = {
        {"no counter, no supporters", [](Fixture& f) { f.Plain(); }, JoinSteps({{"C0 INTRO"}, kPlanAttackOnD, kReactionD}),
         kDemoSpeedFromLeft},
        {"attacker on the right runs the other speed", [](Fixture& f) { f.Plain(1); },
         JoinSteps({{"C0 INTRO"}, kPlanAttackOnD, kReactionD}), kDemoSpeedOther},
        {"any selector but 0 is the right", [](Fixture& f) { f.Plain(7); },
         JoinSteps({{"C0 INTRO"}, kPlanAttackOnD, kReactionD}), kDemoSpeedOther},
        {"countered",
         [](Fixture& f) {
             f.Plain();
             // The code goes to A's result, and that is why the counter's reaction is W1 AVOID,
             // shown after A has been brought back with INTRO.
             f.Counter(battle_result::kMissed, 0);
         },
         JoinSteps({{"C0 INTRO"}, kPlanAttackOnD, kReactionD, kCounterMissed}), kDemoSpeedFromLeft},
        {"countered but the attack destroyed the defender",
         [](Fixture& f) {
             f.Plain();
             f.Counter(battle_result::kMissed, 0);
             // The flag sits in the action that did the destroying, here A's. D can no longer
             // answer, so the counter set up above adds no steps.
             f.record.sides[0].action.destroyed = 1;
         },
         JoinSteps({{"C0 INTRO"}, kPlanAttackOnD, kReactionD}), kDemoSpeedFromLeft},
        {"status weapon: HIT from W0 after INTRO_REVERSE, no reaction quote",
         [](Fixture& f) {
             f.Plain();
             f.record.sides[0].action.weapon = f.Weapon(weapon_kind::STATUS);
             // The code says missed, yet the expected step is HIT: for a status weapon the result
             // code does not choose the step. There is also no hit point step.
             f.record.sides[1].result.code = battle_result::kMissed;
         },
         JoinSteps({{"C0 INTRO"}, kPlanAttackOnD, {"C1 INTRO_REVERSE", "W0 HIT@11"}}), kDemoSpeedFromLeft},
        {"first strike: the counter comes first with its cut-in",
         [](Fixture& f) {
             f.Plain();
             f.Counter(battle_result::kMissed, 0);
             // Skill 4 in the defender's action, together with a counter, turns the order round.
             // The cut-in key has R because D stands on the right when the attacker is on the
             // left.
             f.record.sides[1].action.activatedSkills = {4};
         },
         JoinSteps({{"C1 INTRO_COUNTER +SKILL_COUNTER_R_G!"}, kCounterMissed, kPlanAttackOnD, kReactionD}), kDemoSpeedOther},
        {"first strike that destroys the attacker leaves the attack out",
         [](Fixture& f) {
             f.Plain();
             f.Counter(battle_result::kHit, 500);
             f.record.sides[1].action.activatedSkills = {4};
             // Set in D's action, so it is A that is destroyed. The plan ends with A's hit point
             // step and has no step of A's attack.
             f.record.sides[1].action.destroyed = 1;
         },
         {"C1 INTRO_COUNTER +SKILL_COUNTER_R_G!", "C1 WAIT_COUNTER_SKILL", "C1 WAIT_COUNTER_WEAPON",
          "Q W1 ATTACK 0 1>0", "W1 ATTACK@22", "CURTAIN 1", "C0 INTRO", "C0 WAIT_ATTACK_DEF", "W1 HIT@22",
          "Q C0 DEFENCE 500 0>1", "C0 WAIT_COUNTER_HP"},
         kDemoSpeedOther},
        {"skill 4 without a counter is no first strike",
         [](Fixture& f) {
             f.Plain();
             // No counter was set up, so the skill alone changes neither the order nor the speed,
             // and no counter cut-in appears.
             f.record.sides[1].action.activatedSkills = {4};
         },
         JoinSteps({{"C0 INTRO"}, kPlanAttackOnD, kReactionD}), kDemoSpeedFromLeft},
        {"the defender's supporter receives the hit, then D counters",
         [](Fixture& f) {
             f.Plain();
             f.Supporter(kDemoSlotDS, battle_result::kGuarded);
             // D's own code is cleared because the supporter in slot 3 receives the blow. A's
             // quote is then aimed at 3, and the reaction is read from slot 3, where guarded gives
             // DEFENCE.
             f.record.sides[1].result.code = battle_result::kNothing;
             f.Counter(battle_result::kMissed, 0);
         },
         JoinSteps({{"C0 INTRO", "C0 WAIT_ATTACK_SKILL", "C0 WAIT_ATTACK_WEAPON", "Q W0 ATTACK 0 0>3", "W0 ATTACK@11",
                "CURTAIN 0", "Q C3 BACK_DEF 0 3>1", "C3 INTRO_BACK_DEF +SKILL_ENGO_DEF_R_G!",
                "C3 WAIT_COUNTER_BACK_DEF", "W0 DEFENCE@11", "Q C3 DEFENCE 300 3>0", "C3 WAIT_ATTACK_HP",
                "C3 EXIT", "C1 INTRO_REVENGE"},
               kCounterMissed}),
         kDemoSpeedFromLeft},
        {"the supporter goes on even when the attack destroyed it",
         [](Fixture& f) {
             f.Plain();
             f.Supporter(kDemoSlotDS, battle_result::kHit);
             // The same flag dropped the counter in an earlier row. Here the blow fell on the
             // supporter, so D is still there to strike back, and the supporter still has its EXIT
             // step.
             f.record.sides[0].action.destroyed = 1;
             f.Counter(battle_result::kMissed, 0);
         },
         JoinSteps({{"C0 INTRO", "C0 WAIT_ATTACK_SKILL", "C0 WAIT_ATTACK_WEAPON", "Q W0 ATTACK 0 0>3", "W0 ATTACK@11",
                "CURTAIN 0", "Q C3 BACK_DEF 0 3>1", "C3 INTRO_BACK_DEF +SKILL_ENGO_DEF_R_G!",
                "C3 WAIT_COUNTER_BACK_DEF", "W0 HIT@11", "Q C3 DEFENCE 300 3>0", "C3 WAIT_ATTACK_HP", "C3 EXIT",
                "C1 INTRO_REVENGE"},
               kCounterMissed}),
         kDemoSpeedFromLeft},
        {"a supporter without a unit takes no part",
         [](Fixture& f) {
             f.Plain();
             // Codes alone do not bring a supporter in: slots 2 and 3 have no unit, so the plan
             // equals that of the plain exchange.
             f.record.sides[3].result.code = battle_result::kHit;
             f.record.sides[2].result.code = battle_result::kHit;
         },
         JoinSteps({{"C0 INTRO"}, kPlanAttackOnD, kReactionD}), kDemoSpeedFromLeft},
        {"support attack after a counter",
         [](Fixture& f) {
             f.Plain();
             f.Counter(battle_result::kMissed, 0);
             // A leaves before its supporter enters, since A was the last one shown on that side.
             // The support attack misses, yet D's quote is DEFENCE 300: it counts both blows, 300
             // from A and 0 from the supporter.
             f.Supporter(kDemoSlotAS, battle_result::kMissed);
         },
         JoinSteps({{"C0 INTRO"}, kPlanAttackOnD, kReactionD, kCounterMissed,
               {"C0 EXIT", "Q C2 BACK_ATK 0 2>0", "C2 INTRO_BACK_ATTACK +SKILL_ENGO_ATK_L_G!",
                "C2 WAIT_ATTACK_BACK_SKILL", "C2 WAIT_ATTACK_BACK_WEAPON", "Q W2 ATTACK 0 2>1", "W2 ATTACK@33",
                "CURTAIN 0", "C1 INTRO_REVENGE", "C1 WAIT_ATTACK_BACK_DEF", "W2 AVOID@33",
                "Q C1 DEFENCE 300 1>2", "C1 WAIT_ATTACK_BACK_HP"}}),
         kDemoSpeedFromLeft},
        {"support attack without a counter: the defender exits",
         [](Fixture& f) {
             f.Plain();
             f.record.sides[0].action.damage = 0;
             f.record.sides[1].result.code = battle_result::kMissed;
             f.Supporter(kDemoSlotAS, battle_result::kHit);
             // A's blow did 0, so D's first quote is AVOID 0. The second counts 0 + 40 and becomes
             // DEFENCE 40. D exits in between because without a counter it was the last one shown.
             f.record.sides[2].action.damage = 40;
         },
         JoinSteps({{"C0 INTRO"}, kPlanAttackOnD,
               {"C1 INTRO_REVENGE", "C1 WAIT_COUNTER_DEF", "W0 AVOID@11", "Q C1 AVOID 0 1>0", "C1 WAIT_ATTACK_HP",
                "C1 EXIT", "Q C2 BACK_ATK 0 2>0", "C2 INTRO_BACK_ATTACK +SKILL_ENGO_ATK_L_G!",
                "C2 WAIT_ATTACK_BACK_SKILL", "C2 WAIT_ATTACK_BACK_WEAPON", "Q W2 ATTACK 0 2>1", "W2 ATTACK@33",
                "CURTAIN 0", "C1 INTRO_REVENGE", "C1 WAIT_ATTACK_BACK_DEF", "W2 HIT@33", "Q C1 DEFENCE 40 1>2",
                "C1 WAIT_ATTACK_BACK_HP"}}),
         kDemoSpeedFromLeft},
        {"support attack after the defender's supporter took the hit: that supporter exits",
         [](Fixture& f) {
             f.Plain();
             f.Supporter(kDemoSlotDS, battle_result::kGuarded);
             f.record.sides[1].result.code = battle_result::kNothing;
             f.Supporter(kDemoSlotAS, battle_result::kHit);
             // D has not been on screen before the support attack, since slot 3 stood in for it.
             // It is therefore the supporter that exits, and D's first step is the INTRO_REVENGE
             // near the end.
             f.record.sides[2].action.damage = 40;
         },
         JoinSteps({{"C0 INTRO", "C0 WAIT_ATTACK_SKILL", "C0 WAIT_ATTACK_WEAPON", "Q W0 ATTACK 0 0>3", "W0 ATTACK@11",
                "CURTAIN 0", "Q C3 BACK_DEF 0 3>1", "C3 INTRO_BACK_DEF +SKILL_ENGO_DEF_R_G!",
                "C3 WAIT_COUNTER_BACK_DEF", "W0 DEFENCE@11", "Q C3 DEFENCE 300 3>0", "C3 WAIT_ATTACK_HP",
                "C3 EXIT", "Q C2 BACK_ATK 0 2>0", "C2 INTRO_BACK_ATTACK +SKILL_ENGO_ATK_L_G!",
                "C2 WAIT_ATTACK_BACK_SKILL", "C2 WAIT_ATTACK_BACK_WEAPON", "Q W2 ATTACK 0 2>1", "W2 ATTACK@33",
                // The reaction to both blows: A's 300 (variable 0) and AS's 40 (variable 10).
                "CURTAIN 0", "C1 INTRO_REVENGE", "C1 WAIT_ATTACK_BACK_DEF", "W2 HIT@33", "Q C1 DEFENCE 340 1>2",
                "C1 WAIT_ATTACK_BACK_HP"}}),
         kDemoSpeedFromLeft},
        {"support attack after a first strike: the defender exits",
         [](Fixture& f) {
             f.Plain(1);
             f.Counter(battle_result::kMissed, 0);
             f.record.sides[1].action.activatedSkills = {4};
             f.Supporter(kDemoSlotAS, battle_result::kMissed);
             f.record.sides[0].action.damage = 0;
             // The step follows the code and the quote follows the damage: guarded gives the step
             // DEFENCE, while damage 0 gives the quote AVOID. With the attacker on the right the
             // cut-in sides swap, but a first strike keeps the same speed as in the rows with the
             // attacker on the left.
             f.record.sides[1].result.code = battle_result::kGuarded;
         },
         JoinSteps({{"C1 INTRO_COUNTER +SKILL_COUNTER_L_G!"}, kCounterMissed, kPlanAttackOnD,
               {"C1 INTRO_REVENGE", "C1 WAIT_COUNTER_DEF", "W0 DEFENCE@11", "Q C1 AVOID 0 1>0", "C1 WAIT_ATTACK_HP",
                "C1 EXIT", "Q C2 BACK_ATK 0 2>0", "C2 INTRO_BACK_ATTACK +SKILL_ENGO_ATK_R_G!",
                "C2 WAIT_ATTACK_BACK_SKILL", "C2 WAIT_ATTACK_BACK_WEAPON", "Q W2 ATTACK 0 2>1", "W2 ATTACK@33",
                "CURTAIN 0", "C1 INTRO_REVENGE", "C1 WAIT_ATTACK_BACK_DEF", "W2 AVOID@33", "Q C1 AVOID 0 1>2",
                "C1 WAIT_ATTACK_BACK_HP"}}),
         kDemoSpeedOther},
        {"no support attack once the defender destroyed the attacker",
         [](Fixture& f) {
             f.Plain();
             f.Counter(battle_result::kHit, 900);
             // A is destroyed by the counter, and its supporter then makes no attack even though
             // it has a unit, a weapon and a result.
             f.record.sides[1].action.destroyed = 1;
             f.Supporter(kDemoSlotAS, battle_result::kHit);
         },
         JoinSteps({{"C0 INTRO"}, kPlanAttackOnD, kReactionD,
               {"C1 WAIT_COUNTER_SKILL", "C1 WAIT_COUNTER_WEAPON", "Q W1 ATTACK 0 1>0", "W1 ATTACK@22", "CURTAIN 1",
                "C0 INTRO", "C0 WAIT_ATTACK_DEF", "W1 HIT@22", "Q C0 DEFENCE 900 0>1", "C0 WAIT_COUNTER_HP"}}),
         kDemoSpeedFromLeft},
        {"map weapon: four steps, the attacker quotes at itself",
         [](Fixture& f) {
             f.Plain(1);
             f.record.sides[0].action.weapon = f.Weapon(weapon_kind::FIGHT, true);
             // A map weapon needs no defender in slot 1. The plan stops after the attack step,
             // with no curtain and no reaction, and the quote gets slot 0 as both speaker and
             // listener.
             f.record.sides[1].unit = nullptr;
         },
         {"C0 INTRO", "C0 WAIT_ATTACK_SKILL", "C0 WAIT_ATTACK_WEAPON", "Q W0 ATTACK 0 0>0", "W0 ATTACK@11"},
         kDemoSpeedOther},
        {"quotes by name",
         [](Fixture& f) {
             f.Plain();
             f.record.sides[0].action.text1 = "A_SHOUT";
             f.record.sides[1].result.text1 = "D_GROAN";
             // This text belongs to a supporter's entry. D is not a supporter here, so the text
             // does not show up in the plan.
             f.record.sides[1].result.text2 = "UNUSED";
         },
         JoinSteps({{"C0 INTRO", "C0 WAIT_ATTACK_SKILL", "C0 WAIT_ATTACK_WEAPON", "Q W0 =A_SHOUT 0 0>1", "W0 ATTACK@11",
                "CURTAIN 0", "C1 INTRO_REVENGE", "C1 WAIT_COUNTER_DEF", "W0 HIT@11", "Q C1 =D_GROAN 300 1>0",
                "C1 WAIT_ATTACK_HP"}}),
         kDemoSpeedFromLeft},
        {"support quotes by name",
         [](Fixture& f) {
             f.Plain();
             f.Supporter(kDemoSlotDS, battle_result::kMissed);
             // The second text of the supporter's result replaces the BACK_DEF group of its entry
             // quote. Its reaction still uses the group AVOID, because the first text is not set.
             f.record.sides[3].result.text2 = "COVER_YOU";
             f.record.sides[0].action.damage = 0;
         },
         {"C0 INTRO", "C0 WAIT_ATTACK_SKILL", "C0 WAIT_ATTACK_WEAPON", "Q W0 ATTACK 0 0>3", "W0 ATTACK@11",
          "CURTAIN 0", "Q C3 =COVER_YOU 0 3>1", "C3 INTRO_BACK_DEF +SKILL_ENGO_DEF_R_G!", "C3 WAIT_COUNTER_BACK_DEF",
          "W0 AVOID@11", "Q C3 AVOID 0 3>0", "C3 WAIT_ATTACK_HP"},
         kDemoSpeedFromLeft},
    };
    for (const PlanRow& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        row.setUp(f);
        // The setup must be finished by now: the plan is worked out from the record as it stands
        // at this call.
        DemoStepPlan plan = PlanSteps(f.record, kRolls);
        EXPECT_TRUE(plan.playable);
        EXPECT_EQ(Describe(plan), row.items);
        EXPECT_EQ(plan.speedIndex, row.speed);
    }
}

// The word of the reaction quote depends on damage and skills, while the code stays at hit. Damage
// other than 0, even -20, gives DEFENCE. At 0, skill 40 or 26 gives ALTER_AGO, 35 gives BARRIAR,
// and no skill gives AVOID; 40 wins when 35 is there as well.
TEST(DemoStepPlanTest, ReactionWords)
{
    struct Row {
        std::int32_t damage;
        std::set<int> skills;
        const char* quote;
    } rows[] = {
        {300, {40}, "Q C1 DEFENCE 300 1>0"}, {0, {40}, "Q C1 ALTER_AGO 0 1>0"}, {0, {26}, "Q C1 ALTER_AGO 0 1>0"},
        {0, {35}, "Q C1 BARRIAR 0 1>0"},     {0, {}, "Q C1 AVOID 0 1>0"},       {0, {35, 40}, "Q C1 ALTER_AGO 0 1>0"},
        {-20, {}, "Q C1 DEFENCE -20 1>0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.quote);
        Fixture f;
        f.Plain();
        f.record.sides[0].action.damage = row.damage;
        f.record.sides[1].result.activatedSkills = row.skills;
        std::vector<std::string> items = Describe(PlanSteps(f.record, kRolls));
        // One INTRO, five attack items and five reaction items make 11, and the reaction quote is
        // the last but one, index 9.
        ASSERT_EQ(items.size(), 11u);
        EXPECT_EQ(items[9], row.quote);
    }
}

TEST(DemoStepPlanTest, TheSupportAttacksDamageSumKeepsItsValue)
{
    // The defender's reaction to the support attack counts both blows; at their largest the
    // sum is beyond an int.
    for (std::int32_t first : {INT32_MAX, 1}) {
        Fixture f;
        f.Plain();
        f.record.sides[0].action.damage = first;
        f.Supporter(kDemoSlotAS, battle_result::kHit);
        f.record.sides[2].action.damage = INT32_MAX;
        const std::vector<std::string> items = Describe(PlanSteps(f.record, kRolls));
        // The expected sum is widened before the addition, because adding two ints here would
        // overflow.
        const std::string quote = "Q C1 DEFENCE " + std::to_string(std::int64_t{first} + INT32_MAX) + " 1>2";
        // Only this one quote matters, so the plan is searched for it instead of compared whole.
        EXPECT_NE(std::find(items.begin(), items.end(), quote), items.end()) << quote;
    }
}

// A weapon of a condition kind adds one step that names the affected value. The numbers 0 to 5
// have a step each, for both condition kinds; 6 has none. Damage 0 or a plain weapon adds none
// either.
TEST(DemoStepPlanTest, ConditionSteps)
{
    struct Row {
        int kind;
        int conditionKind;
        std::int32_t damage;
        const char* step;  // null: none
    } rows[] = {
        {weapon_kind::FIGHT_COND, 0, 10, "C1 WAIT_JOUTAI_ACTION"}, {weapon_kind::MAGIC_COND, 1, 10, "C1 WAIT_JOUTAI_MOVE"},
        {weapon_kind::FIGHT_COND, 2, 10, "C1 WAIT_JOUTAI_DEFENCE"}, {weapon_kind::FIGHT_COND, 3, 10, "C1 WAIT_JOUTAI_HIT"},
        {weapon_kind::MAGIC_COND, 4, 10, "C1 WAIT_JOUTAI_AVOID"},   {weapon_kind::FIGHT_COND, 5, 10, "C1 WAIT_JOUTAI_EN"},
        {weapon_kind::FIGHT_COND, 6, 10, nullptr},                  {weapon_kind::FIGHT_COND, 0, 0, nullptr},
        {weapon_kind::FIGHT, 0, 10, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.kind << " " << row.conditionKind << " " << row.damage);
        Fixture f;
        f.Plain();
        // Replaces the plain weapon from Plain; the rest of the exchange stays the same, so the
        // extra step is the only difference in the flow.
        f.record.sides[0].action.weapon = f.Weapon(row.kind, false, row.conditionKind);
        f.record.sides[0].action.damage = row.damage;
        std::vector<std::string> items = Describe(PlanSteps(f.record, kRolls));
        std::vector<std::string> expected = {"C0 INTRO",         "C0 WAIT_ATTACK_SKILL", "C0 WAIT_ATTACK_WEAPON",
                                             "Q W0 ATTACK 0 0>1", "W0 ATTACK@11",        "CURTAIN 0",
                                             "C1 INTRO_REVENGE", "C1 WAIT_COUNTER_DEF",  "W0 HIT@11"};
        // The step stands between the hit and the reaction quote, and it is D who shows it.
        if (row.step)
            expected.push_back(row.step);
        // The quote is expected even in the rows without a condition step; only its word and
        // number change with the damage.
        expected.push_back(std::string("Q C1 ") + (row.damage ? "DEFENCE " : "AVOID ") + std::to_string(row.damage) +
                           " 1>0");
        expected.push_back("C1 WAIT_ATTACK_HP");
        EXPECT_EQ(items, expected);
    }
}

// In a counter the roles swap: D's weapon sets the condition, so the step belongs to A, in slot 0.
TEST(DemoStepPlanTest, CounterConditionStepShownByTheAttacker)
{
    Fixture f;
    f.Plain();
    f.Counter(battle_result::kHit, 50);
    f.record.sides[1].action.weapon = f.Weapon(weapon_kind::MAGIC_COND, false, 3);
    std::vector<std::string> items = Describe(PlanSteps(f.record, kRolls));
    // 11 items for the attack and its reaction, 10 for the counter and one for the condition step.
    // The counter's items start at index 11, which puts its hit at 18.
    ASSERT_EQ(items.size(), 22u);
    EXPECT_EQ(items[18], "W1 HIT@22");
    EXPECT_EQ(items[19], "C0 WAIT_JOUTAI_HIT");
    EXPECT_EQ(items[20], "Q C0 DEFENCE 50 0>1");
}

TEST(DemoStepPlanTest, SkillCutInRowsAndKeys)
{
    // Skills 25 and 63 on the left take rows 0 and 1; 57 has no left key and takes no row;
    // 22 is no attack skill.
    Fixture f;
    f.Plain(0);
    f.record.sides[0].action.activatedSkills = {22, 25, 57, 63};
    DemoStepPlan plan = PlanSteps(f.record, kRolls);
    ASSERT_GE(plan.items.size(), 2u);
    // Item 1 is the skill step, right after INTRO; the attack skills of A are shown there.
    const std::vector<DemoCutInPlan>& cuts = plan.items[1].cutIns;
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0], (DemoCutInPlan{DemoCutInPlan::kSkill, 0, "SKILL_FLASHSTEP_L_G", 25, 0, 2147483647}));
    // The draw key falls by one with each row, starting at the largest int: row 0 has 2147483647
    // and row 1 has 2147483646.
    EXPECT_EQ(cuts[1], (DemoCutInPlan{DemoCutInPlan::kSkill, 0, "SKILL_RAGEFIST_L_G", 63, 1, 2147483646}));

    // The same skills for an attacker on the right: 57 has its key there.
    f.record.attackerIsPlayer = 1;
    plan = PlanSteps(f.record, kRolls);
    // Rows are handed out only to skills that have a key on the side in use. On the right 57 has
    // one and takes row 1, while 63 has none and drops out.
    EXPECT_EQ(Describe(plan.items[1]), "C0 WAIT_ATTACK_SKILL +SKILL_FLASHSTEP_R_G#0 +SKILL_STILLEYE_R_G#1");
}

// With the attacker on the right, D is on the left, so D's cut-ins use the left keys. The two
// skills of its result show in different steps, one in the defence step and one in the hit point
// step.
TEST(DemoStepPlanTest, CriticalHitPointCutIns)
{
    Fixture f;
    f.Plain(1);
    f.record.sides[0].action.critical = 1;
    f.record.sides[1].result.activatedSkills = {28, 35};
    DemoStepPlan plan = PlanSteps(f.record, kRolls);
    // Nothing follows D's reaction in this record, so the last item is the hit point step.
    const DemoPlanItem& hp = plan.items.back();
    EXPECT_EQ(Describe(hp), "C1 WAIT_ATTACK_HP +CRITICAL +SKILL_LASTBREATH_L_G#1");
    EXPECT_EQ(hp.cutIns[0].drawKey, 2147483647);
    // The critical layer takes row 0 and the highest draw key, which moves the skill to row 1 with
    // a key one lower.
    EXPECT_EQ(hp.cutIns[1].drawKey, 2147483646);
    // The defence step shows the defence skill on the defender's side.
    EXPECT_EQ(Describe(plan.items[7]), "C1 WAIT_COUNTER_DEF +SKILL_STONEHIDE_L_G#0");

    f.record.sides[0].action.critical = 0;
    // Without the critical layer the same skill moves up to row 0.
    EXPECT_EQ(Describe(PlanSteps(f.record, kRolls).items.back()), "C1 WAIT_ATTACK_HP +SKILL_LASTBREATH_L_G#0");
}

TEST(DemoStepPlanTest, VariablesAndDefinitions)
{
    Fixture f;
    f.Plain(1);
    f.Counter(battle_result::kHit, 70);
    f.Supporter(kDemoSlotAS, battle_result::kHit);
    f.Supporter(kDemoSlotDS, battle_result::kHit);
    // Each field gets a number that names its place: hundreds for the slot, units for the field. A
    // value copied to the wrong variable therefore shows where it came from.
    for (int k = 0; k < 4; ++k) {
        CBattleSide& s = f.record.sides[k];
        s.action.damage = 100 * k + 1;
        s.action.enDamage = 100 * k + 2;
        s.action.weaponEn = 100 * k + 3;
        s.action.skillEn = 100 * k + 4;
        s.result.skillEn = 100 * k + 5;
    }
    DemoStepPlan plan = PlanSteps(f.record, kRolls);
    EXPECT_FALSE(plan.mapWeapon);
    EXPECT_EQ(plan.sel, 1);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(plan.variables[static_cast<size_t>(5 * k + i)], 100 * k + i + 1) << k << " " << i;
    EXPECT_EQ(plan.variables[kDemoVarSupportDefends], 1);
    EXPECT_EQ(plan.variables[kDemoVarMapWeapon], 0);
    EXPECT_EQ(plan.loadChara, (std::array<bool, 4>{true, true, true, true}));
    // DS has no weapon here: no W3.
    EXPECT_EQ(plan.loadWeapon, (std::array<bool, 4>{true, true, true, false}));
    // A's weapon plays against DS, who received the hit; D's against A, AS's against D.
    EXPECT_EQ(plan.weaponOpponent, (std::array<int, 4>{3, 0, 1, -1}));
    EXPECT_EQ(plan.panelShown, (std::array<bool, 2>{true, true}));

    // Without a counter D's values stay 0 and W1 is not read.
    Fixture g;
    g.Plain();
    g.record.sides[1].action.damage = 9;
    // D has a weapon and a damage value, but A's result has no code from a counter. That is enough
    // for the plan to treat D as not striking.
    g.record.sides[1].action.weapon = g.Weapon(weapon_kind::FIGHT);
    plan = PlanSteps(g.record, kRolls);
    // Variable 5 is D's damage. The 9 set above is not passed on.
    EXPECT_EQ(plan.variables[5], 0);
    EXPECT_FALSE(plan.loadWeapon[1]);
    // No supporter stepped in, so A's weapon is played against D in slot 1.
    EXPECT_EQ(plan.weaponOpponent[0], 1);
    EXPECT_EQ(plan.loadChara, (std::array<bool, 4>{true, true, false, false}));
}

// Runs both sides with a map weapon. Only the attacker takes part: its character is loaded and its
// panel shown, while D is left out although Plain gave it a unit.
TEST(DemoStepPlanTest, MapWeaponVariablesAndPanels)
{
    for (int sel : {0, 1}) {
        Fixture f;
        f.Plain(sel);
        f.record.sides[0].action.weapon = f.Weapon(weapon_kind::MAGIC, true);
        f.record.sides[0].action.activatedSkills = {61, 25};
        f.record.sides[0].action.enDamage = 50;
        f.record.sides[0].action.weaponEn = 20;
        f.record.sides[0].action.skillEn = 5;
        f.record.sides[0].result.skillEn = 3;
        DemoStepPlan plan = PlanSteps(f.record, kRolls);
        EXPECT_TRUE(plan.mapWeapon);
        EXPECT_EQ(plan.variables[kDemoVarMapWeapon], 1);
        // The EN damage of 50 is not passed on: variable 1 is 0. The other four values of the
        // attacker are kept.
        EXPECT_EQ((std::vector<std::int32_t>(plan.variables.begin(), plan.variables.begin() + 5)),
                  (std::vector<std::int32_t>{300, 0, 20, 5, 3}));
        EXPECT_EQ(plan.panelShown[static_cast<size_t>(sel)], true);
        EXPECT_EQ(plan.panelShown[static_cast<size_t>(1 - sel)], false);
        EXPECT_EQ(plan.speedIndex, sel ? kDemoSpeedOther : kDemoSpeedFromLeft);
        // A map weapon has no single unit it is played against, so there is no opponent slot.
        EXPECT_EQ(plan.weaponOpponent[0], -1);
        EXPECT_EQ(plan.loadChara, (std::array<bool, 4>{true, false, false, false}));
        // 61 has a key only on the right.
        EXPECT_EQ(Describe(plan.items[1]), sel ? "C0 WAIT_ATTACK_SKILL +SKILL_FLASHSTEP_R_G#0 +SKILL_TRUEAIM_R_G#1"
                                               : "C0 WAIT_ATTACK_SKILL +SKILL_FLASHSTEP_L_G#0");
    }
}

// A plan needs an attacker and, unless the weapon is a map weapon, a defender. Without them it is
// marked as not playable instead of holding part of an exchange.
TEST(DemoStepPlanTest, UnplayableRecords)
{
    Fixture empty;
    EXPECT_FALSE(PlanSteps(empty.record, kRolls).playable);

    Fixture noDefender;
    noDefender.Plain();
    // The same missing unit is accepted in the map weapon row above; here the weapon is a plain
    // one, so the record cannot be shown.
    noDefender.record.sides[1].unit = nullptr;
    DemoStepPlan plan = PlanSteps(noDefender.record, kRolls);
    EXPECT_FALSE(plan.playable);
    EXPECT_TRUE(plan.items.empty());

    // Without a weapon the attack is neither a map weapon nor a status weapon; no W0 is read.
    Fixture noWeapon;
    noWeapon.Plain();
    noWeapon.record.sides[0].action.weapon = nullptr;
    plan = PlanSteps(noWeapon.record, kRolls);
    EXPECT_TRUE(plan.playable);
    EXPECT_FALSE(plan.loadWeapon[0]);
    // The steps that name W0 stay in the plan even though its definition is not loaded, so whoever
    // plays the plan has to cope with a weapon step that has no definition behind it.
    EXPECT_EQ(Describe(plan), JoinSteps({{"C0 INTRO"}, kPlanAttackOnD, kReactionD}));
}

} // namespace
} // namespace VDR::test
