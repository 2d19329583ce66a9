// A scene stack that runs states of the object tree by id, with a root context whose game
// root, input and music player are fakes the test controls.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/scene/scene_stack.h"
#include "game/gui/game_input.h"
#include "game/gui/scene_context.h"
#include "tests/game/gui/recording_input.h"
#include "tests/game/gui/recording_root.h"
#include "tests/game/gui/sound_recorder.h"

namespace VDR::test {

class CFakeRoot : public CRecordingRoot {
public:
    ISoundCache* GetSoundCache() override { return &sounds; }

    CRecordingSoundCache sounds;
};

// Buttons read what the test sets; a locked input reads 0, as the real one. The pointer side
// keeps what it is asked (CRecordingInput).
class CFakeInput : public CRecordingInput {
public:
    int GetButton(int type) override
    {
        if (locked)
            return 0;
        auto it = buttons.find(type);
        return it == buttons.end() ? 0 : it->second;
    }
    bool IsLocked() const override { return locked; }
    void SetLocked(bool l) override
    {
        locked = l;
        lockLog.push_back(l);
    }

    std::map<int, int> buttons;
    bool locked = false;
    std::vector<bool> lockLog;
};

// State 1 is a caller that records its messages; other ids are made by the test's makers.
class CCallerState : public CGuiContainer {
public:
    explicit CCallerState(std::vector<int>* messages) : m_messages(messages) {}
    void OnMessage(int message, CSceneContext&) override { m_messages->push_back(message); }

private:
    std::vector<int>* m_messages;
};

class CStateFactory : public ISceneFactory {
public:
    orvascoEngine::ref_ptr<IGuiContainer> CreateScene(int type) override
    {
        created.push_back(type);
        if (type == 1)
            return orvascoEngine::ref_ptr<IGuiContainer>(new CCallerState(&messages), true);
        auto it = makers.find(type);
        if (it == makers.end())
            return {};
        return orvascoEngine::ref_ptr<IGuiContainer>(it->second(), true);
    }

    std::map<int, std::function<IGuiContainer*()>> makers;
    std::vector<int> created;
    std::vector<int> messages;
};

class CStateHarness {
public:
    CStateHarness()
    {
        factory = new CStateFactory();
        stack.SetFactory(orvascoEngine::ref_ptr<ISceneFactory>(factory, true));
        ctx.gameRoot.Reset(&root);
        ctx.input = &input;
        stack.PushScene(1, ctx);
    }
    ~CStateHarness() { ctx.gameRoot.Release(); }

    void Frame()
    {
        ctx.isUpdatePass = true;
        stack.Process(ctx);
        ctx.isUpdatePass = false;
        stack.Process(ctx);
    }

    CFakeRoot root;
    CFakeInput input;
    CStateFactory* factory;
    CSceneStack stack;
    CSceneContext ctx;
};

} // namespace VDR::test
