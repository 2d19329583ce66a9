// Values computed wide and stored narrow.
#pragma once

#include <cstdint>
#include <limits>

namespace orvascoEngine {

// The nearest 32-bit value: a sum or product computed in 64 bits saturates instead of wrapping.
constexpr std::int32_t ClampToInt(std::int64_t value)
{
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < lo ? lo : value > hi ? hi : value);
}

} // namespace orvascoEngine
