// The millisecond clock and sleeping, behind one interface. The process uses one clock at a
// time: the real one unless a test installs a fake (fake_clock.h) whose sleeps advance its time.
#pragma once

#include <cstdint>

namespace platform {

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual std::uint32_t NowMs() = 0;
    virtual void SleepMs(std::uint32_t milliseconds) = 0;
};

// The monotonic system clock.
class SteadyClock final : public IClock {
public:
    std::uint32_t NowMs() override;
    void SleepMs(std::uint32_t milliseconds) override;
};

// The process's clock (the real one unless replaced).
IClock& Clock();
// Installs a clock; null restores the real one. The caller keeps the clock alive while
// it is installed.
void SetClock(IClock* clock);

// The clock that measures how long work takes, as a frame's budget for loading does: the real
// one even while a test paces the game with a fake Clock(), unless a test installs one here.
IClock& WorkClock();
// Installs a work clock; null restores the real one.
void SetWorkClock(IClock* clock);

// Installs a clock for the life of a scope.
class ScopedClock {
public:
    explicit ScopedClock(IClock& clock) { SetClock(&clock); }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

// Installs a work clock for the life of a scope.
class ScopedWorkClock {
public:
    explicit ScopedWorkClock(IClock& clock) { SetWorkClock(&clock); }
    ~ScopedWorkClock() { SetWorkClock(nullptr); }
    ScopedWorkClock(const ScopedWorkClock&) = delete;
    ScopedWorkClock& operator=(const ScopedWorkClock&) = delete;
};

} // namespace platform
