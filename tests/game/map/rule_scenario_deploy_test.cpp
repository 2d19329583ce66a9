// Enemies brought onto a map by its start script, played through the map scene itself: one from
// its character's own roster (train="-1"), one from the battle list's training record 0, on a
// first play and on a handed-over one; then the map is saved through the scene's continue file
// and resumed by a new scene from it. The values each enemy gets are worked out by hand from the
// deployment and training rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/data/chara_database.h"
#include "game/data/item_effects.h"
#include "game/data/progress_store.h"
#include "game/data/skill_effects.h"
#include "game/gui/script_commands.h"
#include "game/map/rules/item_hooks.h"
#include "game/map/script/script_parser.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/states/slg_scene.h"
#include "game/tables/global_tables.h"
#include "tests/engine/files/scoped_base_folder.h"
#include "tests/game/map/battle_fixture.h"
#include "tests/scratch_folder.h"

namespace VDR::test::deploy_scenario {
namespace {

constexpr int kChara = 4;
constexpr int kFromRoster = 21;
constexpr int kFromRecord = 22;
constexpr int kNeutral = 23;
constexpr int kStartEvent = 700;
constexpr int kBattle = 5;
constexpr int kSword = 900;  // the character's weapon

// The map's start script: both enemies are created, get their character's weapons and are set
// down on cells 9 and 19; a neutral unit from the same record stands on 29.
const char* const kStartScript =
    "<addchara no=\"21\" train=\"-1\" chara=\"RAIDER\" phase=\"ENEMY\" action=\"NO\"/>"
    "<setweapon no=\"21\"/>"
    "<addmap no=\"21\" index=\"9\" way=\"LEFT\" effect=\"NO\"/>"
    "<addchara no=\"22\" train=\"0\" chara=\"RAIDER\" phase=\"ENEMY\" action=\"NO\"/>"
    "<setweapon no=\"22\"/>"
    "<addmap no=\"22\" index=\"19\" way=\"LEFT\" effect=\"NO\"/>"
    "<addchara no=\"23\" train=\"0\" chara=\"RAIDER\" phase=\"NEUTRAL\" action=\"NO\"/>"
    "<addmap no=\"23\" index=\"29\" way=\"LEFT\" effect=\"NO\"/>";

std::string TempFolder()
{
    static const vdr_test::ScratchFolder folder("vdr_deploy_scenario_");
    return folder.String();
}

// The battle list: its start event is the script; training record 0 holds 9 HP steps and the
// items given.
class CDeployBattleData : public CSideCountBattleData {
public:
    CDeployBattleData(orvascoEngine::ref_ptr<CCommandList> start, const std::vector<CIdValue>& items)
        : m_start(std::move(start))
    {
        names["SLG_START_EVENT"] = kStartEvent;
        CRosterRecord record(kChara);
        record.trainSteps[CBattleValues::kHp] = 9;
        record.items = items;
        AddRoster(0, record);
    }
    CCommandList* GetFunction(int id) override
    {
        return id == kStartEvent ? m_start.get() : CSideCountBattleData::GetFunction(id);
    }

private:
    orvascoEngine::ref_ptr<CCommandList> m_start;
};

// The game's services as the map asks for them: reading the battle list also hands the world
// the game's databases.
class CDeployServices : public CRecordingMapServices {
public:
    CDeployServices() { InstallBattleStates(*this); }
    std::unique_ptr<IBattleData> LoadBattleData(int battleNumber, CSlgWorld& world) override
    {
        calls.push_back("load " + std::to_string(battleNumber));
        world.databases.characters = characters;
        world.databases.progress = &store;
        world.databases.items = &items;
        world.databases.weapons = &weapons;
        return std::make_unique<CDeployBattleData>(start, recordItems);
    }
    // A fade ends at once; each is kept as "out N" or "in N".
    void StartFade(bool out, int frames, std::function<void()> done) override
    {
        fades.push_back((out ? "out " : "in ") + std::to_string(frames));
        if (done)
            done();
    }
    std::vector<std::string> fades;
    CCharaDatabase* characters = nullptr;
    orvascoEngine::ref_ptr<CCommandList> start;
    // As the game's start-up wires them: the items act on map units through the map's hooks.
    CItemRegistry items;
    CWeaponTable weapons;
    std::vector<CIdValue> recordItems;
};

struct DeployPlay {
    DeployPlay()
    {
        CGlobalTables& t = GlobalTables();
        t.charaIds.Add("RAIDER", kChara);
        if (t.flagIds.Find("HANDOVER") < 0)
            t.flagIds.Add("HANDOVER", 900);
        if (t.flagIds.Find("ENEMY_TRAIN") < 0)
            t.flagIds.Add("ENEMY_TRAIN", 901);
        auto d = std::make_unique<CCharaDefinition>();
        d->id = kChara;
        d->battle[CBattleValues::kHp] = 1000;
        d->battle[CBattleValues::kEn] = 200;
        d->battle[CBattleValues::kMove] = 3;
        d->battle[CBattleValues::kJump] = 2;
        d->battle[CBattleValues::kTough] = 300;
        d->battle[CBattleValues::kQuick] = 400;
        d->fund[CFundValues::kSp] = 50;
        characters.Insert(kChara, std::move(d));
        services.characters = &characters;
        services.items.Load("");
        services.items.SetUnitHooks(&ItemUnitHooks());
        services.store.Reset();
        // The character's own roster: 2 HP steps.
        services.store.GetRoster(kChara, true)->trainSteps[CBattleValues::kHp] = 2;
        CSlgWorld parseWorld;
        CSlgBattleData parseData;
        std::size_t stop = 0;
        services.start = ScriptParse(parseWorld, parseData, kStartScript, &stop);
        EXPECT_EQ(stop, std::string(kStartScript).size());
        if (services.start)
            services.start->Append(new CReturnCommand());
    }
    ~DeployPlay()
    {
        if (scene)
            scene.Release();
    }
    // A scene on a 10 x 3 field; args as the caller pushes them (top last).
    CSlgScene* Open(std::vector<int> args)
    {
        scene = orvascoEngine::make_ref<CSlgScene>(&services);
        scene->SetContinuePath(path);
        BuildMap(&scene->World(), Grid(10, 3));
        caller.valueStack.clear();
        for (int v : args)
            caller.PushValue(v);
        caller.input = &input;
        scene->OnInit(caller);
        return scene.get();
    }
    void Frame()
    {
        caller.isUpdatePass = true;
        scene->Process(caller);
        caller.isUpdatePass = false;
        scene->Process(caller);
    }
    // Frames until the three units stand on their cells and the script has ended.
    bool PlayTheStart()
    {
        CSlgWorld& w = scene->World();
        for (int f = 0; f < 600; ++f) {
            const CMapUnit* a = w.FindUnit(kFromRoster);
            const CMapUnit* b = w.FindUnit(kFromRecord);
            const CMapUnit* n = w.FindUnit(kNeutral);
            const int top = scene->StateStack() ? scene->StateStack()->TopSceneId() : -1;
            if (a && b && n && a->placement.cell == 9 && b->placement.cell == 19 && n->placement.cell == 29 &&
                (top == map_state::kPlayerPhase || top == map_state::kAiPhase))
                return true;
            Frame();
        }
        return false;
    }

    vdr_test::ScopedBaseFolder base{TempFolder()};
    std::string path = TempFolder() + "/deploy.con";
    CCharaDatabase characters;
    CDeployServices services;
    CSceneContext caller;
    CMapInput input;
    orvascoEngine::ref_ptr<CSlgScene> scene;
};

struct DeployRow {
    const char* name;
    int handover;    // the HANDOVER flag (0: a first play)
    int enemyTrain;  // the ENEMY_TRAIN flag
    int rosterHp;    // what each enemy's HP is, on the map and again after the resume
    int recordHp;
};
void PrintTo(const DeployRow& row, std::ostream* os) { *os << row.name; }

// HP = 1000 + 1000 x steps x 5 / 100. The roster gives 2 steps, 1100, handed over or not (an
// enemy from its roster is never raised). Record 0 gives 9 steps, 1450; on a handed-over play
// (HANDOVER 1 or 2) the enemy's copy is raised by ENEMY_TRAIN, never above 10 steps. The neutral
// unit from the same record is never raised: 1450.
const DeployRow kDeployRows[] = {
    {"FirstPlay", 0, 3, 1100, 1450},
    {"HandedOver", 1, 3, 1100, 1500},        // 9 + 3 = 12, kept at 10
    {"HandedOverOnce", 2, 1, 1100, 1500},    // 9 + 1 = 10
    {"HandedOverByNothing", 1, 0, 1100, 1450},
};

class RuleScenarioDeploy : public ::testing::TestWithParam<DeployRow> {};

TEST_P(RuleScenarioDeploy, TheEnemiesOnTheMapAndAfterTheResume)
{
    const DeployRow& r = GetParam();
    DeployPlay play;
    ASSERT_TRUE(play.services.start);
    play.services.store.SetFlag("HANDOVER", r.handover);
    play.services.store.SetFlag("ENEMY_TRAIN", r.enemyTrain);
    CSlgScene* first = play.Open({0, kBattle});
    CSlgWorld& w = first->World();
    // A player's unit (a wall under the computer) keeps the map going.
    AddFighter(w, 1, unit_side::kPlayer, 0, 1000, 300, ai_type::WALL_COUNTER);
    w.computerPlayerIds = {1};
    ASSERT_TRUE(play.PlayTheStart());
    const CMapUnit* roster = w.FindUnit(kFromRoster);
    const CMapUnit* record = w.FindUnit(kFromRecord);
    EXPECT_EQ(roster->side, unit_side::kEnemy);
    EXPECT_EQ(record->side, unit_side::kEnemy);
    EXPECT_EQ(roster->status.battle[CBattleValues::kHp], r.rosterHp);
    EXPECT_EQ(record->status.battle[CBattleValues::kHp], r.recordHp);
    EXPECT_EQ(roster->status.GetHp(), r.rosterHp);
    EXPECT_EQ(record->status.GetHp(), r.recordHp);
    EXPECT_EQ(w.FindUnit(kNeutral)->side, unit_side::kNeutral);
    EXPECT_EQ(w.FindUnit(kNeutral)->status.battle[CBattleValues::kHp], 1450);
    // The enemy from a record keeps drawing on it; the record itself is not raised.
    EXPECT_EQ(roster->battleRecordIndex, -1);
    EXPECT_EQ(record->battleRecordIndex, 0);
    EXPECT_EQ(w.FindCharaGrowth(0)->trainSteps[CBattleValues::kHp], 9);
    // The roster is the character's and stays as it was.
    EXPECT_EQ(play.services.store.GetRoster(kChara, false)->trainSteps[CBattleValues::kHp], 2);

    // Saved as the map's SAVE does it, and resumed by a new scene from the continue file.
    ASSERT_EQ(first->SaveInterruptedBattle(), 0);
    CSlgScene* again = play.Open({-1});
    ASSERT_EQ(again->GetState(), slg_scene_state::kResumed);
    CSlgWorld& v = again->World();
    const CMapUnit* roster2 = v.FindUnit(kFromRoster);
    const CMapUnit* record2 = v.FindUnit(kFromRecord);
    ASSERT_NE(roster2, nullptr);
    ASSERT_NE(record2, nullptr);
    EXPECT_EQ(roster2->placement.cell, 9);
    EXPECT_EQ(record2->placement.cell, 19);
    EXPECT_EQ(roster2->status.battle[CBattleValues::kHp], r.rosterHp);
    EXPECT_EQ(record2->status.battle[CBattleValues::kHp], r.recordHp);
    EXPECT_EQ(record2->battleRecordIndex, 0);
    ASSERT_NE(v.FindUnit(kNeutral), nullptr);
    EXPECT_EQ(v.FindUnit(kNeutral)->status.battle[CBattleValues::kHp], 1450);
    EXPECT_EQ(play.services.store.GetRoster(kChara, false)->trainSteps[CBattleValues::kHp], 2);
}

INSTANTIATE_TEST_SUITE_P(Plays, RuleScenarioDeploy, ::testing::ValuesIn(kDeployRows),
                         [](const ::testing::TestParamInfo<DeployRow>& info) { return std::string(info.param.name); });

// The value-changing items the record gives its enemy act once it is placed: each one's bonus is
// added to the values the record built (HP 1450, EN 200, toughness 300, quickness 400, move 3,
// jump 2, SP 50), and the resumed map rebuilds the enemy with the same bonus, not twice.
struct ItemRow {
    const char* name;
    int item;
    int hp, en, tough, quick, move, jump, sp;
};
void PrintTo(const ItemRow& row, std::ostream* os) { *os << row.name; }

const ItemRow kItemRows[] = {
    {"Otsu", 5, 1950, 200, 400, 400, 3, 2, 50},          // HP +500, toughness +100
    {"Wotsu", 6, 2450, 200, 450, 400, 3, 2, 50},         // HP +1000, toughness +150
    {"Neko", 7, 1450, 200, 300, 405, 3, 2, 50},          // quickness +5
    {"Houi", 8, 1450, 200, 300, 415, 3, 2, 50},          // quickness +15
    {"Boot", 9, 1450, 200, 300, 400, 4, 4, 50},          // move +1, jump +2
    {"Maid", 11, 1450, 200, 300, 400, 3, 2, 70},         // SP +20
    {"Gem", 14, 1450, 300, 300, 400, 3, 2, 50},          // EN +100
    {"Korvel", 17, 1450, 200, 300, 400, 3, 2, 50},       // no value change
    {"Pikeward", 19, 1450, 200, 300, 420, 4, 2, 50},     // quickness +20, move +1
    {"Steedra", 21, 1450, 200, 300, 400, 5, 6, 50},      // move +2, jump +4
    {"Rageborn", 24, 2950, 200, 550, 400, 3, 2, 50},     // HP +1500, toughness +250
    {"Peltan", 29, 1450, 200, 500, 420, 4, 4, 50},       // move +1, jump +2, toughness +200, quickness +20
    {"EarringIsNoValueItem", 15, 1450, 200, 300, 400, 3, 2, 50},  // acts at phase starts only
};

class RuleScenarioDeployItems : public ::testing::TestWithParam<ItemRow> {};

TEST_P(RuleScenarioDeployItems, TheBonusOnTheMapAndAfterTheResume)
{
    const ItemRow& r = GetParam();
    DeployPlay play;
    ASSERT_TRUE(play.services.start);
    play.services.recordItems = {CIdValue(r.item, 0)};
    CSlgScene* first = play.Open({0, kBattle});
    AddFighter(first->World(), 1, unit_side::kPlayer, 0, 1000, 300, ai_type::WALL_COUNTER);
    first->World().computerPlayerIds = {1};
    ASSERT_TRUE(play.PlayTheStart());
    auto check = [&r](const CMapUnit* unit) {
        ASSERT_NE(unit, nullptr);
        const CMapUnitStatus& s = unit->status;
        EXPECT_EQ(s.battle[CBattleValues::kHp], r.hp);
        EXPECT_EQ(s.battle[CBattleValues::kEn], r.en);
        EXPECT_EQ(s.battle[CBattleValues::kTough], r.tough);
        EXPECT_EQ(s.battle[CBattleValues::kQuick], r.quick);
        EXPECT_EQ(s.battle[CBattleValues::kMove], r.move);
        EXPECT_EQ(s.battle[CBattleValues::kJump], r.jump);
        EXPECT_EQ(s.fund[CFundValues::kSp], r.sp);
        EXPECT_EQ(s.items.size(), 1u);
    };
    {
        SCOPED_TRACE("placed");
        check(first->World().FindUnit(kFromRecord));
    }
    // The enemy from its roster carries nothing.
    EXPECT_EQ(first->World().FindUnit(kFromRoster)->status.battle[CBattleValues::kHp], 1100);
    ASSERT_EQ(first->SaveInterruptedBattle(), 0);
    CSlgScene* again = play.Open({-1});
    ASSERT_EQ(again->GetState(), slg_scene_state::kResumed);
    {
        SCOPED_TRACE("resumed");
        check(again->World().FindUnit(kFromRecord));
    }
}

INSTANTIATE_TEST_SUITE_P(Items, RuleScenarioDeployItems, ::testing::ValuesIn(kItemRows),
                         [](const ::testing::TestParamInfo<ItemRow>& info) { return std::string(info.param.name); });

// The weapon-improving items the record gives its enemy act on its weapons as they are made:
// the character's one sword (power 300, core and whole range 1 to rangeMax, height reach 1)
// gets the item's hit and critical corrections and, where the sword reaches beyond its minimum,
// ranges + 1 and height reach + n. The resumed map makes the same sword again, not improved twice.
struct WeaponItemRow {
    const char* name;
    int item;
    int rangeMax;
    int hit, critical, allRange, coreRange, height;
};
void PrintTo(const WeaponItemRow& row, std::ostream* os) { *os << row.name; }

const WeaponItemRow kWeaponItemRows[] = {
    {"Kyudo", 10, 2, 0, 0, 3, 3, 3},                // ranges + 1, height + 2
    {"KyudoNotForOneDistance", 10, 1, 0, 0, 1, 1, 1},  // core minimum 1 = core maximum 1
    {"Megane", 12, 2, 10, 0, 2, 2, 1},              // hit + 10
    {"Rod", 13, 2, 0, 20, 2, 2, 1},                 // critical + 20
    {"Bowmark", 20, 2, 20, 0, 3, 3, 5},             // ranges + 1, height + 4, hit + 20
    {"TrueNightblade", 25, 2, 30, 20, 2, 2, 1},     // hit + 30, critical + 20
    {"Peltan", 29, 2, 30, 0, 3, 3, 3},              // ranges + 1, height + 2, hit + 30
    {"Nightblade", 23, 2, 0, 0, 2, 2, 1},           // no effect at all
};

class RuleScenarioDeployWeaponItems : public ::testing::TestWithParam<WeaponItemRow> {};

TEST_P(RuleScenarioDeployWeaponItems, TheSwordOnTheMapAndAfterTheResume)
{
    const WeaponItemRow& r = GetParam();
    DeployPlay play;
    ASSERT_TRUE(play.services.start);
    CWeaponInfo* sword = play.services.weapons.Create(kSword);
    sword->kind = weapon_kind::FIGHT;
    sword->p = true;
    sword->power = 300;
    sword->coreRangeMax = r.rangeMax;
    sword->allRangeMax = r.rangeMax;
    play.characters.Find(kChara)->weapons = {kSword};
    play.services.recordItems = {CIdValue(r.item, 0)};
    CSlgScene* first = play.Open({0, kBattle});
    AddFighter(first->World(), 1, unit_side::kPlayer, 0, 1000, 300, ai_type::WALL_COUNTER);
    first->World().computerPlayerIds = {1};
    ASSERT_TRUE(play.PlayTheStart());
    auto check = [&r](CSlgWorld& w, int unitId, bool improved) {
        const CMapUnit* unit = w.FindUnit(unitId);
        ASSERT_NE(unit, nullptr);
        ASSERT_EQ(unit->status.weaponIds.size(), 1u);
        const CWeapon* weapon = w.FindWeapon(unit->status.weaponIds[0]);
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(weapon->definitionId, kSword);
        EXPECT_EQ(weapon->definition.hitCorrection, improved ? r.hit : 0);
        EXPECT_EQ(weapon->definition.criticalCorrection, improved ? r.critical : 0);
        EXPECT_EQ(weapon->definition.allRangeMax, improved ? r.allRange : r.rangeMax);
        EXPECT_EQ(weapon->definition.coreRangeMax, improved ? r.coreRange : r.rangeMax);
        EXPECT_EQ(weapon->definition.height, improved ? r.height : 1);
    };
    {
        SCOPED_TRACE("placed");
        check(first->World(), kFromRecord, true);
        // The enemy from its roster carries nothing: its sword is as defined.
        check(first->World(), kFromRoster, false);
    }
    ASSERT_EQ(first->SaveInterruptedBattle(), 0);
    CSlgScene* again = play.Open({-1});
    ASSERT_EQ(again->GetState(), slg_scene_state::kResumed);
    {
        SCOPED_TRACE("resumed");
        check(again->World(), kFromRecord, true);
        check(again->World(), kFromRoster, false);
    }
}

INSTANTIATE_TEST_SUITE_P(Items, RuleScenarioDeployWeaponItems, ::testing::ValuesIn(kWeaponItemRows),
                         [](const ::testing::TestParamInfo<WeaponItemRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VDR::test::deploy_scenario

namespace VDR::test::deploy_scenario {
namespace {

// The levelled skills the character learns at level 1 shape every unit built from it: each
// level of SPUP adds 6 SP (50 + 6 x 2 = 62), each level of MOVE_UP 1 move and 2 jump (move 3 + 1,
// jump 2 + 2); the values come back the same when the map is resumed.
TEST(RuleScenarioDeployLearning, TheLevelledSkillsOnTheMapAndAfterTheResume)
{
    DeployPlay play;
    ASSERT_TRUE(play.services.start);
    CCharaDefinition* d = play.characters.Find(kChara);
    d->learning.InsertSkill({1, CIdValue(skill::SPUP, 2)});
    d->learning.InsertSkill({1, CIdValue(skill::MOVE_UP, 1)});
    CSlgScene* first = play.Open({0, kBattle});
    AddFighter(first->World(), 1, unit_side::kPlayer, 0, 1000, 300, ai_type::WALL_COUNTER);
    first->World().computerPlayerIds = {1};
    ASSERT_TRUE(play.PlayTheStart());
    for (int id : {kFromRoster, kFromRecord, kNeutral}) {
        SCOPED_TRACE(id);
        const CMapUnit* u = first->World().FindUnit(id);
        EXPECT_EQ(u->status.GetSp(), 62);
        EXPECT_EQ(u->status.GetMove(), 4);
        EXPECT_EQ(u->status.GetJump(), 4);
    }
    ASSERT_EQ(first->SaveInterruptedBattle(), 0);
    CSlgScene* again = play.Open({-1});
    ASSERT_EQ(again->GetState(), slg_scene_state::kResumed);
    for (int id : {kFromRoster, kFromRecord, kNeutral}) {
        SCOPED_TRACE(id);
        const CMapUnit* u = again->World().FindUnit(id);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->status.GetSp(), 62);
        EXPECT_EQ(u->status.GetMove(), 4);
        EXPECT_EQ(u->status.GetJump(), 4);
    }
}

} // namespace
} // namespace VDR::test::deploy_scenario
