/*
 * Runs the shared script commands and builds the lists that contain them. The builders append
 * pushes ahead of the command that takes the values, so operands travel over the context's value
 * stack while the control stays in the command's state. A running command finds its player through
 * RunningPlayer, and from there the scene requests or the keyframe holder; a closing yield leaves
 * the rest of the list for a later update. The two keyframe objects at the end need no player and
 * reach their clip through their parents.
 */
#include "game/gui/script_commands.h"

#include "game/audio/bgm_player.h"
#include "game/gui/draw_holder.h"
#include "game/gui/game_input.h"
#include "game/gui/movie_clip.h"
#include "game/gui/scene_context.h"
#include "game/gui/scene_requests.h"
#include "game/audio/se_helpers.h"
#include "game/gui/sound_states.h"
#include "game/audio/sound_ctrl_keywords.h"
#include "game/audio/sound_globals.h"

namespace VDR {

namespace {

void YieldPlayer(CScriptPlayer* player)
{
    if (player)
        player->Yield();
}

// The object that holds the running player (a keyframe holder), or null.
CGuiObject* HolderOf(CScriptPlayer* player) { return player ? player->GetParent().get() : nullptr; }

} // namespace

void CPushCommand::Execute(CSceneContext& ctx) { ctx.PushValue(GetState()); }

void CYieldCommand::Execute(CSceneContext& ctx) { YieldPlayer(RunningPlayer(ctx)); }

void CCallStateCommand::Execute(CSceneContext& ctx)
{
    CScriptPlayer* player = RunningPlayer(ctx);
    if (player && player->GetSceneRequests())
        player->GetSceneRequests()->CallScene(GetState(), true);
    // The yield comes even without a controller, so the commands after this one wait for a later
    // update either way.
    YieldPlayer(player);
}

void CReturnCommand::Execute(CSceneContext& ctx)
{
    CScriptPlayer* player = RunningPlayer(ctx);
    if (player && player->GetSceneRequests())
        player->GetSceneRequests()->ReturnScene();
    YieldPlayer(player);
}

void CCursorVisibleCommand::Execute(CSceneContext& ctx)
{
    if (ctx.input)
        ctx.input->SetCursorVisible(IsVisible());
}

void CBgmCommand::Execute(CSceneContext& ctx)
{
    CBgmPlayer* music = ctx.musicPlayer;
    VDR_KEYWORD_HIT(g_soundCtrlWords, GetState());
    // Taken before the music player is looked at: without one, the pushed values must still leave
    // the stack, or a later command would take them as its own.
    const BgmArguments args = BgmArguments::Pop(GetState(), ctx);
    switch (GetState()) {
    case SoundCtrlStop:
        if (music)
            music->Stop();
        break;
    case SoundCtrlPlay: {
        if (music) {
            music->Load(args.track);
            music->Play();
        }
        break;
    }
    case SoundCtrlPause:
        if (music)
            music->Pause();
        break;
    case SoundCtrlReplay:
        if (music)
            music->Replay();
        break;
    case SoundCtrlFadeOut: {
        if (music)
            music->FadeOut(args.frames);
        break;
    }
    case SoundCtrlFadeIn: {
        if (music) {
            music->Load(args.track);
            music->FadeIn(args.frames);
        }
        break;
    }
    default:
        break;
    }
    YieldPlayer(RunningPlayer(ctx));
}

void CSeCommand::Execute(CSceneContext& ctx)
{
    // The number is popped whether or not there is a cache, which keeps the stack level with the
    // pushes.
    ApplySeControl(SoundCacheOf(ctx), GetState(), SeArguments::Pop(ctx).number);
    YieldPlayer(RunningPlayer(ctx));
}

void CHoldKeyframeCommand::Execute(CSceneContext& ctx)
{
    CScriptPlayer* player = RunningPlayer(ctx);
    if (CGuiObject* holder = HolderOf(player))
        holder->SetState(CDrawHolder::kHoldUntilRewind);
    YieldPlayer(player);
}

// Polls once per update: while the effect plays, RunAgain puts a player that honours it back on
// this command; otherwise, also without a cache, the holder's keyframe gets its one-frame length.
// The waiting case depends on the yield, since a command run again without it would loop inside
// the same update.
void CSeWaitCommand::Execute(CSceneContext& ctx)
{
    CScriptPlayer* player = RunningPlayer(ctx);
    orvascoEngine::ISoundCache* cache = SoundCacheOf(ctx);
    const int number = GetState();
    if (cache && cache->FindSound(number) && cache->IsPlaying(number)) {
        if (player)
            player->RunAgain();
    } else if (CGuiObject* holder = HolderOf(player)) {
        holder->SetState(CDrawHolder::kOneFrame);
    }
    YieldPlayer(player);
}

void AppendBgmCommands(CCommandList* list, const CSoundCommandArgs& args)
{
    // The name is resolved while the list is built, so the commands carry only its number.
    AppendBgmCommandsById(args.control, SoundGlobals().musicNames.Find(args.name), args.frames, list);
}

void AppendSeCommands(CCommandList* list, const CSoundCommandArgs& args)
{
    AppendSeCommandsById(args.control, SoundGlobals().soundEffectNames.Find(args.name), list);
}

std::vector<int> BgmArguments::Values() const
{
    switch (control) {
    case SoundCtrlPlay: return {track};
    case SoundCtrlFadeOut: return {frames};
    case SoundCtrlFadeIn: return {track, frames};
    default: return {};
    }
}

void AppendPushCommands(const std::vector<int>& values, CCommandList* list)
{
    for (int v : values)
        list->Append(new CPushCommand(v));
}

void PushValues(const std::vector<int>& values, CSceneContext& ctx)
{
    for (int v : values)
        ctx.PushValue(v);
}

void BgmArguments::Append(CCommandList* list) const { AppendPushCommands(Values(), list); }
void BgmArguments::Push(CSceneContext& ctx) const { PushValues(Values(), ctx); }

// Undoes Values from the top down: a fade-in of track 7 over 30 frames is pushed as 7, 30, so 30
// comes off first as frames and 7 second as track. Changing one order means changing the other.
BgmArguments BgmArguments::Pop(int control, CSceneContext& ctx)
{
    BgmArguments args;
    args.control = control;
    switch (control) {
    case SoundCtrlPlay: args.track = ctx.TakeValue(); break;
    case SoundCtrlFadeOut: args.frames = ctx.TakeValue(); break;
    case SoundCtrlFadeIn:
        args.frames = ctx.TakeValue();
        args.track = ctx.TakeValue();
        break;
    default: break;
    }
    return args;
}

void SeArguments::Append(CCommandList* list) const { list->Append(new CPushCommand(number)); }
void SeArguments::Push(CSceneContext& ctx) const { ctx.PushValue(number); }
SeArguments SeArguments::Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }

void AppendBgmCommandsById(int control, int track, int frames, CCommandList* list)
{
    BgmArguments{control, track, frames}.Append(list);
    list->Append(new CBgmCommand(control));
}

void AppendSeCommandsById(int control, int number, CCommandList* list)
{
    SeArguments{number}.Append(list);
    list->Append(new CSeCommand(control));
}

void AppendSeWaitCommands(int number, CCommandList* list)
{
    // The hold comes first so that the keyframe cannot run out while the wait polls the effect.
    list->Append(new CHoldKeyframeCommand());
    list->Append(new CSeWaitCommand(number));
}

namespace {

// The clip of a keyframe object: the parent of its holder.
CGuiObject* ClipOf(const CGuiObject& keyframeObject)
{
    // An object without a holder, or a holder without a parent, gives null, and both callers then
    // do nothing.
    CGuiObject* holder = keyframeObject.GetParent().get();
    return holder ? holder->GetParent().get() : nullptr;
}

} // namespace

void CStopClipCommand::Update(CSceneContext& ctx)
{
    if (CGuiObject* clip = ClipOf(*this)) {
        clip->SetState(CMovieClip::Stopped);
        clip->SetActive(false);
    }
}

void CEndClipCommand::Update(CSceneContext& ctx)
{
    if (CGuiObject* clip = ClipOf(*this))
        clip->SetState(CMovieClip::Finished);
}

} // namespace VDR
