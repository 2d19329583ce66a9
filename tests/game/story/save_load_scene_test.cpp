// The save and load scene in its four modes: what each action pushes, where the scene goes,
// and what happens to the progress store and the save files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/gui/button.h"
#include "game/gui/game_input.h"
#include "game/gui/gui_switch.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "game/gui/yes_no_dialog.h"
#include "game/story/save_load_scene.h"
#include "game/tables/global_tables.h"
#include "engine/draw/planes/text_picture_cache.h"
#include "engine/files/write_queue.h"
#include "platform/fake_file_system.h"
#include "platform/font_rasterizer.h"
#include "tests/engine/files/files_fixture.h"
#include "tests/engine/files/forwarding_file_system.h"
#include "tests/engine/files/gated_file_system.h"
#include "tests/game/story/story_harness.h"

namespace VDR::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The map files (symbols, sprites, pictures) opened for reading while it is set up.
class CMapFileReads final : public vdr_test::CForwardingFileSystem {
public:
    explicit CMapFileReads(platform::IFileSystem& inner) : CForwardingFileSystem(inner) {}
    std::unique_ptr<platform::IFile> OpenRead(const std::string& path) override
    {
        Note(path);
        return m_inner.OpenRead(path);
    }
    std::FILE* OpenStream(const std::string& path, const char* mode) override
    {
        Note(path);
        return m_inner.OpenStream(path, mode);
    }
    int Count(const std::string& ending) const
    {
        int n = 0;
        for (const std::string& path : opened)
            n += path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
        return n;
    }
    std::string List() const
    {
        std::string list;
        for (const std::string& path : opened)
            list += path + "\n";
        return list;
    }

    std::vector<std::string> opened;

private:
    void Note(const std::string& path)
    {
        if (path.find("map/") != std::string::npos)
            opened.push_back(path);
    }
};

class SaveLoadSceneTest : public StoryTest {
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        if (IsSkipped())
            return;
        h.root.saveFolder = saves.string();
        CScenarioTable& t = h.root.scenarios;
        for (const char* name : {"01_C", "02_C", "CLEAR_NORMAL", "CLEAR_GOOD", "CLEAR_TRUE"})
            t.AddName(name);
        AddChapter(t.FindId("01_C"), 1, "Moor road");
        AddChapter(t.FindId("02_C"), 2, "Lantern hill");
        AddChapter(t.FindId("CLEAR_GOOD"), 9, "Dawn");
        h.root.progress.Summary().ints[0] = 77; // the live game, told apart by its cycles
    }
    void AddChapter(std::int32_t id, int number, const char* title)
    {
        auto e = std::make_unique<CScenarioEntry>();
        e->id = id;
        e->chapter = number;
        e->title = title;
        h.root.scenarios.Insert(e);
    }
    // A save file whose cycles tell it apart.
    void WriteSave(int slot, int cycles, const char* chapter = "02_C")
    {
        CProgressStore s;
        s.Summary().ints[0] = cycles;
        s.Summary().ints[CProgressSummary::kScenario] = h.root.scenarios.FindId(chapter);
        s.Summary().ints[CProgressSummary::kLeadLevel] = 14;
        ASSERT_EQ(SaveToSlot(s, slot, saves.string()), 0);
    }
    Bytes File(int slot)
    {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.sav", slot);
        return vdr_test::ReadFileBytes(saves / name);
    }
    CSaveLoadScene* Open(int mode)
    {
        h.Call(4, {mode});
        auto* scene = dynamic_cast<CSaveLoadScene*>(h.stack.TopScene().get());
        if (scene && mode != kSaveLoadFromInter)
            h.EndFade();
        return scene;
    }
    void Decide(CSaveLoadScene* scene, int slot)
    {
        scene->OnSlotButton(CStoryHarness::Event(kEventFocus, slot), scene->GetContext());
        scene->OnSlotButton(CStoryHarness::Event(kEventDecide, slot), scene->GetContext());
    }
    static std::string Text(IPanel* panel, const char* name)
    {
        auto* t = panel ? dynamic_cast<CTextObject*>(panel->FindChild(name)) : nullptr;
        return t ? t->GetLabelText() : "<none>";
    }
    int Cycles() const { return h.root.progress.Summary().ints[0]; }
    // A character whose map symbol file is file.
    void AddAce(std::int32_t id, const char* file)
    {
        auto def = std::make_unique<CCharaDefinition>();
        def->mapFile = file;
        h.root.characters.Insert(id, std::move(def));
    }
    // A save of a chapter with ace as its ace.
    void WriteAceSave(int slot, std::int32_t ace)
    {
        CProgressStore s;
        s.Summary().ints[CProgressSummary::kScenario] = h.root.scenarios.FindId("02_C");
        s.Summary().ints[9] = ace;
        ASSERT_EQ(SaveToSlot(s, slot, saves.string()), 0);
    }
    bool AceShown(CSaveLoadScene* scene) { return scene->Detail()->FindChild("ACEPILOT")->IsVisible(); }
    // Frames until the confirmation is shown (at most 20).
    void ConfirmShown(CSaveLoadScene* scene)
    {
        for (int i = 0; i < 20 && scene->GetState() == CSaveLoadScene::kConfirmFadingIn; ++i)
            h.Frame();
        ASSERT_EQ(scene->GetState(), CSaveLoadScene::kConfirmShown);
    }

    CStoryHarness h;
};

TEST_F(SaveLoadSceneTest, TitleLoadJumpsToTheRunnerWithTheLoadedGame)
{
    WriteSave(5, 12);
    CSaveLoadScene* scene = Open(kSaveLoadFromTitle);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetState(), CSaveLoadScene::kIdle);
    Decide(scene, 5);
    EXPECT_EQ(Cycles(), 12);
    h.Frame();
    EXPECT_EQ(scene->GetState(), CSaveLoadScene::kLeaving);
    h.EndFade();
    EXPECT_EQ(h.stack.TopSceneId(), 6);
    EXPECT_EQ(h.Values(), std::vector<int>{1});
}

TEST_F(SaveLoadSceneTest, TitleRightButtonGoesBackToTheTitleAndAnEmptySlotCannotBeLoaded)
{
    CSaveLoadScene* scene = Open(kSaveLoadFromTitle);
    ASSERT_NE(scene, nullptr);
    IPanel* row = scene->Row(3);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->FindChild("DATA_BAR")->IsVisible());
    EXPECT_EQ(Text(row, "HERONAME"), "--------");
    EXPECT_EQ(Text(row, "DATA_NUMBER"), "004.");
    Decide(scene, 3);
    EXPECT_EQ(scene->GetState(), CSaveLoadScene::kIdle);
    EXPECT_EQ(Cycles(), 77);
    h.Release(kButtonCancel);
    EXPECT_EQ(scene->GetState(), CSaveLoadScene::kLeaving);
    h.EndFade();
    EXPECT_EQ(h.stack.TopSceneId(), 2);
    EXPECT_TRUE(h.Values().empty());
}

TEST_F(SaveLoadSceneTest, IntermissionRightButtonReturnsMinusOneAtOnce)
{
    CSaveLoadScene* scene = Open(kSaveLoadFromInter);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(h.root.fade.log.empty());
    h.Release(kButtonCancel);
    EXPECT_EQ(h.stack.TopSceneId(), 1);
    EXPECT_EQ(h.factory->messages, std::vector<int>{4});
    EXPECT_EQ(h.Values(), std::vector<int>{-1});
    EXPECT_TRUE(h.root.fade.log.empty());
}

TEST_F(SaveLoadSceneTest, SavingIntoAnEmptySlotWritesAndFillsTheRow)
{
    CSaveLoadScene* scene = Open(kSaveLoadFromInter);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->Row(3)->FindChild("DATA_BAR")->IsVisible());
    h.root.progress.Summary().ints[CProgressSummary::kScenario] = h.root.scenarios.FindId("01_C");
    Decide(scene, 3);
    EXPECT_EQ(scene->GetState(), CSaveLoadScene::kIdle);
    // The file is written by the write queue; the next frame after it is done fills the row.
    orvascoEngine::FinishQueuedWrites();
    h.Frame();
    ASSERT_FALSE(File(3).empty());
    EXPECT_EQ(Text(scene->Row(3), "SCENARIO"), "01");
    EXPECT_EQ(Text(scene->Row(3), "HERONAME"), LeadFullName(-1));
    ASSERT_EQ(scene->GetContext().summaries.count(3), 1u);
    EXPECT_EQ(scene->GetContext().summaries.at(3)->ints[0], 77);
}

// A decide that comes before the pointer has entered any bar has no slot to save into: nothing is
// written and nothing is said.
TEST_F(SaveLoadSceneTest, ADecideBeforeAnyBarWasPointedAtSavesNothing)
{
    CSaveLoadScene* scene = Open(kSaveLoadFromInter);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->GetContext().variables[CSaveLoadContext::kVarSlot], -1);
    scene->OnSlotButton(CStoryHarness::Event(kEventDecide, 3), scene->GetContext());
    orvascoEngine::FinishQueuedWrites();
    h.Frame();
    EXPECT_EQ(scene->GetState(), CSaveLoadScene::kIdle);
    EXPECT_TRUE(h.root.messages.empty());
    EXPECT_TRUE(File(3).empty());
    EXPECT_TRUE(scene->GetContext().summaries.empty());
}

TEST_F(SaveLoadSceneTest, SavingOverAUsedSlotOffersSaveAndLoad)
{
    struct Row {
        const char* action;
        int expectedFileCycles; // the cycles of slot 2's file afterwards
        int expectedLiveCycles;
        std::vector<int> pushed;
    };
    const Row rows[] = {{"SAVE", 77, 77, {}}, {"LOAD", 21, 21, {0}}, {"right", 21, 77, {}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.action);
        std::filesystem::remove_all(saves);
        WriteSave(2, 21);
        CStoryHarness local;
        local.root.saveFolder = saves.string();
        for (const char* name : {"01_C", "02_C"})
            local.root.scenarios.AddName(name);
        local.root.progress.Summary().ints[0] = 77;
        local.Call(4, {kSaveLoadFromInter});
        auto* scene = dynamic_cast<CSaveLoadScene*>(local.stack.TopScene().get());
        ASSERT_NE(scene, nullptr);
        Decide(scene, 2);
        EXPECT_EQ(scene->GetState(), CSaveLoadScene::kConfirmFadingIn);
        EXPECT_FALSE(scene->Root()->IsActive());
        ASSERT_NE(scene->ChoicePanel(), nullptr);
        for (int i = 0; i < 20 && scene->GetState() == CSaveLoadScene::kConfirmFadingIn; ++i)
            local.Frame();
        // Mode 1 steps its counter twice a frame: five steps end in the third frame.
        ASSERT_EQ(scene->GetState(), CSaveLoadScene::kConfirmShown);
        EXPECT_TRUE(scene->ChoicePanel()->IsActive());
        std::string action = r.action;
        if (action == "right") {
            local.Release(kButtonCancel);
        } else {
            scene->OnChoiceButton(CStoryHarness::Event(kEventDecide, action == "SAVE" ? 0 : 1), scene->GetContext());
            local.Frame();
        }
        if (action == "LOAD") {
            EXPECT_EQ(scene->GetState(), CSaveLoadScene::kLeavingAfterLoad);
            local.EndFade();
            EXPECT_EQ(local.stack.TopSceneId(), 1);
        } else {
            local.Frame();
            EXPECT_EQ(scene->GetState(), CSaveLoadScene::kIdle);
            EXPECT_TRUE(scene->Root()->IsActive());
            EXPECT_FALSE(scene->Veil()->IsVisible());
        }
        EXPECT_EQ(local.Values(), r.pushed);
        CProgressSummary onDisk;
        ASSERT_EQ(ReadSaveSummary((saves / "002.sav").string(), &onDisk), 0);
        EXPECT_EQ(onDisk.ints[0], r.expectedFileCycles);
        EXPECT_EQ(local.root.progress.Summary().ints[0], r.expectedLiveCycles);
    }
}

// Saving over a used slot fades its question in over the list: from the intermission the choice
// panel's counter runs 0 to 255 in five steps, two a frame (the panel takes the first, the veil
// half of the second); after an ending the dialog's runs in ten steps, one a frame, the veil at
// half. Either way the pointer glides to the middle of the screen in 7 frames.
TEST_F(SaveLoadSceneTest, TheQuestionFadesInOverAHalfVeilAndThePointerGlidesToTheMiddle)
{
    struct Row {
        int mode;
        std::vector<int> choice;  // the choice panel's alpha after each frame (mode 1 only)
        std::vector<int> veil;    // the veil's
    } rows[] = {
        {kSaveLoadFromInter, {51, 153, 255}, {51, 102, 127}},
        {kSaveLoadAfterEnding, {}, {12, 25, 38, 51, 63, 76, 89, 102, 114, 127}},
    };
    auto alpha = [](CGuiObject* obj) {
        CDrawState s;
        obj->GetDrawState(s, false);
        return s.alpha;
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        std::filesystem::remove_all(saves);
        WriteSave(3, 21);
        CStoryHarness local;
        local.root.saveFolder = saves.string();
        local.Call(4, {r.mode});
        auto* scene = dynamic_cast<CSaveLoadScene*>(local.stack.TopScene().get());
        ASSERT_NE(scene, nullptr);
        if (r.mode != kSaveLoadFromInter)
            local.EndFade();
        local.input.glides.clear();
        Decide(scene, 3);
        EXPECT_EQ(local.input.glides, (std::vector<test::CRecordingInput::Glide>{{320, 240, 7}}));
        EXPECT_TRUE(scene->Veil()->IsVisible());
        EXPECT_EQ(alpha(scene->Veil()), 0);
        std::vector<int> choice, veil;
        for (int i = 0; i < 20 && scene->GetState() == CSaveLoadScene::kConfirmFadingIn; ++i) {
            local.Frame();
            if (scene->ChoicePanel())
                choice.push_back(alpha(scene->ChoicePanel()));
            veil.push_back(alpha(scene->Veil()));
        }
        EXPECT_EQ(scene->GetState(), CSaveLoadScene::kConfirmShown);
        EXPECT_EQ(choice, r.choice);
        EXPECT_EQ(veil, r.veil);
    }
}

TEST_F(SaveLoadSceneTest, AFailedSaveKeepsTheOldFileAndRowAndSaysSo)
{
    WriteSave(2, 21);
    const Bytes old = File(2);
    CSaveLoadScene* scene = Open(kSaveLoadFromInter);
    ASSERT_NE(scene, nullptr);
    const std::string oldLevel = Text(scene->Row(2), "LV");
    Decide(scene, 2);
    ConfirmShown(scene);
    platform::FakeFileSystem faulty(platform::FileSystem());
    platform::IFileSystem* previous = platform::SetFileSystem(&faulty);
    faulty.failRename = true;
    h.root.progress.Summary().ints[CProgressSummary::kLeadLevel] = 60;
    scene->OnChoiceButton(CStoryHarness::Event(kEventDecide, 0), scene->GetContext());
    orvascoEngine::FinishQueuedWrites();
    platform::SetFileSystem(previous);
    h.Frame();
    EXPECT_EQ(File(2), old);
    EXPECT_EQ(h.root.messages.size(), 1u);
    EXPECT_EQ(Text(scene->Row(2), "LV"), oldLevel);
    EXPECT_EQ(scene->GetContext().summaries.at(2)->ints[0], 21);
}

// A save does not hold the frame while the disk is busy: the scene goes on with the row as it
// was, and fills it in the first frame after the file is written.
TEST_F(SaveLoadSceneTest, ASaveDoesNotWaitForTheDiskAndItsRowFollowsTheWrite)
{
    CSaveLoadScene* scene = Open(kSaveLoadFromInter);
    ASSERT_NE(scene, nullptr);
    h.root.progress.Summary().ints[CProgressSummary::kScenario] = h.root.scenarios.FindId("01_C");
    vdr_test::GatedFileSystem gate(platform::FileSystem());
    platform::IFileSystem* previous = platform::SetFileSystem(&gate);
    Decide(scene, 3);
    EXPECT_TRUE(gate.WaitForAWrite()) << "the save never reached the disk";
    for (int i = 0; i < 3; ++i)
        h.Frame();
    EXPECT_EQ(scene->GetState(), CSaveLoadScene::kIdle);
    EXPECT_EQ(Text(scene->Row(3), "HERONAME"), "--------");
    EXPECT_EQ(scene->GetContext().summaries.count(3), 0u);
    gate.Open();
    orvascoEngine::FinishQueuedWrites();
    platform::SetFileSystem(previous);
    h.Frame();
    EXPECT_EQ(Text(scene->Row(3), "SCENARIO"), "01");
    ASSERT_EQ(scene->GetContext().summaries.count(3), 1u);
    EXPECT_EQ(scene->GetContext().summaries.at(3)->ints[0], 77);
    EXPECT_TRUE(h.root.messages.empty());
}

// The details beside the list are those of the slot pointed at: a save into it shows them
// once its file is written, without the pointer leaving the row and coming back.
TEST_F(SaveLoadSceneTest, TheDetailOfTheSlotPointedAtFollowsASaveIntoIt)
{
    CSaveLoadScene* scene = Open(kSaveLoadFromInter);
    ASSERT_NE(scene, nullptr);
    h.root.progress.Summary().ints[CProgressSummary::kScenario] = h.root.scenarios.FindId("01_C");
    Decide(scene, 3);
    EXPECT_FALSE(scene->Detail()->FindChild("CLEARTITLE")->IsVisible()) << "an empty slot shows no details";
    orvascoEngine::FinishQueuedWrites();
    h.Frame();
    EXPECT_TRUE(scene->Detail()->FindChild("CLEARTITLE")->IsVisible());
    EXPECT_EQ(Text(scene->Detail(), "CLEARCHAPTER"), "1");
    EXPECT_EQ(Text(scene->Detail(), "CLEARTITLE"), "Moor road");
    EXPECT_TRUE(scene->Detail()->FindChild("SHUUKAI")->IsVisible()) << "the live game's cycles";
}

// Leaving at once after a save waits for its write: a failure is told before the scene goes,
// and a save that succeeds is on the disk when the caller comes back; two saves in a row land
// in the order they were made.
TEST_F(SaveLoadSceneTest, LeavingRightAfterASaveFinishesItFirst)
{
    for (bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "failing" : "succeeding");
        std::filesystem::remove_all(saves);
        CStoryHarness local;
        local.root.saveFolder = saves.string();
        local.root.progress.Summary().ints[0] = 77;
        local.Call(4, {kSaveLoadFromInter});
        auto* scene = dynamic_cast<CSaveLoadScene*>(local.stack.TopScene().get());
        ASSERT_NE(scene, nullptr);
        platform::FakeFileSystem faulty(platform::FileSystem());
        faulty.failRename = fails;
        platform::IFileSystem* previous = platform::SetFileSystem(&faulty);
        Decide(scene, 6);
        local.root.progress.Summary().ints[0] = 78;
        Decide(scene, 7);
        local.Release(kButtonCancel);
        EXPECT_EQ(local.root.messages.size(), fails ? 2u : 0u);
        EXPECT_EQ(local.stack.TopSceneId(), 1);
        orvascoEngine::FinishQueuedWrites();
        platform::SetFileSystem(previous);
        CProgressSummary six, seven;
        EXPECT_EQ(ReadSaveSummary((saves / "006.sav").string(), &six), fails ? 1 : 0);
        EXPECT_EQ(ReadSaveSummary((saves / "007.sav").string(), &seven), fails ? 1 : 0);
        if (!fails) {
            EXPECT_EQ(six.ints[0], 77);
            EXPECT_EQ(seven.ints[0], 78);
            std::vector<std::string> renames;
            for (const std::string& step : faulty.steps)
                if (step.rfind("rename ", 0) == 0)
                    renames.push_back(step.substr(step.size() - 7));
            EXPECT_EQ(renames, (std::vector<std::string>{"006.sav", "007.sav"}));
        }
    }
}

// A scene dropped while its save is still being written (the game ends) finishes the write
// before it is gone.
TEST_F(SaveLoadSceneTest, ASceneDroppedDuringASaveFinishesTheWrite)
{
    std::filesystem::remove_all(saves);
    vdr_test::GatedFileSystem gate(platform::FileSystem());
    platform::IFileSystem* previous = platform::SetFileSystem(&gate);
    auto local = std::make_unique<CStoryHarness>();
    local->root.saveFolder = saves.string();
    local->root.progress.Summary().ints[0] = 55;
    local->Call(4, {kSaveLoadFromInter});
    auto* scene = dynamic_cast<CSaveLoadScene*>(local->stack.TopScene().get());
    ASSERT_NE(scene, nullptr);
    Decide(scene, 8);
    EXPECT_TRUE(gate.WaitForAWrite()) << "the save never reached the disk";
    std::thread opener([&gate] { gate.Open(); });
    local.reset();
    opener.join();
    // The scene is gone; its write was finished on the way.
    EXPECT_FALSE(File(8).empty());
    orvascoEngine::FinishQueuedWrites();
    platform::SetFileSystem(previous);
    CProgressSummary onDisk;
    ASSERT_EQ(ReadSaveSummary((saves / "008.sav").string(), &onDisk), 0);
    EXPECT_EQ(onDisk.ints[0], 55);
}

TEST_F(SaveLoadSceneTest, AfterAnEndingAUsedSlotAsksFirst)
{
    for (int yes : {1, 0}) {
        SCOPED_TRACE(yes);
        std::filesystem::remove_all(saves);
        WriteSave(4, 21);
        CStoryHarness local;
        local.root.saveFolder = saves.string();
        local.root.progress.Summary().ints[0] = 77;
        local.Call(4, {kSaveLoadAfterEnding});
        auto* scene = dynamic_cast<CSaveLoadScene*>(local.stack.TopScene().get());
        ASSERT_NE(scene, nullptr);
        local.EndFade();
        Decide(scene, 4);
        ASSERT_NE(scene->Dialog(), nullptr);
        EXPECT_EQ(scene->GetState(), CSaveLoadScene::kConfirmFadingIn);
        scene->OnDialogButton(CStoryHarness::Event(kEventDecide, yes ? 0 : 1), scene->GetContext());
        local.Frame();
        EXPECT_EQ(scene->GetState(), CSaveLoadScene::kIdle);
        CProgressSummary onDisk;
        ReadSaveSummary((saves / "004.sav").string(), &onDisk);
        EXPECT_EQ(onDisk.ints[0], yes ? 77 : 21);
        // Leaving returns without a value.
        local.Release(kButtonCancel);
        local.EndFade();
        EXPECT_EQ(local.stack.TopSceneId(), 1);
        EXPECT_TRUE(local.Values().empty());
    }
}

TEST_F(SaveLoadSceneTest, ADamagedSlotSaysSoInEveryModeAndChoosingItToLoadTellsThePlayer)
{
    // Slot 3: 500 random bytes; slot 4: a save cut short; slot 5: a whole save.
    Bytes noise(500);
    std::uint32_t x = 88172645u;
    for (std::uint8_t& b : noise) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    WriteSave(4, 21);
    Bytes cut = File(4);
    cut.resize(cut.size() / 2);
    vdr_test::WriteFileBytes(saves / "003.sav", noise);
    vdr_test::WriteFileBytes(saves / "004.sav", cut);
    WriteSave(5, 12);
    for (int mode : {int(kSaveLoadFromTitle), int(kSaveLoadFromInter), int(kSaveLoadAfterEnding),
                     int(kSaveLoadForHandover)}) {
        SCOPED_TRACE(mode);
        CStoryHarness local;
        local.root.saveFolder = saves.string();
        local.root.progress.Summary().ints[0] = 77;
        local.Call(4, {mode});
        auto* scene = dynamic_cast<CSaveLoadScene*>(local.stack.TopScene().get());
        ASSERT_NE(scene, nullptr);
        if (mode != kSaveLoadFromInter)
            local.EndFade();
        ASSERT_NE(scene->MessageLine(), nullptr);
        EXPECT_FALSE(scene->MessageLine()->IsVisible());
        for (int slot : {3, 4}) {
            IPanel* row = scene->Row(slot);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(Text(row, "HERONAME"), DamagedSlotText()) << slot;
            EXPECT_TRUE(row->FindChild("HERONAME")->IsVisible()) << slot;
            EXPECT_FALSE(row->FindChild("LV")->IsVisible()) << slot;
            EXPECT_FALSE(row->FindChild("SCENARIO")->IsVisible()) << slot;
            EXPECT_TRUE(row->FindChild("DATA_BAR")->IsVisible()) << slot;
            EXPECT_TRUE(row->FindChild("DATA_BAR")->IsActive()) << slot;
        }
        if (mode != kSaveLoadForHandover) {
            EXPECT_EQ(Text(scene->Row(5), "HERONAME"), LeadFullName(-1));
        }
        if (mode == kSaveLoadAfterEnding) {
            // Saving asks first, as over any used slot.
            Decide(scene, 3);
            EXPECT_EQ(scene->GetState(), CSaveLoadScene::kConfirmFadingIn);
            continue;
        }
        Decide(scene, 3);
        if (mode == kSaveLoadFromInter) {
            EXPECT_EQ(scene->GetState(), CSaveLoadScene::kConfirmFadingIn);
            for (int i = 0; i < 20 && scene->GetState() == CSaveLoadScene::kConfirmFadingIn; ++i)
                local.Frame();
            scene->OnChoiceButton(CStoryHarness::Event(kEventDecide, 1), scene->GetContext());
            local.Frame();
        }
        // Nothing is loaded, the scene stays, and its line under the list says why.
        EXPECT_EQ(scene->GetState(), CSaveLoadScene::kIdle);
        EXPECT_EQ(local.stack.TopScene().get(), scene);
        EXPECT_EQ(local.root.progress.Summary().ints[0], 77);
        EXPECT_TRUE(scene->MessageLine()->IsVisible());
        EXPECT_EQ(Text(dynamic_cast<IPanel*>(scene->Root()), "MESSAGE"), DamagedSlotMessage());
        EXPECT_TRUE(local.root.messages.empty()) << "the game's own line, not a system box";
        // Choosing a whole save clears the line (and, from the title, loads it).
        if (mode == kSaveLoadFromTitle) {
            Decide(scene, 5);
            EXPECT_FALSE(scene->MessageLine()->IsVisible());
            EXPECT_EQ(local.root.progress.Summary().ints[0], 12);
        }
    }
    EXPECT_EQ(File(3), noise);
    EXPECT_EQ(File(4), cut);
}

TEST_F(SaveLoadSceneTest, TheHandoverOffersOnlyClearSaves)
{
    WriteSave(1, 5, "02_C");
    WriteSave(2, 6, "CLEAR_GOOD");
    CSaveLoadScene* scene = Open(kSaveLoadForHandover);
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->Row(1)->FindChild("DATA_BAR")->IsVisible());
    EXPECT_EQ(Text(scene->Row(1), "HERONAME"), "--------");
    EXPECT_TRUE(scene->Row(2)->FindChild("DATA_BAR")->IsVisible());
    // An ordinary save's detail shows only its back.
    scene->OnSlotButton(CStoryHarness::Event(kEventFocus, 1), scene->GetContext());
    EXPECT_FALSE(scene->Detail()->FindChild("CLEARTITLE")->IsVisible());
    EXPECT_TRUE(scene->Detail()->FindChild("BACK")->IsVisible());
    scene->OnSlotButton(CStoryHarness::Event(kEventFocus, 2), scene->GetContext());
    EXPECT_TRUE(scene->Detail()->FindChild("CLEARTITLE")->IsVisible());
    EXPECT_EQ(Text(scene->Detail(), "CLEARTITLE"), "Dawn");
    Decide(scene, 2);
    h.Frame();
    h.EndFade();
    EXPECT_EQ(h.stack.TopSceneId(), 1);
    EXPECT_EQ(h.Values(), std::vector<int>{1});
    EXPECT_EQ(Cycles(), 6);
}

TEST_F(SaveLoadSceneTest, TheHandoverRightButtonReturnsMinusOne)
{
    CSaveLoadScene* scene = Open(kSaveLoadForHandover);
    ASSERT_NE(scene, nullptr);
    h.Release(kButtonCancel);
    h.EndFade();
    EXPECT_EQ(h.stack.TopSceneId(), 1);
    EXPECT_EQ(h.Values(), std::vector<int>{-1});
}

TEST_F(SaveLoadSceneTest, AModeOutsideTheFourReturnsAtOnce)
{
    h.Call(4, {7});
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), 1);
    EXPECT_EQ(h.Values(), std::vector<int>{-1});
}

// A used row shows each figure of its save in its own item: the heroine's name for a lead of 1,
// the chapter's number in two digits, level, proficiency, turns, BP and FP.
TEST_F(SaveLoadSceneTest, AUsedRowShowsEachFigureOfItsSaveInItsOwnItem)
{
    CProgressStore s;
    CProgressSummary& sum = s.Summary();
    sum.ints[CProgressSummary::kScenario] = h.root.scenarios.FindId("02_C");
    sum.ints[CProgressSummary::kLead] = 1;
    sum.ints[CProgressSummary::kLeadLevel] = 37;
    sum.ints[CProgressSummary::kProficiency] = 45;
    sum.ints[CProgressSummary::kTurns] = 91;
    sum.ints[CProgressSummary::kBp] = 12345;
    sum.ints[CProgressSummary::kFp] = 678;
    ASSERT_EQ(SaveToSlot(s, 6, saves.string()), 0);
    CSaveLoadScene* scene = Open(kSaveLoadFromTitle);
    ASSERT_NE(scene, nullptr);
    IPanel* row = scene->Row(6);
    EXPECT_EQ(Text(row, "DATA_NUMBER"), "007.");
    EXPECT_EQ(Text(row, "HERONAME"), LeadFullName(1));
    EXPECT_NE(LeadFullName(1), LeadFullName(0));
    EXPECT_EQ(Text(row, "SCENARIO"), "02");
    EXPECT_EQ(Text(row, "LV"), "37");
    EXPECT_EQ(Text(row, "JUKUREN"), "45");
    EXPECT_EQ(Text(row, "TURN"), "91");
    EXPECT_EQ(Text(row, "BP"), "12345");
    EXPECT_EQ(Text(row, "FP"), "678");
}

TEST_F(SaveLoadSceneTest, ThePageIsKeptWithinItsRangeAndTheArrowsWrap)
{
    h.root.page = 12;
    CSaveLoadScene* scene = Open(kSaveLoadFromTitle);
    ASSERT_NE(scene, nullptr);
    // "PAGE_NUMBER" reads the page + 1.
    auto* number = dynamic_cast<CTextObject*>(dynamic_cast<IPanel*>(scene->Root())->FindByPath("PANEL1/PAGE_NUMBER"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(scene->GetPage(), 0);
    EXPECT_EQ(h.root.page, 0);
    EXPECT_EQ(number->GetLabelText(), "1");
    scene->OnPageButton(CStoryHarness::Event(kEventDecide, 0), scene->GetContext());
    EXPECT_EQ(scene->GetPage(), 9);
    EXPECT_EQ(h.root.page, 9);
    EXPECT_EQ(number->GetLabelText(), "10");
    scene->OnPageButton(CStoryHarness::Event(kEventDecide, 1), scene->GetContext());
    EXPECT_EQ(scene->GetPage(), 0);
    EXPECT_EQ(number->GetLabelText(), "1");
    scene->OnPageButton(CStoryHarness::Event(kEventDecide, 1), scene->GetContext());
    EXPECT_EQ(scene->GetPage(), 1);
    EXPECT_EQ(h.root.page, 1);
    EXPECT_EQ(number->GetLabelText(), "2");
}

// Each row shows its own slot on whatever page it is reached, and the page switch shows that
// page: the arrows (their buttons), the wrap, the page the list was left on, and a page shown
// again.
TEST_F(SaveLoadSceneTest, APageChangeShowsThatPagesRows)
{
    struct Case {
        const char* name;
        int keptPage;             // the page the list opens on
        std::vector<int> arrows;  // 0 left, 1 right
        int page;                 // the page then shown
    };
    for (const Case& c : std::vector<Case>{{"right from the first", 0, {1}, 1},
                                           {"left wraps to the last", 0, {0}, 9},
                                           {"reopened on the kept page", 4, {}, 4},
                                           {"a page shown again", 4, {0, 1, 0}, 3}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(saves);
        std::filesystem::create_directories(saves);
        // A used slot on the page shown and one on the page opened on.
        WriteSave(c.page * 10 + 2, 3, "01_C");
        WriteSave(c.keptPage * 10 + 7, 3, "01_C");
        h.root.page = c.keptPage;
        CSaveLoadScene* scene = Open(kSaveLoadFromTitle);
        ASSERT_NE(scene, nullptr);
        auto* root = dynamic_cast<IPanel*>(scene->Root());
        for (int arrow : c.arrows)
            dynamic_cast<CButton*>(root->FindByPath(arrow ? "PANEL1/PAGE_RIGHT" : "PANEL1/PAGE_LEFT"))
                ->OnDecide(scene->GetContext());
        ASSERT_EQ(scene->GetPage(), c.page);
        // The page switch shows that page.
        auto* pages = dynamic_cast<CCtrlPanel*>(root->FindByPath("PANEL1/PANEL"));
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->GetSelected(), c.page);
        for (int row = 0; row < 10; ++row) {
            const int slot = c.page * 10 + row;
            const bool used = row == 2 || (c.page == c.keptPage && row == 7);
            char number[16];
            std::snprintf(number, sizeof number, "%03d.", slot + 1);
            EXPECT_EQ(Text(scene->Row(slot), "DATA_NUMBER"), number);
            EXPECT_EQ(scene->Row(slot)->FindChild("DATA_BAR")->IsVisible(), used) << slot;
            EXPECT_EQ(Text(scene->Row(slot), "HERONAME"), used ? LeadFullName(-1) : "--------") << slot;
            if (used) {
                EXPECT_EQ(Text(scene->Row(slot), "SCENARIO"), "01") << slot;
            }
        }
        h.stack.ReturnScene();
        h.Frame();
    }
}

TEST_F(SaveLoadSceneTest, TheDetailShowsAtMostCycle99)
{
    WriteSave(0, 98);
    WriteSave(1, 2147483647);
    WriteSave(2, 0);
    CSaveLoadScene* scene = Open(kSaveLoadFromTitle);
    ASSERT_NE(scene, nullptr);
    for (int slot : {0, 1}) {
        scene->OnSlotButton(CStoryHarness::Event(kEventFocus, slot), scene->GetContext());
        EXPECT_EQ(Text(scene->Detail(), "SHUUKAI"), "99") << slot;
        EXPECT_TRUE(scene->Detail()->FindChild("SYUUME")->IsVisible());
    }
    scene->OnSlotButton(CStoryHarness::Event(kEventFocus, 2), scene->GetContext());
    EXPECT_FALSE(scene->Detail()->FindChild("SYUUME")->IsVisible());
}

TEST_F(SaveLoadSceneTest, TheDetailShowsTheAceFromItsMapSymbolFile)
{
    auto def = std::make_unique<CCharaDefinition>();
    def->mapFile = "map/lead.xml";
    def->demoSymbol = "LEAD"; // a symbol name of the battle animation, not a file
    h.root.characters.Insert(7, std::move(def));
    CProgressStore s;
    s.Summary().ints[CProgressSummary::kScenario] = h.root.scenarios.FindId("02_C");
    s.Summary().ints[9] = 7;
    ASSERT_EQ(SaveToSlot(s, 0, saves.string()), 0);
    WriteSave(1, 3); // its ace (0) has no definition
    CSaveLoadScene* scene = Open(kSaveLoadFromTitle);
    ASSERT_NE(scene, nullptr);
    scene->OnSlotButton(CStoryHarness::Event(kEventFocus, 0), scene->GetContext());
    EXPECT_TRUE(scene->Detail()->FindChild("ACEPILOT")->IsVisible());
    scene->OnSlotButton(CStoryHarness::Event(kEventFocus, 1), scene->GetContext());
    EXPECT_FALSE(scene->Detail()->FindChild("ACEPILOT")->IsVisible());
}

// The listed saves' aces are read in the frames after the arrival, each map symbol file once
// however many saves share it: pointing at a save then reads no map file, and each detail still
// shows its own ace (or none for an ace without a definition).
TEST_F(SaveLoadSceneTest, TheListedAcesAreReadAheadOnceAndPointingAtASaveReadsNothing)
{
    AddAce(7, "map/lead.xml");
    AddAce(8, "map/raider.xml");
    WriteAceSave(0, 7);
    WriteAceSave(1, 8);
    WriteAceSave(2, 7);
    WriteAceSave(3, 0); // no definition
    CMapFileReads reads(platform::FileSystem());
    platform::IFileSystem* previous = platform::SetFileSystem(&reads);
    CSaveLoadScene* scene = Open(kSaveLoadFromTitle);
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 4; ++i)
        h.Frame();
    EXPECT_EQ(reads.Count("map/lead.xml"), 1) << reads.List();
    EXPECT_EQ(reads.Count("map/raider.xml"), 1) << reads.List();
    reads.opened.clear();
    const struct {
        int slot;
        bool ace;
    } cases[] = {{0, true}, {1, true}, {3, false}, {2, true}, {0, true}};
    for (const auto& c : cases) {
        scene->OnSlotButton(CStoryHarness::Event(kEventFocus, c.slot), scene->GetContext());
        EXPECT_EQ(AceShown(scene), c.ace) << c.slot;
    }
    EXPECT_TRUE(reads.opened.empty()) << reads.List();
    platform::SetFileSystem(previous);
}

// A save made here brings the live game's lead, chapter, figures and ace to its row and the
// detail as soon as its write is done. The screen reads that ace and makes those texts in the
// frames after its arrival, so the frame that finishes the save reads no map file, makes no
// glyph and draws no text picture afresh.
TEST_F(SaveLoadSceneTest, TheFrameThatFinishesASaveReadsNoMapFileAndDrawsNoText)
{
    // Fresh fonts: no glyph is made yet.
    platform::SetFontRasterizer(platform::CreateFreeTypeRasterizer());
    AddAce(7, "map/lead.xml");
    CProgressSummary& live = h.root.progress.Summary();
    live.ints[CProgressSummary::kScenario] = h.root.scenarios.FindId("01_C");
    live.ints[9] = 7;
    // Every figure its own text, so that each must have been made for its own item.
    live.ints[CProgressSummary::kLeadLevel] = 31;
    live.ints[CProgressSummary::kProficiency] = 42;
    live.ints[CProgressSummary::kTurns] = 53;
    live.ints[CProgressSummary::kBp] = 6400;
    live.ints[CProgressSummary::kFp] = 750;
    CSaveLoadScene* scene = Open(kSaveLoadFromInter);
    ASSERT_NE(scene, nullptr);
    // Time enough for everything made ahead.
    for (int i = 0; i < 60; ++i)
        h.Frame();
    CMapFileReads reads(platform::FileSystem());
    platform::IFileSystem* previous = platform::SetFileSystem(&reads);
    Decide(scene, 3);
    orvascoEngine::FinishQueuedWrites();
    const int before = platform::GlyphsRasterizedOnThisThread();
    const std::size_t pictures = orvascoEngine::CTextPictureCache::Instance().Count();
    h.Frame();
    const int made = platform::GlyphsRasterizedOnThisThread() - before;
    // A text picture drawn afresh is kept: none is.
    EXPECT_EQ(orvascoEngine::CTextPictureCache::Instance().Count(), pictures);
    platform::SetFileSystem(previous);
    platform::SetFontRasterizer(nullptr);
    EXPECT_EQ(Text(scene->Row(3), "SCENARIO"), "01");
    EXPECT_EQ(Text(scene->Detail(), "CLEARTITLE"), "Moor road");
    EXPECT_TRUE(AceShown(scene));
    EXPECT_TRUE(reads.opened.empty()) << reads.List();
    EXPECT_EQ(made, 0);
}

// Only a screen that can save makes the live game's texts ahead: from the intermission and after
// an ending the BP of the game being played is ready as a picture before anything is saved; from
// the title and for the handover, which only load, it is never made.
TEST_F(SaveLoadSceneTest, OnlyAScreenThatSavesMakesTheLiveGamesTextsAhead)
{
    const struct {
        int mode;
        bool ahead;
    } rows[] = {{kSaveLoadFromInter, true},
                {kSaveLoadAfterEnding, true},
                {kSaveLoadFromTitle, false},
                {kSaveLoadForHandover, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        orvascoEngine::CTextPictureCache::Instance().Clear();
        CStoryHarness local;
        local.root.saveFolder = saves.string();
        local.root.scenarios.AddName("01_C");
        local.root.progress.Summary().ints[CProgressSummary::kScenario] = local.root.scenarios.FindId("01_C");
        local.root.progress.Summary().ints[CProgressSummary::kBp] = 6417;
        local.Call(4, {r.mode});
        auto* scene = dynamic_cast<CSaveLoadScene*>(local.stack.TopScene().get());
        ASSERT_NE(scene, nullptr);
        if (r.mode != kSaveLoadFromInter)
            local.EndFade();
        for (int i = 0; i < 60; ++i)
            local.Frame();
        auto* bp = dynamic_cast<CTextObject*>(scene->Row(0)->FindChild("BP"));
        ASSERT_NE(bp, nullptr);
        orvascoEngine::CTextRenderer renderer = bp->Renderer();
        renderer.SetText("6417");
        EXPECT_EQ(orvascoEngine::CTextPictureCache::Instance().Holds(bp->Plane().RenderKeyOf(renderer, 3)), r.ahead);
    }
}

} // namespace
} // namespace VDR::test
