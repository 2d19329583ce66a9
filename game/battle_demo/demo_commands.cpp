/*
 * Carries out the commands that an animation's script runs against the battle scene. Each Execute
 * asks DemoContextOf for the battle context and returns without effect when that context, or the
 * scene, message window or damage display it needs, is null. Arguments were fixed when the command
 * was built, mostly in the command's state, so Execute only forwards them or writes them into the
 * scene's settings.
 */
#include "game/battle_demo/demo_commands.h"
#include "game/gui/scene_context.h"

#include "game/battle_demo/battle_demo_scene.h"
#include "game/battle_demo/demo_damage_display.h"
#include "game/battle_demo/demo_message_window.h"
#include "game/gui/symbol_keywords.h"

namespace VDR {

namespace {

// The frame-script commands count their words as they steer the running animation.
VDR_KEYWORD_FAMILY(g_backVelocityWords, KeywordGroup::BattleAnimation, "back velocity", ClipBackVelocityKeywords);
VDR_KEYWORD_FAMILY(g_backLayerWords, KeywordGroup::BattleAnimation, "back layer", ClipBackLayerKeywords);
VDR_KEYWORD_FAMILY(g_gaugeEventWords, KeywordGroup::BattleAnimation, "gauge event", ClipGaugeEventKeywords);

} // namespace

void CDemoBackSpeedCommand::Execute(CSceneContext& ctx)
{
    CBattleDemoContext* demo = DemoContextOf(ctx);
    // The range test comes before the count and the write, so an index outside 0 to
    // kDemoSpeedCount - 1 leaves the current speed as it was.
    if (demo && demo->scene && GetState() >= 0 && GetState() < kDemoSpeedCount) {
        VDR_KEYWORD_HIT(g_backVelocityWords, GetState());
        demo->scene->Settings().speedIndex = GetState();
    }
}

void CDemoBackLayerCommand::Execute(CSceneContext& ctx)
{
    CBattleDemoContext* demo = DemoContextOf(ctx);
    if (!demo || !demo->scene)
        return;
    CDemoSettings& settings = demo->scene->Settings();
    VDR_KEYWORD_HIT(g_backLayerWords, m_layer);
    // Each test excludes the opposite layer instead of naming its own, so kDemoLayerAll (0) passes
    // both and sets both flags. Layer 1 changes only backVisible, and layer 2 only forwardVisible.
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
    if (demo && demo->scene) {
        VDR_KEYWORD_HIT(g_gaugeEventWords, GetState());
        demo->scene->OnGaugeEvent(GetState());
    }
}

void CDemoCriticalCommand::Execute(CSceneContext& ctx)
{
    CBattleDemoContext* demo = DemoContextOf(ctx);
    if (demo && demo->damageDisplay)
        demo->damageDisplay->ShowCritical(ctx);
}

} // namespace VDR
