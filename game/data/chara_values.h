// The small value records that character definitions, roster records and statuses share.
// Each stores its ints in member order, 4 bytes each, with no header.
#pragma once

#include <cstdint>

#include "engine/core/archivable.h"

namespace VDR {

// (skill id, level), (skill id, talent), (spirit id, SP cost) or (item index, slot key).
struct CIdValue : orvascoEngine::IArchivable {
    CIdValue() = default;
    CIdValue(std::int32_t id, std::int32_t value) : id(id), value(value) {}
    CIdValue(const CIdValue& o) : IArchivable(), id(o.id), value(o.value) {}
    CIdValue& operator=(const CIdValue& o)
    {
        id = o.id;
        value = o.value;
        return *this;
    }
    void Serialize(orvascoEngine::ISaveArchive* archive) override;
    friend bool operator==(const CIdValue& a, const CIdValue& b) { return a.id == b.id && a.value == b.value; }

    std::int32_t id = -1;
    std::int32_t value = 0;
};

// Strength, magic, hit, avoid, defence, skill, SP: one order in memory, stored records and
// getters (only the "<fund" element of the files lists defence before avoid).
struct CFundValues : orvascoEngine::IArchivable {
    static constexpr int kCount = 7;
    enum Index { kStrength, kMagic, kHit, kAvoid, kDefence, kSkill, kSp };

    CFundValues() = default;
    CFundValues(const CFundValues& o) : IArchivable() { *this = o; }
    CFundValues& operator=(const CFundValues& o)
    {
        for (int i = 0; i < kCount; ++i)
            v[i] = o.v[i];
        return *this;
    }
    void Serialize(orvascoEngine::ISaveArchive* archive) override;
    std::int32_t& operator[](int i) { return v[i]; }
    std::int32_t operator[](int i) const { return v[i]; }
    friend bool operator==(const CFundValues& a, const CFundValues& b)
    {
        for (int i = 0; i < kCount; ++i)
            if (a.v[i] != b.v[i])
                return false;
        return true;
    }

    std::int32_t v[kCount] = {0, 0, 0, 0, 0, 0, 0};
};

// HP, EN, toughness, quickness, move, jump.
struct CBattleValues : orvascoEngine::IArchivable {
    static constexpr int kCount = 6;
    enum Index { kHp, kEn, kTough, kQuick, kMove, kJump };

    CBattleValues() = default;
    CBattleValues(const CBattleValues& o) : IArchivable() { *this = o; }
    CBattleValues& operator=(const CBattleValues& o)
    {
        for (int i = 0; i < kCount; ++i)
            v[i] = o.v[i];
        return *this;
    }
    void Serialize(orvascoEngine::ISaveArchive* archive) override;
    std::int32_t& operator[](int i) { return v[i]; }
    std::int32_t operator[](int i) const { return v[i]; }
    friend bool operator==(const CBattleValues& a, const CBattleValues& b)
    {
        for (int i = 0; i < kCount; ++i)
            if (a.v[i] != b.v[i])
                return false;
        return true;
    }

    std::int32_t v[kCount] = {0, 0, 0, 0, 0, 0};
};

} // namespace VDR
