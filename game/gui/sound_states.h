// The states that wait on sound: one for a sound effect to end, one for the music's fade or
// pause to end. They run in the object tree; the sound they wait on is the audio helpers'.
#pragma once

#include "engine/sound/sound_caches.h"
#include "game/gui/gui_container.h"

namespace VDR {

// The sound-effect cache of the context's game root; null without a root.
orvascoEngine::ISoundCache* SoundCacheOf(CSceneContext& ctx);

// A state that waits for a sound effect to end: it pops the effect's number on entry and
// returns once the effect no longer plays. The cancel button held or Ctrl stops the effect
// early. The input is unlocked while it waits and its lock restored on return. An effect the
// cache does not hold counts as stopped.
class CSeState : public CGuiContainer {
public:
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

private:
    int m_sound = -1;
    bool m_wasLocked = false;
};

// A state that returns to its caller once the music plays or is stopped (no fade runs and
// nothing is paused). Without a music player it returns at once.
class CWaitBgmState : public CGuiContainer {
public:
    void Update(CSceneContext& ctx) override;
};

} // namespace VDR
