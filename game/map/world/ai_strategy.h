// The computer's strategy seam: every map unit owns one strategy object, built from a type and a
// parameter list through the world's factory. The strategies themselves are the computer's play
// (game/map/ai/).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/archivable.h"

namespace VDR {

class CMapUnit;
class CSlgWorld;

// A strategy type and its int parameters, as the continue file stores them after a unit.
class CAiParamRecord : public orvascoEngine::IArchivable {
public:
    // Type, count, then the parameters. A load checks the count against the bytes left and
    // changes the record only when the archive reports no failure.
    void Serialize(orvascoEngine::ISaveArchive* archive) override;

    std::int32_t type = -1;
    std::vector<std::int32_t> params;
};

class IAiStrategy {
public:
    virtual ~IAiStrategy() = default;
    // Stores the type and the parameter list the strategy rebuilds from (never loads: a load
    // reads a CAiParamRecord and builds a new strategy).
    virtual void Serialize(orvascoEngine::ISaveArchive* archive) = 0;
    // False only for the player's own strategy.
    virtual bool IsComputer() const = 0;
    virtual void TickStatusCounters(CMapUnit* unit, CSlgWorld* world) = 0;
    virtual void PhaseStartUpkeep(CMapUnit* unit, CSlgWorld* world, bool entering, bool reset) = 0;
    // The weapon-instance id to answer an attack with, -2 to defend, -3 for no reaction. A weapon
    // answers when its use test passes for both distance and secondCount (as the weapon ring in
    // counter mode tests it).
    virtual int ChooseExchangeWeapon(CMapUnit* unit, int distance, int secondCount, int heightDiff, CSlgWorld* world,
                                     int referencePower, int excludeWeapon) const = 0;
    virtual void ChangeMoraleByPersonality(CMapUnit* unit, int event) = 0;
    // The type and parameters that rebuild an equal strategy.
    virtual void ExportParams(CAiParamRecord* out) const = 0;
};

// Builds strategies by type; null for a type it does not know.
class IAiFactory {
public:
    virtual ~IAiFactory() = default;
    virtual std::unique_ptr<IAiStrategy> CreateAi(int type, const std::vector<std::int32_t>& params) = 0;
};

} // namespace VDR
