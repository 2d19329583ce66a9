// The one choice of processor form for the blits (BlitCpu, blit_types.h), made once at
// start-up: it picks the rectangle table (blit_instances.h) every blit runs, and through it the
// processor rows and the form of the whole-row operations (pixel_rows.h, arith_rows.h).
// Tests force the portable form to hold every form's result to the same expectations.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/draw/blit_types.h"

namespace orvascoEngine {

namespace blit_cpu_detail {
// The chosen form, worked out once and again whenever the limit moves (kNotChosen before the
// first ask); every blit reads it.
inline constexpr std::uint8_t kNotChosen = 0xFF;
extern std::atomic<std::uint8_t> g_chosen;
BlitCpu Choose();
} // namespace blit_cpu_detail

// The form the blits run: the processor's own (ProbedBlitCpu), or narrower where limited.
inline BlitCpu ChosenBlitCpu()
{
    const std::uint8_t chosen = blit_cpu_detail::g_chosen.load(std::memory_order_relaxed);
    return chosen != blit_cpu_detail::kNotChosen ? static_cast<BlitCpu>(chosen) : blit_cpu_detail::Choose();
}

// The widest form this processor runs: Avx2 where it has AVX2, else Sse2 where it has MMX (the
// processor rows), else Portable. Every narrower form runs too.
BlitCpu ProbedBlitCpu();

// From now on the blits run no form wider than `widest` (Avx2: the processor's own again), so
// tests can hold every form's tables to the same expectations. Returns the previous limit.
BlitCpu LimitBlitCpu(BlitCpu widest);

// LimitBlitCpu(Portable) when true, no limit when false; answers whether the portable form was
// forced before.
bool ForcePortableBlitRows(bool portable);

} // namespace orvascoEngine
