// Movie clips that the map plays once: banners, cut-ins, exit and trap clips, map effects. A
// clip that has played out hides itself and, when asked to, leaves the container running it.
#pragma once

#include <string>

#include "game/gui/movie_clip.h"
#include "game/gui/symbol_manager.h"

namespace VDR {

class CClipState : public CMovieClip {
public:
    // length: frames after which a wait on the clip gives up (a looping or held clip never
    // finishes on its own); at least 1.
    CClipState(int kind, int length);

    // Layers first, then Update (the clip base's order).
    void Update(CSceneContext& ctx) override;
    // Rewinds, shows, and starts the frame count again.
    void Reset(CSceneContext& ctx) override;

    bool IsAutoDetach() const { return m_autoDetach; }
    void SetAutoDetach(bool on) { m_autoDetach = on; }
    int Length() const { return m_length; }
    int FramesPlayed() const { return m_frames; }
    // Finished, or played for its length: what every wait on a clip tests.
    bool HasPlayedOut();

private:
    int m_length;
    int m_frames = 0;
    bool m_autoDetach = false;
};

// The frames a clip definition lasts: its longest layer, a held keyframe counted once.
int ClipLengthInFrames(const CMovieClipDef& def);

// A new clip of a movie-clip symbol, owned by the caller; null for any other symbol, an id
// without symbol, or no manager.
CClipState* CreateClipState(CSymbolManager* symbols, int symbolId);
CClipState* CreateClipStateByName(CSymbolManager* symbols, const std::string& name);
// A clip that holds a graphic symbol still (a unit's standing picture, which its map sprite and
// the result panels read as a graphic); null for any other symbol or no manager. It never ends.
CClipState* CreateStillClipStateByName(CSymbolManager* symbols, const std::string& name);
// A unit's standing picture by name: its movie clip, or the graphic held still.
CClipState* CreateStandingClipByName(CSymbolManager* symbols, const std::string& name);

// The map's symbol managers (the map screen's and the effect symbols of a battle list).
class CSlgSymbolManager : public CSymbolManager {
public:
    CClipState* CreateClip(int symbolId) { return CreateClipState(this, symbolId); }
    CClipState* CreateClipByName(const std::string& name) { return CreateClipStateByName(this, name); }
};

} // namespace VDR
