/*
 * Sends each pass of the frame to Update or Draw by the object's own flags, and works out where a
 * drawable ends up on screen. A drawable keeps its state relative to its parent; the world state
 * is found by climbing the parent chain and composing on the way back down. The two free functions
 * are for objects that serve a single pass.
 */
#include "game/gui/gui_object.h"

#include "game/gui/scene_context.h"

namespace VDR {

CDrawState ComposeDrawState(const CDrawState& parent, const CDrawState& own)
{
    // Scales round to nearest with halves away from 0; the shift is arithmetic.
    auto scale = [](std::int32_t a, std::int32_t b) {
        std::int64_t p = std::int64_t{a} * b;
        // The extra -1 mirrors the rounding for negatives: -384 (-1.5) becomes -257 >> 8 = -2,
        // where -256 >> 8 would give -1.
        return static_cast<std::int32_t>(p < 0 ? (p - 1 + 128) >> 8 : (p + 128) >> 8);
    };
    CDrawState out;
    out.x = parent.x + own.x;
    out.y = parent.y + own.y;
    out.alpha = static_cast<std::int32_t>(std::int64_t{parent.alpha} * own.alpha / 255);
    out.width = scale(parent.width, own.width);
    out.height = scale(parent.height, own.height);
    // 511, not 512: the remainder keeps the sign of the sum.
    out.angle = static_cast<std::int32_t>((std::int64_t{parent.angle} + own.angle) % 511);
    return out;
}

CGuiObject::~CGuiObject() { m_parent.Release(); }

void CGuiObject::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (IsActive())
            Update(ctx);
    } else if (IsVisible()) {
        Draw(ctx);
    }
}

void ProcessUpdateOnly(CGuiObject& obj, CSceneContext& ctx)
{
    if (ctx.isUpdatePass && obj.IsActive())
        obj.Update(ctx);
}

void ProcessDrawOnly(CGuiObject& obj, CSceneContext& ctx)
{
    if (!ctx.isUpdatePass && obj.IsVisible())
        obj.Draw(ctx);
}

CDrawState* CGuiObject::GetDrawState(CDrawState& out, bool world) const
{
    out = DefaultDrawState();
    return &out;
}

CDrawState* CDrawObject::GetDrawState(CDrawState& out, bool world) const
{
    const orvascoEngine::ref_ptr<CGuiObject>& parent = GetParent();
    if (!world || !parent) {
        out = m_drawState;
        return &out;
    }
    CDrawState parentState;
    // The climb ends at an object without a parent or at one that keeps the base GetDrawState,
    // which answers with the default state and hides its own ancestors.
    parent.get()->GetDrawState(parentState, true);
    out = ComposeDrawState(parentState, m_drawState);
    return &out;
}

} // namespace VDR
