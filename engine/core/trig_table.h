// Trigonometric tables shared by the sprite animation and the rotation builders.
// Angles run in 1/512 of a turn; 1.0 is 65536.
#pragma once

#include <cstdint>

namespace orvascoEngine {

struct CTrigTables {
    // cos(i * 2 pi / 512) * 65536, cut toward 0.
    std::int32_t cosine[512];
    // atan(i / 256) * 32768 / pi, cut toward 0 (a half turn is 32768).
    std::int16_t arctangent[256];
};

const CTrigTables& TrigTables();

// Cosine and sine of an angle in 1/512 turns (any int; taken modulo 512). The quarter turn is
// taken off in unsigned arithmetic: angle - 128 would overflow below INT_MIN + 128, and 2^32 is
// a whole number of turns, so the wrap keeps the angle modulo 512.
inline std::int32_t CosTable(int angle) { return TrigTables().cosine[static_cast<unsigned>(angle) & 511u]; }
inline std::int32_t SinTable(int angle) { return TrigTables().cosine[(static_cast<unsigned>(angle) - 128u) & 511u]; }

} // namespace orvascoEngine
