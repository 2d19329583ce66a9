// The intermission scene on a scene stack: entering without touching the caller's values, the
// fade and help on entry, leaving with exactly one answer, and the save screen's two answers.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/audio/bgm_player.h"
#include "game/gui/gui_switch.h"
#include "game/gui/unit_order_screen.h"
#include "platform/fake_clock.h"
#include "tests/game/gui/sound_recorder.h"
#include "tests/game/intermission/inter_scene_harness.h"
#include "tests/game/intermission/upgrade_gui.h"

namespace VDR {
namespace {

using test::CInterHarness;

TEST(InterSceneTest, EnteringBuildsThePartyFadesInAndLeavesTheCallersValuesAlone)
{
    CInterHarness h;
    test::CRecordingBgmCache tracks;
    test::CRecordingSound* status = tracks.Add(12, "STATUS");
    CBgmPlayer music{orvascoEngine::ref_ptr<orvascoEngine::IBgmCache>(&tracks, false)};
    h.ctx.musicPlayer = &music;
    h.party.Member(test::kDovan);
    h.party.Member(test::kMireth);
    h.Enter();
    // The status music fades in with the screen.
    EXPECT_EQ(music.GetTrack(), 12);
    EXPECT_EQ(music.GetState(), CBgmPlayer::FadingIn);
    EXPECT_TRUE(status->playing);
    ASSERT_NE(h.Scene(), nullptr);
    EXPECT_EQ(h.stack.TopSceneId(), 9);
    EXPECT_EQ(h.ctx.valueStack, std::deque<int>{77});
    EXPECT_EQ(h.Scene()->GetState(), CIntermissionScene::kEntering);
    EXPECT_EQ(h.root.fade.log, (std::vector<std::string>{"IN 15"}));
    EXPECT_EQ(h.Own().unitList.size(), 2u);
    EXPECT_EQ(h.Own().GetVariable(CIntermissionContext::kVarChipsBuilt), 1);
    // Both screens are made up front; the top menu shows.
    ASSERT_NE(h.Top(), nullptr);
    ASSERT_NE(h.Status(), nullptr);
    EXPECT_EQ(h.Scene()->Screens()->TopSceneId(), CInterScreenFactory::kTopMenu);
    // The help the fade's end opens is built while the screen fades in.
    EXPECT_NE(std::find(h.root.prepared.begin(), h.root.prepared.end(), 22), h.root.prepared.end());

    h.input.locked = true;
    h.EndFade();
    EXPECT_EQ(h.Scene()->GetState(), CIntermissionScene::kIdle);
    EXPECT_FALSE(h.input.locked);
    EXPECT_EQ(h.root.help, std::vector<int>{22});
    EXPECT_EQ(test::FlagOf(h.party.progress, "INTER_SELECT"), 1);
}

// On a slow machine (every part of the set-up over the frame's budget) the scene is set up a
// part a frame under the dark screen; the fade-in starts once both screens are made and the
// top menu shows, and entering then goes on as it always did.
TEST(InterSceneTest, ASlowSetUpRunsOverDarkFramesAndFadesInWhole)
{
    CInterHarness h;
    platform::SteppingClock slow(CIntermissionScene::kSetUpBudgetMs + 1);
    platform::SetWorkClock(&slow);
    h.party.Member(test::kDovan);
    h.party.Member(test::kMireth);
    h.Enter();
    ASSERT_NE(h.Scene(), nullptr);
    // Reading the definitions spent the first frame's budget.
    EXPECT_TRUE(h.Own().unitList.empty()) << "the first frame built on past its budget";
    int frames = 1;
    while (h.root.fade.log.empty() && frames < 20) {
        h.Frame();
        ++frames;
    }
    EXPECT_GT(frames, 2) << "the whole set-up ran in the first frames";
    EXPECT_EQ(h.root.fade.log, (std::vector<std::string>{"IN 15"}));
    EXPECT_EQ(h.Scene()->GetState(), CIntermissionScene::kEntering);
    EXPECT_EQ(h.Own().unitList.size(), 2u);
    ASSERT_NE(h.Top(), nullptr);
    ASSERT_NE(h.Status(), nullptr);
    EXPECT_EQ(h.Scene()->Screens()->TopSceneId(), CInterScreenFactory::kTopMenu);
    h.EndFade();
    EXPECT_EQ(h.Scene()->GetState(), CIntermissionScene::kIdle);
    EXPECT_EQ(h.root.help, std::vector<int>{22});
}

// The pages the status menu's switch holds, row by row of kStatusPages (-1 for a page it lacks),
// and the exchange page's key.
std::vector<int> StatusPageKeys(const CInterStatusMenu& status)
{
    std::vector<int> keys;
    for (const CStatusPageRow& row : kStatusPages)
        keys.push_back(status.PageSwitch() ? status.PageSwitch()->FindChildKey(row.page) : -2);
    keys.push_back(status.ExchangePageKey());
    return keys;
}

// The status menu once the scene has made it; null before.
CInterStatusMenu* StatusIfMade(const CInterHarness& h)
{
    return h.Scene() && h.Scene()->Screens() ? h.Status() : nullptr;
}

int StatusPagesMade(const CInterStatusMenu& status)
{
    const std::vector<int> keys = StatusPageKeys(status);
    return static_cast<int>(std::count_if(keys.begin(), keys.end() - 1, [](int key) { return key >= 0; }));
}

// On a slow machine the status menu's pages are made one a frame under the dark screen: a frame
// that made the whole menu (its panel, the weapon page and the six pages the upgrades offer)
// would carry all of it at once. Built so, the menu holds the same pages under the same keys,
// and prepares the same helps, as one made in a single frame.
TEST(InterSceneTest, ASlowSetUpMakesTheStatusPagesAFrameEachAndTheSameMenu)
{
    std::vector<int> wholeKeys, wholePrepared;
    {
        CInterHarness h;
        h.factory->extraGui = test::UpgradeGui();
        h.party.Member(test::kDovan);
        h.Enter();
        ASSERT_NE(h.Status(), nullptr);
        EXPECT_TRUE(h.Status()->IsWhole());
        wholeKeys = StatusPageKeys(*h.Status());
        wholePrepared = h.root.prepared;
    }
    const int wholePages = static_cast<int>(std::count_if(wholeKeys.begin(), wholeKeys.end() - 1, [](int key) { return key >= 0; }));
    ASSERT_EQ(wholePages, static_cast<int>(kStatusPages.size())) << "the fixture's definitions lack a page";

    CInterHarness h;
    h.factory->extraGui = test::UpgradeGui();
    platform::SteppingClock slow(CIntermissionScene::kSetUpBudgetMs + 1);
    platform::SetWorkClock(&slow);
    h.party.Member(test::kDovan);
    h.Enter();
    int frames = 1, madeBefore = 0, framesWithPart = 0;
    while (h.root.fade.log.empty() && frames < 40) {
        h.Frame();
        ++frames;
        if (!StatusIfMade(h))
            continue;
        const int made = StatusPagesMade(*h.Status());
        EXPECT_LE(made - madeBefore, 1) << "frame " << frames << " made " << made - madeBefore << " pages";
        madeBefore = made;
        ++framesWithPart;
    }
    ASSERT_NE(h.Status(), nullptr);
    EXPECT_TRUE(h.Status()->IsWhole());
    EXPECT_GE(framesWithPart, wholePages) << "the status menu was made in fewer frames than it has pages";
    EXPECT_EQ(h.root.fade.log, (std::vector<std::string>{"IN 15"}));
    EXPECT_EQ(StatusPageKeys(*h.Status()), wholeKeys);
    EXPECT_EQ(h.root.prepared, wholePrepared);
}

// A status menu shown before its build ran to its end is finished first: it shows its pages,
// not a switch missing some, and the set-up then goes on to its fade-in as before.
TEST(InterSceneTest, AStatusMenuShownBeforeItIsWholeIsFinishedFirst)
{
    std::vector<int> wholeKeys;
    {
        CInterHarness h;
        h.factory->extraGui = test::UpgradeGui();
        h.party.Member(test::kDovan);
        h.Enter();
        ASSERT_NE(h.Status(), nullptr);
        wholeKeys = StatusPageKeys(*h.Status());
    }
    CInterHarness h;
    h.factory->extraGui = test::UpgradeGui();
    platform::SteppingClock slow(CIntermissionScene::kSetUpBudgetMs + 1);
    platform::SetWorkClock(&slow);
    h.party.Member(test::kDovan);
    h.Enter();
    for (int frames = 1; !StatusIfMade(h) && frames < 40; ++frames)
        h.Frame();
    ASSERT_NE(h.Status(), nullptr);
    ASSERT_FALSE(h.Status()->IsWhole());
    EXPECT_EQ(StatusPagesMade(*h.Status()), 1) << "the first part is the panel with its basic page";
    h.Own().SetVariable(CIntermissionContext::kVarUnit, 0);
    h.Status()->Reset(h.Own());
    EXPECT_TRUE(h.Status()->IsWhole());
    EXPECT_EQ(StatusPageKeys(*h.Status()), wholeKeys);
    for (int frames = 0; h.root.fade.log.empty() && frames < 40; ++frames)
        h.Frame();
    EXPECT_EQ(h.root.fade.log, (std::vector<std::string>{"IN 15"}));
    EXPECT_EQ(StatusPageKeys(*h.Status()), wholeKeys);
}

// The set-up's budget counts the time since the frame began, whatever the clock reads: on a
// still clock the whole set-up is done in the frame the scene arrives, at any time of day.
TEST(InterSceneTest, AFastSetUpIsDoneInItsFirstFrameWhateverTheClockReads)
{
    for (std::uint32_t now : {0u, 86400000u, 0xFFFFFF00u}) {
        SCOPED_TRACE(now);
        CInterHarness h;
        h.workClock.SetNow(now);
        h.party.Member(test::kDovan);
        h.party.Member(test::kMireth);
        h.Enter();
        EXPECT_EQ(h.Own().unitList.size(), 2u);
        ASSERT_NE(h.Scene()->Screens(), nullptr);
        EXPECT_NE(h.Status(), nullptr);
        EXPECT_EQ(h.root.fade.log, (std::vector<std::string>{"IN 15"}));
    }
}

TEST(InterSceneTest, TheSelectionHelpIsOfferedOnlyOnce)
{
    CInterHarness h;
    h.party.progress.SetFlag("INTER_SELECT", 1);
    h.Enter();
    EXPECT_EQ(std::find(h.root.prepared.begin(), h.root.prepared.end(), 22), h.root.prepared.end());
    h.EndFade();
    EXPECT_TRUE(h.root.help.empty());
}

struct LeaveRow {
    bool viaSystemMenu;
    int expected;
};

TEST(InterSceneTest, NextStageAndGoTitleLeaveExactlyOneAnswerAfterTheFadeOut)
{
    for (const LeaveRow& row : {LeaveRow{false, 1}, LeaveRow{true, 0}}) {
        CInterHarness h;
        h.party.Member(test::kDovan);
        h.Enter();
        h.EndFade();
        if (row.viaSystemMenu)
            h.Top()->OnSystemMenu(CSystemMenu::kGoTitle, h.Own());
        else
            h.Top()->OnButton(CInterHarness::Event(kEventDecide, CInterTopMenu::kNextStage), h.Own());
        EXPECT_EQ(h.Scene()->GetState(), CIntermissionScene::kLeaveRequested);
        h.Frame();
        EXPECT_EQ(h.Scene()->GetState(), CIntermissionScene::kLeaving);
        EXPECT_TRUE(h.input.locked);
        EXPECT_EQ(h.root.fade.log.back(), "OUT 15");
        EXPECT_EQ(h.ctx.valueStack, (std::deque<int>{77, row.expected}));
        EXPECT_TRUE(h.Own().valueStack.empty());
        ASSERT_TRUE(h.factory->caller->answers.empty());  // not before the fade's end
        h.EndFade();
        h.Frame();
        ASSERT_EQ(h.factory->caller->answers.size(), 1u);
        EXPECT_EQ(h.factory->caller->answers[0].first, 9);
        EXPECT_EQ(h.factory->caller->answers[0].second, (std::deque<int>{77, row.expected}));
    }
}

TEST(InterSceneTest, AnEmptyNestedStackLeavesWithZero)
{
    CInterHarness h;
    h.Enter();
    h.EndFade();
    h.Top()->GetSceneRequests()->ReturnScene();
    h.Frame();  // the nested stack runs empty: leave requested
    h.Frame();
    EXPECT_EQ(h.Scene()->GetState(), CIntermissionScene::kLeaving);
    EXPECT_EQ(h.ctx.valueStack, (std::deque<int>{77, 0}));
}

TEST(InterSceneTest, SaveCallsTheSaveScreenWithItsModeAndALoadRebuildsTheParty)
{
    CInterHarness h;
    h.party.Member(test::kDovan);
    h.party.nextEntry->normal = 10;
    h.Enter();
    h.EndFade();
    h.Top()->OnButton(CInterHarness::Event(kEventDecide, CInterTopMenu::kSave), h.Own());
    h.Frame();
    ASSERT_EQ(h.stack.TopSceneId(), CIntermissionScene::kSaveScene);
    EXPECT_EQ(h.saveModes, std::vector<int>{1});
    EXPECT_EQ(h.ctx.valueStack, std::deque<int>{77});
    EXPECT_EQ(h.Scene()->GetState(), CIntermissionScene::kIdle);

    // The loaded store has another party and reaches the expert value.
    CInterUnit* before = h.Own().GetUnit(test::kDovan);
    h.party.Member(test::kMireth);
    h.party.progress.Summary().ints[8] = 10;
    h.party.progress.Summary().ints[4] = h.party.nextEntry->id;
    h.root.fade.log.clear();
    h.factory->save->Answer(0, h.ctx);
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), 9);
    EXPECT_EQ(h.ctx.valueStack, std::deque<int>{77});
    EXPECT_EQ(h.Own().unitList.size(), 2u);
    EXPECT_NE(h.Own().GetUnit(test::kMireth), nullptr);
    EXPECT_EQ(test::FlagOf(h.party.progress, "VICTORY"), 1);
    EXPECT_EQ(h.Own().sharedEntry.get(), h.party.nextEntry);
    EXPECT_EQ(h.ctx.sharedEntry.get(), h.party.nextEntry);
    EXPECT_EQ(h.root.fade.log, (std::vector<std::string>{"IN 15"}));
    EXPECT_EQ(h.Scene()->GetState(), CIntermissionScene::kEntering);
    (void)before;
}

TEST(InterSceneTest, LeavingTheSaveScreenWithoutLoadOnlyTakesTheFadeHandlerBack)
{
    CInterHarness h;
    h.party.Member(test::kDovan);
    h.Enter();
    h.EndFade();
    h.Top()->OnButton(CInterHarness::Event(kEventDecide, CInterTopMenu::kSave), h.Own());
    h.Frame();
    CInterUnit* before = h.Own().GetUnit(test::kDovan);
    h.root.fade.handler = IScreenFade::Handler();  // the save screen had its own
    h.root.fade.log.clear();
    h.factory->save->Answer(-1, h.ctx);
    h.Frame();
    EXPECT_EQ(h.ctx.valueStack, std::deque<int>{77});
    EXPECT_EQ(h.Own().GetUnit(test::kDovan), before);
    EXPECT_TRUE(h.root.fade.log.empty());
    EXPECT_EQ(h.Scene()->GetState(), CIntermissionScene::kIdle);
    // The handler is the scene's again: a fade's end reaches it.
    h.Top()->OnButton(CInterHarness::Event(kEventDecide, CInterTopMenu::kNextStage), h.Own());
    h.Frame();
    h.EndFade();
    h.Frame();
    EXPECT_EQ(h.factory->caller->answers.size(), 1u);
}

// Left, the scene lets go of the fade's end only while the handler is its own: one the caller
// bound as it came back stays bound when the intermission goes.
TEST(InterSceneTest, GoneItLeavesTheCallersFadeHandlerBound)
{
    CInterHarness h;
    h.party.Member(test::kDovan);
    h.Enter();
    h.EndFade();
    h.Top()->OnButton(CInterHarness::Event(kEventDecide, CInterTopMenu::kNextStage), h.Own());
    h.Frame();
    h.EndFade();
    struct Caller {
        void OnFadeEnd(CSceneContext&) { ++ended; }
        int ended = 0;
    } caller;
    IScreenFade::Handler handler;
    handler.BindMember(&caller, &Caller::OnFadeEnd);
    h.root.fade.SetFadeCallback(handler);
    h.Frame();
    ASSERT_EQ(h.factory->caller->answers.size(), 1u);
    ASSERT_EQ(h.stack.TopSceneId(), test::CInterFactory::kCaller) << "the intermission is gone";
    EXPECT_TRUE(h.root.fade.handler.IsBound()) << "the caller's fade handler was taken away";
    h.EndFade();
    EXPECT_EQ(caller.ended, 1);
}

TEST(InterSceneTest, WithoutASaveScreenSaveIsHiddenAndRefused)
{
    CInterHarness h(false);
    h.Enter();
    h.EndFade();
    auto* save = dynamic_cast<CGuiObject*>(h.Top()->MainPanel()->FindChild("SAVE"));
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->IsActive());
    EXPECT_FALSE(save->IsVisible());  // a button, not a panel
    h.Top()->OnButton(CInterHarness::Event(kEventDecide, CInterTopMenu::kSave), h.Own());
    EXPECT_EQ(h.Scene()->GetState(), CIntermissionScene::kIdle);
    // The order screen's close wakes every button of the panel but this one.
    h.Top()->OnOrderScreen(CUnitOrderScreen::kBusy, 0, h.Own());
    h.Top()->OnOrderScreen(CUnitOrderScreen::kIdleAgain, 0, h.Own());
    EXPECT_FALSE(save->IsActive());
    EXPECT_TRUE(h.Top()->MainPanel()->FindChild("NEXTSTAGE")->IsActive());
}

} // namespace
} // namespace VDR
