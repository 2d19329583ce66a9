// Test helpers for the drawing code: owned surfaces with canary bytes, and an independent
// per-channel reference model of the pixel layouts (written from the layout tables, not
// from the engine's traits).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/draw/blend_tables.h"
#include "engine/draw/blit_cpu.h"
#include "engine/draw/surface_info.h"

namespace drawtest {

using namespace orvascoEngine;

constexpr std::uint8_t kCanary = 0xA5;

// The processor forms of the rows this processor runs, widest (the blits' own) first.
inline std::vector<BlitCpu> RunnableBlitCpus()
{
    std::vector<BlitCpu> forms;
    for (BlitCpu cpu : kBlitCpus)
        if (cpu <= ProbedBlitCpu())
            forms.insert(forms.begin(), cpu);
    return forms;
}

// A surface whose rows are padded and whose memory is framed by canary bytes.
struct TestSurface {
    TestSurface(SurfaceType t, int w, int h, int padBytes = 5)
    {
        cell = GetSurfaceCellBytes(t) ? GetSurfaceCellBytes(t) : 1;
        pitch = w * cell + padBytes;
        memory.assign(static_cast<std::size_t>(pitch) * h + 2 * kFrame, kCanary);
        Size size{w, h};
        info.Init(memory.data() + kFrame, pitch, &size, t);
    }
    std::uint8_t* At(int x, int y) { return info.pixels + y * pitch + x * cell; }
    // True when every byte outside the w x h cells (padding and frame) still holds the canary.
    bool CanariesIntact() const
    {
        for (std::size_t i = 0; i < memory.size(); ++i) {
            const std::ptrdiff_t off = static_cast<std::ptrdiff_t>(i) - kFrame;
            bool inside = false;
            if (off >= 0 && off < static_cast<std::ptrdiff_t>(pitch) * info.height)
                inside = (off % pitch) < info.width * cell;
            if (!inside && memory[i] != kCanary)
                return false;
        }
        return true;
    }
    static constexpr int kFrame = 64;
    int cell = 1;
    int pitch = 0;
    std::vector<std::uint8_t> memory;
    CSurfaceInfo info;
};

// ---- reference model -----------------------------------------------------------------------

enum class Cls { None, Palette, W565, W555, C4565, C4555, Bytes };
enum Spare { kNoSpare = 0, kX = 1, kA = 2 };

struct Desc {
    int bytes = 0;
    Cls cls = Cls::None;
    int ri = 0, gi = 0, bi = 0;
    int spare = kNoSpare;
};

inline Desc DescOf(int t)
{
    switch (t) {
    case 2: return {1, Cls::Palette};
    case 3: return {2, Cls::W565};
    case 4: return {2, Cls::W555};
    case 5: return {3, Cls::Bytes, 2, 1, 0, kNoSpare};
    case 6: return {3, Cls::Bytes, 0, 1, 2, kNoSpare};
    case 7: return {4, Cls::Bytes, 2, 1, 0, kX};
    case 8: return {4, Cls::Bytes, 0, 1, 2, kX};
    case 10: return {4, Cls::C4565};
    case 11: return {4, Cls::C4555};
    case 12: return {4, Cls::Bytes, 2, 1, 0, kA};
    case 13: return {4, Cls::Bytes, 0, 1, 2, kA};
    default: return {};
    }
}

inline bool Is565(Cls c) { return c == Cls::W565 || c == Cls::C4565; }
inline bool IsWordish(Cls c) { return c == Cls::W565 || c == Cls::W555 || c == Cls::C4565 || c == Cls::C4555; }
inline bool IsCell(Cls c) { return c == Cls::C4565 || c == Cls::C4555; }
inline unsigned WordOf(const std::uint8_t* p) { return p[0] | p[1] << 8; }
inline void SetWord(std::uint8_t* p, unsigned w)
{
    p[0] = static_cast<std::uint8_t>(w);
    p[1] = static_cast<std::uint8_t>(w >> 8);
}

struct Chan {
    int r = 0, g = 0, b = 0, a = 0;
};

inline Chan Decode(int t, const std::uint8_t* p)
{
    const Desc d = DescOf(t);
    Chan c;
    if (IsWordish(d.cls)) {
        const unsigned w = WordOf(p);
        if (Is565(d.cls)) {
            c.r = (w >> 11) << 3;
            c.g = ((w >> 5) & 63) << 2;
        } else {
            c.r = ((w >> 10) & 31) << 3;
            c.g = ((w >> 5) & 31) << 3;
        }
        c.b = (w & 31) << 3;
        c.a = IsCell(d.cls) ? (p[2] & 15) << 4 : 255;
    } else {
        c.r = p[d.ri];
        c.g = p[d.gi];
        c.b = p[d.bi];
        c.a = d.spare == kA ? p[3] : 255;
    }
    return c;
}

inline unsigned Pack(bool g6, int r, int g, int b)
{
    return g6 ? ((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)) : ((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

inline void Encode(int t, Chan c, std::uint8_t* p)
{
    const Desc d = DescOf(t);
    if (IsWordish(d.cls)) {
        SetWord(p, Pack(Is565(d.cls), c.r, c.g, c.b));
        if (IsCell(d.cls))
            p[2] = static_cast<std::uint8_t>(c.a >> 4);
    } else {
        p[d.ri] = static_cast<std::uint8_t>(c.r);
        p[d.gi] = static_cast<std::uint8_t>(c.g);
        p[d.bi] = static_cast<std::uint8_t>(c.b);
        if (d.spare == kX)
            p[3] = 0;
        else if (d.spare == kA)
            p[3] = static_cast<std::uint8_t>(c.a);
    }
}

inline int Mul(int a, int v) { return v * a / 255; }
inline int InvMul(int a, int v) { return v * (255 - a) / 255; }

// A 16-bit word with each field times k / 15, floored.
inline unsigned FadeRef(bool g6, int k, unsigned w)
{
    if (g6)
        return ((w >> 11) * k / 15) << 11 | (((w >> 5) & 63) * k / 15) << 5 | ((w & 31) * k / 15);
    return (((w >> 10) & 31) * k / 15) << 10 | (((w >> 5) & 31) * k / 15) << 5 | ((w & 31) * k / 15);
}

// Fields of a word widened, mixed with weight w, narrowed.
inline unsigned WeighWordRef(bool g6, unsigned dw, unsigned sw, int w)
{
    // Four bytes each, as Decode may read a pixel that wide; a word form uses the first two.
    std::uint8_t dc[4] = {}, sc[4] = {};
    SetWord(dc, dw);
    SetWord(sc, sw);
    const int t = g6 ? 3 : 4;
    const Chan d = Decode(t, dc), s = Decode(t, sc);
    return Pack(g6, Mul(w, s.r) + InvMul(w, d.r), Mul(w, s.g) + InvMul(w, d.g), Mul(w, s.b) + InvMul(w, d.b));
}

} // namespace drawtest
