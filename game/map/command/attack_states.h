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

// State 12. Sub-states: 0 weapon (14), 1 map-weapon area (22), 2 target (16), 3 wait,
// 4 confirmation (17), 5 battle-start event (78), 6 presentation (18), 7 application (19),
// 8 battle-end event (79), 9 exits (20), 10 result (21), 11 ring (5), 12 END (37), 13 return,
// 14 push 0 and return, 15 return. Result: -1 weapon choice cancelled, 2 action ended, else 0.
class CAttackCommandState : public CSimpleState {
public:
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;

    // The weapon selection's arguments in attacker mode: no target distance, second count or
    // height, then mode 0.
    static void PushWeaponArguments(CSceneContext& ctx);

private:
    void AfterResult(CSlgWorld& world);
};

// State 13: the range of the chosen weapon for 15 frames, then the map-weapon area (22) or the
// confirmation (17) and the rest of the chain.
class CAiAttackState : public CSimpleState {
public:
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;

private:
    std::uint8_t m_mapWeapon = 0;
    int m_frames = 0;
};

} // namespace VDR
