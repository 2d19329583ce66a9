/*
 * Looks up sound effects by name or number, gives them the shared effect volume and starts them
 * through the cache. The play paths go through PrepareSe first, so a missing cache or an effect
 * that is not held ends quietly without a play.
 */
#include "game/audio/se_helpers.h"

#include <string>

#include "engine/core/error_log.h"
#include "engine/files/name_list.h"
#include "game/audio/sound_ctrl_keywords.h"
#include "game/audio/sound_globals.h"

namespace VDR {

VDR_KEYWORD_FAMILY(g_soundCtrlWords, KeywordGroup::Screens, "sound control", SoundCtrlWords);

CSoundGlobals& SoundGlobals()
{
    // Built on the first call, which is when its references bind to the boot tables.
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
    // Set before each play, so a changed setting reaches an effect when it is next started.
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

void LoadSeTable(orvascoEngine::ISoundCache* cache, const std::string& listPath, const std::string& namesPath)
{
    if (cache)
        cache->LoadList(listPath);
    // A name's line is its effect number, so this list has to follow the numbering of the cache's
    // list.
    orvascoEngine::LoadNameList(&SoundGlobals().soundEffectNames, namesPath);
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
    // Pause, replay, the fades and wait end here, counted but without effect.
    default:
        return;
    }
}

} // namespace VDR
