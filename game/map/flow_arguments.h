// What the map's flow states hand each other on the world's value stack: the victory check's
// answer, a phase's answer to the battle loop, the map's result when it ends, the compact
// display's kind, the map weapon's aim and start, the end of a unit's action and the status
// pages' answer. Each struct lists its values once: Push leaves them as the answering state
// does, Pop takes them off in the caller. A read past the stack reads 0, as every read of the
// stack does. They live in the map's base library: the computer's phase, below the states,
// answers and reads some of them.
#pragma once

#include "game/map/map_state_ids.h"

namespace VDR {

class CSceneContext;

// State 42's one value: VictoryCheckResult. A decided battle's answer (victory or loss) stays
// on the stack as the calling phase's own answer (PhaseAnswer has the same values); the caller
// drops any other answer.
struct VictoryCheckAnswer {
    VictoryCheckResult result = VictoryCheckResult::kNone;

    bool Decided() const { return result == VictoryCheckResult::kVictory || result == VictoryCheckResult::kLose; }
    void Push(CSceneContext& ctx) const;
    // The answer on top, left where it is.
    static VictoryCheckAnswer Peek(const CSceneContext& ctx);
    static VictoryCheckAnswer Pop(CSceneContext& ctx);
};

// What a phase (the player's, state 3; the computer's, state 4; the phase change, state 40)
// leaves for the battle loop: kGoesOn, or the outcome that ends the battle.
struct PhaseAnswer {
    enum Result : int { kGoesOn = -1, kVictory = 0, kLose = 1 };

    Result result = kGoesOn;

    void Push(CSceneContext& ctx) const;
    static PhaseAnswer Pop(CSceneContext& ctx);
};

static_assert(PhaseAnswer::kVictory == static_cast<int>(VictoryCheckResult::kVictory) &&
                  PhaseAnswer::kLose == static_cast<int>(VictoryCheckResult::kLose) &&
                  PhaseAnswer::kGoesOn == static_cast<int>(VictoryCheckResult::kNone),
              "a phase passes the victory check's answer on as its own");

// The map's result, left on the world's value stack when the map ends; the map scene takes it
// and hands it to its caller. kLost also ends a map aborted on the way in or by the abort key:
// the caller sets the map up again.
struct MapEndResult {
    static constexpr int kLeftForTitle = -1;
    static constexpr int kWon = 0;
    static constexpr int kLost = 1;

    int result = kWon;

    // Neither won nor left for the title: the map is played again.
    bool PlayedAgain() const { return result != kWon && result != kLeftForTitle; }
    void Push(CSceneContext& ctx) const;
    static MapEndResult Pop(CSceneContext& ctx);
};

static_assert(MapEndResult::kWon == static_cast<int>(PhaseAnswer::kVictory) &&
                  MapEndResult::kLost == static_cast<int>(PhaseAnswer::kLose),
              "the battle loop leaves the deciding phase's answer as the map's result");

// State 38, the compact display: the kind of display.
struct CompactDisplayArguments {
    static constexpr int kExchange = 0;
    static constexpr int kCure = 1;
    static constexpr int kRefill = 2;
    static constexpr int kSpirit = 3;
    static constexpr int kItem = 4;

    int kind = kExchange;

    void Push(CSceneContext& ctx) const;
    static CompactDisplayArguments Pop(CSceneContext& ctx);
};

// What the map weapon's aim (state 23) and its start (state 24) hand back to the map weapon
// (state 22), and what the map weapon hands its caller: kGoOn, or kCancelled (any negative value
// counts as one). A cancelled aim's answer stays on the stack as the map weapon's.
struct MapWeaponStepAnswer {
    static constexpr int kCancelled = -1;
    static constexpr int kGoOn = 0;

    int answer = kGoOn;

    bool Cancelled() const { return answer < 0; }
    void Push(CSceneContext& ctx) const;
    // The answer on top, left where it is.
    static MapWeaponStepAnswer Peek(const CSceneContext& ctx);
    static MapWeaponStepAnswer Pop(CSceneContext& ctx);
};

// What the end of action (state 37) leaves: kActionEnded, which the unit's action ring (state
// 5) hands on to the phase. The ring's other answers mean the unit's action goes on.
struct ActionAnswer {
    int answer = kActionEnded;

    bool Ended() const { return answer == kActionEnded; }
    void Push(CSceneContext& ctx) const;
    static ActionAnswer Pop(CSceneContext& ctx);
};

// What the unit's status pages (state 35) leave for their caller once they close.
struct UnitStatusAnswer {
    static constexpr int kClosed = 1;

    int answer = kClosed;

    void Push(CSceneContext& ctx) const;
    static UnitStatusAnswer Pop(CSceneContext& ctx);
};

} // namespace VDR
