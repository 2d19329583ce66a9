// The map's event states (73..80), which run the map's script function of their event name with
// the mouse cursor hidden, and the victory check (42).
#pragma once

#include <string>

#include "game/map/states/state_stack.h"

namespace VDR {

// The event names of states 73..80; null for any other id.
const char* MapEventName(int stateId);

class CEventDispatchState : public CSimpleState {
public:
    // Sub-states.
    enum : int {
        kCallFunction = 0,  // the event's script function
        kAnswered = 1,      // the function answered: clear the log, return
        kIdle = 2,          // returned, or kept while the map ends
        kInFunction = 3,
    };

    explicit CEventDispatchState(int target) : m_target(target) {}

    void OnInit(CSceneContext& ctx) override { SetState(kCallFunction); }
    void Update(CSceneContext& ctx) override;
    void OnMessage(int message, CSceneContext& ctx) override { SetState(kAnswered); }

    int GetTarget() const { return m_target; }

private:
    int m_target;
};

// Calls the battle list's script function or preset state of name from state, which stays
// (-1 when the name is absent: the empty function answers at once). Returns the id called.
int CallScriptFunctionByName(IGuiContainer& state, const std::string& name, CSlgWorld& world);

// Pushes VictoryCheckResult: kLose when the lose condition holds, else kExpert for the expert
// condition, else kVictory for the victory condition, else kNone; then returns.
class CVictoryCheckState : public CSimpleState {
public:
    void Update(CSceneContext& ctx) override;
};

} // namespace VDR
