/*
 * Turns the pointer position and the decide button into state changes, events and pictures.
 * RunPointer or RunKeepPointer works out the hover and hands it to StepPointer, which calls the
 * virtual OnFocus, OnLeave, OnPress and OnDecide. CButton's versions change the state and then
 * raise an event; the state buttons also restart the child that the new state shows. The keep
 * buttons add a fourth state, which StepPointer declines and RunKeepPointer handles itself. The
 * watchers at the end skip hit testing and react to the button alone.
 */
#include "game/gui/button.h"

#include "game/gui/draw_plane.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_container.h"
#include "game/gui/scene_context.h"
#include "game/audio/se_helpers.h"

namespace VDR {

using orvascoEngine::ref_ptr;

bool IsFocusEvent(const ref_ptr<CGuiEvent>& event) { return event.CheckedGet()->kind == kEventFocus; }
bool IsLeaveEvent(const ref_ptr<CGuiEvent>& event) { return event.CheckedGet()->kind == kEventLeave; }
bool IsDecideEvent(const ref_ptr<CGuiEvent>& event) { return event.CheckedGet()->kind == kEventDecide; }
bool IsReleaseEvent(const ref_ptr<CGuiEvent>& event) { return event.CheckedGet()->kind == kEventRelease; }

// ---- hover area ----

// The weak reference's block never deletes the area; the area's destructor drops the last
// strong reference, so tips holding a weak one see it expire.
CTooltipArea::CTooltipArea() : m_self(this, [](CTooltipArea*) {}) {}

CTooltipArea::~CTooltipArea() = default;

void CTooltipArea::OnFocus(CSceneContext& ctx)
{
    // The state changes first, so the area counts as over even when there is no game root to show
    // a tip.
    SetState(kButtonOver);
    if (ctx.gameRoot)
        ctx.gameRoot.get()->ShowTip(this, ctx);
}

bool CTooltipArea::HitTest(int x, int y) const
{
    if (x < 0 || y < 0)
        return false;
    CDrawState p;
    GetDrawState(p, true);
    // In 64 bits: a position near the int range plus the rectangle must not wrap.
    std::int64_t px = p.x, py = p.y;
    // An area at x 100 with a hit rectangle from 0 to 64 is hit from 100 to 163; 164 is outside.
    // An empty rectangle is not hit at all.
    return px + m_hit.left <= x && x < px + m_hit.right && py + m_hit.top <= y && y < py + m_hit.bottom;
}

// The state is read once, so a call makes one transition, or focus plus press from normal. The
// result tells whether the state on entry was one of the three handled here, not whether something
// changed.
bool CTooltipArea::StepPointer(CSceneContext& ctx, bool hover, int button)
{
    switch (GetState()) {
    case kButtonNormal:
        // A tap can bring the pointer and the push in one frame: the push counts then too.
        if (hover) {
            OnFocus(ctx);
            if (button == kButtonPushed)
                OnPress(ctx);
        }
        return true;
    case kButtonOver:
        if (!hover)
            OnLeave(ctx);
        else if (button == kButtonPushed)
            OnPress(ctx);
        return true;
    // Leaving while pressed goes back to normal without a decide, so a push can be cancelled by
    // dragging off before the release.
    case kButtonPressed:
        if (!hover)
            OnLeave(ctx);
        else if (button == kButtonReleased)
            OnDecide(ctx);
        return true;
    default:
        return false;
    }
}

void CTooltipArea::RunPointer(CSceneContext& ctx)
{
    IGameInput* input = ctx.input;
    if (!input)
        return;
    int x = 0, y = 0;
    input->GetPointerPos(&x, &y);
    int button = input->GetButton(kButtonDecide);
    if (IDrawWatch* watch = GetDrawWatch())
        watch->OnPointerArea(*this);
    // A hidden cursor or locked input counts as not hovering, so an area that was over or pressed
    // gets OnLeave on this step.
    bool hover = input->IsCursorVisible() && !input->IsLocked() && HitTest(x, y);
    StepPointer(ctx, hover, button);
}

void CTooltipArea::RunKeepPointer(CSceneContext& ctx)
{
    IGameInput* input = ctx.input;
    if (!input)
        return;
    int x = 0, y = 0;
    input->GetPointerPos(&x, &y);
    int button = input->GetButton(kButtonDecide);
    if (IDrawWatch* watch = GetDrawWatch())
        watch->OnPointerArea(*this);
    // StepPointer has to run first. When a release turns pressed into kept, it returns true and
    // the test below stops there, so the same release cannot also undo the keep.
    bool hover = HitTest(x, y);
    // A kept button is released by a release over it; the other states step as usual.
    if (!StepPointer(ctx, hover, button) && GetState() == kButtonKept && hover && button == kButtonReleased)
        OnRelease(ctx);
}

// ---- button ----

CButton::CButton()
{
    // One event object serves the button for its whole life. Raise overwrites its kind, so a
    // handler that stores the reference will later see the kind of a newer event.
    m_event = orvascoEngine::make_ref<CGuiEvent>();
    m_event.get()->sender.Reset(this);
}

void CButton::SetHandler(const GuiHandler& handler, int value)
{
    m_handler = handler;
    // The value sits on the shared event, so references handed out by GetEvent before a rebinding
    // show the new value too.
    m_event.get()->value = value;
}

// The button must not be null; callers that look one up test it first.
ref_ptr<CGuiEvent> BindHandler(CButton* button, const GuiHandler& handler, int value)
{
    button->SetHandler(handler, value);
    return button->GetEvent();
}

void CButton::Raise(int kind, CSceneContext& ctx)
{
    // The kind is written before the call because the handler reads it from the event.
    m_event.get()->kind = kind;
    // A copy: the handler may rebind this button's handler while it runs.
    GuiHandler handler = m_handler;
    ref_ptr<CGuiEvent> event = m_event;
    handler.Invoke(event, ctx);
}

void CButton::PlayDecideSound(CSceneContext& ctx)
{
    // Without a game root there is no sound cache, and the decide stays silent.
    if (ctx.gameRoot)
        PlaySeByName(ctx.gameRoot.get()->GetSoundCache(), "OK");
}

void CButton::OnFocus(CSceneContext& ctx)
{
    // The base call sets the state and asks for the tip, so the handler already finds the button
    // over.
    CTooltipArea::OnFocus(ctx);
    Raise(kEventFocus, ctx);
}

void CButton::OnLeave(CSceneContext& ctx)
{
    SetState(kButtonNormal);
    Raise(kEventLeave, ctx);
}

void CButton::OnPress(CSceneContext& ctx)
{
    SetState(kButtonPressed);
    Raise(kEventPress, ctx);
}

void CButton::OnDecide(CSceneContext& ctx)
{
    // The state is set before the event, so a state that the handler chooses is not overwritten
    // here.
    SetState(kButtonOver);
    Raise(kEventDecide, ctx);
    PlayDecideSound(ctx);
}

// ---- state button ----

CStateButton::~CStateButton()
{
    for (CGuiObject*& child : m_children) {
        delete child;
        child = nullptr;
    }
}

void CStateButton::SetStateChild(int state, CGuiObject* obj)
{
    // An index outside 0 to 2 is ignored, and obj then stays with the caller. A null obj empties
    // the slot.
    if (state < 0 || state > 2)
        return;
    delete m_children[state];
    m_children[state] = obj;
    if (obj)
        obj->SetParentPointer(this);
}

CGuiObject* CStateButton::GetStateChild(int state) const
{
    // The kept state, 3, has no slot of its own and gives null; CKeepButton maps it to the pressed
    // child.
    return state >= 0 && state <= 2 ? m_children[state] : nullptr;
}

CGuiObject* CStateButton::ChildOfState(int state) const { return GetStateChild(state); }

void CStateButton::ResetChild(int state, CSceneContext& ctx)
{
    if (CGuiObject* child = ChildOfState(state))
        child->Reset(ctx);
}

void CStateButton::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (!IsActive())
            return;
        // Update may change the state, so the child is looked up afterwards and the one processed
        // belongs to the new state.
        Update(ctx);
        if (CGuiObject* child = ChildOfState(GetState()))
            child->Process(ctx);
    } else if (IsVisible()) {
        if (CGuiObject* child = ChildOfState(GetState()))
            child->Process(ctx);
    }
}

void CStateButton::Reset(CSceneContext& ctx)
{
    // The state is set directly, so a reset raises no leave event. The three children restart, not
    // just the one shown.
    SetState(kButtonNormal);
    for (CGuiObject* child : m_children)
        if (child)
            child->Reset(ctx);
}

void CStateButton::GetSize(int& w, int& h) const
{
    // The size comes from the hit rectangle, not from the children: left 10 and right 74 give a
    // width of 64.
    const orvascoEngine::Rect& r = GetHitRect();
    w = r.right - r.left;
    h = r.bottom - r.top;
}

void CStateButton::OnFocus(CSceneContext& ctx)
{
    // The handler runs inside this call and the child is restarted after it, so the handler must
    // not destroy the button. The same holds for the three methods below.
    CButton::OnFocus(ctx);
    ResetChild(kButtonOver, ctx);
}

void CStateButton::OnLeave(CSceneContext& ctx)
{
    CButton::OnLeave(ctx);
    ResetChild(kButtonNormal, ctx);
}

void CStateButton::OnPress(CSceneContext& ctx)
{
    CButton::OnPress(ctx);
    ResetChild(kButtonPressed, ctx);
}

void CStateButton::OnDecide(CSceneContext& ctx)
{
    CButton::OnDecide(ctx);
    // A decide returns to over, so it is the over child that restarts.
    ResetChild(kButtonOver, ctx);
}

// ---- keep button ----

CGuiObject* CKeepButton::ChildOfState(int state) const
{
    if (state == kButtonOver)
        return GetStateChild(kButtonOver);
    if (state == kButtonPressed || state == kButtonKept)
        return GetStateChild(kButtonPressed);
    return GetStateChild(kButtonNormal);
}

void CKeepButton::OnDecide(CSceneContext& ctx)
{
    // CStateButton::OnDecide is not called, as it would set the state to over and play the sound.
    // The handler sees the button already kept.
    SetState(kButtonKept);
    Raise(kEventDecide, ctx);
    ResetChild(kButtonPressed, ctx);
}

void CKeepButton::OnRelease(CSceneContext& ctx)
{
    SetState(kButtonOver);
    Raise(kEventRelease, ctx);
    // One click on a kept button therefore sends two events, release and then focus, and the focus
    // restarts the over child.
    OnFocus(ctx);
}

// ---- sprite buttons ----

void CSpriteButton::SetSprite(int state, const CSpriteValue& sprite)
{
    if (state >= 0 && state <= 2)
        m_sprites[state] = sprite;
}

// States outside 0 to 2 fall back to the normal sprite, which keeps the array index in range.
int CSpriteButton::SpriteOfState(int state) const { return state >= 0 && state <= 2 ? state : 0; }

void CSpriteButton::GetSize(int& w, int& h) const
{
    const CSpriteValue& sprite = m_sprites[SpriteOfState(GetState())];
    w = sprite.Width();
    h = sprite.Height();
}

void CSpriteButton::Draw(CSceneContext& ctx)
{
    CDrawState p;
    GetDrawState(p, true);
    const CSpriteValue& sprite = m_sprites[SpriteOfState(GetState())];
    // The anchor lands on the position: at x 100 with an offset of 32 the rectangle's left edge is
    // drawn at 68.
    DrawPlane(ctx.destination, sprite.plane.get(), p.x - sprite.offset.x, p.y - sprite.offset.y, p.alpha, nullptr,
              &sprite.rect, this);
}

int CKeepSpriteButton::SpriteOfState(int state) const
{
    if (state == kButtonOver)
        return 1;
    if (state == kButtonPressed || state == kButtonKept)
        return 2;
    return 0;
}

void CKeepSpriteButton::OnDecide(CSceneContext& ctx)
{
    CButton::OnDecide(ctx);
    // The base call sets over and raises the event, so kept must come last. During the decide
    // event the handler still sees the button over.
    SetState(kButtonKept);
}

void CKeepSpriteButton::OnRelease(CSceneContext& ctx)
{
    // Unlike the state button, the handler sees it still kept: over comes with the focus.
    Raise(kEventRelease, ctx);
    OnFocus(ctx);
}

// ---- watchers ----

void CInputWatcher::Update(CSceneContext& ctx)
{
    // There is no hit test, so a release at any pointer position counts.
    if (!ctx.input || ctx.input->GetButton(m_button) != kButtonReleased)
        return;
    if (CGuiObject* parent = GetParent().get())
        parent->SetState(m_value);
}

CCancelWatcher::CCancelWatcher(int value) : CInputWatcher(kButtonCancel, value) {}
CDecideWatcher::CDecideWatcher(int value) : CInputWatcher(kButtonDecide, value) {}

} // namespace VDR
