// The wait/notify monitor: a critical section with a list of waiting threads, each waiting
// on an event of its own.
#pragma once

#include <vector>

#include "engine/core/ref_ptr.h"
#include "engine/runtime/critical_section.h"
#include "engine/runtime/event.h"

namespace orvascoEngine {

class CMonitor : public CCriticalSection {
public:
    // Waits up to milliseconds (-1: no limit) for a notify, with the monitor entered once
    // by the caller. 0 when notified or woken, 1 on time-out. An engine thread whose
    // interrupt is set gets CInterruptedException after the monitor was entered again.
    int Wait(int milliseconds);
    // Wakes the newest waiter not yet woken; 0 in any case.
    int Notify();
    void NotifyAll();
    void NotifyThread(int threadId);
    void RemoveWaiters(int threadId);

    int GetWaiterCount();

private:
    class CWaiter : public CEvent {
    public:
        int threadId = -1;
    };

    void CheckHolder() const;

    std::vector<ref_ptr<CWaiter>> m_waiters;
};

} // namespace orvascoEngine
