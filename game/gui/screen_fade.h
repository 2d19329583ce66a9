// The full-screen fade as scenes, states and script commands drive it. The overlay manager of
// the game root implements it; objects below the application reach it through the context.
#pragma once

#include <cstdint>

#include "engine/core/ref_ptr.h"
#include "game/gui/scene_context.h"

namespace VDR {

class IScreenFade {
public:
    using Handler = orvascoEngine::function_callback<void(CSceneContext&)>;

    virtual ~IScreenFade() = default;
    // Towards full opacity of the fade colour over frames frames.
    virtual void FadeOut(int frames) = 0;
    // Towards transparency over frames frames.
    virtual void FadeIn(int frames) = 0;
    // True while no fade runs.
    virtual bool IsFadeIdle() const = 0;
    // The fade colour, 0x00RRGGBB.
    virtual void SetFadeColor(std::uint32_t color) = 0;
    // Called when a fade ends; replaces the handler set before.
    virtual void SetFadeCallback(const Handler& handler) = 0;
    virtual const Handler& GetFadeCallback() const = 0;
};

// Lets go of the fade's end handler only while it is still the one bound to target: a scene
// called over a kept caller binds its own, and whichever ends first must not wipe the other's.
void ReleaseFadeCallback(IScreenFade* fade, const void* target);

// The fade of the context's game root; null without a root or without a fade.
inline IScreenFade* ScreenFadeOf(const CSceneContext& ctx)
{
    return ctx.gameRoot.get() ? ctx.gameRoot.get()->GetScreenFade() : nullptr;
}

} // namespace VDR
