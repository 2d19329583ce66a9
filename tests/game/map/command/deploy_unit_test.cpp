// Deployment: which record a unit's values come from, the hand-over raise of enemies, the
// roster written for the player's side, the value-changing items and the strategy.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/save_archive.h"
#include "game/data/ability_effect.h"
#include "game/data/chara_database.h"
#include "game/data/item_effects.h"
#include "game/data/progress_store.h"
#include "game/map/ai/ai_strategies.h"
#include "game/map/command/deploy_unit.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "tests/game/map/map_doubles.h"

namespace VDR {
namespace {

// Records which item ids reached the unit, and with which slot.
class CRecordingItemHooks : public IUnitEffectHooks {
public:
    // The hooks note the call and leave the unit as it is, so item effects never blur the battle
    // values that the tests compare.
    void ApplyToUnit(const CAbilityEffect&, int id, CMapUnit*, int value) const override
    {
        applied.emplace_back(id, value);
    }
    // The three checks answer no, so nothing in these tests can be triggered, activated or
    // targeted through the hooks.
    bool RollTrigger(const CAbilityEffect&, int, CMapUnit*, CMapUnit*, int, CSlgWorld*) const override { return false; }
    bool CanActivate(const CAbilityEffect&, int, CMapUnit*, int, CSlgWorld*) const override { return false; }
    bool CanTarget(const CAbilityEffect&, int, CMapUnit*, int, CSlgWorld*) const override { return false; }
    void Use(const CAbilityEffect&, int id, CMapUnit*, int value, CSlgWorld*) const override
    {
        uses.emplace_back(id, value);
    }
    // The hook methods are const, so both lists have to be mutable. Entries are pairs of item id
    // and slot value in call order, which lets a test check the order too.
    mutable std::vector<std::pair<int, int>> applied;
    mutable std::vector<std::pair<int, int>> uses;
};

constexpr int kChara = 4;
constexpr int kAliasChara = 6;  // shares the record of kChara

// Holds two characters with equal definitions, an empty progress store and a world wired to them.
// The world keeps plain pointers to the databases, so it is declared last: members are destroyed
// in reverse order, and the world goes first while its databases still exist.
struct DeployFixture : ::testing::Test {
    DeployFixture()
    {
        // The flag names are registered before any test sets a flag by name. The two ids differ,
        // so HANDOVER and ENEMY_TRAIN cannot overwrite each other.
        GlobalTables().flagIds.Add("HANDOVER", 900);
        GlobalTables().flagIds.Add("ENEMY_TRAIN", 901);
        GlobalTables().charaAliases[kAliasChara] = kChara;
        // The alias gets its own definition with the same values, so a deployment under either id
        // starts from 1000 HP and differs in nothing but the id.
        for (int id : {kChara, kAliasChara}) {
            auto d = std::make_unique<CCharaDefinition>();
            d->id = id;
            d->battle[CBattleValues::kHp] = 1000;
            d->battle[CBattleValues::kEn] = 200;
            d->battle[CBattleValues::kTough] = 300;
            d->battle[CBattleValues::kQuick] = 400;
            characters.Insert(id, std::move(d));
        }
        items.Load("no_item_icons.xml");
        items.SetUnitHooks(&hooks);
        world.databases.characters = &characters;
        world.databases.progress = &progress;
        world.databases.items = &items;
        // The world takes ownership of the battle data. The raw pointer is fetched before the
        // move, because the unique_ptr is empty afterwards.
        auto data = std::make_unique<test::CPlainBattleData>();
        battle = data.get();
        world.SetBattleData(std::move(data));
    }
    // The alias table is global and outlives the fixture, so the entry is taken out again.
    // Otherwise id 6 would still be an alias in tests that run later in the same program.
    ~DeployFixture() override { GlobalTables().charaAliases.erase(kAliasChara); }

    // The battle values a record gives the character, as the oracle of a deployment.
    CBattleValues ValuesOf(CRosterRecord record)
    {
        // A level change of 0 keeps the record's level and just computes the values into a blank
        // status. The record comes in by value because the call takes a non-const pointer, so the
        // caller's record cannot change.
        CMapUnitStatus status;
        characters.ApplyLevelChange(status, kChara, &record, 0);
        return status.battle;
    }
    void TrainingRecord(int number, int step)
    {
        // Files a level 7 record whose four ability steps and weapon level all equal step. Level 7
        // differs from the default level 1, so a test can tell whether this record or a fresh one
        // was used.
        CRosterRecord r(kChara);
        r.level = 7;
        for (int k : {CBattleValues::kHp, CBattleValues::kEn, CBattleValues::kTough, CBattleValues::kQuick})
            r.trainSteps[k] = step;
        r.weaponLevel = step;
        battle->AddRoster(number, r);
    }
    int Deploy(CMapUnit& unit, int chara, int side, int record, int aiType = 1, std::vector<std::int32_t> params = {})
    {
        // Each unit gets the id 77, so a test that deploys more than once into the world's unit
        // list has to clear it in between.
        return DeployUnit(chara, 77, side, record, aiType, params, unit, world);
    }

    CCharaDatabase characters;
    CProgressStore progress;
    CItemRegistry items;
    CRecordingItemHooks hooks;
    test::CPlainBattleData* battle = nullptr;
    CSlgWorld world;
};

TEST_F(DeployFixture, EnemiesOfAHandoverPlayAreRaisedWithinTenAndNoOtherSide)
{
    // Step 9 lies one below the limit: a raise of 1 reaches 10 exactly, while a raise of 3 would
    // give 12 and has to be cut to 10. A raise of -5 gives 4.
    TrainingRecord(0, 9);
    struct Row {
        const char* what;
        int handover;  // -1: the flag is absent
        int enemyTrain;
        int side;
        int expectedStep;
    } rows[] = {
        {"raised and capped", 1, 3, unit_side::kEnemy, 10},
        {"second hand-over value", 2, 1, unit_side::kEnemy, 10},
        {"neutral units are not raised", 1, 3, unit_side::kNeutral, 9},
        {"player units are not raised", 1, 3, unit_side::kPlayer, 9},
        {"player units are not raised on the second value", 2, 3, unit_side::kPlayer, 9},
        {"no hand-over play", 0, 3, unit_side::kEnemy, 9},
        {"flag absent", -1, 3, unit_side::kEnemy, 9},
        {"a negative raise stops at 0", 1, -5, unit_side::kEnemy, 4},
        {"a huge raise stops at 10", 1, 2000000000, unit_side::kEnemy, 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Clears the flags and rosters of the row before. Without it, the roster written for a
        // player row would break the later enemy rows, which expect none, and the "flag absent"
        // row would still find HANDOVER set.
        progress.Reset();
        if (r.handover >= 0)
            progress.SetFlag("HANDOVER", r.handover);
        progress.SetFlag("ENEMY_TRAIN", r.enemyTrain);
        CMapUnit unit;
        ASSERT_EQ(Deploy(unit, kChara, r.side, 0), deploy_result::kOk);
        // This is a copy, so setting the expected steps does not touch the record in the battle
        // data that the next row deploys from.
        CRosterRecord expected = *battle->FindRoster(0);
        for (int k : {CBattleValues::kHp, CBattleValues::kEn, CBattleValues::kTough, CBattleValues::kQuick})
            expected.trainSteps[k] = r.expectedStep;
        EXPECT_EQ(unit.status.battle, ValuesOf(expected));
        EXPECT_EQ(unit.status.level, 7);
        EXPECT_EQ(unit.id, 77);
        EXPECT_EQ(unit.side, r.side);
        // The raise has to work on a copy of the record. If it were written back, record 0 would
        // hold 10 after the first row and each further enemy placed from it would climb again.
        EXPECT_EQ(battle->FindRoster(0)->trainSteps[CBattleValues::kHp], 9);
        EXPECT_EQ(battle->FindRoster(0)->weaponLevel, 9);
        if (r.side == unit_side::kPlayer) {
            // A player unit goes on from its roster record, which takes the copy as it is.
            EXPECT_EQ(unit.battleRecordIndex, -1);
            const CRosterRecord* roster = progress.GetRoster(kChara, false);
            ASSERT_NE(roster, nullptr);
            EXPECT_EQ(roster->trainSteps[CBattleValues::kHp], r.expectedStep);
            EXPECT_EQ(roster->weaponLevel, r.expectedStep);
        } else {
            // Computer units keep drawing on the training record, which itself stays unraised.
            EXPECT_EQ(unit.battleRecordIndex, 0);
            EXPECT_EQ(progress.GetRoster(kChara, false), nullptr);
        }
    }
}

TEST_F(DeployFixture, HandoverWithoutEnemyTrainRaisesNothing)
{
    // ENEMY_TRAIN is not set here, so the raise counts as 0 and the steps stay at 6 although
    // HANDOVER is on.
    TrainingRecord(2, 6);
    progress.SetFlag("HANDOVER", 1);
    CMapUnit unit;
    ASSERT_EQ(Deploy(unit, kChara, unit_side::kEnemy, 2), deploy_result::kOk);
    EXPECT_EQ(unit.status.battle, ValuesOf(*battle->FindRoster(2)));
}

// A map saved and resumed on a hand-over play gives back the enemies it deployed: one from its
// roster (no training record) unraised, one from a training record raised by ENEMY_TRAIN, both
// exactly as they were placed.
TEST_F(DeployFixture, AResumeOnAHandoverPlayRebuildsTheEnemiesAsTheyWereDeployed)
{
    // Roster and training record both start at HP step 2, so the rows differ by the raise alone:
    // the roster enemy stays at 2, the one from the record gets 2 + 3 = 5.
    TrainingRecord(0, 2);
    progress.GetRoster(kChara, true)->trainSteps[CBattleValues::kHp] = 2;
    progress.SetFlag("HANDOVER", 1);
    progress.SetFlag("ENEMY_TRAIN", 3);
    struct Row {
        const char* what;
        int record;
        int hpStep;  // the HP training step the deployed values come from
    } rows[] = {
        {"from the roster", -1, 2},
        {"from a training record", 0, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Both rows use id 77, so the unit and its entry among the enemies are removed before the
        // next one is added.
        world.units.clear();
        world.enemyIds.clear();
        auto made = std::make_unique<CMapUnit>();
        ASSERT_EQ(Deploy(*made, kChara, unit_side::kEnemy, r.record), deploy_result::kOk);
        // The status is copied now because the unit itself moves into the world a few lines later.
        const CMapUnitStatus deployed = made->status;
        CRosterRecord expected(kChara);
        // Record -1 means the roster, so the level comes from there, while record 0 carries level
        // 7. Only the HP step is filled in, which is why this record serves for comparing HP and
        // not the other values.
        expected.level = r.record < 0 ? progress.GetRoster(kChara, false)->level : 7;
        expected.trainSteps[CBattleValues::kHp] = r.hpStep;
        EXPECT_EQ(deployed.battle[CBattleValues::kHp], ValuesOf(expected)[CBattleValues::kHp]);
        world.AddUnit(77, std::move(made), true);

        orvascoEngine::CSaveArchive saved;
        saved.SetStoring(true);
        world.Serialize(&saved);
        CSlgWorld resumed;
        // The resumed world shares the databases, so the hand-over flags are still set during the
        // rebuild. A second raise would show as step 8 instead of 5, a forgotten one as 2, and a
        // raised roster enemy as 5 instead of 2.
        resumed.databases = world.databases;
        auto data = std::make_unique<test::CPlainBattleData>();
        data->AddRoster(0, *battle->FindRoster(0));
        resumed.SetBattleData(std::move(data));
        orvascoEngine::CSaveArchive load;
        *load.GetBuffer() = *saved.GetBuffer();
        load.SetStoring(false);
        // Loading and reloading are separate steps in this order: the units have to be back from
        // the save before the battle data is applied to them again.
        ASSERT_TRUE(resumed.LoadWorld(&load));
        resumed.ReloadBattleData();
        const CMapUnit* again = resumed.FindUnit(77);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->status.battle[CBattleValues::kHp], deployed.battle[CBattleValues::kHp]);
        EXPECT_EQ(again->status.battle, deployed.battle);
        EXPECT_EQ(again->status.level, deployed.level);
    }
}

TEST_F(DeployFixture, PlayerFromATrainingRecordContinuesFromItsRoster)
{
    TrainingRecord(1, 14);  // out-of-range steps are carried as they are
    CMapUnit first;
    ASSERT_EQ(Deploy(first, kChara, unit_side::kPlayer, 1, 0), deploy_result::kOk);
    EXPECT_EQ(first.battleRecordIndex, -1);
    const CRosterRecord* roster = progress.GetRoster(kChara, false);
    ASSERT_NE(roster, nullptr);
    EXPECT_EQ(roster->level, 7);
    EXPECT_EQ(roster->trainSteps[CBattleValues::kHp], 14);
    EXPECT_EQ(roster->weaponLevel, 14);
    EXPECT_EQ(first.status.battle, ValuesOf(*battle->FindRoster(1)));

    // A second deployment by roster shows the record's values, not the definition's.
    CMapUnit second;
    // Record -1 reads the roster that the first deployment wrote, so both units must end up with
    // the same level and values.
    ASSERT_EQ(Deploy(second, kChara, unit_side::kPlayer, -1, 0), deploy_result::kOk);
    EXPECT_EQ(second.status.level, 7);
    EXPECT_EQ(second.status.battle, first.status.battle);
    // Guards the comparison above: if training had no effect, both units would show the
    // definition's 1000 HP and still be equal.
    EXPECT_NE(second.status.battle[CBattleValues::kHp], 1000);
}

TEST_F(DeployFixture, AnAliasWritesTheSharedRecordUnderTheAliasId)
{
    TrainingRecord(3, 2);
    CMapUnit unit;
    ASSERT_EQ(Deploy(unit, kAliasChara, unit_side::kPlayer, 3, 0), deploy_result::kOk);
    // Looking up id 4 or id 6 must give the very same object, and the store must hold a single
    // entry, not one for each id. The entry carries the id 4.
    const CRosterRecord* shared = progress.GetRoster(kChara, false);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, progress.GetRoster(kAliasChara, false));
    EXPECT_EQ(shared->characterId, kChara);
    EXPECT_EQ(shared->trainSteps[CBattleValues::kEn], 2);
    EXPECT_EQ(progress.Rosters().size(), 1u);
}

TEST_F(DeployFixture, AnUndefinedRecordNumberFilesADefaultRecord)
{
    // Nothing was filed under number 5, so the deployment has to create the record and keep it in
    // the battle data. The fresh record has level 1 and no training, which leaves the HP at the
    // definition's 1000.
    CMapUnit unit;
    ASSERT_EQ(Deploy(unit, kChara, unit_side::kEnemy, 5), deploy_result::kOk);
    const CRosterRecord* filed = battle->FindRoster(5);
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(filed->level, 1);
    EXPECT_EQ(filed->expNext, 500);
    EXPECT_EQ(filed->weaponLevel, 0);
    EXPECT_EQ(unit.status.level, 1);
    EXPECT_EQ(unit.status.battle[CBattleValues::kHp], 1000);
}

TEST_F(DeployFixture, ByRosterCreatesTheMissingRecord)
{
    CMapUnit unit;
    ASSERT_EQ(Deploy(unit, kChara, unit_side::kPlayer, -1, 0), deploy_result::kOk);
    // With false the lookup does not create a record, so the check cannot bring about what it
    // looks for.
    EXPECT_NE(progress.GetRoster(kChara, false), nullptr);
    EXPECT_EQ(unit.battleRecordIndex, -1);
    EXPECT_EQ(unit.status.battle[CBattleValues::kHp], 1000);
}

TEST_F(DeployFixture, AnUnknownCharacterDeploysNothing)
{
    CMapUnit unit;
    // The failure has to come before anything is written: the unit keeps its id of -1 and gets no
    // strategy, and no roster appears for the unknown id.
    EXPECT_EQ(Deploy(unit, 999, unit_side::kPlayer, -1, 0), deploy_result::kNoCharacter);
    EXPECT_EQ(unit.id, -1);
    EXPECT_FALSE(unit.ai);
    EXPECT_TRUE(progress.Rosters().empty());
}

TEST_F(DeployFixture, OnlyValueChangingItemsAreApplied)
{
    CRosterRecord r(kChara);
    r.items = {{0, 0}, {5, 1}, {10, 2}, {29, 3}};  // a consumable, a status item, a weapon item, both
    battle->AddRoster(0, r);
    CMapUnit unit;
    ASSERT_EQ(Deploy(unit, kChara, unit_side::kEnemy, 0), deploy_result::kOk);
    // The slot is passed on as the record has it and is not counted anew: item 29 is the second
    // one applied but still arrives with 3.
    EXPECT_EQ(hooks.applied, (std::vector<std::pair<int, int>>{{5, 1}, {29, 3}}));
}

TEST_F(DeployFixture, StrategiesFallBackBySide)
{
    // Type 12 is not one that can be built, so the side decides: a player unit is handed to the
    // player, an enemy or neutral unit gets the strategy that does nothing.
    struct Row {
        int type;
        std::vector<std::int32_t> params;
        int side;
        int expectedType;
    } rows[] = {
        {ai_type::NORMAL, {}, unit_side::kEnemy, ai_type::NORMAL},
        {ai_type::WAIT, {3}, unit_side::kEnemy, ai_type::WAIT},
        {12, {}, unit_side::kPlayer, ai_type::PLAYER},
        {12, {}, unit_side::kEnemy, ai_type::NO},
        {-1, {}, unit_side::kNeutral, ai_type::NO},
        // A short list is built with the missing parameters' defaults.
        {ai_type::NORMAL_PARAM, {1}, unit_side::kEnemy, ai_type::NORMAL_PARAM},
        {ai_type::NORMAL_PARAM, {1}, unit_side::kPlayer, ai_type::NORMAL_PARAM},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        CMapUnit unit;
        ASSERT_EQ(Deploy(unit, kChara, r.side, -1, r.type, r.params), deploy_result::kOk);
        ASSERT_TRUE(unit.ai);
        // The unit holds its strategy through an interface, so the cast is needed to reach Type().
        auto* built = dynamic_cast<CAiStrategyBase*>(unit.ai.get());
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->Type(), r.expectedType);
        EXPECT_EQ(unit.ai->IsComputer(), r.expectedType != ai_type::PLAYER);
    }
}

TEST_F(DeployFixture, TheWorldsFactoryBuildsTheStrategy)
{
    test::CRecordingAiFactory factory;
    world.aiFactory = &factory;
    CMapUnit unit;
    ASSERT_EQ(Deploy(unit, kChara, unit_side::kEnemy, -1, 5, {1, 2, 3}), deploy_result::kOk);
    // A known type takes a single request to the factory, and the parameters arrive unchanged and
    // in order.
    ASSERT_EQ(factory.built.size(), 1u);
    EXPECT_EQ(factory.built[0].first, 5);
    EXPECT_EQ(factory.built[0].second, (std::vector<std::int32_t>{1, 2, 3}));
    CMapUnit other;
    ASSERT_EQ(Deploy(other, kChara, unit_side::kEnemy, -1, 40), deploy_result::kOk);
    // Type 40 adds two requests to the first one, 1 + 2 = 3: one for the type itself, which yields
    // no strategy, then one for the fallback NO.
    ASSERT_EQ(factory.built.size(), 3u);
    EXPECT_EQ(factory.built[2].first, ai_type::NO);
}

} // namespace
} // namespace VDR
