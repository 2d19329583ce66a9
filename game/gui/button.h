// Clickable things: hover areas that follow the pointer (and raise tooltips), buttons that
// report each change of their pointer state to one bound handler, state buttons that show a
// child per state, keep buttons that stay pressed until clicked again, sprite buttons drawn
// from three sprites, and the watchers that turn a release anywhere into a state change.
#pragma once

#include <memory>
#include <string>

#include "engine/core/ref_ptr.h"
#include "engine/draw/geometry.h"
#include "game/gui/gui_object.h"
#include "game/defs/sprite_value.h"

namespace VDR {

// What a button tells its handler.
enum GuiEventKind : int {
    kEventNone = -1,
    kEventFocus = 0,
    kEventLeave = 1,
    kEventPress = 2,
    kEventDecide = 3,
    kEventRelease = 4,
};

struct CGuiEvent {
    // The button that raised the event (never owning).
    orvascoEngine::ref_ptr<CGuiObject> sender;
    int kind = kEventNone;
    // The integer bound with the handler; screens tell their buttons apart by it.
    int value = 0;
};

// Called as handler(event, ctx) with the bound object.
using GuiHandler = orvascoEngine::function_callback<void(const orvascoEngine::ref_ptr<CGuiEvent>&, CSceneContext&)>;

// Event tests; an empty reference throws the engine's null-pointer exception.
bool IsFocusEvent(const orvascoEngine::ref_ptr<CGuiEvent>& event);
bool IsLeaveEvent(const orvascoEngine::ref_ptr<CGuiEvent>& event);
bool IsDecideEvent(const orvascoEngine::ref_ptr<CGuiEvent>& event);
bool IsReleaseEvent(const orvascoEngine::ref_ptr<CGuiEvent>& event);

// Button states.
enum ButtonState : int {
    kButtonNormal = 0,
    kButtonOver = 1,
    kButtonPressed = 2,
    kButtonKept = 3,
};

// A rectangle that follows the pointer (normal, over, pressed) without events; on focus it
// asks the game root to show its tooltip.
class CTooltipArea : public CDrawObject {
public:
    CTooltipArea();
    ~CTooltipArea() override;

    void Update(CSceneContext& ctx) override { RunPointer(ctx); }
    void GetSize(int& w, int& h) const override { w = h = 0; }
    void GetDrawnSize(int& w, int& h) const override { w = h = 0; }

    virtual void OnFocus(CSceneContext& ctx);
    virtual void OnLeave(CSceneContext& ctx) { SetState(kButtonNormal); }
    virtual void OnPress(CSceneContext& ctx) { SetState(kButtonPressed); }
    virtual void OnDecide(CSceneContext& ctx) { SetState(kButtonOver); }

    // Whether (x, y) lies in the hit rectangle placed at the world position (left and top
    // inclusive); scales and angle do not count, negative points never hit.
    bool HitTest(int x, int y) const;
    void SetHitRect(const orvascoEngine::Rect& rect) { m_hit = rect; }
    const orvascoEngine::Rect& GetHitRect() const { return m_hit; }
    void SetTooltipText(const std::string& text) { m_tooltipText = text; }
    const std::string& GetTooltipText() const { return m_tooltipText; }

    // A reference that empties when the area is destroyed (tips hold their area by it).
    std::weak_ptr<CTooltipArea> GetWeakRef() const { return m_self; }

protected:
    // The pointer state machine: hover needs the cursor shown and the input unlocked.
    void RunPointer(CSceneContext& ctx);
    // The keep variant: hover is the hit test alone, and a kept button releases on a click.
    void RunKeepPointer(CSceneContext& ctx);
    virtual void OnRelease(CSceneContext& ctx) {}
    // One step of the normal, over and pressed states; false for any other state.
    bool StepPointer(CSceneContext& ctx, bool hover, int button);

private:

    orvascoEngine::Rect m_hit;
    std::string m_tooltipText;
    std::shared_ptr<CTooltipArea> m_self;
};

class CButton : public CTooltipArea {
public:
    CButton();

    void OnFocus(CSceneContext& ctx) override;
    void OnLeave(CSceneContext& ctx) override;
    void OnPress(CSceneContext& ctx) override;
    // Over again, the decide event, then the "OK" sound.
    void OnDecide(CSceneContext& ctx) override;

    const orvascoEngine::ref_ptr<CGuiEvent>& GetEvent() const { return m_event; }
    void SetHandler(const GuiHandler& handler, int value);

protected:
    // Stores the kind and calls the handler.
    void Raise(int kind, CSceneContext& ctx);
    // The decide sound through the game root's sound-effect cache.
    static void PlayDecideSound(CSceneContext& ctx);

private:
    orvascoEngine::ref_ptr<CGuiEvent> m_event;
    GuiHandler m_handler;
};

// Binds handler and value to button (replacing an earlier binding); returns its event.
orvascoEngine::ref_ptr<CGuiEvent> BindHandler(CButton* button, const GuiHandler& handler, int value);

// A button that shows one of three owned children: normal, over, pressed.
class CStateButton : public CButton {
public:
    CStateButton() = default;
    ~CStateButton() override;

    void Process(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override;
    void GetSize(int& w, int& h) const override;
    void GetDrawnSize(int& w, int& h) const override { GetSize(w, h); }

    void OnFocus(CSceneContext& ctx) override;
    void OnLeave(CSceneContext& ctx) override;
    void OnPress(CSceneContext& ctx) override;
    void OnDecide(CSceneContext& ctx) override;

    // Takes ownership of obj as the child of state (0 normal, 1 over, 2 pressed) and makes the
    // button its parent; the child it replaces is deleted.
    void SetStateChild(int state, CGuiObject* obj);
    CGuiObject* GetStateChild(int state) const;

protected:
    // The child that a state shows.
    virtual CGuiObject* ChildOfState(int state) const;
    void ResetChild(int state, CSceneContext& ctx);

private:
    CGuiObject* m_children[3] = {nullptr, nullptr, nullptr};
};

// A state button whose decide keeps it pressed until the next click releases it.
class CKeepButton : public CStateButton {
public:
    void Update(CSceneContext& ctx) override { RunKeepPointer(ctx); }
    // Kept, the decide event and the pressed child restarted; no sound.
    void OnDecide(CSceneContext& ctx) override;
    // Over, the release event, then focus again.
    void OnRelease(CSceneContext& ctx) override;

protected:
    CGuiObject* ChildOfState(int state) const override;
};

// A button drawn from three sprites (normal, over, pressed).
class CSpriteButton : public CButton {
public:
    void Draw(CSceneContext& ctx) override;
    // The width and height of the sprite rectangle that the current state shows.
    void GetSize(int& w, int& h) const override;
    void GetDrawnSize(int& w, int& h) const override { GetSize(w, h); }

    void SetSprite(int state, const CSpriteValue& sprite);
    const CSpriteValue& GetSprite(int state) const { return m_sprites[state]; }

protected:
    virtual int SpriteOfState(int state) const;

private:
    CSpriteValue m_sprites[3];
};

// The keep variant: decides with the sound, then stays pressed until clicked again.
class CKeepSpriteButton : public CSpriteButton {
public:
    void Update(CSceneContext& ctx) override { RunKeepPointer(ctx); }
    void OnDecide(CSceneContext& ctx) override;
    // The release event while still kept, then focus again (over).
    void OnRelease(CSceneContext& ctx) override;

protected:
    int SpriteOfState(int state) const override;
};

// Sets its parent's state to the stored value when a mouse button is released this frame.
class CInputWatcher : public CGuiObject {
public:
    CInputWatcher(int button, int value) : m_button(button), m_value(value) {}
    void Process(CSceneContext& ctx) override { ProcessUpdateOnly(*this, ctx); }
    void Update(CSceneContext& ctx) override;
    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value; }

private:
    int m_button;
    int m_value;
};

// Watches the cancel (right) button.
class CCancelWatcher : public CInputWatcher {
public:
    explicit CCancelWatcher(int value = 0);
};

// Watches the decide (left) button.
class CDecideWatcher : public CInputWatcher {
public:
    explicit CDecideWatcher(int value = 0);
};

} // namespace VDR
