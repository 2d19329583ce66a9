// What the battle animation scene and the objects of its files share while an exchange plays:
// the speed of the scrolling background and which of its layers are shown. The scene owns the
// record; the background and the frame-script commands hold it without owning it.
#pragma once

#include <cstdint>

namespace VDR {

// Background speed indices: 10 - k scrolls right at the k-th speed of each strip, 10 + k left.
inline constexpr std::int32_t kDemoSpeedCount = 21;
inline constexpr std::int32_t kDemoSpeedStill = 10;

struct CDemoSettings {
    std::int32_t speedIndex = 0;
    bool backVisible = true;
    bool forwardVisible = true;
};

} // namespace VDR
