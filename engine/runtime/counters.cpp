/*
 * Steps integer values frame by frame and converts between milliseconds and clock parts. One
 * counter moves from a start to an end over a number of frames and then holds the end; the other
 * runs between two limits and wraps round at them. Both archive their step position along with the
 * value, so a loaded counter carries on mid-way.
 */
#include "engine/runtime/counters.h"

namespace orvascoEngine {

namespace {

// Signed 32-bit arithmetic that wraps like the machine's, without undefined overflow.
std::int32_t Wrap(std::int64_t v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

} // namespace

std::int32_t CTweenCounter::Interpolate() const
{
    // Frames 0 or a negative step index reach here only from a damaged loaded record.
    if (m_frames == 0)
        return m_index <= 0 ? m_start : m_end;
    // From 10 to 20 in 4 frames, index 1 gives 10 + 10 / 4 = 12 and index 3 gives 10 + 30 / 4 =
    // 17, fractions dropped.
    std::int32_t product = Wrap(static_cast<std::int64_t>(Wrap(static_cast<std::int64_t>(m_end) - m_start)) * m_index);
    // Divided in 64 bits, since the lowest 32-bit value over -1 would overflow.
    return Wrap(static_cast<std::int64_t>(m_start) + static_cast<std::int64_t>(product) / m_frames);
}

void CTweenCounter::Set(std::int32_t start, std::int32_t end, std::int32_t frames)
{
    m_value = m_start = start;
    m_end = end;
    m_frames = frames;
    m_index = 0;
}

void CTweenCounter::Reset(std::int32_t v)
{
    m_value = m_start = v;
    m_index = 0;
}

void CTweenCounter::Step()
{
    if (m_index < m_frames) {
        ++m_index;
        m_value = Interpolate();
    } else {
        m_value = m_end;
    }
}

void CTweenCounter::StepBack()
{
    if (m_index == 0)
        return;
    --m_index;
    m_value = Interpolate();
}

CTweenCounter CTweenCounter::PostIncrement()
{
    CTweenCounter before = *this;
    Step();
    return before;
}

void CTweenCounter::Serialize(ISaveArchive* archive)
{
    archive->SerializeInt(&m_value);
    archive->SerializeInt(&m_start);
    archive->SerializeInt(&m_end);
    archive->SerializeInt(&m_frames);
    archive->SerializeInt(&m_index);
}

std::int32_t CLimitCounter::Move(bool increment)
{
    // Limits given high first reverse the direction: with 9 and 0, an increment counts down.
    bool upward = (m_first > m_second) != increment;
    std::int32_t low = m_first < m_second ? m_first : m_second;
    std::int32_t high = m_first < m_second ? m_second : m_first;
    if (upward) {
        // A step of 0 or less moves the value by 1 at a time; at -3, on every third call in the
        // same direction.
        if (m_step > 0) {
            m_value = Wrap(static_cast<std::int64_t>(m_value) + m_step);
        } else if (++m_subStep >= -static_cast<std::int64_t>(m_step)) {
            m_subStep = 0;
            m_value = Wrap(static_cast<std::int64_t>(m_value) + 1);
        }
        // The overshoot is dropped: between 0 and 9, 8 plus a step of 4 becomes 0.
        if (m_value > high)
            m_value = low;
        // The answer is the limit in the direction of travel, even just after a wrap.
        return high;
    }
    if (m_step > 0) {
        m_value = Wrap(static_cast<std::int64_t>(m_value) - m_step);
    } else if (--m_subStep <= m_step) {
        m_subStep = 0;
        m_value = Wrap(static_cast<std::int64_t>(m_value) - 1);
    }
    if (m_value < low)
        m_value = high;
    return low;
}

CLimitCounter CLimitCounter::PostIncrement()
{
    CLimitCounter before = *this;
    Inc();
    return before;
}

void CLimitCounter::Serialize(ISaveArchive* archive)
{
    archive->SerializeInt(&m_value);
    archive->SerializeInt(&m_first);
    archive->SerializeInt(&m_second);
    archive->SerializeInt(&m_step);
    archive->SerializeInt(&m_subStep);
}

// 3725250 ms splits into 1 hour, 2 minutes, 5 seconds and 250 ms. Negative input leaves the
// outputs untouched.
int MsToTime(std::int32_t ms, std::int32_t* hours, std::int32_t* minutes, std::int32_t* seconds,
             std::int32_t* milliseconds)
{
    if (ms < 0)
        return -1;
    *milliseconds = ms % 1000;
    *seconds = (ms / 1000) % 60;
    *minutes = (ms / 60000) % 60;
    *hours = ms / 3600000;
    return 0;
}

int TimeToMs(std::int32_t* ms, std::int32_t hours, std::int32_t minutes, std::int32_t seconds,
             std::int32_t milliseconds)
{
    if (hours < 0 || minutes < 0 || seconds < 0 || milliseconds < 0)
        return -1;
    // Parts need not be in clock range: 90 seconds alone gives 90000.
    std::int64_t total = ((static_cast<std::int64_t>(hours) * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
    *ms = Wrap(total);
    return 0;
}

} // namespace orvascoEngine
