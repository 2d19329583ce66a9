// Map state 17: the screen between choosing a target and seeing the exchange. It shows the
// attack's record (BuildAttackRecord: both sides with their weapons, hit rates and range marks,
// and the supporters), lets the player change the supporter on their side and, when a computer
// unit attacks a unit the player controls, the defender's reaction (counter with a chosen
// weapon, evade, defend), each change refigured in the record. "BATTLESTART" lets the record go
// as the world's confirmed attack, which the attack flow has the exchange resolve, and leaves
// variable -12 (the animation switch) on the value stack; a cancel (the player's own attack
// only) leaves -1. The callers read it as an AttackCheckResult.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "game/gui/menu_handler.h"
#include "game/map/rules/attack_record.h"
#include "game/map/rules/battle_exchange.h"
#include "game/map/rules/battle_figures.h"
#include "game/map/states/state_stack.h"

namespace VDR {

class CCircleMenu;
class CCtrlPanel;
class CMapUnit;
class CPanel;
class CWeapon;
class CWeaponSelectState;
class IPanel;

// What the check leaves on the value stack: the animation switch (0 off, 1 on) of an attack it
// let go (the world's confirmed attack), or -1 when the attack was taken back or could not be
// set up.
struct AttackCheckResult {
    static constexpr int kNoExchange = -1;

    int presentation = kNoExchange;

    bool ExchangeRan() const { return presentation >= 0; }
    void Push(CSceneContext& ctx) const;
    // Takes the top value; nothing on an empty stack, which each caller reads its own way.
    static std::optional<AttackCheckResult> Pop(CSceneContext& ctx);
};

class CAttackCheckState : public CStateBase {
public:
    // Participants.
    enum : int { kAttacker = 0, kDefender = 1, kAttackSupporter = 2, kDefenceSupporter = 3 };
    // Sub-states.
    enum : int {
        kIdle = 0,
        kCancelRequested = 1,
        kRingOpen = 2,
        kRingCancelRequested = 3,
        kCounterChosen = 4,
        kSupportWeaponOpen = 5,
    };
    static constexpr int kCandidates = kSupportCandidates;
    static constexpr int kHelpTopic = 9;

    using Candidate = SupportCandidate;

    CAttackCheckState();
    ~CAttackCheckState() override;

    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    // Take the parts (owned) in place of what Reset makes from the definitions.
    void AttachMainPanel(CGuiObject* panel);
    void AttachReactionRing(CCircleMenu* ring);
    void AttachSupportPanels(CGuiObject* player, CGuiObject* enemy);
    void AttachWeaponSelect(CWeaponSelectState* select);

    // Button handlers (decide events only): 0 animation on -> off, 1 off -> on, 2 start.
    void OnBattleButtons(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    // Chips 0..3 of the player's side, and 4 its "WEAPON_SELECT".
    void OnAttackChip(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    void OnDefenceChip(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx);
    // The own weapon selection's end: cancelled 1, else the chosen id on the stack.
    void OnCounterWeaponChosen(int cancelled, CSceneContext& ctx);
    void OnSupportWeaponChosen(int cancelled, CSceneContext& ctx);

    static std::string ReactionButtonName(int reaction);
    // The reaction's text: the weapon's name for a weapon.
    static std::string ReactionText(int reaction, CSlgWorld& world);
    // Rate as shown: 0 without a weapon; halved when the opponent evades, plus the modifier,
    // within 0..200.
    int ShownHit(int participant) const { return ShownAttackHit(m_record, participant); }

    // The attack's record as it stands: what the exchange will run.
    const AttackRecord& Record() const { return m_record; }
    const BattleParticipant& Participant(int i) const { return m_record.participants[i]; }
    int Reaction() const { return m_record.participants[kDefender].weapon; }
    int Distance() const { return m_record.distance; }
    int SecondCount() const { return m_record.secondCount; }
    int CounterDistance() const { return m_record.counterDistance; }
    int AttackerHeight() const { return m_record.attackerHeight; }
    int DefenderHeight() const { return m_record.defenderHeight; }
    int SelectedChip() const { return m_selectedChip; }
    const Candidate& CandidateAt(int i) const { return m_candidates[i]; }
    bool IsComputerControlled() const { return m_computer != 0; }
    bool CannotCounter() const { return m_record.cannotCounter; }
    CGuiObject* MainPanel() const { return m_main; }
    CCircleMenu* ReactionRing() const { return m_ring; }

private:
    class CHandler : public IMenuHandler {
    public:
        explicit CHandler(CAttackCheckState& owner) : m_owner(owner) {}
        void OnRingDone(int phase, CSceneContext& ctx) override;
        void OnSelect(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx) override;

    private:
        CAttackCheckState& m_owner;
    };

    void ClearParticipants();
    void ClearCandidates();
    void SetUpPanels(CSlgWorld& world, CSceneContext& ctx);
    void FillParticipantPanel(int i, int side, CSlgWorld& world, CSceneContext& ctx);
    void FillActionPanel(IPanel& panel, int i, CSlgWorld& world);
    void FillSupportAttackPanel(CSlgWorld& world, CSceneContext& ctx);
    void FillSupportDefencePanel(CSlgWorld& world, CSceneContext& ctx);
    void FillSupportChips(IPanel& side, bool fixed, bool attackSide, CSlgWorld& world, CSceneContext& ctx);
    // The chip's picture: the unit's own button pictures on a chip the player may pick, its
    // standing picture in place of the button on a chip fixed for the other side.
    void FillSupporterChip(IPanel* chip, CMapUnit* unit, bool fixed, CSlgWorld& world, CSceneContext& ctx);
    void FillSupportAttackRow(CSlgWorld& world);
    void FillDefenceSupporterHp(CSlgWorld& world);
    void HideSupporterChips(IPanel& side);
    void ShowRangeMark(int weapon, CGuiObject* mark, int distance, CSlgWorld& world);
    void ApplyAttackSupporter(CSlgWorld& world);
    void SelectChip(int index);
    void OpenReactionRing(CSceneContext& ctx);
    void OpenWeaponSelect(int unitId, bool forCounter, bool defenderView, CSceneContext& ctx);
    void AfterWeaponSelect(CSceneContext& ctx);
    void RefillAfterReaction(CSlgWorld& world, CSceneContext& ctx);
    void SetPanelsActive(bool active);
    void ShowReactionButton();
    void Finish(CSceneContext& ctx);
    void StartBattle(CSlgWorld& world, CSceneContext& ctx);
    bool ComputerPhase(CSlgWorld& world);
    IPanel* SupportSide(const char* name) const;

    CHandler m_handler;
    CCircleMenu* m_ring = nullptr;
    AttackRecord m_record;
    int m_savedActing = -1;
    std::uint8_t m_computer = 0;
    int m_selectedChip = -1;
    // The candidates of the player's side, one chip each.
    std::array<Candidate, kCandidates> m_candidates;
    CCancelWatcher* m_watcher = nullptr;
    CGuiObject* m_main = nullptr;
    CGuiObject* m_supportInUse = nullptr;
    // Owned here; the one in use is also child 2.
    CGuiObject* m_supportPlayer = nullptr;
    CGuiObject* m_supportEnemy = nullptr;
    CWeaponSelectState* m_select = nullptr;
    // Which participant the own weapon selection chooses for.
    bool m_selectForCounter = false;
};

} // namespace VDR
