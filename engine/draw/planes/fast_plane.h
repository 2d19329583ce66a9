// The engine's plane: memory in the display's layout, in an alpha layout, or of an explicit
// layout, placed by the rules of InnerCreateSurface; rebuilt by Restore after a display change.
//
// Use: planes come from the thread's factory (CPlane's default constructor); CreateSurface
// makes memory (keyed by its top-left pixel unless a key is set afterwards), Load reads an image
// file in the display's layout ("#notdefined#" loads nothing and succeeds). The display device
// makes its primary and back planes with CreatePrimary and CreateSecondary.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/draw/planes/pixel_memory.h"
#include "engine/draw/planes/plane_display.h"
#include "engine/draw/planes/plane_surface.h"

namespace orvascoEngine {

class CDeviceContext;
class CDibSurface;

class CFastPlane : public IPlaneSurface {
public:
    // The owner is not owned; null means the calling thread's display.
    explicit CFastPlane(IPlaneDisplay* owner = nullptr);
    ~CFastPlane() override;

    int GetPlaneKind() override { return 1; }
    // Writes the size; 1 when the plane holds no memory.
    int GetSize(int* width, int* height) override;
    int Resize(int width, int height) override;
    // Memory of an explicit layout (released first when the plane holds some): 0; 1 for a
    // layout without memory (0-2, 9, above 13), an empty size or no memory to be had.
    int CreateSurfaceOfType(int width, int height, SurfaceType type) override;
    int Load(const std::string& fileName) override;
    // Keeps the picture's memory where CreateSurfaceOfType would have made memory of that
    // layout and pitch itself; copies it otherwise (a DIB-backed plane).
    int TakeDecodedPicture(CDecodedPicture& picture) override;
    int Release() override;
    ref_ptr<IPlaneSurface> CreateSameKind() override;

    // Memory for the display: with alpha in the display's alpha layout. 0, or InnerCreateSurface's result.
    virtual int CreateSurface(int width, int height, bool alpha);
    virtual bool IsAlpha() { return m_alphaCells; }
    // Rebuilds the plane in the current display's layout; see the source for the keep rules.
    virtual int Restore();
    // Draws the plane's contents again after a rebuild; text planes override it.
    virtual int RedrawContents() { return 0; }
    virtual int InnerLoad(const std::string& fileName);
    // 0; 1 empty size or no display for display memory; 2 display memory could not be made.
    virtual int InnerCreateSurface(int width, int height, bool alpha, bool displayFormat);

    int CreatePrimary(bool* pageFlip, int width, int height);
    int CreateSecondary(CFastPlane& primary, bool* pageFlip);
    // A plain copy of source to (x, y).
    int BltFast(CFastPlane& source, int x, int y, const Size* dstSize, const Rect* srcRect, const Rect* clipRect,
                int basePoint);
    // A drawing context on the plane's memory until EndPaint; null when one is already held or
    // the layout cannot be drawn on.
    CDeviceContext* BeginPaint();
    void EndPaint();
    IPlaneDisplay* GetDraw() const;
    // The display is going: the plane no longer names it, nor stands in its list.
    void ForgetDisplay(IPlaneDisplay* display);
    int SetSystemMemory(bool systemMemory)
    {
        m_systemMemory = systemMemory;
        return 0;
    }
    int ResetColorKey();
    int UpdateColorKey();

    // Flags the display sets on its planes.
    void SetKeepContents(bool keep) { m_keepContents = keep; }
    void SetAsDib(bool asDib) { m_asDib = asDib; }
    bool IsConverted() const { return m_converted; }
    bool IsDisplayFormat() const { return m_displayFormat; }
    bool IsDib() const { return m_dib != nullptr; }
    const std::string& GetFileName() const { return m_fileName; }

protected:
    int InnerCreateSurfaceOfType(int width, int height, SurfaceType type, bool clear);

private:
    // Owned memory of w x h cells of the layout with the given pitch, from the pixel memory
    // pool; zeroed unless clearFollows is set and a fill writes all of it. False when none can
    // be had.
    bool AllocateMemory(int width, int height, SurfaceType type, int pitch, bool clearFollows);
    void JoinLiveList();

    std::unique_ptr<CDibSurface> m_dib;
    CPixelMemory m_buffer;
    std::unique_ptr<CDeviceContext> m_paint;
    bool m_converted = false;
    int m_width = 0;
    int m_height = 0;
    std::string m_fileName;
    bool m_systemMemory = true;
    bool m_alphaCells = false;
    bool m_keepContents = false;
    bool m_ownsBuffer = false;
    bool m_displayFormat = false;
    bool m_asDib = false;
    bool m_primary = false;
    IPlaneDisplay* m_owner;
    // The display whose live list holds the plane (not owned); null when none does.
    IPlaneDisplay* m_joined = nullptr;
    bool m_restoring = false;
};

// Makes CFastPlanes bound to one display.
class CFastPlaneFactory : public IPlaneFactory {
public:
    explicit CFastPlaneFactory(IPlaneDisplay* display) : m_display(display) {}
    IPlaneSurface* CreatePlane() override;
    bool PrepareLoad(const std::string& fileName, bool forLife) override;
    // The display goes: planes made later belong to the calling thread's display, as a plane
    // made with no owner does.
    void ForgetDisplay(IPlaneDisplay* display)
    {
        if (m_display == display)
            m_display = nullptr;
    }

private:
    IPlaneDisplay* m_display;
};

} // namespace orvascoEngine
