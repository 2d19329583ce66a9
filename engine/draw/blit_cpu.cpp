/*
 * Settles which processor form the blits run. The processor probe, capped once by VDR_BLIT_CPU,
 * gives a fixed ceiling; a movable limit can lower the choice beneath it. Choose takes the
 * narrower of the two and publishes it in g_chosen, which LimitBlitCpu refreshes on every change.
 */
#include "engine/draw/blit_cpu.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/draw/blend_tables.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace orvascoEngine {

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
CpuVectorWords ReadVectorWords()
{
    CpuVectorWords words;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d))
        words.leaf1Ecx = c;
    if (__get_cpuid_max(0, nullptr) >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        words.leaf7Ebx = b;
    }
    // xgetbv faults unless the system has enabled it, which this bit reports; otherwise xcr0 stays
    // 0 and RunsAvx512Rows answers false.
    if (words.leaf1Ecx & (1u << 27)) {
        unsigned lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        words.xcr0 = (static_cast<std::uint64_t>(hi) << 32) | lo;
    }
    return words;
}
#endif

BlitCpu Probe()
{
    CCpuFeatureProbe probe;
    if (!(probe.GetFlags() & 4))
        return BlitCpu::Portable;
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return RunsAvx512Rows(ReadVectorWords()) ? BlitCpu::Avx512 : BlitCpu::Avx2;
#endif
    return BlitCpu::Sse2;
}

// The limit VDR_BLIT_CPU sets for the whole program; none when unset or unknown.
BlitCpu EnvironmentLimit()
{
    BlitCpu cpu = BlitCpu::Avx512;
    // An unknown name leaves cpu untouched, so it limits nothing.
    if (const char* name = std::getenv("VDR_BLIT_CPU"))
        BlitCpuFromName(name, &cpu);
    return cpu;
}

std::atomic<BlitCpu> g_limit{BlitCpu::Avx512};

} // namespace

bool RunsAvx512Rows(const CpuVectorWords& words)
{
    constexpr std::uint32_t kOsSaves = 1u << 27;
    constexpr std::uint32_t kParts = (1u << 16) | (1u << 17) | (1u << 30) | (1u << 31);
    constexpr std::uint64_t kState = (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7);
    // Every bit must be present: kState is 0xE6, so an xcr0 of 0x07 (AVX state only) fails and
    // Probe settles for Avx2.
    return (words.leaf1Ecx & kOsSaves) && (words.leaf7Ebx & kParts) == kParts && (words.xcr0 & kState) == kState;
}

bool BlitCpuFromName(const char* name, BlitCpu* cpu)
{
    // Lower case, hyphens left out: "AVX-512", "avx512" and "Avx512" name one form.
    const auto plain = [](const char* text) {
        std::string out;
        for (const char* p = text; *p; ++p)
            if (*p != '-')
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        return out;
    };
    const std::string wanted = plain(name);
    for (BlitCpu form : kBlitCpus) {
        if (wanted == plain(BlitCpuName(form))) {
            *cpu = form;
            return true;
        }
    }
    return false;
}

namespace blit_cpu_detail {

std::atomic<std::uint8_t> g_chosen{kNotChosen};

// Stores the form for the limit in force; again when the limit moved meanwhile, so that the
// last store always follows the last limit.
BlitCpu Choose()
{
    for (;;) {
        const BlitCpu limit = g_limit.load();
        // Relies on BlitCpu's values rising from narrowest to widest.
        const BlitCpu cpu = std::min(ProbedBlitCpu(), limit);
        g_chosen.store(static_cast<std::uint8_t>(cpu));
        // If another thread sets Portable after this one read Avx512, the store above may
        // overwrite its choice; the second read sees the change and goes round again.
        if (g_limit.load() == limit)
            return cpu;
    }
}

} // namespace blit_cpu_detail

BlitCpu ProbedBlitCpu()
{
    // Worked out on the first call and then kept, so later changes to the environment variable
    // have no effect.
    static const BlitCpu cpu = std::min(Probe(), EnvironmentLimit());
    return cpu;
}

BlitCpu LimitBlitCpu(BlitCpu widest)
{
    // The limit must move before Choose runs, since Choose reads it.
    const BlitCpu previous = g_limit.exchange(widest);
    blit_cpu_detail::Choose();
    return previous;
}

bool ForcePortableBlitRows(bool portable)
{
    // Passing false also lifts a limit such as Sse2, and then answers false.
    return LimitBlitCpu(portable ? BlitCpu::Portable : BlitCpu::Avx512) == BlitCpu::Portable;
}

} // namespace orvascoEngine
