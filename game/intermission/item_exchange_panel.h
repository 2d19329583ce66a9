// The exchange page "ITEM_EXCHANGE": opened by the item page for an item whose every copy is
// carried by other units; lists those units by their borrowed list chips, previews what each
// would lose, and moves one copy into the current unit's target slot.
#pragma once

#include <cstdint>
#include <vector>

#include "game/intermission/sub_panel.h"

namespace VDR {

class CAbilityRegistry;
class CGuiDef;
class CIntermissionContext;

class CItemExchangePanel : public CInterSubPanel {
public:
    enum State : int { kInUse = 0, kHandBack = 1 };
    static constexpr int kMaxCandidates = 9;
    static constexpr int kHelpTopic = 28;

    CItemExchangePanel() = default;
    // The borrowed chips belong to their units: they leave "SET_CHARAS" before it goes.
    ~CItemExchangePanel() override;

    // The screen, then (update pass, while active) the page's own update.
    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void Build(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override;
    // A candidate's chip (event value: its place); focus, leave and decide.
    void OnButton(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx) override;

    const std::vector<std::int32_t>& Candidates() const { return m_candidates; }
    CPanel* SetCharas() const { return m_setCharas; }

private:
    void Leave(CSceneContext& ctx);
    void ForgetBorrowedChips();
    void Preview(CIntermissionContext& ic, int k);
    // Candidate k gives a copy up to the current unit's target slot.
    void Commit(CIntermissionContext& ic, CSceneContext& ctx, int k);

    CGuiDef* m_defs = nullptr;
    const CAbilityRegistry* m_items = nullptr;
    std::vector<std::int32_t> m_candidates;
    // A borrowed chip with the key, parent and place it had where the top menu shows it: a
    // container finds its children by their keys, so all go back when the chip is let go.
    struct CBorrowedChip {
        CGuiObject* chip;
        int key;
        CGuiObject* parent;
        CDrawState place;
    };
    std::vector<CBorrowedChip> m_borrowed;
    CPanel* m_setCharas = nullptr;  // owned by the screen
    IPanel* m_current = nullptr;
    IPanel* m_change = nullptr;
};

} // namespace VDR
