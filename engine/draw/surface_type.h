// Pixel layouts of surface memory and the small helpers every drawing routine shares.
//
// Use: compare a CSurfaceInfo's `type` with these values; GetSurfaceCellBytes gives the bytes
// per cell, GetSurfaceBpp the colour depth a plane reports, GetAlphaSurfaceType the layout of
// an alpha plane made for a display layout. PackRGB565/PackRGB555 turn 8-bit channels into a
// 16-bit pixel (low bits dropped, never rounded).
#pragma once

#include <cstdint>

namespace orvascoEngine {

// Cell layouts, stored as plain ints. Multi-byte cells are little-endian; the comments give
// the bytes in memory order.
enum SurfaceType : int {
    SurfaceNone = 0,     // no memory described yet
    SurfaceUnknown = 1,  // a display layout the engine does not recognise
    Palette8 = 2,        // palette index
    RGB565 = 3,          // word: red 15-11, green 10-5, blue 4-0
    RGB555 = 4,          // word: bit 15 not colour, red 14-10, green 9-5, blue 4-0
    RGB888 = 5,          // B, G, R
    BGR888 = 6,          // R, G, B
    XRGB8888 = 7,        // B, G, R, unused
    XBGR8888 = 8,        // R, G, B, unused
    SurfaceUnused9 = 9,  // never produced
    ARGB4565 = 10,       // RGB565 word, alpha 0-15 in the low half of byte 2, byte 3 unused
    ARGB4555 = 11,       // RGB555 word, alpha 0-15 in the low half of byte 2, byte 3 unused
    ARGB8888 = 12,       // B, G, R, A
    ABGR8888 = 13,       // R, G, B, A
};

inline constexpr int kSurfaceTypeCount = 14;

// The layout's name as written here ("RGB565"), or null for a value that names no layout.
constexpr const char* SurfaceTypeName(int type)
{
    switch (static_cast<SurfaceType>(type)) {
    case SurfaceNone: return "SurfaceNone";
    case SurfaceUnknown: return "SurfaceUnknown";
    case Palette8: return "Palette8";
    case RGB565: return "RGB565";
    case RGB555: return "RGB555";
    case RGB888: return "RGB888";
    case BGR888: return "BGR888";
    case XRGB8888: return "XRGB8888";
    case XBGR8888: return "XBGR8888";
    case SurfaceUnused9: return "SurfaceUnused9";
    case ARGB4565: return "ARGB4565";
    case ARGB4555: return "ARGB4555";
    case ARGB8888: return "ARGB8888";
    case ABGR8888: return "ABGR8888";
    }
    return nullptr;
}

// Bytes per cell: 1, 2, 3 or 4; 0 for values that name no layout.
constexpr int GetSurfaceCellBytes(int type)
{
    switch (type) {
    case Palette8: return 1;
    case RGB565: case RGB555: return 2;
    case RGB888: case BGR888: return 3;
    case XRGB8888: case XBGR8888: case ARGB4565: case ARGB4555: case ARGB8888: case ABGR8888: return 4;
    default: return 0;
    }
}

// Colour depth: 4-bit alpha cells report 16 although each cell takes 4 bytes.
constexpr int GetSurfaceBpp(int type)
{
    constexpr int kBpp[kSurfaceTypeCount] = {0, 0, 8, 16, 16, 24, 24, 32, 32, 0, 16, 16, 32, 32};
    return (type >= 0 && type < kSurfaceTypeCount) ? kBpp[type] : 0;
}

// The alpha layout used for planes with alpha made for a display of the given layout.
constexpr SurfaceType GetAlphaSurfaceType(SurfaceType type)
{
    switch (type) {
    case Palette8: case RGB555: return ARGB4555;
    case RGB565: return ARGB4565;
    case RGB888: case XRGB8888: return ARGB8888;
    case BGR888: case XBGR8888: return ABGR8888;
    default: return type;
    }
}

constexpr std::uint16_t PackRGB565(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return static_cast<std::uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
}

constexpr std::uint16_t PackRGB555(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return static_cast<std::uint16_t>((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
}

// The same from a colour 0x00RRGGBB (the top byte is ignored).
constexpr std::uint16_t PackColor565(std::uint32_t color)
{
    return PackRGB565(static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 8),
                      static_cast<std::uint8_t>(color));
}

constexpr std::uint16_t PackColor555(std::uint32_t color)
{
    return PackRGB555(static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 8),
                      static_cast<std::uint8_t>(color));
}

} // namespace orvascoEngine
