// The map states that bring an attack to the screen and into the world: the presentation (18),
// the application (19), the removal of the destroyed (20, ATTACK_DEL), the gains (21) and the
// use of a chosen spirit command (28). They only call the battle rules and show the results.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/map/world/map_state_ids.h"
#include "game/map/rules/battle_gain.h"
#include "game/map/states/state_stack.h"

namespace VDR {

// 18: the battle animation (through the map scene's state 2) or, when the scene cannot be made
// or the animation is off, the compact display (state 38); the battle music first.
class CBattleShowState : public CSimpleState {
public:
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int message, CSceneContext& ctx) override;
};

// 19: applies the battle record (or the map weapon's current target) once and returns.
class CBattleApplyState : public CSimpleState {
public:
    void Update(CSceneContext& ctx) override;
};

// 20: every destroyed unit that is no longer alive leaves the map through state 59.
class CAttackDelState : public CSimpleState {
public:
    // Sub-states.
    enum : int {
        kInExit = 0,    // a unit's exit runs
        kCallExit = 1,  // 59, for the next unit
        kReturn = 2,
    };

    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int message, CSceneContext& ctx) override;

    const std::vector<int>& Pending() const { return m_ids; }

private:
    std::vector<int> m_ids;
    size_t m_cursor = 0;
};

// 21: grants the experience, BP, FP, items and levels of the attack on entry, then shows them
// on the result panel until the player confirms; a unit that gained levels then shows its
// level-up page until a second confirmation (and the level-up sound has ended). Without a
// player unit to show, or without the result panel, it ends at once.
class CBattleResultState : public CStateBase {
public:
    enum Step : int { kWaiting = 0, kConfirmed = 1 };
    // The panels by name; by default from the map's or the running scene's definitions.
    using PanelSource = std::function<CGuiObject*(const char* name, CSceneContext&)>;

    explicit CBattleResultState(PanelSource source = {});
    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    const BattleResultGains& Gains() const { return m_gains; }
    CGuiObject* ResultPanel() const { return m_result; }
    CGuiObject* BasicStatusPanel() const { return m_basicStatus; }
    CGuiObject* LevelUpPanel() const { return m_levelUp; }
    bool OnLevelUpPage() const { return m_levelUpShown; }

private:
    void FillResult(CSlgWorld& world, CSceneContext& ctx);
    void FillLevelUp(CSlgWorld& world, CSceneContext& ctx);
    void End(CSceneContext& ctx);

    PanelSource m_source;
    BattleResultGains m_gains;
    CGuiObject* m_result = nullptr;       // "PANEL_RESULT", child 2
    CGuiObject* m_basicStatus = nullptr;  // "PANEL_BASICSTATUS", child 3
    CGuiObject* m_levelUp = nullptr;      // "LEVELUP_FACE", child 4
    bool m_levelUpShown = false;
    bool m_musicPaused = false;
    // Frames until the level-up page is filled; -1 when there is nothing to fill. The page shows
    // only after the confirmation, so the entry frame carries the result panel alone.
    int m_levelUpFillIn = -1;
};

// 28: the spirit of the user's chosen slot, on entry; then returns.
class CSpiritUseState : public CSimpleState {
public:
    void Update(CSceneContext& ctx) override;
};

// The steps of a map-weapon attack, in the shape of the attack's own list (CAttackSteps): the
// area (23, where the player aims), the confirmation (24), the battle-start event (78), the
// presentation (18, with the battle animation on), then for each target the compact display
// (38), the application (19), the battle-end event (79) and the removal of the destroyed (20);
// last the gains (21). The state that runs them calls Current() and hands each answer to
// Answer(); a step that has nothing to show is passed over with Skip().
class CMapWeaponSteps {
public:
    static constexpr std::array<int, 9> kList = {
        map_state::kMapWeaponArea, map_state::kMapWeaponStart, map_state::kBattleStartEvent,
        map_state::kBattleShow,    map_state::kDemoOff,        map_state::kBattleApply,
        map_state::kBattleEndEvent, map_state::kAttackDel,     map_state::kBattleResult,
    };
    // kNext: call Current() again; kCancelled: the aim was given up (its answer stays on the
    // stack for the caller); kDone: the gains were shown (the command's answer is pushed);
    // kNotAStep: the answer of a state that is not the current step.
    enum class Outcome : std::uint8_t { kNext, kCancelled, kDone, kNotAStep };

    // The player aims first; a computer attacker's area is already decided.
    void Start(bool aimFirst);
    int Current() const { return kList[m_step]; }
    // Whether the current step is the presentation while the battle animation cannot be shown.
    static bool ShowsNothing(int step, CSlgWorld* world);
    // Passes over the current step as if its state had answered at once.
    void Skip(CSceneContext& ctx);
    Outcome Answer(int id, CSceneContext& ctx);

private:
    void GoTo(int id);
    // The weapon is used once and the first target becomes current; without targets nothing
    // is shown or applied and the gains come next.
    void StartTargets(CSlgWorld* world);
    // After the last target: the gains.
    void NextTarget(CSlgWorld* world);

    size_t m_step = 0;
    bool m_consumed = false;
};

// 22: a whole map-weapon attack, through its step list.
class CMapWeaponState : public CSimpleState {
public:
    enum Step : int { kSteps = 0, kDone = 1 };
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int message, CSceneContext& ctx) override;

private:
    CMapWeaponSteps m_steps;
};

} // namespace VDR
