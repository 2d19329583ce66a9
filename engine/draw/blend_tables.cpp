/*
 * Fills the lookup tables the blend code indexes and owns the single processor probe. The weight
 * tables and the fade tables each have a once flag, so later calls return without refilling, and
 * the fade build runs the weight step first. The palette lookup has no such guard: each call with
 * usable entries rewrites the whole table. The probe turns CPUID feature bits into a small level
 * and keeps it after the first request.
 */
#include "engine/draw/blend_tables.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace orvascoEngine {

std::uint8_t BlendMulTable[256][256];
std::uint8_t BlendInvMulTable[256][256];
std::uint16_t FadeTable565[16][65536];
std::uint16_t FadeTable555[16][65536];
std::uint8_t PaletteLookup555[32768];

namespace {

std::atomic<int> g_weightBuilds{0};
std::atomic<int> g_fadeBuilds{0};

void BuildWeightTables()
{
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned v = 0; v < 256; ++v) {
            // Multiplying before dividing keeps the precision. Both quotients are floored, so a
            // pair can add up to one less than v: v = 100, a = 128 gives 50 and 49.
            BlendMulTable[a][v] = static_cast<std::uint8_t>(v * a / 255);
            BlendInvMulTable[a][v] = static_cast<std::uint8_t>(v * (255 - a) / 255);
        }
    }
    g_weightBuilds.fetch_add(1, std::memory_order_relaxed);
}

void BuildFadeTables()
{
    for (unsigned k = 0; k < 16; ++k) {
        for (unsigned p = 0; p < 65536; ++p) {
            const unsigned r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            // Each field is scaled apart and k / 15 never exceeds 1, so no field spills into its
            // neighbour. White at k = 5 becomes 10, 21, 10.
            FadeTable565[k][p] = static_cast<std::uint16_t>((r * k / 15) << 11 | (g * k / 15) << 5 | b * k / 15);
        }
        for (unsigned p = 0; p < 32768; ++p) {
            const unsigned r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
            const auto v = static_cast<std::uint16_t>((r * k / 15) << 10 | (g * k / 15) << 5 | b * k / 15);
            FadeTable555[k][p] = v;
            FadeTable555[k][p | 0x8000] = v;
        }
    }
    g_fadeBuilds.fetch_add(1, std::memory_order_relaxed);
}

std::once_flag g_weightsOnce;
std::once_flag g_fadesOnce;

} // namespace

void EnsureWeightTables() { std::call_once(g_weightsOnce, BuildWeightTables); }

void EnsureBlendTables()
{
    EnsureWeightTables();
    std::call_once(g_fadesOnce, BuildFadeTables);
}

BlendTableBuilds CountBlendTableBuilds()
{
    return {g_weightBuilds.load(std::memory_order_relaxed), g_fadeBuilds.load(std::memory_order_relaxed)};
}

void BuildPaletteLookup555(const PaletteEntry* entries, int count)
{
    if (!entries || count <= 0)
        return;
    if (count > 256)
        count = 256;
    for (int r = 0; r < 32; ++r) {
        for (int g = 0; g < 32; ++g) {
            for (int b = 0; b < 32; ++b) {
                int best = 0;
                // Larger than any possible sum (3 * 255), so entry 0 is always taken first; the
                // strict comparison below then keeps the lower index on a tie.
                int bestSum = 1 << 30;
                for (int i = 0; i < count; ++i) {
                    const int sum = std::abs(8 * r - entries[i].red) + std::abs(8 * g - entries[i].green) +
                                    std::abs(8 * b - entries[i].blue);
                    if (sum < bestSum) {
                        bestSum = sum;
                        best = i;
                    }
                }
                PaletteLookup555[r << 10 | g << 5 | b] = static_cast<std::uint8_t>(best);
            }
        }
    }
}

namespace {

CCpuFeatureProbe* g_probe = nullptr;
std::mutex g_probeLock;

// Deletes the probe among the static destructors at exit (before the lock above goes).
struct ProbeReaper {
    ~ProbeReaper() { CCpuFeatureProbe::DestroySingleton(); }
};
ProbeReaper g_probeReaper;

} // namespace

void CCpuFeatureProbe::CreateSingleton()
{
    std::lock_guard<std::mutex> guard(g_probeLock);
    if (!g_probe)
        g_probe = new CCpuFeatureProbe;
}

void CCpuFeatureProbe::DestroySingleton()
{
    std::lock_guard<std::mutex> guard(g_probeLock);
    delete g_probe;
    // Cleared so that a second call, such as the reaper's at exit, deletes null harmlessly and
    // CreateSingleton can make a new probe.
    g_probe = nullptr;
}

CCpuFeatureProbe* CCpuFeatureProbe::GetSingleton() { return g_probe; }

int CCpuFeatureProbe::LevelFromFeatures(bool hasCpuid, std::uint32_t edx)
{
    if (!hasCpuid)
        return 1;
    // MMX is tested first, so SSE bits without it are ignored. Every level from here on contains
    // the value 4: EDX 0x6800000 gives 12 + 16 = 28.
    if (!(edx & 0x800000u))
        return (edx & 0x8000u) ? 3 : 2;
    int level = 4;
    if (edx & 0x2000000u)
        level = 12;
    if (edx & 0x4000000u)
        level += 16;
    return level;
}

int CCpuFeatureProbe::GetFlags()
{
    // Zero can mean "not probed yet" because LevelFromFeatures never returns less than 1.
    if (m_level != 0)
        return m_level;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    const bool hasCpuid = __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0;
    m_level = LevelFromFeatures(hasCpuid, edx);
#else
    // Not an x86 processor: the plain blend path.
    m_level = LevelFromFeatures(false, 0);
#endif
    return m_level;
}

} // namespace orvascoEngine
