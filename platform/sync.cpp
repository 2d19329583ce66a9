#include "platform/sync.h"

#include <chrono>
#include <condition_variable>

namespace platform {

// A waiting thread's own condition, and its link in the list of each event it waits for.
struct EventWaiter {
    std::condition_variable condition;
};

struct EventWaiterLink {
    EventWaiter* waiter = nullptr;
    EventWaiterLink* prev = nullptr;
    EventWaiterLink* next = nullptr;
};

namespace {

// Every event shares one mutex: a wait for any of several events then needs no lock order,
// and the engine has few events and few waiters. Each waiter sleeps on its own condition, so a
// set wakes only the threads waiting for that event.
// The mutex lives as long as the process: it may be ended by exit() while threads still wait
// (a library's handler for a lost display connection does that).
std::mutex& EventMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

} // namespace

bool Event::WaitForAny(std::unique_lock<std::mutex>& lock, Event* const* events, int count, int milliseconds)
{
    // At most three: the widest WaitAny.
    count = count < 3 ? count : 3;
    auto ready = [&] {
        for (int i = 0; i < count; ++i)
            if (events[i]->m_set)
                return true;
        return false;
    };
    if (ready())
        return true;
    if (milliseconds == 0)
        return false;
    EventWaiter waiter;
    EventWaiterLink links[3];
    for (int i = 0; i < count; ++i) {
        EventWaiterLink& link = links[i];
        link.waiter = &waiter;
        link.next = events[i]->m_waiters;
        if (link.next)
            link.next->prev = &link;
        events[i]->m_waiters = &link;
    }
    bool got = true;
    if (milliseconds < 0)
        waiter.condition.wait(lock, ready);
    else
        got = waiter.condition.wait_until(
            lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds), ready);
    for (int i = 0; i < count; ++i) {
        EventWaiterLink& link = links[i];
        if (link.prev)
            link.prev->next = link.next;
        else
            events[i]->m_waiters = link.next;
        if (link.next)
            link.next->prev = link.prev;
    }
    return got;
}

void Event::Set()
{
    // Notified under the lock: a waiter's condition lives only while it waits, and it cannot
    // stop waiting before it has the lock.
    std::lock_guard<std::mutex> lock(EventMutex());
    m_set = true;
    for (EventWaiterLink* link = m_waiters; link; link = link->next)
        link->waiter->condition.notify_one();
}

void Event::Reset()
{
    std::lock_guard<std::mutex> lock(EventMutex());
    m_set = false;
}

bool Event::IsSet() const
{
    std::lock_guard<std::mutex> lock(EventMutex());
    return m_set;
}

int Event::Wait(int milliseconds)
{
    std::unique_lock<std::mutex> lock(EventMutex());
    Event* self = this;
    if (!WaitForAny(lock, &self, 1, milliseconds))
        return 1;
    m_set = false;
    return 0;
}

int Event::WaitAny(Event& first, Event& second, int milliseconds)
{
    std::unique_lock<std::mutex> lock(EventMutex());
    Event* events[] = {&first, &second};
    if (!WaitForAny(lock, events, 2, milliseconds))
        return -1;
    if (first.m_set) {
        first.m_set = false;
        return 0;
    }
    second.m_set = false;
    return 1;
}

int Event::WaitAny(Event& first, Event& second, Event& third, int milliseconds)
{
    std::unique_lock<std::mutex> lock(EventMutex());
    Event* events[] = {&first, &second, &third};
    if (!WaitForAny(lock, events, 3, milliseconds))
        return -1;
    for (int i = 0; i < 3; ++i)
        if (events[i]->m_set) {
            events[i]->m_set = false;
            return i;
        }
    return -1;
}

} // namespace platform
