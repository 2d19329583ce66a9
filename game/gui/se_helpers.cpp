/*
 * Starts, stops and queries sound effects in a cache, by number or by a name looked up in one
 * shared table, and provides the state that waits for an effect to end. A play first goes through
 * PrepareSe, which turns away a null cache or an effect the cache does not hold and sets the
 * volume. The table is filled from a text file whose line index is the effect number, so the sound
 * list and the names file must keep the same order.
 */
#include "game/gui/se_helpers.h"

#include "engine/files/data_file.h"
#include "game/gui/game_input.h"
#include "game/gui/scene_context.h"
#include "game/gui/scene_requests.h"
#include "game/gui/sound_ctrl_keywords.h"
#include "game/gui/sound_globals.h"

namespace VDR {

VDR_KEYWORD_FAMILY(g_soundCtrlWords, KeywordGroup::Screens, "sound control", SoundCtrlWords);

CSoundGlobals& SoundGlobals()
{
    static CSoundGlobals globals;
    return globals;
}

bool PrepareSe(orvascoEngine::ISoundCache* cache, int n)
{
    if (!cache)
        return false;
    orvascoEngine::ref_ptr<orvascoEngine::ISoundObject> sound = cache->FindSound(n);
    if (!sound)
        return false;
    // The volume is set at each request, so a changed setting reaches an effect when it is next
    // played, and on every frame of a CSeState wait.
    sound->SetVolume(SoundGlobals().soundEffectVolume);
    return true;
}

void PlaySeByName(orvascoEngine::ISoundCache* cache, const std::string& name)
{
    int n = SoundGlobals().soundEffectNames.Find(name);
    if (PrepareSe(cache, n))
        cache->PlayIfStopped(n);
}

void PlaySeByNameN(orvascoEngine::ISoundCache* cache, const std::string& name)
{
    int n = SoundGlobals().soundEffectNames.Find(name);
    if (PrepareSe(cache, n))
        cache->Play(n);
}

bool IsSePlayingByName(orvascoEngine::ISoundCache* cache, const std::string& name)
{
    return cache && cache->IsPlaying(SoundGlobals().soundEffectNames.Find(name));
}

int LoadSeNames(orvascoEngine::CNameTable* table, const std::string& path)
{
    orvascoEngine::CDataFile file;
    file.SetSizeLimit(orvascoEngine::kMaxTextFileBytes);
    int result = file.Read(path);
    std::string line;
    // The index advances with each line read: a file of "a", an empty line and "b" files "b" under
    // 2.
    for (int index = 0; file.ReadLine(&line) == 0; ++index)
        table->Add(line, index);
    file.Close();
    return result;
}

void LoadSeTable(orvascoEngine::ISoundCache* cache, const std::string& listPath, const std::string& namesPath)
{
    if (cache)
        cache->LoadList(listPath);
    LoadSeNames(&SoundGlobals().soundEffectNames, namesPath);
}

void ApplySeControl(orvascoEngine::ISoundCache* cache, int control, int n)
{
    if (!cache)
        return;
    VDR_KEYWORD_HIT(g_soundCtrlWords, control);
    switch (control) {
    case SoundCtrlStop:
        cache->Stop(n);
        return;
    case SoundCtrlPlay:
        if (PrepareSe(cache, n))
            cache->PlayIfStopped(n);
        return;
    case SoundCtrlPlayLoop:
        if (PrepareSe(cache, n))
            cache->PlayLoopIfStopped(n);
        return;
    case SoundCtrlPlayAgain:
        if (PrepareSe(cache, n))
            cache->Play(n);
        return;
    case SoundCtrlPlayLoopAgain:
        if (PrepareSe(cache, n))
            cache->PlayLoop(n);
        return;
    default:
        return;
    }
}

orvascoEngine::ISoundCache* SoundCacheOf(CSceneContext& ctx)
{
    return ctx.gameRoot ? ctx.gameRoot->GetSoundCache() : nullptr;
}

void CSeState::OnInit(CSceneContext& ctx)
{
    m_sound = ctx.TopValue();
    ctx.PopValue();
    // The lock is saved before it is cleared below; without an input object it counts as unlocked.
    m_wasLocked = ctx.input && ctx.input->IsLocked();
    if (ctx.input)
        ctx.input->SetLocked(false);
}

void CSeState::Update(CSceneContext& ctx)
{
    orvascoEngine::ISoundCache* cache = SoundCacheOf(ctx);
    // PrepareSe comes first because it also rejects a null cache, which the IsPlaying call would
    // dereference.
    if (!PrepareSe(cache, m_sound) || !cache->IsPlaying(m_sound)) {
        if (ctx.input)
            ctx.input->SetLocked(m_wasLocked);
        if (ISceneRequests* owner = GetSceneRequests())
            owner->ReturnScene();
        return;
    }
    if (ctx.input && (ctx.input->GetButton(kButtonCancel) == kButtonHeld || ctx.input->GetButton(kButtonCtrl) != 0)) {
        cache->Stop(m_sound);
        // The state does not return in this frame. The input stays locked until the next Update
        // finds the effect stopped, which puts the saved lock back and returns.
        ctx.input->SetLocked(true);
    }
}

} // namespace VDR
