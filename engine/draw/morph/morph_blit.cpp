#include "engine/draw/morph/morph_blit.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/draw/blit_dispatch.h"
#include "engine/draw/blit_rows.h"
#include "engine/draw/morph/morph_fast_ops.h"
#include "engine/draw/morph/morph_scan.h"
#include "engine/draw/pixel_format.h"
#include "engine/draw/pixel_ops.h"

namespace orvascoEngine {
namespace {

// Adapters that turn a per-pixel operation of pixel_ops.h into the functor the scan
// conversion calls, binding the kind argument once per blit.
template <class Pix>
struct ApplyPlain {
    explicit ApplyPlain(std::uint32_t) {}
    void operator()(std::uint8_t* d, const std::uint8_t* s) const { Pix::Apply(d, s); }
    // Whole spans, for the operations that have a faster form of them.
    template <class NextTexel>
    void Run(std::uint8_t* d, NextTexel next, std::int32_t n) const
        requires requires { Pix::ApplyRun(d, next, n); }
    {
        Pix::ApplyRun(d, next, n);
    }
};

template <class Pix>
struct ApplyRatio {
    explicit ApplyRatio(std::uint32_t arg) : ratio(arg & 255) {}
    void operator()(std::uint8_t* d, const std::uint8_t* s) const { Pix::Apply(d, s, ratio); }
    unsigned ratio;
};

// BlitAlpha from a source without alpha, or the 4-bit cell weighting of BlitAlpha: the
// ratio operation at full ratio (M(255, v) = v).
template <class Pix>
struct ApplyOpaque {
    explicit ApplyOpaque(std::uint32_t) {}
    void operator()(std::uint8_t* d, const std::uint8_t* s) const { Pix::Apply(d, s, 255); }
};

template <SurfaceType S, class Pix>
struct ApplyUnlessKey {
    explicit ApplyUnlessKey(std::uint32_t arg) : key(arg) {}
    void operator()(std::uint8_t* d, const std::uint8_t* s) const
    {
        if (!IsKeyPixel<S>(s, key)) Pix::Apply(d, s);
    }
    std::uint32_t key;
};

// The pixel operation of each (kind, source, destination).
template <int Kind, SurfaceType S, SurfaceType D>
constexpr auto SelectOp()
{
    using Src = PixelFormat<S>;
    using Dst = PixelFormat<D>;
    constexpr bool srcBytes = Src::kClass == FormatClass::Bytes;
    constexpr bool srcCell = Src::kClass == FormatClass::AlphaCell;
    constexpr bool dstCell = Dst::kClass == FormatClass::AlphaCell;
    if constexpr (Kind == BlitCopy) {
        return std::type_identity<ApplyPlain<PixCopy<D, S>>>{};
    } else if constexpr (Kind == BlitKeyCopy) {
        return std::type_identity<ApplyUnlessKey<S, PixCopy<D, S>>>{};
    } else if constexpr (Kind == BlitAlpha) {
        if constexpr (morph_detail::kSameOrder32<D, S>)
            return std::type_identity<ApplyPlain<PixAlphaBytesFast<D, S>>>{};
        else if constexpr (srcBytes && Src::kAlphaBits == 8)
            return std::type_identity<ApplyPlain<PixAlphaBytes<D, S>>>{};
        else if constexpr (srcBytes)
            return std::type_identity<ApplyOpaque<PixBlendBytes<D, S>>>{};
        else if constexpr (srcCell && !dstCell)
            return std::type_identity<ApplyPlain<PixFadeAlphaWord<D>>>{};
        else if constexpr (srcCell)
            return std::type_identity<ApplyOpaque<PixAlphaBlendCell<D>>>{};
        else  // a 16-bit word onto its own layout or its alpha cell: its colour, bit 15 dropped
            return std::type_identity<ApplyOpaque<PixRatioBlendCell<GetAlphaSurfaceType(S)>>>{};
    } else {
        static_assert(Kind == BlitBlend, "a morph row names a kind without an operation");
        if constexpr (morph_detail::kSameOrder32<D, S>)
            return std::type_identity<ApplyRatio<PixAlphaBlendBytesFast<D, S>>>{};
        else if constexpr (srcBytes && Src::kAlphaBits == 8)
            return std::type_identity<ApplyRatio<PixAlphaBlendBytes<D, S>>>{};
        else if constexpr (srcBytes)
            return std::type_identity<ApplyRatio<PixBlendBytes<D, S>>>{};
        else if constexpr (!srcCell && !dstCell)
            return std::type_identity<ApplyRatio<PixFadeBlendWord<D>>>{};
        else if constexpr (srcCell && !dstCell)
            return std::type_identity<ApplyRatio<PixFadeAlphaBlendWord<D>>>{};
        else if constexpr (!srcCell)
            return std::type_identity<ApplyRatio<PixRatioBlendCell<D>>>{};
        else
            return std::type_identity<ApplyRatio<PixAlphaBlendCell<D>>>{};
    }
}

MorphPlaneView ViewOf(const CSurfaceInfo& s) { return MorphPlaneView{s.pixels, s.pitch, s.width, s.height}; }

using MorphInstance = void (*)(const CSurfaceInfo&, const CSurfaceInfo&, std::uint32_t, const MorphParams*);

template <int Kind, SurfaceType S, SurfaceType D>
void RunInstance(const CSurfaceInfo& src, const CSurfaceInfo& dst, std::uint32_t kindArg, const MorphParams* params)
{
    using Op = typename decltype(SelectOp<Kind, S, D>())::type;
    RunMorphScan<PixelFormat<S>::kBytes, PixelFormat<D>::kBytes>(ViewOf(src), ViewOf(dst), params, Op(kindArg));
}

// [kind][source layout][destination layout]: one instance per row that feeds the morph table.
constexpr auto kMorphInstances = [] {
    std::array<MorphInstance, kBlitKindCount * kSurfaceTypeCount * kSurfaceTypeCount> table{};
    ForEachBlitRow([&table]<std::size_t Row>(std::integral_constant<std::size_t, Row>) {
        constexpr BlitRow row = kBlitRows[Row];
        if constexpr ((row.uses & UseMorph) != 0)
            table[BlitSlot(row.kind, row.src, row.dst)] = &RunInstance<row.kind, row.runSrc, row.runDst>;
    });
    return table;
}();

MorphInstance FindMorphInstance(int kind, int s, int d)
{
    if (!IsBlitKind(kind) || s < 0 || s >= kSurfaceTypeCount || d < 0 || d >= kSurfaceTypeCount) return nullptr;
    return kMorphInstances[BlitSlot(kind, s, d)];
}

// The kinds that have morph rows, worked out once at compile time.
constexpr auto kMorphKinds = [] {
    std::array<bool, kBlitKindCount> kinds{};
    for (const BlitRow& row : kBlitRows)
        if (row.uses & UseMorph) kinds[std::size_t(row.kind)] = true;
    return kinds;
}();

int RunMorphDispatch(int kind, CSurfaceInfo& src, CSurfaceInfo& dst, const MorphParams* params, std::uint32_t kindArg)
{
    ScopedSurfaceLock dstLock(dst);
    if (!dstLock.Locked()) return 1;
    ScopedSurfaceLock srcLock(src);
    if (!srcLock.Locked()) return 1;
    const int s = src.type;
    const int d = dst.type;
    const MorphInstance instance = FindMorphInstance(kind, s, d);
    if (instance == nullptr) return s == d ? 0 : 2;
    if (IsKeyedBlitKind(kind)) kindArg = MakeKeyPixel(s, d, src.colorKey);
    instance(src, dst, kindArg, params);
    return 0;
}

} // namespace

bool MorphPairSupported(int srcType, int dstType) { return FindMorphInstance(BlitCopy, srcType, dstType) != nullptr; }

bool HasMorphInstance(int kind, int srcType, int dstType) { return FindMorphInstance(kind, srcType, dstType) != nullptr; }

int MorphBlitCopyDispatch(CSurfaceInfo& src, CSurfaceInfo& dst, const MorphParams* params, std::uint32_t kindArg)
{
    return RunMorphDispatch(BlitCopy, src, dst, params, kindArg);
}

int MorphBlitAlphaDispatch(CSurfaceInfo& src, CSurfaceInfo& dst, const MorphParams* params, std::uint32_t kindArg)
{
    return RunMorphDispatch(BlitAlpha, src, dst, params, kindArg);
}

int MorphBlitBlendDispatch(CSurfaceInfo& src, CSurfaceInfo& dst, const MorphParams* params, std::uint32_t kindArg)
{
    return RunMorphDispatch(BlitBlend, src, dst, params, kindArg);
}

int GeneralMorphDispatch(CSurfaceInfo& dst, int kind, CSurfaceInfo& src, const MorphParams* params,
                         const void* extra)
{
    if (!IsBlitKind(kind) || !kMorphKinds[std::size_t(kind)]) return 1;
    std::uint32_t kindArg = 0;
    if (IsRatioBlitKind(kind)) {
        // Without its ratio a blend cannot be drawn; nothing is locked.
        if (extra == nullptr) return 1;
        kindArg = *static_cast<const std::uint8_t*>(extra);
    }
    return RunMorphDispatch(kind, src, dst, params, kindArg);
}

} // namespace orvascoEngine
