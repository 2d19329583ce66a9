// Small helpers of the dictionary scenes: the fade handler's registration, finding objects in
// panels, setting and rendering texts, the pointer.
#pragma once

#include <string>

#include "game/gui/gui_object.h"
#include "game/gui/screen_fade.h"

namespace VDR {

class CTextObject;
class IGuiContainer;

// The scene's fade completion handler: bound while the scene lives and unbound by the
// destructor, so the fade never calls a scene that is gone.
class CDictFadeSlot {
public:
    CDictFadeSlot() = default;
    CDictFadeSlot(const CDictFadeSlot&) = delete;
    CDictFadeSlot& operator=(const CDictFadeSlot&) = delete;
    ~CDictFadeSlot();

    template <class C>
    void Bind(CSceneContext& ctx, C* scene, void (C::*member)(CSceneContext&))
    {
        m_fade = ScreenFadeOf(ctx);
        if (!m_fade)
            return;
        IScreenFade::Handler handler;
        handler.BindMember(scene, member);
        m_fade->SetFadeCallback(handler);
        m_target = handler.Target();
    }
    // Nothing without a fade.
    void FadeOut(int frames);
    void FadeIn(int frames);
    IScreenFade* Fade() const { return m_fade; }

private:
    IScreenFade* m_fade = nullptr;
    const void* m_target = nullptr;  // the handler this slot bound
};

namespace dict {

// Frames of the screen fades and of the music fades.
inline constexpr int kScreenFade = 15;
inline constexpr int kMusicFade = 30;
// The title's scene type.
inline constexpr int kTitleScene = 2;

// The child name of a panel; null when obj is no panel or lacks it.
CGuiObject* Find(CGuiObject* obj, const std::string& name);
// The same, logged when missing (the definitions must provide the name).
CGuiObject* Need(CGuiObject* obj, const std::string& name, const char* where);
CTextObject* NeedText(CGuiObject* obj, const std::string& name, const char* where);
// Sets and renders a text: plainly, or with 4 x 4 antialiasing.
void SetPlain(CTextObject* text, const std::string& value);
void Set4x4(CTextObject* text, const std::string& value);
// Active and visible together.
void Show(CGuiObject* obj, bool shown);
// The pointer shown and the input unlocked, or hidden and locked.
void SetPointer(CSceneContext& ctx, bool shown);
// Jumps the scene's controller to type.
void JumpTo(IGuiContainer* scene, int type);
// Takes the tooltip away.
void HideTip(CSceneContext& ctx);

} // namespace dict

} // namespace VDR
