// The battle training page "TRAIN_BATTLE": HP, EN, quickness and toughness raised by training
// steps, chosen as pending steps with a preview and paid in BP only on OK.
#pragma once

#include <array>

#include "game/intermission/inter_status_menu.h"
#include "game/intermission/sub_panel.h"

namespace VDR {

class CFairyBattlePanel : public CInterSubPanel, public IInterPageRefresh {
public:
    enum Row : int { kRowHp = 0, kRowEn, kRowQuick, kRowTough, kRowCount };
    // LEFT_DOWN of row r is 2r, RIGHT_UP 2r+1.
    enum Button : int { kButtonReset = 8, kButtonOk = 9 };

    struct CRowState {
        int level = 0;    // steps the roster holds
        int pending = 0;  // steps chosen here, 0..10-level
        int base = 0;     // the untrained value
        int price = 0;    // BP of the pending steps
    };

    void Build(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override;
    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx) override;
    // BP stored minus the pending sum again, the pending steps kept (after another page paid).
    void RefreshRemain(CSceneContext& ctx) override;

    void StepDown(int row);
    void StepUp(int row);
    void RefreshRow(int row);

    const CRowState& RowState(int row) const { return m_rows[static_cast<size_t>(row)]; }
    int Remain() const { return m_remain; }

private:
    void Commit(CSceneContext& ctx);
    int CurrentValue(int row) const;
    int BonusOf(int row) const;

    CInterUnitStatus* m_status = nullptr;
    std::array<CRowState, kRowCount> m_rows{};
    std::array<IPanel*, kRowCount> m_rowPanels{};
    CNumberBase* m_sumNumber = nullptr;
    CNumberBase* m_remainNumber = nullptr;
    int m_sum = 0;
    int m_remain = 0;
};

} // namespace VDR
