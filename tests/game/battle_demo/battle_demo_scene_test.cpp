// The battle animation scene run headless on in-memory files: its fades and cancel, the steps it
// builds and plays, the gauge panels, the damage number, the curtains, the shared settings and
// what it does when its definitions lack objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/data/face_table.h"
#include "game/battle_demo/battle_demo_scene.h"
#include "game/battle_demo/demo_back.h"
#include "game/battle_demo/demo_commands.h"
#include "game/battle_demo/demo_damage_display.h"
#include "game/battle_demo/demo_gauge_panel.h"
#include "game/battle_demo/demo_message_window.h"
#include "game/battle_demo/demo_quotes.h"
#include "game/defs/face_source.h"
#include "game/gui/graphic_object.h"
#include "game/gui/symbol_manager.h"
#include "game/battle_demo/demo_step_list.h"
#include "game/data/weapon.h"
#include "game/gui/movie_clip.h"
#include "game/gui/number_object.h"
#include "game/gui/scene_requests.h"
#include "game/map/world/battle_record.h"
#include "game/map/world/map_unit.h"
#include "platform/fake_clock.h"
#include "tests/game/adventure/fake_fade.h"
#include "tests/game/battle_demo/demo_files.h"
#include "tests/game/gui/gui_test_support.h"
#include "tests/game/gui/recording_root.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/engine/runtime/runtime_test_support.h"

namespace VDR::test {
namespace {

const char kDeclaration[] = "<?xml version=\"1.0\"?>";

// A root with a fade that the test ends, counting the frame-skip restores.
class DemoRoot : public RecordingRoot {
public:
    IScreenFade* GetScreenFade() override { return withFade ? &fade : nullptr; }
    void ApplyFrameSkip() override { ++frameSkipApplied; }
    CFakeFade fade;
    bool withFade = true;
    int frameSkipApplied = 0;
};

using Requests = CRecordingRequests;

// Every step a character or weapon definition is asked for, as a DEMO clip of a few frames.
const std::initializer_list<const char*> kStepNames = {
    "INTRO", "WAIT_ATTACK_SKILL", "WAIT_ATTACK_WEAPON", "INTRO_REVENGE", "WAIT_COUNTER_DEF", "WAIT_ATTACK_HP",
    "WAIT_COUNTER_SKILL", "WAIT_COUNTER_WEAPON", "WAIT_ATTACK_DEF", "WAIT_COUNTER_HP", "INTRO_COUNTER", "EXIT",
    "SWING", "STRUCK", "MISSED", "BLOCKED"};

class BattleDemoSceneTest : public ::testing::Test {
protected:
    BattleDemoSceneTest()
    {
        // A still work clock, as the plays have: the set-up fits in its first frame however
        // slowly the test runs.
        platform::SetWorkClock(&workClock);
        symbols = Symbols({"SKILL_FLASHSTEP_L_G", "SKILL_ENGO_ATK_L_G", "SKILL_COUNTER_R_G", "SKILL_LASTBREATH_R_G"});
        gui = Gui(true, true, true);

        charaSymbols = files.Add(DemoClipSymbols(kStepNames, 2));
        chara = files.Add(std::string(kDeclaration) + "<demodef><symboldef src=\"" + charaSymbols + "\"/></demodef>");
        weaponSymbols = files.Add(DemoClipSymbols(kStepNames, 2));
        weaponDef = files.Add(std::string(kDeclaration) + "<demodef><symboldef src=\"" + weaponSymbols +
                              "\"/><attack><symbol name=\"SWING\" ratio=\"100\"/></attack>"
                              "<hit><symbol name=\"STRUCK\" ratio=\"100\"/></hit>"
                              "<defence><symbol name=\"BLOCKED\" ratio=\"100\"/></defence>"
                              "<avoid><symbol name=\"MISSED\" ratio=\"100\"/></avoid></demodef>");

        for (int i = 0; i < 4; ++i) {
            units[i] = std::make_unique<CMapUnit>();
            units[i]->id = i + 1;
            units[i]->status.battle[CBattleValues::kHp] = 1000;
            units[i]->status.battle[CBattleValues::kEn] = 200;
            units[i]->status.demoFile = chara;
            units[i]->placement.revealed = 1;
        }
        record.Reset();
        t.ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&root, false);
        t.ctx.battleRecord = orvascoEngine::ref_ptr<CBattleRecord>(&record, false);
    }
    ~BattleDemoSceneTest() override { platform::SetWorkClock(nullptr); }

    // The symbol file of the scene's definitions: the bar, the critical graphic, the digits, the
    // curtains and the cut-in graphics named.
    std::string Symbols(std::initializer_list<const char*> cutIns)
    {
        std::string sprites = files.Add(
            "<spritedef><sprite name=\"d\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" right=\"8\" bottom=\"10\"/>"
            "</sprite><sprite name=\"w\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" right=\"100\" bottom=\"30\"/>"
            "</sprite></spritedef>");
        std::string digits;
        for (int i = 0; i < 12; ++i)
            digits += "<sprite name=\"d\"/>";
        std::string graphics;
        std::vector<const char*> keys = {"G", "CRITICAL_G"};
        keys.insert(keys.end(), cutIns.begin(), cutIns.end());
        for (const char* key : keys)
            graphics += std::string("<graphic name=\"") + key + "\"><sprite name=\"w\"/></graphic>";
        std::string curtains;
        for (const char* name : {"CURTAIN_R", "CURTAIN_L"})
            curtains += std::string("<movieclip name=\"") + name +
                        "\" type=\"DEMO\"><layer><keyframe><symbol name=\"G\"/><change value=\"3\"/></keyframe>"
                        "</layer></movieclip>";
        return files.Add(std::string(kDeclaration) + "<symbol><spritedef src=\"" + sprites + "\"/>" + graphics +
                         "<num name=\"LR_N\">" + digits + "</num>" + curtains + "</symbol>");
    }
    // The scene's definitions, optionally without the panels, the window or the curtains' symbols.
    std::string Gui(bool panels, bool window, bool number, bool enBars = true)
    {
        std::string body = "<interface><symboldef src=\"" + symbols + "\"/>";
        body += "<remain name=\"R\"><current_num_n name=\"LR_N\"/><current_num_e name=\"LR_N\"/></remain>"
                "<gage name=\"BAR\"><current_gage name=\"G\"/><remain name=\"R\"/></gage>";
        if (panels)
            for (const char* name : {"EASY_STATUS2_L", "EASY_STATUS2_R"})
                body += std::string("<panel name=\"") + name +
                        "\"><pos x=\"10\" y=\"30\"/><widget name=\"HP\"><gage name=\"BAR\"/></widget>" +
                        (enBars ? "<widget name=\"EN\"><gage name=\"BAR\"/></widget>" : "") + "</panel>";
        if (window)
            body += "<panel name=\"WINDOW\"><widget name=\"FACE\"><face toward=\"RIGHT\" battle=\"true\"/></widget>"
                    "<widget name=\"NAME\"><name toward=\"RIGHT\"/></widget><widget name=\"MSG\"><text size=\"16\"/></widget></panel>";
        (void)number;
        return files.Add(body + "</interface>");
    }

    CWeapon* Weapon(int kind, bool map = false)
    {
        weapons.push_back(CreateWeapon(kind));
        CWeapon* w = weapons.back().get();
        w->definition.kind = kind;
        w->definition.f = map;
        w->definition.demoSource = weaponDef;
        return w;
    }
    // A hits D for 300 (EN 40 spent): no counter, no supporters.
    void PlainHit(int sel = 0)
    {
        record.attackerIsPlayer = sel;
        record.sides[0].unit = units[0].get();
        record.sides[1].unit = units[1].get();
        record.sides[0].action.weapon = Weapon(weapon_kind::FIGHT);
        record.sides[0].action.damage = 300;
        record.sides[0].action.weaponEn = 40;
        record.sides[1].result.code = battle_result::kHit;
    }

    CBattleDemoScene& Start(const std::string& guiFile = "")
    {
        scene.reset(new CBattleDemoScene(guiFile.empty() ? gui : guiFile));
        scene->SetSceneRequests(&requests);
        scene->OnInit(t.ctx);
        return *scene;
    }
    // One frame: the update pass, then the draw pass.
    void Frame()
    {
        scene->Process(t.Update());
        scene->Process(t.Draw());
    }
    // Frames until the scene asks to return (at most limit).
    int RunToReturn(int limit = 2000)
    {
        int frames = 0;
        while (requests.returns == 0 && frames < limit) {
            Frame();
            ++frames;
            if (root.fade.running && scene->GetState() != CBattleDemoScene::kPlaying)
                root.fade.End(scene->GetContext());
        }
        return frames;
    }
    void EndFade() { root.fade.End(scene->GetContext()); }

    platform::FakeClock workClock{0};
    CMemoryFiles files;
    std::string symbols, gui, charaSymbols, chara, weaponSymbols, weaponDef;
    std::unique_ptr<CMapUnit> units[4];
    std::vector<std::unique_ptr<CWeapon>> weapons;
    CBattleRecord record;
    DemoRoot root;
    Requests requests;
    TestContext t;
    std::unique_ptr<CBattleDemoScene> scene;
};

TEST_F(BattleDemoSceneTest, FadesInPlaysEveryStepFadesOutAndReturns)
{
    PlainHit();
    CBattleDemoScene& s = Start();
    EXPECT_EQ(s.GetState(), CBattleDemoScene::kFadingIn);
    EXPECT_EQ(root.fade.log, (std::vector<std::string>{"IN 15"}));
    EXPECT_EQ(root.frameSkipApplied, 1);
    EXPECT_FALSE(t.input.locked);
    ASSERT_NE(s.StepList(), nullptr);
    EXPECT_EQ(s.StepList()->Size(), 9);
    EXPECT_EQ(s.Settings().speedIndex, 15);

    // The cancel button during the fade-in does nothing.
    t.input.buttons[kButtonCancel] = kButtonReleased;
    Frame();
    EXPECT_EQ(s.GetState(), CBattleDemoScene::kFadingIn);
    t.input.buttons[kButtonCancel] = 0;
    EndFade();
    EXPECT_EQ(s.GetState(), CBattleDemoScene::kPlaying);

    int frames = 0;
    while (!s.StepList()->IsFinished() && frames < 500) {
        Frame();
        ++frames;
    }
    ASSERT_TRUE(s.StepList()->IsFinished());
    // The list ends on an empty object of its own.
    EXPECT_EQ(s.StepList()->Size(), 10);
    Frame();
    EXPECT_EQ(s.GetState(), CBattleDemoScene::kFadingOut);
    EXPECT_TRUE(t.input.locked);
    EXPECT_EQ(root.fade.log.back(), "OUT 15");
    EndFade();
    EXPECT_EQ(s.GetState(), CBattleDemoScene::kReturning);
    Frame();
    EXPECT_EQ(requests.returns, 1);
    EXPECT_EQ(root.frameSkipApplied, 2);
    Frame();
    EXPECT_EQ(requests.returns, 1) << "asked once";
    // Nothing of the record changed.
    EXPECT_EQ(record.sides[0].action.damage, 300);
    EXPECT_EQ(units[1]->status.GetHp(), 1000);
}

// A curtain step plays its curtain to the end: the list leaves the step only once the curtain's
// clip has finished, never in the frame after it was rewound. The hit's one curtain is index SEL
// ("CURTAIN_R" for side 0, "CURTAIN_L" for side 1).
TEST_F(BattleDemoSceneTest, ACurtainStepHoldsUntilItsCurtainHasRun)
{
    for (int sel : {0, 1}) {
        SCOPED_TRACE(sel);
        root.fade.log.clear();
        PlainHit(sel);
        CBattleDemoScene& s = Start();
        EndFade();
        ASSERT_EQ(s.Sel(), sel);
        int curtainFrames = 0;
        bool left = false;
        for (int frames = 0; !left && frames < 500; ++frames) {
            const bool onCurtain = dynamic_cast<CDemoCurtainStep*>(s.StepList()->CurrentStep()) != nullptr;
            Frame();
            if (!onCurtain)
                continue;
            ++curtainFrames;
            if (dynamic_cast<CDemoCurtainStep*>(s.StepList()->CurrentStep()) == nullptr) {
                left = true;
                ASSERT_NE(s.Curtain(sel), nullptr);
                EXPECT_TRUE(s.Curtain(sel)->IsFinished()) << "the step ended with its curtain still running";
            }
        }
        EXPECT_TRUE(left) << "no curtain step was played";
        // Rewound in one frame, then at least one frame of the clip before it can have run.
        EXPECT_GE(curtainFrames, 3);
    }
}

// On a slow machine (every part over the frame's budget) the set-up runs a part a frame while
// the screen stays dark: nothing runs or is drawn, and the fade-in starts with every part made
// and the exchange at its first step.
TEST_F(BattleDemoSceneTest, ASlowSetUpRunsOverDarkFramesAndFadesInWhole)
{
    platform::SteppingClock slow(CBattleDemoScene::kSetUpBudgetMs + 1);
    platform::SetWorkClock(&slow);
    PlainHit();
    CBattleDemoScene& s = Start();
    // Reading the definitions spent the first frame's budget.
    EXPECT_EQ(s.Back(), nullptr) << "the first frame built on past its budget";
    int frames = 1;
    while (root.fade.log.empty() && frames < 20) {
        EXPECT_EQ(root.frameSkipApplied, 0) << "frame " << frames;
        Frame();
        ++frames;
    }
    EXPECT_GT(frames, 2) << "the whole set-up ran in the first frames";
    EXPECT_EQ(root.fade.log, (std::vector<std::string>{"IN 15"}));
    EXPECT_EQ(s.GetState(), CBattleDemoScene::kFadingIn);
    EXPECT_EQ(root.frameSkipApplied, 1);
    EXPECT_FALSE(t.input.locked);
    ASSERT_NE(s.StepList(), nullptr);
    EXPECT_EQ(s.StepList()->Size(), 9);
    EXPECT_EQ(s.StepList()->Current(), 0) << "the exchange ran while the screen was dark";
    ASSERT_NE(s.Curtain(0), nullptr);
    ASSERT_NE(s.Curtain(1), nullptr);
    EndFade();
    const int slowFrames = RunToReturn();
    EXPECT_EQ(requests.returns, 1);
    // The same exchange set up in its first frame (which then runs its parts, as the one that
    // finished the slow set-up did) plays as many frames.
    platform::SetWorkClock(&workClock);
    requests.returns = 0;
    Start();
    Frame();
    EndFade();
    EXPECT_EQ(RunToReturn(), slowFrames);
}

TEST_F(BattleDemoSceneTest, TheCancelButtonEndsAnExchangeUnlessAScriptStagedIt)
{
    for (bool oneSided : {false, true}) {
        SCOPED_TRACE(oneSided);
        requests.returns = 0;
        root.fade.log.clear();
        PlainHit();
        record.oneSided = oneSided;
        CBattleDemoScene& s = Start();
        EndFade();
        t.input.locked = false;
        t.input.buttons[kButtonCancel] = kButtonReleased;
        Frame();
        t.input.buttons[kButtonCancel] = 0;
        if (!oneSided) {
            EXPECT_EQ(s.GetState(), CBattleDemoScene::kFadingOut);
            EXPECT_EQ(s.StepList()->Current(), 0);
            continue;
        }
        EXPECT_EQ(s.GetState(), CBattleDemoScene::kPlaying);
        RunToReturn();
        EXPECT_EQ(requests.returns, 1);
        EXPECT_TRUE(s.StepList()->IsFinished());
    }
}

TEST_F(BattleDemoSceneTest, AMapWeaponHoldsItsAttackAndHidesTheDefendersPanel)
{
    PlainHit(1);
    record.sides[0].action.weapon = Weapon(weapon_kind::MAGIC, true);
    record.sides[1].unit = nullptr;
    CBattleDemoScene& s = Start();
    EndFade();
    EXPECT_EQ(s.StepList()->Size(), 4);
    EXPECT_EQ(s.Settings().speedIndex, 5);
    EXPECT_TRUE(s.GaugePanel(1)->IsVisible());
    EXPECT_FALSE(s.GaugePanel(0)->IsVisible());
    EXPECT_EQ(s.GetContext().variables[kDemoVarMapWeapon], 1);
    while (!s.StepList()->IsFinished() && s.GetState() == CBattleDemoScene::kPlaying)
        Frame();
    EXPECT_EQ(s.StepList()->Current(), 3) << "the ATTACK step stays current";
    EXPECT_EQ(s.StepList()->Size(), 4);
    Frame();
    EXPECT_EQ(s.GetState(), CBattleDemoScene::kFadingOut);
}

TEST_F(BattleDemoSceneTest, NoRecordNoAttackerOrNoDefenderFadesInAndOut)
{
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        requests.returns = 0;
        record.Reset();
        for (auto& side : record.sides)
            side.unit = nullptr;
        if (c == 1)
            record.sides[1].unit = units[1].get();
        if (c == 2) {
            record.sides[0].unit = units[0].get();
            record.sides[0].action.weapon = Weapon(weapon_kind::FIGHT);
        }
        if (c == 0)
            t.ctx.battleRecord.Reset(nullptr);
        CBattleDemoScene& s = Start();
        EXPECT_EQ(s.StepList()->Size(), 0);
        EXPECT_LT(RunToReturn(10), 10);
        EXPECT_EQ(requests.returns, 1);
        t.ctx.battleRecord = orvascoEngine::ref_ptr<CBattleRecord>(&record, false);
    }
}

TEST_F(BattleDemoSceneTest, WithoutAFadeTheSceneStillReturns)
{
    root.withFade = false;
    PlainHit();
    CBattleDemoScene& s = Start();
    EXPECT_EQ(s.GetState(), CBattleDemoScene::kPlaying);
    RunToReturn();
    EXPECT_EQ(requests.returns, 1);
}

TEST_F(BattleDemoSceneTest, GaugeEventsMoveTheBarsAndCountTheLosses)
{
    PlainHit(1);
    record.sides[0].action.enDamage = 500;
    orvascoEngine::test::CScopedLogCapture log;
    CBattleDemoScene& s = Start();
    EXPECT_EQ(log.Texts(), std::vector<std::string>{}) << "the test's definitions are complete";
    CDemoGaugePanel* attacker = s.GaugePanel(1);
    CDemoGaugePanel* defender = s.GaugePanel(0);
    ASSERT_NE(defender->Held(), nullptr);
    ASSERT_NE(defender->Held()->FindChild("HP"), nullptr);
    ASSERT_NE(defender->HpGauge(), nullptr);
    EXPECT_EQ(defender->HpGauge()->GetValue(), 1000);
    EXPECT_EQ(defender->RestingY(), 30);

    s.OnGaugeEvent(1);  // ATTACK_HP: 300 HP and 500 EN (past 0) off the defender's panel
    EXPECT_EQ(defender->GetState(), CDemoGaugePanel::kHpEn);
    EXPECT_EQ(s.HpLost(1), 300);
    for (int i = 0; i < CDemoGaugePanel::kBarFrames; ++i)
        defender->Update(s.GetContext());
    EXPECT_EQ(defender->GetState(), CDemoGaugePanel::kIdle);
    EXPECT_EQ(defender->HpGauge()->GetValue(), 700);
    EXPECT_EQ(defender->EnGauge()->GetValue(), 0);
    EXPECT_EQ(s.DamageDisplay()->GetState(), CDemoDamageDisplay::kCounting);

    s.OnGaugeEvent(2);  // ATTACK_WEAPON_EN
    EXPECT_EQ(s.EnUsed(0), 40);
    for (int i = 0; i < CDemoGaugePanel::kBarFrames; ++i)
        attacker->Update(s.GetContext());
    EXPECT_EQ(attacker->EnGauge()->GetValue(), 160);

    // A refill shows the participant less what was already shown as lost.
    s.OnGaugeEvent(5);
    EXPECT_EQ(defender->HpGauge()->GetValue(), 700);
    s.OnGaugeEvent(0);
    EXPECT_EQ(attacker->EnGauge()->GetValue(), 160);

    // A cure's negative amount stops at the maximum.
    defender->Animate(-5000, CDemoGaugePanel::kHp, 0);
    for (int i = 0; i < CDemoGaugePanel::kBarFrames; ++i)
        defender->Update(s.GetContext());
    EXPECT_EQ(defender->HpGauge()->GetValue(), 1000);

    // Slides: out past the top, back to rest.
    s.OnGaugeEvent(18);
    for (int i = 0; i < CDemoGaugePanel::kSlideFrames; ++i)
        defender->Update(s.GetContext());
    EXPECT_EQ(defender->PanelY(), -70);
    s.OnGaugeEvent(17);
    for (int i = 0; i < CDemoGaugePanel::kSlideFrames; ++i)
        defender->Update(s.GetContext());
    EXPECT_EQ(defender->PanelY(), 30);

    // Unknown events do nothing.
    s.OnGaugeEvent(19);
    s.OnGaugeEvent(-1);
    EXPECT_EQ(s.HpLost(1), 300);
}

// A blow runs the struck side's HP and EN bars down over 15 frames, a 15th of the way each
// frame (1000 to 700 and 200 to 50: 20 HP and 10 EN a frame). A second blow while the bars
// still move starts from the values they show, not from where the first would have ended.
TEST_F(BattleDemoSceneTest, BarsRunDownOverFifteenFramesAndASecondBlowStartsFromWhatIsShown)
{
    PlainHit(1);
    record.sides[0].action.enDamage = 150;
    CBattleDemoScene& s = Start();
    CDemoGaugePanel* defender = s.GaugePanel(0);
    ASSERT_NE(defender->HpGauge(), nullptr);
    ASSERT_NE(defender->EnGauge(), nullptr);
    s.OnGaugeEvent(1);
    for (int frame = 1; frame <= 15; ++frame) {
        SCOPED_TRACE(frame);
        defender->Update(s.GetContext());
        EXPECT_EQ(defender->HpGauge()->GetValue(), 1000 - 20 * frame);
        EXPECT_EQ(defender->EnGauge()->GetValue(), 200 - 10 * frame);
        EXPECT_EQ(defender->GetState(), frame < 15 ? CDemoGaugePanel::kHpEn : CDemoGaugePanel::kIdle);
    }

    // A new exchange: five frames into the first blow (900 HP and 150 EN shown) the second
    // comes, 300 and 150 more: 900 to 600 and 150 to 0, again over 15 frames.
    CBattleDemoScene& again = Start();
    defender = again.GaugePanel(0);
    again.OnGaugeEvent(1);
    for (int frame = 0; frame < 5; ++frame)
        defender->Update(again.GetContext());
    ASSERT_EQ(defender->HpGauge()->GetValue(), 900);
    ASSERT_EQ(defender->EnGauge()->GetValue(), 150);
    again.OnGaugeEvent(1);
    for (int frame = 1; frame <= 15; ++frame) {
        SCOPED_TRACE(frame);
        defender->Update(again.GetContext());
        EXPECT_EQ(defender->HpGauge()->GetValue(), 900 - 20 * frame);
        EXPECT_EQ(defender->EnGauge()->GetValue(), 150 - 10 * frame);
    }
    EXPECT_EQ(defender->GetState(), CDemoGaugePanel::kIdle);
}

// A panel whose definition lacks its EN bar still runs its HP bar on a blow that takes both:
// 1000 to 700 over 15 frames, 20 a frame, as with both bars there.
TEST_F(BattleDemoSceneTest, APanelWithoutItsEnBarStillRunsItsHpBarOnABlowToBoth)
{
    PlainHit(1);
    record.sides[0].action.enDamage = 150;
    orvascoEngine::test::CScopedLogCapture log;
    CBattleDemoScene& s = Start(Gui(true, true, true, false));
    CDemoGaugePanel* defender = s.GaugePanel(0);
    ASSERT_NE(defender->HpGauge(), nullptr);
    ASSERT_EQ(defender->EnGauge(), nullptr);
    EXPECT_FALSE(log.Texts().empty()) << "the missing bar is reported";
    s.OnGaugeEvent(1);
    EXPECT_EQ(defender->GetState(), CDemoGaugePanel::kHpEn);
    for (int frame = 1; frame <= 15; ++frame) {
        SCOPED_TRACE(frame);
        defender->Update(s.GetContext());
        EXPECT_EQ(defender->HpGauge()->GetValue(), 1000 - 20 * frame);
        EXPECT_EQ(defender->GetState(), frame < 15 ? CDemoGaugePanel::kHpEn : CDemoGaugePanel::kIdle);
    }
}

// The cancel button ends a map weapon's animation as it ends any other (only a script's staging
// holds an animation to its end).
TEST_F(BattleDemoSceneTest, TheCancelButtonEndsAMapWeaponsAnimation)
{
    PlainHit(1);
    record.sides[0].action.weapon = Weapon(weapon_kind::MAGIC, true);
    record.sides[1].unit = nullptr;
    CBattleDemoScene& s = Start();
    EndFade();
    ASSERT_EQ(s.GetContext().variables[kDemoVarMapWeapon], 1);
    Frame();
    ASSERT_EQ(s.GetState(), CBattleDemoScene::kPlaying);
    t.input.locked = false;
    t.input.buttons[kButtonCancel] = kButtonReleased;
    Frame();
    t.input.buttons[kButtonCancel] = 0;
    EXPECT_EQ(s.GetState(), CBattleDemoScene::kFadingOut);
    EXPECT_FALSE(s.StepList()->IsFinished());
    // The fade-out done, the next frame returns to the map.
    EndFade();
    Frame();
    EXPECT_EQ(requests.returns, 1);
}

// A quote shows its speaker's name plate, or the unknown plate (face -1) when it is masked: the
// name widget holds the face table's name sprite (50 x 9) or the overlay's "UNKNOWN_G" (11 x 7).
TEST_F(BattleDemoSceneTest, AMaskedQuoteShowsTheUnknownNamePlate)
{
    class Faces : public IFaceSource {
    public:
        bool FaceSprite(std::int32_t, std::int32_t, int, bool, CSpriteValue*) override { return false; }
        bool FaceSpriteByName(std::int32_t, const std::string&, int, bool, CSpriteValue*) override { return false; }
        bool NameSprite(std::int32_t face, CSpriteValue* out) override
        {
            if (face != 3)
                return false;
            out->rect = {0, 0, 50, 9};
            return true;
        }
    };
    class QuoteRoot : public DemoRoot {
    public:
        IFaceSource* GetFaceTable() override { return &faces; }
        CSymbolManager* GetOverlaySymbols() override { return &overlay; }
        Faces faces;
        CSymbolManager overlay;
    };
    QuoteRoot quoteRoot;
    const std::string plates = files.Add("<spritedef><sprite name=\"u\"><plane name=\"p\"/>"
                                         "<rect left=\"0\" top=\"0\" right=\"11\" bottom=\"7\"/></sprite></spritedef>");
    quoteRoot.overlay.LoadFile(files.Add("<symbol><spritedef src=\"" + plates +
                                         "\"/><graphic name=\"UNKNOWN_G\"><sprite name=\"u\"/></graphic></symbol>"));
    t.ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&quoteRoot, false);
    PlainHit();
    CBattleDemoScene& s = Start();
    CDemoMessageWindow* window = s.MessageWindow();
    auto* name = dynamic_cast<CGraphicObject*>(window->Name());
    ASSERT_NE(name, nullptr);
    CDemoQuote open, masked;
    open.faceNumber = masked.faceNumber = 3;
    open.text = masked.text = "Hold";
    masked.mask = true;
    const int openIndex = window->AddQuote(&open);
    const int maskedIndex = window->AddQuote(&masked);
    window->ShowQuote(openIndex, s.GetContext());
    EXPECT_EQ(name->GetSprite().rect, (orvascoEngine::Rect{0, 0, 50, 9}));
    window->ShowQuote(maskedIndex, s.GetContext());
    EXPECT_EQ(name->GetSprite().rect, (orvascoEngine::Rect{0, 0, 11, 7}));
    window->ShowQuote(openIndex, s.GetContext());
    EXPECT_EQ(name->GetSprite().rect, (orvascoEngine::Rect{0, 0, 50, 9}));
    scene.reset();
}

TEST_F(BattleDemoSceneTest, TheSupportersHitLowersThePanelButNotTheDefendersCount)
{
    PlainHit(0);
    record.sides[3].unit = units[3].get();
    record.sides[3].result.code = battle_result::kHit;
    record.sides[1].result.code = battle_result::kNothing;
    CBattleDemoScene& s = Start();
    ASSERT_EQ(s.GetContext().variables[kDemoVarSupportDefends], 1);
    s.OnGaugeEvent(15);  // the defender's panel shows DS
    s.OnGaugeEvent(1);
    EXPECT_EQ(s.HpLost(1), 0);
    for (int i = 0; i < CDemoGaugePanel::kBarFrames; ++i)
        s.GaugePanel(1)->Update(s.GetContext());
    EXPECT_EQ(s.GaugePanel(1)->HpGauge()->GetValue(), 700);
    s.OnGaugeEvent(5);  // back to D, untouched
    EXPECT_EQ(s.GaugePanel(1)->HpGauge()->GetValue(), 1000);
}

TEST_F(BattleDemoSceneTest, DamageNumbersAreCentredOnTheirSideAndHoldBeforeHiding)
{
    PlainHit();
    CBattleDemoScene& s = Start();
    CDemoDamageDisplay* damage = s.DamageDisplay();
    ASSERT_NE(damage->Number(), nullptr);
    // No stray number at the screen's edge before the first blow.
    EXPECT_FALSE(damage->Number()->IsVisible());
    CDrawState state;
    damage->Show(1, 123456);  // six digits of 8 pixels
    EXPECT_EQ(damage->Number()->GetDrawState(state, false)->x, 404);
    EXPECT_EQ(damage->Number()->GetDrawState(state, false)->y, 320);
    damage->Show(0, 7);
    EXPECT_EQ(damage->Number()->GetDrawState(state, false)->x, 264);

    damage->Show(0, 0);
    ASSERT_NE(damage->Critical(), nullptr);
    damage->ShowCritical(s.GetContext());  // a critical blow: its graphic with the number
    EXPECT_TRUE(damage->Number()->IsVisible());
    damage->Update(s.GetContext());
    EXPECT_EQ(damage->GetState(), CDemoDamageDisplay::kHolding);
    for (int i = 0; i < CDemoDamageDisplay::kHoldFrames - 1; ++i)
        damage->Update(s.GetContext());
    EXPECT_TRUE(damage->Number()->IsVisible());
    EXPECT_TRUE(damage->Critical()->IsVisible());
    damage->Update(s.GetContext());
    EXPECT_EQ(damage->GetState(), CDemoDamageDisplay::kHidden);
    EXPECT_FALSE(damage->Number()->IsVisible());
    EXPECT_FALSE(damage->Critical()->IsVisible());  // the graphic goes with the number
}

TEST_F(BattleDemoSceneTest, LayerAndSpeedCommandsChangeTheSharedSettings)
{
    PlainHit();
    CBattleDemoScene& s = Start();
    CBattleDemoContext& ctx = s.GetContext();
    ctx.isUpdatePass = true;
    CDemoBackLayerCommand(false, kDemoLayerBack).Process(ctx);
    EXPECT_FALSE(s.Settings().backVisible);
    EXPECT_TRUE(s.Settings().forwardVisible);
    CDemoBackLayerCommand(true, kDemoLayerBack).Process(ctx);
    CDemoBackLayerCommand(false, kDemoLayerAll).Process(ctx);
    EXPECT_FALSE(s.Settings().backVisible);
    EXPECT_FALSE(s.Settings().forwardVisible);
    CDemoBackLayerCommand(true, kDemoLayerForward).Process(ctx);
    EXPECT_FALSE(s.Settings().backVisible);
    EXPECT_TRUE(s.Settings().forwardVisible);
    CDemoBackSpeedCommand(3).Process(ctx);
    EXPECT_EQ(s.Settings().speedIndex, 3);
    CDemoBackSpeedCommand(21).Process(ctx);
    EXPECT_EQ(s.Settings().speedIndex, 3);
    // Under another context they do nothing.
    CDemoBackSpeedCommand(7).Process(t.Update());
    EXPECT_EQ(s.Settings().speedIndex, 3);
    // A quote command without a quote shows nothing.
    CDemoQuoteCommand(-1).Process(ctx);
    EXPECT_EQ(s.MessageWindow()->ShownQuote(), -1);
}

TEST_F(BattleDemoSceneTest, CutInsAndTheCriticalLayerAreAddedToTheirSteps)
{
    PlainHit(0);
    record.sides[0].action.activatedSkills = {25, 63};  // 63 has no graphic here: no layer, no row
    record.sides[0].action.critical = 1;
    record.sides[1].result.activatedSkills = {28};  // the right side's graphic exists
    CBattleDemoScene& s = Start();
    auto* skill = dynamic_cast<CMovieClip*>(s.StepList()->StepAt(1));
    ASSERT_NE(skill, nullptr);
    // The symbol's own layer and one cut-in layer.
    ASSERT_EQ(skill->LayerCount(), 2);
    EXPECT_EQ(skill->GetLayer(1)->GetKey(), 2147483647);
    EXPECT_EQ(skill->GetLayer(1)->KeyframeCount(), 2);
    auto* hp = dynamic_cast<CMovieClip*>(s.StepList()->StepAt(8));
    ASSERT_NE(hp, nullptr);
    // Own layer, skill 28 on the defender's side (the right) in row 1, then the critical layer,
    // in key order (the critical layer was added first).
    ASSERT_EQ(hp->LayerCount(), 3);
    EXPECT_EQ(hp->GetLayer(1)->GetKey(), 2147483646);
    EXPECT_EQ(hp->GetLayer(2)->GetKey(), 2147483647);
    CDrawState state;
    EXPECT_EQ(hp->GetLayer(1)->GetKeyframe(0)->GetDrawState(state, false)->y, 123);
    // The right side's cut-in slides in to the right edge (x 640) and holds there, on its row,
    // plain (opaque, unscaled, unturned); the left side's holds at the left edge (x 0) on row 0.
    EXPECT_EQ(*hp->GetLayer(1)->GetKeyframe(1)->GetDrawState(state, false), (CDrawState{640, 123, 255, 256, 256, 0}));
    EXPECT_EQ(*skill->GetLayer(1)->GetKeyframe(1)->GetDrawState(state, false), (CDrawState{0, 88, 255, 256, 256, 0}));
}

// A skill cut-in whose graphic the definitions lack takes no row: the next skill's cut-in moves
// up into it (FLASHSTEP, 25, has no graphic here, RAGEFIST, 63, has one).
TEST_F(BattleDemoSceneTest, ASkillCutInWithoutItsGraphicLeavesNoEmptyRow)
{
    symbols = Symbols({"SKILL_RAGEFIST_L_G"});
    PlainHit(0);
    record.sides[0].action.activatedSkills = {25, 63};
    CBattleDemoScene& s = Start(Gui(true, true, true));
    auto* skill = dynamic_cast<CMovieClip*>(s.StepList()->StepAt(1));
    ASSERT_NE(skill, nullptr);
    ASSERT_EQ(skill->LayerCount(), 2);
    EXPECT_EQ(skill->GetLayer(1)->GetKey(), 2147483647);
    CDrawState state;
    EXPECT_EQ(skill->GetLayer(1)->GetKeyframe(0)->GetDrawState(state, false)->y, 88);
}

TEST_F(BattleDemoSceneTest, ACounterCutInEndsItsStepAfterThirtyOneFrames)
{
    PlainHit(0);
    record.sides[1].action.weapon = Weapon(weapon_kind::FIGHT);
    record.sides[1].action.activatedSkills = {4};
    record.sides[0].result.code = battle_result::kMissed;
    // A long own layer: the cut-in's end command still ends the step.
    std::string longSymbols = files.Add(DemoClipSymbols(kStepNames, 200));
    units[1]->status.demoFile =
        files.Add(std::string(kDeclaration) + "<demodef><symboldef src=\"" + longSymbols + "\"/></demodef>");
    CBattleDemoScene& s = Start();
    EndFade();
    auto* intro = dynamic_cast<CMovieClip*>(s.StepList()->StepAt(0));
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(intro->LayerCount(), 2);
    int frames = 0;
    while (s.StepList()->Current() == 0 && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_LT(frames, 40);
    EXPECT_GE(frames, 30);
}

TEST_F(BattleDemoSceneTest, MissingObjectsOfTheDefinitionsAreLeftOut)
{
    PlainHit();
    std::string bare = Gui(false, false, false);
    CBattleDemoScene& s = Start(bare);
    EXPECT_EQ(s.GaugePanel(0)->Held(), nullptr);
    EXPECT_EQ(s.MessageWindow()->Window(), nullptr);
    // A panel without its bars has no bar to run: it stays idle.
    for (int mode : {CDemoGaugePanel::kHp, CDemoGaugePanel::kEn, CDemoGaugePanel::kHpEn}) {
        s.GaugePanel(0)->Animate(50, mode, 20);
        EXPECT_EQ(s.GaugePanel(0)->GetState(), CDemoGaugePanel::kIdle) << mode;
    }
    s.OnGaugeEvent(1);
    s.OnGaugeEvent(17);
    s.OnGaugeEvent(0);
    RunToReturn();
    EXPECT_EQ(requests.returns, 1);

    // Definitions that do not exist at all: nothing is made, the scene still plays and returns.
    requests.returns = 0;
    CBattleDemoScene& none = Start("no_such_demo_gui.xml");
    EXPECT_EQ(none.Curtain(0), nullptr);
    EXPECT_EQ(none.DamageDisplay()->Number(), nullptr);
    RunToReturn();
    EXPECT_EQ(requests.returns, 1);
}

TEST_F(BattleDemoSceneTest, ThreeScenesInARow)
{
    for (int i = 0; i < 3; ++i) {
        requests.returns = 0;
        PlainHit(i % 2);
        record.sides[1].action.weapon = Weapon(weapon_kind::MAGIC);
        record.sides[0].result.code = battle_result::kMissed;
        Start();
        RunToReturn();
        EXPECT_EQ(requests.returns, 1);
        scene.reset();
    }
}

} // namespace
} // namespace VDR::test

namespace VDR::test {
namespace {

// The sample game's battle animation data, read from the demo folder as the game reads it.
class DemoFolder {
public:
    DemoFolder()
    {
        const char* source = std::getenv("VDR_SOURCE_DIR");
        m_old = orvascoEngine::GetBaseFolder();
        ok = source && std::filesystem::exists(std::filesystem::path(source) / "demo" / "data1" / "demo" / "gui.xml");
        if (ok)
            orvascoEngine::SetBaseFolder((std::filesystem::path(source) / "demo").string());
    }
    ~DemoFolder() { orvascoEngine::SetBaseFolder(m_old); }
    bool ok = false;

private:
    std::string m_old;
};

// The pictures load into planes of a display of the game's layout; the plane cache keeps them to
// the end of the run, so the display stays too.
void KeepSampleDisplay()
{
    static auto* display = new testfixture::ScopedDisplay(orvascoEngine::XRGB8888);
    (void)display;
}

// The demo background chapter 1's map file names (the "src" of its demo element).
std::string MoorRoadBackground()
{
    std::ifstream in(std::filesystem::path(std::getenv("VDR_SOURCE_DIR")) / "demo" / "map" / "01_moor_road.map",
                     std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string open = "<demo src=\"";
    const std::size_t at = text.find(open);
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + open.size();
    return text.substr(from, text.find('"', from) - from);
}

// Each actor of chapter 1 with its weapon: the definition files the databases name.
struct SampleActor {
    const char* weapon;
    const char* actor;
};

class SampleExchangeTest : public BattleDemoSceneTest, public ::testing::WithParamInterface<SampleActor> {};

TEST_P(SampleExchangeTest, PlaysWithoutAMissingPart)
{
    DemoFolder folder;
    if (!folder.ok)
        GTEST_SKIP() << "no demo folder";
    PlainHit(1);
    record.sides[1].action.weapon = Weapon(weapon_kind::FIGHT);
    record.sides[0].result.code = battle_result::kMissed;
    record.sides[0].action.activatedSkills = {25};
    record.sides[1].result.activatedSkills = {35};
    record.sides[0].action.critical = 1;
    for (auto& w : weapons)
        w->definition.demoSource = GetParam().weapon;
    for (auto& u : units)
        u->status.demoFile = GetParam().actor;
    record.backgroundName = MoorRoadBackground();
    KeepSampleDisplay();
    // The sample's face map: every quote's speaker is one of its faces, so none is logged.
    CFaceTable faces;
    ASSERT_EQ(LoadFaceMap(&faces, "data1/db/facemap.xml"), 0);
    orvascoEngine::test::CScopedLogCapture log;
    CBattleDemoScene& s = Start("data1/demo/gui.xml");
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
    EXPECT_NE(s.GaugePanel(0)->HpGauge(), nullptr);
    EXPECT_NE(s.MessageWindow()->Text(), nullptr);
    EXPECT_NE(s.Curtain(0), nullptr);
    EXPECT_NE(s.DamageDisplay()->Critical(), nullptr);
    EXPECT_GT(s.MessageWindow()->QuoteCount(), 0) << "the weapon's thrusts say the chosen quotes";
    EXPECT_EQ(s.Background()->LayerSize(kDemoBackLayerBack), 3) << record.backgroundName;
    RunToReturn();
    EXPECT_EQ(requests.returns, 1);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(ChapterOne, SampleExchangeTest,
                         ::testing::Values(SampleActor{"demo/spear.xml", "demo/lead.dat"},
                                           SampleActor{"demo/mireth_spear.xml", "demo/mireth.dat"},
                                           SampleActor{"demo/w_raider_axe.xml", "demo/raider.dat"},
                                           SampleActor{"demo/w_automaton_arm.xml", "demo/automaton.dat"}));
INSTANTIATE_TEST_SUITE_P(ChapterTwo, SampleExchangeTest,
                         ::testing::Values(SampleActor{"demo/w_mill_hammer.xml", "demo/hesk.dat"},
                                           SampleActor{"demo/w_varga_blade.xml", "demo/varga.dat"},
                                           SampleActor{"demo/w_automaton_arm.xml", "demo/mill_automaton.dat"}));

// Every background the sample game names (the moor road's by its map file, the weapon demo's by
// the list of the key "BATTLE_BACK") reads without a complaint, fills each slot of its layers with
// both copies, and scrolls at every speed with its copies one screen apart, together covering the
// screen from its left edge: no seam, whichever way or however fast it runs.
TEST(SampleBackgrounds, EveryNamedBackgroundFillsItsStripsAndScrollsWithoutASeam)
{
    DemoFolder folder;
    if (!folder.ok)
        GTEST_SKIP() << "no demo folder";
    KeepSampleDisplay();
    std::vector<std::string> names = {MoorRoadBackground()};
    ASSERT_EQ(names[0].rfind("back/", 0), 0u) << "the map names a background file: \"" << names[0] << '"';
    std::ifstream list(std::filesystem::path(std::getenv("VDR_SOURCE_DIR")) / "demo" / "data1" / "list" /
                       "battle_back.txt");
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            names.push_back(line);
    }
    ASSERT_GE(names.size(), 2u) << "the weapon demo's list names its backgrounds";

    constexpr std::int32_t kScreen = 640 * 65536;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        orvascoEngine::test::CScopedLogCapture log;
        CDemoBackSymbolManager symbols;
        CDemoSettings settings;
        std::unique_ptr<CDemoBack> back(LoadDemoBackFile(symbols, name, &settings));
        EXPECT_EQ(log.Texts(), std::vector<std::string>{});
        std::vector<CDemoBackElement*> strips;
        for (int layer : {kDemoBackLayerBack, kDemoBackLayerForward}) {
            EXPECT_GT(back->LayerSize(layer), 0);
            for (int slot = 0; slot < back->LayerSize(layer); ++slot) {
                CDemoBackElement* strip = back->Element(layer, slot);
                ASSERT_NE(strip, nullptr) << "layer " << layer << " slot " << slot;
                EXPECT_NE(strip->CopyAt(0).object, nullptr);
                EXPECT_NE(strip->CopyAt(1).object, nullptr);
                strips.push_back(strip);
            }
        }
        CSceneContext ctx;
        ctx.isUpdatePass = true;
        for (int index : {kDemoSpeedStill, kDemoSpeedStill - 10, kDemoSpeedStill + 10, kDemoSpeedStill - 3}) {
            settings.speedIndex = index;
            for (int frame = 0; frame < 1500; ++frame) {
                back->Process(ctx);
                for (size_t i = 0; i < strips.size(); ++i) {
                    const std::int32_t a = strips[i]->CopyAt(0).position, b = strips[i]->CopyAt(1).position;
                    ASSERT_EQ(std::abs(a - b), kScreen) << "strip " << i << " speed " << index << " frame " << frame;
                    ASSERT_TRUE(std::min(a, b) <= 0 && std::min(a, b) >= -kScreen)
                        << "strip " << i << " speed " << index << " frame " << frame << ": " << a << ", " << b;
                }
            }
        }
    }
}

} // namespace
} // namespace VDR::test
