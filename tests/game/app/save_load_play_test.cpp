// The save and load scene in the sample game, played headless: the title's LOAD over an empty
// save folder and back, and a save loaded from the title that resumes at its intermission.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/draw/planes/picture_store.h"
#include "engine/files/write_queue.h"
#include "engine/files/save_archive.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/app/scenario_runner.h"
#include "game/scene/scene_stack.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/gui/panel.h"
#include "game/gui/screen_pictures_ahead.h"
#include "game/intermission/inter_top_menu.h"
#include "game/gui/text_object.h"
#include "game/story/save_files.h"
#include "game/story/save_load_scene.h"
#include "game/tables/global_tables.h"
#include "platform/fake_file_system.h"
#include "platform/text_encoding.h"
#include "tests/engine/files/gated_file_system.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/intermission_driver.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/step_script.h"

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
    bool barHidden = false;
    test::CStepScript script;
    script.ClickInScene("the title: load", kSceneTitle, kTitleMenuX, TitleMenuY(kLoadRow));
    script.WaitScene("the list: the empty slot, then back", kSceneSaveLoad, [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* scene = dynamic_cast<CSaveLoadScene*>(root.GetSceneControl()->TopScene().get());
        IPanel* row = scene ? scene->Row(0) : nullptr;
        barHidden = row && row->FindChild("DATA_BAR") && !row->FindChild("DATA_BAR")->IsVisible();
        // A click on the empty slot does nothing.
        p.Click(frame + 1, kFirstBarX, kFirstBarY);
        if (byButton)
            p.Click(frame + 10, kReturnX, kReturnY);
        else
            p.Click(frame + 10, 320, 240, true);
    });
    script.WaitScene("the title again", kSceneTitle);
    player.watch = std::ref(script);
    int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(script.Done()) << (byButton ? "by the button" : "by the right button") << ": stopped after " << frames
                               << " frames at " << script.Waiting();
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
    int runnerMode = -1, chapter = -2, expectedChapter = -3, level = 0, pointedAt = 0;
    // What the slot's details show while the pointer rests on its row.
    std::string detailChapter, detailTitle, expectedTitle;
    bool aceShown = false, cyclesShown = false;
    test::CStepScript script;
    script.WaitScene("the title: two saves, load", kSceneTitle, [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        // A save made at the intermission after the first chapter.
        CProgressStore saved;
        expectedChapter = root.Scenarios().FindId("01_C");
        saved.Summary().ints[CProgressSummary::kScenario] = expectedChapter;
        saved.Summary().ints[CProgressSummary::kLeadLevel] = 23;
        // Once round the game already, with Dovan as the ace.
        saved.Summary().ints[0] = 1;
        saved.Summary().ints[9] = GlobalTables().charaIds.Find("PLAYER_DOVAN");
        expectedTitle = root.Scenarios().GetTitle(expectedChapter);
        std::filesystem::create_directories(std::filesystem::path(p.RunFolder()) / "savedata");
        EXPECT_EQ(SaveToSlot(saved, 0, "savedata"), 0);
        // Beside it the other lead (whose full name is the longest of the two) with the
        // widest figures a row shows, so the list's columns are seen at their fullest.
        CProgressStore other;
        other.Summary().ints[CProgressSummary::kScenario] = expectedChapter;
        other.Summary().ints[CProgressSummary::kLead] = 0;  // the list names the hero for 0 only
        other.Summary().ints[CProgressSummary::kLeadLevel] = 99;
        other.Summary().ints[CProgressSummary::kBp] = 99999;
        other.Summary().ints[CProgressSummary::kFp] = 99999;
        other.Summary().ints[CProgressSummary::kTurns] = 999;
        other.Summary().ints[CProgressSummary::kProficiency] = 99;
        EXPECT_EQ(SaveToSlot(other, 1, "savedata"), 0);
        p.Click(frame + 1, kTitleMenuX, TitleMenuY(kLoadRow));
    });
    script.WaitScene("the list: point at the first save", kSceneSaveLoad, [&](CHeadlessPlayer& p, CGameMain&, int frame) {
        p.MoveTo(frame + 1, kFirstBarX, kFirstBarY);
        pointedAt = frame + 1;
    });
    script.Then(
        "its details: load it", [&](CHeadlessPlayer&, CGameMain&, int frame) { return frame >= pointedAt + 8; },
        [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            auto* scene = dynamic_cast<CSaveLoadScene*>(root.GetSceneControl()->TopScene().get());
            auto* detail =
                scene ? dynamic_cast<IPanel*>(dynamic_cast<IPanel*>(scene->Root())->FindChild("PANEL2")) : nullptr;
            auto shownText = [&](const char* name) {
                auto* text = detail ? dynamic_cast<CTextObject*>(detail->FindChild(name)) : nullptr;
                return text && text->IsVisible() ? platform::Cp932ToUtf8(text->GetLabelText()) : std::string();
            };
            detailChapter = shownText("CLEARCHAPTER");
            detailTitle = shownText("CLEARTITLE");
            CGuiObject* ace = detail ? detail->FindChild("ACEPILOT") : nullptr;
            aceShown = ace && ace->IsVisible();
            cyclesShown = !shownText("SYUUME").empty();
            // The list with the save in its first row and its details (the README's picture).
            EXPECT_TRUE(WriteFramePng(p.LastFrame(), FramePath("scene04_save_load.png")));
            p.Click(frame + 1, kFirstBarX, kFirstBarY);
        });
    script
        .Then(
            "the intermission",
            [](CHeadlessPlayer&, CGameMain& root, int) {
                return test::TopSceneId(root) == kSceneIntermission && root.IsFadeIdle();
            },
            [&](CHeadlessPlayer&, CGameMain& root, int) {
                level = root.Progress().Summary().ints[CProgressSummary::kLeadLevel];
                chapter = root.Progress().Summary().ints[CProgressSummary::kScenario];
            })
        .Meanwhile([&](CHeadlessPlayer&, CGameMain& root, int) {
            // The runner resumes at the intermission in the frame it starts.
            if (auto* runner = dynamic_cast<CScenarioRunner*>(root.GetSceneControl()->TopScene().get())) {
                runnerMode = runner->GetMode();
                chapter = runner->GetEntry() ? runner->GetEntry()->id : -1;
            }
        });
    player.watch = std::ref(script);
    int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting();
    if (runnerMode >= 0) {
        EXPECT_EQ(runnerMode, CScenarioRunner::kResumeIntermission);
    }
    EXPECT_EQ(chapter, expectedChapter);
    EXPECT_EQ(level, 23);
    EXPECT_EQ(detailChapter, "1");
    EXPECT_FALSE(expectedTitle.empty());
    EXPECT_EQ(detailTitle, platform::Cp932ToUtf8(expectedTitle));
    EXPECT_TRUE(aceShown) << "the ace's picture";
    EXPECT_TRUE(cyclesShown) << "the cycle count";
}

TEST_F(SaveLoadPlayTest, DamagedSavesAreListedAsDamagedAndChoosingOneSaysItCannotBeLoaded)
{
    std::vector<std::string> names;
    std::vector<bool> levelsShown;
    std::string message;
    bool messageBefore = true, messageAfter = false, stayed = false;
    int waited = 0;
    std::vector<std::uint8_t> noise(500), cut;
    std::uint32_t x = 1234567u;
    for (std::uint8_t& b : noise) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    auto bytesOf = [&](int slot) {
        std::ifstream in(std::filesystem::path(player.RunFolder()) / "savedata" / ("00" + std::to_string(slot) + ".sav"),
                         std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    const std::string picture = FramePath("save_list_damaged.png");
    test::CStepScript script;
    script.WaitScene("the title: three saves, load", kSceneTitle, [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        // Slot 1: a whole save; slot 2: 500 random bytes; slot 3: a save cut short.
        CProgressStore saved;
        saved.Summary().ints[CProgressSummary::kScenario] = root.Scenarios().FindId("01_C");
        const std::filesystem::path folder = std::filesystem::path(p.RunFolder()) / "savedata";
        std::filesystem::create_directories(folder);
        EXPECT_EQ(SaveToSlot(saved, 0, "savedata"), 0);
        EXPECT_EQ(SaveToSlot(saved, 2, "savedata"), 0);
        cut = bytesOf(2);
        cut.resize(cut.size() - 3);
        std::ofstream(folder / "001.sav", std::ios::binary).write(reinterpret_cast<const char*>(noise.data()), 500);
        std::ofstream(folder / "002.sav", std::ios::binary)
            .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
        p.Click(frame + 1, kTitleMenuX, TitleMenuY(kLoadRow));
    });
    script.WaitScene("the list: the damaged second row", kSceneSaveLoad, [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* scene = dynamic_cast<CSaveLoadScene*>(root.GetSceneControl()->TopScene().get());
        if (!scene)
            return script.Stop();
        for (int slot : {0, 1, 2}) {
            auto* name = dynamic_cast<CTextObject*>(scene->Row(slot)->FindChild("HERONAME"));
            names.push_back(name ? name->GetLabelText() : std::string());
            levelsShown.push_back(scene->Row(slot)->FindChild("LV")->IsVisible());
        }
        messageBefore = scene->MessageLine() && scene->MessageLine()->IsVisible();
        // The second row's bar, as a player clicks it.
        p.Click(frame + 1, kFirstBarX, kFirstBarY + 34);
    });
    script.Then("its message, the list kept", [&](CHeadlessPlayer&, CGameMain&, int) { return waited == 24; })
        .Meanwhile([&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            auto* scene = dynamic_cast<CSaveLoadScene*>(root.GetSceneControl()->TopScene().get());
            if (!scene)
                return script.Stop();
            if (++waited == 20) {
                stayed = test::ReadyForPlayer(root, kSceneSaveLoad);
                messageAfter = scene->MessageLine() && scene->MessageLine()->IsVisible();
                auto* line = dynamic_cast<CTextObject*>(scene->MessageLine());
                message = line ? line->GetLabelText() : std::string();
                p.SaveFrame(frame + 1, picture);
            }
        });
    player.watch = std::ref(script);
    int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting();
    EXPECT_EQ(names, (std::vector<std::string>{LeadFullName(-1), DamagedSlotText(), DamagedSlotText()}));
    EXPECT_EQ(levelsShown, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(messageBefore);
    EXPECT_TRUE(stayed) << "choosing the damaged save left the list";
    EXPECT_TRUE(messageAfter);
    EXPECT_EQ(message, DamagedSlotMessage());
    EXPECT_EQ(bytesOf(1), noise);
    EXPECT_EQ(bytesOf(2), cut);
    EXPECT_TRUE(std::filesystem::exists(picture));
}

// The step of the save screen's first frame: whether the store still holds each of pictures
// (held), and how many pictures it has handed out since before (taken). Each frame before it
// ends with the store's worker done with what was asked: in the game the fade's frames give it
// that time, while here they run back to back and a busy core would leave it none.
void AddTheSaveScreensFirstFrame(test::CStepScript& script, const std::vector<std::string>& pictures,
                                 const orvascoEngine::CPictureStore::Counts& before, std::vector<bool>& held, int& taken)
{
    script.Then("the save screen's first frame", [](CHeadlessPlayer&, CGameMain& root, int) {
        return test::TopSceneId(root) == kSceneSaveLoad;
    }, [&pictures, &before, &held, &taken](CHeadlessPlayer&, CGameMain&, int) {
        for (const std::string& picture : pictures)
            held.push_back(orvascoEngine::CPictureStore::Instance().Holds(picture));
        taken = orvascoEngine::CPictureStore::Instance().GetCounts().taken - before.taken;
    }).Meanwhile([](CHeadlessPlayer&, CGameMain& root, int) {
        if (test::TopSceneId(root) != kSceneSaveLoad)
            orvascoEngine::CPictureStore::Instance().WaitUntilIdle();
    });
}

// LOAD's screen opens from the title without a fade of its own to load under: the title asks for
// the screen's full-screen pictures as it fades out, and the screen takes them decoded by the
// picture store's worker instead of reading and converting them itself.
TEST_F(SaveLoadPlayTest, TheTitlesLoadScreenTakesItsPicturesDecodedAhead)
{
    using orvascoEngine::CPictureStore;
    const std::vector<std::string> pictures{"data1/gui/hero_back.bmp", "data1/gui/black.bmp"};
    std::vector<bool> heldAfter;
    CPictureStore::Counts before;
    int taken = -1;
    test::CStepScript script;
    script.WaitScene("the title: load", kSceneTitle, [&](CHeadlessPlayer& p, CGameMain&, int frame) {
        CPictureStore::Instance().WaitUntilIdle();
        before = CPictureStore::Instance().GetCounts();
        p.Click(frame + 1, kTitleMenuX, TitleMenuY(kLoadRow));
    });
    AddTheSaveScreensFirstFrame(script, pictures, before, heldAfter, taken);
    player.watch = std::ref(script);
    int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting();
    EXPECT_EQ(heldAfter, (std::vector<bool>{false, false}));
    EXPECT_GE(taken, 2) << "the load screen loaded its pictures itself";
}

// Which pictures LOAD's screen shows is read under the title's fade-in: not in the frame the
// title arrives in, but by the time it waits for the player, so that the press and the screen's
// opening read the screen's definition file once (the screen's own reading), not twice.
TEST_F(SaveLoadPlayTest, TheTitleReadsTheLoadScreensPictureListUnderItsFadeIn)
{
    // The sample's "DATA", as the configuration names it.
    const std::string data = "data1/gui/data.xml";
    CScreenPicturesAhead::Instance().Forget();
    platform::FakeFileSystem files(platform::FileSystem());
    platform::IFileSystem* previous = platform::SetFileSystem(&files);
    // Opened under the run's folder.
    auto reads = [&] {
        const std::string tail = "/" + data;
        return std::count_if(files.opened.begin(), files.opened.end(), [&](const std::string& path) {
            return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
        });
    };
    auto known = [&] { return CScreenPicturesAhead::Instance().Knows(data, CSaveLoadScene::kScreenObject); };
    int knownOnArrival = -1, knownWhenWaiting = -1;
    long readsOnArrival = -1, readsBeforePress = -1, readsOpening = -1;
    test::CStepScript script;
    script.Then("the title's arrival", [](CHeadlessPlayer&, CGameMain& root, int) {
        return test::TopSceneId(root) == kSceneTitle;
    }, [&](CHeadlessPlayer&, CGameMain&, int) {
        knownOnArrival = known();
        readsOnArrival = reads();
    });
    script.WaitScene("the title: load", kSceneTitle, [&](CHeadlessPlayer& p, CGameMain&, int frame) {
        knownWhenWaiting = known();
        readsBeforePress = reads();
        p.Click(frame + 1, kTitleMenuX, TitleMenuY(kLoadRow));
    });
    script.Then("the load screen's first frame", [](CHeadlessPlayer&, CGameMain& root, int) {
        return test::TopSceneId(root) == kSceneSaveLoad;
    }, [&](CHeadlessPlayer&, CGameMain&, int) { readsOpening = reads() - readsBeforePress; });
    player.watch = std::ref(script);
    const int frames = player.Run(SampleGameFolder());
    platform::SetFileSystem(previous);
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting();
    EXPECT_EQ(knownOnArrival, 0);
    EXPECT_EQ(readsOnArrival, 0);
    EXPECT_EQ(knownWhenWaiting, 1);
    EXPECT_EQ(readsBeforePress, 1);
    EXPECT_EQ(readsOpening, 1);
}

// SAVE's screen opens from the intermission without a fade to load under: the intermission has
// asked for the screen's full-screen pictures while it faded in, and the screen takes them
// decoded by the picture store's worker instead of reading and converting them itself.
TEST_F(SaveLoadPlayTest, TheIntermissionsSaveScreenTakesItsPicturesDecodedAhead)
{
    using orvascoEngine::CPictureStore;
    const std::vector<std::string> pictures{"data1/gui/hero_back.bmp", "data1/gui/black.bmp"};
    std::vector<bool> heldBefore, heldAfter;
    CPictureStore::Counts before;
    int taken = -1, helpClickedUntil = 0;
    test::CStepScript script;
    script.WaitScene("the title: a save, load", kSceneTitle, [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        CProgressStore saved;
        saved.Summary().ints[CProgressSummary::kScenario] = root.Scenarios().FindId("01_C");
        std::filesystem::create_directories(std::filesystem::path(p.RunFolder()) / "savedata");
        EXPECT_EQ(SaveToSlot(saved, 0, "savedata"), 0);
        p.Click(frame + 1, kTitleMenuX, TitleMenuY(kLoadRow));
    });
    script.WaitScene("the list: load the save", kSceneSaveLoad, [&](CHeadlessPlayer& p, CGameMain&, int frame) {
        p.Click(frame + 1, kFirstBarX, kFirstBarY);
    });
    script.Then(
        "the intermission: SAVE",
        [](CHeadlessPlayer&, CGameMain& root, int) { return test::ShownTopMenu(root) != nullptr; },
        [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            // What is still being decoded is let finish, so the counts below are the screen's.
            CPictureStore::Instance().WaitUntilIdle();
            for (const std::string& picture : pictures)
                heldBefore.push_back(CPictureStore::Instance().Holds(picture));
            before = CPictureStore::Instance().GetCounts();
            EXPECT_TRUE(test::ClickDrawnAtPath(p, frame + 1, test::ShownTopMenu(root)->MainPanel(), "SAVE"));
        })
        .Meanwhile([&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            // The first-time help over the intermission is clicked away.
            if (frame >= helpClickedUntil && test::TopSceneId(root) == kSceneIntermission && test::HelpShown(root)) {
                p.Click(frame + 1, 320, 240);
                helpClickedUntil = frame + 12;
            }
        });
    AddTheSaveScreensFirstFrame(script, pictures, before, heldAfter, taken);
    player.watch = std::ref(script);
    int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting();
    EXPECT_EQ(heldBefore, (std::vector<bool>{true, true})) << "the intermission did not ask for the save screen's pictures";
    EXPECT_EQ(heldAfter, (std::vector<bool>{false, false}));
    EXPECT_GE(taken, 2) << "the save screen loaded its pictures itself";
}

// The intermission's upgrade driver saves to the first slot and leaves the list once the row
// shows the save. Headless frames run back to back, so a save held by a busy disk outlasted any
// count of frames: the plays that use the driver (the whole-game benchmark, the memory soak) ran
// out of frames in the save list with the save still queued. The driver waits for the disk
// between two frames instead: here the disk answers only once it is waited for, or after more
// frames than the driver's patience.
TEST_F(SaveLoadPlayTest, TheUpgradeDriverWaitsForAHeldSaveBetweenTwoFramesNotByRunningFrames)
{
    constexpr int kDiskFrames = 1000;
    // A busy machine's disk as a play meets it: the save to the first slot is held at its first
    // step until it is opened, while everything else passes.
    vdr_test::GatedFileSystem disk(platform::FileSystem());
    disk.HoldOnlyWritesTo("000.sav");
    platform::IFileSystem* previous = platform::SetFileSystem(&disk);
    test::CIntermissionUpgradeDriver upgrades("PLAYER_DOVAN", "COUNTER", "OTSU", "held_save_");
    upgrades.KeepOnly({"save", "save slot", "leave save", "top menu"});
    int waits = 0, heldFrames = 0, chapter = -1, summaryRead = -1;
    CProgressSummary summary;
    upgrades.waitForSaves = [&] {
        ++waits;
        disk.Open();
        orvascoEngine::FinishQueuedWrites();
    };
    test::CStepScript script;
    script.WaitScene("the title: a save in the second slot, load", kSceneTitle, [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        CProgressStore saved;
        chapter = root.Scenarios().FindId("01_C");
        saved.Summary().ints[CProgressSummary::kScenario] = chapter;
        std::filesystem::create_directories(std::filesystem::path(p.RunFolder()) / "savedata");
        EXPECT_EQ(SaveToSlot(saved, 1, "savedata"), 0);
        p.Click(frame + 1, kTitleMenuX, TitleMenuY(kLoadRow));
    });
    script.WaitScene("the list: load the second slot", kSceneSaveLoad, [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* list = test::TopSceneAs<CSaveLoadScene>(root);
        EXPECT_TRUE(list && test::ClickDrawnAtPath(p, frame + 1, list->Row(1), "DATA_BAR"));
    });
    script.Then("the intermission", [](CHeadlessPlayer&, CGameMain& root, int) {
        return test::TopSceneId(root) == kSceneIntermission;
    });
    script.Then(
        "the driver: SAVE, the first slot, back to the top menu",
        [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            if (auto* list = test::TopSceneAs<CSaveLoadScene>(root); list && list->SavesPending() && ++heldFrames >= kDiskFrames)
                disk.Open();
            return upgrades.Step(p, root, frame);
        },
        [&](CHeadlessPlayer&, CGameMain&, int) {
            // The row's save as the game reads it (the run's folder is the game's own).
            summaryRead = ReadSaveSummary("savedata\\000.sav", &summary);
        });
    // Room for the disk's frames past the driver's patience.
    player.maxFrames = 20000;
    player.watch = std::ref(script);
    const int frames = player.Run(SampleGameFolder());
    platform::SetFileSystem(previous);
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting();
    EXPECT_EQ(upgrades.Stuck(), "") << upgrades.StepNames();
    EXPECT_TRUE(upgrades.SaveOffered());
    // Queued as the slot's click is let go and waited for when the driver next looks: no frame
    // runs for the disk's sake.
    EXPECT_EQ(waits, 1);
    EXPECT_LE(heldFrames, upgrades.settleFrames) << "frames ran while the disk held the save";
    EXPECT_EQ(summaryRead, 0);
    EXPECT_EQ(summary.ints[CProgressSummary::kScenario], chapter);
}

} // namespace
} // namespace VDR
