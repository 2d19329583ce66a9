// The bases of scenes: CScenePanel for a scene without a context of its own, and CSceneBase,
// a scene with its own context that its children run on.
#pragma once

#include "game/gui/gui_container.h"
#include "game/gui/gui_def.h"
#include "game/gui/scene_context.h"

namespace VDR {

// A scene without a context of its own.
class CScenePanel : public CGuiContainer {};

// A scene that builds its screen from GUI definitions of its own; objects that make panels for
// the running scene reach them through the context (SceneGuiDef).
class ISceneDefinitions {
public:
    virtual ~ISceneDefinitions() = default;
    virtual CGuiDef& GetGuiDef() = 0;
};

// The definitions of the context's scene; null when its scene has none.
inline CGuiDef* SceneGuiDef(const CSceneContext& ctx)
{
    auto* scene = dynamic_cast<ISceneDefinitions*>(ctx.ownScene.get());
    return scene ? &scene->GetGuiDef() : nullptr;
}

template <class TContext = CSceneContext>
class CSceneBase : public CScenePanel, public ISceneDefinitions {
public:
    CSceneBase() = default;
    // The scene's context built over what the scene hands it (the map scene's, over its world).
    template <class Source>
    explicit CSceneBase(Source& source) : m_context(source)
    {
    }

    // The children are built from the scene's definitions and draw their pictures: they go
    // before the definitions do.
    ~CSceneBase() override { DeleteAllChildren(); }

    void Process(CSceneContext& ctx) override { Dispatch(ctx); }

    // Update pass: the scene's Update on the caller's context (no active test), then its children
    // on its own context; draw pass: only the children, on its own context.
    void Dispatch(CSceneContext& ctx)
    {
        m_context.isUpdatePass = ctx.isUpdatePass;
        if (ctx.isUpdatePass) {
            Update(ctx);
            UpdateChildren(m_context);
        } else {
            DrawChildren(m_context);
        }
    }

    // The own context already names the scene as current container; nothing to save or restore.
    void UpdateChildren(CSceneContext& ctx) override { RunChildrenUpdate(ctx); }

    // Called by a scene's OnInit before it builds its screen: takes over the caller's shared
    // members. The pass flag, battle record, value stack, variables and texts stay the scene's.
    virtual void InheritContext(CSceneContext& ctx)
    {
        if (&ctx != &m_context)
            m_context.gameRoot = ctx.gameRoot;
        m_context.destination = ctx.destination;
        m_context.musicPlayer = ctx.musicPlayer;
        m_context.input = ctx.input;
        m_context.sharedEntry = ctx.sharedEntry;
        m_context.currentContainer = this;
        m_context.ownScene.Reset(this);
    }

    TContext& GetContext() { return m_context; }
    const TContext& GetContext() const { return m_context; }
    // The scene's own GUI definitions, which its screen is built from.
    CGuiDef& GetGuiDef() override { return m_guiDef; }

protected:
    TContext m_context;
    CGuiDef m_guiDef;
};

} // namespace VDR
