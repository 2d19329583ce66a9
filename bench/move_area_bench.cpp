// The move area and the route on a 40 x 40 field with rolling heights, costlier ground and
// units of both sides: the move-area walk and the route back from its farthest cell for move
// points 4..30, beside the literal recursive walk for the points it finishes in reasonable
// time; and one focus of the weapon ring (the detail panel filled for a weapon). Targets: walk
// and route each within 1 % of the 33 ms frame (0.33 ms), a focus within 10 % (3.3 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "game/gui/button.h"
#include "game/gui/gui_switch.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "game/map/command/move_states.h"
#include "game/map/rules/move_area.h"
#include "game/map/command/weapon_select.h"
#include "game/map/view/map_view.h"
#include "game/map/rules/map_weapon.h"
#include "tests/game/map/map_fixture.h"

namespace {

using namespace VDR;

constexpr int kMoveSide = 40;

struct MoveField {
    MoveField()
    {
        std::vector<oracle::Cell> cells = test::Grid(kMoveSide, kMoveSide);
        for (int y = 0; y < kMoveSide; ++y)
            for (int x = 0; x < kMoveSide; ++x)
                cells[static_cast<size_t>(y * kMoveSide + x)].height =
                    static_cast<int>(std::lround(1.5 * std::sin(x * 0.4) + 1.5 * std::cos(y * 0.3)));
        test::BuildMap(&world, cells);
        for (int i = 0; i < kMoveSide * kMoveSide; i += 7)
            world.GetCell(i)->terrain.moveCost = 2;  // rough ground here and there
        origin = kMoveSide / 2 * kMoveSide + kMoveSide / 2;
        mover = test::PlaceUnit(&world, 1, 0, origin);
        mover->status.battle[CBattleValues::kJump] = 2;
        for (int i = 0; i < 24; ++i)
            if (world.GetCell((i * 211 + 57) % (kMoveSide * kMoveSide))->unitId < 0)
                test::PlaceUnit(&world, 10 + i, i % 2, (i * 211 + 57) % (kMoveSide * kMoveSide));
        world.SetVariable(world_var::kActingUnit, 1);
    }
    // As the move-area state does: the unit's own cell is marked too, so the next clear
    // resets it.
    void Mark(int points)
    {
        world.ClearRouteMarks();
        world.markedCells.insert(origin);
        MarkMoveArea(world, origin, points);
    }
    // The marked cell with the fewest points left, the far end of the area.
    int FarCell() const
    {
        int best = origin, least = 1 << 30;
        for (int c : world.markedCells) {
            const int r = world.GetCell(c)->marks.routeCost;
            if (r >= 0 && r < least) {
                least = r;
                best = c;
            }
        }
        return best;
    }
    VDR::test::CSceneWorld world;
    CMapUnit* mover = nullptr;
    int origin = 0;
};

// The walk as first written: it revisits a cell whenever it arrives with more points left.
struct LiteralMoveWalk {
    CSlgWorld& world;
    std::int64_t limit;
    int side;
    std::vector<int> move;
    std::set<int> marked;

    int TestStep(const CGridCell* cell, std::int64_t fromHeight, std::int64_t remaining)
    {
        if (!cell || cell->terrain.moveCost > remaining)
            return 0;
        if (std::llabs(static_cast<std::int64_t>(cell->terrain.height) - fromHeight) > limit)
            return 0;
        if (cell->unitId >= 0) {
            const CMapUnit* u = world.FindUnit(cell->unitId);
            return u && u->side == side ? 2 : 0;
        }
        return 2;
    }
    void Mark(int index, std::int64_t remaining)
    {
        CGridCell* cell = world.GetCell(index);
        if (!cell || remaining < 0)
            return;
        int& value = move[static_cast<size_t>(index)];
        if (value >= 0 && value >= remaining)
            return;
        value = static_cast<int>(remaining);
        for (int i = 0; i < 4; ++i) {
            CGridCell* n = world.GetCell(cell->terrain.links[i]);
            if (TestStep(n, cell->terrain.height, remaining) == 2) {
                marked.insert(n->index);
                Mark(n->index, remaining - n->terrain.moveCost);
            }
        }
    }
};

void BM_MoveArea(benchmark::State& state)
{
    MoveField f;
    const int points = static_cast<int>(state.range(0));
    for (auto _ : state) {
        f.Mark(points);
        benchmark::DoNotOptimize(f.world.markedCells.size());
    }
    state.counters["cells"] = static_cast<double>(f.world.markedCells.size());
}
BENCHMARK(BM_MoveArea)->DenseRange(4, 30, 2)->Unit(benchmark::kMicrosecond);

void BM_LiteralMoveWalk(benchmark::State& state)
{
    MoveField f;
    const int points = static_cast<int>(state.range(0));
    const int n = f.world.map->CellCount();
    for (auto _ : state) {
        LiteralMoveWalk walk{f.world, GetHeightLimit(f.mover, f.world), 0, std::vector<int>(static_cast<size_t>(n), -1), {}};
        walk.Mark(f.origin, points);
        benchmark::DoNotOptimize(walk.marked.size());
    }
}
// Beyond these the literal walk takes seconds per call.
BENCHMARK(BM_LiteralMoveWalk)->DenseRange(4, 12, 2)->Unit(benchmark::kMicrosecond);

// The route back from the area's far end to the unit (the walk itself is not timed).
void BM_Route(benchmark::State& state)
{
    MoveField f;
    const int points = static_cast<int>(state.range(0));
    f.Mark(points);
    const int destination = f.FarCell();
    size_t steps = 0;
    for (auto _ : state) {
        f.world.ctx.valueStack.clear();
        CRouteState::PushRoute(f.world, f.world.ctx, destination);
        steps = f.world.ctx.valueStack.size();
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps"] = static_cast<double>(steps > 0 ? steps - 1 : 0);
}
BENCHMARK(BM_Route)->DenseRange(4, 30, 2)->Unit(benchmark::kMicrosecond);

// The detail panel as the definitions build it: nine texts and two condition pictures.
CPanel* MakeWeaponDetail()
{
    auto* panel = new CPanel();
    for (const char* name : {"WEAPONNAME", "HIT_REVISION", "CT_REVISION", "EN_SPEND", "EN_MAX", "TAMA_ALL", "TAMA_NOW",
                             "KIRYOKU_WANT", "KIRYOKU_NOW"})
        panel->AddChild(new CTextObject(), name);
    for (const char* name : {"ETC1", "ETC2"}) {
        auto* pic = new CCtrlPanel();
        for (const char* page : {"UP_STR", "UP_MGC", "UP_HIT", "UP_AVOID", "UP_TOUGH", "UP_SKILL", "UP_KI"})
            pic->AddChild(new CButton(), page);
        panel->AddChild(pic, name);
    }
    return panel;
}

// One focus: the detail panel filled for the focused weapon, alternating between two weapons
// so that every text changes.
void BM_WeaponFocus(benchmark::State& state)
{
    MoveField f;
    auto make = [&](int id, int kind, int en, int ammo) {
        auto w = CreateWeapon(kind);
        w->definition.kind = kind;
        w->definition.name = "W" + std::to_string(id);
        w->definition.enCost = en;
        w->definition.ammunition = ammo;
        w->definition.hitCorrection = id % 7 - 3;
        w->definition.moraleNeed = 110;
        w->definition.allRangeMin = 1;
        w->definition.allRangeMax = 3;
        CWeapon* raw = w.get();
        f.world.AddWeapon(id, std::move(w));
        f.mover->status.weaponIds.push_back(id);
        return raw;
    };
    CWeapon* a = make(100, weapon_kind::FIGHT, 40, 0);
    CWeapon* b = make(101, weapon_kind::MAGIC, 0, 6);
    f.mover->status.morale = 100;
    std::unique_ptr<CPanel> detail(MakeWeaponDetail());
    bool second = false;
    for (auto _ : state) {
        CWeaponSelectState::FillDetail(*detail, second ? *b : *a, *f.mover, false);
        second = !second;
    }
}
BENCHMARK(BM_WeaponFocus)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
