// Map state 16: the player points at the unit the weapon in use is to hit, heal or refill, with
// the forecast of the unit under the pointer; its answer passes as a TargetSelectResult.
#pragma once

#include <optional>

#include "game/map/states/state_stack.h"

namespace VDR {

// What the target choice leaves on the value stack: the chosen unit's id, or -1 on a cancel.
struct TargetSelectResult {
    static constexpr int kCancelled = -1;

    int unitId = kCancelled;

    bool Cancelled() const { return unitId < 0; }
    void Push(CSceneContext& ctx) const;
    // Takes the top value; nothing on an empty stack, which each caller reads its own way.
    static std::optional<TargetSelectResult> Pop(CSceneContext& ctx);
};

class CMapUnit;
class CSlgWorld;
class CWeapon;
class IPanel;

class CTargetSelectState : public CSimpleState {
public:
    // Sub-states.
    enum : int { kPointing = 0, kDecided = 1, kCancelled = 2 };

    // Set-up: the help topics of every weapon kind are built ahead while still to be offered
    // (which one is offered depends on the weapon chosen).
    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    // A cursor cell within the weapon's range and height reach, a unit under the pointer, and
    // a weapon that accepts it.
    static bool IsTargetValid(CSlgWorld& world);
    // The forecast hit of the acting unit on the target from the cursor cell's marks: a sure
    // hit 200, a sure miss 0, otherwise the rate plus the modifier within 0..200. The height
    // difference counts negative when the attacker stands lower.
    static int ForecastHit(CSlgWorld& world, CMapUnit* attacker, const CWeapon& weapon, CMapUnit* target);

    // The help topic the choice offers once for a weapon kind.
    static int HelpTopicOfWeapon(int kind);

private:
    void Finish(CSceneContext& ctx);
    void HideForecast(CSlgWorld& world);

    // Kept between calls: the forecast is filled again only for another unit.
    int m_shownTarget = -1;
    int m_shownPanel = 0;
};

// The map's twin of the campaign totals: the chapter panel, then the map's BP, FP, turn and
// proficiency (variables -21, -20, -22, -19).
void FillMapResultTotals(IPanel& panel, CSlgWorld& world);

} // namespace VDR
