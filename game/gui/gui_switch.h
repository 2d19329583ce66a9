// Switches show one of several children: the one filed under the switch's state. CGuiSwitch
// holds any objects, CSwitchPanel holds containers (pages of objects), and CCtrlPanel is a
// named panel whose named children are the pages of its switch.
#pragma once

#include <map>
#include <string>

#include "game/gui/gui_object.h"
#include "game/gui/panel.h"

namespace VDR {

class CGuiSwitch : public CGuiObject {
public:
    CGuiSwitch() = default;
    // Deletes the children in ascending key order.
    ~CGuiSwitch() override { DeleteAllChildren(); }

    // Files obj under key with the switch's own parent as its parent. An object that was under
    // key is handed back to the caller (no longer owned), null when there was none.
    [[nodiscard]] virtual CGuiObject* AddChild(CGuiObject* obj, int key);
    // The child under key; null for a key without one.
    virtual CGuiObject* GetChild(int key);
    virtual CGuiObject* GetCurrentChild() { return GetChild(GetState()); }
    virtual void DeleteAllChildren();

    // Both run the current child's Process; the child tells the passes apart.
    void Update(CSceneContext& ctx) override;
    void Draw(CSceneContext& ctx) override;
    // Resets every child, shown or not.
    void Reset(CSceneContext& ctx) override;
    void GetSize(int& w, int& h) const override;
    void GetDrawnSize(int& w, int& h) const override;

    const std::map<int, CGuiObject*>& Children() const { return m_children; }

protected:
    CGuiObject* CurrentChild() const;

private:
    std::map<int, CGuiObject*> m_children;
};

// A switch of containers: its size is the largest width and height among the current page's
// children.
class CSwitchPanel : public CGuiSwitch {
public:
    void GetSize(int& w, int& h) const override;
    void GetDrawnSize(int& w, int& h) const override { GetSize(w, h); }
};

class CCtrlPanel : public IPanel {
public:
    // Starts with an empty object under -1 (selecting -1 shows nothing) and page 0 selected.
    CCtrlPanel();

    void Process(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override { m_pages.Reset(ctx); }

    CGuiObject* FindChild(const std::string& name) const override;
    CGuiObject* FindChildByKey(int key) const override;
    // Registers the name and files obj as its page; a page already under that name is deleted.
    void AddChild(CGuiObject* obj, const std::string& name) override;
    // Pages stay for the panel's life.
    void DeleteChild(const std::string& name) override {}
    CGuiObject* DetachChild(const std::string& name) override { return nullptr; }

    virtual CGuiObject* GetCurrentPage() { return m_pages.GetCurrentChild(); }
    // An unregistered name selects -1: nothing shown.
    virtual void SelectByName(const std::string& name) { m_pages.SetState(FindChildKey(name)); }
    virtual void Select(int key) { m_pages.SetState(key); }
    int GetSelected() const { return m_pages.GetState(); }

private:
    mutable CGuiSwitch m_pages;
};

} // namespace VDR
