// The item page "ITEM_EQUP": the party's items as buttons and the unit's slots; pointing at
// either previews the unit's battle values with the change, deciding equips or removes at
// once. An item whose every copy is carried elsewhere is handed to the exchange page.
#pragma once

#include <array>
#include <cstdint>

#include "game/intermission/inter_status_menu.h"
#include "game/intermission/sub_panel.h"

namespace VDR {

class CAbilityRegistry;
class CCtrlPanel;
class CGuiDef;
class CIntermissionContext;

// The six battle values the item pages compare: HP, EN, quickness, toughness, move, jump.
void FillBattleValues(IPanel* panel, CInterUnitStatus& status);
// Each number of change gets look 0 (equal), 1 (higher) or 2 (lower) against current.
void CompareBattleValues(IPanel* current, IPanel* change);

// Holder-table moves: one copy of item carried by characterId more, or one fewer (nothing
// when it carries none). Free copies = stock count - carried copies.
void AddItemHolder(CIntermissionContext& ctx, std::int32_t itemIndex, std::int32_t characterId);
void RemoveItemHolder(CIntermissionContext& ctx, std::int32_t itemIndex, std::int32_t characterId);
std::int32_t FreeItemCopies(const CIntermissionContext& ctx, std::int32_t itemIndex);

class CItemEquipPanel : public CInterSubPanel, public IInterPageRefresh {
public:
    static constexpr int kItemPlaces = 28;
    static constexpr int kItemsPerRow = 7;
    static constexpr int kMaxSlots = 4;
    // Variable 4's mark for a removal.
    static constexpr int kRemoval = 2147483647;

    void Build(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override;
    // An item button (event value: its list position); decide, focus and leave.
    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx) override;
    void OnSlotButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void RefreshValues(CInterUnitStatus& status, CSceneContext& ctx) override;

    std::int32_t ListedItem(int position) const;
    CGuiObject* ItemButton(int position) const;

private:
    void Preview(CSceneContext& ctx);
    void PreviewChange(std::int32_t removed, std::int32_t added);
    void Apply(CSceneContext& ctx);
    void Unequip(CIntermissionContext& ic, std::int32_t item, int slot);
    void BuildItemList(CIntermissionContext& ic, CSceneContext& ctx);
    void ShowSlotItem(CGuiObject* button, int slot, std::int32_t item, CSceneContext& ctx);
    void ShowItemNumber(bool shown, int value, int maximum);

    CInterUnitStatus* m_status = nullptr;
    const CAbilityRegistry* m_items = nullptr;
    CGuiDef* m_defs = nullptr;
    std::array<std::int32_t, kMaxSlots> m_slotItems{-1, -1, -1, -1};
    std::array<std::int32_t, kItemPlaces> m_itemList{};
    int m_slotCount = 0;
    int m_pointedSlot = -1;
    IPanel* m_itemView = nullptr;
    CGuiObject* m_itemNumber = nullptr;
    CCtrlPanel* m_setItems = nullptr;
    IPanel* m_current = nullptr;
    IPanel* m_change = nullptr;
};

} // namespace VDR
