// Fuzzes the map-file reader. An accepted map is flooded and shape-walked up to range 8 from
// every cell; a refused one must leave no cell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/map/rules/reach.h"
#include "game/map/view/map_view.h"
#include "game/map/world/world.h"
#include "tests/game/gui/gui_test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace VDR;
    std::string text(reinterpret_cast<const char*>(data), size);
    CSlgWorld world;
    world.SetMap(orvascoEngine::make_ref<CSlgMap>());
    if (!world.map->LoadText(text, "fuzz")) {
        if (world.map->CellCount() != 0)
            std::abort();
        return 0;
    }
    // The view as an object of the tree: a frame's update and draw passes, a drag and the
    // pointer entering every cell.
    {
        VDR::test::TestContext t;
        t.input.Frame(10, 10, kButtonDragging);
        world.map->Process(t.Update());
        t.input.Frame(-2000000000, 2000000000, kButtonDragging);
        world.map->Process(t.Update());
        for (int i = 0; i < world.map->CellCount(); ++i)
            DrawnCell(world, i)->SetState(1);
        world.map->Process(t.Update());
        world.map->Process(t.Draw());
        mapCursorEnabled = 1;
    }
    CWeapon diamond;
    diamond.definition.f = true;
    diamond.definition.allRangeMax = 8;
    diamond.definition.height = 3;
    CWeapon lines = diamond;
    lines.definition.fieldShape = map_weapon_shape::LINE;
    lines.definition.allRangeMin = 5;
    for (int origin = 0; origin < world.map->CellCount(); ++origin) {
        for (CWeapon* weapon : {&diamond, &lines}) {
            world.ResetRangeMarks();
            CWeaponReachCalc calc(&world);
            calc.originCell = origin;
            calc.originHeight = world.GetCell(origin)->terrain.height;
            calc.costLimit = 8;
            calc.heightLimit = 2;
            calc.mapWeapon = weapon;
            world.SizeRangeBuckets(8);
            calc.Run();
            CRouteCalc route(&world);
            route.originCell = origin;
            route.costLimit = 8;
            route.heightLimit = 2;
            route.Walk();
            world.ClearRouteMarks();
        }
    }
    return 0;
}
