// Fuzzes the effect-script grammar: the compiled commands run for 60 frames on a 5 x 5 map
// with the real effect wait and view scroll states, and then the map ends mid-effect.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/gui/script_commands.h"
#include "game/map/view/effect_layer.h"
#include "game/map/events/effect_script.h"
#include "game/map/events/map_state_list.h"
#include "game/map/view/map_view.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/states/state_table.h"
#include "game/map/world/world.h"
#include "tests/game/map/map_fixture.h"
#include "tests/game/map/map_services_double.h"

namespace {

// Parsed into both the battle data's effect symbols and the world's common symbols, so a generated
// script can find G, SPARK and LOOP whichever of the two sources its load element picks.
const char kSymbols[] =
    "<symbol><graphic name=\"G\"><sprite name=\"none\"/></graphic>"
    "<movieclip name=\"SPARK\" type=\"DEMO\"><layer><keyframe><symbol name=\"G\"/><change value=\"3\"/></keyframe>"
    "</layer></movieclip><movieclip name=\"LOOP\"><layer><keyframe><symbol name=\"G\"/><change value=\"-1\"/>"
    "</keyframe></layer></movieclip></symbol>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    VDR::test::CSceneWorld world;
    auto owned = std::make_unique<VDR::CSlgBattleData>();
    // Ownership moves into the world on the next line, so this plain pointer is what the rest of
    // the run uses to reach the data.
    VDR::CSlgBattleData* data = owned.get();
    world.SetBattleData(std::move(owned));
    data->AddUnitName("HERO", 1);
    // HERO resolves to id 1, which is placed on cell 6 below. GONE resolves to id 2, which is
    // never placed, so a script can name a unit that has an id but no place on the map.
    data->AddUnitName("GONE", 2);
    data->effectSymbols.ParseText(kSymbols, "");
    VDR::CSlgSymbolManager common;
    common.ParseText(kSymbols, "");
    world.symbols = &common;
    VDR::test::BuildMap(&world, VDR::test::Grid(5, 5));
    VDR::test::PlaceUnit(&world, 1, 0, 6);
    auto* layer = new VDR::CEffectLayer();
    world.effectLayer = layer;

    auto list = orvascoEngine::make_ref<VDR::CCommandList>();
    VDR::EffectScriptParse(world, data, list.get(), std::string(reinterpret_cast<const char*>(bytes), size));
    // Appended after whatever was parsed, so the function still ends when the input compiles to
    // nothing.
    list->Append(new VDR::CReturnCommand());
    data->RegisterFunction("FX", list);
    {
        VDR::test::CStackHost host(world);
        auto table = std::make_unique<VDR::CSlgStateTable>();
        table->SetBattleData(data);
        table->Insert(65, VDR::MakeMapState(65, world));
        table->Insert(VDR::map_state::kViewScroll, VDR::MakeMapState(VDR::map_state::kViewScroll, world));
        host.UseTable(std::move(table));
        host.stack->JumpScene(data->FindFunction("FX"));
        // The fixed count bounds a script whose waits or scrolls would go on longer.
        for (int frame = 0; frame < 60; ++frame) {
            host.Frame();
            world.ctx.isUpdatePass = true;
            layer->Process(world);
            world.ctx.isUpdatePass = false;
            layer->Process(world);
        }
        // The map ends: the stack goes first, then the layer, then the cells.
    }
    // Cleared before the delete so the world never holds a dangling layer. The cells outlive the
    // layer because effects may be attached to them.
    world.effectLayer = nullptr;
    delete layer;
    world.map.Release();
    return 0;
}
