// What the conditions of a map read of the exchange being resolved: the four sides of the
// battle record and the map-weapon hit in progress. The exchange code implements it over its
// own records; a world without one has no exchange running.
#pragma once

#include <cstdint>

namespace VDR {

class IExchangeView {
public:
    enum Side : int { kAttacker = 0, kDefender = 1, kAttackSupporter = 2, kDefenceSupporter = 3 };

    virtual ~IExchangeView() = default;
    // False for a side whose result code says it has no part in the exchange.
    virtual bool TakesPart(int side) const = 0;
    // The unit of a side, -1 when it has none.
    virtual std::int32_t UnitId(int side) const = 0;
    // The damage the side's unit dealt in this exchange.
    virtual std::int64_t DamageDealt(int side) const = 0;
    // The unit that the map weapon in use is hitting now and the damage of that hit; false
    // when no hit is current.
    virtual bool CurrentMapWeaponHit(std::int32_t* unitId, std::int64_t* damage) const = 0;
};

} // namespace VDR
