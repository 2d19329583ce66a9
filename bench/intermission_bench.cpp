// The intermission on the sample game's screens and databases, drawn into memory: the scene's
// OnInit (units with their symbol files and chips, both menus built) with the sample party
// and with 60 generated units (goal: under 150 ms), a frame of the top menu (under 5 % of the
// 33 ms frame), a sort with the chip pages rebuilt over 60 units (under 10 %), an arrow step
// in the status menu, which resets all eight pages, for units with six weapons, six skills and
// 28 listed items (under 30 %), and an item preview on the item page (under 5 %).
//
// The sample party is what chapter 1 leaves: both leads and the two items it grants. The
// generated party is 60 units of the sample characters' look, each with six weapons, six
// skills and four item slots filled, over a stock of 28 items.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <time.h>

#include "bench/bench_spread.h"
#include "engine/draw/planes/fast_plane.h"
#include "engine/draw/planes/plane_display.h"
#include "engine/draw/planes/plane_surface.h"
#include "engine/files/data_file.h"
#include "engine/files/name_list.h"
#include "game/app/config_store.h"
#include "game/data/ability_effect.h"
#include "game/data/boot_load.h"
#include "game/data/chara_database.h"
#include "game/data/face_table.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/data/item_effects.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/data/spirit_effects.h"
#include "game/data/story_files.h"
#include "game/data/weapon_info.h"
#include "game/gui/button.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/scene_base.h"
#include "game/scene/scene_stack.h"
#include "game/audio/se_helpers.h"
#include "game/gui/unit_order_screen.h"
#include "game/intermission/intermission_scene.h"
#include "game/intermission/inter_status_menu.h"
#include "game/intermission/inter_top_menu.h"
#include "game/intermission/item_equip_panel.h"
#include "game/tables/global_tables.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/adventure/fake_fade.h"
#include "game/gui/ability_look.h"

namespace {

using namespace VDR;
using orvascoEngine::ref_ptr;
using Clock = std::chrono::steady_clock;

constexpr int kGeneratedUnits = 60;
constexpr std::int32_t kGeneratedFirstId = 500;
constexpr int kStockItems = 28;
// The items chapter 1 grants.
constexpr std::int32_t kOtsu = 5;
constexpr std::int32_t kMegane = 12;

std::filesystem::path InterDemoFolder()
{
    const char* source = std::getenv("VDR_SOURCE_DIR");
    return (source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / "..") / "demo";
}

// Planes of the game's own kind on a 640 x 480 display; the scene draws onto a back plane.
struct InterScreen {
    InterScreen() : display(orvascoEngine::XRGB8888, 640, 480)
    {
        orvascoEngine::CFastDrawRegistry::SetCurrent(&display);
        orvascoEngine::CPlaneFactoryRegistry::SetFactory(orvascoEngine::ref_ptr<orvascoEngine::IPlaneFactory>(
            new orvascoEngine::CFastPlaneFactory(&display), true));
        back = std::make_unique<orvascoEngine::CFastPlane>();
        back->CreateSurface(640, 480, false);
    }
    ~InterScreen()
    {
        back.reset();
        orvascoEngine::CPlaneFactoryRegistry::SetFactory(orvascoEngine::ref_ptr<orvascoEngine::IPlaneFactory>());
        orvascoEngine::CFastDrawRegistry::SetCurrent(nullptr);
    }
    orvascoEngine::CFixedPlaneDisplay display;
    std::unique_ptr<orvascoEngine::CFastPlane> back;
};

// The game root as the intermission reaches it: every database the game loads at boot, read
// from the sample game as the game reads them, and a fade the bench ends.
class CInterBenchRoot : public test::CFadeRoot, public IGameDataRoot {
public:
    // The registries read their icons, texts and buttons as the game root's do.
    CInterBenchRoot()
    {
        InstallAbilityLook(spirits);
        InstallAbilityLook(skills);
        InstallAbilityLook(items);
    }

    IFaceSource* GetFaceTable() override { return &faces; }
    CProgressStore& Progress() override { return progress; }
    CScenarioTable& Scenarios() override { return scenarios; }
    CCharaDatabase& Characters() override { return characters; }
    CAbilityRegistry& Skills() override { return skills; }
    CFaceTable& Faces() override { return faces; }
    CAbilityRegistry* ItemRegistry() override { return &items; }
    CAbilityRegistry* SpiritRegistry() override { return &spirits; }
    CWeaponTable* Weapons() override { return &weapons; }

    // The boot load of the game root over the sample game's key table; false when it failed.
    bool LoadSampleGame()
    {
        GlobalTables() = CGlobalTables();
        ConfigStore().Clear();
        LoadConfig(&ConfigStore(), "data1/config.xml");
        CBootReaders readers;
        readers.nameList = orvascoEngine::LoadNameList;
        readers.lineTable = LoadLineTable;
        readers.weapons = [this](const std::string& path) {
            LoadWeaponFile(&weapons, path, GlobalWeaponFileNames());
            return 0;
        };
        readers.skills = [this](const std::string& path) {
            skills.Load(path);
            return 0;
        };
        readers.spirits = [this](const std::string& path) {
            spirits.Load(path);
            return 0;
        };
        readers.items = [this](const std::string& path) {
            items.Load(path);
            return 0;
        };
        return LoadGameData([](const std::string& key) { return ConfigStore().Get(key); },
                            {&faces, &characters, &scenarios}, readers)
            .empty();
    }

    CFaceTable faces;
    CCharaDatabase characters;
    CWeaponTable weapons;
    CSpiritRegistry spirits;
    CAbilityRegistry skills;
    CItemRegistry items;
    CScenarioTable scenarios;
    CProgressStore progress;
};

// The CPU time of this thread in ms: the machine is shared, so waits for other work are left
// out of what OnInit costs (the wall time is shown beside it).
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double g_onInitMs = 0;
double g_onInitWallMs = 0;

// The game's intermission, its OnInit timed.
class CTimedIntermission : public CIntermissionScene {
public:
    void OnInit(CSceneContext& ctx) override
    {
        const double cpu = ThreadCpuMs();
        const Clock::time_point start = Clock::now();
        CIntermissionScene::OnInit(ctx);
        g_onInitWallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        g_onInitMs = ThreadCpuMs() - cpu;
    }
};

// Scene 0 calls the intermission (scene 9); there is no save screen.
class CInterBenchFactory : public ISceneFactory {
public:
    orvascoEngine::ref_ptr<IGuiContainer> CreateScene(int type) override
    {
        if (type == 0)
            return orvascoEngine::ref_ptr<IGuiContainer>(new CSceneBase<>, true);
        if (type != 9)
            return {};
        scene = new CTimedIntermission;
        scene->definitionFile = ConfigStore().Get("INTERMISSION");
        return orvascoEngine::ref_ptr<IGuiContainer>(scene, true);
    }
    bool CanCreate(int type) const override { return type == 0 || type == 9; }

    CTimedIntermission* scene = nullptr;
};

enum class Party { kSample, kGenerated };

struct InterBed {
    InterBed()
    {
        demo = InterDemoFolder();
        if (!std::filesystem::exists(demo / "data1" / "gui" / "intermission.xml"))
            return;
        orvascoEngine::SetBaseFolder(demo.string());
        if (!root.LoadSampleGame())
            return;
        factory = new CInterBenchFactory;
        stack.SetFactory(ref_ptr<ISceneFactory>(factory, true));
        ctx.gameRoot.Reset(&root);
        ctx.input = &input;
        ctx.destination = screen.back.get();
        loaded = true;
    }
    // The stack (and its scenes) goes before the root they refer to.
    ~InterBed() { ctx.gameRoot.Release(); }

    std::int32_t Chara(const char* key) const { return GlobalTables().charaIds.Find(key); }

    // The progress store of the party: chapter 1's (both leads, the two items it grants) or
    // the generated one. The chapter after chapter 1 is the next one.
    bool FillParty(Party party)
    {
        CProgressStore& store = root.progress;
        store.Reset();
        const std::int32_t next = root.scenarios.FindId("02_C");
        store.SetNextScenario(next >= 0 ? next : root.scenarios.FindId("01_C"));
        store.SetBattlePoints(4000);
        for (const char* flag : {"INTER_SELECT", "INTER_FUND", "INTER_SKILL", "INTER_BATTLE", "INTER_WEAPON", "INTER_ITEM"})
            store.SetFlag(flag, 1);  // the one-time help was read
        if (party == Party::kSample) {
            for (const char* key : {"PLAYER_MIRETH", "PLAYER_DOVAN"}) {
                const std::int32_t id = Chara(key);
                if (id < 0)
                    return false;
                store.AddId(id);
                CRosterRecord* r = store.GetRoster(id, true);
                r->level = 3;
                r->expNext = 420;
                r->killCount = 4;
            }
            store.AddItem(kOtsu);
            store.AddItem(kMegane);
            partySize = 2;
            return true;
        }
        if (!DefineGenerated())
            return false;
        for (std::int32_t item = 0; item < kStockItems; ++item)
            for (int copy = 0; copy < 10; ++copy)
                store.AddItem(item);
        for (int k = 0; k < kGeneratedUnits; ++k) {
            const std::int32_t id = kGeneratedFirstId + k;
            store.AddId(id);
            CRosterRecord* r = store.GetRoster(id, true);
            // Values spread so that every sort key reorders the list.
            r->level = 1 + (k * 37) % 60;
            r->expNext = 100 + (k * 53) % 400;
            r->killCount = (k * 11) % 30;
            r->trainSteps[CBattleValues::kHp] = k % 11;
            r->trainSteps[CBattleValues::kEn] = (k * 3) % 11;
            r->weaponLevel = k % 11;
            for (int s = 0; s < 4; ++s)
                r->items.push_back(CIdValue{(k * 4 + s) % kStockItems, s});
        }
        partySize = kGeneratedUnits;
        return true;
    }

    // Characters of the leads' look (their map symbol file, so each unit reads it), with six
    // weapons, six skills and four item slots.
    bool DefineGenerated()
    {
        if (root.characters.Find(kGeneratedFirstId))
            return true;
        const CCharaDefinition* lead = root.characters.Find(Chara("PLAYER_DOVAN"));
        if (!lead || root.weapons.Records().empty())
            return false;
        // Six weapons: the sample game's, and copies of them under further ids.
        std::vector<std::int32_t> weapons;
        for (const auto& [id, info] : root.weapons.Records())
            weapons.push_back(id);
        for (std::int32_t extra = 900; weapons.size() < 6; ++extra) {
            *root.weapons.Create(extra) = *root.weapons.Find(weapons[weapons.size() % 3]);
            weapons.push_back(extra);
        }
        weapons.resize(6);
        for (int k = 0; k < kGeneratedUnits; ++k) {
            const std::int32_t id = kGeneratedFirstId + k;
            auto def = std::make_unique<CCharaDefinition>();
            def->AssignValues(*lead);
            def->id = id;
            def->weapons = weapons;
            def->itemSlots = 4;
            def->talents.clear();
            for (std::int32_t skill = 0; skill < 6; ++skill)
                def->talents.push_back(CIdValue{skill, 1 + (k + skill) % 9});
            def->battle[CBattleValues::kHp] = 2000 + (k * 97) % 3000;
            def->battle[CBattleValues::kEn] = 100 + (k * 13) % 150;
            root.characters.Insert(id, std::move(def));
        }
        return true;
    }

    void Frame()
    {
        ctx.isUpdatePass = true;
        stack.Process(ctx);
        ctx.isUpdatePass = false;
        stack.Process(ctx);
    }
    // The caller calls the intermission; it builds and fades in. Returns OnInit's time in ms.
    double Enter()
    {
        if (!stack.TopScene()) {
            stack.JumpScene(0);
            Frame();
        }
        ctx.PushValue(77);
        stack.CallScene(9, true);
        Frame();
        // The scene builds its screens a part at a time while the screen is still dark, by the
        // work clock's real time: a slow build (the sanitizer run's) takes more frames for it.
        for (int frame = 0; frame < 1000 && !Top(); ++frame)
            Frame();
        root.fade.End(ctx);
        Frame();
        return g_onInitMs;
    }
    void Leave()
    {
        stack.ReturnScene();
        Frame();
        ctx.valueStack.clear();
    }

    CIntermissionContext& Own() const { return factory->scene->GetContext(); }
    CInterTopMenu* Top() const
    {
        CInterScreenCache* screens = factory->scene ? factory->scene->Screens() : nullptr;
        return screens ? dynamic_cast<CInterTopMenu*>(screens->Screen(CInterScreenFactory::kTopMenu)) : nullptr;
    }
    CInterStatusMenu* Status() const
    {
        CInterScreenCache* screens = factory->scene ? factory->scene->Screens() : nullptr;
        return screens ? dynamic_cast<CInterStatusMenu*>(screens->Screen(CInterScreenFactory::kStatusMenu)) : nullptr;
    }
    static ref_ptr<CGuiEvent> Event(int kind, int value)
    {
        ref_ptr<CGuiEvent> e(new CGuiEvent, true);
        e->kind = kind;
        e->value = value;
        return e;
    }

    // The intermission shows every unit of the party with its chip, in pages of nine.
    bool PartyShown() const
    {
        CIntermissionContext& own = Own();
        if (static_cast<int>(own.unitList.size()) != partySize || !Top())
            return false;
        for (std::int32_t id : own.unitList)
            if (!own.GetUnit(id) || !own.GetUnit(id)->Chip())
                return false;
        return Top()->PageCount() == (partySize + CInterTopMenu::kChipsPerPage - 1) / CInterTopMenu::kChipsPerPage;
    }

    // Opens the status menu of the list's first unit.
    bool OpenStatus()
    {
        Top()->OnChipEvent(Event(kEventDecide, Own().unitList.front()), Own());
        Frame();
        CInterStatusMenu* status = Status();
        if (!status || !status->PageSwitch())
            return false;
        for (const CStatusPageRow& row : kStatusPages)
            if (!status->PageSwitch()->FindChild(row.page))
                return false;
        return true;
    }

    InterScreen screen;
    std::filesystem::path demo;
    CInterBenchRoot root;
    test::CFakeInput input;
    CSceneContext ctx;
    CSceneStack stack;
    CInterBenchFactory* factory = nullptr;
    int partySize = 0;
    bool loaded = false;
};

bool Prepare(benchmark::State& state, InterBed& bed, Party party)
{
    if (!bed.loaded) {
        state.SkipWithError("no sample game, or its databases did not load");
        return false;
    }
    if (!bed.FillParty(party)) {
        state.SkipWithError("the party could not be made");
        return false;
    }
    return true;
}

// ---- OnInit ----

void OnInitCase(benchmark::State& state, Party party)
{
    InterBed bed;
    if (!Prepare(state, bed, party))
        return;
    bed.Enter();
    if (!bed.PartyShown()) {
        state.SkipWithError("the intermission did not show the party");
        return;
    }
    bed.Leave();
    std::vector<double> walls;
    for (auto _ : state) {
        bed.FillParty(party);
        state.SetIterationTime(bed.Enter() / 1000.0);
        walls.push_back(g_onInitWallMs);
        bed.Leave();
    }
    std::sort(walls.begin(), walls.end());
    state.counters["units"] = bed.partySize;
    state.counters["wall_ms_median"] = walls.empty() ? 0.0 : walls[walls.size() / 2];
}

void BM_OnInitSampleParty(benchmark::State& state) { OnInitCase(state, Party::kSample); }
void BM_OnInitSixtyUnits(benchmark::State& state) { OnInitCase(state, Party::kGenerated); }

// ---- a frame of the top menu ----

void MenuFrameCase(benchmark::State& state, Party party)
{
    InterBed bed;
    if (!Prepare(state, bed, party))
        return;
    bed.Enter();
    if (!bed.PartyShown() || bed.stack.TopScene().get() != bed.factory->scene) {
        state.SkipWithError("the intermission did not show the party");
        return;
    }
    for (auto _ : state)
        bed.Frame();
    if (!bed.PartyShown())
        state.SkipWithError("the party changed while the menu ran");
}

void BM_MenuFrameSampleParty(benchmark::State& state) { MenuFrameCase(state, Party::kSample); }
void BM_MenuFrameSixtyUnits(benchmark::State& state) { MenuFrameCase(state, Party::kGenerated); }

// ---- a sort with the chip pages rebuilt ----

// The list in the order of key and direction: never a strictly smaller value after a
// greater one (ascending), or the other way round.
bool SortedBy(CIntermissionContext& own, int key, int direction)
{
    std::int64_t last = 0;
    bool first = true;
    for (std::int32_t id : own.unitList) {
        const std::int64_t v = CIntermissionContext::SortValue(*own.GetUnit(id), key);
        if (!first && (direction == 0 ? v < last : v > last))
            return false;
        last = v;
        first = false;
    }
    return true;
}

void BM_SortAndRebuildSixtyUnits(benchmark::State& state)
{
    InterBed bed;
    if (!Prepare(state, bed, Party::kGenerated))
        return;
    bed.Enter();
    CInterTopMenu* top = bed.Top();
    if (!bed.PartyShown() || !top->OrderScreen()) {
        state.SkipWithError("the intermission did not show the party");
        return;
    }
    int key = 0;
    int direction = 0;
    for (auto _ : state) {
        key = key % 6 + 1;
        direction = key == 1 ? 1 - direction : direction;
        // As a click on the order screen: it holds the choice and calls the menu.
        top->OrderScreen()->key = key;
        top->OrderScreen()->direction = direction;
        top->OnOrderScreen(key, direction, bed.Own());
        top->Update(bed.Own());
    }
    if (!SortedBy(bed.Own(), key, direction) || !bed.PartyShown())
        state.SkipWithError("the list was not sorted, or its chips were lost");
}

// ---- an arrow step in the status menu ----

void ArrowStepCase(benchmark::State& state, Party party)
{
    InterBed bed;
    if (!Prepare(state, bed, party))
        return;
    bed.Enter();
    if (!bed.PartyShown() || !bed.OpenStatus()) {
        state.SkipWithError("the status menu did not open with its eight pages");
        return;
    }
    CInterStatusMenu* status = bed.Status();
    // The weapon page stays shown across the steps.
    status->OnPageButton(InterBed::Event(kEventDecide, CInterStatusMenu::kPageWeapon), bed.Own());
    const int shown = status->PageSwitch()->GetSelected();
    const ref_ptr<CGuiEvent> right = InterBed::Event(kEventDecide, CInterStatusMenu::kRight);
    std::set<std::int32_t> seen;
    for (auto _ : state) {
        status->OnArrowButton(right, bed.Own());
        seen.insert(bed.Own().GetVariable(CIntermissionContext::kVarUnit));
    }
    if (static_cast<int>(seen.size()) != std::min<int>(bed.partySize, static_cast<int>(state.iterations())) ||
        status->PageSwitch()->GetSelected() != shown)
        state.SkipWithError("the arrow did not step through the party keeping the page");
    if (party == Party::kGenerated) {
        CInterUnit* unit = bed.Own().GetCurrentUnit();
        state.counters["weapons"] = unit ? static_cast<double>(unit->status.weaponIds.size()) : 0;
    }
}

void BM_ArrowStepSampleParty(benchmark::State& state) { ArrowStepCase(state, Party::kSample); }
void BM_ArrowStepSixWeaponsSkillsItems(benchmark::State& state) { ArrowStepCase(state, Party::kGenerated); }

// ---- an item preview ----

int ChangeHp(CItemEquipPanel* page)
{
    auto* n = dynamic_cast<CNumberBase*>(page->Screen()->FindByPath("CHANGE_STATUS/HP"));
    return n ? n->GetValue() : -1;
}

void ItemPreviewCase(benchmark::State& state, Party party)
{
    InterBed bed;
    if (!Prepare(state, bed, party))
        return;
    bed.Enter();
    if (!bed.PartyShown() || !bed.OpenStatus()) {
        state.SkipWithError("the status menu did not open with its eight pages");
        return;
    }
    CInterStatusMenu* status = bed.Status();
    status->OnPageButton(InterBed::Event(kEventDecide, 6), bed.Own());
    auto* page = dynamic_cast<CItemEquipPanel*>(status->PageSwitch()->FindChild("ITEM_EQUP"));
    if (!page || page->ListedItem(0) < 0) {
        state.SkipWithError("the item page lists nothing");
        return;
    }
    int listed = 0;
    while (listed < CItemEquipPanel::kItemPlaces && page->ListedItem(listed) >= 0)
        ++listed;
    CInterUnitStatus& unit = bed.Own().GetCurrentUnit()->status;
    const int hp = unit.GetHp();
    std::vector<ref_ptr<CGuiEvent>> focus;
    for (int p = 0; p < listed; ++p)
        focus.push_back(InterBed::Event(kEventFocus, p));
    // Checked first: some item changes the HP shown, none the unit's own.
    std::set<int> shownHp;
    for (const auto& e : focus) {
        page->OnButton(e, bed.Own());
        shownHp.insert(ChangeHp(page));
    }
    if (shownHp.size() < 2 || unit.GetHp() != hp) {
        state.SkipWithError("the preview showed no change, or changed the unit");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        page->OnButton(focus[i], bed.Own());
        i = (i + 1) % focus.size();
    }
    if (unit.GetHp() != hp)
        state.SkipWithError("the preview changed the unit");
    state.counters["listed"] = listed;
}

void BM_ItemPreviewSampleParty(benchmark::State& state) { ItemPreviewCase(state, Party::kSample); }
void BM_ItemPreviewTwentyEightItems(benchmark::State& state) { ItemPreviewCase(state, Party::kGenerated); }

void Timed(benchmark::internal::Benchmark* b)
{
    vdr_bench::Spread(b);
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(vdr_bench::Counts(20));
}
void PerCall(benchmark::internal::Benchmark* b)
{
    vdr_bench::Spread(b);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_OnInitSampleParty)->Apply(Timed);
BENCHMARK(BM_OnInitSixtyUnits)->Apply(Timed);
BENCHMARK(BM_MenuFrameSampleParty)->Apply(PerCall);
BENCHMARK(BM_MenuFrameSixtyUnits)->Apply(PerCall);
BENCHMARK(BM_SortAndRebuildSixtyUnits)->Apply(PerCall);
BENCHMARK(BM_ArrowStepSampleParty)->Apply(PerCall);
BENCHMARK(BM_ArrowStepSixWeaponsSkillsItems)->Apply(PerCall);
BENCHMARK(BM_ItemPreviewSampleParty)->Apply(PerCall);
BENCHMARK(BM_ItemPreviewTwentyEightItems)->Apply(PerCall);

} // namespace

int main(int argc, char** argv)
{
    // What the game logs while the bench runs is kept and summed up at the end.
    orvascoEngine::test::CScopedLogCapture log;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::map<std::string, int> lines;
    for (const std::string& text : log.Texts())
        ++lines[text];
    for (const auto& [text, count] : lines)
        std::fprintf(stderr, "logged %d x: %s\n", count, text.c_str());
    return 0;
}
