// The sound room's page change: 24 rows of two texts (48 texts drawn with 4 x 4 antialiasing)
// on the sample game's dictionary screen, over the sample game's tracks and over a generated
// dictionary of 240; the goal is under 50 % of the 33 ms frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/bench_spread.h"
#include "bench/generated_scripts.h"
#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/plane_display.h"
#include "engine/draw/planes/plane_surface.h"
#include "engine/files/data_file.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "game/story/sound_room_scene.h"
#include "tests/game/story/dict_test_support.h"

namespace {

using namespace VDR;

std::filesystem::path DemoFolder()
{
    const char* source = std::getenv("VDR_SOURCE_DIR");
    return (source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / "..") / "demo";
}

struct RoomScreen {
    RoomScreen() : display(orvascoEngine::XRGB8888, 640, 480)
    {
        orvascoEngine::CFastDrawRegistry::SetCurrent(&display);
        orvascoEngine::CPlaneFactoryRegistry::SetFactory(orvascoEngine::ref_ptr<orvascoEngine::IPlaneFactory>(
            new orvascoEngine::CFastPlaneFactory(&display), true));
    }
    ~RoomScreen()
    {
        orvascoEngine::CPlaneFactoryRegistry::SetFactory(orvascoEngine::ref_ptr<orvascoEngine::IPlaneFactory>());
        orvascoEngine::CFastDrawRegistry::SetCurrent(nullptr);
    }
    orvascoEngine::CFixedPlaneDisplay display;
};

// The title text of the first row of the first column, as the page shows it.
std::string FirstTitle(CSoundRoomScene& scene)
{
    auto* panel = dynamic_cast<IPanel*>(scene.Panel());
    auto* text = panel ? dynamic_cast<CTextObject*>(panel->FindByPath("PANEL_SOUND_COLOMN1/PANEL_SOUND_ROW1/TITLE"))
                       : nullptr;
    return text ? text->GetLabelText() : std::string("<none>");
}

void PageChange(benchmark::State& state, const std::string& dictionary, int minPages)
{
    const std::filesystem::path demo = DemoFolder();
    if (!std::filesystem::exists(demo / "data1" / "gui" / "dict.xml")) {
        state.SkipWithError("no sample game");
        return;
    }
    RoomScreen screen;
    orvascoEngine::SetBaseFolder(demo.string());
    test::DictFrame frame;
    frame.root.keys = {{"DICT", "data1/gui/dict.xml"}, {"DICT_SOUND", dictionary}};
    CSoundRoomScene scene;
    scene.OnInit(frame.ctx);
    const int pages = scene.PageCount();
    // Checked first: the pages differ and a page shown again reads as before.
    scene.ShowPage(0);
    const std::string first = FirstTitle(scene);
    if (pages < minPages || first.empty() || first == "<none>") {
        state.SkipWithError("the sound room did not fill its pages");
        return;
    }
    int page = 0;
    for (auto _ : state) {
        page = (page + 1) % pages;
        scene.ShowPage(page);
    }
    scene.ShowPage(0);
    if (FirstTitle(scene) != first)
        state.SkipWithError("page 0 read differently after the run");
    state.counters["pages"] = pages;
}

void BM_SampleSoundRoomPage(benchmark::State& state) { PageChange(state, "data1/db/dict_sound.xml", 1); }

std::string g_generatedPath;

void BM_GeneratedSoundRoomPage(benchmark::State& state)
{
    if (g_generatedPath.empty()) {
        g_generatedPath = (std::filesystem::temp_directory_path() /
                           ("vdr_dictionary_bench_" + std::to_string(::getpid()) + ".xml"))
                              .string();
        std::ofstream(g_generatedPath, std::ios::binary) << vdr_bench::SoundDictionary(240);
    }
    PageChange(state, g_generatedPath, 10);
}

BENCHMARK(BM_SampleSoundRoomPage)->Unit(benchmark::kMillisecond)->Apply(vdr_bench::Spread);
BENCHMARK(BM_GeneratedSoundRoomPage)->Unit(benchmark::kMillisecond)->Apply(vdr_bench::Spread);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_generatedPath.empty())
        std::filesystem::remove(g_generatedPath);
    return 0;
}
