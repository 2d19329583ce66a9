// The scenario runner against a recording scene control: the chapter walk, map retries,
// continue files and scenes the game cannot make.
#include "game/app/scenario_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "engine/files/data_file.h"
#include "engine/files/save_archive.h"
#include "engine/draw/planes/picture_store.h"
#include "game/app/config_store.h"
#include "game/app/game_map_services.h"
#include "game/app/game_scene_factory.h"
#include "game/scene/scene_director.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/map/view/map_pictures_ahead.h"
#include "platform/fake_clock.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/recording_root.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;

class Factory : public ISceneFactory {
public:
    ref_ptr<IGuiContainer> CreateScene(int) override { return {}; }
    bool CanCreate(int type) const override { return makes.count(type) != 0; }
    std::set<int> makes{2, 3, 6, 7, 8, 9, 11, 13};
};

// Records each request as text ("call 7", "jump 2", "return").
class RecordingDirector : public CSceneDirector {
public:
    void CallScene(int type, bool keep) override { log.push_back("call " + std::to_string(type) + (keep ? "" : " drop")); }
    void ReturnScene() override { log.push_back("return"); }
    void JumpScene(int type) override { log.push_back("jump " + std::to_string(type)); }
    void ExitScenes() override { log.push_back("exit"); }
    int TopSceneId() const override { return -1; }
    ref_ptr<IGuiContainer> TopScene() const override { return {}; }
    bool IsEmpty() const override { return true; }
    std::string Take()
    {
        std::string all;
        for (const std::string& s : log)
            all += (all.empty() ? "" : ", ") + s;
        log.clear();
        return all;
    }
    std::vector<std::string> log;

protected:
    // The requests above are logged as they are made; a pending one carried out is logged too.
    void CarryOut(int kind, int target, CSceneContext&) override
    {
        log.push_back("carry " + std::to_string(kind) + " " + std::to_string(target));
    }
};

class Host : public test::CRecordingRoot, public IStoryHost {
public:
    CProgressStore& Progress() override { return progress; }
    CScenarioTable& Scenarios() override { return scenarios; }
    void ReloadSeList() override { ++reloads; }
    // The world stands in as a marker (0x57: one the map can resume) and its battle number.
    bool CanResumeMap(orvascoEngine::ISaveArchive* archive, std::int32_t* battle) override
    {
        std::int32_t marker = 0;
        archive->SerializeInt(&marker);
        archive->SerializeInt(battle);
        return !archive->Failed() && marker == 0x57;
    }
    CProgressStore progress;
    CScenarioTable scenarios;
    int reloads = 0;
};

class ScenarioRunnerTest : public ::testing::Test {
protected:
    ScenarioRunnerTest()
    {
        AddChapter("C1", {{kStepAdventure, 0}, {kStepMap, 1}, {kStepEndingReturn, 2}, {kStepEnd, 3}},
                   {{0, "adv/c1.txt"}, {1, "map/c1.xml"}});
        AddChapter("C2", {{kStepAdventure, 0}, {kStepMap, 1}}, {{0, "adv/c2.txt"}, {1, "map/c2.xml"}});
        // A chapter whose map's battle list is not in the game's folder.
        AddChapter("C3", {{kStepMap, 1}}, {{1, "map/gone.xml"}});
        AddChapter("EMPTY", {});
        AddChapter("ODD", {{7, 0}});
        factory = new Factory;
        director = new RecordingDirector;
        director->SetFactory(ref_ptr<ISceneFactory>(factory, true));
        ownedDirector.ResetOwned(director);
        runner.SetSceneDirector(ownedDirector);
        runner.SetSceneRequests(director);
        ctx.gameRoot.Reset(&host);
        std::filesystem::remove("savedata/data4.con");
    }
    ~ScenarioRunnerTest() override { runner.SetSceneDirector({}); }
    // The continue file lives under the working folder, which the file layer takes as its base.
    static void SetUpTestSuite()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vdr_runner_XXXXXX").string();
        folder = mkdtemp(pattern.data());
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        std::filesystem::create_directory("savedata");
        // The steps' files that are there (the runner reads a continued map's battle list).
        for (const char* name : {"adv/c1.txt", "adv/c2.txt", "map/c1.xml", "map/c2.xml"}) {
            std::filesystem::create_directories(std::filesystem::path(name).parent_path());
            std::ofstream(name) << "<slg>\n";
        }
        orvascoEngine::ResetBaseFolder();
    }
    static void TearDownTestSuite()
    {
        std::filesystem::current_path(previous);
        orvascoEngine::ResetBaseFolder();
        std::filesystem::remove_all(folder);
    }
    void AddChapter(const std::string& name, std::vector<CScenarioStep> steps,
                    std::map<std::int32_t, std::string> files = {})
    {
        auto entry = std::make_unique<CScenarioEntry>();
        entry->id = host.scenarios.AddName(name);
        entry->steps = std::move(steps);
        entry->stepFiles = std::move(files);
        host.scenarios.Insert(entry);
    }
    std::int32_t Id(const char* name) { return host.scenarios.FindId(name); }
    void Start(int command)
    {
        ctx.PushValue(command);
        runner.OnInit(ctx);
    }
    std::vector<int> Stack() { return {ctx.valueStack.begin(), ctx.valueStack.end()}; }
    // A continue file: the progress record of a store whose current chapter is progressChapter
    // (a map step has already moved it on to the chapter to come), the world marker the host's
    // check reads, then the mark of the map it was saved on.
    struct ContinueFile {
        std::int32_t progressChapter;
        CContinueMark mark;
        std::int32_t marker = 0x57;
        bool cut = false;
        bool marked = true;
        std::int32_t lead = -1;
        // The battle the world holds; -2: the mark's.
        std::int32_t worldBattle = -2;
    };
    void WriteContinueFile(const ContinueFile& f)
    {
        CProgressStore saved;
        saved.Summary().ints[CProgressSummary::kScenario] = f.progressChapter;
        saved.Summary().ints[CProgressSummary::kLeadLevel] = 7;
        saved.Summary().ints[CProgressSummary::kLead] = f.lead;
        orvascoEngine::CSaveArchive archive;
        archive.SetStoring(true);
        saved.Serialize(&archive);
        std::int32_t marker = f.marker, battle = f.worldBattle == -2 ? f.mark.battle : f.worldBattle;
        archive.SerializeInt(&marker);
        archive.SerializeInt(&battle);
        if (f.marked)
            StoreContinueMark(&archive, f.mark);
        if (f.cut)
            archive.GetBuffer()->resize(10);
        ASSERT_EQ(archive.Save("savedata\\data4.con"), 0);
    }
    // Chapter 1's map (step value 1) as the continue file marks it.
    CContinueMark MapOfC1() { return {Id("C1"), 1}; }

    Host host;
    Factory* factory;
    RecordingDirector* director;
    ref_ptr<CSceneDirector> ownedDirector;
    CScenarioRunner runner;
    CSceneContext ctx;
    static inline std::filesystem::path folder;
    static inline std::filesystem::path previous;
};

TEST_F(ScenarioRunnerTest, NewGameWalksTheChapterThenTheNextOne)
{
    host.progress.Summary().ints[CProgressSummary::kScenario] = Id("C1");
    host.progress.SetNextScenario(Id("C2"));
    Start(CScenarioRunner::kNewGame);
    EXPECT_EQ(ctx.sharedEntry.get(), host.scenarios.Find(Id("C1")));
    // Each row: what returns (with the values it leaves), then the request and the values
    // that the next update makes.
    struct Row {
        int returning;               // -1: nothing returns before the update
        std::vector<int> left;       // values the returning scene leaves
        std::string request;
        std::vector<int> pushed;
    };
    const Row rows[] = {
        {-1, {}, "call 7", {0}},
        {7, {}, "call 8", {0, 1}},
        {8, {0, 1}, "call 11", {2, 1}},
        {11, {}, "call 13", {}},
        {13, {1}, "call 9", {}},
        {9, {1}, "call 7", {0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        if (row.returning >= 0) {
            ctx.valueStack.clear();
            for (int v : row.left)
                ctx.PushValue(v);
            runner.OnMessage(row.returning, ctx);
            EXPECT_TRUE(ctx.valueStack.empty());
        }
        // The intermission is called from OnMessage itself, the steps from the next update.
        runner.Update(ctx);
        EXPECT_EQ(director->Take(), row.request);
        EXPECT_EQ(Stack(), row.pushed);
        if (row.request == "call 8") {  // the summary names the chapter to come once a map starts
            EXPECT_EQ(host.progress.Summary().ints[CProgressSummary::kScenario], Id("C2"));
        }
    }
    EXPECT_EQ(runner.GetEntry(), host.scenarios.Find(Id("C2")));
    EXPECT_EQ(ctx.sharedEntry.get(), host.scenarios.Find(Id("C2")));
    EXPECT_EQ(host.reloads, 5);
}

TEST_F(ScenarioRunnerTest, TitleAnswersAndOddStepsLeaveForTheTitle)
{
    struct Case {
        int returning;
        std::vector<int> left;
    };
    for (const Case& c : {Case{8, {-1, 1}}, Case{9, {0}}, Case{13, {0}}}) {
        host.progress.Summary().ints[CProgressSummary::kScenario] = Id("C1");
        Start(CScenarioRunner::kNewGame);
        ctx.valueStack.clear();
        for (int v : c.left)
            ctx.PushValue(v);
        runner.OnMessage(c.returning, ctx);
        runner.Update(ctx);
        EXPECT_EQ(director->Take(), "jump 2") << c.returning;
        EXPECT_EQ(runner.GetState(), CScenarioRunner::kIdle);
    }
    host.progress.Summary().ints[CProgressSummary::kScenario] = Id("ODD");
    Start(CScenarioRunner::kNewGame);
    runner.Update(ctx);
    EXPECT_EQ(director->Take(), "jump 2");
}

TEST_F(ScenarioRunnerTest, EmptyOrMissingChaptersGoToTheIntermissionElseTheTitle)
{
    for (const char* chapter : {"EMPTY", "NONE"}) {
        for (bool intermission : {true, false}) {
            SCOPED_TRACE(std::string(chapter) + (intermission ? " with" : " without") + " intermission");
            factory->makes = intermission ? std::set<int>{2, 6, 9} : std::set<int>{2, 6};
            host.progress.Summary().ints[CProgressSummary::kScenario] = Id(chapter);
            Start(CScenarioRunner::kNewGame);
            runner.Update(ctx);
            EXPECT_EQ(director->Take(), intermission ? "call 9" : "jump 2");
        }
    }
}

TEST_F(ScenarioRunnerTest, StepsOfScenesTheGameCannotMakeAreSkipped)
{
    factory->makes = {2, 6, 8};
    host.progress.Summary().ints[CProgressSummary::kScenario] = Id("C1");
    Start(CScenarioRunner::kNewGame);
    runner.Update(ctx); // adventure skipped
    EXPECT_EQ(director->Take(), "");
    runner.Update(ctx);
    EXPECT_EQ(director->Take(), "call 8");
    ctx.valueStack = {0, 1};
    runner.OnMessage(8, ctx);
    runner.Update(ctx); // ending skipped
    runner.Update(ctx); // notice skipped: the chapter is over, and there is no intermission
    EXPECT_EQ(director->Take(), "jump 2");
}

TEST_F(ScenarioRunnerTest, RetryOfANormalMapCountsAndCallsItAgain)
{
    host.progress.Summary().ints[CProgressSummary::kScenario] = Id("C1");
    Start(CScenarioRunner::kNewGame);
    for (int retry = 1; retry <= 2; ++retry) {
        ctx.valueStack = {1, 4}; // result 1 (play again), battle 4 on top
        runner.OnMessage(8, ctx);
        EXPECT_EQ(director->Take(), "call 8");
        EXPECT_EQ(Stack(), (std::vector<int>{-1, 4}));
        EXPECT_EQ(host.progress.Summary().ints[1], retry);
    }
}

TEST_F(ScenarioRunnerTest, ContinueResumesTheMapTheFileWasSavedOnThenItsRetry)
{
    // Saved on chapter 1's map: the progress already names chapter 2, and the title may have
    // left chapter 2's entry behind; the map resumed is chapter 1's all the same.
    WriteContinueFile({Id("C2"), MapOfC1()});
    CScenarioEntry* c1 = host.scenarios.Find(Id("C1"));
    ctx.sharedEntry.Reset(host.scenarios.Find(Id("C2")));
    Start(CScenarioRunner::kContinueMap);
    EXPECT_EQ(director->Take(), "call 8");
    EXPECT_EQ(Stack(), std::vector<int>{-1});
    EXPECT_EQ(runner.GetEntry(), c1);
    EXPECT_EQ(ctx.sharedEntry.get(), c1);

    // The player retries the resumed map: the progress is read again from the continue file.
    host.progress.Summary().ints[1] = 3;
    ctx.valueStack = {1, -1};
    runner.OnMessage(8, ctx);
    EXPECT_EQ(director->Take(), "call 8");
    EXPECT_EQ(Stack(), std::vector<int>{-1});
    EXPECT_EQ(host.progress.Summary().ints[1], 0); // the file's count, not one more
    EXPECT_EQ(host.progress.Summary().ints[CProgressSummary::kLeadLevel], 7);
    EXPECT_EQ(ctx.sharedEntry.get(), c1);
    EXPECT_EQ(runner.GetEntry(), c1);
    EXPECT_EQ(runner.GetMode(), CScenarioRunner::kContinueMap);

    // The map is won: the chapter goes on behind the step of the battle number.
    ctx.valueStack = {0, 1};
    runner.OnMessage(8, ctx);
    EXPECT_EQ(runner.GetMode(), CScenarioRunner::kResumeIntermission);
    runner.Update(ctx);
    EXPECT_EQ(director->Take(), "call 11");
}

TEST_F(ScenarioRunnerTest, AContinuedMapWithoutItsStepRestartsTheChapter)
{
    WriteContinueFile({Id("C1"), MapOfC1()});
    Start(CScenarioRunner::kContinueMap);
    director->Take();
    ctx.valueStack = {0, 42};
    runner.OnMessage(8, ctx);
    runner.Update(ctx);
    EXPECT_EQ(director->Take(), "call 7");
}

TEST_F(ScenarioRunnerTest, ContinueWithoutAResumableFileGoesBackToTheTitle)
{
    struct Case {
        const char* what;
        bool write;
        ContinueFile file;
    };
    const Case cases[] = {
        {"missing", false, {0, {}}},
        {"cut", true, {0, {0, 1}, 0x57, true}},
        {"without the mark of its map", true, {0, {0, 1}, 0x57, false, false}},
        {"marking a chapter the game does not have", true, {0, {99, 1}}},
        {"marking another battle than its world holds", true, {0, MapOfC1(), 0x57, false, true, -1, 2}},
        // The map reads its battle list again on resuming: without one it could not start.
        {"marking a map whose battle list is not in the game", true, {0, {Id("C3"), 1}}},
        {"marking a step that is no map", true, {0, {Id("C1"), 0}}},
        {"marking a step the chapter does not have", true, {0, {Id("C1"), 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("savedata/data4.con");
        if (c.write)
            WriteContinueFile(c.file);
        Start(CScenarioRunner::kContinueMap);
        EXPECT_EQ(director->Take(), "jump 2");
        EXPECT_TRUE(ctx.valueStack.empty());
    }
}

TEST_F(ScenarioRunnerTest, AMapGoesBackOnlyToAWholeContinueFileOfItselfInThisPlay)
{
    struct Case {
        const char* what;
        bool write;
        ContinueFile file;
        bool resumed;
    };
    // Chapter 1's map of the hero's play asks to go back to the continue file (the L key, the
    // continue panel's SAVE).
    const Case cases[] = {
        {"missing", false, {0, {}}, false},
        {"short progress", true, {0, {0, 1}, 0x57, true}, false},
        {"a world the map cannot resume", true, {0, {0, 1}, 0x13}, false},
        {"without the mark of its map", true, {0, {0, 1}, 0x57, false, false}, false},
        {"of chapter 2's map, of a play before", true, {0, {1, 1}}, false},
        {"of this map in the heroine's play", true, {0, {0, 1}, 0x57, false, true, 1}, false},
        {"of this map in this play", true, {0, {0, 1}}, true},
        // The map went back to the file at once: its battle list could not be read again.
        {"of this map in this play, its battle list gone", true, {0, {0, 1}}, false},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        // The marks name chapters by their place here: 0 is C1, 1 is C2.
        c.file.mark.chapter = c.file.mark.chapter == 0 ? Id("C1") : Id("C2");
        c.file.progressChapter = Id("C2");
        std::filesystem::remove("savedata/data4.con");
        if (c.write)
            WriteContinueFile(c.file);
        const bool listGone = std::string(c.what).find("gone") != std::string::npos;
        if (listGone)
            std::filesystem::rename("map/c1.xml", "map/c1.moved");
        host.progress.Summary().ints[CProgressSummary::kScenario] = Id("C1");
        Start(CScenarioRunner::kNewGame);
        runner.Update(ctx);
        ctx.valueStack.clear();
        runner.OnMessage(7, ctx);
        runner.Update(ctx);
        ASSERT_EQ(director->Take(), "call 7, call 8");
        ctx.valueStack.clear();
        CScenarioEntry* c1 = ctx.sharedEntry.get();
        host.progress.Summary().ints[CProgressSummary::kLeadLevel] = 12;
        ctx.valueStack = {1, -1};
        runner.OnMessage(8, ctx);
        if (listGone)
            std::filesystem::rename("map/c1.moved", "map/c1.xml");
        if (c.resumed) {
            EXPECT_EQ(director->Take(), "call 8");
            EXPECT_EQ(Stack(), std::vector<int>{-1});
            EXPECT_EQ(host.progress.Summary().ints[CProgressSummary::kLeadLevel], 7);
            EXPECT_EQ(runner.GetMode(), CScenarioRunner::kContinueMap);
            continue;
        }
        EXPECT_EQ(director->Take(), "jump 2");
        EXPECT_TRUE(ctx.valueStack.empty());
        EXPECT_EQ(host.progress.Summary().ints[CProgressSummary::kLeadLevel], 12);
        EXPECT_EQ(ctx.sharedEntry.get(), c1);
        EXPECT_EQ(c.write, std::filesystem::exists("savedata/data4.con"));
    }
}

// The map's pictures are asked of the picture store's worker while the adventure before the map
// runs (from the frame after the one that starts it, the definitions read as frame work), or as
// CONTINUE calls the map, from the files the key table names; when the map then does not come (it
// cannot be made, or the chapter leaves for the title) they leave the store.
TEST_F(ScenarioRunnerTest, TheMapsPicturesAreAskedBeforeItsAdventureAndLetGoWhenTheMapDoesNotCome)
{
    using orvascoEngine::CPictureStore;
    testfixture::ScopedDisplay screen(orvascoEngine::XRGB8888);
    platform::FakeClock clock(1000);
    platform::ScopedWorkClock work(clock);
    CMapPicturesAhead& ahead = CMapPicturesAhead::Instance();
    const char* const kXml = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>";
    std::ofstream("map_planes.xml") << kXml << "<planedef><plane name=\"P\" src=\"map_picture.bmp\"/></planedef>";
    std::ofstream("map_sprites.xml") << kXml << "<spritedef><planedef src=\"map_planes.xml\"/><sprite name=\"P\">"
                                        "<plane name=\"P\"/><rect left=\"0\" top=\"0\" right=\"8\" bottom=\"8\"/>"
                                        "</sprite></spritedef>";
    std::ofstream("map_symbols.xml") << kXml << "<symbol><spritedef src=\"map_sprites.xml\"/>"
                                        "<graphic name=\"P_G\"><sprite name=\"P\"/></graphic></symbol>";
    std::ofstream("map_panels.xml") << kXml << "<interface><symboldef src=\"map_symbols.xml\"/></interface>";
    const CConfigStore keys = ConfigStore();
    ConfigStore().Clear();
    ASSERT_TRUE(ParseConfig(&ConfigStore(), std::string(kXml) + "<config><confinfo id=\"SLG\" src=\"map_panels.xml\"/></config>"));
    AddChapter("ADV_ONLY", {{kStepAdventure, 0}}, {{0, "adv/c1.txt"}});
    const std::vector<std::string> asked{"map_picture.bmp"};
    struct Case {
        const char* chapter;
        bool mapMade;
        std::vector<std::string> asked;
        std::vector<std::string> left;  // after the step that follows the adventure
    };
    const Case cases[] = {
        {"C1", true, asked, asked},   // the map is called: it takes them over
        {"C1", false, asked, {}},     // the map cannot be made: its step is passed
        {"ADV_ONLY", true, {}, {}},   // no map after the adventure: nothing asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapter + std::string(c.mapMade ? "" : " without the map"));
        if (!c.mapMade)
            factory->makes.erase(kSceneMapBattle);
        host.progress.Summary().ints[CProgressSummary::kScenario] = Id(c.chapter);
        Start(CScenarioRunner::kNewGame);
        // The frame that calls the adventure reads no definition file and asks nothing.
        runner.Update(ctx);
        EXPECT_EQ(director->Take(), "call 7");
        ahead.RunFrameWork(clock.NowMs());
        EXPECT_TRUE(ahead.Asked().empty());
        EXPECT_EQ(CPictureStore::Instance().Held(), 0u);
        // The adventure's next frames do, a file a frame.
        for (int frame = 0; frame < 2; ++frame)
            ahead.RunFrameWork(clock.NowMs());
        EXPECT_EQ(ahead.Waiting(), 0);
        EXPECT_EQ(CMapPicturesAhead::Instance().Asked(), c.asked);
        EXPECT_EQ(CPictureStore::Instance().Held(), c.asked.size());
        ctx.valueStack.clear();
        runner.OnMessage(kSceneAdventure, ctx);
        runner.Update(ctx);
        director->Take();
        EXPECT_EQ(CMapPicturesAhead::Instance().Asked(), c.left);
        EXPECT_EQ(CPictureStore::Instance().Held(), c.left.size());
        // The chapter leaves for the title.
        ctx.valueStack.clear();
        ctx.PushValue(0);
        runner.OnMessage(kSceneIntermission, ctx);
        director->Take();
        EXPECT_TRUE(CMapPicturesAhead::Instance().Asked().empty());
        EXPECT_EQ(CPictureStore::Instance().Held(), 0u);
        factory->makes.insert(kSceneMapBattle);
        ctx.valueStack.clear();
    }
    // CONTINUE: asked for as the map is called; a map going back to the title lets them go.
    WriteContinueFile({Id("C2"), MapOfC1()});
    Start(CScenarioRunner::kContinueMap);
    EXPECT_EQ(director->Take(), "call 8");
    EXPECT_EQ(CMapPicturesAhead::Instance().Asked(), asked);
    EXPECT_EQ(CPictureStore::Instance().Held(), 1u);
    ctx.valueStack = {-1, 5};
    runner.OnMessage(kSceneMapBattle, ctx);
    EXPECT_TRUE(CMapPicturesAhead::Instance().Asked().empty());
    EXPECT_EQ(CPictureStore::Instance().Held(), 0u);
    ConfigStore() = keys;
}

// The panel definitions read ahead while the adventure before a map runs are kept for the map,
// whose scene takes them whole instead of reading the file again in its set-up frame: a map set
// up once the file is gone still has them. A later post (the next map, whose pictures are known
// by then) reads and keeps them again; the map's hand-over, a let-go, an ask and another file's
// name leave nothing to take, and a map without them reads the file itself.
TEST_F(ScenarioRunnerTest, TheMapTakesThePanelDefinitionsReadAheadWhole)
{
    testfixture::ScopedDisplay screen(orvascoEngine::XRGB8888);
    platform::FakeClock clock(1000);
    platform::ScopedWorkClock work(clock);
    CMapPicturesAhead& ahead = CMapPicturesAhead::Instance();
    const char* const kXml = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>";
    const auto writeFiles = [&] {
        std::ofstream("ahead_planes.xml") << kXml << "<planedef><plane name=\"Q\" src=\"ahead_picture.bmp\"/></planedef>";
        std::ofstream("ahead_sprites.xml") << kXml << "<spritedef><planedef src=\"ahead_planes.xml\"/><sprite name=\"Q\">"
                                              "<plane name=\"Q\"/><rect left=\"0\" top=\"0\" right=\"4\" bottom=\"4\"/>"
                                              "</sprite></spritedef>";
        std::ofstream("ahead_symbols.xml") << kXml << "<symbol><spritedef src=\"ahead_sprites.xml\"/>"
                                              "<graphic name=\"Q_G\"><sprite name=\"Q\"/></graphic></symbol>";
        std::ofstream("ahead_panels.xml") << kXml << "<interface><symboldef src=\"ahead_symbols.xml\"/></interface>";
    };
    const auto removeFiles = [] {
        for (const char* name : {"ahead_planes.xml", "ahead_sprites.xml", "ahead_symbols.xml", "ahead_panels.xml"})
            std::filesystem::remove(name);
    };
    const CConfigStore keys = ConfigStore();
    ConfigStore().Clear();
    ASSERT_TRUE(ParseConfig(&ConfigStore(), std::string(kXml) + "<config><confinfo id=\"SLG\" src=\"ahead_panels.xml\"/></config>"));
    const auto readAhead = [&] {
        ahead.Post("ahead_panels.xml", "");
        ahead.RunFrameWork(clock.NowMs());  // the frame that posts reads nothing
        for (int frame = 0; frame < 2; ++frame)
            ahead.RunFrameWork(clock.NowMs());
        ASSERT_EQ(ahead.Waiting(), 0);
    };
    const auto knowsTheGraphic = [](CGameSlgScene& scene) {
        return scene.World().guiDef == &scene.GetGuiDef() && scene.GetGuiDef().GetSymbols().FindSymbolId("Q_G") >= 0;
    };

    // The first map after its adventure, and the next map after its own (pictures known then).
    for (const char* map : {"first", "next"}) {
        SCOPED_TRACE(map);
        writeFiles();
        readAhead();
        removeFiles();
        EXPECT_FALSE(ahead.TakeDefinitions("other_panels.xml")) << "taken under another file's name";
        CGameSlgScene scene(nullptr);
        EXPECT_TRUE(scene.TookDefinitionsReadAhead());
        EXPECT_TRUE(knowsTheGraphic(scene));
        EXPECT_FALSE(ahead.TakeDefinitions("ahead_panels.xml")) << "taken twice";
    }

    // What leaves nothing to take; the map then reads the file itself.
    struct Case {
        const char* what;
        std::function<void()> after;
    };
    const Case cases[] = {
        {"the map's hand-over", [&] { ahead.HandOver(); }},
        {"a let-go", [&] { ahead.LetGo(); }},
        {"an ask", [&] { ahead.Ask("ahead_panels.xml", ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFiles();
        readAhead();
        c.after();
        CGameSlgScene scene(nullptr);
        EXPECT_FALSE(scene.TookDefinitionsReadAhead());
        EXPECT_TRUE(knowsTheGraphic(scene)) << "the map did not read the file itself";
    }
    ahead.LetGo();
    removeFiles();
    ConfigStore() = keys;
}

} // namespace
} // namespace VDR
