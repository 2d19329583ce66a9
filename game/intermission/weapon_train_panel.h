// The weapon training page "TRAIN_WEAPON": the unit's one weapon training level (0..10)
// raised with BP, every listed weapon's attack previewed for the pending levels; paid on OK.
#pragma once

#include <vector>

#include "game/intermission/inter_status_menu.h"
#include "game/intermission/sub_panel.h"

namespace VDR {

class CGuiDef;

class CWeaponTrainPanel : public CInterSubPanel, public IInterPageRefresh {
public:
    enum Button : int { kButtonDown = 0, kButtonUp = 1, kButtonOk = 2, kButtonChange = 3 };
    static constexpr int kLinesPerPage = 3;

    CWeaponTrainPanel();
    ~CWeaponTrainPanel() override;

    void Build(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override;
    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx) override;
    void RefreshRemain(CSceneContext& ctx) override;

    void RefreshRow();

    int Level() const { return m_level; }
    int Pending() const { return m_pending; }
    int PageCount() const { return m_pageCount; }
    int Listed() const { return static_cast<int>(m_ranks.size()); }
    // The line of listed weapon n (on its page); null past the lines.
    IPanel* LineOf(int n) const;
    CGuiObject* WeaponPanel() const { return m_weaponPanel; }

private:
    void BuildWeaponPages(CInterUnitStatus& status, CSceneContext& ctx);
    void Commit(CSceneContext& ctx);

    CInterUnitStatus* m_status = nullptr;
    CGuiDef* m_defs = nullptr;
    int m_level = 0;
    int m_pending = 0;
    int m_costRow = -1;
    std::vector<int> m_ranks;
    int m_pageCount = 0;
    int m_excluded = 0;
    IPanel* m_marks = nullptr;
    CGuiObject* m_weaponPanel = nullptr;  // owned by the screen
    CNumberBase* m_percent = nullptr;
    CNumberBase* m_spendNumber = nullptr;
    CNumberBase* m_remainsNumber = nullptr;
    CGuiObject* m_change = nullptr;
    CNumberBase* m_page = nullptr;
    int m_spend = 0;
    int m_remains = 0;
};

} // namespace VDR
