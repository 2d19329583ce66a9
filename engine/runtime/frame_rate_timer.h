// Paces the frame loop: WaitFrame sleeps out the rest of each frame, carries the fraction
// of a millisecond from frame to frame, and tells a late frame whether to skip its drawing.
#pragma once

#include <cstdint>

#include "engine/runtime/millisecond_timer.h"

namespace orvascoEngine {

class CFrameRateTimer {
public:
    CFrameRateTimer();
    virtual ~CFrameRateTimer() = default;

    // Starts over at fps frames per second; 0 stops the waiting.
    virtual void SetFPS(std::uint32_t fps);
    virtual std::uint32_t GetFPS() const { return m_fps; }
    // Measured rate over the last 16 or 32 frames; 0 until 16 frames were timed.
    virtual std::uint32_t GetRealFPS() const;
    // Share of frame time spent sleeping, in percent; 0 until 16 frames were timed.
    virtual std::uint32_t GetIdlePercent() const;
    // Skipped frames of the last completed second.
    virtual std::uint32_t GetSkipCount() const { return m_skipCount; }
    virtual void Reset();
    // Called once at the end of every frame.
    virtual void WaitFrame();
    // The verdict of the last WaitFrame: the frame was so late that drawing should be skipped.
    virtual bool IsSkipFrame() const { return m_skip; }
    virtual void ResetBusyTotal() { m_busyTotal = 0; }
    virtual std::uint32_t GetBusyTotal() const { return m_busyTotal; }
    virtual void ResetFrameCount() { m_frameCount = 0; }
    virtual std::uint32_t GetFrameCount() const { return m_frameCount; }

    // The frame time in 1/65536 ms.
    std::uint32_t GetFrameTime() const { return m_frameTime; }

private:
    static constexpr int kRing = 32;

    std::uint32_t m_fps = 60;
    std::uint32_t m_frameTime = 65536000u / 60u;
    std::uint32_t m_frameStart = 0;
    std::uint32_t m_fraction = 0;
    std::uint32_t m_busyTotal = 0;
    std::uint32_t m_timeRing[kRing] = {};
    std::uint32_t m_busyRing[kRing] = {};
    std::uint32_t m_samples = 0;
    std::uint32_t m_frameCount = 0;
    bool m_skip = false;
    std::uint32_t m_skipCount = 0;
    std::uint32_t m_skipCounter = 0;
    CMillisecondTimer m_timer;
};

} // namespace orvascoEngine
