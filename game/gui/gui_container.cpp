#include "game/gui/gui_container.h"

#include "game/gui/scene_context.h"
#include "game/gui/scene_requests.h"

namespace VDR {

IGuiContainer::~IGuiContainer() { m_director.Release(); }

void IGuiContainer::ReturnToCaller() const
{
    if (m_requests)
        m_requests->ReturnScene();
}

void IGuiContainer::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (IsActive()) {
            Update(ctx);
            UpdateChildren(ctx);
        }
    } else if (IsVisible()) {
        DrawChildren(ctx);
    }
}

void IGuiContainer::ProcessChildrenFirst(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (IsActive()) {
            UpdateChildren(ctx);
            Update(ctx);
        }
    } else if (IsVisible()) {
        DrawChildren(ctx);
    }
}

CGuiContainer::~CGuiContainer() { DeleteAllChildren(); }

void CGuiContainer::ResetChildren(CSceneContext& ctx)
{
    for (CGuiObject* child : m_children)
        child->Reset(ctx);
}

void CGuiContainer::AddChild(CGuiObject* obj)
{
    obj->SetKey(static_cast<int>(m_children.size()));
    obj->SetParentPointer(this);
    m_children.push_back(obj);
}

void CGuiContainer::AddChild(CGuiObject* obj, int key)
{
    obj->SetKey(key);
    obj->SetParentPointer(this);
    auto it = m_children.begin();
    while (it != m_children.end() && (*it)->GetKey() <= key)
        ++it;
    m_children.insert(it, obj);
}

void CGuiContainer::DeleteChild(int key)
{
    for (auto it = m_children.begin(); it != m_children.end();) {
        int k = (*it)->GetKey();
        if (k > key)
            break;
        if (k == key) {
            delete *it;
            it = m_children.erase(it);
        } else {
            ++it;
        }
    }
}

CGuiObject* CGuiContainer::DetachChild(int key)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        int k = (*it)->GetKey();
        if (k > key)
            break;
        if (k == key) {
            CGuiObject* child = *it;
            m_children.erase(it);
            return child;
        }
    }
    return nullptr;
}

void CGuiContainer::DeleteAllChildren()
{
    // Unlink first so that a child's destructor never sees itself in the list.
    std::list<CGuiObject*> children;
    children.swap(m_children);
    for (CGuiObject* child : children)
        delete child;
}

CGuiObject* CGuiContainer::FindChild(int key) const
{
    for (CGuiObject* child : m_children) {
        int k = child->GetKey();
        if (k > key)
            break;
        if (k == key)
            return child;
    }
    return nullptr;
}

bool CGuiContainer::Contains(const CGuiObject* obj) const
{
    for (const CGuiObject* child : m_children)
        if (child == obj)
            return true;
    return false;
}

bool CGuiContainer::RemoveObject(CGuiObject* obj)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (*it == obj) {
            m_children.erase(it);
            return true;
        }
    }
    return false;
}

void CGuiContainer::UpdateChildren(CSceneContext& ctx)
{
    IGuiContainer* saved = ctx.currentContainer;
    ctx.currentContainer = this;
    RunChildrenUpdate(ctx);
    ctx.currentContainer = saved;
}

void CGuiContainer::RunChildrenUpdate(CSceneContext& ctx)
{
    for (auto it = m_children.begin(); it != m_children.end();) {
        CGuiObject* child = *it;
        child->Process(ctx);
        if (m_eraseRequest || m_detachRequest) {
            if (m_eraseRequest)
                delete child;
            it = m_children.erase(it);
            m_eraseRequest = false;
            m_detachRequest = false;
        } else {
            ++it;
        }
    }
}

void CGuiContainer::DrawChildren(CSceneContext& ctx)
{
    for (CGuiObject* child : m_children)
        child->Process(ctx);
}

} // namespace VDR
