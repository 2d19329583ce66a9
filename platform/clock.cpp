/*
 * Hands out the process's clock and its work clock, each an atomic pointer for which null means
 * the one shared real clock. They are set apart, so replacing one leaves the other as it was.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {

std::uint32_t SteadyClock::NowMs()
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // Keeps the low 32 bits: 4294967297 ms reads as 1. Unsigned subtraction of two readings still
    // gives the right span across one wrap.
    return static_cast<std::uint32_t>(ms);
}

void SteadyClock::SleepMs(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {

std::atomic<IClock*> g_installed{nullptr};
std::atomic<IClock*> g_work{nullptr};

SteadyClock& RealClock()
{
    static SteadyClock s_real;
    return s_real;
}

} // namespace

IClock& Clock()
{
    IClock* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : RealClock();
}

IClock& WorkClock()
{
    IClock* installed = g_work.load(std::memory_order_acquire);
    return installed ? *installed : RealClock();
}

void SetWorkClock(IClock* clock)
{
    g_work.store(clock, std::memory_order_release);
}

void SetClock(IClock* clock)
{
    g_installed.store(clock, std::memory_order_release);
}

} // namespace platform
