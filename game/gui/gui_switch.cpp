/*
 * Keeps children in a map by key and passes updating, drawing and size queries to the one whose
 * key equals the switch's state. A state without a child is valid: nothing runs and the size is 0.
 * The switch owns its children, but their parent is the switch's own parent, so it adds no level
 * to the draw state chain. The panel built on it turns names into keys and runs the switch inside
 * its own Process.
 */
#include "game/gui/gui_switch.h"

#include <algorithm>

#include "game/gui/gui_container.h"
#include "game/gui/scene_context.h"

namespace VDR {

CGuiObject* CGuiSwitch::AddChild(CGuiObject* obj, int key)
{
    obj->SetKey(key);
    // The parent is read once, here: set the switch's parent before adding children, since a later
    // change does not reach them.
    obj->SetParent(GetParent());
    CGuiObject*& slot = m_children[key];
    CGuiObject* replaced = slot;
    slot = obj;
    return replaced;
}

CGuiObject* CGuiSwitch::GetChild(int key)
{
    // A missing key is simply absent: the map is not grown by look-ups.
    auto it = m_children.find(key);
    return it == m_children.end() ? nullptr : it->second;
}

CGuiObject* CGuiSwitch::CurrentChild() const
{
    auto it = m_children.find(GetState());
    return it == m_children.end() ? nullptr : it->second;
}

void CGuiSwitch::DeleteAllChildren()
{
    // The map is emptied first, so a child's destructor that looks into the switch finds no
    // half-deleted entries.
    std::map<int, CGuiObject*> children;
    children.swap(m_children);
    for (auto& [key, child] : children)
        delete child;
}

void CGuiSwitch::Update(CSceneContext& ctx)
{
    if (CGuiObject* child = CurrentChild())
        child->Process(ctx);
}

void CGuiSwitch::Draw(CSceneContext& ctx)
{
    if (CGuiObject* child = CurrentChild())
        child->Process(ctx);
}

void CGuiSwitch::Reset(CSceneContext& ctx)
{
    for (auto& [key, child] : m_children)
        if (child)
            child->Reset(ctx);
}

void CGuiSwitch::GetSize(int& w, int& h) const
{
    if (CGuiObject* child = CurrentChild())
        child->GetSize(w, h);
    else
        w = h = 0;
}

void CGuiSwitch::GetDrawnSize(int& w, int& h) const
{
    if (CGuiObject* child = CurrentChild())
        child->GetDrawnSize(w, h);
    else
        w = h = 0;
}

void CSwitchPanel::GetSize(int& w, int& h) const
{
    w = h = 0;
    auto* page = dynamic_cast<CGuiContainer*>(CurrentChild());
    if (!page)
        return;
    // Positions are ignored: children of 100x20 and 60x40 give 100x40 wherever they stand.
    for (CGuiObject* child : page->Children()) {
        int cw = 0, ch = 0;
        child->GetSize(cw, ch);
        w = std::max(w, cw);
        h = std::max(h, ch);
    }
}

CCtrlPanel::CCtrlPanel()
{
    m_pages.SetParentPointer(this);
    // The switch was empty, so nothing is handed back.
    (void)m_pages.AddChild(new CGuiObject(), -1);
}

void CCtrlPanel::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (IsActive()) {
            // The page runs before the panel's own Update, which therefore sees what the page did
            // in this pass.
            m_pages.Process(ctx);
            Update(ctx);
        }
    } else if (IsVisible()) {
        m_pages.Process(ctx);
    }
}

CGuiObject* CCtrlPanel::FindChild(const std::string& name) const { return m_pages.GetChild(FindChildKey(name)); }

CGuiObject* CCtrlPanel::FindChildByKey(int key) const { return m_pages.GetChild(key); }

void CCtrlPanel::AddChild(CGuiObject* obj, const std::string& name)
{
    // Registering comes first: an unknown name gives key -1, and the page would replace the empty
    // object there.
    RegisterChildName(name);
    delete m_pages.AddChild(obj, FindChildKey(name));
}

} // namespace VDR
