#include "game/scene/scene_stack.h"

#include "engine/core/error_log.h"
#include "game/gui/scene_context.h"

namespace VDR {

using orvascoEngine::ref_ptr;

CSceneStack::~CSceneStack()
{
    // Scenes go first, while the factory and the parent reference still exist.
    while (!m_stack.empty())
        PopTop();
}

void CSceneStack::PopTop()
{
    // Unlink before the scene is destroyed, so its destructor sees a consistent stack.
    ref_ptr<Entry> top = m_stack.back();
    m_stack.pop_back();
    top.Release();
}

void CSceneStack::CarryOut(int kind, int target, CSceneContext& ctx)
{
    // An entry without a scene would stop the game for good: a call or jump to a type the
    // factory cannot make is refused and the current scene goes on.
    bool makesScene = kind == SceneRequestCall || kind == SceneRequestCallKeep || kind == SceneRequestJump;
    if (makesScene && GetFactory() && !GetFactory()->CanCreate(target)) {
        orvascoEngine::CErrorLog::Instance().Out("scene control: no scene of type %d; request %d refused", target,
                                                 kind);
        return;
    }
    switch (kind) {
    case SceneRequestCall:
        if (!m_stack.empty())
            m_stack.back()->scene.Release();
        PushScene(target, ctx);
        break;
    case SceneRequestCallKeep:
        PushScene(target, ctx);
        break;
    case SceneRequestReturn: {
        int returning = TopSceneId();
        if (!m_stack.empty())
            PopTop();
        if (m_stack.empty()) {
            OnExitRequest(ctx);
            break;
        }
        ref_ptr<IGuiContainer> below = m_stack.back()->scene;
        if (!below) {
            // The caller was released: make it again (with its OnInit).
            int type = m_stack.back()->type;
            PopTop();
            PushScene(type, ctx);
            below = m_stack.back()->scene;
        }
        if (below)
            below->OnMessage(returning, ctx);
        break;
    }
    case SceneRequestJump:
        if (!m_stack.empty())
            PopTop();
        PushScene(target, ctx);
        break;
    case SceneRequestExit:
        OnExitRequest(ctx);
        break;
    default:
        break;
    }
}

void CSceneStack::PushScene(int type, CSceneContext& ctx)
{
    auto entry = orvascoEngine::make_ref<Entry>();
    entry->type = type;
    entry->scene = GetFactory().CheckedGet()->CreateScene(type);
    if (entry->scene)
        AdoptScene(entry->scene.get(), ctx);
    m_stack.push_back(entry);
}

void CSceneStack::Draw(CSceneContext& ctx)
{
    if (m_stack.empty())
        return;
    ref_ptr<IGuiContainer> scene = m_stack.back()->scene;
    if (scene)
        scene->Process(ctx);
}

int CSceneStack::TopSceneId() const { return m_stack.empty() ? -1 : m_stack.back()->type; }

ref_ptr<IGuiContainer> CSceneStack::TopScene() const
{
    return m_stack.empty() ? ref_ptr<IGuiContainer>() : m_stack.back()->scene;
}

} // namespace VDR
