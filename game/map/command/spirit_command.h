// The spirit command of the unit command ring: map state 25 drives the spirit ring (26), the
// target choice (27), the compact display of the effect (38) and its application (28), and
// reports -1 (cancelled) or 0 (a spirit was used) to the ring.
#pragma once

#include "game/map/state_stack.h"

namespace VDR {

// Reads the result a called state left: the top of the value stack, or -1 (cancel) when the
// stack is empty, so that a state that answered without pushing never reads as carried out.
int TopResultOrCancel(CSceneContext& ctx);

// State 25. Sub-states: 0 the spirit ring, 1 the target, 2 the display, 3 the application,
// 4 return (the input unlocked).
class CSpiritFlowState : public CSimpleState {
public:
    enum : int { kRing, kTarget, kShow, kApply, kDone };

    void OnInit(CSceneContext& ctx) override { SetState(kRing); }
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;
};

} // namespace VDR
