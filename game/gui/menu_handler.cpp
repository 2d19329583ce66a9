/*
 * Takes a ring menu from its intro to the scene request that follows its exit. BindRing points the
 * ring's callbacks at the handler, PlayRing starts a phase, and the ring reports that phase's end
 * to OnRingDone. The choice travels in nextState, so OnSelect and UpdateCancel write it before
 * they start the exit.
 */
#include "game/gui/menu_handler.h"

#include "game/gui/circle_menu.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_container.h"
#include "game/gui/scene_context.h"
#include "game/gui/scene_requests.h"

namespace VDR {

void IMenuHandler::PlayRing(int phase, CSceneContext& ctx)
{
    if (ctx.input)
        ctx.input->SetLocked(true);
    if (!ring)
        return;
    ring->SetState(phase);
    ring->Reset(ctx);
}

void IMenuHandler::BindRing(CCircleMenu* target, const std::vector<std::string>& items)
{
    ring = target;
    if (!ring)
        return;
    CCircleMenu::CompletionHandler done;
    done.BindMember(this, &IMenuHandler::OnRingDone);
    ring->SetCompletionHandler(done);
    GuiHandler select;
    select.BindMember(this, &IMenuHandler::OnSelect);
    // The position in items is the event value: for the third name it is 2, which OnSelect hands
    // to StateOfItem.
    for (size_t i = 0; i < items.size(); ++i)
        ring->BindHandler(items[i], select, static_cast<int>(i));
}

void CRingMenuHandler::OnRingDone(int phase, CSceneContext& ctx)
{
    if (phase == kCircleIntro) {
        if (ctx.input)
            ctx.input->SetLocked(false);
        OnIntroDone(ctx);
        return;
    }
    if (phase != kCircleExit || m_menu.GetState() != kRingMenuClosing)
        return;
    ISceneRequests* requests = m_menu.GetSceneRequests();
    if (!requests)
        return;
    if (nextState == -1)
        requests->ReturnScene();
    else
        requests->CallScene(nextState, true);
}

void CRingMenuHandler::OnSelect(const orvascoEngine::ref_ptr<CGuiEvent>& event, CSceneContext& ctx)
{
    if (!event || !IsDecideEvent(event))
        return;
    nextState = StateOfItem(event->value);
    PlayRing(kCircleExit, ctx);
    m_menu.SetState(kRingMenuClosing);
}

bool CRingMenuHandler::UpdateCancel(CSceneContext& ctx)
{
    // Moving to closing makes this test fail on the next call, so one cancel starts one exit.
    if (m_menu.GetState() != kRingMenuCancelled)
        return false;
    nextState = -1;
    PlayRing(kCircleExit, ctx);
    m_menu.SetState(kRingMenuClosing);
    return true;
}

} // namespace VDR
