// Movie clips: the running instance of a "<movieclip" symbol. Each layer steps through its
// keyframe holders frame by frame; the layers are drawn over each other in order. NORMAL clips
// loop, DEMO clips stop once every layer has ended, BORN clips loop and turn their layers'
// positions with the clip's angle.
#pragma once

#include <memory>
#include <vector>

#include "game/gui/draw_container.h"
#include "game/gui/draw_holder.h"

namespace VDR {

class CSymbolManager;
struct CMovieClipDef;

// The BORN composition: the local position is scaled and turned by the parent's state.
CDrawState ComposeRotatedDrawState(const CDrawState& parent, const CDrawState& local);

// Keyframe holders: the state is the keyframe's length in frames; a holder shows its own
// instance or, when it has none, the previous keyframe's (then not owned). A keyframe holds a
// CDrawStateHolder, a tween a CKeyframeTweenHolder; these are their BORN variants.
class CBornDrawHolder : public CDrawStateHolder {
public:
    CDrawState* GetDrawState(CDrawState& out, bool world) const override;
};

// The holder of a tween: steps its draw-state tween in each update pass while current; a
// reset rewinds the tween to its start.
class CKeyframeTweenHolder : public CTweenHolder {
public:
    void Reset(CSceneContext& ctx) override;
    // The held object's size scaled by the current scales.
    void GetDrawnSize(int& w, int& h) const override;
};

class CBornTweenHolder : public CKeyframeTweenHolder {
public:
    CDrawState* GetDrawState(CDrawState& out, bool world) const override;
};

// One layer: its state is the index of the current holder, -1 once it has passed its last.
class CMovieLayer : public CGuiObject {
public:
    CMovieLayer() = default;
    ~CMovieLayer() override;

    // Processes the current holder; in the update pass then moves on (Update).
    void Process(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override { Rewind(ctx); }
    // Every holder reset; back to the first keyframe. A layer without keyframes stays ended.
    void Rewind(CSceneContext& ctx);
    // The current holder's size (the first one's once the layer has ended).
    void GetSize(int& w, int& h) const override;

    // Sizes the holder vector (the holders are filled by SetKeyframe); an empty layer is ended.
    void SetKeyframeCount(int count);
    // Takes holder as keyframe index: its parent is the layer's parent (the clip), its key index.
    void SetKeyframe(CDrawHolder* holder, int index);
    int KeyframeCount() const { return static_cast<int>(m_holders.size()); }
    CDrawHolder* GetKeyframe(int index) const;
    int GetFrameCounter() const { return m_frame; }

private:
    std::vector<std::unique_ptr<CDrawHolder>> m_holders;
    int m_frame = 1;
    int m_last = 0;
};

class CMovieClip : public CDrawContainer {
public:
    enum State {
        Playing = 0,
        Stopped = 1,  // by a "<stop/>" keyframe; the clip is inactive then
        Finished = 2,
    };

    // kind: MovieClipKind (any other value plays as NORMAL).
    explicit CMovieClip(int kind = 0);

    // Update pass, when active: the layers, then Update; draw pass, when visible: the layers.
    void Process(CSceneContext& ctx) override;
    // NORMAL and BORN rewind once finished; DEMO stays finished.
    void Update(CSceneContext& ctx) override;
    void UpdateChildren(CSceneContext& ctx) override;
    void Reset(CSceneContext& ctx) override { Rewind(ctx); }
    void GetSize(int& w, int& h) const override;
    void GetDrawnSize(int& w, int& h) const override { GetSize(w, h); }

    // Every layer rewound, state 0 (a stopped clip stays inactive).
    void Rewind(CSceneContext& ctx);
    // State 2 once every layer has ended; whether the state is 2.
    bool IsFinished();

    // Adds layer under the next key.
    void AddLayer(CMovieLayer* layer);
    // Adds layer under a draw key of the caller's choosing (layers over the symbol's own). The
    // layers run and draw in key order, whatever the order they were added in.
    void AddLayer(CMovieLayer* layer, int key);
    int LayerCount() const { return static_cast<int>(m_layers.size()); }
    // The layer at index in key order.
    CMovieLayer* GetLayer(int index) const;
    int GetKind() const { return m_kind; }
    int GetFinishedLayers() const { return m_finished; }

protected:
    CDrawState Compose(const CDrawState& parent, const CDrawState& own) const override;

private:
    // Layers that end from the start (no keyframes) count as finished at once.
    int EmptyLayers() const;

    int m_kind;
    int m_finished = 0;
    std::vector<CMovieLayer*> m_layers;
};

// Fills clip with one layer per layer of def, holders made by manager.
void BuildLayers(CSymbolManager& manager, CMovieClip* clip, const CMovieClipDef& def);

// True when obj's state is 1 or it is inactive (a clip stopped by "<stop/>").
bool IsIdleOrInactive(const CGuiObject* obj);

} // namespace VDR
