// The processor-specific code of the blits, chosen once at start-up in this one place: which
// table rows run (BlitCpu, blit_rows.h) and whether the whole-row operations may use AVX2.
// Tests force the portable rows to hold every processor's result to the same expectations.
#pragma once

#include "engine/draw/blit_rows.h"

namespace orvascoEngine {

// The rows chosen for this processor (BlitCpu::Mmx where it has MMX), or Portable when forced.
BlitCpu ChosenBlitCpu();

// Whether the whole-row operations (pixel_rows.h) take their AVX2 form; they give the same
// bytes as the SSE2 and scalar forms.
bool UseAvx2Rows();

// True: only portable rows and no AVX2 from now on; false: chosen by the processor again.
// Returns the previous setting.
bool ForcePortableBlitRows(bool portable);

} // namespace orvascoEngine
