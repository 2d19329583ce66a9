// The streamed wave sound: a looping ring buffer three seconds long that a worker thread of
// the sound refills from the decoded stream while it plays (every music track).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ref_ptr.h"
#include "engine/runtime/critical_section.h"
#include "engine/runtime/worker_thread.h"
#include "engine/sound/sound_output.h"

namespace orvascoEngine {

class CWaveStreamSound : public IWaveSound, public CWorkerThread {
public:
    explicit CWaveStreamSound(ISoundOutput* output);
    ~CWaveStreamSound() override;

    int Open(const std::string& fileName) override;
    int Close() override;
    // 0; 1 nothing to play (or the buffer could not be made and filled); 2 the buffer
    // would not play; 3 no worker thread.
    int Play() override;
    int Pause() override;
    int Replay() override;
    int Stop() override;
    bool IsPlay() override;
    int SetLoopPlay(bool loop) override;
    bool IsLoopPlay() override;
    int SetCurrentPos(int milliseconds) override;
    int GetCurrentPos() override;
    int GetLength() override;
    int SetVolume(int volume) override;
    int GetVolume() override;
    int GetType() override { return kSoundWaveStream; }
    std::string GetFileName() override;
    int Restore() override;

    // The ring buffer now (a silent one when nothing plays).
    ref_ptr<IWaveBuffer> GetBuffer();

    // Sizes derived from the block (one second of the stream's bytes).
    static std::uint32_t RingSize(std::uint32_t block) { return block * 3; }
    static std::uint32_t PreFillSize(std::uint32_t block) { return static_cast<std::uint32_t>(std::uint64_t(block) * 21 / 8) & ~3u; }

protected:
    void Run() override;

private:
    int InitBuffer();
    // One refill: 0 done or nothing to do yet; 1 the stream ended; 2 read, 3 lock,
    // 4 unlock failed.
    int GetNextSoundData();
    int StopBuffer();
    // Adds the play cursor's progress to the position; under the lock.
    void AdvancePosition(std::uint32_t play);
    // The position with the progress up to that play cursor, without moving the mark.
    std::uint32_t PositionAt(std::uint32_t play) const;
    // Points the ring's played event at ours, or (null) away from it.
    void WatchRing(bool watch);
    // Fills a part of the ring with silence; false when the buffer refused.
    bool Silence(std::uint32_t offset, std::uint32_t bytes);

    ref_ptr<IWaveBuffer> m_buffer;
    ref_ptr<IPcmStream> m_stream;
    CCriticalSection m_soundLock;
    ISoundOutput* m_output;
    std::uint32_t m_position = 0;
    std::uint32_t m_lastWrite = 0;
    std::uint32_t m_fill = 0;
    std::uint32_t m_carry = 0;
    std::uint32_t m_lastPlay = 0;
    std::string m_fileName;
    int m_pauseCount = 0;
    bool m_loop = false;
    std::uint32_t m_block = 0;
    std::int64_t m_lengthBytes = 0;
    int m_volume = 0;
    std::uint8_t m_silenceByte = 0;
    // Whether a refill delivered bytes since the stream was last rewound for a loop.
    bool m_delivered = true;
    // Set by the mixer each time a part of the ring has played: the worker sleeps on it.
    platform::Event m_played;
};

} // namespace orvascoEngine
