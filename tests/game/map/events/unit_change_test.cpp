/*
 * Checks the code that changes units in the middle of a map: giving a unit its weapon instances,
 * playing it off the map, deleting it, and replacing it with another character under the same unit
 * id. The weapons, the exit and the deletion find their unit through the target-unit variable,
 * while the character change takes its unit from the value stack. The tests place units first, set
 * that variable or push operands, run the function or state, and then look at the units, the
 * cell's picture and the stored records.
 */
#include "game/map/events/unit_change_states.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/data/chara_database.h"
#include "game/data/progress_store.h"
#include "game/data/skill_effects.h"
#include "game/data/weapon.h"
#include "game/map/states/clip_state.h"
#include "game/map/view/map_view.h"
#include "game/map/view/unit_sprite.h"
#include "game/map/world/world.h"
#include "tests/game/gui/symbol_test_util.h"
#include "tests/game/map/map_doubles.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

using test::Keyframe;

class UnitChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.databases.weapons = &table;
        test::BuildMap(&world, test::Grid(4, 4));
    }
    void Define(int id, int kind, int power)
    {
        CWeaponInfo* info = table.Create(id);
        info->kind = kind;
        info->power = power;
    }

    CWeaponTable table;
    test::CSceneWorld world;
};

TEST_F(UnitChangeTest, WeaponInstancesTakeConsecutiveIdsAndRankByPowerWithinTheirKind)
{
    Define(10, weapon_kind::FIGHT, 50);
    Define(11, weapon_kind::FIGHT, 50);
    Define(12, weapon_kind::MAGIC, 30);
    Define(13, 99, 10);
    Define(15, weapon_kind::CURE, 0);
    Define(16, weapon_kind::FIGHT, 20);
    CMapUnit* unit = test::PlaceUnit(&world, 1, 0, 0);
    // Each entry uses up one id from 100 on, in this order: 10 is 100, 13 is 101, 11 is 102, 14 is
    // 103, 12 is 104, 15 is 105 and 16 is 106. Definition 13 has an unknown kind and 14 was not
    // defined.
    unit->status.weaponIds = {10, 13, 11, 14, 12, 15, 16};
    world.SetVariable(world_var::kNextWeaponId, 100);
    world.SetVariable(world_var::kTargetUnit, 1);

    CreateUnitWeapons(world);
    EXPECT_EQ(unit->status.weaponIds, (std::vector<std::int32_t>{100, 101, 102, 103, 104, 105, 106}));
    EXPECT_EQ(world.GetVariable(world_var::kNextWeaponId), 107);
    EXPECT_TRUE(unit->hasWeapons);
    // Unknown kinds and definitions the table lacks make no instance but use their id.
    EXPECT_EQ(world.FindWeapon(101), nullptr);
    EXPECT_EQ(world.FindWeapon(103), nullptr);
    ASSERT_NE(world.FindWeapon(105), nullptr);
    EXPECT_NE(dynamic_cast<CCureWeapon*>(world.FindWeapon(105)), nullptr);
    EXPECT_EQ(unit->status.cureWeaponId, 105);
    EXPECT_EQ(world.FindWeapon(100)->definitionId, 10);
    struct Row {
        int id, rank;
    };
    // Ranks count up from 0, starting at the weakest of a kind. Of the fight weapons, 106 has
    // power 20 and gets 0, while 100 and 102 tie at 50 and keep their order in the list, so they
    // get 1 and 2. 104 is the only magic weapon and starts again at 0.
    for (Row row : {Row{106, 0}, Row{100, 1}, Row{102, 2}, Row{104, 0}}) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(world.FindWeapon(row.id)->rank, row.rank);
    }

    // Made once; without a unit nothing happens.
    CreateUnitWeapons(world);
    EXPECT_EQ(world.GetVariable(world_var::kNextWeaponId), 107);
    world.SetVariable(world_var::kTargetUnit, 9);
    CreateUnitWeapons(world);
    EXPECT_EQ(world.GetVariable(world_var::kNextWeaponId), 107);
}

TEST_F(UnitChangeTest, ExitPlaysTheClipOverTheSpriteThenRemovesIt)
{
    CSlgSymbolManager symbols;
    // One clip named BOM with five keyframes. No EXIT clip is defined, so Clip(1) stays null and
    // exit kind 1 has nothing to play.
    ASSERT_TRUE(symbols.ParseText("<symbol>" + test::Graphics(2) + "<movieclip name=\"BOM\" type=\"DEMO\"><layer>" +
                                      Keyframe("G1") + Keyframe("G1") + Keyframe("G1") + Keyframe("G1") +
                                      Keyframe("G1") + "</layer></movieclip></symbol>",
                                  ""));
    world.symbols = &symbols;

    struct Row {
        const char* why;
        int kind;
        bool sprite;
        bool leaves;   // the unit is off the map and its sprite gone at the end
        int frames;    // updates until the state is done
        bool hidden;   // the sprite was hidden on the way
    };
    const Row rows[] = {
        {"BOM clip: its five frames, then one to leave", 0, true, true, 7, true},
        {"EXIT clip missing: counts as played out", 1, true, true, 1, false},
        {"no exit kind", 5, true, true, 1, false},
        {"no unit graphic", 0, false, false, 1, false},
    };
    CUnitExitState state;
    state.Reset(world);
    ASSERT_NE(state.Clip(0), nullptr);
    EXPECT_EQ(state.Clip(1), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        CMapUnit* unit = test::PlaceUnit(&world, 1, 0, 5);
        // The cell takes the sprite over in SetUnit; in the row without a graphic the test has to
        // delete it itself.
        auto* sprite = new CDrawObject();
        sprite->SetX(40);
        sprite->SetY(-24);
        if (row.sprite)
            DrawnCell(world, 5)->SetUnit(1, sprite);
        else
            delete sprite;
        world.SetVariable(world_var::kTargetUnit, 1);
        world.ctx.PushValue(row.kind);
        state.OnInit(world);
        EXPECT_TRUE(world.ctx.valueStack.empty());
        // The unit leaves its cell as soon as the state starts, before a frame has run, while its
        // sprite still stands there for the clip.
        EXPECT_EQ(unit->placement.cell, row.leaves ? -1 : 5);
        if (row.hidden) {
            // The clip plays over the sprite: placed from the sprite's place on the map.
            CDrawState own, clipAt, spriteAt;
            // With false the draw state holds the clip's own offset, with true the place including
            // its parents. The difference is what the parents add, and that must be the sprite's
            // full place on the map.
            state.Clip(0)->GetDrawState(own, false);
            state.Clip(0)->GetDrawState(clipAt, true);
            sprite->GetDrawState(spriteAt, true);
            EXPECT_EQ(state.Clip(0)->GetParent().get(), sprite);
            EXPECT_EQ(clipAt.x - own.x, spriteAt.x);
            EXPECT_EQ(clipAt.y - own.y, spriteAt.y);
        }
        int frames = 0;
        bool hidden = false;
        // State 2 means done; the limit of 40 keeps a state that never ends from hanging the test.
        while (state.GetState() < 2 && frames < 40) {
            world.ctx.isUpdatePass = true;
            state.Process(world);
            world.ctx.isUpdatePass = false;
            state.Process(world);
            // The sprite may be read only while the cell still holds it, because removing it from
            // the cell can destroy it.
            if (row.sprite && DrawnCell(world, 5)->FindChild(CMapCell::kUnitLayer))
                hidden = hidden || !sprite->IsVisible();
            ++frames;
        }
        EXPECT_EQ(frames, row.frames);
        EXPECT_EQ(hidden, row.hidden);
        if (row.sprite) {
            EXPECT_EQ(DrawnCell(world, 5)->FindChild(CMapCell::kUnitLayer) == nullptr, row.leaves);
        }
        EXPECT_EQ(world.GetVariable(world_var::kTargetUnit), -1);
        // The same clip serves all rows, so it must have been taken off the sprite again by the
        // end of each.
        EXPECT_EQ(state.Clip(0)->GetParent().get(), nullptr);
        DrawnCell(world, 5)->ClearUnit();
        world.DeleteUnit(1);
    }
}

TEST_F(UnitChangeTest, DeleteUnitStateDropsTheUnitOfTheVariable)
{
    test::PlaceUnit(&world, 4, 1, 2);
    world.SetVariable(world_var::kTargetUnit, 4);
    CDeleteUnitState state;
    state.Update(world);
    EXPECT_EQ(world.FindUnit(4), nullptr);
    // The unit is already gone, so a second update has nothing to delete and must get by without
    // it.
    state.Update(world);
}

// The base for character changes on a 3 by 3 map: unit 10, an enemy of character kOld on cell 4,
// is replaced by kNew. The operands are the unit id, the new character, the training record to
// use, the way that record's level is raised and an offset to the level. A training record of -1
// keeps the old unit's source.
class ChangeCharaTest : public ::testing::Test {
protected:
    static constexpr int kOld = 4, kNew = 5;

    void SetUp() override
    {
        for (int id : {kOld, kNew}) {
            auto d = std::make_unique<CCharaDefinition>();
            d->id = id;
            d->battle[CBattleValues::kHp] = 100;
            characters.Insert(id, std::move(d));
        }
        world.databases.characters = &characters;
        world.databases.progress = &progress;
        world.aiFactory = &aiFactory;
        auto data = std::make_unique<test::CPlainBattleData>();
        battle = data.get();
        world.SetBattleData(std::move(data));
        test::BuildMap(&world, test::Grid(3, 3));
    }
    // An enemy of kOld from training record 3 on cell 4, with its picture.
    CMapUnit* Old(int actionState)
    {
        CMapUnit* unit = test::PlaceUnit(&world, 10, unit_side::kEnemy, 4, actionState);
        unit->status.id = kOld;
        unit->battleRecordIndex = 3;
        unit->ai = aiFactory.CreateAi(2, {6, 1});
        unit->placement.facing = 3;
        // Facing, links, morale and the item command's 0 must carry over to the new unit, while
        // pinch goes back to 0.
        unit->placement.pinch = 1;
        unit->placement.commands[unit_command::kItem] = 0;
        unit->linkedUnits = {11};
        unit->status.morale = 130;
        auto* picture = new CUnitSprite();
        picture->unitId = 10;
        DrawnCell(world, 4)->SetUnit(10, picture);
        return unit;
    }
    void Change(int unitId, int chara, int train, int mode, int offset)
    {
        // Pushed back to front, so the unit id is on top of the stack and the offset at the
        // bottom.
        for (int v : {offset, mode, train, chara, unitId})
            world.ctx.PushValue(v);
        CChangeCharaState state;
        state.OnInit(world);
        EXPECT_TRUE(world.ctx.valueStack.empty());
    }
    // A player unit on cell id - 50.
    void Player(int id, int level, bool alive = true)
    {
        // Ids from 50 fill the cells from 0. Id 54 would land on cell 4, where Old puts its enemy.
        CMapUnit* u = test::PlaceUnit(&world, id, unit_side::kPlayer, id - 50);
        u->status.level = level;
        u->status.battle[CBattleValues::kHp] = 10;
        if (!alive)
            u->placement.actionState = unit_state::kDead;
    }

    CCharaDatabase characters;
    CProgressStore progress;
    test::CRecordingAiFactory aiFactory;
    test::CPlainBattleData* battle = nullptr;
    test::CSceneWorld world;
};

TEST_F(ChangeCharaTest, TheNewUnitKeepsPlaceStrategyLinksAndMorale)
{
    Old(unit_state::kAfter);
    world.SetVariable(world_var::kPhaseSide, unit_side::kEnemy);
    Change(10, kNew, -1, 0, 0);
    CMapUnit* unit = world.FindUnit(10);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->status.id, kNew);
    EXPECT_EQ(unit->side, unit_side::kEnemy);
    EXPECT_EQ(unit->placement.cell, 4);
    EXPECT_EQ(unit->placement.facing, 3);
    EXPECT_EQ(unit->placement.pinch, 0);
    EXPECT_EQ(unit->placement.commands[unit_command::kItem], 0);
    EXPECT_EQ(unit->placement.actionState, unit_state::kAfter);
    EXPECT_EQ(unit->linkedUnits, std::vector<std::int32_t>{11});
    EXPECT_EQ(unit->status.morale, 130);
    EXPECT_FALSE(unit->hasWeapons);
    EXPECT_EQ(aiFactory.built.back(), (std::pair<int, std::vector<std::int32_t>>{2, {6, 1}}));
    // Its source is the old unit's training record; it is listed once.
    EXPECT_EQ(unit->battleRecordIndex, 3);
    EXPECT_EQ(world.enemyIds, std::vector<std::int32_t>{10});
    // A new picture stands on the cell.
    EXPECT_EQ(UnitIdOfLayerObject(DrawnCell(world, 4)->FindChild(CMapCell::kUnitLayer)), 10);
    EXPECT_NE(dynamic_cast<CUnitSprite*>(DrawnCell(world, 4)->FindChild(CMapCell::kUnitLayer))->FindChild(0), nullptr);
}

TEST_F(ChangeCharaTest, TheActionStateFollowsThePhase)
{
    struct Row {
        int before, phaseSide, after;
    };
    // With phase side 1, a unit in state 0 stays at 0 and one in state 2 or 4 ends in 4. With
    // phase side 0, a 4 goes back to 0.
    for (Row row : {Row{0, 1, 0}, Row{4, 1, 4}, Row{4, 0, 0}, Row{2, 1, 4}}) {
        SCOPED_TRACE(row.before * 10 + row.phaseSide);
        world.DeleteUnit(10);
        world.enemyIds.clear();
        Old(row.before);
        world.SetVariable(world_var::kPhaseSide, row.phaseSide);
        Change(10, kNew, -1, 0, 0);
        EXPECT_EQ(world.FindUnit(10)->placement.actionState, row.after);
    }
}

TEST_F(ChangeCharaTest, ATrainingRecordIsRaisedToThePlayersLevels)
{
    struct Row {
        const char* why;
        std::vector<int> levels;  // living player units
        int mode, offset;
        int expected;
    };
    // Record 6 starts at level 15 and is raised but not lowered. The average of 30 and 50 is 40;
    // the maximum gives 50 + 5 = 55, and 50 + 70 = 120 is cut to 99. The average of 10 and 12 is
    // 11, below 15, so nothing changes. With no players, neither an average nor the offset of 3
    // applies.
    const Row rows[] = {
        {"average", {30, 50}, 1, 0, 40},
        {"maximum plus offset", {30, 50}, 2, 5, 55},
        {"never above 99", {30, 50}, 2, 70, 99},
        {"never lowered", {10, 12}, 1, 0, 15},
        {"no mode", {30, 50}, 0, 0, 15},
        {"an empty player list", {}, 1, 3, 15},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        world.ClearUnits();
        world.playerIds.clear();
        world.enemyIds.clear();
        CRosterRecord record(kNew);
        record.level = 15;
        battle->rosters.insert_or_assign(6, record);
        int id = 50;
        for (int level : row.levels)
            Player(id++, level);
        Old(0);
        Change(10, kNew, 6, row.mode, row.offset);
        EXPECT_EQ(battle->rosters.at(6).level, row.expected);
        EXPECT_EQ(world.FindUnit(10)->battleRecordIndex, 6);
    }
    // The average divides by every entry of the list, the fallen ones too.
    world.ClearUnits();
    world.playerIds.clear();
    world.enemyIds.clear();
    battle->rosters.insert_or_assign(6, CRosterRecord(kNew));
    Player(50, 40);
    Player(51, 90, false);
    Old(0);
    Change(10, kNew, 6, 1, 0);
    // Only the living unit's 40 is summed but both entries are counted: 40 / 2 = 20. Leaving the
    // fallen one out would give 40, and adding its 90 would give 65.
    EXPECT_EQ(battle->rosters.at(6).level, 20);
}

// The new unit's support counters start at its own support skill levels, as a phase's start
// sets them; a unit without the skill keeps none.
TEST_F(ChangeCharaTest, TheSupportCountersStartAtTheNewUnitsSkillLevels)
{
    struct Row {
        const char* why;
        std::vector<CIdValue> skillLevels;  // of the training record the new unit draws on
        int attacks, defences;
    };
    const Row rows[] = {
        {"both support skills", {{skill::BACKUPATTACK, 2}, {skill::BACKUPDEFENCE, 3}}, 2, 3},
        {"defence support only", {{skill::BACKUPDEFENCE, 1}}, 0, 1},
        {"no support skill", {}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        world.ClearUnits();
        world.enemyIds.clear();
        CRosterRecord record(kNew);
        record.skillLevels = row.skillLevels;
        battle->rosters.insert_or_assign(6, record);
        Old(0);
        // Training record 6 supplies the skill levels, and mode 0 leaves its level alone.
        Change(10, kNew, 6, 0, 0);
        const CMapUnit* unit = world.FindUnit(10);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->status.supportAttacksLeft, row.attacks);
        EXPECT_EQ(unit->status.supportDefencesLeft, row.defences);
    }
}

TEST_F(ChangeCharaTest, ARosterUnitHandsItsRecordOn)
{
    // With -1 the record is handed on with its items, with -2 without them.
    for (int train : {-1, -2}) {
        SCOPED_TRACE(train);
        progress.ClearRosters();
        world.ClearUnits();
        world.enemyIds.clear();
        CRosterRecord* old = progress.GetRoster(kOld, true);
        old->level = 23;
        old->items = {CIdValue{3, 0}};
        CMapUnit* unit = Old(0);
        // Old builds an enemy, so the side, the record index and both id lists are turned by hand
        // into those of a roster unit; index -1 marks it as one.
        unit->side = unit_side::kPlayer;
        unit->battleRecordIndex = -1;
        world.enemyIds.clear();
        world.playerIds = {10};
        Change(10, kNew, train, 0, 0);
        EXPECT_EQ(progress.GetRoster(kOld, false), nullptr);
        ASSERT_NE(progress.GetRoster(kNew, false), nullptr);
        EXPECT_EQ(progress.GetRoster(kNew, false)->level, 23);
        EXPECT_EQ(progress.GetRoster(kNew, false)->characterId, kNew);
        EXPECT_EQ(progress.GetRoster(kNew, false)->items.size(), train == -2 ? 0u : 1u);
        EXPECT_EQ(world.FindUnit(10)->battleRecordIndex, -1);
    }
}

// Training records are numbered from 0: a unit of the battle list's first record is no roster
// unit, so it draws on that record again and no character's progress moves.
TEST_F(ChangeCharaTest, AUnitOfTheFirstTrainingRecordDrawsOnItAgain)
{
    progress.GetRoster(kOld, true)->level = 23;
    CRosterRecord first(kNew);
    first.level = 31;
    battle->rosters.insert_or_assign(0, first);
    CMapUnit* unit = Old(0);
    // If 0 were treated like -1, the level 23 record would move from kOld to kNew, which the
    // checks below rule out.
    unit->battleRecordIndex = 0;
    Change(10, kNew, -1, 0, 0);
    ASSERT_NE(world.FindUnit(10), nullptr);
    EXPECT_EQ(world.FindUnit(10)->battleRecordIndex, 0);
    ASSERT_NE(progress.GetRoster(kOld, false), nullptr);
    EXPECT_EQ(progress.GetRoster(kOld, false)->level, 23);
    EXPECT_EQ(progress.GetRoster(kNew, false), nullptr);
}

TEST_F(ChangeCharaTest, WithoutTheUnitOrTheCharacterNothingChanges)
{
    CMapUnit* unit = Old(0);
    // Character 77 is not in the database. Getting the same pointer back means the old unit was
    // kept, not deleted and built again.
    Change(10, 77, -1, 0, 0);
    EXPECT_EQ(world.FindUnit(10), unit);
    EXPECT_EQ(unit->status.id, kOld);
    Change(12, kNew, -1, 0, 0);
    EXPECT_EQ(world.FindUnit(12), nullptr);
    EXPECT_EQ(world.units.size(), 1u);
}

} // namespace
} // namespace VDR
