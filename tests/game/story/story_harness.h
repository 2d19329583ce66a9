// A scene stack for the story scenes: a root with a fade the test ends, the game data, the
// options' page and marks, the key table of the sample game's screens, and a save folder of
// its own. State 1 is the caller; 2 (title) and 6 (runner) are plain scenes that record that
// they were reached.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/draw/planes/plane_surface.h"
#include "engine/files/data_file.h"
#include "game/data/ability_effect.h"
#include "game/data/chara_database.h"
#include "game/data/face_table.h"
#include "game/data/game_data_root.h"
#include "game/gui/scene_context.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/gui/button.h"
#include "game/story/ending_scene.h"
#include "game/story/notice_scene.h"
#include "game/story/save_load_scene.h"
#include "game/story/story_root.h"
#include "tests/engine/files/files_fixture.h"
#include "tests/game/adventure/fake_fade.h"

namespace VDR::test {

class CStoryTestRoot : public CFadeRoot, public IGameDataRoot, public IStoryRoot {
public:
    CProgressStore& Progress() override { return progress; }
    CScenarioTable& Scenarios() override { return scenarios; }
    CCharaDatabase& Characters() override { return characters; }
    CAbilityRegistry& Skills() override { return skills; }
    CFaceTable& Faces() override { return faces; }

    std::string KeyValue(const std::string& key) override
    {
        auto it = keys.find(key);
        return it == keys.end() ? std::string() : it->second;
    }
    std::string SaveFolder() override { return saveFolder; }
    std::int32_t GetSaveListPage() override { return page; }
    void SetSaveListPage(std::int32_t p) override { page = p; }
    CClearMarks GetClearMarks() override { return marks; }
    int StoreClearMarks(const CClearMarks& m) override
    {
        marks = m;
        ++markStores;
        return 0;
    }
    bool IsGameCleared() override { return cleared; }
    void SetGameCleared(bool c) override { cleared = c; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }

    CProgressStore progress;
    CScenarioTable scenarios;
    CCharaDatabase characters;
    CAbilityRegistry skills;
    CFaceTable faces;
    std::map<std::string, std::string> keys{{"DATA", "data1/gui/data.xml"},
                                            {"ED", "data1/gui/ed.xml"},
                                            {"END", "data1/gui/end.xml"}};
    std::string saveFolder;
    std::int32_t page = 0;
    CClearMarks marks;
    int markStores = 0;
    bool cleared = false;
    std::vector<std::string> messages;
};

// A plain scene that only is (title, runner).
class CMarkerScene : public CGuiContainer {};

// The sample game's folder; empty when the tree has none.
inline std::filesystem::path DemoFolder()
{
    const char* source = std::getenv("VDR_SOURCE_DIR");
    std::filesystem::path root = source ? std::filesystem::path(source)
                                        : std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "..";
    root = root / "demo";
    return std::filesystem::exists(root / "data1" / "config.xml") ? root : std::filesystem::path();
}

class CStoryHarness {
public:
    CStoryHarness()
    {
        factory = new CStateFactory();
        stack.SetFactory(orvascoEngine::ref_ptr<ISceneFactory>(factory, true));
        factory->makers[2] = [] { return new CMarkerScene; };
        factory->makers[6] = [] { return new CMarkerScene; };
        factory->makers[4] = [] { return new CSaveLoadScene; };
        factory->makers[11] = [] { return new CEndingScene; };
        factory->makers[13] = [] { return new CNoticeScene; };
        ctx.gameRoot.Reset(&root);
        ctx.input = &input;
        stack.PushScene(1, ctx);
    }
    ~CStoryHarness()
    {
        ctx.gameRoot.Release();
    }

    // Calls scene type with the values pushed first (bottom first) and runs one frame.
    void Call(int type, std::vector<int> values)
    {
        for (int v : values)
            ctx.PushValue(v);
        stack.CallScene(type, true);
        Frame();
    }
    void Frame()
    {
        ctx.isUpdatePass = true;
        stack.Process(ctx);
        ctx.isUpdatePass = false;
        stack.Process(ctx);
    }
    // One frame with a mouse button released.
    void Release(int button)
    {
        input.buttons[button] = kButtonReleased;
        Frame();
        input.buttons.erase(button);
    }
    void EndFade()
    {
        root.fade.End(ctx);
        Frame();
    }
    // The pressed button's event as its handler gets it.
    static orvascoEngine::ref_ptr<CGuiEvent> Event(int kind, int value)
    {
        orvascoEngine::ref_ptr<CGuiEvent> e(new CGuiEvent, true);
        e->kind = kind;
        e->value = value;
        return e;
    }
    std::vector<int> Values() const { return std::vector<int>(ctx.valueStack.begin(), ctx.valueStack.end()); }

    CStoryTestRoot root;
    CFakeInput input;
    CStateFactory* factory;
    CSceneStack stack;
    CSceneContext ctx;
};

// Pictures that read nothing: the screens are built, not looked at.
class CNullPlaneFactory : public orvascoEngine::IPlaneFactory {
public:
    orvascoEngine::IPlaneSurface* CreatePlane() override { return new orvascoEngine::CNullPlane; }
};

// Runs in a copy of the sample game in a scratch folder, which is the game's folder: the game
// reads nothing outside it, so its screens and the saves the tests write lie side by side.
class StoryTest : public vdr_test::TempBase {
protected:
    void SetUp() override
    {
        TempBase::SetUp();
        demo = DemoFolder();
        if (demo.empty())
            GTEST_SKIP() << "no sample game";
        std::filesystem::copy(demo, root, std::filesystem::copy_options::recursive);
        orvascoEngine::SetBaseFolder(root.string());
        saves = root / "savedata";
        orvascoEngine::CPlaneFactoryRegistry::SetFactory(
            orvascoEngine::ref_ptr<orvascoEngine::IPlaneFactory>(new CNullPlaneFactory, true));
    }
    void TearDown() override
    {
        orvascoEngine::CPlaneFactoryRegistry::SetFactory(orvascoEngine::ref_ptr<orvascoEngine::IPlaneFactory>());
        TempBase::TearDown();
    }
    std::filesystem::path demo;
    std::filesystem::path saves;
};

} // namespace VDR::test
