// The map states that bring an attack to the screen and into the world: the presentation (18),
// the application (19), the removal of the destroyed (20, ATTACK_DEL), the gains (21) and the
// use of a chosen spirit command (28). They only call the battle rules and show the results.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/map/rules/battle_gain.h"
#include "game/map/state_stack.h"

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

// 22: a whole map-weapon attack: area (23), confirmation (24), the battle-start event (78), the
// presentation (18), then per target the compact display (38), the application (19), the
// battle-end event (79) and the removal of the destroyed (20); finally the gains (21).
class CMapWeaponState : public CSimpleState {
public:
    enum Step : int {
        kArea = 0, kConfirm = 1, kStartEvent = 2, kShow = 3, kTargetDisplay = 4, kTargetApply = 5,
        kEndEvent = 6, kTargetRemoval = 7, kGains = 8, kDone = 9
    };
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
    void OnMessage(int message, CSceneContext& ctx) override;

private:
    // The weapon is used once and the first target becomes current.
    void StartTargets(CSlgWorld* world);
    // After the last target (or without any): the gains.
    void NextTarget(CSlgWorld* world);
    bool m_consumed = false;
};

// The states above by id (18, 19, 20, 21, 22, 28), the map-weapon area (23) and confirmation (24);
// empty for any other id.
orvascoEngine::ref_ptr<IGuiContainer> CreateBattleState(int id);

} // namespace VDR
