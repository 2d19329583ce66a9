#include "engine/draw/blit_cpu.h"

#include <atomic>

#include "engine/draw/blend_tables.h"

namespace orvascoEngine {

namespace {

struct Choice {
    BlitCpu rows;
    bool avx2;
};

Choice Probe()
{
    Choice choice{BlitCpu::Portable, false};
    CCpuFeatureProbe probe;
    if (probe.GetFlags() & 4)
        choice.rows = BlitCpu::Mmx;
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    choice.avx2 = __builtin_cpu_supports("avx2") != 0;
#endif
    return choice;
}

const Choice& Probed()
{
    static const Choice choice = Probe();
    return choice;
}

std::atomic<bool> g_forcePortable{false};

} // namespace

BlitCpu ChosenBlitCpu() { return g_forcePortable.load(std::memory_order_relaxed) ? BlitCpu::Portable : Probed().rows; }

bool UseAvx2Rows() { return !g_forcePortable.load(std::memory_order_relaxed) && Probed().avx2; }

bool ForcePortableBlitRows(bool portable) { return g_forcePortable.exchange(portable); }

} // namespace orvascoEngine
