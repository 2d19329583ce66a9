// State 49, the in-map save, run inside a map scene: the fade-in, cancel, "SAVE" (also when the
// file cannot be written) and "LOAD" with a missing, cut or whole continue file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "outcome_fixture.h"
#include "game/gui/panel.h"
#include "game/map/command/save_load_state.h"
#include "game/map/states/slg_scene.h"
#include "platform/fake_file_system.h"

namespace VDR::test {
namespace {

std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const char* const kSaveLoadGui =
    "<interface><panel name=\"SAVELOAD\"><widget name=\"SAVE\"><obj type=\"BUTTON\"/></widget>"
    "<widget name=\"LOAD\"><obj type=\"BUTTON\"/></widget></panel></interface>";

// Stands in for the turn menu: locks the input, calls 49 and keeps what it returns.
class CCallerState : public CSimpleState {
public:
    explicit CCallerState(std::vector<int>* results) : m_results(results) {}
    void OnInit(CSceneContext& ctx) override
    {
        if (ctx.input)
            ctx.input->SetLocked(true);
        CallState(map_state::kSaveLoad);
    }
    void OnMessage(int, CSceneContext& ctx) override
    {
        m_results->push_back(ctx.valueStack.empty() ? -99 : ctx.TopValue());
        ctx.PopValue();
    }

private:
    std::vector<int>* m_results;
};

constexpr int kCallerId = 46;

class SaveLoadTest : public ::testing::Test {
protected:
    SaveLoadTest()
    {
        InstallBattleStates(services);
        services.battleDataMaker = [](int) { return std::make_unique<CSideCountBattleData>(); };
        services.makers[map_state::kSaveLoad] = [](CSlgWorld& w) { return MakeMapState(map_state::kSaveLoad, w); };
        services.makers[kCallerId] = [this](CSlgWorld&) {
            return orvascoEngine::ref_ptr<IGuiContainer>(orvascoEngine::make_ref<CCallerState>(&results));
        };
    }
    // A map scene in its player phase with state 49 open and faded in.
    CSlgScene* Open(bool withPanel = true, const char* gui = kSaveLoadGui)
    {
        scene = orvascoEngine::make_ref<CSlgScene>(&services);
        scene->SetContinuePath(path);
        if (withPanel) {
            EXPECT_TRUE(scene->GetGuiDef().Parse(gui));
        }
        BuildMap(&scene->World(), Grid(8, 6));
        caller.valueStack = {0, 5};
        caller.input = &input;
        scene->OnInit(caller);
        AddFighter(scene->World(), 1, 0, 8, 120, 30, ai_type::PLAYER);
        AddFighter(scene->World(), 11, 1, 15, 100, 30, ai_type::NORMAL);
        Frame();
        scene->StateStack()->CallScene(kCallerId, true);
        Frame();
        return scene.get();
    }
    void FadeIn()
    {
        // The frame that opened the panel ran the first step.
        for (int i = 1; i < CSlgSaveLoadState::kFadeFrames; ++i) {
            EXPECT_TRUE(input.locked) << i;
            Frame();
        }
        EXPECT_FALSE(input.locked);
    }
    void Frame()
    {
        caller.isUpdatePass = true;
        scene->Process(caller);
        caller.isUpdatePass = false;
        scene->Process(caller);
    }
    CSlgSaveLoadState* State()
    {
        return dynamic_cast<CSlgSaveLoadState*>(scene->StateStack()->TopScene().get());
    }
    CButton* Button(const char* name) { return dynamic_cast<CButton*>(State()->Panel()->FindChild(name)); }

    vdr_test::ScopedBaseFolder base{CommandTempPath("")};
    std::string path = CommandTempPath("data4.con");
    CRecordingMapServices services;
    CSceneContext caller;
    CMapInput input;
    orvascoEngine::ref_ptr<CSlgScene> scene;
    std::vector<int> results;
};

TEST_F(SaveLoadTest, TheRightButtonCancelsOnlyAfterTheFadeIn)
{
    Open();
    ASSERT_NE(State(), nullptr);
    input.buttons[1] = 3;  // ignored: the input is locked
    FadeIn();
    EXPECT_EQ(State()->BackdropLevel(), 127);
    EXPECT_TRUE(results.empty());
    input.buttons[1] = 3;
    Frame();
    Frame();
    EXPECT_EQ(results, std::vector<int>{0});
    EXPECT_TRUE(input.locked);
}

TEST_F(SaveLoadTest, SaveWritesAWholeFileAndReturnsOne)
{
    std::filesystem::remove(path);
    Open();
    FadeIn();
    Button("SAVE")->OnDecide(scene->GetContext());
    Frame();
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_TRUE(CheckContinueFile(path, scene->World().aiFactory));
}

// With a word for it in the panel, a save says so in place of the buttons: the word stays until
// a click (not the release of the click that saved) or until its time runs out, then the state
// returns 1. The next opening shows the buttons again.
TEST_F(SaveLoadTest, ASaveSaysSoUntilAClickOrItsTimeIsOut)
{
    const char* gui =
        "<interface><panel name=\"SAVELOAD\"><widget name=\"SAVE\"><obj type=\"BUTTON\"/></widget>"
        "<widget name=\"LOAD\"><obj type=\"BUTTON\"/></widget>"
        "<widget name=\"SAVED\"><text font=\"GOTHIC\" size=\"16\">saved</text></widget></panel></interface>";
    for (const bool click : {true, false}) {
        SCOPED_TRACE(click ? "a click" : "the time");
        results.clear();
        std::filesystem::remove(path);
        Open(true, gui);
        FadeIn();
        CGuiObject* word = State()->Panel()->FindChild("SAVED");
        ASSERT_NE(word, nullptr);
        EXPECT_FALSE(word->IsVisible()) << "the word waits for the save";
        Button("SAVE")->OnDecide(scene->GetContext());
        input.buttons[0] = 3;  // the release that decided SAVE
        Frame();
        input.buttons[0] = 0;
        EXPECT_TRUE(CheckContinueFile(path, scene->World().aiFactory));
        EXPECT_TRUE(results.empty()) << "the state stays while its word is up";
        EXPECT_TRUE(word->IsVisible());
        EXPECT_FALSE(Button("SAVE")->IsVisible());
        EXPECT_FALSE(input.locked) << "a click can take the word away";
        int frames = 1;
        if (click) {
            for (; frames < CSlgSaveLoadState::kFadeFrames + 2; ++frames)
                Frame();
            input.buttons[0] = 3;
            Frame();
            input.buttons[0] = 0;
            Frame();
            EXPECT_EQ(results, std::vector<int>{1});
        } else {
            while (results.empty() && frames < 2 * CSlgSaveLoadState::kSavedFrames) {
                Frame();
                ++frames;
            }
            EXPECT_EQ(results, std::vector<int>{1});
            EXPECT_GE(frames, CSlgSaveLoadState::kSavedFrames);
        }
        EXPECT_TRUE(input.locked);
    }
    // Opened again: the buttons, not the word.
    scene->StateStack()->CallScene(kCallerId, true);
    Frame();
    EXPECT_FALSE(State()->Panel()->FindChild("SAVED")->IsVisible());
    EXPECT_TRUE(Button("SAVE")->IsVisible());
}

TEST_F(SaveLoadTest, ARefusedSaveKeepsTheOldFileAndReopensTheTurnMenu)
{
    Open();
    ASSERT_EQ(scene->SaveInterruptedBattle(), 0);
    const std::vector<std::uint8_t> before = ReadAll(path);
    scene->World().SetVariable(world_var::kTurn, 9);
    FadeIn();
    platform::FakeFileSystem faulty(platform::FileSystem());
    faulty.failWrite = true;
    platform::IFileSystem* previous = platform::SetFileSystem(&faulty);
    Button("SAVE")->OnDecide(scene->GetContext());
    platform::SetFileSystem(previous);
    Frame();
    EXPECT_EQ(results, std::vector<int>{0});
    EXPECT_EQ(ReadAll(path), before);
}

TEST_F(SaveLoadTest, LoadEndsTheMapOnlyWithAWholeFile)
{
    // A whole file, then cut copies of it and none at all.
    Open();
    ASSERT_EQ(scene->SaveInterruptedBattle(), 0);
    const std::vector<std::uint8_t> whole = ReadAll(path);
    struct Row {
        const char* what;
        long bytes;  // -2: no file, -1: whole
        bool ends;
    };
    for (Row r : {Row{"no file", -2, false}, Row{"a cut file", 20, false},
                  Row{"one byte short", static_cast<long>(whole.size()) - 1, false}, Row{"a whole file", -1, true}}) {
        std::filesystem::remove(path);
        if (r.bytes != -2) {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(whole.data()),
                      static_cast<std::streamsize>(r.bytes < 0 ? whole.size() : static_cast<size_t>(r.bytes)));
        }
        results.clear();
        Open();
        FadeIn();
        Button("LOAD")->OnDecide(scene->GetContext());
        EXPECT_EQ(scene->GetState() == slg_scene_state::kMapEnd, r.ends) << r.what;
        if (r.ends) {
            EXPECT_EQ(scene->GetContext().TopValue(), 1);
            EXPECT_EQ(scene->World().GetVariable(world_var::kBattleNumber), -1);
            EXPECT_FALSE(input.cursorVisible);
            // The chapter's scene hears the result 1 and the battle number -1.
            Frame();
            EXPECT_EQ(caller.valueStack, (std::deque<int>{1, -1}));
        } else {
            // The panel still waits.
            Frame();
            EXPECT_EQ(scene->StateStack()->TopSceneId(), map_state::kSaveLoad) << r.what;
            EXPECT_FALSE(input.locked) << r.what;
            EXPECT_EQ(scene->World().GetVariable(world_var::kBattleNumber), 5) << r.what;
        }
    }
}

TEST_F(SaveLoadTest, WithoutItsPanelTheStateReturnsZeroAtOnce)
{
    Open(false);
    Frame();
    EXPECT_EQ(results, std::vector<int>{0});
}

} // namespace
} // namespace VDR::test
