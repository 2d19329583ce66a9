// Locks and events: a recursive mutex, and auto-reset events that one or two waiters can
// wait for at once.
#pragma once

#include <mutex>

namespace platform {

struct EventWaiterLink;

class RecursiveMutex {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

// An auto-reset event: Set releases one waiter (or the next one to come) and the event is
// clear again. Waits take milliseconds, -1 for no limit.
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // 0 when the event was set (and consumed), 1 on time-out.
    int Wait(int milliseconds);
    // Whether the event is set now, without consuming it.
    bool IsSet() const;

    // Waits until either event is set and consumes only that one: 0 for the first, 1 for
    // the second (the first wins when both are set), -1 on time-out.
    static int WaitAny(Event& first, Event& second, int milliseconds);
    // The same for three: 0, 1 or 2 (the earliest set one wins), -1 on time-out.
    static int WaitAny(Event& first, Event& second, Event& third, int milliseconds);

private:
    // Waits under the events' lock until one of them is set: false on time-out.
    static bool WaitForAny(std::unique_lock<std::mutex>& lock, Event* const* events, int count, int milliseconds);

    bool m_set = false;
    // The threads waiting for this event now (each with its own condition), so that a set
    // wakes only them: a list whose links live on the waiters' stacks, under the events' lock.
    // Nothing to free, so an event may go at exit while threads still wait on it.
    EventWaiterLink* m_waiters = nullptr;
};

} // namespace platform
