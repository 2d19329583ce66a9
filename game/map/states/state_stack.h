// The map's nested state stack and the two bases of map states. A map state is a container run
// as the top entry of the stack: it calls another state (keeping itself), returns or replaces
// itself, with arguments and results on the map scene's value stack.
#pragma once

#include <functional>
#include <vector>

#include "game/gui/gui_container.h"
#include "game/gui/scene_context.h"
#include "game/gui/scene_requests.h"
#include "game/scene/scene_stack.h"

namespace VDR {

class CSlgWorld;

// The requests a state makes of the stack that runs it (none when no stack runs it).
class CStateRequests {
public:
    static void Call(IGuiContainer& state, int id)
    {
        if (state.GetSceneRequests())
            state.GetSceneRequests()->CallScene(id, true);
    }
    static void Return(IGuiContainer& state)
    {
        if (state.GetSceneRequests())
            state.GetSceneRequests()->ReturnScene();
    }
    static void Jump(IGuiContainer& state, int id)
    {
        if (state.GetSceneRequests())
            state.GetSceneRequests()->JumpScene(id);
    }
};

// The map scene's context, which its states, panels and scripts run on: the scene's own
// context (input, game root, value stack) over the world the scene owns. Its variables are the
// world's, so a script's numbered variable and the world's system variable are one.
class CSlgSceneContext : public CSceneContext {
public:
    explicit CSlgSceneContext(CSlgWorld& world);

    CSlgWorld& world;
};

// The world a map state runs on; null when the context is not a map scene's.
CSlgWorld* AsWorld(CSceneContext& ctx);

// A state whose panels cost more than a frame can give at once builds them in steps: the map's
// table begins the build, then takes one step at a time while the state waits for its turn.
// Reset does the same whole; a state is never handed out half built.
class IStepwisePanels {
public:
    virtual ~IStepwisePanels() = default;
    // Drops the panels built before and starts again.
    virtual void BeginPanels(CSceneContext& ctx) = 0;
    // Builds the next part; true while parts are left.
    virtual bool BuildPanelsStep(CSceneContext& ctx) = 0;
};

// A state that shows pictures no panel holds (a cut-in of a weapon, an arrival's clip) lists
// their loads for the map's set-up: the map takes them a step at a time while its opening fade
// hides it, so the state's first show reads no file. Each step is a short piece of work.
class IPicturesAhead {
public:
    virtual ~IPicturesAhead() = default;
    virtual void CollectPictureSteps(CSlgSceneContext& ctx, std::vector<std::function<void()>>* steps) = 0;
};

// A state with children (panels, watchers): update pass, when active, the children first and
// then Update; draw pass, when visible, the children.
class CStateBase : public CGuiContainer {
public:
    void Process(CSceneContext& ctx) override { ProcessChildrenFirst(ctx); }

protected:
    void CallState(int id) { CStateRequests::Call(*this, id); }
    void ReturnState() { CStateRequests::Return(*this); }
    void JumpState(int id) { CStateRequests::Jump(*this, id); }
};

// A state without a child list: update pass, when active, Update; draw pass, when visible, the
// (empty) children.
class CSimpleState : public IGuiContainer {
protected:
    void CallState(int id) { CStateRequests::Call(*this, id); }
    void ReturnState() { CStateRequests::Return(*this); }
    void JumpState(int id) { CStateRequests::Jump(*this, id); }
};

// The map's state stack. Differences from the scene stack: its exit (the last state returned,
// or an exit request) sets its parent's state (the map scene) to exitState; a call or jump to an
// id without a state, or one that would make the stack deeper than kMaxDepth, is answered at
// once: the caller's OnMessage receives the id in the same frame.
class CSlgStateStack : public CSceneStack {
public:
    static constexpr int kMaxDepth = 64;
    // The map scene's state "the map is to end".
    static constexpr int kMapEndState = 5;

    explicit CSlgStateStack(int exitState = kMapEndState) : m_exitState(exitState) {}

    void OnExitRequest(CSceneContext& ctx) override;

protected:
    void CarryOut(int kind, int target, CSceneContext& ctx) override;

private:
    int m_exitState;
};

} // namespace VDR
