// The process-wide weighting tables, the RGB555 palette lookup and the processor probe.
//
// Use: call EnsureWeightTables() (the byte tables, all a blit reads) once before the first
// blit; the display devices do it when the first is made. EnsureBlendTables() fills
// the fade tables too. Read the tables through BlendMul/Fade565/
// Fade555 (masking their indices), or directly. All values are floored quotients:
//   BlendMulTable[a][v]    = v * a / 255
//   BlendInvMulTable[a][v] = v * (255 - a) / 255
//   FadeTable565[k][p]     = each field of the RGB565 word p times k / 15 (k = 0..15)
//   FadeTable555[k][p]     = the same for RGB555; bit 15 of p ignored, never set
//   PaletteLookup555[c]    = palette index nearest to the 15-bit colour c (all 0 until built)
// The tables are read by the drawing thread only and never written during a blit.
#pragma once

#include <cstdint>

namespace orvascoEngine {

extern std::uint8_t BlendMulTable[256][256];
extern std::uint8_t BlendInvMulTable[256][256];
extern std::uint16_t FadeTable565[16][65536];
extern std::uint16_t FadeTable555[16][65536];
extern std::uint8_t PaletteLookup555[32768];

// Builds the two byte tables and the two fade tables the first time it is called (thread-safe once).
void EnsureBlendTables();
// Builds the two byte tables the first time it is called (thread-safe once). Made at boot,
// so the fade tables (4 MB, read by no blit) are left to whoever asks for them.
void EnsureWeightTables();

// How many times the byte tables and the fade tables have been filled in this process.
struct BlendTableBuilds {
    int weights = 0;
    int fades = 0;
};
BlendTableBuilds CountBlendTableBuilds();

inline std::uint8_t BlendMul(unsigned a, unsigned v) { return BlendMulTable[a & 255][v & 255]; }
inline std::uint16_t Fade565(unsigned k, unsigned p) { return FadeTable565[k & 15][p & 0xFFFF]; }
inline std::uint16_t Fade555(unsigned k, unsigned p) { return FadeTable555[k & 15][p & 0xFFFF]; }

struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// Maps every 15-bit colour (8r, 8g, 8b) to the first entry with the smallest sum of absolute
// channel differences. Without entries (null or count <= 0) the table stays as it was; more
// than 256 entries are cut to 256.
void BuildPaletteLookup555(const PaletteEntry* entries, int count);

// Processor feature level: 1 no CPUID, 2 no MMX, 3 no MMX but CMOV, 4 MMX, 12 MMX+SSE,
// 20 MMX+SSE2, 28 MMX+SSE+SSE2. Only bit 2 (MMX) is used: blit_cpu.cpp chooses by it, once,
// the processor's rows (the per-256 blend row of XRGB8888 onto XRGB8888 and the wide
// arithmetic rows of arith_rows.h).
class CCpuFeatureProbe {
public:
    static void CreateSingleton();
    static void DestroySingleton();
    // Null until CreateSingleton.
    static CCpuFeatureProbe* GetSingleton();

    // The cached level, probing on the first call.
    int GetFlags();

    // The level for CPUID leaf 1's EDX feature bits (hasCpuid false: 1).
    static int LevelFromFeatures(bool hasCpuid, std::uint32_t edx);

private:
    int m_level = 0;
};

} // namespace orvascoEngine
