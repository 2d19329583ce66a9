// The ring menu: named items (buttons or panels) that sweep out from the ring's centre to
// their places on a circle while the pointer glides to the centre, and sweep back on exit.
// One completion call reports the end of either animation.
#pragma once

#include <map>
#include <string>

#include "engine/core/ref_ptr.h"
#include "game/gui/button.h"
#include "game/gui/panel.h"
#include "game/gui/tween.h"

namespace VDR {

class IGameInput;

enum CircleMenuState : int {
    kCircleIntro = 0,
    kCircleOpen = 1,
    kCircleExit = 2,
};

// One item: its content, moved along a half circle by its angle tween.
class CCircleItem : public CGuiObject {
public:
    enum : int { kInPlace = 0, kMoving = 1 };  // the item's state

    CCircleItem();
    ~CCircleItem() override { delete m_held; }

    void Process(CSceneContext& ctx) override;
    // While moving: one step; on arrival the content is activated (after an intro) and the
    // item reports itself finished through a detach request.
    void Update(CSceneContext& ctx) override;
    // Starts the move (reversed in the exit); the content gets no input while moving.
    void Reset(CSceneContext& ctx) override;
    CDrawState* GetDrawState(CDrawState& out, bool world) const override;
    void SetDrawState(const CDrawState& state) override { m_tween.output = state; }
    void SetX(int x) override { m_tween.output.x = x; }
    void SetY(int y) override { m_tween.output.y = y; }
    void SetAlpha(int alpha) override { m_tween.output.alpha = alpha; }
    void SetWidth(int width) override { m_tween.output.width = width; }
    void SetHeight(int height) override { m_tween.output.height = height; }
    void SetAngle(int angle) override { m_tween.output.angle = angle; }
    void GetSize(int& w, int& h) const override;
    void GetDrawnSize(int& w, int& h) const override;

    // Takes ownership of the content (the empty object it replaces is deleted).
    void SetHeld(CGuiObject* obj);
    CGuiObject* GetHeld() const { return m_held; }
    CValueTween& Tween() { return m_tween; }

private:
    int MenuState() const;

    CGuiObject* m_held;
    CValueTween m_tween;
};

class CCircleMenu : public CPanel {
public:
    using CompletionHandler = orvascoEngine::function_callback<void(int, CSceneContext&)>;

    CCircleMenu() = default;
    ~CCircleMenu() override;

    // Update pass: the items, then the menu's own step; draw pass: the ring.
    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    // Starts the intro (kCircleIntro) or the exit (kCircleExit); nothing while kCircleOpen.
    void Reset(CSceneContext& ctx) override;

    // Takes ownership of item under name (known, not shown); an item already under the name is
    // deleted.
    void AddItem(CCircleItem* item, const std::string& name);
    void ShowItem(bool show, const std::string& name, CSceneContext& ctx);
    void HideAll();
    CCircleItem* FindItem(const std::string& name) const;
    bool IsItemShown(const std::string& name) const;
    // Binds handler to the named item's button; an empty event when it holds no button.
    orvascoEngine::ref_ptr<CGuiEvent> BindHandler(const std::string& name, const GuiHandler& handler, int value);
    void SetCompletionHandler(const CompletionHandler& handler) { m_onDone = handler; }

    int GetRadius() const { return m_radius; }
    void SetRadius(int radius) { m_radius = radius; }
    int GetIntroFrames() const { return m_introFrames; }
    void SetIntroFrames(int frames) { m_introFrames = frames; }
    int GetExitFrames() const { return m_exitFrames; }
    void SetExitFrames(int frames) { m_exitFrames = frames; }
    int ShownCount() const { return m_children.ChildCount(); }

private:
    void UpdateItems(CSceneContext& ctx);

    int m_radius = 1;
    int m_introFrames = 10;
    int m_exitFrames = 5;
    std::map<std::string, CCircleItem*> m_items;
    CDrawStateTween m_pointerTween;
    IGameInput* m_input = nullptr;
    int m_finished = 0;
    CompletionHandler m_onDone;
};

} // namespace VDR
