// The start of a new cycle: refunds, halved points within their caps, and the three flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/draw/planes/picture_store.h"
#include "game/adventure/party_commands.h"
#include "game/data/chara_database.h"
#include "game/data/progress_store.h"
#include "game/story/handover_scene.h"
#include "game/story/save_load_scene.h"
#include "game/gui/game_input.h"
#include "game/gui/panel.h"
#include "game/gui/scene_requests.h"
#include "game/gui/screen_pictures_ahead.h"
#include "game/gui/screen_fade.h"
#include "game/gui/yes_no_dialog.h"
#include "game/tables/global_tables.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/recording_input.h"
#include "tests/game/gui/recording_root.h"
#include "tests/game/map/script/data_root.h"
#include "platform/fake_file_system.h"
#include "tests/platform/bmp_builder.h"

namespace VDR {
namespace {

struct NewCycleTest : ::testing::Test {
    NewCycleTest()
    {
        GlobalTables().flagIds.Add("HANDOVER", 900);
        GlobalTables().flagIds.Add("ENEMY_TRAIN", 901);
        GlobalTables().flagIds.Add("VICTORY", 902);
    }
    // An owned character whose training refunds fund x 6 FP and the HP steps' BP.
    CRosterRecord* Owned(int id, int fund, int hpSteps)
    {
        store.AddId(id);
        CRosterRecord* r = store.GetRoster(id, true);
        r->trainFund[CFundValues::kStrength] = fund;
        r->trainSteps[CBattleValues::kHp] = hpSteps;
        return r;
    }
    static std::int64_t HpRefund(int steps)
    {
        std::int64_t sum = 0;
        for (int k = 1; k <= steps; ++k)
            sum += BattleTrainingCost(kTrainHp, k);
        return sum;
    }
    std::int32_t Flag(const char* name) const
    {
        std::int32_t v = -99;
        store.GetFlag(GlobalTables().flagIds.Find(name), &v);
        return v;
    }
    void SetPoints(std::int32_t bp, std::int32_t fp)
    {
        store.Summary().ints[CProgressSummary::kBp] = bp;
        store.Summary().ints[CProgressSummary::kFp] = fp;
    }
    std::int32_t Bp() const { return store.Summary().ints[CProgressSummary::kBp]; }
    std::int32_t Fp() const { return store.Summary().ints[CProgressSummary::kFp]; }

    CProgressStore store;
    CPartyData data{&store, nullptr, nullptr};
};

TEST_F(NewCycleTest, RefundsJoinThePointsBeforeTheyAreHalved)
{
    SetPoints(1000, 300);
    Owned(3, 10, 2);
    Owned(5, 6, 1);
    Owned(8, 0, 0);
    store.Summary().ints[0] = 4;
    StartNewCycle(data, 7, false);
    const std::int64_t bpRefund = HpRefund(2) + HpRefund(1);
    ASSERT_GT(bpRefund, 0);
    EXPECT_EQ(Bp(), (1000 + bpRefund) / 2);
    EXPECT_EQ(Fp(), (300 + 6 * 16) / 2);
    EXPECT_EQ(store.Summary().ints[0], 5);
    EXPECT_EQ(Flag("ENEMY_TRAIN"), 7);
    EXPECT_EQ(Flag("VICTORY"), 0);
    EXPECT_EQ(Flag("HANDOVER"), 1);
}

TEST_F(NewCycleTest, HalfOfAnOddTotalDropsTheFraction)
{
    SetPoints(1000, 300);
    Owned(1, 0, 0);
    store.SetFlag("VICTORY", 1);
    StartNewCycle(data, 0, true);
    EXPECT_EQ(Bp(), 500);
    EXPECT_EQ(Fp(), 150);
    // Stage 0: the enemies of the new cycle are not raised although the game is handed over.
    EXPECT_EQ(Flag("ENEMY_TRAIN"), 0);
    EXPECT_EQ(Flag("HANDOVER"), 2);
    EXPECT_EQ(Flag("VICTORY"), 0);
}

TEST_F(NewCycleTest, ManyCharactersAtTheCapsStayWithinTheCaps)
{
    SetPoints(static_cast<std::int32_t>(kBpCap), static_cast<std::int32_t>(kFpCap));
    for (int id = 0; id < 300; ++id) {
        CRosterRecord* r = Owned(id, 1000000, 10);
        for (int k : {CBattleValues::kEn, CBattleValues::kTough, CBattleValues::kQuick})
            r->trainSteps[k] = 10;
    }
    StartNewCycle(data, 10, false);
    EXPECT_EQ(Bp(), kBpCap);
    EXPECT_EQ(Fp(), kFpCap);
}

TEST_F(NewCycleTest, WithoutCharactersThePointsAreHalved)
{
    SetPoints(9, 3);
    StartNewCycle(data, 2, false);
    EXPECT_EQ(Bp(), 4);
    EXPECT_EQ(Fp(), 1);
    StartNewCycle(CPartyData{}, 2, false);  // no store: nothing to do
}

// The offer scene on its own definition file, with fades that end at once (no screen) and a
// record of the scene requests (CRecordingRequests).
class CInput : public test::CRecordingInput {
public:
    CInput() { cursorVisible = false; }
    int GetButton(int type) override { return locked || type < 0 || type > 2 ? 0 : buttons[type]; }
    bool IsLocked() const override { return locked; }
    void SetLocked(bool value) override { locked = value; }
    int buttons[3] = {0, 0, 0};
    bool locked = true;
};

// A fade that ends only when the test says so.
class CManualFade : public IScreenFade {
public:
    void FadeOut(int frames) override { log.push_back("out " + std::to_string(frames)); }
    void FadeIn(int frames) override { log.push_back("in " + std::to_string(frames)); }
    bool IsFadeIdle() const override { return true; }
    void SetFadeColor(std::uint32_t color) override { colors.push_back(color); }
    void SetFadeCallback(const Handler& h) override { handler = h; }
    const Handler& GetFadeCallback() const override { return handler; }
    void End(CSceneContext& ctx) { handler.Invoke(ctx); }
    Handler handler;
    std::vector<std::string> log;
    std::vector<std::uint32_t> colors;
};

class CFadeDataRoot : public test::CDataRoot {
public:
    IScreenFade* GetScreenFade() override { return &fade; }
    CManualFade fade;
};

std::string HandoverDefinitions()
{
    // Stages 0 to 10, and a button on either side of them that names no stage.
    std::string stages;
    for (int i = -1; i < 12; ++i)
        stages += "<widget name=\"YOUSEI_BUTTON_" + std::to_string(i) + "\"><obj type=\"BUTTON\"/></widget>";
    return "<interface>"
           "<panel name=\"YESNO\"><widget name=\"YES\"><obj type=\"BUTTON\"/></widget>"
           "<widget name=\"NO\"><obj type=\"BUTTON\"/></widget></panel>"
           "<panel name=\"PANEL_HIKITSUGISENTAKU\"><widget name=\"ASK\"><obj/></widget></panel>"
           "<panel name=\"STAGES\">" + stages + "</panel>"
           "<panel name=\"DANKAI\"><widget name=\"PANEL_YOUSEINUM\"><panel name=\"STAGES\"/></widget></panel>"
           "<panel name=\"PANEL_YOUSEISENTAKU\"><widget name=\"BLACK\"><obj type=\"GRAPHIC\"/></widget>"
           "<widget name=\"PANEL_YOUSEIDANKAI\"><panel name=\"DANKAI\"/></widget></panel>"
           "</interface>";
}

orvascoEngine::ref_ptr<CGuiEvent> Decide(int value)
{
    auto event = orvascoEngine::make_ref<CGuiEvent>();
    event->kind = kEventDecide;
    event->value = value;
    return event;
}

struct HandoverSceneTest : NewCycleTest {
    HandoverSceneTest()
    {
        const std::string text = HandoverDefinitions();
        folder.Write("handover.xml", {text.begin(), text.end()});
        root.AttachTo(ctx);
        ctx.input = &input;
    }
    void Open(bool canSave, const std::string& file = "handover.xml")
    {
        scene = orvascoEngine::make_ref<CHandoverScene>(HandoverSetup{folder.Path(file), false, canSave, {}});
        scene->SetSceneRequests(&requests);
        scene->OnInit(ctx);
    }
    void Frame()
    {
        ctx.isUpdatePass = true;
        scene->Process(ctx);
        input.buttons[1] = 0;
    }
    void Cancel()
    {
        input.buttons[1] = kButtonReleased;
        Frame();
    }
    bool Visible(const CGuiObject* o) const
    {
        const auto* panel = dynamic_cast<const CPanel*>(o);
        return o && (panel ? panel->IsContentVisible() : o->IsVisible());
    }
    // The dialog shows and hides its panel's contents.
    bool DialogShown() const { return Visible(dynamic_cast<const CGuiObject*>(scene->Dialog()->Panel())); }
    std::int32_t RootFlag(const char* name) const
    {
        std::int32_t v = -99;
        root.store.GetFlag(GlobalTables().flagIds.Find(name), &v);
        return v;
    }

    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::TempFolder folder;
    test::CDataRoot root;
    CInput input;
    CSceneContext ctx;
    test::CRecordingRequests requests;
    orvascoEngine::ref_ptr<CHandoverScene> scene;
};

TEST_F(HandoverSceneTest, DecliningGoesToTheHeroSelectionWithZeroAndChangesNothing)
{
    root.store.Summary().ints[CProgressSummary::kBp] = 1000;
    const std::int32_t handoverBefore = RootFlag("HANDOVER");
    Open(true);
    EXPECT_EQ(scene->GetState(), CHandoverScene::kQuestion);
    EXPECT_FALSE(input.locked);
    EXPECT_EQ(scene->CurrentPanel(), scene->QuestionPanel());
    EXPECT_TRUE(DialogShown());
    scene->OnButton(Decide(CHandoverScene::kNo), ctx);
    EXPECT_EQ(requests.log, (std::vector<std::string>{"jump 3"}));
    EXPECT_EQ(ctx.valueStack, (std::deque<int>{0}));
    EXPECT_EQ(scene->GetState(), CHandoverScene::kLeft);
    EXPECT_EQ(RootFlag("HANDOVER"), handoverBefore);
    EXPECT_EQ(root.store.Summary().ints[0], 0);
    EXPECT_EQ(root.store.Summary().ints[CProgressSummary::kBp], 1000);
}

TEST_F(HandoverSceneTest, CancelOnTheQuestionGoesBackToTheTitle)
{
    Open(true);
    Cancel();
    EXPECT_EQ(requests.log, (std::vector<std::string>{"jump 2"}));
    EXPECT_TRUE(ctx.valueStack.empty());
}

TEST_F(HandoverSceneTest, YesCallsTheSaveSceneAndItsAnswerPicksThePanel)
{
    struct Row {
        const char* name;
        std::deque<int> answer;
        int state;
    } rows[] = {{"saved", {0}, CHandoverScene::kFairyChoice},
                {"not saved", {-1}, CHandoverScene::kQuestion},
                {"no answer", {}, CHandoverScene::kQuestion}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        requests.log.clear();
        ctx.valueStack.clear();
        Open(true);
        scene->OnButton(Decide(CHandoverScene::kYes), ctx);
        EXPECT_EQ(requests.log, (std::vector<std::string>{"call 4 keep"}));
        EXPECT_EQ(ctx.valueStack, (std::deque<int>{3}));
        ctx.valueStack = r.answer;
        scene->OnMessage(4, ctx);
        EXPECT_TRUE(ctx.valueStack.empty());
        Frame();
        EXPECT_EQ(scene->GetState(), r.state);
        EXPECT_EQ(scene->CurrentPanel(),
                  r.state == CHandoverScene::kQuestion ? scene->QuestionPanel() : scene->FairyPanel());
    }
}

// A save screen's definitions whose "DATA" shows one picture, in files named after prefix: the
// definition file and the picture.
struct SaveScreenFiles {
    std::string definitions;
    std::string picture;
};
SaveScreenFiles WriteSaveScreen(testfixture::TempFolder& folder, const std::string& prefix)
{
    testfixture::BmpLayout bmp;
    bmp.width = 16;
    bmp.height = 8;
    bmp.pixels.assign(static_cast<std::size_t>(bmp.width) * 3 * bmp.height, 0x5A);
    SaveScreenFiles files;
    files.picture = folder.Write(prefix + "_back.bmp", testfixture::BuildBmp(bmp));
    auto write = [&](const std::string& name, const std::string& text) {
        return folder.Write(prefix + name, std::vector<std::uint8_t>(text.begin(), text.end()));
    };
    const std::string planes =
        write("_planes.xml", "<?xml version=\"1.0\"?><planedef><plane name=\"SB\" src=\"" + files.picture + "\"/></planedef>");
    const std::string sprites = write("_sprites.xml", "<spritedef><planedef src=\"" + planes +
                                                          "\"/><sprite name=\"SB\"><plane name=\"SB\"/>"
                                                          "<rect left=\"0\" top=\"0\" right=\"16\" bottom=\"8\"/></sprite></spritedef>");
    const std::string symbols =
        write("_symbols.xml", "<symbol><spritedef src=\"" + sprites + "\"/><graphic name=\"SB_G\"><sprite name=\"SB\"/></graphic></symbol>");
    files.definitions = write(".xml", "<interface><symboldef src=\"" + symbols +
                                          "\"/><panel name=\"DATA\"><widget name=\"BACK\"><symbol name=\"SB_G\"/></widget>"
                                          "</panel></interface>");
    return files;
}

// The save screen opens without a fade of its own: a yes asks the picture store's worker for the
// pictures of its screen while this one fades out, and only when that screen can be made.
TEST_F(HandoverSceneTest, YesAsksForTheSaveScreensPicturesAhead)
{
    using orvascoEngine::CPictureStore;
    const SaveScreenFiles save = WriteSaveScreen(folder, "save");
    const std::string& picture = save.picture;
    for (const bool canSave : {true, false}) {
        SCOPED_TRACE(canSave ? "the save screen can be made" : "no save screen");
        scene = orvascoEngine::make_ref<CHandoverScene>(
            HandoverSetup{folder.Path("handover.xml"), false, canSave, save.definitions});
        scene->SetSceneRequests(&requests);
        scene->OnInit(ctx);
        EXPECT_FALSE(CPictureStore::Instance().Holds(picture)) << "asked before the answer";
        scene->OnButton(Decide(CHandoverScene::kYes), ctx);
        CPictureStore::Instance().WaitUntilIdle();
        EXPECT_EQ(CPictureStore::Instance().Holds(picture), canSave);
        CPictureStore::Instance().Drop(picture);
        ctx.valueStack.clear();
    }
}

// Which pictures the save screen shows is read under the fade-in: not in the arrival frame, in a
// frame after it, so that a yes reads no definition file; a yes before that reads it then, once,
// and the step that comes after reads nothing. Without a save screen nothing is read.
TEST_F(HandoverSceneTest, TheSaveScreensPictureListIsReadUnderTheFadeInNotOnArrival)
{
    using orvascoEngine::CPictureStore;
    struct Row {
        const char* name;
        bool canSave;
        bool yesAtOnce;
    } rows[] = {{"yes after the fade-in", true, false},
                {"yes in the arrival frame", true, true},
                {"no save screen", false, false}};
    platform::FakeFileSystem files(platform::FileSystem());
    platform::IFileSystem* previous = platform::SetFileSystem(&files);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const SaveScreenFiles save =
            WriteSaveScreen(folder, std::string("ahead_") + (r.yesAtOnce ? "b" : r.canSave ? "a" : "c"));
        auto reads = [&] { return std::count(files.opened.begin(), files.opened.end(), save.definitions); };
        auto known = [&] {
            return CScreenPicturesAhead::Instance().Knows(save.definitions, CSaveLoadScene::kScreenObject);
        };
        scene = orvascoEngine::make_ref<CHandoverScene>(
            HandoverSetup{folder.Path("handover.xml"), false, r.canSave, save.definitions});
        scene->SetSceneRequests(&requests);
        scene->OnInit(ctx);
        Frame();  // the rest of the arrival frame
        EXPECT_FALSE(known()) << "read in the arrival frame";
        EXPECT_EQ(reads(), 0);
        if (r.yesAtOnce) {
            scene->OnButton(Decide(CHandoverScene::kYes), ctx);
            EXPECT_TRUE(known());
            EXPECT_EQ(reads(), 1);
            Frame();
        } else {
            Frame();
            EXPECT_EQ(known(), r.canSave);
            EXPECT_EQ(reads(), r.canSave ? 1 : 0);
            scene->OnButton(Decide(CHandoverScene::kYes), ctx);
        }
        Frame();
        EXPECT_EQ(reads(), r.canSave ? 1 : 0) << "the list was read again";
        CPictureStore::Instance().WaitUntilIdle();
        CPictureStore::Instance().Drop(save.picture);
        ctx.valueStack.clear();
    }
    platform::SetFileSystem(previous);
}

TEST_F(HandoverSceneTest, AStageIsChosenThroughTheDialogAndStartsTheCycle)
{
    root.store.Summary().ints[CProgressSummary::kBp] = 1000;
    root.store.Summary().ints[CProgressSummary::kFp] = 300;
    // Without a save scene the yes goes on to the fairy choice.
    Open(false);
    scene->OnButton(Decide(CHandoverScene::kYes), ctx);
    Frame();
    ASSERT_EQ(scene->GetState(), CHandoverScene::kFairyChoice);
    EXPECT_TRUE(requests.log.empty());
    EXPECT_FALSE(DialogShown());
    // Only stages 0 to 10 have buttons, whatever else the panel holds.
    EXPECT_EQ(scene->StageButton(-1), nullptr);
    EXPECT_EQ(scene->StageButton(CHandoverScene::kStageCount), nullptr);
    ASSERT_NE(scene->StageButton(CHandoverScene::kStageCount - 1), nullptr);
    // A stage opens the dialog over the black cover; cancel then does nothing.
    scene->OnButton(Decide(4), ctx);
    EXPECT_EQ(scene->StageButton(4)->GetState(), 2);
    EXPECT_FALSE(scene->StageButton(4)->IsActive());
    EXPECT_TRUE(Visible(scene->Black()));
    EXPECT_TRUE(DialogShown());
    Cancel();
    EXPECT_EQ(scene->GetState(), CHandoverScene::kFairyChoice);
    // No takes the stage back.
    scene->OnButton(Decide(CHandoverScene::kNo), ctx);
    EXPECT_EQ(scene->StageButton(4)->GetState(), 0);
    EXPECT_TRUE(scene->StageButton(4)->IsActive());
    EXPECT_FALSE(Visible(scene->Black()));
    EXPECT_FALSE(DialogShown());
    // Stage 0 and yes: the new cycle, then the hero selection with 1.
    scene->OnButton(Decide(0), ctx);
    scene->OnButton(Decide(CHandoverScene::kYes), ctx);
    EXPECT_EQ(requests.log, (std::vector<std::string>{"jump 3"}));
    EXPECT_EQ(ctx.valueStack, (std::deque<int>{1}));
    EXPECT_EQ(RootFlag("ENEMY_TRAIN"), 0);
    EXPECT_EQ(RootFlag("HANDOVER"), 1);
    EXPECT_EQ(RootFlag("VICTORY"), 0);
    EXPECT_EQ(root.store.Summary().ints[CProgressSummary::kBp], 500);
    EXPECT_EQ(root.store.Summary().ints[CProgressSummary::kFp], 150);
    EXPECT_EQ(root.store.Summary().ints[0], 1);
}

TEST_F(HandoverSceneTest, CancelInTheFairyChoiceAsksAgain)
{
    Open(false);
    scene->OnButton(Decide(CHandoverScene::kYes), ctx);
    Frame();
    ASSERT_EQ(scene->GetState(), CHandoverScene::kFairyChoice);
    Cancel();
    EXPECT_EQ(scene->GetState(), CHandoverScene::kQuestion);
    EXPECT_EQ(scene->CurrentPanel(), scene->QuestionPanel());
    EXPECT_TRUE(DialogShown());
}

// The scene moves on only in a frame's update pass: its draw pass changes nothing, whatever the
// input and the step it waits in.
TEST_F(HandoverSceneTest, ADrawPassMovesNothing)
{
    Open(false);
    ASSERT_EQ(scene->GetState(), CHandoverScene::kQuestion);
    // The right button released on the question: only an update pass leaves for the title.
    input.buttons[1] = kButtonReleased;
    ctx.isUpdatePass = false;
    scene->Process(ctx);
    EXPECT_EQ(scene->GetState(), CHandoverScene::kQuestion);
    EXPECT_TRUE(requests.log.empty());
    input.buttons[1] = 0;
    // Yes without a save scene: the stages are shown by the next update pass, not by a draw.
    scene->OnButton(Decide(CHandoverScene::kYes), ctx);
    ASSERT_EQ(scene->GetState(), CHandoverScene::kSwitchPanel);
    ctx.isUpdatePass = false;
    scene->Process(ctx);
    EXPECT_EQ(scene->GetState(), CHandoverScene::kSwitchPanel);
    EXPECT_EQ(scene->CurrentPanel(), scene->QuestionPanel());
    Frame();
    EXPECT_EQ(scene->GetState(), CHandoverScene::kFairyChoice);
    EXPECT_NE(scene->CurrentPanel(), scene->QuestionPanel());
}

TEST_F(HandoverSceneTest, WithoutItsDefinitionsTheOfferCountsAsDeclined)
{
    Open(true, "missing.xml");
    EXPECT_EQ(requests.log, (std::vector<std::string>{"jump 3"}));
    EXPECT_EQ(ctx.valueStack, (std::deque<int>{0}));
}

TEST_F(HandoverSceneTest, EachStepWaitsForItsFadeAndTheSceneLetsGoOfTheFadeWhenLeaving)
{
    CFadeDataRoot fadeRoot;
    fadeRoot.AttachTo(ctx);
    Open(false);
    EXPECT_EQ(fadeRoot.fade.log, (std::vector<std::string>{"in 15"}));
    EXPECT_EQ(scene->GetState(), CHandoverScene::kFadingIn);
    EXPECT_TRUE(input.locked);
    EXPECT_FALSE(input.cursorVisible);
    fadeRoot.fade.End(ctx);
    EXPECT_EQ(scene->GetState(), CHandoverScene::kQuestion);
    EXPECT_FALSE(input.locked);
    // The title hid the pointer as it left: the question shows it again.
    EXPECT_TRUE(input.cursorVisible);
    scene->OnButton(Decide(CHandoverScene::kNo), ctx);
    EXPECT_EQ(scene->GetState(), CHandoverScene::kFadingToLeave);
    EXPECT_TRUE(requests.log.empty());
    fadeRoot.fade.End(ctx);
    EXPECT_EQ(requests.log, (std::vector<std::string>{"jump 3"}));
    EXPECT_FALSE(input.cursorVisible);
    EXPECT_FALSE(fadeRoot.fade.handler.IsBound()) << "the next scene's fade handler would be taken away";
    ctx.gameRoot.Reset(nullptr);
}

// Gone, the scene lets go of the fade's end only while the handler is its own: one bound by the
// scene that came after it stays.
TEST_F(HandoverSceneTest, GoneItLeavesAnotherScenesFadeHandlerBound)
{
    CFadeDataRoot fadeRoot;
    fadeRoot.AttachTo(ctx);
    struct Next {
        void OnFadeEnd(CSceneContext&) { ++ended; }
        int ended = 0;
    } next;
    for (bool othersBound : {true, false}) {
        SCOPED_TRACE(othersBound ? "another scene's handler" : "its own handler");
        Open(false);
        ASSERT_TRUE(fadeRoot.fade.handler.IsBound());
        IScreenFade::Handler handler;
        handler.BindMember(&next, &Next::OnFadeEnd);
        if (othersBound)
            fadeRoot.fade.SetFadeCallback(handler);
        scene.Reset(nullptr);
        EXPECT_EQ(fadeRoot.fade.handler.IsBound(), othersBound);
        fadeRoot.fade.End(ctx);
        EXPECT_EQ(next.ended, othersBound ? 1 : 0);
        next.ended = 0;
    }
    ctx.gameRoot.Reset(nullptr);
}

// The offer with buttons that can be clicked: each button a sprite button (a "NONE" button
// symbol) with a 40 x 20 hit rectangle, the stages in a row, YES and NO side by side.
class HandoverClickTest : public HandoverSceneTest {
protected:
    HandoverClickTest()
    {
        const std::string symbols = "<symbol><button name=\"PICK_B\" type=\"NONE\">"
                                    "<range left=\"0\" top=\"0\" right=\"40\" bottom=\"20\"/></button></symbol>";
        std::string stages;
        for (int i = 0; i < CHandoverScene::kStageCount; ++i)
            stages += "<widget name=\"YOUSEI_BUTTON_" + std::to_string(i) + "\"><button symbol=\"PICK_B\"/><pos x=\"" +
                      std::to_string(10 + 50 * i) + "\" y=\"100\"/></widget>";
        const std::string text =
            "<interface><symboldef src=\"" + folder.Write("symbols.xml", {symbols.begin(), symbols.end()}) + "\"/>"
            "<panel name=\"YESNO\"><widget name=\"YES\"><button symbol=\"PICK_B\"/><pos x=\"-60\" y=\"0\"/></widget>"
            "<widget name=\"NO\"><button symbol=\"PICK_B\"/><pos x=\"20\" y=\"0\"/></widget></panel>"
            "<panel name=\"PANEL_HIKITSUGISENTAKU\"><widget name=\"ASK\"><obj/></widget></panel>"
            "<panel name=\"STAGES\">" + stages + "</panel>"
            "<panel name=\"DANKAI\"><widget name=\"PANEL_YOUSEINUM\"><panel name=\"STAGES\"/></widget></panel>"
            "<panel name=\"PANEL_YOUSEISENTAKU\"><widget name=\"BLACK\"><obj type=\"GRAPHIC\"/></widget>"
            "<widget name=\"PANEL_YOUSEIDANKAI\"><panel name=\"DANKAI\"/></widget></panel></interface>";
        folder.Write("clickable.xml", {text.begin(), text.end()});
    }
    // The pointer to the middle of the button, then a frame each to hover, push and release.
    void Click(CGuiObject* target)
    {
        auto* button = dynamic_cast<CButton*>(target);
        ASSERT_NE(button, nullptr);
        CDrawState at;
        button->GetDrawState(at, true);
        const orvascoEngine::Rect& hit = button->GetHitRect();
        input.x = at.x + (hit.left + hit.right) / 2;
        input.y = at.y + (hit.top + hit.bottom) / 2;
        for (int decide : {0, int(kButtonPushed), int(kButtonReleased)}) {
            input.buttons[0] = decide;
            Frame();
        }
        input.buttons[0] = 0;
    }
    CGuiObject* DialogButton(const char* name) const { return scene->Dialog()->Panel()->FindChild(name); }
    // Frames until the dialog has faded in and given the input back (it fades over 10).
    void AwaitDialog()
    {
        for (int i = 0; i < 2 * CYesNoDialog::kFadeFrames && input.locked; ++i)
            Frame();
        ASSERT_FALSE(input.locked);
    }
    // The stages shown pressed.
    std::vector<int> PressedStages() const
    {
        std::vector<int> pressed;
        for (int i = 0; i < CHandoverScene::kStageCount; ++i)
            if (scene->StageButton(i)->GetState() == kButtonPressed)
                pressed.push_back(i);
        return pressed;
    }
};

// A second stage clicked under the first one's question is not taken: the first stays the
// choice, and NO releases it so that no stage is left pressed.
TEST_F(HandoverClickTest, AStageClickedUnderTheOpenQuestionIsIgnored)
{
    Open(false, "clickable.xml");
    ASSERT_EQ(scene->GetState(), CHandoverScene::kQuestion);
    Click(DialogButton("YES"));
    Frame();
    ASSERT_EQ(scene->GetState(), CHandoverScene::kFairyChoice);

    Click(scene->StageButton(2));
    EXPECT_EQ(scene->FairyStage(), 2);
    EXPECT_EQ(PressedStages(), (std::vector<int>{2}));
    EXPECT_TRUE(DialogShown());
    AwaitDialog();

    Click(scene->StageButton(7));
    EXPECT_EQ(scene->FairyStage(), 2);
    EXPECT_EQ(PressedStages(), (std::vector<int>{2}));
    EXPECT_TRUE(scene->StageButton(7)->IsActive());
    EXPECT_FALSE(scene->StageButton(2)->IsActive());
    EXPECT_TRUE(DialogShown());

    Click(DialogButton("NO"));
    EXPECT_EQ(PressedStages(), std::vector<int>{});
    for (int i = 0; i < CHandoverScene::kStageCount; ++i)
        EXPECT_TRUE(scene->StageButton(i)->IsActive()) << i;
    EXPECT_FALSE(Visible(scene->Black()));
    EXPECT_FALSE(DialogShown());

    // The stages answer again: 5 and YES start the cycle with stage 5.
    Click(scene->StageButton(5));
    AwaitDialog();
    Click(DialogButton("YES"));
    EXPECT_EQ(RootFlag("ENEMY_TRAIN"), 5);
    EXPECT_EQ(requests.log, (std::vector<std::string>{"jump 3"}));
}

} // namespace
} // namespace VDR
