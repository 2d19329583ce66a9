/*
 * Plays a movie clip built from a symbol's definition, counts its updates, hides it when it
 * finishes and can rewind it for another run. The length worked out at creation lets HasPlayedOut
 * answer even for a clip that does not report its end.
 */
#include "game/map/clip_state.h"

#include <algorithm>

#include "game/gui/gui_container.h"
#include "game/gui/scene_context.h"

namespace VDR {

CClipState::CClipState(int kind, int length) : CMovieClip(kind), m_length(std::max(1, length)) {}

void CClipState::Update(CSceneContext& ctx)
{
    CMovieClip::Update(ctx);
    ++m_frames;
    if (!IsFinished())
        return;
    SetVisible(false);
    if (m_autoDetach && ctx.currentContainer)
        ctx.currentContainer->RequestDetach();
}

void CClipState::Reset(CSceneContext& ctx)
{
    Rewind(ctx);
    SetVisible(true);
    m_frames = 0;
}

bool CClipState::HasPlayedOut() { return IsFinished() || m_frames >= m_length; }

int ClipLengthInFrames(const CMovieClipDef& def)
{
    long longest = 1;
    // Layers run side by side, so the longest one counts, and an item shorter than 1 still takes a
    // frame: lengths 3 and 0 in one layer and 2 in another give 4.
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
    // The clip is returned as a bare pointer, and nothing here frees it.
    auto* clip = new CClipState(def->clipKind, ClipLengthInFrames(*def));
    symbols->AttachLayers(clip, *def);
    return clip;
}

CClipState* CreateClipStateByName(CSymbolManager* symbols, const std::string& name)
{
    return symbols ? CreateClipState(symbols, symbols->FindSymbolId(name)) : nullptr;
}

} // namespace VDR
