/*
 * Plays movie clips as states that hide when finished and can ask their container to detach them.
 * The factory functions build such a clip from a symbol, or wrap a plain graphic as a one-frame
 * clip, and return null when the symbol does not fit.
 */
#include "game/map/states/clip_state.h"

#include <algorithm>
#include <memory>

#include "game/gui/gui_container.h"
#include "game/gui/scene_context.h"
#include "game/gui/symbol_keywords.h"

namespace VDR {

CClipState::CClipState(int kind, int length) : CMovieClip(kind), m_length(std::max(1, length)) {}

void CClipState::Update(CSceneContext& ctx)
{
    CMovieClip::Update(ctx);
    ++m_frames;
    if (!IsFinished())
        return;
    SetVisible(false);
    // Only a request to the container, made after the clip is already hidden.
    if (m_autoDetach && ctx.currentContainer)
        ctx.currentContainer->RequestDetach();
}

void CClipState::Reset(CSceneContext& ctx)
{
    Rewind(ctx);
    SetVisible(true);
    m_frames = 0;
}

// The frame count is the second way out: a clip that does not report its end still counts as
// played out after m_length updates.
bool CClipState::HasPlayedOut() { return IsFinished() || m_frames >= m_length; }

// Layers run side by side, so the longest one decides: layers of 3 + 5 and of 10 frames give 10.
// An item counts at least 1, and the cap keeps the result within an int.
int ClipLengthInFrames(const CMovieClipDef& def)
{
    long longest = 1;
    for (const auto& layer : def.layers) {
        long frames = 0;
        for (const auto& item : layer->items)
            frames += std::max<long>(1, item->length);
        longest = std::max(longest, frames);
    }
    return static_cast<int>(std::min<long>(longest, 1L << 30));
}

CClipState* CreateClipState(CSymbolManager* symbols, int symbolId)
{
    if (!symbols)
        return nullptr;
    const auto* def = dynamic_cast<const CMovieClipDef*>(symbols->FindDef(symbolId));
    if (!def || def->kind != SymbolMovieClip)
        return nullptr;
    VDR_KEYWORD_HIT(g_clipKindWords, def->clipKind);
    auto* clip = new CClipState(def->clipKind, ClipLengthInFrames(*def));
    symbols->AttachLayers(clip, *def);
    return clip;
}

CClipState* CreateClipStateByName(CSymbolManager* symbols, const std::string& name)
{
    return symbols ? CreateClipState(symbols, symbols->FindSymbolId(name)) : nullptr;
}

CClipState* CreateStandingClipByName(CSymbolManager* symbols, const std::string& name)
{
    CClipState* clip = CreateClipStateByName(symbols, name);
    // A movie clip of that name comes first; the still graphic is tried only when there is none.
    return clip ? clip : CreateStillClipStateByName(symbols, name);
}

CClipState* CreateStillClipStateByName(CSymbolManager* symbols, const std::string& name)
{
    if (!symbols)
        return nullptr;
    const std::int32_t id = symbols->FindSymbolId(name);
    const CSymbolDef* def = symbols->FindDef(id);
    if (!def || def->kind != SymbolGraphic)
        return nullptr;
    CMovieClipDef still;
    still.clipKind = ClipDemo;
    auto keyframe = std::make_unique<CKeyframeDef>();
    keyframe->scriptFlag = 0;
    keyframe->content = id;
    keyframe->length = -1;
    auto layer = std::make_unique<CLayerDef>();
    layer->items.push_back(std::move(keyframe));
    still.layers.push_back(std::move(layer));
    // The length 1 is what ClipLengthInFrames would give, since it raises the keyframe's -1 to 1.
    auto* clip = new CClipState(ClipDemo, 1);
    symbols->AttachLayers(clip, still);
    return clip;
}

} // namespace VDR
