#include "engine/draw/morph/morph_blit.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/draw/blit_cpu.h"
#include "engine/draw/blit_dispatch.h"
#include "engine/draw/blit_rows.h"
#include "engine/draw/morph/morph_fast_ops.h"
#include "engine/draw/morph/morph_scan.h"
#include "engine/draw/pixel_format.h"
#include "engine/draw/pixel_ops.h"
#include "engine/draw/pixel_rows.h"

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

// An operation whose rectangle blit has a row of the same bytes: spans along one texel row
// take that row (RunMorphScan), in the processor form chosen for the blits, looked up once per
// morph.
template <class Base, auto Row>
struct WithRectangleRow : Base {
    explicit WithRectangleRow(std::uint32_t arg) : Base(arg), row(PixelRowsOf(ChosenBlitCpu()).*Row) {}
    void Rows(std::uint8_t* d, const std::uint8_t* s, std::int32_t n) const { row(d, s, n); }
    void (*row)(std::uint8_t* d, const std::uint8_t* s, int count);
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
        // The rectangle alpha's rows: 8-bit alpha onto an X layout of its order, 4-bit cells
        // onto their words.
        if constexpr (morph_detail::kSameOrder32<D, S> && D != ARGB8888 && D != ABGR8888)
            return std::type_identity<WithRectangleRow<ApplyPlain<PixAlphaBytesFast<D, S>>, &PixelRowSet::alphaRow32>>{};
        else if constexpr ((S == ARGB4565 && D == RGB565) || (S == ARGB4555 && D == RGB555))
            return std::type_identity<
                WithRectangleRow<ApplyPlain<PixFadeAlphaWord<D>>, S == ARGB4565 ? &PixelRowSet::alphaCellRow565 : &PixelRowSet::alphaCellRow555>>{};
        else if constexpr (morph_detail::kSameOrder32<D, S>)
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

std::atomic<bool> g_rectangleShortcut{true};

// An unturned, unscaled sprite: four points, a translation of an axis-aligned source rectangle
// of at least 2 x 2 texels inside the source plane, steps not widened by the flag, and a clip
// rectangle (if any) that is not inverted. The scan draws exactly the rectangle blit's pixels
// for it; the rectangle blit of the same kind draws them faster. The source
// rectangle and the destination point come back.
bool AsRectangle(const MorphParams* params, const CSurfaceInfo& src, Rect* srcRect, Point* at)
{
    if (!params || params->count != 4 || params->flag != 0 || !params->srcPoints || !params->dstPoints)
        return false;
    const Point* s = params->srcPoints;
    const Point* d = params->dstPoints;
    // Checked before any difference of them is taken: points past the range could overflow it.
    if (!MorphPointsFitFixedPoint(s, 4) || !MorphPointsFitFixedPoint(d, 4))
        return false;
    const std::int32_t dx = d[0].x - s[0].x, dy = d[0].y - s[0].y;
    std::int32_t left = s[0].x, right = s[0].x, top = s[0].y, bottom = s[0].y;
    for (int i = 0; i < 4; ++i) {
        if (d[i].x - s[i].x != dx || d[i].y - s[i].y != dy)
            return false;
        // Each edge runs along one axis.
        const Point& a = s[i];
        const Point& b = s[(i + 1) % 4];
        if (a.x != b.x && a.y != b.y)
            return false;
        left = std::min(left, a.x);
        right = std::max(right, a.x);
        top = std::min(top, a.y);
        bottom = std::max(bottom, a.y);
    }
    // Four axis-aligned edges that close: the rectangle's four corners, each once.
    if (right <= left || bottom <= top)
        return false;
    int corners = 0;
    for (int i = 0; i < 4; ++i) {
        if ((s[i].x != left && s[i].x != right) || (s[i].y != top && s[i].y != bottom))
            return false;
        corners |= 1 << ((s[i].x == right) + 2 * (s[i].y == bottom));
    }
    if (corners != 15)
        return false;
    if (left < 0 || top < 0 || right >= src.width || bottom >= src.height)
        return false;
    const Rect* clip = params->clipRect;
    if (clip && (clip->right < clip->left || clip->bottom < clip->top))
        return false;
    *srcRect = Rect{left, top, right + 1, bottom + 1};
    *at = Point{left + dx, top + dy};
    return true;
}

int RunMorphDispatch(int kind, CSurfaceInfo& src, CSurfaceInfo& dst, const MorphParams* params, std::uint32_t kindArg)
{
    ScopedSurfaceLock dstLock(dst);
    if (!dstLock.Locked()) return 1;
    ScopedSurfaceLock srcLock(src, SurfaceAccess::Read);
    if (!srcLock.Locked()) return 1;
    const int s = src.type;
    const int d = dst.type;
    const MorphInstance instance = FindMorphInstance(kind, s, d);
    if (instance == nullptr) return s == d ? 0 : 2;
    if (IsKeyedBlitKind(kind)) kindArg = MakeKeyPixel(s, d, src.colorKey);
    // The rectangle blits weight an alpha layout onto itself over the destination's alpha;
    // the polygon-mapped alpha by the source's alone, so that pair keeps the scan.
    Rect srcRect;
    Point at;
    if (g_rectangleShortcut.load(std::memory_order_relaxed) && !(kind == BlitAlpha && s == d) &&
        AsRectangle(params, src, &srcRect, &at)) {
        // The processor's rows where they give the portable bytes: all but the per-256 blend of
        // XRGB8888 onto itself, which rounds its own way.
        const bool ownRounding = kind == BlitBlend && s == XRGB8888 && d == XRGB8888;
        const BlitInstanceFn rectangle =
            ownRounding ? FindPortableBlitInstance(kind, s, d) : FindBlitInstance(kind, s, d);
        if (rectangle) {
            BlitKindState state;
            state.key = kindArg;
            state.ratio = static_cast<std::uint8_t>(kindArg);
            BlitParams placement;
            placement.srcRect = &srcRect;
            placement.dstPoint = &at;
            placement.clipRect = params->clipRect;
            rectangle(src, dst, state, &placement);
            return 0;
        }
    }
    instance(src, dst, kindArg, params);
    return 0;
}

} // namespace

bool UseMorphRectangleShortcut(bool on) { return g_rectangleShortcut.exchange(on); }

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
    switch (kind) {
    case BlitCopy:
        return MorphBlitCopyDispatch(src, dst, params, 0);
    case BlitAlpha:
        return MorphBlitAlphaDispatch(src, dst, params, 0);
    case BlitBlend:
        // Without its ratio a blend cannot be drawn; nothing is locked.
        if (extra == nullptr) return 1;
        return MorphBlitBlendDispatch(src, dst, params, *static_cast<const std::uint8_t*>(extra));
    default:
        // The key copy: its key argument is packed for the pair once the pair is known.
        static_assert(!kMorphKinds[std::size_t(BlitKeyBlend)], "a keyed blend would need its ratio here");
        return RunMorphDispatch(kind, src, dst, params, 0);
    }
}

} // namespace orvascoEngine
