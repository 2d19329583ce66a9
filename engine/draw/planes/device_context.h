// A drawing context over surface memory: what text output and picture rendering draw on (the
// stand-in for a device context of the system's graphics interface). Text is drawn with the
// platform's font rasterizer, pictures are copied in at (0, 0), pixels are read and written
// one at a time. Colours here are 0x00BBGGRR, the form the text settings hold.
//
// Use: a DIB surface or a plane hands one out (CDibSurface::GetDC, CFastPlane::BeginPaint).
// Select a font, set the colours and the background mode, then TextOut. The context draws on
// RGB565, RGB555, RGB888, XRGB8888 and ARGB8888 memory (the alpha byte is left alone); other
// layouts are not drawn on.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/draw/surface_info.h"

namespace platform {
class IFont;
struct DecodedImage;
}

namespace orvascoEngine {

// The colour value that GetPixel answers outside the surface.
inline constexpr std::uint32_t kInvalidColor = 0xFFFFFFFF;

// Background modes.
enum BackgroundMode : int {
    BkTransparent = 1,
    BkOpaque = 2,
};

class CDeviceContext {
public:
    // The surface is not owned and must outlive the context.
    explicit CDeviceContext(CSurfaceInfo* surface) : m_surface(surface) {}
    virtual ~CDeviceContext() = default;
    CDeviceContext(const CDeviceContext&) = delete;
    CDeviceContext& operator=(const CDeviceContext&) = delete;

    // Each setter returns the previous value.
    platform::IFont* SelectFont(platform::IFont* font);
    std::uint32_t SetTextColor(std::uint32_t color);
    std::uint32_t SetBkColor(std::uint32_t color);
    int SetBkMode(int mode);
    std::uint32_t GetTextColor() const { return m_textColor; }
    std::uint32_t GetBkColor() const { return m_bkColor; }
    int GetBkMode() const { return m_bkMode; }

    // Draws one line with its first cell's top-left corner at (x, y): in the opaque mode the
    // text's cell box is filled with the background colour first. 0 drawn; 1 no font selected.
    // Any length is drawn whole.
    virtual int TextOut(int x, int y, std::string_view text);

    // Copies a picture to (0, 0), cut to the surface. 0 drawn; 1 nothing to draw on.
    int DrawPicture(const platform::DecodedImage& picture);

    // The colour at (x, y), or kInvalidColor outside the surface or on a layout not drawn on.
    std::uint32_t GetPixel(int x, int y) const;
    // 0 written; 1 outside or not drawn on.
    int SetPixel(int x, int y, std::uint32_t color);

private:
    bool CanDraw() const;
    // Covers the pixel with the colour by coverage / 255.
    void Blend(int x, int y, std::uint32_t color, int coverage);

    CSurfaceInfo* m_surface;
    platform::IFont* m_font = nullptr;
    std::uint32_t m_textColor = 0;
    std::uint32_t m_bkColor = 0xFFFFFF;
    int m_bkMode = BkOpaque;
};

} // namespace orvascoEngine
