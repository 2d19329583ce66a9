// What runs for each (kind, source layout, destination layout): one list of rows from which
// the rectangle-blit table, the morph table and the row-conversion table are generated at
// compile time. A row says which tables it feeds and which routine serves it: the pair's own
// instance of the kind's operation, or a sibling pair's instance that gives the same bytes.
//
// Reading it: find the row group of the kind below; its pair list (kSharedPairs and the
// others) names the supported pairs; kSiblingRows lists the pairs served by a sibling's
// routine; kProcessorRows the rows that replace a portable row in the processor forms (SSE2
// and AVX2, chosen once, see blit_cpu.h). tools/blit_table prints what runs for every triple
// and processor (docs/blit_table.txt).
//
// Adding a kind: add its row groups here and its operation (the rectangle instance in
// blit_instances.h, the morph pixel operation in morph_blit.cpp); nothing else changes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/draw/blit_types.h"
#include "engine/draw/surface_type.h"

namespace orvascoEngine {

// The tables a row feeds.
enum BlitUse : std::uint8_t {
    UseRect = 1,        // GeneralBlitDispatch
    UseMorph = 2,       // GeneralMorphDispatch
    UseConvertRow = 4,  // ConvertRows (the image readers and writers)
};

struct BlitPair {
    SurfaceType src;
    SurfaceType dst;
};

struct BlitRow {
    BlitKind kind;
    SurfaceType src;
    SurfaceType dst;
    // The routine: the kind's operation instantiated for these layouts.
    SurfaceType runSrc;
    SurfaceType runDst;
    std::uint8_t uses;
    // The narrowest processor form the row is for: it serves that form and every wider one.
    BlitCpu cpu = BlitCpu::Portable;
};

namespace blit_rows {

// Each layout onto itself, the 16-bit layouts to and from their alpha cells, the alpha layouts
// onto the display layouts of their channel order, and the 24/32-bit display layouts onto the
// 8-bit alpha layouts: the pairs of every kind but BlitCopy and BlitAlpha, and of every morph.
inline constexpr BlitPair kSharedPairs[] = {
    {RGB565, RGB565},     {RGB555, RGB555},     {RGB888, RGB888},     {BGR888, BGR888},
    {XRGB8888, XRGB8888}, {XBGR8888, XBGR8888}, {ARGB4565, ARGB4565}, {ARGB4555, ARGB4555},
    {ARGB8888, ARGB8888}, {ABGR8888, ABGR8888},
    {RGB565, ARGB4565},   {RGB555, ARGB4555},   {ARGB4565, RGB565},   {ARGB4555, RGB555},
    {ARGB8888, RGB888},   {ARGB8888, XRGB8888}, {ABGR8888, BGR888},   {ABGR8888, XBGR8888},
    {RGB888, ARGB8888},   {BGR888, ARGB8888},   {XRGB8888, ARGB8888}, {XBGR8888, ARGB8888},
    {RGB888, ABGR8888},   {BGR888, ABGR8888},   {XRGB8888, ABGR8888}, {XBGR8888, ABGR8888},
};

// BlitAlpha of rectangles: an alpha layout onto itself or onto a display layout of its order.
inline constexpr BlitPair kAlphaPairs[] = {
    {ARGB4565, ARGB4565}, {ARGB4565, RGB565},   {ARGB4555, ARGB4555}, {ARGB4555, RGB555},
    {ARGB8888, ARGB8888}, {ARGB8888, RGB888},   {ARGB8888, XRGB8888}, {ABGR8888, ABGR8888},
    {ABGR8888, BGR888},   {ABGR8888, XBGR8888},
};

// The display layouts without a palette, and the alpha layouts.
inline constexpr SurfaceType kDisplayLayouts[] = {RGB565, RGB555, RGB888, BGR888, XRGB8888, XBGR8888};
inline constexpr SurfaceType kAlphaLayouts[] = {ARGB4565, ARGB4555, ARGB8888, ABGR8888};
inline constexpr SurfaceType kPixelLayouts[] = {RGB565,   RGB555,   RGB888,   BGR888,   XRGB8888,
                                                XBGR8888, ARGB4565, ARGB4555, ARGB8888, ABGR8888};

// BlitCopy of rectangles, by source: every display layout, plus these.
struct CopyFrom {
    SurfaceType src;
    bool toPalette;                 // RGB555 alone also feeds the palette layout
    SurfaceType extra[4];           // further destinations; SurfaceNone ends the list
};
inline constexpr CopyFrom kCopySources[] = {
    {RGB565, false, {ARGB4565}},
    {RGB555, true, {ARGB4555}},
    {RGB888, false, {ARGB8888}},
    {XRGB8888, false, {ARGB8888}},
    {BGR888, false, {ARGB8888, ABGR8888}},
    {XBGR8888, false, {ARGB8888, ABGR8888}},
    {ARGB4565, false, {ARGB4565, ARGB4555, ARGB8888, ABGR8888}},
    {ARGB4555, false, {ARGB4565, ARGB4555, ARGB8888, ABGR8888}},
    {ARGB8888, false, {ARGB4565, ARGB4555, ARGB8888, ABGR8888}},
    {ABGR8888, false, {ARGB4565, ARGB4555, ARGB8888, ABGR8888}},
};

// Pairs whose bytes a sibling's routine gives: raw copies of equal word or byte sizes, the
// alpha byte carried as it is, and key compares on the cell as stored.
inline constexpr BlitRow kSiblingRows[] = {
    {BlitCopy, RGB555, RGB555, RGB565, RGB565, UseRect},
    {BlitCopy, RGB555, ARGB4555, RGB565, ARGB4565, UseRect},
    {BlitCopy, ARGB4555, ARGB4555, ARGB4565, ARGB4565, UseRect},
    {BlitCopy, XBGR8888, XBGR8888, XRGB8888, XRGB8888, UseRect},
    {BlitCopy, ARGB8888, ARGB8888, XRGB8888, XRGB8888, UseRect},
    {BlitCopy, ABGR8888, ABGR8888, XRGB8888, XRGB8888, UseRect},
    {BlitCopy, ARGB8888, RGB565, XRGB8888, RGB565, UseRect},
    {BlitCopy, ARGB8888, RGB555, XRGB8888, RGB555, UseRect},
    {BlitCopy, ARGB8888, RGB888, XRGB8888, RGB888, UseRect},
    {BlitCopy, ARGB8888, BGR888, XRGB8888, BGR888, UseRect},
    {BlitCopy, ARGB8888, XBGR8888, XRGB8888, XBGR8888, UseRect},
    {BlitCopy, ABGR8888, RGB565, XBGR8888, RGB565, UseRect},
    {BlitCopy, ABGR8888, RGB555, XBGR8888, RGB555, UseRect},
    {BlitCopy, ABGR8888, RGB888, XBGR8888, RGB888, UseRect},
    {BlitCopy, ABGR8888, BGR888, XBGR8888, BGR888, UseRect},
    {BlitCopy, ABGR8888, XRGB8888, XBGR8888, XRGB8888, UseRect},
    {BlitKeyCopy, RGB555, RGB555, RGB565, RGB565, UseRect},
    {BlitKeyCopy, RGB555, ARGB4555, RGB565, ARGB4565, UseRect},
    {BlitKeyCopy, ARGB4555, ARGB4555, ARGB4565, ARGB4565, UseRect},
    {BlitKeyCopy, XBGR8888, XBGR8888, XRGB8888, XRGB8888, UseRect},
    {BlitKeyCopy, ABGR8888, ABGR8888, ARGB8888, ARGB8888, UseRect},
    // Saturating sums: byte i with byte i, so one channel order serves both; the alpha of
    // an 8-bit source onto its own layout is not read.
    {BlitAddSat, XBGR8888, XBGR8888, XRGB8888, XRGB8888, UseRect},
    {BlitSubSat, XBGR8888, XBGR8888, XRGB8888, XRGB8888, UseRect},
    {BlitKeyAddSat, XBGR8888, XBGR8888, XRGB8888, XRGB8888, UseRect},
    {BlitKeySubSat, XBGR8888, XBGR8888, XRGB8888, XRGB8888, UseRect},
    {BlitAddSat, ARGB8888, ARGB8888, XRGB8888, ARGB8888, UseRect},
    {BlitSubSat, ARGB8888, ARGB8888, XRGB8888, ARGB8888, UseRect},
    {BlitAddSat, ABGR8888, ABGR8888, XBGR8888, ABGR8888, UseRect},
    {BlitSubSat, ABGR8888, ABGR8888, XBGR8888, ABGR8888, UseRect},
};


// The row groups: a kind, its pair list and the tables it feeds.
enum class PairList : std::uint8_t { Shared, Alpha, Copy, ConvertRow, SameLayout };
struct RowGroup {
    BlitKind kind;
    PairList pairs;
    std::uint8_t uses;
};
inline constexpr RowGroup kRowGroups[] = {
    {BlitCopy, PairList::Copy, UseRect},
    {BlitCopy, PairList::Shared, UseMorph},
    {BlitCopy, PairList::ConvertRow, UseConvertRow},
    {BlitKeyCopy, PairList::Shared, UseRect | UseMorph},
    {BlitAlpha, PairList::Alpha, UseRect},
    {BlitAlpha, PairList::Shared, UseMorph},
    {BlitBlend, PairList::Shared, UseRect | UseMorph},
    {BlitKeyBlend, PairList::Shared, UseRect},
    {BlitAddSat, PairList::Shared, UseRect},
    {BlitSubSat, PairList::Shared, UseRect},
    {BlitKeyAddSat, PairList::Shared, UseRect},
    {BlitKeySubSat, PairList::Shared, UseRect},
    {BlitFadeAddSat, PairList::Shared, UseRect},
    {BlitFadeSubSat, PairList::Shared, UseRect},
    {BlitKeyFadeAddSat, PairList::SameLayout, UseRect},
    {BlitKeyFadeSubSat, PairList::SameLayout, UseRect},
    {BlitDualFactor, PairList::Shared, UseRect},
    {BlitKeyDualFactor, PairList::Shared, UseRect},
};

// Calls add(src, dst) for each pair of a list.
template <class Add>
constexpr void ForEachPair(PairList list, Add add)
{
    switch (list) {
    case PairList::Shared:
        for (const BlitPair& p : kSharedPairs)
            add(p.src, p.dst);
        break;
    case PairList::SameLayout:
        for (SurfaceType t : kPixelLayouts)
            add(t, t);
        break;
    case PairList::Alpha:
        for (const BlitPair& p : kAlphaPairs)
            add(p.src, p.dst);
        break;
    case PairList::Copy:
        for (const CopyFrom& from : kCopySources) {
            if (from.toPalette)
                add(from.src, Palette8);
            for (SurfaceType d : kDisplayLayouts)
                add(from.src, d);
            for (SurfaceType d : from.extra)
                if (d != SurfaceNone)
                    add(from.src, d);
        }
        break;
    case PairList::ConvertRow:
        // The file layouts (RGB555, RGB888, ARGB8888) go to every layout but the palette;
        // every other layout feeds the two writer layouts (RGB888, ARGB8888).
        for (SurfaceType src : kPixelLayouts) {
            const bool fileLayout = src == RGB555 || src == RGB888 || src == ARGB8888;
            for (SurfaceType d : kPixelLayouts)
                if (fileLayout || d == RGB888 || d == ARGB8888)
                    add(src, d);
        }
        break;
    }
}

// Whether a row group of the kind supplies the pair to the rectangle table.
constexpr bool KindHasPair(BlitKind kind, BlitPair pair)
{
    bool has = false;
    for (const RowGroup& g : kRowGroups)
        if (g.kind == kind && (g.uses & UseRect))
            ForEachPair(g.pairs, [&](SurfaceType s, SurfaceType d) { has = has || (s == pair.src && d == pair.dst); });
    return has;
}

// The saturating, faded and dual-factor kinds take wide rows (arith_rows.h) on the planes the
// game draws on; each pair a kind supplies at all.
inline constexpr BlitKind kWideArithKinds[] = {BlitAddSat,        BlitSubSat,        BlitKeyAddSat,  BlitKeySubSat,
                                               BlitFadeAddSat,    BlitFadeSubSat,    BlitKeyFadeAddSat,
                                               BlitKeyFadeSubSat, BlitDualFactor,    BlitKeyDualFactor};
inline constexpr BlitPair kWideArithPairs[] = {{XRGB8888, XRGB8888}, {ARGB8888, XRGB8888}, {XRGB8888, ARGB8888},
                                               {ARGB8888, ARGB8888}, {RGB565, RGB565},     {ARGB4565, RGB565}};

// The ratio blends take wide rows onto RGB565 (arith_rows.h), plain and keyed.
inline constexpr BlitKind kWideBlendKinds[] = {BlitBlend, BlitKeyBlend};
inline constexpr BlitPair kWideBlendPairs[] = {{RGB565, RGB565}, {ARGB4565, RGB565}};

constexpr std::size_t CountProcessorRows()
{
    std::size_t n = 1 + std::size(kWideBlendKinds) * std::size(kWideBlendPairs);
    for (BlitKind k : kWideArithKinds)
        for (const BlitPair& p : kWideArithPairs)
            n += KindHasPair(k, p) ? 1 : 0;
    return n;
}

// The processor's rows (the SSE2 and AVX2 forms): the blend of XRGB8888
// onto itself with the wide rounding rule (each product divided by 256 on its own, every pixel
// written), the wide arithmetic rows and the wide 16-bit blends.
constexpr auto MakeProcessorRows()
{
    std::array<BlitRow, CountProcessorRows()> rows{};
    rows[0] = {BlitBlend, XRGB8888, XRGB8888, XRGB8888, XRGB8888, UseRect, BlitCpu::Sse2};
    std::size_t n = 1;
    for (BlitKind k : kWideArithKinds)
        for (const BlitPair& p : kWideArithPairs)
            if (KindHasPair(k, p))
                rows[n++] = {k, p.src, p.dst, p.src, p.dst, UseRect, BlitCpu::Sse2};
    for (BlitKind k : kWideBlendKinds)
        for (const BlitPair& p : kWideBlendPairs)
            rows[n++] = {k, p.src, p.dst, p.src, p.dst, UseRect, BlitCpu::Sse2};
    return rows;
}

inline constexpr auto kProcessorRows = MakeProcessorRows();

constexpr std::size_t CountRows()
{
    std::size_t n = std::size(kProcessorRows);
    for (const RowGroup& g : kRowGroups)
        ForEachPair(g.pairs, [&n](SurfaceType, SurfaceType) { ++n; });
    return n;
}

constexpr auto MakeRows()
{
    std::array<BlitRow, CountRows()> rows{};
    std::size_t n = 0;
    for (const RowGroup& g : kRowGroups) {
        ForEachPair(g.pairs, [&](SurfaceType s, SurfaceType d) {
            BlitRow row{g.kind, s, d, s, d, g.uses};
            for (const BlitRow& sibling : kSiblingRows)
                if (sibling.kind == g.kind && sibling.src == s && sibling.dst == d && (sibling.uses & g.uses)) {
                    row.runSrc = sibling.runSrc;
                    row.runDst = sibling.runDst;
                }
            rows[n++] = row;
        });
    }
    for (const BlitRow& row : kProcessorRows)
        rows[n++] = row;
    return rows;
}

inline constexpr auto kBlitRowsStorage = MakeRows();

// No triple appears twice in one table for one processor. The rows are sorted by triple and
// processor first, so only rows of one group are compared: a pairwise walk over every row
// exceeds the constant-evaluation budget of some compilers.
constexpr bool RowsAreUnique()
{
    auto rows = kBlitRowsStorage;
    auto key = [](const BlitRow& r) {
        return std::array<int, 4>{static_cast<int>(r.kind), static_cast<int>(r.src), static_cast<int>(r.dst),
                                  static_cast<int>(r.cpu)};
    };
    std::sort(rows.begin(), rows.end(), [&](const BlitRow& a, const BlitRow& b) { return key(a) < key(b); });
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t end = first + 1;
        while (end < rows.size() && key(rows[end]) == key(rows[first]))
            ++end;
        for (std::size_t i = first; i < end; ++i)
            for (std::size_t j = i + 1; j < end; ++j)
                if (rows[i].uses & rows[j].uses)
                    return false;
        first = end;
    }
    return true;
}

// Every sibling row names a triple some row group supplies (else it would be ignored).
constexpr bool SiblingRowsAreUsed()
{
    for (const BlitRow& sibling : kSiblingRows) {
        bool used = false;
        for (const BlitRow& row : kBlitRowsStorage)
            used = used || (row.kind == sibling.kind && row.src == sibling.src && row.dst == sibling.dst &&
                            row.runSrc == sibling.runSrc && row.runDst == sibling.runDst);
        if (!used)
            return false;
    }
    return true;
}

} // namespace blit_rows

// Every row, portable ones first.
inline constexpr const auto& kBlitRows = blit_rows::kBlitRowsStorage;
static_assert(blit_rows::RowsAreUnique(), "a triple has two rows in one table");
static_assert(blit_rows::SiblingRowsAreUsed(), "a sibling row names a triple no row group supplies");

namespace blit_rows {

template <std::size_t R, class F>
constexpr void VisitRow(F& f)
{
    if constexpr (R < kBlitRowsStorage.size())
        f(std::integral_constant<std::size_t, R>{});
}

template <std::size_t Base, class F, std::size_t... I>
constexpr void VisitRowChunk(F& f, std::index_sequence<I...>)
{
    (VisitRow<Base + I>(f), ...);
}

} // namespace blit_rows

// Calls f(std::integral_constant<std::size_t, R>) for every row R in order, for tables built at
// compile time. The rows go in chunks: one fold over every row nests deeper than some
// compilers allow.
template <class F>
constexpr void ForEachBlitRow(F&& f)
{
    constexpr std::size_t kChunk = 64;
    [&f]<std::size_t... C>(std::index_sequence<C...>) {
        (blit_rows::VisitRowChunk<C * kChunk>(f, std::make_index_sequence<kChunk>{}), ...);
    }(std::make_index_sequence<(kBlitRows.size() + kChunk - 1) / kChunk>{});
}

// The index of the row that runs (kind, src, dst) in the table `use` for the processor `cpu`
// (its row replaces the portable one), or -1.
constexpr int FindBlitRow(int kind, int src, int dst, BlitUse use, BlitCpu cpu = BlitCpu::Portable)
{
    int found = -1;
    for (std::size_t i = 0; i < kBlitRows.size(); ++i) {
        const BlitRow& r = kBlitRows[i];
        if (r.kind == kind && r.src == src && r.dst == dst && (r.uses & use) &&
            r.cpu <= cpu)
            found = static_cast<int>(i);  // later rows (the processor's) win
    }
    return found;
}

// Whether the table `use` serves (kind, src, dst) at all.
constexpr bool IsBlitRow(int kind, int src, int dst, BlitUse use) { return FindBlitRow(kind, src, dst, use) >= 0; }

// Whether the table `use` serves the kind from the source layout onto any destination.
constexpr bool HasBlitRowFrom(int kind, int src, BlitUse use)
{
    for (const BlitRow& r : kBlitRows)
        if (r.kind == kind && r.src == src && (r.uses & use))
            return true;
    return false;
}

// The slot of (kind, src, dst) in a table over every kind and pair.
constexpr std::size_t BlitSlot(int kind, int src, int dst)
{
    return (static_cast<std::size_t>(kind) * kSurfaceTypeCount + static_cast<std::size_t>(src)) * kSurfaceTypeCount +
           static_cast<std::size_t>(dst);
}

// How a rectangle-table row is drawn: the kind's per-pixel operation on the row's run layouts,
// pixel by pixel or behind one of the whole-row operations (pixel_rows.h, arith_rows.h). The
// instances are generated from this (blit_instances.h) and the table printer names it, so what
// runs and what is printed cannot differ.
enum class RowForm : std::uint8_t {
    PerPixel,      // the per-pixel operation alone
    CopyBytes,     // a copy between equal layouts: the rows' bytes as they are
    KeyRect16,     // PixelRowSet::keyCopyRect16 and keyCopyRow16
    KeyRect32,     // PixelRowSet::keyCopyRect32 and keyCopyRow32
    AlphaRow32,    // PixelRowSet::alphaRow32
    AlphaCell565,  // PixelRowSet::alphaCellRow565
    AlphaCell555,  // PixelRowSet::alphaCellRow555
    BlendPer256,   // the per-256 blend of XRGB8888 (PixelRowSet::blendRowPer256 on same-size rows)
    KeyBlendRow32, // PixelRowSet::keyBlendRow32
    WideArith,     // the processor form's wide row (FindArithRowOf), the per-pixel operation after it
};

constexpr const char* RowFormName(RowForm form)
{
    switch (form) {
    case RowForm::PerPixel: return "per pixel";
    case RowForm::CopyBytes: return "CopyRowBytes";
    case RowForm::KeyRect16: return "keyCopyRect16";
    case RowForm::KeyRect32: return "keyCopyRect32";
    case RowForm::AlphaRow32: return "alphaRow32";
    case RowForm::AlphaCell565: return "alphaCellRow565";
    case RowForm::AlphaCell555: return "alphaCellRow555";
    case RowForm::BlendPer256: return "blendRowPer256";
    case RowForm::KeyBlendRow32: return "keyBlendRow32";
    case RowForm::WideArith: return "wide arithmetic row";
    }
    return "?";
}

// The routine a rectangle-table row runs in the processor form's table: the operation of
// (kind, runSrc, runDst), its form, and the processor form of the whole-row operation
// (Portable where the form is the same in every table, so one instance serves them all).
struct BlitRoutine {
    BlitKind kind;
    SurfaceType src;
    SurfaceType dst;
    RowForm form;
    BlitCpu cpu;
};

constexpr BlitRoutine RoutineOf(const BlitRow& row, BlitCpu cpu)
{
    const SurfaceType s = row.runSrc, d = row.runDst;
    const bool cell = s == ARGB4565 || s == ARGB4555;
    RowForm form = RowForm::PerPixel;
    if (row.cpu != BlitCpu::Portable)
        form = row.kind == BlitBlend && d == XRGB8888 ? RowForm::BlendPer256 : RowForm::WideArith;
    else if (row.kind == BlitCopy && s == d && !cell)
        form = RowForm::CopyBytes;
    else if (row.kind == BlitKeyCopy && s == d && GetSurfaceCellBytes(s) == 2)
        form = RowForm::KeyRect16;
    else if (row.kind == BlitKeyCopy && s == d && GetSurfaceCellBytes(s) == 4 && !cell)
        form = RowForm::KeyRect32;
    else if (row.kind == BlitAlpha && ((s == ARGB8888 && d == XRGB8888) || (s == ABGR8888 && d == XBGR8888)))
        form = RowForm::AlphaRow32;
    else if (row.kind == BlitAlpha && s == ARGB4565 && d == RGB565)
        form = RowForm::AlphaCell565;
    else if (row.kind == BlitAlpha && s == ARGB4555 && d == RGB555)
        form = RowForm::AlphaCell555;
    else if (row.kind == BlitKeyBlend && s == d && (s == XRGB8888 || s == XBGR8888))
        form = RowForm::KeyBlendRow32;
    const bool sameEverywhere = form == RowForm::PerPixel || form == RowForm::CopyBytes;
    // The 64-byte form has wide arithmetic, 32-bit key, keyed blend and alpha rows of its own and
    // runs the 32-byte form's others.
    if (cpu == BlitCpu::Avx512 && form != RowForm::WideArith && form != RowForm::KeyRect32 &&
        form != RowForm::AlphaRow32 && form != RowForm::KeyBlendRow32)
        cpu = BlitCpu::Avx2;
    return {row.kind, s, d, form, sameEverywhere ? BlitCpu::Portable : cpu};
}

} // namespace orvascoEngine
