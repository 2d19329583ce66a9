#include "game/adventure/script_builders.h"

#include "game/adventure/script_keywords.h"
#include "game/gui/scene_context.h"
#include "game/gui/screen_fade.h"
#include "game/gui/script_commands.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// A fade counts its direction and colour as it starts (adventure and map scripts alike).
VDR_KEYWORD_FAMILY(g_fadeDirWords, KeywordGroup::Adventure, "fade direction", FadeDirKeywords);
VDR_KEYWORD_FAMILY(g_fadeColorWords, KeywordGroup::Adventure, "fade colour", FadeColorKeywords);
} // namespace

// A side counts as the adventure's message or window command acts on the window of that side.
VDR_KEYWORD_FAMILY(g_sideWords, KeywordGroup::Adventure, "window side", SideKeywords);
// A wait kind counts as its wait begins: the compilers mark the word on the call of the wait
// state, since SE and FADE call the same state.
VDR_KEYWORD_FAMILY(g_waitKindWords, KeywordGroup::Adventure, "wait kind", WaitKindKeywords);

// A hero or expert test counts as it reads the progress: the compilers of the adventure and
// map scripts decide the test while they read it, against the progress of that moment.
VDR_KEYWORD_FAMILY(g_heroWords, KeywordGroup::Adventure, "hero test", HeroKeywords);
VDR_KEYWORD_FAMILY(g_expertWords, KeywordGroup::Adventure, "expert test", ExpertKeywords);
// Counted by the adventure states as they act on a window, the items or the scenario.
VDR_KEYWORD_FAMILY(g_stateCtrlWords, KeywordGroup::Adventure, "state control", StateCtrlKeywords);
VDR_KEYWORD_FAMILY(g_itemCtrlWords, KeywordGroup::Adventure, "item control", ItemCtrlKeywords);
VDR_KEYWORD_FAMILY(g_scenarioHookWords, KeywordGroup::Adventure, "scenario hook", ScenarioHookKeywords);

void CFadeCommand::Execute(CSceneContext& ctx)
{
    const FadeArguments args = FadeArguments::Pop(ctx);
    if (IScreenFade* fade = ScreenFadeOf(ctx)) {
        VDR_KEYWORD_HIT(g_fadeDirWords, args.direction);
        VDR_KEYWORD_HIT(g_fadeColorWords, args.color);
        fade->SetFadeColor(FadeColorOf(args.color));
        // The overlay's names run the other way: its FadeIn clears the screen.
        if (args.direction == kFadeDirOut)
            fade->FadeIn(args.frames);
        else
            fade->FadeOut(args.frames);
    }
    if (CScriptPlayer* player = RunningPlayer(ctx))
        player->Yield();
}

void FadeArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void FadeArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

FadeArguments FadeArguments::Pop(CSceneContext& ctx)
{
    FadeArguments args;
    args.color = ctx.TakeValue();
    args.frames = ctx.TakeValue();
    args.direction = ctx.TakeValue();
    return args;
}

void AppendFadeCommands(int direction, int frames, int color, CCommandList* list)
{
    FadeArguments{direction, frames, color}.Append(list);
    list->Append(new CFadeCommand);
}

void AppendSeStateCommands(int number, CCommandList* list, int state)
{
    SeArguments{number}.Append(list);
    list->Append(new CCallStateCommand(state));
}

std::string AppendNumber(const std::string& text, std::int64_t n) { return text + std::to_string(n); }

} // namespace VDR
