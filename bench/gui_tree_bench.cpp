// One frame of a screen of about 500 objects, four levels deep: alpha sprites (some turned),
// buttons under a moving pointer, texts, numbers, gauges, a control panel and tweened holders.
// Two figures: the tree alone (a destination that draws nothing) and the whole frame on a
// 640 x 480 XRGB8888 back plane. The counter allocs_per_frame reports heap allocations made
// while frames run, which should be none in steady state.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/plane_display.h"
#include "game/gui/button.h"
#include "game/gui/draw_holder.h"
#include "game/gui/game_input.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/scene_context.h"
#include "game/gui/text_object.h"
#include "platform/fake_font_rasterizer.h"

namespace {

std::atomic<long> g_allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace orvascoEngine;
using namespace VDR;

// The pointer sweeps the screen; the decide button is pushed and released now and then.
class SweepInput : public IGameInput {
public:
    void Step()
    {
        ++m_frame;
        m_x = (m_frame * 7) % 640;
        m_y = (m_frame * 3) % 480;
        int phase = m_frame % 20;
        m_decide = phase == 5 ? kButtonPushed : (phase == 8 ? kButtonReleased : (phase > 5 && phase < 8 ? 1 : 0));
    }
    int GetButton(int type) override { return type == 0 ? m_decide : 0; }
    void ResetMouse() override {}
    bool IsLocked() const override { return false; }
    void SetLocked(bool) override {}
    void GetPointerPos(int* x, int* y) const override
    {
        *x = m_x;
        *y = m_y;
    }
    void SetPointerPos(int x, int y) override {}
    void GetCursorOffset(int* x, int* y) const override { *x = *y = 0; }
    void SetCursorOffset(int, int) override {}
    bool IsMousePaused() const override { return false; }
    void SetMousePaused(bool) override {}
    bool IsCursorVisible() const override { return true; }
    void SetCursorVisible(bool) override {}
    bool IsDragSuspended() const override { return true; }
    void SetDragSuspended(bool) override {}
    void MoveCursor(int, int, int, function_callback<void()>) override {}
    bool IsKeyPushed(int) override { return false; }

private:
    int m_frame = 0;
    int m_x = 0, m_y = 0, m_decide = 0;
};

class QuietRoot : public IGameRoot {
public:
    void RequestQuit() override {}
    void ShowTip(CTooltipArea*, CSceneContext&) override {}
    void HideTip() override {}
    IFaceSource* GetFaceTable() override { return nullptr; }
    CSymbolManager* GetOverlaySymbols() override { return nullptr; }
};

// A destination that takes every blit and draws nothing.
class NoDrawPlane : public CFastPlane {
public:
    int Blt(int, CSurfaceInfo*, const BlitParams*, const void*) override { return 0; }
    int MorphBlt(int, CSurfaceInfo*, const MorphParams*, const void*) override { return 0; }
};

// A tween holder that starts again when it arrives, so the screen keeps moving.
class LoopingHolder : public CTweenHolder {
public:
    void Update(CSceneContext& ctx) override
    {
        if (Tween().StepForward())
            Tween().Rewind(false);
    }
};

struct Screen {
    Screen() : display(XRGB8888, 640, 480)
    {
        CFastDrawRegistry::SetCurrent(&display);
        CPlaneFactoryRegistry::SetFactory(ref_ptr<IPlaneFactory>(new CFastPlaneFactory(&display), true));
        platform::SetFontRasterizer(std::make_shared<platform::FakeFontRasterizer>());

        back = std::make_unique<CFastPlane>();
        back->CreateSurface(640, 480, false);
        sheet = CPlane();
        static_cast<CFastPlane*>(sheet.get())->CreateSurface(128, 128, true);
        sheet.get()->SetFillColor(0x80FF8040);
        sheet.get()->Clear(nullptr);
        Build();

        ctx.input = &input;
        ctx.gameRoot = ref_ptr<IGameRoot>(&root, false);
    }
    ~Screen()
    {
        delete tree;
        sheet.Release();
        platform::SetFontRasterizer(nullptr);
        CFastDrawRegistry::SetCurrent(nullptr);
        CPlaneFactoryRegistry::SetFactory(ref_ptr<IPlaneFactory>());
    }

    CSpriteValue Sprite(int i) const
    {
        CSpriteValue s;
        s.plane = sheet;
        s.rect = {(i % 4) * 32, (i / 4 % 4) * 32, (i % 4) * 32 + 32, (i / 4 % 4) * 32 + 32};
        s.offset = {16, 16};
        return s;
    }

    // Level 1: 8 panels; level 2: 4 sub-panels each; level 3: 15 objects each, some of them
    // containers (level 4). About 500 objects in all.
    void Build()
    {
        tree = new CGuiContainer();
        int n = 0;
        for (int p = 0; p < 8; ++p) {
            auto* panel = new CPanel();
            panel->SetX((p % 4) * 160);
            panel->SetY((p / 4) * 240);
            tree->AddChild(panel);
            for (int q = 0; q < 4; ++q) {
                auto* sub = new CPanel();
                sub->SetX((q % 2) * 80);
                sub->SetY((q / 2) * 120);
                panel->AddChild(sub, "sub" + std::to_string(q));
                for (int i = 0; i < 15; ++i, ++n)
                    sub->AddChild(MakeObject(i, n), "o" + std::to_string(i));
            }
        }
    }

    CGuiObject* MakeObject(int i, int n)
    {
        int x = (i % 5) * 16, y = (i / 5) * 36 + 16;
        CGuiObject* obj = nullptr;
        switch (i) {
        case 0: case 1: case 2: case 3: {
            auto* g = new CGraphicObject();
            g->SetSprite(Sprite(n));
            obj = g;
            break;
        }
        case 4: {
            auto* g = new CRotateGraphic();
            g->SetSprite(Sprite(n));
            g->SetAngle(n * 37);
            obj = g;
            break;
        }
        case 5: case 6: {
            auto* b = new CButton();
            b->SetHitRect({0, 0, 32, 16});
            obj = b;
            break;
        }
        case 7: {
            auto* t = new CTextObject();
            t->SetLabelText("Text");
            t->RenderAntialias2x();
            obj = t;
            break;
        }
        case 8: {
            auto* num = new CNumberObject();
            for (int d = 0; d < kNumberSpriteCount; ++d) {
                CSpriteValue s = Sprite(d);
                s.rect.right = s.rect.left + 8;
                s.rect.bottom = s.rect.top + 12;
                num->SetSprite(d, s);
            }
            num->SetValue(n * 97);
            obj = num;
            break;
        }
        case 9: {
            auto* gauge = new CGauge();
            auto* remain = new CRemainObject();
            gauge->SetCounter(remain);
            CSpriteValue bar = Sprite(n);
            bar.rect.bottom = bar.rect.top + 4;
            bar.offset = {0, 0};
            gauge->Bar().SetSprite(bar);
            gauge->SetMaxAndValue(n % 120, 120);
            obj = gauge;
            break;
        }
        case 10: {
            auto* ctrl = new CCtrlPanel();
            for (int pg = 0; pg < 3; ++pg) {
                auto* g = new CGraphicObject();
                g->SetSprite(Sprite(n + pg));
                ctrl->AddChild(g, "page" + std::to_string(pg));
            }
            ctrl->Select(n % 3);
            obj = ctrl;
            break;
        }
        case 11: case 12: {
            auto* holder = new LoopingHolder();
            auto* g = new CGraphicObject();
            g->SetSprite(Sprite(n));
            holder->SetChild(g);
            holder->Tween().start = CDrawState{0, 0, 255, 256, 256, 0};
            holder->Tween().end = CDrawState{30, 10, 128, 256, 256, 0};
            holder->Tween().length = 30;
            holder->Tween().edging = 100;
            holder->Tween().Rewind(false);
            obj = holder;
            break;
        }
        default: {
            // A level-4 container of two sprites.
            auto* box = new CPanel();
            for (int k = 0; k < 2; ++k) {
                auto* g = new CGraphicObject();
                g->SetSprite(Sprite(n + k));
                g->SetX(k * 8);
                box->AddChild(g, k ? "b" : "a");
            }
            obj = box;
            break;
        }
        }
        obj->SetX(x);
        obj->SetY(y);
        return obj;
    }

    void Frame(IPlaneSurface* destination)
    {
        input.Step();
        ctx.destination = destination;
        ctx.isUpdatePass = true;
        tree->Process(ctx);
        ctx.isUpdatePass = false;
        tree->Process(ctx);
    }

    CFixedPlaneDisplay display;
    std::unique_ptr<CFastPlane> back;
    CPlane sheet{static_cast<IPlaneSurface*>(nullptr)};
    CGuiContainer* tree = nullptr;
    SweepInput input;
    QuietRoot root;
    CSceneContext ctx;
};

void RunFrames(benchmark::State& state, bool draw)
{
    Screen screen;
    NoDrawPlane nothing;
    IPlaneSurface* destination = draw ? static_cast<IPlaneSurface*>(screen.back.get()) : &nothing;
    // Warm up: first uses may allocate (font caches, lazily made tables).
    for (int i = 0; i < 60; ++i)
        screen.Frame(destination);
    long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        screen.Frame(destination);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(frames ? static_cast<double>(g_allocations.load() - before) / frames : 0.0);
}

void BM_TreeOnly(benchmark::State& state) { RunFrames(state, false); }
void BM_WholeFrame(benchmark::State& state) { RunFrames(state, true); }

BENCHMARK(BM_TreeOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
