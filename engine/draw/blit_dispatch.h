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

// The instance for a triple on the rows chosen for this processor (blit_cpu.h), or null
// (kinds without instances always give null).
BlitInstanceFn FindBlitInstance(int kind, int src, int dst);
// The instance of the portable rows, whatever the processor (the rows every other table is held
// to byte for byte, save the processor rows' own rounding).
BlitInstanceFn FindPortableBlitInstance(int kind, int src, int dst);

// The colour key 0xAARRGGBB as one pixel of the source layout; the 8-bit alpha layouts get
// alpha 255 when drawn onto their own layout. 0 for layouts without pixels.
std::uint32_t MakeKeyPixel(int srcType, int dstType, std::uint32_t colorKey);

} // namespace orvascoEngine
