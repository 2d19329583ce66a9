// The saturating, faded and dual-factor blits on the game's planes, side by side with SDL2's
// additive blend and pixman's saturating add on the same buffers, and with the engine's own
// portable rows (the processor rows' gain); on a processor with the 64-byte rows, the fades and
// dual factor also run held to the 32-byte ones (engine_avx2). The whole-frame sums and
// differences are also set beside plain loops of their formulas (arith_plain_loops.h,
// vectorised by the compiler at the engine's widest form, and at AVX2 beside the engine's AVX2
// rows) and the memory limit of the same bytes (memcpy, and a loop that reads both planes and
// writes one), with every buffer on a 64-byte boundary and again with the source 16 bytes past
// one; the fade and dual-factor rows are also timed alone, on one row of each plane kept in the
// first-level cache, beside a read-read-write there. A last table sets the whole-frame sums and
// differences at each distance between source and destination (0-48 bytes either way) in every
// processor form, beside that form's plain loops and memcpy, timed in paired rounds.
// Realistic inputs: a light layer (black with soft glows and a few saturated highlights; mostly
// zero) and a dense layer (a soft tint over every pixel) over a game-like picture, glow sprites
// (soft discs, alpha mostly 0 or 255) and keyed sprites with disc-shaped masks; and, beside them,
// uniform noise. Before any timing every case draws once with every peer and compares the
// pictures (the plain loops exactly); a difference beyond the stated tolerance stops the
// program. Run pinned to one core (taskset -c N). After the runs it prints peer time / engine time from every
// repetition (bench_ratio.h); run with --benchmark_repetitions=N
// --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <time.h>
#include <vector>

#include "bench/arith_plain_loops.h"
#include "bench/bench_ratio.h"
#include "bench/bench_spread.h"
#include "engine/draw/blend_tables.h"
#include "engine/draw/blit_cpu.h"
#include "engine/draw/surface_info.h"

namespace {

using namespace orvascoEngine;

constexpr int kW = 640;
constexpr int kH = 480;
constexpr std::uint32_t kKey = 0x00FF00FF;

// Bytes that start `offset` bytes past a 64-byte boundary (a large vector's own start lies
// wherever the allocator puts it: 16 bytes past a page for a mapped block).
class Bytes {
public:
    void Assign(std::size_t n, int offset)
    {
        m_storage.assign(n + 128, 0);
        const auto at = reinterpret_cast<std::uintptr_t>(m_storage.data());
        m_start = static_cast<std::size_t>((64 - at % 64) % 64) + static_cast<std::size_t>(offset);
        m_size = n;
    }
    std::uint8_t* data() { return m_storage.data() + m_start; }
    const std::uint8_t* data() const { return m_storage.data() + m_start; }
    std::size_t size() const { return m_size; }
    std::vector<std::uint8_t> Copy() const { return {data(), data() + m_size}; }

private:
    std::vector<std::uint8_t> m_storage;
    std::size_t m_start = 0, m_size = 0;
};

struct Buffer {
    Buffer(SurfaceType t, int w, int h, int offset = 0) : width(w), height(h)
    {
        cell = GetSurfaceCellBytes(t);
        pitch = w * cell;
        pixels.Assign(static_cast<std::size_t>(pitch) * h, offset);
        Size size{w, h};
        info.Init(pixels.data(), pitch, &size, t);
    }
    Buffer(const Buffer&) = delete;
    ~Buffer()
    {
        if (sdl)
            SDL_FreeSurface(sdl);
        if (pix)
            pixman_image_unref(pix);
    }
    SDL_Surface* Sdl()
    {
        if (!sdl) {
            const std::uint32_t f = info.type == RGB565     ? SDL_PIXELFORMAT_RGB565
                                    : info.type == ARGB8888 ? SDL_PIXELFORMAT_ARGB8888
                                                            : SDL_PIXELFORMAT_RGB888;
            sdl = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, cell * 8, pitch, f);
        }
        return sdl;
    }
    pixman_image_t* Pixman()
    {
        if (!pix) {
            const pixman_format_code_t f = info.type == RGB565     ? PIXMAN_r5g6b5
                                           : info.type == ARGB8888 ? PIXMAN_a8r8g8b8
                                                                   : PIXMAN_x8r8g8b8;
            pix = pixman_image_create_bits(f, width, height, reinterpret_cast<std::uint32_t*>(pixels.data()), pitch);
        }
        return pix;
    }
    // Writes one colour in the buffer's layout (X bytes 0).
    void Put(int x, int y, unsigned r, unsigned g, unsigned b, unsigned a = 255)
    {
        std::uint8_t* p = pixels.data() + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * cell;
        const auto w = static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        if (cell == 2) {
            std::memcpy(p, &w, 2);
        } else if (info.type == ARGB4565) {
            std::memcpy(p, &w, 2);
            p[2] = static_cast<std::uint8_t>(a >> 4);
            p[3] = 0;
        } else {
            const std::uint32_t v = (info.type == ARGB8888 ? a << 24 : 0u) | r << 16 | g << 8 | b;
            std::memcpy(p, &v, 4);
        }
    }
    int width, height, cell, pitch;
    Bytes pixels;
    CSurfaceInfo info;
    SDL_Surface* sdl = nullptr;
    pixman_image_t* pix = nullptr;
};

// ---- inputs ------------------------------------------------------------------------------

// A game-like picture: 32 x 32 tiles of a few ground colours with gentle shading and grain.
void PaintPicture(Buffer& b)
{
    std::mt19937 rng(5);
    const unsigned ground[][3] = {{70, 110, 40}, {120, 100, 70}, {60, 60, 80}, {150, 140, 120}, {40, 80, 140}};
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const unsigned* c = ground[((x / 32) * 7 + (y / 32) * 3) % 5];
            const int shade = (x % 32 + y % 32) / 4 + static_cast<int>(rng() % 9);
            b.Put(x, y, std::min(255u, c[0] + shade), std::min(255u, c[1] + shade), std::min(255u, c[2] + shade));
        }
}

// A light layer: black, with soft radial glows and a few small saturated highlights.
void PaintLightLayer(Buffer& b)
{
    std::mt19937 rng(7);
    std::vector<float> acc(static_cast<std::size_t>(b.width) * b.height * 3, 0.0f);
    for (int i = 0; i < 24; ++i) {
        const float cx = static_cast<float>(rng() % b.width), cy = static_cast<float>(rng() % b.height);
        const float radius = static_cast<float>(30 + rng() % 60);
        const float col[3] = {static_cast<float>(120 + rng() % 136), static_cast<float>(60 + rng() % 160),
                              static_cast<float>(rng() % 200)};
        for (int y = std::max(0, int(cy - radius)); y < std::min(b.height, int(cy + radius) + 1); ++y)
            for (int x = std::max(0, int(cx - radius)); x < std::min(b.width, int(cx + radius) + 1); ++x) {
                const float d = std::hypot(x - cx, y - cy) / radius;
                if (d >= 1.0f)
                    continue;
                const float fall = (1.0f - d) * (1.0f - d);
                for (int c = 0; c < 3; ++c)
                    acc[(static_cast<std::size_t>(y) * b.width + x) * 3 + c] += col[c] * fall;
            }
    }
    for (int i = 0; i < 12; ++i) {
        const int cx = static_cast<int>(rng() % b.width), cy = static_cast<int>(rng() % b.height);
        for (int y = std::max(0, cy - 3); y < std::min(b.height, cy + 4); ++y)
            for (int x = std::max(0, cx - 3); x < std::min(b.width, cx + 4); ++x)
                for (int c = 0; c < 3; ++c)
                    acc[(static_cast<std::size_t>(y) * b.width + x) * 3 + c] = 255.0f;
    }
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const float* a = &acc[(static_cast<std::size_t>(y) * b.width + x) * 3];
            auto q = [](float v) { return static_cast<unsigned>(std::min(255.0f, v)); };
            b.Put(x, y, q(a[0]), q(a[1]), q(a[2]));
        }
}

// A dense layer: a soft tint over every pixel (slow colour waves and grain), no pixel black.
void PaintDenseLayer(Buffer& b)
{
    std::mt19937 rng(9);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const double wave = std::sin(x * 0.031 + y * 0.017) * 0.5 + 0.5;
            const unsigned grain = rng() % 12;
            b.Put(x, y, 20 + static_cast<unsigned>(wave * 60) + grain, 12 + static_cast<unsigned>((1 - wave) * 40) + grain,
                  30 + grain * 2);
        }
}

// Synthetic: every colour byte uniform at random.
void PaintNoise(Buffer& b)
{
    std::mt19937 rng(11);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            b.Put(x, y, rng() & 255, rng() & 255, rng() & 255);
}

// A glow sprite: a soft disc, alpha 255 inside, 0 outside, a soft rim between; warm colours.
void PaintGlow(Buffer& b)
{
    const float c = (b.width - 1) / 2.0f;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const float d = std::hypot(x - c, y - c);
            const float inside = (c - 4.0f - d) / 5.0f;
            const unsigned a = inside >= 1.0f ? 255u : inside <= 0.0f ? 0u : static_cast<unsigned>(inside * 255);
            const unsigned heat = static_cast<unsigned>(std::max(0.0f, 255.0f - d * 6.0f));
            b.Put(x, y, a ? 255u : 0u, a ? 80u + heat / 2 : 0u, a ? heat / 3 : 0u, a);
        }
}

// A keyed sprite: an opaque disc of varied colours on the key colour.
void PaintKeyedDisc(Buffer& b)
{
    std::mt19937 rng(21);
    const double c = (b.width - 1) / 2.0, r = b.width / 2.0 - 1;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const double dx = x - c, dy = y - c;
            if (dx * dx + dy * dy <= r * r)
                b.Put(x, y, 40 + rng() % 100, 40 + rng() % 100, 1 + rng() % 100);
            else
                b.Put(x, y, 255, 0, 255);
        }
    b.info.colorKey = kKey;
}

std::vector<Point> Positions(int count, int size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<Point> at(static_cast<std::size_t>(count));
    for (auto& p : at)
        p = Point{static_cast<int>(rng() % (kW + size)) - size / 2, static_cast<int>(rng() % (kH + size)) - size / 2};
    return at;
}

// The plain loops (and the read-read-write) built for the processor's widest form.
const vdr_bench::PlainLoops& Widest() { return *vdr_bench::PlainLoopsOf(ProbedBlitCpu()); }

// ---- scenes ------------------------------------------------------------------------------

enum class Input { LightLayer, DenseLayer, Noise, Glow, Keyed };
// EngineAvx2: the engine held to its 32-byte rows, beside its widest (on a processor with the
// 64-byte form).
// PlainLoop: the plain loops built for the engine's widest form; PlainLoopAvx2: built for AVX2,
// beside EngineAvx2.
enum class Who { Engine, Portable, EngineAvx2, Sdl, SdlRle, Pixman, Memcpy, PlainLoop, PlainLoopAvx2, ReadReadWrite };

// The form the engine runs for each of its entries.
BlitCpu FormOf(Who who)
{
    return who == Who::Portable                                    ? BlitCpu::Portable
           : who == Who::EngineAvx2 || who == Who::PlainLoopAvx2 ? BlitCpu::Avx2
                                                                   : BlitCpu::Avx512;
}

struct Scene {
    int kind;
    int arg0, arg1;  // level or ratio, factors
    SurfaceType src, dst;
    Input input;
    int count;  // sprites; 0: one whole-frame source
    int size;   // sprite size
    int stretchTenths = 10;  // whole-frame source drawn at this scale
    int srcOffset = 0;       // the source's bytes start this far past a 64-byte boundary
    int dstOffset = 0;       // and the destination's
};

class Runner {
public:
    Runner(const Scene& scene, Who who) : Runner(scene, who, FormOf(who)) {}
    // The engine's entries run held to `form`; the plain loops are those built for it.
    Runner(const Scene& scene, Who who, BlitCpu form)
        : m_scene(scene), m_who(who), m_form(form), m_src(scene.src, SourceWidth(scene), SourceHeight(scene), scene.srcOffset),
          m_dst(scene.dst, kW, kH, scene.dstOffset)
    {
        switch (scene.input) {
        case Input::LightLayer: PaintLightLayer(m_src); break;
        case Input::DenseLayer: PaintDenseLayer(m_src); break;
        case Input::Noise: PaintNoise(m_src); break;
        case Input::Glow: PaintGlow(m_src); break;
        case Input::Keyed: PaintKeyedDisc(m_src); break;
        }
        PaintPicture(m_dst);
        m_start = m_dst.pixels.Copy();
        m_at = scene.count ? Positions(scene.count, scene.size, 31) : std::vector<Point>{Point{0, 0}};
        const bool keyed = scene.kind == BlitKeyAddSat || scene.kind == BlitKeyFadeAddSat || scene.kind == BlitKeyBlend;
        const bool faded = scene.kind == BlitFadeAddSat || scene.kind == BlitKeyFadeAddSat;
        const bool blend = scene.kind == BlitBlend || scene.kind == BlitKeyBlend;
        if (who == Who::Sdl || who == Who::SdlRle) {
            // The blend by a ratio is SDL2's blend with the ratio as the surface's alpha.
            SDL_SetSurfaceBlendMode(m_src.Sdl(), blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD);
            if (faded || blend)
                SDL_SetSurfaceAlphaMod(m_src.Sdl(), static_cast<std::uint8_t>(scene.arg0));
            if (keyed)
                SDL_SetColorKey(m_src.Sdl(), SDL_TRUE, m_src.cell == 2 ? 0xF81Fu : kKey);
            SDL_SetSurfaceRLE(m_src.Sdl(), who == Who::SdlRle ? 1 : 0);
            m_dst.Sdl();
        } else if (who == Who::Pixman) {
            // An alpha source goes premultiplied, floored as the engine scales it.
            if (scene.src == ARGB8888) {
                m_premultiplied.resize(static_cast<std::size_t>(m_src.width) * m_src.height);
                for (std::size_t i = 0; i < m_premultiplied.size(); ++i) {
                    std::uint32_t v;
                    std::memcpy(&v, m_src.pixels.data() + 4 * i, 4);
                    const unsigned a = v >> 24;
                    auto mul = [a](unsigned c) { return c * a / 255; };
                    m_premultiplied[i] = a << 24 | mul((v >> 16) & 255) << 16 | mul((v >> 8) & 255) << 8 | mul(v & 255);
                }
                m_pmImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, m_src.width, m_src.height, m_premultiplied.data(),
                                                     m_src.width * 4);
            }
            if (faded || blend) {
                const pixman_color_t level{0, 0, 0, static_cast<std::uint16_t>(scene.arg0 * 257)};
                m_mask = pixman_image_create_solid_fill(&level);
            }
            m_dst.Pixman();
        }
    }
    ~Runner()
    {
        if (m_pmImage)
            pixman_image_unref(m_pmImage);
        if (m_mask)
            pixman_image_unref(m_mask);
    }
    void Restore() { std::memcpy(m_dst.pixels.data(), m_start.data(), m_start.size()); }
    void Draw()
    {
        if (m_who == Who::Memcpy) {
            std::memcpy(m_dst.pixels.data(), m_src.pixels.data(), std::min(m_src.pixels.size(), m_dst.pixels.size()));
            return;
        }
        if (m_who == Who::ReadReadWrite) {
            Widest().readReadWrite(m_dst.pixels.data(), m_src.pixels.data(),
                                   std::min(m_src.pixels.size(), m_dst.pixels.size()));
            return;
        }
        if (m_who == Who::PlainLoop || m_who == Who::PlainLoopAvx2) {
            // Whole frames of one layout only (Cases sees to it).
            const vdr_bench::PlainLoops& loops = *vdr_bench::PlainLoopsOf(std::min(m_form, ProbedBlitCpu()));
            const bool sub = m_scene.kind == BlitSubSat;
            std::uint8_t* d = m_dst.pixels.data();
            const std::uint8_t* s = m_src.pixels.data();
            const std::size_t n = m_dst.pixels.size();
            if (m_dst.cell == 2) {
                auto* d16 = reinterpret_cast<std::uint16_t*>(d);
                const auto* s16 = reinterpret_cast<const std::uint16_t*>(s);
                sub ? loops.sub565(d16, s16, n / 2) : loops.add565(d16, s16, n / 2);
            } else {
                sub ? loops.subBytes(d, s, n) : loops.addBytes(d, s, n);
            }
            return;
        }
        const int w = m_src.width, h = m_src.height;
        const BlitCpu before = LimitBlitCpu(m_form);
        for (const Point& pt : m_at) {
            switch (m_who) {
            case Who::Engine:
            case Who::Portable:
            case Who::EngineAvx2: {
                BlitParams p;
                p.dstPoint = &pt;
                const Size full{kW, kH};
                if (m_scene.stretchTenths != 10)
                    p.dstSize = &full;
                const int extra[2] = {m_scene.arg0, m_scene.arg1};
                m_dst.info.GeneralBlitDispatch(m_scene.kind, m_src.info, &p, extra);
                break;
            }
            case Who::Sdl:
            case Who::SdlRle: {
                SDL_Rect to{pt.x, pt.y, w, h};
                SDL_BlitSurface(m_src.Sdl(), nullptr, m_dst.Sdl(), &to);
                break;
            }
            case Who::Pixman:
                // The blend by a ratio: an opaque source OVER the destination through the ratio.
                pixman_image_composite32(m_scene.kind == BlitBlend ? PIXMAN_OP_OVER : PIXMAN_OP_ADD,
                                         m_pmImage ? m_pmImage : m_src.Pixman(), m_mask, m_dst.Pixman(), 0, 0, 0, 0,
                                         pt.x, pt.y, w, h);
                break;
            default: break;
            }
        }
        LimitBlitCpu(before);
    }
    std::vector<std::uint8_t> Pixels() const { return m_dst.pixels.Copy(); }
    // Whether SDL encoded the source as runs (it does so on the first blit, where it can).
    bool SdlUsesRle() { return m_src.sdl && (m_src.sdl->flags & SDL_RLEACCEL) != 0; }

private:
    static int SourceWidth(const Scene& s) { return s.count ? s.size : kW * 10 / s.stretchTenths; }
    static int SourceHeight(const Scene& s) { return s.count ? s.size : kH * 10 / s.stretchTenths; }

    Scene m_scene;
    Who m_who;
    BlitCpu m_form;
    Buffer m_src, m_dst;
    std::vector<std::uint8_t> m_start;
    std::vector<Point> m_at;
    std::vector<std::uint32_t> m_premultiplied;
    pixman_image_t* m_pmImage = nullptr;
    pixman_image_t* m_mask = nullptr;
};

// Timing draws over the previous frame's result: the peers' work does not depend on the
// colours, and the engine's skipped groups are decided by the source alone.
void Run(benchmark::State& state, Scene scene, Who who)
{
    Runner runner(scene, who);
    for (auto _ : state) {
        runner.Draw();
        benchmark::ClobberMemory();
    }
}

struct Case {
    std::string name;
    Scene scene;
    std::vector<Who> peers;  // besides the engine and its portable rows
    int tolerance[3];        // sdl2, sdl2_rle, pixman: largest channel difference allowed
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    const Scene light2{BlitAddSat, 0, 0, XRGB8888, XRGB8888, Input::LightLayer, 0, 0};
    const Scene glow2{BlitAddSat, 0, 0, ARGB8888, XRGB8888, Input::Glow, 200, 64};
    const Scene keyed4{BlitKeyAddSat, 0, 0, XRGB8888, XRGB8888, Input::Keyed, 2000, 32};
    const Scene light565{BlitAddSat, 0, 0, RGB565, RGB565, Input::LightLayer, 0, 0};
    auto with = [](Scene s, int kind, int a0 = 0, int a1 = 0) {
        s.kind = kind;
        s.arg0 = a0;
        s.arg1 = a1;
        return s;
    };
    const Who plain = Who::PlainLoop, mem = Who::Memcpy, rrw = Who::ReadReadWrite;
    Scene dense2 = light2, noise2 = light2, dense565 = light565, noise565 = light565;
    dense2.input = dense565.input = Input::DenseLayer;
    noise2.input = noise565.input = Input::Noise;
    cases.push_back({"light_add_xrgb8888", light2, {Who::Sdl, Who::Pixman, plain, mem, rrw}, {0, 0, 0}});
    cases.push_back({"dense_add_xrgb8888", dense2, {plain, mem, rrw}, {}});
    cases.push_back({"noise_add_xrgb8888", noise2, {plain, mem, rrw}, {}});
    cases.push_back({"light_sub_xrgb8888", with(light2, BlitSubSat), {plain, mem, rrw}, {}});
    cases.push_back({"dense_sub_xrgb8888", with(dense2, BlitSubSat), {plain, mem, rrw}, {}});
    cases.push_back({"noise_sub_xrgb8888", with(noise2, BlitSubSat), {plain, mem, rrw}, {}});
    cases.push_back({"dense_add_rgb565", dense565, {plain, mem, rrw}, {}});
    cases.push_back({"dense_sub_rgb565", with(dense565, BlitSubSat), {plain, mem, rrw}, {}});
    cases.push_back({"glow_add_argb8888_xrgb8888", glow2, {Who::Sdl, Who::Pixman}, {0, 0, 0}});
    cases.push_back({"keyed_add_xrgb8888", keyed4, {Who::Sdl, Who::SdlRle}, {0, 0, 0}});
    cases.push_back({"light_add_rgb565", light565, {Who::Sdl, Who::Pixman, plain, mem, rrw}, {0, 0, 0}});
    for (int level : {77, 128, 200}) {
        const std::string l = "_" + std::to_string(level);
        std::vector<Who> peers{Who::Sdl, Who::Pixman};
        if (level == 128)
            peers.insert(peers.end(), {mem, rrw});
        cases.push_back({"light_fade_xrgb8888" + l, with(light2, BlitFadeAddSat, level), peers, {0, 0, 1}});
        cases.push_back({"glow_fade_argb8888_xrgb8888" + l, with(glow2, BlitFadeAddSat, level), {Who::Sdl, Who::Pixman},
                         {0, 0, 1}});
        cases.push_back({"keyed_fade_xrgb8888" + l, with(keyed4, BlitKeyFadeAddSat, level), {Who::Sdl, Who::SdlRle},
                         {0, 0, 0}});
    }
    // No peer but the memory limit: the faded subtracts, the 16-bit fade, the dual factor and
    // the blend on the same pairs; no peer at all: the stretched sums.
    cases.push_back({"dense_fade_xrgb8888_128", with(dense2, BlitFadeAddSat, 128), {mem, rrw}, {}});
    cases.push_back({"light_fadesub_xrgb8888_128", with(light2, BlitFadeSubSat, 128), {mem, rrw}, {}});
    cases.push_back({"glow_sub_argb8888_xrgb8888", with(glow2, BlitSubSat), {}, {}});
    cases.push_back({"glow_fadesub_argb8888_xrgb8888_128", with(glow2, BlitFadeSubSat, 128), {}, {}});
    cases.push_back({"keyed_sub_xrgb8888", with(keyed4, BlitKeySubSat), {}, {}});
    cases.push_back({"keyed_fadesub_xrgb8888_128", with(keyed4, BlitKeyFadeSubSat, 128), {}, {}});
    cases.push_back({"light_fade_rgb565_128", with(light565, BlitFadeAddSat, 128), {mem, rrw}, {}});
    cases.push_back({"light_sub_rgb565", with(light565, BlitSubSat), {plain, mem, rrw}, {}});
    cases.push_back({"light_dual_xrgb8888", with(light2, BlitDualFactor, 100, 155), {mem, rrw}, {}});
    cases.push_back({"dense_dual_xrgb8888", with(dense2, BlitDualFactor, 100, 155), {mem, rrw}, {}});
    cases.push_back({"light_keydual_xrgb8888", with(light2, BlitKeyDualFactor, 100, 155), {mem, rrw}, {}});
    cases.push_back({"light_blend_xrgb8888", with(light2, BlitBlend, 100), {}, {}});
    cases.push_back({"glow_dual_argb8888_xrgb8888", with(glow2, BlitDualFactor, 200, 255), {}, {}});
    cases.push_back({"glow_blend_argb8888_xrgb8888", with(glow2, BlitBlend, 200), {}, {}});
    cases.push_back({"light_dual_rgb565", with(light565, BlitDualFactor, 100, 155), {mem, rrw}, {}});
    cases.push_back({"dense_fade_rgb565_128", with(dense565, BlitFadeAddSat, 128), {mem, rrw}, {}});
    cases.push_back({"dense_dual_rgb565", with(dense565, BlitDualFactor, 100, 155), {mem, rrw}, {}});
    // The ratio blends onto RGB565: SDL2 and pixman blend in 32 and 256 steps, the engine in 16.
    const std::vector<Who> blendPeers{Who::Sdl, Who::Pixman, mem, rrw};
    cases.push_back({"light_blend_rgb565", with(light565, BlitBlend, 100), blendPeers, {2, 2, 2}});
    cases.push_back({"dense_blend_rgb565", with(dense565, BlitBlend, 100), blendPeers, {2, 2, 2}});
    cases.push_back({"noise_blend_rgb565_200", with(noise565, BlitBlend, 200), blendPeers, {2, 2, 2}});
    Scene keyed565 = keyed4, glow4565 = glow2;
    keyed565.src = keyed565.dst = RGB565;
    glow4565.src = ARGB4565;
    glow4565.dst = RGB565;
    cases.push_back({"keyed_keyblend_rgb565", with(keyed565, BlitKeyBlend, 100), {Who::Sdl, Who::SdlRle}, {2, 2, 2}});
    cases.push_back({"glow_blend_argb4565_rgb565", with(glow4565, BlitBlend, 100), {}, {}});
    Scene up = light2, down = light2;
    up.stretchTenths = 15;
    down.stretchTenths = 5;
    cases.push_back({"light_add_stretch_1.5", up, {}, {}});
    cases.push_back({"light_add_stretch_0.5", down, {}, {}});
    // The cases set beside plain loops or the memory limit again with the source 16 bytes past a
    // 64-byte boundary (the destination stays on one), where the plain loops' loads split cache
    // lines as the rows' do.
    const std::size_t aligned = cases.size();
    for (std::size_t i = 0; i < aligned; ++i) {
        const std::vector<Who>& p = cases[i].peers;
        if (cases[i].scene.count || std::find(p.begin(), p.end(), rrw) == p.end())
            continue;
        Case shifted = cases[i];
        shifted.name += "_src16";
        shifted.scene.srcOffset = 16;
        cases.push_back(shifted);
        // The destination 16 bytes past a boundary and the source on one, as a sub-rectangle
        // whose x is not a multiple of 8 pixels puts them: the rows put their stores on vector
        // boundaries or their source loads, whichever the pair makes cheaper.
        shifted = cases[i];
        shifted.name += "_dst16";
        shifted.scene.dstOffset = 16;
        cases.push_back(shifted);
    }
    return cases;
}

const char* WhoName(Who who)
{
    switch (who) {
    case Who::Engine: return "engine";
    case Who::Portable: return "portable";
    case Who::EngineAvx2: return "engine_avx2";
    case Who::Sdl: return "sdl2";
    case Who::SdlRle: return "sdl2_rle";
    case Who::Pixman: return "pixman";
    case Who::Memcpy: return "memcpy";
    case Who::PlainLoop: return "plain_loop";
    case Who::PlainLoopAvx2: return "plain_loop_avx2";
    case Who::ReadReadWrite: return "read_read_write";
    }
    return "";
}

// How many sprites of a scene cover each destination pixel (1 everywhere for a whole frame).
std::vector<int> Coverage(const Scene& s)
{
    std::vector<int> cover(static_cast<std::size_t>(kW) * kH, s.count ? 0 : 1);
    if (s.count)
        for (const Point& pt : Positions(s.count, s.size, 31))
            for (int y = std::max(0, pt.y); y < std::min(kH, pt.y + s.size); ++y)
                for (int x = std::max(0, pt.x); x < std::min(kW, pt.x + s.size); ++x)
                    ++cover[static_cast<std::size_t>(y) * kW + x];
    return cover;
}

// Compares two pictures channel by channel (the spare byte of 32-bit pixels ignored; 16-bit
// words by field). A peer that rounds apart may differ by `tolerance` for each sprite drawn
// over the pixel, since the sums add each sprite's difference. Answers whether every pixel is
// within that, and the largest difference.
bool Within(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int cell, const std::vector<int>& cover,
            int tolerance, int* largest)
{
    bool ok = true;
    *largest = 0;
    for (std::size_t px = 0; px < cover.size(); ++px) {
        int worst = 0;
        if (cell == 2) {
            const int wa = a[2 * px] | a[2 * px + 1] << 8, wb = b[2 * px] | b[2 * px + 1] << 8;
            worst = std::max({std::abs((wa >> 11) - (wb >> 11)), std::abs(((wa >> 5) & 63) - ((wb >> 5) & 63)),
                              std::abs((wa & 31) - (wb & 31))});
        } else {
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(a[4 * px + c]) - int(b[4 * px + c])));
        }
        *largest = std::max(*largest, worst);
        ok = ok && worst <= tolerance * std::max(1, cover[px]);
    }
    return ok;
}

// Every case set beside the memory limit is also timed in the 32-byte form, where the processor
// has a wider one; those with plain loops beside the loops built for AVX2 too.
bool WithAvx2(const Case& c)
{
    const bool bounded = std::find(c.peers.begin(), c.peers.end(), Who::ReadReadWrite) != c.peers.end();
    return ProbedBlitCpu() == BlitCpu::Avx512 && bounded;
}

bool WithPlainAvx2(const Case& c)
{
    return WithAvx2(c) && std::find(c.peers.begin(), c.peers.end(), Who::PlainLoop) != c.peers.end();
}

bool CheckPictures(const std::vector<Case>& cases)
{
    bool ok = true;
    std::printf("pictures of engine and peers, drawn once before timing (spare byte excluded; a rounding peer\n"
                "may differ by its tolerance once per sprite drawn over a pixel):\n");
    for (const Case& c : cases) {
        Runner engine(c.scene, Who::Engine), portable(c.scene, Who::Portable);
        engine.Draw();
        portable.Draw();
        // The portable rows are the reference: every byte, spare byte included. (The blend of
        // XRGB8888 onto itself has a processor row with its own rounding rule.)
        if ((c.scene.kind != BlitBlend || c.scene.dst != XRGB8888) && engine.Pixels() != portable.Pixels()) {
            std::printf("  %-36s %-9s bytes differ  <-- DIFFERENT\n", c.name.c_str(), "portable");
            ok = false;
        }
        if (WithAvx2(c)) {
            Runner avx2(c.scene, Who::EngineAvx2);
            avx2.Draw();
            if (avx2.Pixels() != engine.Pixels()) {
                std::printf("  %-36s %-9s bytes differ  <-- DIFFERENT\n", c.name.c_str(), "engine_avx2");
                ok = false;
            }
        }
        if (WithPlainAvx2(c)) {
            Runner loop(c.scene, Who::PlainLoopAvx2);
            loop.Draw();
            int worst = 0;
            const bool pass = Within(engine.Pixels(), loop.Pixels(), GetSurfaceCellBytes(c.scene.dst),
                                     Coverage(c.scene), 0, &worst);
            std::printf("  %-36s %-9s largest channel difference %3d (allowed 0 per sprite)%s\n", c.name.c_str(),
                        WhoName(Who::PlainLoopAvx2), worst, pass ? "" : "  <-- DIFFERENT");
            ok = ok && pass;
        }
        const std::vector<int> cover = Coverage(c.scene);
        for (std::size_t i = 0; i < c.peers.size(); ++i) {
            const Who who = c.peers[i];
            if (who == Who::Memcpy || who == Who::ReadReadWrite)
                continue;  // bounds, not pictures
            Runner peer(c.scene, who);
            peer.Draw();
            const int tolerance = who == Who::PlainLoop ? 0 : c.tolerance[who == Who::Sdl ? 0 : who == Who::SdlRle ? 1 : 2];
            int worst = 0;
            const bool pass =
                Within(engine.Pixels(), peer.Pixels(), GetSurfaceCellBytes(c.scene.dst), cover, tolerance, &worst);
            std::printf("  %-36s %-9s largest channel difference %3d (allowed %d per sprite)%s%s\n", c.name.c_str(),
                        WhoName(who), worst, tolerance,
                        who == Who::SdlRle ? (peer.SdlUsesRle() ? " [RLE on]" : " [RLE refused]") : "",
                        pass ? "" : "  <-- DIFFERENT");
            ok = ok && pass;
        }
    }
    return ok;
}

// The rows alone: one row of 16 KB per plane (4,096 pixels of XRGB8888, 8,192 words of RGB565),
// both planes in the first-level cache, drawn over and over beside a read-read-write of the
// same bytes in the same cache. Set beside the whole-frame cases, it says whether a row's
// arithmetic or the memory of its bytes holds it.
struct L1Case {
    const char* name;
    int kind, arg0, arg1;
    SurfaceType type;
};

const L1Case kL1Cases[] = {
    {"l1_fade_xrgb8888_128", BlitFadeAddSat, 128, 0, XRGB8888},
    {"l1_dual_xrgb8888", BlitDualFactor, 100, 155, XRGB8888},
    {"l1_fade_rgb565_128", BlitFadeAddSat, 128, 0, RGB565},
    {"l1_fadesub_rgb565_128", BlitFadeSubSat, 128, 0, RGB565},
    {"l1_dual_rgb565", BlitDualFactor, 100, 155, RGB565},
};

class L1Runner {
public:
    L1Runner(const L1Case& c, Who who)
        : m_case(c), m_who(who), m_src(c.type, 16384 / GetSurfaceCellBytes(c.type), 1),
          m_dst(c.type, 16384 / GetSurfaceCellBytes(c.type), 1)
    {
        PaintDenseLayer(m_src);
        PaintPicture(m_dst);
    }
    void Draw()
    {
        if (m_who == Who::ReadReadWrite) {
            Widest().readReadWrite(m_dst.pixels.data(), m_src.pixels.data(), m_dst.pixels.size());
            return;
        }
        // The processor's widest rows run without touching the choice of form (a call too short
        // to carry that cost).
        const bool held = m_who != Who::Engine;
        const BlitCpu before = held ? LimitBlitCpu(FormOf(m_who)) : BlitCpu::Avx512;
        const Point at{0, 0};
        BlitParams p;
        p.dstPoint = &at;
        const int extra[2] = {m_case.arg0, m_case.arg1};
        m_dst.info.GeneralBlitDispatch(m_case.kind, m_src.info, &p, extra);
        if (held)
            LimitBlitCpu(before);
    }
    std::vector<std::uint8_t> Pixels() const { return m_dst.pixels.Copy(); }

private:
    L1Case m_case;
    Who m_who;
    Buffer m_src, m_dst;
};

void RunL1(benchmark::State& state, L1Case c, Who who)
{
    L1Runner runner(c, who);
    for (auto _ : state) {
        runner.Draw();
        benchmark::ClobberMemory();
    }
}

bool CheckL1Pictures()
{
    bool ok = true;
    for (const L1Case& c : kL1Cases) {
        L1Runner engine(c, Who::Engine), portable(c, Who::Portable), avx2(c, Who::EngineAvx2);
        engine.Draw();
        portable.Draw();
        avx2.Draw();
        if (engine.Pixels() != portable.Pixels() || avx2.Pixels() != portable.Pixels()) {
            std::printf("  %-36s %-9s bytes differ  <-- DIFFERENT\n", c.name, "portable");
            ok = false;
        }
    }
    return ok;
}

// ---- the sums at each distance between source and destination --------------------------------
// A sub-rectangle puts its source and destination rows anywhere on their cache lines. The whole-
// frame sums and differences run with the destination 0, 16, 32 and 48 bytes past the source's
// 64-byte boundary, and with the source 16 and 48 bytes past the destination's, in every form
// the processor runs, each beside the plain loops built for that form and memcpy of the same
// bytes. Each round times a few frames of the engine and then of each peer (the order turned
// every round), by the thread's CPU time, so that the two sides of a ratio meet the same load
// of a shared machine; the ratios' median, minimum and maximum are over the rounds.
struct Distance {
    const char* name;
    int srcOffset, dstOffset;
};

const Distance kDistances[] = {{"dst+0", 0, 0},   {"dst+16", 0, 16}, {"dst+32", 0, 32},
                               {"dst+48", 0, 48}, {"src+16", 16, 0}, {"src+48", 48, 0}};

struct DistanceCase {
    const char* name;
    int kind;
    SurfaceType type;
    Input input;
};

const DistanceCase kDistanceCases[] = {
    {"dense_add_xrgb8888", BlitAddSat, XRGB8888, Input::DenseLayer},
    {"noise_sub_xrgb8888", BlitSubSat, XRGB8888, Input::Noise},
    {"light_add_xrgb8888", BlitAddSat, XRGB8888, Input::LightLayer},
    {"dense_add_rgb565", BlitAddSat, RGB565, Input::DenseLayer},
    {"dense_sub_rgb565", BlitSubSat, RGB565, Input::DenseLayer},
};

// The processor forms with rows of their own that this processor runs, narrowest first.
std::vector<BlitCpu> RowForms()
{
    std::vector<BlitCpu> forms;
    for (BlitCpu form : {BlitCpu::Sse2, BlitCpu::Avx2, BlitCpu::Avx512})
        if (form <= ProbedBlitCpu())
            forms.push_back(form);
    return forms;
}

Scene DistanceScene(const DistanceCase& c, const Distance& at)
{
    Scene s{c.kind, 0, 0, c.type, c.type, c.input, 0, 0};
    s.srcOffset = at.srcOffset;
    s.dstOffset = at.dstOffset;
    return s;
}

// Every form's picture at every distance is the portable rows' byte for byte and the plain
// loop's (built for that form) in every colour byte.
bool CheckDistancePictures()
{
    bool ok = true;
    for (BlitCpu form : RowForms())
        for (const DistanceCase& c : kDistanceCases)
            for (const Distance& at : kDistances) {
                const Scene scene = DistanceScene(c, at);
                Runner engine(scene, Who::Engine, form), portable(scene, Who::Portable), loop(scene, Who::PlainLoop, form);
                engine.Draw();
                portable.Draw();
                loop.Draw();
                int worst = 0;
                const bool same = engine.Pixels() == portable.Pixels();
                const bool within = Within(engine.Pixels(), loop.Pixels(), GetSurfaceCellBytes(c.type),
                                           std::vector<int>(static_cast<std::size_t>(kW) * kH, 1), 0, &worst);
                if (!same || !within) {
                    std::printf("  %-6s %-20s %-7s %s  <-- DIFFERENT\n", BlitCpuName(form), c.name, at.name,
                                !same ? "portable bytes differ" : "plain loop differs");
                    ok = false;
                }
            }
    return ok;
}

double ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

struct RoundSpread {
    double median, min, max;
};

RoundSpread SpreadOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size();
    return {m % 2 ? v[m / 2] : (v[m / 2 - 1] + v[m / 2]) / 2, v.front(), v.back()};
}

void RunDistances()
{
    const int rounds = vdr_bench::Counts(101), frames = vdr_bench::Counts(4);
    std::printf("\nthe sums at each distance between source and destination, %d rounds of %d frames each way,\n"
                "thread CPU time; peer time / engine time per round (above 1: the engine is faster):\n",
                rounds, frames);
    std::printf("  %-6s %-20s %-7s %9s  %-24s %-24s\n", "form", "case", "offset", "engine us", "plain loop / engine",
                "memcpy / engine");
    for (BlitCpu form : RowForms())
        for (const DistanceCase& c : kDistanceCases)
            for (const Distance& at : kDistances) {
                const Scene scene = DistanceScene(c, at);
                Runner engine(scene, Who::Engine, form), loop(scene, Who::PlainLoop, form), copy(scene, Who::Memcpy);
                Runner* sides[3] = {&engine, &loop, &copy};
                for (Runner* r : sides)
                    r->Draw();  // warm
                std::vector<double> engineNs, loopRatio, copyRatio;
                for (int round = 0; round < rounds; ++round) {
                    double ns[3] = {};
                    for (int k = 0; k < 3; ++k) {
                        const int who = round % 2 ? 2 - k : k;
                        const double t0 = ThreadCpuNs();
                        for (int f = 0; f < frames; ++f) {
                            sides[who]->Draw();
                            benchmark::ClobberMemory();
                        }
                        ns[who] = (ThreadCpuNs() - t0) / frames;
                    }
                    engineNs.push_back(ns[0]);
                    loopRatio.push_back(ns[1] / ns[0]);
                    copyRatio.push_back(ns[2] / ns[0]);
                }
                const RoundSpread e = SpreadOf(engineNs), l = SpreadOf(loopRatio), m = SpreadOf(copyRatio);
                std::printf("  %-6s %-20s %-7s %9.1f  %5.2f [%4.2f-%4.2f]%7s %5.2f [%4.2f-%4.2f]\n", BlitCpuName(form),
                            c.name, at.name, e.median * 1e-3, l.median, l.min, l.max, "", m.median, m.min, m.max);
            }
}

} // namespace

int main(int argc, char** argv)
{
    EnsureBlendTables();
    benchmark::Initialize(&argc, argv);
    const std::vector<Case> cases = Cases();
    if (!CheckPictures(cases) || !CheckL1Pictures() || !CheckDistancePictures()) {
        std::fprintf(stderr, "engine and peer pictures differ: no timing\n");
        return 1;
    }
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark((c.name + "/engine").c_str(), Run, c.scene, Who::Engine);
        benchmark::RegisterBenchmark((c.name + "/portable").c_str(), Run, c.scene, Who::Portable);
        if (WithAvx2(c))
            benchmark::RegisterBenchmark((c.name + "/engine_avx2").c_str(), Run, c.scene, Who::EngineAvx2);
        if (WithPlainAvx2(c))
            benchmark::RegisterBenchmark((c.name + "/plain_loop_avx2").c_str(), Run, c.scene, Who::PlainLoopAvx2);
        for (Who who : c.peers)
            benchmark::RegisterBenchmark((c.name + "/" + WhoName(who)).c_str(), Run, c.scene, who);
    }
    for (const L1Case& c : kL1Cases)
        for (Who who : {Who::Engine, Who::Portable, Who::EngineAvx2, Who::ReadReadWrite})
            if (who != Who::EngineAvx2 || ProbedBlitCpu() == BlitCpu::Avx512)
                benchmark::RegisterBenchmark((std::string(c.name) + "/" + WhoName(who)).c_str(), RunL1, c, who);
    vdr_bench::CRatioReporter reporter;
    for (const Case& c : cases)
        if (WithPlainAvx2(c))
            reporter.engineOf[c.name + "/plain_loop_avx2"] = c.name + "/engine_avx2";
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print();
    RunDistances();

    // The memory limit: engine time over the faster of memcpy and read-read-write of the same
    // bytes (medians; 1.0 is the limit, the goal is at most 1.2). The 32-bit fades sit near it.
    // The rows alone (the l1_ cases, printed below) say what holds the others. The 32-bit dual
    // factor takes one 16-bit multiply for every byte of each side (the two products are
    // floored apart, so no multiply-add can join them): 11 vector operations for 8 pixels,
    // against two or three for memcpy and read-read-write; alone it runs about as fast as the
    // memory gives its bytes from the second-level cache, and the two do not overlap fully.
    // The 16-bit rows stay well above it: an RGB565 word carries three fields that each take a
    // multiply, a mask or two and a clamp (16 vector operations for 16 words in the faded sum,
    // 14 in the difference, 20 in the dual factor), while the plane is half the bytes of a
    // 32-bit one, so the same work meets half the memory time; alone they take about twice
    // the memory time of their bytes. The 64-byte form does the same operations for twice the
    // pixels and looks the RGB565 fields up in word tables (13, 11 and 15 operations for 32
    // words): alone in the first-level cache its rows run at 0.9-1.5 x a read-read-write, but
    // on whole frames the arithmetic still does not hide behind the memory's time.
    std::printf("\nengine beside the memory limit of its bytes, median CPU time engine / limit:\n");
    for (const Case& c : cases) {
        const double e = reporter.Median(c.name + "/engine"), m = reporter.Median(c.name + "/memcpy"),
                     r = reporter.Median(c.name + "/read_read_write");
        const double a = reporter.Median(c.name + "/engine_avx2");
        if (e > 0 && m > 0 && r > 0)
            std::printf("  %-36s %6.2f  (memcpy %.1f us, read-read-write %.1f us, engine %.1f us)", c.name.c_str(),
                        e / std::min(m, r), m * 1e-3, r * 1e-3, e * 1e-3);
        if (e > 0 && m > 0 && r > 0 && a > 0)
            std::printf("  32-byte rows %.2f (%.1f us)", a / std::min(m, r), a * 1e-3);
        if (e > 0 && m > 0 && r > 0)
            std::printf("\n");
    }

    std::printf("\nthe rows alone, both planes in the first-level cache, median CPU time engine / read-read-write:\n");
    for (const L1Case& c : kL1Cases) {
        const double e = reporter.Median(std::string(c.name) + "/engine"),
                     r = reporter.Median(std::string(c.name) + "/read_read_write");
        const double a = reporter.Median(std::string(c.name) + "/engine_avx2");
        if (e > 0 && r > 0)
            std::printf("  %-36s %6.2f  (read-read-write %.2f ns, engine %.2f ns per 32 bytes)", c.name, e / r,
                        r / 512.0, e / 512.0);
        if (e > 0 && r > 0 && a > 0)
            std::printf("  32-byte rows %.2f (%.2f ns)", a / r, a / 512.0);
        if (e > 0 && r > 0)
            std::printf("\n");
    }

    // Cases without a peer, set beside their twins (engine medians; above 1: the first is faster).
    std::printf("\nengine beside its own twins, median CPU time of the second / the first:\n");
    const char* twins[][2] = {
        {"light_sub_xrgb8888", "light_add_xrgb8888"},
        {"light_fadesub_xrgb8888_128", "light_fade_xrgb8888_128"},
        {"glow_sub_argb8888_xrgb8888", "glow_add_argb8888_xrgb8888"},
        {"glow_fadesub_argb8888_xrgb8888_128", "glow_fade_argb8888_xrgb8888_128"},
        {"keyed_sub_xrgb8888", "keyed_add_xrgb8888"},
        {"keyed_fadesub_xrgb8888_128", "keyed_fade_xrgb8888_128"},
        {"light_sub_rgb565", "light_add_rgb565"},
        {"light_fade_rgb565_128", "light_add_rgb565"},
        {"light_dual_xrgb8888", "light_blend_xrgb8888"},
        {"light_keydual_xrgb8888", "light_blend_xrgb8888"},
        {"glow_dual_argb8888_xrgb8888", "glow_blend_argb8888_xrgb8888"},
        {"light_dual_rgb565", "light_blend_rgb565"},
    };
    for (const auto& t : twins) {
        const double a = reporter.Median(std::string(t[0]) + "/engine"), b = reporter.Median(std::string(t[1]) + "/engine");
        if (a > 0 && b > 0)
            std::printf("  %-36s beside %-32s %6.2f\n", t[0], t[1], b / a);
    }
    const double same = reporter.Median("light_add_xrgb8888/engine");
    for (const char* s : {"light_add_stretch_1.5", "light_add_stretch_0.5"}) {
        const double t = reporter.Median(std::string(s) + "/engine");
        if (same > 0 && t > 0)
            std::printf("  %-36s time per destination pixel / same size %6.2f\n", s, t / same);
    }
    benchmark::Shutdown();
    return 0;
}
