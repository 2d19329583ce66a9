// The map-script step that changes a unit's values, or those of a whole side.
#pragma once

#include <cstdint>
#include <vector>

#include "game/gui/script_player.h"

namespace VDR {

class CSlgWorld;
class CMapUnit;

namespace unit_param {
enum : int { HP, EN, MENTAL, STATE, ACT, WAY, APPER, VALID, ACTION, LOVE, SP };
enum Mode : int { ABS, RATIO_MAX, RATIO_CURRENT };
}

// A command of the map scripts' command lists; the context it runs on is the map world.
class CChangeUnitParamCommand : public CScriptCommand {
public:
    CChangeUnitParamCommand(int target, int kind, int type, std::vector<std::int32_t> values)
        : target(target), kind(kind), type(type), values(std::move(values)) {}

    // A target >= 0 names one unit; -3 the player side, -2 the enemy side, other negatives the
    // neutral side (every unit of the list that is alive). Never yields. A context that is
    // not a map world changes nothing.
    void Execute(CSceneContext& ctx) override;
    void ExecuteOn(CSlgWorld* world);

    int target;
    int kind;
    int type;
    std::vector<std::int32_t> values;

private:
    void Apply(CMapUnit* unit, CSlgWorld* world, bool wholeSide);
};

} // namespace VDR
