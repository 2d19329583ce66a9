/*
 * Hands out wave buffers and applies the output format. Static sounds list themselves here while
 * they live, and a format change walks that list to restore them. The lock covers only the
 * settings pointer. Buffer requests and format changes both consult the device's failure state.
 */
#include "engine/sound/sound_output.h"

#include <algorithm>

#include "engine/sound/direct_sound.h"

namespace orvascoEngine {

ref_ptr<CSoundSettings> ISoundOutput::GetSettings()
{
    // The result is copied before the lock is released, so a SetSettings on another thread cannot
    // destroy the settings in between.
    CScopedLock lock(m_settingsLock);
    return m_settings;
}

void ISoundOutput::SetSettings(const ref_ptr<CSoundSettings>& settings)
{
    ref_ptr<CSoundSettings> replaced;
    {
        CScopedLock lock(m_settingsLock);
        if (settings.get() == m_settings.get())
            return;
        replaced = m_settings;
        m_settings = settings;
    }
    // Let go outside the lock: the last reference destroys the settings and their stream factory.
}

int ISoundOutput::AddSound(IWaveSound* sound)
{
    if (!sound || sound->GetType() != kSoundWaveStatic)
        return 1;
    // The list holds a bare pointer and owns nothing: the sound must be removed before it is
    // destroyed.
    m_sounds.push_back(sound);
    return 0;
}

int ISoundOutput::RemoveSound(IWaveSound* sound)
{
    auto it = std::find(m_sounds.begin(), m_sounds.end(), sound);
    if (it == m_sounds.end())
        return 1;
    m_sounds.erase(it);
    return 0;
}

CWaveOutputDirectSound::CWaveOutputDirectSound(CDirectSound* device)
    : m_device(device), m_primary(new CPrimaryWaveBuffer(device), true)
{
    // Made with the output, not at a track's start: a first play only asks the worker.
    m_streamWorker->Prepare();
}

ref_ptr<IWaveBuffer> CWaveOutputDirectSound::CreateSecondaryBuffer()
{
    if (m_device && m_device->GetFailureState() == 0)
        return ref_ptr<IWaveBuffer>(new CSecondaryWaveBuffer(m_device), true);
    return ref_ptr<IWaveBuffer>(new CSilentWaveBuffer(), true);
}

int CWaveOutputDirectSound::SetPrimaryFormat(int rateIndex, int bitsIndex, bool stereo)
{
    // Rate index 3, bits index 1 and stereo give (1 + 6) * 2 + 1 = 15, which stands for 44100 Hz,
    // 16 bits, two channels.
    int code = (bitsIndex + 2 * rateIndex) * 2 + (stereo ? 1 : 0);
    if (code == m_formatCode)
        return 0;
    if (!m_device || m_device->GetFailureState() != 0)
        return 3;
    if (m_device->SetCooperativeLevel(2) != 0)
        return 1;
    // The code stays -1 until a format is accepted. SetFormat refuses an uncreated primary, so
    // Create comes first.
    if (m_formatCode == -1)
        m_primary->Create(WaveFormat(), 0, false, nullptr);
    WaveFormat f;
    f.formatTag = platform::kWaveFormatPcm;
    f.channels = stereo ? 2 : 1;
    f.samplesPerSec = 11025u * static_cast<std::uint32_t>(rateIndex + 1);
    f.bitsPerSample = static_cast<std::uint16_t>(8 * (bitsIndex + 1));
    f.blockAlign = static_cast<std::uint16_t>(f.channels * f.bitsPerSample / 8);
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    if (m_primary->SetFormat(f) != 0)
        return 2;
    m_formatCode = code;
    // Walks a copy, so a Restore that changes the list cannot invalidate the iteration.
    for (IWaveSound* sound : std::list<IWaveSound*>(m_sounds))
        sound->Restore();
    // Success answers 0 like the unchanged case, not the device-failure code.
    return 0;
}

} // namespace orvascoEngine
