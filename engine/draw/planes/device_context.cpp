/*
 * Writes text, pictures and single pixels straight into a surface's memory. A colour value or a
 * cell is unpacked into an Rgb of 0 to 255 per component, blended where coverage is partial, and
 * packed again for the surface's type. The drawing calls test CanDraw before they touch a cell,
 * because the cell helpers take any type that is not 16-bit as blue, green, red bytes. They also
 * call MarkChanged ahead of their first write.
 */
#include "engine/draw/planes/device_context.h"

#include <algorithm>

#include "platform/font_rasterizer.h"
#include "platform/image_decoder.h"

namespace orvascoEngine {
namespace {

struct Rgb {
    int r, g, b;
};

// The top byte is dropped: 0x00FF8000 gives r 0, g 128, b 255.
Rgb FromColorRef(std::uint32_t c) { return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)}; }
// Components must lie in 0 to 255, as nothing is masked here. The top byte is then 0, so a colour
// read from a cell can't equal kInvalidColor.
std::uint32_t ToColorRef(const Rgb& c) { return static_cast<std::uint32_t>(c.r | c.g << 8 | c.b << 16); }

// 16-bit cells are read low byte first, and the bits they lack come back as 0: 0xFFFF in RGB565
// reads as 248, 252, 248, not as full white.
Rgb ReadCell(const std::uint8_t* p, SurfaceType type)
{
    switch (type) {
    case RGB565: {
        int w = p[0] | p[1] << 8;
        return {(w >> 8) & 0xF8, (w >> 3) & 0xFC, (w << 3) & 0xF8};
    }
    case RGB555: {
        int w = p[0] | p[1] << 8;
        return {(w >> 7) & 0xF8, (w >> 2) & 0xF8, (w << 3) & 0xF8};
    }
    default:
        return {p[2], p[1], p[0]};
    }
}

void WriteCell(std::uint8_t* p, SurfaceType type, const Rgb& c)
{
    auto r = static_cast<std::uint8_t>(c.r), g = static_cast<std::uint8_t>(c.g), b = static_cast<std::uint8_t>(c.b);
    switch (type) {
    case RGB565:
    case RGB555: {
        std::uint16_t w = type == RGB565 ? PackRGB565(r, g, b) : PackRGB555(r, g, b);
        p[0] = static_cast<std::uint8_t>(w);
        p[1] = static_cast<std::uint8_t>(w >> 8);
        break;
    }
    default:
        p[0] = b;
        p[1] = g;
        p[2] = r;
        break;
    }
}

// The colour over a cell by a coverage of 1 to 255.
void BlendCell(std::uint8_t* cell, SurfaceType type, Rgb c, int coverage)
{
    if (coverage < 255) {
        Rgb d = ReadCell(cell, type);
        int k = coverage, l = 255 - coverage;
        // The weights add up to 255, so the result stays in range, and 127 rounds to the nearest:
        // 200 over 100 at coverage 128 is (25600 + 12700 + 127) / 255 = 150.
        c = {(c.r * k + d.r * l + 127) / 255, (c.g * k + d.g * l + 127) / 255, (c.b * k + d.b * l + 127) / 255};
    }
    WriteCell(cell, type, c);
}

} // namespace

platform::IFont* CDeviceContext::SelectFont(platform::IFont* font)
{
    // After the swap the parameter holds the previous font, which is the answer. Selecting null is
    // allowed and makes TextOut return 1.
    std::swap(m_font, font);
    return font;
}

std::uint32_t CDeviceContext::SetTextColor(std::uint32_t color)
{
    std::swap(m_textColor, color);
    return color;
}

std::uint32_t CDeviceContext::SetBkColor(std::uint32_t color)
{
    std::swap(m_bkColor, color);
    return color;
}

int CDeviceContext::SetBkMode(int mode)
{
    std::swap(m_bkMode, mode);
    return mode;
}

bool CDeviceContext::CanDraw() const
{
    // A released DIB surface fails here, since its pixels are null.
    if (!m_surface || !m_surface->initialised || !m_surface->pixels)
        return false;
    switch (m_surface->type) {
    case RGB565: case RGB555: case RGB888: case XRGB8888: case ARGB8888:
        return true;
    default:
        return false;
    }
}

std::uint32_t CDeviceContext::GetPixel(int x, int y) const
{
    if (!CanDraw() || x < 0 || y < 0 || x >= m_surface->width || y >= m_surface->height)
        return kInvalidColor;
    return ToColorRef(ReadCell(m_surface->CellAt(x, y), m_surface->type));
}

int CDeviceContext::SetPixel(int x, int y, std::uint32_t color)
{
    if (!CanDraw() || x < 0 || y < 0 || x >= m_surface->width || y >= m_surface->height)
        return 1;
    m_surface->MarkChanged();
    WriteCell(m_surface->CellAt(x, y), m_surface->type, FromColorRef(color));
    return 0;
}

// Clips to the surface but tests neither the layout nor marks a change; the caller must have done
// both.
void CDeviceContext::Blend(int x, int y, std::uint32_t color, int coverage)
{
    if (coverage <= 0 || x < 0 || y < 0 || x >= m_surface->width || y >= m_surface->height)
        return;
    BlendCell(m_surface->CellAt(x, y), m_surface->type, FromColorRef(color), coverage);
}

int CDeviceContext::TextOut(int x, int y, std::string_view text)
{
    if (!m_font)
        return 1;
    if (!CanDraw())
        return 0;
    // The context writes without a lock.
    m_surface->MarkChanged();
    // The background goes first because partly covered text cells are blended with what the
    // surface already holds.
    if (m_bkMode == BkOpaque) {
        int w = 0, h = 0;
        m_font->MeasureText(text, &w, &h);
        for (int yy = std::max(y, 0); yy < std::min(y + h, m_surface->height); ++yy)
            for (int xx = std::max(x, 0); xx < std::min(x + w, m_surface->width); ++xx)
                Blend(xx, yy, m_bkColor, 255);
    }
    // Kept by the thread: a line's mask at antialiasing size is a hundred kilobytes or more,
    // and memory fresh from the system faults in a page at a time.
    thread_local platform::TextMask mask;
    // The mask still holds the thread's previous text, so it is emptied before the font fills it.
    mask.left = mask.top = mask.width = mask.height = 0;
    mask.coverage.clear();
    m_font->RenderText(text, &mask);
    // The mask clipped to the surface once, then walked a row at a time: the cells Blend would
    // reach, without its checks per cell (large antialiasing samples are mostly empty mask).
    const std::int64_t left = static_cast<std::int64_t>(x) + mask.left;
    const std::int64_t top = static_cast<std::int64_t>(y) + mask.top;
    // Columns x0 up to x1 of the mask land on the surface. With left -3, a mask 10 wide and a
    // surface 5 wide, x0 is 3 and x1 is 8, so mask columns 3 to 7 go to cells 0 to 4. The 64-bit
    // sums can't overflow for far-off positions.
    const int x0 = static_cast<int>(std::clamp<std::int64_t>(-left, 0, mask.width));
    const int x1 = static_cast<int>(std::clamp<std::int64_t>(m_surface->width - left, 0, mask.width));
    const int y0 = static_cast<int>(std::clamp<std::int64_t>(-top, 0, mask.height));
    const int y1 = static_cast<int>(std::clamp<std::int64_t>(m_surface->height - top, 0, mask.height));
    // Also turns away a mask with fewer coverage bytes than its size calls for, which the loop
    // would read past.
    if (x0 >= x1 || y0 >= y1 || mask.coverage.size() < static_cast<size_t>(mask.width) * mask.height)
        return 0;
    const Rgb colour = FromColorRef(m_textColor);
    const SurfaceType type = m_surface->type;
    const int cellBytes = m_surface->GetBytesPerPixel();
    for (int my = y0; my < y1; ++my) {
        const std::uint8_t* coverage = mask.coverage.data() + static_cast<size_t>(my) * mask.width;
        std::uint8_t* cell = m_surface->CellAt(static_cast<int>(left + x0), static_cast<int>(top + my));
        for (int mx = x0; mx < x1; ++mx, cell += cellBytes) {
            if (coverage[mx] != 0)
                BlendCell(cell, type, colour, coverage[mx]);
        }
    }
    return 0;
}

int CDeviceContext::DrawPicture(const platform::DecodedImage& picture)
{
    if (!CanDraw())
        return 1;
    m_surface->MarkChanged();
    int w = std::min(picture.width, m_surface->width);
    int h = std::min(picture.height, m_surface->height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stepped by the picture's full width even when the copy is cut narrower. The
            // fourth byte is not used, so transparent pixels are copied as opaque colour.
            const std::uint8_t* p = &picture.bgra[(static_cast<size_t>(y) * picture.width + x) * 4];
            WriteCell(m_surface->CellAt(x, y), m_surface->type, {p[2], p[1], p[0]});
        }
    return 0;
}

} // namespace orvascoEngine
