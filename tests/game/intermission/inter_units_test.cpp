// The intermission's units from a progress store: numbering, training and bonuses as the
// statuses report them, VICTORY, the ace, linked forms, the holder table and the decisions on
// records that do not fit; and the stable sort of the unit list.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "game/data/item_effects.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/intermission/inter_fixture.h"

namespace VDR {
namespace {

using test::InterParty;
using Ids = std::vector<std::int32_t>;

TEST(InterUnitsTest, PartyMembersAreNumberedInIdOrderAndOthersKeepZero)
{
    InterParty p;
    p.Member(test::kPlainB);
    p.Member(test::kDovan);
    p.Member(test::kPlainA, false);
    p.Build();
    EXPECT_EQ(p.List(), (Ids{test::kDovan, test::kPlainB}));
    EXPECT_EQ(p.ctx.GetUnit(test::kDovan)->index, 1);
    EXPECT_EQ(p.ctx.GetUnit(test::kPlainB)->index, 2);
    ASSERT_NE(p.ctx.GetUnit(test::kPlainA), nullptr);  // made, but not shown
    EXPECT_EQ(p.ctx.GetUnit(test::kPlainA)->index, 0);
    EXPECT_EQ(p.ctx.GetUnit(test::kPlainC), nullptr);
    // The status reads the store's own record.
    EXPECT_EQ(p.ctx.GetUnit(test::kDovan)->status.roster.get(), p.progress.GetRoster(test::kDovan, false));
}

TEST(InterUnitsTest, TrainingShowsThroughTheStatusWithItsCapsAndSteps)
{
    InterParty p;
    p.db.Find(test::kDovan)->fund[CFundValues::kStrength] = 380;
    p.db.Find(test::kDovan)->fund[CFundValues::kSkill] = 399;
    p.db.Find(test::kDovan)->battle[CBattleValues::kHp] = 1234;
    CRosterRecord* r = p.Member(test::kDovan);
    r->trainFund[CFundValues::kStrength] = 30;
    r->trainFund[CFundValues::kSkill] = 2;
    r->trainSteps[CBattleValues::kHp] = 3;
    p.Build();
    CInterUnitStatus& s = p.ctx.GetUnit(test::kDovan)->status;
    EXPECT_EQ(s.GetStrength(), 400);
    EXPECT_EQ(s.GetSkill(), 400);
    EXPECT_EQ(s.GetHp(), 1419);  // 1234 + 1234 x 3 x 5 / 100
}

// The battle values: base + base x steps x percent / 100 (HP 5, EN 10, toughness 5, quickness
// 5 per step, the product first), then the item bonus; SP, move, jump and morale add the bonus
// only. A skill's level is the own entry's plus the trained entry's, either alone, -1 with none.
TEST(InterUnitsTest, BattleValuesBonusesAndSkillLevelsAsTheStatusReportsThem)
{
    CRosterRecord roster(1);
    roster.trainSteps[CBattleValues::kHp] = 3;
    roster.trainSteps[CBattleValues::kEn] = 7;
    roster.trainSteps[CBattleValues::kTough] = 10;
    roster.trainSteps[CBattleValues::kQuick] = 1;
    roster.skillLevels = {CIdValue(5, 3), CIdValue(6, 2)};
    CInterUnitStatus s;
    s.roster.Reset(&roster);
    s.bonus = orvascoEngine::ref_ptr<CStatusItemBonus>(new CStatusItemBonus, true);
    s.battle[CBattleValues::kHp] = 1234;
    s.battle[CBattleValues::kEn] = 155;
    s.battle[CBattleValues::kTough] = 33;
    s.battle[CBattleValues::kQuick] = 19;
    s.battle[CBattleValues::kMove] = 5;
    s.battle[CBattleValues::kJump] = 2;
    s.fund[CFundValues::kSp] = 60;
    s.morale = 100;
    s.skillLevels = {CIdValue(4, 1), CIdValue(5, 2)};
    CStatusItemBonus& b = *s.bonus;
    b[CStatusItemBonus::kHp] = 100;
    b[CStatusItemBonus::kEn] = 10;
    b[CStatusItemBonus::kTough] = 1;
    b[CStatusItemBonus::kQuick] = 2;
    b[CStatusItemBonus::kMove] = 1;
    b[CStatusItemBonus::kJump] = 2;
    b[CStatusItemBonus::kSp] = 20;
    b[CStatusItemBonus::kMorale] = 5;
    EXPECT_EQ(s.GetHp(), 1234 + 185 + 100);   // 1234 x 3 x 5 = 18510, / 100 = 185
    EXPECT_EQ(s.GetEn(), 155 + 108 + 10);     // 155 x 7 x 10 = 10850 -> 108
    EXPECT_EQ(s.GetTough(), 33 + 16 + 1);     // 33 x 10 x 5 = 1650 -> 16
    EXPECT_EQ(s.GetQuick(), 19 + 0 + 2);      // 19 x 1 x 5 = 95 -> 0
    EXPECT_EQ(s.GetMove(), 6);
    EXPECT_EQ(s.GetJump(), 4);
    EXPECT_EQ(s.GetSp(), 80);
    EXPECT_EQ(s.GetMorale(), 105);
    EXPECT_EQ(s.GetSkillLevel(4), 1);   // own only
    EXPECT_EQ(s.GetSkillLevel(5), 5);   // own 2 + trained 3
    EXPECT_EQ(s.GetSkillLevel(6), 2);   // trained only
    EXPECT_EQ(s.GetSkillLevel(7), -1);  // neither
}

// Every form on one roster shows what a build from that roster gives, the shared items
// counted once: SPUP 1 (6 SP) and MOVE_UP 1 (1 move, 2 jump) on a definition of 0s, with MAID
// (20 SP) and BOOT (1 move, 2 jump) equipped, make SP 26, move 2 and jump 4 for each.
TEST(InterUnitsTest, EveryFormCountsTheSharedItemBonusOnce)
{
    InterParty p;
    CItemRegistry items;
    items.Load("");
    p.ctx.databases.items = &items;
    constexpr int kSpUp = 18, kMoveUp = 50, kBoot = 9, kMaid = 11;
    CRosterRecord* r = p.Member(test::kVesk);
    r->skillLevels = {{kSpUp, 1}, {kMoveUp, 1}};
    r->items = {{kMaid, 0}, {kBoot, 1}};
    p.progress.AddItem(kMaid);
    p.progress.AddItem(kBoot);
    p.progress.AddId(test::kNoctis);
    p.progress.AddId(test::kIsoldra);
    p.Build();
    ASSERT_EQ(p.List(), (Ids{test::kVesk, test::kNoctis, test::kIsoldra}));
    for (int id : {test::kVesk, test::kNoctis, test::kIsoldra}) {
        const CInterUnitStatus& s = p.ctx.GetUnit(id)->status;
        EXPECT_EQ(s.GetSp(), 26) << id;
        EXPECT_EQ(s.GetMove(), 2) << id;
        EXPECT_EQ(s.GetJump(), 4) << id;
    }
}

struct VictoryRow {
    std::int32_t proficiency;
    std::int32_t expert;
    std::int32_t victory;
};

TEST(InterUnitsTest, VictoryFollowsTheNextChaptersExpertValue)
{
    for (const VictoryRow& row : {VictoryRow{50, 50, 1}, VictoryRow{49, 50, 0}, VictoryRow{INT_MAX - 1, INT_MAX, 0},
                                  VictoryRow{60, 50, 1}}) {
        InterParty p;
        p.nextEntry->normal = row.expert;
        p.progress.Summary().ints[8] = row.proficiency;
        p.progress.SetFlag("VICTORY", 7);
        p.Build();
        EXPECT_EQ(test::FlagOf(p.progress, "VICTORY"), row.victory) << row.proficiency << " of " << row.expert;
    }
}

TEST(InterUnitsTest, NoEntryForTheNextChapterGivesVictoryZero)
{
    InterParty p;
    p.progress.SetNextScenario(99);
    p.progress.Summary().ints[8] = 1000;
    p.progress.SetFlag("VICTORY", 1);
    p.Member(test::kDovan);
    p.Build();
    EXPECT_EQ(test::FlagOf(p.progress, "VICTORY"), 0);
    EXPECT_EQ(p.List(), (Ids{test::kDovan}));
}

TEST(InterUnitsTest, TheFirstOfEqualKillCountsIsTheAceAndAnEmptyPartyKeepsIt)
{
    InterParty p;
    p.Member(test::kDovan)->killCount = 4;
    p.Member(test::kMireth)->killCount = 9;
    p.Member(test::kPlainA)->killCount = 9;
    p.Member(test::kPlainB, false)->killCount = 50;  // outside the party: never the ace
    p.Build();
    EXPECT_EQ(p.progress.Summary().ints[9], test::kMireth);

    InterParty empty;
    empty.progress.Summary().ints[9] = 42;
    empty.Build();
    EXPECT_EQ(empty.progress.Summary().ints[9], 42);
    EXPECT_TRUE(empty.ctx.unitList.empty());
}

TEST(InterUnitsTest, TheSpecificRowWinsAndOnlyItsFormsInThePartyAreAdded)
{
    InterParty p;
    p.Member(test::kKestrelEx);
    p.progress.AddId(test::kLossiaEx);
    p.progress.AddId(test::kLossia);
    p.Member(test::kPlainA);
    p.Build();
    // LOSSIA has no record of its own and the KESTREL_EX row names only LOSSIA_EX.
    EXPECT_EQ(p.List(), (Ids{test::kKestrelEx, test::kLossiaEx, test::kPlainA}));
    CInterUnit* base = p.ctx.GetUnit(test::kKestrelEx);
    CInterUnit* form = p.ctx.GetUnit(test::kLossiaEx);
    EXPECT_EQ(form->index, 2);
    EXPECT_EQ(form->status.bonus.get(), base->status.bonus.get());
    EXPECT_EQ(form->status.roster.get(), base->status.roster.get());
    EXPECT_EQ(p.ctx.GetUnit(test::kLossia), nullptr);
}

TEST(InterUnitsTest, ADescendantOfTheBaseGetsItsFormsRightAfterIt)
{
    InterParty p;
    p.Member(test::kVeskHeir);
    p.progress.AddId(test::kIsoldra);
    p.progress.AddId(test::kNoctis);
    p.Member(test::kDovan);
    p.Build();
    EXPECT_EQ(p.List(), (Ids{test::kDovan, test::kVeskHeir, test::kNoctis, test::kIsoldra}));
    EXPECT_EQ(p.ctx.GetUnit(test::kIsoldra)->index, 4);
}

TEST(InterUnitsTest, ALinkedFormWithItsOwnRecordIsNotMadeTwice)
{
    InterParty p;
    p.Member(test::kKestrelEx);
    CRosterRecord* own = p.Member(test::kLossiaEx);
    own->killCount = 30;
    p.Build();
    EXPECT_EQ(p.List(), (Ids{test::kKestrelEx, test::kLossiaEx}));
    // Made as the linked form, on the base's record; its own record stays in the store.
    EXPECT_EQ(p.ctx.GetUnit(test::kLossiaEx)->status.roster.get(), p.progress.GetRoster(test::kKestrelEx, false));
    EXPECT_EQ(p.progress.GetRoster(test::kLossiaEx, false), own);
    EXPECT_EQ(p.progress.Summary().ints[9], test::kKestrelEx);
}

// A linked form joins the list only while its own id is in the party: neither a record of its own
// off the party nor no record at all brings it in behind its base.
TEST(InterUnitsTest, ALinkedFormOutsideThePartyIsNotAdded)
{
    for (bool ownRecord : {true, false}) {
        SCOPED_TRACE(ownRecord ? "a record off the party" : "no record");
        InterParty p;
        p.Member(test::kKestrelEx);
        if (ownRecord)
            p.Member(test::kLossiaEx, false);
        p.Member(test::kPlainA);
        p.Build();
        EXPECT_EQ(p.List(), (Ids{test::kKestrelEx, test::kPlainA}));
        EXPECT_EQ(p.ctx.GetUnit(test::kPlainA)->index, 2);
    }
}

// A linked form whose key the game's character list lacks brings nothing, also when the party's
// id set holds -1 (the id of a name the list lacks, which a script's route set-up may add).
TEST(InterUnitsTest, ALinkedFormTheCharacterListLacksBringsNothing)
{
    InterParty p;
    std::map<std::string, std::int32_t> names = GlobalTables().charaIds.Entries();
    names.erase("PLAYER_LOSSIA");
    GlobalTables().charaIds.Clear();
    for (const auto& [name, id] : names)
        GlobalTables().charaIds.Add(name, id);
    p.Member(test::kKestrel);
    p.progress.AddId(-1);
    orvascoEngine::test::CScopedLogCapture log;
    p.Build();
    EXPECT_EQ(p.List(), (Ids{test::kKestrel}));
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
}

// A linked form shares its base's record and follows it in the list whichever of the two has
// the lower character id; its own record only holds its equipped copies.
TEST(InterUnitsTest, ALinkedFormSharesItsBasesRecordWhateverTheOrderOfTheirIds)
{
    struct Row {
        const char* name;
        int base, form;
    };
    const Row rows[] = {{"the form's id above its base's", test::kKestrelEx, test::kLossiaEx},
                        {"the form's id below its base's", test::kKestrel, test::kLossia},
                        // The first id of the character list is a form's like any other.
                        {"the form's id 0", test::kKestrel, test::kDovan}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        InterParty p;
        if (r.form == test::kDovan) {
            // PLAYER_LOSSIA takes id 0, DOVAN the id it leaves.
            GlobalTables().charaIds.Set("PLAYER_LOSSIA", test::kDovan);
            GlobalTables().charaIds.Set("DOVAN", test::kLossia);
        }
        p.progress.AddItem(3);
        p.Member(test::kMireth);
        CRosterRecord* base = p.Member(r.base);
        base->killCount = 2;
        CRosterRecord* own = p.Member(r.form);
        own->killCount = 30;
        own->items = {{3, 0}};
        p.Member(test::kPlainA);
        p.Build();
        EXPECT_EQ(p.List(), (Ids{test::kMireth, r.base, r.form, test::kPlainA}));
        CInterUnit* baseUnit = p.ctx.GetUnit(r.base);
        CInterUnit* formUnit = p.ctx.GetUnit(r.form);
        ASSERT_NE(baseUnit, nullptr);
        ASSERT_NE(formUnit, nullptr);
        EXPECT_EQ(baseUnit->index, 2);
        EXPECT_EQ(formUnit->index, 3);
        EXPECT_EQ(p.ctx.GetUnit(test::kPlainA)->index, 4);
        EXPECT_EQ(formUnit->status.roster.get(), base);
        EXPECT_EQ(formUnit->status.bonus.get(), baseUnit->status.bonus.get());
        // The form's own record stays in the store; its copy is held, under the form.
        EXPECT_EQ(p.progress.GetRoster(r.form, false), own);
        ASSERT_EQ(p.ctx.itemHolders.count(3), 1u);
        EXPECT_EQ(p.ctx.itemHolders.at(3)->holders.count(r.form), 1u);
        // A linked form is never the ace, whatever its own record counts.
        EXPECT_EQ(p.progress.Summary().ints[9], r.base);
    }
}

// Only a party member brings its linked forms: a form in the party whose base has a record but
// is outside it is a party member of its own, on its own record, numbered in id order.
TEST(InterUnitsTest, AFormWhoseBaseIsOutsideThePartyIsAUnitOfItsOwn)
{
    const int rows[][2] = {{test::kKestrelEx, test::kLossiaEx}, {test::kKestrel, test::kLossia}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r[1]);
        InterParty p;
        p.Member(test::kMireth);
        p.Member(r[0], false);
        CRosterRecord* own = p.Member(r[1]);
        p.Build();
        EXPECT_EQ(p.List(), (Ids{test::kMireth, r[1]}));
        CInterUnit* form = p.ctx.GetUnit(r[1]);
        CInterUnit* base = p.ctx.GetUnit(r[0]);
        if (!form || !base) {
            ADD_FAILURE() << "no unit for " << (form ? "the base" : "the form");
            continue;
        }
        EXPECT_EQ(form->index, 2);
        EXPECT_EQ(form->status.roster.get(), own);
        // The base outside the party has a unit without a number.
        EXPECT_EQ(base->index, 0);
    }
}

// A linked form is made with its base and brings no forms of its own, even with a record of its
// own and a definition that descends from another base: LOSSIA_EX, KESTREL_EX's form, descends
// here from VESK_QRX, which is outside the party, so NOCTIS is a party member of its own.
TEST(InterUnitsTest, AFormThatDescendsFromAnotherBaseBringsNoFormsOfItsOwn)
{
    InterParty p;
    p.db.Find(test::kLossiaEx)->parent.Reset(p.db.Find(test::kVesk));
    p.Member(test::kNoctis);
    p.Member(test::kKestrelEx);
    p.Member(test::kLossiaEx);
    p.Build();
    EXPECT_EQ(p.List(), (Ids{test::kNoctis, test::kKestrelEx, test::kLossiaEx}));
    CInterUnit* noctis = p.ctx.GetUnit(test::kNoctis);
    ASSERT_NE(noctis, nullptr);
    EXPECT_EQ(noctis->index, 1);
    EXPECT_EQ(noctis->status.roster.get(), p.progress.GetRoster(test::kNoctis, false));
    ASSERT_NE(p.ctx.GetUnit(test::kLossiaEx), nullptr);
    EXPECT_EQ(p.ctx.GetUnit(test::kLossiaEx)->status.roster.get(), p.progress.GetRoster(test::kKestrelEx, false));
}

TEST(InterUnitsTest, ARecordWithoutDefinitionGetsNoUnitAndKeepsTheRecord)
{
    InterParty p;
    p.Member(test::kUndefined);
    p.Member(test::kDovan);
    p.Build();
    EXPECT_EQ(p.List(), (Ids{test::kDovan}));
    EXPECT_EQ(p.ctx.GetUnit(test::kUndefined), nullptr);
    EXPECT_NE(p.progress.GetRoster(test::kUndefined, false), nullptr);
}

TEST(InterUnitsTest, HoldersCountEveryEquippedCopyAndMissingRowsCountTheCopies)
{
    InterParty p;
    p.progress.AddItem(3);
    p.progress.AddItem(3);
    p.progress.AddItem(1);
    CRosterRecord* a = p.Member(test::kDovan);
    a->items = {{3, 0}, {3, 1}, {8, 2}};
    CRosterRecord* b = p.Member(test::kMireth);
    b->items = {{3, 0}, {8, 1}};
    p.Build();
    ASSERT_EQ(p.ctx.itemHolders.size(), 3u);
    EXPECT_EQ(p.ctx.itemHolders.at(1)->stockCount, 1);
    EXPECT_TRUE(p.ctx.itemHolders.at(1)->holders.empty());
    EXPECT_EQ(p.ctx.itemHolders.at(3)->stockCount, 2);
    EXPECT_EQ(p.ctx.itemHolders.at(3)->holders.count(test::kDovan), 2u);
    EXPECT_EQ(p.ctx.itemHolders.at(3)->holders.count(test::kMireth), 1u);
    // Not in the stock: the row holds as many as are equipped, so none is free.
    EXPECT_EQ(p.ctx.itemHolders.at(8)->stockCount, 2);
    EXPECT_EQ(p.ctx.itemHolders.at(8)->holders.size(), 2u);
}

// Every record's equipped copies are held, also on a record that gets no unit of its own (a
// linked form made on its base's record, a character without definition): none of them is free
// for another unit to equip.
TEST(InterUnitsTest, CopiesOnARecordWithoutAUnitOfItsOwnAreHeld)
{
    for (int owner : {test::kLossiaEx, test::kUndefined}) {
        InterParty p;
        p.progress.AddItem(3);
        p.Member(test::kKestrelEx);
        p.Member(owner)->items = {{3, 0}};
        p.Build();
        ASSERT_EQ(p.ctx.itemHolders.count(3), 1u);
        EXPECT_EQ(p.ctx.itemHolders.at(3)->stockCount, 1) << owner;
        EXPECT_EQ(p.ctx.itemHolders.at(3)->holders.count(owner), 1u) << owner;
    }
}

TEST(InterUnitsTest, VariablesStartAsTheScreensExpect)
{
    CIntermissionContext ctx;
    ctx.SetVariable(0, 12);
    ctx.SetVariable(7, 1);
    ctx.ResetVariables();
    for (int v : {0, 1, 2, 3, 4, 6})
        EXPECT_EQ(ctx.GetVariable(v), -1) << v;
    for (int v : {7, 8, 9})
        EXPECT_EQ(ctx.GetVariable(v), 0) << v;
    EXPECT_EQ(ctx.exchangeSelection, std::make_pair(-1, 0));
}

// ---- sorting ----

struct SortParty : InterParty {
    SortParty()
    {
        // Five members with ties on every key: pairs (A, B) and (C, DOVAN) share values.
        Set(test::kPlainA, 5, 2000, 150, 40, 100, 300);
        Set(test::kPlainB, 5, 2000, 150, 40, 100, 300);
        Set(test::kPlainC, 3, 1500, 200, 60, 120, 100);
        Set(test::kDovan, 3, 1500, 200, 60, 120, 100);
        Set(test::kMireth, 7, 1800, 120, 50, 110, 200);
        Build();
    }
    void Set(int id, int level, int hp, int en, int sp, int morale, int next)
    {
        CCharaDefinition* d = db.Find(id);
        d->battle[CBattleValues::kHp] = hp;
        d->battle[CBattleValues::kEn] = en;
        d->fund[CFundValues::kSp] = sp;
        CRosterRecord* r = Member(id);
        r->level = level;
        r->expNext = next;
        moraleOf[id] = morale;
    }
    std::map<int, int> moraleOf;
};

TEST(InterSortTest, EveryKeyInBothDirectionsKeepsTiesInTheirEarlierOrder)
{
    SortParty p;
    for (auto& [id, morale] : p.moraleOf)
        p.ctx.GetUnit(id)->status.morale = morale;
    // Creation order: DOVAN 1, MIRETH 2, A 3, B 4, C 5.
    ASSERT_EQ(p.List(), (Ids{test::kDovan, test::kMireth, test::kPlainA, test::kPlainB, test::kPlainC}));
    struct Step {
        int key;
        int direction;
        Ids expected;
    };
    const Step steps[] = {
        {kSortLevel, 0, {test::kDovan, test::kPlainC, test::kPlainA, test::kPlainB, test::kMireth}},
        {kSortHp, 1, {test::kPlainA, test::kPlainB, test::kMireth, test::kDovan, test::kPlainC}},
        {kSortHp, 0, {test::kDovan, test::kPlainC, test::kMireth, test::kPlainA, test::kPlainB}},
        {kSortEn, 1, {test::kDovan, test::kPlainC, test::kPlainA, test::kPlainB, test::kMireth}},
        {kSortSp, 0, {test::kPlainA, test::kPlainB, test::kMireth, test::kDovan, test::kPlainC}},
        {kSortMorale, 1, {test::kDovan, test::kPlainC, test::kMireth, test::kPlainA, test::kPlainB}},
        {kSortNext, 0, {test::kDovan, test::kPlainC, test::kMireth, test::kPlainA, test::kPlainB}},
        {kSortNext, 1, {test::kPlainA, test::kPlainB, test::kMireth, test::kDovan, test::kPlainC}},
        {kSortId, 1, {test::kPlainC, test::kPlainB, test::kPlainA, test::kMireth, test::kDovan}},
        {kSortId, 0, {test::kDovan, test::kMireth, test::kPlainA, test::kPlainB, test::kPlainC}},
        {kSortLevel, 1, {test::kMireth, test::kPlainA, test::kPlainB, test::kDovan, test::kPlainC}},
        // A key outside the table sorts like the creation order.
        {9, 0, {test::kDovan, test::kMireth, test::kPlainA, test::kPlainB, test::kPlainC}},
    };
    for (const Step& s : steps) {
        p.ctx.SortUnits(s.key, s.direction);
        EXPECT_EQ(p.List(), s.expected) << "key " << s.key << " direction " << s.direction;
    }
}

TEST(InterSortTest, AnyNonZeroDirectionIsDescendingAndTheCurrentUnitIsFoundAgain)
{
    SortParty p;
    p.ctx.SortUnits(kSortId, 5);
    EXPECT_EQ(p.List(), (Ids{test::kPlainC, test::kPlainB, test::kPlainA, test::kMireth, test::kDovan}));
    p.ctx.SetVariable(CIntermissionContext::kVarUnit, test::kPlainA);
    p.ctx.SelectCurrentUnit();
    ASSERT_NE(p.ctx.current, p.ctx.unitList.end());
    EXPECT_EQ(*p.ctx.current, test::kPlainA);
    p.ctx.SetVariable(CIntermissionContext::kVarUnit, 77);
    p.ctx.SelectCurrentUnit();
    EXPECT_EQ(p.ctx.current, p.ctx.unitList.end());
}

} // namespace
} // namespace VDR
