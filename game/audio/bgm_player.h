// The music player: one track at a time from the music cache, with fades counted in frames.
// The state that waits for a fade or a pause to end is the object tree's (game/gui/sound_states.h).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ref_ptr.h"
#include "engine/runtime/counters.h"
#include "engine/sound/sound_caches.h"

namespace VDR {

class CBgmPlayer {
public:
    enum State {
        Stopped = 0,
        Playing = 1,
        Paused = 2,
        FadingOut = 4,
        FadingIn = 5,
    };

    // cache: the music cache, never owned; may be empty (then every track is silence).
    explicit CBgmPlayer(const orvascoEngine::ref_ptr<orvascoEngine::IBgmCache>& cache);
    ~CBgmPlayer();
    CBgmPlayer(const CBgmPlayer&) = delete;
    CBgmPlayer& operator=(const CBgmPlayer&) = delete;

    // Selects track n (stopping what plays first); it loops once started. Does not play.
    void Load(int n);
    // The track of name in the music cache's own name table (-1, silence, when absent).
    void LoadByName(const std::string& name);
    void Play();
    void Replay();
    void Pause();
    void Stop();
    // Starts the selected track silent and raises it to the music volume over frames.
    void FadeIn(int frames);
    // Lowers the track from the music volume to silence over frames, then stops it.
    void FadeOut(int frames);
    // Stores the music volume (hundredths of a decibel); applied at once unless stopped.
    void SetVolume(std::int32_t attenuation);
    // Once per frame, after drawing: steps a running fade.
    void Update();

    int GetState() const { return m_state; }
    int GetTrack() const { return m_track; }
    const orvascoEngine::ref_ptr<orvascoEngine::ISoundObject>& GetSound() const { return m_sound; }

private:
    // Volume of the current sound, when there is one.
    void ApplyVolume(std::int32_t attenuation);
    // Stopped, sound stopped, no track.
    void StopTrack();

    int m_state = Stopped;
    int m_track = -1;
    orvascoEngine::ref_ptr<orvascoEngine::ISoundObject> m_sound;
    // Pauses of the current sound that no Replay or start has undone yet.
    int m_pauses = 0;
    orvascoEngine::CTweenCounter m_fade;
    orvascoEngine::ref_ptr<orvascoEngine::IBgmCache> m_cache;
};

} // namespace VDR
