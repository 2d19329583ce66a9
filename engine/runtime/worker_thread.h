// Engine threads: the thread object with its start handshake, stop request, interrupt and
// join, and the process-wide registry of running threads that start-up waits on.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "engine/runtime/critical_section.h"
#include "engine/runtime/event.h"
#include "engine/runtime/monitor.h"
#include "engine/runtime/per_thread_map.h"
#include "platform/thread.h"

namespace orvascoEngine {

class CWorkerThread {
public:
    CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;
    // Joins the thread (asking it to stop first). A derived class whose Run uses its own
    // members joins in its own destructor, before those members go.
    virtual ~CWorkerThread();

    // Sets the job (a hook whose Run is the thread's work) and starts.
    virtual int Start(const ref_ptr<hook_function>& job);
    // Starts a new thread running the job, or Run when there is none. A running thread is
    // joined first. 0 when the thread runs, -1 when it could not be created.
    virtual int Start();
    virtual void SetJob(const ref_ptr<hook_function>& job);
    // Asks the thread to stop and waits for it. 0 done (or nothing to join), 1 the wait
    // failed, 2 called on the thread itself.
    virtual int Join();
    // Runs Run on the calling thread, registered like a started thread.
    virtual int RunHere();
    virtual bool IsRunning();
    // False once a stop was requested (reads the stop event's mark).
    virtual bool IsValid();
    virtual void RequestStop();
    // RequestStop unless another thread holds this thread's lock; true when requested.
    bool TryRequestStop();
    virtual int GetThreadId();
    // Waits on the thread's own monitor.
    virtual int Wait(int milliseconds);
    // Waits up to milliseconds for the stop or interrupt event: true when one was set, false
    // on time-out; throws CInterruptedException (clearing it) when interrupted.
    virtual bool WaitSignal(int milliseconds);
    // The same, also ending (false, the event consumed) when wake is set.
    bool WaitSignal(int milliseconds, platform::Event& wake);
    virtual void Notify();
    virtual void NotifyAll();
    virtual void Interrupt();
    virtual bool IsInterrupted();
    // Whether an interrupt was set; clears it.
    virtual bool TestInterrupted();
    CEvent& GetInterruptEvent() { return m_interruptEvent; }
    // The thread's body when no job is set; empty here.
    virtual void Run() {}

    // The engine thread object running on the calling thread, or null.
    static CWorkerThread* GetCurrentThread();
    // The map from thread id to the engine thread object running on it.
    static CPerThreadMap<CWorkerThread*>& CurrentThreadMap();

protected:
    CMonitor& GetMonitor() { return m_monitor; }
    CCriticalSection& GetThreadLock() { return m_lock; }

private:
    void Entry();

    std::unique_ptr<platform::Thread> m_handle;
    std::atomic<int> m_threadId{-1};
    CEvent m_stopEvent;
    CEvent m_runningEvent;
    CEvent m_interruptEvent;
    CEvent m_startedEvent;
    CCriticalSection m_lock;
    ref_ptr<hook_function> m_job;
    CMonitor m_monitor;
    bool m_joinable = false;
    int m_stackSize = 0;
};

// The registry of running engine threads and of the jobs that own thread objects.
class CThreadRegistry {
public:
    static CThreadRegistry* GetInstance();
    // Deletes the registry (at exit, after every thread ended).
    static void DestroyInstance();

    CThreadRegistry() = default;
    virtual ~CThreadRegistry() = default;

    virtual void Add(CWorkerThread* thread);
    virtual void Remove(CWorkerThread* thread);
    // Asks every other registered thread to stop and waits until they ended. Only the first
    // call in the process acts; later calls return false at once.
    virtual bool StopAll();
    // Waits until no thread is registered and no job is left.
    virtual void WaitAll();
    // Keeps the thread object alive until its thread has ended.
    virtual void AddJob(const ref_ptr<CWorkerThread>& thread);
    // Drops the job of a thread that never ran.
    virtual void DropJob(CWorkerThread* thread);

    int GetThreadCount();
    int GetJobCount();

private:
    struct Job {
        ref_ptr<CWorkerThread> thread;
        bool alive = true;
    };

    // Under the monitor; the released jobs are destroyed by the caller after leaving it.
    void TakeDeadJobs(std::vector<ref_ptr<CWorkerThread>>* dead);
    // With the monitor held by monitorLock: destroys finished jobs' threads (outside the
    // monitor) until none is left, and returns with the monitor held again.
    void DropDeadJobs(CScopedLock& monitorLock);

    std::vector<CWorkerThread*> m_threads;
    std::list<Job> m_jobs;
    CMonitor m_monitor;
    bool m_stopping = false;
    CCriticalSection m_stoppingLock;
};

} // namespace orvascoEngine
