/*
 * Panels find, add and replace children by name: the name table turns a name into a key, and the
 * embedded child list holds the object under it. Children get the panel, not the list, as parent,
 * so they are placed relative to the panel. Beside the panels stand a list that deletes its
 * objects and a helper that keeps an object's background picture on the screen.
 */
#include "game/gui/panel.h"

#include "game/gui/graphic_object.h"
#include "game/gui/scene_context.h"

namespace VDR {

CGuiObject* IPanel::FindByPath(const std::string& path) const
{
    // Names run up to the next "/" or the end; empty names count.
    const IPanel* panel = this;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        CGuiObject* found = panel->FindChild(name);
        // The last name may reach any kind of object; only the steps before it must be panels.
        if (!found || slash == std::string::npos)
            return found;
        panel = dynamic_cast<const IPanel*>(found);
        if (!panel)
            return nullptr;
        start = slash + 1;
    }
}

void IPanel::RegisterChildName(const std::string& name)
{
    // A name already registered keeps its key.
    m_names.Add(name, static_cast<std::int32_t>(m_names.Size()));
}

void CPanelChildList::AddChild(CGuiObject* obj)
{
    CGuiContainer::AddChild(obj);
    obj->SetParent(GetParent());
}

void CPanelChildList::AddChild(CGuiObject* obj, int key)
{
    CGuiContainer::AddChild(obj, key);
    obj->SetParent(GetParent());
}

CPanel::CPanel() { m_children.SetParentPointer(this); }

void CPanel::Process(CSceneContext& ctx)
{
    m_children.Process(ctx);
    if (ctx.isUpdatePass && IsActive())
        Update(ctx);
}

void CPanel::SetActive(bool active)
{
    // Two flags are kept in step: the panel's own gates its Update, the list's gates the children.
    IPanel::SetActive(active);
    m_children.SetActive(active);
}

CGuiObject* CPanel::FindChild(const std::string& name) const { return m_children.FindChild(m_names.Find(name)); }

void CPanel::AddChild(CGuiObject* obj, const std::string& name)
{
    RegisterChildName(name);
    m_children.AddChild(obj, m_names.Find(name));
}

CGuiObject* CPanel::ReplaceChild(CGuiObject* obj, const std::string& name, bool deleteOld)
{
    // The name is not registered here, so it must already have a key.
    int key = m_names.Find(name);
    CGuiObject* old = m_children.DetachChild(key);
    if (old) {
        CDrawState state;
        obj->SetDrawState(*old->GetDrawState(state, false));
        if (deleteOld) {
            delete old;
            old = nullptr;
        }
    }
    m_children.AddChild(obj, key);
    return old;
}

void CPanel::SetAllActive(bool active)
{
    for (CGuiObject* child : m_children.Children())
        child->SetActive(active);
}

void CPanel::SetAllVisible(bool visible)
{
    for (CGuiObject* child : m_children.Children())
        child->SetVisible(visible);
}

void COwnedList::Clear()
{
    std::list<CGuiObject*> objects;
    // The member list is empty before the first delete, so a destructor that comes back to it
    // meets no half-deleted objects.
    objects.swap(m_objects);
    for (CGuiObject* obj : objects)
        delete obj;
}

void PlaceOnScreen(CGuiObject& obj, const IPanel& panel, int x, int y, int width, int height)
{
    obj.SetX(x);
    obj.SetY(y);
    CGuiObject* back = panel.FindChild("BACK");
    int w = 0, h = 0;
    if (back)
        back->GetDrawnSize(w, h);
    if (w <= 0 || h <= 0)
        return;
    // The picture's left and top edges counted from obj's position.
    CDrawState own, held;
    back->GetDrawState(own, false);
    int left = own.x, top = own.y;
    if (auto* graphic = dynamic_cast<CGraphicObject*>(back)) {
        left -= graphic->GetSprite().offset.x;
        top -= graphic->GetSprite().offset.y;
    }
    // When panel is obj itself, its position is already the x and y being tested and must not
    // count twice.
    if (&panel != &obj && panel.GetDrawState(held, false)) {
        left += held.x;
        top += held.y;
    }
    // With at 600, edge -10, size 100 and screen 640 the far side would be at 690, so at becomes
    // 550. The near edge is tested last and wins for an oversized picture.
    auto keep = [](int at, int edge, int size, int screen) {
        if (at + edge + size > screen)
            at = screen - edge - size;
        return at + edge < 0 ? -edge : at;
    };
    obj.SetX(keep(x, left, w, width));
    obj.SetY(keep(y, top, h, height));
}

} // namespace VDR
