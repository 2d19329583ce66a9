/*
 * Plays one music track at a time: Load fetches a sound from the cache, Play or FadeIn starts it,
 * and Update moves a running fade one step per call until it ends in Playing or in a stop. Starts
 * and fade steps set the sound's volume anew, so a volume left behind by a stop does no harm. A
 * stop ends a running fade too, because Update acts in the two fading states only.
 */
#include "game/audio/bgm_player.h"

#include "game/audio/sound_globals.h"
#include "game/audio/volume_curve.h"

namespace VDR {

namespace {

constexpr std::int32_t kSilentVolume = -10000;

} // namespace

CBgmPlayer::CBgmPlayer(const orvascoEngine::ref_ptr<orvascoEngine::IBgmCache>& cache) : m_cache(cache) {}

CBgmPlayer::~CBgmPlayer()
{
    m_cache.Release();
    m_sound.Release();
}

void CBgmPlayer::ApplyVolume(std::int32_t attenuation)
{
    if (m_sound)
        m_sound->SetVolume(attenuation);
}

void CBgmPlayer::StopTrack()
{
    m_state = Stopped;
    if (m_sound) {
        // A paused wave sound ignores Stop and would stay paused, holding its ring, until it is
        // played again: its pauses are undone first, silenced so that the moment between the
        // resume and the stop is not heard. Every start applies a volume again.
        if (m_pauses > 0)
            m_sound->SetVolume(kSilentVolume);
        for (; m_pauses > 0; --m_pauses)
            m_sound->Replay();
        m_sound->Stop();
    }
    m_pauses = 0;
    // The sound stays held, so Play can start it again after a stop, though the track number then
    // reads -1.
    m_track = -1;
}

void CBgmPlayer::Load(int n)
{
    if (m_state != Stopped)
        StopTrack();
    m_sound.Release();
    if (m_cache)
        m_sound = m_cache->GetSound(n);
    ApplyVolume(SoundGlobals().musicVolume);
    if (m_sound)
        m_sound->SetLoopPlay(true);
    m_track = n;
}

void CBgmPlayer::LoadByName(const std::string& name)
{
    Load(m_cache ? m_cache->FindTrack(name) : -1);
}

void CBgmPlayer::Play()
{
    m_state = Playing;
    ApplyVolume(SoundGlobals().musicVolume);
    if (m_sound)
        m_sound->Play();
    m_pauses = 0;
}

void CBgmPlayer::Replay()
{
    m_state = Playing;
    ApplyVolume(SoundGlobals().musicVolume);
    if (m_sound)
        m_sound->Replay();
    if (m_pauses > 0)
        --m_pauses;
}

void CBgmPlayer::Pause()
{
    m_state = Paused;
    if (m_sound) {
        m_sound->Pause();
        ++m_pauses;
    }
}

void CBgmPlayer::Stop() { StopTrack(); }

void CBgmPlayer::FadeIn(int frames)
{
    // Fades run in levels of 0 to 100, not in attenuation: a music volume of -4500 is level 10,
    // which Update turns back into -4500.
    m_fade.Set(0, AttenuationToLevel(SoundGlobals().musicVolume), frames);
    ApplyVolume(kSilentVolume);
    if (m_sound)
        m_sound->Play();
    m_pauses = 0;
    m_state = FadingIn;
}

void CBgmPlayer::FadeOut(int frames)
{
    m_fade.Set(AttenuationToLevel(SoundGlobals().musicVolume), 0, frames);
    ApplyVolume(SoundGlobals().musicVolume);
    m_state = FadingOut;
}

void CBgmPlayer::SetVolume(std::int32_t attenuation)
{
    // During a fade the next Update overwrites this volume, and the fade keeps the end level it
    // was given.
    if (m_state != Stopped)
        ApplyVolume(attenuation);
    SoundGlobals().musicVolume = attenuation;
}

void CBgmPlayer::Update()
{
    if (m_state != FadingOut && m_state != FadingIn)
        return;
    m_fade.Step();
    ApplyVolume(VolumeToAttenuation(m_fade.Get()));
    if (!m_fade.IsAtEnd())
        return;
    if (m_state == FadingOut)
        StopTrack();
    else
        m_state = Playing;
}

} // namespace VDR
