#include "engine/runtime/worker_thread.h"

#include <algorithm>

#include "engine/core/exception.h"
#include "engine/runtime/singleton.h"

namespace orvascoEngine {

CPerThreadMap<CWorkerThread*>& CWorkerThread::CurrentThreadMap()
{
    static CPerThreadMap<CWorkerThread*> map;
    return map;
}

CWorkerThread* CWorkerThread::GetCurrentThread()
{
    return CurrentThreadMap().Get();
}

CWorkerThread::CWorkerThread() = default;

CWorkerThread::~CWorkerThread()
{
    CWorkerThread::Join();
    CScopedLock lock(m_lock);
    m_job.Release();
}

int CWorkerThread::Start(const ref_ptr<hook_function>& job)
{
    // The previous run ends first, so it cannot release the new job on its way out.
    Join();
    {
        CScopedLock lock(m_lock);
        m_job = job;
    }
    return Start();
}

void CWorkerThread::SetJob(const ref_ptr<hook_function>& job)
{
    CScopedLock lock(m_lock);
    m_job = job;
}

int CWorkerThread::Start()
{
    // Joined before the thread lock is taken: Join leaves the lock only once while it waits,
    // and the ending thread needs that lock for its own stop request.
    Join();
    CScopedLock lock(m_lock);
    m_stopEvent.Reset();
    m_startedEvent.Reset();
    m_interruptEvent.Reset();
    m_runningEvent.Reset();
    m_joinable = true;
    auto handle = std::make_unique<platform::Thread>();
    if (handle->Start([this] { Entry(); }, m_stackSize) != 0) {
        m_joinable = false;
        return -1;
    }
    m_handle = std::move(handle);
    // The new thread enters no lock held here before it signals the handshake.
    return m_startedEvent.Wait(-1);
}

void CWorkerThread::Entry()
{
    m_threadId.store(platform::CurrentThreadId());
    CThreadRegistry::GetInstance()->Add(this);
    // Start set the job before creating the thread and holds the thread lock until the
    // handshake, so the job is read here without the lock.
    ref_ptr<hook_function> job = m_job;
    m_runningEvent.Set();
    m_startedEvent.Set();
    CurrentThreadMap().Set(this);
    if (job) {
        job->Run();
        CScopedLock lock(m_lock);
        m_job.Release();
    } else {
        Run();
    }
    CurrentThreadMap().RemoveCurrentThread();
    RequestStop();
    // The last access to this object: after Remove, a registry job may destroy it (its
    // destructor then waits for this thread to return).
    CThreadRegistry::GetInstance()->Remove(this);
    job.Release();
}

int CWorkerThread::Join()
{
    CScopedLock lock(m_lock);
    RequestStop();
    if (!m_handle)
        return 0;
    if (m_threadId.load() == platform::CurrentThreadId())
        return 2;
    std::unique_ptr<platform::Thread> handle = std::move(m_handle);
    m_threadId.store(-1);
    if (m_joinable) {
        lock.Unlock();
        int r = handle->Join();
        lock.Relock();
        if (r != 0)
            return 1;
    }
    return 0;
}

int CWorkerThread::RunHere()
{
    Join();
    m_stopEvent.Reset();
    m_startedEvent.Reset();
    m_interruptEvent.Reset();
    m_runningEvent.Reset();
    m_joinable = false;
    m_threadId.store(platform::CurrentThreadId());
    CThreadRegistry::GetInstance()->Add(this);
    m_runningEvent.Set();
    Run();
    m_runningEvent.Reset();
    CThreadRegistry::GetInstance()->Remove(this);
    m_threadId.store(-1);
    return 0;
}

bool CWorkerThread::IsRunning()
{
    return m_runningEvent.IsSignalled();
}

bool CWorkerThread::IsValid()
{
    return !m_stopEvent.IsSignalled();
}

void CWorkerThread::RequestStop()
{
    CScopedLock lock(m_lock);
    CScopedLock monitor(m_monitor);
    m_monitor.NotifyThread(m_threadId.load());
    m_stopEvent.Set();
}

bool CWorkerThread::TryRequestStop()
{
    if (!m_lock.TryEnter())
        return false;
    RequestStop();  // enters the recursive lock once more
    m_lock.Leave();
    return true;
}

int CWorkerThread::GetThreadId()
{
    return m_threadId.load();
}

int CWorkerThread::Wait(int milliseconds)
{
    CScopedLock monitor(m_monitor);
    return m_monitor.Wait(milliseconds);
}

bool CWorkerThread::WaitSignal(int milliseconds)
{
    if (!TestInterrupted()) {
        int which = platform::Event::WaitAny(m_stopEvent.GetHandle(), m_interruptEvent.GetHandle(), milliseconds);
        if (!TestInterrupted())
            return which >= 0;
    }
    throw OTL::CInterruptedException();
}

bool CWorkerThread::WaitSignal(int milliseconds, platform::Event& wake)
{
    if (!TestInterrupted()) {
        int which = platform::Event::WaitAny(m_stopEvent.GetHandle(), m_interruptEvent.GetHandle(), wake,
                                             milliseconds);
        if (!TestInterrupted())
            return which == 0 || which == 1;
    }
    throw OTL::CInterruptedException();
}

void CWorkerThread::Notify()
{
    CScopedLock monitor(m_monitor);
    m_monitor.Notify();
}

void CWorkerThread::NotifyAll()
{
    CScopedLock monitor(m_monitor);
    m_monitor.NotifyAll();
}

void CWorkerThread::Interrupt()
{
    CScopedLock monitor(m_monitor);
    m_monitor.RemoveWaiters(m_threadId.load());
    m_interruptEvent.Set();
}

bool CWorkerThread::IsInterrupted()
{
    return m_interruptEvent.IsSignalled();
}

bool CWorkerThread::TestInterrupted()
{
    CScopedLock monitor(m_monitor);
    bool interrupted = m_interruptEvent.IsSignalled();
    m_interruptEvent.Reset();
    return interrupted;
}

// --- registry ---

namespace {

CSingletonHolder<CThreadRegistry>& RegistryHolder()
{
    static CSingletonHolder<CThreadRegistry> holder(SingletonLock::ThreadRegistry);
    return holder;
}

} // namespace

CThreadRegistry* CThreadRegistry::GetInstance()
{
    return RegistryHolder().Get();
}

void CThreadRegistry::DestroyInstance()
{
    RegistryHolder().Destroy();
}

void CThreadRegistry::Add(CWorkerThread* thread)
{
    CScopedLock lock(m_monitor);
    m_threads.push_back(thread);
    m_monitor.NotifyAll();
}

void CThreadRegistry::Remove(CWorkerThread* thread)
{
    CScopedLock lock(m_monitor);
    auto it = std::find(m_threads.begin(), m_threads.end(), thread);
    if (it != m_threads.end())
        m_threads.erase(it);
    for (Job& job : m_jobs) {
        if (job.thread.get() == thread)
            job.alive = false;
    }
    m_monitor.NotifyAll();
}

void CThreadRegistry::AddJob(const ref_ptr<CWorkerThread>& thread)
{
    CScopedLock lock(m_monitor);
    m_jobs.push_back(Job{thread, true});
}

void CThreadRegistry::DropJob(CWorkerThread* thread)
{
    std::vector<ref_ptr<CWorkerThread>> dead;
    {
        CScopedLock lock(m_monitor);
        for (Job& job : m_jobs) {
            if (job.thread.get() == thread)
                job.alive = false;
        }
        TakeDeadJobs(&dead);
        m_monitor.NotifyAll();
    }
}

void CThreadRegistry::TakeDeadJobs(std::vector<ref_ptr<CWorkerThread>>* dead)
{
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if (!it->alive) {
            dead->push_back(it->thread);
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
}

void CThreadRegistry::DropDeadJobs(CScopedLock& monitorLock)
{
    for (;;) {
        std::vector<ref_ptr<CWorkerThread>> dead;
        TakeDeadJobs(&dead);
        if (dead.empty())
            return;
        // Thread objects are destroyed (and joined) outside the monitor.
        monitorLock.Unlock();
        dead.clear();
        monitorLock.Relock();
    }
}

void CThreadRegistry::WaitAll()
{
    for (;;) {
        CScopedLock lock(m_monitor);
        DropDeadJobs(lock);
        if (m_threads.empty() && m_jobs.empty())
            return;
        m_monitor.Wait(-1);
    }
}

namespace {
constexpr int kStopRetryMs = 5;
} // namespace

bool CThreadRegistry::StopAll()
{
    {
        CScopedLock lock(m_stoppingLock);
        if (m_stopping)
            return false;
        m_stopping = true;
    }
    CWorkerThread* self = CWorkerThread::GetCurrentThread();
    for (;;) {
        CScopedLock lock(m_monitor);
        DropDeadJobs(lock);
        bool threadsDone = m_threads.empty() || (m_threads.size() == 1 && m_threads[0] == self);
        bool jobsDone = m_jobs.empty() || (m_jobs.size() == 1 && m_jobs.front().thread.get() == self);
        if (threadsDone && jobsDone)
            return true;
        // Never block on a thread's lock while holding the monitor: its holder may be waiting
        // for the monitor (a Start whose new thread registers itself). Such a thread is asked
        // again shortly, after the wait has let the monitor go.
        bool skipped = false;
        for (CWorkerThread* thread : m_threads)
            if (!thread->TryRequestStop())
                skipped = true;
        m_monitor.Wait(skipped ? kStopRetryMs : -1);
    }
}

int CThreadRegistry::GetThreadCount()
{
    CScopedLock lock(m_monitor);
    return static_cast<int>(m_threads.size());
}

int CThreadRegistry::GetJobCount()
{
    CScopedLock lock(m_monitor);
    return static_cast<int>(m_jobs.size());
}

} // namespace orvascoEngine
