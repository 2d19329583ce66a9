// A condition of a map script (victory, defeat, expert, conditional calls). The map scripts
// derive their condition kinds from it; the base answers false.
#pragma once

namespace VDR {

class CSlgWorld;

class CSlgCondition {
public:
    virtual ~CSlgCondition() = default;
    virtual bool Evaluate(CSlgWorld& world) { return false; }
};

} // namespace VDR
