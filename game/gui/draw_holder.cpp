/*
 * Passes update and draw calls on to a wrapped object and supplies the draw state that places it.
 * World states are built by asking the parent, so an object's parent pointer decides which
 * holder's state applies to it. CPanelAction relies on this: its holders share one panel, and the
 * panel is re-parented to the current state's holder before each pass.
 */
#include "game/gui/draw_holder.h"

#include "game/gui/scene_context.h"

namespace VDR {

CDrawHolder::~CDrawHolder()
{
    if (!m_notOwned)
        delete m_held;
}

void CDrawHolder::Process(CSceneContext& ctx)
{
    if (m_held)
        m_held->Process(ctx);
}

void CDrawHolder::Reset(CSceneContext& ctx)
{
    // A shared object is left alone here, since CPanelAction::Process picks its parent.
    if (m_notOwned || !m_held)
        return;
    m_held->Reset(ctx);
    m_held->SetParentPointer(this);
}

void CDrawHolder::GetSize(int& w, int& h) const
{
    if (m_held)
        m_held->GetSize(w, h);
    else
        w = h = 0;
}

void CDrawHolder::SetChild(CGuiObject* obj)
{
    // Setting the same object again must not delete it, because the pointer is stored just below.
    if (m_held && m_held != obj && !m_notOwned)
        delete m_held;
    m_held = obj;
    if (obj)
        obj->SetParentPointer(this);
}

namespace {

CDrawState* ComposeWithParent(const CGuiObject& self, const CDrawState& own, CDrawState& out, bool world)
{
    const CGuiObject* parent = self.GetParent().get();
    if (!world || !parent) {
        out = own;
        return &out;
    }
    CDrawState p;
    parent->GetDrawState(p, true);
    out = ComposeDrawState(p, own);
    return &out;
}

} // namespace

CDrawState* CDrawStateHolder::GetDrawState(CDrawState& out, bool world) const
{
    return ComposeWithParent(*this, m_state, out, world);
}

CDrawState* CTweenHolder::GetDrawState(CDrawState& out, bool world) const
{
    return ComposeWithParent(*this, m_tween.output, out, world);
}

void CTweenHolder::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass)
        Update(ctx);
    else
        Draw(ctx);
    // The tween steps first, so in an update pass the held object already sees this frame's
    // output.
    CDrawHolder::Process(ctx);
}

CPanelAction::~CPanelAction()
{
    for (CDrawHolder* holder : m_holders)
        delete holder;
    m_holders.clear();
    delete m_panel;
}

void CPanelAction::SetPanel(CGuiObject* panel)
{
    if (panel == m_panel)
        return;
    delete m_panel;
    m_panel = panel;
    // Holders keep their own copy of the panel pointer, so each must be given the new one now that
    // the old panel is deleted.
    for (CDrawHolder* holder : m_holders)
        if (holder)
            holder->SetHeld(panel);
}

void CPanelAction::SetStateHolder(CDrawHolder* holder, int index)
{
    if (index < 0)
        return;
    // Index 3 on an empty list makes four slots; the unfilled ones stay null and show nothing.
    if (index >= static_cast<int>(m_holders.size()))
        m_holders.resize(static_cast<size_t>(index) + 1, nullptr);
    if (m_holders[index] != holder)
        delete m_holders[index];
    m_holders[index] = holder;
    if (holder) {
        holder->SetParentPointer(this);
        // Keeps the holder's destructor from deleting a panel that the other holders still use.
        holder->SetNotOwned(true);
        holder->SetHeld(m_panel);
    }
}

CDrawHolder* CPanelAction::GetStateHolder(int index) const
{
    return index >= 0 && index < static_cast<int>(m_holders.size()) ? m_holders[index] : nullptr;
}

void CPanelAction::Process(CSceneContext& ctx)
{
    // A visible but inactive action is still drawn, though its holder and panel are not updated.
    if (ctx.isUpdatePass ? !IsActive() : !IsVisible())
        return;
    CDrawHolder* holder = GetStateHolder(GetState());
    if (!holder)
        return;
    // The panel is placed by whichever holder shows it.
    if (m_panel)
        m_panel->SetParentPointer(holder);
    holder->Process(ctx);
}

void CPanelAction::Reset(CSceneContext& ctx)
{
    for (CDrawHolder* holder : m_holders)
        if (holder)
            holder->Reset(ctx);
    SetState(kFirstState);
}

} // namespace VDR
