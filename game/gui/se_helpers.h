// Sound effects by name through the game root's sound-effect cache, the loader of
// one-name-per-line lists, and what the sound controls of scripts do to an effect.
#pragma once

#include <string>

#include "engine/core/text_util.h"
#include "engine/sound/sound_caches.h"
#include "game/gui/gui_container.h"

namespace VDR {

// When the cache holds sound n, gives it the sound-effect volume: true; else false.
bool PrepareSe(orvascoEngine::ISoundCache* cache, int n);
// Plays the effect of name unless it is playing already.
void PlaySeByName(orvascoEngine::ISoundCache* cache, const std::string& name);
// Plays the effect of name, also while it plays.
void PlaySeByNameN(orvascoEngine::ISoundCache* cache, const std::string& name);
bool IsSePlayingByName(orvascoEngine::ISoundCache* cache, const std::string& name);

// Adds each line of the file to table under its line index (0, 1, 2 ...); empty lines count,
// a repeated text keeps its first index. Returns the read's result; an unreadable file adds
// nothing.
int LoadSeNames(orvascoEngine::CNameTable* table, const std::string& path);
// The cache's list from listPath, then the sound-effect name table from namesPath.
void LoadSeTable(orvascoEngine::ISoundCache* cache, const std::string& listPath, const std::string& namesPath);

// Carries out a sound control (SoundCtrl) on effect n: STOP stops it; the plays play it when
// it is held; the other controls do nothing to an effect.
void ApplySeControl(orvascoEngine::ISoundCache* cache, int control, int n);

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

} // namespace VDR
