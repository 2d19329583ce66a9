// The choice of processor form: which processors and systems run the 64-byte rows, the names
// VDR_BLIT_CPU takes, and that it narrows the form the whole program runs.
#include "engine/draw/blit_cpu.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace orvascoEngine;

constexpr std::uint32_t kOsSaves = 1u << 27;
constexpr std::uint32_t kF = 1u << 16, kDq = 1u << 17, kBw = 1u << 30, kVl = 1u << 31;
constexpr std::uint64_t kSse = 1u << 1, kAvx = 1u << 2, kOpmask = 1u << 5, kZmmHigh = 1u << 6, kZmm16 = 1u << 7;
constexpr std::uint64_t kAllState = kSse | kAvx | kOpmask | kZmmHigh | kZmm16;

// Every part the rows are built with and every register state saved by the system, or the 64-
// byte rows must not run: each case takes one thing away from a processor that has them all.
TEST(BlitCpuProbe, TheWideRowsRunOnlyWithEveryPartAndEveryRegisterStateSaved)
{
    struct Case {
        const char* what;
        std::uint32_t leaf1Ecx, leaf7Ebx;
        std::uint64_t xcr0;
        bool runs;
    };
    const Case cases[] = {
        {"all of them", kOsSaves, kF | kDq | kBw | kVl, kAllState, true},
        {"all, with more bits set", 0xFFFFFFFFu, 0xFFFFFFFFu, ~std::uint64_t{0}, true},
        {"XCR0 not readable", 0, kF | kDq | kBw | kVl, kAllState, false},
        {"no AVX512F", kOsSaves, kDq | kBw | kVl, kAllState, false},
        {"no DQ", kOsSaves, kF | kBw | kVl, kAllState, false},
        {"no BW", kOsSaves, kF | kDq | kVl, kAllState, false},
        {"no VL", kOsSaves, kF | kDq | kBw, kAllState, false},
        {"SSE state not saved", kOsSaves, kF | kDq | kBw | kVl, kAllState & ~kSse, false},
        {"AVX state not saved", kOsSaves, kF | kDq | kBw | kVl, kAllState & ~kAvx, false},
        {"opmask not saved", kOsSaves, kF | kDq | kBw | kVl, kAllState & ~kOpmask, false},
        {"upper ZMM halves not saved", kOsSaves, kF | kDq | kBw | kVl, kAllState & ~kZmmHigh, false},
        {"ZMM16-31 not saved", kOsSaves, kF | kDq | kBw | kVl, kAllState & ~kZmm16, false},
    };
    for (const Case& c : cases) {
        CpuVectorWords words;
        words.leaf1Ecx = c.leaf1Ecx;
        words.leaf7Ebx = c.leaf7Ebx;
        words.xcr0 = c.xcr0;
        EXPECT_EQ(RunsAvx512Rows(words), c.runs) << c.what;
    }
}

TEST(BlitCpuProbe, TheEnvironmentNamesEachForm)
{
    struct Case {
        const char* name;
        bool known;
        BlitCpu cpu;
    };
    const Case cases[] = {
        {"portable", true, BlitCpu::Portable}, {"SSE2", true, BlitCpu::Sse2},     {"sse2", true, BlitCpu::Sse2},
        {"avx2", true, BlitCpu::Avx2},         {"AVX512", true, BlitCpu::Avx512}, {"avx-512", true, BlitCpu::Avx512},
        {"", false, BlitCpu::Avx2},            {"avx", false, BlitCpu::Avx2},     {"avx5122", false, BlitCpu::Avx2},
        {"sse", false, BlitCpu::Avx2},
    };
    for (const Case& c : cases) {
        BlitCpu cpu = BlitCpu::Avx2;
        EXPECT_EQ(BlitCpuFromName(c.name, &cpu), c.known) << '"' << c.name << '"';
        EXPECT_EQ(cpu, c.cpu) << '"' << c.name << '"';
    }
}

// Forcing the portable form answers whether that form, and not merely some narrower one, was
// forced before; lifting it gives the processor's form back.
TEST(BlitCpuProbe, ForcingThePortableFormAnswersWhetherItWasForced)
{
    const BlitCpu before = LimitBlitCpu(BlitCpu::Sse2);
    EXPECT_FALSE(ForcePortableBlitRows(true));  // SSE2 was the limit
    EXPECT_EQ(ChosenBlitCpu(), BlitCpu::Portable);
    EXPECT_TRUE(ForcePortableBlitRows(true));
    EXPECT_TRUE(ForcePortableBlitRows(false));
    EXPECT_EQ(ChosenBlitCpu(), ProbedBlitCpu());
    EXPECT_FALSE(ForcePortableBlitRows(false));
    LimitBlitCpu(before);
}

// Run with VDR_BLIT_CPU set (a CTest entry of its own): no form wider than it names runs, even
// where the blits' limit is lifted, and on x86-64 (which has SSE2) a narrower name is met.
TEST(BlitCpuProbe, TheEnvironmentNarrowsTheFormOfTheWholeProgram)
{
    const char* name = std::getenv("VDR_BLIT_CPU");
    if (!name || !*name)
        GTEST_SKIP() << "VDR_BLIT_CPU is not set (its CTest entry sets it)";
    BlitCpu named = BlitCpu::Avx512;
    ASSERT_TRUE(BlitCpuFromName(name, &named)) << name;
    EXPECT_LE(ProbedBlitCpu(), named);
    const BlitCpu before = LimitBlitCpu(BlitCpu::Avx512);
    EXPECT_LE(ChosenBlitCpu(), named);
    LimitBlitCpu(before);
#if defined(__x86_64__)
    if (named <= BlitCpu::Sse2) {
        EXPECT_EQ(ProbedBlitCpu(), named);
    }
#endif
}

} // namespace
