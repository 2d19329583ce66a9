// What a caller hands to a blit or an effect: the kind, the placement record and the
// per-blit state the dispatch builds.
//
// Use: fill a BlitParams (every pointer may be null for its default) and call
// dst.GeneralBlitDispatch(kind, src, &params, extra) (surface_info.h). `extra` points to one int
// for kinds 6-9, 14, 15 (its low byte is the level or ratio) and to two ints for 16, 17.
#pragma once

#include <cstdint>

#include "engine/draw/geometry.h"

namespace orvascoEngine {

enum BlitKind : int {
    BlitCopy = 0,
    BlitKeyCopy = 1,
    BlitAddSat = 2,
    BlitSubSat = 3,
    BlitKeyAddSat = 4,
    BlitKeySubSat = 5,
    BlitFadeAddSat = 6,
    BlitFadeSubSat = 7,
    BlitKeyFadeAddSat = 8,
    BlitKeyFadeSubSat = 9,
    BlitAlpha = 10,
    // 11 to 13 name no blit.
    BlitBlend = 14,
    BlitKeyBlend = 15,
    BlitDualFactor = 16,
    BlitKeyDualFactor = 17,
};

inline constexpr int kBlitKindCount = 18;

// The kind's name as written here ("BlitKeyCopy"), or null for a value that names no kind.
constexpr const char* BlitKindName(int kind)
{
    switch (static_cast<BlitKind>(kind)) {
    case BlitCopy: return "BlitCopy";
    case BlitKeyCopy: return "BlitKeyCopy";
    case BlitAddSat: return "BlitAddSat";
    case BlitSubSat: return "BlitSubSat";
    case BlitKeyAddSat: return "BlitKeyAddSat";
    case BlitKeySubSat: return "BlitKeySubSat";
    case BlitFadeAddSat: return "BlitFadeAddSat";
    case BlitFadeSubSat: return "BlitFadeSubSat";
    case BlitKeyFadeAddSat: return "BlitKeyFadeAddSat";
    case BlitKeyFadeSubSat: return "BlitKeyFadeSubSat";
    case BlitAlpha: return "BlitAlpha";
    case BlitBlend: return "BlitBlend";
    case BlitKeyBlend: return "BlitKeyBlend";
    case BlitDualFactor: return "BlitDualFactor";
    case BlitKeyDualFactor: return "BlitKeyDualFactor";
    }
    return nullptr;
}

// Whether the value names a kind (11 to 13 do not).
constexpr bool IsBlitKind(int kind)
{
    return kind >= BlitCopy && kind < kBlitKindCount && (kind <= BlitAlpha || kind >= BlitBlend);
}

// What a kind reads besides its two surfaces.
constexpr bool IsKeyedBlitKind(int kind)
{
    return kind == BlitKeyCopy || kind == BlitKeyAddSat || kind == BlitKeySubSat || kind == BlitKeyFadeAddSat ||
           kind == BlitKeyFadeSubSat || kind == BlitKeyBlend || kind == BlitKeyDualFactor;
}
constexpr bool IsLevelBlitKind(int kind)
{
    return kind == BlitFadeAddSat || kind == BlitFadeSubSat || kind == BlitKeyFadeAddSat || kind == BlitKeyFadeSubSat;
}
constexpr bool IsRatioBlitKind(int kind) { return kind == BlitBlend || kind == BlitKeyBlend; }
constexpr bool IsDualFactorBlitKind(int kind) { return kind == BlitDualFactor || kind == BlitKeyDualFactor; }

// The processor forms of the blit rows, chosen once at start-up (blit_cpu.h). Portable runs
// everywhere, per pixel. Sse2 and Avx2 add the processor's rows (the per-256 blend of XRGB8888
// and the wide rows of arith_rows.h) and run the whole-row operations (pixel_rows.h) in 16- and
// 32-byte vectors; a build without SSE2 runs the Sse2 form's rows per pixel. Avx512 runs the
// wide arithmetic rows in 64-byte vectors and everything else as Avx2 does.
enum class BlitCpu : std::uint8_t { Portable, Sse2, Avx2, Avx512 };
inline constexpr int kBlitCpuCount = 4;
inline constexpr BlitCpu kBlitCpus[kBlitCpuCount] = {BlitCpu::Portable, BlitCpu::Sse2, BlitCpu::Avx2, BlitCpu::Avx512};

constexpr const char* BlitCpuName(BlitCpu cpu)
{
    switch (cpu) {
    case BlitCpu::Portable: return "portable";
    case BlitCpu::Sse2: return "SSE2";
    case BlitCpu::Avx2: return "AVX2";
    case BlitCpu::Avx512: return "AVX-512";
    }
    return "?";
}

enum EffectKind : int {
    EffectFill = 0,
    EffectFade = 1,
    EffectAddColor = 2,
    EffectSubColor = 3,
    EffectInvert = 4,
    EffectMosaic = 5,
};

// Which point of the destination rectangle lies at dstPoint; any other value acts as top left.
enum BasePoint : int {
    BaseTopLeft = 0,
    BaseTopCenter = 1,
    BaseTopRight = 2,
    BaseMiddleLeft = 3,
    BaseCenter = 4,
    BaseMiddleRight = 5,
    BaseBottomLeft = 6,
    BaseBottomCenter = 7,
    BaseBottomRight = 8,
};

struct BlitParams {
    const Point* dstPoint = nullptr;  // null: (0, 0)
    const Size* dstSize = nullptr;    // null: the source rectangle's size; a different size stretches
    const Rect* srcRect = nullptr;    // null: the whole source
    const Rect* clipRect = nullptr;   // null: the whole destination
    int basePoint = BaseTopLeft;
};

// Built once per blit by the dispatch and handed by value to the instance. Only the fields
// of the blit's kind are meaningful.
struct BlitKindState {
    std::uint32_t key = 0;   // the source's colour key as one pixel of the source's layout
    std::uint8_t level = 0;  // kinds 6-9
    std::uint8_t ratio = 0;  // kinds 14, 15
    std::uint8_t factor1 = 0;
    std::uint8_t factor2 = 0;
};

} // namespace orvascoEngine
