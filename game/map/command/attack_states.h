// The attack chains: the player's ATK (12) from the weapon choice to the result and a follow-up
// ring, and the computer's attack (13) once its weapon and target are chosen.
#pragma once

#include <cstdint>

#include "game/map/state_stack.h"

namespace VDR {

class CMapUnit;
class CSlgWorld;

// HITAWAY, TWICE_ATTACK that can act now, or TWICE_ATTACK_ENEMY: the unit may act again after
// an attack made before moving.
bool CanFollowUp(CMapUnit& unit, CSlgWorld& world);

// State 12. Result: -1 weapon choice cancelled, 2 action ended, else 0.
class CAttackCommandState : public CSimpleState {
public:
    // Sub-states. A kCall step calls the map state in its comment.
    enum : int {
        kCallWeaponSelect = 0,       // 14
        kCallMapWeapon = 1,          // 22, the map weapon flow
        kCallTargetSelect = 2,       // 16
        kWait = 3,
        kCallConfirm = 4,            // 17
        kCallBattleStartEvent = 5,   // 78
        kCallBattleShow = 6,         // 18
        kCallBattleApply = 7,        // 19
        kCallBattleEndEvent = 8,     // 79
        kCallExits = 9,              // 20
        kCallBattleResult = 10,      // 21
        kCallFollowUpRing = 11,      // 5
        kCallEndOfAction = 12,       // 37
        kReturn = 13,                // the result is on the stack already
        kPushZeroAndReturn = 14,     // these two show the pointer again in the player's phase
        kReturnWithPointer = 15,
    };

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;

private:
    void AfterResult(CSlgWorld& world);
};

// State 13: the range of the chosen weapon for 15 frames, then the map-weapon area (22) or the
// confirmation (17) and the rest of the chain.
class CAiAttackState : public CSimpleState {
public:
    // Sub-states. A kCall step calls the map state in its comment.
    enum : int {
        kCallMoveRange = 0,          // 15
        kShowRange = 1,
        kCallMapWeapon = 2,          // 22, the map weapon flow
        kCallConfirm = 3,            // 17
        kCallBattleStartEvent = 4,   // 78
        kCallBattleShow = 5,         // 18
        kCallBattleApply = 6,        // 19
        kCallBattleEndEvent = 7,     // 79
        kCallExits = 8,              // 20
        kCallBattleResult = 9,       // 21
        kReturn = 10,
    };

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;

private:
    std::uint8_t m_mapWeapon = 0;
    int m_frames = 0;
};

} // namespace VDR
