// Map state 66: plays a battle-event set of the battle list through the battle presentation
// (state 18) without the exchange rules.
#pragma once

#include "game/map/states/state_stack.h"

namespace VDR {

class CScriptedBattleState : public CSimpleState {
public:
    // Pops the attacker-side flag, the presentation override (-1 keeps world variable -12) and
    // the set id.
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int message, CSceneContext& ctx) override;

private:
    int m_savedPresentation = 0;
};

} // namespace VDR
