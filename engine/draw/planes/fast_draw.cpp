#include "engine/draw/planes/fast_draw.h"

#include <cstring>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/draw/blend_tables.h"
#include "engine/window/window.h"

namespace orvascoEngine {

namespace {

void Log(const std::string& text) { CErrorLog::Instance().Out("%s", text.c_str()); }

bool HasMemory(CFastPlane& plane)
{
    const CSurfaceInfo* info = plane.GetSurfaceInfoConst();
    return info->initialised && info->pixels && info->width > 0 && info->height > 0;
}

// The picture of a plane, kept while the plane is made again.
class CSavedPicture {
public:
    explicit CSavedPicture(CFastPlane& plane)
    {
        if (!HasMemory(plane))
            return;
        const CSurfaceInfo* info = plane.GetSurfaceInfoConst();
        int rowBytes = info->width * GetSurfaceCellBytes(info->type);
        if (rowBytes <= 0)
            return;
        m_bytes.resize(static_cast<size_t>(rowBytes) * static_cast<size_t>(info->height));
        for (int y = 0; y < info->height; ++y)
            std::memcpy(m_bytes.data() + static_cast<size_t>(y) * rowBytes, info->CellAt(0, y),
                        static_cast<size_t>(rowBytes));
        Size size{info->width, info->height};
        m_info.Init(m_bytes.data(), rowBytes, &size, info->type);
        m_saved = true;
    }
    // Copies the picture into the plane's new memory (converting the layout when it changed).
    void CopyInto(CFastPlane& plane)
    {
        // Not a draw of a frame: the plane's own copy, which the back plane counts as a change.
        if (m_saved && HasMemory(plane))
            plane.IPlaneSurface::Blt(BlitCopy, &m_info, nullptr, nullptr);
    }

private:
    std::vector<std::uint8_t> m_bytes;
    CSurfaceInfo m_info;
    bool m_saved = false;
};

// Copies the rc area of source to (x, y) of dest, both of one layout, cut to both surfaces.
// The presented picture is a plain copy of cells: a Palette8 display has no copy blit of its
// own layout.
void CopyArea(CFastPlane& dest, CFastPlane& source, int x, int y, Rect rc)
{
    const CSurfaceInfo* from = source.GetSurfaceInfoConst();
    const CSurfaceInfo* to = dest.GetSurfaceInfoConst();
    const int cell = GetSurfaceCellBytes(from->type);
    if (cell == 0 || from->type != to->type)
        return;
    auto cut = [](int& low, int& high, int& at, int size, int destSize) {
        if (low < 0) {
            at -= low;
            low = 0;
        }
        if (high > size)
            high = size;
        if (at < 0) {
            low -= at;
            at = 0;
        }
        if (at + (high - low) > destSize)
            high = low + (destSize - at);
    };
    cut(rc.left, rc.right, x, from->width, to->width);
    cut(rc.top, rc.bottom, y, from->height, to->height);
    if (rc.IsEmpty())
        return;
    ScopedSurfaceLock fromLock(*source.GetSurfaceInfo(), SurfaceAccess::Read);
    ScopedSurfaceLock toLock(*dest.GetSurfaceInfo());
    if (!fromLock.Locked() || !toLock.Locked())
        return;
    const size_t bytes = static_cast<size_t>(rc.right - rc.left) * static_cast<size_t>(cell);
    for (int row = rc.top; row < rc.bottom; ++row)
        std::memcpy(to->CellAt(x, y + row - rc.top), from->CellAt(rc.left, row), bytes);
}

} // namespace

SurfaceType GetDisplaySurfaceType(const platform::DisplayFormat& f)
{
    const int bpp = f.bitsPerPixel;
    const std::uint32_t r = f.redMask, g = f.greenMask, b = f.blueMask;
    if (bpp == 8)
        return Palette8;
    if (bpp == 16) {
        if (r == 0xF800 && g == 0x07E0 && b == 0x001F)
            return RGB565;
        if (r == 0x7C00 && g == 0x03E0 && b == 0x001F)
            return RGB555;
        Log(SJIS("CDirectDrawSurfaceManager::16bppの不明ピクセルフォーマット検出"));
    } else if (bpp == 24 || bpp == 32) {
        if (r == 0xFF0000 && g == 0x00FF00 && b == 0x0000FF)
            return bpp == 24 ? RGB888 : XRGB8888;
        if (r == 0x0000FF && g == 0x00FF00 && b == 0xFF0000)
            return bpp == 24 ? BGR888 : XBGR8888;
        Log(bpp == 24 ? SJIS("CDirectDrawSurfaceManager::24bppの不明ピクセルフォーマット検出")
                      : SJIS("CDirectDrawSurfaceManager::32bppの不明ピクセルフォーマット検出"));
    } else {
        Log(SJIS("CDirectDrawSurfaceManager::bpp不明のピクセルフォーマット検出"));
        CErrorLog::Instance().Out("nBpp=%d BMask=0x%x BMask=0x%x BMask=0x%x", bpp, r, g, b);
        return SurfaceUnknown;
    }
    CErrorLog::Instance().Out("BMask=0x%x BMask=0x%x BMask=0x%x", r, g, b);
    return SurfaceUnknown;
}

CFastDraw::CFastDraw() : CFastDraw(platform::Presenter()) {}

CFastDraw::CFastDraw(platform::IPresenter& presenter)
    : m_presenter(presenter), m_primaryPlane(this), m_conversionPlane(this), m_backPlane(this)
{
    CFastDrawRegistry::SetCurrent(this);
    if (CWindow* window = Window()) {
        m_width = window->GetOptions().width;
        m_height = window->GetOptions().height;
    }
    m_window = CAppManager::GetCurrentHWnd();
    CAppManager::GetInstance()->Add(static_cast<IAppDisplay*>(this));
    CAppManager::AddMessageHook(this);
    m_primaryPlane.SetSystemMemory(false);
    m_backPlane.SetKeepContents(true);
    EnsureWeightTables();
}

CFastDraw::~CFastDraw()
{
    CAppManager::RemoveMessageHook(this);
    CAppManager::GetInstance()->Remove(static_cast<IAppDisplay*>(this));
    // The planes are destroyed with the members; a registry entry left behind would point at a
    // destroyed device, so the thread's entry goes when it is this one.
    if (!CFastDrawRegistry::IsAbsent() && CFastDrawRegistry::GetCurrent() == this)
        CFastDrawRegistry::SetCurrent(nullptr);
    // So does the factory bound to it: the thread is left with none (a plane asked of it then is
    // a misuse, not a plane of a device that went), and a factory kept elsewhere (a load cache's)
    // makes planes of the thread's display of the moment.
    if (m_factory) {
        m_factory->ForgetDisplay(this);
        if (CPlaneFactoryRegistry::GetFactory().get() == m_factory.get())
            CPlaneFactoryRegistry::SetFactory(ref_ptr<IPlaneFactory>());
    }
}

CFastDraw* CFastDraw::CreateForThread()
{
    auto* draw = new CFastDraw();
    draw->m_factory = ref_ptr<CFastPlaneFactory>(new CFastPlaneFactory(draw), true);
    CPlaneFactoryRegistry::SetFactory(draw->m_factory);
    return draw;
}

CWindow* CFastDraw::Window() const { return dynamic_cast<CWindow*>(CAppManager::GetInstance()->GetCurrentWindow()); }

void CFastDraw::GetDisplaySize(int* width, int* height)
{
    *width = m_width;
    *height = m_height;
}

int CFastDraw::OnMessage(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam)
{
    if (message == platform::kMessageActivateApp && wParam != 0)
        m_needsRestore = true;
    // The window's picture may be gone: shown again, exposed, restored or activated.
    if (message == platform::kMessagePaint || message == platform::kMessageSize ||
        (message == platform::kMessageActivateApp && wParam != 0))
        m_presentDue = true;
    return 0;
}

int CFastDraw::SetDisplay(bool fullScreen, int width, int height, int bpp)
{
    if (width != 0)
        m_width = width;
    if (height != 0)
        m_height = height;
    m_bpp = bpp != 0 ? bpp : 16;
    ApplyDisplayMode(fullScreen);
    return 0;
}

int CFastDraw::ApplyDisplayMode(bool fullScreen)
{
    BeginChangeDisplay();
    if (fullScreen)
        TestDisplayMode(m_width, m_height, true, m_bpp);
    // Does nothing when full screen was set; so a refused full screen falls back to a window.
    TestDisplayMode(m_width, m_height, false, 0);
    return EndChangeDisplay() != 0 ? 2 : 0;
}

void CFastDraw::BeginChangeDisplay()
{
    m_changeLock.Enter();
    // The picture is carried over to the new planes as drawn.
    m_backPlane.SetRebuilding(true);
    m_changeInProgress = true;
    m_modeSwitched = false;
    m_conversionPlane.Release();
    m_primaryPlane.Release();
}

void CFastDraw::TestDisplayMode(int width, int height, bool fullScreen, int bpp)
{
    if (!m_changeInProgress)
        return;
    m_modeSwitched = m_modeSwitched || m_fullScreen != fullScreen || m_fullScreen;
    CWindow* window = Window();
    if (m_modeSwitched && window)
        window->MarkScreenModePending();
    m_fullScreen = fullScreen;
    if (m_presenter.SetMode(fullScreen, width, height, bpp) != 0) {
        Log(fullScreen ? SJIS("CFastDraw::TestDisplayModeのSetDisplayModeに失敗")
                       : SJIS("CFastDraw::TestDisplayModeのSetCooperativeLevelにDDSC_NORMALで失敗"));
        return;
    }
    m_displayType = GetDisplaySurfaceType(m_presenter.GetDisplayFormat());
    if (m_primaryPlane.CreatePrimary(nullptr, width, height) != 0) {
        Log(SJIS("CFastDraw::TestDisplayModeでCreatePrimaryに失敗"));
        return;
    }
    if (m_displayType == Palette8)
        m_backPlane.SetAsDib(true);
    // The back plane is made again in the new layout; its picture is carried over.
    CSavedPicture picture(m_backPlane);
    if (m_backPlane.CreateSecondary(m_primaryPlane, nullptr) != 0) {
        Log(SJIS("CFastDraw::TestDisplayModeでCreateSecondaryに失敗"));
        return;
    }
    picture.CopyInto(m_backPlane);
    if (m_displayType == Palette8)
        m_conversionPlane.InnerCreateSurface(width, height, false, true);
    if (window) {
        window->SetFullScreenFlag(fullScreen);
        window->ApplyScreenMode();
    }
    m_width = width;
    m_height = height;
    m_bpp = bpp;
    m_changeInProgress = false;
}

int CFastDraw::EndChangeDisplay()
{
    if (m_changeInProgress) {
        Log(SJIS("CFastDraw::BeginChangeDisplay～EndChangeDisplayに失敗"));
        m_backPlane.SetRebuilding(false);
        m_presentDue = true;
        m_changeLock.Leave();
        return 1;
    }
    if (CWindow* window = Window()) {
        window->ShowCursor(!m_fullScreen);
        window->SetClientSize(m_width, m_height);
        window->SetFullScreenFlag(m_fullScreen);
        window->ApplyScreenMode();
    }
    RestoreAll();
    m_backPlane.SetRebuilding(false);
    m_presentDue = true;
    m_changeLock.Leave();
    return 0;
}

void CFastDraw::ApplyBrightness(int level)
{
    if (m_brightness != 256)
        m_backPlane.Fade(static_cast<std::uint8_t>(level & 0xFF), nullptr);
}

void CFastDraw::EndHiddenFrame()
{
    m_backPlane.EndFrame();
    m_presentDue = true;
}

void CFastDraw::Present(const Rect* srcRect, bool runHooks)
{
    CWindow* window = Window();
    if (window && window->IsMinimized()) {
        EndHiddenFrame();
        return;
    }
    if (m_needsRestore) {
        // The frame after an activation pumps the pending messages and shows nothing.
        EndHiddenFrame();
        IApplication* app = CAppManager::GetInstance()->FindCurrentApp();
        if (app && !app->IsThreadValid())
            return;
        m_needsRestore = false;
        return;
    }
    if (!HasMemory(m_primaryPlane)) {
        EndHiddenFrame();
        return;
    }
    if (runHooks) {
        m_frameHooks.CallSecond(&m_backPlane);
        if (!m_paintHooks.IsEmpty()) {
            if (CDeviceContext* dc = m_backPlane.BeginPaint()) {
                m_paintHooks.CallFirst(dc);
                m_backPlane.EndPaint();
            }
        }
        m_postHooks.CallSecond(&m_backPlane);
        ApplyBrightness(m_brightness);
    }
    // A still picture is shown once: the window keeps it until an event asks for it again.
    const bool changed = m_backPlane.EndFrame();
    // A shake's strips take the back plane's fill colour.
    const std::uint32_t strips = m_shakeX != 0 || m_shakeY != 0 ? m_backPlane.GetFillColor() : 0;
    if (!changed && !m_presentDue && !srcRect && m_shakeX == m_shownShakeX && m_shakeY == m_shownShakeY &&
        strips == m_shownStrips)
        return;
    CFastPlane* source = &m_backPlane;
    if (m_primaryPlane.GetSurfaceType() == Palette8) {
        m_conversionPlane.BltFast(m_backPlane, 0, 0, nullptr, nullptr, nullptr, 0);
        source = &m_conversionPlane;
    }
    if (!HasMemory(*source)) {
        m_presentDue = true;
        return;
    }
    int refused = 0;
    if (!PresentStraight(*source, srcRect, refused)) {
        // A part goes onto the picture last shown; when that was shown straight from the
        // source, the primary is first made whole from the source.
        if (srcRect && m_primaryBehind)
            ComposeShaken(*source, nullptr);
        ComposeShaken(*source, srcRect);
        m_primaryBehind = false;
        const CSurfaceInfo* primary = m_primaryPlane.GetSurfaceInfoConst();
        refused = m_presenter.PresentFrame(primary->pixels, primary->pitch, primary->width, primary->height);
    }
    // Part of the picture, or a refused present, leaves the next frame to present whole.
    m_presentDue = srcRect != nullptr || refused != 0;
    m_shownShakeX = m_shakeX;
    m_shownShakeY = m_shakeY;
    m_shownStrips = strips;
    ++m_presented;
}

bool CFastDraw::PresentStraight(CFastPlane& source, const Rect* srcRect, int& refused)
{
    if (srcRect || m_shakeX != 0 || m_shakeY != 0)
        return false;
    const CSurfaceInfo* from = source.GetSurfaceInfoConst();
    const CSurfaceInfo* primary = m_primaryPlane.GetSurfaceInfoConst();
    if (from->type != primary->type || from->width != primary->width || from->height != primary->height)
        return false;
    ScopedSurfaceLock lock(*source.GetSurfaceInfo(), SurfaceAccess::Read);
    if (!lock.Locked())
        return false;
    refused = m_presenter.PresentFrame(from->pixels, from->pitch, from->width, from->height);
    m_primaryBehind = true;
    return true;
}

void CFastDraw::ComposeShaken(CFastPlane& source, const Rect* srcRect)
{
    const int width = m_width, height = m_height;
    Rect rc{0, 0, width, height};
    // Coordinates are the client's logical ones in a window and in full screen alike.
    if (m_shakeX == 0 && m_shakeY == 0) {
        if (srcRect)
            rc = *srcRect;
        CopyArea(m_primaryPlane, source, rc.left, rc.top, rc);
        return;
    }
    if (srcRect) {
        rc = *srcRect;
        Rect d{rc.left + m_shakeX, rc.top + m_shakeY, rc.right + m_shakeX, rc.bottom + m_shakeY};
        if (d.left < 0) {
            rc.left -= d.left;
            d.left = 0;
        }
        if (d.top < 0) {
            rc.top -= d.top;
            d.top = 0;
        }
        if (d.right > width) {
            rc.right -= d.right - width;
            d.right = width;
        }
        if (d.bottom > height) {
            rc.bottom -= d.bottom - height;
            d.bottom = height;
        }
        if (d.IsEmpty() || rc.IsEmpty())
            return;
        CopyArea(m_primaryPlane, source, d.left, d.top, rc);
        return;
    }
    Rect d{0, 0, width, height};
    if (m_shakeX > 0) {
        rc.right -= m_shakeX;
        d.left += m_shakeX;
    } else {
        rc.left -= m_shakeX;
        d.right += m_shakeX;
    }
    if (m_shakeY > 0) {
        rc.bottom -= m_shakeY;
        d.top += m_shakeY;
    } else {
        rc.top -= m_shakeY;
        d.bottom += m_shakeY;
    }
    // The strips take the source's fill colour in the presented layout.
    m_primaryPlane.SetFillColor(source.GetFillColor());
    auto fill = [this](int left, int top, int right, int bottom) {
        Rect strip{left, top, right, bottom};
        if (!strip.IsEmpty())
            m_primaryPlane.Clear(&strip);
    };
    fill(0, 0, width, d.top);
    CopyArea(m_primaryPlane, source, d.left, d.top, rc);
    fill(0, d.top, d.left, d.bottom);
    fill(d.right, d.top, width, d.bottom);
    fill(0, d.bottom, width, height);
}

} // namespace orvascoEngine
