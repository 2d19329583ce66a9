// The save and load scene in the sample game, played headless: the title's LOAD over an empty
// save folder and back, and a save loaded from the title that resumes at its intermission.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/files/save_archive.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/app/scenario_runner.h"
#include "game/app/scene_stack.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/story/save_load_scene.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/play_helpers.h"

namespace VDR {
namespace {

constexpr int kLoadRow = 1;
// The first row's bar on the save list (demo/ layout).
constexpr int kFirstBarX = 218, kFirstBarY = 97;
// The middle of the list's own way back ("戻る") as drawn.
constexpr int kReturnX = 524, kReturnY = 438;

class SaveLoadPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SampleGameFolder() / "data1" / "config.xml"))
            GTEST_SKIP() << "no sample game at " << SampleGameFolder();
    }
    CHeadlessPlayer player;
};

// The list over an empty folder, left by the right button or by the list's own button.
void LoadOverAnEmptyFolderAndBack(CHeadlessPlayer& player, bool byButton)
{
    enum Stage { kTitle, kList, kBack, kDone };
    Stage stage = kTitle;
    bool barHidden = false;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        switch (stage) {
        case kTitle:
            if (test::ReadyForPlayer(root, kSceneTitle)) {
                p.Click(frame + 1, kTitleMenuX, TitleMenuY(kLoadRow));
                stage = kList;
            }
            break;
        case kList:
            if (test::ReadyForPlayer(root, kSceneSaveLoad)) {
                auto* scene = dynamic_cast<CSaveLoadScene*>(root.GetSceneControl()->TopScene().get());
                IPanel* row = scene ? scene->Row(0) : nullptr;
                barHidden = row && row->FindChild("DATA_BAR") && !row->FindChild("DATA_BAR")->IsVisible();
                // A click on the empty slot does nothing.
                p.Click(frame + 1, kFirstBarX, kFirstBarY);
                if (byButton)
                    p.Click(frame + 10, kReturnX, kReturnY);
                else
                    p.Click(frame + 10, 320, 240, true);
                stage = kBack;
            }
            break;
        case kBack:
            if (test::ReadyForPlayer(root, kSceneTitle))
                stage = kDone;
            break;
        default:
            break;
        }
        return stage == kDone;
    };
    int frames = player.Run(SampleGameFolder());
    ASSERT_EQ(stage, kDone) << (byButton ? "by the button" : "by the right button") << ": stopped after " << frames
                            << " frames";
    EXPECT_TRUE(barHidden);
}

TEST_F(SaveLoadPlayTest, LoadOverAnEmptyFolderAndBackToTheTitle)
{
    LoadOverAnEmptyFolderAndBack(player, false);
}

TEST_F(SaveLoadPlayTest, TheListsOwnButtonLeadsBackToTheTitle)
{
    LoadOverAnEmptyFolderAndBack(player, true);
}

TEST_F(SaveLoadPlayTest, ASaveLoadedFromTheTitleResumesAtItsIntermission)
{
    enum Stage { kTitle, kList, kRunner, kDone };
    Stage stage = kTitle;
    int runnerMode = -1, chapter = -2, expectedChapter = -3, level = 0;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        switch (stage) {
        case kTitle:
            if (test::ReadyForPlayer(root, kSceneTitle)) {
                // A save made at the intermission after the first chapter.
                CProgressStore saved;
                expectedChapter = root.Scenarios().FindId("01_C");
                saved.Summary().ints[CProgressSummary::kScenario] = expectedChapter;
                saved.Summary().ints[CProgressSummary::kLeadLevel] = 23;
                std::filesystem::create_directories(std::filesystem::path(p.RunFolder()) / "savedata");
                EXPECT_EQ(SaveToSlot(saved, 0, "savedata"), 0);
                p.Click(frame + 1, kTitleMenuX, TitleMenuY(kLoadRow));
                stage = kList;
            }
            break;
        case kList:
            if (test::ReadyForPlayer(root, kSceneSaveLoad)) {
                // The list with the save in its first row (the README's picture).
                EXPECT_TRUE(WriteFramePng(p.LastFrame(), FramePath("scene04_save_load.png")));
                p.Click(frame + 1, kFirstBarX, kFirstBarY);
                stage = kRunner;
            }
            break;
        case kRunner:
            // The runner resumes at the intermission in the frame it starts.
            if (auto* runner = dynamic_cast<CScenarioRunner*>(root.GetSceneControl()->TopScene().get())) {
                runnerMode = runner->GetMode();
                chapter = runner->GetEntry() ? runner->GetEntry()->id : -1;
            }
            if (test::TopSceneId(root) == kSceneIntermission && root.IsFadeIdle()) {
                level = root.Progress().Summary().ints[CProgressSummary::kLeadLevel];
                chapter = root.Progress().Summary().ints[CProgressSummary::kScenario];
                stage = kDone;
            }
            break;
        default:
            break;
        }
        return stage == kDone;
    };
    int frames = player.Run(SampleGameFolder());
    ASSERT_EQ(stage, kDone) << "stopped after " << frames << " frames";
    if (runnerMode >= 0)
        EXPECT_EQ(runnerMode, CScenarioRunner::kResumeIntermission);
    EXPECT_EQ(chapter, expectedChapter);
    EXPECT_EQ(level, 23);
}

} // namespace
} // namespace VDR
