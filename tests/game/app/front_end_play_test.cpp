// The sample game played headless from the boot to the scenario runner: the logo, the title's
// menu, the quit confirmation, the hero selection and the first chapter up to its map,
// with the game's own data in demo/.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/cache/sound_cache.h"
#include "engine/files/save_archive.h"
#include "engine/sound/pcm_stream.h"
#include "engine/sound/sound_object_factory.h"
#include "game/app/adv_scene.h"
#include "game/audio/bgm_player.h"
#include "game/app/front_scenes.h"
#include "game/app/game_input_object.h"
#include "game/app/game_main.h"
#include "game/app/game_options.h"
#include "game/app/overlay_manager.h"
#include "game/app/quit_panel.h"
#include "game/app/game_scene_factory.h"
#include "game/app/scenario_runner.h"
#include "game/scene/scene_stack.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/gui/gui_switch.h"
#include "game/gui/panel.h"
#include "game/gui/system_menu.h"
#include "game/gui/text_object.h"
#include "game/tables/global_tables.h"
#include "platform/fake_clock.h"
#include "platform/stop_signals.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/step_script.h"
#include "tests/scratch_folder.h"

namespace VDR {
namespace {


// The y of the title's menu as it stands (-1 without a title).
int MenuYOfTitle(CGameMain& root)
{
    auto* title = test::TopSceneAs<CTitleScene>(root);
    auto* screen = title ? dynamic_cast<IPanel*>(title->GetTitleObject()) : nullptr;
    CGuiObject* menu = screen ? screen->FindChild("MENU") : nullptr;
    if (!menu)
        return -1;
    CDrawState state;
    menu->GetDrawState(state, false);
    return state.y;
}

class FrontEndPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SampleGameFolder() / "data1" / "config.xml"))
            GTEST_SKIP() << "no sample game at " << SampleGameFolder();
    }
    CHeadlessPlayer player;
};

TEST_F(FrontEndPlayTest, NewGameReachesTheRunnerWithTheFirstChapterAndBothLeads)
{
    int runnerChapter = -2, progressChapter = -2, nextChapter = -2, firstChapter = -3, lead = -1, ace = -2;
    int mireth = -3;
    bool bothLeadsInParty = false, bothLeadsHaveRosters = false, leftMap = false;
    bool bootShot = false, logoShot = false, heroShot = false;
    int musicAfterOk = -1, menuY = -1;
    test::CStepScript script;
    script.WaitScene("the title: new game", kSceneTitle, [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        menuY = MenuYOfTitle(root);
        p.Click(frame + 1, kTitleMenuX, TitleMenuY(kTitleNewGameRow));
    });
    script.WaitScene("the hero selection: OK", kSceneHeroSelect, [&](CHeadlessPlayer& p, CGameMain&, int frame) {
        heroShot = WriteFramePng(p.LastFrame(), FramePath("scene03_hero_select.png"));
        // OK at once: a heroine game.
        p.Click(frame + 1, 400, 416);
    });
    // OK fades the selection's music out with the screen.
    script.Then("the hero selection leaving", [&](CHeadlessPlayer&, CGameMain& root, int) {
        auto* hero = test::TopSceneAs<CHeroSelectScene>(root);
        if (!hero || hero->GetState() != CHeroSelectScene::kLeaving)
            return false;
        musicAfterOk = root.GetMusicPlayer() ? root.GetMusicPlayer()->GetState() : -2;
        return true;
    });
    // The runner starts the chapter's first step, its adventure, within the frame it arrives;
    // the adventure holds the runner's entry.
    script.Then(
        "the runner or its adventure",
        [](CHeadlessPlayer&, CGameMain& root, int) {
            return test::TopSceneAs<CScenarioRunner>(root) || test::TopSceneAs<CAdvScene>(root);
        },
        [&](CHeadlessPlayer&, CGameMain& root, int) {
            auto* runner = test::TopSceneAs<CScenarioRunner>(root);
            auto* adventure = test::TopSceneAs<CAdvScene>(root);
            const CScenarioEntry* entry = runner ? runner->GetEntry() : adventure->GetContext().sharedEntry.get();
            runnerChapter = entry ? entry->id : -1;
            firstChapter = root.Scenarios().FindId("01_C");
            const CProgressStore& store = root.Progress();
            progressChapter = store.Summary().ints[CProgressSummary::kScenario];
            nextChapter = store.GetNextScenario();
            lead = store.Summary().ints[CProgressSummary::kLead];
            ace = store.Summary().ints[9];
            int dovan = GlobalTables().charaIds.Find("PLAYER_DOVAN");
            mireth = GlobalTables().charaIds.Find("PLAYER_MIRETH");
            bothLeadsInParty = dovan >= 0 && mireth >= 0 && store.HasId(dovan) && store.HasId(mireth);
            bothLeadsHaveRosters = store.Rosters().count(dovan) == 1 && store.Rosters().count(mireth) == 1;
        });
    // The adventure is read through by clicks; the map is left at once by the L key (no continue
    // file to retry: the runner leaves for the title).
    script.Then("the title again", [](CHeadlessPlayer&, CGameMain& root, int) { return test::TopSceneId(root) == kSceneTitle; })
        .Meanwhile([&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            test::ClickThroughAdventure(p, root, frame);
            if (test::TopSceneId(root) == kSceneMapBattle && !leftMap) {
                p.PressKey(frame + 1, 0x26);
                leftMap = true;
            }
        });
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        // The pictures of the README: the boot's loading picture, the logo once it has faded
        // in, the hero selection as it waits for the player.
        if (!bootShot && test::TopSceneId(root) == kSceneBoot)
            bootShot = WriteFramePng(p.LastFrame(), FramePath("scene00_boot.png"));
        auto* logo = test::TopSceneAs<CLogoScene>(root);
        if (!logoShot && logo && logo->GetState() == CLogoScene::kShowing && logo->GetFrameCounter() == 20)
            logoShot = WriteFramePng(p.LastFrame(), FramePath("scene01_logo.png"));
        return script(p, root, frame);
    };
    int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting();
    EXPECT_EQ(menuY, 236) << "an uncleared game's menu stands where its definition puts it";
    EXPECT_EQ(musicAfterOk, CBgmPlayer::FadingOut);
    EXPECT_EQ(runnerChapter, firstChapter);
    EXPECT_EQ(progressChapter, firstChapter);
    EXPECT_EQ(nextChapter, firstChapter);
    EXPECT_EQ(lead, 1);
    EXPECT_TRUE(bothLeadsInParty);
    EXPECT_TRUE(bothLeadsHaveRosters);
    EXPECT_GE(ace, 0);
    EXPECT_EQ(ace, mireth);
    EXPECT_TRUE(bootShot);
    EXPECT_TRUE(logoShot);
    EXPECT_TRUE(heroShot);
}

TEST_F(FrontEndPlayTest, WithoutAQuitPanelExitAsksInTheSystemBoxAndOkEndsTheGame)
{
    int askedAt = -1;
    bool optionsBeforeOk = true;
    player.messageBoxAnswer = platform::kAnswerCancel;
    // A game folder without the quit panel's definitions.
    player.At(0, [](platform::FakeWindowSystem&) { std::filesystem::remove("data1/overlay/quit.xml"); });
    test::CStepScript script;
    script.WaitScene("the title: exit", kSceneTitle, [](CHeadlessPlayer& p, CGameMain&, int frame) {
        p.Window().TakeCalls();
        p.Click(frame + 1, kTitleMenuX, TitleMenuY(kTitleExitRow));
    });
    // Cancelled: the title goes on answering.
    script
        .Then(
            "cancelled: exit again", [&](CHeadlessPlayer&, CGameMain&, int frame) { return askedAt >= 0 && frame == askedAt + 20; },
            [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
                EXPECT_TRUE(test::ReadyForPlayer(root, kSceneTitle));
                // The options file the start made goes: the one found after the run was
                // written when the game ended.
                std::filesystem::remove(p.RunFolder() + "/savedata/config.ini");
                optionsBeforeOk = std::filesystem::exists(p.RunFolder() + "/savedata/config.ini");
                p.messageBoxAnswer = platform::kAnswerOk;
                p.Click(frame + 1, kTitleMenuX, TitleMenuY(kTitleExitRow));
            })
        .Meanwhile([&](CHeadlessPlayer& p, CGameMain&, int frame) {
            if (askedAt < 0 && p.Window().CountCalls("ShowMessageBox") == 1)
                askedAt = frame;
        });
    // The confirmed quit ends the game by itself; the player never stops it.
    script.EndWhenDone(false);
    player.watch = std::ref(script);
    player.maxFrames = 800;
    int frames = player.Run(SampleGameFolder());
    EXPECT_GE(askedAt, 0);
    EXPECT_TRUE(script.Done()) << script.Waiting();
    EXPECT_LT(frames, player.maxFrames) << "the confirmed quit did not end the game";
    EXPECT_FALSE(optionsBeforeOk);
    std::filesystem::path options = std::filesystem::path(player.RunFolder()) / "savedata" / "config.ini";
    ASSERT_TRUE(std::filesystem::exists(options));
    EXPECT_EQ(std::filesystem::file_size(options), 39u);
}

CQuitPanel* QuitPanelOf(CGameMain& root)
{
    return root.GetOverlay() ? dynamic_cast<CQuitPanel*>(root.GetOverlay()->FindChild(COverlayManager::kLayerQuit))
                             : nullptr;
}

bool QuitPanelWaits(CGameMain& root)
{
    CQuitPanel* panel = QuitPanelOf(root);
    return panel && panel->GetState() == CQuitPanel::kAsking && root.GetInput() && !root.GetInput()->IsLocked() &&
           root.GetInput()->IsCursorVisible();
}

TEST_F(FrontEndPlayTest, ExitAsksInTheGamesWindowEvenWithoutAMessageBoxAndYesEndsIt)
{
    bool sawPanelOverTitle = false, titleStoodStill = true;
    std::pair<int, int> pointerAtQuestion{-1, -1};
    std::string picture = FramePath("quit_panel.png");
    std::filesystem::remove(picture);
    platform::FakeWindowSystem::Frame title;
    player.messageBoxAnswer = platform::kAnswerNone;
    test::CStepScript script;
    script.WaitScene("the title: exit", kSceneTitle, [&](CHeadlessPlayer& p, CGameMain&, int frame) {
        title = p.LastFrame();
        p.Click(frame + 1, kTitleMenuX, TitleMenuY(kTitleExitRow));
    });
    script.Then(
        "the quit question: NO", [](CHeadlessPlayer&, CGameMain& root, int) { return QuitPanelWaits(root); },
        [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            // Drawn over the title, which stands still behind it.
            sawPanelOverTitle =
                test::TopSceneId(root) == kSceneTitle && CountDifferentPixels(p.LastFrame(), title, 8) > 20000;
            // The pointer has glided onto the question, which stands at the screen's centre.
            root.GetInput()->GetPointerPos(&pointerAtQuestion.first, &pointerAtQuestion.second);
            WriteFramePng(p.LastFrame(), picture);
            p.Click(frame + 1, kQuitNoX, kQuitButtonY);
        });
    // NO: the question goes, the title answers again; Escape asks again.
    script
        .Then(
            "the title again: Escape",
            [](CHeadlessPlayer&, CGameMain& root, int) {
                return !QuitPanelOf(root) && test::ReadyForPlayer(root, kSceneTitle);
            },
            [](CHeadlessPlayer& p, CGameMain&, int frame) { p.PressKey(frame + 1, 0x01); })
        .Meanwhile([&](CHeadlessPlayer&, CGameMain& root, int) {
            if (QuitPanelOf(root) && test::TopSceneId(root) != kSceneTitle)
                titleStoodStill = false;
        });
    script.Then(
        "the quit question again: YES", [](CHeadlessPlayer&, CGameMain& root, int) { return QuitPanelWaits(root); },
        [](CHeadlessPlayer& p, CGameMain&, int frame) {
            std::filesystem::remove(p.RunFolder() + "/savedata/config.ini");
            p.Click(frame + 1, kQuitYesX, kQuitButtonY);
        });
    // YES ends the game by itself.
    script.EndWhenDone(false);
    player.watch = std::ref(script);
    player.maxFrames = 900;
    int frames = player.Run(SampleGameFolder());
    EXPECT_TRUE(script.Done()) << script.Waiting();
    EXPECT_TRUE(sawPanelOverTitle);
    EXPECT_EQ(pointerAtQuestion, (std::pair<int, int>{320, 240}));
    EXPECT_TRUE(titleStoodStill);
    EXPECT_LT(frames, player.maxFrames) << "YES did not end the game";
    // The system's box is not needed (this one could not be shown).
    EXPECT_EQ(player.Window().CountCalls("ShowMessageBox"), 0);
    std::filesystem::path options = std::filesystem::path(player.RunFolder()) / "savedata" / "config.ini";
    ASSERT_TRUE(std::filesystem::exists(options));
    EXPECT_EQ(std::filesystem::file_size(options), 39u);
}

// The window's close button over a title that says its continue file cannot be resumed: the
// question comes on a plate of its own over that line (the layout check reads the picture) and
// NO leaves the title and its line as they were.
TEST_F(FrontEndPlayTest, ClosingTheWindowAsksOverTheTitlesDamagedContinueLine)
{
    bool noteBefore = false, noteAfter = false;
    const std::string picture = FramePath("quit_panel_over_note.png");
    std::filesystem::remove(picture);
    player.messageBoxAnswer = platform::kAnswerNone;
    // A continue file that is no continue file at all.
    player.At(0, [](platform::FakeWindowSystem&) {
        std::filesystem::create_directories("savedata");
        std::ofstream("savedata/data4.con", std::ios::binary) << "not a map";
    });
    auto noteShown = [](CGameMain& root) {
        auto* title = test::TopSceneAs<CTitleScene>(root);
        auto* screen = title ? dynamic_cast<IPanel*>(title->GetTitleObject()) : nullptr;
        auto* note = screen ? dynamic_cast<CTextObject*>(screen->FindChild("NOTE")) : nullptr;
        return note && note->IsVisible() && note->GetLabelText() == CTitleScene::DamagedContinueText();
    };
    test::CStepScript script;
    script.WaitScene("the title: close the window", kSceneTitle, [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        noteBefore = noteShown(root);
        p.At(frame + 1, [](platform::FakeWindowSystem& w) { w.Script(platform::kMessageClose); });
    });
    script.Then(
        "the quit question: NO", [](CHeadlessPlayer&, CGameMain& root, int) { return QuitPanelWaits(root); },
        [&](CHeadlessPlayer& p, CGameMain&, int frame) {
            WriteFramePng(p.LastFrame(), picture);
            p.Click(frame + 1, kQuitNoX, kQuitButtonY);
        });
    script.Then(
        "the title again",
        [](CHeadlessPlayer&, CGameMain& root, int) {
            return !QuitPanelOf(root) && test::ReadyForPlayer(root, kSceneTitle);
        },
        [&](CHeadlessPlayer&, CGameMain& root, int) { noteAfter = noteShown(root); });
    player.watch = std::ref(script);
    player.maxFrames = 900;
    player.Run(SampleGameFolder());
    EXPECT_TRUE(script.Done()) << script.Waiting();
    EXPECT_TRUE(noteBefore) << "the title does not say the continue file is damaged";
    EXPECT_TRUE(noteAfter) << "NO took the title's line away";
    EXPECT_TRUE(std::filesystem::exists(picture));
}

// Once the title waits for the player, the options file of the start is removed (so that the
// end's own save shows) and the window's close button is pressed; *clicked says it was.
void CloseAtTheTitle(CHeadlessPlayer& player, bool* clicked)
{
    player.watch = [clicked](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!*clicked && test::ReadyForPlayer(root, kSceneTitle)) {
            std::filesystem::remove(p.RunFolder() + "/savedata/config.ini");
            p.At(frame + 1, [](platform::FakeWindowSystem& w) { w.Script(platform::kMessageClose); });
            *clicked = true;
        }
        return false;
    };
}

TEST_F(FrontEndPlayTest, WithNeitherABoxNorAQuitPanelTheCloseRequestQuits)
{
    bool clicked = false;
    player.messageBoxAnswer = platform::kAnswerNone;
    // A game folder whose key table names no quit question.
    player.At(0, [](platform::FakeWindowSystem&) { std::filesystem::remove("data1/overlay/quit.xml"); });
    CloseAtTheTitle(player, &clicked);
    player.maxFrames = 600;
    int frames = player.Run(SampleGameFolder());
    EXPECT_TRUE(clicked);
    EXPECT_LT(frames, player.maxFrames) << "the close request did not end the game";
    EXPECT_EQ(player.Window().CountCalls("ShowMessageBox"), 1);
    std::filesystem::path options = std::filesystem::path(player.RunFolder()) / "savedata" / "config.ini";
    ASSERT_TRUE(std::filesystem::exists(options));
    EXPECT_EQ(std::filesystem::file_size(options), 39u);
}

// A stop signal that comes while the system's box asks, and the box then cannot answer: the close
// request quits, and the signal is taken with it, so the watch on untaken signals does not end the
// game by force while it is ending (its ending may take longer than the watch's grace).
TEST_F(FrontEndPlayTest, ASignalWhileTheSystemBoxAsksIsTakenWithTheQuit)
{
    bool clicked = false;
    int signalled = 0;
    player.messageBoxAnswer = platform::kAnswerNone;
    player.At(0, [&](platform::FakeWindowSystem& w) {
        std::filesystem::remove("data1/overlay/quit.xml");
        w.whileMessageBoxUp = [&] {
            raise(SIGTERM);
            signalled = platform::PendingStopSignal();
        };
    });
    CloseAtTheTitle(player, &clicked);
    player.maxFrames = 600;
    // A grace of a day, which no play on however busy a machine reaches: the signal must be
    // taken, not run out, and the test says whether it was.
    platform::InstallStopSignalHandlers(24 * 60 * 60 * 1000);
    const int frames = player.Run(SampleGameFolder());
    const int untaken = platform::PendingStopSignal();
    platform::RemoveStopSignalHandlers();
    EXPECT_TRUE(clicked);
    EXPECT_LT(frames, player.maxFrames) << "the close request did not end the game";
    EXPECT_EQ(signalled, SIGTERM) << "the signal did not come while the box was up";
    EXPECT_EQ(untaken, 0) << "the signal was left for the watch to end the game by force";
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(player.RunFolder()) / "savedata" / "config.ini"));
}

// Every file of the folder but the options record, with its bytes.
std::map<std::string, std::string> SaveFiles(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() == "config.ini")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

TEST_F(FrontEndPlayTest, SigtermOnTheMapEndsTheGameWithTheOptionsSavedAndTheSavesUntouched)
{
    // Two saves the run starts with.
    const vdr_test::ScratchFolder scratch("vdr_sigterm_saves_");
    ASSERT_TRUE(scratch.Made());
    const std::filesystem::path& saves = scratch.Path();
    for (const char* name : {"000.sav", "042.sav"}) {
        std::ofstream out(saves / name, std::ios::binary);
        out << "a save from an earlier play: " << name;
    }
    player.saveFolder = saves.string();

    int mapAt = -1, raisedAt = -1;
    std::map<std::string, std::string> before;
    test::CStepScript script;
    script.ClickInScene("the title: new game", kSceneTitle, kTitleMenuX, TitleMenuY(kTitleNewGameRow));
    script.ClickInScene("the hero selection: OK", kSceneHeroSelect, 400, 416);
    script
        .Then(
            "the map: a stop signal", [&](CHeadlessPlayer&, CGameMain&, int frame) { return mapAt >= 0 && frame == mapAt + 60; },
            [&](CHeadlessPlayer& p, CGameMain&, int frame) {
                before = SaveFiles(std::filesystem::path(p.RunFolder()) / "savedata");
                std::filesystem::remove(p.RunFolder() + "/savedata/config.ini");
                raise(SIGTERM);
                raisedAt = frame;
            })
        .Meanwhile([&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            test::ClickThroughAdventure(p, root, frame);
            if (test::TopSceneId(root) == kSceneMapBattle && mapAt < 0) {
                mapAt = frame;
                // A changed option: the record saved at the end is the one the game holds.
                p.PressKey(frame + 1, 0x3E);
            }
        });
    // The signal ends the game by itself.
    script.EndWhenDone(false);
    player.watch = std::ref(script);
    player.maxFrames = 5000;
    platform::InstallStopSignalHandlers();
    int frames = player.Run(SampleGameFolder());
    platform::RemoveStopSignalHandlers();

    ASSERT_TRUE(script.Done()) << "no map after " << frames << " frames: " << script.Waiting();
    // Ended after the frame in which the signal came, without a question.
    EXPECT_EQ(frames, raisedAt + 1);
    EXPECT_EQ(player.Window().CountCalls("ShowMessageBox"), 0);
    const std::filesystem::path folder = std::filesystem::path(player.RunFolder()) / "savedata";
    ASSERT_TRUE(std::filesystem::exists(folder / "config.ini"));
    std::ifstream in(folder / "config.ini", std::ios::binary);
    std::string options((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(options.size(), 39u);
    EXPECT_EQ(options[4], 0) << "F4's window mode was not saved";
    EXPECT_EQ(before.count("000.sav"), 1u);
    EXPECT_EQ(before.count("042.sav"), 1u);
    EXPECT_EQ(SaveFiles(folder), before);
}

// A game cleared both ways left its options file with a field no screen writes (the save-list
// page 10). The next start keeps the clear marks: the title offers the character dictionary and
// opens it. The page alone starts again from 0, the log names the file and the field, and the
// file is neither put aside nor replaced.
TEST_F(FrontEndPlayTest, AnOptionsFieldOutOfRangeKeepsTheClearMarksAtTheNextStart)
{
    const vdr_test::ScratchFolder scratch("vdr_options_page_");
    ASSERT_TRUE(scratch.Made());
    const std::filesystem::path& saves = scratch.Path();
    CGameOptions cleared;
    cleared.musicVolume = 30;
    cleared.saveListPage = 10;
    cleared.clearMark1 = 1;
    cleared.clearMark2 = 1;
    cleared.trueEndingMark = 1;
    orvascoEngine::CSaveArchive stored;
    stored.SerializeObject(&cleared);
    const std::string written(stored.GetBuffer()->begin(), stored.GetBuffer()->end());
    ASSERT_EQ(written.size(), 39u);
    ASSERT_EQ(written[19 + 4 + 2], 10) << "the page as the file holds it";
    std::ofstream(saves / "config.ini", std::ios::binary) << written;
    player.saveFolder = saves.string();

    CGameOptions atTitle;
    std::string fileAtTitle;
    int menuY = -1;
    orvascoEngine::test::CScopedLogCapture log;
    test::CStepScript script;
    // The title of a cleared game: its menu stands 25 pixels higher, the character dictionary
    // on its fourth row.
    script.WaitScene("the title: the character dictionary", kSceneTitle,
                     [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
                         atTitle = root.Options();
                         menuY = MenuYOfTitle(root);
                         std::ifstream in(p.RunFolder() + "/savedata/config.ini", std::ios::binary);
                         fileAtTitle.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                         p.Click(frame + 1, kTitleMenuX, 211 + 38 * 3 + 16);
                     });
    script.Then("the character dictionary", [](CHeadlessPlayer&, CGameMain& root, int) {
        return test::TopSceneId(root) == kSceneCharaDict;
    });
    player.watch = std::ref(script);
    player.maxFrames = 3000;
    const int frames = player.Run(SampleGameFolder());

    EXPECT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting();
    EXPECT_EQ(menuY, 236 - 25);
    EXPECT_EQ(atTitle.clearMark1, 1);
    EXPECT_EQ(atTitle.clearMark2, 1);
    EXPECT_EQ(atTitle.trueEndingMark, 1);
    EXPECT_EQ(atTitle.musicVolume, 30);
    EXPECT_EQ(atTitle.saveListPage, 0);
    EXPECT_EQ(fileAtTitle, written);
    const std::filesystem::path folder = std::filesystem::path(player.RunFolder()) / "savedata";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("config.ini."), std::string::npos) << entry.path();
    const std::vector<std::string> texts = log.Texts();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) {
                                return t.find("\"savedata/config.ini\": save-list page 10, expected 0 to 9; 0 is used") !=
                                       std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(texts);
}

TEST_F(FrontEndPlayTest, ContinueWithoutAContinueFileDoesNothing)
{
    int clickedAt = -1;
    bool stayed = false;
    // The entry is shown unavailable: it takes no pointer and its caption is dimmed.
    bool continueActive = true, captionDimmed = false;
    std::string picture = FramePath("scene02_title.png");
    std::filesystem::remove(picture);
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (clickedAt < 0 && test::ReadyForPlayer(root, kSceneTitle)) {
            clickedAt = frame;
            auto* title = test::TopSceneAs<CTitleScene>(root);
            auto* screen = title ? dynamic_cast<IPanel*>(title->GetTitleObject()) : nullptr;
            CGuiObject* button = screen ? screen->FindByPath("MENU/CONTINUE") : nullptr;
            auto* caption = screen ? dynamic_cast<CTextObject*>(screen->FindByPath("MENU/CONTINUE_T")) : nullptr;
            auto* other = screen ? dynamic_cast<CTextObject*>(screen->FindByPath("MENU/LOAD_T")) : nullptr;
            continueActive = !button || button->IsActive();
            captionDimmed = caption && other && caption->IsVisible() &&
                            caption->Renderer().GetTextColor() != other->Renderer().GetTextColor();
            // The title as it first waits for the player (the README's picture).
            p.SaveFrame(frame + 1, picture);
            p.Click(frame + 2, kTitleMenuX, TitleMenuY(kTitleContinueRow));
        }
        if (clickedAt >= 0 && frame == clickedAt + 60) {
            auto* title = test::TopSceneAs<CTitleScene>(root);
            stayed = test::ReadyForPlayer(root, kSceneTitle) && title && !title->HasContinueFile() && title->GetNextScene() < 0;
            return true;
        }
        return false;
    };
    player.Run(SampleGameFolder());
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(continueActive) << "CONTINUE can be chosen with nothing to resume";
    EXPECT_TRUE(captionDimmed) << "CONTINUE looks like the entries that can be chosen";
    // The frame the player wrote is a picture of the title.
    ASSERT_TRUE(std::filesystem::exists(picture));
    EXPECT_GT(std::filesystem::file_size(picture), 1000u);
}

// On a machine without an audio device the game runs silent and says so in one line; no sound
// file is blamed, though every effect and the title's music are loaded.
TEST_F(FrontEndPlayTest, WithoutAnAudioDeviceOneLineSaysTheGameRunsSilent)
{
    orvascoEngine::test::CScopedLogCapture log;
    player.audioDevice = false;
    player.maxFrames = 3000;
    bool allLoaded = false;
    player.watch = [&](CHeadlessPlayer&, CGameMain& root, int) {
        if (!test::ReadyForPlayer(root, kSceneTitle))
            return false;
        allLoaded = true;
        for (const auto& [number, entry] : root.SoundEffects().Entries())
            allLoaded = allLoaded && root.SoundEffects().IsLoaded(number);
        return allLoaded;
    };
    player.Run(SampleGameFolder());
    ASSERT_TRUE(allLoaded) << "the effects were not all loaded at the title";
    int silentLines = 0;
    std::string blamed;
    for (const std::string& line : log.Texts()) {
        silentLines += line.find("no audio device") != std::string::npos ? 1 : 0;
        if (line.find("sound/") != std::string::npos || line.find("CDirectSound") != std::string::npos)
            blamed += line + "\n";
    }
    EXPECT_EQ(silentLines, 1);
    EXPECT_EQ(blamed, "");
}

// With the pictures off (as the benchmarks run), a frame asked for is not written.
TEST_F(FrontEndPlayTest, PicturesOffWriteNoFrame)
{
    std::string picture = FramePath("pictures_off_title.png");
    std::filesystem::remove(picture);
    player.savePictures = false;
    int askedAt = -1;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (askedAt < 0 && test::ReadyForPlayer(root, kSceneTitle)) {
            askedAt = frame;
            p.SaveFrame(frame + 1, picture);
        }
        return askedAt >= 0 && frame >= askedAt + 3;
    };
    player.Run(SampleGameFolder());
    ASSERT_GE(askedAt, 0);
    EXPECT_FALSE(std::filesystem::exists(picture));
}

// Frames the logo was shown (its counter when it started to fade out), with or without a click.
int LogoFramesShown(CHeadlessPlayer& player, bool click)
{
    int shown = -1;
    bool clicked = false;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* logo = test::TopSceneAs<CLogoScene>(root);
        if (click && !clicked && logo && logo->GetState() == CLogoScene::kShowing && logo->GetFrameCounter() >= 3) {
            p.Click(frame + 1, 320, 240);
            clicked = true;
        }
        if (logo && shown < 0 && logo->GetState() == CLogoScene::kFadingOut)
            shown = logo->GetFrameCounter();
        return test::TopSceneId(root) == kSceneTitle;
    };
    player.Run(SampleGameFolder());
    return shown;
}

// The logo to the title, NEW GAME, the hero selection: per scene the frames it spent being
// built, whether the screen was dark in each of them, and the picture once it has faded in.
struct ArrivalRun {
    std::map<int, int> buildingFrames;
    std::map<int, bool> darkWhileBuilding;
    std::map<int, platform::FakeWindowSystem::Frame> shown;
    bool reachedHero = false;
};

ArrivalRun PlayToTheHeroSelection(platform::IClock* workClock)
{
    CHeadlessPlayer player;
    ArrivalRun run;
    bool clicked = false;
    player.maxFrames = 2000;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (frame == 0 && workClock)
            platform::SetWorkClock(workClock);
        const int top = test::TopSceneId(root);
        bool building = false;
        if (auto* title = test::TopSceneAs<CTitleScene>(root))
            building = title->GetState() == CTitleScene::kBuilding;
        else if (auto* hero = test::TopSceneAs<CHeroSelectScene>(root))
            building = hero->GetState() == CHeroSelectScene::kBuilding;
        if (building) {
            ++run.buildingFrames[top];
            COverlayManager* overlay = root.GetOverlay();
            const bool dark = overlay && overlay->IsFadeIdle() && overlay->Fade().IsVisible();
            run.darkWhileBuilding.try_emplace(top, true);
            run.darkWhileBuilding[top] = run.darkWhileBuilding[top] && dark;
        }
        for (int scene : {kSceneTitle, kSceneHeroSelect})
            if (!run.shown.count(scene) && test::ReadyForPlayer(root, scene))
                run.shown[scene] = p.LastFrame();
        if (run.shown.count(kSceneTitle) && !clicked) {
            p.Click(frame + 1, kTitleMenuX, TitleMenuY(kTitleNewGameRow));
            clicked = true;
        }
        run.reachedHero = run.shown.count(kSceneHeroSelect) != 0;
        return run.reachedHero;
    };
    player.Run(SampleGameFolder());
    return run;
}

// On a slow machine (every reading of the work clock 7 ms after the one before, so a frame
// builds two parts of a screen) the title and the hero selection are built over several frames
// while the screen stays dark, and each fades in whole: the picture it shows once ready is the
// one of a machine where its first frame builds it all.
TEST_F(FrontEndPlayTest, OnASlowMachineTheTitleAndHeroSelectionAreBuiltInTheDarkAndShowWhole)
{
    const ArrivalRun still = PlayToTheHeroSelection(nullptr);
    ASSERT_TRUE(still.reachedHero);
    platform::SteppingClock slow(7);
    const ArrivalRun slowRun = PlayToTheHeroSelection(&slow);
    ASSERT_TRUE(slowRun.reachedHero);
    for (int scene : {kSceneTitle, kSceneHeroSelect}) {
        SCOPED_TRACE(scene);
        EXPECT_EQ(still.buildingFrames.count(scene), 0u) << "a still clock builds the screen in its first frame";
        EXPECT_GE(slowRun.buildingFrames.count(scene) ? slowRun.buildingFrames.at(scene) : 0, 1)
            << "the whole screen was built in its first frame";
        if (slowRun.darkWhileBuilding.count(scene)) {
            EXPECT_TRUE(slowRun.darkWhileBuilding.at(scene)) << "a frame showed the screen half built";
        }
        ASSERT_TRUE(still.shown.count(scene) && slowRun.shown.count(scene));
        EXPECT_EQ(CountDifferentPixels(still.shown.at(scene), slowRun.shown.at(scene), 0), 0);
    }
}

TEST_F(FrontEndPlayTest, AClickSkipsTheLogo)
{
    EXPECT_EQ(LogoFramesShown(player, false), CLogoScene::kShowFrames);
    CHeadlessPlayer second;
    int shown = LogoFramesShown(second, true);
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 15);
}

// The logo stands still once it has faded in: its picture stays what its first shown frame was
// (the soft edges of its name are not blended again over themselves) and, once seen to be still,
// nothing more is presented until it fades out.
TEST_F(FrontEndPlayTest, AStillLogoKeepsItsPictureAndStopsPresenting)
{
    std::vector<std::uint8_t> first, last;
    std::vector<int> presentedAt;  // shown frames that presented
    int lastCount = 0;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        const int count = root.GetDisplay()->PresentedFrames();
        const bool presented = count != lastCount;
        lastCount = count;
        auto* logo = test::TopSceneAs<CLogoScene>(root);
        if (logo && logo->GetState() == CLogoScene::kShowing) {
            const int shown = logo->GetFrameCounter();
            if (presented)
                presentedAt.push_back(shown);
            if (shown == 1)
                first = p.LastFrame().bytes;
            last = p.LastFrame().bytes;
        }
        return test::TopSceneId(root) == kSceneTitle;
    };
    player.Run(SampleGameFolder());
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), last.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < first.size(); ++i)
        differing += first[i] != last[i];
    EXPECT_EQ(differing, 0u) << "bytes of the logo changed while it stood still";
    ASSERT_FALSE(presentedAt.empty());
    EXPECT_LE(presentedAt.back(), 3) << "the still logo kept presenting";
}

// A still screen costs nothing: once the title has faded in and waits, a frame draws and
// presents only when something on it changed (the pointer, a hovered plate) or the window
// asks for its picture again; a fade presents every frame it runs.
TEST_F(FrontEndPlayTest, AStillTitlePresentsOnlyWhenSomethingChangesAndAFadePresentsEveryFrame)
{
    // Each step's name keys the frames presented while it waits.
    const std::string kStill = "still: move away", kMoved = "moved: expose", kExposed = "exposed: hover",
                      kHovered = "hovered: new game", kFading = "the fade into the hero selection";
    int lastCount = 0;
    bool presented = false;
    std::map<std::string, std::vector<int>> presents; // frames (from the step's start) that presented
    int fadeFrames = 0, fadePresents = 0;
    test::CStepScript script;
    const auto after = [&](int frames) {
        return [&script, frames](CHeadlessPlayer&, CGameMain&, int frame) { return script.FramesInStep(frame) == frames; };
    };
    script.WaitScene("the title waits", kSceneTitle);
    script.Then(kStill, after(299), [](CHeadlessPlayer& p, CGameMain&, int frame) {
        // Away from every plate.
        p.MoveTo(frame + 1, 40, 40);
    });
    script.Then(kMoved, after(29), [](CHeadlessPlayer& p, CGameMain&, int frame) {
        p.At(frame + 1, [](platform::FakeWindowSystem& w) { w.Script(platform::kMessagePaint); });
    });
    script.Then(kExposed, after(29), [](CHeadlessPlayer& p, CGameMain&, int frame) {
        p.MoveTo(frame + 1, kTitleMenuX, TitleMenuY(kTitleNewGameRow));
    });
    script.Then(kHovered, after(59), [](CHeadlessPlayer& p, CGameMain&, int frame) {
        p.Click(frame + 1, kTitleMenuX, TitleMenuY(kTitleNewGameRow));
    });
    script
        .Then(kFading, [](CHeadlessPlayer&, CGameMain& root, int) { return test::TopSceneId(root) == kSceneHeroSelect; })
        .Meanwhile([&](CHeadlessPlayer&, CGameMain& root, int) {
            if (!root.IsFadeIdle()) {
                ++fadeFrames;
                fadePresents += presented;
            }
        });
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        const int count = root.GetDisplay()->PresentedFrames();
        presented = count != lastCount;
        lastCount = count;
        if (presented)
            presents[script.Waiting()].push_back(script.FramesInStep(frame));
        return script(p, root, frame);
    };
    const int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting();
    // The frame that ended the fade-in is the last one drawn; 300 still frames present nothing.
    EXPECT_EQ(presents[kStill], std::vector<int>{}) << "a still title presented";
    EXPECT_EQ(presents[kMoved], std::vector<int>{0}) << "the pointer moved once";
    EXPECT_EQ(presents[kExposed], std::vector<int>{0}) << "the window was exposed once";
    ASSERT_FALSE(presents[kHovered].empty());
    EXPECT_EQ(presents[kHovered].front(), 0);
    EXPECT_LT(presents[kHovered].back(), 59) << "the hovered title never settled";
    EXPECT_GT(fadeFrames, 5);
    EXPECT_EQ(fadePresents, fadeFrames) << "a fade frame presented nothing";
}

// A frame late by three frame times or more lets the next frame skip its draw only while the
// frame-skip option is on: with it off, every frame of the first fade is drawn and presented
// although the clock jumps 200 ms (six frame times at 30 a second) within it.
TEST_F(FrontEndPlayTest, ALateFrameSkipsADrawOnlyWhileFrameSkipIsOn)
{
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "frame skip on" : "frame skip off");
        CHeadlessPlayer run;
        int lastCount = 0, fadeFrames = 0, fadePresents = 0;
        run.watch = [&](CHeadlessPlayer& p, CGameMain& root, int) {
            root.SetFrameSkip(skip);
            const int count = root.GetDisplay()->PresentedFrames();
            const bool presented = count != lastCount;
            lastCount = count;
            if (root.IsFadeIdle())
                return fadeFrames > 0;
            ++fadeFrames;
            fadePresents += presented;
            if (fadeFrames == 3)
                p.Clock().Advance(200);
            return false;
        };
        run.Run(SampleGameFolder());
        ASSERT_GT(fadeFrames, 8);
        if (skip)
            EXPECT_LT(fadePresents, fadeFrames) << "the late frame skipped no draw";
        else
            EXPECT_EQ(fadePresents, fadeFrames) << "a draw was skipped with frame skip off";
    }
}

// The sound effects are decoded ahead, one a frame from the boot on: an effect the title's menu
// plays was loaded frames before it first played, every listed effect is loaded by the time the
// title waits, and no effect's file is decoded twice (streams counted at the sound factory's
// stream factory, which every wave sound decodes through).
TEST_F(FrontEndPlayTest, SoundEffectsAreDecodedBeforeTheirFirstPlay)
{
    class CountingStreams : public orvascoEngine::CPcmStreamFactory {
    public:
        orvascoEngine::ref_ptr<orvascoEngine::IPcmStream> CreateStream(const std::string& fileName) override
        {
            ++made[fileName];
            return CPcmStreamFactory::CreateStream(fileName);
        }
        std::map<std::string, int> made;
    };
    auto streams = orvascoEngine::make_ref<CountingStreams>();
    std::map<int, int> loadedAt, playedAt;  // effect number -> the first frame seen loaded, playing
    std::map<int, std::string> paths;
    bool installed = false, clicked = false;
    std::size_t unloadedAtTitle = 0;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!installed) {
            root.SoundFactory().GetSettings()->SetStreamFactory(streams);
            installed = true;
        }
        orvascoEngine::CSoundCache& effects = root.SoundEffects();
        for (const auto& [number, entry] : effects.Entries()) {
            paths[number] = entry->path;
            if (effects.IsLoaded(number))
                loadedAt.emplace(number, frame);
            if (effects.IsPlaying(number))
                playedAt.emplace(number, frame);
        }
        if (!clicked && test::ReadyForPlayer(root, kSceneTitle)) {
            for (const auto& [number, entry] : effects.Entries())
                unloadedAtTitle += !effects.IsLoaded(number);
            p.Click(frame + 1, kTitleMenuX, TitleMenuY(kTitleNewGameRow));
            clicked = true;
        }
        return test::ReadyForPlayer(root, kSceneHeroSelect);
    };
    const int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(clicked) << "stopped after " << frames << " frames";
    ASSERT_GE(paths.size(), 5u);
    EXPECT_EQ(unloadedAtTitle, 0u) << "effects still to decode when the title waited";
    ASSERT_FALSE(playedAt.empty()) << "the menu played no effect";
    for (const auto& [number, frame] : playedAt) {
        ASSERT_EQ(loadedAt.count(number), 1u) << paths[number];
        EXPECT_LT(loadedAt[number], frame) << paths[number] << " was decoded in the frame that played it";
    }
    for (const auto& [number, path] : paths)
        EXPECT_LE(streams->made[path], 1) << path << " decoded more than once";
}

// Switching the lead on the hero selection: the standing picture slides out in 4 frames, the
// page changes as the slide-out ends, it slides back in over 6 frames to where it stood, and the
// input stays locked all the while, so clicks on the other lead during the slides are lost.
// Hero first, then the heroine again.
TEST_F(FrontEndPlayTest, SwitchingTheLeadSlidesThePictureAndIgnoresClicksMeanwhile)
{
    struct Seen {
        int state = -1;
        std::string page;
        int x = 0;
        bool locked = false;
        int choice = -1;
    };
    struct Switch {
        int buttonY;  // the button of the lead chosen
        int otherY;   // the button of the lead left, clicked during the slides
        const char* from;
        const char* to;
        int outEndX;
        int choice;
    };
    // The hero selection screen of the sample game: "STAND" at x 40; the buttons "SUPER" and
    // "REAL" from x 300 at y 300 and 340.
    const int home = 40;
    const Switch switches[] = {
        {316, 356, "MIRETH", "DOVAN", -180, 0},
        {356, 316, "DOVAN", "MIRETH", -200, 1},
    };
    std::map<int, Seen> seen;
    std::vector<int> pressedAt;  // the frame each switch began (first seen sliding out)
    int nextSwitch = 0;
    player.maxFrames = 2000;
    bool newGame = false;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!newGame && test::ReadyForPlayer(root, kSceneTitle)) {
            p.Click(frame + 1, kTitleMenuX, TitleMenuY(kTitleNewGameRow));
            newGame = true;
        }
        auto* scene = test::TopSceneAs<CHeroSelectScene>(root);
        if (!scene)
            return false;
        auto* screen = dynamic_cast<IPanel*>(scene->FindChild(0));
        auto* stand = screen ? dynamic_cast<CCtrlPanel*>(screen->FindChild("STAND")) : nullptr;
        if (!stand)
            return false;
        Seen now;
        now.state = scene->GetState();
        for (const char* page : {"DOVAN", "MIRETH"})
            if (stand->GetSelected() == stand->FindChildKey(page))
                now.page = page;
        CDrawState place;
        stand->GetDrawState(place, false);
        now.x = place.x;
        now.locked = root.GetInput()->IsLocked();
        now.choice = scene->GetContext().variables[CHeroSelectScene::kVarChoice];
        seen[frame] = now;
        const auto before = seen.find(frame - 1);
        const bool wasSlidingOut = before != seen.end() && before->second.state == CHeroSelectScene::kSlidingOut;
        if (now.state == CHeroSelectScene::kSlidingOut && !wasSlidingOut && pressedAt.size() < 2) {
            pressedAt.push_back(frame);
            // The other lead's button, pressed and let go during the slide-out, and clicked
            // during the slide-in.
            const int otherY = switches[pressedAt.size() - 1].otherY;
            p.MoveTo(frame + 1, 400, otherY);
            p.Press(frame + 2);
            p.Release(frame + 3);
            p.Click(frame + 4, 400, otherY);
        }
        // The next switch once the last one has stood still for twenty frames.
        const bool quiet = pressedAt.empty() || frame >= pressedAt.back() + 30;
        if (nextSwitch < 2 && static_cast<int>(pressedAt.size()) == nextSwitch && quiet &&
            test::ReadyForPlayer(root, kSceneHeroSelect)) {
            p.Click(frame + 1, 400, switches[nextSwitch].buttonY);
            ++nextSwitch;
        }
        return pressedAt.size() == 2 && frame >= pressedAt[1] + 30;
    };
    player.Run(SampleGameFolder());
    EXPECT_EQ(pressedAt.size(), 2u) << "a switch did not start";
    ASSERT_FALSE(pressedAt.empty());
    ASSERT_TRUE(seen.count(pressedAt[0] - 1));
    EXPECT_EQ(seen[pressedAt[0] - 1].page, "MIRETH") << "the heroine is not chosen at the start";
    EXPECT_EQ(seen[pressedAt[0] - 1].x, home);
    for (size_t n = 0; n < pressedAt.size(); ++n) {
        const Switch& s = switches[n];
        const int at = pressedAt[n];
        SCOPED_TRACE(std::string("to ") + s.to);
        // The press frame and the three steps before the last one: the old page.
        for (int f = at; f < at + 4; ++f) {
            EXPECT_EQ(seen[f].state, CHeroSelectScene::kSlidingOut) << "frame " << f - at;
            EXPECT_EQ(seen[f].page, s.from) << "frame " << f - at;
        }
        // The fourth step ends the slide-out: the new page, off to the left.
        EXPECT_EQ(seen[at + 4].page, s.to);
        EXPECT_EQ(seen[at + 4].x, s.outEndX);
        EXPECT_EQ(seen[at + 4].state, CHeroSelectScene::kSlidingIn);
        for (int f = at + 5; f < at + 10; ++f)
            EXPECT_EQ(seen[f].state, CHeroSelectScene::kSlidingIn) << "frame " << f - at;
        for (int f = at; f < at + 10; ++f)
            EXPECT_TRUE(seen[f].locked) << "input open during the slide, frame " << f - at;
        // The sixth step of the slide-in puts it home and opens the input; the clicks on the
        // other lead during the slides left nothing behind.
        for (int f = at + 10; f < at + 30; ++f) {
            EXPECT_EQ(seen[f].state, CHeroSelectScene::kIdle) << "frame " << f - at;
            EXPECT_EQ(seen[f].page, s.to) << "frame " << f - at;
            EXPECT_EQ(seen[f].x, home) << "frame " << f - at;
            EXPECT_FALSE(seen[f].locked) << "frame " << f - at;
            EXPECT_EQ(seen[f].choice, s.choice) << "frame " << f - at;
        }
    }
}

} // namespace
} // namespace VDR
