/*
 * Paces frames against a start time that moves on by the frame length, so that sleep errors do not
 * add up. WaitFrame works out the length, sleeps or measures the lateness, and fills two rings
 * from which GetRealFPS and GetIdlePercent compute. At a rate of 0 it still records times but does
 * not sleep.
 */
#include "engine/runtime/frame_rate_timer.h"

namespace orvascoEngine {

CFrameRateTimer::CFrameRateTimer()
{
    Reset();
    ResetBusyTotal();
}

void CFrameRateTimer::SetFPS(std::uint32_t fps)
{
    Reset();
    ResetBusyTotal();
    m_frameCount = 0;
    m_samples = 0;
    m_fps = fps;
    if (fps != 0) {
        m_fraction = 0;
        m_frameTime = 65536000u / fps;
    }
}

void CFrameRateTimer::Reset()
{
    m_frameStart = m_timer.Get();
    m_skip = false;
    m_skipCount = 0;
    m_skipCounter = 0;
}

void CFrameRateTimer::WaitFrame()
{
    std::uint32_t now = m_timer.Get();
    if (m_fps != 0 && m_frameCount % m_fps == 0) {
        m_skipCount = m_skipCounter;
        m_skipCounter = 0;
    }
    m_timeRing[m_samples % kRing] = now;
    // Falling from 64 back to 32 keeps the ring slot (both give 0) and still marks the ring as
    // full.
    if (++m_samples == 2 * kRing)
        m_samples = kRing;
    ++m_frameCount;
    if (m_fps == 0) {
        m_busyRing[m_samples % kRing] = 0;
        return;
    }

    // At 60 fps m_frameTime is 1092266: from a fraction of 0 the length is 16 ms with 43690 left
    // over, and the next sum, 1135956, gives 17 ms.
    m_fraction = m_frameTime + (m_fraction & 0xFFFFu);
    std::uint32_t length = m_fraction >> 16;
    std::uint32_t elapsed = now - m_frameStart;
    if (elapsed < length) {
        m_busyTotal += elapsed;
        m_busyRing[m_samples % kRing] = elapsed;
        m_skip = false;
        CMillisecondTimer::Sleep(length - elapsed);
        m_frameStart += length;
        return;
    }
    std::uint32_t lateness = elapsed - length;
    // A delay of 250 ms or more is forgotten, not caught up. A smaller one stays in m_frameStart
    // and shortens the following frames.
    if (lateness >= 250)
        lateness = 0;
    m_skip = lateness >= 3 * length;
    if (m_skip)
        ++m_skipCounter;
    m_frameStart = now - lateness;
    m_busyRing[m_samples % kRing] = 0;
}

std::uint32_t CFrameRateTimer::GetRealFPS() const
{
    if (m_samples < 16)
        return 0;
    std::uint32_t last = m_timeRing[(m_samples - 1) % kRing];
    std::uint32_t first;
    std::uint32_t frames;
    if (m_samples < static_cast<std::uint32_t>(kRing)) {
        first = m_timeRing[(m_samples - 16) % kRing];
        frames = 15;
    } else {
        first = m_timeRing[m_samples % kRing];
        frames = 31;
    }
    std::uint32_t d = last - first;
    if (d == 0)
        return 0;
    return (frames * 1000 + d / 2) / d;
}

std::uint32_t CFrameRateTimer::GetIdlePercent() const
{
    if (m_samples < 16)
        return 0;
    std::uint32_t sum = 0;
    for (int i = 0; i < 16; ++i)
        sum += m_busyRing[i];
    // Sixteen frames last 16000 / fps ms, so 80 busy ms at 60 fps are 80 * 60 / 160 = 30 percent,
    // which leaves 70 idle.
    return 100u - (sum * m_fps) / 160u;
}

} // namespace orvascoEngine
