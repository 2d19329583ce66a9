// The scene stack: called scenes lie on top of their callers; only the top one runs.
#pragma once

#include <vector>

#include "game/scene/scene_director.h"

namespace VDR {

class CSceneStack : public CSceneDirector {
public:
    // An entry keeps its type when its scene is released or could not be made.
    struct Entry {
        int type = 0;
        orvascoEngine::ref_ptr<IGuiContainer> scene;
    };

    ~CSceneStack() override;

    // Carries out the pending requests, processing the top scene after each, until none is left.
    // Processes the top scene in the draw pass; nothing else is drawn.
    void Draw(CSceneContext& ctx) override;

    int TopSceneId() const override;
    orvascoEngine::ref_ptr<IGuiContainer> TopScene() const override;
    bool IsEmpty() const override { return m_stack.empty(); }

    // Makes a scene of type through the factory and puts its entry on top (also when none was
    // made). During the new scene's OnInit the entry is not on the stack yet.
    virtual void PushScene(int type, CSceneContext& ctx);

    int Depth() const { return static_cast<int>(m_stack.size()); }

protected:
    void CarryOut(int kind, int target, CSceneContext& ctx) override;

private:
    void PopTop();

    std::vector<orvascoEngine::ref_ptr<Entry>> m_stack;
};

} // namespace VDR
