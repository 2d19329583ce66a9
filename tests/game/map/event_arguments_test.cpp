// The arguments compiled map scripts hand the states they call: the order on the stack (what
// compiled scripts hold), what the callee takes back, and a short stack.
#include "game/map/states/event_arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/gui/scene_context.h"
#include "game/gui/script_commands.h"
#include "game/gui/script_player.h"
#include "game/map/states/view_states.h"
#include "tests/game/gui/value_stack_check.h"

namespace VDR {
namespace {


std::vector<StackProtocolRow> Rows()
{
    // Create unit: id, train, character, side, computer type, parameters, their count.
    return {
        ScriptProtocolRow("create unit", CreateUnitArguments{7, 2, 30, 1, 4, {5, -6}}, {7, 2, 30, 1, 4, 5, -6, 2}),
        // Place unit: the reference pair only with the flag 1, then flag, facing, cut-in on top.
        ScriptProtocolRow("place by reference", PlaceUnitArguments{9, 2, 1, 3, 0}, {9, 2, 1, 3, 0}),
        ScriptProtocolRow("place on the cell", PlaceUnitArguments{9, 2, 0, 3, 1}, {0, 3, 1}),
        ScriptProtocolRow("exit", ExitUnitArguments{1}, {1}),
        // Change character: level offset, level mode, train, character, unit on top.
        ScriptProtocolRow("change character", ChangeCharaArguments{2, 1, 3, 40, 8}, {2, 1, 3, 40, 8}),
        // Scripted battle: battle set, presentation, side on top.
        ScriptProtocolRow("scripted battle", ScriptedBattleArguments{5, 1, 0}, {5, 1, 0}),
        // Message: side, unit, character, face, text index, hide-name flag on top.
        ScriptProtocolRow("message", MapMessageArguments{1, 4, 12, 3, 6, 1}, {1, 4, 12, 3, 6, 1}),
        // Announcement of a change: show flag, expert, lose, victory, the kind 0 on top.
        ScriptProtocolRow("announce a change", AnnounceArguments{1, 4, -2, 5, AnnounceArguments::kChange}, {1, 4, -2, 5, 0}),
        // An achieved expert condition: its kind 3 alone.
        ScriptProtocolRow("announce the expert", AnnounceArguments::ExpertAchieved(), {3}),
        // Sortie: -1 and the required units, -1 and the fixed ones, -1 and the cells, then the
        // centre and the maximum on top; an empty group is its -1 alone.
        ScriptProtocolRow("sortie", SortieArguments{{4, 6}, {2}, {10, 11, 0}, 11, 3}, {-1, 4, 6, -1, 2, -1, 10, 11, 0, 11, 3}),
        // The turn display's slide: the flag alone.
        ScriptProtocolRow("slide in", TurnDisplaySlideArguments{1}, {1}),
        ScriptProtocolRow("slide out", TurnDisplaySlideArguments{0}, {0}),
        // Pointer glide: x, y, frames on top. View scroll: easing, frames, y, x on top.
        ScriptProtocolRow("pointer glide", PointerGlideArguments{300, 200, 16}, {300, 200, 16}),
        ScriptProtocolRow("view scroll", ViewScrollArguments{2, 24, 96, 2147483647}, {2, 24, 96, 2147483647}),
        ScriptProtocolRow("sortie without groups", SortieArguments{{}, {}, {}, -1, -1}, {-1, -1, -1, -1, -1}),
    };
}

TEST(EventArgumentsTest, EachProtocolKeepsItsOrderAndIsTakenBackWhole)
{
    ExpectStackProtocols(Rows());
}

// A count the stack cannot hold, or a negative one, empties the stack and creates nothing.
TEST(EventArgumentsTest, ACreateUnitCountTheStackCannotHoldEmptiesIt)
{
    for (const std::vector<int>& stack : {std::vector<int>{7, 2, 30, 1, 4, 5, 2}, std::vector<int>{7, 2, 30, 1, 4, -1},
                                          std::vector<int>{}}) {
        CSceneContext ctx;
        for (int v : stack)
            ctx.PushValue(v);
        EXPECT_FALSE(CreateUnitArguments::Pop(ctx).has_value()) << stack.size();
        EXPECT_TRUE(ctx.valueStack.empty()) << stack.size();
    }
}

// A sortie stack cut short: the maximum and the centre read -1, a group runs to the end of the
// stack.
TEST(EventArgumentsTest, ASortieStackCutShortReadsWhatIsThere)
{
    struct Case {
        std::vector<int> stack;
        std::vector<int> required, fixed, cells;
        int centre, maximum;
    };
    for (const Case& c : {Case{{}, {}, {}, {}, -1, -1}, Case{{5}, {}, {}, {}, -1, 5},
                          Case{{7, 8, 12, 4}, {}, {}, {7, 8}, 12, 4}, Case{{3, -1, 9, 12, 4}, {}, {3}, {9}, 12, 4}}) {
        CSceneContext ctx;
        for (int v : c.stack)
            ctx.PushValue(v);
        const SortieArguments args = SortieArguments::Pop(ctx);
        EXPECT_EQ(args.required, c.required) << c.stack.size();
        EXPECT_EQ(args.fixed, c.fixed) << c.stack.size();
        EXPECT_EQ(args.cells, c.cells) << c.stack.size();
        EXPECT_EQ(args.centre, c.centre) << c.stack.size();
        EXPECT_EQ(args.maximum, c.maximum) << c.stack.size();
        EXPECT_TRUE(ctx.valueStack.empty()) << c.stack.size();
    }
}

} // namespace
} // namespace VDR
