/*
 * Fills the unit panels, lists and rows with a unit's figures, both for units on the map and for
 * those between maps. FillUnitAbilityLists and FillMapUnitAbilityLists share one template and
 * differ only in where the skills come from; the header and row fillers come in the same two
 * kinds. Children are looked up by name or key and cast to the type needed, and one that is
 * missing or of another type is passed over, so a panel may hold just some of the parts. Lists are
 * cleared before filling, so a refill leaves no rows of the previous unit.
 */
#include "game/map/view/unit_fillers.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "engine/core/error_log.h"
#include "game/data/ability_effect.h"
#include "game/data/inter_unit_status.h"
#include "game/data/progress_store.h"
#include "game/data/spirit_effects.h"
#include "game/gui/face_object.h"
#include "game/defs/face_source.h"
#include "game/gui/scene_context.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/symbol_manager.h"
#include "game/gui/text_object.h"
#include "game/map/view/forecast_panel.h"
#include "game/map/world/map_unit.h"
#include "game/tables/global_tables.h"
#include "game/gui/ability_look.h"

namespace VDR {

namespace {

// The skill id FillSpiritList looks up before pricing the spirits.
constexpr int kConcent = 20;

void SetNumber(IPanel& panel, const char* name, int value)
{
    // The cast gives null both for a missing child and for one that is not a number, so either way
    // nothing is written.
    if (auto* number = dynamic_cast<CNumberBase*>(panel.FindChild(name)))
        number->SetValue(value);
}

// The number "NUM" inside the child name.
void SetNumberIn(IPanel& panel, const char* name, int value)
{
    if (auto* child = dynamic_cast<IPanel*>(panel.FindChild(name)))
        SetNumber(*child, "NUM", value);
}

// Rows are switched off as well as hidden, since a row that is not refilled must not answer the
// pointer.
void ClearRows(CPanel& list)
{
    list.SetAllActive(false);
    list.SetAllVisible(false);
}

// Row i of a list; a list shorter than its data is reported once per list.
CGuiObject* Row(CPanel& list, int i)
{
    // Rows are keyed from 0, in step with the counters of the list fillers.
    CGuiObject* row = list.FindChildByKey(i);
    if (!row) {
        static std::set<const CPanel*> reported;
        // insert reports true only the first time this list's address goes in, which keeps a list
        // refilled again and again from flooding the log.
        if (reported.insert(&list).second)
            orvascoEngine::CErrorLog::Instance().Out("unit panels: a list has no row %d; the rest is left out", i);
    }
    return row;
}

// A skill row: its text with the level, rendered, shown.
void FillSkillRow(CPanel& list, int i, const CIdValue& entry, const CFillerRegistries& regs, bool withLevel)
{
    CGuiObject* row = Row(list, i);
    if (!row)
        return;
    if (auto* text = dynamic_cast<CHoverText*>(row)) {
        // Comes before the level step, which reads the label back and appends to it.
        if (regs.skills)
            ApplyAbilityText(*regs.skills, text, entry.id);
        if (withLevel) {
            std::string label = text->GetLabelText();
            AppendSkillEntryLevel(entry, label);
            text->SetLabelText(label);
        }
        // Rendered last, after the label has its final text with any level.
        text->RenderAntialias4x();
    }
    SetShown(row, true);
}

// The row counter is passed by reference so that a second call goes on below the first: three
// entries from row 0 leave it at 3.
void FillSkillLevels(CPanel& list, int& i, const std::vector<CIdValue>& entries, const CFillerRegistries& regs)
{
    for (const CIdValue& entry : entries)
        FillSkillRow(list, i++, entry, regs, true);
}

// The gauge "GAGE" of child name: current against max, the counter's second and third parts
// hidden.
void FillRowGauge(IPanel& panel, const char* name, int current, int max)
{
    // A cast of a null pointer gives null, so a missing child and a child of the wrong type end at
    // the same test below.
    auto* child = dynamic_cast<IPanel*>(panel.FindChild(name));
    auto* gauge = child ? dynamic_cast<CGauge*>(child->FindChild("GAGE")) : nullptr;
    if (!gauge)
        return;
    // This max is the counter's second part and hides the integer parameter only within this if.
    if (CNumberObject* max = gauge->GetCounterPart2())
        max->SetVisible(false);
    if (CGraphicObject* slash = gauge->GetCounterPart3())
        slash->SetVisible(false);
    gauge->SetMaxAndValue(current, max);
}

void FillRowCommon(IPanel& panel, int idNumber, CUnitStatus& status)
{
    SetNumberIn(panel, "ID", idNumber);
    SetNumberIn(panel, "LV", status.level);
    SetNumberIn(panel, "NEXT", status.expNext);
    SetNumberIn(panel, "MENTAL", status.GetMorale());
}

} // namespace

// The name plate of a face number ("UNKNOWN_G" of the overlay symbols for -1), on a face
// object or a plain graphic (the definitions' "<name" element).
void ShowFaceName(CGuiObject* obj, int faceId, CSceneContext& ctx)
{
    // A face object looks up its own picture, so the game root and the sprite path below are
    // needed only for a plain graphic.
    if (auto* face = dynamic_cast<CFaceObject*>(obj)) {
        face->ShowFaceById(faceId, ctx, 0, 0);
        return;
    }
    auto* graphic = dynamic_cast<CGraphicObject*>(obj);
    IGameRoot* root = ctx.gameRoot.get();
    if (!graphic || !root)
        return;
    // A plate that cannot be found shows no name rather than the unit shown before.
    if (faceId < 0) {
        CSymbolManager* symbols = root->GetOverlaySymbols();
        // When the symbol cannot be set, an empty sprite replaces the old plate.
        if (!symbols || !symbols->SetGraphicByName(graphic, "UNKNOWN_G", 0, 0))
            graphic->SetSprite(CSpriteValue());
    } else {
        CSpriteValue sprite;
        IFaceSource* faces = root->GetFaceTable();
        // The sprite is reset on failure, so nothing a failed lookup may have written to it is
        // shown.
        if (!faces || !faces->NameSprite(faceId, &sprite))
            sprite = CSpriteValue();
        graphic->SetSprite(sprite);
    }
}

void AppendStatBonusValue(int skillId, int value, std::string& text)
{
    // Only ids 0 to 6, 18 and 50 show a number: id 3 with value 4 appends "4", while id 7 with
    // value 4, or id 3 with value 0, appends nothing.
    bool leveled = (skillId >= 0 && skillId <= 6) || skillId == 18 || skillId == 50;
    if (leveled && value > 0)
        text += std::to_string(value);
}

// Keeps skill rows on the same rule as AppendStatBonusValue, so the set of levelled ids is held in
// one place.
void AppendSkillEntryLevel(const CIdValue& entry, std::string& text) { AppendStatBonusValue(entry.id, entry.value, text); }

int ShownSpiritCost(int spiritId, int cost, bool concent)
{
    // What using it takes, so that the row agrees with the SP that goes.
    return GetEffectiveSpiritCost(spiritId, cost, concent);
}

void FillBasicStats(IPanel& panel, CUnitStatus& status)
{
    SetNumber(panel, "STR", status.GetStrength());
    SetNumber(panel, "MGC", status.GetMagic());
    SetNumber(panel, "HIT", status.GetHit());
    SetNumber(panel, "AVD", status.GetAvoid());
    SetNumber(panel, "DEF", status.GetDefence());
    SetNumber(panel, "SKL", status.GetSkill());
}

// Lists the unit's own skills first and then those of its roster entry, without merging: a skill
// held in both places takes two rows.
void FillSkillList(CPanel& list, CInterUnitStatus& status, const CFillerRegistries& regs)
{
    ClearRows(list);
    int i = 0;
    FillSkillLevels(list, i, status.skillLevels, regs);
    // The roster entry may be null, and the list then ends after the unit's own skills.
    if (status.roster)
        FillSkillLevels(list, i, status.roster->skillLevels, regs);
}

void FillMapSkillList(CPanel& list, CMapUnit& unit, const CFillerRegistries& regs)
{
    ClearRows(list);
    int i = 0;
    FillSkillLevels(list, i, unit.status.skillLevels, regs);
}

void FillTalentList(CPanel& list, CUnitStatus& status, const CFillerRegistries& regs)
{
    ClearRows(list);
    int i = 0;
    // Talents are shown by name alone, so their values are not appended even for ids that carry a
    // level.
    for (const CIdValue& skill : status.skills)
        FillSkillRow(list, i++, skill, regs, false);
}

void FillSpiritList(CPanel& list, CUnitStatus& status, const CFillerRegistries& regs)
{
    ClearRows(list);
    // Level 0 counts as having the skill; only a negative answer means it is absent. It is read
    // once because it holds for the whole list.
    bool concent = status.GetSkillLevel(kConcent) >= 0;
    const std::map<int, std::string>& names = GlobalTables().spiritNames;
    // Slot i always goes to row i, so an empty slot leaves its row in place instead of moving
    // later spirits up.
    for (int i = 0; i < CUnitStatus::kSpiritSlots; ++i) {
        auto* row = dynamic_cast<IPanel*>(Row(list, i));
        if (!row)
            continue;
        // The row is shown even for an empty slot, but it stays inactive as ClearRows left it;
        // only a filled slot turns it on again.
        row->SetVisible(true);
        const CIdValue& slot = status.spirits[i];
        CGuiObject* icon = row->FindChild("ICON");
        CGuiObject* cost = row->FindChild("SP_SPEND");
        // A negative id marks an empty slot. Its icon and cost are hidden because the row itself
        // remains visible.
        if (slot.id < 0) {
            if (icon)
                icon->SetVisible(false);
            if (cost)
                cost->SetVisible(false);
        } else {
            row->SetActive(true);
            if (auto* graphic = dynamic_cast<CHoverGraphic*>(icon); graphic && regs.spirits)
                ApplyAbilityGraphic(*regs.spirits, graphic, slot.id);
            if (icon)
                icon->SetVisible(true);
            if (auto* number = dynamic_cast<CNumberBase*>(cost)) {
                // The cost shown is the one after the concentration skill is taken into account,
                // not the slot's raw value.
                number->SetValue(ShownSpiritCost(slot.id, slot.value, concent));
                number->SetVisible(true);
            }
        }
        if (auto* name = dynamic_cast<CTextObject*>(row->FindChild("SPIRITNAME"))) {
            auto it = names.find(slot.id);
            // Runs for empty slots too: an id missing from the table gets an empty text, which
            // wipes the name left by the previous unit.
            name->SetLabelText(it != names.end() ? it->second : std::string());
            name->RenderAntialias4x();
        }
    }
}

void FillItemList(CPanel& list, CUnitStatus& status, const CFillerRegistries& regs)
{
    ClearRows(list);
    // Reorders the unit's own item list, so it must come before BeginItems starts the walk;
    // callers will find the items sorted afterwards.
    status.SortItemsBySlot();
    int i = 0;
    // BeginItems only starts the walk: NextItem then reads each entry once, the first included.
    for (status.BeginItems(); !status.IsItemsEnd();) {
        const CIdValue* item = status.NextItem();
        // A null item ends the walk even if IsItemsEnd has not yet said so.
        if (!item)
            break;
        CGuiObject* row = Row(list, i++);
        // Going on is harmless, since NextItem has already advanced and the loop still reaches its
        // end.
        if (!row)
            continue;
        SetShown(row, true);
        if (auto* graphic = dynamic_cast<CHoverGraphic*>(row); graphic && regs.items)
            ApplyAbilityGraphic(*regs.items, graphic, item->id);
    }
}

namespace {

// Shared body of the two public fillers. Only the skill list differs between them, so it comes in
// as a callable that is run at most once, and only when the panel has a SKILL list.
template <class FillSkills>
void FillAbilityLists(IPanel& panel, CUnitStatus& status, const CFillerRegistries& regs, FillSkills&& fillSkills)
{
    if (auto* basic = dynamic_cast<IPanel*>(panel.FindChild("BASIC")))
        FillBasicStats(*basic, status);
    if (auto* skills = dynamic_cast<CPanel*>(panel.FindChild("SKILL")))
        fillSkills(*skills);
    if (auto* talents = dynamic_cast<CPanel*>(panel.FindChild("TALENT")))
        FillTalentList(*talents, status, regs);
    if (auto* spirits = dynamic_cast<CPanel*>(panel.FindChild("SPIRITS")))
        FillSpiritList(*spirits, status, regs);
    if (auto* items = dynamic_cast<CPanel*>(panel.FindChild("ITEM")))
        FillItemList(*items, status, regs);
}

} // namespace

void FillUnitAbilityLists(IPanel& panel, CInterUnitStatus& status, const CFillerRegistries& regs)
{
    // The captures by reference are sound because the callable is used only during this call and
    // is not kept.
    FillAbilityLists(panel, status, regs, [&](CPanel& list) { FillSkillList(list, status, regs); });
}

void FillMapUnitAbilityLists(IPanel& panel, CMapUnit& unit, const CFillerRegistries& regs)
{
    FillAbilityLists(panel, unit.status, regs, [&](CPanel& list) { FillMapSkillList(list, unit, regs); });
}

// The header for a unit off the map. Its name and numbers are shown without conditions, unlike the
// map header, which can hold them back.
void FillUnitHeader(IPanel& panel, CInterUnitStatus& status, CSceneContext& ctx)
{
    if (auto* face = dynamic_cast<CFaceObject*>(panel.FindChild("FACE")))
        face->ShowFace(status.faceNumber, "DEFAULT", ctx, 0, 0);
    auto* inner = dynamic_cast<IPanel*>(panel.FindChild("STATUS"));
    if (!inner)
        return;
    if (auto* colour = dynamic_cast<CCtrlPanel*>(inner->FindChild("CRAN")))
        colour->SelectByName("PLAYER");
    ShowFaceName(inner->FindChild("NAME"), status.faceNumber, ctx);
    const int values[3] = {status.GetHp(), status.GetEn(), status.GetSp()};
    const char* const gauges[3] = {"HP", "EN", "SP"};
    // The same figure goes in as both maximum and value, so the gauges read full.
    for (int i = 0; i < 3; ++i)
        if (auto* gauge = dynamic_cast<CGauge*>(inner->FindChild(gauges[i])))
            gauge->SetMaxAndValue(values[i], values[i]);
    SetNumber(*inner, "LV", status.level);
    SetNumber(*inner, "NEXT", status.expNext);
    SetNumber(*inner, "KIRYOKU", status.GetMorale());
}

// The header for a unit on the map. When known is false, the name plate gives way to the unknown
// one and the level, experience and morale numbers are hidden.
void FillMapUnitHeader(IPanel& panel, CMapUnit& unit, CSceneContext& ctx, bool known)
{
    CMapUnitStatus& status = unit.status;
    if (auto* face = dynamic_cast<CFaceObject*>(panel.FindChild("FACE")))
        face->ShowFace(status.faceNumber, "DEFAULT", ctx, 0, 0);
    auto* inner = dynamic_cast<IPanel*>(panel.FindChild("STATUS"));
    if (!inner)
        return;
    if (auto* colour = dynamic_cast<CCtrlPanel*>(inner->FindChild("CRAN")))
        colour->Select(unit.side);
    // A face number of -1 makes ShowFaceName take its unknown plate.
    ShowFaceName(inner->FindChild("NAME"), known ? status.faceNumber : -1, ctx);
    // The maxima come from the unit's computed battle and fund values, while the current figures
    // come from the getters. Both arrays must keep the HP, EN, SP order of the gauge names.
    const int max[3] = {status.battle[CBattleValues::kHp], status.battle[CBattleValues::kEn],
                        status.fund[CFundValues::kSp]};
    const int current[3] = {status.GetHp(), status.GetEn(), status.GetSp()};
    const char* const gauges[3] = {"HP", "EN", "SP"};
    for (int i = 0; i < 3; ++i)
        if (auto* gauge = dynamic_cast<CGauge*>(inner->FindChild(gauges[i])))
            FillCostGauge(*gauge, max[i], current[i], 0, known);
    const char* const numbers[3] = {"LV", "NEXT", "KIRYOKU"};
    const int values[3] = {status.level, status.expNext, status.GetMorale()};
    for (int i = 0; i < 3; ++i) {
        CGuiObject* number = inner->FindChild(numbers[i]);
        if (!number)
            continue;
        // Set both ways, because the same panel may show a known unit after an unknown one.
        number->SetVisible(known);
        // A hidden number keeps its old value, which cannot be seen and is written anew once the
        // unit is known.
        if (known)
            SetNumber(*inner, numbers[i], values[i]);
    }
}

void FillUnitRow(IPanel& panel, int idNumber, CUnitStatus& status)
{
    FillRowCommon(panel, idNumber, status);
    // Current and maximum are the same figure here, as in FillUnitHeader; FillMapUnitRow is the
    // one that compares against separate maxima.
    FillRowGauge(panel, "HP", status.GetHp(), status.GetHp());
    FillRowGauge(panel, "EN", status.GetEn(), status.GetEn());
    FillRowGauge(panel, "SP", status.GetSp(), status.GetSp());
}

void FillMapUnitRow(IPanel& panel, int idNumber, CMapUnit& unit)
{
    CMapUnitStatus& status = unit.status;
    // The status is passed as its base type, so rows on and off the map take their ID, level,
    // experience and morale in the same way.
    FillRowCommon(panel, idNumber, status);
    FillRowGauge(panel, "HP", status.GetHp(), status.battle[CBattleValues::kHp]);
    FillRowGauge(panel, "EN", status.GetEn(), status.battle[CBattleValues::kEn]);
    FillRowGauge(panel, "SP", status.GetSp(), status.fund[CFundValues::kSp]);
}

void FillUnitListEntry(IPanel& panel, int idNumber, CInterUnitStatus& status, CSymbolManager* chips)
{
    // The button's look is replaced only when symbols are given; without them the chip stays as
    // the panel defined it.
    if (auto* chip = dynamic_cast<CStateButton*>(panel.FindChild("CHIP")); chip && chips)
        chips->SetButtonByName(chip, "BUTTON_INTER", 0, 0);
    if (auto* sort = dynamic_cast<IPanel*>(panel.FindChild("SORT")))
        FillUnitRow(*sort, idNumber, status);
}

void FillUnitBattleStats(IPanel& panel, CUnitStatus& status)
{
    SetNumber(panel, "MOVE", status.GetMove());
    SetNumber(panel, "JUMP", status.GetJump());
    SetNumber(panel, "QUICK", status.GetQuick());
    SetNumber(panel, "TOUGH", status.GetTough());
    SetNumber(panel, "PENALTY", status.penalty);
    SetNumber(panel, "GEKITSUI", status.killCount);
    // The nature value is used directly as the index of the child to show.
    if (auto* nature = dynamic_cast<CCtrlPanel*>(panel.FindChild("CHARACTER")))
        nature->Select(status.nature);
    if (CGuiObject* gold = panel.FindChild("GOLD_KINOKO"))
        gold->SetVisible(status.killCount > 49);
}

} // namespace VDR
