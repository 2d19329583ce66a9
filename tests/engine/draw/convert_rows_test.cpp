/*
 * Checks ConvertRows, which turns a row of pixels from one layout into another, in two ways. A
 * sweep over the layout values -1 to 14 on both sides compares random rows with what Decode
 * followed by Encode gives, and expects a return of 1 and an unchanged destination where
 * ExpectedPair says no. A second test pins single pixels to literal values that do not depend on
 * that model.
 */
#include "engine/draw/convert_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/engine/draw/draw_test_util.h"

namespace {

using namespace orvascoEngine;
using namespace drawtest;

bool ExpectedPair(int s, int d)
{
    // Values below 3, 9 and 14 fall outside both ranges. Three sources reach all ten layouts; the
    // others reach just RGB888 and ARGB8888, so RGB565 onto itself is expected to be refused.
    const bool anyLayout = (d >= 3 && d <= 8) || (d >= 10 && d <= 13);
    if (s == RGB555 || s == RGB888 || s == ARGB8888)
        return anyLayout;
    const bool source = (s >= 3 && s <= 8) || (s >= 10 && s <= 13);
    return source && (d == RGB888 || d == ARGB8888);
}

TEST(ConvertRows, EveryPairAgainstTheModel)
{
    std::mt19937 rng(3);
    const int width = 300;
    for (int s = -1; s <= 14; ++s) {
        for (int d = -1; d <= 14; ++d) {
            const int sb = std::max(1, GetSurfaceCellBytes(s)), db = std::max(1, GetSurfaceCellBytes(d));
            // The four spare destination bytes catch a write past the last pixel, since expect
            // takes them over from before.
            std::vector<std::uint8_t> src(sb * width), dst(db * width + 4);
            for (auto& b : src)
                b = static_cast<std::uint8_t>(rng());
            for (auto& b : dst)
                b = static_cast<std::uint8_t>(rng());
            if (s == ARGB4565 || s == ARGB4555)
                for (int i = 0; i < width; ++i)
                    src[4 * i + 2] &= 15;
            const auto before = dst;
            const int result = ConvertRows(src.data(), static_cast<SurfaceType>(s), dst.data(), static_cast<SurfaceType>(d), width);
            if (!ExpectedPair(s, d)) {
                EXPECT_EQ(result, 1) << s << "->" << d;
                EXPECT_EQ(dst, before);
                continue;
            }
            ASSERT_EQ(result, 0) << s << "->" << d;
            auto expect = before;
            for (int i = 0; i < width; ++i) {
                const std::uint8_t* sp = &src[sb * i];
                std::uint8_t* ep = &expect[db * i];
                // A row kept in its own layout is copied raw, so bit 15 of an RGB555 word
                // survives; Decode and Encode would clear it.
                if (s == d)
                    std::memcpy(ep, sp, IsCell(DescOf(s).cls) ? 3 : sb);
                else if (s == RGB555 && d == ARGB4555) {
                    ep[0] = sp[0];
                    ep[1] = sp[1];
                    ep[2] = 15;
                } else
                    Encode(d, Decode(s, sp), ep);
            }
            EXPECT_EQ(dst, expect) << s << "->" << d;
            EXPECT_EQ(ConvertRows(src.data(), static_cast<SurfaceType>(s), dst.data(), static_cast<SurfaceType>(d), 0), 0);
            EXPECT_EQ(ConvertRows(src.data(), static_cast<SurfaceType>(s), dst.data(), static_cast<SurfaceType>(d), -4), 0);
        }
    }
}

TEST(ConvertRows, SpotValues)
{
    std::uint8_t w555[2] = {0xFF, 0x7F}, out3[3], w565[2];
    ConvertRows(w555, RGB555, out3, RGB888, 1);
    EXPECT_EQ(out3[0], 0xF8);
    EXPECT_EQ(out3[2], 0xF8);
    // Fields widen by shifting alone: 31 becomes 248, and 248 >> 2 gives green 62 rather than 63,
    // hence 0xFFDF.
    ConvertRows(w555, RGB555, w565, RGB565, 1);
    EXPECT_EQ(WordOf(w565), 0xFFDFu);
    std::uint8_t bgr[3] = {0x07, 0x03, 0xFF};
    ConvertRows(bgr, RGB888, w565, RGB565, 1);
    EXPECT_EQ(WordOf(w565), 0xF800u);
    std::uint8_t top[2] = {0x00, 0x80}, keep[2];
    ConvertRows(top, RGB555, keep, RGB555, 1);
    EXPECT_EQ(WordOf(keep), 0x8000u);
    ConvertRows(top, RGB555, w565, RGB565, 1);
    EXPECT_EQ(WordOf(w565), 0u);
    std::uint8_t x[4] = {1, 2, 3, 0x77}, a[4];
    ConvertRows(x, XRGB8888, a, ARGB8888, 1);
    EXPECT_EQ(a[3], 255);
    std::uint8_t cell[4] = {0, 0, 15, 0}, argb[4];
    ConvertRows(cell, ARGB4565, argb, ARGB8888, 1);
    EXPECT_EQ(argb[3], 240);
    // Alpha 0x0F >> 4 is 0, and the cell's fourth byte keeps what the destination held.
    std::uint8_t faint[4] = {0, 0, 0, 0x0F}, c4[4] = {9, 9, 9, 0x42};
    ConvertRows(faint, ARGB8888, c4, ARGB4565, 1);
    EXPECT_EQ(c4[2], 0);
    EXPECT_EQ(c4[3], 0x42);
    std::uint8_t abgr[4] = {0x10, 0x20, 0x30, 0x40};
    EXPECT_EQ(ConvertRows(abgr, ABGR8888, argb, ARGB8888, 1), 0);  // the image writers need it
    EXPECT_EQ(argb[0], 0x30);
    EXPECT_EQ(argb[2], 0x10);
    EXPECT_EQ(argb[3], 0x40);
}

} // namespace
