// Map state 40, which moves to the next side with units (game/map/ai/phase_upkeep.h) and shows
// its banner.
#pragma once

#include "game/gui/gui_switch.h"
#include "game/map/states/state_stack.h"

namespace VDR {

// Map state 40.
class CPhaseChangeState : public CSimpleState {
public:
    // Sub-states. A kCall step calls the map state in its comment.
    enum : int {
        kBanner = 0,  // the banner and the turn display's flash play out
        kReturn = 1,
        kCallPhaseStartEvent = 2,  // 75
        kCallVictoryCheck = 3,     // 42
        kCallAnnounce = 4,         // 43
        kReturned = 5,
    };

    static constexpr int kBannerNames = 3;

    CPhaseChangeState();
    ~CPhaseChangeState() override;

    // Builds the banner panel from the map's symbols.
    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;
    // The banner runs as a member of its own.
    void UpdateChildren(CSceneContext& ctx) override;
    void DrawChildren(CSceneContext& ctx) override;

private:
    CSwitchPanel m_banner;
};

} // namespace VDR
