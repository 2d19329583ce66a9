// The hero's second cycle of the sample game, started again on the save folder path A left (the
// heroine's clear save): the handover, chapter 1 against raised foes, the hero's mill chapter and
// the true end with its notices, title and the character dictionary's comment tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/error_log.h"
#include "game/app/front_scenes.h"
#include "game/app/game_main.h"
#include "game/app/game_options.h"
#include "game/app/game_scene_factory.h"
#include "game/app/game_map_services.h"
#include "game/data/chara_database.h"
#include "game/data/keyword_tables.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/map/world/map_unit.h"
#include "game/map/states/slg_scene.h"
#include "game/map/world/world.h"
#include "game/story/chara_dict_page.h"
#include "game/story/chara_dict_scene.h"
#include "game/story/handover_scene.h"
#include "game/story/save_files.h"
#include "game/story/save_load_scene.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/intermission_driver.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/mill_map_driver.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/step_script.h"
#include "tests/game/app/story_walk.h"
#include "tests/game/app/whole_game.h"
#include "game/tables/global_tables.h"

namespace VDR {
namespace {

namespace fs = std::filesystem;

class WholeGamePathB : public test::CMillStretchTest {};

// The enemies of the map on top raised by the fairy stage: each one's maximum HP above what its
// training record gives it unraised. The count of enemies checked, or -1 when one is not raised.
int PathBRaisedEnemies(CSlgWorld& world)
{
    int raised = 0;
    for (const auto& [id, unit] : world.units) {
        if (!unit || !unit->IsActive() || unit->side != unit_side::kEnemy || !world.databases.characters)
            continue;
        CRosterRecord record(unit->status.id);
        if (const CRosterRecord* r = unit->battleRecordIndex >= 0 ? world.FindCharaGrowth(unit->battleRecordIndex) : nullptr)
            record = *r;
        CMapUnitStatus plain;
        world.databases.characters->ApplyLevelChange(plain, unit->status.id, &record, 0);
        if (unit->status.battle[CBattleValues::kHp] <= plain.battle[CBattleValues::kHp])
            return -1;
        ++raised;
    }
    return raised;
}

// The share of a row of the last frame in a colour within tolerance.
double PathBRowShare(CHeadlessPlayer& player, int x0, int x1, int y, int r, int g, int b, int tolerance)
{
    const auto& frame = player.LastFrame();
    if (y < 0 || y >= frame.height || x0 < 0 || x1 > frame.width || x1 <= x0)
        return 0;
    int near = 0;
    for (int x = x0; x < x1; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
        near += std::abs(frame.bytes[at + 2] - r) <= tolerance && std::abs(frame.bytes[at + 1] - g) <= tolerance &&
                std::abs(frame.bytes[at] - b) <= tolerance;
    }
    return static_cast<double>(near) / (x1 - x0);
}

// Path B: the hero's second cycle from the heroine's clear save (path A's folder): NEW GAME
// offers the handover, the save list shows only the clear save, fairy stage 3, the hero; the
// handover's adventure, its intermission training the hero with the carried points, chapter 1
// against raised enemies won by the chapter-1 driver, the intermission, "02_T" won within the
// expert condition; the closing names "CLEAR_TRUE", the
// notices "KOKUCHI2_G" then "KOKUCHI3_G", the title becomes "TITLE2" and the character
// dictionary shows its comment tab.
TEST_F(WholeGamePathB, TheHerosHandedOverCycleReachesTheTrueEnd)
{
    const fs::path after = test::WholeGameFolder(test::kAfterPathA);
    ASSERT_TRUE(fs::is_directory(after)) << after;

    CHeadlessPlayer player;
    player.saveFolder = after.string();
    player.seed = 20261217;
    player.maxFrames = 60000;
    player.mixSound = true;
    test::CChapterOneDriver moorRoad(test::CChapterOneDriver::Play::kToWin);
    // Against the raised foes the driver may lose; the continue panel's MAP plays the map again.
    moorRoad.continueChoice = "MAP";
    test::CMillMapDriver::Options options;
    options.expert = true;
    // The stronger DOVAN the hand-over carries (his roster, not the moor road's recruit record)
    // changes the fixed-seed course: the hero's second cycle needs the steadier hand to take the
    // leader within turn 6 with nobody down (every unit's turn 3 is played though the view stands
    // on the hill, and DOVAN's strike after a long walk is not cut short).
    options.steady = true;
    test::CMillMapDriver mill(options);
    test::CStoryWalk walk;
    test::CIntermissionUpgradeDriver upgrades("PLAYER_DOVAN", "COUNTER", "OTSU", "pathb_intermission_");
    bool trained = false;
    orvascoEngine::test::CScopedLogCapture log;
    int at = -1, raised = -2, fairyStage = -1, handoverFlag = -1, levelCarried = -1, levelOnMap = -1;
    // What the hand-over's intermission gave DOVAN (his roster as the moor road starts) and what
    // he has on the map: the OTSU it equipped, his weapon training.
    int otsuOnMap = -1, weaponLevelBefore = -1, weaponLevelOnMap = -1;
    std::vector<int> listed;
    bool millSeen = false, millDone = false, sawTitle2 = false, commentShown = false;
    int commentSection = -1;
    std::map<std::string, double> figures;
    // Looked up once the game has loaded its names.
    auto dovanId = [] { return GlobalTables().charaIds.Find("PLAYER_DOVAN"); };

    walk.onMap = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        const CScenarioEntry* entry = root.FrameContext() ? root.FrameContext()->sharedEntry.get() : nullptr;
        if (!scene || !entry)
            return;
        if (entry->id == root.Scenarios().FindId("01_C")) {
            CSlgWorld& world = scene->World();
            if (raised == -2 && moorRoad.PassedSortie()) {
                raised = PathBRaisedEnemies(world);
                for (const auto& [id, lead] : world.units)
                    if (lead && lead->IsActive() && lead->status.id == dovanId()) {
                        levelOnMap = lead->status.level;
                        otsuOnMap = static_cast<int>(std::count_if(
                            lead->status.items.begin(), lead->status.items.end(),
                            [](const CIdValue& item) { return item.id == KeywordValue(ItemKeys, "OTSU"); }));
                    }
                if (const CRosterRecord* record = root.Progress().GetRoster(dovanId(), false))
                    weaponLevelOnMap = record->weaponLevel;
            }
            moorRoad.Step(p, root, frame);
        } else {
            millSeen = true;
        }
    };
    std::vector<int> proficiency;  // at each intermission, then as the notices come
    walk.onIntermission = [&](CHeadlessPlayer&, CGameMain& root, int) {
        if (proficiency.size() < walk.intermissions.size())
            proficiency.push_back(root.Progress().Summary().ints[CProgressSummary::kProficiency]);
        return true;
    };
    int proficiencyAtNotice = -1;
    walk.onNotice = [&](CHeadlessPlayer& p, CGameMain& root, const std::string& picture) {
        proficiencyAtNotice = root.Progress().Summary().ints[CProgressSummary::kProficiency];
        const std::string name = "pathb_notice_" + picture + ".png";
        WriteFramePng(p.LastFrame(), FramePath(name));
        for (int i = 1; i <= 3; ++i)
            figures[name + std::to_string(i)] =
                test::FrameMatchesPicture(p, "data1/gui/kokuchi" + std::to_string(i) + ".bmp", 0, 0, 640, 480);
    };
    auto titleFigures = [&](CHeadlessPlayer& p, const std::string& name) {
        WriteFramePng(p.LastFrame(), FramePath(name));
        // The sky above the caption: the title's own background, not the other one.
        figures[name + "TITLE2"] = test::FrameMatchesPicture(p, "data1/gui/title2_back.bmp", 0, 0, 640, 90);
        figures[name + "TITLE"] = test::FrameMatchesPicture(p, "data1/gui/title_back.bmp", 0, 0, 640, 90);
    };
    test::CStepScript script;
    // Clicks a button of the scene once it waits, then waits `after` frames.
    auto sceneButton = [&](const char* name, int scene, const char* button, int after) {
        script.Then(name, [&at, scene, button, after](CHeadlessPlayer& p, CGameMain& root, int frame) {
            if (!test::ReadyForPlayer(root, scene) || !test::ClickSceneButton(p, root, frame + 1, button))
                return false;
            at = frame + after;
            return true;
        });
    };
    sceneButton("the title: NEWGAME", kSceneTitle, "NEWGAME", 10);
    script.Then("the hand-over's offer: YES", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* offer = test::TopSceneAs<CHandoverScene>(root);
        if (!offer || offer->GetState() != CHandoverScene::kQuestion || !test::ReadyForPlayer(root, kSceneHandover) ||
            !test::ClickPanelButton(p, frame + 1, offer->Dialog(), "YES"))
            return false;
        at = frame + 10;
        return true;
    });
    script.Then("the hand-over's list: the clear save", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!test::ReadyForPlayer(root, kSceneSaveLoad))
            return false;
        auto* scene = test::TopSceneAs<CSaveLoadScene>(root);
        if (!scene)
            return false;
        WriteFramePng(p.LastFrame(), FramePath("pathb_handover_slots.png"));
        for (int slot = 0; slot < CSaveLoadScene::kRowsPerPage; ++slot) {
            IPanel* row = scene->Row(slot);
            CGuiObject* bar = row ? row->FindChild("DATA_BAR") : nullptr;
            const bool shown = bar && bar->IsVisible() && bar->IsActive();
            if (shown)
                listed.push_back(slot);
            // The bar's plate drawn as the data's menu plate (its solid top edge) where
            // the row is listed, and nothing of it where it is not.
            if (auto* button = dynamic_cast<CButton*>(bar)) {
                CDrawState state;
                button->GetDrawState(state, true);
                figures["slot" + std::to_string(slot)] = PathBRowShare(p, state.x + 20, state.x + 180, state.y, 210, 180, 120, 6);
            }
        }
        if (listed.empty() || !test::ClickPanelButton(p, frame + 1, scene->Row(listed.front()), "DATA_BAR"))
            return false;
        at = frame + 10;
        return true;
    });
    script.Then("the fairy stage: 3", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* offer = test::TopSceneAs<CHandoverScene>(root);
        CButton* button = offer ? offer->StageButton(3) : nullptr;
        if (!offer || offer->GetState() != CHandoverScene::kFairyChoice || !button ||
            !test::ReadyForPlayer(root, kSceneHandover))
            return false;
        int x = 0, y = 0;
        test::ButtonScreenPoint(*button, &x, &y);
        p.Click(frame + 1, x, y);
        at = frame + 30;
        return true;
    });
    script.Then("the fairy stage: YES", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* offer = test::TopSceneAs<CHandoverScene>(root);
        if (!offer || offer->GetState() != CHandoverScene::kFairyChoice || !root.GetInput() ||
            root.GetInput()->IsLocked() || !test::ClickPanelButton(p, frame + 1, offer->Dialog(), "YES"))
            return false;
        fairyStage = offer->FairyStage();
        at = frame + 10;
        return true;
    });
    sceneButton("the hero: SUPER", kSceneHeroSelect, "SUPER", 40);
    sceneButton("the hero: OK", kSceneHeroSelect, "OK", 10);
    script.Then(
        "the story to the second title",
        [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            // The handed-over cycle's first intermission: the carried points buy training before
            // the moor road.
            // (The plan's save to slot 1 is left out: the slot holds chapter 1's save.)
            if (test::TopSceneId(root) == kSceneIntermission && !trained && upgrades.Stuck().empty() &&
                walk.intermissions.empty()) {
                trained = upgrades.StepNames().find("[save]") != std::string::npos;
                if (!trained)
                    upgrades.Step(p, root, frame);
                return false;
            }
            // DOVAN's roster as the intermission leaves it, before the moor road.
            if (test::TopSceneId(root) == kSceneIntermission && raised == -2)
                if (const CRosterRecord* record = root.Progress().GetRoster(dovanId(), false))
                    weaponLevelBefore = record->weaponLevel;
            // The new cycle as the handover's adventure begins.
            if (levelCarried < 0 && test::TopSceneId(root) == kSceneAdventure) {
                root.Progress().GetFlag(GlobalTables().flagIds.Find("HANDOVER"), &handoverFlag);
                if (const CRosterRecord* record = root.Progress().GetRoster(dovanId(), false))
                    levelCarried = record->level;
            }
            // The mill's driver also sees the frames after its map, where it learns it was won.
            if (millSeen && !millDone)
                millDone = mill.Step(p, root, frame);
            if (!walk.Step(p, root, frame) && test::ReadyForPlayer(root, kSceneTitle) && !walk.notices.empty()) {
                auto* title = test::TopSceneAs<CTitleScene>(root);
                sawTitle2 = title && root.Options().trueEndingMark != 0;
                titleFigures(p, "pathb_title2.png");
                at = frame + 5;
                return true;
            }
            return false;
        },
        {}, player.maxFrames);
    sceneButton("the second title: CHARA_DIC", kSceneTitle, "CHARA_DIC", 10);
    script.Then("the character dictionary: the first chip", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!test::ReadyForPlayer(root, kSceneCharaDict))
            return false;
        p.Click(frame + 1, 44, 80);  // the first chip
        at = frame + 20;
        return true;
    });
    script.Then("the character's page: its comment tab", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* dict = test::TopSceneAs<CCharaDictScene>(root);
        auto* page = dict && dict->Pages() && dict->Pages()->TopSceneId() == 1
                         ? dynamic_cast<CCharaDictPage*>(dict->Pages()->TopScene().get())
                         : nullptr;
        if (!page || !test::ReadyForPlayer(root, kSceneCharaDict))
            return false;
        commentShown = page->CommentTab() && page->CommentTab()->IsVisible();
        auto* bar = page->CommentTab() ? test::FindPanelButton(page->CommentTab(), "BAR_CHARA") : nullptr;
        if (!bar) {
            script.Stop();
            return false;
        }
        WriteFramePng(p.LastFrame(), FramePath("pathb_comment_tab.png"));
        // The comment tab's plate drawn as the story tab's beside it (70 pixels left, neither
        // chosen): its top edge and its left edge, where no caption lies.
        {
            CDrawState state;
            bar->GetDrawState(state, true);
            const auto& shown = p.LastFrame();
            int same = 0, count = 0;
            auto compare = [&](int x, int y) {
                if (x < 70 || x >= shown.width || y < 0 || y >= shown.height)
                    return;
                const std::size_t a = (static_cast<std::size_t>(y) * shown.width + x) * 4, b = a - 70 * 4;
                bool near = true;
                for (int c = 0; c < 3; ++c)
                    near = near && std::abs(int(shown.bytes[a + c]) - int(shown.bytes[b + c])) <= 8;
                same += near;
                ++count;
            };
            for (int x = state.x; x < state.x + 60; ++x)
                compare(x, state.y);
            for (int y = state.y; y < state.y + 18; ++y)
                compare(state.x + 1, y);
            figures["comment"] = count ? static_cast<double>(same) / count : 0;
            // The tab differs from the page's back where it stands (it is drawn at all).
            int differs = 0;
            for (int x = state.x; x < state.x + 60 && x < shown.width; ++x) {
                const std::size_t a = (static_cast<std::size_t>(state.y) * shown.width + x) * 4;
                const std::size_t b = (static_cast<std::size_t>(std::max(state.y - 6, 0)) * shown.width + x) * 4;
                differs += std::abs(int(shown.bytes[a]) - int(shown.bytes[b])) > 8 ||
                           std::abs(int(shown.bytes[a + 1]) - int(shown.bytes[b + 1])) > 8;
            }
            figures["commentDrawn"] = differs / 60.0;
        }
        int x = 0, y = 0;
        test::ButtonScreenPoint(*bar, &x, &y);
        p.Click(frame + 1, x, y);
        at = frame + 20;
        return true;
    });
    script.Then("the comment", [&](CHeadlessPlayer&, CGameMain& root, int) {
        auto* dict = test::TopSceneAs<CCharaDictScene>(root);
        auto* page = dict && dict->Pages() ? dynamic_cast<CCharaDictPage*>(dict->Pages()->TopScene().get()) : nullptr;
        if (!page)
            return false;
        commentSection = page->Section();
        return true;
    });
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (frame < at)
            return false;
        return script(p, root, frame);
    };
    const int frames = player.Run(SampleGameFolder().string());
    const std::string story = walk.Describe() + "\n" + mill.Describe();
    ASSERT_TRUE(script.Done()) << "stopped at " << script.Waiting() << " after " << frames << " frames: " << story << "; moor road retries " << moorRoad.ContinueAnswers() << "; training " << upgrades.StepNames();
    // The handover's list: only the clear save of the heroine's route.
    const std::vector<int> slots = test::UsedSaveSlots(after);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(listed, std::vector<int>{slots[1]});
    EXPECT_LT(figures["slot" + std::to_string(slots[0])], 0.1);
    EXPECT_GT(figures["slot" + std::to_string(slots[1])], 0.9);
    EXPECT_EQ(fairyStage, 3);
    EXPECT_EQ(handoverFlag, 1);
    EXPECT_GT(raised, 0) << "every enemy of the moor road raised by the fairy stage";
    // A handed-over DOVAN comes onto the moor road as his roster stands, not from the map's
    // start record (a recruit's level with a MEDI): the level, the OTSU and the weapon training
    // the hand-over's intermission gave him stay with him.
    EXPECT_EQ(levelOnMap, levelCarried);
    EXPECT_EQ(otsuOnMap, 1);
    EXPECT_GT(weaponLevelBefore, 0) << "the intermission's weapon step";
    EXPECT_EQ(weaponLevelOnMap, weaponLevelBefore);
    // Stage 3 raises the foes beyond what one training step a page buys; with that training kept
    // DOVAN wins the moor road at once from the fixed seed (on his recruit record the driver lost
    // its first try). A second try may be needed, not a third.
    EXPECT_LE(moorRoad.ContinueAnswers(), 1);
    ASSERT_GE(walk.adventures.size(), 4u) << story;
    EXPECT_EQ(walk.adventures[0], "adv/00_handover.txt");
    const test::MillMapReport& report = mill.Report();
    EXPECT_TRUE(report.won) << story;
    // The mill's expert condition held: the proficiency total rose by one on the map (from the
    // intermission before it to the notices after it), which opens the true end.
    ASSERT_EQ(proficiency.size(), 2u) << story;
    EXPECT_EQ(proficiencyAtNotice, proficiency[1] + 1) << story;
    EXPECT_EQ(report.playerDown, 0) << story;
    EXPECT_EQ(walk.endings, 1) << story;
    ASSERT_EQ(walk.notices.size(), 1u) << story;
    EXPECT_EQ(walk.notices[0], (std::vector<std::string>{"KOKUCHI2_G", "KOKUCHI3_G"}));
    EXPECT_GT(figures["pathb_notice_KOKUCHI2_G.png2"], 0.9);
    EXPECT_LT(figures["pathb_notice_KOKUCHI2_G.png3"], 0.5);
    EXPECT_GT(figures["pathb_notice_KOKUCHI3_G.png3"], 0.9);
    EXPECT_LT(figures["pathb_notice_KOKUCHI3_G.png2"], 0.5);
    EXPECT_TRUE(sawTitle2);
    EXPECT_GT(figures["pathb_title2.pngTITLE2"], 0.9);
    EXPECT_LT(figures["pathb_title2.pngTITLE"], 0.5);
    EXPECT_TRUE(commentShown);
    EXPECT_EQ(commentSection, 2);
    EXPECT_GT(figures["comment"], 0.9);
    EXPECT_GT(figures["commentDrawn"], 0.5);
    EXPECT_EQ(test::LogLines(log.Texts()), "") << story;
}

} // namespace
} // namespace VDR
