#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {

std::uint32_t RealClock::NowMs()
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return static_cast<std::uint32_t>(ms);
}

void RealClock::SleepMs(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::uint32_t FakeClock::NowMs()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

void FakeClock::SleepMs(std::uint32_t milliseconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sleeps.push_back(milliseconds);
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

namespace {

std::atomic<IClock*> g_installed{nullptr};

} // namespace

IClock& Clock()
{
    static RealClock s_real;
    IClock* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : s_real;
}

void SetClock(IClock* clock)
{
    g_installed.store(clock, std::memory_order_release);
}

} // namespace platform
