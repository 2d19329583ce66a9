// Scene control: a scene posts a request (call, return, jump, exit) to its controller, which
// carries it out at a fixed point of the next update pass and runs only the current scene.
#pragma once

#include "engine/core/ref_ptr.h"
#include "game/gui/gui_container.h"
#include "game/gui/scene_factory.h"
#include "game/gui/scene_requests.h"

namespace VDR {

class CSceneContext;

// Pending request kinds, kept in the controller's GUI state.
enum SceneRequest {
    SceneRequestNone = 0,
    SceneRequestCall = 1,     // the caller is released and re-created on return
    SceneRequestCallKeep = 2, // the caller stays alive
    SceneRequestReturn = 3,
    SceneRequestJump = 4,
    SceneRequestExit = 5,
};

class CSceneDirector : public CGuiObject, public ISceneRequests {
public:
    ~CSceneDirector() override;

    virtual const orvascoEngine::ref_ptr<ISceneFactory>& GetFactory() const { return m_factory; }
    virtual void SetFactory(const orvascoEngine::ref_ptr<ISceneFactory>& factory);
    // A new post overwrites a pending one.
    void CallScene(int type, bool keep) override;
    void ReturnScene() override;
    void JumpScene(int type) override;
    void ExitScenes() override;
    // Type of the current scene, -1 when there is none.
    virtual int TopSceneId() const = 0;
    virtual orvascoEngine::ref_ptr<IGuiContainer> TopScene() const = 0;
    virtual bool IsEmpty() const = 0;
    // What an exit means for this controller; the application's controller asks the game root
    // to quit.
    virtual void OnExitRequest(CSceneContext& ctx);

    int GetTargetType() const { return m_targetType; }

    // Carries out pending requests and processes the current scene; a request posted while the
    // scene runs is carried out in the same frame.
    void Update(CSceneContext& ctx) override;

protected:
    // Carries out one request of the given kind for the target scene type.
    virtual void CarryOut(int kind, int target, CSceneContext& ctx) = 0;
    // Reads and clears the pending request.
    int TakeRequest();
    // Gives a new scene its controller and parent references, then its OnInit.
    void AdoptScene(IGuiContainer* scene, CSceneContext& ctx);

private:
    orvascoEngine::ref_ptr<ISceneFactory> m_factory;
    int m_targetType = 0;
};

} // namespace VDR
