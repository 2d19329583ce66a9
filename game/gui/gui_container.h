// Containers of the object tree: the interface IGuiContainer (the base of every scene and map
// state) and CGuiContainer, which owns its children in key order and removes a child that
// asked to be erased or detached right after that child's update-pass turn.
#pragma once

#include <list>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/gui/gui_object.h"

namespace VDR {

class CSceneDirector;
class ISceneRequests;

class IGuiContainer : public CGuiObject {
public:
    ~IGuiContainer() override;

    // The container variant: update pass, when active: Update then UpdateChildren; draw
    // pass, when visible: DrawChildren.
    void Process(CSceneContext& ctx) override;
    // The children-first variant (map states): update pass, when active: UpdateChildren then
    // Update; draw pass, when visible: DrawChildren.
    void ProcessChildrenFirst(CSceneContext& ctx);

    // Hooks of scenes and states: called once after creation, and when a scene above returned.
    virtual void OnInit(CSceneContext& ctx) {}
    virtual void OnMessage(int message, CSceneContext& ctx) {}

    virtual void ResetChildren(CSceneContext& ctx) {}
    virtual void AddChild(CGuiObject* obj) {}
    virtual void AddChild(CGuiObject* obj, int key) {}
    virtual void DeleteChild(int key) {}
    virtual CGuiObject* DetachChild(int key) { return nullptr; }
    virtual void DeleteAllChildren() {}
    virtual CGuiObject* FindChild(int key) const { return nullptr; }
    virtual void RequestErase() {}
    virtual void RequestDetach() {}
    virtual bool IsEraseRequested() const { return false; }
    virtual void SetEraseRequest(bool request) {}
    virtual bool IsDetachRequested() const { return false; }
    virtual void SetDetachRequest(bool request) {}
    virtual void UpdateChildren(CSceneContext& ctx) {}
    virtual void DrawChildren(CSceneContext& ctx) {}

    // The scene controller that runs this container when it is a scene or a map state
    // (set by the controller, never owning).
    const orvascoEngine::ref_ptr<CSceneDirector>& GetSceneDirector() const { return m_director; }
    void SetSceneDirector(const orvascoEngine::ref_ptr<CSceneDirector>& director) { m_director = director; }
    // The same controller as the requests it takes (game/gui/scene_requests.h), for objects of
    // the tree that cannot see scene control itself; null when none runs this container.
    ISceneRequests* GetSceneRequests() const { return m_requests; }
    void SetSceneRequests(ISceneRequests* requests) { m_requests = requests; }
    // Ends this scene or state and resumes its caller; nothing when no controller runs it.
    void ReturnToCaller() const;

private:
    orvascoEngine::ref_ptr<CSceneDirector> m_director;
    ISceneRequests* m_requests = nullptr;
};

class CGuiContainer : public IGuiContainer {
public:
    CGuiContainer() = default;
    // Deletes the children it still holds, in list order.
    ~CGuiContainer() override;

    void ResetChildren(CSceneContext& ctx) override;
    // Appends obj with the number of children as its key, whatever the keys in the list.
    void AddChild(CGuiObject* obj) override;
    // Inserts obj behind every child with the same or a smaller key.
    void AddChild(CGuiObject* obj, int key) override;
    void DeleteChild(int key) override;
    CGuiObject* DetachChild(int key) override;
    void DeleteAllChildren() override;
    CGuiObject* FindChild(int key) const override;
    void RequestErase() override { m_eraseRequest = true; }
    void RequestDetach() override { m_detachRequest = true; }
    bool IsEraseRequested() const override { return m_eraseRequest; }
    void SetEraseRequest(bool request) override { m_eraseRequest = request; }
    bool IsDetachRequested() const override { return m_detachRequest; }
    void SetDetachRequest(bool request) override { m_detachRequest = request; }
    // Runs the children with this container as the context's current container.
    void UpdateChildren(CSceneContext& ctx) override;
    void DrawChildren(CSceneContext& ctx) override;

    int ChildCount() const { return static_cast<int>(m_children.size()); }
    // The children in list order.
    const std::list<CGuiObject*>& Children() const { return m_children; }
    bool Contains(const CGuiObject* obj) const;
    // Unlinks obj itself (not whatever shares its key) without deleting it; false when absent.
    bool RemoveObject(CGuiObject* obj);
    // Empties the list without deleting the children.
    void ForgetAllChildren();
    // Deletes a child already unlinked from the list: at once, or, while the update walk runs
    // (a handler inside some child's Process may be what asks), when the walk has ended.
    void DisposeChild(CGuiObject* child);
    // The update loop of owners with their own removal rules: each child's Process, then, when
    // a request is pending, leave(child, erase, detach) says whether the child is unlinked (it
    // is never deleted here). The requests are cleared afterwards. Children deleted, detached
    // or replaced directly from inside the walk (by a handler) are skipped, never touched after.
    template <class Leave>
    void ProcessChildrenWith(CSceneContext& ctx, Leave&& leave)
    {
        const Walk outer = m_walk;
        ++m_walking;
        for (auto it = m_children.begin(); it != m_children.end(); it = m_walk.next) {
            CGuiObject* child = *it;
            m_walk = Walk{std::next(it), child, false};
            child->Process(ctx);
            if (m_walk.currentGone) {
                // Unlinked (and perhaps disposed of) by its own handler: nothing more of it.
                m_eraseRequest = m_detachRequest = false;
                continue;
            }
            if (m_eraseRequest || m_detachRequest) {
                bool erase = m_eraseRequest, detach = m_detachRequest;
                m_eraseRequest = m_detachRequest = false;
                if (leave(child, erase, detach))
                    Unlink(it);
            }
        }
        m_walk = outer;
        if (--m_walking == 0)
            DisposeLeftovers();
    }

protected:
    // The children's update loop itself: each child's Process, then its pending removal.
    void RunChildrenUpdate(CSceneContext& ctx);

private:
    // Where the update walk stands: the child after the one in its Process, that child, and
    // whether it has been unlinked meanwhile.
    struct Walk {
        std::list<CGuiObject*>::iterator next;
        CGuiObject* current = nullptr;
        bool currentGone = false;
    };
    // Erases one node, keeping a running walk's place valid.
    std::list<CGuiObject*>::iterator Unlink(std::list<CGuiObject*>::iterator at);
    void DisposeLeftovers();

    std::list<CGuiObject*> m_children;
    bool m_eraseRequest = false;
    bool m_detachRequest = false;
    int m_walking = 0;  // update walks running on this container (nested ones too)
    Walk m_walk;
    std::vector<CGuiObject*> m_disposeAfterWalk;
};

} // namespace VDR
