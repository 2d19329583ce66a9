// One row of pixels from one layout to another, for the image readers and writers.
//
// Use: ConvertRows(src, srcType, dst, dstType, width) -> 0 done (width <= 0 converts nothing),
// 1 pair not supported (nothing written). Sources RGB555, RGB888 and ARGB8888 go to every
// layout 3-8 and 10-13; every other source except Palette8 goes to RGB888 and ARGB8888.
// Channels widen by shifts (low bits 0) and narrow by truncation; rows must not overlap.
#pragma once

#include "engine/draw/surface_type.h"

namespace orvascoEngine {

int ConvertRows(const void* src, SurfaceType srcType, void* dst, SurfaceType dstType, int width);

// Whether ConvertRows supports the pair.
bool IsConvertRowsPair(int srcType, int dstType);

} // namespace orvascoEngine
