#include "engine/draw/blend_tables.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace orvascoEngine;

class BlendTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureBlendTables(); }
};

TEST_F(BlendTables, ByteTablesAreFlooredQuotients)
{
    for (int a = 0; a < 256; ++a) {
        for (int v = 0; v < 256; ++v) {
            ASSERT_EQ(BlendMulTable[a][v], v * a / 255);
            ASSERT_EQ(BlendInvMulTable[a][v], v * (255 - a) / 255);
            ASSERT_EQ(BlendMulTable[a][v], BlendMulTable[v][a]);
            const int sum = BlendMulTable[a][v] + BlendInvMulTable[a][v];
            ASSERT_TRUE(sum == v || sum == v - 1);
        }
    }
    EXPECT_EQ(BlendMulTable[128][200], 100);
    EXPECT_EQ(BlendInvMulTable[128][100], 49);
    EXPECT_EQ(BlendInvMulTable[0][77], 77);
    EXPECT_EQ(BlendInvMulTable[255][77], 0);
}

TEST_F(BlendTables, FadeTables)
{
    for (unsigned p = 0; p < 65536; ++p) {
        ASSERT_EQ(FadeTable565[15][p], p);
        ASSERT_EQ(FadeTable565[0][p], 0);
        ASSERT_EQ(FadeTable555[15][p], p & 0x7FFF);
        for (int k = 0; k < 16; ++k)
            ASSERT_EQ(FadeTable555[k][p], FadeTable555[k][p | 0x8000]);
    }
    EXPECT_EQ(FadeTable565[8][0xFFFF], 0x8430);
    EXPECT_EQ(FadeTable555[8][0x7FFF], (16 << 10 | 16 << 5 | 16));
    EXPECT_EQ(FadeTable565[7][(20 << 11) | (40 << 5) | 10], (9 << 11) | (18 << 5) | 4);
}

// However many devices and blits ask for them, each pair of tables is filled once a process.
TEST_F(BlendTables, EachPairIsFilledOncePerProcess)
{
    const BlendTableBuilds first = CountBlendTableBuilds();
    EXPECT_EQ(first.weights, 1);
    EXPECT_EQ(first.fades, 1);
    EnsureWeightTables();
    EnsureBlendTables();
    const BlendTableBuilds again = CountBlendTableBuilds();
    EXPECT_EQ(again.weights, 1);
    EXPECT_EQ(again.fades, 1);
}

TEST(PaletteLookup, NearestEntryFirstOnTies)
{
    std::vector<PaletteEntry> palette(16, PaletteEntry{255, 255, 255});
    palette[5] = PaletteEntry{64, 0, 0};
    palette[9] = PaletteEntry{64, 0, 0};
    palette[3] = PaletteEntry{0, 0, 0};
    BuildPaletteLookup555(palette.data(), static_cast<int>(palette.size()));
    EXPECT_EQ(PaletteLookup555[8 << 10], 5);  // (64, 0, 0): exact match, 5 and 9 tie
    EXPECT_EQ(PaletteLookup555[0], 3);
    EXPECT_EQ(PaletteLookup555[0x7FFF], 0);  // (248, 248, 248): white entries, first is 0
    // Sum of absolute differences, not distance: (24, 24, 24) is 72 from black and 40+24+24 from 5.
    EXPECT_EQ(PaletteLookup555[3 << 10 | 3 << 5 | 3], 3);

    const std::uint8_t before = PaletteLookup555[8 << 10];
    BuildPaletteLookup555(nullptr, 0);
    BuildPaletteLookup555(palette.data(), 0);
    EXPECT_EQ(PaletteLookup555[8 << 10], before);

    // More than 256 entries: the 256th (index 255) still counts, the 257th on are left out.
    std::vector<PaletteEntry> big(300, PaletteEntry{255, 255, 255});
    big[255] = PaletteEntry{64, 0, 0};
    for (std::size_t i = 256; i < big.size(); ++i)
        big[i] = PaletteEntry{0, 0, 0};
    BuildPaletteLookup555(big.data(), static_cast<int>(big.size()));
    EXPECT_EQ(PaletteLookup555[8 << 10], 255);  // exact match
    EXPECT_EQ(PaletteLookup555[0], 255);        // 64 from index 255, 765 from white; black is cut off
    EXPECT_EQ(PaletteLookup555[0x7FFF], 0);

    // Black and green: every colour without green (g = 0) is 255 nearer black, every colour of
    // full green (g = 31, 248) 241 nearer green, over the whole of both planes.
    const PaletteEntry blackGreen[2] = {{0, 0, 0}, {0, 255, 0}};
    BuildPaletteLookup555(blackGreen, 2);
    for (int r = 0; r < 32; ++r)
        for (int b = 0; b < 32; ++b) {
            ASSERT_EQ(PaletteLookup555[r << 10 | b], 0) << r << ", 0, " << b;
            ASSERT_EQ(PaletteLookup555[r << 10 | 31 << 5 | b], 1) << r << ", 31, " << b;
        }
}

TEST(CpuFeatureProbe, LevelsAndSingleton)
{
    EXPECT_EQ(CCpuFeatureProbe::LevelFromFeatures(false, 0xFFFFFFFF), 1);
    EXPECT_EQ(CCpuFeatureProbe::LevelFromFeatures(true, 0), 2);
    EXPECT_EQ(CCpuFeatureProbe::LevelFromFeatures(true, 0x8000), 3);
    EXPECT_EQ(CCpuFeatureProbe::LevelFromFeatures(true, 0x800000), 4);
    EXPECT_EQ(CCpuFeatureProbe::LevelFromFeatures(true, 0x800000 | 0x2000000), 12);
    EXPECT_EQ(CCpuFeatureProbe::LevelFromFeatures(true, 0x800000 | 0x4000000), 20);
    EXPECT_EQ(CCpuFeatureProbe::LevelFromFeatures(true, 0x800000 | 0x2000000 | 0x4000000), 28);

    CCpuFeatureProbe::CreateSingleton();
    CCpuFeatureProbe* probe = CCpuFeatureProbe::GetSingleton();
    ASSERT_NE(probe, nullptr);
    CCpuFeatureProbe::CreateSingleton();
    EXPECT_EQ(CCpuFeatureProbe::GetSingleton(), probe);
    const int level = probe->GetFlags();
    EXPECT_NE(level, 0);
#if defined(__x86_64__)
    EXPECT_EQ(level & 4, 4);  // every x86-64 processor has MMX
#endif
    EXPECT_EQ(probe->GetFlags(), level);
}

} // namespace
