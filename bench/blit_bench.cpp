// The common blits on a 640 x 480 back plane, side by side with memcpy, SDL2's software
// blitter and pixman on the same buffers, the engine in every processor form this machine has
// (portable, SSE2, AVX2, AVX-512). After the runs it prints peer time / engine time for every
// case (above 1: the engine is faster) from every repetition (bench_ratio.h), then each form's
// time per case, the fastest form, and the key copies beside SDL2.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/arith_plain_loops.h"
#include "bench/bench_ratio.h"
#include "engine/draw/blend_tables.h"
#include "engine/draw/blit_cpu.h"
#include "engine/draw/blit_dispatch.h"
#include "engine/draw/surface_info.h"

namespace {

using namespace orvascoEngine;

constexpr int kW = 640;
constexpr int kH = 480;

struct Buffer {
    Buffer(SurfaceType t, int w, int h) : width(w), height(h)
    {
        cell = GetSurfaceCellBytes(t);
        pitch = w * cell;
        pixels.resize(static_cast<std::size_t>(pitch) * h);
        std::mt19937 rng(static_cast<unsigned>(t * 7 + w));
        for (auto& b : pixels)
            b = static_cast<std::uint8_t>(rng());
        Size size{w, h};
        info.Init(pixels.data(), pitch, &size, t);
    }
    std::uint32_t SdlFormat() const
    {
        switch (info.type) {
        case RGB565: return SDL_PIXELFORMAT_RGB565;
        case ARGB8888: return SDL_PIXELFORMAT_ARGB8888;
        default: return SDL_PIXELFORMAT_RGB888;  // XRGB8888
        }
    }
    SDL_Surface* Sdl()
    {
        if (!sdl)
            sdl = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, cell * 8, pitch, SdlFormat());
        return sdl;
    }
    pixman_image_t* Pixman()
    {
        if (!pix) {
            const pixman_format_code_t f = info.type == RGB565 ? PIXMAN_r5g6b5
                                           : info.type == ARGB8888 ? PIXMAN_a8r8g8b8
                                                                   : PIXMAN_x8r8g8b8;
            pix = pixman_image_create_bits(f, width, height, reinterpret_cast<std::uint32_t*>(pixels.data()), pitch);
        }
        return pix;
    }
    ~Buffer()
    {
        if (sdl)
            SDL_FreeSurface(sdl);
        if (pix)
            pixman_image_unref(pix);
    }
    int width, height, cell, pitch;
    std::vector<std::uint8_t> pixels;
    CSurfaceInfo info;
    SDL_Surface* sdl = nullptr;
    pixman_image_t* pix = nullptr;
};

void SetBytes(benchmark::State& state, const Buffer& b)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * b.pitch * b.height);
}

// ---- copies ----------------------------------------------------------------------------

template <SurfaceType T>
void CopyMemcpy(benchmark::State& state)
{
    Buffer src(T, kW, kH), dst(T, kW, kH);
    for (auto _ : state) {
        std::memcpy(dst.pixels.data(), src.pixels.data(), src.pixels.size());
        benchmark::ClobberMemory();
    }
    SetBytes(state, dst);
}

template <SurfaceType T>
void CopySdl(benchmark::State& state)
{
    Buffer src(T, kW, kH), dst(T, kW, kH);
    SDL_SetSurfaceBlendMode(src.Sdl(), SDL_BLENDMODE_NONE);
    for (auto _ : state)
        benchmark::DoNotOptimize(SDL_BlitSurface(src.Sdl(), nullptr, dst.Sdl(), nullptr));
    SetBytes(state, dst);
}

template <SurfaceType T>
void CopyPixman(benchmark::State& state)
{
    Buffer src(T, kW, kH), dst(T, kW, kH);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src.Pixman(), nullptr, dst.Pixman(), 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    SetBytes(state, dst);
}

BENCHMARK(CopyMemcpy<XRGB8888>)->Name("copy_xrgb8888/memcpy");
BENCHMARK(CopySdl<XRGB8888>)->Name("copy_xrgb8888/sdl2");
BENCHMARK(CopyPixman<XRGB8888>)->Name("copy_xrgb8888/pixman");
BENCHMARK(CopyMemcpy<RGB565>)->Name("copy_rgb565/memcpy");
BENCHMARK(CopySdl<RGB565>)->Name("copy_rgb565/sdl2");
BENCHMARK(CopyPixman<RGB565>)->Name("copy_rgb565/pixman");

// ---- colour-key copy (a third of the source is the key colour) -------------------------

constexpr std::uint32_t kKey = 0x00FF00FF;

void PaintKey(Buffer& b)
{
    std::mt19937 rng(4);
    for (int i = 0; i < b.width * b.height; ++i) {
        std::uint8_t* p = b.pixels.data() + static_cast<std::size_t>(i) * b.cell;
        if (rng() % 3 == 0) {
            if (b.cell == 4) {
                const std::uint32_t v = kKey;
                std::memcpy(p, &v, 4);
            } else {
                const std::uint16_t v = PackColor565(kKey);
                std::memcpy(p, &v, 2);
            }
        } else if (b.cell == 4) {
            p[3] = 0;
        }
    }
    b.info.colorKey = kKey;
}

template <SurfaceType T>
void KeySdl(benchmark::State& state)
{
    Buffer src(T, kW, kH), dst(T, kW, kH);
    PaintKey(src);
    SDL_SetColorKey(src.Sdl(), SDL_TRUE, T == RGB565 ? PackColor565(kKey) : kKey);
    for (auto _ : state)
        benchmark::DoNotOptimize(SDL_BlitSurface(src.Sdl(), nullptr, dst.Sdl(), nullptr));
    SetBytes(state, dst);
}

BENCHMARK(KeySdl<XRGB8888>)->Name("keycopy_xrgb8888/sdl2");
BENCHMARK(KeySdl<RGB565>)->Name("keycopy_rgb565/sdl2");

// ---- alpha ARGB8888 onto XRGB8888 ------------------------------------------------------

void AlphaSdl(benchmark::State& state)
{
    Buffer src(ARGB8888, kW, kH), dst(XRGB8888, kW, kH);
    SDL_SetSurfaceBlendMode(src.Sdl(), SDL_BLENDMODE_BLEND);
    for (auto _ : state)
        benchmark::DoNotOptimize(SDL_BlitSurface(src.Sdl(), nullptr, dst.Sdl(), nullptr));
    SetBytes(state, dst);
}

void AlphaPixman(benchmark::State& state)
{
    // pixman's OVER takes premultiplied colours: the same work, not the same picture.
    Buffer src(ARGB8888, kW, kH), dst(XRGB8888, kW, kH);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src.Pixman(), nullptr, dst.Pixman(), 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    SetBytes(state, dst);
}

BENCHMARK(AlphaSdl)->Name("alpha_argb8888_xrgb8888/sdl2");
BENCHMARK(AlphaPixman)->Name("alpha_argb8888_xrgb8888/pixman");

// ---- blend by ratio XRGB8888 onto XRGB8888 --------------------------------------------

void BlendSdl(benchmark::State& state)
{
    Buffer src(XRGB8888, kW, kH), dst(XRGB8888, kW, kH);
    SDL_SetSurfaceBlendMode(src.Sdl(), SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(src.Sdl(), 128);
    for (auto _ : state)
        benchmark::DoNotOptimize(SDL_BlitSurface(src.Sdl(), nullptr, dst.Sdl(), nullptr));
    SetBytes(state, dst);
}

void BlendPixman(benchmark::State& state)
{
    Buffer src(XRGB8888, kW, kH), dst(XRGB8888, kW, kH);
    pixman_color_t half = {0x8080, 0x8080, 0x8080, 0x8080};
    pixman_image_t* mask = pixman_image_create_solid_fill(&half);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src.Pixman(), mask, dst.Pixman(), 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(mask);
    SetBytes(state, dst);
}

BENCHMARK(BlendSdl)->Name("blend_ratio_xrgb8888/sdl2");
BENCHMARK(BlendPixman)->Name("blend_ratio_xrgb8888/pixman");

// ---- stretch (nearest) by 1.5 and 0.5 -------------------------------------------------

// Source sized so that the stretched picture fills the 640 x 480 back plane (scale in tenths).
template <int Tenths>
void StretchSdl(benchmark::State& state)
{
    Buffer src(XRGB8888, kW * 10 / Tenths, kH * 10 / Tenths), dst(XRGB8888, kW, kH);
    SDL_SetSurfaceBlendMode(src.Sdl(), SDL_BLENDMODE_NONE);
    SDL_Rect to{0, 0, kW, kH};
    for (auto _ : state)
        benchmark::DoNotOptimize(SDL_BlitScaled(src.Sdl(), nullptr, dst.Sdl(), &to));
    SetBytes(state, dst);
}

template <int Tenths>
void StretchPixman(benchmark::State& state)
{
    Buffer src(XRGB8888, kW * 10 / Tenths, kH * 10 / Tenths), dst(XRGB8888, kW, kH);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(10.0 / Tenths), pixman_double_to_fixed(10.0 / Tenths));
    pixman_image_set_transform(src.Pixman(), &t);
    pixman_image_set_filter(src.Pixman(), PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src.Pixman(), nullptr, dst.Pixman(), 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    SetBytes(state, dst);
}

BENCHMARK(StretchSdl<15>)->Name("stretch_1.5/sdl2");
BENCHMARK(StretchPixman<15>)->Name("stretch_1.5/pixman");
BENCHMARK(StretchSdl<5>)->Name("stretch_0.5/sdl2");
BENCHMARK(StretchPixman<5>)->Name("stretch_0.5/pixman");

// ---- 2,000 colour-keyed sprites of 32 x 32, some cut by the edges -----------------------

constexpr int kSprites = 2000;

std::vector<Point> SpritePositions()
{
    std::mt19937 rng(11);
    std::vector<Point> at(kSprites);
    for (auto& p : at)
        p = Point{static_cast<int>(rng() % (kW + 32)) - 16, static_cast<int>(rng() % (kH + 32)) - 16};
    return at;
}

void SpritesSdl(benchmark::State& state)
{
    Buffer sprite(XRGB8888, 32, 32), dst(XRGB8888, kW, kH);
    PaintKey(sprite);
    SDL_SetColorKey(sprite.Sdl(), SDL_TRUE, kKey);
    const std::vector<Point> at = SpritePositions();
    for (auto _ : state) {
        for (const Point& pt : at) {
            SDL_Rect to{pt.x, pt.y, 32, 32};
            benchmark::DoNotOptimize(SDL_BlitSurface(sprite.Sdl(), nullptr, dst.Sdl(), &to));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSprites);
}

void SpritesPixman(benchmark::State& state)
{
    // pixman has no colour key: plain copies, the clipping and call overhead only.
    Buffer sprite(XRGB8888, 32, 32), dst(XRGB8888, kW, kH);
    const std::vector<Point> at = SpritePositions();
    for (auto _ : state) {
        for (const Point& pt : at)
            pixman_image_composite32(PIXMAN_OP_SRC, sprite.Pixman(), nullptr, dst.Pixman(), 0, 0, 0, 0, pt.x, pt.y, 32, 32);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSprites);
}

BENCHMARK(SpritesSdl)->Name("sprites_2000_key_32x32/sdl2");
BENCHMARK(SpritesPixman)->Name("sprites_2000_copy_32x32/pixman");

// ---- realistic inputs: sprite-shaped key masks, soft-edged alpha, a whole frame ---------
//
// Game pictures are runs: a sprite is an opaque shape on a key (or alpha 0) background, text is
// strokes. Every peer runs its best honest path: SDL's colour key with and without RLE (both
// reported), pixman with premultiplied sources. Before any timing, each case draws once with
// every peer and compares the pictures; a difference beyond the stated tolerance stops the
// program.

// An opaque disc on the key colour, tiled; the colours vary, the spare byte is 0.
void PaintDiscs(Buffer& b, int tile)
{
    std::mt19937 rng(21);
    const double c = (tile - 1) / 2.0, r = tile / 2.0 - 1;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            std::uint8_t* p = b.pixels.data() + static_cast<std::size_t>(y) * b.pitch + static_cast<std::size_t>(x) * b.cell;
            const double dx = x % tile - c, dy = y % tile - c;
            const bool inside = dx * dx + dy * dy <= r * r;
            if (b.cell == 4) {
                const std::uint32_t v = inside ? (rng() & 0x00FFFFFFu) | 0x00000101u : kKey;
                std::memcpy(p, &v, 4);
            } else {
                std::uint16_t v = inside ? static_cast<std::uint16_t>(rng()) : PackColor565(kKey);
                if (inside && v == PackColor565(kKey))
                    v ^= 1;
                std::memcpy(p, &v, 2);
            }
        }
    b.info.colorKey = kKey;
}

// A 16 x 16 glyph: strokes of a letter two pixels wide in one colour, on the key.
void PaintGlyph(Buffer& b, int which)
{
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool stem = x >= 3 && x <= 4 && y >= 2 && y <= 13;
            const bool bar = (y == 2 || y == 3 || (which % 2 && (y == 7 || y == 8))) && x >= 3 && x <= 12;
            const bool slant = which % 3 == 0 && std::abs((x - 3) - (y - 2)) <= 1 && y >= 2 && y <= 13;
            const std::uint32_t v = (stem || bar || slant) ? 0x00F0E0D0u : kKey;
            std::memcpy(b.pixels.data() + static_cast<std::size_t>(y) * b.pitch + static_cast<std::size_t>(x) * 4, &v, 4);
        }
    b.info.colorKey = kKey;
}

// Alpha mostly 0 or 255 with a soft edge two pixels wide: discs of the tile size.
void PaintSoftDiscs(Buffer& b, int tile)
{
    std::mt19937 rng(23);
    const double c = (tile - 1) / 2.0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const double inside = (c - std::hypot(x % tile - c, y % tile - c)) / 2.0;
            const unsigned a = inside >= 1.0 ? 255u : inside <= 0.0 ? 0u : static_cast<unsigned>(inside * 255);
            std::uint8_t* p = b.pixels.data() + static_cast<std::size_t>(y) * b.pitch + static_cast<std::size_t>(x) * b.cell;
            if (b.cell == 4) {
                const std::uint32_t v = a << 24 | (rng() & 0x00FFFFFFu);
                std::memcpy(p, &v, 4);
            } else {
                // ARGB4565: colour word and a 4-bit alpha.
                const auto w = static_cast<std::uint16_t>(rng());
                std::memcpy(p, &w, 2);
                p[2] = static_cast<std::uint8_t>(a >> 4);
                p[3] = 0;
            }
        }
}

// Premultiplied copy of an ARGB8888 buffer for pixman (rounded as pixman's own conversion).
std::vector<std::uint32_t> Premultiplied(const Buffer& b)
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(b.width) * b.height);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint32_t v;
        std::memcpy(&v, b.pixels.data() + 4 * i, 4);
        const unsigned a = v >> 24;
        auto mul = [a](unsigned c) { const unsigned t = c * a + 128; return (t + (t >> 8)) >> 8; };
        out[i] = a << 24 | mul((v >> 16) & 255) << 16 | mul((v >> 8) & 255) << 8 | mul(v & 255);
    }
    return out;
}

// A keyed XRGB8888 buffer as premultiplied ARGB (key: transparent), pixman's form of a key.
std::vector<std::uint32_t> KeyAsAlpha(const Buffer& b)
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(b.width) * b.height);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint32_t v;
        std::memcpy(&v, b.pixels.data() + 4 * i, 4);
        out[i] = (v & 0x00FFFFFFu) == (kKey & 0x00FFFFFFu) ? 0u : (v | 0xFF000000u);
    }
    return out;
}

// The largest difference of any colour channel (the spare byte of 32-bit pixels ignored).
int LargestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int cell)
{
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (cell == 4 && i % 4 == 3)
            continue;
        if (cell == 2) {
            // 16-bit words compared whole.
            if (i % 2 == 0 && (a[i] != b[i] || a[i + 1] != b[i + 1]))
                worst = std::max(worst, 255);
            continue;
        }
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    }
    return worst;
}

enum class Peer { Engine, Sdl, SdlRle, Pixman };

// -- keyed frames and sprites --

struct KeyScene {
    SurfaceType type;
    int spriteSize;  // 0: one whole frame of tiled discs
    int count;
    bool glyphs;
};

std::vector<Point> Positions(int count, int size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<Point> at(static_cast<std::size_t>(count));
    for (auto& p : at)
        p = Point{static_cast<int>(rng() % (kW + size)) - size / 2, static_cast<int>(rng() % (kH + size)) - size / 2};
    return at;
}

// Draws the scene once with a peer onto dst (restored to its start first).
class KeyRunner {
public:
    KeyRunner(const KeyScene& scene, Peer peer)
        : m_scene(scene), m_peer(peer), m_src(scene.type, scene.spriteSize ? scene.spriteSize : kW, scene.spriteSize ? scene.spriteSize : kH),
          m_dst(scene.type, kW, kH), m_start(m_dst.pixels)
    {
        if (scene.glyphs)
            PaintGlyph(m_src, 3);
        else
            PaintDiscs(m_src, scene.spriteSize ? scene.spriteSize : 32);
        m_at = scene.spriteSize ? Positions(scene.count, scene.spriteSize, 11) : std::vector<Point>{Point{0, 0}};
        if (peer == Peer::Sdl || peer == Peer::SdlRle) {
            SDL_SetColorKey(m_src.Sdl(), SDL_TRUE, scene.type == RGB565 ? PackColor565(kKey) : kKey);
            SDL_SetSurfaceRLE(m_src.Sdl(), peer == Peer::SdlRle ? 1 : 0);
            m_dst.Sdl();
        }
    }
    void Restore() { std::memcpy(m_dst.pixels.data(), m_start.data(), m_start.size()); }
    void Draw()
    {
        const int size = m_scene.spriteSize;
        for (const Point& pt : m_at) {
            if (m_peer == Peer::Engine) {
                BlitParams p;
                p.dstPoint = &pt;
                m_dst.info.GeneralBlitDispatch(BlitKeyCopy, m_src.info, &p, nullptr);
            } else {
                SDL_Rect to{pt.x, pt.y, size ? size : kW, size ? size : kH};
                SDL_BlitSurface(m_src.Sdl(), nullptr, m_dst.Sdl(), &to);
            }
        }
    }
    const std::vector<std::uint8_t>& Pixels() const { return m_dst.pixels; }

private:
    KeyScene m_scene;
    Peer m_peer;
    Buffer m_src, m_dst;
    std::vector<std::uint8_t> m_start;
    std::vector<Point> m_at;
};

constexpr KeyScene kFrameDiscs32{XRGB8888, 0, 1, false};
constexpr KeyScene kFrameDiscs16{RGB565, 0, 1, false};
constexpr KeyScene kSprites32{XRGB8888, 32, 2000, false};
constexpr KeyScene kGlyphs16{XRGB8888, 16, 1200, true};

template <const KeyScene& Scene, Peer P>
void KeyScenes(benchmark::State& state)
{
    KeyRunner runner(Scene, P);
    for (auto _ : state) {
        runner.Draw();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * Scene.count);
}

BENCHMARK(KeyScenes<kFrameDiscs32, Peer::Sdl>)->Name("keycopy_discs_xrgb8888/sdl2");
BENCHMARK(KeyScenes<kFrameDiscs32, Peer::SdlRle>)->Name("keycopy_discs_xrgb8888/sdl2_rle");
BENCHMARK(KeyScenes<kFrameDiscs16, Peer::Sdl>)->Name("keycopy_discs_rgb565/sdl2");
BENCHMARK(KeyScenes<kFrameDiscs16, Peer::SdlRle>)->Name("keycopy_discs_rgb565/sdl2_rle");
BENCHMARK(KeyScenes<kSprites32, Peer::Sdl>)->Name("sprites_2000_key_discs_32x32/sdl2");
BENCHMARK(KeyScenes<kSprites32, Peer::SdlRle>)->Name("sprites_2000_key_discs_32x32/sdl2_rle");
BENCHMARK(KeyScenes<kGlyphs16, Peer::Sdl>)->Name("glyphs_1200_key_16x16/sdl2");
BENCHMARK(KeyScenes<kGlyphs16, Peer::SdlRle>)->Name("glyphs_1200_key_16x16/sdl2_rle");

// -- the per-call cost: one small blit at a time --
//
// 1 x 1, 4 x 4 and 8 x 8 copies, keyed copies and alpha blits, one blit per iteration, the
// place cycling over 64 points (some partly or wholly outside the destination, so the clip
// works): the time is the call's own cost (clip, dispatch, lock), the pixels being few. The
// keyed sources are a third key pixels (the 1 x 1 one is not the key), the alpha sources
// random alpha; SDL2 blits the same surfaces with SDL_BlitSurface.

template <int Kind>
constexpr SurfaceType kSmallSource = Kind == BlitAlpha ? ARGB8888 : XRGB8888;

template <int Kind, int Size>
struct SmallScene {
    SmallScene() : src(kSmallSource<Kind>, Size, Size), dst(XRGB8888, kW, kH), at(Positions(64, Size, 41))
    {
        if (Kind == BlitKeyCopy) {
            PaintKey(src);
            if (Size == 1) {
                const std::uint32_t v = 0x00123456;
                std::memcpy(src.pixels.data(), &v, 4);
            }
        }
    }
    // SDL2's form of the same blit.
    SDL_Surface* SdlSource()
    {
        SDL_SetSurfaceBlendMode(src.Sdl(), Kind == BlitAlpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        if (Kind == BlitKeyCopy)
            SDL_SetColorKey(src.Sdl(), SDL_TRUE, kKey);
        return src.Sdl();
    }
    int Engine(const Point& pt)
    {
        BlitParams p;
        p.dstPoint = &pt;
        return dst.info.GeneralBlitDispatch(Kind, src.info, &p, nullptr);
    }
    int Sdl(SDL_Surface* source, const Point& pt)
    {
        SDL_Rect to{pt.x, pt.y, Size, Size};
        return SDL_BlitSurface(source, nullptr, dst.Sdl(), &to);
    }
    Buffer src, dst;
    std::vector<Point> at;
};

// The 64 small blits drawn once by the engine and by SDL2: the largest channel difference.
template <int Kind, int Size>
int SmallDifference()
{
    SmallScene<Kind, Size> engine, sdl;
    SDL_Surface* source = sdl.SdlSource();
    for (std::size_t i = 0; i < engine.at.size(); ++i) {
        engine.Engine(engine.at[i]);
        sdl.Sdl(source, sdl.at[i]);
    }
    return LargestDifference(engine.dst.pixels, sdl.dst.pixels, 4);
}

template <int Kind, int Size>
void SmallSdl(benchmark::State& state)
{
    SmallScene<Kind, Size> scene;
    SDL_Surface* source = scene.SdlSource();
    std::size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Sdl(source, scene.at[k++ & 63]));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(SmallSdl<BlitCopy, 1>)->Name("small_copy_1x1/sdl2");
BENCHMARK(SmallSdl<BlitCopy, 4>)->Name("small_copy_4x4/sdl2");
BENCHMARK(SmallSdl<BlitCopy, 8>)->Name("small_copy_8x8/sdl2");
BENCHMARK(SmallSdl<BlitKeyCopy, 1>)->Name("small_keycopy_1x1/sdl2");
BENCHMARK(SmallSdl<BlitKeyCopy, 8>)->Name("small_keycopy_8x8/sdl2");
BENCHMARK(SmallSdl<BlitAlpha, 1>)->Name("small_alpha_1x1/sdl2");
BENCHMARK(SmallSdl<BlitAlpha, 8>)->Name("small_alpha_8x8/sdl2");

// -- 16-bit alpha beside the 32-bit path, on soft-edged discs --


// -- one frame of a busy map: background, 200 alpha sprites 64 x 64, 2,000 keyed sprites 32 x 32,
// a page of text (1,200 glyphs 16 x 16), each frame drawn over a restored background --

class FrameRunner {
public:
    explicit FrameRunner(Peer peer)
        : m_peer(peer), m_back(XRGB8888, kW, kH), m_alpha(ARGB8888, 64, 64), m_key(XRGB8888, 32, 32),
          m_glyph(XRGB8888, 16, 16), m_dst(XRGB8888, kW, kH)
    {
        PaintSoftDiscs(m_alpha, 64);
        PaintDiscs(m_key, 32);
        PaintGlyph(m_glyph, 3);
        m_alphaAt = Positions(200, 64, 31);
        m_keyAt = Positions(2000, 32, 32);
        for (int row = 0; row < 30; ++row)
            for (int col = 0; col < 40; ++col)
                m_glyphAt.push_back(Point{col * 16, row * 16});
        if (peer == Peer::Sdl) {
            SDL_SetSurfaceBlendMode(m_back.Sdl(), SDL_BLENDMODE_NONE);
            SDL_SetSurfaceBlendMode(m_alpha.Sdl(), SDL_BLENDMODE_BLEND);
            for (Buffer* b : {&m_key, &m_glyph}) {
                SDL_SetColorKey(b->Sdl(), SDL_TRUE, kKey);
                SDL_SetSurfaceRLE(b->Sdl(), 1);
            }
            m_dst.Sdl();
        } else if (peer == Peer::Pixman) {
            m_alphaPm = Premultiplied(m_alpha);
            m_keyPm = KeyAsAlpha(m_key);
            m_glyphPm = KeyAsAlpha(m_glyph);
            m_alphaImg = pixman_image_create_bits(PIXMAN_a8r8g8b8, 64, 64, m_alphaPm.data(), 64 * 4);
            m_keyImg = pixman_image_create_bits(PIXMAN_a8r8g8b8, 32, 32, m_keyPm.data(), 32 * 4);
            m_glyphImg = pixman_image_create_bits(PIXMAN_a8r8g8b8, 16, 16, m_glyphPm.data(), 16 * 4);
        }
    }
    ~FrameRunner()
    {
        for (pixman_image_t* img : {m_alphaImg, m_keyImg, m_glyphImg})
            if (img)
                pixman_image_unref(img);
    }
    void Draw()
    {
        if (m_peer == Peer::Engine) {
            BlitParams whole;
            m_dst.info.GeneralBlitDispatch(BlitCopy, m_back.info, &whole, nullptr);
            DrawEngine(m_alpha, m_alphaAt, BlitAlpha);
            DrawEngine(m_key, m_keyAt, BlitKeyCopy);
            DrawEngine(m_glyph, m_glyphAt, BlitKeyCopy);
        } else if (m_peer == Peer::Sdl) {
            SDL_BlitSurface(m_back.Sdl(), nullptr, m_dst.Sdl(), nullptr);
            DrawSdl(m_alpha, m_alphaAt);
            DrawSdl(m_key, m_keyAt);
            DrawSdl(m_glyph, m_glyphAt);
        } else {
            pixman_image_composite32(PIXMAN_OP_SRC, m_back.Pixman(), nullptr, m_dst.Pixman(), 0, 0, 0, 0, 0, 0, kW, kH);
            DrawPixman(m_alphaImg, 64, m_alphaAt);
            DrawPixman(m_keyImg, 32, m_keyAt);
            DrawPixman(m_glyphImg, 16, m_glyphAt);
        }
    }
    const std::vector<std::uint8_t>& Pixels() const { return m_dst.pixels; }

private:
    void DrawEngine(Buffer& b, const std::vector<Point>& at, int kind)
    {
        for (const Point& pt : at) {
            BlitParams p;
            p.dstPoint = &pt;
            m_dst.info.GeneralBlitDispatch(kind, b.info, &p, nullptr);
        }
    }
    void DrawSdl(Buffer& b, const std::vector<Point>& at)
    {
        for (const Point& pt : at) {
            SDL_Rect to{pt.x, pt.y, b.width, b.height};
            SDL_BlitSurface(b.Sdl(), nullptr, m_dst.Sdl(), &to);
        }
    }
    void DrawPixman(pixman_image_t* img, int size, const std::vector<Point>& at)
    {
        for (const Point& pt : at)
            pixman_image_composite32(PIXMAN_OP_OVER, img, nullptr, m_dst.Pixman(), 0, 0, 0, 0, pt.x, pt.y, size, size);
    }

    Peer m_peer;
    Buffer m_back, m_alpha, m_key, m_glyph, m_dst;
    std::vector<Point> m_alphaAt, m_keyAt, m_glyphAt;
    std::vector<std::uint32_t> m_alphaPm, m_keyPm, m_glyphPm;
    pixman_image_t* m_alphaImg = nullptr;
    pixman_image_t* m_keyImg = nullptr;
    pixman_image_t* m_glyphImg = nullptr;
};

template <Peer P>
void BusyFrame(benchmark::State& state)
{
    FrameRunner runner(P);
    for (auto _ : state) {
        runner.Draw();
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BusyFrame<Peer::Sdl>)->Name("frame_busy_map/sdl2");
BENCHMARK(BusyFrame<Peer::Pixman>)->Name("frame_busy_map/pixman");

// ---- keyed ratio blend XRGB8888 onto XRGB8888 ----------------------------------------------
//
// What the ending's fades draw: its whole-screen picture (the sample game's, read from its
// file; the key is its top-left pixel, black, as the picture cache takes it) blended at a
// level onto the black back plane; beside it white noise with a third of its pixels the key,
// onto noise. Each draw blends onto the last one's picture, as the fade's frames do: after the
// first few draws every drawn pixel sits at a colour the blend keeps moving from, so every
// draw does the same work. The peers: the plain loop of the formula (arith_plain_loops.h, built
// at the widest form) and SDL2's keyed surface with a surface alpha, with and without its
// run-length encoding.

constexpr int kKeyBlendRatio = 128;

// Reads the ending's picture into b as XRGB8888 (byte 3 0, as the engine's readers write it)
// with its key; false when the file cannot be read as a 640 x 480 picture.
bool ReadEndingPicture(Buffer& b)
{
    std::vector<std::uint8_t> file;
    if (std::FILE* f = std::fopen(VDR_DEMO_DIR "/data1/gui/ed_mill_heroine.bmp", "rb")) {
        std::uint8_t chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            file.insert(file.end(), chunk, chunk + n);
        std::fclose(f);
    }
    auto u32 = [&file](std::size_t at) {
        return at + 4 <= file.size() ? static_cast<std::uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                                                                  static_cast<std::uint32_t>(file[at + 3]) << 24)
                                     : 0u;
    };
    // A bottom-up 24-bit picture of the plane's size, rows padded to 4 bytes.
    const std::size_t offset = u32(10), rowBytes = (3 * kW + 3) & ~std::size_t{3};
    if (file.size() < 30 || u32(18) != kW || u32(22) != kH || (file[28] | file[29] << 8) != 24 ||
        offset + rowBytes * kH > file.size())
        return false;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint8_t* from = &file[offset + (kH - 1 - y) * rowBytes + 3 * static_cast<std::size_t>(x)];
            std::uint8_t* to = &b.pixels[static_cast<std::size_t>(y) * b.pitch + 4 * static_cast<std::size_t>(x)];
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 0;
        }
    std::uint32_t key;
    std::memcpy(&key, b.pixels.data(), 4);
    b.info.colorKey = key;
    return true;
}

enum class KeyBlendPicture { Ending, Noise };

// The scene's source and destination before the first draw.
struct KeyBlendScene {
    explicit KeyBlendScene(KeyBlendPicture picture) : src(XRGB8888, kW, kH), dst(XRGB8888, kW, kH)
    {
        if (picture == KeyBlendPicture::Ending) {
            m_ready = ReadEndingPicture(src);
            std::fill(dst.pixels.begin(), dst.pixels.end(), std::uint8_t{0});
        } else {
            PaintKey(src);
        }
    }
    bool Ready() const { return m_ready; }
    void Engine()
    {
        const int ratio = kKeyBlendRatio;
        dst.info.GeneralBlitDispatch(BlitKeyBlend, src.info, &m_params, &ratio);
    }
    void PlainLoop()
    {
        vdr_bench::PlainLoopsOf(ProbedBlitCpu())
            ->keyBlend32(reinterpret_cast<std::uint32_t*>(dst.pixels.data()),
                         reinterpret_cast<const std::uint32_t*>(src.pixels.data()), static_cast<std::size_t>(kW) * kH,
                         src.info.colorKey, kKeyBlendRatio);
    }
    // SDL2's keyed surface at the ratio as its surface alpha (rle: its run-length encoding).
    void SdlSetUp(bool rle)
    {
        SDL_SetColorKey(src.Sdl(), SDL_TRUE, src.info.colorKey & 0x00FFFFFFu);
        SDL_SetSurfaceBlendMode(src.Sdl(), SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(src.Sdl(), kKeyBlendRatio);
        SDL_SetSurfaceRLE(src.Sdl(), rle ? 1 : 0);
        dst.Sdl();
    }
    void Sdl() { SDL_BlitSurface(src.Sdl(), nullptr, dst.Sdl(), nullptr); }
    Buffer src, dst;

private:
    BlitParams m_params;
    bool m_ready = true;
};

enum class KeyBlendPeer { PlainLoop, Sdl, SdlRle };

template <KeyBlendPicture Picture, KeyBlendPeer P>
void KeyBlendPeers(benchmark::State& state)
{
    KeyBlendScene scene(Picture);
    if (!scene.Ready()) {
        state.SkipWithError("the ending's picture could not be read");
        return;
    }
    if (P != KeyBlendPeer::PlainLoop)
        scene.SdlSetUp(P == KeyBlendPeer::SdlRle);
    for (auto _ : state) {
        if (P == KeyBlendPeer::PlainLoop)
            scene.PlainLoop();
        else
            scene.Sdl();
        benchmark::ClobberMemory();
    }
    SetBytes(state, scene.dst);
}

BENCHMARK(KeyBlendPeers<KeyBlendPicture::Ending, KeyBlendPeer::PlainLoop>)->Name("keyblend_ending_xrgb8888/plain_loop");
BENCHMARK(KeyBlendPeers<KeyBlendPicture::Ending, KeyBlendPeer::Sdl>)->Name("keyblend_ending_xrgb8888/sdl2");
BENCHMARK(KeyBlendPeers<KeyBlendPicture::Ending, KeyBlendPeer::SdlRle>)->Name("keyblend_ending_xrgb8888/sdl2_rle");
BENCHMARK(KeyBlendPeers<KeyBlendPicture::Noise, KeyBlendPeer::PlainLoop>)->Name("keyblend_noise_xrgb8888/plain_loop");
BENCHMARK(KeyBlendPeers<KeyBlendPicture::Noise, KeyBlendPeer::Sdl>)->Name("keyblend_noise_xrgb8888/sdl2");
BENCHMARK(KeyBlendPeers<KeyBlendPicture::Noise, KeyBlendPeer::SdlRle>)->Name("keyblend_noise_xrgb8888/sdl2_rle");

// ---- the engine's side of every case, once per processor form ---------------------------
//
// Each engine case is a runner: it sets its scene up, draws it (Draw) and shows the result
// (Pixels). Every form the processor has runs each case in this one process, held to it by
// LimitBlitCpu (every blit reads the chosen form as it starts), so that all forms time the
// same buffers, and their repetitions interleave with the peers' under the same load; the
// default form (the widest, as the game runs) is "<case>/engine", the narrower ones
// "<case>/engine_<form>". Before any timing, every form's picture must equal the portable
// form's byte for byte.

class FormHold {
public:
    explicit FormHold(BlitCpu form) : m_before(LimitBlitCpu(form)) {}
    ~FormHold() { LimitBlitCpu(m_before); }
    FormHold(const FormHold&) = delete;
    FormHold& operator=(const FormHold&) = delete;

private:
    BlitCpu m_before;
};

// The form the game runs here (VDR_BLIT_CPU may hold it narrower), and every form up to it.
BlitCpu DefaultForm() { return ProbedBlitCpu(); }

std::vector<BlitCpu> FormsHere()
{
    std::vector<BlitCpu> forms;
    for (BlitCpu form : kBlitCpus)
        if (form <= DefaultForm())
            forms.push_back(form);
    return forms;
}

// "portable", "sse2", "avx2", "avx512": as VDR_BLIT_CPU names them.
std::string FormTag(BlitCpu form)
{
    switch (form) {
    case BlitCpu::Portable: return "portable";
    case BlitCpu::Sse2: return "sse2";
    case BlitCpu::Avx2: return "avx2";
    case BlitCpu::Avx512: return "avx512";
    }
    return "?";
}

std::string EngineName(const std::string& group, BlitCpu form)
{
    return group + (form == DefaultForm() ? "/engine" : "/engine_" + FormTag(form));
}

enum class Paint { Noise, KeyThird, SoftDiscs };

// One blit of a whole source onto the 640 x 480 plane (stretched to fill it unless tenths is 10).
struct WholeScene {
    int kind;
    SurfaceType src;
    SurfaceType dst;
    int tenths;
    Paint paint;
};

template <const WholeScene& Scene>
class WholeEngine {
public:
    static constexpr int kDraws = 1;
    static constexpr int kKind = Scene.kind;
    static constexpr SurfaceType kSrc = Scene.src, kDst = Scene.dst;
    WholeEngine() : m_src(Scene.src, kW * 10 / Scene.tenths, kH * 10 / Scene.tenths), m_dst(Scene.dst, kW, kH)
    {
        if (Scene.paint == Paint::KeyThird)
            PaintKey(m_src);
        else if (Scene.paint == Paint::SoftDiscs)
            PaintSoftDiscs(m_src, 64);
        if (Scene.tenths != 10)
            m_params.dstSize = &m_full;
    }
    void Draw()
    {
        const int ratio = 128;
        m_dst.info.GeneralBlitDispatch(Scene.kind, m_src.info, &m_params, &ratio);
    }
    void Count(benchmark::State& state) const { SetBytes(state, m_dst); }
    const std::vector<std::uint8_t>& Pixels() const { return m_dst.pixels; }

private:
    Buffer m_src, m_dst;
    Size m_full{kW, kH};
    BlitParams m_params;
};

constexpr WholeScene kCopy32{BlitCopy, XRGB8888, XRGB8888, 10, Paint::Noise};
constexpr WholeScene kCopy16{BlitCopy, RGB565, RGB565, 10, Paint::Noise};
constexpr WholeScene kKeyNoise32{BlitKeyCopy, XRGB8888, XRGB8888, 10, Paint::KeyThird};
constexpr WholeScene kKeyNoise16{BlitKeyCopy, RGB565, RGB565, 10, Paint::KeyThird};
constexpr WholeScene kAlphaNoise{BlitAlpha, ARGB8888, XRGB8888, 10, Paint::Noise};
constexpr WholeScene kBlendNoise{BlitBlend, XRGB8888, XRGB8888, 10, Paint::Noise};
constexpr WholeScene kStretchUp{BlitCopy, XRGB8888, XRGB8888, 15, Paint::Noise};
constexpr WholeScene kStretchDown{BlitCopy, XRGB8888, XRGB8888, 5, Paint::Noise};
constexpr WholeScene kAlphaDiscs32{BlitAlpha, ARGB8888, XRGB8888, 10, Paint::SoftDiscs};
constexpr WholeScene kAlphaDiscs16{BlitAlpha, ARGB4565, RGB565, 10, Paint::SoftDiscs};

// 2,000 white-noise keyed sprites of 32 x 32.
class NoiseSpritesEngine {
public:
    static constexpr int kDraws = 1;
    static constexpr int kKind = BlitKeyCopy;
    static constexpr SurfaceType kSrc = XRGB8888, kDst = XRGB8888;
    NoiseSpritesEngine() : m_sprite(XRGB8888, 32, 32), m_dst(XRGB8888, kW, kH), m_at(SpritePositions())
    {
        PaintKey(m_sprite);
    }
    void Draw()
    {
        for (const Point& pt : m_at) {
            BlitParams p;
            p.dstPoint = &pt;
            m_dst.info.GeneralBlitDispatch(BlitKeyCopy, m_sprite.info, &p, nullptr);
        }
    }
    void Count(benchmark::State& state) const
    {
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSprites);
    }
    const std::vector<std::uint8_t>& Pixels() const { return m_dst.pixels; }

private:
    Buffer m_sprite, m_dst;
    std::vector<Point> m_at;
};

template <const KeyScene& Scene>
class KeySceneEngine : public KeyRunner {
public:
    static constexpr int kDraws = 1;
    static constexpr int kKind = BlitKeyCopy;
    static constexpr SurfaceType kSrc = Scene.type, kDst = Scene.type;
    KeySceneEngine() : KeyRunner(Scene, Peer::Engine) {}
    void Count(benchmark::State& state) const
    {
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * Scene.count);
    }
};

// One small blit a draw, the place cycling over the scene's 64 points.
template <int Kind, int Size>
class SmallEngine {
public:
    static constexpr int kDraws = 64;
    static constexpr int kKind = Kind;
    static constexpr SurfaceType kSrc = kSmallSource<Kind>, kDst = XRGB8888;
    static constexpr bool kOnePixelWide = Size == 1;
    void Draw() { m_scene.Engine(m_scene.at[m_next++ & 63]); }
    void Count(benchmark::State& state) const { state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations())); }
    const std::vector<std::uint8_t>& Pixels() const { return m_scene.dst.pixels; }

private:
    SmallScene<Kind, Size> m_scene;
    std::size_t m_next = 0;
};

class BusyFrameEngine : public FrameRunner {
public:
    static constexpr int kDraws = 1;
    BusyFrameEngine() : FrameRunner(Peer::Engine) {}
    void Count(benchmark::State& state) const
    {
        state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
};

template <KeyBlendPicture Picture>
class KeyBlendEngine {
public:
    static constexpr int kDraws = 1;
    static constexpr int kKind = BlitKeyBlend;
    static constexpr SurfaceType kSrc = XRGB8888, kDst = XRGB8888;
    void Draw() { m_scene.Engine(); }
    void Count(benchmark::State& state) const { SetBytes(state, m_scene.dst); }
    const std::vector<std::uint8_t>& Pixels() const { return m_scene.dst.pixels; }

private:
    KeyBlendScene m_scene{Picture};
};

template <class Runner>
void TimedEngine(benchmark::State& state, BlitCpu form)
{
    const FormHold hold(form);
    Runner runner;
    for (auto _ : state) {
        runner.Draw();
        benchmark::ClobberMemory();
    }
    runner.Count(state);
}

template <class Runner>
std::vector<std::uint8_t> EnginePicture(BlitCpu form)
{
    const FormHold hold(form);
    Runner runner;
    for (int i = 0; i < Runner::kDraws; ++i)
        runner.Draw();
    return runner.Pixels();
}

// Whether every form runs the same code for the runner's blits: one instance in every form (a
// copy between equal layouts is the same bytes' copy in each), or blits one pixel wide, which
// go a pixel a row and never reach a form's rows. Its forms differ only by the machine's noise.
template <class Runner>
bool SameCodeInEveryForm()
{
    if constexpr (requires { Runner::kOnePixelWide; }) {
        if (Runner::kOnePixelWide)
            return true;
    }
    if constexpr (requires { Runner::kKind; }) {
        BlitInstanceFn first = nullptr;
        for (BlitCpu form : FormsHere()) {
            const FormHold hold(form);
            const BlitInstanceFn fn = FindBlitInstance(Runner::kKind, Runner::kSrc, Runner::kDst);
            if (first && fn != first)
                return false;
            first = fn;
        }
        return true;
    } else {
        return false;
    }
}

// Whether a narrower form runs the very instance the default form runs for the runner's blits
// (a form without rows of its own for them takes a narrower one's): the two differ only by the
// machine's noise.
template <class Runner>
bool SameCodeAsDefault(BlitCpu form)
{
    if constexpr (requires { Runner::kKind; }) {
        auto instance = [](BlitCpu f) {
            const FormHold hold(f);
            return FindBlitInstance(Runner::kKind, Runner::kSrc, Runner::kDst);
        };
        return instance(form) == instance(DefaultForm());
    } else {
        return false;
    }
}

struct EngineCase {
    const char* group;
    void (*timed)(benchmark::State&, BlitCpu);
    std::vector<std::uint8_t> (*picture)(BlitCpu);
    bool (*sameCode)();
    bool keyCopy;  // held to the key copy's goal beside SDL2
    // The narrowest form whose picture every wider one must give byte for byte: the portable
    // form, but for the blend of XRGB8888 onto itself, which the processor forms do by their
    // own rounding rule (each product divided by 256).
    BlitCpu sameFrom;
    bool (*sameAsDefault)(BlitCpu);
};

template <class Runner>
constexpr EngineCase Case(const char* group, bool keyCopy = false, BlitCpu sameFrom = BlitCpu::Portable)
{
    return {group, &TimedEngine<Runner>, &EnginePicture<Runner>, &SameCodeInEveryForm<Runner>, keyCopy, sameFrom,
            &SameCodeAsDefault<Runner>};
}

const EngineCase kEngineCases[] = {
    Case<WholeEngine<kCopy32>>("copy_xrgb8888"),
    Case<WholeEngine<kCopy16>>("copy_rgb565"),
    Case<WholeEngine<kKeyNoise32>>("keycopy_xrgb8888", true),
    Case<WholeEngine<kKeyNoise16>>("keycopy_rgb565", true),
    Case<WholeEngine<kAlphaNoise>>("alpha_argb8888_xrgb8888"),
    Case<WholeEngine<kBlendNoise>>("blend_ratio_xrgb8888", false, BlitCpu::Sse2),
    Case<WholeEngine<kStretchUp>>("stretch_1.5"),
    Case<WholeEngine<kStretchDown>>("stretch_0.5"),
    Case<NoiseSpritesEngine>("sprites_2000_key_32x32", true),
    Case<KeySceneEngine<kFrameDiscs32>>("keycopy_discs_xrgb8888", true),
    Case<KeySceneEngine<kFrameDiscs16>>("keycopy_discs_rgb565", true),
    Case<KeySceneEngine<kSprites32>>("sprites_2000_key_discs_32x32", true),
    Case<KeySceneEngine<kGlyphs16>>("glyphs_1200_key_16x16", true),
    Case<SmallEngine<BlitCopy, 1>>("small_copy_1x1"),
    Case<SmallEngine<BlitCopy, 4>>("small_copy_4x4"),
    Case<SmallEngine<BlitCopy, 8>>("small_copy_8x8"),
    Case<SmallEngine<BlitKeyCopy, 1>>("small_keycopy_1x1", true),
    Case<SmallEngine<BlitKeyCopy, 8>>("small_keycopy_8x8", true),
    Case<SmallEngine<BlitAlpha, 1>>("small_alpha_1x1"),
    Case<SmallEngine<BlitAlpha, 8>>("small_alpha_8x8"),
    Case<WholeEngine<kAlphaDiscs32>>("alpha_discs_argb8888_xrgb8888"),
    Case<WholeEngine<kAlphaDiscs16>>("alpha_discs_argb4565_rgb565"),
    Case<BusyFrameEngine>("frame_busy_map"),
    Case<KeyBlendEngine<KeyBlendPicture::Ending>>("keyblend_ending_xrgb8888"),
    Case<KeyBlendEngine<KeyBlendPicture::Noise>>("keyblend_noise_xrgb8888"),
};

// Keeps every repetition's CPU time per iteration by name besides the peer ratios, for the
// table of forms.
class CFormsReporter : public vdr_bench::CRatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
                std::string name = run.run_name.str();
                const auto repeats = name.find("/repeats:");
                m_times[repeats == std::string::npos ? name : name.substr(0, repeats)].push_back(run.GetAdjustedCPUTime());
            }
        CRatioReporter::ReportRuns(runs);
    }
    const std::vector<double>* Times(const std::string& name) const
    {
        auto it = m_times.find(name);
        return it == m_times.end() || it->second.empty() ? nullptr : &it->second;
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

struct Spread {
    double median = 0, min = 0, max = 0;
};

Spread SpreadOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

// a[k] / b[k] over the repetitions both have.
std::vector<double> PairedRatios(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> r;
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k)
        if (b[k] > 0)
            r.push_back(a[k] / b[k]);
    return r;
}

// Per case: each form's CPU time per iteration, the fastest form by median, and each narrower
// form's time over the default form's from the same repetition (below 1: the narrower form
// ran faster); a narrower form more than 5 % faster by that median is listed, unless every form
// runs the same code or that form runs the default form's. Then the key copies beside SDL2 and the busy frame beside both peers.
void PrintForms(const CFormsReporter& reporter)
{
    const std::vector<BlitCpu> forms = FormsHere();
    std::printf("\nprocessor forms, CPU time per iteration in microseconds, median [min-max] over every repetition\n");
    std::printf("(default form: %s; narrower / default: the paired ratio, below 1 the narrower form is faster)\n",
                FormTag(DefaultForm()).c_str());
    std::vector<std::string> slower;
    for (const EngineCase& c : kEngineCases) {
        if (!reporter.Times(EngineName(c.group, DefaultForm())))
            continue;
        const bool sameCode = c.sameCode();
        std::printf("  %-30s", c.group);
        double best = 0;
        BlitCpu fastest = DefaultForm();
        const std::vector<double>* atDefault = reporter.Times(EngineName(c.group, DefaultForm()));
        for (BlitCpu form : forms) {
            const std::vector<double>* t = reporter.Times(EngineName(c.group, form));
            if (!t) {
                std::printf(" %9s %-20s", FormTag(form).c_str(), "-");
                continue;
            }
            const Spread s = SpreadOf(*t);
            char text[64];
            std::snprintf(text, sizeof text, "%.3g [%.3g-%.3g]", s.median * 1e-3, s.min * 1e-3, s.max * 1e-3);
            std::printf(" %9s %-20s", FormTag(form).c_str(), text);
            if (best == 0 || s.median < best) {
                best = s.median;
                fastest = form;
            }
        }
        std::printf("  fastest %s", FormTag(fastest).c_str());
        for (BlitCpu form : forms) {
            const std::vector<double>* t = reporter.Times(EngineName(c.group, form));
            if (form == DefaultForm() || !t || !atDefault)
                continue;
            const Spread r = SpreadOf(PairedRatios(*t, *atDefault));
            const bool sameAsDefault = !sameCode && c.sameAsDefault(form);
            std::printf("  %s/default %.2f [%.2f-%.2f]%s", FormTag(form).c_str(), r.median, r.min, r.max,
                        sameAsDefault ? " (the default's code)" : "");
            if (r.median < 0.95 && !sameCode && !sameAsDefault)
                slower.push_back(std::string(c.group) + " (" + FormTag(form) + ")");
        }
        std::printf(sameCode ? "  (same code in every form)\n" : "\n");
    }
    std::printf("default form slower than a narrower one (paired median below 0.95):");
    for (const std::string& s : slower)
        std::printf(" %s", s.c_str());
    std::printf(slower.empty() ? " none\n" : "\n");

    std::printf("\nkey copies in the default form beside SDL2 (SDL2 time / engine time, goal at least 2):\n");
    auto ratioLine = [&reporter](const std::string& group, const char* peer, double goal) {
        const std::vector<double>* e = reporter.Times(group + "/engine");
        const std::vector<double>* p = reporter.Times(group + "/" + peer);
        if (!e || !p)
            return;
        const Spread r = SpreadOf(PairedRatios(*p, *e));
        std::printf("  %-30s %-9s %5.2f [%.2f-%.2f]%s\n", group.c_str(), peer, r.median, r.min, r.max,
                    r.median >= goal ? "" : "  <-- under the goal");
    };
    for (const EngineCase& c : kEngineCases)
        if (c.keyCopy)
            ratioLine(c.group, "sdl2", 2.0);
    std::printf("the busy map frame beside its peers (goal above 1):\n");
    ratioLine("frame_busy_map", "sdl2", 1.0);
    ratioLine("frame_busy_map", "pixman", 1.0);
    std::printf("the keyed ratio blends beside their peers (goal above 1):\n");
    for (const char* group : {"keyblend_ending_xrgb8888", "keyblend_noise_xrgb8888"})
        for (const char* peer : {"plain_loop", "sdl2", "sdl2_rle"})
            ratioLine(group, peer, 1.0);
}


// -- the pictures compared before any timing --

bool CheckPictures()
{
    bool ok = true;
    auto report = [&ok](const char* name, const char* peer, int worst, int tolerance) {
        const bool pass = worst <= tolerance;
        std::printf("  %-34s %-9s largest channel difference %3d (allowed %d)%s\n", name, peer, worst, tolerance,
                    pass ? "" : "  <-- DIFFERENT");
        ok = ok && pass;
    };
    std::printf("pictures of engine and peers, drawn once before timing:\n");
    const struct {
        const char* name;
        const KeyScene* scene;
    } keyed[] = {{"keycopy_discs_xrgb8888", &kFrameDiscs32},
                 {"keycopy_discs_rgb565", &kFrameDiscs16},
                 {"sprites_2000_key_discs_32x32", &kSprites32},
                 {"glyphs_1200_key_16x16", &kGlyphs16}};
    for (const auto& k : keyed) {
        KeyRunner engine(*k.scene, Peer::Engine);
        engine.Draw();
        for (Peer peer : {Peer::Sdl, Peer::SdlRle}) {
            KeyRunner other(*k.scene, peer);
            other.Draw();
            report(k.name, peer == Peer::Sdl ? "sdl2" : "sdl2_rle",
                   LargestDifference(engine.Pixels(), other.Pixels(), GetSurfaceCellBytes(k.scene->type)), 0);
        }
    }
    // The whole-plane cases: each peer draws the same source onto the same start.
    auto peerPicture = [](const WholeScene& scene, auto draw) {
        Buffer src(scene.src, kW * 10 / scene.tenths, kH * 10 / scene.tenths), dst(scene.dst, kW, kH);
        if (scene.paint == Paint::KeyThird)
            PaintKey(src);
        draw(src, dst);
        return dst.pixels;
    };
    auto sdlCopy = [](Buffer& src, Buffer& dst) {
        SDL_SetSurfaceBlendMode(src.Sdl(), SDL_BLENDMODE_NONE);
        SDL_BlitSurface(src.Sdl(), nullptr, dst.Sdl(), nullptr);
    };
    auto pixmanCopy = [](Buffer& src, Buffer& dst) {
        pixman_image_composite32(PIXMAN_OP_SRC, src.Pixman(), nullptr, dst.Pixman(), 0, 0, 0, 0, 0, 0, kW, kH);
    };
    auto memcpyCopy = [](Buffer& src, Buffer& dst) { std::memcpy(dst.pixels.data(), src.pixels.data(), src.pixels.size()); };
    auto sdlKey = [](Buffer& src, Buffer& dst) {
        SDL_SetColorKey(src.Sdl(), SDL_TRUE, src.info.type == RGB565 ? PackColor565(kKey) : kKey);
        SDL_BlitSurface(src.Sdl(), nullptr, dst.Sdl(), nullptr);
    };
    const std::vector<std::uint8_t> copy32 = EnginePicture<WholeEngine<kCopy32>>(DefaultForm());
    const std::vector<std::uint8_t> copy16 = EnginePicture<WholeEngine<kCopy16>>(DefaultForm());
    report("copy_xrgb8888", "memcpy", LargestDifference(copy32, peerPicture(kCopy32, memcpyCopy), 4), 0);
    report("copy_xrgb8888", "sdl2", LargestDifference(copy32, peerPicture(kCopy32, sdlCopy), 4), 0);
    report("copy_xrgb8888", "pixman", LargestDifference(copy32, peerPicture(kCopy32, pixmanCopy), 4), 0);
    report("copy_rgb565", "memcpy", LargestDifference(copy16, peerPicture(kCopy16, memcpyCopy), 2), 0);
    report("copy_rgb565", "sdl2", LargestDifference(copy16, peerPicture(kCopy16, sdlCopy), 2), 0);
    report("copy_rgb565", "pixman", LargestDifference(copy16, peerPicture(kCopy16, pixmanCopy), 2), 0);
    report("keycopy_xrgb8888", "sdl2",
           LargestDifference(EnginePicture<WholeEngine<kKeyNoise32>>(DefaultForm()), peerPicture(kKeyNoise32, sdlKey), 4), 0);
    report("keycopy_rgb565", "sdl2",
           LargestDifference(EnginePicture<WholeEngine<kKeyNoise16>>(DefaultForm()), peerPicture(kKeyNoise16, sdlKey), 2), 0);
    report("small_copy_1x1", "sdl2", SmallDifference<BlitCopy, 1>(), 0);
    report("small_copy_4x4", "sdl2", SmallDifference<BlitCopy, 4>(), 0);
    report("small_copy_8x8", "sdl2", SmallDifference<BlitCopy, 8>(), 0);
    report("small_keycopy_1x1", "sdl2", SmallDifference<BlitKeyCopy, 1>(), 0);
    report("small_keycopy_8x8", "sdl2", SmallDifference<BlitKeyCopy, 8>(), 0);
    // Alpha weights round apart (see the busy frame below).
    report("small_alpha_1x1", "sdl2", SmallDifference<BlitAlpha, 1>(), 3);
    report("small_alpha_8x8", "sdl2", SmallDifference<BlitAlpha, 8>(), 3);
    FrameRunner engine(Peer::Engine), sdl(Peer::Sdl), pixman(Peer::Pixman);
    engine.Draw();
    sdl.Draw();
    pixman.Draw();
    // Alpha weights round apart: the engine floors both products (up to 2 below the exact
    // blend), SDL and pixman approximate the division by 255 (up to 1 above), pixman works on
    // premultiplied colours.
    report("frame_busy_map", "sdl2", LargestDifference(engine.Pixels(), sdl.Pixels(), 4), 3);
    report("frame_busy_map", "pixman", LargestDifference(engine.Pixels(), pixman.Pixels(), 4), 3);
    // The keyed blends: the plain loop byte for byte (the spare byte too); SDL2 divides by 256
    // and rounds its own way (up to 2 apart in a channel).
    for (KeyBlendPicture picture : {KeyBlendPicture::Ending, KeyBlendPicture::Noise}) {
        const char* name = picture == KeyBlendPicture::Ending ? "keyblend_ending_xrgb8888" : "keyblend_noise_xrgb8888";
        KeyBlendScene eng(picture), plain(picture), sdl2(picture), sdlRle(picture);
        if (!eng.Ready()) {
            std::printf("  %-34s the ending's picture %s could not be read  <-- MISSING\n", name,
                        VDR_DEMO_DIR "/data1/gui/ed_mill_heroine.bmp");
            ok = false;
            continue;
        }
        eng.Engine();
        plain.PlainLoop();
        sdl2.SdlSetUp(false);
        sdl2.Sdl();
        sdlRle.SdlSetUp(true);
        sdlRle.Sdl();
        report(name, "plain", eng.dst.pixels == plain.dst.pixels ? 0 : std::max(1, LargestDifference(eng.dst.pixels, plain.dst.pixels, 4)), 0);
        report(name, "sdl2", LargestDifference(eng.dst.pixels, sdl2.dst.pixels, 4), 2);
        report(name, "sdl2_rle", LargestDifference(eng.dst.pixels, sdlRle.dst.pixels, 4), 2);
    }

    std::printf("every processor form's picture beside the narrowest form's, byte for byte:\n");
    for (const EngineCase& c : kEngineCases) {
        if (c.sameFrom > DefaultForm())
            continue;
        const std::vector<std::uint8_t> narrowest = c.picture(c.sameFrom);
        std::string differ;
        for (BlitCpu form : FormsHere())
            if (form > c.sameFrom && c.picture(form) != narrowest)
                differ += " " + FormTag(form);
        if (differ.empty())
            std::printf("  %-34s the same in every form from %s\n", c.group, FormTag(c.sameFrom).c_str());
        else
            std::printf("  %-34s differs in%s  <-- DIFFERENT\n", c.group, differ.c_str());
        ok = ok && differ.empty();
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    EnsureBlendTables();
    benchmark::Initialize(&argc, argv);
    if (!CheckPictures()) {
        std::fprintf(stderr, "engine and peer pictures differ: no timing\n");
        return 1;
    }
    for (const EngineCase& c : kEngineCases)
        for (BlitCpu form : FormsHere())
            benchmark::RegisterBenchmark(EngineName(c.group, form).c_str(), c.timed, form);
    CFormsReporter reporter;
    // The copy peer of the white-noise keyed sprites has no key: set beside the keyed engine case.
    reporter.engineOf["sprites_2000_copy_32x32/pixman"] = "sprites_2000_key_32x32/engine";
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print();
    PrintForms(reporter);
    const double alpha32 = reporter.Median("alpha_discs_argb8888_xrgb8888/engine");
    const double alpha16 = reporter.Median("alpha_discs_argb4565_rgb565/engine");
    if (alpha32 > 0 && alpha16 > 0)
        std::printf("\n16-bit alpha (ARGB4565 onto RGB565) / 32-bit alpha, median CPU time: %.2f\n", alpha16 / alpha32);
    benchmark::Shutdown();
    return 0;
}
