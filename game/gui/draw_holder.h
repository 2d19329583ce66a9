// Holders wrap one object and give it a draw state: none (the base), a fixed one, or the output
// of a draw-state tween. CPanelAction shows one panel through the holder of its current state.
#pragma once

#include <vector>

#include "game/gui/gui_object.h"
#include "game/gui/tween.h"

namespace VDR {

class CDrawHolder : public CGuiObject {
public:
    // As a clip's keyframe the state is its length in frames: one frame unless told, or
    // kHoldUntilRewind.
    static constexpr int kOneFrame = 1;
    static constexpr int kHoldUntilRewind = -1;

    CDrawHolder() { SetState(kOneFrame); }
    // Deletes the held object unless it belongs to someone else.
    ~CDrawHolder() override;

    // The held object's Process, with no gating of its own.
    void Process(CSceneContext& ctx) override;
    // An owning holder resets its object and makes itself the object's parent again.
    void Reset(CSceneContext& ctx) override;
    void GetSize(int& w, int& h) const override;
    void GetDrawnSize(int& w, int& h) const override { GetSize(w, h); }
    virtual bool IsFinished() const { return true; }

    // Holds obj and becomes its parent; an owned object held before is deleted.
    void SetChild(CGuiObject* obj);
    // Holds obj without touching its parent (the holder of a shared object).
    void SetHeld(CGuiObject* obj) { m_held = obj; }
    CGuiObject* GetChild() const { return m_held; }
    bool IsNotOwned() const { return m_notOwned; }
    void SetNotOwned(bool notOwned) { m_notOwned = notOwned; }

private:
    CGuiObject* m_held = nullptr;
    bool m_notOwned = false;
};

// A holder with a fixed draw state of its own.
class CDrawStateHolder : public CDrawHolder {
public:
    CDrawState* GetDrawState(CDrawState& out, bool world) const override;
    void SetDrawState(const CDrawState& state) override { m_state = state; }
    void SetX(int x) override { m_state.x = x; }
    void SetY(int y) override { m_state.y = y; }
    void SetAlpha(int alpha) override { m_state.alpha = alpha; }
    void SetWidth(int width) override { m_state.width = width; }
    void SetHeight(int height) override { m_state.height = height; }
    void SetAngle(int angle) override { m_state.angle = angle; }

private:
    CDrawState m_state;
};

// A holder whose draw state is its tween's output, stepped once per update pass.
class CTweenHolder : public CDrawHolder {
public:
    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override { m_tween.StepForward(); }
    bool IsFinished() const override { return m_tween.IsAtEnd(); }
    CDrawState* GetDrawState(CDrawState& out, bool world) const override;
    void SetDrawState(const CDrawState& state) override { m_tween.output = state; }
    void SetX(int x) override { m_tween.output.x = x; }
    void SetY(int y) override { m_tween.output.y = y; }
    void SetAlpha(int alpha) override { m_tween.output.alpha = alpha; }
    void SetWidth(int width) override { m_tween.output.width = width; }
    void SetHeight(int height) override { m_tween.output.height = height; }
    void SetAngle(int angle) override { m_tween.output.angle = angle; }

    CDrawStateTween& Tween() { return m_tween; }

private:
    CDrawStateTween m_tween;
};

// The "<action" element: one owned panel, shown through the holder of the current state.
class CPanelAction : public CGuiObject {
public:
    // The action's state is the index of the state holder that shows the panel.
    static constexpr int kFirstState = 0;

    CPanelAction() = default;
    // Deletes the holders (which do not own the panel), then the panel.
    ~CPanelAction() override;

    void Process(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override;

    // Takes ownership of the panel.
    void SetPanel(CGuiObject* panel);
    CGuiObject* GetPanel() const { return m_panel; }
    // Takes ownership of holder as the holder of state index; it holds the panel without
    // owning it. A holder already there is deleted.
    void SetStateHolder(CDrawHolder* holder, int index);
    CDrawHolder* GetStateHolder(int index) const;
    int HolderCount() const { return static_cast<int>(m_holders.size()); }

private:
    CGuiObject* m_panel = nullptr;
    std::vector<CDrawHolder*> m_holders;
};

} // namespace VDR
