// The shared pseudo-random generator: MT19937 with the 1998 seeding (x -> 69069 x + 1).
#pragma once

#include <cstdint>

#include "engine/core/archivable.h"

namespace orvascoEngine {

class CMtRandom : public IArchivable {
public:
    static constexpr int kStateWords = 624;

    void Seed(std::uint32_t seed);
    std::uint32_t Get();
    // The 624 state words, then the index: 2500 bytes.
    void Serialize(ISaveArchive* archive) override;

    // The process's shared generator.
    static CMtRandom& Shared();

private:
    void Twist();

    std::uint32_t m_state[kStateWords] = {};
    // 624: regenerate before the next value; 625: never seeded.
    std::int32_t m_index = kStateWords + 1;
};

} // namespace orvascoEngine
