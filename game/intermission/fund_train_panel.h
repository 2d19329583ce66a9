// The fund training page "TRAIN_FND": six fundamental values raised point by point up to 400,
// chosen as pending points with a preview and paid in FP only on OK.
#pragma once

#include <array>

#include "game/intermission/inter_status_menu.h"
#include "game/intermission/sub_panel.h"

namespace VDR {

class CFundTrainPanel : public CInterSubPanel, public IInterPageRefresh {
public:
    enum Row : int { kRowStr = 0, kRowMgc, kRowHit, kRowAvo, kRowDef, kRowSkl, kRowCount };
    // DOWN of row r is 2r, UP 2r+1.
    enum Button : int { kButtonReset = 12, kButtonOk = 13 };

    struct CRowState {
        int now = 0;    // the value shown as NOW
        int plus = 0;   // pending points
        int spend = 0;  // their FP
    };

    void Build(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override;
    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx) override;
    void RefreshRemain(CSceneContext& ctx) override;

    void ResetRow(int row, int value);
    void StepRow(int row, bool up);

    const CRowState& RowState(int row) const { return m_rows[static_cast<size_t>(row)]; }
    int Remain() const { return m_remain; }

private:
    void Commit(CSceneContext& ctx);
    void ShowPoints();

    CInterUnitStatus* m_status = nullptr;
    std::array<CRowState, kRowCount> m_rows{};
    std::array<IPanel*, kRowCount> m_rowPanels{};
    CNumberBase* m_sumNumber = nullptr;
    CNumberBase* m_remainNumber = nullptr;
    int m_sum = 0;
    int m_remain = 0;
};

} // namespace VDR
