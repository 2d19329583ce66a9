/*
 * Checks a map unit's own rules and then the script command that changes the same fields, on small
 * line maps. Maxima sit in battle and fund and the part taken in used, so a test writes one array
 * and reads back what is left. The command tests share a fixture that calls Execute directly; the
 * last ones go through Process, which also depends on the kind of context and its update flag.
 */
#include <gtest/gtest.h>

#include "engine/files/save_archive.h"
#include "game/gui/script_commands.h"
#include "game/map/ai/ai_strategies.h"
#include "game/map/script/unit_param_command.h"
#include "game/map/world/world.h"
#include "map_doubles.h"
#include "map_fixture.h"

namespace VDR {
namespace {

// Writes the maxima and no used amounts, so the unit starts with hp HP, 100 EN and 60 SP unspent.
// A cell of -1 leaves it off the map.
CMapUnit* Unit(CSlgWorld* w, int id, int side, int cell, int hp = 100)
{
    CMapUnit* u = test::PlaceUnit(w, id, side, cell);
    u->status.battle[CBattleValues::kHp] = hp;
    u->status.battle[CBattleValues::kEn] = 100;
    u->status.fund[CFundValues::kSp] = 60;
    return u;
}

// A positive amount is damage, a negative one heals, and the pinch flag is worked out again on
// each call. 70 off 100 leaves 30 and sets it; one point back leaves 31 and clears it. 5000 stops
// at 100 used and -5000 at 0 used, so no excess carries over into the next call.
TEST(MapUnit, HpDamageIsBoundedAndPinchFollowsIt)
{
    test::CSceneWorld w;
    test::BuildMap(&w, test::Line(2));
    CMapUnit* u = Unit(&w, 1, 0, 0);
    u->AddHpDamage(70);
    EXPECT_EQ(u->status.GetHp(), 30);
    EXPECT_EQ(u->placement.pinch, 1);
    u->AddHpDamage(-1);
    EXPECT_EQ(u->placement.pinch, 0);  // 31 of 100
    u->AddHpDamage(5000);
    EXPECT_EQ(u->status.GetHp(), 0);
    EXPECT_EQ(u->placement.pinch, 1);
    u->AddHpDamage(-5000);
    EXPECT_EQ(u->status.used[CBattleValues::kHp], 0);
    EXPECT_EQ(u->placement.pinch, 0);
    u->status.battle[CBattleValues::kHp] = 1;  // 0 of 1 is in pinch
    u->AddHpDamage(1);
    EXPECT_EQ(u->placement.pinch, 1);
    u->AddHpDamage(-1);
    EXPECT_EQ(u->placement.pinch, 0);
    // With a maximum of 0 nothing is left of nothing, which a bare comparison could take for
    // pinch. The call with 0 damage is there to have the flag worked out again.
    u->status.battle[CBattleValues::kHp] = 0;
    u->AddHpDamage(0);
    EXPECT_EQ(u->placement.pinch, 0);  // no maximum, no pinch
}

// The refresh costs 10 morale and holds the result within 50 and 150: 55 gives 45, raised to 50;
// 165 gives 155, cut to 150; 100 gives 90. The same call clears the 40 EN used and reloads the
// weapon to its definition's 6 rounds.
TEST(MapUnit, RefreshEnLowersMoraleWithinBounds)
{
    test::CSceneWorld w;
    CMapUnit* u = Unit(&w, 1, 0, -1);
    u->hasWeapons = 1;
    u->status.weaponIds = {4};
    auto weapon = CreateWeapon(0);
    weapon->definition.ammunition = 6;
    w.AddWeapon(4, std::move(weapon));
    u->status.used[CBattleValues::kEn] = 40;
    for (auto [before, after] : {std::pair{55, 50}, std::pair{165, 150}, std::pair{100, 90}}) {
        u->status.morale = before;
        u->RefreshEn(&w, true);
        EXPECT_EQ(u->status.morale, after) << before;
    }
    EXPECT_EQ(u->status.GetEn(), 100);
    EXPECT_EQ(w.FindWeapon(4)->currentAmmo, 6);
    // The search takes a definition id but answers the weapon's id in the world, 4 for definition
    // 33. With hasWeapons at 0 it answers -1 although weaponIds still holds the 4.
    w.FindWeapon(4)->definitionId = 33;
    EXPECT_EQ(u->FindWeaponByDef(33, &w), 4);
    u->hasWeapons = 0;
    EXPECT_EQ(u->FindWeaponByDef(33, &w), -1);
}

// A negative cell or a negative state makes both answers false. State 6 is the one row where they
// differ: alive, but not active.
TEST(MapUnit, AliveAndActiveByState)
{
    struct Row { int state; int cell; bool alive; bool active; };
    for (const Row& r : {Row{0, 0, true, true}, Row{4, 0, true, true}, Row{5, 0, false, false},
                         Row{6, 0, true, false}, Row{7, 0, false, false}, Row{0, -1, false, false},
                         Row{-1, 0, false, false}}) {
        CMapUnit u;
        u.placement.actionState = r.state;
        u.placement.cell = r.cell;
        EXPECT_EQ(u.IsAlive(), r.alive) << r.state << " " << r.cell;
        EXPECT_EQ(u.IsActive(), r.active) << r.state << " " << r.cell;
    }
}

TEST(MapUnit, SavedWithoutStrategyWritesMinusOneAndZero)
{
    CMapUnit u;
    orvascoEngine::CSaveArchive ar;
    ar.SetStoring(true);
    u.Serialize(&ar);
    const auto& b = *ar.GetBuffer();
    ASSERT_GE(b.size(), 8u);
    // The tail is two 32-bit numbers, -1 as four 0xff bytes and then 0. The size check has to come
    // first, since end() - 8 on a shorter buffer is undefined.
    const std::vector<std::uint8_t> tail(b.end() - 8, b.end());
    EXPECT_EQ(tail, (std::vector<std::uint8_t>{0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0}));
}

// The world points to the factory, so the factory is declared first: members are destroyed in
// reverse order and the pointer stays good for the world's whole life.
struct CommandFixture : ::testing::Test {
    CommandFixture()
    {
        test::BuildMap(&world, test::Line(6));
        world.aiFactory = &factory;
    }
    void Run(int target, int kind, int type, std::vector<std::int32_t> values)
    {
        CChangeUnitParamCommand(target, kind, type, std::move(values)).Execute(world);
    }
    test::CRecordingAiFactory factory;
    test::CSceneWorld world;
};

// RATIO_MAX takes a percentage of the maximum, 50% of 1000 = 500 used; RATIO_CURRENT one of what
// is left, so -50% of 500 heals 250 and leaves 750. ABS is the amount itself. Results stop at the
// bounds: 150 EN off 100 leaves 0, and -5 SP on a full fund stays at 0 used.
TEST_F(CommandFixture, AmountsOfHpEnAndSp)
{
    CMapUnit* u = Unit(&world, 1, 0, 0, 1000);
    Run(1, unit_param::HP, unit_param::RATIO_MAX, {50});
    EXPECT_EQ(u->status.used[CBattleValues::kHp], 500);
    Run(1, unit_param::HP, unit_param::RATIO_CURRENT, {-50});
    EXPECT_EQ(u->status.GetHp(), 750);
    Run(1, unit_param::EN, unit_param::ABS, {150});
    EXPECT_EQ(u->status.GetEn(), 0);
    Run(1, unit_param::SP, unit_param::ABS, {-5});
    EXPECT_EQ(u->status.GetSpUsed(), 0);
    Run(1, unit_param::SP, unit_param::RATIO_MAX, {2000000000});  // the product needs 64 bits
    EXPECT_EQ(u->status.GetSpUsed(), 60);
}

// Type 0 writes the value as given, so 200 stands. Type 1 adds, and 100 + 200 = 300 is cut to 150.
TEST_F(CommandFixture, MoraleSetIsUnclampedAndAddIsClamped)
{
    CMapUnit* u = Unit(&world, 1, 0, 0);
    Run(1, unit_param::MENTAL, 0, {200});
    EXPECT_EQ(u->status.morale, 200);
    u->status.morale = 100;
    Run(1, unit_param::MENTAL, 1, {200});
    EXPECT_EQ(u->status.morale, 150);
}

// The value -1 takes a unit out by a route that depends on its state: from kDead to kDeadEvent,
// from ready to kRemoved. The value 4 is written as it is, even over kRemoved.
TEST_F(CommandFixture, ActionStates)
{
    CMapUnit* dead = Unit(&world, 1, 1, 0);
    CMapUnit* ready = Unit(&world, 2, 1, 1);
    dead->placement.actionState = unit_state::kDead;
    Run(1, unit_param::ACT, 0, {-1});
    Run(2, unit_param::ACT, 0, {-1});
    EXPECT_EQ(dead->placement.actionState, unit_state::kDeadEvent);
    EXPECT_EQ(ready->placement.actionState, unit_state::kRemoved);
    Run(2, unit_param::ACT, 0, {4});
    EXPECT_EQ(ready->placement.actionState, 4);
}

// Target -2 means side 1. Of its four units, the one in kDead and the one without a cell are
// passed over, while the one in kDeadEvent still takes the 10 damage.
TEST_F(CommandFixture, SideWideSkipsUnitsThatAreNotAlive)
{
    CMapUnit* a = Unit(&world, 1, 1, 0);
    CMapUnit* b = Unit(&world, 2, 1, 1);
    CMapUnit* c = Unit(&world, 3, 1, 2);
    CMapUnit* d = Unit(&world, 4, 1, -1);
    CMapUnit* other = Unit(&world, 5, 0, 3);
    b->placement.actionState = unit_state::kDead;
    c->placement.actionState = unit_state::kDeadEvent;
    Run(-2, unit_param::HP, unit_param::ABS, {10});
    EXPECT_EQ(a->status.used[0], 10);
    EXPECT_EQ(b->status.used[0], 0);
    EXPECT_EQ(c->status.used[0], 10);
    EXPECT_EQ(d->status.used[0], 0);
    EXPECT_EQ(other->status.used[0], 0);
    // Facing, revealed and partners are for one unit only.
    Run(-2, unit_param::WAY, 0, {3});
    Run(-2, unit_param::APPER, 0, {1});
    Run(-2, unit_param::LOVE, 0, {5});
    EXPECT_EQ(a->placement.facing, 0);
    EXPECT_EQ(a->placement.revealed, 0);
    EXPECT_TRUE(a->linkedUnits.empty());
    Run(1, unit_param::WAY, 0, {3});
    Run(1, unit_param::APPER, 0, {1});
    Run(1, unit_param::LOVE, 0, {5});
    EXPECT_EQ(a->placement.facing, 3);
    EXPECT_EQ(a->placement.revealed, 1);
    EXPECT_EQ(a->linkedUnits, (std::vector<std::int32_t>{5}));
    // -3 is the player side; any other negative the neutral side.
    Run(-3, unit_param::VALID, unit_command::kMove, {0});
    EXPECT_EQ(other->placement.commands[unit_command::kMove], 0);
    EXPECT_EQ(a->placement.commands[unit_command::kMove], 1);
}

// Unit ids start at 0: a target of 0 is the first unit of the battle list, not a side.
TEST_F(CommandFixture, TargetZeroIsTheUnitWithIdZero)
{
    CMapUnit* first = Unit(&world, 0, 1, 0);
    CMapUnit* neutral = Unit(&world, 3, 2, 1);
    Run(0, unit_param::HP, unit_param::ABS, {10});
    Run(0, unit_param::WAY, 0, {2});
    EXPECT_EQ(first->status.used[0], 10);
    EXPECT_EQ(first->placement.facing, 2);
    EXPECT_EQ(neutral->status.used[0], 0);
}

// For VALID the type is an index into the command flags, and 9 and -1 lie outside them. It has to
// be checked before the write, or the 0 would land in a neighbouring field.
TEST_F(CommandFixture, ValidOutsideTheCommandsDoesNothing)
{
    CMapUnit* a = Unit(&world, 1, 1, 0);
    CMapUnit* b = Unit(&world, 2, 1, 1);  // the byte after the command flags
    Run(1, unit_param::VALID, 9, {0});
    Run(1, unit_param::VALID, -1, {0});
    for (std::uint8_t f : a->placement.commands)
        EXPECT_EQ(f, 1);
    EXPECT_EQ(a->hasWeapons, 0);
    (void)b;
}

// The command's type becomes the strategy's type and its values are passed on unchanged. One unit
// starts with a strategy and the other without, so replacing and first setting are both covered.
TEST_F(CommandFixture, ActionBuildsAStrategyThroughTheFactory)
{
    CMapUnit* a = Unit(&world, 1, 1, 0);
    CMapUnit* b = Unit(&world, 2, 1, 1);
    a->SetAi(std::make_unique<test::CRecordingAi>(0, std::vector<std::int32_t>{}));
    Run(-2, unit_param::ACTION, 5, {2, 1, 7});
    ASSERT_NE(a->ai, nullptr);
    ASSERT_NE(b->ai, nullptr);
    CAiParamRecord r;
    a->ai->ExportParams(&r);
    EXPECT_EQ(r.type, 5);
    EXPECT_EQ(r.params, (std::vector<std::int32_t>{2, 1, 7}));
}

// A strategy the factory cannot build (an unknown type) never leaves a unit without one: the
// player's own for side 0, standing still for the others. A short parameter list is no reason
// to fall back: the missing parameters take their defaults.
TEST_F(CommandFixture, ActionThatBuildsNothingFallsBackBySide)
{
    CAiFactory real;
    struct Row {
        const char* name;
        IAiFactory* factory;
        int side;
        int type;
        std::vector<std::int32_t> values;
        int expected;
    };
    const Row rows[] = {
        {"unknown type, enemy", &factory, 1, 40, {}, ai_type::NO},
        {"unknown type, neutral", &factory, 2, -3, {}, ai_type::NO},
        {"unknown type, player", &factory, 0, 40, {}, ai_type::PLAYER},
        {"WAIT without its count, enemy", &real, 1, ai_type::WAIT, {}, ai_type::NORMAL_PARAM},
        {"NORMAL_EVAL short, player", &real, 0, ai_type::NORMAL_EVAL, {0, 0, -1}, ai_type::NORMAL_EVAL},
        {"FIELD_EVAL short, neutral", &real, 2, ai_type::FIELD_EVAL, {1, 2, 3, 4, 5, 6}, ai_type::FIELD_EVAL},
        {"WALL needs no parameters", &real, 1, ai_type::WALL, {}, ai_type::WALL},
    };
    for (const Row& row : rows) {
        test::CSceneWorld w;
        test::BuildMap(&w, test::Line(2));
        w.aiFactory = row.factory;
        CMapUnit* u = Unit(&w, 1, row.side, 0);
        // The unit starts with a NORMAL strategy and no row expects that type back, so a command
        // that left the old one in place would be noticed.
        u->SetAi(std::make_unique<test::CRecordingAi>(ai_type::NORMAL, std::vector<std::int32_t>{}));
        CChangeUnitParamCommand(1, unit_param::ACTION, row.type, row.values).Execute(w);
        ASSERT_NE(u->ai, nullptr) << row.name;
        CAiParamRecord r;
        u->ai->ExportParams(&r);
        EXPECT_EQ(r.type, row.expected) << row.name;
    }
}

TEST_F(CommandFixture, UnknownTargetAndStateKindChangeNothing)
{
    CMapUnit* a = Unit(&world, 1, 1, 0);
    Run(99, unit_param::HP, 0, {10});
    Run(1, unit_param::STATE, 0, {10});
    EXPECT_EQ(a->status.used[0], 0);
    Run(1, unit_param::HP, 0, {});  // no values: an operand of 0
    EXPECT_EQ(a->status.used[0], 0);
}

} // namespace
} // namespace VDR

namespace VDR {
namespace {

// The command runs inside a map script: a player runs the list on the map scene's context over
// the world.
TEST_F(CommandFixture, RunsFromAScriptPlayerOnTheWorld)
{
    // 1000 HP less 300 leaves 700. A second run of the same command would leave 400, which is what
    // the draw pass check at the end looks for.
    CMapUnit* u = Unit(&world, 1, 0, 0, 1000);
    orvascoEngine::ref_ptr<CCommandList> list(new CCommandList(), true);
    list->Append(new CChangeUnitParamCommand(1, unit_param::HP, unit_param::ABS, {300}));
    list->Append(new CChangeUnitParamCommand(-3, unit_param::ACT, 0, {unit_state::kAfter}));
    list->Append(new CYieldCommand());
    CScriptPlayer player;
    player.SetCommandList(list);
    world.ctx.isUpdatePass = true;
    player.Process(world);
    EXPECT_EQ(u->status.GetHp(), 700);
    EXPECT_EQ(u->placement.actionState, unit_state::kAfter);
    // The draw pass runs nothing again.
    world.ctx.isUpdatePass = false;
    list->At(0)->Process(world);
    EXPECT_EQ(u->status.GetHp(), 700);
}

// On a context that is not a map world the command changes nothing and does not fault.
TEST(UnitChangeCommand, PlainContextChangesNothing)
{
    CSceneContext ctx;
    ctx.isUpdatePass = true;
    // The target and values are the kind that work on a map, so it is the context alone that stops
    // the command. It must not push a value either.
    CChangeUnitParamCommand cmd(1, unit_param::HP, unit_param::ABS, {300});
    cmd.Process(ctx);
    EXPECT_TRUE(ctx.valueStack.empty());
}

} // namespace
} // namespace VDR
