// Pointer input for headless plays on a map: where a cell or a ring item lies on the screen, and
// clicks on them through the headless player. Read the places in the frame that clicks them: the
// view and the rings move between frames.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/adventure/message_window.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/app/overlay_manager.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/face_object.h"
#include "game/gui/gui_container.h"
#include "game/gui/gui_switch.h"
#include "game/gui/yes_no_dialog.h"
#include "game/gui/panel.h"
#include "game/gui/symbol_manager.h"
#include "game/gui/text_object.h"
#include "game/data/spirit_effects.h"
#include "game/map/command/battle_loop.h"
#include "game/map/view/effect_layer.h"
#include "game/map/world/map_unit.h"
#include "game/map/states/state_table.h"
#include "game/map/view/map_view.h"
#include "game/map/states/slg_scene.h"
#include "game/map/states/state_stack.h"
#include "game/map/world/world.h"
#include "tests/game/app/headless_player.h"
#include "tests/game/app/play_helpers.h"

namespace VDR::test {

// Map states of the commands (their ids in the map's state table).
namespace map_command {
inline constexpr int kMoveSelect = 9;
inline constexpr int kWeaponRing = 14;
inline constexpr int kAttackCheck = 17;
inline constexpr int kMapWeaponArea = 23;
inline constexpr int kMapWeaponStart = 24;
inline constexpr int kSpiritRing = 26;
inline constexpr int kSpiritTarget = 27;
inline constexpr int kItemRing = 30;
} // namespace map_command

// Frames a map screen gets to open (rings play their intro) before a driver answers it, and a
// click to land (press and release) before the next.
inline constexpr int kMapSettleFrames = 12;
inline constexpr int kMapClickFrames = 8;

// Whether a cell's picture as the sample maps draw it (a diamond chip of 64 x 32 through its
// box's edge middles, the box's top-left at (cx, cy)) covers the screen pixel (x, y).
inline bool ChipCovers(int cx, int cy, int x, int y)
{
    return std::abs(x - cx - 31.5) / 32.0 + std::abs(y - cy - 15.5) / 16.0 <= 1.0;
}

// Whether the picture shows the cell at (x, y): its chip covers the pixel and no cell drawn after
// it does (raised cells hide parts of the cells behind them).
inline bool CellShownAt(CSlgWorld& world, int cell, int x, int y)
{
    int cx = 0, cy = 0;
    if (!world.map || !world.map->GetCellPos(cell, &cx, &cy, true) || !ChipCovers(cx, cy, x, y))
        return false;
    for (int front = cell + 1; front < world.map->CellCount(); ++front)
        if (world.map->GetCellPos(front, &cx, &cy, true) && ChipCovers(cx, cy, x, y))
            return false;
    return true;
}

// Where a player clicks a cell: the middle of its drawn diamond, or where the cells in front
// hide that, the shown point of it nearest the middle; false for a missing cell or one the
// picture does not show at all.
inline bool CellScreenPoint(CSlgWorld& world, int cell, int* x, int* y)
{
    int cx = 0, cy = 0;
    if (!world.map || !world.map->GetCellPos(cell, &cx, &cy, true))
        return false;
    int best = -1;
    for (int dy = 0; dy < 32; ++dy) {
        for (int dx = 0; dx < 64; ++dx) {
            const int far = std::abs(2 * dx - 64) + 2 * std::abs(2 * dy - 32);
            if ((best < 0 || far < best) && CellShownAt(world, cell, cx + dx, cy + dy)) {
                best = far;
                *x = cx + dx;
                *y = cy + dy;
            }
            if (best == 0)
                return true;
        }
    }
    return best >= 0;
}

// Where a player clicks a unit: the middle of its standing picture as drawn on its cell (the
// picture's box around the cell's middle by the sprite's offset). Where the picture does not
// show the unit's cell there (a raised cell in front hides it), the cell's own point.
inline bool UnitScreenPoint(CSlgWorld& world, const CMapUnit& unit, int* x, int* y)
{
    static const char* const kNames[8] = {"BEFORE_TOP", "BEFORE_LEFT", "BEFORE_BOTTOM", "BEFORE_RIGHT",
                                          "AFTER_TOP",  "AFTER_LEFT",  "AFTER_BOTTOM",  "AFTER_RIGHT"};
    int cx = 0, cy = 0;
    if (!world.map || !world.map->GetCellPos(unit.placement.cell, &cx, &cy, true))
        return false;
    int px = cx + 32, py = cy + 16;
    if (CSymbolManager* symbols = unit.mapSymbols.get()) {
        const int state = unit.placement.actionState;
        const int index = (unit.placement.facing & 3) + (state < 0 || state > 2 ? 4 : 0);
        const CSymbolDef* def = symbols->FindDef(symbols->FindSymbolId(kNames[index]));
        if (def && def->kind == SymbolGraphic && !def->slots.empty()) {
            const CSpriteValue sprite = symbols->Sprites().GetSprite(def->slots[0]);
            px += sprite.Width() / 2 - sprite.offset.x;
            py += sprite.Height() / 2 - sprite.offset.y;
        }
    }
    if (CellShownAt(world, unit.placement.cell, px, py)) {
        *x = px;
        *y = py;
        return true;
    }
    return CellScreenPoint(world, unit.placement.cell, x, y);
}

// Where a player clicks to pick the cell: the unit standing on it, else the cell itself.
inline bool CellClickPoint(CSlgWorld& world, int cell, int* x, int* y)
{
    const CMapCell* c = world.map ? world.map->GetCell(cell) : nullptr;
    if (const CMapUnit* unit = c && c->Model().unitId >= 0 ? world.FindUnit(c->Model().unitId) : nullptr;
        unit && unit->placement.cell == cell)
        return UnitScreenPoint(world, *unit, x, y);
    return CellScreenPoint(world, cell, x, y);
}

// Where a player clicks the cell (the unit on it, else the cell as drawn), inside the screen;
// false when the screen does not show it there.
inline bool OnScreenCellPoint(CSlgWorld& world, int cell, int* x, int* y)
{
    int px = 0, py = 0;
    if (!CellClickPoint(world, cell, &px, &py) || px < 4 || py < 4 || px > 635 || py > 475)
        return false;
    *x = px;
    *y = py;
    return true;
}

// The view dragged so that the cell comes towards the screen's middle, as the map lets a player
// drag it: the pointer rests on a unit's token (the map starts a drag only there), the button is
// pressed, the pointer moved a step a frame with it held, and let go (the release that ends a
// drag is no click). While the view is inside its scroll rectangle the drag keeps it there, so
// that the token stays under the pointer; from outside, the drag's first step pulls the view in
// and the release may fall on another cell. Returns the frame after the release; 0 when no token
// on the screen can start a drag that moves the view.
inline int DragViewTowards(CHeadlessPlayer& player, int frame, CSlgWorld& world, int cell)
{
    int cx = 0, cy = 0;
    if (!world.map || !world.map->GetCellPos(cell, &cx, &cy, true))
        return 0;
    std::vector<std::pair<int, int>> tokens;
    for (const auto& [id, unit] : world.units) {
        int x = 0, y = 0;
        if (unit && unit->IsActive() && OnScreenCellPoint(world, unit->placement.cell, &x, &y))
            tokens.emplace_back((x - 320) * (x - 320) + (y - 240) * (y - 240), unit->placement.cell);
    }
    std::sort(tokens.begin(), tokens.end());
    const CSlgMap& view = *world.map;
    const int loX = CSlgMap::kCentreX - view.scrollRight + 1, hiX = CSlgMap::kCentreX - view.scrollLeft - 1;
    const int loY = CSlgMap::kCentreY - view.scrollBottom + 1, hiY = CSlgMap::kCentreY - view.scrollTop - 1;
    for (const auto& [far, start] : tokens) {
        int sx = 0, sy = 0;
        OnScreenCellPoint(world, start, &sx, &sy);
        int dx = 320 - (cx + 32), dy = 240 - (cy + 16);
        if (view.X() >= loX && view.X() <= hiX)
            dx = std::clamp(dx, loX - view.X(), hiX - view.X());
        if (view.Y() >= loY && view.Y() <= hiY)
            dy = std::clamp(dy, loY - view.Y(), hiY - view.Y());
        // The pointer stays on the screen.
        dx = std::clamp(dx, 8 - sx, 632 - sx);
        dy = std::clamp(dy, 8 - sy, 472 - sy);
        if (std::abs(dx) < 16 && std::abs(dy) < 16)
            continue;
        player.MoveTo(frame, sx, sy);
        player.Press(frame + 3);
        // A first short step makes the press a drag (the view follows only the steps after it,
        // so it stays short enough to leave the pointer on the token), then steps of 24 pixels.
        const int way = std::max(std::abs(dx), std::abs(dy));
        const int fx = dx * 6 / way, fy = dy * 6 / way;
        player.MoveTo(frame + 4, sx + fx, sy + fy);
        const int steps = std::max(4, (way + 23) / 24);
        int at = frame + 5;
        for (int i = 1; i <= steps; ++i, ++at)
            player.MoveTo(at, sx + fx + (dx - fx) * i / steps, sy + fy + (dy - fy) * i / steps);
        player.Release(at + 1);
        return at + 3;
    }
    return 0;
}

// A help window is up (it holds the scenes until it is clicked away).
inline bool HelpShown(CGameMain& root)
{
    return root.GetOverlay() && root.GetOverlay()->FindChild(COverlayManager::kLayerHelp) != nullptr;
}

// The map scene waits for the pointer: no fade or help runs, the input is free and the cursor shown.
inline bool MapWaitsForPlayer(CGameMain& root)
{
    return ReadyForPlayer(root, kSceneMapBattle) && !HelpShown(root);
}

// Clicks the cell, or the unit standing on it (the pointer moves there at frame, presses two
// frames later).
inline bool ClickCell(CHeadlessPlayer& player, int frame, CSlgWorld& world, int cell)
{
    int x = 0, y = 0;
    if (!CellClickPoint(world, cell, &x, &y))
        return false;
    player.Click(frame, x, y);
    return true;
}

// The state on top of the map's state stack; -1 without one.
inline int TopMapStateId(CSlgScene& scene)
{
    return scene.StateStack() ? scene.StateStack()->TopSceneId() : -1;
}

inline IGuiContainer* TopMapState(CSlgScene& scene)
{
    return scene.StateStack() ? scene.StateStack()->TopScene().get() : nullptr;
}

// Calls visit on obj and every object below it (containers, panels, ring items and what they
// hold) until it answers true; returns the object it stopped at.
template <class Visit>
CGuiObject* FindInTree(CGuiObject* obj, Visit&& visit)
{
    if (!obj)
        return nullptr;
    if (visit(obj))
        return obj;
    if (auto* item = dynamic_cast<CCircleItem*>(obj))
        return FindInTree(item->GetHeld(), visit);
    // A dialog holds its panel outside its child list.
    if (auto* dialog = dynamic_cast<CYesNoDialog*>(obj))
        return FindInTree(dialog->Panel(), visit);
    // A control panel shows one page: only that page can be clicked.
    if (auto* pages = dynamic_cast<CCtrlPanel*>(obj))
        return FindInTree(pages->GetCurrentPage(), visit);
    if (auto* panel = dynamic_cast<CPanel*>(obj)) {
        for (CGuiObject* child : panel->ChildList().Children())
            if (CGuiObject* found = FindInTree(child, visit))
                return found;
        return nullptr;
    }
    if (auto* container = dynamic_cast<CGuiContainer*>(obj))
        for (CGuiObject* child : container->Children())
            if (CGuiObject* found = FindInTree(child, visit))
                return found;
    return nullptr;
}

// The first ring menu under the top map state that is shown; null when there is none.
inline CCircleMenu* FindShownRing(CSlgScene& scene)
{
    CGuiObject* found = FindInTree(TopMapState(scene), [](CGuiObject* o) {
        auto* ring = dynamic_cast<CCircleMenu*>(o);
        return ring && ring->IsActive() && ring->ShownCount() > 0;
    });
    return static_cast<CCircleMenu*>(found);
}

// The middle of a button's hit rectangle on the screen.
inline void ButtonScreenPoint(const CButton& button, int* x, int* y)
{
    CDrawState at;
    button.GetDrawState(at, true);
    const orvascoEngine::Rect& hit = button.GetHitRect();
    *x = at.x + (hit.left + hit.right) / 2;
    *y = at.y + (hit.top + hit.bottom) / 2;
}

// The clickable button of a shown ring item (the item itself, or the first button of the panel
// it holds); false when the item is hidden or holds none.
inline bool RingItemPoint(CCircleMenu& ring, const std::string& name, int* x, int* y)
{
    CCircleItem* item = ring.FindItem(name);
    if (!item || !ring.IsItemShown(name))
        return false;
    CGuiObject* found = FindInTree(item, [](CGuiObject* o) { return dynamic_cast<CButton*>(o) != nullptr; });
    if (!found)
        return false;
    ButtonScreenPoint(*static_cast<CButton*>(found), x, y);
    return true;
}

// Clicks the named item of the shown ring of the top map state; false when there is none, or
// while the ring opens or closes (a click then would land on what is under the ring next).
inline bool ClickRingItem(CHeadlessPlayer& player, int frame, CSlgScene& scene, const std::string& name)
{
    CCircleMenu* ring = FindShownRing(scene);
    int x = 0, y = 0;
    if (!ring || ring->GetState() != kCircleOpen || !RingItemPoint(*ring, name, &x, &y))
        return false;
    player.Click(frame, x, y);
    return true;
}

// The first shown button named name in a panel under root (a control panel's current page only).
inline CButton* FindPanelButton(CGuiObject* root, const std::string& name)
{
    CButton* button = nullptr;
    FindInTree(root, [&](CGuiObject* o) {
        auto* panel = dynamic_cast<CPanel*>(o);
        auto* found = panel ? dynamic_cast<CButton*>(panel->FindChild(name)) : nullptr;
        if (found && found->IsVisible() && found->IsActive())
            button = found;
        return button != nullptr;
    });
    if (!button)
        FindInTree(root, [&](CGuiObject* o) {
            auto* pages = dynamic_cast<CCtrlPanel*>(o);
            auto* found = pages && pages->GetCurrentPage() == pages->FindChild(name)
                              ? dynamic_cast<CButton*>(pages->GetCurrentPage())
                              : nullptr;
            if (found)
                button = found;
            return button != nullptr;
        });
    return button;
}

// Clicks the shown, active button at path below panel; false when there is none.
inline bool ClickButtonAtPath(CHeadlessPlayer& player, int frame, IPanel* panel, const std::string& path)
{
    auto* button = panel ? dynamic_cast<CButton*>(panel->FindByPath(path)) : nullptr;
    if (!button || !button->IsVisible() || !button->IsActive())
        return false;
    int x = 0, y = 0;
    ButtonScreenPoint(*button, &x, &y);
    player.Click(frame, x, y);
    return true;
}

// Clicks the button named name under root; false when there is none to click.
inline bool ClickPanelButton(CHeadlessPlayer& player, int frame, CGuiObject* root, const std::string& name)
{
    CButton* button = FindPanelButton(root, name);
    if (!button)
        return false;
    int x = 0, y = 0;
    ButtonScreenPoint(*button, &x, &y);
    player.Click(frame, x, y);
    return true;
}

// Clicks a button of the map's yes/no question when it is open.
inline bool ClickMapDialogButton(CHeadlessPlayer& player, int frame, CSlgWorld& world, const std::string& name)
{
    auto* dialog = world.effectLayer ? dynamic_cast<CYesNoDialog*>(world.effectLayer->YesNoDialog()) : nullptr;
    // The layer holds the dialog only while it is shown.
    if (!dialog || !dialog->Panel() || !world.effectLayer->Contains(dialog))
        return false;
    return ClickPanelButton(player, frame, dialog->Panel(), name);
}

// What holds the map before its own states: a help window (clicked away) and the map's question
// (the sortie's and the phase end's: yes). True when one was answered.
inline bool AnswerHelpOrQuestion(CHeadlessPlayer& player, int frame, CGameMain& root, CSlgWorld& world)
{
    if (HelpShown(root)) {
        player.Click(frame, 320, 240);
        return true;
    }
    return ClickMapDialogButton(player, frame, world, "YES");
}

// The continue panel after a defeat when it waits for an answer (and the input is free); null
// otherwise.
inline CContinuePanel* WaitingContinuePanel(CSlgScene& scene, bool inputFree)
{
    auto* loop = dynamic_cast<CBattleLoopState*>(TopMapState(scene));
    CContinuePanel* panel = loop ? loop->ContinuePanel() : nullptr;
    if (!loop || loop->GetState() != CBattleLoopState::kContinue || !panel ||
        panel->GetState() != CContinuePanel::kWaiting || !inputFree || !panel->Panel())
        return nullptr;
    return panel;
}

// The spirit ring's slot of the unit's CONCENT (the last one holding it); -1 without one.
inline int ConcentSlot(const CMapUnit* unit)
{
    int slot = -1;
    for (int i = 0; unit && i < CUnitStatus::kSpiritSlots; ++i)
        if (unit->status.spirits[i].id == spirit::CONCENT)
            slot = i;
    return slot;
}

// The first weapon the weapon ring offers.
inline bool ClickFirstWeapon(CHeadlessPlayer& player, int frame, CSlgScene& scene)
{
    return ClickRingItem(player, frame, scene, "WEAPON1") || ClickRingItem(player, frame, scene, "WEAPON0");
}

// The speech window of the map's script a player sees: the message windows shown and the one
// their switch shows now; null when no speech is on the screen.
inline CMessageWindow* ShownSpeechWindow(CSlgWorld& world)
{
    CEffectLayer* layer = world.effectLayer;
    if (!layer || !layer->AreMessageWindowsShown())
        return nullptr;
    auto* window = dynamic_cast<CMessageWindow*>(layer->MessageSwitch().GetCurrentChild());
    return window && window->IsVisible() && window->Panel() ? window : nullptr;
}

// Where a player clicks to read a speech on: the middle of its window's plate as drawn.
inline bool SpeechClickPoint(const CMessageWindow& window, int* x, int* y)
{
    auto* panel = dynamic_cast<IPanel*>(window.Panel());
    CGuiObject* plate = panel ? panel->FindChild("BACK") : nullptr;
    CDrawState at;
    int w = 0, h = 0;
    if (!plate || !plate->GetDrawState(at, true))
        return false;
    plate->GetDrawnSize(w, h);
    if (w <= 0 || h <= 0)
        return false;
    *x = at.x + w / 2;
    *y = at.y + h / 2;
    return true;
}

// What a player sees of the map's speech: its window on the screen, the speaker's face and name
// plate (each with a picture placed on it) and the words (CP932).
struct SpeechSeen {
    bool shown = false, face = false, name = false;
    std::string words;
};

inline SpeechSeen SeeSpeech(CSlgWorld& world)
{
    SpeechSeen seen;
    CMessageWindow* window = ShownSpeechWindow(world);
    if (!window)
        return seen;
    seen.shown = true;
    auto pictured = [](const CGraphicObject* g) {
        return g && g->IsVisible() && g->GetSprite().Width() > 0 && g->GetSprite().Height() > 0;
    };
    seen.face = pictured(window->Face());
    seen.name = pictured(window->Name());
    if (CTextObject* text = window->Text())
        seen.words = text->GetLabelText();
    return seen;
}

// The map states a driver only reads on: the gains, the conditions' notice and their view, the
// penalty of the fallen at the map's end (once the input is free), the turn menu (the phase
// ends) and a speech of the map's script. The answer, or nothing when top is none of them.
inline std::optional<bool> AnswerReadOnState(CHeadlessPlayer& player, int frame, CSlgScene& scene, int top,
                                              bool inputFree)
{
    switch (top) {
    case map_state::kBattleResult:
    case map_state::kAnnounce:
    case map_state::kMapResult:
    case map_state::kPenalty:
        if (!inputFree)
            return false;
        player.Click(frame, 320, 240);
        return true;
    case map_state::kTurnMenu:
        return ClickRingItem(player, frame, scene, "PHASEEND");
    case map_state::kWaitInput: {
        // A speech is read on by a click on its window; a wait with no speech on the screen asks
        // for nothing a player can see, and is left unanswered.
        CMessageWindow* speech = ShownSpeechWindow(scene.World());
        int x = 0, y = 0;
        if (!speech || !SpeechClickPoint(*speech, &x, &y))
            return false;
        player.Click(frame, x, y);
        return true;
    }
    default:
        return std::nullopt;
    }
}

} // namespace VDR::test
