/*
 * Reads a battle background into strips, scrolls them in the update pass and draws them in the
 * draw pass. Positions stay in 16.16 along the parent chain and are rounded only when a graphic
 * reports its world state, so slow strips keep their fractions. World states are plain sums of
 * 16.16 offsets, which is why the holders here convert their pixels before joining the chain. The
 * speed settings are shared, not owned, and must outlive the background and its elements.
 */
#include "game/battle_demo/demo_back.h"

#include <cmath>
#include <limits>

#include "engine/core/error_log.h"
#include "game/defs/definition_reader.h"
#include "game/gui/scene_context.h"
#include "engine/core/int_clamp.h"

namespace VDR {

using orvascoEngine::ClampToInt;

std::int32_t DemoBackRound(std::int32_t fixed)
{
    // Halves round up on both sides of 0, so a whole-pixel step between two places survives the
    // rounding: a strip's copies 640 apart are drawn 640 apart, with no bare column between
    // them (rounding -0.5 away from 0, to -1, would put 639.5's twin at 640 and leave 639 empty).
    const std::int64_t v = fixed;
    // In 64 bits the added half cannot overflow near the top of the range. The shift rounds down
    // for negative values too: -98304 (-1.5) becomes -65536, then -1.
    return static_cast<std::int32_t>((v + 32768) >> 16);
}

bool DemoVelocityToFixed(double value, std::int32_t* fixed)
{
    const float x = static_cast<float>(value);
    if (!std::isfinite(x))
        return false;
    // The fraction is scaled by twice the factor of the whole part: 1.5 gives 65536 + 65536 =
    // 131072, two pixels per update, and 0.25 gives 32768, half a pixel.
    const double whole = std::floor(static_cast<double>(x));
    const double w = whole * 65536.0 + std::trunc((static_cast<double>(x) - whole) * 131072.0);
    // Checked while still a double, since converting an out-of-range double to int is undefined;
    // on failure the caller's value stays untouched.
    if (w < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        w > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return false;
    *fixed = static_cast<std::int32_t>(w);
    return true;
}

CDrawState ComposeDemoBack(const CDrawState& parent, const CDrawState& own)
{
    CDrawState p = parent;
    CDrawState o = own;
    // With both positions zeroed, ComposeDrawState settles the other fields only; the 16.16
    // offsets are summed below in 64 bits.
    p.x = p.y = o.x = o.y = 0;
    CDrawState out = ComposeDrawState(p, o);
    out.x = ClampToInt(std::int64_t{parent.x} + own.x);
    out.y = ClampToInt(std::int64_t{parent.y} + own.y);
    return out;
}

namespace {

// The own state composed with the parent's world state in 16.16.
CDrawState* WideWorld(const CGuiObject& self, const CDrawState& own, CDrawState& out, bool world)
{
    const CGuiObject* parent = self.GetParent().get();
    // Without a parent the own state already is the world state.
    if (!world || !parent) {
        out = own;
        return &out;
    }
    CDrawState p;
    parent->GetDrawState(p, true);
    out = ComposeDemoBack(p, own);
    return &out;
}

// Pixels beyond 16.16 stop at the int limits: 40000 becomes INT_MAX instead of wrapping to a
// negative place.
std::int32_t ToFixed(std::int32_t pixels) { return ClampToInt(std::int64_t{pixels} * 65536); }

} // namespace

CDrawState* CDemoBackKeyframeHolder::GetDrawState(CDrawState& out, bool world) const
{
    CDrawState own;
    // Asks the base for the local state only, so that the parent is added once, by WideWorld.
    CDrawStateHolder::GetDrawState(own, false);
    return WideWorld(*this, own, out, world);
}

void CDemoBackKeyframeHolder::SetDrawState(const CDrawState& state)
{
    CDrawState fixed = state;
    fixed.x = ToFixed(state.x);
    fixed.y = ToFixed(state.y);
    CDrawStateHolder::SetDrawState(fixed);
}

CDrawState* CDemoBackTweenHolder::GetDrawState(CDrawState& out, bool world) const
{
    CDrawState own;
    CKeyframeTweenHolder::GetDrawState(own, false);
    // Converted on the way out, unlike the keyframe holder, which converts on the way in: the
    // stored tween values remain pixels.
    own.x = ToFixed(own.x);
    own.y = ToFixed(own.y);
    return WideWorld(*this, own, out, world);
}

CGuiObject* CDemoBackSymbolManager::CreateGraphic(const CSymbolDef& def)
{
    // Every graphic of a background is a plain sprite graphic drawn at its rounded pixel,
    // whatever kind its symbol file gives it: the strips are laid edge to edge in 16.16 and
    // only move sideways; none of them is stretched or turned.
    CGraphicObject* graphic = new CDemoBackGraphic<CGraphicObject>();
    // Only the first slot is used; a definition without slots asks for sprite -1.
    graphic->SetSprite(Sprites().GetSprite(def.slots.empty() ? -1 : def.slots[0]));
    return graphic;
}

CDrawHolder* CDemoBackSymbolManager::CreateHolder(bool born)
{
    return born ? CSymbolManager::CreateHolder(born) : new CDemoBackKeyframeHolder();
}

CKeyframeTweenHolder* CDemoBackSymbolManager::CreateTweenHolder(bool born)
{
    return born ? CSymbolManager::CreateTweenHolder(born) : new CDemoBackTweenHolder();
}

CDemoBackElement::CDemoBackElement(const CDemoSettings* settings) : m_settings(settings) {}

CDemoBackElement::~CDemoBackElement()
{
    for (Copy& copy : m_copies)
        delete copy.object;
}

void CDemoBackElement::Process(CSceneContext& ctx)
{
    // The two passes have separate gates: an active strip goes on scrolling while hidden. The
    // copies' own Process runs in the draw pass only.
    if (ctx.isUpdatePass) {
        if (IsActive())
            Update(ctx);
        return;
    }
    if (!IsVisible())
        return;
    for (Copy& copy : m_copies) {
        if (copy.object)
            copy.object->Process(ctx);
    }
}

void CDemoBackElement::Update(CSceneContext& ctx)
{
    std::int32_t index = m_settings ? m_settings->speedIndex : kDemoSpeedStill;
    // An index outside the table counts as the still entry, which SetVelocity cannot write and so
    // stays 0.
    if (index < 0 || index >= kDemoSpeedCount)
        index = kDemoSpeedStill;
    const std::int64_t v = m_velocity[static_cast<size_t>(index)];
    Copy& a = m_copies[0];
    Copy& b = m_copies[1];
    a.position = ClampToInt(a.position + v);
    b.position = ClampToInt(b.position + v);
    // Both copies have moved by now, so a jump keeps the overshoot: with left -640 and move 640, A
    // at -640.5 and B at -0.5 puts A at 639.5, still edge to edge. The else chain lets one copy
    // jump per update, measured from one that has not.
    if (a.position <= a.left)
        a.position = ClampToInt(std::int64_t{b.position} + a.move);
    else if (a.position >= a.right)
        a.position = ClampToInt(std::int64_t{b.position} - a.move);
    else if (b.position <= b.left)
        b.position = ClampToInt(std::int64_t{a.position} + b.move);
    else if (b.position >= b.right)
        b.position = ClampToInt(std::int64_t{a.position} - b.move);
    for (Copy& copy : m_copies) {
        // A copy without an object still moves, so the other one has a valid place to jump next
        // to.
        if (copy.object)
            copy.object->SetX(copy.position);
    }
}

void CDemoBackElement::SetY(int y) { CDrawObject::SetY(ToFixed(y)); }

CDrawState* CDemoBackElement::GetDrawState(CDrawState& out, bool world) const
{
    CDrawState own;
    CDrawObject::GetDrawState(own, false);
    return WideWorld(*this, own, out, world);
}

void CDemoBackElement::SetVelocity(int k, std::int32_t fixed)
{
    if (k < 1 || k > 10)
        return;
    // For k = 3 this fills entries 7 and 13, the same speed in opposite directions.
    m_velocity[static_cast<size_t>(kDemoSpeedStill - k)] = fixed;
    // -INT_MIN does not exist: the negation is kept in range.
    m_velocity[static_cast<size_t>(kDemoSpeedStill + k)] = ClampToInt(-std::int64_t{fixed});
}

void CDemoBackElement::SetCopy(int i, CGuiObject* obj)
{
    Copy& copy = m_copies[static_cast<size_t>(i)];
    // The old object goes first, so obj must not be the one already held. The stored position is
    // not applied to obj here; SetPosition or the next Update does that.
    delete copy.object;
    copy.object = obj;
    if (obj)
        obj->SetParentPointer(this);
}

void CDemoBackElement::SetPosition(int i, std::int32_t fixed)
{
    Copy& copy = m_copies[static_cast<size_t>(i)];
    copy.position = fixed;
    if (copy.object)
        copy.object->SetX(fixed);
}

CDemoBack::~CDemoBack() = default;

void CDemoBack::Process(CSceneContext& ctx)
{
    ProcessBackLayer(ctx);
    ProcessForwardLayer(ctx);
}

void CDemoBack::ProcessBackLayer(CSceneContext& ctx) { ProcessLayer(kDemoBackLayerBack, ctx); }

void CDemoBack::ProcessForwardLayer(CSceneContext& ctx) { ProcessLayer(kDemoBackLayerForward, ctx); }

void CDemoBack::ProcessLayer(int layer, CSceneContext& ctx)
{
    for (const auto& element : m_layers[static_cast<size_t>(layer)]) {
        if (element)
            element->Process(ctx);
    }
}

// New slots are empty, and shrinking deletes the elements cut off. The count is not checked here:
// the caller must pass 0 or more.
void CDemoBack::ResizeLayer(int layer, int slots) { m_layers[static_cast<size_t>(layer)].resize(static_cast<size_t>(slots)); }

CDemoBackElement* CDemoBack::Element(int layer, int slot) const
{
    if (layer < 0 || layer > 1 || slot < 0 || slot >= LayerSize(layer))
        return nullptr;
    return m_layers[static_cast<size_t>(layer)][static_cast<size_t>(slot)].get();
}

CDemoBackElement* CDemoBack::NewElement(int layer, int slot)
{
    if (layer < 0 || layer > 1 || slot < 0 || slot >= LayerSize(layer))
        return nullptr;
    auto& place = m_layers[static_cast<size_t>(layer)][static_cast<size_t>(slot)];
    // A second line with the same number replaces the first, so pointers to the earlier element
    // become invalid.
    place = std::make_unique<CDemoBackElement>(m_settings);
    place->SetParentPointer(this);
    return place.get();
}

CDemoBack* LoadDemoBackFile(CDemoBackSymbolManager& symbols, const std::string& name, const CDemoSettings* settings)
{
    auto* back = new CDemoBack(settings);
    std::string text;
    std::vector<std::size_t> lineStarts;
    if (ReadDefinitionText(name, &text, &lineStarts) != 0) {
        orvascoEngine::CErrorLog::Instance().Out("battle background file \"%s\" cannot be read", name.c_str());
        // An unreadable file yields a background with no slots rather than null.
        return back;
    }
    CParseWatch watch(text);
    std::size_t stop = 0;
    if (!ParseDemoBackText(*back, symbols, text, &stop))
        LogDefinitionStop("battle background", name, lineStarts, watch.Stop(stop));
    return back;
}

} // namespace VDR
