// Chapter 1's sortie played headless in the real game: the leads' opening words clicked through,
// the sortie screen's intro, a lead moved to another placement cell and the sortie confirmed by
// clicks; then in the first player phase a lead casts CONCENT on itself and uses a MEDI from its
// spirit and item rings (called on the map's own state stack until the unit ring has data).
#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>
#include <filesystem>
#include <string>
#include <vector>

#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/app/map_services.h"
#include "game/data/items.h"
#include "game/data/progress_store.h"
#include "game/gui/circle_menu.h"
#include "game/gui/help_window.h"
#include "game/gui/panel.h"
#include "game/gui/yes_no_dialog.h"
#include "game/app/overlay_manager.h"
#include "game/map/map_unit.h"
#include "game/map/command/sortie.h"
#include "game/map/effect_layer.h"
#include "game/map/flow_states.h"
#include "game/map/map_view.h"
#include "game/map/slg_scene.h"
#include "game/map/world.h"
#include "game/tables/global_tables.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/sortie_input.h"

namespace VDR {
namespace {

// The middle of a cell on the screen.
void SortieCellPoint(CSlgWorld& world, int cell, int* x, int* y)
{
    const CMapCell* c = world.map->GetCell(cell);
    *x = world.map->X() + c->X() + 32;
    *y = world.map->Y() + c->Y() + 8;
}

IGuiContainer* SortieMapTop(CGameSlgScene& scene)
{
    return scene.StateStack() ? scene.StateStack()->TopScene().get() : nullptr;
}

class SortiePlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SampleGameFolder() / "map" / "01_moor_road.map"))
            GTEST_SKIP() << "no chapter 1 in the sample game at " << SampleGameFolder();
    }
    CHeadlessPlayer player;
};

TEST_F(SortiePlayTest, TheLeadsSortieThenOneCastsConcentAndUsesAMedi)
{
    enum Stage { kOpening, kMapOpening, kSortie, kPhase, kSpirit, kItem, kDone };
    Stage stage = kOpening;
    test::CChapterOneOpening opening(0);
    int dovan = -1;
    int movedTo = -1, sortieLogStart = -1, leadCell = -1;
    bool equipped = false, askedYes = false;
    // The sortie's steps as the play saw them (state@cell of the lead).
    std::string trace;
    int lastSortieState = -1, lastCell = -1;
    std::string lastTop;
    int busyUntil = 0;
    std::vector<std::string> sortieErrors;
    int spBefore = -1, spAfter = -1, hpMax = -1, hpHurt = -1, hpAfter = -1;
    int stockBefore = -1, stockAfter = -1;
    bool concent = false, sortieLeftBoth = false;
    orvascoEngine::test::CScopedLogCapture log;
    player.maxFrames = 9000;
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        const int charaDovan = GlobalTables().charaIds.Find("PLAYER_DOVAN");
        if (frame < busyUntil)
            return false;
        // A help window is closed by a click wherever it stands.
        if (auto* help = root.GetOverlay() ? dynamic_cast<CHelpWindow*>(root.GetOverlay()->FindChild(1)) : nullptr) {
            if (help->GetState() == kHelpShown) {
                p.Click(frame + 1, 320, 20);
                busyUntil = frame + 8;
            }
            return false;
        }
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        switch (stage) {
        case kOpening:
            if (opening.Step(p, root, frame))
                stage = kMapOpening;
            break;
        case kMapOpening: {
            if (!scene)
                return true;
            auto* sortie = dynamic_cast<CSortieState*>(SortieMapTop(*scene));
            if (sortie) {
                sortieLogStart = static_cast<int>(log.Texts().size());
                stage = kSortie;
                break;
            }
            // The leads' words wait for clicks (away from the map's cells).
            if (frame % 10 == 0)
                p.Click(frame + 1, 320, 20);
            break;
        }
        case kSortie: {
            if (!scene)
                return true;
            CSlgWorld& world = scene->World();
            // While the sortie runs the player side's list is the reserve: the leads are found
            // among all units.
            for (const auto& [id, unit] : world.units) {
                if (unit->status.id == charaDovan)
                    dovan = id;
            }
            auto* sortie = dynamic_cast<CSortieState*>(SortieMapTop(*scene));
            if (!sortie) {
                if (askedYes) {
                    sortieLeftBoth = world.playerIds.size() == 2;
                    if (CMapUnit* lead = world.FindUnit(dovan))
                        leadCell = lead->placement.cell;
                    stage = kPhase;
                }
                break;
            }
            CMapUnit* lead = world.FindUnit(dovan);
            const int cell = lead ? lead->placement.cell : -9;
            if (sortie->GetState() != lastSortieState || cell != lastCell) {
                trace += " " + std::to_string(sortie->GetState()) + "@" + std::to_string(cell);
                lastSortieState = sortie->GetState();
                lastCell = cell;
            }
            if (!lead || (root.GetInput() && root.GetInput()->IsLocked()))
                break;
            int x = 0, y = 0;
            switch (sortie->GetState()) {
            case CSortieState::kSelecting:
                if (movedTo < 0) {
                    // A right click on the lead picks it up for a move; the pointer comes onto
                    // the cell from elsewhere, as a player's would.
                    SortieCellPoint(world, lead->placement.cell, &x, &y);
                    p.MoveTo(frame + 1, 4, 4);
                    p.Click(frame + 3, x, y, true);
                    busyUntil = frame + 10;
                } else if (lead->placement.cell == movedTo) {
                    busyUntil = test::ConfirmSortieStep(p, root, frame);
                }
                break;
            case CSortieState::kMoving:
                movedTo = lead->placement.cell == 48 ? 50 : 48;
                SortieCellPoint(world, movedTo, &x, &y);
                p.MoveTo(frame + 1, 4, 4);
                p.Click(frame + 3, x, y);
                busyUntil = frame + 10;
                break;
            case CSortieState::kAsking:
                busyUntil = test::ConfirmSortieStep(p, root, frame);
                askedYes = askedYes || busyUntil > frame;
                break;
            default:
                busyUntil = test::ConfirmSortieStep(p, root, frame);
                break;
            }
            break;
        }
        case kPhase: {
            // The player's phase waits for a command: the lead's spirit ring is called on the
            // map's stack as the unit ring would.
            if (!scene)
                return true;
            CSlgWorld& world = scene->World();
            auto* phase = dynamic_cast<CPlayerPhaseState*>(SortieMapTop(*scene));
            if (!phase || phase->GetState() != 0 || !root.GetInput() || root.GetInput()->IsLocked())
                break;
            CMapUnit* lead = world.FindUnit(dovan);
            if (!lead)
                return true;
            if (spBefore < 0) {
                // The MEDI in his first slot is the battle list's start record's.
                equipped = lead->status.items.size() == 1 && lead->status.items[0].id == kItemMedi;
                spBefore = lead->status.GetSp();
                world.SetActingUnitId(dovan);
                // The ring opens where the player clicked the lead.
                SortieCellPoint(world, lead->placement.cell, &world.focusX, &world.focusY);
                scene->StateStack()->CallScene(25, true);
                stage = kSpirit;
            } else {
                hpMax = lead->status.battle[CBattleValues::kHp];
                lead->AddHpDamage(1000);
                hpHurt = lead->status.GetHp();
                stockBefore = root.Progress().GetItemCount(kItemMedi);
                world.SetActingUnitId(dovan);
                SortieCellPoint(world, lead->placement.cell, &world.focusX, &world.focusY);
                scene->StateStack()->CallScene(29, true);
                stage = kItem;
            }
            busyUntil = frame + 4;
            break;
        }
        case kSpirit:
        case kItem: {
            if (!scene)
                return true;
            CSlgWorld& world = scene->World();
            IGuiContainer* top = SortieMapTop(*scene);
            if (top) {
                const std::string name = typeid(*top).name();
                if (name != lastTop) {
                    trace += " " + name + ":" + std::to_string(top->GetState());
                    lastTop = name;
                }
            }
            if (dynamic_cast<CPlayerPhaseState*>(top)) {
                // The command answered; its result is the ring's to read.
                if (!world.valueStack.empty())
                    world.PopValue();
                CMapUnit* lead = world.FindUnit(dovan);
                if (!lead)
                    return true;
                if (stage == kSpirit) {
                    spAfter = lead->status.GetSp();
                    concent = lead->status.effectFlags[CMapUnitStatus::kFlagConcent] != 0;
                    stage = kPhase;
                } else {
                    hpAfter = lead->status.GetHp();
                    stockAfter = root.Progress().GetItemCount(kItemMedi);
                    stage = kDone;
                }
                break;
            }
            // The ring's first item, once the ring has opened.
            auto* ring = top ? dynamic_cast<CCircleMenu*>(top->FindChild(1)) : nullptr;
            if (!ring || !root.GetInput() || root.GetInput()->IsLocked())
                break;

            CCircleItem* item = ring->FindItem(stage == kSpirit ? "SPIRIT1" : "ITEM1");
            CGuiObject* button = item ? item->GetHeld() : nullptr;
            if (auto* slot = dynamic_cast<IPanel*>(button))
                button = slot->FindChild("ICON");
            int x = 0, y = 0;
            if (item && ring->IsItemShown(stage == kSpirit ? "SPIRIT1" : "ITEM1") &&
                test::SortieObjectPoint(button, 16, 16, &x, &y)) {
                p.Click(frame + 1, x, y);
                busyUntil = frame + 10;
            }
            break;
        }
        default:
            break;
        }
        return stage == kDone;
    };
    const int frames = player.Run(SampleGameFolder());
    // Nothing logged from the sortie's start to the end of the play.
    for (size_t i = static_cast<size_t>(std::max(sortieLogStart, 0)); i < log.Texts().size(); ++i)
        sortieErrors.push_back(log.Texts()[i]);
    std::string all;
    for (const std::string& text : log.Texts())
        all += text + "\n";
    ASSERT_EQ(stage, kDone) << "stopped after " << frames << " frames; sortie:" << trace << "; log:\n" << all;
    EXPECT_TRUE(equipped);
    EXPECT_TRUE(sortieLeftBoth);
    EXPECT_GE(movedTo, 0);
    EXPECT_EQ(leadCell, movedTo) << "the lead goes from where it was moved";
    EXPECT_EQ(sortieErrors, std::vector<std::string>{});
    // CONCENT: its mark on the lead, 10 SP paid.
    EXPECT_TRUE(concent);
    EXPECT_EQ(spAfter, spBefore - 10);
    // MEDI: whole again, one fewer in stock.
    EXPECT_LT(hpHurt, hpMax);
    EXPECT_EQ(hpAfter, hpMax);
    EXPECT_EQ(stockAfter, stockBefore - 1);
}

} // namespace
} // namespace VDR
