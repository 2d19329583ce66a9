// The attack chains: the player's ATK (12) from the weapon choice to the result and a follow-up
// ring, and the computer's attack (13) once its weapon and target are chosen. From the
// confirmation on, both go through the one list of attack steps.
#pragma once

#include <array>
#include <cstdint>

#include "game/map/world/map_state_ids.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CMapUnit;
class CSlgWorld;

// The steps of an attack from its confirmation to its result, the same for the player's attack
// and the computer's: the confirmation (17); once it lets the attack go, the exchange resolves
// the confirmed record; then the battle-start event (78), the show (18), the application (19),
// the battle-end event (79), the exits (20) and the result (21). The state that runs them calls
// Current() and hands each answer to Answer().
class CAttackSteps {
public:
    static constexpr std::array<int, 7> kList = {
        map_state::kAttackCheck,     map_state::kBattleStartEvent, map_state::kBattleShow,
        map_state::kBattleApply,     map_state::kBattleEndEvent,   map_state::kAttackDel,
        map_state::kBattleResult,
    };
    // How a confirmation that left no answer on the stack is taken: the player's attack goes
    // back to the choice of target, the computer's goes ahead.
    enum class Unanswered : std::uint8_t { kTakenBack, kGoesAhead };
    enum class Outcome : std::uint8_t { kNext, kTakenBack, kDone, kNotAStep };

    void Start(Unanswered unanswered)
    {
        m_step = 0;
        m_unanswered = unanswered;
    }
    int Current() const { return kList[m_step]; }
    // The answer of the state called for the current step: kNext (call Current() again),
    // kTakenBack (the confirmation took the attack back), kDone (the result was shown), or
    // kNotAStep for any other state's answer.
    Outcome Answer(int id, CSceneContext& ctx);

private:
    size_t m_step = 0;
    Unanswered m_unanswered = Unanswered::kTakenBack;
};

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
        kAttackSteps = 4,            // CAttackSteps, from the confirmation to the result
        kCallFollowUpRing = 5,       // 5
        kCallEndOfAction = 6,        // 37
        kReturn = 7,                 // the result is on the stack already
        kPushZeroAndReturn = 8,      // these two show the pointer again in the player's phase
        kReturnWithPointer = 9,
    };

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;

private:
    void AfterResult(CSlgWorld& world, CSceneContext& ctx);

    CAttackSteps m_steps;
};

// State 13: the range of the chosen weapon for 15 frames, then the map-weapon area (22) or the
// attack steps.
class CAiAttackState : public CSimpleState {
public:
    // Sub-states. A kCall step calls the map state in its comment.
    enum : int {
        kCallMoveRange = 0,          // 15
        kShowRange = 1,
        kCallMapWeapon = 2,          // 22, the map weapon flow
        kAttackSteps = 3,            // CAttackSteps, from the confirmation to the result
        kReturn = 4,
    };

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;

private:
    CAttackSteps m_steps;
    std::uint8_t m_mapWeapon = 0;
    int m_frames = 0;
};

} // namespace VDR
