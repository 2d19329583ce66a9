#include "game/battle_demo/demo_commands.h"
#include "game/gui/scene_context.h"

#include "game/battle_demo/battle_demo_scene.h"
#include "game/battle_demo/demo_damage_display.h"
#include "game/battle_demo/demo_message_window.h"

namespace VDR {

void CDemoBackSpeedCommand::Execute(CSceneContext& ctx)
{
    CBattleDemoContext* demo = DemoContextOf(ctx);
    if (demo && demo->scene && GetState() >= 0 && GetState() < kDemoSpeedCount)
        demo->scene->Settings().speedIndex = GetState();
}

void CDemoBackLayerCommand::Execute(CSceneContext& ctx)
{
    CBattleDemoContext* demo = DemoContextOf(ctx);
    if (!demo || !demo->scene)
        return;
    CDemoSettings& settings = demo->scene->Settings();
    if (m_layer != kDemoLayerForward)
        settings.backVisible = m_visible;
    if (m_layer != kDemoLayerBack)
        settings.forwardVisible = m_visible;
}

void CDemoQuoteCommand::Execute(CSceneContext& ctx)
{
    CBattleDemoContext* demo = DemoContextOf(ctx);
    if (demo && demo->messageWindow)
        demo->messageWindow->ShowQuote(GetState(), ctx);
}

void CDemoGaugeCommand::Execute(CSceneContext& ctx)
{
    CBattleDemoContext* demo = DemoContextOf(ctx);
    if (demo && demo->scene)
        demo->scene->OnGaugeEvent(GetState());
}

void CDemoCriticalCommand::Execute(CSceneContext& ctx)
{
    CBattleDemoContext* demo = DemoContextOf(ctx);
    if (demo && demo->damageDisplay)
        demo->damageDisplay->ShowCritical(ctx);
}

} // namespace VDR
