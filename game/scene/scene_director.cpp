/*
 * Keeps one pending request, its kind in the GUI state and its target in m_targetType, and carries
 * it out in Update. The posting methods only record; the derived controller's CarryOut changes the
 * scenes, and AdoptScene links a new one to its controller. Update repeats until a pass leaves no
 * request behind.
 */
#include "game/scene/scene_director.h"

#include "game/gui/scene_context.h"

namespace VDR {

CSceneDirector::~CSceneDirector() { m_factory.Release(); }

void CSceneDirector::SetFactory(const orvascoEngine::ref_ptr<ISceneFactory>& factory)
{
    if (&factory == &m_factory)
        return;
    m_factory = factory;
}

void CSceneDirector::CallScene(int type, bool keep)
{
    m_targetType = type;
    SetState(keep ? SceneRequestCallKeep : SceneRequestCall);
}

void CSceneDirector::ReturnScene() { SetState(SceneRequestReturn); }

void CSceneDirector::JumpScene(int type)
{
    m_targetType = type;
    SetState(SceneRequestJump);
}

void CSceneDirector::ExitScenes() { SetState(SceneRequestExit); }

void CSceneDirector::OnExitRequest(CSceneContext& ctx) { ctx.gameRoot->RequestQuit(); }

void CSceneDirector::Update(CSceneContext& ctx)
{
    do {
        int kind = TakeRequest();
        CarryOut(kind, GetTargetType(), ctx);
        // Hold the scene while it runs: a request it makes may drop it from the controller.
        orvascoEngine::ref_ptr<IGuiContainer> scene = TopScene();
        if (scene)
            scene->Process(ctx);
    } while (GetState() != SceneRequestNone);
}

int CSceneDirector::TakeRequest()
{
    int kind = GetState();
    // Cleared before CarryOut runs, so a request posted from a scene's OnInit or OnMessage is kept
    // for the next pass.
    SetState(SceneRequestNone);
    return kind;
}

void CSceneDirector::AdoptScene(IGuiContainer* scene, CSceneContext& ctx)
{
    orvascoEngine::ref_ptr<CSceneDirector> self;
    self.Reset(this);
    scene->SetSceneDirector(self);
    scene->SetSceneRequests(this);
    scene->SetParent(GetParent());
    // Comes last, so OnInit can already reach the controller and the parent.
    scene->OnInit(ctx);
}

} // namespace VDR
