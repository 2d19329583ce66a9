// A clock for tests: it moves only when told to, or by the time a caller sleeps.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace platform {

class FakeClock final : public IClock {
public:
    explicit FakeClock(std::uint32_t start = 0) : m_now(start) {}
    std::uint32_t NowMs() override;
    void SleepMs(std::uint32_t milliseconds) override;
    void Advance(std::uint32_t milliseconds);
    void SetNow(std::uint32_t now);
    // Every sleep asked for, in order.
    std::vector<std::uint32_t> Sleeps() const;
    void ClearSleeps();

private:
    mutable std::mutex m_mutex;
    std::uint32_t m_now;
    std::vector<std::uint32_t> m_sleeps;
};

// A work clock on a slow machine: every reading is a step later.
class SteppingClock final : public IClock {
public:
    explicit SteppingClock(std::uint32_t step) : m_step(step) {}
    std::uint32_t NowMs() override { return m_now += m_step; }
    void SleepMs(std::uint32_t) override {}

private:
    std::uint32_t m_step;
    std::uint32_t m_now = 0;
};

} // namespace platform
