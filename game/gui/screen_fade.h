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
};

// The fade of the context's game root; null without a root or without a fade.
inline IScreenFade* ScreenFadeOf(const CSceneContext& ctx)
{
    return ctx.gameRoot.get() ? ctx.gameRoot.get()->GetScreenFade() : nullptr;
}

} // namespace VDR
