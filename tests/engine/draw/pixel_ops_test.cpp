#include "engine/draw/pixel_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/draw/blit_cpu.h"
#include "engine/draw/pixel_rows.h"
#include "tests/engine/draw/draw_test_util.h"

namespace {

using namespace orvascoEngine;

class PixelOps : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureBlendTables(); }
};

TEST_F(PixelOps, PairedAndByteCarryMasks)
{
    std::mt19937 rng(5);
    for (int i = 0; i < 2000000; ++i) {
        const std::uint32_t d = rng(), s = rng();
        const std::uint32_t pair = AddSat565x2Masked(d, s);
        ASSERT_EQ(pair & 0xFFFF, AddSatWord<true>(d & 0xFFFF, s & 0xFFFF));
        ASSERT_EQ(pair >> 16, AddSatWord<true>(d >> 16, s >> 16));
        const std::uint32_t d24 = d & 0xFFFFFF, s24 = s & 0xFFFFFF;
        std::uint32_t add = 0, sub = 0;
        for (int b = 0; b < 24; b += 8) {
            const int x = (d24 >> b) & 255, y = (s24 >> b) & 255;
            add |= static_cast<std::uint32_t>(std::min(255, x + y)) << b;
            sub |= static_cast<std::uint32_t>(std::max(0, x - y)) << b;
        }
        ASSERT_EQ(AddSat24Masked(d24, s24), add);
        ASSERT_EQ(SubSat24Masked(d24, s24), sub);
    }
    // Every byte pair in every lane position.
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y) {
            const std::uint32_t d = x | (255 - x) << 8 | y << 16, s = y | x << 8 | (255 - y) << 16;
            std::uint32_t add = 0, sub = 0;
            for (int b = 0; b < 24; b += 8) {
                const int p = (d >> b) & 255, q = (s >> b) & 255;
                add |= static_cast<std::uint32_t>(std::min(255, p + q)) << b;
                sub |= static_cast<std::uint32_t>(std::max(0, p - q)) << b;
            }
            ASSERT_EQ(AddSat24Masked(d, s), add);
            ASSERT_EQ(SubSat24Masked(d, s), sub);
        }
}

TEST_F(PixelOps, FieldFormsAndTopBit)
{
    EXPECT_EQ(AddSatWord<true>(0xFFFF, 0x0821), 0xFFFF);
    EXPECT_EQ(SubSatWord<true>(0x0821, 0xFFFF), 0);
    EXPECT_EQ(AddSatWord<false>(0x8000, 0x0001), 0x0001);        // the field form clears bit 15
    EXPECT_EQ((AddSatWord<false, true>(0x8000, 0x0001)), 0x8001);  // the kept form keeps it
    EXPECT_EQ(AddSat555Masked(0x8000, 0x7FFF), 0xFFFF);
    EXPECT_EQ((SubSatWord<false, true>(0x8421, 0x2108)), 0x8000);
}

TEST_F(PixelOps, BlendEdgeCases)
{
    std::uint8_t d[3] = {10, 20, 30}, s[3] = {200, 100, 0};
    PixBlendBytes<RGB888, RGB888>::Apply(d, s, 255);
    EXPECT_EQ(d[0], 200);
    EXPECT_EQ(d[2], 0);
    std::uint8_t e[3] = {10, 20, 30};
    PixBlendBytes<RGB888, RGB888>::Apply(e, s, 0);
    EXPECT_EQ(e[0], 10);
    std::uint8_t f[3] = {100, 100, 100}, g[3] = {200, 200, 200};
    PixBlendBytes<RGB888, RGB888>::Apply(f, g, 0x180);
    EXPECT_EQ(f[0], 100 + 49);

    // Equal channels of a pixel that is written lose at most one step: 100 blended with itself
    // gives 99, except at the weights where both quotients are whole (multiples of 51); 255
    // always stays 255. The red channel differs, so the pixel is not skipped as equal.
    const struct {
        int ratio;
        std::uint8_t blue, red;
    } equalChannels[] = {
        {1, 99, 100},   {50, 99, 100},   {51, 100, 100},  {102, 100, 100},
        {128, 99, 100}, {153, 100, 100}, {204, 100, 100}, {254, 99, 99},
    };
    for (const auto& c : equalChannels) {
        std::uint8_t dst[3] = {100, 255, 101};
        const std::uint8_t src[3] = {100, 255, 100};
        PixBlendBytes<RGB888, RGB888>::Apply(dst, src, static_cast<unsigned>(c.ratio));
        EXPECT_EQ(dst[0], c.blue) << c.ratio;
        EXPECT_EQ(dst[1], 255) << c.ratio;
        EXPECT_EQ(dst[2], c.red) << c.ratio;
    }
    // ...and the skip-equal rule keeps such a pixel whole, byte 3 included.
    std::uint8_t da[4] = {100, 100, 100, 7}, sa[3] = {100, 100, 100};
    PixBlendBytes<ARGB8888, RGB888>::Apply(da, sa, 128);
    EXPECT_EQ(da[3], 7);
    std::uint8_t db[4] = {100, 100, 101, 7};
    PixBlendBytes<ARGB8888, RGB888>::Apply(db, sa, 128);
    EXPECT_EQ(db[3], 255);
    EXPECT_EQ(db[0], 99);
}

TEST_F(PixelOps, AlphaOverExamples)
{
    auto cell = [](std::uint16_t w, std::uint8_t a) { return std::vector<std::uint8_t>{std::uint8_t(w), std::uint8_t(w >> 8), a, 0x5A}; };
    auto d = cell(0x1234, 15), s = cell(0xFFFF, 0);
    PixAlphaOverCell<ARGB4565>::Apply(d.data(), s.data());
    EXPECT_EQ(LoadU16(d.data()), 0x1234);
    EXPECT_EQ(d[2], 14);
    EXPECT_EQ(d[3], 0x5A);
    d = cell(0x1234, 0), s = cell(0xBEEF, 15);
    PixAlphaOverCell<ARGB4565>::Apply(d.data(), s.data());
    EXPECT_EQ(LoadU16(d.data()), 0xBEEF);
    EXPECT_EQ(d[2], 15);
    d = cell(0x0000, 8), s = cell(0xFFFF, 8);
    PixAlphaOverCell<ARGB4565>::Apply(d.data(), s.data());
    EXPECT_EQ(LoadU16(d.data()), 0xA554);
    EXPECT_EQ(d[2], 11);
    d = cell(0x1234, 0), s = cell(0x4321, 0);
    PixAlphaOverCell<ARGB4565>::Apply(d.data(), s.data());
    EXPECT_EQ(LoadU16(d.data()), 0x1234);
    EXPECT_EQ(d[2], 0);

    std::uint8_t d8[4] = {10, 20, 30, 0}, s8[4] = {200, 100, 50, 1};
    PixAlphaOverBytes<ARGB8888>::Apply(d8, s8);
    EXPECT_EQ(d8[0], 200);
    EXPECT_EQ(d8[2], 50);
    EXPECT_EQ(d8[3], 255);
    std::uint8_t z[4] = {10, 20, 30, 0}, zs[4] = {1, 2, 3, 0};
    PixAlphaOverBytes<ARGB8888>::Apply(z, zs);
    EXPECT_EQ(z[0], 10);
    EXPECT_EQ(z[3], 0);
    std::uint8_t b[4] = {0, 0, 0, 128}, w[4] = {255, 255, 255, 128};
    PixAlphaOverBytes<ARGB8888>::Apply(b, w);
    EXPECT_EQ(b[0], 0xAA);
    EXPECT_EQ(b[1], 0xAA);
    EXPECT_EQ(b[3], 255);
}

TEST_F(PixelOps, WordBlendsAndWeights)
{
    // BlitBlend ARGB4565 onto RGB565 levels: ratio 255 alpha 15 -> 15, alpha 8 -> 8; ratio 128 alpha 15 -> 7.
    const std::uint8_t white[4] = {0xFF, 0xFF, 15, 0};
    std::uint8_t d[2] = {0, 0};
    PixFadeAlphaBlendWord<RGB565>::Apply(d, white, 255);
    EXPECT_EQ(LoadU16(d), 0xFFFF);
    const std::uint8_t white8[4] = {0xFF, 0xFF, 8, 0};
    StoreU16(d, 0);
    PixFadeAlphaBlendWord<RGB565>::Apply(d, white8, 255);
    EXPECT_EQ(LoadU16(d), FadeTable565[8][0xFFFF]);
    StoreU16(d, 0);
    PixFadeAlphaBlendWord<RGB565>::Apply(d, white, 128);
    EXPECT_EQ(LoadU16(d), FadeTable565[7][0xFFFF]);

    // RGB565 onto RGB565: ratio 10 changes nothing, 250 writes the source; equal words skipped.
    std::uint8_t p[2], q[2];
    StoreU16(p, 0x1234);
    StoreU16(q, 0xABCD);
    PixFadeBlendWord<RGB565>::Apply(p, q, 10);
    EXPECT_EQ(LoadU16(p), 0x1234);
    PixFadeBlendWord<RGB565>::Apply(p, q, 250);
    EXPECT_EQ(LoadU16(p), 0xABCD);
    // RGB555: written pixels lose bit 15, skipped ones keep it.
    StoreU16(p, 0x8000);
    StoreU16(q, 0x8000);
    PixFadeBlendWord<RGB555>::Apply(p, q, 128);
    EXPECT_EQ(LoadU16(p), 0x8000);
    StoreU16(q, 0x0421);
    PixFadeBlendWord<RGB555>::Apply(p, q, 255);
    EXPECT_EQ(LoadU16(p), 0x0421);

    // The byte-table 16-bit blends have no skip rule: equal colours may still change.
    std::uint8_t cd[4] = {0xFF, 0xFF, 3, 0x77}, cs[2] = {0xFF, 0xFF};
    PixRatioBlendCell<ARGB4565>::Apply(cd, cs, 100);
    EXPECT_NE(LoadU16(cd), 0xFFFF);
    EXPECT_EQ(cd[2], 3);
    EXPECT_EQ(cd[3], 0x77);
}

// The wide rows give the bytes of their per-pixel references.
TEST_F(PixelOps, AlphaRowMatchesPerPixelExhaustively)
{
    const int n = 65536 + 3;  // a tail after the wide steps
    std::vector<std::uint8_t> s(4 * n), d(4 * n), ref;
    for (int a = 0; a < 256; ++a) {
        for (int i = 0; i < n; ++i) {
            const int sv = i & 255, dv = (i >> 8) & 255;
            std::uint8_t* sp = &s[4 * i];
            std::uint8_t* dp = &d[4 * i];
            sp[0] = static_cast<std::uint8_t>(sv);
            sp[1] = static_cast<std::uint8_t>(dv);
            sp[2] = static_cast<std::uint8_t>(sv ^ 0x5A);
            sp[3] = static_cast<std::uint8_t>(a);
            dp[0] = static_cast<std::uint8_t>(dv);
            dp[1] = static_cast<std::uint8_t>(i % 7 == 0 ? dv : sv);  // some equal colours
            dp[2] = static_cast<std::uint8_t>(i % 7 == 0 ? (sv ^ 0x5A) : dv);
            dp[3] = static_cast<std::uint8_t>(i * 13);
            if (i % 7 == 0)
                dp[0] = static_cast<std::uint8_t>(sv);
        }
        ref = d;
        for (int i = 0; i < n; ++i)
            PixAlphaBytes<XRGB8888, ARGB8888>::Apply(&ref[4 * i], &s[4 * i]);
        // Every form this processor runs.
        for (BlitCpu cpu : drawtest::RunnableBlitCpus()) {
            auto got = d;
            PixelRowsOf(cpu).alphaRow32(got.data(), s.data(), n);
            ASSERT_EQ(got, ref) << "alpha " << a << " form " << BlitCpuName(cpu);
        }
    }
}

// Rows of every length up to a few vectors, in sprites' mixes (runs of clear and opaque pixels
// with soft edges, colours already equal): every form gives the per-pixel bytes and leaves the
// bytes past the row alone.
TEST_F(PixelOps, AlphaRowsOfEveryLengthMatchPerPixel)
{
    std::mt19937 rng(17);
    for (BlitCpu cpu : drawtest::RunnableBlitCpus()) {
        const PixelRowSet& rows = PixelRowsOf(cpu);
        for (int n = 0; n <= 70; ++n) {
            for (int trial = 0; trial < 16; ++trial) {
                std::vector<std::uint8_t> s(4 * n), d(4 * n + 8);
                for (auto& b : s)
                    b = static_cast<std::uint8_t>(rng());
                for (auto& b : d)
                    b = static_cast<std::uint8_t>(rng());
                // Alpha in runs: clear, opaque, or any value (every other trial all runs of one kind).
                int kind = 0;
                for (int i = 0, left = 0; i < n; ++i) {
                    if (left == 0) {
                        kind = static_cast<int>(rng() % 3);
                        left = trial % 2 == 0 ? static_cast<int>(rng() % 20) + 1 : n;
                    }
                    --left;
                    s[4 * i + 3] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<std::uint8_t>(rng());
                    if (rng() % 5 == 0)
                        std::copy(&s[4 * i], &s[4 * i + 3], &d[4 * i]);  // the colour already there
                }
                auto got = d, ref = d;
                for (int i = 0; i < n; ++i)
                    PixAlphaBytes<XRGB8888, ARGB8888>::Apply(&ref[4 * i], &s[4 * i]);
                rows.alphaRow32(got.data(), s.data(), n);
                ASSERT_EQ(got, ref) << "form " << BlitCpuName(cpu) << " n " << n << " trial " << trial;
            }
        }
    }
}

TEST_F(PixelOps, MmxBlendRowMatchesPerPixelExhaustively)
{
    const int n = 65536 + 2;
    std::vector<std::uint8_t> s(4 * n), d(4 * n), ref;
    for (int r = 0; r < 256; ++r) {
        for (int i = 0; i < n; ++i) {
            s[4 * i] = static_cast<std::uint8_t>(i);
            s[4 * i + 1] = static_cast<std::uint8_t>(i >> 8);
            s[4 * i + 2] = static_cast<std::uint8_t>(i * 3);
            s[4 * i + 3] = 0x99;
            d[4 * i] = static_cast<std::uint8_t>(i >> 8);
            d[4 * i + 1] = static_cast<std::uint8_t>(i);
            d[4 * i + 2] = static_cast<std::uint8_t>(i * 5);
            d[4 * i + 3] = 0x66;
        }
        ref = d;
        for (int i = 0; i < n; ++i)
            BlendPixelPer256(&ref[4 * i], &s[4 * i], r);
        // The vector forms (the portable one is the loop above).
        for (BlitCpu cpu : drawtest::RunnableBlitCpus()) {
            if (cpu == BlitCpu::Portable)
                continue;
            auto got = d;
            PixelRowsOf(cpu).blendRowPer256(got.data(), s.data(), n, r);
            ASSERT_EQ(got, ref) << "ratio " << r << " form " << BlitCpuName(cpu);
        }
    }
    // The rule's own spot values.
    std::uint8_t p[4] = {100, 1, 255, 9}, q[4] = {200, 0, 0, 9};
    BlendPixelPer256(p, q, 128);
    EXPECT_EQ(p[0], 149);
    EXPECT_EQ(p[3], 0);
    std::uint8_t z[4] = {1, 128, 255, 0}, zs[4] = {0, 0, 0, 0};
    BlendPixelPer256(z, zs, 0);
    EXPECT_EQ(z[0], 0);
    EXPECT_EQ(z[1], 127);
    EXPECT_EQ(z[2], 254);
    std::uint8_t o[4] = {0, 0, 0, 0}, os[4] = {1, 128, 255, 0};
    BlendPixelPer256(o, os, 255);
    EXPECT_EQ(o[0], 0);
    EXPECT_EQ(o[1], 127);
    EXPECT_EQ(o[2], 254);
}

// Both wide forms (AVX2 where present, and SSE2) against the per-pixel rule, on scattered key
// pixels and on sprite-shaped rows: runs of key and of drawn pixels of every length, so groups
// that are all key, all drawn and mixed all occur at every alignment.
TEST_F(PixelOps, KeyRowsMatchPerPixel)
{
    std::mt19937 rng(9);
    for (BlitCpu cpu : drawtest::RunnableBlitCpus()) {
        const PixelRowSet& rows = PixelRowsOf(cpu);
        const char* form = BlitCpuName(cpu);
        for (int n = 0; n <= 70; ++n) {
            for (int trial = 0; trial < 24; ++trial) {
                const std::uint32_t key = rng();
                const bool runs = trial % 2 == 1;
                // Which pixels are key: scattered, or runs of 1 to 20.
                std::vector<bool> isKey(static_cast<std::size_t>(n));
                bool inRun = rng() % 2 != 0;
                for (int i = 0, left = 0; i < n; ++i) {
                    if (runs) {
                        if (left == 0) {
                            inRun = !inRun;
                            left = static_cast<int>(rng() % 20) + 1;
                        }
                        --left;
                        isKey[static_cast<std::size_t>(i)] = inRun;
                    } else {
                        isKey[static_cast<std::size_t>(i)] = rng() % 3 == 0;
                    }
                }
                std::vector<std::uint8_t> s(4 * n), d(4 * n + 8);
                for (auto& b : s)
                    b = static_cast<std::uint8_t>(rng() & 3);  // few values: many key hits
                for (int i = 0; i < n; ++i)
                    if (isKey[static_cast<std::size_t>(i)])
                        StoreU32(&s[4 * i], key ^ (rng() % 2 ? 0 : 0x01000000u));
                for (auto& b : d)
                    b = static_cast<std::uint8_t>(rng());
                for (std::uint32_t mask : {0xFFFFFFFFu, 0x00FFFFFFu}) {
                    auto got = d, ref = d;
                    rows.keyCopyRow32(got.data(), s.data(), n, key, mask);
                    for (int i = 0; i < n; ++i) {
                        const std::uint32_t v = LoadU32(&s[4 * i]);
                        if ((v ^ key) & mask)
                            StoreU32(&ref[4 * i], v);
                    }
                    ASSERT_EQ(got, ref) << "form " << form << " n " << n;
                }
                auto got = d, ref = d;
                const auto key16 = static_cast<std::uint16_t>(key);
                std::vector<std::uint8_t> s16(2 * n);
                for (int i = 0; i < n; ++i)
                    StoreU16(&s16[2 * i], isKey[static_cast<std::size_t>(i)] ? key16 : static_cast<std::uint16_t>(rng() & 3));
                rows.keyCopyRow16(got.data(), s16.data(), n, key16);
                for (int i = 0; i < n; ++i)
                    if (LoadU16(&s16[2 * i]) != key16)
                        StoreU16(&ref[2 * i], LoadU16(&s16[2 * i]));
                ASSERT_EQ(got, ref) << "form " << form << " n " << n;
                // The rectangle forms: three rows of the same pixels at pitches past the width; the
                // bytes between rows (and past the last) stay as they were.
                for (std::uint32_t mask : {0xFFFFFFFFu, 0x00FFFFFFu}) {
                    const int pitch = 4 * n + 12;
                    std::vector<std::uint8_t> src(3 * pitch), dst(3 * pitch + 4);
                    for (auto& b : dst)
                        b = static_cast<std::uint8_t>(rng());
                    for (int y = 0; y < 3; ++y)
                        std::copy(s.begin(), s.end(), src.begin() + y * pitch);
                    auto want = dst;
                    for (int y = 0; y < 3; ++y)
                        for (int i = 0; i < n; ++i) {
                            const std::uint32_t v = LoadU32(&s[4 * i]);
                            if ((v ^ key) & mask)
                                StoreU32(&want[y * pitch + 4 * i], v);
                        }
                    rows.keyCopyRect32(dst.data(), src.data(), n, 3, pitch, pitch, key, mask);
                    ASSERT_EQ(dst, want) << "rect form " << form << " n " << n;
                }
                {
                    const int pitch = 2 * n + 6;
                    std::vector<std::uint8_t> src(3 * pitch), dst(3 * pitch + 2);
                    for (auto& b : dst)
                        b = static_cast<std::uint8_t>(rng());
                    for (int y = 0; y < 3; ++y)
                        std::copy(s16.begin(), s16.end(), src.begin() + y * pitch);
                    auto want = dst;
                    for (int y = 0; y < 3; ++y)
                        for (int i = 0; i < n; ++i)
                            if (LoadU16(&s16[2 * i]) != key16)
                                StoreU16(&want[y * pitch + 2 * i], LoadU16(&s16[2 * i]));
                    rows.keyCopyRect16(dst.data(), src.data(), n, 3, pitch, pitch, key16);
                    ASSERT_EQ(dst, want) << "rect16 form " << form << " n " << n;
                }
            }
        }
    }
}

// The keyed blend rows of every form against the per-pixel blit (IsKeyPixel, then
// PixBlendBytes with the weight tables). First every source byte against every destination
// byte at every ratio, in each colour byte; then rows of every width up to and past the
// 64-byte groups (so every group width and every rest after it), at unaligned starts, with
// keys at the groups' first and last lanes, keys that differ from a cell only in byte 3
// (which the X layouts' key compares), cells whose colour already equals the source's with
// another byte 3, and the ratios at the ends and the middle. Bytes past the row stay as they
// were.
TEST_F(PixelOps, KeyBlendRowsMatchPerPixel)
{
    auto reference = [](std::vector<std::uint8_t>& d, std::size_t dAt, const std::vector<std::uint8_t>& s,
                        std::size_t sAt, int n, std::uint32_t key, bool xbgr, unsigned ratio) {
        for (int i = 0; i < n; ++i) {
            std::uint8_t* dp = &d[dAt + 4 * static_cast<std::size_t>(i)];
            const std::uint8_t* sp = &s[sAt + 4 * static_cast<std::size_t>(i)];
            if (xbgr) {
                if (!IsKeyPixel<XBGR8888>(sp, key))
                    PixBlendBytes<XBGR8888, XBGR8888>::Apply(dp, sp, ratio);
            } else if (!IsKeyPixel<XRGB8888>(sp, key)) {
                PixBlendBytes<XRGB8888, XRGB8888>::Apply(dp, sp, ratio);
            }
        }
    };
    const std::uint32_t mask = PixelFormat<XRGB8888>::kKeyMask;
    static_assert(PixelFormat<XBGR8888>::kKeyMask == PixelFormat<XRGB8888>::kKeyMask);

    // Every byte pair at every ratio; the key (a byte 3 no cell has) never matches.
    const int pairs = 65536;
    std::vector<std::uint8_t> s(4 * pairs), d(4 * pairs);
    for (int i = 0; i < pairs; ++i) {
        const std::uint8_t x = static_cast<std::uint8_t>(i), y = static_cast<std::uint8_t>(i >> 8);
        const std::uint8_t sp[4] = {x, y, static_cast<std::uint8_t>(x * 3), 0x5A};
        const std::uint8_t dp[4] = {y, x, static_cast<std::uint8_t>(y * 7), 0xA5};
        std::copy(sp, sp + 4, &s[4 * i]);
        std::copy(dp, dp + 4, &d[4 * i]);
    }
    for (unsigned ratio = 0; ratio < 256; ++ratio) {
        auto ref = d;
        reference(ref, 0, s, 0, pairs, 0xFF000000u, false, ratio);
        for (BlitCpu cpu : drawtest::RunnableBlitCpus()) {
            auto got = d;
            PixelRowsOf(cpu).keyBlendRow32(got.data(), s.data(), pairs, 0xFF000000u, mask, ratio);
            ASSERT_EQ(got, ref) << "ratio " << ratio << " form " << BlitCpuName(cpu);
        }
    }

    // Rows of every width at unaligned starts, keys at the lane edges.
    std::mt19937 rng(21);
    const std::uint32_t key = 0x00C08040u;
    for (int n = 0; n <= 80; ++n) {
        for (int trial = 0; trial < 12; ++trial) {
            const std::size_t sAt = (trial % 4) * 5, dAt = (trial / 4) * 7 + (trial % 2);
            std::vector<std::uint8_t> src(sAt + 4 * n + 8), dst(dAt + 4 * n + 8);
            for (auto& b : src)
                b = static_cast<std::uint8_t>(rng() & 0x0F);  // few values: equal colours occur
            for (auto& b : dst)
                b = static_cast<std::uint8_t>(rng() & 0x0F);
            for (int i = 0; i < n; ++i) {
                std::uint8_t* sp = &src[sAt + 4 * i];
                std::uint8_t* dp = &dst[dAt + 4 * i];
                const int lane = i % 16;
                const bool edge = lane == 0 || lane == 3 || lane == 4 || lane == 7 || lane == 8 || lane == 15 ||
                                  i == n - 1;
                switch (trial % 3) {
                case 0: break;  // no key
                case 1:
                    if (edge)
                        StoreU32(sp, key);
                    break;
                default:
                    if (rng() % 3 == 0)
                        StoreU32(sp, key);
                    else if (rng() % 4 == 0)
                        StoreU32(sp, key ^ 0x01000000u);  // the key's colour with another byte 3: drawn
                    break;
                }
                if (rng() % 5 == 0) {
                    std::copy(sp, sp + 3, dp);  // the colour already there, byte 3 its own
                    dp[3] = static_cast<std::uint8_t>(rng() | 1);
                }
            }
            for (unsigned ratio : {0u, 1u, 127u, 128u, 254u, 255u, 0x1C0u}) {
                for (bool xbgr : {false, true}) {
                    auto ref = dst;
                    reference(ref, dAt, src, sAt, n, key, xbgr, ratio);
                    for (BlitCpu cpu : drawtest::RunnableBlitCpus()) {
                        auto got = dst;
                        PixelRowsOf(cpu).keyBlendRow32(got.data() + dAt, src.data() + sAt, n, key, mask, ratio);
                        ASSERT_EQ(got, ref) << "form " << BlitCpuName(cpu) << " n " << n << " trial " << trial
                                            << " ratio " << ratio << (xbgr ? " XBGR8888" : " XRGB8888");
                    }
                }
            }
        }
    }
}

// The row copy of every length a small blit meets and past it, from and to every alignment:
// the row's bytes and not one byte around it.
TEST(PixelRows, RowCopyOfEveryShortLength)
{
    std::mt19937 rng(3);
    for (int bytes = 0; bytes <= 70; ++bytes) {
        for (int offset = 0; offset < 8; ++offset) {
            std::vector<std::uint8_t> from(bytes + 16), to(bytes + 16);
            for (auto& b : from)
                b = static_cast<std::uint8_t>(rng());
            for (auto& b : to)
                b = static_cast<std::uint8_t>(rng());
            std::vector<std::uint8_t> want = to;
            std::copy_n(from.begin() + (7 - offset), bytes, want.begin() + offset);
            CopyRowBytes(to.data() + offset, from.data() + (7 - offset), bytes);
            ASSERT_EQ(to, want) << bytes << " bytes at " << offset;
        }
    }
}

} // namespace
