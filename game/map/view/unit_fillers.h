// Free functions that write a character or a map unit into screen panels: the status header
// (face, name, gauges, level, morale), a unit-list row, the battle values and the lists of
// fundamental values, skills, talents, spirit commands and items. The map forms read a unit
// with its map status (current values, side, units shown without identity); the between-maps
// forms read a between-maps status with its roster record. Only children that the panel has
// are filled; a list without enough rows has the rest left out (logged once per list).
#pragma once

#include <string>

#include "game/data/chara_values.h"

namespace VDR {

class CAbilityRegistry;
class CGuiObject;
class CInterUnitStatus;
class CMapUnit;
class CPanel;
class CSceneContext;
class CSymbolManager;
class CUnitStatus;
class IPanel;

// The registries whose texts and graphics the lists show; null members show none.
struct CFillerRegistries {
    const CAbilityRegistry* skills = nullptr;
    const CAbilityRegistry* spirits = nullptr;
    const CAbilityRegistry* items = nullptr;
};

// Appends value in decimal for the skills with levels (ids 0..6, 18, 50) when it is above 0.
void AppendStatBonusValue(int skillId, int value, std::string& text);
void AppendSkillEntryLevel(const CIdValue& entry, std::string& text);
// The SP a spirit slot shows: what using it takes (GetEffectiveSpiritCost).
int ShownSpiritCost(int spiritId, int cost, bool concent);

// The name plate of a face number ("UNKNOWN_G" of the overlay symbols for -1), on a face
// object or a plain graphic (the definitions' "<name" element).
void ShowFaceName(CGuiObject* obj, int faceId, CSceneContext& ctx);

// "STR", "MGC", "HIT", "AVD", "DEF", "SKL".
void FillBasicStats(IPanel& panel, CUnitStatus& status);
// Skill rows: the status's skill levels, then the roster's trained skills.
void FillSkillList(CPanel& list, CInterUnitStatus& status, const CFillerRegistries& regs);
void FillMapSkillList(CPanel& list, CMapUnit& unit, const CFillerRegistries& regs);
void FillTalentList(CPanel& list, CUnitStatus& status, const CFillerRegistries& regs);
// Six rows, one per spirit slot: an empty slot shows its name ("--------") alone, inactive.
void FillSpiritList(CPanel& list, CUnitStatus& status, const CFillerRegistries& regs);
// The carried items in slot order.
void FillItemList(CPanel& list, CUnitStatus& status, const CFillerRegistries& regs);
// "BASIC", "SKILL", "TALENT", "SPIRITS", "ITEM".
void FillUnitAbilityLists(IPanel& panel, CInterUnitStatus& status, const CFillerRegistries& regs);
void FillMapUnitAbilityLists(IPanel& panel, CMapUnit& unit, const CFillerRegistries& regs);

// Between maps: face, "STATUS" with the player colour, name, full gauges, level, next, morale.
void FillUnitHeader(IPanel& panel, CInterUnitStatus& status, CSceneContext& ctx);
// On the map: known false hides the name ("UNKNOWN_G"), the numbers, level, next and morale
// and shows full bars.
void FillMapUnitHeader(IPanel& panel, CMapUnit& unit, CSceneContext& ctx, bool known);
// A unit-list row: "ID", "LV", "HP", "EN", "SP", "NEXT", "MENTAL" (each value in the child
// "NUM" or the gauge "GAGE" of that child).
void FillUnitRow(IPanel& panel, int idNumber, CUnitStatus& status);
void FillMapUnitRow(IPanel& panel, int idNumber, CMapUnit& unit);
// The chip button from the entry's own symbols ("BUTTON_INTER") and the row in "SORT".
void FillUnitListEntry(IPanel& panel, int idNumber, CInterUnitStatus& status, CSymbolManager* chips);
// "MOVE", "JUMP", "QUICK", "TOUGH", "PENALTY", "GEKITSUI", the nature page of "CHARACTER",
// and "GOLD_KINOKO" from 50 kills.
void FillUnitBattleStats(IPanel& panel, CUnitStatus& status);

} // namespace VDR
