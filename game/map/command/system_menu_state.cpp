/*
 * Runs the system menu as a map state. Reset builds the menu and binds its choice to OnChoice,
 * OnInit puts it at the pointer, and Process then hands each pass to the menu itself. If the build
 * fails there is no menu, and Update returns the state, so the caller is not left waiting. A
 * choice ends the map, asks for the program's end or goes back to the caller.
 */
#include "game/map/command/system_menu_state.h"

#include "engine/core/error_log.h"
#include "game/gui/game_input.h"
#include "game/gui/panel.h"
#include "game/gui/system_menu.h"
#include "game/map/world/flow_arguments.h"
#include "game/map/world/world.h"

namespace VDR {

CSystemMenuState::CSystemMenuState() = default;
CSystemMenuState::~CSystemMenuState() = default;

void CSystemMenuState::Reset(CSceneContext& ctx)
{
    CSlgWorld* world = AsWorld(ctx);
    auto menu = std::make_unique<CSystemMenu>();
    if (!menu->Build(world ? world->guiDef : nullptr)) {
        orvascoEngine::CErrorLog::Instance().Out("map: no panel \"EXIT\"; the system menu answers at once");
        return;
    }
    menu->SetParentPointer(this);
    menu->choiceHandler.BindMember(this, &CSystemMenuState::OnChoice);
    // Taken over only after Build succeeded, so m_menu never holds a half-built menu and the null
    // checks below are enough.
    m_menu = std::move(menu);
}

void CSystemMenuState::OnInit(CSceneContext& ctx)
{
    if (!m_menu)
        return;
    int x = 0, y = 0;
    if (ctx.input)
        ctx.input->GetPointerPos(&x, &y);
    // Where the pointer opened it, but whole on the screen.
    if (m_menu->Panel())
        PlaceOnScreen(*m_menu, *m_menu->Panel(), x, y);
    else {
        m_menu->SetX(x);
        m_menu->SetY(y);
    }
    m_menu->Reset(ctx);
}

void CSystemMenuState::Process(CSceneContext& ctx)
{
    // The menu takes the place of the base processing, which runs only when there is no menu.
    if (m_menu)
        m_menu->Process(ctx);
    else
        CSimpleState::Process(ctx);
}

void CSystemMenuState::Update(CSceneContext& ctx)
{
    // Only without a menu: the state returns as cancelled.
    if (!m_menu)
        ReturnState();
}

void CSystemMenuState::OnChoice(int choice, CSceneContext& ctx)
{
    switch (choice) {
    case CSystemMenu::kGoTitle:
        MapEndResult{MapEndResult::kLeftForTitle}.Push(ctx);
        if (ctx.ownScene)
            ctx.ownScene->SetState(CSlgStateStack::kMapEndState);
        if (ctx.input) {
            ctx.input->SetLocked(true);
            ctx.input->SetCursorVisible(false);
        }
        break;
    case CSystemMenu::kEndGame:
        if (ctx.gameRoot)
            ctx.gameRoot->RequestQuit();
        break;
    case CSystemMenu::kCancel:
        // Stays locked while control goes back; CTurnMenu unlocks it once its ring has finished
        // opening again.
        if (ctx.input)
            ctx.input->SetLocked(true);
        ReturnState();
        break;
    default:
        break;
    }
}

} // namespace VDR
