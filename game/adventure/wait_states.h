// The wait states that adventure scenes and map battles both run on their state stacks: for a
// click, for the end of a screen fade, for a number of frames. Each returns to its caller
// through the stack that runs it.
#pragma once

#include <vector>

#include "engine/core/ref_ptr.h"
#include "game/gui/gui_container.h"

namespace VDR {

// Waits for the decide button (released) or Ctrl (down), then locks the input and returns.
// Its state is the cancel state: when 0 or more, the cancel button (released) calls that state
// keeping this one, and waiting goes on after it returns. The input is unlocked while it waits.
// Ctrl is not taken on the update of the frame the wait was entered in: the caller goes on in
// the frame a wait passes, so a held Ctrl would otherwise pass every following wait at once
// rather than one a frame.
class CWaitInputState : public CGuiContainer {
public:
    CWaitInputState() { SetState(-1); }
    void OnInit(CSceneContext& ctx) override;
    void OnMessage(int message, CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

private:
    bool m_entering = false;
};

// Waits for the end of the screen fade. When no fade runs on entry it returns at once. The
// fade's completion handler it registers acts only while this state waits: a fade that ends
// later, or after the state is gone, returns nothing.
class CWaitCallbackState : public CGuiContainer {
public:
    CWaitCallbackState();
    ~CWaitCallbackState() override;
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;

    bool IsWaiting() const;

    // The handler's bound element; it outlives the state inside the fade's handler.
    struct Token {
        CWaitCallbackState* owner = nullptr;
        void operator()(CSceneContext& ctx);
    };

private:
    void OnFadeEnd();

    orvascoEngine::ref_ptr<Token> m_token;
    bool m_waiting = false;
    bool m_done = false;
};

class CCommandList;

// The wait's argument, the scripts of the map and of the adventure scenes alike: the number of
// frames, one value.
struct WaitFramesArguments {
    int frames = 0;

    std::vector<int> Values() const { return {frames}; }
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static WaitFramesArguments Pop(CSceneContext& ctx);
};

// Takes its WaitFramesArguments into its state; returns on the update in which the value before
// the decrement is 1 or less: on the N-th update, on the first when N is 1 or less.
class CWaitFramesState : public CGuiContainer {
public:
    void OnInit(CSceneContext& ctx) override;
    void Update(CSceneContext& ctx) override;
};

} // namespace VDR
