/*
 * Moves the mouse pointer or the map view to a target over a number of frames, one tween step per
 * Update. OnInit takes the arguments off the value stack, aims a tween from the present position
 * to the target and enters sub-state 0. Update then writes the tween's output each frame and, at
 * its end, returns the state. Pop has to read in the reverse of the order in Values(), so a new
 * argument must be added to both.
 */
#include "game/map/states/view_states.h"

#include "game/gui/game_input.h"
#include "game/gui/scene_context.h"
#include "game/gui/script_commands.h"
#include "game/map/view/map_view.h"
#include "game/map/states/core_commands.h"
#include "game/map/world/world.h"

namespace VDR {

void PointerGlideArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void PointerGlideArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

PointerGlideArguments PointerGlideArguments::Pop(CSceneContext& ctx)
{
    PointerGlideArguments args;
    // Pushing (320, 200, 30) leaves 30 on top, so the frame count comes off first.
    args.frames = ctx.TakeValue();
    args.y = ctx.TakeValue();
    args.x = ctx.TakeValue();
    return args;
}

void ViewScrollArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void ViewScrollArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

ViewScrollArguments ViewScrollArguments::Pop(CSceneContext& ctx)
{
    ViewScrollArguments args;
    args.x = ctx.TakeValue();
    args.y = ctx.TakeValue();
    args.frames = ctx.TakeValue();
    args.easing = ctx.TakeValue();
    return args;
}

void CPointerGlideState::OnInit(CSceneContext& ctx)
{
    const PointerGlideArguments args = PointerGlideArguments::Pop(ctx);
    const int frames = args.frames;
    const int y = args.y;
    const int x = args.x;
    int px = 0, py = 0;
    if (ctx.input)
        ctx.input->GetPointerPos(&px, &py);
    m_tween = CDrawStateTween();
    m_tween.start.x = px;
    m_tween.start.y = py;
    m_tween.end.x = x;
    m_tween.end.y = y;
    m_tween.length = frames;
    m_tween.Rewind(false);
    // Held until Update reaches the tween's end; without that matching unlock the input would stay
    // locked after the glide.
    if (ctx.input)
        ctx.input->SetLocked(true);
    SetState(kGliding);
}

void CPointerGlideState::Update(CSceneContext& ctx)
{
    // Once the sub-state is kReturned further updates do nothing, so ReturnState is called only
    // once.
    if (GetState() != kGliding)
        return;
    m_tween.StepForward();
    if (ctx.input)
        ctx.input->SetPointerPos(m_tween.output.x, m_tween.output.y);
    if (m_tween.IsAtEnd()) {
        SetState(kReturned);
        ReturnState();
        if (ctx.input)
            ctx.input->SetLocked(false);
    }
}

void CViewScrollState::OnInit(CSceneContext& ctx)
{
    const ViewScrollArguments args = ViewScrollArguments::Pop(ctx);
    int x = args.x;
    int y = args.y;
    const int frames = args.frames;
    const int easing = args.easing;
    CSlgWorld* world = AsWorld(ctx);
    VDR_KEYWORD_HIT(g_scrollTypeWords, 2);
    int vx = 0, vy = 0;
    if (world && world->map)
        world->map->GetPosition(&vx, &vy);
    // A kept axis gets the same start and end: from a view at (100, 40), x = kKeep and y = 90
    // scrolls only from 40 to 90.
    if (x == kKeep)
        x = vx;
    if (y == kKeep)
        y = vy;
    m_tween = CDrawStateTween();
    m_tween.start.x = vx;
    m_tween.start.y = vy;
    m_tween.end.x = x;
    m_tween.end.y = y;
    m_tween.length = frames;
    m_tween.edging = easing;
    m_tween.Rewind(false);
    SetState(kScrolling);
}

void CViewScrollState::Update(CSceneContext& ctx)
{
    if (GetState() != kScrolling)
        return;
    m_tween.StepForward();
    CSlgWorld* world = AsWorld(ctx);
    if (world && world->map) {
        world->map->SetX(m_tween.output.x);
        world->map->SetY(m_tween.output.y);
    }
    if (m_tween.IsAtEnd()) {
        SetState(kReturned);
        ReturnState();
    }
}

} // namespace VDR
