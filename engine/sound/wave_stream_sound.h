// The streamed wave sound: a looping ring buffer three seconds long that the output's stream
// worker refills from the decoded stream while it plays (every music track).
//
// Play only asks: the worker builds the ring and decodes its first fill, and the ring starts
// once that fill is in (the track is reported playing from the call on). The worker is the
// output's one thread, shared by every streamed sound, so starting, stopping and changing
// tracks do no decoding and make no thread on the calling thread. A play holds its ring and
// the worker's attention only while it lasts: a stopped or ended track keeps its stream and
// nothing else.
//
// The ring's end mark follows the last byte written: a worker that comes late leaves the ring
// stopped there, silent, never replaying the bytes of its last lap, and starts it again when
// it has written more, so the track goes on from where its bytes ended.
//
// The worker makes its device calls on the ring (cursors, writes, silence) and its stream
// calls outside the sound's lock: only the worker replaces the ring or uses the stream while
// it plays, and a caller that needs either first has the worker leave the play. It keeps the
// lock to put a new ring in place and start it (ordered with Pause and SetVolume) and to stop
// it: a query of the caller waits for a device call of the worker only at a start or an end.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "engine/runtime/critical_section.h"
#include "engine/sound/sound_output.h"
#include "engine/sound/stream_worker.h"

namespace orvascoEngine {

class CWaveStreamSound : public IWaveSound, private IStreamJob {
public:
    explicit CWaveStreamSound(ISoundOutput* output);
    ~CWaveStreamSound() override;

    int Open(const std::string& fileName) override;
    int Close() override;
    // 0; 1 nothing to play (no file, or no format); 3 no worker thread. A ring that cannot be
    // made, filled or played is found by the worker: it logs as a start always did and the
    // sound stops (IsPlay false from then on).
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
    // Whether the worker holds a play of this sound (from its start, paused or not, to its
    // stop or end).
    bool IsInPlay();

    // Sizes derived from the block (one second of the stream's bytes).
    static std::uint32_t RingSize(std::uint32_t block) { return block * 3; }
    static std::uint32_t PreFillSize(std::uint32_t block) { return static_cast<std::uint32_t>(std::uint64_t(block) * 21 / 8) & ~3u; }

private:
    // The steps of a play on the worker.
    enum class Phase { Start, Refill, Drain };
    int Serve() override;
    void Abandon() override;
    // One step of the play in its phase: as Serve.
    int Step();
    int RefillStep();
    // Silences what follows the last valid byte and marks the end: as Serve.
    int StartDrain();
    // Starts again a ring that the mixer stopped at the end of the written bytes (the worker
    // came late) once more bytes lie beyond it; a paused ring waits for its Replay.
    void ResumeStarvedRing();
    int DrainStep();
    // Marks the play over and tells a caller waiting for it.
    void EndPlay();
    // On the worker: builds the ring and decodes its first fill, then starts it. 0, -1 when a
    // stop came first, else the step that failed (logged).
    int InitBuffer();
    // Reads up to `bytes` of the stream into out in steps, giving up between steps when the
    // play is to end: the bytes read, -1 read failed, -2 the play is to end.
    int ReadStream(std::uint8_t* out, std::uint32_t bytes);
    // Makes sure the worker runs and asks it for a start: 0, or 3 no thread.
    int AskStart();
    // Whether the worker is to leave the play it is in (a stop, a close or the process's end).
    bool Leaving();
    // Asks the worker to leave this sound's play and waits until it has: the stream and the
    // ring are the caller's after it.
    void Halt();
    // One refill: 0 done; 1 the stream ended; 2 read, 3 lock, 4 unlock failed; 5 nothing to
    // do yet; -1 the play is to end.
    int GetNextSoundData(IWaveBuffer* ring);
    // Stops the ring, rewinds, and hands the ring to the worker to let go (a play makes a new
    // one).
    int StopBuffer();
    // On the worker: lets a stopped ring go.
    void DropSpentRing();
    bool HasSpentRing();
    // Adds the play cursor's progress to the position; under the lock.
    void AdvancePosition(std::uint32_t play);
    // The position with the progress up to that play cursor, without moving the mark.
    std::uint32_t PositionAt(std::uint32_t play) const;
    // Points a ring's played event at the worker's wake, or (false) away from it.
    void WatchRing(IWaveBuffer* ring, bool watch);
    // Fills a part of the ring with silence; false when the buffer refused.
    bool Silence(IWaveBuffer* ring, std::uint32_t offset, std::uint32_t bytes);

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
    // Counts the pauses and replays that stopped or started the ring: the worker reads the
    // ring without the lock and knows from it whether they came between.
    unsigned m_playChanges = 0;
    // Since the ring of the play started: the stream's bytes written into it and the bytes
    // its cursor has gone over (as far as the worker has seen).
    std::uint64_t m_writtenTotal = 0;
    std::uint64_t m_playedTotal = 0;
    // Whether a refill delivered bytes since the stream was last rewound for a loop.
    bool m_delivered = true;
    // The output's worker, which outlives the sound.
    CStreamWorker& m_worker;
    // A start asked for and not yet taken by the worker; from the ask until the ring plays
    // (or the start failed); the worker is in a play; the caller wants it to leave.
    bool m_startWanted = false;
    bool m_starting = false;
    bool m_inPlay = false;
    // The worker feeds the ring of the play (from its start to the drain): the ring's end mark
    // follows the fill, and a ring stopped on it for want of bytes still plays.
    bool m_feeding = false;
    std::atomic<bool> m_endWanted{false};
    // Set by the worker each time it leaves a play.
    platform::Event m_idle;
    // The stream is to go back to its start before the next play (after a stop or an open):
    // the worker does it, as a seek restarts the decoder.
    bool m_rewind = false;
    // The length in milliseconds, kept at the open: the stream is the worker's while it plays.
    int m_lengthMs = -1;
    // The worker's own state of the play: its phase, its ring, where the valid bytes end and
    // whether the cursor has still to wrap to reach it while draining.
    Phase m_phase = Phase::Start;
    ref_ptr<IWaveBuffer> m_ring;
    // A stopped ring the worker is to let go.
    ref_ptr<IWaveBuffer> m_spent;
    std::uint32_t m_drainEnd = 0;
    bool m_wrapPending = false;
};

} // namespace orvascoEngine
