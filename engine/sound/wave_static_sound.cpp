#include "engine/sound/wave_static_sound.h"

#include <algorithm>
#include <cstring>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/sound/wave_stream_sound.h"

namespace orvascoEngine {

namespace {

// The largest buffer the mixer makes.
constexpr std::int64_t kMaxStaticBytes = 64 << 20;
// What one lock of the buffer opens while a file is read into it.
constexpr std::uint32_t kLoadPiece = 64 << 10;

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
    const std::uint32_t align = format->blockAlign ? format->blockAlign : 1;
    std::int64_t claimed = MsToBytes(stream->GetLength(), format->avgBytesPerSec);
    claimed = std::max<std::int64_t>(claimed - claimed % align, 0);
    // What the mixer cannot hold whole is refused: a cut sound would pass for the file.
    const std::int64_t limit = kMaxStaticBytes - kMaxStaticBytes % align;
    if (claimed > limit) {
        CErrorLog::Instance().Out(SJIS("CWaveStaticSound::Load %sは長すぎてバッファに入らない").c_str(), fileName.c_str());
        return 1;
    }
    // The length in milliseconds drops the last fraction of a millisecond: the buffer has
    // room for one millisecond more and is cut to what came, at least the length.
    std::int64_t room = claimed + format->avgBytesPerSec / 1000 + align;
    room -= room % align;
    const bool capped = room > limit;
    room = std::min(room, limit);

    ref_ptr<IWaveBuffer> buffer = m_output->CreateBuffer();
    if (buffer->Create(*format, static_cast<std::uint32_t>(room), false, m_output->GetSettings().get()) != 0) {
        LogText(SJIS("CWaveStaticSound::Load サウンドバッファの作成に失敗！"));
        m_buffer = SilentBuffer();
        return 1;
    }
    m_buffer = buffer;
    // The stream is read straight into the buffer, a piece at a time, so loading takes no
    // second copy of the sound. A new buffer is silent, so a short read leaves silence.
    std::uint32_t got = 0;
    bool ended = false;
    while (got < room) {
        const std::uint32_t piece = std::min<std::uint32_t>(kLoadPiece, static_cast<std::uint32_t>(room) - got);
        void* p1 = nullptr;
        std::uint32_t n1 = 0;
        if (m_buffer->Lock(got, piece, &p1, &n1, nullptr, nullptr) != 0) {
            LogText(SJIS("CWaveStaticSound::Load GetBuffer()->Lock()に失敗！"));
            return 2;
        }
        int n = stream->Read(p1, static_cast<int>(n1));
        if (n < 0 || static_cast<std::uint32_t>(n) > n1) {
            LogText(SJIS("CWaveStaticSound::Load stream->Read()に失敗！"));
            m_buffer->Unlock(p1, n1, nullptr, 0);
            return 3;
        }
        if (m_buffer->Unlock(p1, n1, nullptr, 0) != 0) {
            LogText(SJIS("CWaveStaticSound::Load GetBuffer()->Unlock()に失敗！"));
            return 4;
        }
        got += static_cast<std::uint32_t>(n);
        if (n == 0) {
            ended = true;
            break;
        }
    }
    std::uint8_t more[8];
    if (capped && !ended && stream->Read(more, sizeof more) > 0) {
        CErrorLog::Instance().Out(SJIS("CWaveStaticSound::Load %sは長すぎてバッファに入らない").c_str(), fileName.c_str());
        m_buffer = SilentBuffer();
        return 1;
    }
    const std::uint32_t delivered = got - got % align;
    const std::uint32_t size = std::max(static_cast<std::uint32_t>(claimed), delivered);
    if (size == 0) {
        LogText(SJIS("CWaveStaticSound::Load サウンドバッファの作成に失敗！"));
        m_buffer = SilentBuffer();
        return 1;
    }
    // A new buffer that nothing else holds can always be cut; were it not, the sound would
    // only end with a little more silence.
    if (size < room)
        m_buffer->Truncate(size);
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
