// Spirits chosen by the player's hand the whole way: a click on the unit opens its command ring,
// SP opens the ring of its spirits, a spirit is picked and, for a spirit aimed at another unit,
// the target is pointed at among the marked units. The SP spent and the effect on the target
// are worked out by hand from the spirit's cost and effect. The same way, ITEM opens the ring of
// the unit's usable consumables.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/data/skill_effects.h"
#include "game/data/items.h"
#include "game/data/progress_store.h"
#include "game/data/spirit_effects.h"
#include "rule_scenario.h"

namespace VDR::test::ring_spirit_scenario {
namespace {

using namespace VDR::test;
using unit_side::kEnemy;
using unit_side::kPlayer;

constexpr int kP = 1;
constexpr int kP2 = 2;
constexpr int kE = 11;

// A 10 x 3 field: P (the player's own) on 12 with 50 SP; P2 (player, a wall under the
// computer: it never acts) beside it on 13; E (enemy, no strategy) on 19.
struct RingField {
    RingField()
    {
        p = play.Hand(play.Add({kP, kPlayer, 12, ai_type::NO}));
        p2 = play.Add({kP2, kPlayer, 13, ai_type::WALL_COUNTER});
        e = play.Add({kE, kEnemy, 19, ai_type::NO});
        p->status.fund[CFundValues::kSp] = 50;
        play.UseCommandRings();
    }
    // Back from the spirit command: P's ring is open again or the phase waits.
    HandStep Back()
    {
        return CRuleScenario::WaitFor("back from the spirit command", [this] {
            return play.RingOpen(map_state::kCharaMenu) || play.PhaseWaits();
        });
    }
    CRuleScenario play{10, 3};
    CMapUnit* p = nullptr;
    CMapUnit* p2 = nullptr;
    CMapUnit* e = nullptr;
};

// One spirit in one of P's slots, chosen on the ring and aimed at a unit where it needs one.
struct RingRow {
    const char* name;
    int spirit;
    int slot;
    int cost;
    bool concent;     // P has the skill that lowers the cost to 4/5
    int targetCell;   // -1: the spirit acts on P itself
    int spUsedAfter;
};
void PrintTo(const RingRow& row, std::ostream* os) { *os << row.name; }

const RingRow kRingRows[] = {
    // GUTS on P itself heals 3 x 1000 / 10 = 300 of its 500 damage; the slot's cost 10 is spent.
    {"GutsOnItself", spirit::GUTS, 0, 10, false, -1, 10},
    // The same from the fourth slot: the ring item SPIRIT4 shows slot 3.
    {"GutsFromTheFourthSlot", spirit::GUTS, 3, 10, false, -1, 10},
    // With the cost-lowering skill: 10 x 4 / 5 = 8 spent; 7 x 4 / 5 = 5.6, rounded down to 5.
    {"GutsAtFourFifths", spirit::GUTS, 0, 10, true, -1, 8},
    {"GutsAtFourFifthsRoundedDown", spirit::GUTS, 0, 7, true, -1, 5},
    // TRUST aims at an ally: P2 on 13 gets 300 of its 500 damage back.
    {"TrustOnTheAlly", spirit::TRUST, 0, 20, false, 13, 20},
    // WEAK aims at an enemy: E's morale drops from 100 to 90.
    {"WeakOnTheEnemy", spirit::WEAK, 0, 15, false, 19, 15},
    // SPY aims at an enemy: E is revealed.
    {"SpyOnTheEnemy", spirit::SPY, 0, 5, false, 19, 5},
};

class RuleScenarioRingSpirit : public ::testing::TestWithParam<RingRow> {};

TEST_P(RuleScenarioRingSpirit, ChosenOnTheRingSpentAndApplied)
{
    const RingRow& r = GetParam();
    RingField f;
    f.p->status.spirits[r.slot] = CIdValue(r.spirit, r.cost);
    if (r.concent)
        GiveSkill(f.p, skill::CONCENT, 1);
    f.p->status.used[CBattleValues::kHp] = 500;
    f.p2->status.used[CBattleValues::kHp] = 500;
    f.play.Start();
    auto& play = f.play;
    std::vector<HandStep> steps = {play.OpenRing(12), play.ChooseCommand("SP"), play.ChooseSpirit(r.slot)};
    if (r.targetCell >= 0)
        steps.push_back(play.PickSpiritTarget(r.targetCell));
    steps.push_back(f.Back());
    ASSERT_TRUE(play.Play(steps));
    EXPECT_EQ(f.p->status.GetSpUsed(), r.spUsedAfter);
    switch (r.spirit) {
    case spirit::GUTS:
        EXPECT_EQ(f.p->status.GetHp(), 800);
        EXPECT_EQ(f.p2->status.GetHp(), 500);
        break;
    case spirit::TRUST:
        EXPECT_EQ(f.p2->status.GetHp(), 800);
        EXPECT_EQ(f.p->status.GetHp(), 500);
        break;
    case spirit::WEAK:
        EXPECT_EQ(f.e->status.morale, 90);
        EXPECT_EQ(f.p->status.morale, 100);
        break;
    case spirit::SPY: EXPECT_EQ(f.e->placement.revealed, 1); break;
    default: break;
    }
    // The marks of the target choice are gone again.
    EXPECT_TRUE(play.world.markedCells.empty());
}

INSTANTIATE_TEST_SUITE_P(Spirits, RuleScenarioRingSpirit, ::testing::ValuesIn(kRingRows),
                         [](const ::testing::TestParamInfo<RingRow>& info) { return std::string(info.param.name); });

// The target choice marks only the units the spirit may act on: TRUST marks P2 (missing HP), not
// P (whole) nor E. A click on an unmarked cell is ignored; a cancel goes back to the spirit ring,
// not to the unit's ring, and nothing has been spent; the second choice is then aimed at P2.
TEST(RuleScenarioRingSpiritTarget, OnlyCandidatesAreMarkedAndCancelReopensTheSpiritRing)
{
    RingField f;
    f.p->status.spirits[0] = CIdValue(spirit::TRUST, 20);
    f.p2->status.used[CBattleValues::kHp] = 500;
    f.play.Start();
    auto& play = f.play;
    ASSERT_TRUE(play.Play({play.OpenRing(12), play.ChooseCommand("SP"), play.ChooseSpirit(0),
                           CRuleScenario::WaitFor("the target choice",
                                                  [&play] { return play.Waits(map_state::kSpiritTarget); })}));
    EXPECT_EQ(play.world.markedCells, (std::set<int>{13}));
    // E's cell is not marked: the click is ignored.
    ASSERT_TRUE(play.Play({play.PickSpiritTarget(19)}));
    for (int i = 0; i < 5; ++i)
        play.host->Frame();
    EXPECT_EQ(play.host->stack->TopSceneId(), map_state::kSpiritTarget);
    // The right button goes up: back to the spirit ring.
    play.host->input.buttons[1] = kButtonReleased;
    play.host->Frame();
    play.host->input.buttons[1] = 0;
    ASSERT_TRUE(play.Play({CRuleScenario::WaitFor("the spirit ring again", [&play] { return play.SpiritRingOpen(); })}));
    EXPECT_EQ(f.p->status.GetSpUsed(), 0);
    EXPECT_EQ(f.p2->status.GetHp(), 500);
    ASSERT_TRUE(play.Play({play.ChooseSpirit(0), play.PickSpiritTarget(13), f.Back()}));
    EXPECT_EQ(f.p->status.GetSpUsed(), 20);
    EXPECT_EQ(f.p2->status.GetHp(), 800);
}

// What the target choice marks: an ally spirit every living player unit that its own test
// passes, the user among them; an enemy spirit the enemy and the neutral units alike. ENCOURAGE
// needs a morale that is not 150: P (12) and P2 (13) at 100, not P3 (20) at 150. WEAK needs a
// morale above 50: E (19) and the neutral N (29) at 100, not E2 (9) at 50. ENCOURAGE is then
// aimed at P itself: its morale becomes 110.
TEST(RuleScenarioRingSpiritTarget, AllySpiritsMarkTheUserTooEnemySpiritsTheNeutralToo)
{
    struct Row {
        const char* name;
        int spirit;
        std::set<int> marked;
    } rows[] = {{"Encourage", spirit::ENCOURAGE, {12, 13}}, {"Weak", spirit::WEAK, {19, 29}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        RingField f;
        CMapUnit* p3 = f.play.Add({3, kPlayer, 20, ai_type::WALL_COUNTER});
        p3->status.morale = 150;
        CMapUnit* e2 = f.play.Add({12, kEnemy, 9, ai_type::NO});
        e2->status.morale = 50;
        f.play.Add({21, unit_side::kNeutral, 29, ai_type::NO});
        f.p->status.spirits[0] = CIdValue(r.spirit, 10);
        f.play.Start();
        auto& play = f.play;
        ASSERT_TRUE(play.Play({play.OpenRing(12), play.ChooseCommand("SP"), play.ChooseSpirit(0),
                               CRuleScenario::WaitFor("the target choice",
                                                      [&play] { return play.Waits(map_state::kSpiritTarget); })}));
        EXPECT_EQ(play.world.markedCells, r.marked);
        if (r.spirit != spirit::ENCOURAGE)
            continue;
        ASSERT_TRUE(play.Play({play.PickSpiritTarget(12), f.Back()}));
        EXPECT_EQ(f.p->status.morale, 110);
        EXPECT_EQ(f.p2->status.morale, 100);
        EXPECT_EQ(f.p->status.GetSpUsed(), 10);
    }
}

// A spirit whose cost is above P's SP left shows its cross and its button cannot be decided
// (50 SP with 45 used leaves 5 for a cost of 10); a cancel of the spirit ring goes back to P's
// command ring with nothing spent.
TEST(RuleScenarioRingSpiritTarget, ASpiritBeyondTheSpLeftIsCrossedAndCancelGoesBack)
{
    RingField f;
    f.p->status.spirits[0] = CIdValue(spirit::GUTS, 10);
    f.p->status.spirits[1] = CIdValue(spirit::GUTS, 5);
    f.p->status.SetSpUsed(45);
    f.p->status.used[CBattleValues::kHp] = 500;
    f.play.Start();
    auto& play = f.play;
    ASSERT_TRUE(play.Play({play.OpenRing(12), play.ChooseCommand("SP"),
                           CRuleScenario::WaitFor("the spirit ring", [&play] { return play.SpiritRingOpen(); })}));
    for (int slot : {0, 1}) {
        SCOPED_TRACE(slot);
        const bool usable = slot == 1;  // the cost of 5 is covered
        CCircleItem* item = play.SpiritRing()->FindItem("SPIRIT" + std::to_string(slot + 1));
        auto* panel = item ? dynamic_cast<IPanel*>(item->GetHeld()) : nullptr;
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->FindChild("PEKE"), nullptr);
        EXPECT_EQ(panel->FindChild("PEKE")->IsVisible(), !usable);
        EXPECT_EQ(play.SpiritButton(slot)->IsActive(), usable);
    }
    // The right button goes up.
    play.host->input.buttons[1] = kButtonReleased;
    play.host->Frame();
    play.host->input.buttons[1] = 0;
    ASSERT_TRUE(play.Play({CRuleScenario::WaitFor("P's ring again", [&play] {
        return play.RingOpen(map_state::kCharaMenu);
    })}));
    EXPECT_EQ(f.p->status.GetSpUsed(), 45);
    EXPECT_EQ(f.p->status.GetHp(), 500);
    EXPECT_EQ(f.p->placement.actionState, unit_state::kBefore);
}

// POWER cannot be used at morale 150: its item shows the cross and its button cannot be
// decided. At 145 it can, and the 10 it gives stop at 150.
TEST(RuleScenarioRingSpiritTarget, PowerAtFullMoraleIsCrossed)
{
    for (const int morale : {150, 145}) {
        SCOPED_TRACE(morale);
        RingField f;
        f.p->status.spirits[0] = CIdValue(spirit::POWER, 10);
        f.p->status.morale = morale;
        f.play.Start();
        auto& play = f.play;
        ASSERT_TRUE(play.Play({play.OpenRing(12), play.ChooseCommand("SP"),
                               CRuleScenario::WaitFor("the spirit ring", [&play] { return play.SpiritRingOpen(); })}));
        const bool usable = morale < 150;
        CCircleItem* item = play.SpiritRing()->FindItem("SPIRIT1");
        auto* panel = item ? dynamic_cast<IPanel*>(item->GetHeld()) : nullptr;
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->FindChild("PEKE"), nullptr);
        EXPECT_EQ(panel->FindChild("PEKE")->IsVisible(), !usable);
        EXPECT_EQ(play.SpiritButton(0)->IsActive(), usable);
        if (!usable)
            continue;
        ASSERT_TRUE(play.Play({play.ChooseSpirit(0), f.Back()}));
        EXPECT_EQ(f.p->status.morale, 150);
        EXPECT_EQ(f.p->status.GetSpUsed(), 10);
    }
}

// P has four item slots and carries MEDI under the keys 0 and 3 and CURRY under key 1, with 300 HP damage and no EN
// used; the party holds 2 MEDI. The item ring shows the two MEDI as ITEM1 (key 0) and ITEM2 (key
// 3) and leaves CURRY out (nothing for it to restore). ITEM2 uses the MEDI of key 3: all HP back,
// that entry gone, one MEDI less in the party's stock.
TEST(RuleScenarioRingItem, TheUsableItemsAndTheOneChosen)
{
    RingField f;
    f.p->status.itemSlots = 4;
    f.p->status.AppendItem(kItemMedi, 0);
    f.p->status.AppendItem(kItemCurry, 1);
    f.p->status.AppendItem(kItemMedi, 3);
    f.p->status.used[CBattleValues::kHp] = 300;
    CProgressStore& stock = f.play.services.store;
    stock.AddItem(kItemMedi);
    stock.AddItem(kItemMedi);
    f.play.Start();
    auto& play = f.play;
    ASSERT_TRUE(play.Play({play.OpenRing(12), play.ChooseCommand("ITEM")}));
    ASSERT_TRUE(play.Play({CRuleScenario::WaitFor("the item ring", [&play] {
        auto* s = dynamic_cast<CItemCommandState*>(play.host->table->Find(map_state::kItemCommand));
        return play.Waits(map_state::kItemCommand) && s && s->Ring() && s->Ring()->GetState() == kCircleOpen;
    })}));
    auto* items = dynamic_cast<CItemCommandState*>(play.host->table->Find(map_state::kItemCommand));
    EXPECT_TRUE(items->Ring()->IsItemShown("ITEM1"));
    EXPECT_TRUE(items->Ring()->IsItemShown("ITEM2"));
    EXPECT_FALSE(items->Ring()->IsItemShown("ITEM3"));
    ASSERT_TRUE(play.Play({play.ChooseItem(2), f.Back()}));
    EXPECT_EQ(f.p->status.GetHp(), 1000);
    ASSERT_EQ(f.p->status.items.size(), 2u);
    EXPECT_EQ(f.p->status.items[0].id, kItemMedi);
    EXPECT_EQ(f.p->status.items[0].value, 0);
    EXPECT_EQ(f.p->status.items[1].id, kItemCurry);
    EXPECT_EQ(stock.GetItemCount(kItemMedi), 1);
}

// The item ring of the open ITEM command, once its intro has ended.
bool ItemRingOpen(const CRuleScenario& play)
{
    auto* s = dynamic_cast<CItemCommandState*>(play.host->table->Find(map_state::kItemCommand));
    return play.Waits(map_state::kItemCommand) && s && s->Ring() && s->Ring()->GetState() == kCircleOpen;
}

CCircleMenu* ItemRing(const CRuleScenario& play)
{
    auto* s = dynamic_cast<CItemCommandState*>(play.host->table->Find(map_state::kItemCommand));
    return s ? s->Ring() : nullptr;
}

// One consumable carried under key 0 (one in the party's stock), P either whole in what it
// restores or one short of it. A consumable is usable only when its effect would restore
// something: the unit's ring offers ITEM and the item ring the piece only then, and what the
// player's clicks reach of it is restored to the full.
struct WholeRow {
    const char* name;
    int item;
    int hpDamage;  // P: HP 1000, EN 200, SP 50, its sword 5 shots at most
    int enUsed;
    int spUsed;
    int shots;
    bool usable;   // the item would restore something
};
void PrintTo(const WholeRow& row, std::ostream* os) { *os << row.name; }

const WholeRow kWholeRows[] = {
    {"MediWhole", kItemMedi, 0, 0, 0, 5, false},
    {"MediOneHpShort", kItemMedi, 1, 0, 0, 5, true},
    // MEDI restores HP only: used EN, SP and shots do not make it usable.
    {"MediWholeWithEverythingElseUsed", kItemMedi, 0, 1, 1, 4, false},
    {"CurryWhole", kItemCurry, 0, 0, 0, 5, false},
    {"CurryOneEnUsed", kItemCurry, 0, 1, 0, 5, true},
    {"PallenWhole", kItemPallen, 0, 0, 0, 5, false},
    {"PallenOneSpUsed", kItemPallen, 0, 0, 1, 5, true},
    {"MagazineFull", kItemMagazine, 0, 0, 0, 5, false},
    {"MagazineOneShotShort", kItemMagazine, 0, 0, 0, 4, true},
    // MABO needs one of the three: HP, EN or a shot.
    {"MaboWhole", kItemMabo, 0, 0, 0, 5, false},
    {"MaboOneHpShort", kItemMabo, 1, 0, 0, 5, true},
    {"MaboOneEnUsed", kItemMabo, 0, 1, 0, 5, true},
    {"MaboOneShotShort", kItemMabo, 0, 0, 0, 4, true},
    // SP is not among MABO's.
    {"MaboWholeWithSpUsed", kItemMabo, 0, 0, 1, 5, false},
};

class RuleScenarioRingItemWhole : public ::testing::TestWithParam<WholeRow> {};

TEST_P(RuleScenarioRingItemWhole, OfferedAndTakenOnlyWhenItRestoresSomething)
{
    const WholeRow& r = GetParam();
    RingField f;
    CMapUnitStatus& s = f.p->status;
    s.itemSlots = 4;
    s.AppendItem(r.item, 0);
    s.battle[CBattleValues::kEn] = 200;
    s.used[CBattleValues::kHp] = r.hpDamage;
    s.used[CBattleValues::kEn] = r.enUsed;
    s.SetSpUsed(r.spUsed);
    CWeapon* sword = f.play.world.FindWeapon(1000 + kP);
    ASSERT_NE(sword, nullptr);
    sword->definition.ammunition = 5;
    sword->currentAmmo = r.shots;
    CProgressStore& stock = f.play.services.store;
    stock.AddItem(r.item);
    f.play.Start();
    auto& play = f.play;
    ASSERT_TRUE(play.Play({play.OpenRing(12), CRuleScenario::WaitFor("P's ring", [&play] {
                               return play.RingOpen(map_state::kCharaMenu);
                           })}));
    EXPECT_EQ(play.RingOffers(map_state::kCharaMenu, "ITEM"), r.usable);
    if (r.usable) {
        ASSERT_TRUE(play.Play({play.ChooseCommand("ITEM"),
                               CRuleScenario::WaitFor("the item ring", [&play] { return ItemRingOpen(play); })}));
        EXPECT_TRUE(ItemRing(play)->IsItemShown("ITEM1"));
        EXPECT_FALSE(ItemRing(play)->IsItemShown("ITEM2"));
        ASSERT_TRUE(play.Play({play.ChooseItem(1), f.Back()}));
    }
    // Used: all HP, all EN, 50 SP (1 used leaves 0) or every shot back, the piece gone from P and
    // the stock. Not offered: everything as it was.
    EXPECT_EQ(s.used[CBattleValues::kHp], r.usable ? 0 : r.hpDamage);
    EXPECT_EQ(s.used[CBattleValues::kEn], r.usable && r.item != kItemPallen && r.item != kItemMagazine ? 0 : r.enUsed);
    EXPECT_EQ(s.GetSpUsed(), r.usable && r.item == kItemPallen ? 0 : r.spUsed);
    EXPECT_EQ(sword->currentAmmo, r.usable && (r.item == kItemMagazine || r.item == kItemMabo) ? 5 : r.shots);
    EXPECT_EQ(s.items.size(), r.usable ? 0u : 1u);
    EXPECT_EQ(stock.GetItemCount(r.item), r.usable ? 0 : 1);
    EXPECT_EQ(f.p->placement.actionState, unit_state::kBefore);
}

INSTANTIATE_TEST_SUITE_P(Consumables, RuleScenarioRingItemWhole, ::testing::ValuesIn(kWholeRows),
                         [](const ::testing::TestParamInfo<WholeRow>& info) { return std::string(info.param.name); });

// A whole P carries a MEDI (key 0) and a CURRY (key 1) with 1 EN used: the CURRY opens ITEM, and
// the item ring shows it alone, as ITEM1; the MEDI stays with P and in the stock. One HP short,
// the ring shows both, the MEDI first.
TEST(RuleScenarioRingItem, AWholeUnitsMediStaysOffTheRingAnotherItemOpens)
{
    for (const int damage : {0, 1}) {
        SCOPED_TRACE(damage);
        RingField f;
        CMapUnitStatus& s = f.p->status;
        s.itemSlots = 4;
        s.AppendItem(kItemMedi, 0);
        s.AppendItem(kItemCurry, 1);
        s.used[CBattleValues::kHp] = damage;
        s.used[CBattleValues::kEn] = 1;
        CProgressStore& stock = f.play.services.store;
        stock.AddItem(kItemMedi);
        stock.AddItem(kItemCurry);
        f.play.Start();
        auto& play = f.play;
        ASSERT_TRUE(play.Play({play.OpenRing(12), play.ChooseCommand("ITEM"),
                               CRuleScenario::WaitFor("the item ring", [&play] { return ItemRingOpen(play); })}));
        EXPECT_TRUE(ItemRing(play)->IsItemShown("ITEM1"));
        EXPECT_EQ(ItemRing(play)->IsItemShown("ITEM2"), damage > 0);
        // The last shown item is the CURRY.
        ASSERT_TRUE(play.Play({play.ChooseItem(damage > 0 ? 2 : 1), f.Back()}));
        EXPECT_EQ(s.used[CBattleValues::kEn], 0);
        EXPECT_EQ(s.used[CBattleValues::kHp], damage);
        ASSERT_EQ(s.items.size(), 1u);
        EXPECT_EQ(s.items[0].id, kItemMedi);
        EXPECT_EQ(s.items[0].value, 0);
        EXPECT_EQ(stock.GetItemCount(kItemMedi), 1);
        EXPECT_EQ(stock.GetItemCount(kItemCurry), 0);
        // P's ring opened again: ITEM only while the MEDI has HP to restore.
        ASSERT_TRUE(play.Play({play.OpenRing(12), CRuleScenario::WaitFor("P's ring", [&play] {
                                   return play.RingOpen(map_state::kCharaMenu);
                               })}));
        EXPECT_EQ(play.RingOffers(map_state::kCharaMenu, "ITEM"), damage > 0);
    }
}

// The item ring is one ring for every unit of the map: P, wounded, sees its two MEDI as ITEM1
// and ITEM2 and cancels; Q, whole with one EN used, then sees only its CURRY (ITEM1), nothing
// left of P's ITEM2, and its MEDI is neither shown nor taken.
TEST(RuleScenarioRingItem, AnEarlierUnitsItemRingLeavesNothingBehind)
{
    RingField f;
    CMapUnit* q = f.play.Hand(f.play.Add({3, kPlayer, 15, ai_type::NO}));
    f.p->status.itemSlots = 4;
    f.p->status.AppendItem(kItemMedi, 0);
    f.p->status.AppendItem(kItemMedi, 1);
    f.p->status.used[CBattleValues::kHp] = 300;
    q->status.itemSlots = 4;
    q->status.AppendItem(kItemCurry, 0);
    q->status.AppendItem(kItemMedi, 1);
    q->status.used[CBattleValues::kEn] = 1;
    CProgressStore& stock = f.play.services.store;
    for (int i = 0; i < 3; ++i)
        stock.AddItem(kItemMedi);
    stock.AddItem(kItemCurry);
    f.play.Start();
    auto& play = f.play;
    auto rightClick = [&play] {
        play.host->input.buttons[1] = kButtonReleased;
        play.host->Frame();
        play.host->input.buttons[1] = 0;
    };
    ASSERT_TRUE(play.Play({play.OpenRing(12), play.ChooseCommand("ITEM"),
                           CRuleScenario::WaitFor("P's item ring", [&play] { return ItemRingOpen(play); })}));
    EXPECT_TRUE(ItemRing(play)->IsItemShown("ITEM1"));
    EXPECT_TRUE(ItemRing(play)->IsItemShown("ITEM2"));
    rightClick();
    ASSERT_TRUE(play.Play({CRuleScenario::WaitFor("P's ring", [&play] { return play.RingOpen(map_state::kCharaMenu); })}));
    rightClick();
    ASSERT_TRUE(play.Play({play.OpenRing(15), play.ChooseCommand("ITEM"),
                           CRuleScenario::WaitFor("Q's item ring", [&play] { return ItemRingOpen(play); })}));
    EXPECT_TRUE(ItemRing(play)->IsItemShown("ITEM1"));
    EXPECT_FALSE(ItemRing(play)->IsItemShown("ITEM2"));
    ASSERT_TRUE(play.Play({play.ChooseItem(1), CRuleScenario::WaitFor("the phase", [&play] { return play.PhaseWaits(); })}));
    EXPECT_EQ(q->status.used[CBattleValues::kEn], 0);
    ASSERT_EQ(q->status.items.size(), 1u);
    EXPECT_EQ(q->status.items[0].id, kItemMedi);
    EXPECT_EQ(f.p->status.items.size(), 2u);
    EXPECT_EQ(f.p->status.used[CBattleValues::kHp], 300);
    EXPECT_EQ(stock.GetItemCount(kItemMedi), 3);
    EXPECT_EQ(stock.GetItemCount(kItemCurry), 0);
}

// Pieces that are carried but never used (KORVEL, whose test always passes, and VENDRIC, whose
// test is a coin) open no ITEM for a whole unit with a MEDI: the ring would have nothing to show.
// Every roll the generator hands out is even, so VENDRIC's coin would come up if it were asked;
// opening the ring asks the generator nothing.
TEST(RuleScenarioRingItem, APieceThatIsNotUsedOpensNoItemCommand)
{
    for (const int piece : {static_cast<int>(kItemKorvel), static_cast<int>(kItemVendric)}) {
        SCOPED_TRACE(piece);
        RingField f;
        CMapUnitStatus& s = f.p->status;
        s.itemSlots = 4;
        s.AppendItem(piece, 0);
        s.AppendItem(kItemMedi, 1);
        f.play.Start();
        auto& play = f.play;
        ASSERT_TRUE(play.Play({CRuleScenario::WaitFor("the phase", [&play] { return play.PhaseWaits(); })}));
        play.ScriptRolls(std::vector<std::uint32_t>(50, 2));
        ASSERT_TRUE(play.Play({play.OpenRing(12), CRuleScenario::WaitFor("P's ring", [&play] {
                                   return play.RingOpen(map_state::kCharaMenu);
                               })}));
        EXPECT_FALSE(play.RingOffers(map_state::kCharaMenu, "ITEM"));
        EXPECT_EQ(CRuleScenario::RollsLeft(), 50u);
        EXPECT_EQ(s.items.size(), 2u);
    }
}

} // namespace
} // namespace VDR::test::ring_spirit_scenario
