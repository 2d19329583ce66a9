// The blit dispatch's lookups, for callers that need an instance or a key pixel without
// going through GeneralBlitDispatch (tests, the polygon-mapped blits).
//
// Use: MakeKeyPixel(src.type, dst.type, src.colorKey) gives the key as one source cell;
// FindBlitInstance(kind, srcType, dstType) the instance the dispatch would run (null: none).
// An instance neither locks nor unlocks: lock both surfaces around the call.
#pragma once

#include <cstdint>

#include "engine/draw/blit_types.h"

namespace orvascoEngine {

class CSurfaceInfo;

using BlitInstanceFn = int (*)(const CSurfaceInfo& src, CSurfaceInfo& dst, const BlitKindState& state,
                               const BlitParams* params);

// The instance for a triple, or null (kinds without instances always give null).
BlitInstanceFn FindBlitInstance(int kind, int src, int dst);

// The colour key 0xAARRGGBB as one pixel of the source layout; the 8-bit alpha layouts get
// alpha 255 when drawn onto their own layout. 0 for layouts without pixels.
std::uint32_t MakeKeyPixel(int srcType, int dstType, std::uint32_t colorKey);

// BlitBlend of XRGB8888 onto XRGB8888: the plain instance (byte tables, equal pixels
// skipped) and the path chosen on processors with MMX (/256 weights, every pixel written,
// source sampled one error step later when stretching). The entry picks by the probe.
int BlitBlend_XRGB8888_XRGB8888(const CSurfaceInfo& src, CSurfaceInfo& dst, const BlitKindState& state, const BlitParams* params);
int BlendRatio32Mmx(const CSurfaceInfo& src, CSurfaceInfo& dst, const BlitKindState& state, const BlitParams* params);
int BlitBlend_XRGB8888_XRGB8888_Entry(const CSurfaceInfo& src, CSurfaceInfo& dst, const BlitKindState& state, const BlitParams* params);

} // namespace orvascoEngine
