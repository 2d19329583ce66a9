// Rotated and scaled alpha sprites onto a 640 x 480 XRGB8888 back plane: the game's own path (a
// ROTATE graphic, CRotateGraphic, drawn by the scene's draw pass: BuildRotateMorph and the
// plane's MorphBlt with BlitAlpha) side by side with SDL2's software renderer (SDL_RenderCopyEx,
// nearest, blend) and pixman (rotation transform, nearest, OVER). Every figure is sprites per
// second including the set-up of each sprite; each side's back plane is restored before each
// draw, outside the timing, so every draw meets the same background. Unturned sprites are
// also set beside the engine's rectangle alpha: the identity quad's picture must equal it (the
// program stops otherwise), and the pictures the rotation builder gives at angle 0 are counted
// against it, with the reason they differ (CheckUnturnedPictures).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_ratio.h"
#include "engine/draw/blend_tables.h"
#include "engine/draw/morph/morph_blit.h"
#include "engine/draw/morph/rotate_morph.h"
#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/plane_display.h"
#include "game/gui/graphic_object.h"
#include "game/gui/scene_context.h"

namespace {

using namespace orvascoEngine;

constexpr int kW = 640, kH = 480;
constexpr std::uint32_t kBackColour = 0x00203040;

// A sprite as game sprites are: an opaque disc with an edge smoothed over two pixels, on a
// transparent square.
std::vector<std::uint32_t> MakeSprite(int size)
{
    std::vector<std::uint32_t> px(std::size_t(size) * size);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double inside = (c - std::hypot(x - c, y - c)) / 2.0;
            const unsigned a = inside >= 1.0 ? 255u : inside <= 0.0 ? 0u : unsigned(inside * 255);
            px[std::size_t(y) * size + x] = a << 24 | unsigned(x * 255 / size) << 16 | unsigned(y * 255 / size) << 8 | 0x40;
        }
    return px;
}

// pixman's OVER takes premultiplied colours: the same sprite premultiplied (its honest input).
std::vector<std::uint32_t> Premultiply(std::vector<std::uint32_t> px)
{
    for (auto& v : px) {
        const unsigned a = v >> 24;
        auto mul = [a](unsigned c) { const unsigned t = c * a + 128; return (t + (t >> 8)) >> 8; };
        v = a << 24 | mul((v >> 16) & 255) << 16 | mul((v >> 8) & 255) << 8 | mul(v & 255);
    }
    return px;
}

// args: sprite size, angle in 1/512 turn, scale in 1/1 steps.
void Args(benchmark::internal::Benchmark* b)
{
    for (int size : {64, 256})
        for (int angle : {0, 43, 64})  // 0, ~30 and 45 degrees
            for (int scale : {1, 2}) b->Args({size, angle, scale});
}

void SetCounters(benchmark::State& state)
{
    state.counters["sprites/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Puts a back plane's picture back before a draw, outside the timing.
template <class Restore>
void RestoreUntimed(benchmark::State& state, Restore restore)
{
    state.PauseTiming();
    restore();
    state.ResumeTiming();
}

// A ROTATE graphic of the sprite on a back plane of a display, as the game draws one: centred
// on the back plane's centre (its offset point the sprite's centre), turned by angle and scaled
// by scale (its width, 256 = 1).
class GameRotation {
public:
    GameRotation(int size, int angle, int scale) : m_display(XRGB8888, kW, kH)
    {
        CFastDrawRegistry::SetCurrent(&m_display);
        m_back.CreateSurface(kW, kH, false);
        m_back.SetFillColor(kBackColour);
        m_back.Clear(nullptr);
        m_sprite.CreateSurfaceOfType(size, size, ARGB8888);
        const std::vector<std::uint32_t> px = MakeSprite(size);
        CSurfaceInfo* cells = m_sprite.GetSurfaceInfo();
        cells->Lock();
        for (int y = 0; y < size; ++y)
            std::memcpy(cells->CellAt(0, y), px.data() + std::size_t(y) * size, std::size_t(size) * 4);
        cells->Unlock();
        VDR::CSpriteValue sprite;
        sprite.plane = CPlane(ref_ptr<IPlaneSurface>(&m_sprite, false));
        sprite.rect = {0, 0, size, size};
        sprite.offset = {size / 2, size / 2};
        m_graphic.SetSprite(sprite);
        m_graphic.SetX(kW / 2);
        m_graphic.SetY(kH / 2);
        m_graphic.SetAngle(angle);
        m_graphic.SetWidth(256 * scale);
        m_ctx.destination = &m_back;
        m_ctx.isUpdatePass = false;
        m_start = Picture();
    }
    ~GameRotation()
    {
        m_graphic.SetSprite(VDR::CSpriteValue());
        CFastDrawRegistry::SetCurrent(nullptr);
    }
    void Draw() { m_graphic.Process(m_ctx); }
    void Restore()
    {
        CSurfaceInfo* back = m_back.GetSurfaceInfo();
        back->Lock();
        for (int y = 0; y < kH; ++y)
            std::memcpy(back->CellAt(0, y), m_start.data() + std::size_t(y) * kW, std::size_t(kW) * 4);
        back->Unlock();
    }
    // The back plane's colours, row by row.
    std::vector<std::uint32_t> Picture()
    {
        std::vector<std::uint32_t> px(std::size_t(kW) * kH);
        CSurfaceInfo* back = m_back.GetSurfaceInfo();
        back->LockForRead();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                std::uint32_t v;
                std::memcpy(&v, back->CellAt(x, y), 4);
                px[std::size_t(y) * kW + x] = v & 0xFFFFFF;
            }
        back->Unlock();
        return px;
    }

private:
    CFixedPlaneDisplay m_display;
    CFastPlane m_back, m_sprite;
    VDR::CRotateGraphic m_graphic;
    VDR::CSceneContext m_ctx;
    std::vector<std::uint32_t> m_start;
};

void BM_MorphAlpha(benchmark::State& state)
{
    EnsureBlendTables();
    const int size = int(state.range(0)), angle = int(state.range(1)), scale = int(state.range(2));
    GameRotation game(size, angle, scale);
    for (auto _ : state) {
        RestoreUntimed(state, [&] { game.Restore(); });
        game.Draw();
    }
    SetCounters(state);
}

void BM_SdlRenderCopyEx(benchmark::State& state)
{
    const int size = int(state.range(0)), angle = int(state.range(1)), scale = int(state.range(2));
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    std::vector<std::uint32_t> sprite = MakeSprite(size);
    SDL_Surface* spriteSurface =
        SDL_CreateRGBSurfaceWithFormatFrom(sprite.data(), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, spriteSurface);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const int scaled = size * scale;
    const SDL_Rect dstRect{kW / 2 - scaled / 2, kH / 2 - scaled / 2, scaled, scaled};
    const double degrees = angle * 360.0 / 512.0;
    SDL_FillRect(target, nullptr, kBackColour);
    const std::vector<std::uint8_t> start(static_cast<const std::uint8_t*>(target->pixels),
                                          static_cast<const std::uint8_t*>(target->pixels) + std::size_t(target->pitch) * kH);
    for (auto _ : state) {
        RestoreUntimed(state, [&] { std::memcpy(target->pixels, start.data(), start.size()); });
        SDL_RenderCopyEx(renderer, texture, nullptr, &dstRect, degrees, nullptr, SDL_FLIP_NONE);
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(target->pixels);
    }
    SetCounters(state);
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(spriteSurface);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

void BM_PixmanTransform(benchmark::State& state)
{
    const int size = int(state.range(0)), angle = int(state.range(1)), scale = int(state.range(2));
    std::vector<std::uint32_t> sprite = Premultiply(MakeSprite(size));
    std::vector<std::uint32_t> back(std::size_t(kW) * kH, kBackColour);
    const std::vector<std::uint32_t> start = back;
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size, sprite.data(), size * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, back.data(), kW * 4);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    const double radians = angle * 2.0 * M_PI / 512.0;
    for (auto _ : state) {
        RestoreUntimed(state, [&] { std::memcpy(back.data(), start.data(), start.size() * 4); });
        // Destination to source: untranslate the centre, unrotate, unscale, move to the sprite's centre.
        const double c = std::cos(radians), s = std::sin(radians), k = 1.0 / scale, half = size / 2.0;
        const double cx = kW / 2.0, cy = kH / 2.0;
        pixman_f_transform ft;
        ft.m[0][0] = c * k;
        ft.m[0][1] = s * k;
        ft.m[0][2] = half - (c * cx + s * cy) * k;
        ft.m[1][0] = -s * k;
        ft.m[1][1] = c * k;
        ft.m[1][2] = half - (-s * cx + c * cy) * k;
        ft.m[2][0] = 0;
        ft.m[2][1] = 0;
        ft.m[2][2] = 1;
        pixman_transform t;
        pixman_transform_from_pixman_f_transform(&t, &ft);
        pixman_image_set_transform(src, &t);
        // Only the bounding box of the turned sprite is composited.
        const double extent = (std::fabs(c) + std::fabs(s)) * size * scale / 2.0;
        int x0 = int(std::floor(cx - extent)), y0 = int(std::floor(cy - extent));
        int x1 = int(std::ceil(cx + extent)), y1 = int(std::ceil(cy + extent));
        x0 = x0 < 0 ? 0 : x0;
        y0 = y0 < 0 ? 0 : y0;
        x1 = x1 > kW ? kW : x1;
        y1 = y1 > kH ? kH : y1;
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
        benchmark::DoNotOptimize(back.data());
    }
    SetCounters(state);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

BENCHMARK(BM_MorphAlpha)->Name("morph_alpha/engine")->Apply(Args);
BENCHMARK(BM_SdlRenderCopyEx)->Name("morph_alpha/sdl2")->Apply(Args);
BENCHMARK(BM_PixmanTransform)->Name("morph_alpha/pixman")->Apply(Args);

// Unturned, unscaled sprites given as their own quad moved to the destination (the rectangle
// path), beside SDL's renderer copying without rotation and pixman's plain OVER; the pictures of
// engine and pixman are compared first (within the rounding of premultiplied colours).
Point g_unturnedAt{300, 200};

void DrawUnturnedEngine(CSurfaceInfo& dst, CSurfaceInfo& src, int size)
{
    const Point s[4] = {{0, 0}, {size - 1, 0}, {size - 1, size - 1}, {0, size - 1}};
    const Point d[4] = {{g_unturnedAt.x, g_unturnedAt.y},
                        {g_unturnedAt.x + size - 1, g_unturnedAt.y},
                        {g_unturnedAt.x + size - 1, g_unturnedAt.y + size - 1},
                        {g_unturnedAt.x, g_unturnedAt.y + size - 1}};
    const MorphParams params{s, d, nullptr, 0, 4};
    GeneralMorphDispatch(dst, BlitAlpha, src, &params, nullptr);
}

void BM_UnturnedEngine(benchmark::State& state)
{
    EnsureBlendTables();
    const int size = int(state.range(0));
    std::vector<std::uint32_t> sprite = MakeSprite(size);
    std::vector<std::uint32_t> back(std::size_t(kW) * kH, 0x00203040);
    CSurfaceInfo src, dst;
    const Size srcSize{size, size}, dstSize{kW, kH};
    src.Init(sprite.data(), size * 4, &srcSize, ARGB8888);
    dst.Init(back.data(), kW * 4, &dstSize, XRGB8888);
    for (auto _ : state) {
        DrawUnturnedEngine(dst, src, size);
        benchmark::DoNotOptimize(back.data());
    }
    SetCounters(state);
}

void BM_UnturnedSdl(benchmark::State& state)
{
    const int size = int(state.range(0));
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    std::vector<std::uint32_t> sprite = MakeSprite(size);
    SDL_Surface* spriteSurface =
        SDL_CreateRGBSurfaceWithFormatFrom(sprite.data(), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, spriteSurface);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const SDL_Rect dstRect{g_unturnedAt.x, g_unturnedAt.y, size, size};
    for (auto _ : state) {
        SDL_RenderCopy(renderer, texture, nullptr, &dstRect);
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(target->pixels);
    }
    SetCounters(state);
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(spriteSurface);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

void DrawUnturnedPixman(pixman_image_t* dst, pixman_image_t* src, int size)
{
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, g_unturnedAt.x, g_unturnedAt.y, size, size);
}

void BM_UnturnedPixman(benchmark::State& state)
{
    const int size = int(state.range(0));
    std::vector<std::uint32_t> sprite = Premultiply(MakeSprite(size));
    std::vector<std::uint32_t> back(std::size_t(kW) * kH, 0x00203040);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size, sprite.data(), size * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, back.data(), kW * 4);
    for (auto _ : state) {
        DrawUnturnedPixman(dst, src, size);
        benchmark::DoNotOptimize(back.data());
    }
    SetCounters(state);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

// The engine's own rectangle alpha of the same sprite at the same place: the identity quad's
// time beside it is the morph's set-up (the picture is the same, checked before timing).
void DrawRectangleAlpha(CSurfaceInfo& dst, CSurfaceInfo& src, const Size* stretched = nullptr)
{
    BlitParams p;
    p.dstPoint = &g_unturnedAt;
    p.dstSize = stretched;
    dst.GeneralBlitDispatch(BlitAlpha, src, &p, nullptr);
}

void BM_UnturnedRectangle(benchmark::State& state)
{
    EnsureBlendTables();
    const int size = int(state.range(0));
    std::vector<std::uint32_t> sprite = MakeSprite(size);
    std::vector<std::uint32_t> back(std::size_t(kW) * kH, 0x00203040);
    CSurfaceInfo src, dst;
    const Size srcSize{size, size}, dstSize{kW, kH};
    src.Init(sprite.data(), size * 4, &srcSize, ARGB8888);
    dst.Init(back.data(), kW * 4, &dstSize, XRGB8888);
    for (auto _ : state) {
        DrawRectangleAlpha(dst, src);
        benchmark::DoNotOptimize(back.data());
    }
    SetCounters(state);
}

BENCHMARK(BM_UnturnedEngine)->Name("morph_alpha_unturned/engine")->Arg(64)->Arg(256);
BENCHMARK(BM_UnturnedRectangle)->Name("morph_alpha_unturned/rectangle")->Arg(64)->Arg(256);
BENCHMARK(BM_UnturnedSdl)->Name("morph_alpha_unturned/sdl2")->Arg(64)->Arg(256);
BENCHMARK(BM_UnturnedPixman)->Name("morph_alpha_unturned/pixman")->Arg(64)->Arg(256);

// The largest colour difference of one unturned sprite drawn by the engine and by pixman.
int UnturnedDifference(int size)
{
    EnsureBlendTables();
    std::vector<std::uint32_t> sprite = MakeSprite(size), premultiplied = Premultiply(sprite);
    std::vector<std::uint32_t> a(std::size_t(kW) * kH, 0x00203040), b = a;
    CSurfaceInfo src, dst;
    const Size srcSize{size, size}, dstSize{kW, kH};
    src.Init(sprite.data(), size * 4, &srcSize, ARGB8888);
    dst.Init(a.data(), kW * 4, &dstSize, XRGB8888);
    DrawUnturnedEngine(dst, src, size);
    pixman_image_t* ps = pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size, premultiplied.data(), size * 4);
    pixman_image_t* pd = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, b.data(), kW * 4);
    DrawUnturnedPixman(pd, ps, size);
    pixman_image_unref(ps);
    pixman_image_unref(pd);
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            worst = std::max(worst, std::abs(int((a[i] >> shift) & 255) - int((b[i] >> shift) & 255)));
    return worst;
}

// Pixels of the 640 x 480 back plane that differ between one sprite drawn by `a` and by `b`.
template <class A, class B>
int DifferingPixels(int size, A a, B b)
{
    std::vector<std::uint32_t> sprite = MakeSprite(size);
    std::vector<std::uint32_t> one(std::size_t(kW) * kH, 0x00203040), two = one;
    CSurfaceInfo src, first, second;
    const Size srcSize{size, size}, dstSize{kW, kH};
    src.Init(sprite.data(), size * 4, &srcSize, ARGB8888);
    first.Init(one.data(), kW * 4, &dstSize, XRGB8888);
    second.Init(two.data(), kW * 4, &dstSize, XRGB8888);
    a(first, src);
    b(second, src);
    int differ = 0;
    for (std::size_t i = 0; i < one.size(); ++i)
        differ += (one[i] & 0xFFFFFF) != (two[i] & 0xFFFFFF);
    return differ;
}

// The sprite through the rotation builder, unturned, at a whole scale, its top left at the
// unturned sprites' place.
void DrawBuiltUnturned(CSurfaceInfo& dst, CSurfaceInfo& src, int scale)
{
    MorphParams params;
    Rect whole;
    Point s[4], d[4];
    if (BuildRotateMorph(&params, &src, g_unturnedAt.x, g_unturnedAt.y, 0, scale << 16, PivotTopLeft, nullptr, nullptr,
                         &whole, s, d) == 0)
        GeneralMorphDispatch(dst, BlitAlpha, src, &params, nullptr);
}

// The unturned pictures beside the rectangle alpha's. A quad that maps each texel onto one
// pixel (the identity) must give the rectangle's picture exactly. The rotation builder's quad
// does not: its destination corners are (x, y) .. (x + W, y + H), inclusive like every morph
// vertex, so W texels spread over W + 1 pixels each way (the texel step is (W - 1) / W), and at
// scale 2 over 2 W + 1 pixels, while the rectangle stretch doubles each texel into 2 x 2
// pixels. Those pictures must differ in the sprite's extra row and column and wherever the
// interpolated texel falls one short; the count is printed, not held.
bool CheckUnturnedPictures()
{
    EnsureBlendTables();
    bool ok = true;
    for (int size : {64, 256}) {
        const int identity = DifferingPixels(
            size, [size](CSurfaceInfo& d, CSurfaceInfo& s) { DrawUnturnedEngine(d, s, size); },
            [](CSurfaceInfo& d, CSurfaceInfo& s) { DrawRectangleAlpha(d, s); });
        std::printf("unturned %d: identity quad beside the rectangle alpha: %d pixels differ (allowed 0)\n", size,
                    identity);
        ok = ok && identity == 0;
        // The game's ROTATE graphic neither turned nor scaled: the rectangle alpha's picture.
        GameRotation game(size, 0, 1);
        game.Draw();
        const std::vector<std::uint32_t> got = game.Picture();
        std::vector<std::uint32_t> sprite = MakeSprite(size), want(std::size_t(kW) * kH, kBackColour);
        CSurfaceInfo src, dst;
        const Size srcSize{size, size}, dstSize{kW, kH};
        src.Init(sprite.data(), size * 4, &srcSize, ARGB8888);
        dst.Init(want.data(), kW * 4, &dstSize, XRGB8888);
        const Point at{kW / 2 - size / 2, kH / 2 - size / 2};
        BlitParams p;
        p.dstPoint = &at;
        dst.GeneralBlitDispatch(BlitAlpha, src, &p, nullptr);
        int game0 = 0;
        for (std::size_t i = 0; i < want.size(); ++i)
            game0 += got[i] != (want[i] & 0xFFFFFF);
        std::printf("unturned %d: the game's rotated graphic at angle 0 beside the rectangle alpha: %d pixels differ "
                    "(allowed 0)\n", size, game0);
        ok = ok && game0 == 0;
        for (int scale : {1, 2}) {
            const Size stretched{size * scale, size * scale};
            const int built = DifferingPixels(
                size, [scale](CSurfaceInfo& d, CSurfaceInfo& s) { DrawBuiltUnturned(d, s, scale); },
                [&stretched](CSurfaceInfo& d, CSurfaceInfo& s) { DrawRectangleAlpha(d, s, &stretched); });
            std::printf("unturned %d: rotation builder at angle 0, scale %d beside the rectangle alpha %s: %d of %d "
                        "pixels differ (a stretch to W + 1, see the notes)\n",
                        size, scale, scale == 1 ? "" : "stretched", built, (size * scale + 1) * (size * scale + 1));
        }
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!CheckUnturnedPictures()) {
        std::fprintf(stderr, "an unturned picture and the rectangle alpha differ: no timing\n");
        return 1;
    }
    for (int size : {64, 256}) {
        const int worst = UnturnedDifference(size);
        std::printf("unturned %d: largest channel difference engine/pixman %d (allowed 3)\n", size, worst);
        if (worst > 3) {
            std::fprintf(stderr, "engine and pixman pictures differ: no timing\n");
            return 1;
        }
    }
    vdr_bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print();
    benchmark::Shutdown();
    return 0;
}
