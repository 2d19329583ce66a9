#include "engine/draw/blit_cpu.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "engine/draw/blend_tables.h"

namespace orvascoEngine {

namespace {

BlitCpu Probe()
{
    CCpuFeatureProbe probe;
    if (!(probe.GetFlags() & 4))
        return BlitCpu::Portable;
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return BlitCpu::Avx2;
#endif
    return BlitCpu::Sse2;
}

std::atomic<BlitCpu> g_limit{BlitCpu::Avx2};

} // namespace

namespace blit_cpu_detail {

std::atomic<std::uint8_t> g_chosen{kNotChosen};

// Stores the form for the limit in force; again when the limit moved meanwhile, so that the
// last store always follows the last limit.
BlitCpu Choose()
{
    for (;;) {
        const BlitCpu limit = g_limit.load();
        const BlitCpu cpu = std::min(ProbedBlitCpu(), limit);
        g_chosen.store(static_cast<std::uint8_t>(cpu));
        if (g_limit.load() == limit)
            return cpu;
    }
}

} // namespace blit_cpu_detail

BlitCpu ProbedBlitCpu()
{
    static const BlitCpu cpu = Probe();
    return cpu;
}

BlitCpu LimitBlitCpu(BlitCpu widest)
{
    const BlitCpu previous = g_limit.exchange(widest);
    blit_cpu_detail::Choose();
    return previous;
}

bool ForcePortableBlitRows(bool portable)
{
    return LimitBlitCpu(portable ? BlitCpu::Portable : BlitCpu::Avx2) == BlitCpu::Portable;
}

} // namespace orvascoEngine
