// The map's unit list and spirit search over 60 player units on the sample game's map screen:
// a refill of the list (sorted, then every chip dealt again on 7 pages of 9) and a spirit
// search listing all 60 users (12 pages of 5). The goal for each is at most 50 % of the 33 ms
// frame on one core. The sample game's chips carry no text of their own; the "texts" cases
// give every chip three texts (a CP932 name and two captions) that are rendered with each
// chip, placed before the sample game's definitions so they replace its chip.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_spread.h"
#include "bench/generated_scripts.h"
#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/plane_display.h"
#include "engine/files/data_file.h"
#include "game/gui/button.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/panel.h"
#include "game/gui/symbol_manager.h"
#include "game/gui/text_object.h"
#include "game/map/command/command_sources.h"
#include "game/map/command/spirit_search.h"
#include "game/map/command/unit_list.h"
#include "game/map/world/world.h"
#include "map_fixture.h"

namespace {

using namespace VDR;
using orvascoEngine::ref_ptr;

constexpr int kUnits = 60;
// The spirit searched for (a slot-2 spirit every unit knows).
constexpr int kSearchedSpirit = 5;

std::filesystem::path DemoFolder()
{
    const char* source = std::getenv("VDR_SOURCE_DIR");
    return (source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / "..") / "demo";
}

// The sample game's chip with three texts added: the unit's name plate and the LV and HP captions.
std::string ChipWithTexts()
{
    return "<interface><panel name=\"SPI_CHIP\"><widget name=\"CHIP\"><button name=\"SPI_RING_B\"/>"
           "<pos x=\"0\" y=\"0\"/></widget><widget name=\"SORT\"><panel name=\"SPI_ROW\"/><pos x=\"40\" y=\"8\"/>"
           "</widget><widget name=\"NAME_T\"><text font=\"GOTHIC\" size=\"14\" color=\"#F0E0B0\">" +
           vdr_bench::kSjisWatch + vdr_bench::kSjisTest +
           "</text><pos x=\"40\" y=\"-10\"/></widget><widget name=\"LV_T\"><text font=\"GOTHIC\" size=\"12\" "
           "color=\"#F0E0B0\">LV</text><pos x=\"100\" y=\"-8\"/></widget><widget name=\"HP_T\"><text font=\"GOTHIC\" "
           "size=\"12\" color=\"#F0E0B0\">HP</text><pos x=\"100\" y=\"8\"/></widget></panel></interface>";
}

// The display and the sample game's folder, set before the screen's members are made and
// cleared after they are gone (a base is destroyed after the members).
struct ListDisplay {
    ListDisplay() : display(orvascoEngine::XRGB8888, 640, 480)
    {
        orvascoEngine::CFastDrawRegistry::SetCurrent(&display);
        orvascoEngine::CPlaneFactoryRegistry::SetFactory(
            ref_ptr<orvascoEngine::IPlaneFactory>(new orvascoEngine::CFastPlaneFactory(&display), true));
        orvascoEngine::SetBaseFolder(DemoFolder().string());
    }
    ~ListDisplay()
    {
        orvascoEngine::ResetBaseFolder();
        orvascoEngine::CPlaneFactoryRegistry::SetFactory(ref_ptr<orvascoEngine::IPlaneFactory>());
        orvascoEngine::CFastDrawRegistry::SetCurrent(nullptr);
    }
    orvascoEngine::CFixedPlaneDisplay display;
};

struct ListScreen : ListDisplay {
    explicit ListScreen(bool chipTexts)
    {
        if (chipTexts)
            definitions.Parse(ChipWithTexts());
        definitions.LoadFile("data1/gui/slg.xml");
        sources.definitions = &definitions;

        // Sixty player units on a 10 x 10 map, sharing the sample game's token symbols as units
        // of one character do; values spread so every sort key reorders them.
        test::BuildMap(&world, test::Grid(10, 10));
        const char* const files[] = {"map/lead.xml", "map/raider.xml", "map/automaton.xml"};
        for (const char* file : files) {
            auto symbols = orvascoEngine::make_ref<CSymbolManager>();
            symbols->LoadFile(file);
            tokens.push_back(symbols);
        }
        for (int id = 0; id < kUnits; ++id) {
            CMapUnit* unit = test::PlaceUnit(&world, id, unit_side::kPlayer, id, id % 3 == 0 ? 1 : 0);
            unit->mapSymbols = tokens[static_cast<size_t>(id) % tokens.size()];
            CMapUnitStatus& s = unit->status;
            s.level = 1 + (id * 37) % 60;
            s.expNext = (id * 53) % 500;
            s.battle[CBattleValues::kHp] = 2000 + (id * 131) % 3000;
            s.battle[CBattleValues::kEn] = 100 + (id * 17) % 150;
            s.fund[CFundValues::kSp] = 60 + (id * 29) % 80;
            s.SetSpUsed((id * 7) % 40);
            s.spirits[2] = CIdValue(kSearchedSpirit, 30 + id % 20);
        }
    }
    CGuiDef definitions;
    CommandSources sources;
    VDR::test::CSceneWorld world;
    std::vector<ref_ptr<CSymbolManager>> tokens;
};

IPanel* ListPage(CGuiObject* pages, int page)
{
    if (auto* book = dynamic_cast<CCtrlPanel*>(pages))
        return dynamic_cast<IPanel*>(book->FindChildByKey(page));
    return page == 0 ? dynamic_cast<IPanel*>(pages) : nullptr;
}

// The unit a chip of the list answers, -1 without one.
int ListChipUnit(CUnitListState& state, int page, int chip)
{
    IPanel* p = ListPage(state.ChipPages(), page);
    auto* slot = p ? dynamic_cast<IPanel*>(p->FindChild("CHARACHIP" + std::to_string(chip))) : nullptr;
    auto* button = slot ? dynamic_cast<CButton*>(slot->FindChild("CHIP")) : nullptr;
    return button && button->GetEvent() ? button->GetEvent()->value : -1;
}

int ListSortValue(CMapUnit& unit, int number, int key)
{
    CMapUnitStatus& s = unit.status;
    switch (key) {
    case unit_list::kLevel: return s.level;
    case unit_list::kHp: return s.GetHp();
    case unit_list::kEn: return s.GetEn();
    case unit_list::kSp: return s.GetSp();
    case unit_list::kMorale: return s.GetMorale();
    case unit_list::kNext: return s.expNext;
    default: return number;
    }
}

// Seven pages of nine, the last with six; the chips follow the entries, which are in the key's
// order; with chip texts, each chip's name was rendered.
const char* ListFault(CUnitListState& state, CSlgWorld& world, int key, int direction, bool chipTexts)
{
    if (state.PageCount() != 7 || ListChipUnit(state, 6, 6) < 0 || ListChipUnit(state, 6, 7) >= 0)
        return "not 7 pages with 6 chips on the last";
    const std::vector<UnitListEntry>& entries = state.Entries();
    if (entries.size() != kUnits)
        return "not 60 entries";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (ListChipUnit(state, static_cast<int>(i / 9), static_cast<int>(i % 9) + 1) != entries[i].unitId)
            return "a chip not in entry order";
        if (i == 0)
            continue;
        const int a = ListSortValue(*world.FindUnit(entries[i - 1].unitId), entries[i - 1].number, key);
        const int b = ListSortValue(*world.FindUnit(entries[i].unitId), entries[i].number, key);
        if (direction == 0 ? a > b : a < b)
            return "entries out of the key's order";
    }
    if (chipTexts) {
        auto* slot = dynamic_cast<IPanel*>(ListPage(state.ChipPages(), 6)->FindChild("CHARACHIP6"));
        auto* name = slot ? dynamic_cast<CTextObject*>(slot->FindChild("NAME_T")) : nullptr;
        int w = 0, h = 0;
        if (name)
            name->GetTextSize(w, h);
        if (w <= 0 || h <= 0)
            return "a chip's name text was not rendered";
    }
    return nullptr;
}

void RunRefill(benchmark::State& state, bool chipTexts)
{
    if (!std::filesystem::exists(DemoFolder() / "data1" / "gui" / "slg.xml")) {
        state.SkipWithError("no sample game");
        return;
    }
    ListScreen screen(chipTexts);
    CUnitListState list(screen.sources);
    list.Reset(screen.world);
    screen.world.ctx.valueStack = {0};
    list.OnInit(screen.world);
    // Checked first for every key and direction the order screen can choose.
    for (int key = 0; key < unit_list::kKeyCount; ++key) {
        for (int direction : {0, 1}) {
            list.Refill(key, direction, screen.world);
            if (const char* fault = ListFault(list, screen.world, key, direction, chipTexts)) {
                state.SkipWithError(fault);
                return;
            }
        }
    }
    int step = 0;
    for (auto _ : state) {
        const int key = step % unit_list::kKeyCount;
        const int direction = step / unit_list::kKeyCount % 2;
        ++step;
        list.Refill(key, direction, screen.world);
        benchmark::DoNotOptimize(list.ChipPages());
    }
    state.counters["pages"] = list.PageCount();
}

void BM_SpiritSearch60(benchmark::State& state)
{
    if (!std::filesystem::exists(DemoFolder() / "data1" / "gui" / "slg.xml")) {
        state.SkipWithError("no sample game");
        return;
    }
    ListScreen screen(false);
    CSpiritSearchState search(screen.sources);
    search.Reset(screen.world);
    search.OnInit(screen.world);
    search.ShowSpiritUsers(kSearchedSpirit, screen.world);
    // Twelve pages of five in ascending SP: the first chip is the lowest SP.
    const std::vector<int> users = FilterSpiritUsers(kSearchedSpirit, screen.world);
    auto* book = dynamic_cast<CCtrlPanel*>(search.ResultList());
    auto* first = book ? dynamic_cast<IPanel*>(book->FindChildByKey(0)) : nullptr;
    auto* row = first ? dynamic_cast<IPanel*>(first->FindChild("CHARASP1")) : nullptr;
    auto* chip = row ? dynamic_cast<CButton*>(row->FindChild("CHIP")) : nullptr;
    if (search.PageCount() != 12 || users.size() != kUnits || !chip || !chip->GetEvent() ||
        chip->GetEvent()->value != users.front()) {
        state.SkipWithError("the spirit search did not list its 60 users on 12 pages by SP");
        return;
    }
    for (auto _ : state) {
        search.ShowSpiritUsers(kSearchedSpirit, screen.world);
        benchmark::DoNotOptimize(search.ResultList());
    }
    state.counters["pages"] = search.PageCount();
}

void BM_UnitListRefill60(benchmark::State& state) { RunRefill(state, false); }
void BM_UnitListRefill60ChipTexts(benchmark::State& state) { RunRefill(state, true); }

BENCHMARK(BM_UnitListRefill60)->Unit(benchmark::kMillisecond)->Apply(vdr_bench::Spread);
BENCHMARK(BM_UnitListRefill60ChipTexts)->Unit(benchmark::kMillisecond)->Apply(vdr_bench::Spread);
BENCHMARK(BM_SpiritSearch60)->Unit(benchmark::kMillisecond)->Apply(vdr_bench::Spread);

} // namespace

BENCHMARK_MAIN();
