// The fade completion handler of a story scene: bound to the game root's screen fade while the
// scene lives and unbound by its destructor, so the fade never calls a scene that is gone.
#pragma once

#include "game/gui/screen_fade.h"

namespace VDR {

// Frames of a story scene's fade in and out.
inline constexpr int kStoryFadeFrames = 15;
// The scene type of the title, where story scenes leave to.
inline constexpr int kStoryTitleScene = 2;

class CStoryFadeSlot {
public:
    CStoryFadeSlot() = default;
    CStoryFadeSlot(const CStoryFadeSlot&) = delete;
    CStoryFadeSlot& operator=(const CStoryFadeSlot&) = delete;
    ~CStoryFadeSlot() { ReleaseFadeCallback(m_fade, m_target); }

    template <class C>
    void Bind(IScreenFade* fade, C* scene, void (C::*member)(CSceneContext&))
    {
        m_fade = fade;
        if (!m_fade)
            return;
        IScreenFade::Handler handler;
        handler.BindMember(scene, member);
        m_fade->SetFadeCallback(handler);
        m_target = handler.Target();
    }
    // Nothing without a fade: a scene without one never leaves its fading states, which the
    // scenes' tests drive through OnFadeEnd themselves.
    void FadeOut(int frames)
    {
        if (m_fade)
            m_fade->FadeOut(frames);
    }
    void FadeIn(int frames)
    {
        if (m_fade)
            m_fade->FadeIn(frames);
    }
    IScreenFade* Fade() const { return m_fade; }

private:
    IScreenFade* m_fade = nullptr;
    const void* m_target = nullptr;  // the handler this slot bound
};

} // namespace VDR
