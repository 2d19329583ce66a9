// The good ending with a proficiency total of exactly 50, from the save folder chapter 1's win
// left (a quit ends the program; the next start is a new process on the same folder): it goes on
// into the continuation chapters with no notice and no clear mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/error_log.h"
#include "game/app/game_main.h"
#include "game/app/game_options.h"
#include "game/app/game_scene_factory.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/story/save_files.h"
#include "game/story/save_load_scene.h"
#include "tests/engine/files/scoped_base_folder.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/mill_map_driver.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/step_script.h"
#include "tests/game/app/story_walk.h"
#include "tests/game/app/whole_game.h"

namespace VDR {
namespace {

namespace fs = std::filesystem;

class WholeGamePathC : public test::CMillStretchTest {};

// Path C: the intermission save after chapter 1 (the heroine) with the proficiency total set to
// 49 in the save file through the progress store (LoadFromSlot, the value, SaveToSlot, as the
// game's save scene reads and writes a slot), loaded from the title of a new start; NEXTSTAGE
// into "02_H"; the mill won within the expert condition makes it 50; the closing names
// "CLEAR_GOOD", and the notice scene sends the story on into "52_C" and "53_C" with no picture
// and no clear mark.
TEST_F(WholeGamePathC, TheGoodEndingAtFiftyGoesOnIntoTheContinuationChapters)
{
    const fs::path after = test::WholeGameFolder(test::kAfterChapterOne);
    ASSERT_TRUE(fs::is_directory(after)) << after;
    test::CSaveFolderCopy saves(after);
    const std::vector<int> slots = test::UsedSaveSlots(saves.Path());
    ASSERT_FALSE(slots.empty()) << "no save after chapter 1 in " << after;
    const int slot = slots.front();
    {
        vdr_test::ScopedBaseFolder base(saves.Path().string());
        CProgressStore store;
        ASSERT_EQ(LoadFromSlot(store, slot, saves.Path().string()), 1);
        store.Summary().ints[CProgressSummary::kProficiency] = 49;
        ASSERT_EQ(SaveToSlot(store, slot, saves.Path().string()), 0);
    }

    CHeadlessPlayer player;
    player.saveFolder = saves.Path().string();
    player.seed = 20261216;
    player.maxFrames = 30000;
    player.mixSound = true;
    test::CMillMapDriver::Options options;
    options.expert = true;
    test::CMillMapDriver driver(options);
    test::CStoryWalk walk;
    orvascoEngine::test::CScopedLogCapture log;
    int listedRow = -1, loadedProficiency = -1, proficiencyAfterMap = -1;
    std::string loadedChapter;
    std::vector<int> marks;
    bool driverDone = false;
    // The driver also sees the frames after the map, where it learns the map was won.
    bool mapSeen = false;
    walk.onMap = [&](CHeadlessPlayer&, CGameMain&, int) { mapSeen = true; };
    walk.onIntermission = [&](CHeadlessPlayer&, CGameMain& root, int) {
        if (walk.intermissions.size() == 1 && loadedProficiency < 0) {
            loadedProficiency = root.Progress().Summary().ints[CProgressSummary::kProficiency];
            loadedChapter = test::ChapterName(root, root.Progress().GetNextScenario());
        }
        if (walk.intermissions.size() == 2 && proficiencyAfterMap < 0)
            proficiencyAfterMap = root.Progress().Summary().ints[CProgressSummary::kProficiency];
        // A story that came round to an intermission it has met never ends.
        const std::string& last = walk.intermissions.back();
        return std::count(walk.intermissions.begin(), walk.intermissions.end(), last) == 1;
    };
    test::CStepScript script;
    script.Then("the title: load", [](CHeadlessPlayer& p, CGameMain& root, int frame) {
        return test::ReadyForPlayer(root, kSceneTitle) && test::ClickSceneButton(p, root, frame + 1, "LOAD");
    });
    script.Then("the list: chapter 1's save", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!test::ReadyForPlayer(root, kSceneSaveLoad))
            return false;
        auto* scene = test::TopSceneAs<CSaveLoadScene>(root);
        IPanel* row = scene ? scene->Row(slot) : nullptr;
        if (!row || !test::ClickPanelButton(p, frame + 1, row, "DATA_BAR"))
            return false;
        listedRow = slot;
        return true;
    });
    // The story ends at the title after the second ending (the clear chapter's); it may take the
    // whole run.
    script.Then(
        "the story to the title after the second ending",
        [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            if ((mapSeen || test::TopSceneId(root) == kSceneMapBattle) && !driverDone)
                driverDone = driver.Step(p, root, frame);
            return !walk.Step(p, root, frame) && walk.endings == 2 && test::ReadyForPlayer(root, kSceneTitle);
        },
        [&](CHeadlessPlayer&, CGameMain& root, int) {
            marks = {root.Options().clearMark1, root.Options().clearMark2, root.Options().trueEndingMark};
        },
        player.maxFrames);
    player.watch = std::ref(script);
    const int frames = player.Run(SampleGameFolder().string());
    const std::string story = walk.Describe() + "\n" + driver.Describe();
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting() << ": " << story;
    EXPECT_EQ(listedRow, slot);
    EXPECT_EQ(loadedProficiency, 49) << "the slot gives back the value written into it";
    EXPECT_EQ(loadedChapter, "02_H") << story;
    const test::MillMapReport& report = driver.Report();
    EXPECT_TRUE(report.won) << story;
    EXPECT_LE(report.lastTurn, 6) << story;
    EXPECT_EQ(report.playerDown, 0) << story;
    EXPECT_EQ(proficiencyAfterMap, 50) << story;
    // The mill's adventure and the closing; the good ending, whose notice scene shows nothing and
    // makes "52_C" the chapter of the intermission with "53_C" to come; "53_C" names the good
    // ending's clear chapter, whose epilogue and ending close the game.
    EXPECT_EQ(walk.adventures, (std::vector<std::string>{"adv/02_mill.txt", "adv/02_mill_end.txt", "adv/53_return.txt",
                                                         "adv/clear_good.txt"}))
        << story;
    EXPECT_EQ(walk.intermissions, (std::vector<std::string>{"02_H>02_H", "52_C>53_C", "52_C>CLEAR_GOOD"})) << story;
    EXPECT_EQ(walk.endings, 2) << story;
    // The notice scene sent the story on in the frame it came (the intermission above) and showed
    // no picture.
    for (const std::vector<std::string>& pictures : walk.notices)
        EXPECT_TRUE(pictures.empty()) << "no notice after the good ending at 50";
    EXPECT_EQ(marks, (std::vector<int>{0, 0, 0})) << "no clear mark";
    EXPECT_EQ(test::LogLines(log.Texts()), "") << story;
    // Nor in the options record the game left.
    CGameOptions saved;
    vdr_test::ScopedBaseFolder base(player.RunFolder());
    ASSERT_EQ(ReadOptions(&saved, player.RunFolder() + "/savedata/"), 0);
    EXPECT_EQ(saved.clearMark1, 0);
    EXPECT_EQ(saved.clearMark2, 0);
    EXPECT_EQ(saved.trueEndingMark, 0);
}

} // namespace
} // namespace VDR
