/*
 * Keeps a time that tests move by hand, with one mutex over the time and the list of sleeps so
 * that several threads can share the clock.
 */
#include "platform/fake_clock.h"

namespace platform {

std::uint32_t FakeClock::NowMs()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

void FakeClock::SleepMs(std::uint32_t milliseconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sleeps.push_back(milliseconds);
    // Returns at once instead of waiting. The sum wraps at 2^32: 4294967290 plus 10 gives 4.
    m_now += milliseconds;
}

void FakeClock::Advance(std::uint32_t milliseconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now += milliseconds;
}

void FakeClock::SetNow(std::uint32_t now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now = now;
}

std::vector<std::uint32_t> FakeClock::Sleeps() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sleeps;
}

void FakeClock::ClearSleeps()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sleeps.clear();
}

} // namespace platform
