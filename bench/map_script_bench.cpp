// Loading a battle list: a generated file of 150 functions (about 300 KB) read and compiled
// whole, GUI and symbol loads excluded; the goal is under 30 ms. The sample game's moor road
// list is loaded beside it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "bench/bench_spread.h"
#include "bench/generated_scripts.h"
#include "game/map/script/slg_battle_data.h"
#include "tests/engine/files/scoped_base_folder.h"
#include "tests/game/map/script/script_fuzz_support.h"

namespace {

using namespace VDR;

std::filesystem::path SourceFolder()
{
    const char* source = std::getenv("VDR_SOURCE_DIR");
    return source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / "..";
}

// The generated list's game folder, of its own.
std::filesystem::path GeneratedFolder()
{
    return std::filesystem::temp_directory_path() / ("vdr_map_script_bench_" + std::to_string(::getpid()));
}

// The generated list on disk, written once: 150 functions, bodies sized so the file is about
// 300 KB.
const std::string& GeneratedListPath()
{
    static const std::string path = [] {
        std::string text = vdr_bench::BattleList(150, 1800);
        std::filesystem::create_directories(GeneratedFolder());
        std::filesystem::path file = GeneratedFolder() / "list.xml";
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }();
    return path;
}

// The file layer reads only inside the game's folder: game is made the game's folder while the
// list at path loads.
void LoadList(benchmark::State& state, const std::string& game, const std::string& path, std::size_t minFunctions)
{
    vdr_test::ScopedBaseFolder base(game);
    fuzzsupport::FixtureWorld f(true);
    vdr_bench::FillScriptNames();
    for (const char* name : {"AUTOMATON", "RAIDER_CHIEF"})
        GlobalTables().charaIds.Add(name, static_cast<int>(GlobalTables().charaIds.Size()));
    {
        CSlgBattleData check;
        if (!LoadSlgBattleFile(check, path, f.world) || check.functions.size() < minFunctions) {
            state.SkipWithError("the list did not load whole");
            return;
        }
    }
    std::size_t functions = 0;
    for (auto _ : state) {
        CSlgBattleData data;
        LoadSlgBattleFile(data, path, f.world);
        functions = data.functions.size();
        benchmark::DoNotOptimize(functions);
    }
    state.counters["functions"] = static_cast<double>(functions);
    state.counters["kb"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
}

void BM_LoadGeneratedList(benchmark::State& state)
{
    LoadList(state, GeneratedFolder().string(), GeneratedListPath(), 150);
}

void BM_LoadMoorRoad(benchmark::State& state)
{
    std::filesystem::path path = SourceFolder() / "demo" / "map" / "01_moor_road.xml";
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("no sample game");
        return;
    }
    LoadList(state, (SourceFolder() / "demo").string(), path.string(), 2);
}

BENCHMARK(BM_LoadGeneratedList)->Unit(benchmark::kMillisecond)->Apply(vdr_bench::Spread);
BENCHMARK(BM_LoadMoorRoad)->Unit(benchmark::kMicrosecond)->Apply(vdr_bench::Spread);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(GeneratedFolder(), ignored);
    return 0;
}
