// The common blits on a 640 x 480 back plane, side by side with memcpy, SDL2's software
// blitter and pixman on the same buffers. After the runs it prints peer time / engine time
// for every case (above 1: the engine is faster).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/draw/blend_tables.h"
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
void CopyEngine(benchmark::State& state)
{
    Buffer src(T, kW, kH), dst(T, kW, kH);
    BlitParams p;
    for (auto _ : state)
        benchmark::DoNotOptimize(dst.info.GeneralBlitDispatch(BlitCopy, src.info, &p, nullptr));
    SetBytes(state, dst);
}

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

BENCHMARK(CopyEngine<XRGB8888>)->Name("copy_xrgb8888/engine");
BENCHMARK(CopyMemcpy<XRGB8888>)->Name("copy_xrgb8888/memcpy");
BENCHMARK(CopySdl<XRGB8888>)->Name("copy_xrgb8888/sdl2");
BENCHMARK(CopyPixman<XRGB8888>)->Name("copy_xrgb8888/pixman");
BENCHMARK(CopyEngine<RGB565>)->Name("copy_rgb565/engine");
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
void KeyEngine(benchmark::State& state)
{
    Buffer src(T, kW, kH), dst(T, kW, kH);
    PaintKey(src);
    BlitParams p;
    for (auto _ : state)
        benchmark::DoNotOptimize(dst.info.GeneralBlitDispatch(BlitKeyCopy, src.info, &p, nullptr));
    SetBytes(state, dst);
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

BENCHMARK(KeyEngine<XRGB8888>)->Name("keycopy_xrgb8888/engine");
BENCHMARK(KeySdl<XRGB8888>)->Name("keycopy_xrgb8888/sdl2");
BENCHMARK(KeyEngine<RGB565>)->Name("keycopy_rgb565/engine");
BENCHMARK(KeySdl<RGB565>)->Name("keycopy_rgb565/sdl2");

// ---- alpha ARGB8888 onto XRGB8888 ------------------------------------------------------

void AlphaEngine(benchmark::State& state)
{
    Buffer src(ARGB8888, kW, kH), dst(XRGB8888, kW, kH);
    BlitParams p;
    for (auto _ : state)
        benchmark::DoNotOptimize(dst.info.GeneralBlitDispatch(BlitAlpha, src.info, &p, nullptr));
    SetBytes(state, dst);
}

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

BENCHMARK(AlphaEngine)->Name("alpha_argb8888_xrgb8888/engine");
BENCHMARK(AlphaSdl)->Name("alpha_argb8888_xrgb8888/sdl2");
BENCHMARK(AlphaPixman)->Name("alpha_argb8888_xrgb8888/pixman");

// ---- blend by ratio XRGB8888 onto XRGB8888 --------------------------------------------

void BlendEngine(benchmark::State& state)
{
    Buffer src(XRGB8888, kW, kH), dst(XRGB8888, kW, kH);
    BlitParams p;
    int ratio = 128;
    for (auto _ : state)
        benchmark::DoNotOptimize(dst.info.GeneralBlitDispatch(BlitBlend, src.info, &p, &ratio));
    SetBytes(state, dst);
}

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

BENCHMARK(BlendEngine)->Name("blend_ratio_xrgb8888/engine");
BENCHMARK(BlendSdl)->Name("blend_ratio_xrgb8888/sdl2");
BENCHMARK(BlendPixman)->Name("blend_ratio_xrgb8888/pixman");

// ---- stretch (nearest) by 1.5 and 0.5 -------------------------------------------------

// Source sized so that the stretched picture fills the 640 x 480 back plane (scale in tenths).
template <int Tenths>
void StretchEngine(benchmark::State& state)
{
    Buffer src(XRGB8888, kW * 10 / Tenths, kH * 10 / Tenths), dst(XRGB8888, kW, kH);
    const Size size{kW, kH};
    BlitParams p;
    p.dstSize = &size;
    for (auto _ : state)
        benchmark::DoNotOptimize(dst.info.GeneralBlitDispatch(BlitCopy, src.info, &p, nullptr));
    SetBytes(state, dst);
}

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

BENCHMARK(StretchEngine<15>)->Name("stretch_1.5/engine");
BENCHMARK(StretchSdl<15>)->Name("stretch_1.5/sdl2");
BENCHMARK(StretchPixman<15>)->Name("stretch_1.5/pixman");
BENCHMARK(StretchEngine<5>)->Name("stretch_0.5/engine");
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

void SpritesEngine(benchmark::State& state)
{
    Buffer sprite(XRGB8888, 32, 32), dst(XRGB8888, kW, kH);
    PaintKey(sprite);
    const std::vector<Point> at = SpritePositions();
    for (auto _ : state) {
        for (const Point& pt : at) {
            BlitParams p;
            p.dstPoint = &pt;
            benchmark::DoNotOptimize(dst.info.GeneralBlitDispatch(BlitKeyCopy, sprite.info, &p, nullptr));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSprites);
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

BENCHMARK(SpritesEngine)->Name("sprites_2000_key_32x32/engine");
BENCHMARK(SpritesSdl)->Name("sprites_2000_key_32x32/sdl2");
BENCHMARK(SpritesPixman)->Name("sprites_2000_copy_32x32/pixman");

// Keeps every run's time per iteration to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    EnsureBlendTables();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\npeer time / engine time (above 1: the engine is faster)\n");
    for (const auto& [name, time] : reporter.times) {
        const auto slash = name.find('/');
        const std::string group = name.substr(0, slash), who = name.substr(slash + 1);
        if (who == "engine")
            continue;
        auto engine = reporter.times.find(group + "/engine");
        if (engine == reporter.times.end()) {
            const std::string keyed = "sprites_2000_key_32x32/engine";
            if (group.rfind("sprites_", 0) == 0)
                engine = reporter.times.find(keyed);
        }
        if (engine != reporter.times.end())
            std::printf("  %-32s %-8s %6.2f\n", group.c_str(), who.c_str(), time / engine->second);
    }
    benchmark::Shutdown();
    return 0;
}
