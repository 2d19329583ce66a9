// World queries that reach the screen, the character and face data, and the resume rebuild.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/ref_ptr.h"
#include "engine/files/save_archive.h"
#include "game/data/ability_effect.h"
#include "game/data/chara_database.h"
#include "game/data/face_table.h"
#include "game/data/item_effects.h"
#include "game/data/progress_store.h"
#include "game/data/weapon_training.h"
#include "game/gui/weapon_fillers.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/panel.h"
#include "game/gui/symbol_manager.h"
#include "game/gui/text_object.h"
#include "game/map/rules/item_hooks.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "map_doubles.h"
#include "map_fixture.h"
#include "tests/game/gui/gui_test_support.h"
#include "game/gui/ability_look.h"

namespace VDR {
namespace {

// Map symbols whose graphic name has a sprite of the given height.
orvascoEngine::ref_ptr<CSymbolManager> Symbols(const char* name, int height)
{
    auto symbols = orvascoEngine::make_ref<CSymbolManager>();
    SpriteRecord record;
    record.rect = {0, 0, 10, height};
    symbols->Sprites().DefineSprite("body", record);
    auto def = std::make_unique<CSymbolDef>(SymbolGraphic, 0, 1);
    def->slots[0] = symbols->Sprites().FindSpriteId("body");
    std::unique_ptr<CSymbolDef> rejected;
    symbols->DefineSymbol(name, std::move(def), &rejected);
    return symbols;
}

struct ScreenFixture : ::testing::Test {
    ScreenFixture()
    {
        test::BuildMap(&world, test::Line(3));
        for (int i = 0; i < 3; ++i)
            DrawnCell(world, i)->SetX(64 * i);
        world.map->SetX(100);
        world.map->SetY(50);
        world.ctx.input = &input;
    }
    test::CSceneWorld world;
    test::ScriptedInput input;
};

TEST_F(ScreenFixture, TargetPositionsByMode)
{
    CMapUnit* actor = test::PlaceUnit(&world, 1, 0, 1);
    CMapUnit* target = test::PlaceUnit(&world, 2, 1, 2, unit_state::kAfter);
    actor->placement.facing = 3;
    actor->mapSymbols = Symbols("BEFORE_RIGHT", 40);
    target->mapSymbols = Symbols("AFTER_LEFT", 21);
    target->placement.facing = 5;  // read as facing & 3: left
    world.SetVariable(world_var::kActingUnit, 1);
    world.SetVariable(world_var::kTargetUnit, 2);
    world.SetVariable(world_var::kCursorCell, 0);
    input.x = 7;
    input.y = 9;

    struct Row {
        int mode, x, y;
    } rows[] = {
        {0, 100 + 64 + 32, 50 + 14},      // the acting unit's cell
        {1, 100 + 128 + 32, 50 + 14},     // the target unit's cell
        {2, 7, 9},                        // the pointer
        {3, 100 + 64 + 32, 50 + 16 - 20}, // raised by half of BEFORE_RIGHT
        {4, 100 + 128 + 32, 50 + 16 - 10},// AFTER_LEFT (after acting), half of 21
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        int x = -1, y = -1;
        // The pointer is handed in from the scene's input; the other modes leave it aside.
        ASSERT_TRUE(world.GetTargetScreenPos(r.mode, &x, &y, ScreenPoint{input.x, input.y}));
        EXPECT_EQ(x, r.x);
        EXPECT_EQ(y, r.y);
    }
    int px = -1, py = -1;
    EXPECT_FALSE(world.GetTargetScreenPos(2, &px, &py)) << "no pointer handed in";
    EXPECT_EQ(px, -1);
    world.FocusOn(4);
    EXPECT_EQ(world.cameraX, 100 + 128 + 32);
    EXPECT_EQ(world.cameraY, 50 + 6);
    // The focus point, where the states open their rings, follows.
    EXPECT_EQ(world.focusX, 100 + 128 + 32);
    EXPECT_EQ(world.focusY, 50 + 6);

    // Without its graphic the unit is not raised; off the map it has no position and the
    // camera stays; without an acting unit mode 0 falls back to the cursor cell.
    actor->placement.facing = 0;
    int x = 0, y = 0;
    ASSERT_TRUE(world.GetTargetScreenPos(3, &x, &y));
    EXPECT_EQ(y, 50 + 16);
    actor->placement.cell = -1;
    EXPECT_FALSE(world.GetTargetScreenPos(3, &x, &y));
    ASSERT_TRUE(world.GetTargetScreenPos(0, &x, &y));
    EXPECT_EQ(x, 100 + 32);
    world.SetVariable(world_var::kTargetUnit, 99);
    world.FocusOn(1);
    EXPECT_EQ(world.cameraX, 100 + 128 + 32);
    world.SetVariable(world_var::kCursorCell, -1);
    EXPECT_FALSE(world.GetTargetScreenPos(0, &x, &y));
}

TEST(WorldLookups, CharacterDescendantsAndFaceGroups)
{
    test::CSceneWorld world;
    test::BuildMap(&world, test::Line(4));
    CCharaDatabase characters;
    auto parent = std::make_unique<CCharaDefinition>();
    parent->id = 10;
    CCharaDefinition* p = characters.Insert(10, std::move(parent));
    auto child = std::make_unique<CCharaDefinition>();
    child->id = 11;
    child->parent = orvascoEngine::ref_ptr<CCharaDefinition>(p, false);
    characters.Insert(11, std::move(child));
    CFaceTable faces;
    faces.AddToGroup(5, 6);
    world.databases.characters = &characters;
    world.databases.faces = &faces;

    CMapUnit* enemy = test::PlaceUnit(&world, 1, 1, 0);
    enemy->status.id = 11;
    enemy->status.faceNumber = 6;
    CMapUnit* player = test::PlaceUnit(&world, 2, 0, 1);
    player->status.id = 10;
    player->status.faceNumber = 7;

    EXPECT_EQ(world.FindSideUnitByChara(10, 1), 1);  // a descendant of 10
    EXPECT_EQ(world.FindSideUnitByChara(11, 0), -1); // 10 does not descend from 11
    EXPECT_EQ(world.FindSideUnitByChara(10, 0), 2);
    EXPECT_EQ(world.FindSideUnitByChara(10, 3), -1);
    EXPECT_EQ(world.FindUnitIdByFace(5), 1);  // face 6 stands for 5
    EXPECT_EQ(world.FindUnitIdByFace(7), 2);
    EXPECT_EQ(world.FindUnitIdByFace(6), 1);
    EXPECT_EQ(world.FindUnitIdByFace(8), -1);
}

TEST(WorldLookups, CountsUnitsByShapeDirection)
{
    test::CSceneWorld world;
    test::BuildMap(&world, test::Line(6));
    world.SizeRangeBuckets(4);
    struct Mark {
        int cell, unit, side, a, b, bucket;
    } marks[] = {
        {1, 1, 1, 4, -2, 0},  // the diamond counts as direction 0
        {2, 2, 1, 1, 3, 1},   // marked from two directions
        {3, 3, 0, 1, -2, 1},  // of the side that asks: not counted
        {4, 4, 1, 2, -2, 3},  // beyond the asked distances
    };
    for (const Mark& m : marks) {
        test::PlaceUnit(&world, m.unit, m.side, m.cell);
        world.GetCell(m.cell)->marks.shapeDirA = m.a;
        world.GetCell(m.cell)->marks.shapeDirB = m.b;
        world.AddShapeEntry(m.bucket, m.unit, m.cell);
    }
    world.AddReachEntry(0, 4, 4);  // reach entries are not shapes
    int counts[4];
    bool fixed[4];
    world.CountUnitsByDirection(1, 2, 0, 2, counts, fixed);
    EXPECT_EQ((std::vector<int>(counts, counts + 4)), (std::vector<int>{1, 1, 0, 1}));
    EXPECT_EQ((std::vector<bool>(fixed, fixed + 4)), (std::vector<bool>{false, true, false, true}));
    // Any side when negative; a distance range past the buckets reads only what exists.
    world.CountUnitsByDirection(1, 100, -1, -1, counts, fixed);
    EXPECT_EQ((std::vector<int>(counts, counts + 4)), (std::vector<int>{1, 2, 1, 1}));
    world.FindUnit(2)->placement.actionState = unit_state::kDead;
    world.CountUnitsByDirection(0, 2, 0, 2, counts, fixed);
    EXPECT_EQ((std::vector<int>(counts, counts + 4)), (std::vector<int>{1, 0, 0, 0}));
}

TEST(WorldGrid, GraphicsReachTheViewsOverlaysWhileTheWorldHoldsThem)
{
    CGuiDef defs;
    ASSERT_TRUE(defs.Parse("<interface><graphic name=\"SQU_GRID_G\"><symbol name=\"NONE\"/></graphic><graphic name=\"SQU_RED_G\"><symbol name=\"NONE\"/></graphic></interface>"));
    auto view = orvascoEngine::make_ref<CSlgMap>();
    {
        test::CSceneWorld world;
        world.SetMap(view);
        world.LoadGridGraphics(defs);
        const COverlaySettings& s = view->overlaySettings;
        ASSERT_TRUE(world.GridGraphic(kGridLines));
        EXPECT_EQ(s.graphics[kGridLines], world.GridGraphic(kGridLines));
        EXPECT_EQ(s.graphics[kGridRed], world.GridGraphic(kGridRed));
        EXPECT_EQ(s.graphics[kGridBlue], nullptr);  // not defined
        EXPECT_EQ(world.GridGraphic(5), nullptr);
    }
    for (CGraphicObject* g : view->overlaySettings.graphics)
        EXPECT_EQ(g, nullptr);
}

// Resuming: the battle-list roster is copied before ENEMY_TRAIN raises it, so a second resume
// builds the same unit; computer units out of play are dropped; map symbols are shared.
struct ResumeFixture : ::testing::Test {
    ResumeFixture()
    {
        GlobalTables().flagIds.Add("HANDOVER", 900);
        GlobalTables().flagIds.Add("ENEMY_TRAIN", 901);
        progress.SetFlag("HANDOVER", 2);
        progress.SetFlag("ENEMY_TRAIN", 3);
        auto d = std::make_unique<CCharaDefinition>();
        d->id = 4;
        d->battle[CBattleValues::kHp] = 1000;
        d->mapFile = "no_such_map_symbols.sym";
        characters.Insert(4, std::move(d));
        world.databases.characters = &characters;
        world.databases.progress = &progress;
        auto data = std::make_unique<test::CPlainBattleData>();
        CRosterRecord record(4);
        record.trainSteps[CBattleValues::kHp] = 2;
        record.weaponLevel = 9;
        record.items = {{7, 0}};
        data->AddRoster(0, record);
        battle = data.get();
        world.SetBattleData(std::move(data));
        world.aiFactory = &factory;
        test::BuildMap(&world, test::Line(4));
    }
    CMapUnit* Enemy(int id, int cell)
    {
        CMapUnit* u = test::PlaceUnit(&world, id, 1, cell);
        u->status.id = 4;
        u->battleRecordIndex = 0;
        u->status.level = 3;
        return u;
    }
    CCharaDatabase characters;
    CProgressStore progress;
    test::CPlainBattleData* battle = nullptr;
    test::CRecordingAiFactory factory;
    test::CSceneWorld world;
};

TEST_F(ResumeFixture, EnemyTrainingRaisesACopyOnlyOnce)
{
    CMapUnit* a = Enemy(1, 0);
    a->status.items = {{7, 0}, {8, 1}};
    CMapUnit* b = Enemy(2, 1);
    CMapUnit* gone = Enemy(3, 2);
    gone->ai = factory.CreateAi(2, {});
    gone->placement.actionState = unit_state::kDead;
    world.ReloadBattleData();
    const int hp = a->status.battle[CBattleValues::kHp];
    EXPECT_GT(hp, 1000);
    EXPECT_EQ(world.FindUnit(3), nullptr);
    // The record itself keeps its steps.
    EXPECT_EQ(battle->FindRoster(0)->trainSteps[CBattleValues::kHp], 2);
    EXPECT_EQ(battle->FindRoster(0)->weaponLevel, 9);
    EXPECT_EQ(a->status.level, 3);
    // Units of a side with one map file share one symbol manager.
    ASSERT_TRUE(a->mapSymbols);
    EXPECT_TRUE(a->mapSymbols->IsLoaded());
    EXPECT_EQ(a->mapSymbols.get(), b->mapSymbols.get());

    world.ReloadBattleData();
    EXPECT_EQ(a->status.battle[CBattleValues::kHp], hp);
    // The carried items stay those of the continue file.
    ASSERT_EQ(a->status.items.size(), 2u);
    EXPECT_EQ(a->status.items[1].id, 8);

    // Without the hand-over play the enemy is built from the record alone.
    progress.SetFlag("HANDOVER", 0);
    world.ReloadBattleData();
    EXPECT_LT(a->status.battle[CBattleValues::kHp], hp);
}

// What a unit carries is applied on a resume as placement applies it: the status items raise
// the rebuilt values, while the upkeep items (the phase start's healing, EN and morale) are
// already in the saved figures. Resuming one file twice gives the same unit.
TEST_F(ResumeFixture, ResumingTwiceGivesTheSameUnitFieldForField)
{
    CItemRegistry items;
    items.Load("no_item_icons.xml");
    items.SetUnitHooks(&ItemUnitHooks());
    world.databases.items = &items;
    CMapUnit* a = Enemy(1, 0);
    // OTSU (a status item), EARRING, KESTREL, RUNEHAND (upkeep items).
    a->status.items = {{5, 0}, {15, 1}, {18, 2}, {22, 3}};
    a->status.used[CBattleValues::kHp] = 400;
    a->status.used[CBattleValues::kEn] = 30;
    a->status.morale = 90;
    auto bytes = [&] {
        orvascoEngine::CSaveArchive ar;
        ar.SetStoring(true);
        a->Serialize(&ar);
        return *ar.GetBuffer();
    };
    world.ReloadBattleData();
    const std::vector<std::uint8_t> first = bytes();
    EXPECT_EQ(a->status.used[CBattleValues::kHp], 400);
    EXPECT_EQ(a->status.used[CBattleValues::kEn], 30);
    EXPECT_EQ(a->status.morale, 90);
    const int hp = a->status.battle[CBattleValues::kHp];
    for (int again = 0; again < 2; ++again) {
        world.ReloadBattleData();
        EXPECT_EQ(bytes(), first) << "resume " << again + 2;
    }
    // The status item is on the rebuilt maximum.
    a->status.items = {{15, 1}};
    world.ReloadBattleData();
    EXPECT_EQ(a->status.battle[CBattleValues::kHp], hp - 500);
}

TEST(RosterTraining, LevelsRiseWithinZeroToTen)
{
    CRosterRecord r;
    r.trainSteps[CBattleValues::kHp] = 9;
    r.trainSteps[CBattleValues::kMove] = 1;
    r.weaponLevel = 4;
    r.AddTrainingLevels(3);
    EXPECT_EQ(r.trainSteps[CBattleValues::kHp], 10);
    EXPECT_EQ(r.trainSteps[CBattleValues::kEn], 3);
    EXPECT_EQ(r.trainSteps[CBattleValues::kMove], 1);  // move is not trained
    EXPECT_EQ(r.weaponLevel, 7);
    r.AddTrainingLevels(-20);
    EXPECT_EQ(r.trainSteps[CBattleValues::kHp], 0);
    EXPECT_EQ(r.weaponLevel, 0);
}

// The registries show an id through their own definitions, key + "_G", "_T", "_B".
TEST(RegistryIcons, DisplayHelpersUseTheKeyOfTheId)
{
    CItemRegistry items;
    CGuiDef& looks = InstallAbilityLook(items);
    items.Load("no_item_icons.xml");  // a missing file still creates every effect
    EXPECT_TRUE(items.Find(0));
    ASSERT_TRUE(looks.Parse("<interface><text name=\"MEDI_T\">Salve</text></interface>"));
    CHoverText text;
    ApplyAbilityText(items, &text, 0);
    EXPECT_EQ(text.GetLabelText(), "Salve");
    CHoverText untouched;
    ApplyAbilityText(items, &untouched, -1);
    ApplyAbilityText(items, &untouched, 23);  // no effect object
    EXPECT_EQ(untouched.GetLabelText(), "");
    CStateButton button;
    EXPECT_FALSE(ApplyAbilityButtonWithHandler(items, &button, -1, {}, 3));
    EXPECT_FALSE(ApplyAbilityButtonWithHandler(items, &button, 28, {}, 3));
    EXPECT_TRUE(ApplyAbilityButtonWithHandler(items, &button, 1, {}, 3));  // CURRY_B is missing: bound anyway
}

// A registry given no look shows nothing, as one whose look lacks every id: its buttons are
// still bound, so that a ring of them still answers.
TEST(RegistryIcons, WithoutALookNothingIsShownAndButtonsAreStillBound)
{
    CItemRegistry items;
    items.Load("no_item_icons.xml");
    EXPECT_EQ(AbilityDefinitions(items), nullptr);
    CHoverText text;
    ApplyAbilityText(items, &text, 0);
    EXPECT_EQ(text.GetLabelText(), "");
    CStateButton button;
    EXPECT_FALSE(ApplyAbilityButtonWithHandler(items, &button, -1, {}, 3));
    EXPECT_FALSE(ApplyAbilityButtonWithHandler(items, &button, 28, {}, 3));
    EXPECT_TRUE(ApplyAbilityButtonWithHandler(items, &button, 1, {}, 3));
    LoadAbilityButtonPictures(items, 1);  // nothing to load, and no fault
}

TEST(WeaponIcons, KeysFromThePanelsNameTable)
{
    CGuiDef defs;
    ASSERT_TRUE(defs.Parse("<interface><panel name=\"P\"><widget name=\"FT\"><obj/></widget>"
                           "<widget name=\"GATTAI\"><obj/></widget></panel></interface>"));
    std::unique_ptr<CGuiObject> made(defs.CreateObject("P"));
    auto* panel = dynamic_cast<IPanel*>(made.get());
    ASSERT_TRUE(panel);
    EXPECT_EQ(GetWeaponAttrIcon(false, false, true, true, *panel), 0);
    EXPECT_EQ(GetWeaponAttrIcon(false, false, false, false, *panel), -1);
    EXPECT_EQ(GetWeaponAttrIcon(true, false, false, false, *panel), -1);  // "P" is not in it
    EXPECT_EQ(GetWeaponKindIcon(2, *panel), 1);
    EXPECT_EQ(GetWeaponKindIcon(0, *panel), -1);
}

} // namespace
} // namespace VDR
