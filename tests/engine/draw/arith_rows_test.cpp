// The wide rows of the saturating, faded and dual-factor kinds (each processor form) against
// the portable instances of the same kinds, byte for byte: random rows of every length up to
// 67 at misaligned addresses, at the boundary levels and factors, with key pixels, zero runs
// and set spare and alpha bytes; the ratio blends onto RGB565 likewise, with runs of equal
// words. Also the divisions the 16-bit rows use, over their whole ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/draw/arith_rows.h"
#include "engine/draw/blend_tables.h"
#include "engine/draw/blit_cpu.h"
#include "engine/draw/blit_dispatch.h"
#include "engine/draw/blit_rows.h"
#include "engine/draw/pixel_format.h"
#include "engine/draw/surface_info.h"

namespace {

using namespace orvascoEngine;

constexpr int kLevels[] = {0, 1, 15, 16, 31, 32, 127, 128, 223, 224, 239, 240, 254, 255};

// One source or destination row: cells chosen in runs, so that whole groups of zero pixels,
// key pixels and opaque or clear alphas occur at every alignment, as well as mixed groups.
void FillRow(std::mt19937& rng, SurfaceType t, std::uint8_t* p, int count, std::uint32_t keyPixel, bool source)
{
    const int cell = GetSurfaceCellBytes(t);
    int left = 0, what = 0;
    for (int i = 0; i < count; ++i, p += cell) {
        if (left-- <= 0) {
            left = static_cast<int>(rng() % 12);
            what = static_cast<int>(rng() % 8);
        }
        const std::uint32_t r = rng();
        std::uint32_t v = r;
        switch (what) {
        case 0: v = 0; break;                                    // black, spare byte 0
        case 1: v = r & 0xFF000000u; break;                      // black, spare or alpha set
        case 2: v = source ? keyPixel : 0xFFFFFFFFu; break;      // the key (dest: white)
        case 3: v = source ? (keyPixel | 0x01000000u) : r; break; // key colour, another byte 3
        case 4: v = r | 0xFF000000u; break;                      // opaque
        case 5: v = r & 0x00FFFFFFu; break;                      // clear
        case 6: v = r & 0x0F1F1F1Fu; break;                      // small values
        default: break;
        }
        if (t == RGB565) {
            StoreU16(p, static_cast<std::uint16_t>(what == 2 && source ? keyPixel : v));
        } else if (t == ARGB4565) {
            // Stray high bits in the alpha byte; any byte 3.
            StoreU16(p, static_cast<std::uint16_t>(what == 2 && source ? keyPixel : v));
            const unsigned alpha[] = {0, 0, 15, 15, 1, 14, 7, r >> 28};
            p[2] = static_cast<std::uint8_t>(alpha[what] | ((r >> 20) & 0xF0));
            p[3] = static_cast<std::uint8_t>(r >> 8);
        } else {
            StoreU32(p, v);
        }
    }
}

// Runs of destination words made equal to their source's word (the plain blend leaves those).
void CopySomeWords(std::mt19937& rng, std::uint8_t* d, const std::uint8_t* s, int sourceCell, int count)
{
    for (int i = 0; i < count;) {
        const int run = 1 + static_cast<int>(rng() % 10);
        if (rng() % 2)
            for (int j = i; j < count && j < i + run; ++j)
                std::memcpy(d + 2 * j, s + static_cast<std::ptrdiff_t>(sourceCell) * j, 2);
        i += run;
    }
}

struct RowCase {
    int kind;
    SurfaceType src, dst;
};

std::vector<RowCase> WideRowCases()
{
    std::vector<RowCase> cases;
    // The blend of XRGB8888 onto itself has its own rounding rule (blit_instances_test.cpp).
    for (const BlitRow& row : blit_rows::kProcessorRows)
        if (row.kind != BlitBlend || row.dst != XRGB8888)
            cases.push_back({row.kind, row.src, row.dst});
    return cases;
}

// The arguments of a kind: levels, or factor pairs (including sums above 255).
std::vector<BlitKindState> StatesOf(int kind, std::uint32_t key)
{
    std::vector<BlitKindState> states;
    for (int a : kLevels) {
        BlitKindState st;
        st.key = key;
        if (IsLevelBlitKind(kind)) {
            st.level = static_cast<std::uint8_t>(a);
            states.push_back(st);
        } else if (IsRatioBlitKind(kind)) {
            st.ratio = static_cast<std::uint8_t>(a);
            states.push_back(st);
        } else if (IsDualFactorBlitKind(kind)) {
            for (int b : {0, 16, 128, 239, 255 - a, 255}) {
                st.factor1 = static_cast<std::uint8_t>(a);
                st.factor2 = static_cast<std::uint8_t>(b);
                states.push_back(st);
            }
        } else if (a == 128) {
            states.push_back(st);
        }
    }
    return states;
}

// Each test of the rows runs once for each processor form, and says so where it skips one the
// processor (or VDR_BLIT_CPU) does not run.
class ArithRows : public ::testing::TestWithParam<BlitCpu> {
protected:
    static void SetUpTestSuite() { EnsureBlendTables(); }
    void SetUp() override
    {
        if (form > ProbedBlitCpu())
            GTEST_SKIP() << "the processor (or VDR_BLIT_CPU) does not run this form: the " << BlitCpuName(form)
                         << " rows are not run, " << BlitCpuName(ProbedBlitCpu()) << " is the widest";
    }
    // The form's vector in bytes, and in 16-bit words (the most a row may leave undone).
    int VectorBytes() const { return form == BlitCpu::Avx512 ? 64 : form == BlitCpu::Avx2 ? 32 : 16; }
    int Group16() const { return VectorBytes() / 2; }
    const BlitCpu form = GetParam();
};

INSTANTIATE_TEST_SUITE_P(Forms, ArithRows, ::testing::Values(BlitCpu::Sse2, BlitCpu::Avx2, BlitCpu::Avx512),
                         [](const ::testing::TestParamInfo<BlitCpu>& info) {
                             return info.param == BlitCpu::Avx512 ? std::string("AVX512") : std::string(BlitCpuName(info.param));
                         });

// Runs the portable instance over cells [first, count) of a one-row rectangle.
void PortableTail(int kind, SurfaceType st, SurfaceType dt, std::uint8_t* d, std::uint8_t* s, int count, int first,
                  const BlitKindState& state)
{
    if (first >= count)
        return;
    CSurfaceInfo src, dst;
    const Size size{count, 1};
    src.Init(s, count * GetSurfaceCellBytes(st), &size, st);
    dst.Init(d, count * GetSurfaceCellBytes(dt), &size, dt);
    const Rect from{first, 0, count, 1};
    const Point at{first, 0};
    BlitParams params;
    params.srcRect = &from;
    params.dstPoint = &at;
    const BlitInstanceFn portable = FindPortableBlitInstance(kind, st, dt);
    ASSERT_NE(portable, nullptr);
    ASSERT_EQ(dst.Lock(), 0);
    ASSERT_EQ(src.Lock(), 0);
    portable(src, dst, state, &params);
    src.Unlock();
    dst.Unlock();
}

TEST_P(ArithRows, EachWideRowGivesThePortableBytes)
{
    const std::vector<RowCase> cases = WideRowCases();
    // Ten kinds on six pairs, the keyed fades on their own layouts only; two blends on two pairs.
    ASSERT_EQ(cases.size(), 58u);
    std::mt19937 rng(40);
    constexpr int kGuard = 40;
    for (const RowCase& c : cases) {
        const int sc = GetSurfaceCellBytes(c.src), dc = GetSurfaceCellBytes(c.dst);
        const std::uint32_t colorKey = 0x00C08040u;
        const std::uint32_t key = MakeKeyPixel(c.src, c.dst, colorKey);
        const ArithRowFn row = FindArithRowOf(c.kind, c.src, c.dst, form);
        ASSERT_NE(row, nullptr) << c.kind << " " << c.src << "->" << c.dst;
        for (const BlitKindState& state : StatesOf(c.kind, key)) {
            for (int n = 0; n <= 67; ++n) {
                // Start addresses off the cell and vector alignment, the source's and the
                // destination's apart.
                const int sOff = 1 + n % 3, dOff = (n * 5 + state.level + state.factor2) % 4;
                std::vector<std::uint8_t> sBuf(static_cast<std::size_t>(n * sc + 2 * kGuard));
                std::vector<std::uint8_t> dBuf(static_cast<std::size_t>(n * dc + 2 * kGuard), 0xA5);
                std::uint8_t* s = sBuf.data() + kGuard + sOff;
                FillRow(rng, c.src, s, n, key, true);
                FillRow(rng, c.dst, dBuf.data() + kGuard + dOff, n, key, false);
                if (IsRatioBlitKind(c.kind))
                    CopySomeWords(rng, dBuf.data() + kGuard + dOff, s, sc, n);
                std::vector<std::uint8_t> want = dBuf, got = dBuf;
                PortableTail(c.kind, c.src, c.dst, want.data() + kGuard + dOff, s, n, 0, state);
                std::uint8_t* d = got.data() + kGuard + dOff;
                const int done = row(d, s, n, state);
                ASSERT_GE(done, 0);
                ASSERT_LE(done, n);
                ASSERT_GE(done, n - Group16() + 1) << "the row leaves more than a group";
                PortableTail(c.kind, c.src, c.dst, d, s, n, done, state);
                if (got != want) {
                    int at = 0;
                    while (got[static_cast<std::size_t>(at)] == want[static_cast<std::size_t>(at)])
                        ++at;
                    FAIL() << "kind " << c.kind << " " << c.src << "->" << c.dst << " " << BlitCpuName(form)
                           << " level " << int(state.level) << " ratio " << int(state.ratio) << " factors "
                           << int(state.factor1) << ","
                           << int(state.factor2) << " count " << n << ": byte " << at - kGuard - dOff << " is "
                           << int(got[static_cast<std::size_t>(at)]) << ", not "
                           << int(want[static_cast<std::size_t>(at)]);
                }
            }
        }
    }
}

// The rows start their stores at a vector boundary once a row is eight groups long; each row,
// from each destination address within a vector (at least 32 bytes) of one (whole cells and
// split ones), with the source off it by amounts of every kind, gives the portable bytes at every length
// up to 67 pixels (134 words of 16 bits) and past ten vectors, so that the rows from a boundary
// run in every form, whatever the source's and the destination's alignment.
TEST_P(ArithRows, RowsGiveThePortableBytesFromEveryDestinationAddress)
{
    std::mt19937 rng(41);
    // One level, ratio or two factors below 255 (the rows for every pixel alike), and a factor of
    // 255; the sums and differences take neither, so they run once.
    BlitKindState states[2];
    states[0].level = 77;
    states[0].ratio = 77;
    states[0].factor1 = 100;
    states[0].factor2 = 155;
    states[1].level = 254;
    states[1].ratio = 254;
    states[1].factor1 = 254;
    states[1].factor2 = 255;
    for (const RowCase& c : WideRowCases()) {
        const bool weighed = IsLevelBlitKind(c.kind) || IsDualFactorBlitKind(c.kind) || IsRatioBlitKind(c.kind);
        const int dc = GetSurfaceCellBytes(c.dst);
        // Every length to 67 pixels, and from just under eight groups (where the stores from a
        // boundary begin) to past ten vectors.
        const int eightGroups = 8 * VectorBytes() / dc;
        const int longest = std::max(67 * 4 / dc, 10 * VectorBytes() / dc + 3);
        const std::uint32_t key = MakeKeyPixel(c.src, c.dst, 0x00C08040u);
        const ArithRowFn row = FindArithRowOf(c.kind, c.src, c.dst, form);
        for (BlitKindState state : states) {
            if (!weighed && state.level != states[0].level)
                continue;
            state.key = key;
            const int offsets = std::max(32, VectorBytes());
            for (int dOff = 0; dOff < offsets; ++dOff) {
                // The source off the destination by whole 32-bit lanes, by an odd number of 16-bit
                // lanes, by odd bytes or not at all, as dOff goes.
                const int sOff = (dOff * 11 + dOff / 8) % offsets;
                std::vector<std::uint8_t> sMem(longest * 4 + 128), dMem(longest * dc + 128);
                const auto align = [](std::vector<std::uint8_t>& m) {
                    const auto at = reinterpret_cast<std::uintptr_t>(m.data());
                    return m.data() + ((64 - at % 64) % 64);
                };
                std::uint8_t* s = align(sMem) + sOff;
                std::uint8_t* d0 = align(dMem) + dOff;
                FillRow(rng, c.src, s, longest, key, true);
                FillRow(rng, c.dst, d0, longest, key, false);
                if (IsRatioBlitKind(c.kind))
                    CopySomeWords(rng, d0, s, GetSurfaceCellBytes(c.src), longest);
                // Each pixel's bytes depend on that pixel alone: the whole row's portable
                // bytes hold every shorter row's.
                std::vector<std::uint8_t> want(d0, d0 + longest * dc);
                PortableTail(c.kind, c.src, c.dst, want.data(), s, longest, 0, state);
                for (int n = 0; n <= longest; n = n < 67 * 4 / dc || n >= eightGroups - 2 ? n + 1 : eightGroups - 2) {
                    std::vector<std::uint8_t> got(dMem);
                    std::uint8_t* d = got.data() + (d0 - dMem.data());
                    const int done = row(d, s, n, state);
                    ASSERT_GE(done, n - Group16() + 1) << "the row leaves more than a group";
                    PortableTail(c.kind, c.src, c.dst, d, s, n, done, state);
                    ASSERT_TRUE(std::equal(d, d + n * dc, want.begin()))
                        << "kind " << c.kind << " " << c.src << "->" << c.dst << " " << BlitCpuName(form)
                        << " level " << int(state.level) << " factors " << int(state.factor1) << ","
                        << int(state.factor2) << " count " << n << " destination offset " << dOff;
                    ASSERT_TRUE(std::equal(got.data(), d, dMem.data())) << "a byte before the row changed";
                    ASSERT_TRUE(std::equal(d + n * dc, got.data() + got.size(), d0 + n * dc))
                        << "a byte after the row changed";
                }
            }
        }
    }
}

// A sub-rectangle's rows put the source and the destination at any distance from each other's
// cache lines. Each row of a layout onto itself, with the destination at every whole cell of a
// 64-byte line and the source at every whole cell apart from it, gives the portable bytes at
// lengths around where the rows start their steps from a boundary and with every kind of end
// (a last group whole, one pixel short, one pixel past). The source's spare and alpha bytes
// are 0 (as in most pictures) but for a short run that moves along the row, so steps with and
// without them meet, and the bytes around the row stay as they were.
TEST_P(ArithRows, RowsGiveThePortableBytesAtEveryDistanceBetweenSourceAndDestination)
{
    std::mt19937 rng(43);
    BlitKindState states[2];
    states[0].level = 77;
    states[0].ratio = 77;
    states[0].factor1 = 100;
    states[0].factor2 = 155;
    states[1].level = 255;
    states[1].ratio = 255;
    states[1].factor1 = 255;
    states[1].factor2 = 254;
    int rows = 0;
    for (const RowCase& c : WideRowCases()) {
        if (c.src != c.dst)
            continue;
        const int cell = GetSurfaceCellBytes(c.dst);
        const int group = VectorBytes() / cell;
        const int lengths[] = {8 * group - 1, 8 * group,      8 * group + 1,      9 * group + group / 2,
                               12 * group - 1, 12 * group,    16 * group + group - 1, 16 * group + 2};
        const int longest = 17 * group;
        const bool weighed = IsLevelBlitKind(c.kind) || IsDualFactorBlitKind(c.kind) || IsRatioBlitKind(c.kind);
        const std::uint32_t key = MakeKeyPixel(c.src, c.dst, 0x00C08040u);
        const ArithRowFn row = FindArithRowOf(c.kind, c.src, c.dst, form);
        for (BlitKindState state : states) {
            if (!weighed && state.level != states[0].level)
                continue;
            state.key = key;
            for (int dOff = 0; dOff < 64; dOff += cell) {
                for (int apart = 0; apart < 64; apart += cell) {
                    std::vector<std::uint8_t> sMem(longest * cell + 192), dMem(longest * cell + 192);
                    const auto line = [](std::vector<std::uint8_t>& m) {
                        const auto at = reinterpret_cast<std::uintptr_t>(m.data());
                        return m.data() + 64 + ((64 - at % 64) % 64);
                    };
                    std::uint8_t* s = line(sMem) + (dOff + apart) % 64;
                    std::uint8_t* d0 = line(dMem) + dOff;
                    FillRow(rng, c.src, s, longest, key, true);
                    FillRow(rng, c.dst, d0, longest, key, false);
                    if (cell == 4) {
                        const int run = (dOff * 7 + apart * 3) % longest;
                        for (int k = 0; k < longest; ++k)
                            if (k < run || k >= run + 5)
                                s[4 * k + 3] = 0;
                    }
                    if (IsRatioBlitKind(c.kind))
                        CopySomeWords(rng, d0, s, cell, longest);
                    std::vector<std::uint8_t> want(d0, d0 + longest * cell);
                    PortableTail(c.kind, c.src, c.dst, want.data(), s, longest, 0, state);
                    for (int n : lengths) {
                        std::vector<std::uint8_t> got(dMem);
                        std::uint8_t* d = got.data() + (d0 - dMem.data());
                        const int done = row(d, s, n, state);
                        ASSERT_GE(done, n - Group16() + 1) << "the row leaves more than a group";
                        PortableTail(c.kind, c.src, c.dst, d, s, n, done, state);
                        ++rows;
                        const auto [at, wantAt] = std::mismatch(d, d + n * cell, want.begin());
                        ASSERT_TRUE(at == d + n * cell)
                            << "kind " << c.kind << " " << c.src << "->" << c.dst << " " << BlitCpuName(form)
                            << " level " << int(state.level) << " factors " << int(state.factor1) << ","
                            << int(state.factor2) << " count " << n << " destination at " << dOff
                            << " past a line, source " << apart << " bytes past it: byte " << (at - d) << " is "
                            << int(*at) << ", not " << int(*wantAt);
                        ASSERT_TRUE(std::equal(got.data(), d, dMem.data())) << "a byte before the row changed";
                        ASSERT_TRUE(std::equal(d + n * cell, got.data() + got.size(), d0 + n * cell))
                            << "a byte after the row changed";
                    }
                }
            }
        }
    }
    // Every layout onto itself: XRGB8888, ARGB8888 and RGB565.
    EXPECT_GT(rows, 0);
}

// Keyed rows skip groups of key pixels: rows all key but for one pixel, at every place (or
// none), give the portable bytes at every length up to 67, so no group holding a pixel to draw
// is passed over.
TEST_P(ArithRows, KeyedRowsDrawTheOnePixelInARunOfKeys)
{
    std::mt19937 rng(42);
    for (const RowCase& c : WideRowCases()) {
        if (!IsKeyedBlitKind(c.kind))
            continue;
        const int sc = GetSurfaceCellBytes(c.src), dc = GetSurfaceCellBytes(c.dst);
        const std::uint32_t key = MakeKeyPixel(c.src, c.dst, 0x00C08040u);
        BlitKindState state;
        state.key = key;
        state.level = 77;
        state.factor1 = 100;
        state.factor2 = 155;
        std::vector<std::uint8_t> sMem(67 * 4 + 8), dMem(67 * 4 + 8);
        std::uint8_t* s = sMem.data() + 4;
        std::uint8_t* d0 = dMem.data() + 4;
        FillRow(rng, c.dst, d0, 67, key, false);
        for (int odd = -1; odd < 67; ++odd) {
            for (int k = 0; k < 67; ++k) {
                std::uint8_t* cell = s + static_cast<std::ptrdiff_t>(k) * sc;
                if (sc == 2)
                    StoreU16(cell, static_cast<std::uint16_t>(k == odd ? 0x7BEF : key));
                else
                    StoreU32(cell, k == odd ? 0x0F7B7B7Bu : key);
            }
            std::vector<std::uint8_t> want(dMem);
            PortableTail(c.kind, c.src, c.dst, want.data() + 4, s, 67, 0, state);
            const ArithRowFn row = FindArithRowOf(c.kind, c.src, c.dst, form);
            for (int n = odd + 1; n <= 67; ++n) {
                std::vector<std::uint8_t> got(dMem);
                const int done = row(got.data() + 4, s, n, state);
                PortableTail(c.kind, c.src, c.dst, got.data() + 4, s, n, done, state);
                ASSERT_TRUE(std::equal(got.begin(), got.begin() + 4 + n * dc, want.begin()))
                    << "kind " << c.kind << " " << c.src << "->" << c.dst << " " << BlitCpuName(form)
                    << " count " << n << " pixel to draw at " << odd;
            }
        }
    }
}

// Every pair of field values meets in the sums and differences (and their keyed forms): each
// byte value against each in every byte of a 4-byte cell, spare and alpha bytes included, and
// each green against each green (so each red and blue against each) in RGB565 words, the
// alpha cells' alpha running through its values; rows start off the vector alignment.
TEST_P(ArithRows, SumsAndDifferencesGiveThePortableBytesForEveryFieldPair)
{
    int checked = 0;
    for (const RowCase& c : WideRowCases()) {
        if (c.kind != BlitAddSat && c.kind != BlitSubSat && c.kind != BlitKeyAddSat && c.kind != BlitKeySubSat)
            continue;
        ++checked;
        const bool wide = GetSurfaceCellBytes(c.dst) == 4;
        const int n = wide ? 65536 : 4096;
        const int sc = GetSurfaceCellBytes(c.src), dc = GetSurfaceCellBytes(c.dst);
        std::vector<std::uint8_t> sBuf(static_cast<std::size_t>(n * sc + 3)), dBuf(static_cast<std::size_t>(n * dc + 3));
        std::uint8_t* s = sBuf.data() + 3;
        std::uint8_t* d0 = dBuf.data() + 1;
        for (int k = 0; k < n; ++k) {
            if (wide) {
                const auto a = static_cast<std::uint32_t>(k >> 8), b = static_cast<std::uint32_t>(k & 255);
                StoreU32(d0 + 4 * k, a * 0x01010101u);
                StoreU32(s + 4 * k, b * 0x01010101u);
            } else {
                const unsigned a = static_cast<unsigned>(k >> 6), b = static_cast<unsigned>(k & 63);
                StoreU16(d0 + 2 * k, static_cast<std::uint16_t>((a & 31) << 11 | a << 5 | (a & 31)));
                std::uint8_t* cell = s + static_cast<std::ptrdiff_t>(k) * sc;
                StoreU16(cell, static_cast<std::uint16_t>((b & 31) << 11 | b << 5 | (b & 31)));
                if (sc == 4) {
                    cell[2] = static_cast<std::uint8_t>(((k * 7 + (k >> 9)) & 15) | (k & 0x30) << 2);
                    cell[3] = static_cast<std::uint8_t>(k);
                }
            }
        }
        BlitKindState state;
        state.key = MakeKeyPixel(c.src, c.dst, 0x00408020u);
        std::vector<std::uint8_t> want = dBuf;
        PortableTail(c.kind, c.src, c.dst, want.data() + 1, s, n, 0, state);
        std::vector<std::uint8_t> got = dBuf;
        const int done = FindArithRowOf(c.kind, c.src, c.dst, form)(got.data() + 1, s, n, state);
        PortableTail(c.kind, c.src, c.dst, got.data() + 1, s, n, done, state);
        ASSERT_EQ(got, want) << "kind " << c.kind << " " << c.src << "->" << c.dst << " " << BlitCpuName(form);
    }
    EXPECT_EQ(checked, 24);  // four kinds on six pairs
}

// The fades of RGB565 onto itself clamp red and blue together byte by byte, and the dual factor
// fades red at the bottom of its lane: each green against each green, each red against each
// red and each blue against each blue (and blues apart from their reds), at every fade row
// (every pair of rows for the dual factor), give the portable bytes, so no faded field nor
// its leftover low bits reaches the field beside it.
TEST_P(ArithRows, RGB565FadesAndDualFactorsGiveThePortableBytesForEveryFieldPairAtEveryRow)
{
    constexpr int n = 2 * 4096;
    std::vector<std::uint8_t> sBuf(2 * n + 1), dBuf(2 * n + 3);
    std::uint8_t* s = sBuf.data() + 1;
    for (int k = 0; k < n; ++k) {
        const unsigned a = static_cast<unsigned>(k >> 6) & 63, b = static_cast<unsigned>(k & 63);
        // The second half gives each word a blue of its own.
        const unsigned aBlue = k < 4096 ? a & 31 : (a * 11 + 5) & 31, bBlue = k < 4096 ? b & 31 : (b * 13 + 7) & 31;
        StoreU16(dBuf.data() + 3 + 2 * k, static_cast<std::uint16_t>((a & 31) << 11 | a << 5 | aBlue));
        StoreU16(s + 2 * k, static_cast<std::uint16_t>((b & 31) << 11 | b << 5 | bBlue));
    }
    const int kinds[] = {BlitFadeAddSat, BlitFadeSubSat, BlitKeyFadeAddSat, BlitKeyFadeSubSat, BlitDualFactor,
                         BlitKeyDualFactor};
    for (const int kind : kinds) {
        const bool dual = IsDualFactorBlitKind(kind);
        for (int level = 5; level < (dual ? 256 * 16 : 256); level += 16) {
            BlitKindState state;
            state.key = MakeKeyPixel(RGB565, RGB565, 0x00408020u);
            state.level = static_cast<std::uint8_t>(level);
            state.factor1 = static_cast<std::uint8_t>(level);
            state.factor2 = static_cast<std::uint8_t>(level / 256 * 16 + 7);
            std::vector<std::uint8_t> want = dBuf;
            PortableTail(kind, RGB565, RGB565, want.data() + 3, s, n, 0, state);
            std::vector<std::uint8_t> got = dBuf;
            const ArithRowFn row = FindArithRowOf(kind, RGB565, RGB565, form);
            const int done = row(got.data() + 3, s, n, state);
            PortableTail(kind, RGB565, RGB565, got.data() + 3, s, n, done, state);
            if (got != want) {
                const auto at = (std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin() - 3) / 2;
                FAIL() << "kind " << kind << " " << BlitCpuName(form) << " level " << (level & 255) << " factors "
                       << int(state.factor1) << "," << int(state.factor2) << ": word " << at << " (destination "
                       << LoadU16(dBuf.data() + 3 + 2 * at) << ", source " << LoadU16(s + 2 * at) << ") is "
                       << LoadU16(got.data() + 3 + 2 * at) << ", not " << LoadU16(want.data() + 3 + 2 * at);
            }
        }
    }
}

// The dual factor with both factors the same for every pixel packs its sums with saturation
// while f1 + f2 <= 255 and cuts them to their low byte above: every source byte against every
// destination byte, at every factor pair whose sum is 255 or 256 (where the one rule ends and
// the other begins) and a few more, gives the portable bytes.
TEST_P(ArithRows, DualFactorRowsGiveThePortableBytesForEveryBytePairOnBothSidesOfTheWrap)
{
    constexpr int n = 65536;
    std::vector<std::uint8_t> sBuf(4 * n + 3), dBuf(4 * n + 1);
    std::uint8_t* s = sBuf.data() + 3;
    for (int k = 0; k < n; ++k) {
        StoreU32(dBuf.data() + 1 + 4 * k, static_cast<std::uint32_t>(k >> 8) * 0x01010101u);
        StoreU32(s + 4 * k, static_cast<std::uint32_t>(k & 255) * 0x01010101u);
    }
    std::vector<std::pair<int, int>> factors{{0, 0}, {1, 1}, {128, 126}, {200, 100}, {254, 254}};
    for (int a = 0; a <= 255; a += 5) {
        factors.emplace_back(a, 255 - a);
        if (a >= 1)
            factors.emplace_back(a, 256 - a);
    }
    for (const int kind : {BlitDualFactor, BlitKeyDualFactor}) {
        for (const auto& [f1, f2] : factors) {
            BlitKindState state;
            state.key = 0x00FF00FFu;  // no pixel of the rows: each is one byte repeated
            state.factor1 = static_cast<std::uint8_t>(f1);
            state.factor2 = static_cast<std::uint8_t>(f2);
            std::vector<std::uint8_t> want = dBuf;
            PortableTail(kind, XRGB8888, XRGB8888, want.data() + 1, s, n, 0, state);
            std::vector<std::uint8_t> got = dBuf;
            const ArithRowFn row = FindArithRowOf(kind, XRGB8888, XRGB8888, form);
            const int done = row(got.data() + 1, s, n, state);
            PortableTail(kind, XRGB8888, XRGB8888, got.data() + 1, s, n, done, state);
            if (got != want) {
                const auto at = std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin() - 1;
                FAIL() << "kind " << kind << " " << BlitCpuName(form) << " factors " << f1 << "," << f2
                       << ": destination " << (at / 4 >> 8) << " source " << (at / 4 & 255) << " byte " << at % 4
                       << " is " << int(got[static_cast<std::size_t>(at + 1)]) << ", not "
                       << int(want[static_cast<std::size_t>(at + 1)]);
            }
        }
    }
}

// The processor's table runs these rows only where it was chosen: forcing the portable rows
// gives the portable instance, forcing the form gives its rows, and the two agree on a plane.
TEST_P(ArithRows, ForcedPortableRowsAndTheProcessorsAgreeOnAPlane)
{
    for (const RowCase& c : WideRowCases()) {
        const int w = 97, h = 5;
        const int sc = GetSurfaceCellBytes(c.src), dc = GetSurfaceCellBytes(c.dst);
        std::mt19937 rng(static_cast<std::uint32_t>(c.kind * 100 + c.src * 14 + c.dst));
        std::vector<std::uint8_t> sMem(static_cast<std::size_t>(w * sc * h)), dMem(static_cast<std::size_t>(w * dc * h));
        CSurfaceInfo src, dst;
        const Size size{w, h};
        src.Init(sMem.data(), w * sc, &size, c.src);
        src.colorKey = 0x00102030u;
        const std::uint32_t key = MakeKeyPixel(c.src, c.dst, src.colorKey);
        for (int y = 0; y < h; ++y) {
            FillRow(rng, c.src, sMem.data() + y * w * sc, w, key, true);
            FillRow(rng, c.dst, dMem.data() + y * w * dc, w, key, false);
        }
        const int extra[2] = {0x177, 0x1C9};  // level 0x77; factors 0x77 and 0xC9
        std::vector<std::uint8_t> results[2];
        for (bool portable : {true, false}) {
            std::vector<std::uint8_t> mem = dMem;
            dst.Init(mem.data(), w * dc, &size, c.dst);
            const BlitCpu before = LimitBlitCpu(portable ? BlitCpu::Portable : form);
            ASSERT_EQ(ChosenBlitCpu(), portable ? BlitCpu::Portable : form);
            BlitParams params;
            EXPECT_EQ(dst.GeneralBlitDispatch(c.kind, src, &params, extra), 0);
            LimitBlitCpu(before);
            results[portable ? 0 : 1] = mem;
        }
        EXPECT_EQ(results[0], results[1]) << "kind " << c.kind << " " << c.src << "->" << c.dst;
    }
}

// floor(x / 15) as (x * 4370) >> 16 over every field times fade row the rows meet (63 x 15), and
// the first value past that range where it fails, so the bound is known to be tight enough.
TEST(ArithRowsDivision, FifteenthsByMultiplyAndShift)
{
    for (unsigned x = 0; x <= 63 * 15; ++x)
        ASSERT_EQ(FadeDiv15(x), x / 15) << x;
    unsigned firstWrong = 0;
    for (unsigned x = 0; x < 65536 && !firstWrong; ++x)
        if (FadeDiv15(x) != x / 15)
            firstWrong = x;
    EXPECT_GT(firstWrong, 63u * 15u);
}

// floor(x w / 255) as (x * MulDiv255By(w)) >> 16 for every byte and every weight below 255, as
// the rows with one level or two factors for every pixel work it.
TEST(ArithRowsDivision, TwoHundredFiftyFifthsOfAByteByOneMultiply)
{
    for (unsigned w = 0; w < 255; ++w) {
        ASSERT_LE(MulDiv255By(w), 65535u);
        for (unsigned x = 0; x <= 255; ++x)
            ASSERT_EQ((x * MulDiv255By(w)) >> 16, x * w / 255) << x << " x " << w;
    }
}

// floor(x k / 15) as (64 x * FadeMul15(k)) >> 16 for every 6-bit field and every fade row, as
// the blend rows work it on 16-bit lanes.
TEST(ArithRowsDivision, FifteenthsOfAFieldByOneMultiply)
{
    for (unsigned k = 0; k <= 15; ++k) {
        ASSERT_LE(FadeMul15(k), 65535u);
        for (unsigned x = 0; x <= 63; ++x)
            ASSERT_EQ((64 * x * FadeMul15(k)) >> 16, x * k / 15) << x << " x " << k;
    }
}

// floor(x k / 15) by FieldMul15(k) for every fade row below 15 and every field of an RGB565
// word where it lies (red at bit 11, green at bit 5, blue at bit 0), the high half of the
// product cut to the field's bits: so each field is faded without moving it.
TEST(ArithRowsDivision, FifteenthsOfAFieldInItsPlaceByOneMultiply)
{
    struct Field {
        unsigned shift, max;
    };
    for (const Field f : {Field{11, 31}, Field{5, 63}, Field{0, 31}}) {
        for (unsigned k = 0; k < 15; ++k) {
            ASSERT_LE(FieldMul15(k), 65535u);
            for (unsigned x = 0; x <= f.max; ++x)
                ASSERT_EQ((((x << f.shift) * FieldMul15(k)) >> 16) & (f.max << f.shift), (x * k / 15) << f.shift)
                    << x << " x " << k << " at bit " << f.shift;
        }
    }
}

} // namespace
