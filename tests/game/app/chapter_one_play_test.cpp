// Chapter 1 of the sample game played headless with the real scenes: from the title through the
// watch-house adventure into the moor-road map, and the ways back to the title when a continue
// file cannot be resumed (from CONTINUE, and from the L key in the map).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engine/draw/planes/picture_store.h"
#include "engine/files/save_archive.h"
#include "game/app/front_scenes.h"
#include "game/gui/button.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "engine/core/sjis_text.h"
#include "game/app/game_input_object.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/app/game_map_services.h"
#include "game/app/overlay_manager.h"
#include "game/app/quit_panel.h"
#include "game/scene/scene_stack.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/data/story_files.h"
#include "game/gui/help_window.h"
#include "game/map/world/battle_data.h"
#include "game/map/view/map_view.h"
#include "game/map/states/slg_scene.h"
#include "game/map/states/state_table.h"
#include "game/map/view/map_pictures_ahead.h"
#include "game/tables/global_tables.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/step_script.h"
#include "tests/scratch_folder.h"

namespace VDR {
namespace {

// The L key's keyboard code.
constexpr int kLKey = 0x26;

// A continue file whose progress record is whole and whose world record stops halfway.
void WriteCutContinueFile(CProgressStore& store, CSlgWorld& world)
{
    orvascoEngine::CSaveArchive ar;
    ar.SetStoring(true);
    store.Serialize(&ar);
    const std::size_t progressBytes = ar.GetBuffer()->size();
    world.SaveWorld(&ar);
    const std::size_t worldBytes = ar.GetBuffer()->size() - progressBytes;
    ar.GetBuffer()->resize(progressBytes + worldBytes / 2);
    std::filesystem::create_directories("savedata");
    ASSERT_EQ(ar.Save(ContinueFilePath()), 0);
}

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text + "\n";
    return all;
}

int CountLines(const std::vector<std::string>& texts, const std::string& part)
{
    int n = 0;
    for (const std::string& text : texts)
        n += text.find(part) != std::string::npos;
    return n;
}

// The presented frame's pixel as 0xRRGGBB (32-bit XRGB rows).
std::uint32_t PixelAt(const platform::FakeWindowSystem::Frame& frame, int x, int y)
{
    const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
    if (frame.width <= x || frame.height <= y || at + 3 >= frame.bytes.size())
        return 0xFFFFFFFF;
    return frame.bytes[at] | frame.bytes[at + 1] << 8 | frame.bytes[at + 2] << 16;
}

bool Near(std::uint32_t colour, int r, int g, int b, int tolerance)
{
    return std::abs(static_cast<int>(colour >> 16 & 255) - r) <= tolerance &&
           std::abs(static_cast<int>(colour >> 8 & 255) - g) <= tolerance &&
           std::abs(static_cast<int>(colour & 255) - b) <= tolerance;
}

// Counts the calls of the map scene (a new map scene on top of the stack).
struct MapCalls {
    int count = 0;
    const IGuiContainer* last = nullptr;
    void Watch(CGameMain& root)
    {
        IGuiContainer* top = root.GetSceneControl() ? root.GetSceneControl()->TopScene().get() : nullptr;
        if (test::TopSceneId(root) == kSceneMapBattle && top != last)
            ++count;
        last = test::TopSceneId(root) == kSceneMapBattle ? top : nullptr;
    }
};

// The read-ahead of the map's pictures as the adventure before the map leaves it: the runner posts
// it with the adventure's call, and the game root runs one step of it (the panels' file, then the
// effects' file) at the end of each frame with time to spare. Read on each adventure frame until
// the map scene comes on top, whose set-up takes the pictures over.
struct MapPicturesRead {
    int adventureFrames = 0;
    int waitingAtFirst = -1;            // steps not yet run after the adventure's first frame
    int waiting = -1;                   // and after its last
    std::vector<std::string> asked;     // the pictures asked of the store by then
    std::vector<std::string> notHeld;   // of them, those the store does not hold for the map
    bool mapSeen = false;
    void Watch(CGameMain& root)
    {
        mapSeen = mapSeen || test::TopSceneId(root) == kSceneMapBattle;
        if (mapSeen || test::TopSceneId(root) != kSceneAdventure)
            return;
        const CMapPicturesAhead& ahead = CMapPicturesAhead::Instance();
        if (adventureFrames++ == 0)
            waitingAtFirst = ahead.Waiting();
        waiting = ahead.Waiting();
        asked = ahead.Asked();
        notHeld.clear();
        for (const std::string& path : asked)
            if (!orvascoEngine::CPictureStore::Instance().Holds(path))
                notHeld.push_back(path);
    }
};

// A step that holds while the title stays for frames frames, then reads (read); should the title
// go, the play ends there.
void TitleStays(test::CStepScript& script, int frames, test::CStepScript::Act read)
{
    script.Then(
        "the title for " + std::to_string(frames) + " frames",
        [&script, frames](CHeadlessPlayer&, CGameMain& root, int frame) {
            if (test::TopSceneId(root) != kSceneTitle) {
                script.Stop();
                return false;
            }
            return script.FramesInStep(frame) + 1 >= frames;
        },
        std::move(read));
}

class ChapterOnePlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SampleGameFolder() / "map" / "01_moor_road.map"))
            GTEST_SKIP() << "no chapter 1 in the sample game at " << SampleGameFolder();
    }
    CHeadlessPlayer player;
};

TEST_F(ChapterOnePlayTest, TheAdventureLeadsIntoTheMoorRoadAndTheLKeyWithACutFileBackToTheTitle)
{
    MapCalls maps;
    int mapFrames = 0, cells = -1;
    std::string mapFile;
    std::int32_t bpBefore = -1, leadBefore = -1, scenarioBefore = -1;
    std::int32_t bpAfter = -2, leadAfter = -2, scenarioAfter = -2;
    std::uint32_t road = 0, corner = 0;
    int checkAt = -1;
    struct Token {
        int id, side, chara, x, y;
        std::uint32_t colour;
    };
    std::vector<Token> tokens;
    bool endFlag = false;
    const std::string picture = FramePath("chapter1_map.png");
    const std::string adventurePicture = FramePath("chapter1_adventure.png");
    test::CChapterOneOpening opening;
    test::CChapterOneDriver driver(test::CChapterOneDriver::Play::kEndPhases);
    bool sortied = false;
    std::filesystem::remove(picture);
    player.maxFrames = 6000;
    test::CStepScript script;
    script.Then("the opening", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        const int shownBefore = opening.AdventureFrames();
        const bool done = opening.Step(p, root, frame);
        // The adventure's first message as it waits for its click (the README's picture).
        if (opening.AdventureFrames() == 90 && shownBefore == 89)
            p.SaveFrame(frame + 1, adventurePicture);
        // Both speakers on screen and what the messenger brought (the layout check's frame).
        if (opening.AdventureFrames() == 144 && shownBefore == 143)
            p.SaveFrame(frame + 1, FramePath("chapter1_adventure_items.png"));
        return done;
    });
    script.Then("the map: the sortie, its picture and the L key", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        // The L key leaves the map.
        if (test::TopSceneId(root) != kSceneMapBattle)
            return true;
        // The sortie first: the picture shows the leads where it put them.
        if (!sortied) {
            driver.Step(p, root, frame);
            auto* scene = test::TopSceneAs<CGameSlgScene>(root);
            sortied = driver.PassedSortie() && scene && test::TopMapStateId(*scene) == map_state::kPlayerPhase &&
                      test::MapWaitsForPlayer(root);
            return false;
        }
        if (frame == checkAt) {
            // Each unit's token stands on the screen point of its cell (the map view's offset
            // plus the cell's place), in its side's colour; an empty road cell shows road.
            auto* scene = test::TopSceneAs<CGameSlgScene>(root);
            const platform::FakeWindowSystem::Frame& shown = p.LastFrame();
            if (scene && scene->World().map) {
                CSlgWorld& world = scene->World();
                const CSlgMap& map = *world.map;
                auto point = [&](int cell, int dx, int dy) {
                    const CMapCell* c = map.GetCell(cell);
                    return std::pair{map.X() + c->X() + dx, map.Y() + c->Y() + dy};
                };
                auto [rx, ry] = point(4 * 12 + 5, 32, 16);
                road = PixelAt(shown, rx, ry);
                corner = PixelAt(shown, 4, 4);
                for (const auto& [id, unit] : world.units) {
                    auto [tx, ty] = point(unit->placement.cell, 32, 8);
                    tokens.push_back({id, unit->side, unit->status.id, tx, ty, PixelAt(shown, tx, ty)});
                }
            }
        }
        if (++mapFrames == 60) {
            auto* scene = test::TopSceneAs<CGameSlgScene>(root);
            if (!scene) {
                script.Stop();
                return false;
            }
            CSlgWorld& world = scene->World();
            cells = world.map ? world.map->CellCount() : -1;
            mapFile = world.BattleData() ? world.BattleData()->MapFile() : std::string();
            p.SaveFrame(frame + 1, picture);
            // Read from the frame after this one (the one saved): the view no longer moves.
            checkAt = frame + 2;
            const CProgressSummary& summary = root.Progress().Summary();
            bpBefore = summary.ints[CProgressSummary::kBp];
            leadBefore = summary.ints[CProgressSummary::kLead];
            scenarioBefore = summary.ints[CProgressSummary::kScenario];
            WriteCutContinueFile(root.Progress(), world);
            p.PressKey(frame + 3, kLKey);
        }
        return false;
    });
    script.Then("the title again", [&](CHeadlessPlayer&, CGameMain& root, int) {
        endFlag = endFlag || root.EndFlag() != 0;
        return test::ReadyForPlayer(root, kSceneTitle);
    });
    // The title stays: the cut file is never retried.
    TitleStays(script, 60, [&](CHeadlessPlayer&, CGameMain& root, int) {
        const CProgressSummary& summary = root.Progress().Summary();
        bpAfter = summary.ints[CProgressSummary::kBp];
        leadAfter = summary.ints[CProgressSummary::kLead];
        scenarioAfter = summary.ints[CProgressSummary::kScenario];
    });
    MapPicturesRead ahead;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        maps.Watch(root);
        ahead.Watch(root);
        return script(p, root, frame);
    };
    const int frames = player.Run(SampleGameFolder());
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting();
    EXPECT_EQ(maps.count, 1) << "the cut file is not retried";
    // The map's pictures were read ahead in the adventure's frames: nothing of it in the frame
    // that called the adventure, all of it by the adventure's last frame, every picture of the
    // map's panels (slg.xml's files) and effects (effect.xml's) asked of the store and held
    // there for the map when it opened.
    EXPECT_GT(ahead.adventureFrames, 2);
    EXPECT_GT(ahead.waitingAtFirst, 0) << "read in the frame that called the adventure";
    EXPECT_EQ(ahead.waiting, 0) << "still to read when the map opened";
    const std::string asked = Joined(ahead.asked);
    for (const char* picture : {"data1/gui/slg_cmd_buttons.oxa", "data1/gui/slg_plate.oxa",
                                "data1/gui/slg_spirits_plate.oxa", "data1/map/effect_ring.oxa"})
        EXPECT_NE(asked.find(picture), std::string::npos) << picture << " not asked ahead; asked:\n" << asked;
    EXPECT_EQ(ahead.notHeld, std::vector<std::string>{}) << "asked ahead and no longer held for the map";
    EXPECT_TRUE(endFlag) << "the map's end reached the game root";
    EXPECT_EQ(cells, 120);
    EXPECT_EQ(mapFile, "map/01_moor_road.map");
    EXPECT_TRUE(std::filesystem::exists(picture));
    EXPECT_TRUE(std::filesystem::exists(adventurePicture));
    EXPECT_TRUE(Near(road, 168, 148, 108, 24)) << std::hex << road;
    EXPECT_TRUE(Near(corner, 37, 46, 39, 16)) << std::hex << corner;
    // The leads, the two raiders and the automaton; the chief comes in turn 2.
    EXPECT_EQ(tokens.size(), 5u);
    const int automaton = GlobalTables().charaIds.Find("AUTOMATON");
    for (const Token& t : tokens) {
        SCOPED_TRACE("unit " + std::to_string(t.id));
        if (t.side == 0)
            EXPECT_TRUE(Near(t.colour, 70, 110, 200, 24)) << std::hex << t.colour;
        else if (t.chara == automaton)
            EXPECT_TRUE(Near(t.colour, 150, 90, 170, 24)) << std::hex << t.colour;
        else
            EXPECT_TRUE(Near(t.colour, 190, 70, 60, 24)) << std::hex << t.colour;
    }
    // The title read the cut file's progress record, which the live progress wrote: unchanged.
    EXPECT_EQ(bpAfter, bpBefore);
    EXPECT_EQ(leadAfter, leadBefore);
    EXPECT_EQ(scenarioAfter, scenarioBefore);
    EXPECT_EQ(leadAfter, 1);
}

TEST_F(ChapterOnePlayTest, TheLKeyWithAWholeContinueFileResumesTheMapWithItsUnitsOnTheirCells)
{
    test::CChapterOneOpening opening(0);
    MapCalls maps;
    int mapFrames = 0, resumedFrames = 0;
    bool pressed = false;
    std::map<int, int> cellsBefore, cellsAfter;
    // The fresh map (its opening event goes dark at once) and the resumed one (dark, then
    // fading in) each open under a fade: their panels are built by the first frame that shows
    // the map.
    int hiddenFrames = 0, waitingWhenShown = -1;
    int freshHiddenFrames = 0, freshWaitingWhenShown = -1;
    // False when the map is not there to look at.
    auto countUntilShown = [](CGameMain& root, int& hidden, int& waitingWhenShownOut) {
        COverlayManager* overlay = root.GetOverlay();
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!overlay || !scene || !scene->StateTable())
            return false;
        if (overlay->IsFadeIdle() && !overlay->Fade().IsVisible())
            waitingWhenShownOut = scene->StateTable()->PendingPanelCount();
        else
            ++hidden;
        return true;
    };
    player.maxFrames = 2500;
    test::CStepScript script;
    script.Then("the map", [&](CHeadlessPlayer& p, CGameMain& root, int frame) { return opening.Step(p, root, frame); });
    // The retried map is the resumed one (a new scene may take the old one's address).
    script.Then("the map saved and left by L, then resumed", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (freshWaitingWhenShown < 0 && test::TopSceneId(root) == kSceneMapBattle &&
            !countUntilShown(root, freshHiddenFrames, freshWaitingWhenShown)) {
            script.Stop();
            return false;
        }
        if (pressed) {
            auto* scene = test::TopSceneAs<CGameSlgScene>(root);
            return scene && scene->World().GetVariable(world_var::kFreshStart) == 0;
        }
        if (++mapFrames == 60) {
            auto* scene = test::TopSceneAs<CGameSlgScene>(root);
            if (!scene || scene->SaveInterruptedBattle() != 0) {
                script.Stop();
                return false;
            }
            for (const auto& [id, unit] : scene->World().units)
                cellsBefore[id] = unit->placement.cell;
            p.PressKey(frame + 3, kLKey);
            pressed = true;
        }
        return false;
    });
    script.Then("the resumed map, 30 frames on", [&](CHeadlessPlayer&, CGameMain& root, int) {
        if (test::TopSceneId(root) != kSceneMapBattle ||
            (waitingWhenShown < 0 && !countUntilShown(root, hiddenFrames, waitingWhenShown))) {
            script.Stop();
            return false;
        }
        if (++resumedFrames < 30)
            return false;
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene) {
            script.Stop();
            return false;
        }
        for (const auto& [id, unit] : scene->World().units)
            cellsAfter[id] = unit->placement.cell;
        return true;
    });
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        maps.Watch(root);
        return script(p, root, frame);
    };
    orvascoEngine::test::CScopedLogCapture log;
    const int frames = player.Run(SampleGameFolder());
    std::string all;
    for (const std::string& text : log.Texts())
        all += text + "\n";
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting() << "; log:\n" << all;
    EXPECT_EQ(cellsBefore.size(), 5u);
    EXPECT_EQ(cellsAfter, cellsBefore);
    EXPECT_GE(hiddenFrames, 10);
    EXPECT_EQ(waitingWhenShown, 0);
    EXPECT_GE(freshHiddenFrames, 10);
    EXPECT_EQ(freshWaitingWhenShown, 0);
}

// A continue file that cannot be resumed: cut short, or whole but marking a step of chapter 1
// that has no battle list (a map resumed from it could not start and would be sent back to it
// again and again).
TEST_F(ChapterOnePlayTest, AContinueFileThatCannotBeResumedIsNotOfferedAndTheTitleSaysSoAndLeavesItAsItIs)
{
    struct Row {
        const char* what;
        bool cut;
        const char* picture;
        // A file larger than any continue file (sparse, so it costs no disk): never read.
        bool huge = false;
    };
    for (const Row& row : {Row{"cut", true, "title_cut_continue.png"},
                           Row{"of a step without a battle list", false, "title_no_battle_list_continue.png"},
                           Row{"larger than any continue file", false, "title_huge_continue.png", true}}) {
        SCOPED_TRACE(row.what);
        CHeadlessPlayer headless;
        MapCalls maps;
        std::int32_t bp = -1;
        bool damaged = false, noteShown = false, offered = true;
        std::string note;
        std::vector<std::uint8_t> written;
        const std::string picture = FramePath(row.picture);
        orvascoEngine::test::CScopedLogCapture log;
        headless.maxFrames = 3000;
        test::CStepScript script;
        // The databases are loaded by now and the title has not looked for the file yet.
        script.Then("the logo: the continue file", [&](CHeadlessPlayer&, CGameMain& root, int) {
            if (test::TopSceneId(root) != kSceneLogo)
                return false;
            CProgressStore store;
            const std::int32_t chapter = root.Scenarios().FindId("01_C");
            store.Summary().ints[CProgressSummary::kScenario] = chapter;
            store.Summary().ints[CProgressSummary::kBp] = 777;
            store.Summary().ints[CProgressSummary::kLead] = 1;
            CSlgWorld world;
            if (row.huge) {
                std::filesystem::create_directories("savedata");
                std::ofstream("savedata/data4.con", std::ios::binary).close();
                std::filesystem::resize_file("savedata/data4.con", std::uint64_t{kMaxContinueFileBytes} + 1);
            } else if (row.cut) {
                WriteCutContinueFile(store, world);
            } else {
                // Step 7 of chapter 1, as its world and its mark both say.
                world.InitVariables();
                world.SetVariable(world_var::kBattleNumber, 7);
                orvascoEngine::CSaveArchive ar;
                ar.SetStoring(true);
                store.Serialize(&ar);
                world.SaveWorld(&ar);
                StoreContinueMark(&ar, {chapter, 7});
                std::filesystem::create_directories("savedata");
                if (ar.Save(ContinueFilePath()) != 0) {
                    script.Stop();
                    return false;
                }
            }
            // The sparse file is compared by its size: its bytes are all zeros.
            if (!row.huge)
                written = FileBytes("savedata/data4.con");
            return true;
        });
        script.WaitScene("the title: CONTINUE", kSceneTitle, [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            auto* title = test::TopSceneAs<CTitleScene>(root);
            if (!title)
                return script.Stop();
            damaged = title->ContinueFileDamaged();
            offered = title->HasContinueFile();
            auto* screen = dynamic_cast<IPanel*>(title->GetTitleObject());
            auto* text = screen ? dynamic_cast<CTextObject*>(screen->FindChild("NOTE")) : nullptr;
            noteShown = text && text->IsVisible();
            note = text ? text->GetLabelText() : std::string();
            p.SaveFrame(frame + 1, picture);
            p.Click(frame + 3, kTitleMenuX, TitleMenuY(kTitleContinueRow));
        });
        // CONTINUE does nothing: the title stays.
        TitleStays(script, 90, [&](CHeadlessPlayer&, CGameMain& root, int) {
            bp = root.Progress().Summary().ints[CProgressSummary::kBp];
        });
        headless.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            maps.Watch(root);
            return script(p, root, frame);
        };
        const int frames = headless.Run(SampleGameFolder());
        ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting() << ", the map called " << maps.count
                                << " times; log:\n" << Joined(log.Texts());
        EXPECT_TRUE(damaged);
        EXPECT_FALSE(offered);
        EXPECT_TRUE(noteShown) << "the title says nothing of the file";
        EXPECT_EQ(note, CTitleScene::DamagedContinueText());
        EXPECT_EQ(maps.count, 0) << "the file was tried";
        EXPECT_NE(bp, 777) << "the title took the file's progress";
        const std::filesystem::path left = std::filesystem::path(headless.RunFolder()) / "savedata" / "data4.con";
        if (row.huge)
            EXPECT_EQ(std::filesystem::file_size(left), std::uint64_t{kMaxContinueFileBytes} + 1)
                << "the file was changed or removed";
        else
            EXPECT_EQ(FileBytes(left), written) << "the file was changed or removed";
        EXPECT_TRUE(std::filesystem::exists(picture));
        if (row.huge) {
            EXPECT_GE(CountLines(log.Texts(), "data4.con\" is 33554433 bytes, more than the 33554432"), 1)
                << Joined(log.Texts());
        }
    }
}

// An adventure script that cannot be played (a mistyped value in its <main>, or no <main> at
// all) is not played: the scene logs why and ends at once, and the story goes on to the step
// after it, the moor-road map, without a click.
TEST_F(ChapterOnePlayTest, AnAdventureThatCannotBePlayedEndsAndTheStoryGoesOnToTheMap)
{
    struct Row {
        const char* what;
        std::vector<std::pair<std::string, std::string>> edits; // each text replaced once
        std::string said;                                       // logged once; @ is the bad line
    };
    const Row rows[] = {
        {"does not compile whole",
         {{"  <wait frame=\"20\"/>", "  <wait frame=\"2O\"/>"}},
         "01_watchhouse.txt\" does not compile whole; back to the caller"},
        // The same lines kept as a function of another name, a comment where <main> stood.
        {"no <main>",
         {{"<main>", "<!-- no main here -->\r\n<fun name=\"OPENING\">"}, {"</main>", "</fun>"}},
         "adventure: no <main> in \""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const vdr_test::ScratchFolder folder("vdr_broken_adventure_");
        ASSERT_TRUE(folder.Made());
        const std::filesystem::path& game = folder.Path();
        std::filesystem::copy(SampleGameFolder(), game, std::filesystem::copy_options::recursive);
        const std::filesystem::path script = game / "adv" / "01_watchhouse.txt";
        std::vector<std::uint8_t> bytes = FileBytes(script);
        std::string text(bytes.begin(), bytes.end());
        std::size_t firstEdit = std::string::npos;
        for (const auto& [good, bad] : row.edits) {
            const std::size_t at = text.find(good);
            ASSERT_NE(at, std::string::npos) << good;
            text.replace(at, good.size(), bad);
            firstEdit = std::min(firstEdit, at);
        }
        std::ofstream(script, std::ios::binary | std::ios::trunc) << text;
        // The line of the first edit, counted in the file as written.
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(firstEdit), '\n'));

        test::CChapterOneOpening opening(0);
        test::CStepScript steps;
        steps.Then("the map, past the adventure",
                   [&](CHeadlessPlayer& p, CGameMain& root, int frame) { return opening.Step(p, root, frame); });
        CHeadlessPlayer runner;
        runner.maxFrames = 1500;
        runner.watch = std::ref(steps);
        orvascoEngine::test::CScopedLogCapture log;
        const int frames = runner.Run(game.string());
        ASSERT_TRUE(steps.Done()) << "stopped after " << frames << " frames; log:\n" << Joined(log.Texts());
        EXPECT_LT(opening.AdventureFrames(), 10) << "the adventure was played";
        EXPECT_EQ(CountLines(log.Texts(), row.said), 1) << Joined(log.Texts());
        if (row.edits.size() == 1) {
            // `  <wait frame="2` is 16 bytes: the letter O where the number should go on is column 17.
            EXPECT_EQ(CountLines(log.Texts(), "01_watchhouse.txt\": parse stopped at line " + std::to_string(line) +
                                                  ", column 17 at \"O\": expected '\"'"),
                      1)
                << Joined(log.Texts());
        } else {
            EXPECT_EQ(CountLines(log.Texts(), "01_watchhouse.txt\"; back to the caller"), 1) << Joined(log.Texts());
            EXPECT_EQ(CountLines(log.Texts(), "parse stopped"), 0) << Joined(log.Texts());
        }
    }
}

TEST_F(ChapterOnePlayTest, AMapSavedOnTheMoorRoadIsResumedThereThoughItsProgressNamesChapterTwo)
{
    // First start: into the moor road, saved there after the sortie, the program left.
    test::CChapterOneOpening opening(0);
    test::CChapterOneDriver driver(test::CChapterOneDriver::Play::kEndPhases);
    std::map<int, int> cellsSaved;
    std::int32_t savedScenario = -1, chapterOne = -1;
    player.maxFrames = 2500;
    bool saved = false;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!opening.Step(p, root, frame))
            return false;
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene)
            return false;
        if (!driver.PassedSortie() || !test::MapWaitsForPlayer(root) ||
            test::TopMapStateId(*scene) != map_state::kPlayerPhase) {
            driver.Step(p, root, frame);
            return false;
        }
        saved = scene->SaveInterruptedBattle() == 0;
        for (const auto& [id, unit] : scene->World().units)
            cellsSaved[id] = unit->placement.cell;
        savedScenario = root.Progress().Summary().ints[CProgressSummary::kScenario];
        chapterOne = root.Scenarios().FindId("01_C");
        return true;
    };
    player.Run(SampleGameFolder());
    ASSERT_TRUE(saved);
    // The map step has already moved the progress on to the chapter to come.
    ASSERT_NE(savedScenario, chapterOne);
    const std::filesystem::path folder = std::filesystem::path(player.RunFolder()) / "savedata";

    // Second start on that folder: the title names chapter 1 and CONTINUE resumes the moor road.
    CHeadlessPlayer second;
    second.saveFolder = folder.string();
    second.maxFrames = 2500;
    std::string tooltip, expectedLine, mapFile;
    std::map<int, int> cellsResumed;
    bool clicked = false;
    orvascoEngine::test::CScopedLogCapture log;
    second.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!clicked) {
            auto* title = test::TopSceneAs<CTitleScene>(root);
            if (!title || !test::ReadyForPlayer(root, kSceneTitle))
                return false;
            auto* screen = dynamic_cast<IPanel*>(title->GetTitleObject());
            auto* button = screen ? dynamic_cast<CButton*>(screen->FindByPath("MENU/CONTINUE")) : nullptr;
            tooltip = button ? button->GetTooltipText() : std::string();
            const CScenarioEntry* one = root.Scenarios().Find(root.Scenarios().FindId("01_C"));
            expectedLine = orvascoEngine::Utf8ToSjis("　第1話：") + (one ? one->title : std::string("?"));
            p.Click(frame + 1, kTitleMenuX, TitleMenuY(kTitleContinueRow));
            clicked = true;
            return false;
        }
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene || scene->World().GetVariable(world_var::kFreshStart) != 0 || !test::MapWaitsForPlayer(root))
            return false;
        mapFile = scene->World().BattleData() ? scene->World().BattleData()->MapFile() : std::string();
        for (const auto& [id, unit] : scene->World().units)
            cellsResumed[id] = unit->placement.cell;
        return true;
    };
    const int frames = second.Run(SampleGameFolder());
    ASSERT_FALSE(mapFile.empty()) << "no resumed map after " << frames << " frames; log:\n" << Joined(log.Texts());
    EXPECT_NE(tooltip.find(expectedLine), std::string::npos) << "the CONTINUE tooltip names another chapter";
    EXPECT_EQ(mapFile, "map/01_moor_road.map");
    EXPECT_EQ(cellsResumed, cellsSaved);
}

// Escape while the map's first help window is up asks to quit over it; the player then clicks
// the help away before saying no. The help closes only once the question has gone, and the map
// is the player's again, its pointer shown and its input free.
TEST_F(ChapterOnePlayTest, AQuitQuestionOverTheFirstHelpGivesTheMapBackAfterNo)
{
    test::CChapterOneOpening opening(0);
    test::CChapterOneDriver driver(test::CChapterOneDriver::Play::kEndPhases);
    int sayNoAt = -1, noSaidAt = -1, clickedAt = -100;
    bool helpWentUnderQuestion = false, scenesRanUnderQuestion = false;
    auto question = [](CGameMain& root) {
        return root.GetOverlay() ? dynamic_cast<CQuitPanel*>(root.GetOverlay()->FindChild(COverlayManager::kLayerQuit))
                                 : nullptr;
    };
    auto help = [](CGameMain& root) {
        return root.GetOverlay() ? dynamic_cast<CHelpWindow*>(root.GetOverlay()->FindChild(COverlayManager::kLayerHelp))
                                 : nullptr;
    };
    player.maxFrames = 4000;
    // The play answers the question itself.
    player.messageBoxAnswer = platform::kAnswerNone;
    test::CStepScript script;
    script.Then("the map", [&](CHeadlessPlayer& p, CGameMain& root, int frame) { return opening.Step(p, root, frame); });
    // The map's opening words are read on until the first help window; that one is read to the
    // end of its slide in, as a player would before pressing Escape.
    script.Then(
        "the first help window: Escape",
        [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            if (!help(root)) {
                driver.Step(p, root, frame);
                return false;
            }
            return help(root)->GetState() == kHelpShown && root.IsFadeIdle();
        },
        [](CHeadlessPlayer& p, CGameMain&, int frame) { p.PressKey(frame + 1, 0x01); });
    script.Then(
        "the quit question",
        [&](CHeadlessPlayer&, CGameMain& root, int) {
            IGameInput* input = root.GetInput();
            return question(root) && question(root)->GetState() == CQuitPanel::kAsking && input && !input->IsLocked();
        },
        [&](CHeadlessPlayer& p, CGameMain&, int frame) {
            // Away from the question's buttons: a help window would take it as its close.
            p.Click(frame + 1, 40, 40);
            sayNoAt = frame + 1 + 2 * CHelpWindow::kOutFrames;
        });
    script.Then(
        "the question over the help: NO", [&](CHeadlessPlayer&, CGameMain&, int frame) { return frame >= sayNoAt; },
        [&](CHeadlessPlayer& p, CGameMain&, int frame) {
            // The question over the help window it keeps waiting.
            WriteFramePng(p.LastFrame(), FramePath("chapter1_quit_over_help.png"));
            p.Click(frame + 1, kQuitNoX, kQuitButtonY);
        });
    script.Then("the map the player's again", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        IGameInput* input = root.GetInput();
        if (question(root))
            return false;
        if (noSaidAt < 0)
            noSaidAt = frame;
        if (help(root)) {
            // One click at a time (a click takes five frames).
            if (help(root)->GetState() == kHelpShown && input && !input->IsLocked() && frame > clickedAt + 5) {
                p.Click(frame + 1, 320, 240);
                clickedAt = frame;
            }
        } else if (test::MapWaitsForPlayer(root)) {
            return true;
        }
        // Long enough for the help to slide out and the map to settle.
        if (frame - noSaidAt > 300)
            script.Stop();
        return false;
    });
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (question(root)) {
            helpWentUnderQuestion = helpWentUnderQuestion || !help(root);
            scenesRanUnderQuestion = scenesRanUnderQuestion || root.GetSceneControl()->IsActive();
        }
        return script(p, root, frame);
    };
    player.Run(SampleGameFolder());
    EXPECT_FALSE(helpWentUnderQuestion) << "the help window closed under the question";
    EXPECT_FALSE(scenesRanUnderQuestion) << "the map ran under the question";
    EXPECT_TRUE(script.Done()) << "the map did not come back to the player after no (at " << script.Waiting() << ")";
}

} // namespace
} // namespace VDR
