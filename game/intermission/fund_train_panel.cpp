/*
 * Trades FP for increases of six basic abilities of the current unit. Reset reads the abilities
 * and stored points, and StepRow moves one row's pending increase, charging the change in cost to
 * the sum and remainder shared by the rows. Commit adds the increases to the unit, stores the
 * remaining points, notifies the other views and resets the page. Build has to come first, since
 * it finds the panels and numbers written to later.
 */
#include "game/intermission/fund_train_panel.h"

#include "engine/core/int_clamp.h"
#include "game/data/chara_database.h"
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

// Indexed by row, so the names must stand in the order of the kRow constants.
constexpr std::array<const char*, CFundTrainPanel::kRowCount> kFundRowPanels = {"STR", "MGC", "HIT", "AVO", "DEF", "SKL"};

// Without a context or progress store the page counts 0 FP.
std::int32_t StoredFundPoints(CSceneContext& ctx)
{
    CIntermissionContext* ic = InterContextOf(ctx);
    return ic && ic->databases.progress ? ic->databases.progress->Summary().ints[CProgressSummary::kFp] : 0;
}

// Any row not named in a case, kRowSkl among them, reads the skill.
std::int32_t FundValueOf(CInterUnitStatus& status, int row)
{
    switch (row) {
    case CFundTrainPanel::kRowStr:
        return status.GetStrength();
    case CFundTrainPanel::kRowMgc:
        return status.GetMagic();
    case CFundTrainPanel::kRowHit:
        return status.GetHit();
    case CFundTrainPanel::kRowAvo:
        return status.GetAvoid();
    case CFundTrainPanel::kRowDef:
        return status.GetDefence();
    default:
        return status.GetSkill();
    }
}

} // namespace

void CFundTrainPanel::Build(CSceneContext& ctx)
{
    if (!MakeScreen(ctx, "PANEL_YOUSEI_FND"))
        return;
    // The six rows take the ids 0 to 11. RESET and OK need values outside that range, because
    // OnButton tests for the rows first.
    for (int row = 0; row < kRowCount; ++row) {
        IPanel* panel = dynamic_cast<IPanel*>(Screen()->FindChild(kFundRowPanels[static_cast<size_t>(row)]));
        m_rowPanels[static_cast<size_t>(row)] = panel;
        BindButton("DOWN", 2 * row, panel);
        BindButton("UP", 2 * row + 1, panel);
    }
    BindButton("RESET", kButtonReset);
    BindButton("OK", kButtonOk);
    m_sumNumber = NumberAt("FP_SUM");
    m_remainNumber = NumberAt("FP_REMAIN");
}

// Without a current unit the rows show 0, and OnButton ignores presses until a later Reset finds
// one.
void CFundTrainPanel::Reset(CSceneContext& ctx)
{
    m_status = CurrentStatus(ctx);
    for (int row = 0; row < kRowCount; ++row)
        ResetRow(row, m_status ? FundValueOf(*m_status, row) : 0);
    m_sum = 0;
    m_remain = StoredFundPoints(ctx);
    ShowPoints();
}

// Leaves the shared totals alone, so the caller must zero m_sum as well, or the spending just
// cleared here would still be counted.
void CFundTrainPanel::ResetRow(int row, int value)
{
    m_rows[static_cast<size_t>(row)] = CRowState{value, 0, 0};
    IPanel* panel = m_rowPanels[static_cast<size_t>(row)];
    SetNumberValue(NumberAt("NOW", panel), value);
    CNumberBase* train = NumberAt("TRAIN", panel);
    SetNumberLook(train, 0);
    SetNumberValue(train, value);
    SetNumberValue(NumberAt("PLUS", panel), 0);
    SetNumberValue(NumberAt("SPEND_FP", panel), 0);
    if (panel) {
        // Nothing is pending yet, so there is nothing to take back; a value already at the cap
        // cannot be raised either.
        SetShown(panel->FindChild("DOWN"), false);
        SetShown(panel->FindChild("UP"), value < kFundValueCap);
    }
}

// FundStep gives the new increase and tells whether the step reached its limit.
void CFundTrainPanel::StepRow(int row, bool up)
{
    CRowState& state = m_rows[static_cast<size_t>(row)];
    const CFundStep step = FundStep(state.now, state.plus, up, kFundValueCap);
    state.plus = step.plus;
    IPanel* panel = m_rowPanels[static_cast<size_t>(row)];
    SetNumberValue(NumberAt("PLUS", panel), state.plus);
    if (panel) {
        // The limit concerns only the direction just taken: a step up always leaves DOWN shown and
        // hides UP at the limit, and a step down does the reverse.
        SetShown(panel->FindChild("DOWN"), up || !step.limit);
        SetShown(panel->FindChild("UP"), !up || !step.limit);
    }
    CNumberBase* train = NumberAt("TRAIN", panel);
    SetNumberValue(train, ClampToInt(std::int64_t{state.now} + state.plus));
    SetNumberLook(train, state.plus != 0 ? 1 : 0);

    // FundCost prices the whole increase, not the last step, so the old cost is replaced. With a
    // sum of 13 and 37 left, a row going from 3 to 6 FP gives 16 and 34.
    const int old = state.spend;
    state.spend = FundCost(state.plus);
    SetNumberValue(NumberAt("SPEND_FP", panel), state.spend);
    m_sum = ClampToInt(std::int64_t{m_sum} - old + state.spend);
    m_remain = ClampToInt(std::int64_t{m_remain} + old - state.spend);
    ShowPoints();
}

// A negative remainder is allowed while choosing and only changes the number's look; Commit is
// what refuses it.
void CFundTrainPanel::ShowPoints()
{
    SetNumberValue(m_sumNumber, m_sum);
    SetNumberValue(m_remainNumber, m_remain);
    SetNumberLook(m_remainNumber, m_remain < 0 ? 1 : 0);
}

// Reads the stored FP again but keeps the pending increases and their sum.
void CFundTrainPanel::RefreshRemain(CSceneContext& ctx)
{
    m_remain = PointsLeft(StoredFundPoints(ctx), m_sum);
    ShowPoints();
}

void CFundTrainPanel::OnButton(const ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!IsDecideEvent(event) || !m_status)
        return;
    const int id = event->value;
    // Id 7 is row 3 (avoid) and odd, so it steps up. RESET goes through the full Reset, which also
    // reads the unit's values again.
    if (id >= 0 && id < 2 * kRowCount)
        StepRow(id / 2, id % 2 == 1);
    else if (id == kButtonReset)
        Reset(ctx);
    else if (id == kButtonOk)
        Commit(ctx);
}

void CFundTrainPanel::Commit(CSceneContext& ctx)
{
    if (m_remain < 0)
        return;
    CIntermissionContext* ic = InterContextOf(ctx);
    CInterUnit* unit = ic ? ic->GetCurrentUnit() : nullptr;
    // The increases belong to the unit seen at the last Reset; if the current unit is now another,
    // nothing is paid or applied.
    if (!unit || &unit->status != m_status)
        return;
    m_status->AddStrengthTraining(m_rows[kRowStr].plus);
    m_status->AddMagicTraining(m_rows[kRowMgc].plus);
    m_status->AddHitTraining(m_rows[kRowHit].plus);
    m_status->AddAvoidTraining(m_rows[kRowAvo].plus);
    m_status->AddDefenceTraining(m_rows[kRowDef].plus);
    m_status->AddSkillTraining(m_rows[kRowSkl].plus);
    // The remainder replaces the stored FP outright, so it has to reflect what other pages have
    // spent.
    if (ic->databases.progress)
        ic->databases.progress->SetFundPoints(m_remain);
    for (int code : {kNotifyTotals, kNotifyAbilities, kNotifyFundPoints})
        Notify(code, ctx);
    // Comes last, so the raised abilities become the new starting values and the pending increases
    // cannot be paid twice.
    Reset(ctx);
}

} // namespace VDR
