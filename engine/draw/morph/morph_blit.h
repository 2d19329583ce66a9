// The entry of every polygon-mapped blit: GeneralMorphDispatch draws the source polygon of a
// MorphParams onto the destination polygon with one of four kinds.
//
// Use: dst is the surface drawn into (a plane's MorphBlt passes its own CSurfaceInfo), src the
// one read from; both must be unlocked and must be two different records. Kinds:
//   BlitCopy     plain copy (alpha-cell colours and display colours converted)
//   BlitKeyCopy  copy that leaves out the source's colour-key pixels (src.colorKey)
//   BlitAlpha    weighted by the source's own alpha; sources without alpha are opaque
//   BlitBlend    weighted by a ratio: extra points to an int whose low byte is the ratio
// Every kind serves each of RGB565, RGB555, RGB888, BGR888, XRGB8888, XBGR8888, ARGB4565,
// ARGB4555, ARGB8888, ABGR8888 onto itself, and 16 pairs between a display layout and an
// alpha-cell layout (MorphPairSupported).
//
// Results: 0 drawn (also when nothing was visible, when params is null, or for two equal
// layouts without an instance such as Palette8); 1 a kind that is not served, BlitBlend
// without extra, or a surface that could not be locked (a refused lock is released again);
// 2 two different layouts without an instance. Locks are taken destination first and
// released source first on every path; a source that is the destination throws the
// double-lock exception with neither left locked.
#pragma once

#include <cstdint>

#include "engine/draw/morph/morph_params.h"
#include "engine/draw/surface_info.h"

namespace orvascoEngine {

int GeneralMorphDispatch(CSurfaceInfo& dst, int kind, CSurfaceInfo& src, const MorphParams* params,
                         const void* extra);

// The sub-dispatchers of the kinds without a colour key: lock, select by the pair, run, unlock.
// kindArg is 0, or the ratio for BlitBlend (its low byte counts).
int MorphBlitCopyDispatch(CSurfaceInfo& src, CSurfaceInfo& dst, const MorphParams* params, std::uint32_t kindArg);
int MorphBlitAlphaDispatch(CSurfaceInfo& src, CSurfaceInfo& dst, const MorphParams* params, std::uint32_t kindArg);
int MorphBlitBlendDispatch(CSurfaceInfo& src, CSurfaceInfo& dst, const MorphParams* params, std::uint32_t kindArg);

// Unturned, unscaled sprites (a translated axis-aligned rectangle) are drawn by the rectangle
// blit of the same kind, which gives the same pixels. False sends them through the polygon scan
// like any other polygon (tests compare the two). Returns the previous setting.
bool UseMorphRectangleShortcut(bool on);

// True when the morph kinds have an instance for the pair (the same pairs for all four).
bool MorphPairSupported(int srcType, int dstType);

// True when the morph table has an instance for the triple (blit_rows.h).
bool HasMorphInstance(int kind, int srcType, int dstType);

} // namespace orvascoEngine
