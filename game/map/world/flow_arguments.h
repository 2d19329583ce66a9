// What the map's flow states hand each other on the map scene's value stack: the victory check's
// answer, a phase's answer to the battle loop, the map's result when it ends, the compact
// display's kind and the map weapon's aim and start (a unit's command answers, the end of its
// action among them, are in command_result.h). Each struct lists its values once: Push leaves them as the answering state
// does, Pop takes them off in the caller. A read past the stack reads 0, as every read of the
// stack does. They live in the map's base library: the computer's phase, below the states,
// answers and reads some of them.
#pragma once

#include <optional>

#include "engine/core/value_stack.h"
#include "game/map/world/map_state_ids.h"

namespace VDR {

using orvascoEngine::CValueStack;

// State 42's one value: VictoryCheckResult. A decided battle's answer (victory or loss) stays
// on the stack as the calling phase's own answer (PhaseAnswer has the same values); the caller
// drops any other answer.
struct VictoryCheckAnswer {
    VictoryCheckResult result = VictoryCheckResult::kNone;

    bool Decided() const { return result == VictoryCheckResult::kVictory || result == VictoryCheckResult::kLose; }
    void Push(CValueStack& ctx) const;
    // The answer on top, left where it is.
    static VictoryCheckAnswer Peek(const CValueStack& ctx);
    static VictoryCheckAnswer Pop(CValueStack& ctx);
};

// What a phase (the player's, state 3; the computer's, state 4; the phase change, state 40)
// leaves for the battle loop: kGoesOn, or the outcome that ends the battle.
struct PhaseAnswer {
    enum Result : int { kGoesOn = -1, kVictory = 0, kLose = 1 };

    Result result = kGoesOn;

    void Push(CValueStack& ctx) const;
    // The answer on top, left there; nothing when the phase returned none.
    static std::optional<PhaseAnswer> Peek(const CValueStack& ctx);
    static PhaseAnswer Pop(CValueStack& ctx);
};

static_assert(PhaseAnswer::kVictory == static_cast<int>(VictoryCheckResult::kVictory) &&
                  PhaseAnswer::kLose == static_cast<int>(VictoryCheckResult::kLose) &&
                  PhaseAnswer::kGoesOn == static_cast<int>(VictoryCheckResult::kNone),
              "a phase passes the victory check's answer on as its own");

// The map's result, left on the map scene's value stack when the map ends; the map scene takes it
// and hands it to its caller. kLost also ends a map aborted on the way in or by the abort key:
// the caller sets the map up again.
struct MapEndResult {
    static constexpr int kLeftForTitle = -1;
    static constexpr int kWon = 0;
    static constexpr int kLost = 1;

    int result = kWon;

    // Neither won nor left for the title: the map is played again.
    bool PlayedAgain() const { return result != kWon && result != kLeftForTitle; }
    void Push(CValueStack& ctx) const;
    // The result on top, left there; nothing on an empty stack.
    static std::optional<MapEndResult> Peek(const CValueStack& ctx);
    static MapEndResult Pop(CValueStack& ctx);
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

    void Push(CValueStack& ctx) const;
    static CompactDisplayArguments Pop(CValueStack& ctx);
};

// What the map weapon's aim (state 23) and its start (state 24) hand back to the map weapon
// (state 22): kGoOn, or kCancelled (any negative value counts as one). A cancelled aim's answer
// stays on the stack as the map weapon's answer to its caller, which reads it as a command's
// cancel (CommandResult, the same value).
struct MapWeaponStepAnswer {
    static constexpr int kCancelled = -1;
    static constexpr int kGoOn = 0;

    int answer = kGoOn;

    bool Cancelled() const { return answer < 0; }
    void Push(CValueStack& ctx) const;
    // The answer on top, left where it is.
    static MapWeaponStepAnswer Peek(const CValueStack& ctx);
    static MapWeaponStepAnswer Pop(CValueStack& ctx);
};

} // namespace VDR
