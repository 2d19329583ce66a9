#include "engine/runtime/monitor.h"

#include <algorithm>

#include "engine/core/exception.h"
// Upward on purpose: a wait must end when the waiting worker thread is interrupted, and the
// interrupt event and flag belong to the worker thread (which itself waits on monitors, so it
// cannot live below this file).
#include "engine/runtime/worker_thread.h"
#include "platform/thread.h"

namespace orvascoEngine {

void CMonitor::CheckHolder() const
{
    if (!IsLockedByThisThread())
        throw OTL::CIllegalMonitorStateException();
}

int CMonitor::Wait(int milliseconds)
{
    CheckHolder();
    int self = platform::CurrentThreadId();
    ref_ptr<CWaiter> waiter = make_ref<CWaiter>();
    waiter->threadId = self;
    m_waiters.push_back(waiter);
    Leave();

    CWorkerThread* thread = CWorkerThread::GetCurrentThread();
    int result;
    if (thread) {
        int which = platform::Event::WaitAny(thread->GetInterruptEvent().GetHandle(), waiter->GetHandle(), milliseconds);
        // A consumed interrupt stays readable through the event's mark.
        result = which < 0 ? 1 : 0;
    } else {
        result = waiter->Wait(milliseconds);
    }

    Enter();
    RemoveWaiters(self);
    if (thread && thread->TestInterrupted())
        throw OTL::CInterruptedException();
    return result;
}

int CMonitor::Notify()
{
    CheckHolder();
    // The newest waiter that no notify has reached yet, so two notifies wake two waiters.
    for (auto it = m_waiters.rbegin(); it != m_waiters.rend(); ++it) {
        if (!(*it)->IsSignalled()) {
            (*it)->Set();
            break;
        }
    }
    return 0;
}

void CMonitor::NotifyAll()
{
    CheckHolder();
    for (auto& waiter : m_waiters)
        waiter->Set();
}

void CMonitor::NotifyThread(int threadId)
{
    CheckHolder();
    for (auto& waiter : m_waiters) {
        if (waiter->threadId == threadId)
            waiter->Set();
    }
}

void CMonitor::RemoveWaiters(int threadId)
{
    CheckHolder();
    m_waiters.erase(std::remove_if(m_waiters.begin(), m_waiters.end(),
                                   [threadId](const ref_ptr<CWaiter>& w) { return w->threadId == threadId; }),
                    m_waiters.end());
}

int CMonitor::GetWaiterCount()
{
    CScopedLock lock(*this);
    return static_cast<int>(m_waiters.size());
}

} // namespace orvascoEngine
