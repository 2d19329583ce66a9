/*
 * Plays layered keyframe animations. In an update pass each layer runs its current holder, counts
 * frames against the holder's length and moves on when they are used up. A layer that runs out
 * raises an erase request on the clip, which clears the request and counts the layer as finished;
 * when all are, the clip rewinds or, for ClipDemo, stays finished. Scales are fixed point with 256
 * as full size, and the born variants also turn positions by the parent's angle.
 */
#include "game/gui/movie_clip.h"

#include <algorithm>

#include "engine/core/trig_table.h"
#include "game/gui/scene_context.h"
#include "game/gui/symbol_manager.h"

namespace VDR {

namespace {

// Rounds a 1/256 fixed-point product to an int, halves away from 0.
std::int32_t R8(std::int64_t v) { return static_cast<std::int32_t>((v - (v < 0 ? 1 : 0) + 128) >> 8); }
// Rounds a 16.16 fixed-point product to an int, halves upward.
std::int64_t R16(std::int64_t v) { return (v + 32768) >> 16; }

// The parent's world state of an object (the default state without a parent).
CDrawState ParentWorldState(const CGuiObject& obj)
{
    CDrawState p;
    if (const CGuiObject* parent = obj.GetParent().get())
        parent->GetDrawState(p, true);
    return p;
}

CDrawState* BornState(const CGuiObject& self, const CDrawState& own, CDrawState& out, bool world)
{
    // Without a parent the object's own state already is its world state.
    if (!world || !self.GetParent()) {
        out = own;
        return &out;
    }
    out = ComposeRotatedDrawState(ParentWorldState(self), own);
    return &out;
}

} // namespace

// The local position is turned first, then scaled along the parent's axes, then moved by the
// parent's position. With a cosine of 65536, a sine of 0, parent x 100 and parent width 512, a
// local x of 10 becomes 100 + 20 = 120.
CDrawState ComposeRotatedDrawState(const CDrawState& p, const CDrawState& l)
{
    const std::int64_t cosine = orvascoEngine::CosTable(p.angle);
    const std::int64_t sine = orvascoEngine::SinTable(p.angle);
    auto cos = [cosine](std::int64_t v) { return R16(cosine * v); };
    auto sin = [sine](std::int64_t v) { return R16(sine * v); };
    CDrawState out;
    out.x = static_cast<std::int32_t>(p.x + std::int64_t{R8(p.width * (cos(l.x) - sin(l.y)))});
    out.y = static_cast<std::int32_t>(p.y + std::int64_t{R8(p.height * (sin(l.x) + cos(l.y)))});
    // 255 is neutral and the division truncates: 128 over 128 gives 64.
    out.alpha = static_cast<std::int32_t>(std::int64_t{p.alpha} * l.alpha / 255);
    out.width = R8(std::int64_t{l.width} * p.width);
    out.height = R8(std::int64_t{l.height} * p.height);
    out.angle = static_cast<std::int32_t>((std::int64_t{p.angle} + l.angle) % 511);
    return out;
}

CDrawState* CBornDrawHolder::GetDrawState(CDrawState& out, bool world) const
{
    CDrawState own;
    // Asks for the local state only; a world state from the base would already contain the parent,
    // and BornState would apply it a second time.
    CDrawStateHolder::GetDrawState(own, false);
    return BornState(*this, own, out, world);
}

void CKeyframeTweenHolder::Reset(CSceneContext& ctx)
{
    CTweenHolder::Reset(ctx);
    Tween().Rewind(false);
    // Until the next step the tween now gives its start state, not the value it last reached.
    Tween().output = Tween().start;
}

// Uses the holder's own scales without the clip's: a width of 64 at scale 128 gives 32.
void CKeyframeTweenHolder::GetDrawnSize(int& w, int& h) const
{
    GetSize(w, h);
    CDrawState own;
    GetDrawState(own, false);
    w = R8(std::int64_t{w} * own.width);
    h = R8(std::int64_t{h} * own.height);
}

CDrawState* CBornTweenHolder::GetDrawState(CDrawState& out, bool world) const
{
    CDrawState own;
    CKeyframeTweenHolder::GetDrawState(own, false);
    return BornState(*this, own, out, world);
}

CMovieLayer::~CMovieLayer()
{
    // Later holders may show an earlier holder's instance: drop them first.
    while (!m_holders.empty())
        m_holders.pop_back();
}

void CMovieLayer::SetKeyframeCount(int count)
{
    // Drops the holders set so far, so the count has to be set before the keyframes. A negative
    // count acts as 0.
    m_holders.clear();
    m_holders.resize(static_cast<size_t>(count > 0 ? count : 0));
    SetState(m_holders.empty() ? -1 : 0);
}

// Takes ownership in either case: a holder with an index out of range is deleted, so the caller
// must not use it afterwards. The parent is read at this call, so the layer has to be in its clip
// by then.
void CMovieLayer::SetKeyframe(CDrawHolder* holder, int index)
{
    if (index < 0 || index >= KeyframeCount()) {
        delete holder;
        return;
    }
    holder->SetParent(GetParent());
    holder->SetKey(index);
    m_holders[static_cast<size_t>(index)].reset(holder);
}

CDrawHolder* CMovieLayer::GetKeyframe(int index) const
{
    return index >= 0 && index < KeyframeCount() ? m_holders[static_cast<size_t>(index)].get() : nullptr;
}

void CMovieLayer::Process(CSceneContext& ctx)
{
    int index = GetState();
    CDrawHolder* holder = GetKeyframe(index);
    if (!holder)
        return;
    // Update works from this index, so it advances from the holder just run even if that holder's
    // Process changes the layer's state. An ended layer returned above and so cannot ask for
    // erasure twice.
    m_last = index;
    holder->Process(ctx);
    if (ctx.isUpdatePass)
        Update(ctx);
}

void CMovieLayer::Update(CSceneContext& ctx)
{
    CDrawHolder* holder = GetKeyframe(m_last);
    if (!holder)
        return;
    const int length = holder->GetState();
    if (length < 0)
        return; // held until a rewind
    // The counter starts at 1, so length 3 lasts three update passes: 1 to 2, 2 to 3, then on to
    // the next keyframe. Lengths 0 and 1 both last one pass.
    if (m_frame < length) {
        ++m_frame;
        return;
    }
    const int next = m_last + 1;
    SetState(next);
    m_frame = 1;
    // An empty slot ends the layer just as running past the last keyframe does.
    if (CDrawHolder* following = GetKeyframe(next)) {
        // The object is handed on at each change, so a run of such keyframes carries the same one
        // along.
        if (following->IsNotOwned()) {
            // Shows the previous keyframe's object, placed by its own draw state.
            following->SetChild(holder->GetChild());
        }
        return;
    }
    SetState(-1);
    if (ctx.currentContainer)
        ctx.currentContainer->RequestErase();
}

void CMovieLayer::Rewind(CSceneContext& ctx)
{
    for (auto& holder : m_holders)
        if (holder)
            holder->Reset(ctx);
    SetState(m_holders.empty() ? -1 : 0);
    m_last = 0;
    m_frame = 1;
}

void CMovieLayer::GetSize(int& w, int& h) const
{
    CDrawHolder* holder = GetKeyframe(GetState() < 0 ? 0 : GetState());
    if (holder)
        holder->GetSize(w, h);
    else
        w = h = 0;
}

CMovieClip::CMovieClip(int kind) : m_kind(kind == ClipDemo || kind == ClipBorn ? kind : ClipNormal) {}

void CMovieClip::AddLayer(CMovieLayer* layer) { AddLayer(layer, LayerCount()); }

void CMovieClip::AddLayer(CMovieLayer* layer, int key)
{
    AddChild(layer, key);
    // Run and drawn in key order, as the child list keeps them: behind every layer with the
    // same or a smaller key.
    auto at = std::upper_bound(m_layers.begin(), m_layers.end(), key,
                               [](int k, const CMovieLayer* l) { return k < l->GetKey(); });
    m_layers.insert(at, layer);
    // An empty layer never runs a holder and so never reports its end; without this count the clip
    // could not finish.
    if (layer->GetState() < 0)
        ++m_finished;
}

CMovieLayer* CMovieClip::GetLayer(int index) const
{
    return index >= 0 && index < LayerCount() ? m_layers[static_cast<size_t>(index)] : nullptr;
}

int CMovieClip::EmptyLayers() const
{
    int n = 0;
    for (CMovieLayer* layer : m_layers)
        n += layer->KeyframeCount() == 0 ? 1 : 0;
    return n;
}

void CMovieClip::Process(CSceneContext& ctx)
{
    if (ctx.isUpdatePass) {
        if (IsActive()) {
            UpdateChildren(ctx);
            Update(ctx);
        }
    } else if (IsVisible()) {
        for (CMovieLayer* layer : m_layers)
            layer->Process(ctx);
    }
}

void CMovieClip::UpdateChildren(CSceneContext& ctx)
{
    IGuiContainer* saved = ctx.currentContainer;
    // Layers send their erase request to the current container, so it must be this clip during the
    // loop. The outer container is put back afterwards, which lets clips nest.
    ctx.currentContainer = this;
    for (CMovieLayer* layer : m_layers) {
        layer->Process(ctx);
        // A layer that passed its end asks to be erased; it stays, counted as finished.
        if (IsEraseRequested()) {
            // Cleared after each layer so that the next one is not counted by mistake, and so that
            // the request does not stay on the clip itself.
            SetEraseRequest(false);
            ++m_finished;
        }
    }
    ctx.currentContainer = saved;
}

void CMovieClip::Update(CSceneContext& ctx)
{
    if (m_kind == ClipDemo) {
        if (GetState() != Finished)
            IsFinished();
        return;
    }
    // The longest layer sets the loop: with layers of 10 and 4 frames, the short one shows nothing
    // from its end until the rewind after the tenth pass. A keyframe of negative length keeps its
    // layer, and so the loop, from ending.
    if (m_finished >= LayerCount())
        SetState(Finished);
    if (GetState() == Finished)
        Rewind(ctx);
}

void CMovieClip::Rewind(CSceneContext& ctx)
{
    for (CMovieLayer* layer : m_layers)
        layer->Rewind(ctx);
    // Empty layers stay ended through a rewind, so the count restarts from their number, not from
    // 0.
    m_finished = EmptyLayers();
    SetState(Playing);
}

// Not a plain query: it also moves the clip to Finished, and Update relies on that for ClipDemo.
bool CMovieClip::IsFinished()
{
    if (m_finished >= LayerCount())
        SetState(Finished);
    return GetState() == Finished;
}

// Takes the largest width and height separately and ignores where the layers are placed: 40x10 and
// 20x30 give 40x30.
void CMovieClip::GetSize(int& w, int& h) const
{
    w = h = 0;
    for (CMovieLayer* layer : m_layers) {
        int lw = 0;
        int lh = 0;
        layer->GetSize(lw, lh);
        w = std::max(w, lw);
        h = std::max(h, lh);
    }
}

CDrawState CMovieClip::Compose(const CDrawState& parent, const CDrawState& own) const
{
    return m_kind == ClipBorn ? ComposeRotatedDrawState(parent, own) : ComposeDrawState(parent, own);
}

// State 1 is CMovieClip::Stopped, but any object may be passed; obj must not be null.
bool IsIdleOrInactive(const CGuiObject* obj) { return obj->GetState() == 1 || !obj->IsActive(); }

} // namespace VDR
