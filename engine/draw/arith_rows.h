// Wide rows of the saturating, faded and dual-factor kinds for the planes the game draws on:
// XRGB8888 and ARGB8888 onto XRGB8888 and onto ARGB8888, RGB565 and ARGB4565 onto RGB565; and
// of the ratio blends (plain and keyed) of RGB565 and ARGB4565 onto RGB565.
// Each gives exactly the bytes of the kind's per-pixel operation (pixel_ops.h), which the
// tests hold it to; the processor's rows of the blit tables (blit_rows.h) run them.
#pragma once

#include <cstdint>

#include "engine/draw/blit_types.h"

namespace orvascoEngine {

// Draws a leading part of a same-size row, whole groups of pixels, and answers how many pixels
// it drew; the caller draws the rest with the per-pixel operation.
using ArithRowFn = int (*)(std::uint8_t* d, const std::uint8_t* s, int count, const BlitKindState& state);

// The wide row of (kind, source layout, destination layout) in a processor form; null where
// there is none (another pair, the portable form, or a build without SSE2).
ArithRowFn FindArithRowOf(int kind, int src, int dst, BlitCpu cpu);

// floor(x / 15) as the 16-bit rows work it out, (x * 4370) >> 16; exact for x up to 945, the
// largest field (63) times the largest fade row (15).
constexpr unsigned FadeDiv15(unsigned x) { return (x * 4370u) >> 16; }

// The multiplier of a weight w below 255: floor(x w / 255) is (x * MulDiv255By(w)) >> 16 for
// every byte x, in one 16-bit multiply.
constexpr unsigned MulDiv255By(unsigned w) { return (w * 65536u + 254u) / 255u; }

// The multiplier of a fade by k / 15 (k = 0-15) that is the same for every pixel: floor(x k / 15)
// is (64 x * FadeMul15(k)) >> 16, exact for every field x up to 63, in one 16-bit multiply.
constexpr unsigned FadeMul15(unsigned k) { return (1024u * k + 14u) / 15u; }

// The multiplier of a fade by k / 15 (k = 0-14) the same for every pixel, for a field left in
// place: floor(x k / 15) is (x * FieldMul15(k)) >> 16 for every field x up to 63, and for a
// field n bits up, (x 2^n * FieldMul15(k)) >> 16 cut to the field's bits is floor(x k / 15) 2^n.
// (k = 15 leaves every field as it is, and its multiplier would not fit 16 bits.)
constexpr unsigned FieldMul15(unsigned k) { return (65536u * k + 14u) / 15u; }

} // namespace orvascoEngine
