#include "engine/sound/wave_stream_sound.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"

namespace orvascoEngine {

namespace {

constexpr int kPollMs = 20;
// The worker wakes when a quarter of a second's bytes has played (a refill takes half a
// second's), and at the latest after this long (a paused ring plays nothing).
constexpr int kRefillWaitMs = 500;
// GetNextSoundData: the ring has no room for a refill yet.
constexpr int kNothingYet = 5;
// What a refill leaves free before the play cursor: the ring's end mark stands on the fill
// position, and a mark on the cursor means a ring played empty, never a full one.
constexpr std::uint32_t kFullRingGap = 4;
// The worker decodes an eighth of a second at a time, so a stop waits for at most that much.
std::uint32_t ReadStep(std::uint32_t block) { return std::max<std::uint32_t>(block / 8 & ~3u, 4); }

ref_ptr<IWaveBuffer> SilentBuffer()
{
    return ref_ptr<IWaveBuffer>(new CSilentWaveBuffer(), true);
}

} // namespace

CWaveStreamSound::CWaveStreamSound(ISoundOutput* output)
    : m_buffer(SilentBuffer()), m_output(output), m_worker(output->GetStreamWorker())
{
    m_output->AddSound(this);
}

CWaveStreamSound::~CWaveStreamSound()
{
    Close();
    // After this the worker never looks at the sound again.
    m_worker.Withdraw(this);
    m_output->RemoveSound(this);
}

int CWaveStreamSound::Open(const std::string& fileName)
{
    Close();
    {
        CScopedLock lock(m_soundLock);
        m_fileName.clear();
    }
    if (fileName.empty())
        return 0;
    ref_ptr<IPcmStream> stream = m_output->GetSettings()->GetStreamFactory()->CreateStream(fileName);
    {
        CScopedLock lock(m_soundLock);
        m_stream = stream;
        const WaveFormat* format = m_stream->GetFormat();
        m_block = format ? format->avgBytesPerSec : 0;
        m_silenceByte = format && format->bitsPerSample == 8 ? 0x80 : 0;
        m_fileName = fileName;
        m_lengthMs = m_stream->GetLength();
        m_lengthBytes = MsToBytes(m_lengthMs, m_block);
        if (m_lengthBytes < 0)
            m_lengthBytes = 0;
        m_position = m_lastPlay = 0;
        // Made sure of by the worker before the first play, not here: a seek restarts the
        // decoder.
        m_rewind = true;
    }
    return 0;
}

int CWaveStreamSound::Close()
{
    // The worker may need the lock to finish its step: waited for without it.
    Halt();
    m_buffer->Stop();
    CScopedLock lock(m_soundLock);
    WatchRing(m_buffer.get(), false);
    m_buffer = SilentBuffer();
    m_fileName.clear();
    m_pauseCount = 0;
    m_startWanted = m_starting = m_inPlay = m_feeding = false;
    m_endWanted = false;
    return 0;
}

int CWaveStreamSound::Play()
{
    if (IsPlay())
        Stop();
    // A worker idling under a pause must not see the ring being rebuilt.
    Halt();
    bool paused;
    {
        CScopedLock lock(m_soundLock);
        paused = m_pauseCount != 0;
    }
    // A paused track starts over too: its ring and stream stand where the last refill stopped
    // reading, ahead of what was heard. (Stop leaves a paused track alone.)
    if (paused)
        StopBuffer();
    {
        CScopedLock lock(m_soundLock);
        m_pauseCount = 0;
        bool ready = true;
        if (!m_stream || m_block == 0) {
            LogText(SJIS("CWaveStreamSound::InitBuffer ファイルが読み込めてない"));
            ready = false;
        } else if (!m_stream->GetFormat()) {
            LogText(SJIS("CWaveStreamSound::InitBuffer GetStream()->GetFormat()==NULL"));
            ready = false;
        }
        if (!ready) {
            lock.Unlock();
            Stop();
            return 1;
        }
    }
    if (AskStart() != 0) {
        LogText(SJIS("CWaveStreamSound::InitBuffer CreateThread()に失敗！"));
        Stop();
        return 3;
    }
    return 0;
}

int CWaveStreamSound::AskStart()
{
    // The output's worker runs from the output's start; made again only after it ended.
    if (m_worker.Prepare() != 0)
        return 3;
    {
        CScopedLock lock(m_soundLock);
        m_startWanted = m_starting = true;
    }
    // Posted after the ask is marked: a step of this sound under way either sees it or is
    // followed by another.
    m_worker.Post(this);
    return 0;
}

void CWaveStreamSound::Halt()
{
    {
        CScopedLock lock(m_soundLock);
        if (!m_inPlay) {
            // Not taken yet: the worker will not see it.
            m_startWanted = m_starting = false;
            return;
        }
        m_endWanted = true;
    }
    m_worker.Wake();
    for (;;) {
        {
            CScopedLock lock(m_soundLock);
            if (!m_inPlay)
                return;
        }
        if (m_worker.HasEnded())
            return;
        m_idle.Wait(kPollMs);
    }
}

bool CWaveStreamSound::Leaving()
{
    return m_endWanted.load() || !m_worker.IsValid();
}

int CWaveStreamSound::ReadStream(std::uint8_t* out, std::uint32_t bytes)
{
    const std::uint32_t step = ReadStep(m_block);
    std::uint32_t done = 0;
    while (done < bytes) {
        if (Leaving())
            return -2;
        const std::uint32_t want = std::min(step, bytes - done);
        int got = m_stream->Read(out + done, static_cast<int>(want));
        if (got < 0 || static_cast<std::uint32_t>(got) > want)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::uint32_t>(got);
    }
    return static_cast<int>(done);
}

int CWaveStreamSound::InitBuffer()
{
    // The stream and its format are the worker's while it plays; the caller checked them.
    WaveFormat format;
    std::uint32_t block;
    bool rewind;
    {
        CScopedLock lock(m_soundLock);
        format = *m_stream->GetFormat();
        block = m_block;
        rewind = m_rewind;
        m_rewind = false;
    }
    if (rewind)
        m_stream->SetCurrentPos(0);
    // A new device buffer is silent: nothing to clear.
    ref_ptr<IWaveBuffer> buffer = m_output->CreateBuffer();
    if (buffer->Create(format, RingSize(block), false, m_output->GetSettings().get()) != 0) {
        LogText(SJIS("CWaveStreamSound::InitBuffer サウンドバッファの作成に失敗！"));
        return 3;
    }
    const std::uint32_t preFill = PreFillSize(block);
    void* p1 = nullptr;
    std::uint32_t n1 = 0;
    if (buffer->Lock(0, preFill, &p1, &n1, nullptr, nullptr) != 0) {
        LogText(SJIS("CWaveStreamSound::InitBuffer GetBuffer()->Lock()に失敗！"));
        return 4;
    }
    int got = ReadStream(static_cast<std::uint8_t*>(p1), n1);
    if (got == -1)
        LogText(SJIS("CWaveStreamSound::InitBuffer GetStream()->Read()に失敗！"));
    if (got < 0) {
        buffer->Unlock(p1, n1, nullptr, 0);
        return got == -2 ? -1 : 5;
    }
    if (buffer->Unlock(p1, n1, nullptr, 0) != 0) {
        LogText(SJIS("CWaveStreamSound::InitBuffer GetBuffer()->Unlock()に失敗！"));
        return 6;
    }

    // Nobody else sees the new ring yet: set up without the lock. The mixer stops at the end
    // of the written bytes should the worker come late.
    WatchRing(buffer.get(), true);
    buffer->SetCurrentPosition(0);
    buffer->SetEndMark(static_cast<std::uint32_t>(got));
    ref_ptr<IWaveBuffer> old;
    {
        CScopedLock lock(m_soundLock);
        if (Leaving()) {
            lock.Unlock();
            WatchRing(buffer.get(), false);
            return -1;
        }
        old = m_buffer;
        m_buffer = buffer;
        m_lastWrite = m_fill = m_carry = m_lastPlay = 0;
        m_fill = static_cast<std::uint32_t>(got);
        m_writtenTotal = static_cast<std::uint32_t>(got);
        m_playedTotal = 0;
        if (static_cast<std::uint32_t>(got) < preFill)
            m_carry = preFill - static_cast<std::uint32_t>(got);
        // These two stay under the lock: a volume set meanwhile goes to the ring that plays,
        // and a pause that came before the fill was in keeps the ring stopped (Replay starts
        // it).
        m_buffer->SetVolume(m_volume);
        if (m_pauseCount == 0 && m_buffer->Play(true) != 0) {
            LogText(SJIS("CWaveStreamSound::InitBuffer GetBuffer()->Play()に失敗！"));
            return 2;
        }
        m_starting = false;
        m_feeding = true;
    }
    WatchRing(old.get(), false);
    return 0;
}

bool CWaveStreamSound::Silence(IWaveBuffer* ring, std::uint32_t offset, std::uint32_t bytes)
{
    if (bytes == 0)
        return true;
    void* p1 = nullptr;
    std::uint32_t n1 = 0;
    if (ring->Lock(offset, bytes, &p1, &n1, nullptr, nullptr) != 0)
        return false;
    std::memset(p1, m_silenceByte, n1);
    return ring->Unlock(p1, n1, nullptr, 0) == 0;
}

int CWaveStreamSound::GetNextSoundData(IWaveBuffer* ring)
{
    // The ring is asked without the lock (a device call may wait on the mixer); only the
    // sums are made under it.
    std::uint32_t play = 0, write = 0;
    ring->GetCurrentPosition(&play, &write);
    CScopedLock lock(m_soundLock);
    const std::uint32_t ringSize = RingSize(m_block);
    const std::uint32_t fill = m_fill;
    // The mixer stops on the end mark at the fill position, and a refill keeps a few bytes
    // free before the cursor: a cursor on the fill position has played every written byte.
    // Its write cursor stands still then, so the whole ring is free whatever it says, and
    // the ring gets a start's fill.
    const bool empty = play == fill;
    std::uint32_t d;
    if (empty) {
        d = std::max(PreFillSize(m_block), m_carry);
    } else {
        if (write == m_lastWrite && m_carry < m_block / 2)
            return kNothingYet;
        d = (write >= m_lastWrite ? write - m_lastWrite : write + ringSize - m_lastWrite) + m_carry;
        if (d < m_block / 2)
            return kNothingYet;
    }
    m_carry = 0;
    m_lastWrite = write;
    // Never up to the play cursor: at most the free part of the ring, from the fill position
    // to a little before the play cursor, whether or not the fill wraps.
    std::uint32_t free = empty ? ringSize : (play + ringSize - fill) % ringSize;
    free = free > kFullRingGap ? free - kFullRingGap : 0;
    d = std::min(d, free);
    d &= ~3u;
    if (d == 0)
        return 0;

    // Decoded and written without the lock: the caller's queries do not wait for it, and
    // only this thread moves the fill while it plays.
    lock.Unlock();
    std::uint8_t* chunk = m_worker.Scratch(d);
    int got = ReadStream(chunk, d);
    if (got == -2)
        return -1;
    if (got == 0) {
        // The end: what this step wanted is kept, so a loop refills it from the start.
        lock.Relock();
        m_carry = d;
        return 1;
    }
    if (got < 0) {
        LogText(SJIS("CWaveStreamSound::GetNextSoundData GetStream()->Read()に失敗！"));
        return 2;
    }
    // Only what the stream gave is written; the rest of the step stays as carry.
    const std::uint32_t g = static_cast<std::uint32_t>(got);
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    if (ring->Lock(fill, g, &p1, &n1, &p2, &n2) != 0) {
        LogText(SJIS("CWaveStreamSound::GetNextSoundData GetBuffer()->Lock()に失敗！"));
        return 3;
    }
    std::uint32_t first = std::min(g, n1);
    std::memcpy(p1, chunk, first);
    if (p2 && g > n1)
        std::memcpy(p2, chunk + first, std::min(g - n1, n2));
    if (ring->Unlock(p1, n1, p2, n2) != 0) {
        LogText(SJIS("CWaveStreamSound::GetNextSoundData GetBuffer()->Unlock()に失敗！"));
        return 4;
    }
    // The bytes are in before the mixer may play up to them.
    ring->SetEndMark((fill + g) % ringSize);
    lock.Relock();
    m_fill = (fill + g) % ringSize;
    m_writtenTotal += g;
    m_delivered = true;
    if (g < d)
        m_carry += d - g;
    return 0;
}

std::uint32_t CWaveStreamSound::PositionAt(std::uint32_t play) const
{
    const std::uint32_t ring = RingSize(m_block);
    std::uint32_t step = play >= m_lastPlay ? play - m_lastPlay : play + ring - m_lastPlay;
    std::int64_t position = std::int64_t(m_position) + step;
    if (m_lengthBytes > 0)
        position %= m_lengthBytes;
    return static_cast<std::uint32_t>(position);
}

void CWaveStreamSound::AdvancePosition(std::uint32_t play)
{
    const std::uint32_t ring = RingSize(m_block);
    m_playedTotal += play >= m_lastPlay ? play - m_lastPlay : play + ring - m_lastPlay;
    m_position = PositionAt(play);
    m_lastPlay = play;
}

void CWaveStreamSound::WatchRing(IWaveBuffer* ring, bool watch)
{
    const std::uint32_t quarter = std::max<std::uint32_t>(m_block / 4, 1);
    ring->SetPlayedEvent(watch ? &m_worker.WakeEvent() : nullptr, quarter);
}

int CWaveStreamSound::Serve()
{
    DropSpentRing();
    {
        CScopedLock lock(m_soundLock);
        if (!m_inPlay) {
            if (!m_startWanted)
                return -1;
            m_startWanted = false;
            m_inPlay = true;
            m_phase = Phase::Start;
        }
    }
    const int next = Leaving() ? -1 : Step();
    if (next < 0)
        EndPlay();
    DropSpentRing();
    return next;
}

void CWaveStreamSound::Abandon()
{
    CScopedLock lock(m_soundLock);
    m_startWanted = false;
    if (m_inPlay) {
        lock.Unlock();
        EndPlay();
    }
}

void CWaveStreamSound::EndPlay()
{
    // Only the worker uses the ring reference; the sound keeps its own until it stops.
    m_ring.Release();
    {
        CScopedLock lock(m_soundLock);
        m_inPlay = m_starting = m_feeding = false;
        m_endWanted = false;
    }
    m_idle.Set();
}

int CWaveStreamSound::Step()
{
    switch (m_phase) {
    case Phase::Start: {
        const int started = InitBuffer();
        if (started != 0) {
            // A stop that came first leaves the stop to its caller.
            if (started > 0)
                StopBuffer();
            return -1;
        }
        // The ring of this play: only the worker replaces it while it plays (Close waits for
        // the play to end first), so the device calls go to it without the lock.
        m_ring = GetBuffer();
        m_phase = Phase::Refill;
        return 0;
    }
    case Phase::Refill:
        return RefillStep();
    case Phase::Drain:
        return DrainStep();
    }
    return -1;
}

int CWaveStreamSound::RefillStep()
{
    std::uint32_t play = 0, write = 0;
    if (m_ring->GetCurrentPosition(&play, &write) == 0) {
        CScopedLock lock(m_soundLock);
        AdvancePosition(play);
    }
    const int r = GetNextSoundData(m_ring.get());
    if (r < 0)
        return -1;
    if (r == 0 || r == kNothingYet)
        ResumeStarvedRing();
    if (r == kNothingYet)
        return kRefillWaitMs;
    if (r == 1) {
        bool loop;
        {
            CScopedLock lock(m_soundLock);
            loop = m_loop;
        }
        // The silence is written without the lock, as a refill is.
        if (!loop)
            return StartDrain();
        // The stream is the worker's while it plays: rewound without the lock.
        m_stream->SetCurrentPos(0);
        // A stream that gives nothing even from its start is not polled in a spin.
        const bool idle = !m_delivered;
        m_delivered = false;
        return idle ? kPollMs : 0;
    }
    if (r >= 2) {
        StopBuffer();
        return -1;
    }
    return 0;
}

void CWaveStreamSound::ResumeStarvedRing()
{
    // The ring is read without the lock; a pause or a replay between that and the check below
    // changes the count, and the next step looks again.
    unsigned changes;
    {
        CScopedLock lock(m_soundLock);
        if (m_pauseCount != 0)
            return;
        changes = m_playChanges;
    }
    if (m_ring->GetStatus() == kWaveBufferPlaying)
        return;
    std::uint32_t play = 0, write = 0;
    if (m_ring->GetCurrentPosition(&play, &write) != 0)
        return;
    CScopedLock lock(m_soundLock);
    // Stopped on the mark with bytes written beyond it since: it plays on. (The buffer is the
    // ring of this play: only the worker replaces it while it plays.)
    if (m_playChanges != changes || m_pauseCount != 0 || play == m_fill)
        return;
    if (m_buffer->Play(true) != 0)
        LogText(SJIS("CWaveStreamSound::ResumeStarvedRing GetBuffer()->Play()に失敗！"));
}

int CWaveStreamSound::StartDrain()
{
    // Silence what follows the last valid byte and stop once it has played. The mixer stops
    // at the marked end by itself: a worker let run late must not find the cursor gone round
    // the ring into the clip's old bytes.
    {
        CScopedLock lock(m_soundLock);
        m_drainEnd = m_fill;
        // From here a ring stopped at its mark has ended.
        m_feeding = false;
    }
    const std::uint32_t end = m_drainEnd;
    const std::uint32_t ringSize = RingSize(m_block);
    std::uint32_t play = 0, write = 0;
    m_ring->GetCurrentPosition(&play, &write);
    {
        CScopedLock lock(m_soundLock);
        AdvancePosition(play);
        // A worker late for the end finds the cursor past the last valid byte: all of it has
        // played, and a cursor behind the end would only be the next lap, back at the clip's
        // first bytes.
        if (m_playedTotal >= m_writtenTotal) {
            lock.Unlock();
            StopBuffer();
            return -1;
        }
    }
    bool ok;
    if (play < end) {
        ok = Silence(m_ring.get(), end, ringSize - end);
        m_wrapPending = false;
    } else {
        ok = Silence(m_ring.get(), end, play - end);
        m_wrapPending = true;
    }
    if (!ok) {
        LogText(SJIS("CWaveStreamSound::ThreadProc GetBuffer()->Lock()に失敗！"));
        StopBuffer();
        return -1;
    }
    m_ring->SetEndMark(end);
    m_phase = Phase::Drain;
    return 0;
}

int CWaveStreamSound::DrainStep()
{
    // The ring is read without the lock; a pause or a replay between that and the check
    // below changes the count, and the reading is taken again.
    unsigned changes;
    {
        CScopedLock lock(m_soundLock);
        changes = m_playChanges;
    }
    std::uint32_t play = 0, write = 0;
    m_ring->GetCurrentPosition(&play, &write);
    const bool stopped = m_ring->GetStatus() != kWaveBufferPlaying;
    CScopedLock lock(m_soundLock);
    if (m_playChanges != changes)
        return 0;
    // Not playing and not paused: the mixer has reached the mark.
    const bool atMark = m_pauseCount == 0 && stopped;
    if (atMark || (!m_wrapPending && play >= m_drainEnd)) {
        StopBuffer();
        return -1;
    }
    if (play == m_lastPlay)
        return kPollMs;
    if (play < m_lastPlay)
        m_wrapPending = false;
    AdvancePosition(play);
    return 0;
}

int CWaveStreamSound::StopBuffer()
{
    ref_ptr<IWaveBuffer> displaced;
    int r;
    {
        CScopedLock lock(m_soundLock);
        r = m_buffer->Stop();
        m_buffer->SetCurrentPosition(0);
        // A play makes its ring anew: a stopped track keeps no device buffer. The worker lets
        // it go (freeing a ring is no work for the game thread).
        WatchRing(m_buffer.get(), false);
        if (m_buffer->IsValid()) {
            displaced = m_spent;
            m_spent = m_buffer;
        }
        m_buffer = SilentBuffer();
        // The stream goes back to its start when the worker next starts the ring.
        m_rewind = true;
        m_position = 0;
        m_lastPlay = 0;
        m_pauseCount = 0;
        m_feeding = false;
    }
    displaced.Release();
    return r;
}

void CWaveStreamSound::DropSpentRing()
{
    ref_ptr<IWaveBuffer> spent;
    {
        CScopedLock lock(m_soundLock);
        spent = m_spent;
        m_spent.Release();
    }
    // Outside the lock: the device takes its own lock to drop the ring.
    spent.Release();
}

bool CWaveStreamSound::HasSpentRing()
{
    CScopedLock lock(m_soundLock);
    return static_cast<bool>(m_spent);
}

int CWaveStreamSound::Pause()
{
    CScopedLock lock(m_soundLock);
    if (m_pauseCount > 0) {
        ++m_pauseCount;
        return 0;
    }
    // Still starting: the worker leaves the ring stopped.
    if (m_starting) {
        m_pauseCount = 1;
        return 0;
    }
    // A ring the mixer stopped for want of bytes pauses as a playing one does.
    if (!m_feeding && m_buffer->GetStatus() != kWaveBufferPlaying)
        return 0;
    m_pauseCount = 1;
    ++m_playChanges;
    return m_buffer->Stop();
}

int CWaveStreamSound::Replay()
{
    CScopedLock lock(m_soundLock);
    if (m_pauseCount == 0)
        return 0;
    if (--m_pauseCount > 0 || m_starting)
        return 0;
    ++m_playChanges;
    return m_buffer->Play(true);
}

int CWaveStreamSound::Stop()
{
    bool starting;
    {
        CScopedLock lock(m_soundLock);
        if (m_pauseCount != 0)
            return 0;
        starting = m_starting;
    }
    Halt();
    // A start stopped before its ring was made stops as a playing ring would.
    const int r = StopBuffer();
    if (HasSpentRing())
        m_worker.Post(this);
    return starting ? 0 : r;
}

bool CWaveStreamSound::IsPlay()
{
    CScopedLock lock(m_soundLock);
    // A ring stopped at the end of its bytes until the worker writes more still plays.
    if (m_starting || m_feeding)
        return m_pauseCount == 0;
    return m_buffer->GetStatus() == kWaveBufferPlaying;
}

int CWaveStreamSound::SetLoopPlay(bool loop)
{
    CScopedLock lock(m_soundLock);
    m_loop = loop;
    return 0;
}

bool CWaveStreamSound::IsLoopPlay()
{
    CScopedLock lock(m_soundLock);
    return m_loop;
}

int CWaveStreamSound::SetCurrentPos(int milliseconds)
{
    std::uint32_t block;
    bool paused;
    {
        CScopedLock lock(m_soundLock);
        block = m_block;
        paused = m_pauseCount != 0;
    }
    if (block == 0 || milliseconds < 0)
        return 1;
    bool playing = false;
    if (paused) {
        // Stop leaves a paused track alone, but its worker may be reading the stream (its
        // first fill, or a refill): it leaves its play first, and the ring is made again from
        // the new place below, still paused.
        Halt();
    } else {
        playing = IsPlay();
        Stop();
    }
    {
        CScopedLock lock(m_soundLock);
        // A seek the stream refuses (at or past its end) leaves it where Stop put it (its
        // start, once the worker has rewound it), and that is where the track plays from.
        std::int64_t bytes = 0;
        if (m_stream->SetCurrentPos(milliseconds) == 0) {
            m_rewind = false;
            bytes = MsToBytes(milliseconds, block);
        } else if (!m_rewind) {
            bytes = MsToBytes(std::max(m_stream->GetCurrentPos(), 0), block);
        }
        m_position = static_cast<std::uint32_t>(m_lengthBytes > 0 ? bytes % m_lengthBytes : 0);
    }
    if (paused) {
        // Replay starts the new ring once its fill is in.
        if (AskStart() != 0) {
            LogText(SJIS("CWaveStreamSound::InitBuffer CreateThread()に失敗！"));
            CScopedLock lock(m_soundLock);
            m_startWanted = m_starting = false;
            StopBuffer();
            return 3;
        }
        return 0;
    }
    return playing ? Play() : 0;
}

int CWaveStreamSound::GetCurrentPos()
{
    CScopedLock lock(m_soundLock);
    if (m_block == 0)
        return -1;
    // The worker moves the position only when it wakes; what has played since counts too.
    // A ring still being made has played nothing from the position.
    std::uint32_t position = m_position;
    std::uint32_t play = 0, write = 0;
    if (!m_starting && m_buffer->GetCurrentPosition(&play, &write) == 0)
        position = PositionAt(play);
    return static_cast<int>(BytesToMs(position, m_block));
}

int CWaveStreamSound::GetLength()
{
    CScopedLock lock(m_soundLock);
    return m_stream ? m_lengthMs : -1;
}

int CWaveStreamSound::SetVolume(int volume)
{
    CScopedLock lock(m_soundLock);
    m_volume = volume;
    return m_buffer->SetVolume(volume);
}

int CWaveStreamSound::GetVolume()
{
    CScopedLock lock(m_soundLock);
    return m_volume;
}

std::string CWaveStreamSound::GetFileName()
{
    CScopedLock lock(m_soundLock);
    return m_fileName;
}

int CWaveStreamSound::Restore()
{
    std::string name;
    {
        CScopedLock lock(m_soundLock);
        if (m_fileName.empty() || m_buffer->GetStatus() != kWaveBufferLost)
            return 0;
        name = m_fileName;
    }
    bool playing = IsPlay();
    Stop();
    Open(name);
    return playing ? Play() : 0;
}

bool CWaveStreamSound::IsInPlay()
{
    CScopedLock lock(m_soundLock);
    return m_inPlay;
}

ref_ptr<IWaveBuffer> CWaveStreamSound::GetBuffer()
{
    CScopedLock lock(m_soundLock);
    return m_buffer;
}

} // namespace orvascoEngine
