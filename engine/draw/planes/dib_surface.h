// DIB surfaces: plain pixel memory with a device context, so that text output and picture
// rendering and the engine's blits and effects work on the same pixels. Rows lie from the top,
// each padded to a multiple of 4 bytes. CTextDibSurface draws its renderer's text into a 32-bit
// DIB: opaque on the fill colour, or antialiased by 2 x 2 or 4 x 4 supersampling into alpha,
// optionally turned a quarter clockwise for vertical writing.
//
// Use: CreateDib(w, h, bpp, forceAlpha32), then GetDC() for drawing and GetSurfaceInfo() for
// blits. Depths: 8 (layout 1, nothing blits it), 15 or 16 (RGB555), 24 (RGB888), 32 (XRGB8888,
// ARGB8888 when alpha is forced).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/ref_ptr.h"
#include "engine/draw/planes/device_context.h"
#include "engine/draw/planes/pixel_memory.h"
#include "engine/draw/planes/text_renderer.h"
#include "engine/draw/surface_info.h"

namespace orvascoEngine {

class IDibSurface {
public:
    virtual int LoadImageFile(const std::string& fileName, int bpp) = 0;
    virtual int CopyFromDC(CDeviceContext* dc, const Rect* rect, int bpp) = 0;
    virtual int SaveBmp(const std::string& fileName, const Rect* rect) = 0;
    virtual int CreateDib(int width, int height, int bpp, bool forceAlpha32) = 0;
    virtual int Clear(const Rect* rect) = 0;
    virtual int Release() = 0;
    virtual CDeviceContext* GetDC() = 0;
    virtual int GetSize(int* width, int* height) = 0;
    virtual std::uint8_t* GetBits() = 0;
    virtual CSurfaceInfo* GetSurfaceInfo() = 0;
    virtual ~IDibSurface() = default;
};

class CDibSurface : public IDibSurface {
public:
    CDibSurface();
    ~CDibSurface() override;
    CDibSurface(const CDibSurface&) = delete;
    CDibSurface& operator=(const CDibSurface&) = delete;

    // 0; 1 unreadable or undecodable file; 2 no size; 3 no DIB; 4 not drawn.
    int LoadImageFile(const std::string& fileName, int bpp) override;
    // Copies a rectangle of another context pixel by pixel: 0; 1 null rectangle or no DIB.
    int CopyFromDC(CDeviceContext* dc, const Rect* rect, int bpp) override;
    int SaveBmp(const std::string& fileName, const Rect* rect) override;
    // 0; 1 for an empty size or when the memory cannot be had. Releases the previous DIB first.
    int CreateDib(int width, int height, int bpp, bool forceAlpha32) override;
    // CreateDib for a caller that fills the whole DIB (Clear) before reading it: 32-bit memory
    // comes as the pixel memory pool gives it, not zeroed.
    int CreateDibToFill(int width, int height, int bpp, bool forceAlpha32);
    // Fills with the surface memory's fill colour.
    int Clear(const Rect* rect) override;
    int Release() override;
    CDeviceContext* GetDC() override { return m_dc.get(); }
    // 1 when there is no DIB.
    int GetSize(int* width, int* height) override;
    std::uint8_t* GetBits() override { return m_bits.get(); }
    CSurfaceInfo* GetSurfaceInfo() override { return m_surface.CheckedGet(); }

private:
    int MakeDib(int width, int height, int bpp, bool forceAlpha32, bool zero);

    CPixelMemory m_bits;
    int m_width = 0;
    int m_height = 0;
    int m_bpp = 0;
    std::unique_ptr<CDeviceContext> m_dc;
    ref_ptr<CSurfaceInfo> m_surface;
};

class CTextDibSurface : public CDibSurface {
public:
    CTextDibSurface() = default;

    CTextRenderer& GetRenderer() { return m_renderer; }
    void SetOffset(int x, int y)
    {
        m_offsetX = x;
        m_offsetY = y;
    }
    void SetRotate(bool rotate) { m_rotate = rotate; }

    // 0; 1 this DIB cannot be made; 2 a temporary DIB cannot be made.
    int RenderOpaque();
    int RenderAntialias2x() { return RenderAntialias(2); }
    int RenderAntialias4x() { return RenderAntialias(4); }

    // The renderer as an antialiased render at factor f draws its samples: white, no shadow,
    // no smoothing, f times the size. Its fonts make the glyphs that render uses.
    static CTextRenderer SampleRenderer(const CTextRenderer& renderer, int f);
    // Makes this thread's sample memory large enough for an antialiased render of the
    // renderer's text at factor f, the pages its samples need touched now rather than in the
    // render. Each thread keeps the memory of its renders' samples from one render to the next
    // (2 MB at first, grown to a quarter more than a larger text needs), up to
    // kMaxKeptSampleBytes a buffer; a larger text draws on memory of its own. A page of it is
    // touched only when a text's samples reach it.
    static void ReserveSamples(const CTextRenderer& renderer, int f);
    static constexpr std::size_t kMaxKeptSampleBytes = 8u << 20;
    // How many times this thread's renders took memory for samples: the kept memory made or
    // grown, or a text too large for it.
    static int SampleMemoryTakenOnThisThread();

private:
    int RenderAntialias(int factor);
    int RenderPlain();
    int RenderPlainRotated();
    int RenderAntialiasPlain(int factor);
    // The antialiased picture in a DIB of the given size (what the text measured with its shadow,
    // before any turn).
    int RenderAntialiasSized(int factor, int width, int height);
    int RenderAntialiasRotated(int factor);

    CTextRenderer m_renderer;
    int m_offsetX = 0;
    int m_offsetY = 0;
    bool m_rotate = false;
};

} // namespace orvascoEngine
