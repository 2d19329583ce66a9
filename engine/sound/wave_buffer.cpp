/*
 * Forwards each buffer operation to a mixer buffer and folds the mixer's answers into small result
 * codes. The shared methods depend on m_buffer, which only the secondary kind fills, through
 * Create or Duplicate. The primary kind never has one: it keeps a created flag and a format
 * record, and the operations it does not override answer 1. Create must therefore come before any
 * other use of either kind.
 */
#include "engine/sound/wave_buffer.h"

#include <cstring>

#include "engine/sound/direct_sound.h"
#include "engine/sound/sound_settings.h"

namespace orvascoEngine {

int CWaveBufferDS::GetStatus()
{
    if (!m_buffer)
        return kWaveBufferNone;
    // Lost is never reported here, so a caller that reloads only on that status does not reload.
    return m_buffer->IsPlaying() ? kWaveBufferPlaying : kWaveBufferStopped;
}

int CWaveBufferDS::SetFormat(const WaveFormat& format)
{
    // Only the output's format can change; a made buffer keeps its own.
    return m_buffer ? 2 : 1;
}

int CWaveBufferDS::GetFormat(WaveFormat* out)
{
    if (!m_buffer)
        return 1;
    *out = m_buffer->Format();
    return 0;
}

int CWaveBufferDS::SetCurrentPosition(std::uint32_t offset)
{
    if (!m_buffer)
        return 1;
    // Any nonzero answer from the mixer becomes 2, so callers can tell a refusal from a missing
    // buffer, which is 1.
    return m_buffer->SetPosition(offset) == 0 ? 0 : 2;
}

int CWaveBufferDS::GetCurrentPosition(std::uint32_t* play, std::uint32_t* write)
{
    if (!m_buffer)
        return 1;
    // Either cursor is written only when a buffer exists; on 1 the caller's variables keep their
    // old values.
    m_buffer->GetCursors(play, write);
    return 0;
}

int CWaveBufferDS::SetPlayedEvent(platform::Event* event, std::uint32_t bytes)
{
    if (!m_buffer)
        return 1;
    m_buffer->SetPlayedEvent(event, bytes);
    return 0;
}

int CWaveBufferDS::SetEndMark(std::uint32_t offset)
{
    if (!m_buffer)
        return 1;
    m_buffer->SetEndMark(offset);
    return 0;
}

int CWaveBufferDS::SetVolume(int volume)
{
    if (!m_buffer)
        return 1;
    return m_buffer->SetVolume(volume) == 0 ? 0 : 2;
}

int CWaveBufferDS::GetVolume(int* out)
{
    if (!m_buffer)
        return 1;
    *out = m_buffer->GetVolume();
    return 0;
}

int CWaveBufferDS::SetPan(int pan)
{
    if (!m_buffer)
        return 1;
    // The flag was taken from the settings at Create, so turning pan control on later does not
    // open this buffer to SetPan.
    if (!m_panControl)
        return 2;
    return m_buffer->SetPan(pan) == 0 ? 0 : 2;
}

int CWaveBufferDS::GetPan(int* out)
{
    if (!m_buffer)
        return 1;
    if (!m_panControl)
        return 2;
    *out = m_buffer->GetPan();
    return 0;
}

int CWaveBufferDS::SetFrequency(int hz)
{
    if (!m_buffer)
        return 1;
    if (!m_frequencyControl)
        return 2;
    return m_buffer->SetFrequency(hz) == 0 ? 0 : 2;
}

int CWaveBufferDS::GetFrequency(int* out)
{
    if (!m_buffer)
        return 1;
    // Reading is refused like setting, and out stays untouched.
    if (!m_frequencyControl)
        return 2;
    *out = m_buffer->GetFrequency();
    return 0;
}

int CWaveBufferDS::Lock(std::uint32_t offset, std::uint32_t bytes, void** p1, std::uint32_t* n1, void** p2,
                        std::uint32_t* n2)
{
    if (!m_buffer)
        return 1;
    return m_buffer->Lock(offset, bytes, p1, n1, p2, n2) == 0 ? 0 : 2;
}

int CWaveBufferDS::Unlock(void* p1, std::uint32_t n1, void* p2, std::uint32_t n2)
{
    if (!m_buffer)
        return 1;
    return m_buffer->Unlock(p1, n1, p2, n2) == 0 ? 0 : 2;
}

int CWaveBufferDS::Play(bool loop)
{
    if (!m_buffer)
        return 1;
    // The mixer's result is not looked at, so with a buffer present this answers 0.
    m_buffer->Play(loop);
    return 0;
}

int CWaveBufferDS::Stop()
{
    if (!m_buffer)
        return 1;
    m_buffer->Stop();
    return 0;
}

int CWaveBufferDS::Truncate(std::uint32_t size)
{
    if (!m_buffer)
        return 1;
    return m_buffer->Truncate(size) == 0 ? 0 : 2;
}

int CWaveBufferDS::Restore()
{
    return m_buffer ? 0 : 1;
}

// --- primary ---

int CPrimaryWaveBuffer::Create(const WaveFormat&, std::uint32_t, bool, const CSoundSettings*)
{
    if (!m_device || m_device->GetFailureState() != 0)
        return 1;
    // Format, size and settings are ignored: creating the primary only opens it to SetFormat and
    // GetFormat.
    m_created = true;
    return 0;
}

int CPrimaryWaveBuffer::SetFormat(const WaveFormat& format)
{
    if (!m_created)
        return 1;
    // A refused format leaves the earlier record in place, so GetFormat still answers the last
    // accepted one.
    if (!platform::IsPlayableFormat(format))
        return 2;
    m_format = format;
    return 0;
}

int CPrimaryWaveBuffer::GetFormat(WaveFormat* out)
{
    if (!m_created)
        return 1;
    *out = m_format;
    return 0;
}

// --- secondary ---

int CSecondaryWaveBuffer::Create(const WaveFormat& format, std::uint32_t size, bool clear,
                                 const CSoundSettings* settings)
{
    if (!m_device || m_device->GetFailureState() != 0)
        return 1;
    // A repeated Create replaces the buffer held before. If the mixer makes none, the object is
    // back to having no buffer and its operations answer 1.
    m_buffer = m_device->GetDevice().Mixer().CreateBuffer(format, size);
    if (!m_buffer)
        return 1;
    // Null settings leave both controls off.
    m_panControl = settings && settings->GetPanControl();
    m_frequencyControl = settings && settings->GetFrequencyControl();
    if (!clear)
        return 0;
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    if (Lock(0, size, &p1, &n1, &p2, &n2) != 0)
        return 2;
    std::memset(p1, 0, n1);
    if (Unlock(p1, n1, p2, n2) != 0)
        return 3;
    return 0;
}

ref_ptr<IWaveBuffer> CSecondaryWaveBuffer::Duplicate()
{
    // Callers get a silent buffer rather than null, so they can use the result without a check.
    if (!m_buffer)
        return ref_ptr<IWaveBuffer>(new CSilentWaveBuffer(), true);
    auto* copy = new CSecondaryWaveBuffer(m_device);
    copy->m_buffer = m_buffer->Duplicate();
    // The copy never goes through Create, so the control flags must be carried over by hand;
    // otherwise its SetPan and SetFrequency would answer 2.
    copy->m_panControl = m_panControl;
    copy->m_frequencyControl = m_frequencyControl;
    return ref_ptr<IWaveBuffer>(copy, true);
}

} // namespace orvascoEngine
