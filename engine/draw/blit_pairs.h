// Which (kind, source, destination) triples have a rectangle-blit instance, and which
// instance serves a pair that shares a sibling's. Everything here is constexpr: the dispatch
// tables are generated from it at compile time.
#pragma once

#include <cstdint>

#include "engine/draw/blit_types.h"
#include "engine/draw/surface_type.h"

namespace orvascoEngine {

struct ServedPair {
    int src = -1;  // -1: no instance
    int dst = -1;
    constexpr bool Exists() const { return src >= 0; }
};

namespace blit_pairs {

constexpr std::uint32_t Bit(int type) { return 1u << type; }
constexpr std::uint32_t kOpaque24_32 = Bit(RGB888) | Bit(BGR888) | Bit(XRGB8888) | Bit(XBGR8888);
constexpr std::uint32_t kDisplayNoPalette = Bit(RGB565) | Bit(RGB555) | kOpaque24_32;

// BlitCopy: destinations per source type.
constexpr std::uint32_t CopyDestinations(int src)
{
    switch (src) {
    case RGB565: return kDisplayNoPalette | Bit(ARGB4565);
    case RGB555: return Bit(Palette8) | kDisplayNoPalette | Bit(ARGB4555);
    case RGB888: case XRGB8888: return kDisplayNoPalette | Bit(ARGB8888);
    case BGR888: case XBGR8888: return kDisplayNoPalette | Bit(ARGB8888) | Bit(ABGR8888);
    case ARGB4565: case ARGB4555: case ARGB8888: case ABGR8888:
        return kDisplayNoPalette | Bit(ARGB4565) | Bit(ARGB4555) | Bit(ARGB8888) | Bit(ABGR8888);
    default: return 0;
    }
}

// The 26 pairs shared by the key, saturating, blend and dual-factor kinds.
constexpr bool InShared26(int s, int d)
{
    if (s == d)
        return s == RGB565 || s == RGB555 || s == RGB888 || s == BGR888 || s == XRGB8888 || s == XBGR8888 ||
               s == ARGB4565 || s == ARGB4555 || s == ARGB8888 || s == ABGR8888;
    if ((s == RGB565 && d == ARGB4565) || (s == RGB555 && d == ARGB4555))
        return true;
    if ((Bit(s) & kOpaque24_32) && (d == ARGB8888 || d == ABGR8888))
        return true;
    return (s == ARGB4565 && d == RGB565) || (s == ARGB4555 && d == RGB555) ||
           (s == ARGB8888 && (d == RGB888 || d == XRGB8888)) || (s == ABGR8888 && (d == BGR888 || d == XBGR8888));
}

constexpr bool InKeyFade9(int s, int d) { return s == d && InShared26(s, d) && s != RGB888; }

constexpr bool InAlpha10(int s, int d)
{
    switch (s) {
    case ARGB4565: return d == ARGB4565 || d == RGB565;
    case ARGB4555: return d == ARGB4555 || d == RGB555;
    case ARGB8888: return d == ARGB8888 || d == RGB888 || d == XRGB8888;
    case ABGR8888: return d == ABGR8888 || d == BGR888 || d == XBGR8888;
    default: return false;
    }
}

} // namespace blit_pairs

// Whether the triple is supported (has an instance of its own or a sibling's).
constexpr bool IsBlitPair(int kind, int s, int d)
{
    using namespace blit_pairs;
    if (s < 0 || s >= kSurfaceTypeCount || d < 0 || d >= kSurfaceTypeCount)
        return false;
    switch (kind) {
    case BlitCopy: return (CopyDestinations(s) & Bit(d)) != 0;
    case BlitKeyFadeAddSat: case BlitKeyFadeSubSat: return InKeyFade9(s, d);
    case BlitAlpha: return InAlpha10(s, d);
    case BlitKeyCopy: case BlitAddSat: case BlitSubSat: case BlitKeyAddSat: case BlitKeySubSat:
    case BlitFadeAddSat: case BlitFadeSubSat: case BlitBlend: case BlitKeyBlend:
    case BlitDualFactor: case BlitKeyDualFactor:
        return InShared26(s, d);
    default: return false;
    }
}

// The instance that serves a supported triple: the pair itself, or the sibling whose
// instance gives the same bytes.
constexpr ServedPair ServedBy(int kind, int s, int d)
{
    if (!IsBlitPair(kind, s, d))
        return {};
    if (kind == BlitCopy) {
        if (s == RGB555 && d == RGB555) return {RGB565, RGB565};
        if (s == RGB555 && d == ARGB4555) return {RGB565, ARGB4565};
        if (s == ARGB4555 && d == ARGB4555) return {ARGB4565, ARGB4565};
        if (s == d && (s == XBGR8888 || s == ARGB8888 || s == ABGR8888)) return {XRGB8888, XRGB8888};
        const bool plainDst = d == RGB565 || d == RGB555 || d == RGB888 || d == BGR888;
        if (s == ARGB8888 && (plainDst || d == XBGR8888)) return {XRGB8888, d};
        if (s == ABGR8888 && (plainDst || d == XRGB8888)) return {XBGR8888, d};
    }
    if (kind == BlitKeyCopy) {
        if (s == RGB555 && d == RGB555) return {RGB565, RGB565};
        if (s == RGB555 && d == ARGB4555) return {RGB565, ARGB4565};
        if (s == ARGB4555 && d == ARGB4555) return {ARGB4565, ARGB4565};
        if (s == XBGR8888 && d == XBGR8888) return {XRGB8888, XRGB8888};
        if (s == ABGR8888 && d == ABGR8888) return {ARGB8888, ARGB8888};
    }
    return {s, d};
}

} // namespace orvascoEngine
