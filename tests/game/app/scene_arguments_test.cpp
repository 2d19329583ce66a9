// The values scenes hand each other on the value stack when one calls or jumps to another, and
// the answers they leave when they return: the order on the stack, written out by hand, and
// what the receiving scene takes back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/app/adv_scene.h"
#include "game/app/front_scenes.h"
#include "game/app/scenario_runner.h"
#include "game/gui/help_window.h"
#include "game/gui/scene_context.h"
#include "game/gui/script_commands.h"
#include "game/intermission/intermission_scene.h"
#include "game/story/ending_scene.h"
#include "game/story/handover_scene.h"
#include "game/story/notice_scene.h"
#include "game/story/save_load_arguments.h"
#include "tests/game/gui/value_stack_check.h"

namespace VDR {
namespace {

// A protocol between scenes: the stack its push leaves and the values read back, bottom first.
StackProtocolRow RowOf(const std::string& name, std::vector<int> pushed, std::function<void(CSceneContext&)> push,
                       std::function<std::vector<int>(CSceneContext&)> popBack)
{
    return {name, std::move(pushed), std::move(push), {}, std::move(popBack)};
}

std::vector<StackProtocolRow> Rows()
{
    return {
        RowOf("runner: continue the map", {2},
              [](CSceneContext& c) { ScenarioRunnerArguments{CScenarioRunner::kContinueMap}.Push(c); },
              [](CSceneContext& c) { return std::vector<int>{ScenarioRunnerArguments::Pop(c).command}; }),
        RowOf("adventure: the step", {5}, [](CSceneContext& c) { AdvSceneArguments{5}.Push(c); },
              [](CSceneContext& c) { return std::vector<int>{AdvSceneArguments::Pop(c).step}; }),
        RowOf("main panel: the configuration id", {17}, [](CSceneContext& c) { MainPanelArguments{17}.Push(c); },
              [](CSceneContext& c) { return std::vector<int>{MainPanelArguments::Pop(c).configId}; }),
        // Ending: the step, then the return flag on top (1 when the runner called it).
        RowOf("ending: called", {3, 1},
              [](CSceneContext& c) { EndingArguments{3, EndingArguments::kReturn}.Push(c); },
              [](CSceneContext& c) {
                  const EndingArguments a = EndingArguments::Pop(c);
                  return std::vector<int>{a.step, a.returnFlag};
              }),
        RowOf("ending: jumped to", {4, 0},
              [](CSceneContext& c) { EndingArguments{4, EndingArguments::kToTitle}.Push(c); },
              [](CSceneContext& c) {
                  const EndingArguments a = EndingArguments::Pop(c);
                  return std::vector<int>{a.step, a.returnFlag};
              }),
        RowOf("notice: the story goes on", {1}, [](CSceneContext& c) { NoticeResult{NoticeResult::kGoOn}.Push(c); },
              [](CSceneContext& c) { return std::vector<int>{NoticeResult::Pop(c).answer}; }),
        RowOf("hero select: handed over", {1},
              [](CSceneContext& c) { HeroSelectArguments{HeroSelectArguments::kHandedOver}.Push(c); },
              [](CSceneContext& c) { return std::vector<int>{HeroSelectArguments::Pop(c).handover}; }),
        RowOf("save and load: for the handover", {3},
              [](CSceneContext& c) { SaveLoadArguments{kSaveLoadForHandover}.Push(c); },
              [](CSceneContext& c) { return std::vector<int>{SaveLoadArguments::Pop(c).mode}; }),
        RowOf("save and load: cancelled", {-1},
              [](CSceneContext& c) { SaveLoadResult{SaveLoadResult::kCancelled}.Push(c); },
              [](CSceneContext& c) { return std::vector<int>{SaveLoadResult::Pop(c).answer}; }),
        RowOf("save and load: loaded between chapters", {0},
              [](CSceneContext& c) { SaveLoadResult{SaveLoadResult::kLoadedBetweenChapters}.Push(c); },
              [](CSceneContext& c) { return std::vector<int>{SaveLoadResult::Pop(c).answer}; }),
        RowOf("intermission: the next chapter", {1},
              [](CSceneContext& c) { IntermissionResult{IntermissionResult::kNextChapter}.Push(c); },
              [](CSceneContext& c) { return std::vector<int>{IntermissionResult::Pop(c).answer}; }),
        RowOf("help topic", {9}, [](CSceneContext& c) { HelpTopicArguments{9}.Push(c); },
              [](CSceneContext& c) { return std::vector<int>{HelpTopicArguments::Pop(c).topic}; }),
    };
}

TEST(SceneArgumentsTest, EachProtocolKeepsItsOrderAndIsTakenBackWhole)
{
    ExpectStackProtocols(Rows());
}

// A missing answer: the save scene's reads as cancelled; the intermission's and the notice's
// as the way back to the title.
TEST(SceneArgumentsTest, AMissingAnswerReadsAsTheWayBack)
{
    CSceneContext ctx;
    EXPECT_EQ(SaveLoadResult::Pop(ctx).answer, -1);
    EXPECT_EQ(IntermissionResult::Pop(ctx).answer, 0);
    EXPECT_EQ(NoticeResult::Pop(ctx).answer, 0);
    EXPECT_TRUE(ctx.valueStack.empty());
}

// An effect script's help element compiles its topic as one push.
TEST(SceneArgumentsTest, TheHelpTopicCompilesAsOnePush)
{
    CCommandList list;
    HelpTopicArguments{4}.Append(&list);
    ASSERT_EQ(list.Size(), 1);
    auto* push = dynamic_cast<CPushCommand*>(list.At(0));
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->GetState(), 4);
}

} // namespace
} // namespace VDR
