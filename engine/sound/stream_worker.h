// The one thread that keeps every streamed sound of a wave output playing: it takes each
// sound's start, refills its ring as the mixer plays it and drains it at the end, one step of
// one sound at a time, and sleeps while no ring needs anything. A track change therefore makes
// no thread: the worker is made with the output and serves every track after it.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/runtime/critical_section.h"
#include "engine/runtime/worker_thread.h"
#include "platform/sync.h"

namespace orvascoEngine {

// A sound the worker serves.
class IStreamJob {
public:
    virtual ~IStreamJob() = default;
    // One step on the worker: the milliseconds until the job wants its next step (0 at once),
    // or -1 when it wants none until it is posted again.
    virtual int Serve() = 0;
    // The worker ends without serving the job again: whatever play it held is over.
    virtual void Abandon() = 0;
};

class CStreamWorker : public CWorkerThread {
public:
    CStreamWorker() = default;
    ~CStreamWorker() override;

    // Makes sure the thread runs: 0, or 3 when it could not be made.
    int Prepare();
    // Lists the job (once) and wakes the worker, which serves it at its next round.
    void Post(IStreamJob* job);
    // Unlists the job and returns once no step of it runs: the worker never touches it again
    // unless it is posted again. Not called from the worker's own steps.
    void Withdraw(IStreamJob* job);
    // Wakes the worker for a round.
    void Wake() { m_wake.Set(); }
    // The event a playing ring sets when a part of it has played.
    platform::Event& WakeEvent() { return m_wake; }
    // Whether the thread has left its loop (asked to stop, or at the process's end).
    bool HasEnded() const { return m_ended.load(); }
    // The decoding buffer of the steps (only the worker's steps use it), at least bytes long.
    std::uint8_t* Scratch(std::uint32_t bytes);
    // Jobs listed now.
    int GetJobCount();

protected:
    void Run() override;

private:
    struct Entry {
        IStreamJob* job;
        // Posted since its step began: kept even when that step wants no more.
        bool posted;
    };
    Entry* Find(IStreamJob* job);

    CCriticalSection m_listLock;
    std::vector<Entry> m_jobs;
    IStreamJob* m_current = nullptr;
    platform::Event m_wake;
    // Set after each step, for a withdrawal waiting on it.
    platform::Event m_stepped;
    std::atomic<bool> m_ended{false};
    std::vector<std::uint8_t> m_scratch;
};

} // namespace orvascoEngine
