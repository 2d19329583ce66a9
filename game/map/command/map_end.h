// The end and the resumption of a map: the BP penalty for fallen player units (state 69), the
// start of a map resumed from the continue file (state 1), and the commit of a finished map's
// results into the progress store.
#pragma once

#include <cstdint>

#include "game/map/states/state_stack.h"

namespace VDR {

class CGuiObject;
class CProgressStore;
class CSlgWorld;
class IPanel;

// Writes a finished map into the store: the player units' rosters, the hero's level, BP, FP,
// turns and gained items; after a victory (outcome 0) also the "VICTORY" flag and the
// proficiency. The value stack is not touched.
void CommitMapResult(CSlgWorld& world, CProgressStore& store, int outcome);

// The BP penalty of the fallen player units that the world still knows, summed in 64 bits.
std::int64_t SumFallenPenalties(const CSlgWorld& world);

// State 69: lists the fallen player units with their penalties and deducts the sum from the
// map's running BP total (variable -21). A defeat or no fallen unit returns at once.
class CPenaltyState : public CStateBase {
public:
    // Sub-states: the list waits for a decide, which its watcher turns into kDecided.
    enum : int { kShowing = 0, kDecided = 1 };
    static constexpr int kRows = 9;

    void Reset(CSceneContext& ctx) override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    // Null until Reset found "PANEL_PENALTY".
    IPanel* Panel() const { return m_panel; }

private:
    IPanel* m_panel = nullptr;
};

// State 1: the resumed map runs "CONTINUE_START_EVENT", then fades in over 15 frames with the
// map's music and hands over to state 0.
class CContinueStartState : public CSimpleState {
public:
    enum : int { kStart = 0, kFading = 1, kHandOver = 2, kInEvent = 3 };
    static constexpr int kFadeFrames = 15;

    void OnInit(CSceneContext& ctx) override { SetState(kStart); }
    void Update(CSceneContext& ctx) override;
    void OnMessage(int id, CSceneContext& ctx) override;
};

} // namespace VDR
