// Two small map states that move things over a number of frames: the mouse pointer (71) and
// the map view (72).
#pragma once

#include "game/gui/tween.h"
#include "game/map/state_stack.h"

namespace VDR {

// State 71: pops the frame count, then y, then x (pushed x, y, frames); glides the pointer there
// with the input locked, and returns.
class CPointerGlideState : public CSimpleState {
public:
    enum : int { kGliding = 0, kReturned = 1 };  // sub-states

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

private:
    CDrawStateTween m_tween;
};

// State 72: pops x, y, the frame count and the easing (pushed easing, frames, y, x); an x or y of
// 2147483647 keeps that coordinate; scrolls the map view there and returns.
class CViewScrollState : public CSimpleState {
public:
    enum : int { kScrolling = 0, kReturned = 1 };  // sub-states

    static constexpr int kKeep = 2147483647;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

private:
    CDrawStateTween m_tween;
};

} // namespace VDR
