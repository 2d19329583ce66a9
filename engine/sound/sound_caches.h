// What the game's music player and sound-effect helpers need of the two sound caches: sound
// effects by number, played on request, and music tracks by number or name. The caches that
// load the numbered lists implement these.
#pragma once

#include <string>

#include "engine/core/ref_ptr.h"
#include "engine/sound/sound_object.h"

namespace orvascoEngine {

class ISoundCache {
public:
    virtual ~ISoundCache() = default;
    // The sound of number n; empty when n is not in the cache.
    virtual ref_ptr<ISoundObject> FindSound(int n) = 0;
    // Play requests start in the cache's per-frame update.
    // Requests n once, also while it plays.
    virtual void Play(int n) = 0;
    // Requests n only when it is not playing.
    virtual void PlayIfStopped(int n) = 0;
    virtual void PlayLoop(int n) = 0;
    virtual void PlayLoopIfStopped(int n) = 0;
    // Stops n when present.
    virtual void Stop(int n) = 0;
    // False when n is not in the cache.
    virtual bool IsPlaying(int n) = 0;
    // Reads the list of numbered sound files: 0, or the read's result.
    virtual int LoadList(const std::string& path) = 0;
};

class IBgmCache {
public:
    virtual ~IBgmCache() = default;
    // The sound of track n, made on first use; a silent sound for a number without entry.
    virtual ref_ptr<ISoundObject> GetSound(int n) = 0;
    // The number of a track name in the cache's own name table, -1 when absent.
    virtual int FindTrack(const std::string& name) = 0;
};

} // namespace orvascoEngine
