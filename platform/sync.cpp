#include "platform/sync.h"

#include <chrono>
#include <condition_variable>

namespace platform {

namespace {

// Every event shares one mutex and one condition: a wait for any of several events then
// needs no lock order, and the engine has few events and few waiters.
// Both live as long as the process: it may be ended by exit() while threads still wait (a
// library's handler for a lost display connection does that), and destroying a condition
// with waiters blocks for ever.
std::mutex& EventMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

std::condition_variable& EventCondition()
{
    static auto* c = new std::condition_variable;
    return *c;
}

// Waits until ready() holds or the time runs out; true when ready() held.
template <class Ready>
bool WaitUntil(std::unique_lock<std::mutex>& lock, int milliseconds, Ready ready)
{
    if (milliseconds < 0) {
        EventCondition().wait(lock, ready);
        return true;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    return EventCondition().wait_until(lock, deadline, ready);
}

} // namespace

void Event::Set()
{
    {
        std::lock_guard<std::mutex> lock(EventMutex());
        m_set = true;
    }
    EventCondition().notify_all();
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
    if (!WaitUntil(lock, milliseconds, [this] { return m_set; }))
        return 1;
    m_set = false;
    return 0;
}

int Event::WaitAny(Event& first, Event& second, int milliseconds)
{
    std::unique_lock<std::mutex> lock(EventMutex());
    if (!WaitUntil(lock, milliseconds, [&] { return first.m_set || second.m_set; }))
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
    if (!WaitUntil(lock, milliseconds, [&] { return first.m_set || second.m_set || third.m_set; }))
        return -1;
    Event* events[] = {&first, &second, &third};
    for (int i = 0; i < 3; ++i)
        if (events[i]->m_set) {
            events[i]->m_set = false;
            return i;
        }
    return -1;
}

} // namespace platform
