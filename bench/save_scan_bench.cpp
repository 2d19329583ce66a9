// Opening the save list (scene 4) over 100 late-game saves: the scan of the save folder, the
// 100 rows filled, the first frame, and the detail of one slot with its ace's symbol file; the
// goal is within one 33 ms frame. The sample game's screens and character data are read; the
// saves are generated (every character on the roster, a full stock, many flags).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "bench/bench_spread.h"
#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/plane_display.h"
#include "engine/draw/planes/plane_surface.h"
#include "engine/files/data_file.h"
#include "engine/files/name_list.h"
#include "game/app/config_store.h"
#include "game/data/boot_load.h"
#include "game/data/story_files.h"
#include "game/gui/button.h"
#include "game/gui/panel.h"
#include "game/audio/se_helpers.h"
#include "game/story/save_files.h"
#include "game/story/save_load_scene.h"
#include "game/tables/global_tables.h"
#include "tests/game/story/story_harness.h"

namespace {

using namespace VDR;

// Planes of the game's own kind on a 640 x 480 display; the scene draws onto a back plane.
struct MemoryScreen {
    MemoryScreen() : display(orvascoEngine::XRGB8888, 640, 480)
    {
        orvascoEngine::CFastDrawRegistry::SetCurrent(&display);
        orvascoEngine::CPlaneFactoryRegistry::SetFactory(orvascoEngine::ref_ptr<orvascoEngine::IPlaneFactory>(
            new orvascoEngine::CFastPlaneFactory(&display), true));
        back = std::make_unique<orvascoEngine::CFastPlane>();
        back->CreateSurface(640, 480, false);
    }
    ~MemoryScreen()
    {
        back.reset();
        orvascoEngine::CPlaneFactoryRegistry::SetFactory(orvascoEngine::ref_ptr<orvascoEngine::IPlaneFactory>());
        orvascoEngine::CFastDrawRegistry::SetCurrent(nullptr);
    }
    orvascoEngine::CFixedPlaneDisplay display;
    std::unique_ptr<orvascoEngine::CFastPlane> back;
};

struct SaveScanSetup {
    SaveScanSetup()
    {
        h.ctx.destination = screen.back.get();
        demo = test::DemoFolder();
        if (demo.empty())
            return;
        // The file layer reads and writes only inside the game's folder: the saves are written
        // into a copy of the sample game, which is the game's folder, as the story tests do.
        folder = std::filesystem::temp_directory_path() / ("vdr_save_scan_bench_" + std::to_string(::getpid()));
        std::filesystem::copy(demo, folder, std::filesystem::copy_options::recursive);
        orvascoEngine::SetBaseFolder(folder.string());
        GlobalTables() = CGlobalTables();
        ConfigStore().Clear();
        LoadConfig(&ConfigStore(), "data1/config.xml");
        CBootReaders readers;
        readers.nameList = orvascoEngine::LoadNameList;
        readers.lineTable = LoadLineTable;
        LoadGameData([](const std::string& k) { return ConfigStore().Get(k); },
                     {&h.root.faces, &h.root.characters, &h.root.scenarios}, readers);
        for (std::int32_t id = 0; id < 1000 && ace < 0; ++id)
            if (const CCharaDefinition* def = h.root.characters.Find(id); def && !def->demoSymbol.empty())
                ace = id;
        const std::filesystem::path saves = folder / "savedata";
        std::filesystem::create_directories(saves);
        h.root.saveFolder = saves.string();
        const std::int32_t chapter = h.root.scenarios.FindId("01_C");
        for (int slot = 0; slot < 100; ++slot) {
            CProgressStore s;
            CProgressSummary& sum = s.Summary();
            sum.ints[0] = 40 + slot;
            sum.ints[CProgressSummary::kScenario] = chapter;
            sum.ints[CProgressSummary::kLeadLevel] = 60 + slot % 30;
            sum.ints[CProgressSummary::kTurns] = 900 + slot;
            sum.ints[9] = ace;
            s.SetBattlePoints(5000000 + slot);
            for (std::int32_t c = 0; c < 120; ++c)
                if (CRosterRecord* r = s.GetRoster(c, true))
                    (void)r;
            for (std::int32_t item = 0; item < 28; ++item)
                for (int k = 0; k < 9; ++k)
                    s.AddItem(item);
            for (std::int32_t flag = 0; flag < 400; ++flag)
                s.SetFlagById(flag, flag % 7);
            for (std::int32_t id = 0; id < 60; ++id)
                s.AddId(id);
            SaveToSlot(s, slot, saves.string());
        }
    }
    ~SaveScanSetup()
    {
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    MemoryScreen screen;
    std::filesystem::path demo, folder;
    std::int32_t ace = -1;
    test::CStoryHarness h;
};

void BM_OpenSaveList(benchmark::State& state)
{
    SaveScanSetup setup;
    if (setup.demo.empty()) {
        state.SkipWithError("no sample game");
        return;
    }
    test::CStoryHarness& h = setup.h;
    // Checked once: every slot scanned, its row filled, the ace's picture shown.
    {
        h.Call(4, {kSaveLoadFromInter});
        auto* scene = dynamic_cast<CSaveLoadScene*>(h.stack.TopScene().get());
        if (!scene || scene->GetContext().summaries.size() != 100 || !scene->Row(99) || setup.ace < 0) {
            state.SkipWithError("the save list did not open over the generated saves");
            return;
        }
        scene->OnSlotButton(test::CStoryHarness::Event(kEventFocus, 0), scene->GetContext());
        h.Frame();
        CGuiObject* picture = scene->Detail() ? scene->Detail()->FindChild("ACEPILOT") : nullptr;
        if (!picture || !picture->IsVisible()) {
            state.SkipWithError("the detail did not show the ace");
            return;
        }
        h.stack.ReturnScene();
        h.Frame();
    }
    for (auto _ : state) {
        h.Call(4, {kSaveLoadFromInter});
        auto* scene = dynamic_cast<CSaveLoadScene*>(h.stack.TopScene().get());
        scene->OnSlotButton(test::CStoryHarness::Event(kEventFocus, 0), scene->GetContext());
        h.Frame();
        state.PauseTiming();
        h.stack.ReturnScene();
        h.Frame();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_OpenSaveList)->Unit(benchmark::kMillisecond)->Apply(vdr_bench::Spread);

} // namespace

BENCHMARK_MAIN();
