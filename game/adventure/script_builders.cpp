#include "game/adventure/script_builders.h"

#include "game/adventure/script_keywords.h"
#include "game/gui/scene_context.h"
#include "game/gui/screen_fade.h"
#include "game/gui/script_commands.h"

namespace VDR {

void CFadeCommand::Execute(CSceneContext& ctx)
{
    int color = ctx.TopValue();
    ctx.PopValue();
    int frames = ctx.TopValue();
    ctx.PopValue();
    int direction = ctx.TopValue();
    ctx.PopValue();
    if (IScreenFade* fade = ScreenFadeOf(ctx)) {
        fade->SetFadeColor(FadeColorOf(color));
        // The overlay's names run the other way: its FadeIn clears the screen.
        if (direction == kFadeDirOut)
            fade->FadeIn(frames);
        else
            fade->FadeOut(frames);
    }
    if (CScriptPlayer* player = RunningPlayer(ctx))
        player->Yield();
}

void AppendFadeCommands(int direction, int frames, int color, CCommandList* list)
{
    list->Append(new CPushCommand(direction));
    list->Append(new CPushCommand(frames));
    list->Append(new CPushCommand(color));
    list->Append(new CFadeCommand);
}

void AppendSeStateCommands(int number, CCommandList* list, int state)
{
    list->Append(new CPushCommand(number));
    list->Append(new CCallStateCommand(state));
}

std::string AppendNumber(const std::string& text, std::int64_t n) { return text + std::to_string(n); }

} // namespace VDR
