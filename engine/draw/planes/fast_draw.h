// The display device of an application thread. It owns the three planes through which every
// frame reaches the screen: the back plane the game draws into, the primary plane (the picture
// as presented, in the display's layout) and, on an 8-bit display, a conversion plane. Once
// per frame Present composes the back plane into the primary (moved by the shake offset, the
// uncovered strips filled) and hands it to the platform's presenter; a whole picture that is
// neither moved nor converted goes to the presenter from the back plane itself. A frame whose
// picture is the one already shown (the back plane tells) presents nothing, unless the window
// was exposed, restored or activated or the display changed since. Display-mode changes run
// as one guarded sequence that ends by restoring every live plane.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/hook_list.h"
#include "engine/draw/geometry.h"
#include "engine/draw/planes/back_plane.h"
#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/plane_display.h"
#include "engine/runtime/app_manager.h"
#include "engine/runtime/critical_section.h"
#include "engine/runtime/message_hook.h"
#include "platform/window_system.h"

namespace orvascoEngine {

class CDeviceContext;
class CWindow;

// A presentation hook: an enabled flag and two operations with one argument.
template <class Arg>
class ICallbackHook {
public:
    virtual ~ICallbackHook() = default;
    virtual void OnFirst(Arg arg) {}
    virtual void OnSecond(Arg arg) {}
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
    bool m_enabled = true;
};

// An ordered list of presentation hooks (not owned); calls skip disabled hooks. A hook may
// add or remove hooks while it runs (see CHookList).
template <class Arg>
class CCallbackList {
public:
    void Add(ICallbackHook<Arg>* hook) { m_hooks.Add(hook); }
    void Remove(ICallbackHook<Arg>* hook) { m_hooks.Remove(hook); }
    void Clear() { m_hooks.Clear(); }
    bool IsEmpty() const { return m_hooks.IsEmpty(); }
    void CallFirst(Arg arg)
    {
        m_hooks.CallUntil([&](ICallbackHook<Arg>* hook) {
            if (hook->IsEnabled())
                hook->OnFirst(arg);
            return false;
        });
    }
    void CallSecond(Arg arg)
    {
        m_hooks.CallUntil([&](ICallbackHook<Arg>* hook) {
            if (hook->IsEnabled())
                hook->OnSecond(arg);
            return false;
        });
    }

private:
    CHookList<ICallbackHook<Arg>> m_hooks;
};

// The surface layout of a display format (unrecognised masks and depths are logged and give
// SurfaceUnknown).
SurfaceType GetDisplaySurfaceType(const platform::DisplayFormat& format);

class CFastDraw : public IMessageHook, public IAppDisplay, public CPlaneDisplayBase {
public:
    // Needs the calling thread's application window; presents through the installed presenter
    // unless given one. Becomes the thread's display device; sets no mode.
    CFastDraw();
    explicit CFastDraw(platform::IPresenter& presenter);
    CFastDraw(const CFastDraw&) = delete;
    CFastDraw& operator=(const CFastDraw&) = delete;
    ~CFastDraw() override;

    // Makes the calling thread's display device and installs the plane factory bound to it.
    static CFastDraw* CreateForThread();

    int OnMessage(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                  std::intptr_t lParam) override;
    // Once per frame; the game passes (null, true).
    virtual void Present(const Rect* srcRect, bool runHooks);
    // How many frames were handed to the presenter.
    int PresentedFrames() const { return m_presented; }

    // Always 0: width/height 0 keep the stored size; bpp 0 asks for 16.
    int SetDisplay(bool fullScreen, int width, int height, int bpp);
    // 0; 2 when neither the asked mode nor a window could be set.
    int ApplyDisplayMode(bool fullScreen);
    void BeginChangeDisplay();
    void TestDisplayMode(int width, int height, bool fullScreen, int bpp);
    // 0, or 1 when no mode could be set.
    int EndChangeDisplay();
    void ApplyBrightness(int level);

    // IPlaneDisplay: the layout of the presented picture (0 before the first mode).
    SurfaceType GetDisplayType() override { return m_displayType; }
    void GetDisplaySize(int* width, int* height) override;
    bool IsFullScreen() const { return m_fullScreen; }
    int GetBpp() const { return m_bpp; }

    // Brightness 256 leaves the picture alone; other values fade the back plane by their low
    // byte before it is shown. The shake moves the presented picture.
    void SetBrightness(int brightness) { m_brightness = brightness; }
    void SetShake(int x, int y)
    {
        m_shakeX = x;
        m_shakeY = y;
    }

    CBackPlane& GetBackPlane() { return m_backPlane; }
    CFastPlane& GetConversionPlane() { return m_conversionPlane; }
    CCallbackList<IPlaneSurface*>& FrameHooks() { return m_frameHooks; }
    CCallbackList<IPlaneSurface*>& PostHooks() { return m_postHooks; }
    CCallbackList<CDeviceContext*>& PaintHooks() { return m_paintHooks; }
    bool IsRestorePending() const { return m_needsRestore; }
    bool IsChanging() const { return m_changeInProgress; }

private:
    CWindow* Window() const;
    // Copies source's (rc) area to (x, y) of the primary.
    void ComposeShaken(CFastPlane& source, const Rect* srcRect);
    // A whole picture that needs no move, no cut and no conversion is handed to the presenter
    // from the source's own pixels, without the copy into the primary. False when it cannot be.
    bool PresentStraight(CFastPlane& source, const Rect* srcRect, int& refused);
    // A frame that shows nothing: its draws are ended and the next frame presents.
    void EndHiddenFrame();

    platform::IPresenter& m_presenter;
    bool m_fullScreen = false;
    int m_width = 640;
    int m_height = 480;
    int m_bpp = 16;
    bool m_changeInProgress = false;
    bool m_modeSwitched = false;
    int m_brightness = 256;
    int m_shakeX = 0;
    int m_shakeY = 0;
    platform::WindowHandle m_window = nullptr;
    CCallbackList<IPlaneSurface*> m_frameHooks;
    CCallbackList<IPlaneSurface*> m_postHooks;
    CCallbackList<CDeviceContext*> m_paintHooks;
    bool m_needsRestore = false;
    // The next frame presents whatever the back plane says (window events, display changes).
    bool m_presentDue = true;
    int m_shownShakeX = 0;
    int m_shownShakeY = 0;
    std::uint32_t m_shownStrips = 0;
    // The last picture was shown straight from the source: the primary does not hold it.
    bool m_primaryBehind = false;
    int m_presented = 0;
    SurfaceType m_displayType = SurfaceNone;
    // Destroyed in the order back, conversion, primary.
    CFastPlane m_primaryPlane;
    CFastPlane m_conversionPlane;
    CBackPlane m_backPlane;
    CCriticalSection m_changeLock;
    // The factory CreateForThread installed for this device; told when the device goes, as are
    // the thread's registry and whoever keeps the factory.
    ref_ptr<CFastPlaneFactory> m_factory;
};

} // namespace orvascoEngine
