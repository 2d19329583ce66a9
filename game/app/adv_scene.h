// The adventure scene (scene type 7): compiles the script of the current step and plays it on
// a state stack of its own, with the background and caption, the two speaker windows and the
// native states; returns to its caller once the script's main function has ended.
#pragma once

#include "game/adventure/adv_context.h"
#include "game/gui/scene_base.h"
#include "game/scene/scene_stack.h"

namespace VDR {

class CAdvStateTable;

// The stack of the adventure's states; running empty sets its owner's state to kLeaving.
class CAdvStateStack : public CSceneStack {
public:
    explicit CAdvStateStack(CGuiObject* owner) : m_owner(owner) {}
    void OnExitRequest(CSceneContext& ctx) override;
    // The texts of the next messages are made ready a few glyphs a frame (CMessageTextAhead).
    void Update(CSceneContext& ctx) override;

private:
    CGuiObject* m_owner;
};

// What the adventure scene is called with: the chapter step's value, which names its script.
struct AdvSceneArguments {
    int step = 0;

    void Push(CSceneContext& ctx) const { ctx.PushValue(step); }
    static AdvSceneArguments Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }
};

class CAdvScene : public CSceneBase<CAdvContext> {
public:
    // The scene's own states.
    enum : int {
        kRunning = 0,  // the script runs
        kLeaving = 1,  // the state stack ran empty (or there is no script): return to the caller
        kLeft = 2,     // the return is asked for
    };

    // The children go while the context and the definitions they were built from still exist.
    ~CAdvScene() override { DeleteAllChildren(); }
    // Takes its AdvSceneArguments, builds the screen and compiles the step's script.
    void OnInit(CSceneContext& ctx) override;
    // Returns to the caller once the state stack ran empty.
    void Update(CSceneContext& ctx) override;
    // The cursor stays hidden and the input locked while the script runs.
    void OnMessage(int message, CSceneContext& ctx) override;

    // Builds the screen and compiles path, for a scene that is not entered through OnInit.
    void Start(const std::string& path);
    // The stack the script's states run on (null before the screen is built).
    CAdvStateStack* StateStack() const { return m_stack; }

private:
    CAdvStateStack* m_stack = nullptr;
    CAdvStateTable* m_table = nullptr;
};

} // namespace VDR
