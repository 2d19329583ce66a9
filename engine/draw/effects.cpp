// In-place rectangle effects: fill, fade, add and subtract a colour, invert, mosaic; one
// template per effect over the format traits, instantiated for every layout with effects.
#include <cstring>

#include "engine/draw/pixel_ops.h"
#include "engine/draw/surface_info.h"

namespace orvascoEngine {

namespace {

// Hands fn the first byte of each cell of r, row by row from the top. Nothing here checks bounds,
// so r must already lie inside the plane; GeneralEffectDispatch clips it before any effect runs.
// An empty r calls fn not at all.
template <class Fn>
void ForEachCell(CSurfaceInfo& surface, const Rect& r, int cellBytes, Fn fn)
{
    // Widened before multiplying, so a large row offset cannot overflow int.
    std::uint8_t* row = surface.pixels + static_cast<std::intptr_t>(r.top) * surface.pitch +
                        static_cast<std::intptr_t>(r.left) * cellBytes;
    const int count = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y, row += surface.pitch)
        for (int i = 0; i < count; ++i)
            fn(row + static_cast<std::intptr_t>(i) * cellBytes);
}

// The colour 0xAARRGGBB as one cell of the layout (alpha cells take the top byte as alpha).
template <SurfaceType T>
void ColourCell(std::uint32_t colour, std::uint8_t* cell)
{
    // The casts keep the low byte after each shift: 0x80FF4020 gives red 0xFF, green 0x40, blue
    // 0x20 and alpha 0x80.
    PixelFormat<T>::Encode(cell, Rgba{static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                      static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 24)});
}

template <SurfaceType T>
void Fill(CSurfaceInfo& s, const Rect& r, std::uint32_t colour)
{
    using Fmt = PixelFormat<T>;
    // Zeroed so that a byte Encode leaves alone still has a definite value when the whole cell is
    // loaded or copied.
    std::uint8_t cell[4] = {0, 0, 0, 0};
    ColourCell<T>(colour, cell);
    if constexpr (Fmt::kClass == FormatClass::AlphaCell) {
        // Three bytes cover the colour word and the alpha byte; byte 3 of the destination stays as
        // it was.
        ForEachCell(s, r, 4, [&](std::uint8_t* p) { std::memcpy(p, cell, 3); });
    } else if constexpr (Fmt::kBytes == 4) {
        const std::uint32_t v = LoadU32(cell);
        ForEachCell(s, r, 4, [v](std::uint8_t* p) { StoreU32(p, v); });
    } else {
        ForEachCell(s, r, Fmt::kBytes, [&](std::uint8_t* p) { std::memcpy(p, cell, Fmt::kBytes); });
    }
}

// What fades depends on the layout: words and plain colour bytes darken their colour, while
// layouts with alpha scale only the alpha and keep their colour.
template <SurfaceType T>
void Fade(CSurfaceInfo& s, const Rect& r, unsigned level)
{
    using Fmt = PixelFormat<T>;
    const std::uint8_t* mul = BlendMulTable[level & 255];
    if constexpr (Fmt::kClass == FormatClass::Word) {
        // Words take the level in 16 steps, so levels 192 to 207 all act as 12.
        ForEachCell(s, r, 2, [level](std::uint8_t* p) { StoreU16(p, FadeWord<Fmt::kGreen6>(level >> 4, LoadU16(p))); });
    } else if constexpr (Fmt::kClass == FormatClass::AlphaCell) {
        // The 4-bit alpha is moved to the high nibble to index the 8-bit table, then the result is
        // moved back: alpha 15 reads entry 240, and a result of 120 is stored as 7. The upper
        // nibble of the byte ends as 0.
        ForEachCell(s, r, 4, [mul](std::uint8_t* p) { p[2] = static_cast<std::uint8_t>(mul[(p[2] & 15) << 4] >> 4); });
    } else if constexpr (Fmt::kSpare == SpareByte::Alpha) {
        ForEachCell(s, r, 4, [mul](std::uint8_t* p) { p[3] = mul[p[3]]; });
    } else {
        ForEachCell(s, r, Fmt::kBytes, [mul](std::uint8_t* p) {
            p[0] = mul[p[0]];
            p[1] = mul[p[1]];
            p[2] = mul[p[2]];
            if constexpr (Fmt::kSpare == SpareByte::X)
                p[3] = 0;
        });
    }
}

// Encodes the colour once in the layout's own form, then adds or subtracts it with saturation in
// each cell.
template <SurfaceType T, bool Add>
void AddOrSub(CSurfaceInfo& s, const Rect& r, std::uint32_t colour)
{
    using Fmt = PixelFormat<T>;
    std::uint8_t cell[4] = {0, 0, 0, 0};
    // The top byte is masked off, so an alpha in the parameter has no effect.
    ColourCell<T>(colour & 0xFFFFFF, cell);
    if constexpr (Fmt::kClass == FormatClass::Word) {
        const std::uint16_t c = LoadU16(cell);
        ForEachCell(s, r, 2, [c](std::uint8_t* p) {
            const std::uint16_t d = LoadU16(p);
            if constexpr (Add && Fmt::kGreen6)
                StoreU16(p, AddSat565Masked(d, c));
            else if constexpr (Add)
                StoreU16(p, AddSat555Masked(d, c));
            else
                StoreU16(p, SubSatWord<Fmt::kGreen6, true>(d, c));  // RGB555 keeps its top bit
        });
    } else if constexpr (Fmt::kClass == FormatClass::AlphaCell) {
        // Colour word only, through the field operations (bit 15 of RGB555 written as 0).
        const std::uint16_t c = LoadU16(cell);
        // Only the first two bytes are written, so the cell's alpha survives.
        ForEachCell(s, r, 4, [c](std::uint8_t* p) {
            const std::uint16_t d = LoadU16(p);
            StoreU16(p, Add ? AddSatWord<Fmt::kGreen6>(d, c) : SubSatWord<Fmt::kGreen6>(d, c));
        });
    } else {
        const std::uint32_t c = LoadU24(cell);
        // The 24-bit load and store touch three bytes, which suits 3-byte and 4-byte layouts
        // alike. An alpha layout then becomes opaque, whatever alpha it had; an X byte is left
        // alone.
        ForEachCell(s, r, Fmt::kBytes, [c](std::uint8_t* p) {
            const std::uint32_t d = LoadU24(p);
            StoreU24(p, Add ? AddSat24Masked(d, c) : SubSat24Masked(d, c));
            if constexpr (Fmt::kSpare == SpareByte::Alpha)
                p[3] = 255;
        });
    }
}

template <SurfaceType T>
void Invert(CSurfaceInfo& s, const Rect& r)
{
    using Fmt = PixelFormat<T>;
    if constexpr (Fmt::kClass == FormatClass::Word) {
        // RGB555 leaves bit 15 out of the flip: 0x1234 becomes 0x6DCB.
        constexpr std::uint16_t kMask = Fmt::kGreen6 ? 0xFFFF : 0x7FFF;
        ForEachCell(s, r, 2, [](std::uint8_t* p) { StoreU16(p, static_cast<std::uint16_t>(LoadU16(p) ^ kMask)); });
    } else if constexpr (Fmt::kClass == FormatClass::AlphaCell) {
        // Unlike plain RGB555 words, all 16 bits flip here, and alpha is set to its 4-bit maximum
        // rather than inverted.
        ForEachCell(s, r, 4, [](std::uint8_t* p) {
            StoreU16(p, static_cast<std::uint16_t>(~LoadU16(p)));
            p[2] = 15;
        });
    } else {
        ForEachCell(s, r, Fmt::kBytes, [](std::uint8_t* p) {
            p[0] = static_cast<std::uint8_t>(~p[0]);
            p[1] = static_cast<std::uint8_t>(~p[1]);
            p[2] = static_cast<std::uint8_t>(~p[2]);
            if constexpr (Fmt::kSpare == SpareByte::Alpha)
                p[3] = 255;
        });
    }
}

// Paints each n by n block with its top-left pixel. Blocks are counted from the corner of the
// clipped rectangle, so clipping the left or top edge shifts the grid.
template <SurfaceType T>
void Mosaic(CSurfaceInfo& s, const Rect& r, int n)
{
    using Fmt = PixelFormat<T>;
    // Alpha cells: colour word and alpha byte; byte 3 stays.
    constexpr int kCopy = Fmt::kClass == FormatClass::AlphaCell ? 3 : Fmt::kBytes;
    if (n <= 1)
        return;  // 1 changes nothing; 0 and below would never advance
    for (int by = r.top; by < r.bottom; by += n) {
        // The last block is cut at the edge: rows 0 to 10 with n = 4 give blocks 0-4, 4-8 and
        // 8-10.
        const int bottom = by + n < r.bottom ? by + n : r.bottom;
        for (int bx = r.left; bx < r.right; bx += n) {
            const int right = bx + n < r.right ? bx + n : r.right;
            std::uint8_t cell[4];
            // Copied out first because the loop below also writes the block's top-left cell, and
            // memcpy must not be given overlapping ranges.
            std::memcpy(cell, s.CellAt(bx, by), kCopy);
            for (int y = by; y < bottom; ++y)
                for (int x = bx; x < right; ++x)
                    std::memcpy(s.CellAt(x, y), cell, kCopy);
        }
    }
}

// Reads param in the form its kind expects: one byte for a fade, four for a colour or block size.
// Fill ignores it and uses the surface's fillColor.
template <SurfaceType T>
void RunEffect(CSurfaceInfo& s, int kind, const Rect& r, const void* param)
{
    switch (kind) {
    case EffectFill: Fill<T>(s, r, s.fillColor); break;
    case EffectFade: Fade<T>(s, r, *static_cast<const std::uint8_t*>(param)); break;
    case EffectAddColor: {
        // Copied bytewise, so param needs no particular alignment.
        std::uint32_t c;
        std::memcpy(&c, param, 4);
        AddOrSub<T, true>(s, r, c);
        break;
    }
    case EffectSubColor: {
        std::uint32_t c;
        std::memcpy(&c, param, 4);
        AddOrSub<T, false>(s, r, c);
        break;
    }
    case EffectInvert: Invert<T>(s, r); break;
    case EffectMosaic: {
        std::int32_t n;
        std::memcpy(&n, param, 4);
        // A block wider than the surface covers the rectangle already; the cap keeps the
        // block stepping from overflowing.
        const int cap = s.width > s.height ? s.width : s.height;
        if (n > cap)
            n = cap;
        Mosaic<T>(s, r, n);
        break;
    }
    default: break;
    }
}

} // namespace

// Returns 1 for an unknown kind, a missing parameter or a failed lock, and 0 otherwise, even when
// nothing is drawn.
int CSurfaceInfo::GeneralEffectDispatch(int kind, const Rect* rect, const void* param)
{
    // The unsigned cast turns a negative kind into a huge value, so one comparison rejects both
    // ends. It relies on EffectMosaic being the highest kind.
    if (static_cast<unsigned>(kind) > EffectMosaic)
        return 1;
    const bool needsParam = kind == EffectFade || kind == EffectAddColor || kind == EffectSubColor || kind == EffectMosaic;
    // Tested before locking, because RunEffect dereferences param unchecked.
    if (needsParam && !param)
        return 1;
    ScopedSurfaceLock lock(*this);
    if (!lock.Locked())
        return 1;
    const Rect r = ClipRect(rect);
    if (r.IsEmpty())
        return 0;
    // Palette8 and unrecognised layouts: nothing to do.
    VisitPixelLayout(type, 0, [&](auto layout) {
        // Turns the run-time layout into a template argument, so the format choices inside each
        // effect are settled at compile time.
        RunEffect<decltype(layout)::value>(*this, kind, r, param);
        return 0;
    });
    return 0;
}

} // namespace orvascoEngine
