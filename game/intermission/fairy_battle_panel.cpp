/*
 * Trades BP for training steps on four battle values of the current unit. Reset takes the unit's
 * status and the stored points as a starting point; the arrow buttons arrive in OnButton and
 * change one row's pending steps. RefreshRow then recomputes that row's preview and price and
 * carries the price into the sum and remainder that the rows share. Commit writes the steps and
 * the remaining points back, notifies the other views and ends in Reset. Build has to run first,
 * as it finds the panels and numbers the rest writes to.
 */
#include "game/intermission/fairy_battle_panel.h"

#include "engine/core/int_clamp.h"
#include "game/data/inter_unit_status.h"
#include "game/data/progress_store.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/intermission/intermission_context.h"
#include "game/intermission/intermission_scene.h"
#include "game/intermission/upgrade_rules.h"

namespace VDR {

using orvascoEngine::ClampToInt;
using orvascoEngine::ref_ptr;

namespace {

// Ties a row to its child panel and its indices. battleIndex serves both the roster's trainSteps
// and the status's battle array, so the two must share one numbering.
struct CFairyRowInfo {
    const char* panel;
    int battleIndex;
    int bonusIndex;
};
// Indexed by Row, so the entries must keep the order of that enum.
constexpr std::array<CFairyRowInfo, CFairyBattlePanel::kRowCount> kFairyRows = {{
    {"HP", CBattleValues::kHp, CStatusItemBonus::kHp},
    {"EN", CBattleValues::kEn, CStatusItemBonus::kEn},
    {"QUICK", CBattleValues::kQuick, CStatusItemBonus::kQuick},
    {"TOUGH", CBattleValues::kTough, CStatusItemBonus::kTough},
}};

// Gives 0 when there is no intermission context or progress store, so the page then has nothing to
// spend.
std::int32_t StoredBattlePoints(CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    return ic && ic->databases.progress ? ic->databases.progress->Summary().ints[CProgressSummary::kBp] : 0;
}

} // namespace

void CFairyBattlePanel::Build(CSceneContext& ctx)
{
    if (!MakeScreen(ctx, "PANEL_YOUSEI_BATTLE"))
        return;
    // Row 2 ("QUICK") gets the ids 4 and 5, and the last row ends at 7, just below kButtonReset. A
    // fifth row would collide with RESET and OK.
    for (int row = 0; row < kRowCount; ++row) {
        m_rowPanels[static_cast<size_t>(row)] = dynamic_cast<IPanel*>(Screen()->FindChild(kFairyRows[static_cast<size_t>(row)].panel));
        BindButton("LEFT_DOWN", 2 * row, m_rowPanels[static_cast<size_t>(row)]);
        BindButton("RIGHT_UP", 2 * row + 1, m_rowPanels[static_cast<size_t>(row)]);
    }
    m_sumNumber = NumberAt("SUM");
    m_remainNumber = NumberAt("REMAIN");
    BindButton("RESET", kButtonReset);
    BindButton("OK", kButtonOk);
}

int CFairyBattlePanel::CurrentValue(int row) const
{
    if (!m_status)
        return 0;
    switch (row) {
    case kRowHp:
        return m_status->GetHp();
    case kRowEn:
        return m_status->GetEn();
    case kRowQuick:
        return m_status->GetQuick();
    default:
        return m_status->GetTough();
    }
}

int CFairyBattlePanel::BonusOf(int row) const
{
    CStatusItemBonus* bonus = m_status ? m_status->GetItemBonus() : nullptr;
    return bonus ? (*bonus)[kFairyRows[static_cast<size_t>(row)].bonusIndex] : 0;
}

// Drops pending steps and reads the unit afresh, so a change of the current unit is picked up
// here.
void CFairyBattlePanel::Reset(CSceneContext& ctx)
{
    m_status = CurrentStatus(ctx);
    m_sum = 0;
    m_remain = StoredBattlePoints(ctx);
    for (int row = 0; row < kRowCount; ++row) {
        CRowState& state = m_rows[static_cast<size_t>(row)];
        const CFairyRowInfo& info = kFairyRows[static_cast<size_t>(row)];
        // The row's price is cleared along with m_sum; a price left over would be subtracted from
        // the new sum in RefreshRow.
        state = CRowState{};
        if (m_status) {
            state.level = m_status->roster ? ClampTrainingLevel(m_status->roster->trainSteps[info.battleIndex]) : 0;
            state.base = m_status->battle[info.battleIndex];
        }
        IPanel* panel = m_rowPanels[static_cast<size_t>(row)];
        SetNumberValue(NumberAt("NOW", panel), CurrentValue(row));
        SetNumberValue(NumberAt("BP", panel), 0);
        RefreshRow(row);
    }
    // RefreshRow has written to both totals for each row, so they are set again to start from
    // exactly the stored points.
    m_sum = 0;
    m_remain = StoredBattlePoints(ctx);
    SetNumberValue(m_sumNumber, 0);
    SetNumberValue(m_remainNumber, m_remain);
    SetNumberLook(m_remainNumber, 0);
}

// Keeps two rules: m_sum is the total of the row prices, and m_remain plus m_sum stays constant.
// With 100 BP and prices of 20 and 10, the sum is 30 and 70 remain. If the first price becomes 35,
// others is 10, the sum 45 and the remainder 55.
void CFairyBattlePanel::RefreshRow(int row)
{
    CRowState& state = m_rows[static_cast<size_t>(row)];
    IPanel* panel = m_rowPanels[static_cast<size_t>(row)];
    ShowLevelMarks(panel ? dynamic_cast<IPanel*>(panel->FindChild("YOUSEI_LEVEL")) : nullptr, state.level, state.pending);

    const int up = BattleUpValue(row, state.base, std::int64_t{state.level} + state.pending, BonusOf(row));
    CNumberBase* upNumber = NumberAt("UP", panel);
    SetNumberValue(upNumber, up);
    // The preview is marked only when it beats the unit's present value.
    SetNumberLook(upNumber, up > CurrentValue(row) ? 1 : 0);
    if (panel) {
        SetShown(panel->FindChild("LEFT_DOWN"), state.pending != 0);
        // At level 7 with 3 pending steps the row is at the maximum of 10, and the up arrow
        // disappears.
        SetShown(panel->FindChild("RIGHT_UP"), state.level + state.pending != kMaxTrainingLevel);
    }

    // The total available (remain + sum) stays as it was.
    const std::int64_t available = std::int64_t{m_remain} + m_sum;
    // Worked out in 64 bits from the row's old price, so this must come before state.price is
    // replaced.
    const std::int64_t others = std::int64_t{m_sum} - state.price;
    state.price = FairyBattleCost(row, state.level, state.pending);
    m_sum = ClampToInt(others + state.price);
    m_remain = PointsLeft(available, m_sum);
    SetNumberValue(NumberAt("BP", panel), state.price);
    SetNumberValue(m_sumNumber, m_sum);
    SetNumberValue(m_remainNumber, m_remain);
    SetNumberLook(m_remainNumber, m_remain < 0 ? 1 : 0);
}

void CFairyBattlePanel::StepDown(int row)
{
    CRowState& state = m_rows[static_cast<size_t>(row)];
    if (state.pending <= 0) {
        state.pending = 0;
        return;
    }
    --state.pending;
    RefreshRow(row);
}

// Checks only the level limit, not the BP. The remainder may go below zero here, which changes its
// look and makes Commit refuse.
void CFairyBattlePanel::StepUp(int row)
{
    CRowState& state = m_rows[static_cast<size_t>(row)];
    if (state.level + state.pending >= kMaxTrainingLevel) {
        state.pending = kMaxTrainingLevel - state.level;
        return;
    }
    ++state.pending;
    RefreshRow(row);
}

void CFairyBattlePanel::RefreshRemain(CSceneContext& ctx)
{
    m_remain = PointsLeft(StoredBattlePoints(ctx), m_sum);
    SetNumberValue(m_remainNumber, m_remain);
    SetNumberLook(m_remainNumber, m_remain < 0 ? 1 : 0);
}

void CFairyBattlePanel::OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event) || !m_status)
        return;
    const int id = event->value;
    // Even ids step down and odd ones up: id 5 is row 2, up.
    if (id >= 0 && id < 2 * kRowCount) {
        if (id % 2 == 0)
            StepDown(id / 2);
        else
            StepUp(id / 2);
    } else if (id == kButtonReset) {
        // Only the pending steps are cleared. The old prices must stay, because RefreshRow takes
        // them out of the sum.
        for (int row = 0; row < kRowCount; ++row)
            m_rows[static_cast<size_t>(row)].pending = 0;
        for (int row = 0; row < kRowCount; ++row)
            RefreshRow(row);
    } else if (id == kButtonOk) {
        Commit(ctx);
    }
}

void CFairyBattlePanel::Commit(CSceneContext& ctx)
{
    if (m_remain < 0)
        return;
    CIntermissionContext* ic = InterContextOf(ctx);
    CInterUnit* unit = ic ? ic->GetCurrentUnit() : nullptr;
    // m_status dates from the last Reset. If another unit has become current since, the steps
    // chosen for the old one are not applied.
    if (!unit || &unit->status != m_status)
        return;
    m_status->AddHpTraining(m_rows[kRowHp].pending);
    m_status->AddEnTraining(m_rows[kRowEn].pending);
    m_status->AddQuickTraining(m_rows[kRowQuick].pending);
    m_status->AddToughTraining(m_rows[kRowTough].pending);
    // Stores the remainder itself, not a difference, so m_remain must be up to date; RefreshRemain
    // sees to that after another page has paid.
    if (ic->databases.progress)
        ic->databases.progress->SetBattlePoints(m_remain);
    // Sent after the training and the BP are written, so a receiver that reads them again gets the
    // new values.
    for (int code : {kNotifyTotals, kNotifyHeader, kNotifyBattle, kNotifyBattlePoints})
        Notify(code, ctx);
    unit->RefreshChipRow(*ic, true);
    // Rereads the raised levels and clears the pending steps, so a second OK does not apply them
    // again.
    Reset(ctx);
}

} // namespace VDR
