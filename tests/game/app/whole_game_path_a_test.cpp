// Path A of the whole sample game: the heroine's chapter 2, from the save folder chapter 1's win
// left (slot 1 saved in the intermission). Each start is a new game root on a copy of the folder
// the previous start left, as the program started again: LOAD slot 1, NEXTSTAGE into "02_H", the
// mill adventure, the mill map saved in turn 2 and quit; CONTINUE on a new start, the map won,
// the closing adventure, the ending saved to slot 2, the notice and the title with the
// dictionaries. Only real input reaches the game; the last folder is kept for the next stretch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/files/save_archive.h"
#include "game/app/front_scenes.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/app/scenario_runner.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/gui/system_menu.h"
#include "game/gui/text_object.h"
#include "game/app/game_options.h"
#include "game/gui/yes_no_dialog.h"
#include "game/intermission/inter_top_menu.h"
#include "game/intermission/intermission_scene.h"
#include "game/map/command/save_load_state.h"
#include "game/map/command/system_menu_state.h"
#include "game/map/world/map_unit.h"
#include "game/map/view/map_view.h"
#include "game/map/states/slg_scene.h"
#include "game/map/states/state_table.h"
#include "game/map/world/world.h"
#include "game/story/ending_scene.h"
#include "game/story/notice_scene.h"
#include "game/story/save_files.h"
#include "game/story/save_load_scene.h"
#include "game/tables/global_tables.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/chapter_one_driver.h"
#include "tests/game/app/frame_checks.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/mill_map_driver.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/step_script.h"
#include "tests/game/app/whole_game.h"

namespace VDR {
namespace {

using PathFrame = platform::FakeWindowSystem::Frame;

// One unit of the map as the player sees it.
struct PathUnitView {
    int id = -1, chara = -1, side = -1, cell = -1, hp = 0, en = 0;
    bool active = false;
    bool operator==(const PathUnitView&) const = default;
};

// The map's world at one moment: the turn, the phase's side, every unit and the cells held.
struct PathWorldView {
    int turn = -1, side = -1;
    std::vector<PathUnitView> units;
    std::map<int, int> heldCells;
    bool operator==(const PathWorldView&) const = default;
};

PathWorldView ViewOfWorld(CSlgWorld& world)
{
    PathWorldView view;
    view.turn = world.GetVariable(world_var::kTurn);
    view.side = world.GetVariable(world_var::kPhaseSide);
    for (const auto& [id, unit] : world.units)
        if (unit)
            view.units.push_back({id, unit->status.id, unit->side, unit->placement.cell, unit->status.GetHp(),
                                  unit->status.GetEn(), unit->IsActive()});
    for (int i = 0; world.map && i < world.map->CellCount(); ++i)
        if (CGridCell* cell = world.GetCell(i); cell && cell->unitId >= 0)
            view.heldCells[i] = cell->unitId;
    return view;
}

std::string WorldText(const PathWorldView& view)
{
    std::string text = "turn " + std::to_string(view.turn) + " side " + std::to_string(view.side) + ":";
    for (const PathUnitView& u : view.units)
        text += " " + std::to_string(u.id) + "@" + std::to_string(u.cell) + "/" + std::to_string(u.hp) +
                (u.active ? "" : "(out)");
    return text;
}

// The store as the save files hold it.
std::vector<std::uint8_t> StoreBytes(CProgressStore& store)
{
    orvascoEngine::CSaveArchive archive;
    archive.SetStoring(true);
    store.Serialize(&archive);
    return *archive.GetBuffer();
}

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The intermission's top menu when it waits for the player.
CInterTopMenu* PathTopMenu(CGameMain& root)
{
    if (!test::ReadyForPlayer(root, kSceneIntermission) || test::HelpShown(root))
        return nullptr;
    auto* scene = test::TopSceneAs<CIntermissionScene>(root);
    if (!scene || !scene->Screens() || scene->Screens()->TopSceneId() != CInterScreenFactory::kTopMenu)
        return nullptr;
    return dynamic_cast<CInterTopMenu*>(scene->Screens()->TopScene().get());
}

// Clicks the shown, active button named name below from; false when there is none.
bool ClickNamedButton(CHeadlessPlayer& player, int frame, CGuiObject* from, const std::string& name)
{
    return test::ClickButtonAtPath(player, frame, dynamic_cast<IPanel*>(from), name);
}

// The pictures' checks: the solid top edge of a menu plate (the title's menu, the save rows'
// bars) in the data's colour.
using PathColour = test::FrameColour;
constexpr PathColour kPathPlateEdge{210, 180, 120};

// 1 when the pixel at x, y is within tolerance of colour, else 0.
double PathPixelIs(const PathFrame& frame, int x, int y, PathColour colour, int tolerance)
{
    return test::FrameRowShare(frame, x, x + 1, y, colour, tolerance);
}

std::pair<int, int> PathPlace(const CGuiObject& obj)
{
    CDrawState at;
    obj.GetDrawState(at, true);
    return {at.x, at.y};
}

// A slot row of the save list: the figure of its bar's top edge (1 shown, 0 hidden).
double SaveRowFigure(const PathFrame& frame, CSaveLoadScene& scene, int slot)
{
    IPanel* row = scene.Row(slot);
    CGuiObject* bar = row ? row->FindChild("DATA_BAR") : nullptr;
    if (!bar)
        return -1;
    const auto [x, y] = PathPlace(*bar);
    return test::FrameRowShare(frame, x + 10, x + 90, y, kPathPlateEdge, 6);
}

// The label's text below a row (the game's CP932 text).
std::string RowLabel(IPanel* row, const char* name)
{
    auto* label = row ? dynamic_cast<CTextObject*>(row->FindChild(name)) : nullptr;
    return label ? label->GetLabelText() : std::string();
}

PathColour PathMix(PathColour a, PathColour b, double t)
{
    return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
            static_cast<int>(a.b + (b.b - a.b) * t)};
}

// The ending clip's hold: the heroine's picture (its scene of 320 x 240 framed at 160, 40, its
// lines under it) shows its lamp at the middle and the heroine's sky near the top; the last
// figure is the hero's sky there (0: not his ending).
std::vector<double> EndingFigures(const PathFrame& frame)
{
    constexpr int kX = 160, kY = 40;
    const PathColour heroine = PathMix({120, 70, 110}, {250, 180, 150}, 20 / 240.0);
    const PathColour hero = PathMix({60, 90, 150}, {250, 200, 140}, 20 / 240.0);
    return {PathPixelIs(frame, kX + 160, kY + 150, {255, 230, 150}, 12), PathPixelIs(frame, kX + 20, kY + 20, heroine, 12),
            PathPixelIs(frame, kX + 20, kY + 20, hero, 12)};
}

// The first notice's picture (the heroine's first clear): its tint's dusky back at the top left
// and the top edge of the plate that holds its words.
std::vector<double> NoticeFigures(const PathFrame& frame)
{
    const PathColour tint{90, 60, 40};
    return {PathPixelIs(frame, 30, 30, PathMix(tint, {0, 0, 0}, 0.4 + 30 / 1200.0), 8),
            PathPixelIs(frame, 320, 100, PathMix(tint, {255, 230, 170}, 0.6), 8)};
}

// After a clear the title's menu stands this much higher, with the dictionaries' plates shown.
constexpr int kClearedMenuRaise = 25;

// The title's six menu plates: the share of each one's top edge in the plates' colour.
std::vector<double> TitleRows(const PathFrame& frame)
{
    std::vector<double> rows;
    for (int row = 0; row < 6; ++row)
        rows.push_back(test::FrameRowShare(frame, kTitleMenuX - 90, kTitleMenuX - 10, TitleMenuY(row) - 16 - kClearedMenuRaise,
                                    kPathPlateEdge, 6));
    return rows;
}

// The title's menu button is shown and can be clicked.
bool TitleButtonShown(CGameMain& root, const std::string& name)
{
    return root.GetSceneControl() && test::FindPanelButton(root.GetSceneControl()->TopScene().get(), name) != nullptr;
}

class WholeGamePathA : public test::CMillStretchTest {
protected:
    void SetUp() override
    {
        test::CMillStretchTest::SetUp();
        if (IsSkipped())
            return;
        if (!std::filesystem::exists(test::WholeGameFolder(test::kAfterChapterOne) / "000.sav"))
            GTEST_SKIP() << "no save folder of chapter 1 at " << test::WholeGameFolder(test::kAfterChapterOne)
                         << " (test whole_game.chapter1 leaves it)";
        m_work = std::filesystem::temp_directory_path() / ("vdr_path_a_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_work);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_work, ignored);
    }

    // Sets player up for a new start of the program on a copy of the save folder folder (with the
    // sample game's data, the fixed seed and the sound mixed).
    void Start(CHeadlessPlayer& player, const std::filesystem::path& folder)
    {
        player.seed = 20261215;
        player.mixSound = true;
        player.saveFolder = folder.string();
    }

    std::filesystem::path m_work;
};

// Frames before a screen that just waits for the player is looked at or clicked.
constexpr int kPathSettle = 12;

TEST_F(WholeGamePathA, TheHeroinesChapterTwoFromChapterOnesSave)
{
    orvascoEngine::test::CScopedLogCapture log;
    const std::filesystem::path chapterOne = test::WholeGameFolder(test::kAfterChapterOne);
    const std::vector<std::uint8_t> slotOne = FileBytes(chapterOne / "000.sav");

    // --- First start: LOAD slot 1, NEXTSTAGE, the mill adventure, the map saved in turn 2, quit.
    int waitFrom = -1, adventureFrames = 0, loadedScenario = -1, chapterScenario = -1, heroineRoute = -2,
        mapScenario = -1;
    std::vector<std::uint8_t> loadedStore, expectedStore;
    std::vector<double> loadRows;
    std::string loadedLead;
    PathWorldView saved;
    bool savePressed = false, savedSaid = false;
    std::vector<std::uint8_t> mapStore, mapFile;
    test::CChapterOneDriver phases(test::CChapterOneDriver::Play::kEndPhases);
    CHeadlessPlayer first;
    Start(first, chapterOne);
    first.maxFrames = 20000;
    auto settled = [&](bool ready, int frame) {
        if (!ready) {
            waitFrom = -1;
            return false;
        }
        if (waitFrom < 0)
            waitFrom = frame;
        return frame - waitFrom >= kPathSettle;
    };
    test::CStepScript script;
    script.Then("the title: LOAD", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!settled(test::ReadyForPlayer(root, kSceneTitle), frame))
            return false;
        p.Click(frame + 1, kTitleMenuX, TitleMenuY(1));
        waitFrom = -1;
        return true;
    });
    script.Then("the load list: slot 1", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* list = test::TopSceneAs<CSaveLoadScene>(root);
        if (!list || !settled(test::ReadyForPlayer(root, kSceneSaveLoad), frame))
            return false;
        WriteFramePng(p.LastFrame(), FramePath("path_a_load_rows.png"));
        loadRows = {SaveRowFigure(p.LastFrame(), *list, 0), SaveRowFigure(p.LastFrame(), *list, 1)};
        loadedLead = RowLabel(list->Row(0), "HERONAME");
        auto* bar = list->Row(0) ? dynamic_cast<CButton*>(list->Row(0)->FindChild("DATA_BAR")) : nullptr;
        if (bar) {
            int x = 0, y = 0;
            test::ButtonScreenPoint(*bar, &x, &y);
            p.Click(frame + 1, x, y);
        }
        waitFrom = -1;
        return true;
    });
    script.Then("the intermission: NEXTSTAGE", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        CInterTopMenu* top = PathTopMenu(root);
        if (!settled(top != nullptr, frame))
            return false;
        // What the load gave the game, against what the save held.
        loadedStore = StoreBytes(root.Progress());
        CProgressStore fromFile;
        EXPECT_EQ(LoadFromSlot(fromFile, 0, (std::filesystem::path(p.RunFolder()) / "savedata").string()), 1);
        expectedStore = StoreBytes(fromFile);
        // The save was made after chapter 1 on the heroine's route: the chapter to come.
        loadedScenario = root.Progress().GetNextScenario();
        heroineRoute = root.Scenarios().FindId("02_H");
        if (!ClickNamedButton(p, frame + 1, top->MainPanel(), "NEXTSTAGE"))
            return false;
        waitFrom = -1;
        return true;
    });
    script.Then("the chapter to the map's second player phase", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (test::TopSceneId(root) == kSceneAdventure) {
            chapterScenario = root.Progress().Summary().ints[CProgressSummary::kScenario];
            if (++adventureFrames > 40 && frame % 8 == 0)
                p.Click(frame + 1, 320, 400);
            return false;
        }
        if (auto* scene = test::TopSceneAs<CGameSlgScene>(root)) {
            mapScenario = root.Progress().Summary().ints[CProgressSummary::kScenario];
            CSlgWorld& world = scene->World();
            if (world.GetVariable(world_var::kTurn) == 2 && world.GetVariable(world_var::kPhaseSide) == unit_side::kPlayer &&
                test::TopMapStateId(*scene) == map_state::kPlayerPhase) {
                waitFrom = -1;
                return true;
            }
            phases.Step(p, root, frame);
        }
        return false;
    });
    // The map's turn menu (a click on an empty cell), then SAVE or EXIT on its ring; true once
    // the last button of the way (SAVE on the save panel, ENDGAME on the system menu) is clicked.
    auto throughTurnMenu = [&](CHeadlessPlayer& p, CGameMain& root, int frame, bool save) {
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene)
            return false;
        CSlgWorld& world = scene->World();
        const int top = test::TopMapStateId(*scene);
        if (!settled(test::MapWaitsForPlayer(root), frame))
            return false;
        bool clicked = false;
        if (top == map_state::kPlayerPhase) {
            for (int cell = world.map ? world.map->CellCount() / 2 : 0; world.map && cell < world.map->CellCount(); ++cell)
                if (CGridCell* c = world.GetCell(cell); c && c->unitId < 0) {
                    test::ClickCell(p, frame + 1, world, cell);
                    break;
                }
        } else if (top == map_state::kTurnMenu) {
            test::ClickRingItem(p, frame + 1, *scene, save ? "SAVE" : "EXIT");
        } else if (top == map_state::kSaveLoad && save) {
            auto* state = dynamic_cast<CSlgSaveLoadState*>(test::TopMapState(*scene));
            if (state && state->GetState() == CSlgSaveLoadState::kWaiting && !savePressed) {
                saved = ViewOfWorld(world);
                savePressed = ClickNamedButton(p, frame + 1, state->Panel(), "SAVE");
                clicked = true;
            }
        } else if (top == map_state::kSystemMenu && !save) {
            auto* state = dynamic_cast<CSystemMenuState*>(test::TopMapState(*scene));
            CSystemMenu* menu = state ? state->Menu() : nullptr;
            clicked = menu && menu->GetState() == CSystemMenu::kWaiting &&
                      ClickNamedButton(p, frame + 1, menu->Panel(), "ENDGAME");
        } else {
            return false;
        }
        waitFrom = -1;
        return clicked;
    };
    script.Then("the turn menu: SAVE", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        return throughTurnMenu(p, root, frame, true);
    });
    script.Then("the map saved, back in the player phase", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        // The save is written when the button is released and said on the panel; then the
        // turn menu has gone.
        if (auto* scene = test::TopSceneAs<CGameSlgScene>(root); scene && !savedSaid) {
            auto* state = dynamic_cast<CSlgSaveLoadState*>(test::TopMapState(*scene));
            if (state && state->GetState() == CSlgSaveLoadState::kSaved) {
                savedSaid = true;
                p.SaveFrame(frame + 1, FramePath("chapter2_map_saved.png"));
            }
        }
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene || test::TopMapStateId(*scene) != map_state::kPlayerPhase || !test::MapWaitsForPlayer(root))
            return false;
        EXPECT_TRUE(ViewOfWorld(scene->World()) == saved) << "saving changed the map";
        // The continue file begins with the store as the game holds it.
        mapStore = StoreBytes(root.Progress());
        mapFile = FileBytes(std::filesystem::path(p.RunFolder()) / "savedata" / "data4.con");
        waitFrom = -1;
        return true;
    });
    script.Then("the turn menu: EXIT, ENDGAME", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        return throughTurnMenu(p, root, frame, false);
    });
    // The quit's OK ends the program by itself.
    script.EndWhenDone(false);
    first.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (test::HelpShown(root) && root.IsFadeIdle()) {
            // A one-time help page holds the scenes until it is clicked away.
            if (frame % 16 == 0)
                p.Click(frame + 1, 320, 240);
            return false;
        }
        return script(p, root, frame);
    };
    const int firstFrames = first.Run(SampleGameFolder());
    ASSERT_TRUE(script.Done()) << "stopped after " << firstFrames << " frames at " << script.Waiting() << "; "
                               << test::LogLines(log.Texts());
    ASSERT_LT(firstFrames, first.maxFrames) << "the quit did not end the game";
    // LOAD slot 1: the list shows slot 1's row (the heroine's) and slot 2 empty; the store is the
    // saved one, at the chapter the save named (the heroine's route after chapter 1).
    EXPECT_EQ(slotOne, FileBytes(std::filesystem::path(first.RunFolder()) / "savedata" / "000.sav"))
        << "loading changed slot 1";
    ASSERT_EQ(loadRows.size(), 2u);
    EXPECT_NEAR(loadRows[0], 1, 0.1) << "slot 1's bar";
    EXPECT_NEAR(loadRows[1], 0, 0.1) << "slot 2 is empty";
    EXPECT_EQ(loadedLead, LeadFullName(1));
    EXPECT_FALSE(loadedStore.empty());
    EXPECT_TRUE(loadedStore == expectedStore) << "the loaded store differs from the save";
    EXPECT_EQ(loadedScenario, heroineRoute) << "slot 1 names the heroine's chapter 2";
    EXPECT_EQ(chapterScenario, heroineRoute) << "NEXTSTAGE went into the mill adventure of \"02_H\"";
    EXPECT_EQ(mapScenario, heroineRoute);
    EXPECT_GT(adventureFrames, 40);
    EXPECT_TRUE(savePressed);
    EXPECT_TRUE(savedSaid) << "the map's save said that it was saved";
    ASSERT_GT(mapStore.size(), 0u);
    ASSERT_GT(mapFile.size(), mapStore.size()) << "the world follows the store";
    EXPECT_TRUE(std::equal(mapStore.begin(), mapStore.end(), mapFile.begin())) << "the continue file's store";
    const std::filesystem::path afterSave = m_work / "on_the_map";
    ASSERT_TRUE(test::KeepSaveFolder(first.RunFolder(), afterSave));
    EXPECT_TRUE(std::filesystem::exists(afterSave / "data4.con"));

    // --- Second start on the folder the first left: CONTINUE resumes the map in turn 2 as it was
    // saved; the map is won, the closing adventure names the clear chapter, the route's ending is
    // saved to slot 2, the notice shows and the title offers the dictionaries; quit.
    enum Later { kContinue, kResumed, kBattle, kClosing, kEnding, kSaveList, kSavedRow, kNotice, kTitleAfter, kEndAsked };
    Later later = kContinue;
    PathWorldView resumed;
    std::vector<std::uint8_t> resumedStore;
    test::CMillMapDriver::Options millOptions;
    millOptions.useMapWeapon = true;
    millOptions.animatedExchanges = true;
    // Since the plays read the speeches by clicks and drag the view, the hasty hand's turn-2
    // strikes (the miller's and MIRETH's on the first raider) are cut short after their walks,
    // and the leader fell only in turn 7. The steadier hand waits the walks out and takes him
    // within turn 6 with nobody down.
    millOptions.steady = true;
    test::CMillMapDriver mill(millOptions);
    int closingFrames = 0, clearChapter = -1, endingFrames = 0, noticeFrames = 0;
    int clearGood = -2, proficiency = -1;
    std::vector<std::string> notices;
    std::vector<double> endingFigures, noticeFigures, saveRows, titleRows;
    std::string savedLead;
    std::vector<std::uint8_t> clearStore, clearFile;
    bool dictionaryButtons = false, markInGame = false, continueAfterWin = true, titleOffersContinue = true;
    CHeadlessPlayer second;
    Start(second, afterSave);
    second.maxFrames = 60000;
    waitFrom = -1;
    second.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        switch (later) {
        case kContinue:
            if (settled(test::ReadyForPlayer(root, kSceneTitle), frame)) {
                p.Click(frame + 1, kTitleMenuX, TitleMenuY(kTitleContinueRow));
                later = kResumed;
                waitFrom = -1;
            }
            break;
        case kResumed: {
            auto* scene = test::TopSceneAs<CGameSlgScene>(root);
            if (!scene || !settled(test::MapWaitsForPlayer(root) && !test::HelpShown(root) &&
                                       test::TopMapStateId(*scene) == map_state::kPlayerPhase, frame))
                break;
            resumed = ViewOfWorld(scene->World());
            resumedStore = StoreBytes(root.Progress());
            later = kBattle;
            break;
        }
        case kBattle:
            if (mill.Step(p, root, frame))
                later = kClosing;
            break;
        case kClosing:
            if (test::TopSceneId(root) == kSceneAdventure) {
                clearGood = root.Scenarios().FindId("CLEAR_GOOD");
                proficiency = root.Progress().Summary().ints[CProgressSummary::kProficiency];
                if (++closingFrames > 40 && frame % 8 == 0)
                    p.Click(frame + 1, 320, 400);
            } else if (test::TopSceneAs<CEndingScene>(root)) {
                clearChapter = root.Progress().GetNextScenario();
                later = kEnding;
            }
            break;
        case kEnding: {
            auto* ending = test::TopSceneAs<CEndingScene>(root);
            if (!ending) {
                if (test::TopSceneId(root) == kSceneSaveLoad)
                    later = kSaveList;
                break;
            }
            if (ending->GetState() == CEndingScene::kPlaying && ++endingFrames == 100) {
                // The clip's hold: the heroine's ending picture where the clip draws it.
                WriteFramePng(p.LastFrame(), FramePath("path_a_ending.png"));
                endingFigures = EndingFigures(p.LastFrame());
            }
            if (ending->GetState() == CEndingScene::kClipEnded && frame % 16 == 0)
                p.Click(frame + 1, 320, 240);
            CYesNoDialog* dialog = ending->Dialog();
            if (ending->GetState() == CEndingScene::kAsking && dialog && dialog->GetState() == kDialogWaiting &&
                settled(root.GetInput() && !root.GetInput()->IsLocked(), frame)) {
                ClickNamedButton(p, frame + 1, dialog->Panel(), "YES");
                waitFrom = -1;
            }
            break;
        }
        case kSaveList: {
            auto* list = test::TopSceneAs<CSaveLoadScene>(root);
            if (!list || !settled(test::ReadyForPlayer(root, kSceneSaveLoad), frame))
                break;
            auto* bar = list->Row(1) ? dynamic_cast<CButton*>(list->Row(1)->FindChild("DATA_BAR")) : nullptr;
            if (bar) {
                int x = 0, y = 0;
                test::ButtonScreenPoint(*bar, &x, &y);
                p.Click(frame + 1, x, y);
                // Away from the rows, so that no bar is lit when the rows are taken.
                p.MoveTo(frame + 8, 620, 470);
            }
            later = kSavedRow;
            waitFrom = -1;
            break;
        }
        case kSavedRow: {
            auto* list = test::TopSceneAs<CSaveLoadScene>(root);
            // The save is written by a worker: its row shows it in the frame after the write is
            // done, which may come some frames after the file appears.
            if (!list || !settled(test::ReadyForPlayer(root, kSceneSaveLoad) &&
                                      std::filesystem::exists(std::filesystem::path(p.RunFolder()) / "savedata" / "001.sav") &&
                                      RowLabel(list->Row(1), "HERONAME") != "--------",
                                  frame))
                break;
            WriteFramePng(p.LastFrame(), FramePath("path_a_save_rows.png"));
            saveRows = {SaveRowFigure(p.LastFrame(), *list, 0), SaveRowFigure(p.LastFrame(), *list, 1)};
            savedLead = RowLabel(list->Row(1), "HERONAME");
            // Slot 2 holds the store as the game holds it after the ending.
            clearStore = StoreBytes(root.Progress());
            clearFile = FileBytes(std::filesystem::path(p.RunFolder()) / "savedata" / "001.sav");
            p.Click(frame + 1, 320, 240, true);
            later = kNotice;
            break;
        }
        case kNotice:
            if (auto* notice = test::TopSceneAs<CNoticeScene>(root)) {
                notices = notice->Pictures();
                if (notice->GetState() == CNoticeScene::kShowing && ++noticeFrames == 30) {
                    WriteFramePng(p.LastFrame(), FramePath("path_a_notice.png"));
                    noticeFigures = NoticeFigures(p.LastFrame());
                }
            } else if (test::ReadyForPlayer(root, kSceneTitle)) {
                later = kTitleAfter;
            }
            break;
        case kTitleAfter:
            if (!settled(test::ReadyForPlayer(root, kSceneTitle), frame))
                break;
            markInGame = root.Options().clearMark2 != 0;
            WriteFramePng(p.LastFrame(), FramePath("path_a_title.png"));
            titleRows = TitleRows(p.LastFrame());
            dictionaryButtons = TitleButtonShown(root, "CHARA_DIC") && TitleButtonShown(root, "SOUND_DIC");
            // The resumed mill was won: its continue file is gone and CONTINUE offers nothing.
            continueAfterWin = std::filesystem::exists(std::filesystem::path(p.RunFolder()) / "savedata" / "data4.con");
            if (auto* title = test::TopSceneAs<CTitleScene>(root))
                titleOffersContinue = title->HasContinueFile();
            // EXIT, below the dictionaries' plates; the question's OK ends the program.
            p.Click(frame + 1, kTitleMenuX, TitleMenuY(kTitleExitRow) - kClearedMenuRaise);
            later = kEndAsked;
            break;
        default:
            break;
        }
        return false;
    };
    const int secondFrames = second.Run(SampleGameFolder());
    ASSERT_EQ(later, kEndAsked) << "stopped after " << secondFrames << " frames at " << later << "; "
                                << mill.Describe() << "\n" << test::LogLines(log.Texts());
    ASSERT_LT(secondFrames, second.maxFrames) << "the quit did not end the game";
    // The resumed world is the saved one, in turn 2's player phase; the store is the one the
    // continue file holds (its first record).
    EXPECT_EQ(saved.turn, 2);
    EXPECT_EQ(saved.side, unit_side::kPlayer);
    EXPECT_GE(saved.units.size(), 5u) << WorldText(saved);
    EXPECT_TRUE(resumed == saved) << "saved:   " << WorldText(saved) << "\nresumed: " << WorldText(resumed);
    const std::vector<std::uint8_t> continueFile = FileBytes(afterSave / "data4.con");
    ASSERT_GE(continueFile.size(), resumedStore.size());
    EXPECT_TRUE(std::equal(resumedStore.begin(), resumedStore.end(), continueFile.begin()))
        << "the resumed store differs from the continue file's";
    // The map was won from turn 2 on: the leader came in turn 3 and fell, the miller's mortar hit,
    // one exchange played in the battle animation scene.
    const test::MillMapReport& report = mill.Report();
    EXPECT_TRUE(report.won) << mill.Describe();
    EXPECT_EQ(report.firstTurn, 2);
    EXPECT_EQ(report.arrivalTurn, 3);
    EXPECT_TRUE(report.bossFell);
    EXPECT_GE(report.mapWeaponShots, 1);
    EXPECT_GE(report.mapWeaponHits, 1);
    EXPECT_GE(report.animatedExchanges, 1);
    EXPECT_EQ(report.continueAnswers, 0);
    EXPECT_TRUE(report.unanswered.empty());
    // The mill's win met its expert condition (within turn 6, nobody down; chapter 1's win in turn
    // 6 met none) and counted toward the proficiency, which reaches the chapter's value (1): the
    // closing adventure named the good clear (a total of 50 would have sent the story on instead);
    // the heroine's ending clip played, the clear save went to slot 2 (slot 1 stays), the
    // heroine's first notice showed, and the title offers the dictionaries.
    EXPECT_GE(proficiency, 1);
    EXPECT_NE(proficiency, CNoticeScene::kContinueProficiency);
    EXPECT_EQ(clearChapter, clearGood);
    EXPECT_GT(closingFrames, 40);
    ASSERT_EQ(endingFigures.size(), 3u);
    EXPECT_NEAR(endingFigures[0], 1, 0.1) << "the lamp";
    EXPECT_NEAR(endingFigures[1], 1, 0.1) << "the heroine's sky";
    EXPECT_NEAR(endingFigures[2], 0, 0.1) << "not the hero's sky";
    ASSERT_EQ(saveRows.size(), 2u);
    EXPECT_NEAR(saveRows[0], 1, 0.1) << "slot 1's bar";
    EXPECT_NEAR(saveRows[1], 1, 0.1) << "slot 2's bar";
    EXPECT_EQ(savedLead, LeadFullName(1));
    EXPECT_FALSE(clearStore.empty());
    EXPECT_TRUE(clearStore == clearFile) << "slot 2 differs from the store it saved";
    EXPECT_EQ(notices, std::vector<std::string>{"KOKUCHI1_G"});
    ASSERT_EQ(noticeFigures.size(), 2u);
    EXPECT_NEAR(noticeFigures[0], 1, 0.1) << "the notice's back";
    EXPECT_NEAR(noticeFigures[1], 1, 0.1) << "the notice's plate";
    EXPECT_TRUE(dictionaryButtons);
    EXPECT_FALSE(continueAfterWin) << "the won mill's continue file is still there";
    EXPECT_FALSE(titleOffersContinue) << "the title after the clear offers the won mill";
    EXPECT_EQ(titleRows, std::vector<double>(6, 1.0));
    EXPECT_TRUE(markInGame);
    const std::filesystem::path saves = std::filesystem::path(second.RunFolder()) / "savedata";
    vdr_test::ScopedBaseFolder base(second.RunFolder());
    CGameOptions options;
    ASSERT_EQ(ReadOptions(&options, saves.string() + "/"), 0);
    EXPECT_EQ(options.clearMark2, 1) << "config.ini holds the heroine's clear mark";
    EXPECT_EQ(options.clearMark1, 0);
    EXPECT_EQ(options.trueEndingMark, 0);
    CProgressStore clearSave;
    ASSERT_EQ(LoadFromSlot(clearSave, 1, saves.string()), 1);
    EXPECT_EQ(clearSave.Summary().ints[CProgressSummary::kScenario], clearGood) << "slot 2 is a clear save";
    EXPECT_EQ(slotOne, FileBytes(saves / "000.sav")) << "slot 1 stays as chapter 1 saved it";
    EXPECT_EQ(test::LogLines(log.Texts()), "");
    ASSERT_TRUE(test::KeepSaveFolder(second.RunFolder(), test::WholeGameFolder(test::kAfterPathA)));
}

} // namespace
} // namespace VDR
