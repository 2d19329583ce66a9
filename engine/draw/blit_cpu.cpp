#include "engine/draw/blit_cpu.h"

#include <algorithm>
#include <atomic>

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

BlitCpu ProbedBlitCpu()
{
    static const BlitCpu cpu = Probe();
    return cpu;
}

BlitCpu ChosenBlitCpu() { return std::min(ProbedBlitCpu(), g_limit.load(std::memory_order_relaxed)); }

BlitCpu LimitBlitCpu(BlitCpu widest) { return g_limit.exchange(widest); }

bool ForcePortableBlitRows(bool portable)
{
    return LimitBlitCpu(portable ? BlitCpu::Portable : BlitCpu::Avx2) == BlitCpu::Portable;
}

} // namespace orvascoEngine
