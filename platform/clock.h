// The millisecond clock and sleeping, behind one interface. The process uses one clock at a
// time: the real one unless a test installs a fake whose sleeps advance its time.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual std::uint32_t NowMs() = 0;
    virtual void SleepMs(std::uint32_t milliseconds) = 0;
};

// The monotonic system clock.
class RealClock final : public IClock {
public:
    std::uint32_t NowMs() override;
    void SleepMs(std::uint32_t milliseconds) override;
};

// A clock that moves only when told to, or by the time a caller sleeps.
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

// The process's clock (the real one unless replaced).
IClock& Clock();
// Installs a clock; null restores the real one. The caller keeps the clock alive while
// it is installed.
void SetClock(IClock* clock);

// Installs a clock for the life of a scope.
class ScopedClock {
public:
    explicit ScopedClock(IClock& clock) { SetClock(&clock); }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace platform
