/*
 * Carries out what map states ask of their stack and turns away calls and jumps that lead nowhere.
 * CarryOut checks the target against the factory and the depth limit, and whatever passes goes on
 * to CSceneStack. AsWorld takes a state from the general context to the map's world.
 */
#include "game/map/states/state_stack.h"

#include "engine/core/error_log.h"
#include "game/gui/scene_context.h"
#include "game/map/world/battle_data.h"
#include "game/map/world/world.h"

namespace VDR {

CSlgSceneContext::CSlgSceneContext(CSlgWorld& world) : CSceneContext(world.variables), world(world) {}

CSlgWorld* AsWorld(CSceneContext& ctx)
{
    auto* map = dynamic_cast<CSlgSceneContext*>(&ctx);
    return map ? &map->world : nullptr;
}

void CSlgStateStack::OnExitRequest(CSceneContext& ctx)
{
    if (GetParent())
        GetParent()->SetState(m_exitState);
}

void CSlgStateStack::CarryOut(int kind, int target, CSceneContext& ctx)
{
    const bool call = kind == SceneRequestCall || kind == SceneRequestCallKeep;
    const bool jump = kind == SceneRequestJump;
    if (call || jump) {
        // Without a factory no id counts as existing. Only calls are held to the depth limit: at
        // depth 63 one still goes through, at 64 it is refused.
        bool exists = GetFactory() && GetFactory()->CanCreate(target);
        bool tooDeep = call && Depth() >= kMaxDepth;
        if (tooDeep) {
            CSlgWorld* world = AsWorld(ctx);
            const std::string file = world && world->BattleData() ? world->BattleData()->SourceFile() : std::string();
            orvascoEngine::CErrorLog::Instance().Out("map states: call of %d refused at depth %d (battle list \"%s\")",
                                                     target, Depth(), file.c_str());
        }
        if (!exists || tooDeep) {
            // Nothing would ever return from an entry without a state: answer the call now.
            if (call) {
                // The reference keeps the caller alive until its OnMessage is through, even if the
                // handler makes the stack drop it.
                orvascoEngine::ref_ptr<IGuiContainer> top = TopScene();
                if (top)
                    top->OnMessage(target, ctx);
                return;
            }
            // A jump to nothing ends the jumping state as a return would.
            CSceneStack::CarryOut(SceneRequestReturn, target, ctx);
            return;
        }
    }
    CSceneStack::CarryOut(kind, target, ctx);
}

} // namespace VDR
