// Two small map states that move things over a number of frames: the mouse pointer (71) and
// the map view (72).
#pragma once

#include "game/gui/tween.h"
#include "game/map/states/state_stack.h"

#include <vector>

namespace VDR {

class CCommandList;

// State 71's arguments: x, y and the frame count on top.
struct PointerGlideArguments {
    int x = 0;
    int y = 0;
    int frames = 0;

    std::vector<int> Values() const { return {x, y, frames}; }
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static PointerGlideArguments Pop(CSceneContext& ctx);
};

// State 72's arguments: the easing, the frame count, y and x on top.
struct ViewScrollArguments {
    int easing = 0;
    int frames = 0;
    int y = 0;
    int x = 0;

    std::vector<int> Values() const { return {easing, frames, y, x}; }
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static ViewScrollArguments Pop(CSceneContext& ctx);
};

// State 71: takes its PointerGlideArguments; glides the pointer there with the input locked,
// and returns.
class CPointerGlideState : public CSimpleState {
public:
    enum : int { kGliding = 0, kReturned = 1 };  // sub-states

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

private:
    CDrawStateTween m_tween;
};

// State 72: takes its ViewScrollArguments; an x or y of 2147483647 keeps that coordinate;
// scrolls the map view there and returns.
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
