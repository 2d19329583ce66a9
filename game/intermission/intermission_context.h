// The intermission's shared record: the party as units with chips, the item holder table and
// the screen-to-screen variables; the fixed table of linked character forms; building the
// units from the progress store (with the VICTORY flag and the ace); and the sort of the unit
// list.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "game/data/inter_unit_status.h"
#include "game/gui/panel.h"
#include "game/gui/scene_context.h"
#include "game/gui/symbol_manager.h"

namespace VDR {

class CAbilityRegistry;
class CCharaDatabase;
class CGuiDef;
class CProgressStore;
class CScenarioEntry;
class CScenarioTable;
class CWeaponTable;

// The game's databases the intermission reads; null members are absent.
struct CInterDatabases {
    CProgressStore* progress = nullptr;
    CScenarioTable* scenarios = nullptr;
    CCharaDatabase* characters = nullptr;
    const CAbilityRegistry* items = nullptr;
    const CAbilityRegistry* skills = nullptr;
    const CAbilityRegistry* spirits = nullptr;
    const CWeaponTable* weapons = nullptr;
};

// One row of the item holder table: the stock count when the table was built, and one entry
// per equipped copy for each character that carries the item.
struct CInterItemHolder {
    std::int32_t itemIndex = -1;
    std::int32_t stockCount = 0;
    std::multiset<std::int32_t> holders;
};

class CIntermissionContext;

// One unit of the intermission, owned by the unit table. Its chip graphics come from its own
// symbols, so the chip goes before them.
class CInterUnit {
public:
    CInterUnit() = default;
    CInterUnit(const CInterUnit&) = delete;
    CInterUnit& operator=(const CInterUnit&) = delete;
    ~CInterUnit();

    // Loads the status's symbol file, makes "CHIP_SORT" from the context's definitions and
    // fills it. Without definitions (or without "CHIP_SORT") the unit has no chip.
    void BuildChip(CIntermissionContext& ctx);
    // Refills the chip's "SORT" row; with linked set also the rows of the partner forms.
    void RefreshChipRow(CIntermissionContext& ctx, bool linked);

    CPanel* Chip() const { return m_chip.get(); }

    // Creation order 1, 2, 3 ...; 0 for a unit outside the party.
    int index = 0;
    CInterUnitStatus status;
    CSymbolManager symbols;

private:
    std::unique_ptr<CPanel> m_chip;
};

// The base forms with their linked forms (character keys), tried from the top.
struct CLinkedFormRow {
    const char* base;
    std::array<const char*, 2> linked;  // null when the row has only one
};
inline constexpr std::array<CLinkedFormRow, 7> kLinkedForms = {{
    {"PLAYER_VESK_QRX", {"PLAYER_NOCTIS", "PLAYER_ISOLDRA"}},
    {"PLAYER_TEVA_LUMENTA", {"PLAYER_LUMENTA", nullptr}},
    {"PLAYER_TEMBRA_2", {"PLAYER_QUELLA_2", nullptr}},
    {"PLAYER_TEMBRA", {"PLAYER_QUELLA", nullptr}},
    {"PLAYER_KESTREL_SELDANE", {"PLAYER_LOSSIA_SELDANE", nullptr}},
    {"PLAYER_KESTREL_EX", {"PLAYER_LOSSIA_EX", nullptr}},
    {"PLAYER_KESTREL", {"PLAYER_LOSSIA", nullptr}},
}};

// The character id of a key in the boot-filled character names; -1 when absent.
std::int32_t CharaIdByKey(const char* key);
// The id is the key's character or descends from it.
bool IsCharaOrDescendantByKey(const CCharaDatabase& db, std::int32_t id, const char* key);
// The row of the first base that id is or descends from; null when none.
const CLinkedFormRow* FindLinkedFormRow(const CCharaDatabase& db, std::int32_t id);

// Refills the chip row of the unit of a character key, without its linked forms; nothing when
// the key has no unit.
void RefreshChipRowByKey(const char* key, CIntermissionContext& ctx);

// Sort keys of the unit list (the order screen's numbers).
enum InterSortKey : int { kSortId = 0, kSortLevel, kSortHp, kSortEn, kSortSp, kSortMorale, kSortNext };

class CIntermissionContext : public CSceneContext {
public:
    // Variables of the screens.
    enum Var : int {
        kVarUnit = 0, kVarExchange = 1, kVarSkillA = 2, kVarSkillB = 3, kVarEquipA = 4, kVarEquipB = 6,
        kVarChipsBuilt = 7, kVarUnitsChanged = 8, kVarEquipFlag = 9
    };

    CIntermissionContext();
    ~CIntermissionContext() override;

    int GetVariable(int id) const;
    void SetVariable(int id, int value) { variables[id] = value; }
    // Variables 0..9 to their starting values.
    void ResetVariables();

    CInterUnit* GetUnit(std::int32_t id) const;
    // The unit of variable 0.
    CInterUnit* GetCurrentUnit() const { return GetUnit(GetVariable(kVarUnit)); }
    // The current position to the first entry equal to variable 0 (the end when none).
    void SelectCurrentUnit();
    // Stable: ascending moves an id in front only for a strictly smaller value, descending
    // only for a strictly greater one. A key outside 0..6 sorts like key 0.
    void SortUnits(int key, int direction);
    // The value a unit shows for a sort key.
    static std::int64_t SortValue(CInterUnit& unit, int key);

    void ClearItemHolders() { itemHolders.clear(); }
    // Deletes every unit and empties the table and the list. Whoever shows chips forgets them
    // first.
    void ClearUnits();

    // The holder row of an item, made on demand.
    CInterItemHolder& HolderOf(std::int32_t itemIndex);

    std::list<std::int32_t> unitList;
    std::list<std::int32_t>::iterator current;
    std::map<std::int32_t, std::unique_ptr<CInterUnit>> unitTable;
    std::map<std::int32_t, std::unique_ptr<CInterItemHolder>> itemHolders;
    std::pair<std::int32_t, std::int32_t> exchangeSelection{-1, 0};

    // Where the units come from; set by the scene before a build.
    CInterDatabases databases;
    // The definitions the chips are made from (the scene's own); null: no chips.
    CGuiDef* definitions = nullptr;
};

// The rows of the progress store's item stock, ascending, each with an empty holder set.
void BuildItemHolders(CIntermissionContext& ctx);
// VICTORY from the next chapter's normal expert value; false (VICTORY 0, logged) when the
// next chapter has no entry.
bool EvaluateVictory(CProgressStore& progress, const CScenarioTable* scenarios);
// The units of every roster record (party members numbered, with their linked forms, and
// chips), the ace into the summary's ACEPILOT, VICTORY first. The table must be empty.
void BuildUnits(CIntermissionContext& ctx);

} // namespace VDR
