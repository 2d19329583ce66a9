/*
 * Holds up a scene until sound is done, as states that poll once per Update and hand control back
 * through ReturnScene. The effect wait takes its number from the script's arguments on entry and
 * lends the player an unlocked input meanwhile; the music wait keeps no data of its own.
 */
#include "game/gui/sound_states.h"

#include "game/audio/bgm_player.h"
#include "game/audio/se_helpers.h"
#include "game/audio/sound_ctrl_keywords.h"
#include "game/gui/game_input.h"
#include "game/gui/scene_context.h"
#include "game/gui/scene_requests.h"
#include "game/gui/script_commands.h"

namespace VDR {

orvascoEngine::ISoundCache* SoundCacheOf(CSceneContext& ctx)
{
    return ctx.gameRoot ? ctx.gameRoot->GetSoundCache() : nullptr;
}

void CSeState::OnInit(CSceneContext& ctx)
{
    m_sound = SeArguments::Pop(ctx).number;
    // The sound control WAIT of <se> is this wait.
    VDR_KEYWORD_HIT(g_soundCtrlWords, SoundCtrlWait);
    m_wasLocked = ctx.input && ctx.input->IsLocked();
    if (ctx.input)
        ctx.input->SetLocked(false);
}

void CSeState::Update(CSceneContext& ctx)
{
    orvascoEngine::ISoundCache* cache = SoundCacheOf(ctx);
    if (!PrepareSe(cache, m_sound) || !cache->IsPlaying(m_sound)) {
        if (ctx.input)
            ctx.input->SetLocked(m_wasLocked);
        if (ISceneRequests* owner = GetSceneRequests())
            owner->ReturnScene();
        return;
    }
    if (ctx.input && (ctx.input->GetButton(kButtonCancel) == kButtonHeld || ctx.input->GetButton(kButtonCtrl) != kButtonUp)) {
        cache->Stop(m_sound);
        // Locks the input until the next Update, which sees the effect stopped, restores the saved
        // lock and returns.
        ctx.input->SetLocked(true);
    }
}

void CWaitBgmState::Update(CSceneContext& ctx)
{
    // A missing music player is read as Stopped, so the wait ends at once.
    int state = ctx.musicPlayer ? ctx.musicPlayer->GetState() : CBgmPlayer::Stopped;
    if (state != CBgmPlayer::Stopped && state != CBgmPlayer::Playing)
        return;
    if (ISceneRequests* owner = GetSceneRequests())
        owner->ReturnScene();
}

} // namespace VDR
