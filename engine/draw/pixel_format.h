// One set of pixel-format traits: how a cell of each SurfaceType is read, written, decoded
// into 8-bit channels and compared with a colour key.
//
// Use: PixelFormat<RGB565>::Decode(p) gives Rgba; Encode(p, c) writes it back (narrowing by
// truncation, X bytes 0, byte 3 of 4-bit alpha cells untouched); Raw(p) & kKeyMask are the
// bits a colour-key blit compares with KeyPixel(colorKey, ...). Byte formats name the byte
// index of each channel (kR, kG, kB) so that operations pair channels, not byte positions.
// Word and alpha-cell formats expose the colour word and its fields.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>
#include <cstring>

#include "engine/draw/surface_type.h"

namespace orvascoEngine {

static_assert(std::endian::native == std::endian::little, "cells are read as little-endian words");

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
};

inline std::uint16_t LoadU16(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void StoreU16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }
inline std::uint32_t LoadU32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
// A 3-byte cell is touched through its own three bytes only.
inline std::uint32_t LoadU24(const std::uint8_t* p) { return p[0] | p[1] << 8 | static_cast<std::uint32_t>(p[2]) << 16; }
inline void StoreU24(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
}

enum class FormatClass { Palette, Word, AlphaCell, Bytes };
// What byte 3 of a 4-byte byte format holds.
enum class SpareByte { None, X, Alpha };

// Fields of a 16-bit colour word: RGB565 (Green6) or RGB555.
template <bool Green6>
struct WordFields {
    static constexpr bool kGreen6 = Green6;
    static constexpr int kRedShift = Green6 ? 11 : 10;
    static constexpr unsigned kGreenMax = Green6 ? 63 : 31;

    static unsigned Red5(unsigned w) { return (w >> kRedShift) & 31; }
    static unsigned Green(unsigned w) { return (w >> 5) & kGreenMax; }
    static unsigned Blue5(unsigned w) { return w & 31; }
    static std::uint8_t Red8(unsigned w) { return static_cast<std::uint8_t>(Red5(w) << 3); }
    static std::uint8_t Green8(unsigned w) { return static_cast<std::uint8_t>(Green(w) << (Green6 ? 2 : 3)); }
    static std::uint8_t Blue8(unsigned w) { return static_cast<std::uint8_t>(Blue5(w) << 3); }
    // From 8-bit channels, low bits dropped; bit 15 of RGB555 is 0.
    static std::uint16_t Pack8(unsigned r, unsigned g, unsigned b)
    {
        if constexpr (Green6)
            return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        else
            return static_cast<std::uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    }
    static std::uint16_t PackColor(std::uint32_t color) { return Green6 ? PackColor565(color) : PackColor555(color); }
    // The colour word sits in the cell's first two bytes (plain and alpha-cell forms alike).
    static std::uint16_t Word(const std::uint8_t* p) { return LoadU16(p); }
    static void SetWord(std::uint8_t* p, std::uint16_t w) { StoreU16(p, w); }
};

template <SurfaceType T, bool Green6>
struct WordFormat : WordFields<Green6> {
    using Fields = WordFields<Green6>;
    static constexpr SurfaceType kType = T;
    static constexpr FormatClass kClass = FormatClass::Word;
    static constexpr int kBytes = 2;
    static constexpr int kAlphaBits = 0;
    static constexpr std::uint32_t kKeyMask = 0xFFFF;

    static std::uint32_t Raw(const std::uint8_t* p) { return LoadU16(p); }
    static Rgba Decode(const std::uint8_t* p)
    {
        const unsigned w = Fields::Word(p);
        return Rgba{Fields::Red8(w), Fields::Green8(w), Fields::Blue8(w), 255};
    }
    static void Encode(std::uint8_t* p, Rgba c) { Fields::SetWord(p, Fields::Pack8(c.r, c.g, c.b)); }
    static std::uint32_t KeyPixel(std::uint32_t colorKey, bool /*sameTypeDestination*/)
    {
        return Fields::PackColor(colorKey);
    }
};

// 4-byte cell: colour word in bytes 0-1, alpha 0-15 in byte 2, byte 3 never written.
template <SurfaceType T, bool Green6>
struct AlphaCellFormat : WordFields<Green6> {
    using Fields = WordFields<Green6>;
    static constexpr SurfaceType kType = T;
    static constexpr FormatClass kClass = FormatClass::AlphaCell;
    static constexpr int kBytes = 4;
    static constexpr int kAlphaBits = 4;
    static constexpr std::uint32_t kKeyMask = 0xFFFF;

    static unsigned Alpha4(const std::uint8_t* p) { return p[2] & 15u; }
    static std::uint32_t Raw(const std::uint8_t* p) { return LoadU16(p) | static_cast<std::uint32_t>(p[2]) << 16; }
    static Rgba Decode(const std::uint8_t* p)
    {
        const unsigned w = Fields::Word(p);
        return Rgba{Fields::Red8(w), Fields::Green8(w), Fields::Blue8(w), static_cast<std::uint8_t>((p[2] & 15) << 4)};
    }
    static void Encode(std::uint8_t* p, Rgba c)
    {
        Fields::SetWord(p, Fields::Pack8(c.r, c.g, c.b));
        p[2] = static_cast<std::uint8_t>(c.a >> 4);
    }
    static std::uint32_t KeyPixel(std::uint32_t colorKey, bool /*sameTypeDestination*/)
    {
        return Fields::PackColor(colorKey) | (colorKey >> 28) << 16;
    }
};

template <SurfaceType T, int R, int G, int B, int Bytes, SpareByte Spare>
struct ByteFormat {
    static constexpr SurfaceType kType = T;
    static constexpr FormatClass kClass = FormatClass::Bytes;
    static constexpr int kBytes = Bytes;
    static constexpr SpareByte kSpare = Spare;
    static constexpr int kAlphaBits = Spare == SpareByte::Alpha ? 8 : 0;
    static constexpr int kR = R, kG = G, kB = B;
    static constexpr std::uint32_t kKeyMask =
        Bytes == 3 ? 0xFFFFFFu : (Spare == SpareByte::X ? 0xFFFFFFFFu : 0x00FFFFFFu);

    static std::uint32_t Raw(const std::uint8_t* p)
    {
        if constexpr (Bytes == 3)
            return LoadU24(p);
        else
            return LoadU32(p);
    }
    static Rgba Decode(const std::uint8_t* p)
    {
        return Rgba{p[R], p[G], p[B], Spare == SpareByte::Alpha ? p[3] : std::uint8_t(255)};
    }
    static void Encode(std::uint8_t* p, Rgba c)
    {
        p[R] = c.r;
        p[G] = c.g;
        p[B] = c.b;
        if constexpr (Spare == SpareByte::X)
            p[3] = 0;
        else if constexpr (Spare == SpareByte::Alpha)
            p[3] = c.a;
    }
    // Byte 3 after a weighted write: X bytes become 0, alpha bytes 255.
    static void SetSpareWritten(std::uint8_t* p)
    {
        if constexpr (Spare == SpareByte::X)
            p[3] = 0;
        else if constexpr (Spare == SpareByte::Alpha)
            p[3] = 255;
    }
    // The colour key 0xAARRGGBB laid out as one cell; an alpha source drawn onto its own type
    // gets alpha 255.
    static std::uint32_t KeyPixel(std::uint32_t colorKey, bool sameTypeDestination)
    {
        std::uint8_t cell[4] = {0, 0, 0, 0};
        cell[R] = static_cast<std::uint8_t>(colorKey >> 16);
        cell[G] = static_cast<std::uint8_t>(colorKey >> 8);
        cell[B] = static_cast<std::uint8_t>(colorKey);
        if constexpr (Spare == SpareByte::Alpha)
            cell[3] = sameTypeDestination ? 0xFF : static_cast<std::uint8_t>(colorKey >> 24);
        return LoadU32(cell);
    }
};

struct PaletteFormat {
    static constexpr SurfaceType kType = Palette8;
    static constexpr FormatClass kClass = FormatClass::Palette;
    static constexpr int kBytes = 1;
    static constexpr int kAlphaBits = 0;
};

template <SurfaceType T>
struct PixelFormat;

template <> struct PixelFormat<Palette8> : PaletteFormat {};
template <> struct PixelFormat<RGB565> : WordFormat<RGB565, true> {};
template <> struct PixelFormat<RGB555> : WordFormat<RGB555, false> {};
template <> struct PixelFormat<RGB888> : ByteFormat<RGB888, 2, 1, 0, 3, SpareByte::None> {};
template <> struct PixelFormat<BGR888> : ByteFormat<BGR888, 0, 1, 2, 3, SpareByte::None> {};
template <> struct PixelFormat<XRGB8888> : ByteFormat<XRGB8888, 2, 1, 0, 4, SpareByte::X> {};
template <> struct PixelFormat<XBGR8888> : ByteFormat<XBGR8888, 0, 1, 2, 4, SpareByte::X> {};
template <> struct PixelFormat<ARGB4565> : AlphaCellFormat<ARGB4565, true> {};
template <> struct PixelFormat<ARGB4555> : AlphaCellFormat<ARGB4555, false> {};
template <> struct PixelFormat<ARGB8888> : ByteFormat<ARGB8888, 2, 1, 0, 4, SpareByte::Alpha> {};
template <> struct PixelFormat<ABGR8888> : ByteFormat<ABGR8888, 0, 1, 2, 4, SpareByte::Alpha> {};

// The one run-time switch from a layout value to its traits: returns
// visit(std::integral_constant<SurfaceType, T>{}) for the ten layouts with pixel operations
// (every layout but the palette), or fallback for any other value.
template <class R, class Visit>
R VisitPixelLayout(int type, R fallback, Visit&& visit)
{
    using std::integral_constant;
    switch (type) {
    case RGB565: return visit(integral_constant<SurfaceType, RGB565>{});
    case RGB555: return visit(integral_constant<SurfaceType, RGB555>{});
    case RGB888: return visit(integral_constant<SurfaceType, RGB888>{});
    case BGR888: return visit(integral_constant<SurfaceType, BGR888>{});
    case XRGB8888: return visit(integral_constant<SurfaceType, XRGB8888>{});
    case XBGR8888: return visit(integral_constant<SurfaceType, XBGR8888>{});
    case ARGB4565: return visit(integral_constant<SurfaceType, ARGB4565>{});
    case ARGB4555: return visit(integral_constant<SurfaceType, ARGB4555>{});
    case ARGB8888: return visit(integral_constant<SurfaceType, ARGB8888>{});
    case ABGR8888: return visit(integral_constant<SurfaceType, ABGR8888>{});
    default: return fallback;
    }
}

} // namespace orvascoEngine
