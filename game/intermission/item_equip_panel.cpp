/*
 * Runs the equip page through two context variables: kVarEquipA holds the choice (a list position,
 * kRemoval, or -1 for none) and kVarEquipB the target slot. The button handlers write them, then
 * call Preview, which tries the change on the unit's status and undoes it, or Apply, which keeps
 * it. Build finds the widgets and has to come before Reset, which loads the current unit's slots
 * and picks the target. Apply ends in Reset, so the page starts afresh from the changed unit. The
 * context's holder table decides whether a copy is free.
 */
#include "game/intermission/item_equip_panel.h"

#include <string>

#include "engine/core/error_log.h"
#include "game/data/ability_effect.h"
#include "game/data/inter_unit_status.h"
#include "game/gui/button.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/scene_base.h"
#include "game/gui/scene_context.h"
#include "game/intermission/intermission_context.h"
#include "game/intermission/intermission_scene.h"
#include "game/gui/ability_look.h"

namespace VDR {

using orvascoEngine::CErrorLog;
using orvascoEngine::ref_ptr;

namespace {

// FillBattleValues pairs these names with its values by position and counts six of them itself, so
// a new name needs a change there too.
constexpr const char* kItemPageValueNames[] = {"HP", "EN", "QUICK", "TOUGH", "MOVE", "JUMP"};

// Rows and items count from 1 in the definition: position 9 gives 9 / 7 + 1 = 2 and 9 % 7 + 1 = 3,
// so "ROW2/ITEM3"; the last, 27, is "ROW4/ITEM7".
std::string ItemButtonPath(int position)
{
    return "ROW" + std::to_string(position / CItemEquipPanel::kItemsPerRow + 1) + "/ITEM" +
           std::to_string(position % CItemEquipPanel::kItemsPerRow + 1);
}

bool IsSlot(int value, int count) { return value >= 0 && value < count; }

} // namespace

void FillBattleValues(IPanel* panel, CInterUnitStatus& status)
{
    if (!panel)
        return;
    const int values[] = {status.GetHp(), status.GetEn(), status.GetQuick(), status.GetTough(), status.GetMove(),
                          status.GetJump()};
    for (int i = 0; i < 6; ++i)
        SetNumberValue(dynamic_cast<CNumberBase*>(panel->FindChild(kItemPageValueNames[i])), values[i]);
}

// Compares the numbers as the two panels show them, so both have to be filled first. With 100 in
// current, 120 in change gets look 1 and 80 gets look 2.
void CompareBattleValues(IPanel* current, IPanel* change)
{
    if (!current || !change)
        return;
    for (const char* name : kItemPageValueNames) {
        const int now = NumberValue(dynamic_cast<CNumberBase*>(current->FindChild(name)));
        auto* after = dynamic_cast<CNumberBase*>(change->FindChild(name));
        const int value = NumberValue(after);
        SetNumberLook(after, value == now ? 0 : value > now ? 1 : 2);
    }
}

void AddItemHolder(CIntermissionContext& ctx, std::int32_t itemIndex, std::int32_t characterId)
{
    // One entry per carried copy: FreeItemCopies subtracts the size of this container.
    ctx.HolderOf(itemIndex).holders.insert(characterId);
}

void RemoveItemHolder(CIntermissionContext& ctx, std::int32_t itemIndex, std::int32_t characterId)
{
    auto row = ctx.itemHolders.find(itemIndex);
    if (row == ctx.itemHolders.end())
        return;
    auto& holders = row->second->holders;
    // Erasing by iterator takes out a single entry, so further copies carried by the same
    // character stay counted.
    if (auto it = holders.find(characterId); it != holders.end())
        holders.erase(it);
}

// A stock of 3 with two holder entries leaves 1. An item without a row gives 0, which Apply treats
// like one with no copy left.
std::int32_t FreeItemCopies(const CIntermissionContext& ctx, std::int32_t itemIndex)
{
    auto row = ctx.itemHolders.find(itemIndex);
    if (row == ctx.itemHolders.end())
        return 0;
    return row->second->stockCount - static_cast<std::int32_t>(row->second->holders.size());
}

void CItemEquipPanel::Build(CSceneContext& ctx)
{
    m_defs = SceneGuiDef(ctx);
    CIntermissionContext* ic = InterContextOf(ctx);
    m_items = ic ? ic->databases.items : nullptr;
    // The array starts zeroed, and 0 counts as an item index here; -1 marks an empty place.
    m_itemList.fill(-1);
    if (!MakeScreen(ctx, "PANEL_ITEM1"))
        return;
    m_itemView = dynamic_cast<IPanel*>(Screen()->FindChild("ITEM_VIEW"));
    // The position becomes the event's value, which OnButton uses as an index into m_itemList.
    for (int p = 0; p < kItemPlaces; ++p)
        BindButton(ItemButtonPath(p), p, m_itemView ? m_itemView : Screen());
    m_itemNumber = Screen()->FindChild("ITEM_NUMBER");
    m_setItems = dynamic_cast<CCtrlPanel*>(Screen()->FindChild("SET_ITEMS"));
    if (m_setItems) {
        GuiHandler slots;
        slots.BindMember(this, &CItemEquipPanel::OnSlotButton);
        for (int n = 1; n <= kMaxSlots; ++n) {
            auto* page = dynamic_cast<IPanel*>(m_setItems->FindChild("SET" + std::to_string(n)));
            // Page SETn has n buttons, named from 1 but reporting from 0: ITEM2 of SET3 sends slot
            // 1. A missing page is skipped by the loop condition.
            for (int s = 0; page && s < n; ++s) {
                if (auto* button = dynamic_cast<CButton*>(page->FindChild("ITEM" + std::to_string(s + 1))))
                    BindHandler(button, slots, s);
            }
        }
    }
    m_current = dynamic_cast<IPanel*>(Screen()->FindChild("CURRENT_STATUS"));
    m_change = dynamic_cast<IPanel*>(Screen()->FindChild("CHANGE_STATUS"));
}

CGuiObject* CItemEquipPanel::ItemButton(int position) const
{
    if (position < 0 || position >= kItemPlaces || !Screen())
        return nullptr;
    // The same parent as in Build: the item view, or the whole screen where the definition has no
    // view.
    return (m_itemView ? m_itemView : Screen())->FindByPath(ItemButtonPath(position));
}

// Out of range and empty both read -1, so kVarEquipA can be passed in unchecked, be it -1 or
// kRemoval.
std::int32_t CItemEquipPanel::ListedItem(int position) const
{
    return position >= 0 && position < kItemPlaces ? m_itemList[static_cast<size_t>(position)] : -1;
}

void CItemEquipPanel::BuildItemList(CIntermissionContext& ic, CSceneContext& ctx)
{
    m_itemList.fill(-1);
    for (int p = 0; p < kItemPlaces; ++p)
        SetShown(ItemButton(p), false);
    int p = 0;
    for (const auto& [index, holder] : ic.itemHolders) {
        if (p == kItemPlaces) {
            // The loop goes on after the last place is taken, so each item left out is logged.
            CErrorLog::Instance().Out("intermission: item %d has no place on the item list", static_cast<int>(index));
            continue;
        }
        m_itemList[static_cast<size_t>(p)] = index;
        CGuiObject* button = ItemButton(p);
        if (auto* look = dynamic_cast<CStateButton*>(button); look && m_items) {
            ApplyAbilityButton(*m_items, look, index);
            BindButton(ItemButtonPath(p), p, m_itemView ? m_itemView : Screen());
        }
        if (button) {
            button->SetState(kButtonNormal);
            SetShown(button, true);
            button->Reset(ctx);
        }
        ++p;
    }
    // While this is nonzero Reset keeps the list as it stands; setting it to 0 makes the next
    // Reset build it again.
    ic.SetVariable(CIntermissionContext::kVarEquipFlag, 1);
}

// A negative item gives the slot the "EMPTY_ITEM" look. The slot handler is bound again after
// either look, with the slot as its event value.
void CItemEquipPanel::ShowSlotItem(CGuiObject* button, int slot, std::int32_t item, CSceneContext& ctx)
{
    auto* look = dynamic_cast<CStateButton*>(button);
    if (!look)
        return;
    if (item >= 0 && m_items)
        ApplyAbilityButton(*m_items, look, item);
    else if (item < 0 && m_defs)
        m_defs->ApplyButtonDef(look, "EMPTY_ITEM");
    GuiHandler slots;
    slots.BindMember(this, &CItemEquipPanel::OnSlotButton);
    BindHandler(look, slots, slot);
    look->Reset(ctx);
}

void CItemEquipPanel::ShowItemNumber(bool shown, int value, int maximum)
{
    if (!m_itemNumber)
        return;
    m_itemNumber->SetVisible(shown);
    if (auto* counter = dynamic_cast<CRemainObject*>(m_itemNumber)) {
        counter->Max().SetValue(maximum);
        counter->SetValue(value);
    } else {
        // A plain number has no maximum to show, so only the value is set.
        SetNumberValue(dynamic_cast<CNumberBase*>(m_itemNumber), value);
    }
}

void CItemEquipPanel::Reset(CSceneContext& ctx)
{
    if (ctx.gameRoot)
        ctx.gameRoot->HideTip();
    CIntermissionContext* ic = InterContextOf(ctx);
    if (!ic)
        return;
    // Both are cleared before anything is read, so no choice or target made for an earlier unit
    // carries over.
    ic->SetVariable(CIntermissionContext::kVarEquipA, -1);
    ic->SetVariable(CIntermissionContext::kVarEquipB, -1);
    m_pointedSlot = -1;
    if (ic->GetVariable(CIntermissionContext::kVarEquipFlag) == 0)
        BuildItemList(*ic, ctx);
    m_status = CurrentStatus(ctx);
    // Slots past the unit's count stay -1. Without a status the count is 0, so the slot handler
    // and Apply turn every slot away.
    m_slotItems.fill(-1);
    m_slotCount = m_status ? m_status->itemSlots : 0;
    // Slot counts outside 1..4 are none.
    if (m_slotCount < 1 || m_slotCount > kMaxSlots)
        m_slotCount = 0;
    if (m_setItems) {
        SetShown(m_setItems, m_slotCount > 0);
        if (m_slotCount > 0) {
            const std::string name = "SET" + std::to_string(m_slotCount);
            m_setItems->SelectByName(name);
            auto* page = dynamic_cast<IPanel*>(m_setItems->FindChild(name));
            for (int s = 0; s < m_slotCount; ++s) {
                m_slotItems[static_cast<size_t>(s)] = m_status->GetItemAtSlot(s);
                if (page)
                    ShowSlotItem(page->FindChild("ITEM" + std::to_string(s + 1)), s, m_slotItems[static_cast<size_t>(s)], ctx);
            }
        }
    } else if (m_status) {
        // Without the slot pages there is nothing to show, but the target search below and the
        // previews still need the items.
        for (int s = 0; s < m_slotCount; ++s)
            m_slotItems[static_cast<size_t>(s)] = m_status->GetItemAtSlot(s);
    }
    ShowItemNumber(false, 0, 0);
    // The first empty slot becomes the target: items {5, -1, 7} give slot 1. With all slots full
    // it stays -1, and OnButton then refuses to equip until one is emptied.
    for (int s = 0; s < m_slotCount; ++s) {
        if (m_slotItems[static_cast<size_t>(s)] < 0) {
            ic->SetVariable(CIntermissionContext::kVarEquipB, s);
            break;
        }
    }
    if (m_status) {
        // Both panels get the same values, so the comparison clears the higher and lower looks of
        // an earlier preview.
        FillBattleValues(m_current, *m_status);
        FillBattleValues(m_change, *m_status);
        CompareBattleValues(m_current, m_change);
    }
}

// Shows the status handed in, not m_status, and drops a previewed change from the numbers; the
// choice and target variables stay.
void CItemEquipPanel::RefreshValues(CInterUnitStatus& status, CSceneContext& ctx)
{
    FillBattleValues(m_current, status);
    FillBattleValues(m_change, status);
    CompareBattleValues(m_current, m_change);
}

void CItemEquipPanel::OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    if (!ic || !m_status)
        return;
    const int p = event->value;
    const int choice = ic->GetVariable(CIntermissionContext::kVarEquipA);
    if (IsDecideEvent(event)) {
        if (ic->GetVariable(CIntermissionContext::kVarEquipB) == -1)
            return;
        // Set before Apply, which reads the choice from the variable and not from an argument.
        ic->SetVariable(CIntermissionContext::kVarEquipA, p);
        if (CGuiObject* button = ItemButton(p))
            button->Reset(ctx);
        Apply(ctx);
    } else if (IsFocusEvent(event)) {
        if (choice == p)
            return;
        ic->SetVariable(CIntermissionContext::kVarEquipA, p);
        Preview(ctx);
    } else if (IsLeaveEvent(event)) {
        // The next button's focus may come before this one's leave. With 4 chosen, a late leave
        // from 3 is ignored, or it would wipe the preview of 4; kRemoval from a slot is kept the
        // same way.
        if (choice >= 0 && choice != p)
            return;
        ic->SetVariable(CIntermissionContext::kVarEquipA, -1);
        Preview(ctx);
    }
}

void CItemEquipPanel::OnSlotButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    const int s = event->value;
    if (!ic || !m_status || !IsSlot(s, m_slotCount))
        return;
    // Kept so that pointing at a slot can borrow the variable for its preview and put it back.
    const int target = ic->GetVariable(CIntermissionContext::kVarEquipB);
    if (IsDecideEvent(event)) {
        if (m_slotItems[static_cast<size_t>(s)] < 0)
            return;
        // Here the target is not put back: Apply needs this slot, and its Reset picks a new
        // target.
        ic->SetVariable(CIntermissionContext::kVarEquipB, s);
        ic->SetVariable(CIntermissionContext::kVarEquipA, kRemoval);
        Apply(ctx);
    } else if (IsFocusEvent(event)) {
        // One slot is pointed at until its own leave arrives; focus from another is ignored
        // meanwhile.
        if (m_pointedSlot != -1)
            return;
        m_pointedSlot = s;
        ic->SetVariable(CIntermissionContext::kVarEquipA, kRemoval);
        ic->SetVariable(CIntermissionContext::kVarEquipB, s);
        Preview(ctx);
        // Put back so that a later decide on an item still fills the empty slot. With items {5,
        // -1}, pointing at slot 0 previews losing 5, then the target is 1 again.
        ic->SetVariable(CIntermissionContext::kVarEquipB, target);
    } else if (IsLeaveEvent(event)) {
        if (m_pointedSlot != -1 && m_pointedSlot != s)
            return;
        m_pointedSlot = -1;
        ic->SetVariable(CIntermissionContext::kVarEquipB, -1);
        ic->SetVariable(CIntermissionContext::kVarEquipA, -1);
        // With choice and target both -1 Preview falls back to the unit's plain values.
        Preview(ctx);
        ic->SetVariable(CIntermissionContext::kVarEquipB, target);
    }
}

void CItemEquipPanel::Preview(CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    if (!ic || !m_status)
        return;
    const int choice = ic->GetVariable(CIntermissionContext::kVarEquipA);
    const int target = ic->GetVariable(CIntermissionContext::kVarEquipB);
    const std::int32_t inSlot = IsSlot(target, m_slotCount) ? m_slotItems[static_cast<size_t>(target)] : -1;
    // Tested before the list lookup, where kRemoval would read as no item and the preview would
    // show no change.
    if (choice == kRemoval) {
        ShowItemNumber(false, 0, 0);
        PreviewChange(inSlot, -1);
        return;
    }
    const std::int32_t item = ListedItem(choice);
    if (item < 0) {
        ShowItemNumber(false, 0, 0);
        PreviewChange(-1, -1);
        return;
    }
    const auto row = ic->itemHolders.find(item);
    ShowItemNumber(true, FreeItemCopies(*ic, item), row != ic->itemHolders.end() ? row->second->stockCount : 0);
    // An occupied target is previewed as a swap: its item goes as the new one comes.
    PreviewChange(inSlot, item);
}

void CItemEquipPanel::PreviewChange(std::int32_t removed, std::int32_t added)
{
    if (!m_status)
        return;
    if ((removed < 0 && added < 0) || !m_items) {
        FillBattleValues(m_change, *m_status);
    } else {
        // Tried on and taken off again: the status and its bonus record end as they were.
        if (removed >= 0)
            m_items->RemoveFromStatus(m_status, 0, removed);
        // The status itself is changed for a moment, so nothing may return between here and the
        // undoing below.
        if (added >= 0)
            m_items->ApplyToStatus(m_status, 0, added);
        FillBattleValues(m_change, *m_status);
        // Undone in reverse order. For 9 in place of 5: 5 off, 9 on, values read, 9 off, 5 on.
        if (added >= 0)
            m_items->RemoveFromStatus(m_status, 0, added);
        if (removed >= 0)
            m_items->ApplyToStatus(m_status, 0, removed);
    }
    CompareBattleValues(m_current, m_change);
}

void CItemEquipPanel::Unequip(CIntermissionContext& ic, std::int32_t item, int slot)
{
    if (!m_status || !m_items)
        return;
    // The holder entry goes only when the status gave the item up, which keeps the free count in
    // step with what units carry.
    if (m_status->UnequipItemAt(slot, *m_items) && m_status->roster)
        RemoveItemHolder(ic, item, m_status->roster->characterId);
}

void CItemEquipPanel::Apply(CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    CInterUnit* unit = ic ? ic->GetCurrentUnit() : nullptr;
    // A status that is not the current unit's means the unit changed without a Reset; the slots
    // held here are then stale, and nothing is applied.
    if (!unit || &unit->status != m_status || !m_items || !m_status->roster)
        return;
    const int choice = ic->GetVariable(CIntermissionContext::kVarEquipA);
    const int slot = ic->GetVariable(CIntermissionContext::kVarEquipB);
    if (!IsSlot(slot, m_slotCount))
        return;
    const std::int32_t inSlot = m_slotItems[static_cast<size_t>(slot)];
    if (choice == kRemoval) {
        // Removal and equipping are alternatives: the mark indexes no item.
        if (inSlot >= 0)
            Unequip(*ic, inSlot, slot);
    } else {
        const std::int32_t item = ListedItem(choice);
        if (item < 0)
            return;
        if (FreeItemCopies(*ic, item) <= 0) {
            // Stored before the notice so that its receiver can read the item and slot. Nothing
            // has been equipped yet, and the choice stays because Reset is not reached.
            ic->exchangeSelection = {item, slot};
            Notify(kNotifyExchange, ctx);
            return;
        }
        // The old item leaves first, so its copy is free again and its effect is gone before the
        // new one is put in.
        if (inSlot >= 0)
            Unequip(*ic, inSlot, slot);
        m_status->EquipItem(item, slot, *m_items);
        AddItemHolder(*ic, item, m_status->roster->characterId);
    }
    // Sent once status and holder table both hold the change, so that listeners read the new
    // state.
    for (int code : {kNotifyHeader, kNotifyAbilities, kNotifyBattle, kNotifyWeapons})
        Notify(code, ctx);
    unit->RefreshChipRow(*ic, true);
    // Reads the slots again and moves the target on: {5, -1, -1} with 9 put in slot 1 becomes {5,
    // 9, -1}, target 2.
    Reset(ctx);
}

} // namespace VDR
