// The volume curve of music and sound effects: a level of 0 to 100 (the option sliders) to
// an attenuation in hundredths of a decibel, and back.
#pragma once

#include <cstdint>

namespace VDR {

// -10000 at 0 or less; level x 450 - 9000 for 1 to 9; (level - 10) x 50 - 4500 from 10.
constexpr std::int32_t VolumeToAttenuation(std::int32_t level)
{
    if (level <= 0)
        return -10000;
    if (level < 10)
        return level * 4500 / 10 - 9000;
    return (level - 10) * 4500 / 90 - 4500;
}

// The level of an attenuation: 10 to 100 from -4500 up, 0 below -8999, the steep part of
// the curve between. Divisions truncate toward 0.
constexpr std::int32_t AttenuationToLevel(std::int32_t attenuation)
{
    if (attenuation >= -4500)
        return static_cast<std::int32_t>((std::int64_t{attenuation} + 4500) * 90 / 4500 + 10);
    if (attenuation < -8999)
        return 0;
    return (attenuation * 10 + 90000) / 4500;
}

} // namespace VDR
