/*
 * Runs the two scene directors over scripted scenes and compares the order of the scenes' hooks
 * with an expected log. A recording factory makes the scenes, they write their notes into one log
 * owned by the fixture, and their scripts post calls, jumps, returns and exits from inside the
 * hooks. A request is only noted when posted and is carried out by Process, so a test posts, runs
 * a frame and then reads the log. The stack destroys a released scene and makes it again, while
 * the cache keeps it and shows it again with Reset. Further tests ask the game's own factory for
 * scenes; those that fill the shared configuration store clear it again.
 */
#include "game/scene/scene_stack.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/app/game_scene_factory.h"
#include "game/gui/scene_base.h"
#include "game/scene/scene_cache.h"
#include "game/map/states/state_stack.h"
#include "game/story/handover_scene.h"
#include "game/app/config_store.h"
#include "game/intermission/intermission_scene.h"
#include "game/app/game_main.h"
#include "game/data/progress_store.h"
#include "game/gui/button.h"
#include "game/gui/scene_requests.h"
#include "game/tables/global_tables.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/recording_root.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;
using Log = std::vector<std::string>;

// A child that records the draw pass of the scene it belongs to.
class DrawMark : public CGuiObject {
public:
    DrawMark(Log* log, int type) : m_log(log), m_type(type) {}
    // RecordingScene has no Draw of its own, so a "draw 1" in the log means that the draw pass
    // went down to the children of scene 1.
    void Draw(CSceneContext&) override { m_log->push_back("draw " + std::to_string(m_type)); }

private:
    Log* m_log;
    int m_type;
};

// What a test scene does when its hooks run.
struct Script {
    // Either hook may stay empty. The scene tests it before the call, because calling an empty
    // std::function throws.
    std::function<void(CSceneDirector&, CSceneContext&)> onInit;
    std::function<void(CSceneDirector&, CSceneContext&)> onUpdate;
};

// Writes a note for each hook that runs, then lets the script act. The type comes last in a note:
// "message 2 1" is message 2 received by scene 1.
class RecordingScene : public CSceneBase<CSceneContext> {
public:
    RecordingScene(Log* log, int type, const Script& script) : m_log(log), m_type(type), m_script(script) {}
    // The note comes when the object really goes, so its place in the log shows whether a caller
    // was released before or after the next scene was made.
    ~RecordingScene() override { Note("destroy"); }

    void OnInit(CSceneContext& ctx) override
    {
        // The context is taken over first, so that the child and the script already find a scene
        // with its shared members set.
        InheritContext(ctx);
        AddChild(new DrawMark(m_log, m_type));
        Note("init");
        if (m_script.onInit)
            m_script.onInit(Director(), ctx);
    }
    void OnMessage(int message, CSceneContext& ctx) override
    {
        Note("message " + std::to_string(message));
    }
    void Update(CSceneContext& ctx) override
    {
        Note("update");
        if (m_script.onUpdate) {
            // The call runs on a local copy, so the callable stays alive to its end even if the
            // call were to bring down this scene and m_script with it.
            auto run = m_script.onUpdate;
            run(Director(), ctx);
        }
    }
    void Reset(CSceneContext& ctx) override { Note("reset"); }

private:
    CSceneDirector& Director() { return *GetSceneDirector().CheckedGet(); }
    void Note(const std::string& what) { m_log->push_back(what + " " + std::to_string(m_type)); }

    Log* m_log;
    int m_type;
    // A copy taken when the scene is made: changing the factory's script later affects the next
    // scene of that type, not this one.
    Script m_script;
};

// Makes recording scenes for the types it has a script for; empty for any other.
class RecordingFactory : public ISceneFactory {
public:
    explicit RecordingFactory(Log* log) : m_log(log) {}
    ref_ptr<IGuiContainer> CreateScene(int type) override
    {
        auto it = scripts.find(type);
        // The empty result plays the part of a type that cannot be made; tests use 99 and 7, for
        // which no script is entered.
        if (it == scripts.end())
            return {};
        return ref_ptr<IGuiContainer>(new RecordingScene(m_log, type, it->second), true);
    }
    // Tests fill this directly. A bare scripts[2] is enough to make type 2 available, since
    // operator[] inserts an empty Script.
    std::map<int, Script> scripts;

private:
    Log* m_log;
};

// Posts one request the first time the scene updates.
std::function<void(CSceneDirector&, CSceneContext&)> Once(std::function<void(CSceneDirector&)> post)
{
    // The flag is shared because the function is copied often: into every scene made from the
    // script and again for each Update. With a plain bool, a caller that was released and made
    // again would post its request a second time.
    auto done = std::make_shared<bool>(false);
    return [done, post](CSceneDirector& d, CSceneContext&) {
        if (!*done) {
            *done = true;
            post(d);
        }
    };
}

// One fixture for both directors: the type parameter picks the stack or the cache, and everything
// else is the same.
template <class Director>
class ControllerTest : public ::testing::Test {
protected:
    ControllerTest()
    {
        factory = new RecordingFactory(&log);
        // The director takes ownership; the raw pointer kept in factory stays usable for adding
        // scripts as long as the director holds the factory.
        director.SetFactory(ref_ptr<ISceneFactory>(factory, true));
        root.Reset(&rootObject);
        ctx.gameRoot = root;
    }
    // One frame is an update pass followed by a draw pass over the same context. A scene replaced
    // during the update pass therefore leaves an "update" note but no "draw".
    void Frame()
    {
        ctx.isUpdatePass = true;
        director.Process(ctx);
        ctx.isUpdatePass = false;
        director.Process(ctx);
    }

    // Declared before the director and so destroyed after it: scenes that are still held at the
    // end of a test write their "destroy" note into a log that exists.
    Log log;
    RecordingFactory* factory;
    test::CRecordingRoot rootObject;
    ref_ptr<IGameRoot> root;
    CSceneContext ctx;
    Director director;
};

using SceneStackTest = ControllerTest<CSceneStack>;
using SceneCacheTest = ControllerTest<CSceneCache>;

TEST_F(SceneStackTest, CallWithReleaseThenReturnRecreatesTheCaller)
{
    // False releases the caller. Its scene is destroyed before scene 2 is made, but its entry
    // stays, which is why the depth becomes 2 and the return knows which type to make again.
    factory->scripts[1].onUpdate = Once([](CSceneDirector& d) { d.CallScene(2, false); });
    factory->scripts[2];
    director.JumpScene(1);
    Frame();
    EXPECT_EQ(log, (Log{"init 1", "update 1", "destroy 1", "init 2", "update 2", "draw 2"}));
    EXPECT_EQ(director.Depth(), 2);
    log.clear();
    director.ReturnScene();
    Frame();
    // The message with the type of the scene that ended arrives after the new OnInit and before
    // the first Update, so the caller is set up when it gets the answer.
    EXPECT_EQ(log, (Log{"destroy 2", "init 1", "message 2 1", "update 1", "draw 1"}));
    EXPECT_EQ(director.Depth(), 1);
    EXPECT_EQ(director.TopSceneId(), 1);
}

// A director that hangs under an owner (the adventure's stack of states under its scene) puts
// each scene it takes on under that owner, so the scene draws where its owner stands.
TEST_F(SceneStackTest, AScenesParentIsTheDirectorsOwner)
{
    ref_ptr<CGuiContainer> owner(new CGuiContainer, true);
    director.SetParent(ref_ptr<CGuiObject>(owner));
    factory->scripts[1];
    director.JumpScene(1);
    Frame();
    ASSERT_TRUE(director.TopScene());
    EXPECT_EQ(director.TopScene()->GetParent().get(), owner.get());
    // The owner is held by a local, while the director belongs to the fixture and lives on after
    // the test body, so the tie is cut here.
    director.SetParent(ref_ptr<CGuiObject>());
}

TEST_F(SceneStackTest, AKeptCallerIsNotMadeAgainAndOnlyTheTopSceneRuns)
{
    factory->scripts[1].onUpdate = Once([](CSceneDirector& d) { d.CallScene(2, true); });
    factory->scripts[2];
    director.JumpScene(1);
    Frame();
    log.clear();
    Frame();
    EXPECT_EQ(log, (Log{"update 2", "draw 2"}));
    director.ReturnScene();
    // Clearing after the post shows that ReturnScene does no work itself: "destroy 2" is still to
    // come in the next frame. There is no "init 1", since the caller was kept.
    log.clear();
    Frame();
    EXPECT_EQ(log, (Log{"destroy 2", "message 2 1", "update 1", "draw 1"}));
}

TEST_F(SceneStackTest, AJumpPostedInOnInitIsProcessedOnceInTheSamePass)
{
    factory->scripts[3].onInit = [](CSceneDirector& d, CSceneContext&) {
        EXPECT_EQ(d.TopSceneId(), -1); // the new entry is not on the stack yet
        d.JumpScene(4);
    };
    factory->scripts[4];
    director.JumpScene(3);
    Frame();
    // Scene 3 still gets its first update before the jump replaces it; the jump then runs within
    // the same update pass, so scene 4 is the one drawn.
    EXPECT_EQ(log, (Log{"init 3", "update 3", "destroy 3", "init 4", "update 4", "draw 4"}));
    EXPECT_EQ(director.Depth(), 1);
}

TEST_F(SceneStackTest, TheLastOfTwoPostsWins)
{
    factory->scripts[1].onUpdate = Once([](CSceneDirector& d) {
        d.CallScene(5, true);
        d.JumpScene(6);
    });
    factory->scripts[5];
    factory->scripts[6];
    director.JumpScene(1);
    Frame();
    // The call to 5 is overwritten before it is carried out, so 5 is not even made, and the jump
    // replaces scene 1 instead of stacking on it.
    EXPECT_EQ(log, (Log{"init 1", "update 1", "destroy 1", "init 6", "update 6", "draw 6"}));
    EXPECT_EQ(director.Depth(), 1);
}

TEST_F(SceneStackTest, ReturningFromTheLastSceneRequestsTheExit)
{
    factory->scripts[1].onUpdate = Once([](CSceneDirector& d) { d.ReturnScene(); });
    director.JumpScene(1);
    Frame();
    EXPECT_EQ(rootObject.quits, 1);
    EXPECT_TRUE(director.IsEmpty());

    // An exit request quits and leaves the stack as it is.
    factory->scripts[2].onUpdate = Once([](CSceneDirector& d) { d.ExitScenes(); });
    director.JumpScene(2);
    Frame();
    // The counter runs on from the first part: the return made it 1, the exit makes it 2.
    EXPECT_EQ(rootObject.quits, 2);
    EXPECT_EQ(director.TopSceneId(), 2);
}

TEST_F(SceneStackTest, ATypeTheFactoryCannotMakeLeavesAnEntryWithoutAScene)
{
    factory->scripts[1].onUpdate = Once([](CSceneDirector& d) { d.CallScene(99, false); });
    director.JumpScene(1);
    Frame();
    EXPECT_EQ(director.TopSceneId(), 99);
    EXPECT_FALSE(director.TopScene());
    // The entry for 99 is pushed although it has no scene; the other entry is that of the released
    // caller.
    EXPECT_EQ(director.Depth(), 2);
    log.clear();
    Frame(); // nothing to process or draw
    EXPECT_TRUE(log.empty());

    // The released caller is made again when the empty entry returns.
    director.ReturnScene();
    Frame();
    EXPECT_EQ(log, (Log{"init 1", "message 99 1", "update 1", "draw 1"}));

}

TEST_F(SceneStackTest, TheGameRefusesTypesItCannotMakeAndTheCurrentSceneGoesOn)
{
    CGameSceneFactory game;
    // The two values are refused both by the question and by the making, so a caller may rely on
    // either answer.
    for (int type : {-1, 17}) {
        EXPECT_FALSE(game.CanCreate(type)) << type;
        EXPECT_FALSE(game.CreateScene(type)) << type;
    }
    EXPECT_TRUE(game.CanCreate(kSceneBoot));
    EXPECT_TRUE(game.CanCreate(kSceneAdventure));
    // The map asks this before it plays an exchange as the battle animation.
    EXPECT_TRUE(game.CanCreate(kSceneBattleDemo));
    EXPECT_TRUE(game.CreateScene(kSceneBattleDemo));
    // The runner's map, intermission, ending and notice steps and the title's LOAD and
    // dictionaries reach real scenes.
    for (int type : {kSceneMapBattle, kSceneIntermission, kSceneSaveLoad, kSceneEnding, kSceneNotice, kSceneCharaDict,
                     kSceneSoundDict}) {
        EXPECT_TRUE(game.CanCreate(type)) << type;
        EXPECT_TRUE(game.CreateScene(type)) << type;
    }
    EXPECT_TRUE(game.CanCreate(kSceneHandover));
    EXPECT_TRUE(dynamic_cast<CHandoverScene*>(game.CreateScene(kSceneHandover).get()));
    EXPECT_TRUE(game.CanCreate(kScenePlain));
    EXPECT_TRUE(dynamic_cast<CStateBase*>(game.CreateScene(kScenePlain).get()));

    // The MAIN panel waits for its fade (there is none here): it stays the current scene.
    CSceneStack stack;
    stack.SetFactory(orvascoEngine::ref_ptr<ISceneFactory>(new CGameSceneFactory, true));
    ctx.isUpdatePass = true;
    stack.JumpScene(kSceneMainPanel);
    stack.Process(ctx);
    ASSERT_EQ(stack.TopSceneId(), kSceneMainPanel);
    // Holding a reference keeps the first scene's address in use, so the comparison below cannot
    // match a new scene that happens to be put at the same place.
    orvascoEngine::ref_ptr<IGuiContainer> boot = stack.TopScene();
    // Hides the fixture's log of hooks: from here on log means the captured messages. It starts
    // after the panel is up, so what was logged while making it is not counted.
    testfixture::ScopedLogCapture log;
    stack.CallScene(17, true);
    // Each request is processed before the next is posted, because a later post would replace it
    // and the three refusals would shrink to one.
    stack.Process(ctx);
    // Asked again with the caller to be released: the refusal must come before the release, or the
    // current scene would be lost.
    stack.CallScene(17, false);
    stack.Process(ctx);
    stack.JumpScene(-1);
    stack.Process(ctx);
    EXPECT_EQ(stack.Depth(), 1);
    EXPECT_EQ(stack.TopScene().get(), boot.get()) << "the refused requests left the current scene running";
    // Each refusal is told, naming the type asked for.
    ASSERT_EQ(log.Texts().size(), 3u);
    EXPECT_NE(log.Texts()[0].find("no scene of type 17"), std::string::npos) << log.Texts()[0];
    EXPECT_NE(log.Texts()[1].find("no scene of type 17"), std::string::npos) << log.Texts()[1];
    EXPECT_NE(log.Texts()[2].find("no scene of type -1"), std::string::npos) << log.Texts()[2];
}

// The hand-over and the intermission read ahead the save screen's pictures: each is made with
// the configuration's save screen file ("DATA") beside its own.
TEST(GameSceneFactoryTest, TheSaveScreenFileReachesTheScenesThatReadItsPicturesAhead)
{
    CConfigStore& config = ConfigStore();
    config.Clear();
    // AddKey gives a name its number and SetValue stores the text under that number, so the two
    // calls must agree.
    config.AddKey("HANDOVER", 0);
    config.SetValue(0, "handover.def");
    config.AddKey("INTERMISSION", 1);
    config.SetValue(1, "inter.def");
    config.AddKey("DATA", 2);
    config.SetValue(2, "saveload.def");
    CGameSceneFactory game;
    const orvascoEngine::ref_ptr<IGuiContainer> handover = game.CreateScene(kSceneHandover);
    const orvascoEngine::ref_ptr<IGuiContainer> inter = game.CreateScene(kSceneIntermission);
    // Cleared before the checks, so the file names must come from the scenes themselves, and a
    // failed ASSERT, which leaves the test at once, leaves no entries to later tests.
    config.Clear();
    const auto* h = dynamic_cast<CHandoverScene*>(handover.get());
    const auto* i = dynamic_cast<CIntermissionScene*>(inter.get());
    ASSERT_TRUE(h && i);
    EXPECT_EQ(h->Setup().definitionFile, "handover.def");
    EXPECT_TRUE(h->Setup().canSaveLoad);
    EXPECT_EQ(h->Setup().saveDefinitionFile, "saveload.def");
    EXPECT_EQ(i->definitionFile, "inter.def");
    EXPECT_EQ(i->saveDefinitionFile, "saveload.def");
}

// Notes calls and jumps in order but runs no scene, so the test has to deliver the called scene's
// answer itself.
class NoRequests : public ISceneRequests {
public:
    void CallScene(int type, bool) override { log.push_back("call " + std::to_string(type)); }
    void ReturnScene() override {}
    void JumpScene(int type) override { log.push_back("jump " + std::to_string(type)); }
    void ExitScenes() override {}
    std::vector<std::string> log;
};

// The hand-over that the factory makes knows whether the root's game was cleared (a good or true
// ending in this run): the new cycle it starts is then marked HANDOVER 2, else 1.
TEST(GameSceneFactoryTest, TheRootsClearedFlagMarksTheNewCycleTwo)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::TempFolder folder;
    std::string stages;
    // Eleven buttons, numbered 0 to 10.
    for (int i = 0; i <= 10; ++i)
        stages += "<widget name=\"YOUSEI_BUTTON_" + std::to_string(i) + "\"><obj type=\"BUTTON\"/></widget>";
    // The panels nest: PANEL_YOUSEISENTAKU shows DANKAI, which shows STAGES with the numbered
    // buttons.
    const std::string definitions =
        "<interface><panel name=\"YESNO\"><widget name=\"YES\"><obj type=\"BUTTON\"/></widget>"
        "<widget name=\"NO\"><obj type=\"BUTTON\"/></widget></panel>"
        "<panel name=\"PANEL_HIKITSUGISENTAKU\"><widget name=\"ASK\"><obj/></widget></panel>"
        "<panel name=\"STAGES\">" + stages + "</panel>"
        "<panel name=\"DANKAI\"><widget name=\"PANEL_YOUSEINUM\"><panel name=\"STAGES\"/></widget></panel>"
        "<panel name=\"PANEL_YOUSEISENTAKU\"><widget name=\"BLACK\"><obj type=\"GRAPHIC\"/></widget>"
        "<widget name=\"PANEL_YOUSEIDANKAI\"><panel name=\"DANKAI\"/></widget></panel></interface>";
    const std::string file = folder.Write("handover.xml", {definitions.begin(), definitions.end()});
    CConfigStore& config = ConfigStore();
    config.Clear();
    config.AddKey("HANDOVER", 0);
    config.SetValue(0, file);
    // The tables are shared by the whole process, so a flag that is already there is kept. Adding
    // the table's size gives new flags different ids: in an empty table they get 9100, 9101 and
    // 9102.
    for (const char* flag : {"HANDOVER", "ENEMY_TRAIN", "VICTORY"})
        if (GlobalTables().flagIds.Find(flag) < 0)
            GlobalTables().flagIds.Add(flag, 9100 + static_cast<int>(GlobalTables().flagIds.Size()));
    auto decide = [](int value) {
        auto event = orvascoEngine::make_ref<CGuiEvent>();
        event->kind = kEventDecide;
        event->value = value;
        return event;
    };
    for (bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "cleared" : "not cleared");
        // A new root for each round, so the flags written in the first round cannot satisfy the
        // checks of the second.
        CGameMain root;
        root.SetGameCleared(cleared);
        CGameSceneFactory factory(&root);
        const ref_ptr<IGuiContainer> made = factory.CreateScene(kSceneHandover);
        auto* scene = dynamic_cast<CHandoverScene*>(made.get());
        ASSERT_NE(scene, nullptr);
        NoRequests requests;
        scene->SetSceneRequests(&requests);
        CSceneContext ctx;
        // Not owning, because root is a local that must not be deleted through the reference.
        ctx.gameRoot = ref_ptr<IGameRoot>(&root, false);
        scene->OnInit(ctx);
        // Yes, the save list's answer, stage 3 and its yes: the new cycle, then the hero selection.
        scene->OnButton(decide(CHandoverScene::kYes), ctx);
        ASSERT_EQ(requests.log, Log{"call 4"});
        // The answer of a called scene travels on the value stack, so it has to be there before
        // the message that makes the scene read it.
        ctx.PushValue(0);
        scene->OnMessage(kSceneSaveLoad, ctx);
        ctx.isUpdatePass = true;
        scene->Process(ctx);
        ASSERT_EQ(scene->GetState(), CHandoverScene::kFairyChoice);
        scene->OnButton(decide(3), ctx);
        scene->OnButton(decide(CHandoverScene::kYes), ctx);
        EXPECT_EQ(requests.log, (Log{"call 4", "jump 3"}));
        // Neither value is an expected one, so a flag that GetFlag does not fill in fails the
        // checks instead of passing by chance.
        std::int32_t handover = -99, stage = -99;
        root.Progress().GetFlag(GlobalTables().flagIds.Find("HANDOVER"), &handover);
        root.Progress().GetFlag(GlobalTables().flagIds.Find("ENEMY_TRAIN"), &stage);
        EXPECT_EQ(handover, cleared ? 2 : 1);
        EXPECT_EQ(stage, 3);
    }
    config.Clear();
}

TEST_F(SceneStackTest, APushWithoutAFactoryIsMisuse)
{
    CSceneStack bare;
    // Posting needs no factory; the exception comes from Process, when the scene has to be made.
    bare.JumpScene(1);
    ctx.isUpdatePass = true;
    EXPECT_THROW(bare.Process(ctx), orvascoEngine::OTL::CNullPointerException);
}

TEST_F(SceneStackTest, ArgumentsTravelOnTheValueStackAndTheSceneInheritsTheSharedMembers)
{
    // Starts at a value that is not pushed, so a hook that did not run is told apart from one that
    // read 42.
    int argumentSeen = -1;
    factory->scripts[1].onUpdate = Once([this](CSceneDirector& d) {
        ctx.PushValue(42);
        d.CallScene(2, true);
    });
    factory->scripts[2].onInit = [&argumentSeen](CSceneDirector&, CSceneContext& c) {
        argumentSeen = c.TopValue();
        c.PopValue();
        c.PopValue(); // popping an empty stack does nothing
    };
    director.JumpScene(1);
    Frame();
    EXPECT_EQ(argumentSeen, 42);
    EXPECT_TRUE(ctx.valueStack.empty());
    EXPECT_EQ(ctx.TopValue(), 0);

    auto* scene = static_cast<RecordingScene*>(director.TopScene().get());
    EXPECT_EQ(scene->GetContext().gameRoot.get(), &rootObject);
    EXPECT_EQ(scene->GetContext().currentContainer, scene);
    EXPECT_EQ(scene->GetContext().ownScene.get(), scene);
    // An owning reference from a scene to itself would keep its own count above zero, and the
    // scene would not be destroyed.
    EXPECT_FALSE(scene->GetContext().ownScene.Owns());
    EXPECT_EQ(scene->GetSceneDirector().get(), &director);
}

TEST_F(SceneCacheTest, ACachedSceneIsShownAgainWithResetButNoSecondOnInit)
{
    factory->scripts[1];
    factory->scripts[2];
    EXPECT_EQ(director.TopSceneId(), -1) << "nothing shown yet";
    director.CallScene(1, true);
    Frame();
    EXPECT_EQ(director.TopSceneId(), 1);
    EXPECT_EQ(log, (Log{"init 1", "reset 1", "update 1", "draw 1"}));
    log.clear();
    director.CallScene(2, true);
    Frame();
    director.ReturnScene();
    Frame();
    director.CallScene(2, false);
    Frame();
    // Scene 1 was kept by the first call, so it comes back with the message alone. Scene 2 is
    // shown a second time with Reset in place of OnInit, although it had been returned from.
    EXPECT_EQ(log, (Log{"init 2", "reset 2", "update 2", "draw 2", "message 2 1", "update 1", "draw 1",
                        "reset 2", "update 2", "draw 2"}));
    // A released caller is shown again with Reset on return.
    log.clear();
    director.ReturnScene();
    Frame();
    EXPECT_EQ(log, (Log{"reset 1", "message 2 1", "update 1", "draw 1"}));
    // Returning from the last entry quits; no scene was ever destroyed.
    director.ReturnScene();
    Frame();
    EXPECT_EQ(rootObject.quits, 1);
    EXPECT_TRUE(director.IsEmpty());
    EXPECT_EQ(director.TopSceneId(), -1);
}

TEST_F(SceneCacheTest, ShowingATypeTheFactoryCannotMakeIsMisuse)
{
    director.JumpScene(7);
    ctx.isUpdatePass = true;
    // Unlike the stack, which leaves an entry without a scene, the cache throws here. Process is
    // called directly because one pass is enough to carry out the jump.
    EXPECT_THROW(director.Process(ctx), orvascoEngine::OTL::CNullPointerException);
}

} // namespace
} // namespace VDR
