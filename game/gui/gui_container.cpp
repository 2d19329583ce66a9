/*
 * Runs a container's children in an update pass and a draw pass, and keeps the child list usable
 * while children remove themselves or one another. UpdateChildren walks the list through
 * ProcessChildrenWith, and removals go through Unlink or reset the walk state, so the walk can
 * carry on. Children deleted meanwhile wait in a queue until the outermost walk ends, so none is
 * destroyed inside its own Process.
 */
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

// Update here already sees what the children changed in the same pass.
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

CGuiContainer::~CGuiContainer()
{
    DeleteAllChildren();
    // When a walk is still running, the call above only queues the children, so the queue is
    // emptied here.
    DisposeLeftovers();
}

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
    // Equal keys are passed too, so duplicates keep insertion order: key 3 put into 1, 3, 5 lands
    // between 3 and 5.
    while (it != m_children.end() && (*it)->GetKey() <= key)
        ++it;
    m_children.insert(it, obj);
}

void CGuiContainer::DeleteChild(int key)
{
    // Removes every child with the key, unlike DetachChild, which takes the first. Stopping at a
    // larger key relies on ascending order.
    for (auto it = m_children.begin(); it != m_children.end();) {
        int k = (*it)->GetKey();
        if (k > key)
            break;
        if (k == key) {
            CGuiObject* child = *it;
            it = Unlink(it);
            DisposeChild(child);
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
            Unlink(it);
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
    if (m_walking) {
        // The old position now belongs to the swapped-out list, so the walk is pointed at this
        // list's end and stops.
        m_walk.next = m_children.end();
        m_walk.currentGone = true;
    }
    for (CGuiObject* child : children)
        DisposeChild(child);
}

void CGuiContainer::ForgetAllChildren()
{
    m_children.clear();
    if (m_walking) {
        m_walk.next = m_children.end();
        m_walk.currentGone = true;
    }
}

void CGuiContainer::DisposeChild(CGuiObject* child)
{
    if (m_walking)
        m_disposeAfterWalk.push_back(child);
    else
        delete child;
}

std::list<CGuiObject*>::iterator CGuiContainer::Unlink(std::list<CGuiObject*>::iterator at)
{
    if (m_walking) {
        // With A, B, C in the list and A removing B during its Process, next moves from B to C
        // before B's node is erased.
        if (at == m_walk.next)
            ++m_walk.next;
        if (*at == m_walk.current)
            m_walk.currentGone = true;
    }
    return m_children.erase(at);
}

void CGuiContainer::DisposeLeftovers()
{
    // Swapped out first, since a destructor may queue further children while this loop runs.
    std::vector<CGuiObject*> doomed;
    doomed.swap(m_disposeAfterWalk);
    for (CGuiObject* child : doomed)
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
            Unlink(it);
            return true;
        }
    }
    return false;
}

void CGuiContainer::UpdateChildren(CSceneContext& ctx)
{
    // Restored afterwards, so a nested container's update hands the context back to the outer one.
    IGuiContainer* saved = ctx.currentContainer;
    ctx.currentContainer = this;
    RunChildrenUpdate(ctx);
    ctx.currentContainer = saved;
}

void CGuiContainer::RunChildrenUpdate(CSceneContext& ctx)
{
    ProcessChildrenWith(ctx, [this](CGuiObject* child, bool erase, bool) {
        // Either request unlinks the child, but only an erase deletes it, after the walk; a
        // detached child is left to its new owner.
        if (erase)
            DisposeChild(child);
        return true;
    });
}

void CGuiContainer::DrawChildren(CSceneContext& ctx)
{
    for (CGuiObject* child : m_children)
        child->Process(ctx);
}

} // namespace VDR
