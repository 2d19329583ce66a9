// Map state 23: the player aims a map weapon. A centred weapon takes its area around the user;
// a line follows the direction of the pointed cell; a throw marks the blast around the pointed
// cell. The unit under the pointer gets its hit forecast. A decide on an area that holds a
// target answers 0, a cancel -1 (the blast's marks cleared).
#pragma once

#include <climits>

#include "game/map/states/state_stack.h"

namespace VDR {

class CMapUnit;
class CSlgWorld;
class CWeapon;

class CMapWeaponAreaState : public CStateBase {
public:
    enum Step : int { kAiming = 0, kDecided = 1, kCancelled = 2 };

    CMapWeaponAreaState();
    // Set-up: the help topics of the three area shapes are built ahead while still to be offered.
    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    // The hit forecast of the user on the unit at the cursor cell: the rate the attack rolls
    // against it (MapWeaponHitRate), a sure hit 200, a sure miss 0.
    static int ForecastHit(CSlgWorld& world, CMapUnit* attacker, const CWeapon& weapon, CMapUnit* target);
    // Whether the area as aimed now holds a unit the weapon would reach.
    static bool AreaHoldsTarget(CSlgWorld& world, CMapUnit* attacker, const CWeapon& weapon);

private:
    void Aim(CSlgWorld& world, CMapUnit* attacker, const CWeapon& weapon);
    void ShowForecast(CSlgWorld& world, CMapUnit* attacker, const CWeapon& weapon);
    void HideForecast(CSlgWorld& world);
    void Finish(CSceneContext& ctx, int answer);

    int m_lastCell = INT_MIN;
    int m_shownUnit = -1;
    bool m_panelShown = false;
    // Of a thrown weapon, stored on entry.
    int m_attackerCell = -1;
    int m_heightReach = 0;
    int m_radius = 0;
};

} // namespace VDR
