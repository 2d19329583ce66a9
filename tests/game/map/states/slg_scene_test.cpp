// The map-battle scene: its arguments, the L key, the end of the map with and without a fade,
// and the continue file (damaged files, save then resume).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "tests/game/map/battle_fixture.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "engine/draw/planes/image_loader.h"
#include "engine/draw/planes/picture_store.h"
#include "engine/files/archive_finder.h"
#include "engine/files/write_queue.h"
#include "game/data/keyword_tables.h"
#include "game/data/spirit_effects.h"
#include "game/audio/bgm_player.h"
#include "game/gui/graphic_object.h"
#include "game/gui/panel.h"
#include "game/map/command/unit_status_state.h"
#include "game/map/view/map_pictures_ahead.h"
#include "game/map/states/map_weapon_start_state.h"
#include "game/map/view/effect_layer.h"
#include "game/map/events/arrival_states.h"
#include "game/map/events/map_event_commands.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/events/map_screen.h"
#include "game/map/states/core_commands.h"
#include "game/map/states/slg_scene.h"
#include "game/map/view/status_panels.h"
#include "game/map/view/unit_sprite.h"
#include "platform/fake_clock.h"
#include "platform/fake_file_system.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/engine/files/gated_file_system.h"
#include "tests/engine/files/scoped_base_folder.h"
#include "tests/game/map/script/data_root.h"
#include "tests/platform/await.h"
#include "tests/platform/bmp_builder.h"
#include "game/gui/ability_look.h"
#include "tests/game/map/map_fixture.h"
#include "tests/scratch_folder.h"

namespace VDR::test {
namespace {

std::string TempPath(const std::string& name)
{
    static const vdr_test::ScratchFolder folder("vdr_map_scene_");
    return (folder.Path() / name).string();
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, size_t n)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(n));
}

// Services that also count fades; the screen may start dark.
class CSceneServices : public CRecordingMapServices {
public:
    CSceneServices()
    {
        InstallBattleStates(*this);
        battleDataMaker = [](int) { return std::make_unique<CSideCountBattleData>(); };
    }
    bool IsScreenFadedOut() override { return dark; }
    bool IsScreenFading() override { return fading; }
    void AskMapPicturesAhead() override { calls.push_back("ask pictures"); }
    void StartFade(bool out, int frames, std::function<void()> done) override
    {
        calls.push_back(std::string(out ? "fade-out " : "fade-in ") + std::to_string(frames));
        pending = std::move(done);
    }
    void SetEndFlag() override { calls.push_back("end-flag"); }
    void HideTip() override { calls.push_back("hide tip"); }
    // Ends the running fade.
    void FinishFade()
    {
        auto done = std::move(pending);
        pending = nullptr;
        if (done)
            done();
    }
    bool dark = false;
    bool fading = false;
    std::function<void()> pending;
};

// A state whose panels take time to build: each reset moves the work clock on.
class CCostlyPanelState : public CSimpleState {
public:
    CCostlyPanelState(platform::FakeClock& clock, std::uint32_t ms) : m_clock(clock), m_ms(ms) {}
    void Reset(CSceneContext&) override
    {
        ++resets;
        m_clock.Advance(m_ms);
    }
    int resets = 0;

private:
    platform::FakeClock& m_clock;
    std::uint32_t m_ms;
};

class SlgSceneTest : public ::testing::Test {
protected:
    // A map that ends hands its continue file to the write queue's worker: the test waits for
    // that work while its folder and the file are still its own.
    ~SlgSceneTest() override { orvascoEngine::FinishQueuedWrites(); }
    // A scene on the small field; the caller's stack holds the arguments (top last).
    CSlgScene* MakeScene(std::vector<int> args, bool withMap = true)
    {
        scene = orvascoEngine::make_ref<CSlgScene>(&services);
        scene->SetContinuePath(path);
        if (withMap)
            BuildMap(&scene->World(), Grid(8, 6));
        caller.valueStack.clear();
        for (int v : args)
            caller.PushValue(v);
        caller.input = &input;
        scene->OnInit(caller);
        return scene.get();
    }
    void Frame()
    {
        caller.isUpdatePass = true;
        scene->Process(caller);
        caller.isUpdatePass = false;
        scene->Process(caller);
    }
    // A picture of one pixel, its plane "P" and one sprite of it; returns the sprite file.
    static std::string OnePixelSprite(const std::string& prefix, const std::string& sprite)
    {
        testfixture::BmpLayout bmp;
        bmp.pixels = {1, 2, 3, 0};
        const std::vector<std::uint8_t> image = testfixture::BuildBmp(bmp);
        WriteBytes(TempPath(prefix + ".bmp"), image, image.size());
        const std::string planes = "<?xml version=\"1.0\"?><planedef><plane name=\"P\" src=\"" +
                                   TempPath(prefix + ".bmp") + "\"/></planedef>";
        WriteBytes(TempPath(prefix + "_planes.xml"), {planes.begin(), planes.end()}, planes.size());
        const std::string sprites = "<spritedef><planedef src=\"" + TempPath(prefix + "_planes.xml") +
                                    "\"/><sprite name=\"" + sprite +
                                    "\"><plane name=\"P\"/><rect left=\"0\" top=\"0\" right=\"1\" "
                                    "bottom=\"1\"/></sprite></spritedef>";
        WriteBytes(TempPath(prefix + "_sprites.xml"), {sprites.begin(), sprites.end()}, sprites.size());
        return TempPath(prefix + "_sprites.xml");
    }

    void AddSides(CSlgWorld& world)
    {
        AddFighter(world, 1, 0, 8, 120, 30, ai_type::NORMAL);
        AddFighter(world, 2, 0, 16, 100, 35, ai_type::PLAYER);
        AddFighter(world, 11, 1, 15, 100, 30, ai_type::NORMAL_EVAL, {0, 0, -1, 1, 0, 1});
        AddFighter(world, 12, 1, 23, 100, 30, ai_type::WAIT, {2});
    }

    vdr_test::ScopedBaseFolder base{TempPath("")};
    std::string path = TempPath("data4.con");
    CSceneServices services;
    CSceneContext caller;
    CMapInput input;
    orvascoEngine::ref_ptr<CSlgScene> scene;
};

TEST_F(SlgSceneTest, ArgumentsOfAFreshStart)
{
    struct Row {
        int selector, expertNegative;
    };
    for (Row r : {Row{0, 0}, Row{-1, 1}, Row{2, 0}}) {
        CSlgScene* s = MakeScene({7, r.selector, 5});
        CSlgWorld& w = s->World();
        EXPECT_EQ(w.GetVariable(world_var::kBattleNumber), 5);
        EXPECT_EQ(w.GetVariable(world_var::kExpertIndex), r.selector);
        EXPECT_EQ(w.GetVariable(world_var::kExpertNegative), r.expertNegative);
        EXPECT_EQ(w.GetVariable(world_var::kFreshStart), 1);
        EXPECT_EQ(caller.valueStack, std::deque<int>{7});
        Frame();
        // State 0 ran the start event and called the battle loop, which began the player phase.
        EXPECT_EQ(s->StateStack()->TopSceneId(), 3);
        EXPECT_EQ(s->GetState(), slg_scene_state::kRunning);
    }
}

// A fresh start takes the progress totals it adds to: BP (summary int 5) into -21, FP (int 6)
// into -20, proficiency (int 8) into -19.
TEST_F(SlgSceneTest, AFreshStartTakesTheProgressTotals)
{
    CProgressSummary& summary = services.store.Summary();
    summary.ints[CProgressSummary::kBp] = 1200;
    summary.ints[CProgressSummary::kFp] = 340;
    summary.ints[CProgressSummary::kProficiency] = 7;
    CSlgWorld& w = MakeScene({0, 5})->World();
    EXPECT_EQ(w.GetVariable(world_var::kBpTotal), 1200);
    EXPECT_EQ(w.GetVariable(world_var::kFpTotal), 340);
    EXPECT_EQ(w.GetVariable(world_var::kProficiency), 7);
}

// The in-map save stores the lead's level into the summary (int 3): the heroine's unit "MIRETH"
// when the chosen lead (int 2) is 1, the hero's "DOVAN" otherwise; without that unit the level
// stays.
TEST_F(SlgSceneTest, TheInMapSaveStoresTheLeadsLevel)
{
    struct Row {
        int lead;
        bool named;
        int level;
    };
    for (Row r : {Row{1, true, 23}, Row{0, true, 31}, Row{2, true, 31}, Row{1, false, 9}}) {
        CSlgWorld& w = MakeScene({0, 5})->World();
        AddSides(w);
        w.FindUnit(1)->status.level = 23;
        w.FindUnit(2)->status.level = 31;
        if (r.named) {
            w.BattleData()->AddUnitName("MIRETH", 1);
            w.BattleData()->AddUnitName("DOVAN", 2);
        }
        CProgressSummary& summary = services.store.Summary();
        summary.ints[CProgressSummary::kLead] = r.lead;
        summary.ints[CProgressSummary::kLeadLevel] = 9;
        ASSERT_EQ(scene->SaveInterruptedBattle(), 0);
        EXPECT_EQ(summary.ints[CProgressSummary::kLeadLevel], r.level) << "lead " << r.lead;
    }
    std::filesystem::remove(path);
}

// The set-up frame loads the map; the states' panels are built over the frames after it, a
// fixed number a frame, and a state the flow enters before its turn has its panels first.
TEST_F(SlgSceneTest, PanelsAreBuiltOverTheFramesAfterTheSetUp)
{
    AddSides(MakeScene({7, 0, 5})->World());
    CSlgStateTable* table = scene->StateTable();
    ASSERT_NE(table, nullptr);
    int panelStates = 0;
    for (int id : CSlgStateTable::RegistrationOrder())
        panelStates += table->Find(id) && CSlgStateTable::BuildsPanels(id) ? 1 : 0;
    ASSERT_GT(panelStates, 10);
    EXPECT_EQ(table->PendingPanelCount(), panelStates);

    // The first frame only builds what its flow enters: the battle loop and the player phase,
    // whose watchers are there when it runs.
    Frame();
    ASSERT_EQ(scene->StateStack()->TopSceneId(), 3);
    auto* phase = dynamic_cast<CGuiContainer*>(table->Find(3));
    ASSERT_NE(phase, nullptr);
    EXPECT_EQ(phase->ChildCount(), 3);
    int waiting = table->PendingPanelCount();
    EXPECT_EQ(waiting, panelStates - 2);
    for (int frame = 0; waiting > 0; ++frame) {
        ASSERT_LT(frame, panelStates);
        Frame();
        EXPECT_EQ(table->PendingPanelCount(), waiting - CSlgScene::kPanelsPerFrame);
        waiting = table->PendingPanelCount();
    }
}

// While the opening fade hides the map (the screen dark, then fading in), a frame builds waiting
// panels until its budget is spent by the work clock, and none after that; all are built before
// the fade ends. The first frame that shows the map ends the opening: from then on, and under
// a later fade, one state a frame.
TEST_F(SlgSceneTest, UnderTheOpeningFadePanelsAreBuiltWithinTheFramesBudget)
{
    platform::FakeClock clock(1000);
    platform::ScopedWorkClock work(clock);
    constexpr std::uint32_t kCost = 5;
    // The states no frame of this map enters: their panels cost kCost each.
    std::vector<int> costly;
    for (int id : CSlgStateTable::RegistrationOrder())
        if (CSlgStateTable::BuildsPanels(id) && id >= 9 && id != map_state::kTurnMenu && id != map_state::kStatusPanel &&
            !services.fromList.count(id))
            costly.push_back(id);
    ASSERT_GE(costly.size(), 12u);
    std::map<int, CCostlyPanelState*> states;
    for (int id : costly)
        services.makers[id] = [&, id](CSlgWorld&) {
            auto state = orvascoEngine::make_ref<CCostlyPanelState>(clock, kCost);
            states[id] = state.get();
            return state;
        };

    services.dark = true;
    AddSides(MakeScene({7, 0, 5})->World());
    CSlgStateTable* table = scene->StateTable();
    ASSERT_NE(table, nullptr);
    Frame();  // the set-up frame builds nothing more
    ASSERT_EQ(scene->StateStack()->TopSceneId(), 3);
    EXPECT_TRUE(scene->InOpeningFade());

    // Each hidden frame stops at the first panel that takes it over the budget.
    int frames = 0;
    for (int waiting = table->PendingPanelCount(); waiting > 0; ++frames) {
        ASSERT_LT(frames, 15) << "panels still waiting when a 15-frame fade would have ended";
        services.dark = frames < 2;
        services.fading = !services.dark;
        const std::uint32_t start = clock.NowMs();
        Frame();
        const std::uint32_t spent = clock.NowMs() - start;
        const int built = waiting - table->PendingPanelCount();
        waiting = table->PendingPanelCount();
        if (waiting > 0) {
            EXPECT_GT(built, 1) << "frame " << frames;
            EXPECT_GE(spent, CSlgScene::kOpeningPanelBudgetMs) << "frame " << frames;
            EXPECT_LT(spent, CSlgScene::kOpeningPanelBudgetMs + kCost) << "frame " << frames;
        }
    }
    EXPECT_GT(frames, 2);
    for (int id : costly)
        EXPECT_EQ(states[id]->resets, 1) << "state " << id;

    // The same map shown first, then hidden again: one state a frame.
    services.dark = false;
    services.fading = false;
    AddSides(MakeScene({7, 0, 5})->World());
    table = scene->StateTable();
    Frame();
    const int waitingBeforeShown = table->PendingPanelCount();
    Frame();  // the first frame after the set-up shows the map
    EXPECT_FALSE(scene->InOpeningFade());
    EXPECT_EQ(table->PendingPanelCount(), waitingBeforeShown - CSlgScene::kPanelsPerFrame);
    for (int i = 0; i < 3; ++i) {
        const int waiting = table->PendingPanelCount();
        services.fading = true;
        Frame();
        EXPECT_EQ(table->PendingPanelCount(), waiting - CSlgScene::kPanelsPerFrame);
    }
}

// A battle list whose scripts may show one face.
class CFacedBattleData : public CSideCountBattleData {
public:
    explicit CFacedBattleData(std::int32_t face) : m_face(face) {}
    void CollectScriptFaces(std::set<std::int32_t>* faces) const override { faces->insert(m_face); }

private:
    std::int32_t m_face;
};

// Services whose screen has the forecast panels and the dialog, counting their builds.
class CPartCountingServices : public CSceneServices {
public:
    void SetUpMapScreen(CEffectLayer& layer, CSlgSceneContext& ctx) override
    {
        MapScreenParts parts;
        parts.forecastPanel = [this](int, CSlgWorld&) -> CGuiObject* {
            ++built;
            return new CGuiObject();
        };
        parts.yesNoDialog = [this](CSlgWorld&) -> CGuiObject* {
            ++built;
            return new CGuiObject();
        };
        VDR::SetUpMapScreen(layer, ctx, nullptr, parts);
    }
    int built = 0;
};

// The set-up frame leaves the forecast panels and the yes/no dialog (they show only once the
// player acts) to the opening fade, which builds them before the states' panels; a state that
// asks for one first has it built then, and a map shown at once builds one a frame.
TEST_F(SlgSceneTest, TheScreenPartsNoFrameShowsYetAreBuiltAfterTheSetUpFrame)
{
    platform::FakeClock clock(1000);
    platform::ScopedWorkClock work(clock);
    CPartCountingServices parts;
    scene = orvascoEngine::make_ref<CSlgScene>(&parts);
    scene->SetContinuePath(path);
    BuildMap(&scene->World(), Grid(8, 6));
    caller.valueStack = {7, 0, 5};
    caller.input = &input;
    parts.dark = true;
    scene->OnInit(caller);
    AddSides(scene->World());
    CEffectLayer* layer = scene->World().effectLayer;
    ASSERT_NE(layer, nullptr);
    Frame();  // the set-up frame
    EXPECT_EQ(parts.built, 0);
    EXPECT_EQ(layer->WaitingParts(), 3);
    const int panels = scene->StateTable()->PendingPanelCount();
    Frame();
    EXPECT_EQ(parts.built, 3);
    EXPECT_EQ(layer->WaitingParts(), 0);
    EXPECT_NE(layer->YesNoDialog(), nullptr);
    EXPECT_NE(layer->ForecastPanel(1), nullptr);
    EXPECT_EQ(parts.built, 3) << "a part was built twice";
    EXPECT_LT(scene->StateTable()->PendingPanelCount(), panels);

    // Shown at once: one part a frame; one asked for first is there at once.
    parts.built = 0;
    parts.dark = false;
    caller.valueStack = {7, 0, 5};
    scene = orvascoEngine::make_ref<CSlgScene>(&parts);
    scene->SetContinuePath(path);
    BuildMap(&scene->World(), Grid(8, 6));
    scene->OnInit(caller);
    AddSides(scene->World());
    layer = scene->World().effectLayer;
    Frame();
    EXPECT_EQ(parts.built, 0);
    layer->ShowYesNoDialog(true);
    EXPECT_EQ(parts.built, 1);
    EXPECT_TRUE(layer->Contains(layer->YesNoDialog()));
    Frame();
    EXPECT_EQ(parts.built, 2);
    EXPECT_EQ(layer->WaitingParts(), 1);
    Frame();
    EXPECT_EQ(layer->WaitingParts(), 0);
    EXPECT_EQ(parts.built, 3);
}

// The cut-in of a map weapon a unit holds when the map is set up is read, with its pictures,
// under the opening fade: the confirmation's first show (state 24) opens no file. A weapon that
// is not a map weapon has its file left alone. The arrival's rings (state 58) are made from the
// map's symbols then too.
TEST_F(SlgSceneTest, UnderTheOpeningFadeTheMapWeaponsCutInIsLoadedAndItsFirstShowReadsNothing)
{
    platform::FakeClock clock(1000);
    platform::ScopedWorkClock work(clock);
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    const std::string spriteFile = OnePixelSprite("cutin", "S");
    const std::string symbols =
        "<?xml version=\"1.0\"?><symbol><spritedef src=\"" + spriteFile +
        "\"/><graphic name=\"G\"><sprite name=\"S\"/></graphic><movieclip name=\"CUTIN\" type=\"DEMO\"><layer>"
        "<keyframe><symbol name=\"G\"/><change value=\"5\"/><draw x=\"0\" y=\"0\" alpha=\"255\" width=\"1\" "
        "height=\"1\" angle=\"0\"/></keyframe><keyframe><end/></keyframe></layer></movieclip></symbol>";
    WriteBytes(TempPath("cutin.xml"), {symbols.begin(), symbols.end()}, symbols.size());
    std::string rings = symbols;
    rings.replace(rings.find("\"CUTIN\""), 7, "\"ARIVE_BOSS\"");
    WriteBytes(TempPath("rings.xml"), {rings.begin(), rings.end()}, rings.size());
    platform::FakeFileSystem files(platform::FileSystem());
    platform::ScopedFileSystem installed(files);
    auto opened = [&](const std::string& name) {
        for (const std::string& path : files.opened)
            if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
                return true;
        return false;
    };

    services.dark = true;
    CSlgWorld& world = MakeScene({7, 0, 5})->World();
    AddSides(world);
    CWeapon* area = world.FindWeapon(1001);
    CWeapon* plain = world.FindWeapon(1002);
    ASSERT_NE(area, nullptr);
    ASSERT_NE(plain, nullptr);
    area->definition.f = true;
    area->definition.demoSource = TempPath("cutin.xml");
    plain->definition.demoSource = TempPath("plain_cutin.xml");
    world.symbols->LoadFile(TempPath("rings.xml"));
    auto* arrival = dynamic_cast<CArrivalCutIn*>(scene->StateTable()->Find(58));
    ASSERT_NE(arrival, nullptr);
    Frame();  // the set-up frame
    EXPECT_FALSE(opened("cutin.xml"));
    EXPECT_EQ(arrival->Clip(1), nullptr);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_TRUE(scene->InOpeningFade());
    EXPECT_EQ(scene->PictureStepsWaiting(), 0);
    EXPECT_TRUE(opened("/cutin.xml"));
    EXPECT_TRUE(opened("cutin.bmp"));
    EXPECT_FALSE(opened("plain_cutin.xml"));
    EXPECT_NE(arrival->Clip(1), nullptr) << "the boss's ring was not made ahead";
    EXPECT_EQ(arrival->Clip(0), nullptr) << "the symbols have no such ring";

    auto* confirm = dynamic_cast<CMapWeaponStartState*>(scene->StateTable()->Find(24));
    ASSERT_NE(confirm, nullptr);
    files.opened.clear();
    world.SetVariable(world_var::kActingUnit, 1);
    world.SetVariable(world_var::kWeaponInUse, 1001);
    confirm->OnInit(scene->GetContext());
    ASSERT_NE(confirm->CutIn(), nullptr);
    EXPECT_EQ(files.opened, std::vector<std::string>{}) << "the cut-in's first show read files";
}

// Once no panel waits, the opening fade also loads pictures the map's frames would read at first
// show: the status panels' spirit marks and the faces the map may show, its units' and those its
// scripts name. A face the map never names stays unread.
TEST_F(SlgSceneTest, UnderTheOpeningFadeTheSpiritMarksAndTheFacesOfItsUnitsAndScriptsAreLoaded)
{
    platform::FakeClock clock(1000);
    platform::ScopedWorkClock work(clock);
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    const std::string spriteFile = OnePixelSprite("face", "NAME");
    test::CDataRoot root;
    root.AttachTo(caller);
    std::int32_t unitFace = -1, scriptFace = -1, otherFace = -1;
    for (std::int32_t* face : {&unitFace, &scriptFace, &otherFace})
        root.faces.AddFace(face)->Sprites().LoadByName(spriteFile);
    auto loaded = [&](std::int32_t face) {
        CSpriteDb& db = root.faces.Find(face)->Sprites();
        return db.IsLoaded(db.FindPlane("P"));
    };
    services.battleDataMaker = [&](int) { return std::make_unique<CFacedBattleData>(scriptFace); };
    // The first spirit a status panel marks has its mark on the same kind of picture.
    const std::string symbols = "<?xml version=\"1.0\"?><symbol><spritedef src=\"" + spriteFile +
                                "\"/><graphic name=\"MARK\"><sprite name=\"NAME\"/></graphic></symbol>";
    WriteBytes(TempPath("marks.xml"), {symbols.begin(), symbols.end()}, symbols.size());
    const std::string icons = "<interface><symboldef src=\"" + TempPath("marks.xml") + "\"/><graphic name=\"" +
                              std::string(SpiritKeys[kEffectFlagSpirits[0]]) + "_G\"><symbol name=\"MARK\"/></graphic></interface>";
    WriteBytes(TempPath("spirit_icons.xml"), {icons.begin(), icons.end()}, icons.size());
    CSpiritRegistry spirits;
    CGuiDef& looks = InstallAbilityLook(spirits);
    spirits.Load(TempPath("spirit_icons.xml"));
    CSpriteDb& marks = looks.GetSymbols().Sprites();

    services.dark = true;
    CSlgWorld& world = MakeScene({7, 0, 5})->World();
    AddSides(world);
    world.FindUnit(1)->status.faceNumber = unitFace;
    world.databases.spirits = &spirits;
    Frame();  // the set-up frame
    EXPECT_FALSE(loaded(unitFace));
    EXPECT_FALSE(marks.IsLoaded(marks.FindPlane("P")));
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_TRUE(scene->InOpeningFade());
    EXPECT_EQ(scene->StateTable()->PendingPanelCount(), 0);
    EXPECT_TRUE(loaded(unitFace));
    EXPECT_TRUE(loaded(scriptFace));
    EXPECT_FALSE(loaded(otherFace));
    EXPECT_TRUE(marks.IsLoaded(marks.FindPlane("P")));
}

TEST_F(SlgSceneTest, TheLKeyEndsTheMapOnlyWhileIdle)
{
    CSlgScene* s = MakeScene({0, 5});
    AddSides(s->World());
    s->World().idle = 0;
    input.pushedKeys = {kAbortKeyCode};
    Frame();
    EXPECT_EQ(s->GetState(), slg_scene_state::kRunning);
    s->World().idle = 1;
    Frame();
    EXPECT_EQ(s->GetState(), slg_scene_state::kMapEnd);
    input.pushedKeys.clear();
    // A ring caught in its opening glide has the mouse paused; the map ends all the same.
    input.mousePaused = true;
    input.dragSuspended = true;
    Frame();
    EXPECT_EQ(s->GetState(), slg_scene_state::kEnding);
    EXPECT_EQ(services.calls.back(), "fade-out 15");
    services.FinishFade();
    EXPECT_EQ(s->GetState(), slg_scene_state::kRunning);
    // The next scene gets the mouse back: nothing the map left paused keeps it from clicks.
    EXPECT_FALSE(input.mousePaused);
    EXPECT_FALSE(input.dragSuspended);
    EXPECT_EQ(caller.valueStack, (std::deque<int>{1, -1}));
    EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "end-flag"), services.calls.end());
}

TEST_F(SlgSceneTest, AnAlreadyDarkScreenEndsWithoutAnotherFade)
{
    CSlgScene* s = MakeScene({0, 5});
    services.dark = true;
    s->GetContext().PushValue(0);
    s->SetState(slg_scene_state::kMapEnd);
    Frame();
    EXPECT_EQ(caller.valueStack, (std::deque<int>{0, 5}));
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "fade-out 15"), 0);
    EXPECT_EQ(s->GetState(), slg_scene_state::kRunning);
}

TEST_F(SlgSceneTest, TheBattleAnimationIsFramedByFades)
{
    CSlgScene* s = MakeScene({0, 5});
    s->SetState(slg_scene_state::kBattleDemoAsked);
    Frame();
    EXPECT_EQ(services.calls.back(), "fade-out 15");
    services.FinishFade();
    EXPECT_EQ(s->GetState(), slg_scene_state::kRunning);
    // A tip shown over the map is not left over the animation, and nothing else is asked.
    EXPECT_EQ(services.calls.back(), "hide tip");
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "ask pictures"), 0);
    input.locked = true;
    s->OnMessage(kBattleDemoSceneType, caller);
    EXPECT_EQ(s->GetState(), slg_scene_state::kBattleDemoBack);
    EXPECT_EQ(services.calls.back(), "fade-in 15");
    services.FinishFade();
    EXPECT_EQ(s->GetState(), slg_scene_state::kBattleDemoDone);
    EXPECT_FALSE(input.locked);
}

// A fresh map whose battle list or map file is refused ends as lost, for the title, under its
// own battle number: not as the L key does (back to the continue file), which would take an old
// continue file of another map, here battle 6's, for this one. That file is left as it was.
TEST_F(SlgSceneTest, ARefusedFreshMapEndsForTheTitleAndLeavesAnOldContinueFileAlone)
{
    MakeScene({0, 6});
    AddSides(scene->World());
    ASSERT_EQ(scene->SaveInterruptedBattle(), 0);
    orvascoEngine::FinishQueuedWrites();
    const std::vector<std::uint8_t> old = ReadBytes(path);
    ASSERT_FALSE(old.empty());
    services.dark = true;
    struct Row {
        const char* what;
        bool battleList, mapFile;
    };
    for (const Row& row : {Row{"the battle list", false, true}, Row{"the map file", true, false}}) {
        SCOPED_TRACE(row.what);
        services.battleDataMaker = [&](int) -> std::unique_ptr<IBattleData> {
            if (!row.battleList)
                return nullptr;
            return std::make_unique<CSideCountBattleData>();
        };
        CSlgScene* s = MakeScene({0, 5}, row.mapFile);
        EXPECT_EQ(s->GetState(), slg_scene_state::kMapEnd);
        Frame();
        EXPECT_EQ(caller.valueStack, (std::deque<int>{-1, 5}));
        orvascoEngine::FinishQueuedWrites();
        EXPECT_EQ(ReadBytes(path), old) << "the old continue file was changed or removed";
    }
    services.battleDataMaker = [](int) { return std::make_unique<CSideCountBattleData>(); };
}

TEST_F(SlgSceneTest, SaveThenResumeGivesTheSameBytes)
{
    CSlgScene* s = MakeScene({0, 5});
    AddSides(s->World());
    s->World().SetVariable(world_var::kTurn, 3);
    s->World().SetVariable(world_var::kCursorCell, 9);
    ASSERT_EQ(s->SaveInterruptedBattle(), 0);
    const std::vector<std::uint8_t> saved = ReadBytes(path);
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(CheckContinueFile(path, s->World().aiFactory));

    // The continue start stays on top so the resumed state can be seen.
    services.makers[1] = [](CSlgWorld&) { return orvascoEngine::ref_ptr<IGuiContainer>(orvascoEngine::make_ref<CSimpleState>()); };
    CSlgScene* r = MakeScene({7, -1});
    CSlgWorld& w = r->World();
    EXPECT_EQ(caller.valueStack, std::deque<int>{7});  // nothing more was popped
    EXPECT_EQ(w.GetVariable(world_var::kFreshStart), 0);
    EXPECT_EQ(w.GetVariable(world_var::kTurn), 3);
    EXPECT_EQ(r->GetState(), slg_scene_state::kResumed);
    Frame();
    EXPECT_EQ(r->StateStack()->TopSceneId(), 1);
    ASSERT_NE(w.FindUnit(11), nullptr);
    EXPECT_EQ(w.GetCell(15)->unitId, 11);
    CAiParamRecord ai;
    w.FindUnit(11)->ai->ExportParams(&ai);
    EXPECT_EQ(ai.type, ai_type::NORMAL_EVAL);
    EXPECT_EQ(w.map->X(), CSlgMap::kCentreX - DrawnCell(w, 9)->X());
    w.SetVariable(world_var::kFreshStart, 1);  // as it was when saved
    ASSERT_EQ(r->SaveInterruptedBattle(), 0);
    EXPECT_EQ(ReadBytes(path), saved);
}

TEST_F(SlgSceneTest, AResumeRestoresWhatTheContinueFileDoesNotHold)
{
    CSlgScene* s = MakeScene({0, 5});
    AddSides(s->World());
    CSlgWorld& saved = s->World();
    saved.SetVariable(world_var::kNextDeployId, 1);  // unit 2 came during the map
    CMapUnit* fallen = saved.FindUnit(12);
    fallen->placement.actionState = unit_state::kDead;
    saved.GetCell(fallen->placement.cell)->unitId = -1;
    ASSERT_EQ(s->SaveInterruptedBattle(), 0);

    services.makers[1] = [](CSlgWorld&) { return orvascoEngine::ref_ptr<IGuiContainer>(orvascoEngine::make_ref<CSimpleState>()); };
    CSlgScene* r = MakeScene({-1});
    CSlgWorld& w = r->World();
    ASSERT_EQ(r->GetState(), slg_scene_state::kResumed);
    // The defeated computer unit stays out, its weapon with it; the others stand on their cells.
    EXPECT_EQ(w.FindUnit(12), nullptr);
    EXPECT_EQ(w.FindWeapon(1012), nullptr);
    EXPECT_NE(w.FindWeapon(1011), nullptr);
    ASSERT_NE(w.FindUnit(11), nullptr);
    EXPECT_EQ(w.GetCell(15)->unitId, 11);
    EXPECT_EQ(UnitIdOfLayerObject(DrawnCell(w, 15)->FindChild(CMapCell::kUnitLayer)), 11);
    EXPECT_EQ(DrawnCell(w, 23)->FindChild(CMapCell::kUnitLayer), nullptr);
    // The battle data read anew knows the deployed unit by its running name.
    ASSERT_NE(w.BattleData(), nullptr);
    EXPECT_EQ(w.BattleData()->FindUnitName("_CHARA1"), 2);
    EXPECT_EQ(w.BattleData()->FindUnitName("_CHARA2"), -1);
}

// The operands an effect block's elements push, in the order of the list.
std::vector<int> PushedOperands(CCommandList* list)
{
    std::vector<int> pushed;
    for (int i = 0; list && i < list->Size(); ++i)
        if (dynamic_cast<CPushCommand*>(list->At(i)))
            pushed.push_back(list->At(i)->GetState());
    return pushed;
}

// An effect block names units by their names in the battle list's <id> block and symbols by
// their names in the file of its <effect> element, as its map starts and again as it is
// resumed: the scene reads its battle list through the game's loader (the world holds no
// battle data of it while it is read) and the names are found.
TEST_F(SlgSceneTest, AnEffectBlocksUnitAndSymbolNamesAreFoundAtTheStartAndTheResume)
{
    const std::string symbols = "<?xml version=\"1.0\"?><symbol>"
                                "<movieclip name=\"SPARK\" type=\"DEMO\"><layer><keyframe><end/></keyframe></layer>"
                                "</movieclip><movieclip name=\"SKY\" type=\"DEMO\"><layer><keyframe><end/></keyframe>"
                                "</layer></movieclip></symbol>";
    WriteBytes(TempPath("effect_symbols.xml"), {symbols.begin(), symbols.end()}, symbols.size());
    const std::string list =
        "<?xml version=\"1.0\"?>\r\n<slg>\r\n<map src=\"field.map\"/>\r\n<victory src=\"result.xml\"/>\r\n"
        "<effect src=\"" + TempPath("effect_symbols.xml") + "\"/>\r\n"
        "<id><map slg=\"FIRST\"/><map slg=\"SECOND\"/></id>\r\n"
        "<fun name=\"SHOW\"><effect>\r\n"
        "  <load no=\"1\" symbol=\"SPARK\" effect=\"NORMAL\"/>\r\n"
        "  <addevent no=\"1\" target=\"CHARA\" chara=\"SECOND\" x=\"4\" y=\"-8\"/>\r\n"
        "  <addmap no=\"1\" target=\"CHARA\" chara=\"FIRST\"/>\r\n"
        "  <scroll type=\"CHARA\" chara=\"SECOND\"/>\r\n"
        "  <back symbol=\"SKY\"/>\r\n"
        "  <mapchip type=\"CHARA\" chara=\"SECOND\" visible=\"false\"/>\r\n"
        "  <mapchip type=\"MAP\" ctrl=\"ADD\" symbol=\"SPARK\" index=\"3\" priority=\"2\"/>\r\n"
        "</effect></fun>\r\n</slg>\r\n";
    WriteBytes(TempPath("named_effects.xml"), {list.begin(), list.end()}, list.size());
    auto entry = orvascoEngine::ref_ptr<CScenarioEntry>(new CScenarioEntry, true);
    entry->stepFiles[5] = TempPath("named_effects.xml");
    caller.sharedEntry = entry;
    CMapEventCommands events;
    // What the game's services do: the list is read into a new object, which the scene hands
    // to the world once it has been read.
    services.battleDataMaker = [this, &events](int battle) -> std::unique_ptr<IBattleData> {
        return LoadBattleDataOf(battle, scene->World(), nullptr, &events);
    };
    // Pushed by each element, last pushed popped first: load NORMAL (kind 0, symbol, effect
    // 1); addevent CHARA (y -8, x 4, unit 1, target 1, effect 1); addmap CHARA (y 0, x 0,
    // unit 0, target 1, effect 1); scroll CHARA (unit 1, type 1); back (symbol); mapchip CHARA
    // (visible 0, unit 1, type 0); mapchip MAP ADD (priority 2, index 3, symbol, ctrl 1,
    // type 1). SECOND is the second name of <id>: unit 1; FIRST unit 0.
    auto expected = [](int spark, int sky) {
        return std::vector<int>{0, spark, 1, -8, 4, 1, 1, 1, 0, 0, 0, 1, 1, 1,
                                1, sky,   0, 1,  0, 2, 3, spark, 1, 1};
    };
    for (const char* run : {"started", "resumed"}) {
        SCOPED_TRACE(run);
        const bool fresh = std::string(run) == "started";
        if (!fresh) {
            ASSERT_EQ(scene->SaveInterruptedBattle(), 0);
            services.makers[1] = [](CSlgWorld&) {
                return orvascoEngine::ref_ptr<IGuiContainer>(orvascoEngine::make_ref<CSimpleState>());
            };
        }
        CSlgScene* s = fresh ? MakeScene({0, 5}) : MakeScene({-1});
        ASSERT_EQ(s->GetState(), fresh ? slg_scene_state::kRunning : slg_scene_state::kResumed);
        auto* data = dynamic_cast<CSlgBattleData*>(s->World().BattleData());
        ASSERT_NE(data, nullptr);
        const int spark = data->effectSymbols.FindSymbolId("SPARK");
        const int sky = data->effectSymbols.FindSymbolId("SKY");
        ASSERT_GE(spark, 0);
        ASSERT_GE(sky, 0);
        EXPECT_NE(spark, sky);
        EXPECT_EQ(PushedOperands(data->GetFunction(data->FindFunction("SHOW"))), expected(spark, sky));
    }
    services.battleDataMaker = [](int) { return std::make_unique<CSideCountBattleData>(); };
    services.makers.erase(1);
    caller.sharedEntry = orvascoEngine::ref_ptr<CScenarioEntry>();
}

// The continue file keeps the track that plays when the map is saved; the resumed map plays it
// again, and a map saved in silence resumes in silence.
TEST_F(SlgSceneTest, AResumedMapPlaysTheTrackThatPlayedWhenItWasSaved)
{
    CBgmPlayer player{orvascoEngine::ref_ptr<orvascoEngine::IBgmCache>()};
    caller.musicPlayer = &player;
    for (int track : {6, -1}) {
        player.Stop();
        if (track >= 0) {
            player.Load(track);
            player.Play();
        }
        CSlgScene* s = MakeScene({0, 5});
        AddSides(s->World());
        ASSERT_EQ(s->SaveInterruptedBattle(), 0);
        player.Stop();
        player.Load(2);  // what the scene before the resume left selected, not playing

        CSlgScene* r = MakeScene({-1});
        ASSERT_EQ(r->GetState(), slg_scene_state::kResumed);
        EXPECT_EQ(r->World().musicNumber, track);
        for (int f = 0; f < 3; ++f)
            Frame();
        if (track >= 0) {
            EXPECT_EQ(player.GetTrack(), track);
            EXPECT_EQ(player.GetState(), CBgmPlayer::Playing);
        } else {
            EXPECT_EQ(player.GetState(), CBgmPlayer::Stopped);
        }
        services.FinishFade();
    }
    caller.musicPlayer = nullptr;
}

TEST_F(SlgSceneTest, AContinueFileCutAnywhereEndsTheMapAndChangesNothing)
{
    CSlgScene* s = MakeScene({0, 5});
    AddSides(s->World());
    ASSERT_EQ(s->SaveInterruptedBattle(), 0);
    const std::vector<std::uint8_t> saved = ReadBytes(path);
    services.store.SetNextScenario(42);
    services.dark = true;
    const size_t step = saved.size() > 400 ? 7 : 1;
    for (size_t n = 0; n < saved.size(); n += step) {
        WriteBytes(path, saved, n);
        CSlgScene* r = MakeScene({-1});
        EXPECT_EQ(r->GetState(), slg_scene_state::kMapEnd) << n;
        EXPECT_TRUE(r->World().units.empty()) << n;
        EXPECT_EQ(services.store.GetNextScenario(), 42) << n;
        Frame();
        EXPECT_EQ(caller.valueStack, (std::deque<int>{1, -1})) << n;
        if (HasFailure())
            break;
    }
    std::filesystem::remove(path);
    CSlgScene* missing = MakeScene({-1});
    EXPECT_EQ(missing->GetState(), slg_scene_state::kMapEnd);
    WriteBytes(path, saved, saved.size());
    EXPECT_TRUE(CheckContinueFile(path, nullptr));
}

TEST_F(SlgSceneTest, AWholeContinueFileWhoseMapCannotBeSetUpAgainEndsTheMapForTheTitle)
{
    // The file loads whole but its battle list or its map file cannot be read again: going back
    // to the file would only start the same failure again, so the map ends for the title (-1),
    // keeping the file, which the title then tells the player about.
    CSlgScene* s = MakeScene({0, 5});
    AddSides(s->World());
    ASSERT_EQ(s->SaveInterruptedBattle(), 0);
    const std::vector<std::uint8_t> saved = ReadBytes(path);
    services.dark = true;
    struct Row {
        const char* what;
        bool battleList, mapFile;
    };
    for (const Row& row : {Row{"the battle list", false, true}, Row{"the map file", true, false}}) {
        SCOPED_TRACE(row.what);
        services.battleDataMaker = [&](int) -> std::unique_ptr<IBattleData> {
            if (!row.battleList)
                return nullptr;
            return std::make_unique<CSideCountBattleData>();
        };
        CSlgScene* r = MakeScene({-1}, row.mapFile);
        EXPECT_EQ(r->GetState(), slg_scene_state::kMapEnd);
        Frame();
        EXPECT_EQ(caller.valueStack, (std::deque<int>{-1, -1}));
        EXPECT_EQ(ReadBytes(path), saved) << "the file was changed or removed";
    }
    services.battleDataMaker = [](int) { return std::make_unique<CSideCountBattleData>(); };
}

TEST_F(SlgSceneTest, AMapThatHasEndedRetiresItsOwnContinueFileAndNoOther)
{
    struct Row {
        const char* what;
        int result;
        int battleAtEnd;     // the battle number the map ends with
        bool decided;        // the battle loop played its victory or defeat clip
        int savedBattle;     // the battle the file was saved on
        std::int32_t savedLead;
        bool retired;
    };
    const Row rows[] = {
        {"won", 0, 5, true, 5, -1, true},
        {"won, the map being battle 0", 0, 0, true, 0, -1, true},
        {"won by an event, without the clip", 0, 5, false, 5, -1, true},
        {"lost, then MAP (played again from its start)", 1, 5, true, 5, -1, true},
        {"lost, then TITLE", -1, 5, true, 5, -1, true},
        {"lost, then SAVE (back to the file)", 1, -1, true, 5, -1, false},
        {"the in-map LOAD or the L key (back to the file)", 1, -1, false, 5, -1, false},
        {"interrupted: the system menu's way to the title", -1, 5, false, 5, -1, false},
        {"won, the file being of battle 6", 0, 5, true, 6, -1, false},
        {"won, the file being of the heroine's play", 0, 5, true, 5, 1, false},
    };
    for (const Row& r : rows) {
        services.store.Summary().ints[CProgressSummary::kLead] = r.savedLead;
        MakeScene({0, r.savedBattle});
        ASSERT_EQ(scene->SaveInterruptedBattle(), 0) << r.what;
        services.store.Summary().ints[CProgressSummary::kLead] = -1;
        CSlgScene* s = MakeScene({0, 5});
        if (r.decided)
            s->NoteOutcomeDecided();
        s->GetContext().PushValue(r.result);
        s->World().SetVariable(world_var::kBattleNumber, r.battleAtEnd);
        s->SetState(slg_scene_state::kMapEnd);
        services.dark = true;
        Frame();
        services.dark = false;
        EXPECT_EQ(caller.valueStack, (std::deque<int>{r.result, r.battleAtEnd})) << r.what;
        // The retiring is the write queue's; the game's own reads wait for it.
        orvascoEngine::FinishQueuedWrites();
        EXPECT_EQ(std::filesystem::exists(path), !r.retired) << r.what;
        std::filesystem::remove(path);
    }
}

// A map that comes again after it ends (a retry, or back to its continue file) has its set-up's
// pictures asked for as its closing fade starts; a won map or one left for the title does not.
TEST_F(SlgSceneTest, AMapThatComesAgainAsksForItsPicturesAsItEnds)
{
    struct Row {
        const char* what;
        int result, battle;
        bool asked;
    };
    const Row rows[] = {
        {"won", 0, 5, false},
        {"left for the title", -1, 5, false},
        {"lost, then MAP (played again)", 1, 5, true},
        {"back to the continue file", 1, -1, true},
    };
    for (const Row& r : rows) {
        CSlgScene* s = MakeScene({0, 5});
        s->GetContext().PushValue(r.result);
        s->World().SetVariable(world_var::kBattleNumber, r.battle);
        s->SetState(slg_scene_state::kMapEnd);
        services.calls.clear();
        Frame();
        const bool asked = std::find(services.calls.begin(), services.calls.end(), "ask pictures") != services.calls.end();
        EXPECT_EQ(asked, r.asked) << r.what;
        services.FinishFade();
    }
    orvascoEngine::FinishQueuedWrites();
}

// Reading the continue file to retire it, removing it and syncing its folder wait for the disk:
// the map's last frame does not. A read of the file after it (the title's, the next map's) sees
// it gone; one that cannot be removed is still logged.
TEST_F(SlgSceneTest, AWonMapRetiresItsContinueFileOffTheFrame)
{
    MakeScene({0, 5});
    ASSERT_EQ(scene->SaveInterruptedBattle(), 0);
    const std::vector<std::uint8_t> saved = ReadBytes(path);
    vdr_test::GatedFileSystem gate(platform::FileSystem(), orvascoEngine::NormalizePath(path));
    {
        platform::ScopedFileSystem installed(gate);
        CSlgScene* s = MakeScene({0, 5});
        s->NoteOutcomeDecided();
        s->GetContext().PushValue(0);
        s->SetState(slg_scene_state::kMapEnd);
        services.dark = true;
        // The frame runs beside the test; a frame that reads the file itself waits at the gate,
        // which the test opens once its patience has run out, so that it fails rather than hangs.
        std::atomic<bool> ended{false};
        std::thread frame([&] {
            Frame();
            ended = true;
        });
        EXPECT_TRUE(vdr_test::AwaitPatiently("the map's last frame to end", [&] { return ended.load(); }))
            << "the map's last frame waited for the continue file";
        EXPECT_EQ(ReadBytes(path), saved) << "the file was removed before the gate opened";
        gate.Open();
        frame.join();
        services.dark = false;
        EXPECT_EQ(caller.valueStack, (std::deque<int>{0, 5}));
        // What reads the file next waits for the retiring.
        EXPECT_FALSE(orvascoEngine::CArchiveFinder::FileExists(path));
        EXPECT_FALSE(std::filesystem::exists(path));
    }

    // A file whose removal cannot be made to last (its folder is not synced): it is gone all the
    // same, and the log says the sync failed, in its turn.
    WriteBytes(path, saved, saved.size());
    platform::FakeFileSystem failing(platform::FileSystem());
    failing.failSyncFolder = true;
    testfixture::ScopedLogCapture log;
    {
        platform::ScopedFileSystem installed(failing);
        CSlgScene* s = MakeScene({0, 5});
        s->GetContext().PushValue(0);
        s->SetState(slg_scene_state::kMapEnd);
        Frame();
        orvascoEngine::FinishQueuedWrites();
    }
    bool logged = false, removedLogged = false;
    for (const std::string& text : log.Texts()) {
        logged = logged || text.find("was removed, but its folder could not be synced") != std::string::npos;
        removedLogged = removedLogged || text.find("could not be removed") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    EXPECT_FALSE(removedLogged);
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::remove(path);
}

TEST_F(SlgSceneTest, AResumeRefusesAContinueFileOfAnotherChapterOrWithoutItsMark)
{
    CScenarioEntry chapter1, chapter2;
    chapter1.id = 1;
    chapter2.id = 2;
    caller.sharedEntry.Reset(&chapter1);
    CSlgScene* s = MakeScene({0, 5});
    AddSides(s->World());
    ASSERT_EQ(s->SaveInterruptedBattle(), 0);
    const std::vector<std::uint8_t> saved = ReadBytes(path);
    services.store.SetNextScenario(42);
    // Chapter 2's battle 5 is another map, though its number is the same.
    caller.sharedEntry.Reset(&chapter2);
    CSlgScene* other = MakeScene({-1});
    EXPECT_EQ(other->GetState(), slg_scene_state::kMapEnd);
    EXPECT_TRUE(other->World().units.empty());
    EXPECT_EQ(services.store.GetNextScenario(), 42);
    // The records of an older make, without the mark behind the world.
    WriteBytes(path, saved, saved.size() - 12);
    caller.sharedEntry.Reset(&chapter1);
    EXPECT_EQ(MakeScene({-1})->GetState(), slg_scene_state::kMapEnd);
    EXPECT_FALSE(CheckContinueFile(path, nullptr));
    // No file at all is no continue file either.
    EXPECT_FALSE(CheckContinueFile(TempPath("none.con"), nullptr));
    // The file as it was written resumes under its own chapter.
    WriteBytes(path, saved, saved.size());
    services.makers[1] = [](CSlgWorld&) { return orvascoEngine::ref_ptr<IGuiContainer>(orvascoEngine::make_ref<CSimpleState>()); };
    CSlgScene* own = MakeScene({-1});
    EXPECT_EQ(own->GetState(), slg_scene_state::kResumed);
    EXPECT_EQ(own->World().GetVariable(world_var::kBattleNumber), 5);
    caller.sharedEntry.Reset(nullptr);
    scene.Reset(nullptr);
}

TEST_F(SlgSceneTest, UnitPicturesStandOnTheirCells)
{
    CSlgScene* s = MakeScene({0, 5});
    CSlgWorld& w = s->World();
    CMapUnit* unit = AddFighter(w, 1, 0, 8, 100, 30, ai_type::PLAYER);
    EXPECT_EQ(s->GetUnitSpriteAnimations(77), nullptr);  // no such unit
    unit->placement.cell = 999;
    EXPECT_EQ(s->GetUnitSpriteAnimations(1), nullptr);  // no such cell
    unit->placement.cell = 9;
    CUnitSpriteAnimations* set = s->GetUnitSpriteAnimations(1);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(w.GetCell(9)->unitId, 1);
    // The symbols lack every clip name: the slots stay empty and nothing runs.
    for (int i = 0; i < CUnitSpriteAnimations::kSlots; ++i)
        EXPECT_EQ(set->Slot(i), nullptr);
    EXPECT_STREQ(CUnitSpriteAnimations::SlotClipName(0), "WALK_TOP");
    EXPECT_STREQ(CUnitSpriteAnimations::SlotClipName(31), "AFTER_PINCH_RIGHT");
    EXPECT_EQ(CUnitSpriteAnimations::SlotClipName(32), nullptr);
    EXPECT_EQ(CUnitSpriteAnimations::SlotClipName(-1), nullptr);
    auto* clip = new CDrawObject();
    set->SetSlot(clip, 5);
    EXPECT_EQ(set->Slot(5), clip);
    EXPECT_EQ(clip->GetParent().get(), set);
    set->SetSlot(nullptr, 5);  // the old clip is deleted
    EXPECT_EQ(set->Slot(5), nullptr);
    Frame();
    // The picture stands on the cell's unit layer, the scene keeps none of its own.
    const CGuiObject* first = DrawnCell(w, 9)->FindChild(CMapCell::kUnitLayer);
    EXPECT_EQ(UnitIdOfLayerObject(first), 1);
    EXPECT_EQ(s->FindChild(0), nullptr);
    // A second picture replaces the first, on the unit's new cell.
    unit->placement.cell = 10;
    CUnitSpriteAnimations* again = s->GetUnitSpriteAnimations(1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(DrawnCell(w, 9)->FindChild(CMapCell::kUnitLayer), nullptr);
    EXPECT_EQ(w.GetCell(9)->unitId, -1);
    EXPECT_EQ(UnitIdOfLayerObject(DrawnCell(w, 10)->FindChild(CMapCell::kUnitLayer)), 1);
    EXPECT_EQ(w.GetCell(10)->unitId, 1);
    EXPECT_EQ(again->GetParent().get(), DrawnCell(w, 10)->FindChild(CMapCell::kUnitLayer));
}

// The map's panel pictures: the status pages' full-screen plate (state 35's first build step)
// is asked of the picture store's worker when the map is set up, and its build takes the
// decoded pixels.
class MapPanelPicturesTest : public SlgSceneTest {
protected:
    void TearDown() override
    {
        // The scene's planes belong to the display, which ends with the test body.
        scene.Release();
    }
    static std::string Text(const std::string& name, const std::string& body)
    {
        WriteBytes(TempPath(name), std::vector<std::uint8_t>(body.begin(), body.end()), body.size());
        return TempPath(name);
    }
    // A symbol file of one graphic on one w x h picture file (absent when missing).
    static std::string SymbolFile(const std::string& name, const std::string& picture, int w, int h, bool missing)
    {
        testfixture::BmpLayout bmp;
        bmp.width = w;
        bmp.height = h;
        bmp.bpp = 24;
        bmp.pixels.resize(static_cast<std::size_t>(w) * 3 * h);
        for (std::size_t i = 0; i < bmp.pixels.size(); ++i)
            bmp.pixels[i] = static_cast<std::uint8_t>(i * 13 + (i >> 6) + w);
        const std::vector<std::uint8_t> bytes = testfixture::BuildBmp(bmp);
        if (!missing)
            WriteBytes(picture, bytes, bytes.size());
        const std::string planes = Text(name + "_planes.xml", "<?xml version=\"1.0\"?><planedef><plane name=\"" + name +
                                                                  "\" src=\"" + picture + "\"/></planedef>");
        const std::string sprites =
            Text(name + "_sprites.xml", "<spritedef><planedef src=\"" + planes + "\"/><sprite name=\"" + name +
                                            "\"><plane name=\"" + name + "\"/><rect left=\"0\" top=\"0\" right=\"" +
                                            std::to_string(w) + "\" bottom=\"" + std::to_string(h) + "\"/></sprite></spritedef>");
        return Text(name + "_symbols.xml", "<symbol><spritedef src=\"" + sprites + "\"/><graphic name=\"" + name +
                                               "_G\"><sprite name=\"" + name + "\"/></graphic></symbol>");
    }
    // The plate picture (absent when missing), its panel on a graphic symbol, and state 35.
    void Files(bool missing)
    {
        plate = TempPath(missing ? "no_plate.bmp" : "plate.bmp");
        symbols = SymbolFile("PLATE", plate, 64, 48, missing);
        services.makers[map_state::kUnitStatus] = [](CSlgWorld&) { return orvascoEngine::make_ref<CUnitStatusState>(); };
    }
    // The scene set up with the plate's definitions, as the map's services load them.
    void SetUpScene(const std::vector<int>& args)
    {
        scene = orvascoEngine::make_ref<CSlgScene>(&services);
        scene->SetContinuePath(path);
        BuildMap(&scene->World(), Grid(8, 6));
        if (!effects.empty())
            scene->World().symbols->LoadFile(effects);
        ASSERT_TRUE(scene->GetGuiDef().Parse(Interface()));
        caller.valueStack.clear();
        for (int v : args)
            caller.PushValue(v);
        caller.input = &input;
        scene->OnInit(caller);
        AddSides(scene->World());
    }
    // The map's panel definitions: the plate's panel, and the cell overlays' grid when set.
    std::string Interface() const
    {
        return "<interface><symboldef src=\"" + symbols + "\"/>" +
               (squares.empty() ? std::string()
                                : "<symboldef src=\"" + squares +
                                      "\"/><graphic name=\"SQU_GRID_G\"><symbol name=\"GRID_G\"/></graphic>") +
               "<panel name=\"CHARA_STATUS\"><widget name=\"SCREEN\">"
               "<symbol name=\"PLATE_G\"/><pos x=\"0\" y=\"0\"/></widget></panel></interface>";
    }
    // Sets the scene up once the grid, the plate and the effect asked for ahead (counted in the
    // store since before) are decoded: the set-up decodes none of them on the game thread, takes
    // the grid and asks for none again. The pictures this thread had written before it.
    int SetUpTakingTheGridDecoded(const orvascoEngine::CPictureStore::Counts& before)
    {
        using orvascoEngine::CPictureStore;
        CPictureStore::Instance().WaitUntilIdle();
        const int written = orvascoEngine::PicturesWrittenOnThisThread();
        SetUpScene({7, 0, 5});
        EXPECT_EQ(orvascoEngine::PicturesWrittenOnThisThread(), written)
            << "the set-up frame decoded a picture asked for ahead";
        EXPECT_EQ(CPictureStore::Instance().GetCounts().taken - before.taken, 1) << "the grid was not taken";
        EXPECT_EQ(CPictureStore::Instance().GetCounts().requested - before.requested, 3)
            << "the set-up asked again for pictures already asked for";
        return written;
    }
    void BuildAllPanels()
    {
        CSlgStateTable* table = scene->StateTable();
        ASSERT_NE(table, nullptr);
        for (int frame = 0; table->PendingPanelCount() > 0; ++frame) {
            ASSERT_LT(frame, 200);
            Frame();
        }
    }
    // The plate's plane as the status pages hold it.
    orvascoEngine::IPlaneSurface* PlatePlane()
    {
        auto* state = dynamic_cast<CUnitStatusState*>(scene->StateTable()->Find(map_state::kUnitStatus));
        if (!state || !state->StatusPanel())
            return nullptr;
        auto* graphic = dynamic_cast<CGraphicObject*>(state->StatusPanel()->FindChild("SCREEN"));
        return graphic ? graphic->GetSprite().plane.get() : nullptr;
    }
    orvascoEngine::CSurfaceInfo* PlateSurface()
    {
        orvascoEngine::IPlaneSurface* plane = PlatePlane();
        return plane ? plane->GetSurfaceInfo() : nullptr;
    }
    static std::vector<std::uint8_t> Rows(orvascoEngine::CSurfaceInfo& s)
    {
        std::vector<std::uint8_t> rows;
        if (!s.pixels)
            return rows;
        const std::size_t row = static_cast<std::size_t>(s.width) * orvascoEngine::GetSurfaceCellBytes(s.type);
        for (int y = 0; y < s.height; ++y)
            rows.insert(rows.end(), s.pixels + static_cast<std::ptrdiff_t>(y) * s.pitch,
                        s.pixels + static_cast<std::ptrdiff_t>(y) * s.pitch + row);
        return rows;
    }
    std::vector<std::uint8_t> DirectRows()
    {
        orvascoEngine::CFastPlane direct;
        EXPECT_EQ(direct.Load(plate), 0);
        return Rows(*direct.GetSurfaceInfo());
    }

    std::string plate;
    std::string symbols;
    std::string effects;  // the map's effect symbols, when set
    std::string squares;  // the cell overlays' grid symbols, when set
};

// With the worker done before the panels are built, the plate is read and decoded by the worker
// alone: no picture is decoded on the game thread, and the pages hold the direct load's pixels.
// The same for the pictures of the map's effect symbols, which panels and events show.
TEST_F(MapPanelPicturesTest, ThePlateIsDecodedByTheWorkerAndItsBuildDecodesNothing)
{
    testfixture::ScopedDisplay screen(orvascoEngine::XRGB8888);
    Files(false);
    effects = SymbolFile("WORDS", TempPath("words.bmp"), 40, 24, false);
    const std::vector<std::uint8_t> direct = DirectRows();
    const orvascoEngine::CPictureStore::Counts before = orvascoEngine::CPictureStore::Instance().GetCounts();
    SetUpScene({7, 0, 5});
    EXPECT_EQ(orvascoEngine::CPictureStore::Instance().GetCounts().requested - before.requested, 2)
        << "the map's set-up did not ask for the plate and the effect's picture";
    orvascoEngine::CPictureStore::Instance().WaitUntilIdle();
    const int written = orvascoEngine::PicturesWrittenOnThisThread();
    BuildAllPanels();
    EXPECT_EQ(orvascoEngine::PicturesWrittenOnThisThread(), written) << "the plate was decoded on the game thread";
    CSpriteDb& fx = scene->World().symbols->Sprites();
    int width = 0, height = 0;
    fx.GetPlane(fx.FindPlane("WORDS"))->GetSize(&width, &height);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(orvascoEngine::PicturesWrittenOnThisThread(), written) << "the effect was decoded on the game thread";
    EXPECT_EQ(orvascoEngine::CPictureStore::Instance().GetCounts().taken - before.taken, 2);
    orvascoEngine::CSurfaceInfo* surface = PlateSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->width, 64);
    EXPECT_TRUE(Rows(*surface) == direct) << "the pixels differ from the direct load";
    EXPECT_EQ(orvascoEngine::CPictureStore::Instance().Held(), 0u);
}

// The plate still being read when state 35 builds: the build waits for the worker and gets
// the direct load's pixels.
TEST_F(MapPanelPicturesTest, APlateStillBeingReadIsWaitedForAndEqualsTheDirectLoad)
{
    using orvascoEngine::CPictureStore;
    testfixture::ScopedDisplay screen(orvascoEngine::XRGB8888);
    Files(false);
    const std::vector<std::uint8_t> direct = DirectRows();
    vdr_test::GatedFileSystem gate(platform::FileSystem(), plate);
    platform::ScopedFileSystem installed(gate);
    const CPictureStore::Counts before = CPictureStore::Instance().GetCounts();
    SetUpScene({7, 0, 5});
    ASSERT_EQ(CPictureStore::Instance().GetCounts().requested - before.requested, 1)
        << "the map's set-up did not ask for the plate";
    ASSERT_TRUE(gate.WaitForARead()) << "the worker never read the plate";
    // The gate opens once the build waits (or once it has built the panels without waiting, so
    // that a build that does not wait fails rather than hangs).
    std::atomic<bool> built{false};
    std::thread opener([&] {
        vdr_test::AwaitObserved("the panels' build to wait for the worker", [&] {
            return CPictureStore::Instance().GetCounts().waited != before.waited || built.load();
        });
        gate.Open();
    });
    const int written = orvascoEngine::PicturesWrittenOnThisThread();
    BuildAllPanels();
    built = true;
    opener.join();
    EXPECT_EQ(orvascoEngine::PicturesWrittenOnThisThread(), written) << "the plate was decoded on the game thread";
    const CPictureStore::Counts after = CPictureStore::Instance().GetCounts();
    EXPECT_EQ(after.waited - before.waited, 1);
    EXPECT_EQ(after.taken - before.taken, 1);
    orvascoEngine::CSurfaceInfo* surface = PlateSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(Rows(*surface) == direct) << "the pixels differ from the direct load";
}

// A missing plate: the worker tries it and logs nothing; the build fails as a direct load does,
// with the same lines, and the pages hold an empty plane.
TEST_F(MapPanelPicturesTest, AMissingPlateFailsAtTheBuildAsADirectLoadDoes)
{
    using orvascoEngine::CPictureStore;
    testfixture::ScopedDisplay screen(orvascoEngine::XRGB8888);
    Files(true);
    std::vector<std::string> directLog;
    {
        testfixture::ScopedLogCapture log;
        CSpriteDb sprites;
        sprites.DefinePlane("PLATE", plate);
        sprites.GetPlane(sprites.FindPlane("PLATE"));
        directLog = log.Texts();
    }
    ASSERT_FALSE(directLog.empty());
    testfixture::ScopedLogCapture log;
    const CPictureStore::Counts before = CPictureStore::Instance().GetCounts();
    SetUpScene({7, 0, 5});
    CPictureStore::Instance().WaitUntilIdle();
    EXPECT_EQ(CPictureStore::Instance().GetCounts().failed - before.failed, 1) << "the worker did not try the plate";
    const std::size_t afterSetUp = log.Texts().size();
    for (const std::string& line : log.Texts())
        EXPECT_EQ(line.find(plate), std::string::npos) << "logged before the build: " << line;
    BuildAllPanels();
    std::vector<std::string> plateLines;
    for (std::size_t i = afterSetUp; i < log.Texts().size(); ++i)
        if (log.Texts()[i].find(plate) != std::string::npos)
            plateLines.push_back(log.Texts()[i]);
    EXPECT_EQ(plateLines, directLog);
    orvascoEngine::IPlaneSurface* plane = PlatePlane();
    ASSERT_NE(plane, nullptr);
    int width = -1, height = -1;
    plane->GetSize(&width, &height);
    EXPECT_EQ(width, 0) << "not the empty plane of a failed load";
    EXPECT_EQ(CPictureStore::Instance().Held(), 0u);
}

// The scene before the map asks for the map's pictures from the definition files: the set-up
// frame takes the cell overlays' grid decoded, the plate's build takes its picture later, and the
// effect never shown is let go with the map.
TEST_F(MapPanelPicturesTest, PicturesAskedBeforeTheMapAreTakenOffTheGameThreadAndNoneStayBehind)
{
    using orvascoEngine::CPictureStore;
    testfixture::ScopedDisplay screen(orvascoEngine::XRGB8888);
    Files(false);
    squares = SymbolFile("GRID", TempPath("squares.bmp"), 32, 32, false);
    effects = SymbolFile("WORDS", TempPath("words.bmp"), 40, 24, false);
    const std::string panels = Text("map_panels.xml", Interface());
    const CPictureStore::Counts before = CPictureStore::Instance().GetCounts();
    CMapPicturesAhead& ahead = CMapPicturesAhead::Instance();
    EXPECT_EQ(ahead.Ask(panels, effects), 3u);
    const int written = SetUpTakingTheGridDecoded(before);
    ASSERT_NE(scene->World().GridGraphic(0), nullptr);
    EXPECT_TRUE(ahead.Asked().empty());
    BuildAllPanels();
    EXPECT_EQ(orvascoEngine::PicturesWrittenOnThisThread(), written) << "the plate was decoded on the game thread";
    EXPECT_EQ(CPictureStore::Instance().GetCounts().taken - before.taken, 2);
    orvascoEngine::CSurfaceInfo* surface = PlateSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(Rows(*surface) == DirectRows()) << "the pixels differ from the direct load";
    scene.Release();
    EXPECT_EQ(CPictureStore::Instance().Held(), 0u) << "the map left a picture asked for ahead in the store";
}

// Posted by the scene before the map, the asks read nothing in the frame that posts them; after it
// each frame with time to spare reads one definition file and asks for its pictures, a frame past
// its budget reads none, and the map's set-up still takes them decoded.
TEST_F(MapPanelPicturesTest, PicturesPostedBeforeTheMapAreReadAFileAFrameInQuietFramesAndTakenDecoded)
{
    using orvascoEngine::CPictureStore;
    testfixture::ScopedDisplay screen(orvascoEngine::XRGB8888);
    platform::FakeClock clock(1000);
    platform::ScopedWorkClock work(clock);
    Files(false);
    squares = SymbolFile("GRID", TempPath("squares.bmp"), 32, 32, false);
    effects = SymbolFile("WORDS", TempPath("words.bmp"), 40, 24, false);
    const std::string panels = Text("map_posted_panels.xml", Interface());
    const std::string effectPicture = TempPath("words.bmp");
    const CPictureStore::Counts before = CPictureStore::Instance().GetCounts();
    CMapPicturesAhead& ahead = CMapPicturesAhead::Instance();
    // Each row is one frame's end: the frame's own time so far, then what has been asked.
    struct Row {
        std::uint32_t spentMs;
        std::vector<std::string> asked;
    };
    const std::vector<std::string> panelPictures{plate, TempPath("squares.bmp")};
    std::vector<std::string> all = panelPictures;
    all.push_back(effectPicture);
    const Row rows[] = {
        {0, {}},                                        // the frame that posts them
        {CMapPicturesAhead::kFrameBudgetMs, {}},        // a frame that used its budget
        {CMapPicturesAhead::kFrameBudgetMs - 1, panelPictures},
        {0, all},
        {0, all},                                       // nothing left to run
    };
    ahead.Post(panels, effects);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const std::uint32_t frameStart = clock.NowMs();
        clock.Advance(rows[i].spentMs);
        ahead.RunFrameWork(frameStart);
        std::vector<std::string> asked = ahead.Asked();
        std::sort(asked.begin(), asked.end());
        std::vector<std::string> expected = rows[i].asked;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(asked, expected);
    }
    EXPECT_EQ(ahead.Waiting(), 0);
    SetUpTakingTheGridDecoded(before);
    scene.Release();
    EXPECT_EQ(CPictureStore::Instance().Held(), 0u) << "the map left a picture asked for ahead in the store";
}

// Asks posted and not yet run when the map comes (or does not come) are dropped: nothing is read
// or asked in the map's frames after.
TEST_F(MapPanelPicturesTest, PostedAsksNotYetRunAreDroppedWhenTheMapIsSetUpOrLetGo)
{
    using orvascoEngine::CPictureStore;
    testfixture::ScopedDisplay screen(orvascoEngine::XRGB8888);
    platform::FakeClock clock(1000);
    platform::ScopedWorkClock work(clock);
    Files(false);
    const std::string panels = Text("map_dropped_panels.xml", Interface());
    CMapPicturesAhead& ahead = CMapPicturesAhead::Instance();
    for (const bool setUp : {true, false}) {
        SCOPED_TRACE(setUp ? "the map is set up" : "the map does not come");
        ahead.Post(panels, std::string());
        ahead.RunFrameWork(clock.NowMs());  // the posting frame
        if (setUp)
            SetUpScene({7, 0, 5});
        else
            ahead.LetGo();
        EXPECT_EQ(ahead.Waiting(), 0);
        ahead.RunFrameWork(clock.NowMs());
        EXPECT_TRUE(ahead.Asked().empty());
        scene.Release();
        EXPECT_EQ(CPictureStore::Instance().Held(), 0u);
    }
}

// A map that ends before its screen is built takes nothing over: what was asked leaves the store.
TEST_F(MapPanelPicturesTest, AMapThatCannotBeSetUpLetsThePicturesAskedAheadGo)
{
    using orvascoEngine::CPictureStore;
    testfixture::ScopedDisplay screen(orvascoEngine::XRGB8888);
    Files(false);
    const std::string panels = Text("map_panels.xml", Interface());
    ASSERT_EQ(CMapPicturesAhead::Instance().Ask(panels, std::string()), 1u);
    services.battleDataMaker = nullptr;
    SetUpScene({7, 0, 5});
    EXPECT_TRUE(CMapPicturesAhead::Instance().Asked().empty());
    EXPECT_EQ(CPictureStore::Instance().Held(), 0u);
}


// The map scene's context and the world it owns share one variable map: what a map script pops
// into a numbered variable through the context is the world's system variable, and what the
// rules write into the world the context reads by number. A context of another scene keeps its
// own map and has no world.
TEST(SlgSceneContextTest, ScriptsAndTheWorldShareOneVariableMap)
{
    auto scene = orvascoEngine::make_ref<CSlgScene>(nullptr);
    CSceneContext& ctx = scene->GetContext();
    CSlgWorld& world = scene->World();
    EXPECT_EQ(AsWorld(ctx), &world);

    VariableSetArguments{12}.Push(ctx);
    CPopToVariableCommand(CPopToVariableCommand::kToCursorCell).Execute(ctx);
    VariableSetArguments{-1}.Push(ctx);
    CPopToVariableCommand(CPopToVariableCommand::kToTargetUnit).Execute(ctx);
    EXPECT_TRUE(ctx.valueStack.empty());
    EXPECT_EQ(world.CursorCell(), 12);
    EXPECT_EQ(world.GetVariable(-10), 12);
    EXPECT_EQ(world.TargetUnitId(), -1);

    world.SetPhaseSide(2);
    world.SetActingUnitId(31);
    EXPECT_EQ(ctx.variables.at(-18), 2);
    EXPECT_EQ(ctx.variables.at(-6), 31);
    ctx.variables[40] = 9;  // a variable of the map's own
    EXPECT_EQ(world.GetVariable(40), 9);
    EXPECT_EQ(&ctx.variables, &world.variables);

    CSceneContext other;
    other.variables[40] = 1;
    other.variables[-10] = 3;
    EXPECT_EQ(world.GetVariable(40), 9);
    EXPECT_EQ(world.CursorCell(), 12);
    EXPECT_EQ(AsWorld(other), nullptr);
}

} // namespace
} // namespace VDR::test
