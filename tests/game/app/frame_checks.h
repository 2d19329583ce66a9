// Colour checks on the frames a headless play presents (32-bit XRGB rows).
#pragma once

#include <cstddef>
#include <cstdlib>

#include "platform/fake_window_system.h"

namespace VDR::test {

struct FrameColour {
    int r, g, b;
};

// The share (0..1) of the pixels of a row from x0 to x1 (excluded) within tolerance of colour;
// 0 for a row off the frame.
inline double FrameRowShare(const platform::FakeWindowSystem::Frame& frame, int x0, int x1, int y, FrameColour colour,
                            int tolerance)
{
    if (y < 0 || y >= frame.height || x0 < 0 || x1 > frame.width || x1 <= x0)
        return 0;
    int near = 0;
    for (int x = x0; x < x1; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
        near += std::abs(frame.bytes[at + 2] - colour.r) <= tolerance &&
                std::abs(frame.bytes[at + 1] - colour.g) <= tolerance && std::abs(frame.bytes[at] - colour.b) <= tolerance;
    }
    return static_cast<double>(near) / (x1 - x0);
}

} // namespace VDR::test
