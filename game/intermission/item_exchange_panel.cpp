/*
 * Lists the units that carry a chosen item and moves one copy to the current unit. Reset reads the
 * selection from the shared intermission context, borrows the holders' chips and binds them to
 * OnButton. Focus there runs Preview, and a decision runs Commit. A decision or a cancel sets
 * kHandBack, and a later Update then calls Leave, which returns the chips and sends kNotifyEquip.
 * Since the chips are on loan, ForgetBorrowedChips has to run before their container is replaced
 * or destroyed.
 */
#include "game/intermission/item_exchange_panel.h"

#include <string>

#include "engine/core/sjis_text.h"
#include "game/data/ability_effect.h"
#include "game/gui/help_once.h"
#include "game/data/inter_unit_status.h"
#include "game/gui/button.h"
#include "game/gui/game_input.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/panel.h"
#include "game/gui/scene_base.h"
#include "game/gui/scene_context.h"
#include "game/intermission/inter_panel.h"
#include "game/intermission/intermission_context.h"
#include "game/intermission/intermission_scene.h"
#include "game/intermission/item_equip_panel.h"
#include "game/gui/ability_look.h"

namespace VDR {

using orvascoEngine::ref_ptr;

namespace {

const std::string& CarriedCountLabel()
{
    // A function-local static: the conversion runs once, on the first call, not for each chip that
    // Reset labels.
    static const std::string label = orvascoEngine::Utf8ToSjis("所持数：");
    return label;
}

} // namespace

// The base destructor frees the screen after this body has run, so m_setCharas still points at a
// live panel here.
CItemExchangePanel::~CItemExchangePanel() { ForgetBorrowedChips(); }

void CItemExchangePanel::ForgetBorrowedChips()
{
    // The container drops the chips while they still carry the keys it knows them by; the loop
    // below changes those keys.
    if (m_setCharas)
        m_setCharas->ForgetAllChildren();
    for (const CBorrowedChip& borrowed : m_borrowed) {
        borrowed.chip->SetKey(borrowed.key);
        borrowed.chip->SetDrawState(borrowed.place);
        borrowed.chip->SetParentPointer(borrowed.parent);
    }
    // With the list empty, a repeated call restores nothing. That matters because Reset calls this
    // and can then reach Leave, which calls it again.
    m_borrowed.clear();
}

void CItemExchangePanel::Build(CSceneContext& ctx)
{
    m_defs = SceneGuiDef(ctx);
    CIntermissionContext* ic = InterContextOf(ctx);
    m_items = ic ? ic->databases.items : nullptr;
    if (!MakeScreen(ctx, "PANEL_ITEM2"))
        return;
    m_current = dynamic_cast<IPanel*>(Screen()->FindChild("CURRENT_STATUS"));
    m_change = dynamic_cast<IPanel*>(Screen()->FindChild("CHANGE_STATUS"));
}

void CItemExchangePanel::Process(CSceneContext& ctx)
{
    CInterSubPanel::Process(ctx);
    if (ctx.isUpdatePass && IsActive())
        Update(ctx);
}

void CItemExchangePanel::Update(CSceneContext& ctx)
{
    // Tested before the input, so a page that has already decided leaves without waiting for a
    // cancel.
    if (GetState() == kHandBack) {
        Leave(ctx);
        return;
    }
    if (ctx.input && ctx.input->GetButton(kButtonCancel) == kButtonReleased)
        SetState(kHandBack);
}

void CItemExchangePanel::Leave(CSceneContext& ctx)
{
    // Back to kInUse first, or the next Update would leave again. The chips are home before the
    // notification, so its handler finds them under their old parents.
    SetState(kInUse);
    ForgetBorrowedChips();
    Notify(kNotifyEquip, ctx);
}

void CItemExchangePanel::Reset(CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    if (!ic || ic->GetVariable(CIntermissionContext::kVarChipsBuilt) == 0)
        return;
    CInterUnit* unit = ic->GetCurrentUnit();
    // Commit needs a unit with a roster record and a target slot; without them the page hands back
    // at once and shows nothing.
    if (ic->GetVariable(CIntermissionContext::kVarUnit) < 0 || ic->GetVariable(CIntermissionContext::kVarEquipA) < 0 ||
        !unit || !unit->status.roster || !Screen()) {
        Leave(ctx);
        return;
    }
    if (ctx.gameRoot)
        ctx.gameRoot->HideTip();
    ic->SetVariable(CIntermissionContext::kVarUnitsChanged, 1);
    // -1 means that no candidate has the focus; OnButton stores the focused index here.
    ic->SetVariable(CIntermissionContext::kVarExchange, -1);
    const auto [item, slot] = ic->exchangeSelection;

    if (auto* now = dynamic_cast<CHoverGraphic*>(Screen()->FindChild("SETITEM"))) {
        // A negative item id means the slot is empty, and the plain "PERGE_G" graphic is shown in
        // its place.
        const std::int32_t inSlot = unit->status.GetItemAtSlot(slot);
        if (inSlot >= 0 && m_items)
            ApplyAbilityGraphic(*m_items, now, inSlot);
        else if (m_defs)
            m_defs->ApplyGraphicDef(now, "PERGE_G");
    }
    if (auto* next = dynamic_cast<CHoverGraphic*>(Screen()->FindChild("CHANGEITEM")); next && m_items)
        ApplyAbilityGraphic(*m_items, next, item);

    // A fresh "SET_CHARAS"; the old one lets go of its borrowed chips first.
    ForgetBorrowedChips();
    CPanel* charas = MakeInterPanel(m_defs, "SET_CHARAS");
    if (charas) {
        // The name needs a key before ReplaceChild can address the child by it.
        if (Screen()->FindChildKey("SET_CHARAS") < 0)
            Screen()->RegisterChildName("SET_CHARAS");
        (void)Screen()->ReplaceChild(charas, "SET_CHARAS", true);
    } else {
        // Without a new panel m_setCharas becomes null, the loop below accepts no holder, and the
        // page leaves through the empty candidate list.
        Screen()->DeleteChild("SET_CHARAS");
    }
    m_setCharas = charas;

    m_candidates.clear();
    const std::int32_t self = unit->status.roster->characterId;
    const auto row = ic->itemHolders.find(item);
    if (row != ic->itemHolders.end()) {
        const std::multiset<std::int32_t>& holders = row->second->holders;
        GuiHandler handler;
        // Bound through the base class; OnButton is virtual, so the call still arrives at this
        // class's version.
        handler.BindMember(static_cast<CInterSubPanel*>(this), &CInterSubPanel::OnButton);
        // The multiset has one entry per carried copy, and upper_bound jumps to the next distinct
        // holder. For {4, 4, 7} the loop visits 4 and then 7, and count(4) puts 2 in the tooltip.
        for (auto it = holders.begin(); it != holders.end(); it = holders.upper_bound(*it)) {
            if (*it == self || static_cast<int>(m_candidates.size()) == kMaxCandidates)
                continue;
            CInterUnit* other = ic->GetUnit(*it);
            CPanel* chip = other ? other->Chip() : nullptr;
            // A holder without a unit or a chip has nothing to show; nor has a record whose
            // character is shown on another record (a linked form with a record of its own):
            // its copies cannot be reached from the intermission.
            if (!chip || !m_setCharas || !other->status.roster || other->status.roster->characterId != *it)
                continue;
            // k ties three things together: the index in m_candidates, the event value of the chip
            // and its place name. The first holder has k = 0 and sits in "CHIP1".
            const int k = static_cast<int>(m_candidates.size());
            m_candidates.push_back(*it);
            if (CGuiObject* sort = chip->FindChild("SORT"))
                sort->SetVisible(false);
            if (auto* button = dynamic_cast<CButton*>(chip->FindChild("CHIP"))) {
                button->SetTooltipText(CarriedCountLabel() + std::to_string(holders.count(*it)));
                BindHandler(button, handler, k);
            }
            const std::string place = "CHIP" + std::to_string(k + 1);
            if (m_setCharas->FindChildKey(place) < 0)
                m_setCharas->RegisterChildName(place);
            CDrawState shownAt;
            // Saved before ReplaceChild, which gives the chip a new container; afterwards the key,
            // parent and place of its home could no longer be read from it.
            m_borrowed.push_back({chip, chip->GetKey(), chip->GetParent().get(), *chip->GetDrawState(shownAt, false)});
            (void)m_setCharas->ReplaceChild(chip, place, true);
        }
    }
    if (m_setCharas) {
        // Places without a candidate are removed: with three candidates, "CHIP4" to "CHIP9" go.
        for (int k = static_cast<int>(m_candidates.size()); k < kMaxCandidates; ++k)
            m_setCharas->DeleteChild("CHIP" + std::to_string(k + 1));
    }
    if (m_candidates.empty()) {
        Leave(ctx);
        return;
    }
    // Both status panels stay hidden until a chip gets the focus, as there is nothing to compare
    // before that.
    SetShown(m_current, false);
    SetShown(m_change, false);
    SetState(kInUse);
    ShowHelpOnce(kHelpTopic, "INTER_ITEM_CHANGE", ic->databases.progress, ctx);
}

void CItemExchangePanel::OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    const int k = event->value;
    if (!ic || k < 0 || k >= static_cast<int>(m_candidates.size()))
        return;
    if (IsFocusEvent(event)) {
        ic->SetVariable(CIntermissionContext::kVarExchange, k);
        Preview(*ic, k);
        SetShown(m_current, true);
        SetShown(m_change, true);
    } else if (IsLeaveEvent(event)) {
        // A leave event can arrive after another chip has taken the focus. If chip 2 is focused
        // and chip 1 then reports its leave, the stored index is 2 and the panels stay up.
        if (ic->GetVariable(CIntermissionContext::kVarExchange) != k)
            return;
        ic->SetVariable(CIntermissionContext::kVarExchange, -1);
        SetShown(m_current, false);
        SetShown(m_change, false);
    } else if (IsDecideEvent(event)) {
        // The page closes even when Commit returns early. The chips are released in a later
        // Update, not inside the event of the chip that was pressed.
        Commit(*ic, ctx, k);
        SetState(kHandBack);
    }
}

void CItemExchangePanel::Preview(CIntermissionContext& ic, int k)
{
    CInterUnit* other = ic.GetUnit(m_candidates[static_cast<size_t>(k)]);
    if (!other)
        return;
    const std::int32_t item = ic.exchangeSelection.first;
    FillBattleValues(m_current, other->status);
    // The live status is changed for a moment: the item's effect is taken off, the values are
    // read, and the effect is put back with the same arguments. Both calls hang on the same
    // m_items test; running just one would leave the holder's status altered.
    if (m_items)
        m_items->RemoveFromStatus(&other->status, 0, item);
    FillBattleValues(m_change, other->status);
    if (m_items)
        m_items->ApplyToStatus(&other->status, 0, item);
    CompareBattleValues(m_current, m_change);
}

void CItemExchangePanel::Commit(CIntermissionContext& ic, CSceneContext& ctx, int k)
{
    CInterUnit* unit = ic.GetCurrentUnit();
    const auto [item, slot] = ic.exchangeSelection;
    CInterUnit* other = ic.GetUnit(m_candidates[static_cast<size_t>(k)]);
    if (!unit || !other || !m_items || !unit->status.roster || !other->status.roster)
        return;
    // The holder gives up its copy first. If that fails, nothing else has been touched yet,
    // neither the holder index nor the current unit.
    if (!other->status.UnequipItem(item, *m_items))
        return;
    // The holder index has to follow each change of equipment, because Reset builds the candidate
    // list and the copy counts from it.
    RemoveItemHolder(ic, item, other->status.roster->characterId);
    // The current unit's item leaves the target slot itself.
    const std::int32_t inSlot = unit->status.GetItemAtSlot(slot);
    if (inSlot >= 0 && unit->status.UnequipItemAt(slot, *m_items))
        RemoveItemHolder(ic, inSlot, unit->status.roster->characterId);
    unit->status.EquipItem(item, slot, *m_items);
    AddItemHolder(ic, item, unit->status.roster->characterId);
    // Sent after both units and the index are up to date, so the listeners read the finished
    // exchange.
    for (int code : {kNotifyHeader, kNotifyAbilities, kNotifyBattle, kNotifyWeapons})
        Notify(code, ctx);
    unit->RefreshChipRow(ic, true);
    other->RefreshChipRow(ic, true);
}

} // namespace VDR
