// The map-script step that changes a unit's values, or those of a whole side.
#pragma once

#include <cstdint>
#include <vector>

namespace VDR {

class CSlgWorld;
class CMapUnit;

namespace unit_param {
enum : int { HP, EN, MENTAL, STATE, ACT, WAY, APPER, VALID, ACTION, LOVE, SP };
enum Mode : int { ABS, RATIO_MAX, RATIO_CURRENT };
}

class CChangeUnitParamCommand {
public:
    CChangeUnitParamCommand(int target, int kind, int type, std::vector<std::int32_t> values)
        : target(target), kind(kind), type(type), values(std::move(values)) {}

    // A target >= 0 names one unit; -3 the player side, -2 the enemy side, other negatives the
    // neutral side (every unit of the list that is alive).
    void Execute(CSlgWorld* world);

    int target;
    int kind;
    int type;
    std::vector<std::int32_t> values;

private:
    void Apply(CMapUnit* unit, CSlgWorld* world, bool wholeSide);
};

} // namespace VDR
