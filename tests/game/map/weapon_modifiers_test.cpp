/*
 * Exercises the rules that change a weapon instance for battle: ammunition and EN cost from
 * skills, power from training levels, hit correction from carried items, and the linking of
 * collaboration weapons between units of one side. The fixture builds a small world and bundles
 * the progress store, item registry and character database into one set of sources that the
 * modifier functions read. Tests place units, give them weapon instances, call a rule and read the
 * result back from the same instance. Collaboration links are unit ids stored in the weapons
 * themselves, so one call can change instances carried by other units.
 */
#include <gtest/gtest.h>

#include "game/data/chara_database.h"
#include "game/data/item_effects.h"
#include "game/data/skill_effects.h"
#include "game/map/world/weapon_modifiers.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "map_doubles.h"
#include "map_fixture.h"

namespace VDR {
namespace {

// GoogleTest builds a new fixture for each test, so unit ids, instance ids and roster levels can
// be reused from test to test without clashing.
class WeaponModifiers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flag names must be registered before training levels are read; later tests switch
        // the flags through the ids 900 and 901. The names go into the table behind GlobalTables()
        // rather than into a fixture member, and are registered again before each test.
        GlobalTables().flagIds.Add("HANDOVER", 900);
        GlobalTables().flagIds.Add("ENEMY_TRAIN", 901);
        items.Load("items.xml");
        test::BuildMap(&world, test::Grid(4, 3));
        auto data = std::make_unique<test::CPlainBattleData>();
        // The raw pointer has to be taken before the move, which hands ownership to the world and
        // leaves data empty. It lets a test add roster records later and is valid while the world
        // keeps this object.
        battleData = data.get();
        world.SetBattleData(std::move(data));
        // The sources hold plain pointers to fixture members, so whatever a test changes in
        // progress or characters after this point is seen by the next rule call.
        sources.progress = &progress;
        sources.items = &items;
        sources.characters = &characters;
    }

    CMapUnit* Unit(int id, int chara, int side, int cell)
    {
        CMapUnit* u = test::PlaceUnit(&world, id, side, cell);
        u->status.id = chara;
        // This is the EN capacity. Spending is tracked separately in status.used, which is what
        // the consumption test reads.
        u->status.battle[CBattleValues::kEn] = 100;
        u->hasWeapons = 1;
        return u;
    }

    // A weapon instance filed in the world and carried by the unit.
    template <class W = CWeapon>
    W* Give(CMapUnit* unit, int instanceId, int kind, int definitionId)
    {
        auto w = CreateWeapon(kind);
        w->definitionId = definitionId;
        w->definition.kind = kind;
        // The cast must come before the move into the world, as w is empty afterwards. W has to
        // match the class CreateWeapon builds for the kind, because a mismatch gives null and
        // callers use the result unchecked. The world owns the instance; the unit stores just its
        // id.
        W* raw = dynamic_cast<W*>(w.get());
        world.AddWeapon(instanceId, std::move(w));
        unit->status.weaponIds.push_back(instanceId);
        return raw;
    }

    // Passing true creates the roster entry when it is absent, so a level can be set for a
    // character that has no progress yet.
    void TrainRoster(int chara, int level) { progress.GetRoster(chara, true)->weaponLevel = level; }

    CItemRegistry items;
    CProgressStore progress;
    CCharaDatabase characters;
    CSlgWorld world;
    test::CPlainBattleData* battleData = nullptr;
    WeaponRuleSources sources;
};

TEST_F(WeaponModifiers, SkillsTrainingAndItemsOfOneWeapon)
{
    // The fields up to carried are the inputs of one case; those ending in After are the values
    // expected once the modifiers have run.
    struct Row {
        const char* what;
        int kind;
        int rank;
        int trainLevel;
        bool balletSave, magicSave, keepAmmo;
        int ammo, enCost;
        std::vector<CIdValue> carried;
        int ammoAfter, currentAfter, enAfter, powerAfter, hitAfter;
    };
    // BALLETSAVE adds half the ammunition: 5 becomes 7.5 and then 8. MAGICSAVE takes a fifth off
    // the EN cost and drops the fraction: 25 becomes 20, and 7 becomes 5.6 and then 5. Rank
    // decides what training is worth: three levels at rank 2 add 300 power, four at rank 4 add
    // 200, ten at rank 5 add nothing.
    const Row rows[] = {
        {"plain", weapon_kind::FIGHT, 5, 0, false, false, false, 5, 25, {}, 5, 5, 25, 1000, 0},
        {"BALLETSAVE rounds up", weapon_kind::FIGHT, 5, 0, true, false, false, 5, 25, {}, 8, 8, 25, 1000, 0},
        {"kept ammunition", weapon_kind::FIGHT, 5, 0, true, false, true, 5, 25, {}, 8, 2, 25, 1000, 0},
        {"no ammunition", weapon_kind::FIGHT, 5, 0, true, false, false, 0, 25, {}, 0, 2, 25, 1000, 0},
        {"MAGICSAVE 25", weapon_kind::MAGIC, 5, 0, false, true, false, 0, 25, {}, 0, 2, 20, 1000, 0},
        {"MAGICSAVE 7", weapon_kind::MAGIC, 5, 0, false, true, false, 0, 7, {}, 0, 2, 5, 1000, 0},
        {"rank C level 3", weapon_kind::FIGHT, 2, 3, false, false, false, 0, 0, {}, 0, 2, 0, 1300, 0},
        {"rank E level 4", weapon_kind::FIGHT_COND, 4, 4, false, false, false, 0, 0, {}, 0, 2, 0, 1200, 0},
        {"rank F", weapon_kind::FIGHT, 5, 10, false, false, false, 0, 0, {}, 0, 2, 0, 1000, 0},
        {"above 10", weapon_kind::FIGHT, 0, 14, false, false, false, 0, 0, {}, 0, 2, 0, 3200, 0},
        {"STATUS does not train", weapon_kind::STATUS, 0, 3, false, false, false, 0, 0, {{12, 0}}, 0, 2, 0, 1000, 10},
        {"CURE takes no items", weapon_kind::CURE, 0, 3, false, false, false, 0, 0, {{12, 0}}, 0, 2, 0, 1000, 0},
        {"weapon items", weapon_kind::FIGHT, 5, 0, false, false, false, 0, 0, {{12, 0}, {25, 1}, {5, 2}}, 0, 2, 0, 1000, 40},
    };
    // The counter gives each row its own unit, character and weapon instance, so the first row
    // uses 10, 80 and 110. A training level or skill from one row therefore cannot reach the next,
    // although all rows share one world.
    int next = 10;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CMapUnit* u = Unit(next, 70 + next, unit_side::kPlayer, 0);
        TrainRoster(u->status.id, r.trainLevel);
        if (r.balletSave)
            u->status.SetSkillLevel(skill::BALLETSAVE, 0, false);
        if (r.magicSave)
            u->status.SetSkillLevel(skill::MAGICSAVE, 1, false);
        u->status.items = r.carried;
        CWeapon* w = Give(u, 100 + next, r.kind, 1);
        w->definition.upgradeRank = r.rank;
        w->definition.ammunition = r.ammo;
        w->definition.enCost = r.enCost;
        w->definition.power = 1000;
        // Starting at 2, below the nonzero capacities, makes a refill visible: 5 or 8 afterwards
        // means the weapon was filled to its modified maximum. It stays 2 when ammunition is kept
        // or the maximum is 0.
        w->currentAmmo = 2;
        ApplyWeaponBattleModifiers(*w, u, &world, r.keepAmmo, sources);
        EXPECT_EQ(w->definition.ammunition, r.ammoAfter);
        EXPECT_EQ(w->currentAmmo, r.currentAfter);
        EXPECT_EQ(w->definition.enCost, r.enAfter);
        EXPECT_EQ(w->definition.power, r.powerAfter);
        EXPECT_EQ(w->definition.hitCorrection, r.hitAfter);
        ++next;
    }
}

TEST_F(WeaponModifiers, TrainingRecordAndEnemyTrainOnAHandOver)
{
    // A unit that names a battle-data record reads it, never the roster.
    CRosterRecord record(5);
    // The record says 4 and the roster of the same character says 1, so each result shows which of
    // the two was read.
    record.weaponLevel = 4;
    battleData->AddRoster(0, record);
    TrainRoster(5, 1);
    CMapUnit* u = Unit(1, 5, unit_side::kEnemy, 0);
    u->battleRecordIndex = 0;
    EXPECT_EQ(UnitWeaponTrainingLevel(u, &world, &progress), 4);
    progress.SetFlagById(900, 1);
    EXPECT_EQ(UnitWeaponTrainingLevel(u, &world, &progress), 4);  // ENEMY_TRAIN absent adds 0
    progress.SetFlagById(901, 3);
    // The enemy gets the flag value on top of its record: 4 + 3 = 7. Changing the side to player
    // in the next step brings it back to 4 with both flags still set.
    EXPECT_EQ(UnitWeaponTrainingLevel(u, &world, &progress), 7);
    u->side = unit_side::kPlayer;
    EXPECT_EQ(UnitWeaponTrainingLevel(u, &world, &progress), 4);
    // A negative index means no battle-data record, so the level comes from the roster again.
    u->battleRecordIndex = -1;
    EXPECT_EQ(UnitWeaponTrainingLevel(u, &world, &progress), 1);
    // A record index the battle data lacks counts as level 0; a missing roster is created.
    u->battleRecordIndex = 9;
    EXPECT_EQ(UnitWeaponTrainingLevel(u, &world, &progress), 0);
    u->side = unit_side::kEnemy;  // ENEMY_TRAIN 3 on that level 0
    EXPECT_EQ(UnitWeaponTrainingLevel(u, &world, &progress), 3);
    u->side = unit_side::kPlayer;
    CMapUnit* fresh = Unit(2, 44, unit_side::kPlayer, 1);
    EXPECT_EQ(UnitWeaponTrainingLevel(fresh, &world, &progress), 0);
    // Passing false looks the entry up without creating it, so a non-null result shows that the
    // level query above added it.
    EXPECT_NE(progress.GetRoster(44, false), nullptr);
}

TEST_F(WeaponModifiers, CollaborationPartnersLinkBothWaysAndAverageTheirLevels)
{
    // Three characters, each with the others as partners of one weapon (ids 1, 2, 3).
    CMapUnit* a = Unit(1, 10, unit_side::kPlayer, 5);
    CMapUnit* b = Unit(2, 20, unit_side::kPlayer, 6);
    CMapUnit* c = Unit(3, 30, unit_side::kPlayer, 9);
    Unit(4, 20, unit_side::kEnemy, 0);  // the same character on another side is no partner
    TrainRoster(10, 0);
    TrainRoster(20, 2);
    TrainRoster(30, 3);
    // The definition's partner map goes from character id to the definition id of that character's
    // weapon, while the instance's partners set holds unit ids. Here character 20 is unit 2, so
    // {20, 2} ends up as 2 in the set.
    auto make = [&](CMapUnit* u, int instanceId, int weaponId, std::map<std::int32_t, std::int32_t> partners) {
        CCollabWeapon* w = Give<CCollabWeapon>(u, instanceId, weapon_kind::FIGHT_COLLAB, weaponId);
        w->definition.partners = std::move(partners);
        w->definition.upgradeRank = 0;
        w->definition.power = 1000;
        return w;
    };
    CCollabWeapon* wa = make(a, 11, 1, {{20, 2}, {30, 3}});
    CCollabWeapon* wb = make(b, 12, 2, {{10, 1}, {30, 3}});
    CCollabWeapon* wc = make(c, 13, 3, {{10, 1}, {20, 2}});

    // One call fills a's own set and also enters unit 1 in the weapons of both partners. A weapon
    // becomes ready, and gets its training bonus, when its last listed partner is entered, so b's
    // weapon still waits for unit 3.
    EvaluateCollabPartners(a, *wa, &world, sources);
    EXPECT_EQ(wa->partners, (std::set<std::int32_t>{2, 3}));
    EXPECT_EQ(wb->partners, (std::set<std::int32_t>{1}));
    EXPECT_TRUE(wa->ready);
    EXPECT_FALSE(wb->ready);
    // The user's own level does not count: a is at 0, and the partners average (2 + 3) / 2 = 2.5.
    EXPECT_EQ(wa->definition.power, 1250);  // levels 2 and 3 on rank A: 200 + 100 x 0.5
    EXPECT_EQ(wb->definition.power, 1000);

    EvaluateCollabPartners(b, *wb, &world, sources);
    EXPECT_TRUE(wb->ready);
    EXPECT_EQ(wb->definition.power, 1150);  // levels 0 and 3: x 1.5 -> 100 + 50
    EXPECT_TRUE(wc->ready);                 // both partners known now
    EXPECT_EQ(wc->partners, (std::set<std::int32_t>{1, 2}));
    EXPECT_EQ(wc->definition.power, 1100);  // levels 0 and 2: x 1 -> 100
    EXPECT_EQ(wa->definition.power, 1250);  // ready once, modified once

    // The unit leaves: the partners' instances forget it.
    UnlinkCollabWeapon(*wa, a, &world, &characters);
    EXPECT_EQ(wb->partners, (std::set<std::int32_t>{3}));
    EXPECT_EQ(wc->partners, (std::set<std::int32_t>{2}));
}

// Unit 7 is in the partner set but not on the map. The first call drops that id and stops before
// training and items; the second finds just unit 2 and runs to the end.
TEST_F(WeaponModifiers, APartnerGoneStopsTheCollaborationModifiers)
{
    CMapUnit* a = Unit(1, 10, unit_side::kPlayer, 5);
    a->status.items = {{12, 0}};
    CCollabWeapon* w = Give<CCollabWeapon>(a, 11, weapon_kind::FIGHT_COLLAB, 1);
    w->definition.upgradeRank = 0;
    w->definition.power = 1000;
    w->definition.ammunition = 4;
    w->partners = {2, 7};
    Unit(2, 20, unit_side::kPlayer, 6);
    TrainRoster(20, 5);
    ApplyCollabWeaponBattleModifiers(*w, a, &world, false, sources);
    EXPECT_EQ(w->partners, (std::set<std::int32_t>{2}));
    EXPECT_EQ(w->currentAmmo, 4);               // steps before the partners still ran
    EXPECT_EQ(w->definition.power, 1000);       // no training
    EXPECT_EQ(w->definition.hitCorrection, 0);  // no items

    ApplyCollabWeaponBattleModifiers(*w, a, &world, false, sources);
    // Level 5 at rank 0 adds 100 for each of the first three levels and 200 for each of the next
    // two, giving 1700.
    EXPECT_EQ(w->definition.power, 1000 + 100 + 100 + 100 + 200 + 200);
    EXPECT_EQ(w->definition.hitCorrection, 10);
}

TEST_F(WeaponModifiers, PartnersMatchDescendantsOfTheListedCharacter)
{
    auto add = [&](int id, CCharaDefinition* parent) {
        auto d = std::make_unique<CCharaDefinition>();
        d->id = id;
        d->parent.Reset(parent);
        return characters.Insert(id, std::move(d));
    };
    // The parent has to be inserted first, since the child stores a pointer to it.
    CCharaDefinition* base = add(20, nullptr);
    add(21, base);
    Unit(1, 10, unit_side::kPlayer, 5);
    CMapUnit* grown = Unit(2, 21, unit_side::kPlayer, 6);
    EXPECT_EQ(FindSideUnitByChara(&world, 20, unit_side::kPlayer, &characters), grown);
    // Without the character database the ancestry cannot be followed, so unit 2, which is
    // character 21, no longer matches 20.
    EXPECT_EQ(FindSideUnitByChara(&world, 20, unit_side::kPlayer, nullptr), nullptr);
    EXPECT_EQ(FindSideUnitByChara(&world, 21, unit_side::kEnemy, &characters), nullptr);
}

// Without a unit or without a world there is nothing to look up or link: no instance is found
// and the collaboration weapon stays as it was, its partner standing by notwithstanding.
TEST_F(WeaponModifiers, NoUnitOrNoWorldFindsAndLinksNothing)
{
    CMapUnit* a = Unit(1, 10, unit_side::kPlayer, 5);
    CMapUnit* b = Unit(2, 20, unit_side::kPlayer, 6);
    CCollabWeapon* wa = Give<CCollabWeapon>(a, 11, weapon_kind::FIGHT_COLLAB, 1);
    // Both weapons name each other, so a link would form if the null argument did not stop it; the
    // empty partner set is thus a real result.
    Give<CCollabWeapon>(b, 12, weapon_kind::FIGHT_COLLAB, 2)->definition.partners = {{10, 1}};
    wa->definition.partners = {{20, 2}};
    wa->definition.power = 1000;
    const struct {
        const char* what;
        CMapUnit* unit;
        CSlgWorld* world;
    } rows[] = {{"no unit", nullptr, &world}, {"no world", a, nullptr}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(FindUnitWeaponByDef(r.unit, 1, r.world), nullptr);
        EvaluateCollabPartners(r.unit, *wa, r.world, sources);
        EXPECT_TRUE(wa->partners.empty());
        EXPECT_FALSE(wa->ready);
        EXPECT_EQ(wa->definition.power, 1000);
    }
    // With unit and world both given, the same lookup succeeds, which shows that the null results
    // above come from the missing argument.
    EXPECT_EQ(FindUnitWeaponByDef(a, 1, &world), wa);
}

TEST_F(WeaponModifiers, CollaborationUseConsumesEachPartnersOwnWeapon)
{
    CMapUnit* a = Unit(1, 10, unit_side::kPlayer, 5);
    CMapUnit* b = Unit(2, 20, unit_side::kPlayer, 6);
    CCollabWeapon* wa = Give<CCollabWeapon>(a, 11, weapon_kind::FIGHT_COLLAB, 1);
    CCollabWeapon* wb = Give<CCollabWeapon>(b, 12, weapon_kind::FIGHT_COLLAB, 2);
    // Equal ammunition and cost on both weapons mean one use should leave each at 2 rounds and
    // charge each unit 30 EN.
    for (CCollabWeapon* w : {wa, wb}) {
        w->definition.ammunition = 3;
        w->currentAmmo = 3;
        w->definition.enCost = 30;
    }
    wa->definition.partners = {{20, 2}};
    wb->definition.partners = {{10, 1}};
    wa->partners = {2};
    wb->partners = {1};
    ConsumeCollabWeapon(*wa, a, &world, &characters);
    EXPECT_EQ(wa->currentAmmo, 2);
    EXPECT_EQ(a->status.used[CBattleValues::kEn], 30);
    EXPECT_EQ(wb->currentAmmo, 2);
    EXPECT_EQ(b->status.used[CBattleValues::kEn], 30);

    // A partner gone from the world ends the walk (ascending ids); the user still pays.
    wa->partners = {0, 2};
    ConsumeCollabWeapon(*wa, a, &world, &characters);
    EXPECT_EQ(wa->currentAmmo, 1);
    EXPECT_EQ(wb->currentAmmo, 2);
}

} // namespace
} // namespace VDR
