#include "game/map/command/spirit_command.h"

#include "game/gui/game_input.h"
#include "game/gui/scene_context.h"

namespace VDR {

namespace {
enum : int { kSpiritRing = 26, kSpiritTarget = 27, kSpiritApply = 28, kCompactDisplay = 38 };
// The compact display's mode for a spirit.
constexpr int kDisplaySpirit = 3;
} // namespace

int TopResultOrCancel(CSceneContext& ctx)
{
    if (ctx.valueStack.empty())
        ctx.PushValue(-1);
    return ctx.TopValue();
}

void CSpiritFlowState::Update(CSceneContext& ctx)
{
    switch (GetState()) {
    case kRing: CallState(kSpiritRing); break;
    case kTarget: CallState(kSpiritTarget); break;
    case kShow:
        ctx.PushValue(kDisplaySpirit);
        CallState(kCompactDisplay);
        break;
    case kApply: CallState(kSpiritApply); break;
    case kDone:
        ReturnState();
        if (ctx.input)
            ctx.input->SetLocked(false);
        break;
    default: break;
    }
}

void CSpiritFlowState::OnMessage(int id, CSceneContext& ctx)
{
    switch (id) {
    case kSpiritRing:
        // A cancel stays on the stack as this command's result.
        if (TopResultOrCancel(ctx) < 0) {
            SetState(kDone);
        } else {
            ctx.PopValue();
            SetState(kTarget);
        }
        break;
    case kSpiritTarget: {
        const int result = TopResultOrCancel(ctx);
        ctx.PopValue();
        SetState(result < 0 ? kRing : kShow);
        break;
    }
    case kCompactDisplay: SetState(kApply); break;
    case kSpiritApply:
        ctx.PushValue(0);
        SetState(kDone);
        break;
    default: break;
    }
}

} // namespace VDR
