/*
 * Clears the fade's end handler by comparing bound addresses; null arguments change nothing.
 */
#include "game/gui/screen_fade.h"

namespace VDR {

void ReleaseFadeCallback(IScreenFade* fade, const void* target)
{
    if (fade && target && fade->GetFadeCallback().Target() == target)
        fade->SetFadeCallback(IScreenFade::Handler());
}

} // namespace VDR
