// Doubles for the object-tree tests: an input object driven by the test, a game root that
// records what the tree asks of it, and planes that record the blits made onto them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/draw/planes/plane_surface.h"
#include "game/gui/game_input.h"
#include "game/gui/scene_context.h"
#include "tests/game/gui/recording_input.h"
#include "tests/game/gui/recording_root.h"

namespace VDR::test {

// While locked, every button reads as 0, whatever the script has set. Writing the locked field
// directly skips the mouse reset that SetLocked performs.
class ScriptedInput : public CRecordingInput {
public:
    ScriptedInput()
    {
        // The pointer starts at -1, -1, outside any area that begins at 0, so nothing is hovered
        // until Frame places it.
        x = y = -1;
        dragSuspended = true;
    }
    int GetButton(int type) override
    {
        if (locked || type < 0 || type > 2)
            return 0;
        return buttons[type];
    }
    void ResetMouse() override
    {
        // Only the first two buttons are cleared; the third keeps its scripted value.
        buttons[0] = buttons[1] = 0;
        CRecordingInput::ResetMouse();
    }
    bool IsLocked() const override { return locked; }
    // The reset runs on unlocking as well as on locking, so a press has to be scripted after the
    // lock changes.
    void SetLocked(bool value) override
    {
        locked = value;
        ResetMouse();
    }

    // One frame of the script: pointer and decide button.
    void Frame(int px, int py, int decide)
    {
        // The decide value stays in force until it is changed, so a release meant for one pass
        // must be reset by the test.
        x = px;
        y = py;
        buttons[0] = decide;
    }

    int buttons[3] = {0, 0, 0};
    bool locked = false;
};

// The sound cache is borrowed and null unless a test sets one.
class RecordingRoot : public CRecordingRoot {
public:
    orvascoEngine::ISoundCache* GetSoundCache() override { return soundCache; }

    orvascoEngine::ISoundCache* soundCache = nullptr;
};

// A source plane of a chosen pixel type without memory.
class TypedPlane : public orvascoEngine::IPlaneSurface {
public:
    explicit TypedPlane(orvascoEngine::SurfaceType type, int w = 64, int h = 64) : m_w(w), m_h(h)
    {
        // Type and size go into the surface info too, because code may read them there instead of
        // calling GetSize.
        GetSurfaceInfo()->type = type;
        GetSurfaceInfo()->width = w;
        GetSurfaceInfo()->height = h;
    }
    int GetPlaneKind() override { return 1; }
    int GetSize(int* w, int* h) override
    {
        *w = m_w;
        *h = m_h;
        return 0;
    }
    // Reports success without changing the size, so GetSize still gives the constructor's values.
    int Resize(int, int) override { return 0; }
    int CreateSurfaceOfType(int, int, orvascoEngine::SurfaceType) override { return 0; }
    orvascoEngine::ref_ptr<orvascoEngine::IPlaneSurface> CreateSameKind() override { return {}; }

private:
    int m_w, m_h;
};

// The optional fields tell a parameter that was not passed from one passed as zero. The source is
// kept as a bare pointer, useful for comparing identity.
struct BlitCall {
    bool morph = false;
    int kind = -1;
    const orvascoEngine::CSurfaceInfo* source = nullptr;
    orvascoEngine::Point at;
    std::optional<orvascoEngine::Size> size;
    std::optional<orvascoEngine::Rect> rect;
    std::optional<int> level;
    std::vector<orvascoEngine::Point> quad;
};

// A destination that keeps every blit made onto it instead of drawing.
class RecordingPlane : public TypedPlane {
public:
    RecordingPlane() : TypedPlane(orvascoEngine::XRGB8888, 640, 480) {}
    int Blt(int kind, orvascoEngine::CSurfaceInfo* source, const orvascoEngine::BlitParams* params,
            const void* extra) override
    {
        BlitCall call;
        call.kind = kind;
        call.source = source;
        if (params && params->dstPoint)
            call.at = *params->dstPoint;
        if (params && params->dstSize)
            call.size = *params->dstSize;
        if (params && params->srcRect)
            call.rect = *params->srcRect;
        // The extra argument is read as an int, so this double suits only blits that pass one.
        if (extra)
            call.level = *static_cast<const int*>(extra);
        calls.push_back(call);
        return 0;
    }
    int MorphBlt(int kind, orvascoEngine::CSurfaceInfo* source, const orvascoEngine::MorphParams* params,
                 const void* extra) override
    {
        BlitCall call;
        call.morph = true;
        call.kind = kind;
        call.source = source;
        if (extra)
            call.level = *static_cast<const int*>(extra);
        // Null parameters leave the quad empty; otherwise it gets one point for each of count.
        for (int i = 0; params && i < params->count; ++i)
            call.quad.push_back(params->dstPoints[i]);
        calls.push_back(call);
        return 0;
    }
    std::vector<BlitCall> calls;
};

// A context wired to the doubles.
struct TestContext {
    // The context points at this object's own members, so a copy would still refer to the
    // original.
    TestContext()
    {
        ctx.input = &input;
        ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&root, false);
        ctx.destination = &destination;
    }
    // Update and Draw return the same context, so the later call decides the pass for every holder
    // of the reference.
    CSceneContext& Update()
    {
        ctx.isUpdatePass = true;
        return ctx;
    }
    CSceneContext& Draw()
    {
        ctx.isUpdatePass = false;
        return ctx;
    }

    ScriptedInput input;
    RecordingRoot root;
    RecordingPlane destination;
    CSceneContext ctx;
};

} // namespace VDR::test
