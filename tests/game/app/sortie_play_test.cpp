// Chapter 1's sortie played headless in the real game: the leads' opening words clicked through,
// the sortie screen's intro, a lead moved to another placement cell and the sortie confirmed by
// clicks; then in the first player phase a lead casts CONCENT on itself, its mark is looked at in
// the cell's status panel and the unit's status pages (a right click on the lead, then a left
// click), it casts TRUST on the wounded other lead, and uses a MEDI from its spirit and item rings
// (called on the map's own state stack until the unit ring has data).
#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/sjis_text.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/app/game_map_services.h"
#include "game/data/items.h"
#include "game/data/progress_store.h"
#include "game/gui/circle_menu.h"
#include "game/gui/help_window.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "game/gui/yes_no_dialog.h"
#include "game/app/overlay_manager.h"
#include "game/map/states/demo_off_state.h"
#include "game/map/world/map_unit.h"
#include "game/map/command/sortie.h"
#include "game/gui/gui_switch.h"
#include "game/gui/panel_proxy.h"
#include "game/map/command/unit_status_state.h"
#include "game/map/view/effect_layer.h"
#include "game/map/states/player_phase_states.h"
#include "game/map/view/map_view.h"
#include "game/map/states/slg_scene.h"
#include "game/map/states/status_panel_state.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/map_input.h"
#include "tests/game/app/play_helpers.h"
#include "tests/game/app/step_script.h"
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
    test::CChapterOneOpening opening(0);
    int dovan = -1, mireth = -1;
    int movedTo = -1, sortieLogStart = -1, leadCell = -1;
    // The looks before the move: the short status under the pointer, then the lead's ring.
    int sortieLook = 0;
    bool equipped = false, askedYes = false, questionPictured = false;
    // The sortie's steps as the play saw them (state@cell of the lead).
    std::string trace;
    int lastSortieState = -1, lastCell = -1;
    std::string lastTop;
    int busyUntil = 0;
    std::vector<std::string> sortieErrors;
    int spBefore = -1, spAfter = -1, hpMax = -1, hpHurt = -1, hpAfter = -1;
    int stockBefore = -1, stockAfter = -1;
    bool concent = false, sortieLeftBoth = false;
    // The looks at the lead after CONCENT: the status panel's mark, the status pages.
    bool markInPanel = false, sawPages = false, sawWeaponPage = false;
    // The weapon page's details while the pointer is on the weapon's line, off it, and back.
    CCtrlPanel* weaponDetail = nullptr;
    int nameX = 0, nameY = 0;
    std::vector<std::string> detailsUnderPointer;
    std::string firstSpiritName;
    std::string firstTalentName;
    int lookStep = 0, lookFrames = 0;
    // TRUST on the other lead: its HP before and after, the healing the display showed.
    int trustHpMax = -1, trustHpBefore = -1, trustHpAfter = -1, trustShown = -1, spBeforeTrust = -1, spAfterTrust = -1;
    int displayFrames = 0, trustStep = 0, trustMarks = -1;
    bool trustMarked = false, mediWhole = true, mediHurt = false;
    orvascoEngine::test::CScopedLogCapture log;
    player.maxFrames = 9000;
    test::CStepScript script;
    // The map scene; without one the play is lost.
    auto sceneOrStop = [&script](CGameMain& root) {
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        if (!scene)
            script.Stop();
        return scene;
    };
    script.Then("the map", [&](CHeadlessPlayer& p, CGameMain& root, int frame) { return opening.Step(p, root, frame); });
    script.Then("the map's opening words", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* scene = sceneOrStop(root);
        if (!scene)
            return false;
        if (dynamic_cast<CSortieState*>(SortieMapTop(*scene))) {
            sortieLogStart = static_cast<int>(log.Texts().size());
            return true;
        }
        // The leads' words wait for clicks (away from the map's cells).
        if (frame % 10 == 0)
            p.Click(frame + 1, 320, 20);
        return false;
    });
    script.Then("the sortie: a lead moved and confirmed", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        auto* scene = sceneOrStop(root);
        if (!scene)
            return false;
        CSlgWorld& world = scene->World();
        const int charaDovan = GlobalTables().charaIds.Find("PLAYER_DOVAN");
        const int charaMireth = GlobalTables().charaIds.Find("PLAYER_MIRETH");
        // While the sortie runs the player side's list is the reserve: the leads are found
        // among all units.
        for (const auto& [id, unit] : world.units) {
            if (unit->status.id == charaDovan)
                dovan = id;
            if (unit->status.id == charaMireth)
                mireth = id;
        }
        auto* sortie = dynamic_cast<CSortieState*>(SortieMapTop(*scene));
        if (!sortie) {
            if (!askedYes)
                return false;
            sortieLeftBoth = world.playerIds.size() == 2;
            if (CMapUnit* lead = world.FindUnit(dovan))
                leadCell = lead->placement.cell;
            return true;
        }
        CMapUnit* lead = world.FindUnit(dovan);
        const int cell = lead ? lead->placement.cell : -9;
        if (sortie->GetState() != lastSortieState || cell != lastCell) {
            trace += " " + std::to_string(sortie->GetState()) + "@" + std::to_string(cell);
            lastSortieState = sortie->GetState();
            lastCell = cell;
        }
        if (!lead || (root.GetInput() && root.GetInput()->IsLocked()))
            return false;
        int x = 0, y = 0;
        switch (sortie->GetState()) {
        case CSortieState::kSelecting:
            if (sortieLook == 0) {
                // The pointer rests on the lead: the short status shows it.
                SortieCellPoint(world, lead->placement.cell, &x, &y);
                p.MoveTo(frame + 1, 4, 4);
                p.MoveTo(frame + 3, x, y);
                p.SaveFrame(frame + 12, FramePath("chapter1_sortie_status.png"));
                sortieLook = 1;
                busyUntil = frame + 14;
            } else if (sortieLook == 1) {
                // A left click opens the lead's ring, pictured once it has opened.
                SortieCellPoint(world, lead->placement.cell, &x, &y);
                p.Click(frame + 1, x, y);
                sortieLook = 2;
                busyUntil = frame + 10;
            } else if (movedTo < 0) {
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
        case CSortieState::kRingOpen:
            if (sortieLook == 2) {
                p.SaveFrame(frame + 20, FramePath("chapter1_sortie_ring.png"));
                sortieLook = 3;
                busyUntil = frame + 22;
            } else {
                // Closed again with the right button; the lead is as it was.
                p.Click(frame + 1, 320, 240, true);
                busyUntil = frame + 20;
            }
            break;
        case CSortieState::kAsking:
            // The question pictured once, as it waits for its answer (the layout check
            // reads its words and count).
            if (!questionPictured && root.GetInput() && !root.GetInput()->IsLocked()) {
                questionPictured = true;
                p.SaveFrame(frame + 1, FramePath("chapter1_sortie_question.png"));
                busyUntil = frame + 3;
                break;
            }
            busyUntil = test::ConfirmSortieStep(p, root, frame);
            askedYes = askedYes || busyUntil > frame;
            break;
        default:
            busyUntil = test::ConfirmSortieStep(p, root, frame);
            break;
        }
        return false;
    });
    // The player's phase waits for a command; the lead is found there, or the play is lost.
    auto leadInPhase = [&](CGameMain& root) -> CMapUnit* {
        auto* scene = sceneOrStop(root);
        if (!scene)
            return nullptr;
        auto* phase = dynamic_cast<CPlayerPhaseState*>(SortieMapTop(*scene));
        if (!phase || phase->GetState() != 0 || !root.GetInput() || root.GetInput()->IsLocked())
            return nullptr;
        CMapUnit* lead = scene->World().FindUnit(dovan);
        if (!lead)
            script.Stop();
        return lead;
    };
    // The lead's ring of stateId called on the map's stack as the unit ring would, opening where
    // the player clicked the lead.
    auto callRing = [](CGameMain& root, CMapUnit& lead, int stateId) {
        auto* scene = test::TopSceneAs<CGameSlgScene>(root);
        CSlgWorld& world = scene->World();
        world.SetActingUnitId(lead.id);
        SortieCellPoint(world, lead.placement.cell, &world.focusX, &world.focusY);
        scene->StateStack()->CallScene(stateId, true);
    };
    // The ring's item, once the ring has opened; true once the command has answered in the phase.
    auto useRingItem = [&](CHeadlessPlayer& p, CGameMain& root, int frame, const char* itemName) {
        auto* scene = sceneOrStop(root);
        if (!scene)
            return false;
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
            if (!scene->GetContext().valueStack.empty())
                scene->GetContext().PopValue();
            if (world.FindUnit(dovan))
                return true;
            script.Stop();
            return false;
        }
        auto* ring = top ? dynamic_cast<CCircleMenu*>(top->FindChild(1)) : nullptr;
        if (!ring || !root.GetInput() || root.GetInput()->IsLocked())
            return false;
        CCircleItem* item = ring->FindItem(itemName);
        CGuiObject* button = item ? item->GetHeld() : nullptr;
        if (auto* slot = dynamic_cast<IPanel*>(button))
            button = slot->FindChild("ICON");
        int x = 0, y = 0;
        if (item && ring->IsItemShown(itemName) && test::SortieObjectPoint(button, 16, 16, &x, &y)) {
            p.Click(frame + 1, x, y);
            busyUntil = frame + 10;
        }
        return false;
    };
    script.Then(
        "the phase: the spirit ring",
        [&](CHeadlessPlayer&, CGameMain& root, int) { return leadInPhase(root) != nullptr; },
        [&](CHeadlessPlayer&, CGameMain& root, int frame) {
            CMapUnit* lead = leadInPhase(root);
            // The MEDI in his first slot is the battle list's start record's.
            equipped = lead->status.items.size() == 1 && lead->status.items[0].id == kItemMedi;
            spBefore = lead->status.GetSp();
            callRing(root, *lead, 25);
            busyUntil = frame + 4;
        });
    // A step: the ring's item, then what it did, read from the lead once the phase is back.
    auto ringItemStep = [&](std::string name, const char* itemName, std::function<void(CMapUnit&, CGameMain&)> read) {
        script.Then(
            std::move(name),
            [&useRingItem, itemName](CHeadlessPlayer& p, CGameMain& root, int frame) {
                return useRingItem(p, root, frame, itemName);
            },
            [&dovan, read](CHeadlessPlayer&, CGameMain& root, int) {
                read(*test::TopSceneAs<CGameSlgScene>(root)->World().FindUnit(dovan), root);
            });
    };
    ringItemStep("CONCENT", "SPIRIT1", [&](CMapUnit& lead, CGameMain&) {
        spAfter = lead.status.GetSp();
        concent = lead.status.effectFlags[CMapUnitStatus::kFlagConcent] != 0;
    });
    script.Then(
        "the phase: the lead's status panel",
        [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            CMapUnit* lead = leadInPhase(root);
            if (!lead)
                return false;
            // A right click on the lead opens its cell's status panel.
            int x = 0, y = 0;
            if (!test::CellClickPoint(test::TopSceneAs<CGameSlgScene>(root)->World(), lead->placement.cell, &x, &y)) {
                script.Stop();
                return false;
            }
            p.Click(frame + 1, x, y, true);
            lookStep = 1;
            lookFrames = 0;
            busyUntil = frame + 4;
            return true;
        });
    script.Then("the status panel and pages", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        // The status panel (state 51) with CONCENT's mark, then its status pages (state 35),
        // each pictured once it waits; a right click closes both.
        auto* scene = sceneOrStop(root);
        if (!scene)
            return false;
        auto* top = SortieMapTop(*scene);
        const bool free = root.GetInput() && !root.GetInput()->IsLocked();
        if (dynamic_cast<CPlayerPhaseState*>(top)) {
            if (lookStep < 4)
                return false;
            lookStep = 5;
            return true;
        }
        if (auto* panel = dynamic_cast<CStatusPanel*>(top); panel && lookStep == 1 && free && ++lookFrames > 12) {
            auto* spirits = panel->Detail() ? dynamic_cast<IPanel*>(panel->Detail()->FindChild("SPIRITS")) : nullptr;
            CGuiObject* icon = spirits ? spirits->FindChild("ICON1") : nullptr;
            markInPanel = icon && icon->IsVisible();
            p.SaveFrame(frame + 1, FramePath("chapter1_status_panel_concent.png"));
            // A left click on the panel opens the lead's status pages.
            p.Click(frame + 3, 320, 240);
            busyUntil = frame + 10;
            lookStep = 2;
            lookFrames = 0;
        } else if (auto* pages = dynamic_cast<CUnitStatusState*>(top); pages && free) {
            sawPages = true;
            if (++lookFrames < 10)
                return false;
            if (lookStep == 2) {
                if (auto* name = dynamic_cast<CTextObject*>(
                        pages->StatusPanel()->FindByPath("CHARAPANEL/BASIC/SPIRITS/ROW0/SPIRITNAME")))
                    firstSpiritName = name->GetLabelText();
                if (auto* talent =
                        dynamic_cast<CTextObject*>(pages->StatusPanel()->FindByPath("CHARAPANEL/BASIC/TALENT/ROW0")))
                    firstTalentName = talent->GetLabelText();
                p.SaveFrame(frame + 1, FramePath("chapter1_unit_status_basic.png"));
                if (test::ClickButtonAtPath(p, frame + 3, pages->StatusPanel(), "MENU/WEAPON"))
                    lookStep = 3;
                busyUntil = frame + 12;
                lookFrames = 0;
            } else if (lookStep == 3) {
                sawWeaponPage = true;
                p.SaveFrame(frame + 1, FramePath("chapter1_unit_status_weapons.png"));
                // The pointer on the weapon's name, off the lines, and back: the details
                // below the lines show the weapon under the pointer, and none once it is off.
                auto* proxy = dynamic_cast<CPanelProxy*>(pages->StatusPanel()->FindByPath("CHARAPANEL/WEAPON/PANEL"));
                weaponDetail = proxy ? proxy->Detail() : nullptr;
                CGuiObject* name = proxy && proxy->Held() ? proxy->Held()->FindByPath("LINE1/WEAPONNAME") : nullptr;
                if (!weaponDetail || !name) {
                    script.Stop();
                    return false;
                }
                CDrawState at;
                name->GetDrawState(at, true);
                nameX = at.x + 10;
                nameY = at.y + 8;
                p.MoveTo(frame + 1, nameX, nameY);
                lookStep = 30;
                lookFrames = 0;
            } else if (lookStep >= 30 && lookStep <= 32) {
                const int shown = weaponDetail->GetSelected();
                detailsUnderPointer.push_back(shown < 0                                          ? "none"
                                              : shown == weaponDetail->FindChildKey("DETAIL1") ? "DETAIL1"
                                                                                               : "other");
                if (lookStep == 32) {
                    p.Click(frame + 3, 320, 240, true);
                    busyUntil = frame + 12;
                    lookStep = 4;
                } else {
                    if (lookStep == 30)
                        p.MoveTo(frame + 1, 600, 100);
                    else
                        p.MoveTo(frame + 1, nameX, nameY);
                    ++lookStep;
                    lookFrames = 0;
                }
            }
        }
        return false;
    });
    script.Then(
        "the phase: TRUST's ring",
        [&](CHeadlessPlayer&, CGameMain& root, int) {
            CMapUnit* lead = leadInPhase(root);
            if (!lead)
                return false;
            if (test::TopSceneAs<CGameSlgScene>(root)->World().FindUnit(mireth))
                return true;
            script.Stop();
            return false;
        },
        [&](CHeadlessPlayer&, CGameMain& root, int frame) {
            CMapUnit* lead = leadInPhase(root);
            CMapUnit* other = test::TopSceneAs<CGameSlgScene>(root)->World().FindUnit(mireth);
            trustHpMax = other->status.battle[CBattleValues::kHp];
            other->AddHpDamage(trustHpMax / 2);
            trustHpBefore = other->status.GetHp();
            spBeforeTrust = lead->status.GetSp();
            callRing(root, *lead, 25);
            trustStep = 1;
            busyUntil = frame + 4;
        });
    script.Then("TRUST on the other lead", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        // TRUST (the lead's second spirit) on the wounded other lead: its cell clicked when the
        // target choice waits, the display pictured as its number shows.
        auto* scene = sceneOrStop(root);
        if (!scene)
            return false;
        CSlgWorld& world = scene->World();
        IGuiContainer* top = SortieMapTop(*scene);
        const int topId = scene->StateStack() ? scene->StateStack()->TopSceneId() : -1;
        const bool free = root.GetInput() && !root.GetInput()->IsLocked();
        if (topId == map_state::kDemoOff) {
            // Pictured a few frames after its number comes up.
            auto* display = dynamic_cast<CDemoOffState*>(top);
            CNumberBase* number = display ? display->Half(false).damage : nullptr;
            if (number && number->IsVisible() && ++displayFrames == 4) {
                trustShown = number->GetValue();
                p.SaveFrame(frame + 1, FramePath("chapter1_display_trust.png"));
            }
            return false;
        }
        if (dynamic_cast<CPlayerPhaseState*>(top) && trustStep >= 4) {
            if (!scene->GetContext().valueStack.empty())
                scene->GetContext().PopValue();
            if (CMapUnit* other = world.FindUnit(mireth))
                trustHpAfter = other->status.GetHp();
            if (CMapUnit* lead = world.FindUnit(dovan))
                spAfterTrust = lead->status.GetSp();
            trustStep = 3;
            return true;
        }
        if (topId == test::map_command::kSpiritTarget && free && trustStep == 2) {
            // Only the wounded lead's cell is marked: pictured with the pointer on it.
            CMapUnit* other = world.FindUnit(mireth);
            int x = 0, y = 0;
            if (!other || !test::CellClickPoint(world, other->placement.cell, &x, &y)) {
                script.Stop();
                return false;
            }
            trustMarks = static_cast<int>(world.markedCells.size());
            trustMarked = world.markedCells.count(other->placement.cell) != 0;
            p.MoveTo(frame + 1, x, y);
            p.SaveFrame(frame + 8, FramePath("chapter1_trust_target.png"));
            p.Click(frame + 10, x, y);
            busyUntil = frame + 20;
            trustStep = 4;
            return false;
        }
        auto* ring = top ? dynamic_cast<CCircleMenu*>(top->FindChild(1)) : nullptr;
        if (trustStep == 1 && ring && free && ring->GetState() == kCircleOpen) {
            int x = 0, y = 0;
            if (test::RingItemPoint(*ring, "SPIRIT2", &x, &y)) {
                // The ring pictured with the pointer on TRUST (its tip names it).
                p.MoveTo(frame + 1, x, y);
                p.SaveFrame(frame + 30, FramePath("chapter1_spirit_ring.png"));
                p.Click(frame + 31, x, y);
                trustStep = 2;
                busyUntil = frame + 42;
            }
        }
        return false;
    });
    script.Then(
        "the phase: the item ring", [&](CHeadlessPlayer&, CGameMain& root, int) { return leadInPhase(root) != nullptr; },
        [&](CHeadlessPlayer&, CGameMain& root, int frame) {
            CMapUnit* lead = leadInPhase(root);
            CSlgWorld& world = test::TopSceneAs<CGameSlgScene>(root)->World();
            hpMax = lead->status.battle[CBattleValues::kHp];
            // A whole lead is not offered its MEDI (the item ring leaves it out).
            const CAbilityRegistry* items = world.databases.items;
            mediWhole = items && items->CanActivate(lead, 0, &world, kItemMedi);
            lead->AddHpDamage(1000);
            mediHurt = items && items->CanActivate(lead, 0, &world, kItemMedi);
            hpHurt = lead->status.GetHp();
            stockBefore = root.Progress().GetItemCount(kItemMedi);
            callRing(root, *lead, 29);
            busyUntil = frame + 4;
        });
    ringItemStep("MEDI", "ITEM1", [&](CMapUnit& lead, CGameMain& root) {
        hpAfter = lead.status.GetHp();
        stockAfter = root.Progress().GetItemCount(kItemMedi);
    });
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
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
        return script(p, root, frame);
    };
    const int frames = player.Run(SampleGameFolder());
    // Nothing logged from the sortie's start to the end of the play.
    for (size_t i = static_cast<size_t>(std::max(sortieLogStart, 0)); i < log.Texts().size(); ++i)
        sortieErrors.push_back(log.Texts()[i]);
    std::string all;
    for (const std::string& text : log.Texts())
        all += text + "\n";
    ASSERT_TRUE(script.Done()) << "stopped after " << frames << " frames at " << script.Waiting() << "; sortie:" << trace
                               << "; log:\n" << all;
    EXPECT_TRUE(equipped);
    EXPECT_TRUE(sortieLeftBoth);
    EXPECT_GE(movedTo, 0);
    EXPECT_EQ(leadCell, movedTo) << "the lead goes from where it was moved";
    EXPECT_EQ(sortieErrors, std::vector<std::string>{});
    // CONCENT: its mark on the lead, 10 SP paid.
    EXPECT_TRUE(concent);
    EXPECT_EQ(spAfter, spBefore - 10);
    // CONCENT's mark stands in the lead's status panel, which opens its status pages.
    EXPECT_TRUE(markInPanel);
    EXPECT_TRUE(sawPages);
    EXPECT_EQ(firstSpiritName, orvascoEngine::Utf8ToSjis("集中")) << "the basic page names the lead's first spirit";
    // The lead's talent (COUNTER) under its caption, by the skill registry's name for it.
    EXPECT_EQ(firstTalentName, orvascoEngine::Utf8ToSjis("反撃")) << "the basic page names the lead's talent";
    EXPECT_TRUE(sawWeaponPage);
    EXPECT_EQ(detailsUnderPointer, (std::vector<std::string>{"DETAIL1", "none", "DETAIL1"}));
    // TRUST marks the wounded lead alone (the caster is whole), heals three tenths of its HP,
    // shows that much and costs its 25 SP.
    EXPECT_TRUE(trustMarked);
    EXPECT_EQ(trustMarks, 1);
    ASSERT_GT(trustHpMax, 0);
    EXPECT_EQ(trustHpAfter, trustHpBefore + 3 * trustHpMax / 10);
    EXPECT_EQ(trustShown, 3 * trustHpMax / 10);
    EXPECT_EQ(spAfterTrust, spBeforeTrust - 25);
    // MEDI: refused to the whole lead, offered to the wounded one; whole again, one fewer in stock.
    EXPECT_FALSE(mediWhole);
    EXPECT_TRUE(mediHurt);
    EXPECT_LT(hpHurt, hpMax);
    EXPECT_EQ(hpAfter, hpMax);
    EXPECT_EQ(stockAfter, stockBefore - 1);
}

// The banner that opens the sortie holds the map until a click; a click on the sortie button
// while it holds is the player's answer to both: the banner leaves and the sortie's question
// opens, without a second click. The banner is pictured as it holds, over the leads' cells.
TEST_F(SortiePlayTest, TheSortieButtonAnswersWhileTheBannerHolds)
{
    test::CChapterOneOpening opening(0);
    int clickedAt = -1, askedAt = -1, heldFrames = 0, busyUntil = 0;
    bool pictured = false;
    // The sortie's states as the play saw them after the click.
    std::string trace;
    int lastState = -1;
    player.maxFrames = 6000;
    CSortieState* sortie = nullptr;
    const std::string kQuestion = "the question";
    test::CStepScript script;
    script.Then("the map", [&](CHeadlessPlayer& p, CGameMain& root, int frame) { return opening.Step(p, root, frame); });
    script.Then("the sortie", [&](CHeadlessPlayer&, CGameMain&, int) { return sortie != nullptr; })
        .Meanwhile([&](CHeadlessPlayer& p, CGameMain& root, int frame) {
            if (!sortie && test::TopSceneAs<CGameSlgScene>(root) && frame % 10 == 0)
                p.Click(frame + 1, 320, 20);
        });
    script.Then("the banner holds: the sortie button", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!sortie || sortie->GetState() != CSortieState::kIntroHeld || !root.GetInput() || root.GetInput()->IsLocked())
            return false;
        // The banner holds: pictured once it has stood a moment, then the sortie button.
        if (++heldFrames == 4) {
            p.SaveFrame(frame + 1, FramePath("chapter1_sortie_banner.png"));
            pictured = true;
            return false;
        }
        if (heldFrames < 8)
            return false;
        auto* places = sortie->SortiePanel()
                           ? dynamic_cast<IPanel*>(sortie->SortiePanel()->FindChild("PANEL_SYUTSUGEKI"))
                           : nullptr;
        int x = 0, y = 0;
        if (!test::SortieClickPoint(places ? places->FindChild("SYUTSUGEKI_B") : nullptr, 48, 12, &x, &y)) {
            script.Stop();
            return false;
        }
        p.Click(frame + 1, x, y);
        clickedAt = frame + 1;
        return true;
    });
    script
        .Then(
            kQuestion,
            [&](CHeadlessPlayer&, CGameMain&, int frame) {
                if (sortie->GetState() == CSortieState::kAsking)
                    return true;
                if (frame > clickedAt + 90)
                    script.Stop();
                return false;
            },
            [&](CHeadlessPlayer&, CGameMain&, int frame) { askedAt = frame; })
        .Meanwhile([&](CHeadlessPlayer&, CGameMain&, int) {
            if (!sortie)
                return script.Stop();
            if (sortie->GetState() != lastState) {
                lastState = sortie->GetState();
                trace += " " + std::to_string(lastState);
            }
        });
    // YES sends the leads out: the sortie ends as it does from its button.
    script.Then("YES: the sortie ends", [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (!sortie)
            return true;
        if (frame >= busyUntil)
            busyUntil = std::max(test::ConfirmSortieStep(p, root, frame), frame + 1);
        if (frame > askedAt + 300)
            script.Stop();
        return false;
    });
    player.watch = [&](CHeadlessPlayer& p, CGameMain& root, int frame) {
        if (auto* help = root.GetOverlay() ? dynamic_cast<CHelpWindow*>(root.GetOverlay()->FindChild(1)) : nullptr)
            if (help->GetState() == kHelpShown && script.Waiting() != kQuestion) {
                p.Click(frame + 1, 320, 20);
                return false;
            }
        sortie = test::RunningSortie(root);
        return script(p, root, frame);
    };
    player.Run(SampleGameFolder());
    EXPECT_TRUE(pictured);
    ASSERT_GE(clickedAt, 0) << "the banner never held";
    ASSERT_GE(askedAt, 0) << "the click on the sortie button under the banner asked nothing; the sortie went" << trace;
    // The banner glides out (a third of a second at 30 frames) before the question opens.
    EXPECT_LE(askedAt - clickedAt, 30);
    EXPECT_TRUE(script.Done()) << "YES did not end the sortie: " << script.Waiting();
}

} // namespace
} // namespace VDR
