// Sound effects by name through the game root's sound-effect cache, the loader of
// one-name-per-line lists, and what the sound controls of scripts do to an effect. The state
// that waits for an effect to end is the object tree's (game/gui/sound_states.h).
#pragma once

#include <string>

#include "engine/core/text_util.h"
#include "engine/sound/sound_caches.h"

namespace VDR {

// When the cache holds sound n, gives it the sound-effect volume: true; else false.
bool PrepareSe(orvascoEngine::ISoundCache* cache, int n);
// Plays the effect of name unless it is playing already.
void PlaySeByName(orvascoEngine::ISoundCache* cache, const std::string& name);
// Plays the effect of name, also while it plays.
void PlaySeByNameN(orvascoEngine::ISoundCache* cache, const std::string& name);
bool IsSePlayingByName(orvascoEngine::ISoundCache* cache, const std::string& name);

// The cache's list from listPath, then the sound-effect name table from namesPath.
void LoadSeTable(orvascoEngine::ISoundCache* cache, const std::string& listPath, const std::string& namesPath);

// Carries out a sound control (SoundCtrl) on effect n: STOP stops it; the plays play it when
// it is held; the other controls do nothing to an effect.
void ApplySeControl(orvascoEngine::ISoundCache* cache, int control, int n);

} // namespace VDR
