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

// The widest form this processor runs: Avx512 where it and the system run the 64-byte rows
// (RunsAvx512Rows), else Avx2 where it has AVX2, else Sse2 where it has MMX (the processor
// rows), else Portable; no wider than VDR_BLIT_CPU names (portable, sse2, avx2, avx512; unset,
// empty or another name: no limit), so a whole program can run as on a narrower processor.
// Every narrower form runs too.
BlitCpu ProbedBlitCpu();

// The form a VDR_BLIT_CPU value names (case aside); false for any other text.
bool BlitCpuFromName(const char* name, BlitCpu* cpu);

// What the 64-byte rows need, from the processor's identification words and the register
// state the system saves (XCR0).
struct CpuVectorWords {
    std::uint32_t leaf1Ecx = 0;  // OSXSAVE (bit 27): XCR0 may be read
    std::uint32_t leaf7Ebx = 0;  // AVX512F (16), DQ (17), BW (30), VL (31)
    std::uint64_t xcr0 = 0;      // SSE (1), AVX (2), opmask (5), upper ZMM halves (6), ZMM16-31 (7)
};

// Whether the processor has every AVX-512 part the 64-byte rows are built with and the system
// saves all their registers across a thread switch (without that, they must not run).
bool RunsAvx512Rows(const CpuVectorWords& words);

// From now on the blits run no form wider than `widest` (Avx512: the processor's own again), so
// tests can hold every form's tables to the same expectations. Returns the previous limit.
BlitCpu LimitBlitCpu(BlitCpu widest);

// LimitBlitCpu(Portable) when true, no limit when false; answers whether the portable form was
// forced before.
bool ForcePortableBlitRows(bool portable);

} // namespace orvascoEngine
