// The shared pseudo-random generator: MT19937 with the 1998 seeding (x -> 69069 x + 1).
#pragma once

#include <cstdint>
#include <deque>

#include "engine/core/archivable.h"

namespace orvascoEngine {

class CMtRandom : public IArchivable {
public:
    static constexpr int kStateWords = 624;

    void Seed(std::uint32_t seed);
    // Next value: the oldest scripted value when any are queued, else the generator's.
    std::uint32_t Get();

    // Test seam: values that Get hands out, oldest first, before the generator goes on.
    // The queue is not part of the saved record and does not advance the generator.
    void ScriptNext(std::uint32_t value) { m_scripted.push_back(value); }
    void ClearScript() { m_scripted.clear(); }
    std::size_t ScriptedLeft() const { return m_scripted.size(); }
    // The 624 state words, then the index: 2500 bytes.
    void Serialize(ISaveArchive* archive) override;

    // The process's shared generator.
    static CMtRandom& Shared();

private:
    void Twist();

    std::uint32_t m_state[kStateWords] = {};
    // 624: regenerate before the next value; 625: never seeded.
    std::int32_t m_index = kStateWords + 1;
    std::deque<std::uint32_t> m_scripted;
};

} // namespace orvascoEngine
