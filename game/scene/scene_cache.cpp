/*
 * Carries out scene requests on a history of scene types and a map of the scenes made so far. A
 * call pushes a type, a return pops one and passes the returning type to the scene below, and a
 * jump replaces the top. Scenes stay in the map when their history entry goes, so showing one
 * again through ShowScene runs its Reset but not its OnInit.
 */
#include "game/scene/scene_cache.h"

#include "game/gui/scene_context.h"

namespace VDR {

using orvascoEngine::ref_ptr;

CSceneCache::~CSceneCache()
{
    m_current.Release();
    m_scenes.clear();
}

void CSceneCache::CarryOut(int kind, int target, CSceneContext& ctx)
{
    switch (kind) {
    case SceneRequestCall:
    case SceneRequestCallKeep:
        if (kind == SceneRequestCall && !m_history.empty())
            m_history.back().released = true;
        ShowScene(target, ctx);
        break;
    case SceneRequestReturn: {
        // Read before the pop, which changes what TopSceneId gives.
        int returning = TopSceneId();
        if (!m_history.empty())
            m_history.pop_back();
        if (m_history.empty()) {
            OnExitRequest(ctx);
            break;
        }
        // Copied, because the pop below destroys the element. With a history of 3 (released) and
        // 5, a return pops both, ShowScene resets scene 3 and pushes 3 again, and scene 3 then
        // receives OnMessage(5).
        HistoryEntry below = m_history.back();
        if (below.released) {
            m_history.pop_back();
            ShowScene(below.type, ctx);
        } else {
            auto it = m_scenes.find(below.type);
            m_current = it == m_scenes.end() ? ref_ptr<IGuiContainer>() : it->second;
        }
        if (ref_ptr<IGuiContainer> current = m_current)
            current->OnMessage(returning, ctx);
        break;
    }
    case SceneRequestJump:
        if (!m_history.empty())
            m_history.pop_back();
        ShowScene(target, ctx);
        break;
    case SceneRequestExit:
        OnExitRequest(ctx);
        break;
    default:
        break;
    }
}

ref_ptr<IGuiContainer> CSceneCache::CreateScene(int type, CSceneContext& ctx)
{
    ref_ptr<IGuiContainer> scene = GetFactory().CheckedGet()->CreateScene(type);
    if (scene) {
        AdoptScene(scene.get(), ctx);
        m_scenes[type] = scene;
    }
    return scene;
}

void CSceneCache::ShowScene(int type, CSceneContext& ctx)
{
    ref_ptr<IGuiContainer> scene;
    auto it = m_scenes.find(type);
    if (it != m_scenes.end())
        scene = it->second;
    else
        scene = CreateScene(type, ctx);
    // A type the factory cannot make is misuse of a cache: the checked access throws.
    scene.CheckedGet()->Reset(ctx);
    // Set only after Reset, so a throw above leaves the current scene as it was, and TopScene
    // still gives the previous scene while Reset runs.
    m_current = scene;
    m_history.push_back(HistoryEntry{type, false});
}

void CSceneCache::Draw(CSceneContext& ctx)
{
    if (ref_ptr<IGuiContainer> scene = m_current)
        scene->Process(ctx);
}

int CSceneCache::TopSceneId() const { return m_history.empty() ? -1 : m_history.back().type; }

} // namespace VDR
