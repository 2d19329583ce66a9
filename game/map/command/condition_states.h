// The announcement of changed conditions or of an achieved expert condition (state 43) and
// the view of the active victory, lose and expert conditions with the chapter's title
// (state 41).
#pragma once

#include "game/map/world/map_state_ids.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CCtrlPanel;
class IPanel;

// The vertical places of the shown rows of an announcement, by how many are shown (1..3).
int AnnounceRowY(int shownCount, int index);

// State 43. Arguments from the top: the kind (kExpertAchieved, else a change); for a change
// then the victory, lose and expert indices and the show flag.
class CAnnounceState : public CStateBase {
public:
    enum : int { kWaiting = 0, kLeaving = 1, kInView = 2 };
    static constexpr int kExpertAchieved = kAnnounceExpertAchieved;

    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override { SetState(kLeaving); }

    IPanel* Panel() const { return m_panel; }
    CCtrlPanel* ChangePanel() const { return m_change; }

private:
    void ShowConditionRows(const bool changed[3]);

    IPanel* m_panel = nullptr;
    CCtrlPanel* m_change = nullptr;
    int m_kind = 0;
};

// State 41: the conditions and the chapter's number and title until either button is released.
class CConditionViewState : public CStateBase {
public:
    enum : int { kWaiting = 0, kLeaving = 1 };

    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    // -2 "INVISIBLE", -1 "INVALID", otherwise the page keyed by index.
    static void SelectConditionPage(CCtrlPanel* panel, int index);
    IPanel* Panel() const { return m_panel; }
    CCtrlPanel* ConditionPanel(int which) const { return which >= 0 && which < 3 ? m_conditions[which] : nullptr; }

private:
    IPanel* m_panel = nullptr;
    // "VICTORY", "LOSE", "EXPERT".
    CCtrlPanel* m_conditions[3] = {nullptr, nullptr, nullptr};
};

} // namespace VDR
