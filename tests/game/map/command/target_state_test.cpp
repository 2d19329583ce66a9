// The target choice: the forecast follows the unit under the pointer, decide and cancel finish
// with the unit or -1, and the map's totals panel.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "command_fixture.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/map/rules/battle_figures.h"
#include "game/map/command/target_state.h"
#include "game/map/view/effect_layer.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/gui/help_window.h"

namespace VDR::test {
namespace {

// Sets up one attacker (unit 1, cell 0) and two foes (unit 2 on cell 1, unit 3 on cell 5) with
// weapon 10 in use. Point() plays the map cursor, Start() opens the choice, and the recorded
// service calls show what the forecast did.
class TargetTest : public CommandTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the lines below already use its world.
        CommandTest::SetUp();
        world.effectLayer = &layer;
        attacker = Unit(1, 0, 0);
        foeA = Unit(2, 1, 1);
        foeB = Unit(3, 1, 5);
        auto w = CreateWeapon(weapon_kind::FIGHT);
        w->definition.kind = weapon_kind::FIGHT;
        w->definition.allRangeMin = 1;
        w->definition.allRangeMax = 1;
        w->definition.height = 2;
        // The world takes the weapon over, so w is empty from here on and the weapon is reached by
        // its id 10.
        world.AddWeapon(10, std::move(w));
        attacker->status.weaponIds.push_back(10);
        world.SetVariable(world_var::kActingUnit, 1);
        world.SetVariable(world_var::kWeaponInUse, 10);
        // The marks are written by hand, so both foes count as one step away on level ground,
        // wherever their cells lie.
        for (int c : {1, 5}) {
            world.GetCell(c)->marks.cost = 1;
            world.GetCell(c)->marks.heightDiff = 0;
        }
    }
    // Points at a cell (the map cursor sets both variables).
    void Point(int cell)
    {
        world.SetVariable(world_var::kCursorCell, cell);
        CGridCell* c = world.GetCell(cell);
        // A cell id that does not exist gives -1, the same as nobody there.
        world.SetVariable(world_var::kTargetUnit, c ? c->unitId : -1);
    }
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& c : services.calls)
            if (c.rfind(prefix, 0) == 0 || prefix.empty())
                out.push_back(c);
        return out;
    }

    CEffectLayer layer;
    CMapUnit *attacker = nullptr, *foeA = nullptr, *foeB = nullptr;
};

TEST_F(TargetTest, TheForecastFollowsThePointerWithoutRefillingTheSameUnit)
{
    Point(1);
    Start(16);
    host->Frame();
    host->Frame();
    host->Frame();
    // Three frames over unit 2 give one fill and one show. The last number in a fill is the unit
    // id, so moving to cell 5 adds "fill 0 3", and the empty cell then adds a single hide.
    EXPECT_EQ(Calls(""), (std::vector<std::string>{"fill 0 2", "show 0"}));
    EXPECT_TRUE(world.map->overlaySettings.weaponRange);
    EXPECT_TRUE(world.map->overlaySettings.highlight);
    Point(5);
    host->Frame();
    Point(3);  // empty cell
    host->Frame();
    EXPECT_EQ(Calls(""), (std::vector<std::string>{"fill 0 2", "show 0", "fill 0 3", "show 0", "hide 0"}));
    host->input.buttons[1] = 3;
    Run(5);
    EXPECT_EQ(Stack(), (std::vector<int>{-1}));
    EXPECT_TRUE(host->input.locked);
    // Both overlays were switched on by the state and must be off again once it has finished.
    EXPECT_FALSE(world.map->overlaySettings.weaponRange);
    EXPECT_FALSE(world.map->overlaySettings.highlight);
}

TEST_F(TargetTest, DecideCountsOnlyOnAValidTarget)
{
    Point(3);
    Start(16);
    host->Frame();
    // A decide over an empty cell is ignored and the choice stays open.
    host->input.buttons[0] = 3;
    host->Frame();
    host->input.buttons[0] = 0;
    EXPECT_TRUE(driver->returned.empty());
    // The weapon reaches 1 at most, so a distance of 3 rules the unit out although the pointer is
    // on it.
    world.GetCell(1)->marks.cost = 3;  // out of range
    Point(1);
    host->input.buttons[0] = 3;
    host->Frame();
    host->input.buttons[0] = 0;
    EXPECT_TRUE(driver->returned.empty());
    world.GetCell(1)->marks.cost = 1;
    host->input.buttons[0] = 3;
    Run(3);
    // The answer is the id of the unit on cell 1, not the cell.
    EXPECT_EQ(Stack(), (std::vector<int>{2}));
    // The decide came in the frame the unit became valid: no forecast was ever shown.
    EXPECT_TRUE(Calls("show").empty());
}

TEST_F(TargetTest, ATargetMustLieWithinTheRangeAndTheHeightReach)
{
    // Range 1..1 and height reach 2; the second count may not exceed the distance.
    const struct {
        const char* name;
        int distance, steps, height;
        bool valid;
    } rows[] = {
        {"in range", 1, 1, 0, true},
        {"reached in fewer steps", 1, 0, 0, true},
        {"at the height reach", 1, 1, 2, true},
        {"too near", 0, 0, 0, false},
        {"too far", 2, 2, 0, false},
        {"more steps than the distance", 1, 2, 0, false},
        {"above the height reach", 1, 1, 3, false},
    };
    // The check reads the marks straight from the world, so they are changed in place and no state
    // needs to be started.
    CCellMarks* o = &world.GetCell(1)->marks;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        o->cost = r.distance;
        o->steps = r.steps;
        o->heightDiff = r.height;
        Point(1);
        EXPECT_EQ(CTargetSelectState::IsTargetValid(world), r.valid);
    }
    // In range, but nobody under the pointer.
    o->cost = o->steps = 1;
    o->heightDiff = 0;
    Point(3);
    // Cell 3 gets marks that would pass, which leaves the missing unit as the one reason to
    // refuse.
    world.GetCell(3)->marks.cost = world.GetCell(3)->marks.steps = 1;
    world.GetCell(3)->marks.heightDiff = 0;
    EXPECT_FALSE(CTargetSelectState::IsTargetValid(world));
}

TEST_F(TargetTest, TheAnswerPassesAsOneValueAndLeavesTheCallersOwn)
{
    // Unit 0 is a real answer; a negative value means cancelled.
    for (const int unitId : {2, 0, TargetSelectResult::kCancelled}) {
        SCOPED_TRACE(unitId);
        // The 7 is the caller's own value. The answer goes on top of it, and Pop takes that one
        // value and leaves the 7 alone.
        world.ctx.valueStack = {7};
        TargetSelectResult{unitId}.Push(world);
        EXPECT_EQ(world.ctx.valueStack, (std::deque<int>{7, unitId}));
        const std::optional<TargetSelectResult> back = TargetSelectResult::Pop(world);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->unitId, unitId);
        EXPECT_EQ(back->Cancelled(), unitId < 0);
        EXPECT_EQ(world.ctx.valueStack, std::deque<int>{7});
    }
    // Nothing left is no answer at all, not unit 0.
    world.ctx.valueStack.clear();
    EXPECT_FALSE(TargetSelectResult::Pop(world).has_value());
}

TEST_F(TargetTest, SupportWeaponsShowTheRightPanel)
{
    auto cure = CreateWeapon(weapon_kind::CURE);
    cure->definition.kind = weapon_kind::CURE;
    world.AddWeapon(11, std::move(cure));
    world.SetVariable(world_var::kWeaponInUse, 11);
    Unit(4, 0, 5)->status.used[CBattleValues::kHp] = 100;  // a wounded ally
    // Unit 3 was placed on this cell in SetUp, so the cell is pointed at unit 4 by hand; Point()
    // reads the unit from here.
    world.GetCell(5)->unitId = 4;
    Point(5);
    Start(16);
    host->Frame();
    host->Frame();
    // The panel number is 1 for a support weapon, where the attacks above fill panel 0.
    EXPECT_EQ(Calls("fill"), (std::vector<std::string>{"fill 1 4"}));
}

TEST_F(TargetTest, AHigherTargetCountsTheHeightNegative)
{
    // The target stands 2 higher, and both the terrain and the marks say so. The forecast must
    // hand the rule -2, as the call below does.
    world.GetCell(1)->terrain.height = 2;
    DrawnCell(world, 1)->Model().marks.heightDiff = 2;
    Point(1);
    CWeapon* w = world.FindWeapon(10);
    const int shown = CTargetSelectState::ForecastHit(world, attacker, *w, foeA);
    int expected = CalcHitRate(attacker, *w, foeA, 1, -2, &world, false);
    // A sure hit or sure miss skips the modifier and reads 200 or 0; other rates are added to the
    // modifier first and then held within 0 to 200.
    expected = expected == kSureHit ? 200 : expected == kSureMiss ? 0
                                    : std::clamp(expected + CalcHitModifier(attacker, foeA, &world, false), 0, 200);
    EXPECT_EQ(shown, expected);
}

TEST_F(TargetTest, WithoutAWeaponTheChoiceIsCancelledAtOnce)
{
    // No weapon has the id 99. The state answers -1 without input, so its caller sees an ordinary
    // cancel.
    world.SetVariable(world_var::kWeaponInUse, 99);
    Start(16);
    Run(3);
    EXPECT_EQ(Stack(), (std::vector<int>{-1}));
}

TEST_F(TargetTest, TheMapTotalsComeFromTheWorld)
{
    CPanel panel;
    // The panel's numbers are found by these names, and expected[] below follows the same order.
    const char* names[] = {"BP_ALL", "FP_ALL", "TURN_ALL", "JUKUREN_ALL"};
    for (const char* n : names)
        panel.AddChild(new CNumberObject(), n);
    world.SetVariable(world_var::kBpTotal, 40);
    world.SetVariable(world_var::kFpTotal, 12);
    world.SetVariable(world_var::kTurn, 7);
    FillMapResultTotals(panel, world);
    const int expected[] = {40, 12, 7, 0};  // proficiency never set reads 0
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dynamic_cast<CNumberObject*>(panel.FindChild(names[i]))->GetValue(), expected[i]) << names[i];
}

} // namespace
} // namespace VDR::test

namespace VDR::test {
namespace {

TEST_F(TargetTest, HelpIsOfferedOncePerWeaponKindAndThePointerGoesToTheFocus)
{
    // Kind 99 matches no weapon and falls back to the plain attack topic.
    struct Row {
        int kind;
        const char* flag;
    } rows[] = {{weapon_kind::FIGHT, "SLG_ATK_SELECT"},   {weapon_kind::MAGIC_COLLAB, "SLG_ATK_COLLAB"},
                {weapon_kind::FIGHT_COND, "SLG_ATK_COND"}, {weapon_kind::STATUS, "SLG_ATK_STATUS"},
                {weapon_kind::CURE, "SLG_CURE"},           {weapon_kind::REFILL, "SLG_PIT"},
                {99, "SLG_ATK_SELECT"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.flag);
        EXPECT_STREQ(HelpTopicKey(CTargetSelectState::HelpTopicOfWeapon(r.kind)), r.flag);
    }
    // The flag starts at 0, not yet offered, so finding it at 1 shows that the state offered the
    // help and noted it.
    services.store.SetFlag("SLG_ATK_SELECT", 0);
    Point(1);
    Start(16);
    // The pointer starts off the target, so the match below can come only from the state moving
    // it.
    host->input.x = host->input.y = -5;
    host->Frame();
    EXPECT_TRUE(services.store.TestFlag("SLG_ATK_SELECT", 1));
    int x = 0, y = 0;
    ASSERT_TRUE(world.GetTargetScreenPos(0, &x, &y));
    EXPECT_EQ(host->input.x, x);
    EXPECT_EQ(host->input.y, y);
}

} // namespace
} // namespace VDR::test
