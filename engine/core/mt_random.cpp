/*
 * Hands out 32-bit pseudo-random values from a block of 624 state words. Seeding only fills the
 * block and marks it as spent, so the next draw regenerates it before reading, as does every later
 * draw that finds it used up. Queued scripted values are served first and leave the state
 * untouched.
 */
#include "engine/core/mt_random.h"

namespace orvascoEngine {
namespace {
constexpr int kN = CMtRandom::kStateWords;
constexpr int kM = 397;
constexpr std::uint32_t kMatrix = 0x9908B0DFu;
constexpr std::uint32_t kUpper = 0x80000000u;
constexpr std::uint32_t kLower = 0x7FFFFFFFu;
} // namespace

void CMtRandom::Seed(std::uint32_t s)
{
    for (int i = 0; i < kN; ++i) {
        // Two steps of the recurrence make one word, each giving its upper 16 bits: seed 1 gives
        // 0, then 69070 >> 16 = 1, so word 0 is 1.
        std::uint32_t word = s & 0xFFFF0000u;
        s = 69069u * s + 1u;
        word |= s >> 16;
        s = 69069u * s + 1u;
        m_state[i] = word;
    }
    m_index = kN;
}

void CMtRandom::Twist()
{
    auto mix = [](std::uint32_t a, std::uint32_t b) {
        std::uint32_t y = (a & kUpper) | (b & kLower);
        return (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    };
    // Works in place and in ascending order: from k = 227 on, the word 397 ahead wraps to one
    // already renewed.
    for (int k = 0; k < kN - 1; ++k)
        m_state[k] = m_state[(k + kM) % kN] ^ mix(m_state[k], m_state[k + 1]);
    m_state[kN - 1] = m_state[kM - 1] ^ mix(m_state[kN - 1], m_state[0]);
    m_index = 0;
}

std::uint32_t CMtRandom::Get()
{
    if (!m_scripted.empty()) {
        std::uint32_t value = m_scripted.front();
        m_scripted.pop_front();
        return value;
    }
    if (m_index >= kN) {
        if (m_index == kN + 1)
            Seed(4357u);
        Twist();
    }
    std::uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

void CMtRandom::Serialize(ISaveArchive* archive)
{
    for (std::uint32_t& word : m_state)
        archive->SerializeDword(&word);
    archive->SerializeInt(&m_index);
    // A damaged record must not leave an index that reads outside the state.
    if (!archive->IsStoring() && (m_index < 0 || m_index > kN + 1))
        m_index = kN;
}

CMtRandom& CMtRandom::Shared()
{
    static CMtRandom generator;
    return generator;
}

} // namespace orvascoEngine
