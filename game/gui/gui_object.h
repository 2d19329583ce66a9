// The root of every screen object: CGuiObject, its draw state and the drawable CDrawObject.
// One tree of these objects is processed twice per frame, once in the update pass and once in
// the draw pass; each object decides from the pass flag and its own flags what to run.
#pragma once

#include <cstdint>

#include "engine/core/ref_ptr.h"

namespace VDR {

class CSceneContext;

// Position, opacity, scales (1/256) and angle (1/512 of a turn) of a drawable.
struct CDrawState {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t alpha = 255;
    std::int32_t width = 256;
    std::int32_t height = 256;
    std::int32_t angle = 0;

    friend bool operator==(const CDrawState&, const CDrawState&) = default;
};

// The state of an object that has no draw state of its own.
inline CDrawState DefaultDrawState() { return CDrawState{}; }

// A child's state placed under its parent's world state.
CDrawState ComposeDrawState(const CDrawState& parent, const CDrawState& own);

class CGuiObject {
public:
    CGuiObject() = default;
    CGuiObject(const CGuiObject&) = delete;
    CGuiObject& operator=(const CGuiObject&) = delete;
    virtual ~CGuiObject();

    // Update pass: Update when active; draw pass: Draw when visible.
    virtual void Process(CSceneContext& ctx);
    virtual void Update(CSceneContext& ctx) {}
    virtual void Draw(CSceneContext& ctx) {}
    virtual void Reset(CSceneContext& ctx) {}

    virtual int GetKey() const { return m_key; }
    virtual void SetKey(int key) { m_key = key; }
    virtual bool IsActive() const { return m_active; }
    virtual void SetActive(bool active) { m_active = active; }
    virtual int GetState() const { return m_state; }
    virtual void SetState(int state) { m_state = state; }
    virtual bool IsVisible() const { return m_visible; }
    virtual void SetVisible(bool visible) { m_visible = visible; }

    // The default state for both flag values; drawables answer with their own or world state.
    virtual CDrawState* GetDrawState(CDrawState& out, bool world) const;
    virtual void SetDrawState(const CDrawState& state) {}
    virtual void SetX(int x) {}
    virtual void SetY(int y) {}
    virtual void SetAlpha(int alpha) {}
    virtual void SetWidth(int width) {}
    virtual void SetHeight(int height) {}
    virtual void SetAngle(int angle) {}
    virtual void GetSize(int& w, int& h) const { w = h = 0; }
    virtual void GetDrawnSize(int& w, int& h) const { w = h = 0; }

    // The container that holds this object; the reference never keeps it alive.
    const orvascoEngine::ref_ptr<CGuiObject>& GetParent() const { return m_parent; }
    void SetParent(const orvascoEngine::ref_ptr<CGuiObject>& parent) { m_parent = parent; }
    // Points the parent reference at parent without ownership (or empties it for null).
    void SetParentPointer(CGuiObject* parent) { m_parent.Reset(parent); }

private:
    int m_key = 0;
    bool m_active = true;
    int m_state = 0;
    bool m_visible = true;
    orvascoEngine::ref_ptr<CGuiObject> m_parent;
};

// The update-only variant (script commands, input watchers): Update when active, nothing in
// the draw pass.
void ProcessUpdateOnly(CGuiObject& obj, CSceneContext& ctx);
// The draw-only variant (widgets): Draw when visible, nothing in the update pass.
void ProcessDrawOnly(CGuiObject& obj, CSceneContext& ctx);

// A drawable: a GUI object with its own draw state relative to its parent.
class CDrawObject : public CGuiObject {
public:
    // World state: the parent's world state composed with the own state (none cached).
    CDrawState* GetDrawState(CDrawState& out, bool world) const override;
    void SetDrawState(const CDrawState& state) override { m_drawState = state; }
    void SetX(int x) override { m_drawState.x = x; }
    void SetY(int y) override { m_drawState.y = y; }
    void SetAlpha(int alpha) override { m_drawState.alpha = alpha; }
    void SetWidth(int width) override { m_drawState.width = width; }
    void SetHeight(int height) override { m_drawState.height = height; }
    void SetAngle(int angle) override { m_drawState.angle = angle; }

private:
    CDrawState m_drawState;
};

// Shows and runs the object, or hides and stops it; nothing for null.
inline void SetShown(CGuiObject* obj, bool shown)
{
    if (!obj)
        return;
    obj->SetActive(shown);
    obj->SetVisible(shown);
}

} // namespace VDR
