// The sound room's page change: 24 rows of two texts (48 texts drawn with 4 x 4 antialiasing)
// on the sample game's dictionary screen, over the sample game's tracks and over a generated
// dictionary of 240; the goal is under 50 % of the 33 ms frame.
//
// The character dictionary's opening while its caution shows: the dictionary file read
// (`LoadDictionary`) and the list built (`BuildList`: each entry's status at level 50, its
// map symbol file, its chip), over the sample game's dictionary and over 120 generated
// entries whose characters each have a symbol file and a sprite file of their own (240
// generated files); the goal is under 1 s, inside the caution's 2.5 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "bench/bench_spread.h"
#include "game/app/config_store.h"
#include "game/data/boot_load.h"
#include "game/data/chara_database.h"
#include "game/data/story_files.h"
#include "game/scene/scene_cache.h"
#include "game/audio/se_helpers.h"
#include "game/story/chara_dict_scene.h"
#include "game/tables/global_tables.h"
#include "bench/generated_scripts.h"
#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/plane_display.h"
#include "engine/draw/planes/plane_surface.h"
#include "engine/files/data_file.h"
#include "engine/files/name_list.h"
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

// The file layer reads only inside the game's folder: the benchmarks run in a copy of the
// sample game made once, which is the game's folder, and the generated files are written into
// it, as the story tests do. Removed at exit.
std::filesystem::path g_gameFolder;

const std::filesystem::path& GameFolder()
{
    if (g_gameFolder.empty()) {
        g_gameFolder = std::filesystem::temp_directory_path() / ("vdr_dictionary_bench_" + std::to_string(::getpid()));
        std::error_code ignored;
        std::filesystem::copy(DemoFolder(), g_gameFolder, std::filesystem::copy_options::recursive, ignored);
    }
    return g_gameFolder;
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
    orvascoEngine::SetBaseFolder(GameFolder().string());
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
        g_generatedPath = (GameFolder() / "generated_dict_sound.xml").string();
        std::ofstream(g_generatedPath, std::ios::binary) << vdr_bench::SoundDictionary(240);
    }
    PageChange(state, g_generatedPath, 10);
}

// ---- the character dictionary's opening ----

std::filesystem::path g_charaFolder;

// The sample game's databases in the frame's root, as the game's boot load reads them.
bool LoadSampleDatabases(test::DictFrame& frame)
{
    GlobalTables() = CGlobalTables();
    ConfigStore().Clear();
    LoadConfig(&ConfigStore(), "data1/config.xml");
    CBootReaders readers;
    readers.nameList = orvascoEngine::LoadNameList;
    readers.lineTable = LoadLineTable;
    readers.weapons = [&frame](const std::string& path) {
        LoadWeaponFile(&frame.root.weapons, path, GlobalWeaponFileNames());
        return 0;
    };
    readers.skills = [&frame](const std::string& path) {
        frame.root.skills.Load(path);
        return 0;
    };
    // The spirit and item registries are not the dictionary's: their loads are left out.
    for (const CBootFailure& failure : LoadGameData([](const std::string& key) { return ConfigStore().Get(key); },
                                                    {&frame.root.faces, &frame.root.characters, &frame.root.scenarios},
                                                    readers))
        if (failure.kind != CBootFailure::kNoReader)
            return false;
    return true;
}

// The generated dictionary of 120 entries and, for each entry's character, a map symbol file
// of the sample lead's shape with a sprite file of its own (the lead's sprites and a picture
// "DEFO"); the characters are defined as the sample lead with their own symbol file.
bool GenerateCharacters(test::DictFrame& frame, int entries)
{
    const std::filesystem::path demo = DemoFolder();
    auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string leadSymbols = read(demo / "map" / "lead.xml");
    const std::string leadSprites = read(demo / "data1" / "map" / "token_sprite.xml");
    const std::string spriteRef = "data1/map/token_sprite.xml";
    const std::size_t refAt = leadSymbols.find(spriteRef);
    const std::size_t spritesEnd = leadSprites.rfind("</spritedef>");
    const CCharaDefinition* lead = frame.root.characters.Find(GlobalTables().charaIds.Find("PLAYER_DOVAN"));
    if (refAt == std::string::npos || spritesEnd == std::string::npos || !lead)
        return false;
    g_charaFolder = GameFolder() / "generated_chara";
    std::filesystem::create_directories(g_charaFolder);
    std::ofstream(g_charaFolder / "dict.xml", std::ios::binary) << vdr_bench::CharaDictionary(entries);
    // Ids after the sample game's characters.
    std::int32_t nextId = 0;
    for (const auto& [name, id] : GlobalTables().charaIds.Entries())
        nextId = std::max(nextId, id + 1);
    while (frame.root.characters.Find(nextId))
        ++nextId;
    for (int n = 1; n <= entries; ++n) {
        const std::string key = n % 3 ? "ENEMY_" + std::to_string(n) : "PLAYER_" + std::to_string(n);
        const std::string sprites = (g_charaFolder / (key + "_sprite.xml")).string();
        const std::string symbols = (g_charaFolder / (key + ".xml")).string();
        std::ofstream(sprites, std::ios::binary)
            << leadSprites.substr(0, spritesEnd)
            << "<sprite name=\"DEFO\"><plane name=\"TOKEN_LEAD\"/><rect left=\"0\" top=\"0\" right=\"32\" bottom=\"32\"/></sprite>\r\n"
            << leadSprites.substr(spritesEnd);
        std::string text = leadSymbols;
        text.replace(refAt, spriteRef.size(), sprites);
        std::ofstream(symbols, std::ios::binary) << text;
        const std::int32_t id = nextId++;
        GlobalTables().charaIds.Add(key, id);
        auto def = std::make_unique<CCharaDefinition>();
        def->AssignValues(*lead);
        def->id = id;
        def->mapFile = symbols;
        frame.root.characters.Insert(id, std::move(def));
    }
    return true;
}

// Opens the dictionary as the game does: OnInit reads the file and the screens, the next
// update starts the caution's timer and the one after builds the list. The time of OnInit and
// of the list build (ms of this thread's CPU time: the machine is shared) and the wall time
// of both are returned through the pointers.
double DictThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

std::unique_ptr<CCharaDictScene> OpenCharaDict(test::DictFrame& frame, double* loadMs, double* buildMs, double* wallMs)
{
    using Clock = std::chrono::steady_clock;
    auto scene = std::make_unique<CCharaDictScene>();
    const Clock::time_point wall = Clock::now();
    const double start = DictThreadCpuMs();
    scene->OnInit(frame.ctx);
    const double loaded = DictThreadCpuMs();
    frame.ctx.isUpdatePass = true;
    // The caution's start, the pages, then the list: a frame each.
    scene->Process(frame.ctx);
    scene->Process(frame.ctx);
    scene->Process(frame.ctx);
    const double built = DictThreadCpuMs();
    *loadMs = loaded - start;
    *buildMs = built - loaded;
    *wallMs = std::chrono::duration<double, std::milli>(Clock::now() - wall).count();
    return scene;
}

// Every entry listed with a position and a chip button from its map symbols.
bool ListBuilt(CCharaDictScene& scene, int entries)
{
    CCharaDictContext& ctx = scene.GetContext();
    auto* list = scene.Pages() ? dynamic_cast<CCharaDictListPage*>(scene.Pages()->TopScene().get()) : nullptr;
    if (!list || ctx.Count() != entries || list->PageCount() != (entries + 35) / 36)
        return false;
    for (const auto& [number, entry] : ctx.Entries())
        if (entry->listPosition < 1 || !entry->mapSymbols || entry->mapSymbols->FindSymbolId("BUTTON_INTER") < 0)
            return false;
    return true;
}

void OpenDictionary(benchmark::State& state, bool generated, int entries)
{
    const std::filesystem::path demo = DemoFolder();
    if (!std::filesystem::exists(demo / "data1" / "db" / "dict_chara.xml")) {
        state.SkipWithError("no sample game");
        return;
    }
    RoomScreen screen;
    orvascoEngine::SetBaseFolder(GameFolder().string());
    test::DictFrame frame;
    if (!LoadSampleDatabases(frame) || (generated && !GenerateCharacters(frame, entries))) {
        state.SkipWithError("the databases or the generated characters could not be made");
        return;
    }
    frame.root.keys = {{"DICT", ConfigStore().Get("DICT")},
                       {"DICT_CHARA_QUELLA",
                        generated ? (g_charaFolder / "dict.xml").string() : ConfigStore().Get("DICT_CHARA_QUELLA")}};
    double loadMs = 0;
    double buildMs = 0;
    double wallMs = 0;
    {
        std::unique_ptr<CCharaDictScene> check = OpenCharaDict(frame, &loadMs, &buildMs, &wallMs);
        if (!ListBuilt(*check, entries)) {
            state.SkipWithError("the character list was not built with every entry's chip");
            return;
        }
    }
    std::vector<double> loads;
    std::vector<double> builds;
    std::vector<double> walls;
    for (auto _ : state) {
        std::unique_ptr<CCharaDictScene> scene = OpenCharaDict(frame, &loadMs, &buildMs, &wallMs);
        state.SetIterationTime((loadMs + buildMs) / 1000.0);
        loads.push_back(loadMs);
        builds.push_back(buildMs);
        walls.push_back(wallMs);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["entries"] = entries;
    state.counters["oninit_load_ms"] = median(loads);
    state.counters["build_list_ms"] = median(builds);
    state.counters["wall_ms"] = median(walls);
}

// The sample dictionary's own count of entries: it grows with the sample game.
int SampleCharaEntries()
{
    std::ifstream file(DemoFolder() / "data1" / "db" / "dict_chara.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int entries = 0;
    for (std::size_t at = text.find("<chara>"); at != std::string::npos; at = text.find("<chara>", at + 1))
        ++entries;
    return entries;
}

void BM_SampleCharaDictOpen(benchmark::State& state) { OpenDictionary(state, false, SampleCharaEntries()); }
void BM_GeneratedCharaDictOpen(benchmark::State& state) { OpenDictionary(state, true, 120); }

void DictOpening(benchmark::internal::Benchmark* b)
{
    vdr_bench::Spread(b);
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(vdr_bench::Counts(5));
}

BENCHMARK(BM_SampleCharaDictOpen)->Apply(DictOpening);
BENCHMARK(BM_GeneratedCharaDictOpen)->Apply(DictOpening);
BENCHMARK(BM_SampleSoundRoomPage)->Unit(benchmark::kMillisecond)->Apply(vdr_bench::Spread);
BENCHMARK(BM_GeneratedSoundRoomPage)->Unit(benchmark::kMillisecond)->Apply(vdr_bench::Spread);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_gameFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(g_gameFolder, ignored);
    }
    return 0;
}
