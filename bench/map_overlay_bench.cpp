// The map view's frame on a 40 x 40 diamond map scrolled to its middle, with 30 animated unit
// sprites, drawn on a 640 x 480 XRGB8888 back plane: update and draw with grid, both ranges and
// the highlight on, with all of them off, and on the same view without overlay elements and
// sprites (the difference is what overlays and sprites cost). Targets: overlays and sprites
// within 10 % of the 33 ms frame all on, 1 % all off. The counter allocs_per_frame reports heap
// allocations while frames run, which should be none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/plane_display.h"
#include "game/gui/game_input.h"
#include "game/gui/graphic_object.h"
#include "game/map/view/map_view.h"
#include "game/map/view/unit_sprite.h"
#include "game/map/world/world.h"
#include "tests/game/map/map_fixture.h"

namespace {

// Measures what one frame of the map view costs in time and heap allocations. RunViewFrames builds
// a DiamondView, sets its switches, runs warm-up frames and then times Frame, which moves the
// pointer and sends the map through an update pass and a draw pass. The replaced global operator
// new adds to one process-wide counter, and the difference across the timed loop becomes the
// reported figure. DiamondView registers its display, plane factory and grid flag globally, so one
// view must be gone before the next is built.
std::atomic<long> g_overlayAllocations{0};

} // namespace

// The default array and nothrow forms of new forward here, so they are counted too; direct malloc
// calls and over-aligned new are not.
void* operator new(std::size_t size)
{
    // Relaxed order is enough, because only the total matters and no other data is published
    // through the counter.
    g_overlayAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Memory comes from malloc above, so both the plain and the sized delete must hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace orvascoEngine;
using namespace VDR;

constexpr int kDiamondSide = 40;
constexpr int kSprites = 30;

// The pointer circles over the middle of the screen; no button is held (no drag).
class CirclingInput : public IGameInput {
public:
    void Step()
    {
        ++m_frame;
        // The position depends on the frame number alone, so runs follow the same path. x stays in
        // 240 to 399 and y in 180 to 299; frame 1 gives 253, 187.
        m_x = 320 + (m_frame * 13) % 160 - 80;
        m_y = 240 + (m_frame * 7) % 120 - 60;
    }
    int GetButton(int) override { return 0; }
    void ResetMouse() override {}
    bool IsLocked() const override { return false; }
    void SetLocked(bool) override {}
    void GetPointerPos(int* x, int* y) const override
    {
        *x = m_x;
        *y = m_y;
    }
    void SetPointerPos(int, int) override {}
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
    int m_x = 320, m_y = 240;
};

// A four-frame clip: each update pass shows the next frame of a strip.
class CStripClip : public CGraphicObject {
public:
    explicit CStripClip(const CSpriteValue& strip) : m_strip(strip) { SetSprite(strip); }
    void Process(CSceneContext& ctx) override
    {
        // The update pass only moves the source rectangle and the draw pass only draws, so a frame
        // is never advanced twice.
        if (ctx.isUpdatePass) {
            m_frame = (m_frame + 1) % 4;
            // Counted from the stored strip, not from the current rectangle, so offsets do not add
            // up: frame 2 of a strip at 0 covers 64 to 96, and frame 3 is followed by 0 again.
            Sprite().rect.left = m_strip.rect.left + m_frame * 32;
            Sprite().rect.right = Sprite().rect.left + 32;
        } else if (IsVisible()) {
            Draw(ctx);
        }
    }

private:
    CSpriteValue m_strip;
    int m_frame = 0;
};

struct DiamondView {
    // overlays: every cell gets its range overlay and 30 of them a unit sprite.
    explicit DiamondView(bool overlays) : display(XRGB8888, 640, 480)
    {
        // The display and factory are registered before any plane is made; the cast on the sheet
        // below relies on CPlane() yielding a CFastPlane.
        CFastDrawRegistry::SetCurrent(&display);
        CPlaneFactoryRegistry::SetFactory(ref_ptr<IPlaneFactory>(new CFastPlaneFactory(&display), true));
        back = std::make_unique<CFastPlane>();
        back->CreateSurface(640, 480, false);
        sheet = CPlane();
        static_cast<CFastPlane*>(sheet.get())->CreateSurface(320, 128, true);
        sheet.get()->SetFillColor(0x80FF8040);
        sheet.get()->Clear(nullptr);
        for (int i = 0; i < kGridGraphicCount; ++i) {
            squares[i] = std::make_unique<CGraphicObject>();
            CSpriteValue s;
            s.plane = sheet;
            s.rect = {i * 64, 64, i * 64 + 64, 96};
            squares[i]->SetSprite(s);
        }

        world.SetMap(make_ref<CSlgMap>());
        CSlgMap& map = *world.map;
        for (int i = 0; i < kGridGraphicCount; ++i)
            map.overlaySettings.graphics[i] = squares[i].get();
        map.overlaySettings.heightReach = 10;
        map.overlaySettings.wholeMin = 1;
        map.overlaySettings.wholeMax = 6;
        map.overlaySettings.coreMin = 1;
        map.overlaySettings.coreMax = 3;
        const int n = kDiamondSide * kDiamondSide;
        // 20 * 40 + 20 = 820, the cell at column 20, row 20.
        const int middle = kDiamondSide / 2 * kDiamondSide + kDiamondSide / 2;
        map.cells.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int cx = i % kDiamondSide, cy = i / kDiamondSide;
            auto cell = std::make_unique<CMapCell>();
            // One column further moves a cell 32 right and 16 down, one row further 32 left and 16
            // down; the middle cell lands at 0, 640.
            cell->SetX((cx - cy) * 32);
            cell->SetY((cx + cy) * 16);
            if (overlays) {
                cell->CreateOverlay();
                CCellMarks* o = &cell->Model().marks;
                const int d = std::abs(cx - kDiamondSide / 2) + std::abs(cy - kDiamondSide / 2);
                // d counts steps along columns and rows from the middle. The cost left falls from
                // 8 at the middle to 0 at d = 8, and -1 marks the cells beyond.
                o->routeCost = d <= 8 ? 8 - d : -1;
                o->cost = d;
                o->steps = d;
                o->heightDiff = 0;
            }
            map.SetCell(std::move(cell), i);
        }
        if (overlays) {
            for (int k = 0; k < kSprites; ++k) {
                // Six columns by five rows, on every second cell so that no two units share one: k
                // = 0 gives 654 (column 14, row 16), k = 29 gives 984 (column 24, row 24).
                const int cell = middle + (k % 6 - 3) * 2 + (k / 6 - 2) * 2 * kDiamondSide;
                auto unit = std::make_unique<CMapUnit>();
                unit->id = k + 1;
                unit->side = k % 2;
                unit->placement.cell = cell;
                unit->placement.facing = k % 4;
                unit->placement.actionState = k % 3 == 0 ? 4 : 0;
                world.AddUnit(k + 1, std::move(unit), true);
                auto sprite = std::make_unique<CUnitSprite>();
                sprite->unitId = k + 1;
                auto* set = new CUnitSpriteAnimations();
                for (int slot = 0; slot < CUnitSpriteAnimations::kSlots; ++slot) {
                    CSpriteValue strip;
                    strip.plane = sheet;
                    // Even slots use the strip at the top of the sheet and odd slots the one below
                    // it; both end above y = 64, where the grid squares begin.
                    strip.rect = {0, (slot % 2) * 32, 32, (slot % 2) * 32 + 32};
                    strip.offset = {16, 28};
                    set->SetSlot(new CStripClip(strip), slot);
                }
                sprite->AddChild(set, 0);
                DrawnCell(world, cell)->SetUnit(k + 1, sprite.release());
            }
        }
        map.CenterOnCell(middle);
        world.ctx.input = &input;
        world.ctx.destination = back.get();
    }
    ~DiamondView()
    {
        // The map, units and sheet go while the display and factory are still registered. The
        // registries are cleared afterwards, since the display they point to dies with this view.
        world.map.Release();
        world.units.clear();
        sheet.Release();
        CFastDrawRegistry::SetCurrent(nullptr);
        CPlaneFactoryRegistry::SetFactory(ref_ptr<IPlaneFactory>());
        MapGridFlag = 0;
    }
    void Switch(bool on)
    {
        COverlaySettings& s = world.map->overlaySettings;
        // The grid flag is a global, unlike the other three switches, which belong to this map's
        // settings.
        MapGridFlag = on ? 1 : 0;
        s.moveRange = s.weaponRange = s.highlight = on;
    }
    void Frame()
    {
        input.Step();
        world.ctx.isUpdatePass = true;
        world.map->Process(world);
        world.ctx.isUpdatePass = false;
        world.map->Process(world);
    }

    CFixedPlaneDisplay display;
    std::unique_ptr<CFastPlane> back;
    // Members are built before the constructor body registers the factory, so the plane starts
    // null and is assigned there.
    CPlane sheet{static_cast<IPlaneSurface*>(nullptr)};
    std::unique_ptr<CGraphicObject> squares[kGridGraphicCount];
    CirclingInput input;
    // Declared last and so destroyed first: its context points at the input and the back plane
    // above.
    VDR::test::CSceneWorld world;
};

void RunViewFrames(benchmark::State& state, bool overlays, bool on)
{
    DiamondView view(overlays);
    view.Switch(on);
    // Warm up: first uses may allocate.
    for (int i = 0; i < 30; ++i)
        view.Frame();
    // Read after the warm-up, so building the scene and first-use allocations stay out of the
    // figure.
    const long before = g_overlayAllocations.load();
    long frames = 0;
    for (auto _ : state) {
        view.Frame();
        ++frames;
    }
    // Averaged over the timed frames, so one allocation in 1000 frames shows as 0.001; with no
    // frames run it reports 0 instead of dividing by zero.
    state.counters["allocs_per_frame"] =
        benchmark::Counter(frames ? static_cast<double>(g_overlayAllocations.load() - before) / frames : 0.0);
}

void BM_ViewAllOn(benchmark::State& state) { RunViewFrames(state, true, true); }
// The marks and the 30 units are still in the scene here; only the grid, ranges and highlight are
// off.
void BM_ViewAllOff(benchmark::State& state) { RunViewFrames(state, true, false); }
void BM_ViewBare(benchmark::State& state) { RunViewFrames(state, false, false); }

// In this unit the 33 ms frame is 33000, so the targets are 3300 with all on and 330 with all off,
// each after subtracting the bare view.
BENCHMARK(BM_ViewAllOn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewAllOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewBare)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
