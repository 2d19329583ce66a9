// The wide rows of arith_rows.h, written once over a vector type V (16, 32 or 64 bytes) and
// compiled once per processor form: arith_rows.cpp with SSE2, arith_rows_avx2.cpp with AVX2,
// arith_rows_avx512.cpp with AVX-512. Included only by those files. Everything here calls V and
// the compiler's intrinsics alone, so nothing inline is shared between the forms.
//
// V gives: T, kBytes, kMaskedTail (and where true FirstBytes, LoadFirst, StoreFirst),
// kJoinedLoads (and where true JoinIndex16/32 and Join16/32), kSourceBoundaryApart,
// kWordTables (and where true Iota16, Look32, Look64), Load, Store, Zero, Set16/32/64, And, Or,
// AndNot (~a & b), AddsU8, SubsU8, Add8, Sub8, Add16, Mullo16, MulhiU16, SubsU16, Min16
// (signed), MinU8, Srli16/Slli16<n>, CmpEq16, CmpEq32, AllOnes, AllEq16/AllEq32/AllEq16Either,
// Lo16/Hi16 (bytes widened with zeros), PackUs16, SpreadAlpha16
// (16-bit lane 3 of each group of four over the group), and the cell unpacking Words16 and
// Alpha16 (two vectors of 4-byte cells to one vector of their words or alpha nibbles, in order).
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/draw/arith_rows.h"
#include "engine/draw/blit_types.h"
#include "engine/draw/surface_type.h"

namespace orvascoEngine::arith_kernels {

enum Op : int { Add, Sub, FadeAdd, FadeSub, Dual };

// floor(x / 255) on 16-bit lanes: (x * 0x8081) >> 23, exact for every 16-bit x.
template <class V>
inline typename V::T Div255(typename V::T x)
{
    return V::template Srli16<7>(V::MulhiU16(x, V::Set16(0x8081)));
}

// Each field of 16-bit RGB565 words times its lane's k (0-15), divided by 15 and floored.
template <class V>
inline typename V::T FadeWords(typename V::T w, typename V::T k)
{
    const auto div15 = V::Set16(4370);
    const auto r = V::template Srli16<11>(w);
    const auto g = V::And(V::template Srli16<5>(w), V::Set16(63));
    const auto b = V::And(w, V::Set16(31));
    const auto fr = V::MulhiU16(V::Mullo16(r, k), div15);
    const auto fg = V::MulhiU16(V::Mullo16(g, k), div15);
    const auto fb = V::MulhiU16(V::Mullo16(b, k), div15);
    return V::Or(V::Or(V::template Slli16<11>(fr), V::template Slli16<5>(fg)), fb);
}

// The same fade with k the same in every lane, given as c = FadeMul15(k): each field x as
// (64 x) * c >> 16, one multiply a field.
template <class V>
inline typename V::T FadeWordsBy(typename V::T w, typename V::T c)
{
    const auto r = V::MulhiU16(V::And(V::template Srli16<5>(w), V::Set16(0x07C0)), c);
    const auto g = V::MulhiU16(V::template Slli16<1>(V::And(w, V::Set16(0x07E0))), c);
    const auto b = V::MulhiU16(V::And(V::template Slli16<6>(w), V::Set16(0x07C0)), c);
    return V::Or(V::Or(V::template Slli16<11>(r), V::template Slli16<5>(g)), b);
}

// Each colour byte of 4-byte pixels times a weight w below 255 over 255, floored, with
// c = MulDiv255By(w); the spare byte comes out 0. The odd colour byte (green) is multiplied in
// the high byte of its lane: the high byte of (256 x c) >> 16 is (x c) >> 16.
template <class V>
inline typename V::T WeighColourBytes(typename V::T v, typename V::T c)
{
    const auto evenMask = V::Set32(0x00FF00FF), oddMask = V::Set32(0x0000FF00);
    const auto even = V::MulhiU16(V::And(v, evenMask), c);
    const auto odd = V::And(V::MulhiU16(V::And(v, oddMask), c), oddMask);
    return V::Or(even, odd);
}

// No cheaper operation for any step (UniformRow's last two arguments).
struct NoPlainSteps {};

// Runs out = op(source group, destination group) over every pixel of a row of Cell-byte pixels
// (2 or 4) at least a group long, two groups a step (four where `plain` is given: a step whose
// sources `plainWhen` accepts, given them joined by or, runs `plain` instead, a cheaper
// operation with the same result for such sources); groups whose source `kept` says leave
// every pixel as it is (key or black pixels) are neither read nor written where the step
// allows. Where the destination's pixels are aligned to their size and the row is long (a
// sprite's short rows would pay more for the extra group than they gain), the first group goes
// where it falls and the rest from the next vector boundary, so that no store splits a cache
// line; the last group ends with the row. Where the source sits off the destination's vector
// boundaries and is not read joined, whichever of the two is aligned the other is read (or
// written) across cache lines: where V says so (kSourceBoundaryApart, the 32-byte form) the
// boundary is then the source's, whose loads splitting cost more than the destination's read
// and write (measured on a processor with AVX-512, a sub-rectangle's destination 16 bytes past
// its source: about 0.85 of a plain loop's speed aligned by the destination, 1.1-1.2 by the
// source), but for the rows with cheaper steps, which keep the destination's. Groups that
// overlap give the overlapped pixels the same bytes, as each is worked out from the destination
// read before any store: the second and the last group are read first.
template <class V, int Cell, class Op, class Kept, class PlainWhen = NoPlainSteps, class Plain = NoPlainSteps>
inline int UniformRow(std::uint8_t* d, const std::uint8_t* s, int count, Op op, Kept kept, PlainWhen plainWhen = {},
                      Plain plain = {})
{
    using T = typename V::T;
    constexpr int kGroup = V::kBytes / Cell;
    constexpr bool kPlainSteps = !std::is_same_v<Plain, NoPlainSteps>;
    if (count < kGroup) {
        if constexpr (V::kMaskedTail) {
            // The pixels past the row are neither read nor written (their lanes read as 0).
            if (count == 0)
                return 0;
            const auto first = V::FirstBytes(Cell * count);
            const T s0 = V::LoadFirst(s, first);
            if (!kept(s0))
                V::StoreFirst(d, first, op(s0, V::LoadFirst(d, first)));
            return count;
        }
        return 0;
    }
    // The boundary the steps start from: the destination's, or the source's for a pair apart
    // (the rows with cheaper steps keep the destination's: their source loads split instead
    // ran at 0.94-1.0 of a plain loop, their stores 0.86-0.92).
    std::uintptr_t at = reinterpret_cast<std::uintptr_t>(d);
    if constexpr (V::kSourceBoundaryApart && !kPlainSteps)
        if (((at - reinterpret_cast<std::uintptr_t>(s)) & (V::kBytes - 1)) != 0)
            at = reinterpret_cast<std::uintptr_t>(s);
    const int head = (at & (Cell - 1)) ? 0 : static_cast<int>((0 - at) & (V::kBytes - 1)) / Cell;
    const bool fromBoundary = head != 0 && count >= 8 * kGroup;
    // Every step is whole groups from where the steps start; a row that ends off that grid ends
    // with the overlapping last group, read before anything is written. (The 64-byte form,
    // not measured on a processor that has it since, keeps its last group on every row.)
    const bool withLast = V::kBytes > 32 || (count - (fromBoundary ? head : 0)) % kGroup != 0;
    std::uint8_t* const lastTo = d + Cell * (count - kGroup);
    T last{};
    bool lastKept = true;
    if (withLast) {
        const T lastS = V::Load(s + Cell * (count - kGroup));
        lastKept = kept(lastS);
        if (!lastKept)
            last = op(lastS, V::Load(lastTo));
    }
    int i = 0;
    if (fromBoundary) {
        const T s0 = V::Load(s), d0 = V::Load(d);
        const T s1 = V::Load(s + Cell * head), d1 = V::Load(d + Cell * head);
        V::Store(d, op(s0, d0));
        V::Store(d + Cell * head, op(s1, d1));
        i = head + kGroup;
    }
    // Two groups from pixel i, their source vectors given.
    const auto step = [&](int i, T s0, T s1) {
        if (kept(s0) && kept(s1))
            return;
        std::uint8_t* to = d + Cell * i;
        if constexpr (kPlainSteps) {
            if (plainWhen(V::Or(s0, s1))) {
                // Each destination vector read right where it is added: one operation with
                // its load, where the full step's needs the load apart.
                V::Store(to, plain(s0, V::Load(to)));
                V::Store(to + V::kBytes, plain(s1, V::Load(to + V::kBytes)));
                return;
            }
        }
        const T d0 = V::Load(to), d1 = V::Load(to + V::kBytes);
        V::Store(to, op(s0, d0));
        V::Store(to + V::kBytes, op(s1, d1));
    };
    if constexpr (V::kJoinedLoads) {
        // With the stores on vector boundaries, a source off its own boundaries by whole words
        // would split every load across two cache lines: it is read from its boundaries and each
        // vector joined from two of them. Only blocks within the row are read: the first holds
        // pixels the steps before drew, the last ends within the three groups from i.
        if (count >= 8 * kGroup && (reinterpret_cast<std::uintptr_t>(d + Cell * i) & (V::kBytes - 1)) == 0) {
            if (i == 0) {
                step(0, V::Load(s), V::Load(s + V::kBytes));
                i = 2 * kGroup;
            }
            const std::uint8_t* block = s + Cell * i;
            const int skew = static_cast<int>(reinterpret_cast<std::uintptr_t>(block) & (V::kBytes - 1));
            block -= skew;
            const auto joined = [&](auto join, T index) {
                T prev = V::Load(block);
                for (; i + 3 * kGroup <= count; i += 2 * kGroup, block += 2 * V::kBytes) {
                    const T next = V::Load(block + V::kBytes), after = V::Load(block + 2 * V::kBytes);
                    step(i, join(prev, next, index), join(next, after, index));
                    prev = after;
                }
            };
            if (skew % 4 == 0 && skew != 0)
                joined([](T a, T b, T index) { return V::Join32(a, b, index); }, V::JoinIndex32(skew / 4));
            else if (skew % 2 == 0 && skew != 0)
                joined([](T a, T b, T index) { return V::Join16(a, b, index); }, V::JoinIndex16(skew / 2));
        }
    }
    if constexpr (kPlainSteps) {
        // Four groups a step (eight in the 32-byte form, then four for what is left): one test
        // for the cheaper operation serves them all. Written out, not as arrays: GCC keeps
        // arrays of vectors in memory. The steps walk by pointers and the plain step falls
        // through: on a long row whose source or destination splits cache lines, the fewer
        // operations a vector, the more of the row's loads the processor has under way at once
        // (an index walk of four groups ran the 32-byte form at 0.87-0.98 of a plain loop with
        // the source 16 or 48 bytes off, these eight at 0.98-1.02; the 16-byte form gained
        // nothing from eight).
        std::uint8_t* to = d + Cell * i;
        const std::uint8_t* from = s + Cell * i;
        if constexpr (V::kBytes == 32) {
            std::uint8_t* const pairsEnd = to + Cell * ((count - i) / (8 * kGroup) * (8 * kGroup));
            for (; to != pairsEnd; to += 8 * V::kBytes, from += 8 * V::kBytes) {
                const T s0 = V::Load(from), s1 = V::Load(from + V::kBytes);
                const T s2 = V::Load(from + 2 * V::kBytes), s3 = V::Load(from + 3 * V::kBytes);
                const T s4 = V::Load(from + 4 * V::kBytes), s5 = V::Load(from + 5 * V::kBytes);
                const T s6 = V::Load(from + 6 * V::kBytes), s7 = V::Load(from + 7 * V::kBytes);
                if (kept(s0) && kept(s1) && kept(s2) && kept(s3) && kept(s4) && kept(s5) && kept(s6) && kept(s7))
                    continue;
                if (plainWhen(V::Or(V::Or(V::Or(s0, s1), V::Or(s2, s3)), V::Or(V::Or(s4, s5), V::Or(s6, s7)))))
                    [[likely]] {
                    V::Store(to, plain(s0, V::Load(to)));
                    V::Store(to + V::kBytes, plain(s1, V::Load(to + V::kBytes)));
                    V::Store(to + 2 * V::kBytes, plain(s2, V::Load(to + 2 * V::kBytes)));
                    V::Store(to + 3 * V::kBytes, plain(s3, V::Load(to + 3 * V::kBytes)));
                    V::Store(to + 4 * V::kBytes, plain(s4, V::Load(to + 4 * V::kBytes)));
                    V::Store(to + 5 * V::kBytes, plain(s5, V::Load(to + 5 * V::kBytes)));
                    V::Store(to + 6 * V::kBytes, plain(s6, V::Load(to + 6 * V::kBytes)));
                    V::Store(to + 7 * V::kBytes, plain(s7, V::Load(to + 7 * V::kBytes)));
                    continue;
                }
                const T d0 = V::Load(to), d1 = V::Load(to + V::kBytes);
                const T d2 = V::Load(to + 2 * V::kBytes), d3 = V::Load(to + 3 * V::kBytes);
                V::Store(to, op(s0, d0));
                V::Store(to + V::kBytes, op(s1, d1));
                V::Store(to + 2 * V::kBytes, op(s2, d2));
                V::Store(to + 3 * V::kBytes, op(s3, d3));
                const T d4 = V::Load(to + 4 * V::kBytes), d5 = V::Load(to + 5 * V::kBytes);
                const T d6 = V::Load(to + 6 * V::kBytes), d7 = V::Load(to + 7 * V::kBytes);
                V::Store(to + 4 * V::kBytes, op(s4, d4));
                V::Store(to + 5 * V::kBytes, op(s5, d5));
                V::Store(to + 6 * V::kBytes, op(s6, d6));
                V::Store(to + 7 * V::kBytes, op(s7, d7));
            }
        }
        std::uint8_t* const stepsEnd = to + Cell * ((d + Cell * count - to) / Cell / (4 * kGroup) * (4 * kGroup));
        for (; to != stepsEnd; to += 4 * V::kBytes, from += 4 * V::kBytes) {
            const T s0 = V::Load(from), s1 = V::Load(from + V::kBytes);
            const T s2 = V::Load(from + 2 * V::kBytes), s3 = V::Load(from + 3 * V::kBytes);
            if (kept(s0) && kept(s1) && kept(s2) && kept(s3))
                continue;
            if (plainWhen(V::Or(V::Or(s0, s1), V::Or(s2, s3)))) [[likely]] {
                V::Store(to, plain(s0, V::Load(to)));
                V::Store(to + V::kBytes, plain(s1, V::Load(to + V::kBytes)));
                V::Store(to + 2 * V::kBytes, plain(s2, V::Load(to + 2 * V::kBytes)));
                V::Store(to + 3 * V::kBytes, plain(s3, V::Load(to + 3 * V::kBytes)));
                continue;
            }
            const T d0 = V::Load(to), d1 = V::Load(to + V::kBytes);
            const T d2 = V::Load(to + 2 * V::kBytes), d3 = V::Load(to + 3 * V::kBytes);
            V::Store(to, op(s0, d0));
            V::Store(to + V::kBytes, op(s1, d1));
            V::Store(to + 2 * V::kBytes, op(s2, d2));
            V::Store(to + 3 * V::kBytes, op(s3, d3));
        }
        i = static_cast<int>((to - d) / Cell);
    }
    for (; i + 2 * kGroup <= count; i += 2 * kGroup)
        step(i, V::Load(s + Cell * i), V::Load(s + Cell * i + V::kBytes));
    if (withLast ? i + kGroup < count : i + kGroup <= count) {
        const T s0 = V::Load(s + Cell * i);
        if (!kept(s0))
            V::Store(d + Cell * i, op(s0, V::Load(d + Cell * i)));
    }
    if (!lastKept)
        V::Store(lastTo, last);
    return count;
}

// The three fields of RGB565 words faded by k / 15 (k below 15) with c = FieldMul15(k), each
// in its place in a vector of its own.
template <class V>
struct Fields565 {
    typename V::T r, g, b;
};

template <class V>
inline Fields565<V> FadeFieldsInPlace(typename V::T w, typename V::T c)
{
    const auto mr = V::Set16(0xF800), mg = V::Set16(0x07E0), mb = V::Set16(0x001F);
    return {V::And(V::MulhiU16(V::And(w, mr), c), mr), V::And(V::MulhiU16(V::And(w, mg), c), mg),
            V::MulhiU16(V::And(w, mb), c)};
}

// Each field of RGB565 words d plus or less the field of f, clamped. Red (the high byte's top
// five bits) and blue (the low byte's low five) go together byte by byte: in the high byte both
// sides have their low three bits 0, so it clamps at 0xFF (cut to 0xF8 by the minimum) or at
// 0; the low byte holds at most 31 + 28 (a faded blue is at most 31 x 14 / 15), so blue clamps
// by the minimum with 31 or at 0. Green spans both bytes and goes by words.
template <class V, bool Subtract>
inline typename V::T SatFields(typename V::T d, const Fields565<V>& f)
{
    const auto mrb = V::Set16(0xF81F), mg = V::Set16(0x07E0);
    const auto rb = V::Or(f.r, f.b);
    if constexpr (Subtract)
        return V::Or(V::SubsU8(V::And(d, mrb), rb), V::SubsU16(V::And(d, mg), f.g));
    return V::Or(V::MinU8(V::AddsU8(V::And(d, mrb), rb), mrb), V::Min16(V::Add16(V::And(d, mg), f.g), mg));
}

// The per-field saturating sum or difference of RGB565 words (each field of s at most its
// full value), each field worked in place. Red and blue go together byte by byte as in
// SatFields: in the high byte the two reds' low three bits are 0, so the byte-saturating add
// clamps at 0xFF (cut to 0xF8 by the minimum) or the subtract at 0; the low byte holds at most
// 31 + 31, so blue clamps by the minimum with 31 or at 0. Green spans both bytes and goes by
// words, its sum within a signed word.
template <class V, bool Subtract>
inline typename V::T SatWords(typename V::T d, typename V::T s)
{
    const auto mrb = V::Set16(0xF81F), mg = V::Set16(0x07E0);
    const auto drb = V::And(d, mrb), srb = V::And(s, mrb);
    const auto dg = V::And(d, mg), sg = V::And(s, mg);
    if constexpr (Subtract)
        return V::Or(V::SubsU8(drb, srb), V::SubsU16(dg, sg));
    return V::Or(V::MinU8(V::AddsU8(drb, srb), mrb), V::Min16(V::Add16(dg, sg), mg));
}

// A 4-byte layout (XRGB8888 or ARGB8888 as SrcAlpha/DstAlpha say) onto another, same byte order.
template <class V, int O, bool Keyed, bool SrcAlpha, bool DstAlpha>
int Row32(std::uint8_t* d, const std::uint8_t* s, int count, const BlitKindState& state)
{
    using T = typename V::T;
    constexpr int kGroup = V::kBytes / 4;
    constexpr bool kSub = O == Sub || O == FadeSub;
    constexpr bool kFade = O == FadeAdd || O == FadeSub;
    constexpr bool kDual = O == Dual;
    // Only an opaque destination may scale by the source's alpha: onto an alpha layout the
    // saturating kinds take the source colour whole.
    constexpr bool kAlphaWeight = SrcAlpha && !DstAlpha && !kDual;
    constexpr bool kLevelWeight = kFade && !SrcAlpha;
    const T zero = V::Zero();
    const T colour = V::Set32(0x00FFFFFF);
    const T spare = V::Set32(static_cast<std::int32_t>(0xFF000000u));
    const T keyMask = V::Set32(static_cast<std::int32_t>(SrcAlpha ? 0x00FFFFFFu : 0xFFFFFFFFu));
    const T key = V::And(V::Set32(static_cast<std::int32_t>(state.key)), keyMask);
    const T level = V::Set16(state.level);
    const T f1 = V::Set16(state.factor1), f2 = V::Set16(state.factor2);
    const T low8 = V::Set16(255);
    int i = 0;
    // Whether a group of the rows with weights the same for every pixel is all key pixels.
    const auto kept = [&](T sv) {
        if constexpr (Keyed)
            return V::AllEq32(V::And(sv, keyMask), key);
        else
            return false;
    };
    if constexpr (kLevelWeight && !DstAlpha) {
        // One level for every pixel onto an opaque layout: each colour byte weighed in place.
        if (state.level < 255) {
            const T c = V::Set16(static_cast<std::int16_t>(MulDiv255By(state.level)));
            return UniformRow<V, 4>(d, s, count, [&](T sv, T dv) {
                const T scaled = WeighColourBytes<V>(sv, c);
                T out = kSub ? V::SubsU8(dv, scaled) : V::AddsU8(dv, scaled);
                if constexpr (Keyed) {
                    const T keep = V::CmpEq32(V::And(sv, keyMask), key);
                    out = V::Or(V::And(keep, dv), V::AndNot(keep, out));
                }
                return out;
            }, kept);
        }
    }
    if constexpr (kDual && !SrcAlpha && !DstAlpha) {
        // Two factors the same for every pixel: the bytes widened to 16-bit lanes, each side
        // weighed by its one multiply and the two added, packed back. The spare byte's lane
        // is multiplied by 0, so it packs to the 0 it must be. While f1 + f2 <= 255 no sum
        // passes 255 (each product is at most its factor), so the saturating pack keeps every
        // sum; above, the low byte is cut out first.
        if (state.factor1 < 255 && state.factor2 < 255) {
            const auto colourLanes = [](unsigned w) {
                return V::Set64(static_cast<std::int64_t>(MulDiv255By(w) * 0x0000000100010001ull));
            };
            const T c1 = colourLanes(state.factor1), c2 = colourLanes(state.factor2);
            const auto row = [&](auto wraps) {
                return UniformRow<V, 4>(d, s, count, [&](T sv, T dv) {
                    T lo = V::Add16(V::MulhiU16(V::Lo16(sv), c1), V::MulhiU16(V::Lo16(dv), c2));
                    T hi = V::Add16(V::MulhiU16(V::Hi16(sv), c1), V::MulhiU16(V::Hi16(dv), c2));
                    if constexpr (decltype(wraps)::value) {
                        lo = V::And(lo, low8);
                        hi = V::And(hi, low8);
                    }
                    T out = V::PackUs16(lo, hi);
                    if constexpr (Keyed) {
                        const T keep = V::CmpEq32(V::And(sv, keyMask), key);
                        out = V::Or(V::And(keep, dv), V::AndNot(keep, out));
                    }
                    return out;
                }, kept);
            };
            if (state.factor1 + state.factor2 > 255)
                return row(std::true_type{});
            return row(std::false_type{});
        }
    }
    if constexpr ((O == Add || O == Sub) && !Keyed && !SrcAlpha && !DstAlpha) {
        // XRGB8888 onto itself: whole vectors, no test for groups that change nothing (such a
        // row is bound by memory, and the test saves nothing measurable even on a light layer),
        // stores from a vector boundary whatever the source's alignment. The colour bytes
        // saturate; the spare byte wraps, so it is added or taken after the saturating step, in
        // which its source byte is 0.
        const auto op = [&](T sv, T dv) {
            const T sat = kSub ? V::SubsU8(dv, V::And(sv, colour)) : V::AddsU8(dv, V::And(sv, colour));
            return kSub ? V::Sub8(sat, V::And(sv, spare)) : V::Add8(sat, V::And(sv, spare));
        };
        const auto never = [](T) { return false; };
        if constexpr (V::kBytes <= 32) {
            // Where no source pixel of a step has a spare byte set, as in a picture whose
            // spare bytes are 0, a step is the plain saturating operation: with the
            // destination off its cache lines every vector operation a step saves counts
            // (four a vector made it 0.85 of a plain loop's speed there, one 0.95).
            return UniformRow<V, 4>(d, s, count, op, never, [&](T sv) { return V::IsZero(V::And(sv, spare)); },
                                    [](T sv, T dv) { return kSub ? V::SubsU8(dv, sv) : V::AddsU8(dv, sv); });
        }
        return UniformRow<V, 4>(d, s, count, op, never);
    }
    for (; i + kGroup <= count; i += kGroup) {
        std::uint8_t* to = d + 4 * i;
        const T sv = V::Load(s + 4 * i);
        T keep = zero;
        if constexpr (Keyed)
            keep = V::CmpEq32(V::And(sv, keyMask), key);
        if constexpr (!kDual && !DstAlpha) {
            // Onto an opaque layout a source that scales to zero changes no byte; light layers
            // and glow sprites are mostly such pixels. The plain same-layout sum also adds the
            // spare byte, so there the whole pixel must be zero.
            T nothing;
            if constexpr (O == Add || O == Sub) {
                if constexpr (SrcAlpha)
                    nothing = V::Or(V::CmpEq32(V::And(sv, colour), zero), V::CmpEq32(V::And(sv, spare), zero));
                else
                    nothing = V::CmpEq32(sv, zero);
            } else if constexpr (SrcAlpha) {
                nothing = V::Or(V::CmpEq32(V::And(sv, colour), zero), V::CmpEq32(V::And(sv, spare), zero));
            } else {
                nothing = V::CmpEq32(V::And(sv, colour), zero);
            }
            if (V::AllOnes(V::Or(keep, nothing)))
                continue;
        } else if constexpr (Keyed) {
            if (V::AllOnes(keep))
                continue;
        }
        const T dv = V::Load(to);
        T out;
        if constexpr (kDual) {
            T half[2];
            for (int h = 0; h < 2; ++h) {
                const T s16 = h ? V::Hi16(sv) : V::Lo16(sv);
                const T d16 = h ? V::Hi16(dv) : V::Lo16(dv);
                T w1 = f1, w2 = f2;
                if constexpr (SrcAlpha)
                    w1 = Div255<V>(V::Mullo16(V::SpreadAlpha16(s16), f1));
                if constexpr (DstAlpha)
                    w2 = Div255<V>(V::Mullo16(V::SpreadAlpha16(d16), f2));
                // The two products are added without clamping: only the low byte stays.
                half[h] = V::And(V::Add16(Div255<V>(V::Mullo16(s16, w1)), Div255<V>(V::Mullo16(d16, w2))), low8);
            }
            out = V::And(V::PackUs16(half[0], half[1]), colour);
            if constexpr (DstAlpha)
                out = V::Or(out, spare);
        } else {
            T scaled = sv;
            if constexpr (kAlphaWeight || kLevelWeight) {
                T half[2];
                for (int h = 0; h < 2; ++h) {
                    const T s16 = h ? V::Hi16(sv) : V::Lo16(sv);
                    T w = level;
                    if constexpr (kAlphaWeight && kFade)
                        w = Div255<V>(V::Mullo16(V::SpreadAlpha16(s16), level));  // f = M(level, alpha)
                    else if constexpr (kAlphaWeight)
                        w = V::SpreadAlpha16(s16);
                    half[h] = Div255<V>(V::Mullo16(s16, w));
                }
                scaled = V::PackUs16(half[0], half[1]);
            }
            scaled = V::And(scaled, colour);  // byte 3 + 0: the spare byte stays
            out = kSub ? V::SubsU8(dv, scaled) : V::AddsU8(dv, scaled);
            if constexpr (DstAlpha)
                out = V::Or(out, spare);
            else if constexpr ((O == Add || O == Sub) && !SrcAlpha)
                out = V::Or(V::And(out, colour), V::AndNot(colour, kSub ? V::Sub8(dv, sv) : V::Add8(dv, sv)));
        }
        if constexpr (Keyed)
            out = V::Or(V::And(keep, dv), V::AndNot(keep, out));
        V::Store(to, out);
    }
    return i;
}

// RGB565 or ARGB4565 (SrcCell) onto RGB565. EvenRows: an RGB565 source fades by 2 x (level >> 5)
// instead of level >> 4.
template <class V, int O, bool Keyed, bool SrcCell, bool EvenRows>
int Row16(std::uint8_t* d, const std::uint8_t* s, int count, const BlitKindState& state)
{
    using T = typename V::T;
    constexpr int kGroup = V::kBytes / 2;
    constexpr bool kSub = O == Sub || O == FadeSub;
    constexpr bool kFade = O == FadeAdd || O == FadeSub;
    constexpr bool kDual = O == Dual;
    const unsigned level = state.level, f1 = state.factor1, f2 = state.factor2;
    // Plain sums and differences go straight (the test for groups that change nothing does not
    // pay on a light layer, let alone a dense one); keys, alpha cells and fades keep it.
    constexpr bool kTestNothing = Keyed || SrcCell || kFade;
    // The fade rows that are the same for every pixel.
    unsigned rowS = 0, rowD = 0;
    if constexpr (kFade && !SrcCell)
        rowS = EvenRows ? 2 * (level >> 5) : level >> 4;
    if constexpr (kDual) {
        rowS = f1 >> 4;
        rowD = SrcCell ? (f2 * 240 / 255) >> 4 : f2 >> 4;
    }
    if constexpr (kFade && !SrcCell) {
        if (rowS == 0)
            return count;  // every source word fades to 0: nothing changes
    }
    const T zero = V::Zero();
    const T key = V::Set16(static_cast<std::int16_t>(state.key & 0xFFFF));
    // The rows the same for every pixel go by their one-multiply form.
    const T cS = V::Set16(static_cast<std::int16_t>(FadeMul15(rowS)));
    const T cD = V::Set16(static_cast<std::int16_t>(FadeMul15(rowD)));
    const T level16 = V::Set16(static_cast<std::int16_t>(level)), f1v = V::Set16(static_cast<std::int16_t>(f1));
    int i = 0;
    if constexpr ((O == Add || O == Sub) && !Keyed && !SrcCell) {
        // RGB565 onto itself: whole vectors, stores from a vector boundary.
        return UniformRow<V, 2>(d, s, count, [](T sw, T dw) { return SatWords<V, kSub>(dw, sw); },
                                [](T) { return false; });
    }
    if constexpr (!SrcCell && (kFade || kDual)) {
        // Fade rows below 15, one for every source word (and one for every destination word):
        // each field weighed in its place and summed or clamped apart, never packed into a word
        // in between. A fade skips groups of black or key words before any multiply.
        if (rowS < 15 && rowD < 15) {
            const T mS = V::Set16(static_cast<std::int16_t>(FieldMul15(rowS)));
            const T mD = V::Set16(static_cast<std::int16_t>(FieldMul15(rowD)));
            const auto kept = [&](T sw) {
                if constexpr (kFade)
                    return Keyed ? V::AllEq16Either(sw, key, zero) : V::AllEq16(sw, zero);
                else if constexpr (Keyed)
                    return V::AllEq16(sw, key);
                else
                    return false;
            };
            // Where words can be looked up by word, each field's fade comes from a table of the
            // faded field in its place, indexed by the field moved to the bottom of its lane
            // (the table keeps only the bits it needs): tables of 32 red, 64 green and 32 blue
            // words for each side, built from the same multiply.
            struct Tables {
                T r, gLo, gHi, b;
            };
            const auto tablesOf = [&](T m) {
                if constexpr (V::kWordTables) {
                    const T low = V::MulhiU16(V::Iota16(), m);
                    const T high = V::MulhiU16(V::Add16(V::Iota16(), V::Set16(32)), m);
                    return Tables{V::template Slli16<11>(low), V::template Slli16<5>(low),
                                  V::template Slli16<5>(high), low};
                } else {
                    return Tables{m, m, m, m};
                }
            };
            const Tables tS = tablesOf(mS), tD = tablesOf(mD);
            const auto fadeByTables = [&](T w, const Tables& t) {
                if constexpr (V::kWordTables)
                    return Fields565<V>{V::Look32(V::template Srli16<11>(w), t.r),
                                        V::Look64(V::template Srli16<5>(w), t.gLo, t.gHi), V::Look32(w, t.b)};
                else
                    return FadeFieldsInPlace<V>(w, t.b);  // not called: the forms without tables multiply
            };
            const auto op = [&](T sw, T dw) {
                T out;
                if constexpr (V::kWordTables && kDual) {
                    // The six faded fields added whole: carries cross fields as they may, and
                    // the reds' carry leaves the word.
                    const Fields565<V> fs = fadeByTables(sw, tS), fd = fadeByTables(dw, tD);
                    out = V::Add16(V::Add16(V::Add16(fs.r, fd.r), V::Add16(fs.g, fd.g)), V::Add16(fs.b, fd.b));
                } else if constexpr (V::kWordTables) {
                    out = SatFields<V, kSub>(dw, fadeByTables(sw, tS));
                } else if constexpr (kDual) {
                    // The two faded words added whole, carries crossing fields as they may.
                    // Red is faded at the bottom of its lane (shifted down, no mask, nothing
                    // left below it), and the two reds' sum is shifted up once.
                    const T mg = V::Set16(0x07E0), mb = V::Set16(0x001F);
                    const T red = V::Add16(V::MulhiU16(V::template Srli16<11>(sw), mS),
                                           V::MulhiU16(V::template Srli16<11>(dw), mD));
                    const T green = V::Add16(V::And(V::MulhiU16(V::And(sw, mg), mS), mg),
                                             V::And(V::MulhiU16(V::And(dw, mg), mD), mg));
                    const T blue = V::Add16(V::MulhiU16(V::And(sw, mb), mS), V::MulhiU16(V::And(dw, mb), mD));
                    out = V::Add16(V::Add16(V::template Slli16<11>(red), green), blue);
                } else {
                    out = SatFields<V, kSub>(dw, FadeFieldsInPlace<V>(sw, mS));
                }
                if constexpr (Keyed) {
                    const T keep = V::CmpEq16(sw, key);
                    out = V::Or(V::And(keep, dw), V::AndNot(keep, out));
                }
                return out;
            };
            // The fades two groups a step, stores from a vector boundary, the row ended by an
            // overlapping last group; the dual factor one group a step in the narrower forms
            // (with two it was 2-5 % slower on whole frames, though faster in the first-level
            // cache), as the fades in the 64-byte form, whose every misaligned store would
            // split a cache line (one group a step: 1.7 x the time in the first-level cache).
            if constexpr (kFade || V::kBytes == 64) {
                return UniformRow<V, 2>(d, s, count, op, kept);
            } else {
                for (; i + kGroup <= count; i += kGroup) {
                    const T sw = V::Load(s + 2 * i);
                    if (kept(sw))
                        continue;
                    V::Store(d + 2 * i, op(sw, V::Load(d + 2 * i)));
                }
                return i;
            }
        }
    }
    for (; i + kGroup <= count; i += kGroup) {
        std::uint8_t* to = d + 2 * i;
        T sw, alpha = zero;
        if constexpr (SrcCell) {
            const T c0 = V::Load(s + 4 * i), c1 = V::Load(s + 4 * i + V::kBytes);
            sw = V::Words16(c0, c1);
            alpha = V::Alpha16(c0, c1);
        } else {
            sw = V::Load(s + 2 * i);
        }
        T keep = zero;
        if constexpr (Keyed)
            keep = V::CmpEq16(sw, key);
        T out;
        if constexpr (kDual) {
            if constexpr (Keyed) {
                if (V::AllOnes(keep))
                    continue;
            }
            T faded;
            if constexpr (SrcCell)
                faded = FadeWords<V>(
                    sw, V::template Srli16<4>(Div255<V>(V::Mullo16(V::template Slli16<4>(alpha), f1v))));
            else
                faded = FadeWordsBy<V>(sw, cS);
            const T dw = V::Load(to);
            // The two faded words are added whole, carries crossing fields as they may.
            out = V::Add16(faded, FadeWordsBy<V>(dw, cD));
            if constexpr (Keyed)
                out = V::Or(V::And(keep, dw), V::AndNot(keep, out));
        } else {
            T scaled = sw;
            if constexpr (SrcCell && kFade) {
                // f = M(level, 16 x alpha); RGB565 takes the even row 2 x (f >> 5).
                const T f = Div255<V>(V::Mullo16(V::template Slli16<4>(alpha), level16));
                scaled = FadeWords<V>(sw, V::template Slli16<1>(V::template Srli16<5>(f)));
            } else if constexpr (SrcCell) {
                scaled = FadeWords<V>(sw, V::And(alpha, V::Set16(14)));
            } else if constexpr (kFade) {
                scaled = FadeWordsBy<V>(sw, cS);
            }
            if constexpr (kTestNothing) {
                if (V::AllOnes(V::Or(keep, V::CmpEq16(scaled, zero))))
                    continue;
            }
            const T dw = V::Load(to);
            out = SatWords<V, kSub>(dw, scaled);
            if constexpr (Keyed)
                out = V::Or(V::And(keep, dw), V::AndNot(keep, out));
        }
        V::Store(to, out);
    }
    return i;
}

// The ratio blend onto RGB565 in sixteen levels: an RGB565 source (SrcCell false) at level
// ratio >> 4, equal words left as they are; an ARGB4565 source at M(ratio, 16 x alpha) >> 4,
// every word written. Each side faded field by field and the two added (no field carries).
template <class V, bool Keyed, bool SrcCell>
int Blend16(std::uint8_t* d, const std::uint8_t* s, int count, const BlitKindState& state)
{
    using T = typename V::T;
    constexpr int kGroup = V::kBytes / 2;
    const unsigned ratio = state.ratio;
    // The levels of a plain source, and of an opaque cell: the same for every pixel.
    const unsigned level = SrcCell ? (ratio * 240 / 255) >> 4 : ratio >> 4;
    if (!SrcCell && level == 0)
        return count;  // every word stays
    const T key = V::Set16(static_cast<std::int16_t>(state.key & 0xFFFF));
    const T cS = V::Set16(static_cast<std::int16_t>(FadeMul15(level)));
    const T cD = V::Set16(static_cast<std::int16_t>(FadeMul15(15 - level)));
    const T ratio16 = V::Set16(static_cast<std::int16_t>(ratio));
    const T fifteen = V::Set16(15);
    const T zero = V::Zero();
    int i = 0;
    for (; i + kGroup <= count; i += kGroup) {
        std::uint8_t* to = d + 2 * i;
        T sw, out;
        const T dw = V::Load(to);
        if constexpr (SrcCell) {
            const T c0 = V::Load(s + 4 * i), c1 = V::Load(s + 4 * i + V::kBytes);
            sw = V::Words16(c0, c1);
            const T alpha = V::Alpha16(c0, c1);
            T skip = V::CmpEq16(alpha, zero);  // level 0: the word stays
            if constexpr (Keyed)
                skip = V::Or(skip, V::CmpEq16(sw, key));
            if (V::AllOnes(skip))
                continue;
            if (V::AllOnes(V::CmpEq16(alpha, fifteen))) {
                out = V::Add16(FadeWordsBy<V>(dw, cD), FadeWordsBy<V>(sw, cS));
            } else {
                const T k = V::template Srli16<4>(Div255<V>(V::Mullo16(V::template Slli16<4>(alpha), ratio16)));
                out = V::Add16(FadeWords<V>(dw, V::SubsU16(fifteen, k)), FadeWords<V>(sw, k));
            }
            out = V::Or(V::And(skip, dw), V::AndNot(skip, out));
        } else {
            sw = V::Load(s + 2 * i);
            T keep = V::CmpEq16(sw, dw);
            if constexpr (Keyed)
                keep = V::Or(keep, V::CmpEq16(sw, key));
            out = V::Add16(FadeWordsBy<V>(dw, cD), FadeWordsBy<V>(sw, cS));
            out = V::Or(V::And(keep, dw), V::AndNot(keep, out));
        }
        V::Store(to, out);
    }
    return i;
}

// The row of (kind, src, dst) in the form V, or null.
template <class V>
ArithRowFn Pick(int kind, int src, int dst, ArithRowFn none)
{
    constexpr int X = XRGB8888, A = ARGB8888, W = RGB565, C = ARGB4565;
    const bool keyed = kind == BlitKeyAddSat || kind == BlitKeySubSat || kind == BlitKeyFadeAddSat ||
                       kind == BlitKeyFadeSubSat || kind == BlitKeyDualFactor;
    int op;
    switch (kind) {
    case BlitAddSat: case BlitKeyAddSat: op = Add; break;
    case BlitSubSat: case BlitKeySubSat: op = Sub; break;
    case BlitFadeAddSat: case BlitKeyFadeAddSat: op = FadeAdd; break;
    case BlitFadeSubSat: case BlitKeyFadeSubSat: op = FadeSub; break;
    case BlitDualFactor: case BlitKeyDualFactor: op = Dual; break;
    case BlitBlend:
        if (dst == W && (src == W || src == C))
            return src == W ? &Blend16<V, false, false> : &Blend16<V, false, true>;
        return none;
    case BlitKeyBlend:
        if (dst == W && (src == W || src == C))
            return src == W ? &Blend16<V, true, false> : &Blend16<V, true, true>;
        return none;
    default: return none;
    }
#define VDR_ARITH_OPS(MAKE) \
    switch (op) { \
    case Add: return keyed ? MAKE(Add, true) : MAKE(Add, false); \
    case Sub: return keyed ? MAKE(Sub, true) : MAKE(Sub, false); \
    case FadeAdd: return keyed ? MAKE(FadeAdd, true) : MAKE(FadeAdd, false); \
    case FadeSub: return keyed ? MAKE(FadeSub, true) : MAKE(FadeSub, false); \
    default: return keyed ? MAKE(Dual, true) : MAKE(Dual, false); \
    }
    if (src == X && dst == X) {
#define VDR_MAKE(O, K) &Row32<V, O, K, false, false>
        VDR_ARITH_OPS(VDR_MAKE)
#undef VDR_MAKE
    }
    if (src == A && dst == X) {
#define VDR_MAKE(O, K) &Row32<V, O, K, true, false>
        VDR_ARITH_OPS(VDR_MAKE)
#undef VDR_MAKE
    }
    if (src == X && dst == A) {
#define VDR_MAKE(O, K) &Row32<V, O, K, false, true>
        VDR_ARITH_OPS(VDR_MAKE)
#undef VDR_MAKE
    }
    if (src == A && dst == A) {
#define VDR_MAKE(O, K) &Row32<V, O, K, true, true>
        VDR_ARITH_OPS(VDR_MAKE)
#undef VDR_MAKE
    }
    if (src == W && dst == W) {
        // Unkeyed RGB565 onto itself fades in sixteen rows, keyed in eight.
#define VDR_MAKE(O, K) &Row16<V, O, K, false, K>
        VDR_ARITH_OPS(VDR_MAKE)
#undef VDR_MAKE
    }
    if (src == C && dst == W) {
#define VDR_MAKE(O, K) &Row16<V, O, K, true, true>
        VDR_ARITH_OPS(VDR_MAKE)
#undef VDR_MAKE
    }
#undef VDR_ARITH_OPS
    return none;
}

} // namespace orvascoEngine::arith_kernels
