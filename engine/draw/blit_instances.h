// Rectangle-blit instances generated from the walker, the traits and the per-pixel
// operations, and the tables that collect them from the rows of blit_rows.h. Included only by
// the translation units that instantiate them (blit_copy.cpp, blit_alpha.cpp, blit_addsub/, blit_fade/), each for its
// own kinds, so each instance exists once.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <utility>

#include "engine/draw/arith_rows.h"
#include "engine/draw/blit_dispatch.h"
#include "engine/draw/blit_rows.h"
#include "engine/draw/blit_walker.h"
#include "engine/draw/pixel_ops.h"
#include "engine/draw/pixel_rows.h"

namespace orvascoEngine {

// One kind's instances, indexed [source * 14 + destination]; one such table per processor form.
using BlitInstanceTable = std::array<BlitInstanceFn, kSurfaceTypeCount * kSurfaceTypeCount>;
using BlitInstanceTables = std::array<BlitInstanceTable, kBlitCpuCount>;

namespace blit_detail {

template <SurfaceType S, SurfaceType D>
struct OpBase {
    static constexpr int kSrcBytes = PixelFormat<S>::kBytes;
    static constexpr int kDstBytes = PixelFormat<D>::kBytes;
};

// Applies Pix::Apply(d, s) or Pix::Apply(d, s, ratio); Keyed skips the source's key pixels.
template <SurfaceType S, SurfaceType D, class Pix, bool Keyed, bool WithRatio>
struct PixOp : OpBase<S, D> {
    std::uint32_t key = 0;
    std::uint8_t ratio = 0;
    void operator()(std::uint8_t* d, const std::uint8_t* s) const
    {
        if constexpr (Keyed) {
            if (IsKeyPixel<S>(s, key))
                return;
        }
        if constexpr (WithRatio)
            Pix::Apply(d, s, ratio);
        else
            Pix::Apply(d, s);
    }
};

// A row of the processor form's set, a constant so that it is called directly.
template <auto Member, BlitCpu Cpu>
inline constexpr auto kRowOf = PixelRowsOf(Cpu).*Member;

// Rows narrower than this go pixel by pixel at once: they fill no vector of any form, whose rows
// would only pass them on to the per-pixel loop (the same bytes, after a few calls).
inline constexpr int kNarrowRow = 4;

// BlitCopy: whole rows of equal layouts are copied at once (same bytes as cell by cell).
template <SurfaceType S, SurfaceType D, RowForm Form>
struct CopyOp : PixOp<S, D, PixCopy<D, S>, false, false> {
    static constexpr bool kRawRows = Form == RowForm::CopyBytes;
    static_assert(!kRawRows || (S == D && PixelFormat<S>::kClass != FormatClass::AlphaCell),
                  "RoutineOf gives a form these layouts lack");
    bool Block(std::uint8_t* d, const std::uint8_t* s, int count, int rows, int dPitch, int sPitch) const
    {
        const int bytes = count * PixelFormat<S>::kBytes;
        if (!kRawRows || dPitch != bytes || sPitch != bytes || static_cast<std::int64_t>(bytes) * rows > INT32_MAX)
            return false;
        CopyRowBytes(d, s, bytes * rows);
        return true;
    }
    void Row(std::uint8_t* d, const std::uint8_t* s, int count) const
    {
        if constexpr (kRawRows) {
            CopyRowBytes(d, s, count * PixelFormat<S>::kBytes);
        } else {
            for (int i = 0; i < count; ++i)
                PixCopy<D, S>::Apply(d + i * this->kDstBytes, s + i * this->kSrcBytes);
        }
    }
};

// BlitKeyCopy: equal 16- and 32-bit layouts take the wide key rows of the processor form.
template <SurfaceType S, SurfaceType D, RowForm Form, BlitCpu Cpu>
struct KeyCopyOp : PixOp<S, D, PixCopy<D, S>, true, false> {
    static_assert(Form != RowForm::KeyRect16 || (S == D && PixelFormat<S>::kClass == FormatClass::Word),
                  "RoutineOf gives a form these layouts lack");
    static_assert(Form != RowForm::KeyRect32 ||
                  (S == D && PixelFormat<S>::kClass == FormatClass::Bytes && PixelFormat<S>::kBytes == 4),
                  "RoutineOf gives a form these layouts lack");
    bool Block(std::uint8_t* d, const std::uint8_t* s, int count, int rows, int dPitch, int sPitch) const
    {
        if (count < kNarrowRow)
            return false;
        if constexpr (Form == RowForm::KeyRect16) {
            kRowOf<&PixelRowSet::keyCopyRect16, Cpu>(d, s, count, rows, dPitch, sPitch,
                                                     static_cast<std::uint16_t>(this->key));
            return true;
        } else if constexpr (Form == RowForm::KeyRect32) {
            kRowOf<&PixelRowSet::keyCopyRect32, Cpu>(d, s, count, rows, dPitch, sPitch, this->key,
                                                     PixelFormat<S>::kKeyMask);
            return true;
        } else {
            return false;
        }
    }
    void Row(std::uint8_t* d, const std::uint8_t* s, int count) const
    {
        if (Form != RowForm::PerPixel && count < kNarrowRow) {
            for (int i = 0; i < count; ++i)
                (*this)(d + i * this->kDstBytes, s + i * this->kSrcBytes);
        } else if constexpr (Form == RowForm::KeyRect16) {
            kRowOf<&PixelRowSet::keyCopyRow16, Cpu>(d, s, count, static_cast<std::uint16_t>(this->key));
        } else if constexpr (Form == RowForm::KeyRect32) {
            kRowOf<&PixelRowSet::keyCopyRow32, Cpu>(d, s, count, this->key, PixelFormat<S>::kKeyMask);
        } else {
            for (int i = 0; i < count; ++i)
                (*this)(d + i * this->kDstBytes, s + i * this->kSrcBytes);
        }
    }
};

// BlitDualFactor and BlitKeyDualFactor: the two factors travel with the operation.
template <SurfaceType S, SurfaceType D, bool Keyed>
struct DualFactorOp : OpBase<S, D> {
    std::uint32_t key = 0;
    std::uint8_t factor1 = 0;
    std::uint8_t factor2 = 0;
    void operator()(std::uint8_t* d, const std::uint8_t* s) const
    {
        if constexpr (Keyed) {
            if (IsKeyPixel<S>(s, key))
                return;
        }
        PixDualFactor<D, S>::Apply(d, s, factor1, factor2);
    }
};

// The per-pixel operation of BlitAlpha for a pair.
template <SurfaceType S, SurfaceType D>
constexpr auto AlphaPix()
{
    using Src = PixelFormat<S>;
    using Dst = PixelFormat<D>;
    if constexpr (Src::kClass == FormatClass::AlphaCell && Dst::kClass == FormatClass::Word)
        return PixFadeAlphaWord<D>{};
    else if constexpr (Src::kClass == FormatClass::AlphaCell)
        return PixAlphaOverCell<D>{};
    else if constexpr (S == D)
        return PixAlphaOverBytes<D>{};
    else
        return PixAlphaBytes<D, S>{};
}

// The per-pixel operation of BlitBlend and BlitKeyBlend for a pair.
template <SurfaceType S, SurfaceType D>
constexpr auto BlendPix()
{
    using Src = PixelFormat<S>;
    using Dst = PixelFormat<D>;
    if constexpr (Src::kClass == FormatClass::Word && Dst::kClass == FormatClass::Word)
        return PixFadeBlendWord<D>{};
    else if constexpr (Src::kClass == FormatClass::AlphaCell && Dst::kClass == FormatClass::Word)
        return PixFadeAlphaBlendWord<D>{};
    else if constexpr (Src::kClass == FormatClass::AlphaCell)
        return PixAlphaBlendCell<D>{};
    else if constexpr (Src::kClass == FormatClass::Word)
        return PixRatioBlendCell<D>{};
    else if constexpr (Src::kAlphaBits == 8)
        return PixAlphaBlendBytes<D, S>{};
    else
        return PixBlendBytes<D, S>{};
}

template <SurfaceType S, SurfaceType D, RowForm Form, BlitCpu Cpu>
struct AlphaOp : PixOp<S, D, decltype(AlphaPix<S, D>()), false, false> {
    static_assert(Form != RowForm::AlphaRow32 || (S == ARGB8888 && D == XRGB8888) || (S == ABGR8888 && D == XBGR8888),
                  "RoutineOf gives a form these layouts lack");
    static_assert(Form != RowForm::AlphaCell565 || (S == ARGB4565 && D == RGB565),
                  "RoutineOf gives a form these layouts lack");
    static_assert(Form != RowForm::AlphaCell555 || (S == ARGB4555 && D == RGB555),
                  "RoutineOf gives a form these layouts lack");
    void Row(std::uint8_t* d, const std::uint8_t* s, int count) const
    {
        if (Form != RowForm::PerPixel && count < kNarrowRow) {
            for (int i = 0; i < count; ++i)
                (*this)(d + i * this->kDstBytes, s + i * this->kSrcBytes);
        } else if constexpr (Form == RowForm::AlphaRow32) {
            // Same channel order: one byte-wise row serves both pairs.
            kRowOf<&PixelRowSet::alphaRow32, Cpu>(d, s, count);
        } else if constexpr (Form == RowForm::AlphaCell565) {
            kRowOf<&PixelRowSet::alphaCellRow565, Cpu>(d, s, count);
        } else if constexpr (Form == RowForm::AlphaCell555) {
            kRowOf<&PixelRowSet::alphaCellRow555, Cpu>(d, s, count);
        } else {
            for (int i = 0; i < count; ++i)
                (*this)(d + i * this->kDstBytes, s + i * this->kSrcBytes);
        }
    }
};

// BlitKeyBlend of XRGB8888 or XBGR8888 onto itself: same-size rows take the processor form's
// keyed blend row (each channel weighed alike, so one row serves both orders).
template <SurfaceType S, SurfaceType D, BlitCpu Cpu>
struct KeyBlendRowOp : PixOp<S, D, PixBlendBytes<D, S>, true, true> {
    static_assert(S == D && (S == XRGB8888 || S == XBGR8888), "RoutineOf gives a form these layouts lack");
    void Row(std::uint8_t* d, const std::uint8_t* s, int count) const
    {
        if (count < kNarrowRow) {
            for (int i = 0; i < count; ++i)
                (*this)(d + i * this->kDstBytes, s + i * this->kSrcBytes);
        } else {
            kRowOf<&PixelRowSet::keyBlendRow32, Cpu>(d, s, count, this->key, PixelFormat<S>::kKeyMask, this->ratio);
        }
    }
};

// The blend of XRGB8888 onto itself by the per-256 rounding rule (BlendPixelPer256): every
// pixel written, same-size rows by the processor form's row; when stretching, the source is
// read first and stepped after it.
int BlendPer256_XRGB8888(const CSurfaceInfo& src, CSurfaceInfo& dst, const BlitKindState& state,
                         const BlitParams* params, BlitCpu cpu);

// A portable operation whose same-size rows go through a wide arithmetic row first; the
// pixels after its last whole group, and every stretched pixel, take the portable operation.
template <class Base>
struct WideArithOp : Base {
    ArithRowFn wide = nullptr;
    BlitKindState state;
    // Rows back to back in both planes (a whole-frame layer) go as one row: each pixel's bytes
    // depend on that pixel alone, and one call saves every row's set-up and partial groups.
    bool Block(std::uint8_t* d, const std::uint8_t* s, int count, int rows, int dPitch, int sPitch) const
    {
        if (!wide || rows < 2 || dPitch != count * this->kDstBytes || sPitch != count * this->kSrcBytes ||
            static_cast<std::int64_t>(count) * rows > INT32_MAX / 4)
            return false;
        Row(d, s, count * rows);
        return true;
    }
    void Row(std::uint8_t* d, const std::uint8_t* s, int count) const
    {
        int i = wide ? wide(d, s, count, state) : 0;
        for (; i < count; ++i)
            (*this)(d + static_cast<std::intptr_t>(i) * this->kDstBytes, s + static_cast<std::intptr_t>(i) * this->kSrcBytes);
    }
};

template <int Kind>
constexpr bool IsWideArithKind()
{
    return (Kind >= BlitAddSat && Kind <= BlitKeyFadeSubSat) || Kind == BlitDualFactor || Kind == BlitKeyDualFactor;
}

// The portable operation of a saturating, faded or dual-factor kind, its state filled in.
template <int Kind, SurfaceType S, SurfaceType D>
auto ArithOp(const BlitKindState& state)
{
    if constexpr (Kind == BlitAddSat || Kind == BlitSubSat || Kind == BlitKeyAddSat || Kind == BlitKeySubSat) {
        constexpr bool kSub = Kind == BlitSubSat || Kind == BlitKeySubSat;
        constexpr bool kKeyed = Kind == BlitKeyAddSat || Kind == BlitKeySubSat;
        PixOp<S, D, PixSatSum<D, S, kSub>, kKeyed, false> op;
        op.key = state.key;
        return op;
    } else if constexpr (Kind >= BlitFadeAddSat && Kind <= BlitKeyFadeSubSat) {
        constexpr bool kSub = Kind == BlitFadeSubSat || Kind == BlitKeyFadeSubSat;
        constexpr bool kKeyed = Kind == BlitKeyFadeAddSat || Kind == BlitKeyFadeSubSat;
        // RGB565 onto itself unkeyed fades in sixteen steps; every other RGB565 fade in eight.
        constexpr bool kEvenRows = kKeyed || S != RGB565 || D != RGB565;
        PixOp<S, D, PixFadeSatSum<D, S, kSub, kEvenRows>, kKeyed, true> op;
        op.key = state.key;
        op.ratio = state.level;
        return op;
    } else {
        static_assert(Kind == BlitDualFactor || Kind == BlitKeyDualFactor);
        DualFactorOp<S, D, Kind == BlitKeyDualFactor> op;
        op.key = state.key;
        op.factor1 = state.factor1;
        op.factor2 = state.factor2;
        return op;
    }
}

// The portable operation of a ratio blend, its state filled in.
template <int Kind, SurfaceType S, SurfaceType D>
auto BlendOp(const BlitKindState& state)
{
    PixOp<S, D, decltype(BlendPix<S, D>()), Kind == BlitKeyBlend, true> op;
    op.key = state.key;
    op.ratio = state.ratio;
    return op;
}

template <int Kind, SurfaceType S, SurfaceType D>
auto WideRowBaseOp(const BlitKindState& state)
{
    if constexpr (IsWideArithKind<Kind>())
        return ArithOp<Kind, S, D>(state);
    else
        return BlendOp<Kind, S, D>(state);
}

// The instance of a routine (RoutineOf, blit_rows.h): its form decides which row runs, Cpu
// the processor form of that row, fixed here so that no blit asks for it.
template <int Kind, SurfaceType S, SurfaceType D, RowForm Form, BlitCpu Cpu>
int BlitInstance(const CSurfaceInfo& src, CSurfaceInfo& dst, const BlitKindState& state, const BlitParams* params)
{
    if constexpr (Form == RowForm::BlendPer256) {
        static_assert(Kind == BlitBlend && S == XRGB8888 && D == XRGB8888, "no such processor row");
        return BlendPer256_XRGB8888(src, dst, state, params, Cpu);
    } else if constexpr (Form == RowForm::WideArith) {
        static_assert(IsWideArithKind<Kind>() || (IsRatioBlitKind(Kind) && D == RGB565), "no such processor row");
        static const ArithRowFn wide = FindArithRowOf(Kind, S, D, Cpu);
        WideArithOp<decltype(WideRowBaseOp<Kind, S, D>(state))> op{WideRowBaseOp<Kind, S, D>(state), wide, state};
        return BlitRect(src, dst, params, op);
    } else if constexpr (IsWideArithKind<Kind>()) {
        return BlitRect(src, dst, params, ArithOp<Kind, S, D>(state));
    } else if constexpr (Kind == BlitCopy) {
        return BlitRect(src, dst, params, CopyOp<S, D, Form>{});
    } else if constexpr (Kind == BlitKeyCopy) {
        KeyCopyOp<S, D, Form, Cpu> op;
        op.key = state.key;
        return BlitRect(src, dst, params, op);
    } else if constexpr (Kind == BlitAlpha) {
        return BlitRect(src, dst, params, AlphaOp<S, D, Form, Cpu>{});
    } else if constexpr (Form == RowForm::KeyBlendRow32) {
        static_assert(Kind == BlitKeyBlend, "no such row");
        KeyBlendRowOp<S, D, Cpu> op;
        op.key = state.key;
        op.ratio = state.ratio;
        return BlitRect(src, dst, params, op);
    } else if constexpr (Kind == BlitBlend || Kind == BlitKeyBlend) {
        return BlitRect(src, dst, params, BlendOp<Kind, S, D>(state));
    } else {
        static_assert(Kind < 0, "a row names a kind without an operation");
        return 1;
    }
}

// Whether row R belongs to the kind's rectangle table for the processor form: the portable
// rows, and the processor rows of that form or a narrower one.
template <int Kind, BlitCpu Cpu>
constexpr bool FeedsTable(const BlitRow& row)
{
    return row.kind == Kind && (row.uses & UseRect) && row.cpu <= Cpu;
}

// The instance of row R in the processor form's table (only asked for rows that feed it).
template <std::size_t R, BlitCpu Cpu>
constexpr BlitInstanceFn RowInstance()
{
    constexpr BlitRoutine routine = RoutineOf(kBlitRows[R], Cpu);
    return &BlitInstance<routine.kind, routine.src, routine.dst, routine.form, routine.cpu>;
}

// The kind's table for one processor form: the rows in order, so a processor's row (listed
// after the portable ones) replaces the portable row of its pair. Only the rows that feed the
// table are instantiated.
template <int Kind, BlitCpu Cpu>
constexpr BlitInstanceTable MakeInstanceTable()
{
    BlitInstanceTable table{};
    ForEachBlitRow([&table]<std::size_t Row>(std::integral_constant<std::size_t, Row>) {
        if constexpr (FeedsTable<Kind, Cpu>(kBlitRows[Row]))
            table[static_cast<std::size_t>(kBlitRows[Row].src * kSurfaceTypeCount + kBlitRows[Row].dst)] =
                RowInstance<Row, Cpu>();
    });
    return table;
}

template <int Kind>
constexpr BlitInstanceTables MakeInstanceTables()
{
    return {MakeInstanceTable<Kind, BlitCpu::Portable>(), MakeInstanceTable<Kind, BlitCpu::Sse2>(),
            MakeInstanceTable<Kind, BlitCpu::Avx2>(), MakeInstanceTable<Kind, BlitCpu::Avx512>()};
}

} // namespace blit_detail

// Instance tables of the kinds that have instances, [processor form][source * 14 + destination].
extern const BlitInstanceTables kBlitCopyInstances;
extern const BlitInstanceTables kBlitKeyCopyInstances;
extern const BlitInstanceTables kBlitAlphaInstances;
extern const BlitInstanceTables kBlitBlendInstances;
extern const BlitInstanceTables kBlitKeyBlendInstances;
extern const BlitInstanceTables kBlitAddSatInstances;
extern const BlitInstanceTables kBlitSubSatInstances;
extern const BlitInstanceTables kBlitKeyAddSatInstances;
extern const BlitInstanceTables kBlitKeySubSatInstances;
extern const BlitInstanceTables kBlitFadeAddSatInstances;
extern const BlitInstanceTables kBlitFadeSubSatInstances;
extern const BlitInstanceTables kBlitKeyFadeAddSatInstances;
extern const BlitInstanceTables kBlitKeyFadeSubSatInstances;
extern const BlitInstanceTables kBlitDualFactorInstances;
extern const BlitInstanceTables kBlitKeyDualFactorInstances;

} // namespace orvascoEngine
