// The millisecond clock of the engine, with nested pause. Every timer reads the process's
// one clock (platform::Clock), which tests replace with a fake.
#pragma once

#include <cstdint>

namespace orvascoEngine {

class CMillisecondTimer {
public:
    CMillisecondTimer();
    virtual ~CMillisecondTimer() = default;

    // Starts again from 0 and ends any pause; returns the clock reading.
    virtual std::uint32_t Restart();
    // Milliseconds since the start, not counting paused time.
    virtual std::uint32_t Get();
    // Makes Get return ms from now on.
    virtual void Set(std::uint32_t ms);
    virtual void Pause();
    virtual void Resume();

    // The clock reading (unsigned ms, wrapping).
    static std::uint32_t Now();
    // Sleeps on the process's clock.
    static void Sleep(std::uint32_t ms);

private:
    std::uint32_t m_start;
    std::uint32_t m_pauseTime = 0;
    int m_pauseCount = 0;
};

} // namespace orvascoEngine
