// Fillers that write a weapon, a chapter and the campaign totals into panels built from the GUI
// definitions, shared by the map, the intermission and the save list. They keep no state and
// skip a child that a panel lacks.
#pragma once

#include <cstdint>
#include <string>

namespace VDR {

class CCtrlPanel;
class CProgressStore;
class CScenarioEntry;
class CTextObject;
class CWeapon;
class IPanel;

// Decimal text of a signed 64-bit value ("0", a leading "-", no grouping, no plus).
std::string NumberToString(std::int64_t value);

// Page keys of a control panel: the kind icon ("KAKUTOU1", "MAJUTSU1", "JOUTAI", "UP", "CURE",
// "REFILL", else "GATTAI") and the attribute icon named by the p, m, t, f flags; -1 for a page
// the panel lacks (or no flag at all).
int GetWeaponKindIcon(int kind, const CCtrlPanel& icon);
int GetWeaponAttrIcon(bool p, bool m, bool t, bool f, const CCtrlPanel& pmt);
// The child keys of those icons in a panel's name table; -1 when the panel lacks the name
// (or, for the attributes, when none is set: no lookup is made).
int GetWeaponKindIcon(int kind, const IPanel& panel);
int GetWeaponAttrIcon(bool p, bool m, bool t, bool f, const IPanel& panel);
// The page name of the attribute flags; empty for none.
std::string WeaponAttrPageName(bool p, bool m, bool t, bool f);

// "ICON": the kind page plus position (the weapon's place among its unit's weapons) when both
// name pages, else the empty page; made inactive. "PMT": the attribute page. "PEKE" hidden.
void FillWeaponIcon(IPanel& panel, const CWeapon& weapon, int position = 0);
// One weapon row: icon (withIcon), name (bold without the icon), power, both ranges, height.
void FillWeaponSummary(IPanel& panel, const CWeapon& weapon, bool withIcon, int position = 0);
// "RANGE1" with the one number when min equals max; otherwise "RANGE1_1" (max below 10) or
// "RANGE1_2" with "MIN" and "MAX".
void FillRangePicture(CCtrlPanel& picture, int minimum, int maximum);
// Hit and critical corrections (with plus), effect text, ammunition, EN and morale.
void FillWeaponDetail(IPanel& panel, const CWeapon& weapon, int enNow, int moraleNow);

// The effect description of a weapon; the weapon names are those the special weapons are
// looked up in. Visible when something was written.
void FillSpecialEffectText(CTextObject& text, const CWeapon& weapon);
// The description as text (what FillSpecialEffectText writes) and whether it is shown.
std::string SpecialEffectText(const CWeapon& weapon, bool* shown);
std::string StatusEffectText(const CWeapon& weapon);
std::string StatUpText(const CWeapon& weapon);
void AppendBonusEntry(const std::string& label, int value, std::string& text, int& perLine);

// Chapter number page and number, the title in brackets, the game level and the enemy training
// mark of a handed-over play. ignored has no effect.
void FillChapterPanel(IPanel& panel, const CScenarioEntry* entry, const CProgressStore* progress, int ignored);
// The chapter panel, then the campaign's BP, FP, turns and proficiency.
void FillCampaignTotals(IPanel& panel, const CScenarioEntry* entry, const CProgressStore* progress);

} // namespace VDR
