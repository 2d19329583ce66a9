// Panels: drawables whose children are reached by name or by a path of names joined by "/".
// IPanel is the interface with the name table; CPanel keeps its children in an embedded list
// that places them relative to the panel. COwnedList is a plain list that owns its objects.
#pragma once

#include <list>
#include <string>

#include "engine/core/text_util.h"
#include "game/gui/gui_container.h"
#include "game/gui/gui_object.h"

namespace VDR {

class IPanel : public CDrawObject {
public:
    virtual CGuiObject* FindChild(const std::string& name) const { return nullptr; }
    virtual CGuiObject* FindChildByKey(int key) const { return nullptr; }
    // Follows the names of the path ("a/b/c") panel by panel; null when a name is missing or a
    // step reaches an object that is not a panel.
    virtual CGuiObject* FindByPath(const std::string& path) const;
    virtual void AddChild(CGuiObject* obj, const std::string& name) {}
    virtual void DeleteChild(const std::string& name) {}
    virtual CGuiObject* DetachChild(const std::string& name) { return nullptr; }

    // The name's key, or -1.
    int FindChildKey(const std::string& name) const { return m_names.Find(name); }
    // The names given to children, with their keys.
    const orvascoEngine::CNameTable& ChildNames() const { return m_names; }
    // Gives a new name the next key (0, 1, 2 ... in order of first registration).
    void RegisterChildName(const std::string& name);

protected:
    orvascoEngine::CNameTable m_names;
};

// The child list of a panel: its children get the panel (the list's own parent) as parent.
class CPanelChildList : public CGuiContainer {
public:
    void AddChild(CGuiObject* obj) override;
    void AddChild(CGuiObject* obj, int key) override;
};

class CPanel : public IPanel {
public:
    CPanel();

    // The child list (gated by its own flags), then the panel's Update in the update pass.
    void Process(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override { m_children.ResetChildren(ctx); }
    void SetActive(bool active) override;
    // Shows or hides the contents; the panel's own visible flag stays as it is.
    void SetVisible(bool visible) override { m_children.SetVisible(visible); }

    CGuiObject* FindChild(const std::string& name) const override;
    CGuiObject* FindChildByKey(int key) const override { return m_children.FindChild(key); }
    void AddChild(CGuiObject* obj, const std::string& name) override;
    void DeleteChild(const std::string& name) override { m_children.DeleteChild(m_names.Find(name)); }
    CGuiObject* DetachChild(const std::string& name) override { return m_children.DetachChild(m_names.Find(name)); }

    virtual bool IsContentVisible() const { return m_children.IsVisible(); }
    // Puts obj in the place of the named child, at the old child's position. Returns the old
    // child (the caller's to delete), or null when there was none or deleteOld deleted it.
    [[nodiscard]] virtual CGuiObject* ReplaceChild(CGuiObject* obj, const std::string& name, bool deleteOld);
    // Empties the child list without deleting the children.
    virtual void ForgetAllChildren() { m_children.ForgetAllChildren(); }
    virtual void SetAllActive(bool active);
    virtual void SetAllVisible(bool visible);

    const CPanelChildList& ChildList() const { return m_children; }

protected:
    CPanelChildList m_children;
};

// Moves obj to (x, y), or as little from there as keeps the picture "BACK" of panel (drawn at
// obj's position plus the panel's and its own) on a screen of width x height; a picture larger
// than the screen keeps its left or top edge on it. Just (x, y) without a "BACK". panel is obj
// itself or held by it.
void PlaceOnScreen(CGuiObject& obj, const IPanel& panel, int x, int y, int width = 640, int height = 480);

// A list that owns its objects: Clear and the destructor delete them in list order.
class COwnedList {
public:
    COwnedList() = default;
    COwnedList(const COwnedList&) = delete;
    COwnedList& operator=(const COwnedList&) = delete;
    ~COwnedList() { Clear(); }

    void Add(CGuiObject* obj) { m_objects.push_back(obj); }
    void Clear();
    int Count() const { return static_cast<int>(m_objects.size()); }

private:
    std::list<CGuiObject*> m_objects;
};

} // namespace VDR
