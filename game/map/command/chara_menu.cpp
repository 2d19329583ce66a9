/*
 * Opens a ring of commands around the acting unit, offers only those that fit its situation, and
 * leaves the caller a result on the value stack. OnInit either builds the ring at once or first
 * calls the move range state, whose return reaches OnMessage and builds it there. A chosen command
 * runs as a called state; when it returns, OnMessage reads its result and closes the ring, or runs
 * OnInit again after a cancel. Reset must come before OnInit, since it makes the ring, the cancel
 * watcher and the cross mark pointer that Build uses.
 */
#include "game/map/command/chara_menu.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "engine/core/error_log.h"
#include "game/gui/help_once.h"
#include "game/data/items.h"
#include "game/data/skill_effects.h"
#include "game/data/status_conditions.h"
#include "game/data/status_rules.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/scene_base.h"
#include "game/map/world/command_result.h"
#include "game/map/view/map_view.h"
#include "game/map/states/player_phase_states.h"
#include "game/map/rules/item_hooks.h"
#include "game/map/rules/reach.h"
#include "game/map/world/map_services.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/states/state_table.h"
#include "game/map/view/status_panels.h"
#include "game/map/world/weapon_hooks.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

// The values index both ItemNames and the table in StateOfCommand, so all three must keep the same
// order and length.
enum Command : int { kMove, kAtk, kCure, kPit, kSp, kItem, kSpec, kLove, kEnd };
constexpr int kHelpTopic = 5;

// The world's own database wins over the service's store; the result is null when neither exists.
CProgressStore* Progress(CSlgWorld& world)
{
    if (world.databases.progress)
        return world.databases.progress;
    return world.services ? world.services->ProgressStore() : nullptr;
}

// A negative or unknown weapon id counts as not usable. The answer is stored first and the
// weapon's collab report popped afterwards, because this call only asks a question to fill the
// ring.
bool CanUseSupportWeapon(CSlgWorld& world, CMapUnit& unit, int weaponId, bool afterMove)
{
    CWeapon* weapon = weaponId >= 0 ? world.FindWeapon(weaponId) : nullptr;
    if (!weapon)
        return false;
    const bool usable = WeaponCanUse(*weapon, &unit, afterMove, &world, -1, -1, -1);
    CollabReport::Pop(world, *weapon);
    return usable;
}

// One of the carried consumables can be used now. Only consumables: the activation test of a
// carried piece (KORVEL, VENDRIC) says whether it acts in battle, not that it can be used, and
// VENDRIC's would draw from the shared generator as the ring opens.
bool HasUsableItem(CMapUnit& unit, CSlgWorld& world)
{
    for (const CIdValue& e : unit.status.items)
        if (IsConsumableItem(e.id) && CanActivateItem(&unit, &world, e.id))
            return true;
    return false;
}

} // namespace

const std::vector<std::string>& CCharaMenu::ItemNames()
{
    static const std::vector<std::string> names = {"MOVE", "ATK", "CURE", "PIT", "SP", "ITEM", "SPEC", "LOVE", "END"};
    return names;
}

// Turns a ring item's number into the state it calls: 1 (ATK) gives 12, while 9 or -1 gives -1.
// The bound 9 is the table's length and has to grow with it.
int CCharaMenu::StateOfCommand(int command)
{
    static const int states[] = {6, 12, 32, 33, map_state::kSpiritFlow, 29, 35, 36, map_state::kEndOfAction};
    return command >= 0 && command < 9 ? states[command] : -1;
}

CCharaMenu::CCharaMenu() : m_handler(*this) {}

void CCharaMenu::CHandler::OnIntroDone(CSceneContext& ctx)
{
    if (CSlgWorld* world = AsWorld(ctx))
        ShowHelpOnce(kHelpTopic, "SLG_CHARA_MENU", Progress(*world), ctx);
}

void CCharaMenu::Reset(CSceneContext& ctx)
{
    // m_ring and m_cross point into the children, so they are cleared together with them. Key 0 is
    // the cancel watcher and key 1 the ring; Build and AttachRing rely on those keys.
    DeleteAllChildren();
    m_ring = nullptr;
    m_cross = nullptr;
    AddChild(new CCancelWatcher(kRingMenuCancelled), 0);
    CSlgWorld* world = AsWorld(ctx);
    if (world)
        PrepareHelpOnce(kHelpTopic, "SLG_CHARA_MENU", Progress(*world), ctx);
    // The world's set first, as the map's other screens read theirs.
    CGuiDef* defs = world && world->guiDef ? world->guiDef : SceneGuiDef(ctx);
    auto* ring = CreateObjectAs<CCircleMenu>(defs, "CHARA_CIRCLE");
    // m_ring stays null here, and OnInit then answers and returns instead of waiting for input.
    if (!ring) {
        return;
    }
    AttachRing(ring);
}

void CCharaMenu::AttachRing(CCircleMenu* ring)
{
    if (m_ring)
        DeleteChild(1);
    m_ring = ring;
    m_cross = nullptr;
    if (!m_ring)
        return;
    AddChild(m_ring, 1);
    m_ring->SetParentPointer(this);
    m_handler.BindRing(m_ring, ItemNames());
    // ATK is a panel: its button and its cross mark are children.
    if (CCircleItem* atk = m_ring->FindItem("ATK")) {
        // The ATK item holds a panel, so its inner button is bound here by hand with kAtk, and a
        // press arrives as command 1. If the panel or BATSU is missing, m_cross stays null and
        // Build leaves out the weapon test.
        if (auto* panel = dynamic_cast<IPanel*>(atk->GetHeld())) {
            if (auto* button = dynamic_cast<CButton*>(panel->FindChild("ATK_B"))) {
                GuiHandler select;
                select.BindMember(static_cast<IMenuHandler*>(&m_handler), &IMenuHandler::OnSelect);
                VDR::BindHandler(button, select, kAtk);
            }
            m_cross = panel->FindChild("BATSU");
        }
    }
}

void CCharaMenu::OnInit(CSceneContext& ctx)
{
    // OnMessage runs this method again after a cancelled command, so the state is set back to
    // waiting each time.
    SetState(kRingMenuWaiting);
    CSlgWorld* world = AsWorld(ctx);
    CMapUnit* unit = world ? GetActingUnit(*world) : nullptr;
    if (!unit || !m_ring) {
        orvascoEngine::CErrorLog::Instance().Out("CCharaMenu: no acting unit or no ring");
        CommandResult{}.Push(ctx);
        SetState(kRingMenuClosing);
        ReturnState();
        return;
    }
    // The unit starts as its own target; after the spirit state OnMessage compares the two ids to
    // tell whether another unit was chosen.
    world->SetTargetUnitId(unit->id);
    if (world->map)
        world->map->CenterOnCell(unit->placement.cell);
    // The focus point is read only after the map has been centred and FocusOn has run. The ring
    // then stays hidden and inactive until Build.
    world->FocusOn(3);
    m_ring->SetX(world->focusX);
    m_ring->SetY(world->focusY);
    m_ring->SetActive(false);
    m_ring->SetVisible(false);
    // In action state 3 the old marks are cleared and the ring is built at once. Otherwise the
    // range walk runs first, and the ring waits until OnMessage gets kMoveRange.
    if (unit->placement.actionState == 3) {
        world->ResetRangeMarks();
        Build(*world, ctx);
    } else {
        CallState(map_state::kMoveRange);
    }
}

bool CCharaMenu::HasAdjacentLinkedUnit(CMapUnit& unit, CSlgWorld& world)
{
    CGridCell* cell = world.GetCell(unit.placement.cell);
    if (!cell)
        return false;
    const std::int64_t jump = unit.status.GetJump();
    for (int link : cell->terrain.links) {
        CGridCell* n = world.GetCell(link);
        if (!n)
            continue;
        // Height counts in both directions: going from 2 to 5 needs a jump of at least 3, and so
        // does 5 to 2. The subtraction is done in 64 bits so that extreme heights cannot overflow.
        if (std::llabs(static_cast<std::int64_t>(n->terrain.height) - cell->terrain.height) > jump)
            continue;
        if (n->unitId >= 0 &&
            std::find(unit.linkedUnits.begin(), unit.linkedUnits.end(), n->unitId) != unit.linkedUnits.end())
            return true;
    }
    return false;
}

void CCharaMenu::Build(CSlgWorld& world, CSceneContext& ctx)
{
    CMapUnit* unit = GetActingUnit(world);
    if (!unit || !m_ring)
        return;
    // The offer is rebuilt from nothing, so items shown for an earlier action state do not linger.
    m_ring->HideAll();
    auto show = [&](const char* name) { m_ring->ShowItem(true, name, ctx); };
    auto cross = [&](bool afterMove) {
        if (!m_cross)
            return;
        // Each map weapon is judged by its own shape; then the marks are the range walk's again.
        bool remarked = false;
        const bool usable = HasUsableWeapon(unit, &world, afterMove, [&](CWeapon& w) {
            MarkActingUnitReach(world, &w);
            remarked = true;
        });
        if (remarked)
            MarkActingUnitReach(world);
        // ATK stays in the ring even when no weapon can be used; the cross on it says so.
        m_cross->SetVisible(!usable);
    };
    const std::uint8_t* flags = unit->placement.commands;
    CMapUnitStatus& s = unit->status;
    const int state = unit->placement.actionState;
    CGuiObject* watcher = FindChild(0);
    // In kMoved2 the cancel watcher is off, so the player finishes through a command such as END.
    // It is set on each build, which switches it on again for other states.
    if (watcher)
        watcher->SetActive(state != unit_state::kMoved2);
    // A stopped unit loses LOVE and the kBefore commands other than SPEC. After a move, ATK, CURE
    // and END do not depend on this test.
    const bool free = !IsActionStopped(s);
    auto love = [&] {
        if (flags[unit_command::kPers] && free && HasAdjacentLinkedUnit(*unit, world))
            show("LOVE");
    };
    if (state == unit_state::kBefore) {
        if (free) {
            if (flags[unit_command::kMove])
                show("MOVE");
            if (flags[unit_command::kAttack]) {
                show("ATK");
                cross(false);
            }
            if (flags[unit_command::kCure] && CanUseSupportWeapon(world, *unit, s.cureWeaponId, false))
                show("CURE");
            if (flags[unit_command::kRefill] && CanUseSupportWeapon(world, *unit, s.refillWeaponId, false))
                show("PIT");
            if (flags[unit_command::kSpirit])
                show("SP");
            if (flags[unit_command::kItem] && HasUsableItem(*unit, world))
                show("ITEM");
        }
        show("SPEC");
        love();
    } else if (state == unit_state::kMoved1) {
        if (flags[unit_command::kAttack]) {
            show("ATK");
            cross(true);
        }
        if (flags[unit_command::kCure] && CanUseSupportWeapon(world, *unit, s.cureWeaponId, true))
            show("CURE");
        love();
    } else if (state == unit_state::kMoved2) {
        if (s.HoldsSkill(skill::HITAWAY) && flags[unit_command::kMove])
            show("MOVE");
        const SkillUnitView view = MakeSkillUnitView(s, unit->placement.pinch != 0, unit->side == unit_side::kPlayer);
        // TWICE_ATTACK must also pass its activation test, while the enemy variant counts by
        // possession alone. Neither brings ATK back without the attack flag.
        const bool again = (s.HasSkill(skill::TWICE_ATTACK) && SkillCanActivate(skill::TWICE_ATTACK, view, 0)) ||
                           s.HasSkill(skill::TWICE_ATTACK_ENEMY);
        if (flags[unit_command::kAttack] && again) {
            show("ATK");
            cross(true);
        }
    }
    // A kMoved2 unit with none of the skills above gets END alone.
    if (state != unit_state::kBefore)
        show("END");
    m_handler.PlayRing(kCircleIntro, ctx);
    m_ring->SetActive(true);
    m_ring->SetVisible(true);
    SetState(kRingMenuWaiting);
    m_handler.nextState = -1;
}

void CCharaMenu::Update(CSceneContext& ctx)
{
    // Only the cancel is handled here. The result is already on the stack when UpdateCancel runs,
    // so the caller can find it once this state returns.
    if (GetState() == kRingMenuCancelled) {
        CommandResult{}.Push(ctx);
        m_handler.UpdateCancel(ctx);
        if (CSlgWorld* world = AsWorld(ctx))
            MoveCursorToFocus(*world, ctx);
    }
}

void CCharaMenu::OnMessage(int id, CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    if (!world)
        return;
    if (id == map_state::kMoveRange) {
        Build(*world, ctx);
        return;
    }
    const std::optional<CommandResult> result = CommandResult::Peek(ctx);
    // The result is only peeked, so it stays on the stack for this state's caller.
    if (result && result->ActionEnded()) {
        SetState(kRingMenuClosing);
        ReturnState();
        if (CMapUnit* unit = GetActingUnit(*world); unit && unit->IsAlive())
            MoveCursorToFocus(*world, ctx);
        return;
    }
    if (result && !result->Cancelled()) {
        // Whatever the command answered, the ring answers done.
        CommandResult::Pop(ctx);
        CommandResult{CommandResult::kDone}.Push(ctx);
        SetState(kRingMenuClosing);
        ReturnState();
        // After a spirit on another unit the cursor is left where it is.
        const bool spiritOnOther = id == map_state::kSpiritFlow &&
                                   world->TargetUnitId() != world->ActingUnitId();
        if (!spiritOnOther)
            MoveCursorToFocus(*world, ctx);
        return;
    }
    // A cancelled or missing answer reopens the ring through OnInit, which walks the range again
    // unless the action state is 3.
    CommandResult::Pop(ctx);
    OnInit(ctx);
}

} // namespace VDR
