#include "engine/draw/morph/morph_blit.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/draw/morph/morph_fast_ops.h"
#include "engine/draw/morph/morph_scan.h"
#include "engine/draw/pixel_format.h"
#include "engine/draw/pixel_ops.h"

namespace orvascoEngine {
namespace {

enum MorphFamily : int { FamilyCopy, FamilyKeyCopy, FamilyAlpha, FamilyBlend, kFamilyCount };

constexpr bool IsMorphLayout(int t) { return (t >= RGB565 && t <= XBGR8888) || (t >= ARGB4565 && t <= ABGR8888); }

constexpr bool IsDisplayByteLayout(int t) { return t == RGB888 || t == BGR888 || t == XRGB8888 || t == XBGR8888; }

constexpr bool PairSupported(int s, int d)
{
    if (!IsMorphLayout(s) || !IsMorphLayout(d)) return false;
    if (s == d) return true;
    return (s == ARGB4565 && d == RGB565) || (s == ARGB4555 && d == RGB555) || (s == RGB565 && d == ARGB4565) ||
           (s == RGB555 && d == ARGB4555) || (s == ARGB8888 && (d == RGB888 || d == XRGB8888)) ||
           (s == ABGR8888 && (d == BGR888 || d == XBGR8888)) ||
           ((d == ARGB8888 || d == ABGR8888) && IsDisplayByteLayout(s));
}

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
template <int F, SurfaceType S, SurfaceType D>
constexpr auto SelectOp()
{
    using Src = PixelFormat<S>;
    using Dst = PixelFormat<D>;
    constexpr bool srcBytes = Src::kClass == FormatClass::Bytes;
    constexpr bool srcCell = Src::kClass == FormatClass::AlphaCell;
    constexpr bool dstCell = Dst::kClass == FormatClass::AlphaCell;
    if constexpr (F == FamilyCopy) {
        return std::type_identity<ApplyPlain<PixCopy<D, S>>>{};
    } else if constexpr (F == FamilyKeyCopy) {
        return std::type_identity<ApplyUnlessKey<S, PixCopy<D, S>>>{};
    } else if constexpr (F == FamilyAlpha) {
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

template <int F, SurfaceType S, SurfaceType D>
void RunInstance(const CSurfaceInfo& src, const CSurfaceInfo& dst, std::uint32_t kindArg, const MorphParams* params)
{
    using Op = typename decltype(SelectOp<F, S, D>())::type;
    RunMorphScan<PixelFormat<S>::kBytes, PixelFormat<D>::kBytes>(ViewOf(src), ViewOf(dst), params, Op(kindArg));
}

constexpr std::size_t kLayouts = kSurfaceTypeCount;

template <std::size_t I>
constexpr MorphInstance InstanceAt()
{
    constexpr int f = int(I / (kLayouts * kLayouts));
    constexpr int s = int(I / kLayouts % kLayouts);
    constexpr int d = int(I % kLayouts);
    if constexpr (PairSupported(s, d))
        return &RunInstance<f, SurfaceType(s), SurfaceType(d)>;
    else
        return nullptr;
}

template <std::size_t... I>
constexpr std::array<MorphInstance, sizeof...(I)> MakeInstanceTable(std::index_sequence<I...>)
{
    return {InstanceAt<I>()...};
}

// [kind family][source layout][destination layout]; null where no instance exists.
constexpr auto kMorphInstances = MakeInstanceTable(std::make_index_sequence<kFamilyCount * kLayouts * kLayouts>{});

template <SurfaceType S>
std::uint32_t KeyPixelOf(std::uint32_t colorKey, bool sameType)
{
    return PixelFormat<S>::KeyPixel(colorKey, sameType);
}

int RunMorphDispatch(int family, CSurfaceInfo& src, CSurfaceInfo& dst, const MorphParams* params,
                     std::uint32_t kindArg)
{
    ScopedSurfaceLock dstLock(dst);
    if (!dstLock.Locked()) return 1;
    ScopedSurfaceLock srcLock(src);
    if (!srcLock.Locked()) return 1;
    const int s = src.type;
    const int d = dst.type;
    if (!PairSupported(s, d)) return s == d ? 0 : 2;
    if (family == FamilyKeyCopy) kindArg = MorphKeyPixel(s, d, src.colorKey);
    kMorphInstances[(std::size_t(family) * kLayouts + std::size_t(s)) * kLayouts + std::size_t(d)](src, dst, kindArg,
                                                                                                  params);
    return 0;
}

} // namespace

bool MorphPairSupported(int srcType, int dstType) { return PairSupported(srcType, dstType); }

std::uint32_t MorphKeyPixel(int srcType, int dstType, std::uint32_t colorKey)
{
    const bool same = srcType == dstType;
    switch (srcType) {
    case RGB565: return KeyPixelOf<RGB565>(colorKey, same);
    case RGB555: return KeyPixelOf<RGB555>(colorKey, same);
    case RGB888: return KeyPixelOf<RGB888>(colorKey, same);
    case BGR888: return KeyPixelOf<BGR888>(colorKey, same);
    case XRGB8888: return KeyPixelOf<XRGB8888>(colorKey, same);
    case XBGR8888: return KeyPixelOf<XBGR8888>(colorKey, same);
    case ARGB4565: return KeyPixelOf<ARGB4565>(colorKey, same);
    case ARGB4555: return KeyPixelOf<ARGB4555>(colorKey, same);
    case ARGB8888: return KeyPixelOf<ARGB8888>(colorKey, same);
    case ABGR8888: return KeyPixelOf<ABGR8888>(colorKey, same);
    default: return 0;
    }
}

int MorphBlitCopyDispatch(CSurfaceInfo& src, CSurfaceInfo& dst, const MorphParams* params, std::uint32_t kindArg)
{
    return RunMorphDispatch(FamilyCopy, src, dst, params, kindArg);
}

int MorphBlitAlphaDispatch(CSurfaceInfo& src, CSurfaceInfo& dst, const MorphParams* params, std::uint32_t kindArg)
{
    return RunMorphDispatch(FamilyAlpha, src, dst, params, kindArg);
}

int MorphBlitBlendDispatch(CSurfaceInfo& src, CSurfaceInfo& dst, const MorphParams* params, std::uint32_t kindArg)
{
    return RunMorphDispatch(FamilyBlend, src, dst, params, kindArg);
}

int GeneralMorphDispatch(CSurfaceInfo& dst, int kind, CSurfaceInfo& src, const MorphParams* params,
                         const void* extra)
{
    // Branch per kind 0..14: 0 copy, 1 colour key, 2 alpha, 3 blend, 4 not served.
    static constexpr std::uint8_t kBranch[15] = {0, 1, 4, 4, 4, 4, 4, 4, 4, 4, 2, 4, 4, 4, 3};
    const unsigned k = static_cast<unsigned>(kind);
    if (k > 14) return 1;
    switch (kBranch[k]) {
    case 0: return MorphBlitCopyDispatch(src, dst, params, 0);
    case 1: return RunMorphDispatch(FamilyKeyCopy, src, dst, params, 0);
    case 2: return MorphBlitAlphaDispatch(src, dst, params, 0);
    case 3:
        // Without its ratio a blend cannot be drawn; nothing is locked.
        if (extra == nullptr) return 1;
        return MorphBlitBlendDispatch(src, dst, params, *static_cast<const std::uint8_t*>(extra));
    default: return 1;
    }
}

} // namespace orvascoEngine
