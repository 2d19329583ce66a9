#include "engine/sound/wave_static_sound.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/sound/wave_stream_sound.h"

namespace orvascoEngine {

namespace {

// The largest buffer the mixer makes.
constexpr std::int64_t kMaxStaticBytes = 64 << 20;

ref_ptr<IWaveBuffer> SilentBuffer()
{
    return ref_ptr<IWaveBuffer>(new CSilentWaveBuffer(), true);
}

} // namespace

CWaveStaticSound::CWaveStaticSound(ISoundOutput* output) : m_buffer(SilentBuffer()), m_output(output)
{
    m_output->AddSound(this);
}

CWaveStaticSound::~CWaveStaticSound()
{
    Close();
    m_output->RemoveSound(this);
}

int CWaveStaticSound::Close()
{
    if (IsPlay())
        Stop();
    m_buffer = SilentBuffer();
    m_fileName.clear();
    m_bytesPerSecond = 0;
    return 0;
}

int CWaveStaticSound::Load(const std::string& fileName)
{
    Close();
    if (fileName.empty())
        return 0;
    ref_ptr<IPcmStream> stream = m_output->GetSettings()->GetStreamFactory()->CreateStream(fileName);
    const WaveFormat* format = stream->GetFormat();
    if (!format)
        return 0;
    // The length in milliseconds drops the last fraction of a millisecond: the stream is
    // read for one millisecond more, and the buffer holds what came, at least the length.
    const std::uint32_t align = format->blockAlign ? format->blockAlign : 1;
    std::int64_t claimed = MsToBytes(stream->GetLength(), format->avgBytesPerSec);
    claimed = std::clamp<std::int64_t>(claimed - claimed % align, 0, kMaxStaticBytes);
    std::int64_t room = std::min<std::int64_t>(claimed + format->avgBytesPerSec / 1000 + align, kMaxStaticBytes);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(room));
    int got = stream->Read(data.data(), static_cast<int>(room));
    if (got < 0 || got > room) {
        LogText(SJIS("CWaveStaticSound::Load stream->Read()に失敗！"));
        return 3;
    }
    std::uint32_t delivered = static_cast<std::uint32_t>(got) - static_cast<std::uint32_t>(got) % align;
    std::uint32_t size = std::max(static_cast<std::uint32_t>(claimed), delivered);

    ref_ptr<IWaveBuffer> buffer = m_output->CreateBuffer();
    if (buffer->Create(*format, size, false, m_output->GetSettings().get()) != 0) {
        LogText(SJIS("CWaveStaticSound::Load サウンドバッファの作成に失敗！"));
        m_buffer = SilentBuffer();
        return 1;
    }
    m_buffer = buffer;
    void* p1 = nullptr;
    std::uint32_t n1 = 0;
    if (m_buffer->Lock(0, size, &p1, &n1, nullptr, nullptr) != 0) {
        LogText(SJIS("CWaveStaticSound::Load GetBuffer()->Lock()に失敗！"));
        return 2;
    }
    std::uint32_t copied = std::min(delivered, n1);
    std::memcpy(p1, data.data(), copied);
    // A short read leaves silence, never what the buffer held before.
    std::memset(static_cast<std::uint8_t*>(p1) + copied, format->bitsPerSample == 8 ? 0x80 : 0, n1 - copied);
    if (m_buffer->Unlock(p1, n1, nullptr, 0) != 0) {
        LogText(SJIS("CWaveStaticSound::Load GetBuffer()->Unlock()に失敗！"));
        return 4;
    }
    WaveFormat made;
    m_bytesPerSecond = m_buffer->GetFormat(&made) == 0 ? made.avgBytesPerSec : 0;
    m_fileName = fileName;
    m_length = m_bytesPerSecond ? static_cast<int>(BytesToMs(size, m_bytesPerSecond)) : 0;
    return 0;
}

int CWaveStaticSound::Play()
{
    m_pauseCount = 0;
    m_buffer->SetCurrentPosition(0);
    if (m_buffer->GetStatus() == kWaveBufferPlaying) {
        m_buffer->Stop();
        m_buffer->SetCurrentPosition(0);
    }
    if (m_buffer->Play(m_loop) == 0)
        return 0;
    if (m_buffer->GetStatus() == kWaveBufferLost)
        return Restore();
    LogText(SJIS("CWaveStaticSound::Play GetBuffer()->Play()に失敗！"));
    return 1;
}

int CWaveStaticSound::Pause()
{
    if (m_pauseCount > 0) {
        ++m_pauseCount;
        return 0;
    }
    if (!IsPlay())
        return 0;
    m_pauseCount = 1;
    return m_buffer->Stop();
}

int CWaveStaticSound::Replay()
{
    if (m_pauseCount == 0)
        return 0;
    if (--m_pauseCount > 0)
        return 0;
    return m_buffer->Play(m_loop);
}

int CWaveStaticSound::Stop()
{
    if (!IsPlay())
        return 0;
    int r = m_buffer->Stop();
    m_buffer->SetCurrentPosition(0);
    return r;
}

bool CWaveStaticSound::IsPlay()
{
    return m_buffer->GetStatus() == kWaveBufferPlaying;
}

int CWaveStaticSound::SetLoopPlay(bool loop)
{
    m_loop = loop;
    return 0;
}

int CWaveStaticSound::SetCurrentPos(int milliseconds)
{
    if (m_bytesPerSecond == 0 || milliseconds < 0)
        return -1;
    std::int64_t bytes = MsToBytes(milliseconds, m_bytesPerSecond);
    return m_buffer->SetCurrentPosition(static_cast<std::uint32_t>(std::min<std::int64_t>(bytes, 0xFFFFFFFFu)));
}

int CWaveStaticSound::GetCurrentPos()
{
    if (m_bytesPerSecond == 0)
        return -1;
    std::uint32_t play = 0, write = 0;
    if (m_buffer->GetCurrentPosition(&play, &write) != 0)
        return -1;
    return static_cast<int>(BytesToMs(play, m_bytesPerSecond));
}

int CWaveStaticSound::SetVolume(int volume)
{
    return m_buffer->SetVolume(volume);
}

int CWaveStaticSound::GetVolume()
{
    int volume = 0;
    if (m_buffer->GetVolume(&volume) != 0) {
        LogText(SJIS("CWaveStaticSound::GetVolumeに失敗"));
        return 0;
    }
    return volume;
}

int CWaveStaticSound::Restore()
{
    if (m_buffer->GetStatus() != kWaveBufferLost)
        return 0;
    m_buffer->Restore();
    if (m_fileName.empty())
        return 0;
    std::string name = m_fileName;
    return Load(name);
}

// --- switchable ---

CSwitchableWaveSound::CSwitchableWaveSound(ISoundOutput* output)
    : m_inner(new CWaveStaticSound(output), true), m_output(output)
{
}

CSwitchableWaveSound::~CSwitchableWaveSound() = default;

int CSwitchableWaveSound::CarriedVolume()
{
    // An empty static sound (nothing opened, or the file could not be read) has no buffer
    // whose volume could be read: asking would log a failure for every new music sound,
    // though nothing failed. It carries full volume, what the failed read would answer.
    if (IsEmptyStatic())
        return 0;
    return m_inner->GetVolume();
}

bool CSwitchableWaveSound::IsEmptyStatic()
{
    return !m_streamMode && m_inner->GetFileName().empty();
}

int CSwitchableWaveSound::Stop()
{
    const bool empty = IsEmptyStatic();
    const int volume = CarriedVolume();
    m_inner->Stop();
    if (!empty)
        m_inner->SetVolume(volume);
    return 0;
}

void CSwitchableWaveSound::SetStreamMode(bool stream)
{
    if (stream == m_streamMode)
        return;
    std::string name = m_inner->GetFileName();
    bool loop = m_inner->IsLoopPlay();
    const int volume = CarriedVolume();
    bool playing = m_inner->IsPlay();
    m_inner->Close();
    // The old sound goes first: its destructor takes it off the output's list.
    m_inner.Release();
    if (stream)
        m_inner = ref_ptr<IWaveSound>(new CWaveStreamSound(m_output), true);
    else
        m_inner = ref_ptr<IWaveSound>(new CWaveStaticSound(m_output), true);
    m_streamMode = stream;
    m_inner->SetLoopPlay(loop);
    m_inner->Open(name);
    if (playing)
        m_inner->Play();
    m_inner->SetVolume(volume);
}

} // namespace orvascoEngine
