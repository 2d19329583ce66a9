/*
 * Lets the player pick one of the acting unit's weapons from a ring, either to attack or to
 * counter. OnInit pops the arguments and ListWeapons fills both the ring and m_items, the table by
 * which the handler turns a button's event value back into a weapon. Focus events fill the detail
 * panel and set the range overlay, and a decision pushes the weapon's id and sets kChosen. Update
 * answers that state or kCancelled by playing the ring's exit, and only when the exit has finished
 * does OnRingDone report to m_done or return the state. The result therefore has to be on the
 * value stack before the exit begins.
 */
#include "game/map/command/weapon_select.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "engine/core/error_log.h"
#include "game/gui/weapon_fillers.h"
#include "game/gui/circle_menu.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/panel.h"
#include "game/gui/scene_base.h"
#include "game/gui/text_object.h"
#include "game/map/rules/reach.h"
#include "game/map/view/map_view.h"
#include "game/map/states/player_phase_states.h"
#include "game/map/view/range_overlay_cell.h"
#include "game/map/view/status_panels.h"
#include "game/map/world/weapon_hooks.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

constexpr int kHelpTopic = 7;
// Subtracted from the ring item's y when PlaceDetail puts the panel beside it in counter mode.
constexpr int kDetailRise = 68;

// Item names count from 1, while event values and the keys of m_items count from 0: key 2 belongs
// to "WEAPON3".
std::string ItemName(int n) { return "WEAPON" + std::to_string(n); }

void SetText(IPanel& panel, const char* name, const std::string& text, std::uint32_t colour)
{
    auto* t = dynamic_cast<CTextObject*>(panel.FindByPath(name));
    if (!t)
        return;
    t->SetLabelText(text);
    t->Renderer().SetTextColor(colour);
    t->RenderAntialias4x();
}

// "+n" for 0 or more, "-n" below (64 bits: the magnitude of INT_MIN fits).
std::string Signed(std::int64_t v)
{
    std::string text(1, v >= 0 ? '+' : '-');
    text += NumberToString(v >= 0 ? v : -v);
    return text;
}

// Selects by name when page is given and by the number key otherwise; a missing picture is
// ignored.
void ShowPicture(IPanel& panel, const char* name, const char* page, int key)
{
    auto* picture = dynamic_cast<CCtrlPanel*>(panel.FindByPath(name));
    if (!picture)
        return;
    if (page)
        picture->SelectByName(page);
    else
        picture->Select(key);
    picture->SetVisible(true);
}

void HidePicture(IPanel& panel, const char* name)
{
    if (CGuiObject* p = panel.FindByPath(name))
        p->SetVisible(false);
}

} // namespace

// Gives the button on each icon page the same handler, since any of the pages may be the one shown
// for a weapon. A page is reached by selecting it, so the icon's selection has changed on return
// and has to be set again when it is filled. A negative value keeps each button's own event value,
// or 0 if it has no event.
void BindIconSwitchButtons(CCtrlPanel& icon, const GuiHandler& callback, int value)
{
    for (int i = 0; i < CWeaponSelectState::kIconPages; ++i) {
        icon.Select(i);
        auto* button = dynamic_cast<CButton*>(icon.GetCurrentPage());
        if (!button)
            continue;
        if (value >= 0)
            BindHandler(button, callback, value);
        else
            button->SetHandler(callback, button->GetEvent() ? button->GetEvent()->value : 0);
    }
}

// The two copies part ways later: OnInit overwrites m_counterMode with the mode it pops, while
// m_builtCounter keeps deciding which detail panel is built and how it is set up.
CWeaponSelectState::CWeaponSelectState(bool counterMode) : m_handler(*this), m_counterMode(counterMode ? 1 : 0),
                                                           m_builtCounter(counterMode)
{
}

void CWeaponSelectState::Reset(CSceneContext& ctx)
{
    DeleteAllChildren();
    // The children are gone, so these pointers must be cleared before AttachRing and AttachDetail,
    // which delete the old child when their pointer is still set.
    m_ring = nullptr;
    m_detail = nullptr;
    m_handler.ring = nullptr;
    AddChild(new CCancelWatcher(kCancelled), 0);
    CSlgWorld* world = AsWorld(ctx);
    if (world && !m_counterMode)
        PrepareHelpOnce(kHelpTopic, *world, ctx);
    CGuiDef* defs = world && world->guiDef ? world->guiDef : SceneGuiDef(ctx);
    if (!defs)
        return;
    CGuiObject* made = defs->CreateObject("WEAPON_CIRCLE");
    if (auto* ring = dynamic_cast<CCircleMenu*>(made))
        AttachRing(ring);
    else
        delete made;
    // The second panel is the attacker's; AttachDetail gives its weapon name a shadow by the same
    // flag.
    AttachDetail(defs->CreateObject(m_builtCounter ? "PANEL_WEAPONSELECT" : "PANEL_WEAPONSELECT2"));
}

// Replaces the ring in child slot 1. Null is accepted and leaves the state without a ring, which
// OnInit answers with an empty result.
void CWeaponSelectState::AttachRing(CCircleMenu* ring)
{
    if (m_ring)
        DeleteChild(1);
    m_ring = ring;
    // The weapons are icon switches rather than ring items: only the ring's completion is bound
    // here.
    m_handler.BindRing(ring, {});
    if (!ring)
        return;
    AddChild(ring, 1);
    ring->SetParentPointer(this);
    GuiHandler select;
    select.BindMember(static_cast<IMenuHandler*>(&m_handler), &IMenuHandler::OnSelect);
    for (int n = 1; n <= kItems; ++n) {
        // The event value is the key in m_items, one below the number in the item's name.
        if (CCtrlPanel* icon = FindItemIcon(*ring, ItemName(n)))
            BindIconSwitchButtons(*icon, select, n - 1);
    }
}

void CWeaponSelectState::AttachDetail(CGuiObject* detail)
{
    if (m_detail)
        DeleteChild(2);
    m_detail = detail;
    if (!detail)
        return;
    AddChild(detail, 2);
    detail->SetParentPointer(this);
    detail->SetVisible(false);
    if (!m_builtCounter) {
        if (auto* panel = dynamic_cast<IPanel*>(detail)) {
            if (auto* name = dynamic_cast<CTextObject*>(panel->FindByPath("WEAPONNAME"))) {
                name->Renderer().SetShadowColor(0);
                name->Renderer().SetShadowOffset(2, 2);
            }
        }
    }
}

// Pushes in the reverse of the order in which Pop takes the values, so the mode ends on top. A
// change to one order needs the same change to the other.
void WeaponSelectArguments::Push(CSceneContext& ctx) const
{
    ctx.PushValue(height);
    ctx.PushValue(secondCount);
    ctx.PushValue(distance);
    ctx.PushValue(counterMode ? 1 : 0);
}

WeaponSelectArguments WeaponSelectArguments::Pop(CSceneContext& ctx)
{
    WeaponSelectArguments args;
    args.counterMode = ctx.TakeValue() == 1;
    args.distance = ctx.TakeValue();
    args.secondCount = ctx.TakeValue();
    args.height = ctx.TakeValue();
    return args;
}

void WeaponSelectResult::Push(CSceneContext& ctx) const
{
    ctx.PushValue(weaponId);
}

// Leaves the value on the stack: OnRingDone only needs to know whether the choice was cancelled,
// and the id stays there for the caller.
std::optional<WeaponSelectResult> WeaponSelectResult::Peek(const CSceneContext& ctx)
{
    if (ctx.valueStack.empty())
        return std::nullopt;
    return WeaponSelectResult{ctx.TopValue()};
}

WeaponSelectResult WeaponSelectResult::Pop(CSceneContext& ctx)
{
    return {ctx.TakeValue()};
}

CCtrlPanel* CWeaponSelectState::FindItemIcon(const CCircleMenu& ring, const std::string& name)
{
    CCircleItem* item = ring.FindItem(name);
    auto* panel = item ? dynamic_cast<IPanel*>(item->GetHeld()) : nullptr;
    return panel ? dynamic_cast<CCtrlPanel*>(panel->FindChild("ICON")) : nullptr;
}

void CWeaponSelectState::OnInit(CSceneContext& ctx)
{
    SetState(kOpen);
    CSlgWorld* world = AsWorld(ctx);
    // The arguments go whatever follows, so that the caller's stack stays its own.
    const WeaponSelectArguments args = WeaponSelectArguments::Pop(ctx);
    m_counterMode = args.counterMode ? 1 : 0;
    if (!world || !GetActingUnit(*world) || !m_ring) {
        orvascoEngine::CErrorLog::Instance().Out("CWeaponSelectState: no acting unit or no ring");
        WeaponSelectResult{}.Push(ctx);
        SetState(kOpen);
        // Reports 1, the same value OnRingDone passes for a cancelled choice.
        if (m_done.IsBound())
            m_done.Invoke(1, ctx);
        else
            ReturnState();
        return;
    }
    m_ring->SetX(world->focusX);
    m_ring->SetY(world->focusY);
    ListWeapons(*world, args.distance, args.secondCount, args.height, ctx);
    if (m_detail)
        m_detail->SetVisible(false);
    m_ring->SetActive(true);
    m_ring->SetVisible(true);
    m_ring->SetState(kCircleIntro);
    m_ring->Reset(ctx);
}

// Lists the weapons in the unit's own order and numbers only those that pass the filters. If the
// second of four ids is a CURE weapon, the others get keys 0, 1 and 2, and the third id appears as
// "WEAPON2". The arguments first, second and third are the distance, second count and height from
// OnInit, handed on to WeaponCanUse.
void CWeaponSelectState::ListWeapons(CSlgWorld& world, int first, int second, int third, CSceneContext& ctx)
{
    CMapUnit* unit = GetActingUnit(world);
    m_items.clear();
    m_ring->HideAll();
    const bool moved = unit->placement.actionState != unit_state::kBefore;
    int n = 0;
    // The marks hold one map weapon's shape: each map weapon is judged by its own, and then the
    // marks are the range walk's again.
    bool remarked = false;
    for (std::int32_t id : unit->status.weaponIds) {
        CWeapon* weapon = world.FindWeapon(id);
        if (!weapon)
            continue;
        const CWeaponInfo& d = weapon->definition;
        if (d.kind == weapon_kind::CURE || d.kind == weapon_kind::REFILL)
            continue;
        // A counter offers fewer weapons than an attack, collaborations and STATUS weapons being
        // left out, so the same weapon can have a different number in the two modes.
        if (m_counterMode && (d.f || d.kind == weapon_kind::FIGHT_COLLAB || d.kind == weapon_kind::MAGIC_COLLAB ||
                              d.kind == weapon_kind::STATUS))
            continue;
        if (d.f) {
            MarkActingUnitReach(world, weapon);
            remarked = true;
        }
        const bool usable = WeaponCanUse(*weapon, unit, moved, &world, first, second, third);
        // A collaboration that is not possible at all is left out.
        if (CollabReport::Pop(world, *weapon).impossible)
            continue;
        ++n;
        m_items[n - 1] = {id, usable};
        // Weapons beyond the ring's places still get an entry in m_items but no item to select
        // them by.
        if (n > kItems)
            continue;
        const std::string name = ItemName(n);
        m_ring->ShowItem(true, name, ctx);
        CCircleItem* item = m_ring->FindItem(name);
        auto* panel = item ? dynamic_cast<IPanel*>(item->GetHeld()) : nullptr;
        if (!panel)
            continue;
        FillWeaponIcon(*panel, *weapon, weapon->rank);
        // The icon is active even for an unusable weapon, which can then be focused and its
        // details read; the cross marks it, and OnSelect refuses the decision.
        if (CGuiObject* icon = panel->FindChild("ICON"))
            icon->SetActive(true);
        if (CGuiObject* cross = panel->FindByPath("PEKE"))
            cross->SetVisible(!usable);
    }
    if (remarked)
        MarkActingUnitReach(world);
}

// Writes the weapon's needs beside what the unit has, and a value that falls short takes
// kShortColour. With an EN cost of 30 and 20 EN left, EN_MAX shows 20 in that colour while
// EN_SPEND keeps the mode's colour. An EN cost or morale need of 0 shows as "---", and a weapon
// without ammunition shows "--" in both ammunition fields.
void CWeaponSelectState::FillDetail(IPanel& panel, CWeapon& weapon, CMapUnit& unit, bool counterMode)
{
    FillWeaponSummary(panel, weapon, false);
    const CWeaponInfo& d = weapon.definition;
    const std::uint32_t mode = counterMode ? kCounterColour : kAttackerColour;
    const std::int64_t en = unit.status.GetEn();
    const std::int64_t morale = unit.status.GetMorale();
    SetText(panel, "HIT_REVISION", Signed(d.hitCorrection), mode);
    std::string critical(1, '+');
    critical += NumberToString(d.criticalCorrection);
    SetText(panel, "CT_REVISION", critical, mode);
    SetText(panel, "EN_SPEND", d.enCost == 0 ? "---" : NumberToString(d.enCost), mode);
    SetText(panel, "EN_MAX", NumberToString(en), en < d.enCost ? kShortColour : mode);
    const bool ammo = weapon.HasAmmunition();
    SetText(panel, "TAMA_ALL", ammo ? NumberToString(d.ammunition) : "--", mode);
    SetText(panel, "TAMA_NOW", ammo ? NumberToString(weapon.currentAmmo) : "--",
            ammo && weapon.currentAmmo <= 0 ? kShortColour : mode);
    SetText(panel, "KIRYOKU_WANT", d.moraleNeed == 0 ? "---" : NumberToString(d.moraleNeed), mode);
    SetText(panel, "KIRYOKU_NOW", NumberToString(morale), morale < d.moraleNeed ? kShortColour : mode);
    // The same panel serves every weapon focused, so pictures left from the one before are hidden
    // first.
    HidePicture(panel, "ETC1");
    HidePicture(panel, "ETC2");
    if (d.kind == weapon_kind::FIGHT_COND || d.kind == weapon_kind::MAGIC_COND) {
        ShowPicture(panel, "ETC1", nullptr, d.conditionTarget);
    } else if (d.kind == weapon_kind::STATUS) {
        const struct {
            int value;
            const char* page;
        } raised[] = {{d.statusBonus[CFundValues::kStrength], "UP_STR"}, {d.statusBonus[CFundValues::kMagic], "UP_MGC"},
                      {d.statusBonus[CFundValues::kHit], "UP_HIT"},      {d.statusBonus[CFundValues::kAvoid], "UP_AVOID"},
                      {d.statusBonus[CFundValues::kDefence], "UP_TOUGH"}, {d.statusBonus[CFundValues::kSkill], "UP_SKILL"},
                      {d.moraleChange, "UP_KI"}};
        const char* slots[] = {"ETC1", "ETC2"};
        int used = 0;
        // The first two positive values in table order get the two slots. With magic 10, avoid 5
        // and morale 3, UP_MGC and UP_AVOID are shown and UP_KI is left out.
        for (const auto& r : raised) {
            if (r.value > 0 && used < 2)
                ShowPicture(panel, slots[used++], r.page, 0);
        }
    }
}

// Only the counter's panel follows the focused item; in attack mode the panel keeps its place. An
// item at y 300 puts the panel at 232.
void CWeaponSelectState::PlaceDetail(int index)
{
    if (!m_counterMode || !m_detail || !m_ring)
        return;
    CCircleItem* item = m_ring->FindItem(ItemName(index + 1));
    if (!item)
        return;
    CDrawState s;
    if (!item->GetDrawState(s, true))
        return;
    m_detail->SetX(s.x);
    m_detail->SetY(s.y - kDetailRise);
}

void CWeaponSelectState::Update(CSceneContext& ctx)
{
    const int state = GetState();
    if (state != kChosen && state != kCancelled)
        return;
    CSlgWorld* world = AsWorld(ctx);
    COverlaySettings* overlay = world ? OverlaySettings(*world) : nullptr;
    // A cancel pushes its result here, whereas a choice has already pushed its own in OnSelect.
    // The range display is switched off only on a cancel and stays as it was after a choice.
    if (state == kCancelled) {
        WeaponSelectResult{}.Push(ctx);
        if (!m_counterMode && overlay)
            overlay->weaponRange = false;
    }
    m_handler.PlayRing(kCircleExit, ctx);
    if (m_detail)
        m_detail->SetVisible(false);
    // Focusing an unusable weapon turns this off, so it is restored on the way out.
    if (overlay)
        overlay->bright = true;
}

void CWeaponSelectState::CHandler::PlayRing(int phase, CSceneContext& ctx)
{
    IMenuHandler::PlayRing(phase, ctx);
    // Back to kOpen, or the next Update would find kChosen or kCancelled again and repeat the
    // exit, pushing a second result after a cancel.
    m_owner.SetState(kOpen);
}

// Handles the end of both ring phases: after the exit it hands over the outcome, and after any
// other phase it unlocks the input and, in attack mode, shows the help prepared in Reset.
void CWeaponSelectState::CHandler::OnRingDone(int phase, CSceneContext& ctx)
{
    if (phase == kCircleExit) {
        // An empty stack reads as a choice.
        const std::optional<WeaponSelectResult> chosen = WeaponSelectResult::Peek(ctx);
        if (m_owner.m_done.IsBound())
            m_owner.m_done.Invoke(chosen && chosen->Cancelled() ? 1 : 0, ctx);
        else
            m_owner.ReturnState();
        return;
    }
    if (ctx.input)
        ctx.input->SetLocked(false);
    if (!m_owner.m_counterMode) {
        if (CSlgWorld* world = AsWorld(ctx))
            ShowHelpOnce(kHelpTopic, *world, ctx);
    }
}

// Events whose value has no entry in m_items are ignored. Focus and leave only change what is
// displayed; a decision is the one event that pushes a result.
void CWeaponSelectState::CHandler::OnSelect(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!event)
        return;
    auto entry = m_owner.m_items.find(event->value);
    CSlgWorld* world = AsWorld(ctx);
    if (entry == m_owner.m_items.end() || !world)
        return;
    CWeapon* weapon = world->FindWeapon(entry->second.weaponId);
    CMapUnit* unit = GetActingUnit(*world);
    COverlaySettings* overlay = OverlaySettings(*world);
    const bool attacker = !m_owner.m_counterMode;
    switch (event->kind) {
    case kEventFocus:
        if (!weapon || !unit)
            return;
        if (auto* panel = dynamic_cast<IPanel*>(m_owner.m_detail)) {
            FillDetail(*panel, *weapon, *unit, !attacker);
            m_owner.PlaceDetail(event->value);
            m_owner.m_detail->SetVisible(true);
        }
        // A map weapon shows its own area, and the one chosen is the one aimed.
        if (attacker && weapon->definition.f)
            MarkActingUnitReach(*world, weapon);
        if (attacker && overlay) {
            // While the player is browsing, the range covers every direction; a decision narrows
            // it to the unit's facing.
            SetWeaponRangeFilter(*overlay, *weapon, kFilterEveryDirection);
            overlay->weaponRange = true;
            overlay->bright = entry->second.usable;
        }
        break;
    case kEventLeave:
        if (m_owner.m_detail)
            m_owner.m_detail->SetVisible(false);
        if (attacker && overlay)
            overlay->weaponRange = false;
        break;
    case kEventDecide:
        // An unusable weapon leaves the state at kOpen, so the ring stays up and another can be
        // chosen.
        if (!entry->second.usable || !weapon)
            return;
        if (attacker && weapon->definition.f)
            MarkActingUnitReach(*world, weapon);
        // Pushed before kChosen is set, because that state makes Update start the exit, at whose
        // end the result is read.
        WeaponSelectResult{entry->second.weaponId}.Push(ctx);
        m_owner.SetState(kChosen);
        if (overlay && unit)
            SetWeaponRangeFilter(*overlay, *weapon, unit->placement.facing);
        break;
    default: break;
    }
}

} // namespace VDR
