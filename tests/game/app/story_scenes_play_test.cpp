// Scenes of the sample game that the chapter plays do not reach, played headless: the MAIN panel
// called over the title with a key of the sample data, and the end of chapter 2 on the heroine's
// route (its closing adventure, the ending, the notice, the cleared title and the hand-over).
// Each writes its picture into the build's frames folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/write_queue.h"
#include "game/app/config_store.h"
#include "game/app/front_scenes.h"
#include "game/app/game_main.h"
#include "game/app/game_options.h"
#include "game/app/game_scene_factory.h"
#include "game/app/scenario_runner.h"
#include "game/scene/scene_stack.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/gui/text_object.h"
#include "game/gui/yes_no_dialog.h"
#include "game/story/ending_scene.h"
#include "game/story/handover_scene.h"
#include "game/story/notice_scene.h"
#include "game/story/save_load_scene.h"
#include "tests/game/app/frame_checks.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/step_script.h"

namespace VDR {
namespace {

// Pixels of the picture placed at (left, top) in the frame that differ by more than tolerance.
int PictureMismatches(const platform::FakeWindowSystem::Frame& frame, const test::BmpPicture& picture, int left, int top,
                      int tolerance)
{
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* want = picture.bgr.data() + (static_cast<size_t>(y) * picture.width + x) * 3;
            const std::uint8_t* got =
                frame.bytes.data() + (static_cast<size_t>(top + y) * frame.width + static_cast<size_t>(left + x)) * 4;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(want[c]) - int(got[c])) > tolerance) {
                    ++count;
                    break;
                }
        }
    return count;
}

// The brightest channel of a frame's pixel.
int Brightness(const platform::FakeWindowSystem::Frame& frame, int x, int y)
{
    const std::uint8_t* p = frame.bytes.data() + (static_cast<size_t>(y) * frame.width + x) * 4;
    return std::max({int(p[0]), int(p[1]), int(p[2])});
}

// The key number under which the key table holds value (the number a caller pushes).
int ConfigKeyNumber(const std::string& key)
{
    const std::string path = ConfigStore().Get(key);
    for (int id = 0; id < 1000 && !path.empty(); ++id)
        if (ConfigStore().GetById(id) == path)
            return id;
    return -1;
}

class StoryScenesPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SampleGameFolder() / "data1" / "config.xml"))
            GTEST_SKIP() << "no sample game at " << SampleGameFolder();
    }
    CHeadlessPlayer player;
};

// The MAIN panel, called from the title with the key "MAIN_PANEL", fades in, plays its clip (the
// emblem at (160, 180) on its black backdrop), and returns to the title when the clip ends; called
// again, a click ends it early. The title is made again and waits for the player each time.
TEST_F(StoryScenesPlayTest, TheMainPanelPlaysItsClipAndReturnsToTheTitle)
{
    int key = -2, playingFrom = -1, leftAfter = -1, clickedLeftAfter = -1;
    bool shown = false, stackEmptyAfter = false;
    platform::FakeWindowSystem::Frame shot;
    auto call = [&](CGameMain& root) {
        key = ConfigKeyNumber("MAIN_PANEL");
        const_cast<CSceneContext*>(root.FrameContext())->PushValue(key);
        // A caller that gives its object up: it is made again when the panel returns.
        root.GetSceneControl()->CallScene(kSceneMainPanel, false);
        playingFrom = -1;
    };
    CMainPanelScene* panel = nullptr;
    test::CStepScript script;
    script.WaitScene("the title: the main panel", kSceneTitle, [&](CHeadlessPlayer&, CGameMain& root, int) { call(root); });
    script.Then("the panel ends by itself", [&](CHeadlessPlayer&, CGameMain&, int) { return leftAfter >= 0 && !panel; })
        .Meanwhile([&](CHeadlessPlayer& p, CGameMain&, int frame) {
            // Halfway through the clip's hold the emblem is drawn whole.
            if (panel && playingFrom >= 0 && frame == playingFrom + 30) {
                shot = p.LastFrame();
                shown = WriteFramePng(shot, FramePath("scene12_main_panel.png"));
            }
            if (panel && panel->GetState() == CMainPanelScene::kFadingOut && leftAfter < 0)
                leftAfter = frame - playingFrom;
        });
    script.WaitScene("the title: the main panel again", kSceneTitle, [&](CHeadlessPlayer&, CGameMain& root, int) {
        stackEmptyAfter = root.FrameContext()->valueStack.empty();
        call(root);
    });
    script.Then("a click ends it", [&](CHeadlessPlayer&, CGameMain&, int) { return clickedLeftAfter >= 0 && !panel; })
        .Meanwhile([&](CHeadlessPlayer& p, CGameMain&, int frame) {
            if (panel && playingFrom >= 0 && frame == playingFrom + 4)
                p.Click(frame + 1, 320, 240);
            if (panel && panel->GetState() == CMainPanelScene::kFadingOut && clickedLeftAfter < 0)
                clickedLeftAfter = frame - playingFrom;
        });
    script.WaitScene("the title at last", kSceneTitle);
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        panel = test::TopSceneAs<CMainPanelScene>(root);
        if (panel && panel->GetState() == CMainPanelScene::kPlaying && playingFrom < 0)
            playingFrom = frame;
        return script(p, root, frame);
    };
    player.maxFrames = 1200;
    const int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting();
    EXPECT_GE(key, 0);
    EXPECT_TRUE(stackEmptyAfter) << "the panel leaves nothing on the value stack";
    // The clip ends by itself after its 80 frames (20 of fade-in, 40 of stay, 20 of fade-out).
    EXPECT_GE(leftAfter, 78);
    EXPECT_LE(leftAfter, 84);
    EXPECT_LT(clickedLeftAfter, 20) << "a click ends the clip early";
    ASSERT_TRUE(shown);

    // What the panel draws: the emblem of data1/gui/logo.bmp, unscaled, at the clip's place, and
    // black around it, where the title was.
    const test::BmpPicture logo = test::ReadBmpPicture(SampleGameFolder() / "data1" / "gui" / "logo.bmp");
    ASSERT_EQ(logo.width, 320);
    ASSERT_EQ(logo.height, 120);
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    EXPECT_LT(PictureMismatches(shot, logo, 160, 180, 12), logo.width * logo.height / 100);
    for (auto [x, y] : {std::pair{20, 20}, {620, 460}, {159, 240}, {480, 240}, {320, 179}, {320, 300}})
        EXPECT_LT(Brightness(shot, x, y), 8) << x << "," << y;
}

// Chapter 2's end on the heroine's route: a new game set up as the hero selection does, the runner
// started on "02_H" and placed behind its map as a won map leaves it; the closing adventure is read
// by clicks, the ending's clip plays and its question is declined, the notice shows the first
// clear's picture and sets the mark, and the cleared title's NEW GAME offers the hand-over.
// The words of a yes/no question as shown.
std::string AskText(CYesNoDialog* dialog)
{
    auto* ask = dialog && dialog->Panel() ? dynamic_cast<CTextObject*>(dialog->Panel()->FindChild("ASK")) : nullptr;
    return ask && ask->IsVisible() ? ask->GetLabelText() : std::string();
}

TEST_F(StoryScenesPlayTest, ChapterTwoEndsInTheEndingTheNoticeAndTheHandOver)
{
    CScenarioEntry* entry = nullptr;
    int adventureFrames = 0, endingPlaying = -1, noticeShowing = -1, lastCancel = -1;
    bool endingShot = false, noticeShot = false, handoverShot = false, sawEnding = false, sawNotice = false;
    bool markedBefore = true, markedAfter = false;
    bool questionShot = false, savedClear = false, listShot = false;
    int saveShotAt = -1, leaveAt = -1, handoverAt = -1;
    bool fairyShot = false;
    std::string confirmAsk;
    std::string endingAsk, overwriteAsk;
    std::vector<std::string> notices;
    test::CStepScript script;
    script.WaitScene("the title: chapter 2 through the runner", kSceneTitle, [&](CHeadlessPlayer&, CGameMain& root, int) {
        markedBefore = root.Options().clearMark1 || root.Options().clearMark2;
        SetUpNewGameProgress(root.Progress(), root.Scenarios(), 1, false);
        const std::int32_t route = root.Scenarios().FindId("02_H");
        root.Progress().Summary().ints[CProgressSummary::kScenario] = route;
        root.Progress().SetNextScenario(route);
        entry = root.Scenarios().Find(route);
        const_cast<CSceneContext*>(root.FrameContext())->PushValue(CScenarioRunner::kNewGame);
        root.GetSceneControl()->JumpScene(kSceneScenarioRunner);
    });
    // The runner has called the chapter's first adventure: its next step becomes the one behind
    // the map.
    script.Then(
        "the chapter's first adventure",
        [&](CHeadlessPlayer&, CGameMain& root, int) { return test::TopSceneId(root) == kSceneAdventure && entry; },
        [&](CHeadlessPlayer&, CGameMain&, int) {
            for (size_t i = 0; i < entry->steps.size(); ++i)
                if (entry->steps[i].kind == kStepMap)
                    entry->stepCursor = i + 1;
        });
    script.Then("the ending, the clear save and the notice to the title", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (auto* ending = test::TopSceneAs<CEndingScene>(root)) {
            sawEnding = true;
            if (ending->GetState() == CEndingScene::kPlaying && endingPlaying < 0)
                endingPlaying = frame;
            // The clip's picture at its full strength (60 frames of fade-in, 90 of hold).
            if (endingPlaying >= 0 && frame == endingPlaying + 100)
                endingShot = WriteFramePng(p.LastFrame(), FramePath("scene11_ending.png"));
            if (ending->GetState() == CEndingScene::kClipEnded && frame % 8 == 0)
                p.Click(frame + 1, 320, 240);
            // The clear data is kept: YES (the middle of its picture), once.
            if (ending->GetState() == CEndingScene::kAsking && !savedClear && ending->Dialog() &&
                ending->Dialog()->GetState() == kDialogWaiting && frame > lastCancel + 12) {
                if (!questionShot) {
                    questionShot = WriteFramePng(p.LastFrame(), FramePath("scene11_ending_question.png"));
                    endingAsk = AskText(ending->Dialog());
                }
                p.Click(frame + 1, 210, 256);
                lastCancel = frame;
            }
        }
        if (auto* list = test::TopSceneAs<CSaveLoadScene>(root); list && test::ReadyForPlayer(root, kSceneSaveLoad)) {
            // The first slot's bar (an empty slot: saved at once), the same bar again (now a
            // save to write over: the list asks), NO, then the list's own way back.
            CYesNoDialog* confirm = list->Dialog();
            const bool asking = confirm && confirm->Panel() && confirm->Panel()->IsVisible() &&
                                confirm->GetState() == kDialogWaiting;
            if (!savedClear) {
                p.Click(frame + 1, 218, 97);
                savedClear = true;
                saveShotAt = frame + 20;
            } else if (!listShot && frame >= saveShotAt && list->SavesPending()) {
                // The picture shows the row once the write is finished and the row filled again.
                // The disk is waited for between two frames: the frames, run back to back, would
                // run out on a busy machine before it answers.
                orvascoEngine::FinishQueuedWrites();
                saveShotAt = frame + 2;
            } else if (!listShot && frame >= saveShotAt) {
                listShot = WriteFramePng(p.LastFrame(), FramePath("scene04_save_clear.png"));
                p.Click(frame + 1, 218, 97);
            } else if (asking && overwriteAsk.empty() && frame > saveShotAt) {
                overwriteAsk = AskText(confirm);
                p.Click(frame + 1, 430, 256);
                leaveAt = frame + 30;
            } else if (frame == leaveAt) {
                p.Click(frame + 1, 524, 438);
            }
        }
        if (auto* notice = test::TopSceneAs<CNoticeScene>(root)) {
            sawNotice = true;
            notices = notice->Pictures();
            if (notice->GetState() == CNoticeScene::kShowing && noticeShowing < 0)
                noticeShowing = frame;
            if (noticeShowing >= 0 && frame == noticeShowing + 10) {
                noticeShot = WriteFramePng(p.LastFrame(), FramePath("scene13_notice.png"));
                p.Click(frame + 1, 320, 240);
            }
        }
        if (sawNotice && test::ReadyForPlayer(root, kSceneTitle)) {
            markedAfter = root.Options().clearMark1 || root.Options().clearMark2;
            // The cleared title's menu starts 25 pixels higher (demo/ layout).
            p.Click(frame + 1, kTitleMenuX, TitleMenuY(kTitleNewGameRow) - 25);
            return true;
        }
        return false;
    });
    script.Then("the hand-over's confirmation", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        // The offer (YES), the clear save just written (its bar), a fairy stage (3), and
        // the stage's confirmation, each by the middle of what is drawn.
        if (auto* handover = test::TopSceneAs<CHandoverScene>(root); handover && root.IsFadeIdle() &&
                                                                     frame > handoverAt + 12) {
            if (handover->GetState() == CHandoverScene::kQuestion && !handoverShot) {
                handoverShot = WriteFramePng(p.LastFrame(), FramePath("scene16_handover.png"));
                p.Click(frame + 1, 210, 400);
                handoverAt = frame;
            } else if (handover->GetState() == CHandoverScene::kFairyChoice && !fairyShot) {
                fairyShot = WriteFramePng(p.LastFrame(), FramePath("scene16_handover_fairy.png"));
                p.Click(frame + 1, 10 + 210 * 0 + 100, 130 + 42 * 1 + 16);  // stage 3
                handoverAt = frame;
            } else if (handover->GetState() == CHandoverScene::kFairyChoice && fairyShot &&
                       handover->Black() && handover->Black()->IsVisible() && handover->Dialog() &&
                       handover->Dialog()->GetState() == kDialogWaiting) {
                WriteFramePng(p.LastFrame(), FramePath("scene16_handover_confirm.png"));
                auto* confirm = dynamic_cast<IPanel*>(handover->Black());
                auto* ask = confirm ? dynamic_cast<CTextObject*>(confirm->FindChild("ASK")) : nullptr;
                confirmAsk = ask && ask->IsVisible() ? ask->GetLabelText() : std::string();
                return true;
            }
        } else if (auto* list = test::TopSceneAs<CSaveLoadScene>(root);
                   list && test::ReadyForPlayer(root, kSceneSaveLoad) && frame > handoverAt + 12) {
            p.Click(frame + 1, 218, 97);
            handoverAt = frame;
        }
        return false;
    });
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        const int top = test::TopSceneId(root);
        if (top == kSceneAdventure) {
            if (++adventureFrames > 92 && frame % 8 == 0)
                p.Click(frame + 1, 320, 400);
        } else {
            adventureFrames = 0;
        }
        return script(p, root, frame);
    };
    player.maxFrames = 6000;
    player.mixSound = true;
    player.seed = 20261215;
    const int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting();
    EXPECT_FALSE(markedBefore);
    EXPECT_TRUE(sawEnding);
    EXPECT_TRUE(endingShot);
    EXPECT_TRUE(questionShot);
    EXPECT_TRUE(listShot) << "the clear save was offered and written";
    // Writing over the new save asks about writing over, not the ending's question again.
    EXPECT_FALSE(endingAsk.empty());
    EXPECT_FALSE(overwriteAsk.empty());
    EXPECT_NE(overwriteAsk, endingAsk);
    // A first clear with the heroine: one notice picture, and the title is a cleared one after it.
    EXPECT_EQ(notices, NoticePictures(CClearMarks{}, 1, false));
    EXPECT_TRUE(noticeShot);
    EXPECT_TRUE(markedAfter);
    EXPECT_TRUE(handoverShot);
    EXPECT_TRUE(fairyShot);
    EXPECT_FALSE(confirmAsk.empty()) << "the stage's confirmation asks its question";
}

} // namespace
} // namespace VDR
