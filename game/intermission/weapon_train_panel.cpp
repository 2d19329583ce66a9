/*
 * Previews and sells weapon training levels for the current unit. Build finds the screen's widgets
 * once; Reset reads the unit and its BP, fills the weapon lines and calls RefreshRow. The UP and
 * DOWN buttons change only m_pending and call RefreshRow again, which reprices the pending levels
 * and redraws the attacks. Nothing is written to the unit or the progress store until Commit,
 * which ends with another Reset.
 */
#include "game/intermission/weapon_train_panel.h"

#include <string>

#include "engine/core/int_clamp.h"
#include "game/data/inter_unit_status.h"
#include "game/data/progress_store.h"
#include "game/gui/weapon_fillers.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/scene_base.h"
#include "game/gui/text_object.h"
#include "game/intermission/inter_panel.h"
#include "game/intermission/intermission_context.h"
#include "game/intermission/intermission_scene.h"
#include "game/intermission/upgrade_rules.h"
#include "game/intermission/weapon_display_list.h"

namespace VDR {

using orvascoEngine::ClampToInt;
using orvascoEngine::ref_ptr;

namespace {

// The BP stored in the campaign's progress; 0 without a context or a progress store.
std::int32_t WeaponPageBattlePoints(CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    return ic && ic->databases.progress ? ic->databases.progress->Summary().ints[CProgressSummary::kBp] : 0;
}

// Collaboration kinds need no test here, since the display list keeps no copy of them.
bool IsListedWeaponKind(int kind)
{
    return kind != weapon_kind::STATUS && kind != weapon_kind::CURE && kind != weapon_kind::REFILL;
}

// A fresh page of three lines, every line hidden.
CPanel* MakeWeaponLinesPage(CGuiDef* defs)
{
    CPanel* page = MakeInterPanel(defs, "WEAPON_PANEL_T");
    if (!page)
        return nullptr;
    for (int n = 1; n <= CWeaponTrainPanel::kLinesPerPage; ++n)
        SetShown(page->FindChild("LINE" + std::to_string(n)), false);
    return page;
}

} // namespace

CWeaponTrainPanel::CWeaponTrainPanel() = default;
CWeaponTrainPanel::~CWeaponTrainPanel() = default;

void CWeaponTrainPanel::Build(CSceneContext& ctx)
{
    // The definitions are kept because each Reset makes new line pages from them.
    m_defs = SceneGuiDef(ctx);
    if (!MakeScreen(ctx, "PANEL_YOUSEI_WEAPON"))
        return;
    m_marks = dynamic_cast<IPanel*>(Screen()->FindChild("YOUSEI_LEVEL"));
    m_percent = NumberAt("YOUSEI_PERCENT");
    m_spendNumber = NumberAt("BP_SPEND");
    m_remainsNumber = NumberAt("BP_REMAINS");
    m_change = Screen()->FindChild("CHANGE");
    m_page = NumberAt("CHANGE/PAGE");
    SetShown(m_change, false);
    BindButton("DOWN", kButtonDown);
    BindButton("UP", kButtonUp);
    BindButton("OK", kButtonOk);
    BindButton("CHANGE/BUTTON", kButtonChange);
}

void CWeaponTrainPanel::Reset(CSceneContext& ctx)
{
    m_status = CurrentStatus(ctx);
    // -1 has no price row, so without a unit the UP button is hidden and the price is 0.
    m_costRow = m_status ? m_status->weaponCostRank : -1;
    m_level = m_status && m_status->roster ? ClampTrainingLevel(m_status->roster->weaponLevel) : 0;
    m_pending = 0;
    SetNumberValue(m_percent, m_level * 10);
    if (m_status)
        BuildWeaponPages(*m_status, ctx);
    // Spend and remains must both be fresh before RefreshRow, which adds the old spend back to the
    // remains.
    m_spend = 0;
    m_remains = WeaponPageBattlePoints(ctx);
    SetNumberValue(m_spendNumber, 0);
    SetNumberValue(m_remainsNumber, m_remains);
    SetNumberLook(m_remainsNumber, 0);
    RefreshRow();
}

void CWeaponTrainPanel::BuildWeaponPages(CInterUnitStatus& status, CSceneContext& ctx)
{
    m_ranks.clear();
    m_pageCount = 0;
    m_excluded = 0;
    CIntermissionContext* ic = InterContextOf(ctx);
    CWeaponDisplayList display;
    std::vector<const CWeapon*> lines;
    if (ic && ic->databases.weapons) {
        // All copies must exist before they are numbered, so the ids are walked twice: once to
        // make the copies, once to pick lines in the unit's own weapon order.
        for (std::int32_t id : status.weaponIds)
            display.GetEntry(id, status, *ic->databases.weapons, ic->databases.items);
        display.NumberByAttack();
        for (std::int32_t id : status.weaponIds) {
            const CWeapon* weapon = display.Find(id);
            if (weapon && IsListedWeaponKind(weapon->definition.kind))
                lines.push_back(weapon);
        }
    }
    m_excluded = display.excludedCount;
    // Only the lines filled count: an id without a definition addresses no page.
    const int listed = static_cast<int>(lines.size());
    // Rounds up: 7 lines give (7 + 2) / 3 = 3 pages, 3 lines give 1, and none give 0.
    m_pageCount = (listed + kLinesPerPage - 1) / kLinesPerPage;

    CGuiObject* panel = nullptr;
    // A single page goes straight into the screen; otherwise a CCtrlPanel holds pages named "0",
    // "1" and so on. LineOf tells the two layouts apart by that type.
    if (m_pageCount == 1) {
        panel = MakeWeaponLinesPage(m_defs);
        SetShown(m_change, false);
    } else {
        auto* pages = new CCtrlPanel;
        // With nothing listed one blank page is still made, so there is a page "0" to select.
        const int made = m_pageCount > 0 ? m_pageCount : 1;
        for (int p = 0; p < made; ++p) {
            if (CPanel* page = MakeWeaponLinesPage(m_defs))
                pages->AddChild(page, std::to_string(p));
        }
        pages->SelectByName("0");
        panel = pages;
        SetShown(m_change, true);
        SetNumberValue(m_page, 1);
    }
    if (panel && Screen()) {
        // The name has to be registered before ReplaceChild can address the slot by it.
        if (Screen()->FindChildKey("WEAPON_PANEL") < 0)
            Screen()->RegisterChildName("WEAPON_PANEL");
        (void)Screen()->ReplaceChild(panel, "WEAPON_PANEL", true);
    } else {
        // Without a screen nobody takes the panel over, so it is deleted here and LineOf then
        // finds no lines.
        delete panel;
        panel = nullptr;
    }
    m_weaponPanel = panel;

    // The weapons in lines belong to the local display list, so everything shown from them is
    // copied into the widgets before this method returns.
    for (int n = 0; n < listed; ++n) {
        const CWeapon& weapon = *lines[static_cast<size_t>(n)];
        // The rank is stored even when the line is missing, which keeps m_ranks[n] matched to
        // weapon n.
        m_ranks.push_back(weapon.definition.upgradeRank);
        IPanel* line = LineOf(n);
        if (!line)
            continue;
        SetShown(line, true);
        FillWeaponIcon(*line, weapon, weapon.rank);
        if (auto* name = dynamic_cast<CTextObject*>(line->FindChild("WEAPONNAME"))) {
            name->SetLabelText(weapon.definition.name);
            name->RenderAntialias4x();
        }
        // ATK keeps the attack at the present level and is the base RefreshRow reads; ATK_UP is
        // rewritten there.
        SetNumberValue(NumberAt("ATK", line), weapon.definition.power);
        SetNumberValue(NumberAt("ATK_UP", line), weapon.definition.power);
    }
}

IPanel* CWeaponTrainPanel::LineOf(int n) const
{
    if (!m_weaponPanel || n < 0)
        return nullptr;
    const std::string line = "LINE" + std::to_string(n % kLinesPerPage + 1);
    if (auto* pages = dynamic_cast<CCtrlPanel*>(m_weaponPanel)) {
        auto* page = dynamic_cast<IPanel*>(pages->FindChild(std::to_string(n / kLinesPerPage)));
        return page ? dynamic_cast<IPanel*>(page->FindChild(line)) : nullptr;
    }
    if (n >= kLinesPerPage)
        return nullptr;
    auto* page = dynamic_cast<IPanel*>(m_weaponPanel);
    return page ? dynamic_cast<IPanel*>(page->FindChild(line)) : nullptr;
}

// Redraws everything that depends on m_pending and charges its price. It can be called repeatedly
// with the same pending levels without changing the result.
void CWeaponTrainPanel::RefreshRow()
{
    ShowLevelMarks(m_marks, m_level, m_pending);
    for (int n = 0; n < Listed(); ++n) {
        IPanel* line = LineOf(n);
        if (!line)
            continue;
        CNumberBase* up = NumberAt("ATK_UP", line);
        // The base is read from ATK and not from ATK_UP, so repeated refreshes do not pile the
        // rise up.
        const std::int64_t attack = NumberValue(NumberAt("ATK", line));
        SetNumberValue(up, ClampToInt(attack + WeaponAttackRise(m_ranks[static_cast<size_t>(n)], m_level, m_pending)));
        SetNumberLook(up, m_pending > 0 ? 1 : 0);
    }
    if (Screen()) {
        SetShown(Screen()->FindChild("DOWN"), m_pending != 0);
        // A cost rank without a price row buys nothing.
        SetShown(Screen()->FindChild("UP"), m_pending != kMaxTrainingLevel && HasWeaponPriceRow(m_costRow));
    }
    const std::int32_t price = HasWeaponPriceRow(m_costRow) ? WeaponTrainCost(m_costRow, m_level, m_pending) : 0;
    // Takes back the last price before charging the new one. From 500 BP, a price of 120 leaves
    // 380; when the price grows to 300, available is 380 + 120 = 500 again and 200 remain.
    const std::int64_t available = std::int64_t{m_remains} + m_spend;
    m_spend = price;
    m_remains = PointsLeft(available, m_spend);
    SetNumberValue(m_spendNumber, m_spend);
    SetNumberValue(m_remainsNumber, m_remains);
    // Remains may go negative: the number changes its look and Commit refuses, but the levels stay
    // pending.
    SetNumberLook(m_remainsNumber, m_remains < 0 ? 1 : 0);
}

void CWeaponTrainPanel::RefreshRemain(CSceneContext& ctx)
{
    // Reads the stored BP anew and charges the pending price against it, so a change made
    // elsewhere shows without dropping the pending levels.
    m_remains = PointsLeft(WeaponPageBattlePoints(ctx), m_spend);
    SetNumberValue(m_remainsNumber, m_remains);
    SetNumberLook(m_remainsNumber, m_remains < 0 ? 1 : 0);
}

void CWeaponTrainPanel::OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event) || !m_status)
        return;
    switch (event->value) {
    case kButtonDown:
        if (m_pending > 0)
            --m_pending;
        RefreshRow();
        break;
    case kButtonUp:
        // Level plus pending stops at 10: a unit at level 7 can have at most 3 pending.
        if (HasWeaponPriceRow(m_costRow) && m_pending < kMaxTrainingLevel - m_level)
            ++m_pending;
        RefreshRow();
        break;
    case kButtonOk:
        Commit(ctx);
        break;
    case kButtonChange: {
        // The shown number counts from 1 and the page names from 0. On page 3 of 3 the next number
        // 4 wraps to 1, which selects "0".
        int page = NumberValue(m_page) + 1;
        if (page > m_pageCount)
            page = 1;
        SetNumberValue(m_page, page);
        if (auto* pages = dynamic_cast<CCtrlPanel*>(m_weaponPanel))
            pages->SelectByName(std::to_string(page - 1));
        break;
    }
    default:
        break;
    }
}

void CWeaponTrainPanel::Commit(CSceneContext& ctx)
{
    if (m_remains < 0 || !HasWeaponPriceRow(m_costRow))
        return;
    CIntermissionContext* ic = InterContextOf(ctx);
    CInterUnit* unit = ic ? ic->GetCurrentUnit() : nullptr;
    // m_status was read at the last Reset. If the menu has moved to another unit since then,
    // nothing is bought.
    if (!unit || &unit->status != m_status)
        return;
    m_status->AddWeaponTraining(m_pending);
    if (ic->databases.progress)
        ic->databases.progress->SetBattlePoints(m_remains);
    // Both writes come before the notifications, so pages that re-read the unit or the BP see the
    // new values.
    for (int code : {kNotifyTotals, kNotifyWeapons, kNotifyBattlePoints})
        Notify(code, ctx);
    // Reads the raised level back and clears the pending levels, so another OK does not buy them
    // twice.
    Reset(ctx);
}

} // namespace VDR
