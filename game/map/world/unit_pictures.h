// What the world has the view that draws it do: the world keeps no pictures, but a unit's
// picture must not outlive the unit.
#pragma once

namespace VDR {

class IUnitPictures {
public:
    virtual ~IUnitPictures() = default;
    // Empties the cell's unit layer when it shows the unit.
    virtual void ClearUnitPicture(int unitId, int cellIndex) = 0;
};

} // namespace VDR
