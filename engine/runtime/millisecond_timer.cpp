/*
 * Measures elapsed time as the clock reading minus m_start, in unsigned arithmetic that stays
 * right when the clock wraps. Pauses nest: the first Pause freezes the reading and the matching
 * last Resume lets it run on.
 */
#include "engine/runtime/millisecond_timer.h"

#include "platform/clock.h"

namespace orvascoEngine {

std::uint32_t CMillisecondTimer::Now()
{
    return platform::Clock().NowMs();
}

void CMillisecondTimer::Sleep(std::uint32_t ms)
{
    platform::Clock().SleepMs(ms);
}

CMillisecondTimer::CMillisecondTimer() : m_start(Now()) {}

std::uint32_t CMillisecondTimer::Restart()
{
    std::uint32_t now = Now();
    m_start = now;
    m_pauseCount = 0;
    return now;
}

std::uint32_t CMillisecondTimer::Get()
{
    if (m_pauseCount > 0)
        return m_pauseTime - m_start;
    return Now() - m_start;
}

void CMillisecondTimer::Set(std::uint32_t ms)
{
    m_start = (m_pauseCount > 0 ? m_pauseTime : Now()) - ms;
}

void CMillisecondTimer::Pause()
{
    if (m_pauseCount++ == 0)
        m_pauseTime = Now();
}

void CMillisecondTimer::Resume()
{
    // An unmatched Resume would make the count negative and never pause again.
    if (m_pauseCount <= 0)
        return;
    // Moving the start by the pause's length hides it: paused at 500 and resumed at 800, the start
    // moves on by 300.
    if (--m_pauseCount == 0)
        m_start += Now() - m_pauseTime;
}

} // namespace orvascoEngine
