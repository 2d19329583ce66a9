// One frame of a screen of about 500 objects, four levels deep: alpha sprites (some turned),
// buttons under a moving pointer, texts, numbers, gauges, a control panel and tweened holders.
// Two figures: the tree alone (a destination that draws nothing) and the whole frame on a
// 640 x 480 XRGB8888 back plane. The counter allocs_per_frame reports heap allocations made
// while frames run, which should be none in steady state.
//
// Beside it, the map screen's effect layer on the sample game's data: the two message windows
// with a three-line message, the turn display sliding in and flashing at each phase change, the
// two forecast panels filled, and 20 (or 60) map effect clips running, restarted as each plays
// out. Update plus draw should stay within 3 % of the 33 ms frame (about 1 ms).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_spread.h"
#include "bench/generated_scripts.h"
#include "engine/files/data_file.h"
#include "game/adventure/message_window.h"
#include "game/data/face_table.h"
#include "game/gui/gui_def.h"
#include "game/gui/yes_no_dialog.h"
#include "game/map/states/clip_state.h"
#include "game/map/view/effect_layer.h"
#include "game/map/events/map_screen.h"
#include "game/map/view/forecast_panel.h"
#include "game/map/world/map_unit.h"
#include "game/map/view/turn_display.h"
#include "game/map/world/world.h"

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
#include "tests/game/map/map_fixture.h"
#include "platform/fake_font_rasterizer.h"

namespace {

// Counts successful and failed calls of the operator new below, for the whole program. The run
// functions read it before and after their timed loop and report the difference. It is
// constant-initialised, so allocations made while other static objects are built already find it
// ready.
std::atomic<long> g_allocations{0};

} // namespace

// Replaces the global operator new for the whole program. The library's default array and nothrow
// forms call this one, so they are counted too; direct malloc calls and over-aligned allocations
// are not.
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, while operator new must
    // return a real pointer for size 0. So a zero request becomes one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both delete forms must hand it to free.
// The default array deletes end up here as well.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace orvascoEngine;
using namespace VDR;

// The pointer sweeps the screen; the decide button is pushed and released now and then.
class SweepInput : public IGameInput {
public:
    // Call this once per frame, before the tree runs, so that the update pass and the draw pass
    // see the same pointer and button.
    void Step()
    {
        ++m_frame;
        // The pointer moves 7 pixels right and 3 down per frame and wraps at the screen edges:
        // frame 100 gives x = 700 % 640 = 60 and y = 300. The whole path repeats after 640 frames.
        m_x = (m_frame * 7) % 640;
        m_y = (m_frame * 3) % 480;
        int phase = m_frame % 20;
        // One click per 20 frames: pushed on phase 5, held (1) on 6 and 7, released on 8, and 0 on
        // the others. Push and release last a single frame each, as a real click would show them.
        m_decide = phase == 5 ? kButtonPushed : (phase == 8 ? kButtonReleased : (phase > 5 && phase < 8 ? 1 : 0));
    }
    // Only button type 0 reports the click; other types read as not pressed.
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

// The root for the plain object tree: it has no face table and no overlay symbols to give, and it
// ignores tips and quit requests.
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
    // Only the two blit calls are cut off, so a run onto this plane still pays for the walk
    // through the tree and for all that the objects work out before they blit.
    int Blt(int, CSurfaceInfo*, const BlitParams*, const void*) override { return 0; }
    int MorphBlt(int, CSurfaceInfo*, const MorphParams*, const void*) override { return 0; }
};

// A tween holder that starts again when it arrives, so the screen keeps moving.
class LoopingHolder : public CTweenHolder {
public:
    // Steps the tween itself and does not call the base Update. A true result from StepForward is
    // taken as the arrival, and the rewind follows in the same update, so the holder never rests
    // at its end.
    void Update(CSceneContext& ctx) override
    {
        if (Tween().StepForward())
            Tween().Rewind(false);
    }
};

// The screen under test with everything it needs. It registers its display, plane factory and font
// rasterizer process-wide and clears them when it goes, so two screens must not be alive at once.
struct Screen {
    Screen() : display(XRGB8888, 640, 480)
    {
        // The display and the factory have to be registered before the first plane is made, since
        // the planes below depend on them.
        CFastDrawRegistry::SetCurrent(&display);
        CPlaneFactoryRegistry::SetFactory(ref_ptr<IPlaneFactory>(new CFastPlaneFactory(&display), true));
        platform::SetFontRasterizer(std::make_shared<platform::FakeFontRasterizer>());

        back = std::make_unique<CFastPlane>();
        back->CreateSurface(640, 480, false);
        // Assigned only now, when the factory is registered. The cast on the next line relies on
        // that factory making CFastPlane objects.
        sheet = CPlane();
        static_cast<CFastPlane*>(sheet.get())->CreateSurface(128, 128, true);
        sheet.get()->SetFillColor(0x80FF8040);
        sheet.get()->Clear(nullptr);
        // Comes after the sheet is filled, because each sprite built here takes the sheet as its
        // plane.
        Build();

        ctx.input = &input;
        // The root is a member of this struct, so it is passed with false, where objects made with
        // new are passed with true.
        ctx.gameRoot = ref_ptr<IGameRoot>(&root, false);
    }
    ~Screen()
    {
        // The order matters: the tree's sprites refer to the sheet, so the tree goes first, then
        // the sheet, while the display and factory are still registered. Left to member
        // destruction, the sheet would go only after both were cleared.
        delete tree;
        sheet.Release();
        platform::SetFontRasterizer(nullptr);
        CFastDrawRegistry::SetCurrent(nullptr);
        CPlaneFactoryRegistry::SetFactory(ref_ptr<IPlaneFactory>());
    }

    // Cuts one 32 x 32 cell from the 4 x 4 grid of the 128 x 128 sheet, with its offset at the
    // cell's middle. The index wraps after 16 cells: i = 21 gives column 1 and row 5 % 4 = 1, so
    // the rectangle is {32, 32, 64, 64}.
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
        // The panels tile the screen in 160 x 240 fields and their sub-panels in 80 x 120 fields;
        // panel 5 sits at (160, 240). The counter n runs on across all sub-panels, from 0 to 479,
        // so that equal places in different sub-panels get different contents. Child names repeat
        // between parents and are unique only within one.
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

    // The place i (0 to 14) picks the kind of object and its position, while the running number n
    // varies its picture or value. The caller must add the result to a container, as nothing here
    // keeps it.
    CGuiObject* MakeObject(int i, int n)
    {
        // Five columns 16 apart and three rows 36 apart, relative to the sub-panel: i = 7 lands at
        // (32, 52). The last place, i = 14, is at (64, 88), still inside the 80 x 120 field.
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
            // No sprite is set on the button; this rectangle is what the sweeping pointer can
            // meet.
            b->SetHitRect({0, 0, 32, 16});
            obj = b;
            break;
        }
        case 7: {
            auto* t = new CTextObject();
            t->SetLabelText("Text");
            // The label is set first, then rendered once while the tree is built, with the fake
            // rasterizer that the constructor installed.
            t->RenderAntialias2x();
            obj = t;
            break;
        }
        case 8: {
            auto* num = new CNumberObject();
            // Each number picture is the top left 8 x 12 pixels of its own sheet cell; d = 3 gives
            // {96, 0, 104, 12}. Sprite wraps the index, so the loop may run past 16.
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
            // The pages are added before one of them is selected by its index.
            ctrl->Select(n % 3);
            obj = ctrl;
            break;
        }
        case 11: case 12: {
            auto* holder = new LoopingHolder();
            auto* g = new CGraphicObject();
            g->SetSprite(Sprite(n));
            holder->SetChild(g);
            // Only the first three fields differ between start and end (0 to 30, 0 to 10, 255 to
            // 128), so only these change while the tween runs.
            holder->Tween().start = CDrawState{0, 0, 255, 256, 256, 0};
            holder->Tween().end = CDrawState{30, 10, 128, 256, 256, 0};
            holder->Tween().length = 30;
            holder->Tween().edging = 100;
            // Rewound after start, end and length are set, so the first run already uses them.
            holder->Tween().Rewind(false);
            obj = holder;
            break;
        }
        // Reached for places 13 and 14.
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

    // One frame as the game runs it: the input moves on, then the same tree is processed twice,
    // first to update and then to draw. The flag in the context tells the passes apart, so the
    // draw pass shows the state the update has just reached.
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
    // Starts from an explicit null surface: members are built before the constructor body
    // registers the plane factory, so no plane can be made yet.
    CPlane sheet{static_cast<IPlaneSurface*>(nullptr)};
    // Owned by this struct and deleted in the destructor; the panels and objects go with it.
    CGuiContainer* tree = nullptr;
    SweepInput input;
    QuietRoot root;
    // Declared after the input and the root it points to, so it is destroyed before them.
    CSceneContext ctx;
};

// The library may call this several times while it looks for a good iteration count. Each call
// builds and warms up its own screen, so no state carries over between runs.
void RunFrames(benchmark::State& state, bool draw)
{
    Screen screen;
    NoDrawPlane nothing;
    IPlaneSurface* destination = draw ? static_cast<IPlaneSurface*>(screen.back.get()) : &nothing;
    // Warm up: first uses may allocate (font caches, lazily made tables).
    for (int i = 0; i < 60; ++i)
        screen.Frame(destination);
    // Read after the build and the warm-up, so their allocations stay out of the figure.
    long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        screen.Frame(destination);
        ++frames;
    }
    // The right side is evaluated before the counter's map entry is made, so that entry is not
    // counted here. For example, 5 allocations over 1000 frames give 0.005; the test for zero
    // frames avoids a division by zero.
    state.counters["allocs_per_frame"] =
        benchmark::Counter(frames ? static_cast<double>(g_allocations.load() - before) / frames : 0.0);
}

void BM_TreeOnly(benchmark::State& state) { RunFrames(state, false); }
void BM_WholeFrame(benchmark::State& state) { RunFrames(state, true); }

// --- the map screen's effect layer on the sample game ---

std::filesystem::path LayerDemoFolder()
{
    // The environment variable wins; otherwise the folder is found from this source file's path as
    // compiled. A relative compile path therefore works only from the directory the build used.
    const char* source = std::getenv("VDR_SOURCE_DIR");
    return (source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / "..") / "demo";
}

// Like QuietRoot, but it hands out a face table. It only borrows the table, which must outlive it.
class LayerRoot : public IGameRoot {
public:
    explicit LayerRoot(IFaceSource* faces) : m_faces(faces) {}
    void RequestQuit() override {}
    void ShowTip(CTooltipArea*, CSceneContext&) override {}
    void HideTip() override {}
    IFaceSource* GetFaceTable() override { return m_faces; }
    CSymbolManager* GetOverlaySymbols() override { return nullptr; }

private:
    IFaceSource* m_faces;
};

// The sample game's map-effect clips that scripts, arrivals, exits and exchanges play.
const char* const kLayerClipNames[] = {"ARIVE", "ARIVE_BOSS", "ARIVE_DUSKMARA", "BOM", "BEACON", "EXIT", "BASHI",
                                       "MISS_R", "MISS_L", "DEF", "CRITY", "ENGO_ATK", "ENGO_DEF"};

// The display and the sample game's folder, set before the screen's members are made and
// cleared after they are gone (a base is destroyed after the members).
struct LayerDisplay {
    LayerDisplay() : display(XRGB8888, 640, 480)
    {
        CFastDrawRegistry::SetCurrent(&display);
        CPlaneFactoryRegistry::SetFactory(ref_ptr<IPlaneFactory>(new CFastPlaneFactory(&display), true));
        // The file names that MapLayerScreen loads are relative, such as data1/gui/slg.xml, and
        // resolve against this folder.
        SetBaseFolder(LayerDemoFolder().string());
    }
    ~LayerDisplay()
    {
        CFastDrawRegistry::SetCurrent(nullptr);
        CPlaneFactoryRegistry::SetFactory(ref_ptr<IPlaneFactory>());
        ResetBaseFolder();
    }
    CFixedPlaneDisplay display;
};

// Builds the map screen's layer once and then only replays it. Problems while building do not stop
// the constructor; they show up as missing windows or clips, which Complete checks afterwards.
struct MapLayerScreen : LayerDisplay {
    explicit MapLayerScreen(int clipCount) : root(&faces)
    {
        back = std::make_unique<CFastPlane>();
        back->CreateSurface(640, 480, false);

        // All files are read before any part is made: the part makers read the definitions through
        // the world, and the clips come from the symbols.
        LoadFaceMap(&faces, "data1/db/facemap.xml");
        definitions.LoadFile("data1/gui/slg.xml");
        symbols.LoadFile("data1/map/effect.xml");
        world.guiDef = &definitions;
        world.symbols = &symbols;
        world.ctx.gameRoot = ref_ptr<IGameRoot>(&root, false);
        world.ctx.input = &input;
        world.effectLayer = &layer;

        // The parts as the game's services make them.
        MapScreenParts parts;
        // The makers return a new object already initialised from the world's definitions, so
        // world.guiDef must be set before the layer can call them.
        parts.forecastPanel = [](int side, CSlgWorld& w) -> CGuiObject* {
            auto* panel = new CForecastPanel(side);
            panel->OnInit(*w.guiDef);
            return panel;
        };
        parts.yesNoDialog = [](CSlgWorld& w) -> CGuiObject* {
            auto* dialog = new CYesNoDialog();
            dialog->OnInit(*w.guiDef);
            return dialog;
        };
        SetUpMapScreen(layer, world, &definitions, parts);

        layer.ShowMessageWindows(true);
        for (int side : {0, 1}) {
            // A child that is not a message window is left out, and Complete then finds fewer than
            // two windows.
            if (auto* window = dynamic_cast<CMessageWindow*>(layer.MessageSwitch().GetChild(side))) {
                window->SetMessage(side, 0, vdr_bench::ThreeLineMessage(side), false, world);
                window->SetSpeaking(side == 0);
                windows.push_back(window);
            }
        }
        for (int side : {0, 1}) {
            units[side].id = side;
            units[side].side = side;
            units[side].status.faceNumber = side;
            units[side].status.level = 20 + side;
            units[side].status.battle[CBattleValues::kHp] = 3200;
            units[side].status.battle[CBattleValues::kEn] = 180;
            // Each panel is filled from its unit before it is shown. The units are members, so the
            // pointer stays valid as long as the screen does.
            FillForecastPanel(layer, side, &units[side], kForecastHitRate, 75, 1400, 20);
            ShowPanelItem(layer, true, side);
        }
        if (layer.turnDisplay)
            layer.turnDisplay->Slide(true);

        for (int i = 0; i < clipCount; ++i) {
            // The 13 names are used in turn, so clip 13 is ARIVE again. An unknown name gives null
            // and is skipped, which makes the count in Complete fall short.
            CClipState* clip = symbols.CreateClipByName(kLayerClipNames[i % std::size(kLayerClipNames)]);
            if (!clip)
                continue;
            layer.InsertEffect(i, clip);
            // The clip is looked up again by its key i, so it must have been inserted first.
            layer.AttachEffect(*layer.FindEffect(i), &layer, i);
            // Ten columns 60 apart, with rows 90 apart that wrap at 300 so they stay on the
            // screen: clip 47 is at x = 40 + 7 * 60 = 460 and y = 80 + 360 % 300 = 140.
            clip->SetX(40 + (i % 10) * 60);
            clip->SetY(80 + (i / 10) * 90 % 300);
            clip->Reset(world);
            // Staggered, so clips end and restart on different frames.
            for (int f = 0; f < i % 7; ++f) {
                world.ctx.isUpdatePass = true;
                clip->Process(world);
            }
            clips.push_back(clip);
        }
    }
    ~MapLayerScreen()
    {
        // The layer is declared after the world and so is destroyed before it; clearing the
        // pointer keeps the world from holding a layer that is gone.
        world.effectLayer = nullptr;
        world.ctx.gameRoot = ref_ptr<IGameRoot>();
    }

    // What was checked before timing: every part in place, every clip made. Asking for a
    // forecast panel builds it if its maker has not run yet, so this is not const.
    bool Complete(int clipCount)
    {
        // The size test comes first, so windows[0] is read only when both windows exist. Comparing
        // the layer's own effect count as well shows that every clip was stored under a separate
        // key.
        return windows.size() == 2 && windows[0]->Text() && !windows[0]->Text()->GetLabelText().empty() &&
               layer.turnDisplay && layer.turnDisplay->Panel() && layer.ForecastPanel(0) && layer.ForecastPanel(1) &&
               layer.FindChild(CEffectLayer::kLeftForecastKey) && layer.FindChild(CEffectLayer::kMessageKey) &&
               static_cast<int>(clips.size()) == clipCount && static_cast<int>(layer.Effects().size()) == clipCount;
    }

    void Frame(IPlaneSurface* destination)
    {
        ++frame;
        // A phase change every two seconds flashes the turn display.
        if (frame % 60 == 0 && layer.turnDisplay)
            layer.turnDisplay->Reset(world);
        world.ctx.destination = destination;
        world.ctx.isUpdatePass = true;
        layer.Process(world);
        world.ctx.isUpdatePass = false;
        layer.Process(world);
        // Runs after the draw pass, so a clip's last picture is still drawn before it starts
        // again. The loop uses plain pointers, so the layer must keep clips that have played out.
        for (CClipState* clip : clips)
            if (clip->HasPlayedOut())
                clip->Reset(world);
    }

    std::unique_ptr<CFastPlane> back;
    CFaceTable faces;
    LayerRoot root;
    // Never stepped on this screen: the pointer rests at (0, 0) and no button is pressed.
    SweepInput input;
    CGuiDef definitions;
    CSlgSymbolManager symbols;
    VDR::test::CSceneWorld world;
    CEffectLayer layer;
    CMapUnit units[2];
    std::vector<CMessageWindow*> windows;
    std::vector<CClipState*> clips;
    int frame = 0;
};

// Takes every blit, draws nothing and counts them.
class CountingPlane : public NoDrawPlane {
public:
    // The comma expression counts the blit and then returns 0, the same result as the base class.
    int Blt(int, CSurfaceInfo*, const BlitParams*, const void*) override { return ++blits, 0; }
    int MorphBlt(int, CSurfaceInfo*, const MorphParams*, const void*) override { return ++blits, 0; }
    int blits = 0;
};

void RunLayerFrames(benchmark::State& state, bool draw)
{
    // The clip count comes from the Arg values at the registrations below.
    const int clipCount = static_cast<int>(state.range(0));
    // Checked by full path, because the base folder is set only when the screen is built. Without
    // the files the run is reported as skipped instead of timing an empty layer.
    if (!std::filesystem::exists(LayerDemoFolder() / "data1" / "gui" / "slg.xml")) {
        state.SkipWithError("no sample game");
        return;
    }
    MapLayerScreen screen(clipCount);
    if (!screen.Complete(clipCount)) {
        state.SkipWithError("the map screen's parts or clips were not all made from the sample game");
        return;
    }
    NoDrawPlane nothing;
    IPlaneSurface* destination = draw ? static_cast<IPlaneSurface*>(screen.back.get()) : &nothing;
    for (int i = 0; i < 60; ++i)
        screen.Frame(destination);
    // Every part and clip draws: the windows, both panels and the turn display at least once each.
    CountingPlane counter;
    screen.Frame(&counter);
    // With 20 clips at least 24 blits are needed. This is a total, so it cannot tell which part
    // failed to draw.
    if (counter.blits < clipCount + 4) {
        state.SkipWithError("the layer drew fewer pictures than it has parts and clips");
        return;
    }
    // Read after the counting frame, so that frame is not part of the allocation figure.
    long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        screen.Frame(destination);
        ++frames;
    }
    state.counters["blits_per_frame"] = counter.blits;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(frames ? static_cast<double>(g_allocations.load() - before) / frames : 0.0);
    state.counters["clips"] = clipCount;
}

void BM_MapEffectLayerTreeOnly(benchmark::State& state) { RunLayerFrames(state, false); }
void BM_MapEffectLayerFrame(benchmark::State& state) { RunLayerFrames(state, true); }

BENCHMARK(BM_TreeOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);
// Each Arg makes a separate benchmark, one with 20 clips and one with 60.
BENCHMARK(BM_MapEffectLayerTreeOnly)->Arg(20)->Arg(60)->Unit(benchmark::kMicrosecond)->Apply(vdr_bench::Spread);
BENCHMARK(BM_MapEffectLayerFrame)->Arg(20)->Arg(60)->Unit(benchmark::kMicrosecond)->Apply(vdr_bench::Spread);

} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
