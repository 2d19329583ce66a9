/*
 * Plays one chapter step's script as a scene: OnInit takes the step and loads the definitions,
 * Start builds the children and compiles, and the stack then runs the script's states. The stack
 * reports back through the scene's state value. An empty stack, or a script that cannot be played,
 * sets kLeaving, and the next Update turns that into one return to the caller.
 */
#include "game/app/adv_scene.h"

#include "engine/core/error_log.h"
#include "game/adventure/adv_script.h"
#include "game/adventure/adv_states.h"
#include "game/app/config_store.h"
#include "game/app/game_main.h"
#include "game/data/scenario_table.h"
#include "game/gui/game_input.h"
#include "game/gui/scene_requests.h"

namespace VDR {

using orvascoEngine::ref_ptr;

void CAdvStateStack::OnExitRequest(CSceneContext&)
{
    if (m_owner)
        m_owner->SetState(CAdvScene::kLeaving);
}

void CAdvStateStack::Update(CSceneContext& ctx)
{
    // Before the states, so a frame that shows a message asks for the next ones and leaves
    // making them to the frames after it.
    if (CAdvContext* adv = AdvContextOf(ctx))
        adv->frameWork.Run(CAdvContext::kFrameWorkPerFrame);
    CSceneStack::Update(ctx);
}

void CAdvScene::Start(const std::string& path)
{
    m_context.guiDef = &m_guiDef;
    auto* caption = new CPlaceCaption;
    caption->Attach(m_guiDef);
    AddChild(caption, 0);
    m_context.caption = caption;
    for (int side = 0; side < 2; ++side) {
        auto* window = new CMessageWindow(side);
        window->Attach(m_guiDef);
        AddChild(window, side + 1);
        m_context.windows[side] = window;
    }
    m_stack = new CAdvStateStack(this);
    AddChild(m_stack, 3);
    m_table = new CAdvStateTable;
    RegisterAdvStates(*m_table, m_context);
    // The lambda captures this copy of the pointer and asks for the depth at each call, so the
    // stack must outlive the table's use of it.
    CAdvStateStack* stack = m_stack;
    m_table->SetDepthSource([stack] { return stack->Depth(); });
    const bool whole = LoadAdvScript(*m_table, path, m_context);
    // Asked apart from whole: a compilation that stopped early may already have added main, and
    // that must not be played.
    bool hasMain = m_table->FindFunction(kAdvMain) != nullptr;
    m_stack->SetFactory(ref_ptr<ISceneFactory>(m_table, true));
    if (hasMain && whole) {
        m_stack->JumpScene(kAdvMain);
    } else if (hasMain) {
        // Its lists stop where the compilation stopped, without the end that returns: played,
        // the scene would wait there for ever. The story goes on as after the scene.
        orvascoEngine::CErrorLog::Instance().Out("adventure: \"%s\" does not compile whole; back to the caller",
                                                 path.c_str());
        SetState(kLeaving);
    } else {
        orvascoEngine::CErrorLog::Instance().Out("adventure: no <main> in \"%s\"; back to the caller", path.c_str());
        SetState(kLeaving);
    }
}

void CAdvScene::OnInit(CSceneContext& ctx)
{
    // Popped before anything else; the step stays in variable 0, where the file lookup below reads
    // it.
    m_context.variables[0] = AdvSceneArguments::Pop(ctx).step;
    InheritContext(ctx);
    // Must come before Start, whose caption and windows attach to these definitions.
    m_guiDef.LoadFile(ConfigStore().Get("ADV"));
    const CScenarioEntry* entry = ctx.sharedEntry.get();
    Start(entry ? entry->GetStepFile(m_context.variables[0]) : std::string());
    if (ctx.input) {
        ctx.input->SetCursorVisible(false);
        ctx.input->SetLocked(true);
    }
    if (auto* root = dynamic_cast<CGameMain*>(ctx.gameRoot.get()))
        root->SetFrameSkip(false);
}

void CAdvScene::Update(CSceneContext& ctx)
{
    // Start may already have set kLeaving during OnInit, so an unplayable script leaves on the
    // first update.
    if (GetState() != kLeaving)
        return;
    SetState(kLeft); // asked once
    if (ISceneRequests* owner = GetSceneRequests())
        owner->ReturnScene();
    if (auto* root = dynamic_cast<CGameMain*>(ctx.gameRoot.get()))
        root->ApplyFrameSkip();
}

void CAdvScene::OnMessage(int, CSceneContext& ctx)
{
    if (ctx.input) {
        ctx.input->SetCursorVisible(false);
        ctx.input->SetLocked(true);
    }
}

} // namespace VDR
