// The battle animation played headless through the real scene on the made-up files of
// tests/game/battle_demo/scenario: a hero with a squire against a brute with a warden, weapons
// whose clips run every frame-script command (background speeds and layers, quotes, gauge
// events), show the opponent's body through every reserved name and pick their swings by roll,
// and a field background. Each play checks what the words did, frame by frame: bars, counts and
// damage numbers, the body shown and where, the quotes spoken, the strips' positions, how long
// each step lasts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/mt_random.h"
#include "engine/files/data_file.h"
#include "game/battle_demo/battle_demo_scene.h"
#include "game/battle_demo/demo_back.h"
#include "game/battle_demo/demo_damage_display.h"
#include "game/battle_demo/demo_gauge_panel.h"
#include "game/battle_demo/demo_message_window.h"
#include "game/battle_demo/demo_quotes.h"
#include "game/battle_demo/demo_step_list.h"
#include "game/data/weapon.h"
#include "game/gui/graphic_object.h"
#include "game/gui/movie_clip.h"
#include "game/gui/number_object.h"
#include "game/gui/scene_requests.h"
#include "game/gui/text_object.h"
#include "game/map/world/battle_record.h"
#include "game/map/world/map_unit.h"
#include "game/tables/global_tables.h"
#include "platform/fake_clock.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/game/adventure/fake_fade.h"
#include "tests/game/gui/gui_test_support.h"
#include "tests/game/gui/recording_root.h"
#include "tests/game/map/script/data_root.h"

namespace VDR::test {
namespace {

using orvascoEngine::CMtRandom;

// Characters of the scenario: the warden's heir descends from the warden.
constexpr std::int32_t kHeroId = 701;
constexpr std::int32_t kWardenId = 702;
constexpr std::int32_t kBruteId = 703;
constexpr std::int32_t kSquireId = 704;
constexpr std::int32_t kHeirId = 705;

// A game root with the game data the quotes look up, a fade the test ends, and the frame-skip
// switch.
class PlayRoot : public CDataRoot {
public:
    IScreenFade* GetScreenFade() override { return &fade; }
    void ApplyFrameSkip() override { ++frameSkipApplied; }
    CFakeFade fade;
    int frameSkipApplied = 0;
};

using Requests = CRecordingRequests;

// A character of the scenario, with its HP and EN.
struct Actor {
    const char* file;
    std::int32_t chara;
    std::int32_t hp;
    std::int32_t en;
};
constexpr Actor kHero{"hero.xml", kHeroId, 1000, 200};
constexpr Actor kBrute{"brute.xml", kBruteId, 800, 150};
constexpr Actor kSquire{"squire.xml", kSquireId, 600, 120};
constexpr Actor kWarden{"warden.xml", kWardenId, 500, 100};

class BattleAnimationPlay : public ::testing::Test {
protected:
    BattleAnimationPlay()
    {
        const char* source = std::getenv("VDR_SOURCE_DIR");
        m_oldBase = orvascoEngine::GetBaseFolder();
        folder = source ? (std::filesystem::path(source) / "tests/game/battle_demo/scenario").string() : "";
        if (!folder.empty())
            orvascoEngine::SetBaseFolder(folder);
        platform::SetWorkClock(&workClock);

        root.AttachTo(t.ctx);
        Face("HERO_FACE", {"CALM", "GRIM"});
        Face("BRUTE_FACE", {"SNEER", "PAIN"});
        CCharaDefinition* warden = nullptr;
        for (std::int32_t id : {kHeroId, kWardenId, kBruteId, kSquireId, kHeirId}) {
            auto chara = std::make_unique<CCharaDefinition>();
            chara->id = id;
            if (id == kHeirId)
                chara->parent = orvascoEngine::ref_ptr<CCharaDefinition>(warden, false);
            CCharaDefinition* made = root.characters.Insert(id, std::move(chara));
            if (id == kWardenId)
                warden = made;
        }
        GlobalTables().charaIds.Add("WARDEN", kWardenId);
        record.Reset();
        t.ctx.battleRecord = orvascoEngine::ref_ptr<CBattleRecord>(&record, false);
    }
    ~BattleAnimationPlay() override
    {
        scene.reset();
        CMtRandom::Shared().ClearScript();
        t.ctx.gameRoot.Release();
        platform::SetWorkClock(nullptr);
        orvascoEngine::SetBaseFolder(m_oldBase);
    }

    void Face(const std::string& key, std::initializer_list<const char*> expressions)
    {
        std::int32_t number = -1;
        CFaceEntry* face = root.faces.AddFace(&number);
        int n = 0;
        for (const char* name : expressions)
            face->DefineVariant(name, n++, 0, 0);
        GlobalTables().faceNames.Add(key, number);
    }

    // Puts an actor into a side of the record: its unit, and a weapon when a file is given.
    CBattleSide& Cast(int slot, const Actor& actor, const char* weaponFile = nullptr,
                      int kind = weapon_kind::FIGHT)
    {
        auto unit = std::make_unique<CMapUnit>();
        unit->id = slot + 1;
        unit->status.id = actor.chara;
        unit->status.battle[CBattleValues::kHp] = actor.hp;
        unit->status.battle[CBattleValues::kEn] = actor.en;
        unit->status.demoFile = actor.file;
        unit->placement.revealed = 1;
        CBattleSide& side = record.sides[slot];
        side.unit = unit.get();
        units.push_back(std::move(unit));
        if (weaponFile) {
            weapons.push_back(CreateWeapon(kind));
            CWeapon* w = weapons.back().get();
            w->definition.kind = kind;
            w->definition.demoSource = weaponFile;
            side.action.weapon = w;
        }
        return side;
    }

    // The four rolls of the steps (1..100), then the two rolls of each quote choice in turn.
    static void Rolls(std::initializer_list<int> rolls)
    {
        CMtRandom::Shared().ClearScript();
        for (int r : rolls)
            CMtRandom::Shared().ScriptNext(static_cast<std::uint32_t>(r - 1 + 500));
    }

    // Starts the scene on scene.xml and ends its fade-in: the first frame plays.
    CBattleDemoScene& Start()
    {
        scene = std::make_unique<CBattleDemoScene>("scene.xml");
        scene->SetSceneRequests(&requests);
        scene->OnInit(t.ctx);
        root.fade.End(scene->GetContext());
        EXPECT_EQ(scene->GetState(), CBattleDemoScene::kPlaying);
        return *scene;
    }
    // One frame: the update pass, then the draw pass.
    void Frame()
    {
        scene->Process(t.Update());
        scene->Process(t.Draw());
        ++frames;
    }
    // The place in the step list of the plan's step (actor slot, weapon or character, step name).
    int StepIndex(int slot, bool weapon, const std::string& name) const
    {
        int index = 0;
        for (const DemoPlanItem& item : scene->Plan().items) {
            if (item.kind == DemoPlanItem::kQuote)
                continue;
            if (item.kind == DemoPlanItem::kStep && item.slot == slot && item.weapon == weapon && item.name == name)
                return index;
            ++index;
        }
        return -1;
    }
    // Plays until a step is current (false when it never comes).
    bool PlayTo(int index)
    {
        for (int guard = 0; guard < 3000 && scene->StepList()->Current() != index; ++guard) {
            if (scene->StepList()->IsFinished())
                return false;
            Frame();
        }
        return scene->StepList()->Current() == index;
    }
    // Frames a step stays current, counted from when it becomes current.
    int StepLength(int index)
    {
        if (!PlayTo(index))
            return -1;
        int n = 0;
        while (scene->StepList()->Current() == index && n < 500) {
            Frame();
            ++n;
        }
        return n;
    }
    // Plays to the end and through the fade-out; the scene has returned.
    void PlayOut()
    {
        for (int guard = 0; guard < 3000 && requests.returns == 0; ++guard) {
            Frame();
            if (root.fade.running && scene->GetState() == CBattleDemoScene::kFadingOut)
                root.fade.End(scene->GetContext());
        }
        EXPECT_EQ(requests.returns, 1);
    }
    // The keyframe holder the current step's first layer draws.
    CDrawHolder* ShownKeyframe() const
    {
        auto* clip = dynamic_cast<CMovieClip*>(scene->StepList()->CurrentStep());
        CMovieLayer* layer = clip ? clip->GetLayer(0) : nullptr;
        return layer ? layer->GetKeyframe(layer->GetState()) : nullptr;
    }

    platform::FakeClock workClock{0};
    std::string folder;
    PlayRoot root;
    Requests requests;
    TestContext t;
    CBattleRecord record;
    std::vector<std::unique_ptr<CMapUnit>> units;
    std::vector<std::unique_ptr<CWeapon>> weapons;
    std::unique_ptr<CBattleDemoScene> scene;
    int frames = 0;

private:
    std::string m_oldBase;
};

// Every gauge event of the frame script, in the order the gauge blade's swing runs them, on an
// exchange of all four: the hero (right) attacks the brute, the warden takes the blow for the
// brute, the brute counters and the squire follows up. Each event is followed by a wait the
// length of a bar's run (15 frames) and one frame more.
TEST_F(BattleAnimationPlay, EveryGaugeEventMovesItsBarsCountsAndNumbers)
{
    ASSERT_FALSE(folder.empty()) << "VDR_SOURCE_DIR names the source tree";
    record.attackerIsPlayer = 1;  // the attacker's panel is the right one
    CBattleSide& a = Cast(kDemoSlotA, kHero, "gauge_blade.xml");
    CBattleSide& d = Cast(kDemoSlotD, kBrute, "blade.xml");
    CBattleSide& as = Cast(kDemoSlotAS, kSquire, "blade.xml");
    CBattleSide& ds = Cast(kDemoSlotDS, kWarden);
    a.action.damage = 300;  // var 0
    a.action.enDamage = 20;  // var 1
    a.action.weaponEn = 40;  // var 2
    a.action.skillEn = 7;  // var 3
    a.result.skillEn = 9;  // var 4
    a.result.code = battle_result::kHit;  // the counter lands
    d.action.damage = 120;  // var 5
    d.action.enDamage = 11;  // var 6
    d.action.weaponEn = 30;  // var 7
    d.action.skillEn = 5;  // var 8
    d.result.skillEn = 6;  // var 9
    d.result.code = battle_result::kNothing;
    as.action.damage = 90;  // var 10
    as.action.weaponEn = 25;  // var 12
    as.action.skillEn = 4;  // var 13
    as.result.skillEn = 3;  // var 14
    as.result.code = battle_result::kHit;
    ds.result.skillEn = 8;  // var 19
    ds.result.code = battle_result::kHit;  // var 20: the warden took the blow
    Rolls({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    orvascoEngine::test::CScopedLogCapture log;
    CBattleDemoScene& s = Start();
    CDemoGaugePanel* left = s.GaugePanel(0);  // the defending side's
    CDemoGaugePanel* right = s.GaugePanel(1);  // the attacking side's
    ASSERT_NE(left->HpGauge(), nullptr);
    ASSERT_NE(right->EnGauge(), nullptr);
    ASSERT_TRUE(PlayTo(StepIndex(kDemoSlotA, true, "ATTACK")));

    struct Event {
        const char* word;
        // Bars after it: left HP, EN; right HP, EN.
        int leftHp, leftEn, rightHp, rightEn;
        // The counts: HP lost by the attacker and the defender, EN used by them.
        int hpLostA, hpLostD, enUsedA, enUsedD;
        // The damage number it started (-1 none), and the number's x.
        int damage, x;
    };
    const Event events[] = {
        {"ATTACK_BACK_CHANGE", 800, 150, 600, 120, 0, 0, 0, 0, -1, 0},  // the squire's 600/120
        {"ATTACK_BACK_WEAPON_EN", 800, 150, 600, 95, 0, 0, 0, 0, -1, 0},
        {"ATTACK_BACK_SKILL_EN", 800, 150, 600, 91, 0, 0, 0, 0, -1, 0},
        {"ATTACK_BACK_SKILL_DEF_EN", 800, 150, 600, 88, 0, 0, 0, 0, -1, 0},
        {"ATTACK_WEAPON_EN", 800, 150, 600, 48, 0, 0, 40, 0, -1, 0},
        {"ATTACK_SKILL_EN", 800, 150, 600, 41, 0, 0, 47, 0, -1, 0},
        {"ATTACK_SKILL_DEF_EN", 800, 150, 600, 32, 0, 0, 56, 0, -1, 0},
        {"ATTACK_CHANGE", 800, 150, 1000, 144, 0, 0, 56, 0, -1, 0},  // the hero less 56 EN used
        {"COUNTER_BACK_CHANGE", 500, 100, 1000, 144, 0, 0, 56, 0, -1, 0},  // the warden
        {"COUNTER_BACK_SKILL_DEF_EN", 500, 92, 1000, 144, 0, 0, 56, 0, -1, 0},
        // The warden took it: the brute's own count stays.
        {"ATTACK_HP", 200, 72, 1000, 144, 0, 0, 56, 0, 300, 260 + 24 / 2},
        {"ATTACK_BACK_HP", 110, 72, 1000, 144, 0, 0, 56, 0, 90, 260 + 16 / 2},
        {"COUNTER_WEAPON_EN", 110, 42, 1000, 144, 0, 0, 56, 30, -1, 0},
        {"COUNTER_SKILL_EN", 110, 37, 1000, 144, 0, 0, 56, 35, -1, 0},
        {"COUNTER_SKILL_DEF_EN", 110, 31, 1000, 144, 0, 0, 56, 41, -1, 0},
        {"COUNTER_CHANGE", 800, 109, 1000, 144, 0, 0, 56, 41, -1, 0},  // the brute, untouched by the blow
        {"COUNTER_HP", 800, 109, 880, 133, 120, 0, 56, 41, 120, 380 + 24 / 2},
    };
    for (const Event& e : events) {
        SCOPED_TRACE(e.word);
        for (int i = 0; i < 16; ++i)
            Frame();
        EXPECT_EQ(left->HpGauge()->GetValue(), e.leftHp);
        EXPECT_EQ(left->EnGauge()->GetValue(), e.leftEn);
        EXPECT_EQ(right->HpGauge()->GetValue(), e.rightHp);
        EXPECT_EQ(right->EnGauge()->GetValue(), e.rightEn);
        EXPECT_EQ(s.HpLost(0), e.hpLostA);
        EXPECT_EQ(s.HpLost(1), e.hpLostD);
        EXPECT_EQ(s.EnUsed(0), e.enUsedA);
        EXPECT_EQ(s.EnUsed(1), e.enUsedD);
        if (e.damage >= 0) {
            auto* number = dynamic_cast<CNumberBase*>(s.DamageDisplay()->Number());
            ASSERT_NE(number, nullptr);
            // Counted up over 15 frames, then holding.
            EXPECT_EQ(s.DamageDisplay()->GetState(), CDemoDamageDisplay::kHolding);
            EXPECT_EQ(number->GetValue(), e.damage);
            EXPECT_TRUE(number->IsVisible());
            CDrawState state;
            EXPECT_EQ(number->GetDrawState(state, false)->x, e.x);
        }
    }
    // EXIT slides both panels above the screen in 5 frames, INTRO back to where they rest.
    for (const char* word : {"EXIT", "INTRO"}) {
        SCOPED_TRACE(word);
        for (int i = 0; i < 4; ++i)
            Frame();
        EXPECT_NE(left->PanelY(), word[0] == 'E' ? -70 : 30) << "still sliding";
        Frame();
        EXPECT_EQ(left->PanelY(), word[0] == 'E' ? -70 : 30);
        EXPECT_EQ(right->PanelY(), word[0] == 'E' ? -70 : 30);
        for (int i = 0; i < 11; ++i)
            Frame();
    }
    PlayOut();
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
}

// The blade's strike shows the struck body through each of the sixteen reserved names, one a
// frame at a place of its own: the brute's own body when the brute takes the blow, the warden's
// when the warden steps in. Widths name the character (11 brute, 13 warden), heights the
// reaction (hit 10, avoid 11, defence 12, default 13), the class the form.
TEST_F(BattleAnimationPlay, TheStrikeShowsTheStruckBodyThroughEveryReservedName)
{
    ASSERT_FALSE(folder.empty()) << "VDR_SOURCE_DIR names the source tree";
    for (bool wardenSteps : {false, true}) {
        SCOPED_TRACE(wardenSteps ? "the warden takes the blow" : "the brute takes the blow");
        record.Reset();
        requests.returns = 0;
        CBattleSide& a = Cast(kDemoSlotA, kHero, "blade.xml");
        CBattleSide& d = Cast(kDemoSlotD, kBrute);
        a.action.damage = 100;
        d.result.code = battle_result::kHit;
        if (wardenSteps) {
            d.result.code = battle_result::kNothing;
            Cast(kDemoSlotDS, kWarden).result.code = battle_result::kHit;
        }
        Rolls({1, 1, 1, 1, 1, 1, 1, 1});
        orvascoEngine::test::CScopedLogCapture log;
        Start();
        ASSERT_TRUE(PlayTo(StepIndex(kDemoSlotA, true, "HIT")));
        const int width = wardenSteps ? 13 : 11;
        const char* forms[] = {"NORMAL", "SIZE", "ROTATE", "MORPH"};
        for (int i = 0; i < 16; ++i) {
            SCOPED_TRACE(i);
            if (i > 0)
                Frame();
            CDrawHolder* shown = ShownKeyframe();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->GetKey(), i);
            auto* body = dynamic_cast<CGraphicObject*>(shown->GetChild());
            ASSERT_NE(body, nullptr) << "the opponent's symbol was made";
            const orvascoEngine::Rect& rect = body->GetSprite().rect;
            EXPECT_EQ(rect.right - rect.left, width);
            EXPECT_EQ(rect.bottom - rect.top, 10 + i / 4) << "hit, avoid, defence, default";
            const std::type_info& form = typeid(*body);
            switch (i % 4) {
            case 0:
                EXPECT_EQ(form, typeid(CGraphicObject)) << forms[0];
                break;
            case 1:
                EXPECT_EQ(form, typeid(CSizeGraphic)) << forms[1];
                break;
            case 2:
                EXPECT_EQ(form, typeid(CRotateGraphic)) << forms[2];
                break;
            default:
                EXPECT_EQ(form, typeid(CMorphGraphic)) << forms[3];
                break;
            }
            CDrawState state;
            body->GetDrawState(state, true);
            EXPECT_EQ(state.x, 20 * (i + 1));
            EXPECT_EQ(state.y, 200 + i);
        }
        PlayOut();
        EXPECT_EQ(log.Texts(), std::vector<std::string>{});
        scene.reset();
    }
}

// The blade's sections pick their clip by the step's roll: the first variant whose ratio reaches
// the roll, the first when none does; the included file's swing comes after the blade's own.
// Each clip shows itself by how long it plays.
TEST_F(BattleAnimationPlay, EachSectionPicksItsSwingByTheRoll)
{
    ASSERT_FALSE(folder.empty()) << "VDR_SOURCE_DIR names the source tree";
    struct Case {
        const char* what;
        int roll;
        int result;
        const char* outcome;
        int attackFrames;
        int outcomeFrames;
    };
    const Case cases[] = {
        {"roll 30: the low swing, the strike", 30, battle_result::kHit, "HIT", 2, 16},
        {"roll 31: the high swing, the high guard", 31, battle_result::kGuarded, "DEFENCE", 3, 3},
        {"roll 50: the high swing, the high guard", 50, battle_result::kGuarded, "DEFENCE", 3, 3},
        {"roll 20: the low swing, the low guard", 20, battle_result::kGuarded, "DEFENCE", 2, 2},
        {"roll 61: the included far swing, the first guard", 61, battle_result::kGuarded, "DEFENCE", 4, 2},
        {"roll 100: the far swing, the dodge", 100, battle_result::kMissed, "AVOID", 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record.Reset();
        requests.returns = 0;
        CBattleSide& a = Cast(kDemoSlotA, kHero, "blade.xml");
        Cast(kDemoSlotD, kBrute).result.code = c.result;
        a.action.damage = c.result == battle_result::kMissed ? 0 : 100;
        Rolls({c.roll, 1, 1, 1, 1, 1, 1, 1});
        orvascoEngine::test::CScopedLogCapture log;
        CBattleDemoScene& s = Start();
        EXPECT_EQ(s.Rolls()[0], c.roll);
        EXPECT_EQ(StepLength(StepIndex(kDemoSlotA, true, "ATTACK")), c.attackFrames);
        EXPECT_EQ(StepLength(StepIndex(kDemoSlotA, true, c.outcome)), c.outcomeFrames);
        PlayOut();
        EXPECT_EQ(log.Texts(), std::vector<std::string>{});
        scene.reset();
    }
}

// What the hero says as the blade swings (the blade's "ATTACK" group: the warden or one of the
// warden's line, else enough HP at a chance of 60, else a chance of 40) and how the struck brute
// answers (its "DEFENCE" group by the HP the blow leaves, its "AVOID" group on a miss), through
// the quote commands of the swing and of the blow's step.
TEST_F(BattleAnimationPlay, QuotesFollowTheirConditionsAndShowTheirSlot)
{
    ASSERT_FALSE(folder.empty()) << "VDR_SOURCE_DIR names the source tree";
    struct Case {
        const char* what;
        std::int32_t defender;
        int heroHpUsed;
        int damage;
        int result;
        // The swing's roll, then r1 and r2 of the hero's choice and of the defender's.
        int swingRoll, r1, r2, dr1;
        std::vector<std::string> spoken;
    };
    const Case cases[] = {
        {"HP: the hero at full HP, chance 50 of 60; the brute keeps 62 %", kBruteId, 0, 300, battle_result::kHit, 20,
         50, 90, 1, {"Steady now.", "Is that all?"}},
        {"the high swing says the list's second quote", kBruteId, 0, 300, battle_result::kHit, 40, 60, 90, 1,
         {"And again!", "Is that all?"}},
        {"RANDOM: chance 70 passes only the last; 40 against 30; the brute keeps 37 %", kBruteId, 0, 500,
         battle_result::kHit, 20, 70, 30, 100, {"Out of\nmy way!", "Gah..."}},
        {"RANDOM at its value: 40 against 40, with the hero at 40 % HP", kBruteId, 600, 300, battle_result::kHit, 20,
         50, 40, 1, {"Out of\nmy way!", "Is that all?"}},
        {"nothing holds: the hero says nothing; a miss", kBruteId, 0, 0, battle_result::kMissed, 20, 70, 90, 1,
         {"Too slow."}},
        {"CHARA: the warden itself, at chance 100", kWardenId, 0, 300, battle_result::kHit, 20, 100, 100, 1,
         {"Warden, stand aside."}},
        {"CHARA: the warden's heir descends from the warden", kHeirId, 0, 300, battle_result::kHit, 20, 1, 100, 1,
         {"Warden, stand aside.", "Is that all?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record.Reset();
        requests.returns = 0;
        CBattleSide& a = Cast(kDemoSlotA, kHero, "blade.xml");
        Actor defender = c.defender == kWardenId ? kWarden : kBrute;
        defender.chara = c.defender;
        Cast(kDemoSlotD, defender).result.code = c.result;
        a.unit->status.used[0] = c.heroHpUsed;
        a.action.damage = c.damage;
        Rolls({c.swingRoll, 1, 1, 1, c.r1, c.r2, c.dr1, 1});
        orvascoEngine::test::CScopedLogCapture log;
        CBattleDemoScene& s = Start();
        CDemoMessageWindow* window = s.MessageWindow();
        ASSERT_NE(window->Text(), nullptr);
        std::vector<std::string> spoken;
        int shown = -1;
        for (int guard = 0; guard < 3000 && requests.returns == 0; ++guard) {
            Frame();
            if (window->ShownQuote() != shown) {
                shown = window->ShownQuote();
                spoken.push_back(window->Text()->GetLabelText());
            }
            if (root.fade.running && s.GetState() == CBattleDemoScene::kFadingOut)
                root.fade.End(s.GetContext());
        }
        EXPECT_EQ(requests.returns, 1);
        EXPECT_EQ(spoken, c.spoken);
        EXPECT_EQ(log.Texts(), std::vector<std::string>{});
        scene.reset();
    }
}

// The quotes themselves: side, face and expression, and the mask that hides the name plate.
TEST_F(BattleAnimationPlay, AQuoteCarriesItsSpeakersFaceAndMask)
{
    ASSERT_FALSE(folder.empty()) << "VDR_SOURCE_DIR names the source tree";
    CBattleSide& a = Cast(kDemoSlotA, kHero, "blade.xml");
    Cast(kDemoSlotD, kBrute).result.code = battle_result::kHit;
    a.action.damage = 500;
    Rolls({20, 1, 1, 1, 70, 30, 1, 1});  // BOLD, then REEL
    CBattleDemoScene& s = Start();
    PlayOut();
    CDemoMessageWindow* window = s.MessageWindow();
    ASSERT_EQ(window->QuoteCount(), 2);
    const CDemoQuote* bold = window->QuoteAt(0);
    const CDemoQuote* reel = window->QuoteAt(1);
    EXPECT_EQ(bold->side, 1);
    EXPECT_EQ(bold->faceNumber, GlobalTables().faceNames.Find("HERO_FACE"));
    EXPECT_EQ(bold->expression, 1) << "GRIM";
    EXPECT_TRUE(bold->mask);
    EXPECT_EQ(reel->side, 0);
    EXPECT_EQ(reel->faceNumber, GlobalTables().faceNames.Find("BRUTE_FACE"));
    EXPECT_EQ(reel->expression, 1) << "PAIN";
    EXPECT_TRUE(reel->mask);
}

// The wind staff's swing runs the background at every speed, one a frame, then hides and shows
// its layers. The sky's speeds are fractions (a fraction counts double), the grass's whole
// pixels over a short range in which its copies jump.
TEST_F(BattleAnimationPlay, TheBackgroundRunsAtEverySpeedAndShowsItsLayers)
{
    ASSERT_FALSE(folder.empty()) << "VDR_SOURCE_DIR names the source tree";
    record.backgroundName = "field_back.xml";
    CBattleSide& a = Cast(kDemoSlotA, kHero, "wind_staff.xml");
    Cast(kDemoSlotD, kBrute).result.code = battle_result::kHit;
    a.action.damage = 100;
    Rolls({1, 1, 1, 1, 1, 1, 1, 1});
    orvascoEngine::test::CScopedLogCapture log;
    CBattleDemoScene& s = Start();
    CDemoBack* back = s.Background();
    ASSERT_EQ(back->LayerSize(kDemoBackLayerBack), 2);
    ASSERT_EQ(back->LayerSize(kDemoBackLayerForward), 1);
    CDemoBackElement* sky = back->Element(kDemoBackLayerBack, 0);
    CDemoBackElement* hills = back->Element(kDemoBackLayerBack, 1);
    CDemoBackElement* grass = back->Element(kDemoBackLayerForward, 0);
    ASSERT_TRUE(sky && hills && grass);
    CDrawState state;
    EXPECT_EQ(hills->GetDrawState(state, false)->y, 120 * 65536);
    // The later line of the place replaced the first.
    EXPECT_EQ(grass->GetDrawState(state, false)->y, 400 * 65536);
    ASSERT_NE(grass->CopyAt(1).object, nullptr);
    EXPECT_EQ(grass->CopyAt(1).object->GetDrawState(state, true)->y, 400);
    EXPECT_EQ(hills->CopyAt(0).position, -640 * 65536);

    // Coming from the left the attack scrolls at LEFT_5: the sky's fifth speed is -0.5, which
    // counts as 0; the grass goes 5 pixels a frame, three frames to the swing.
    ASSERT_TRUE(PlayTo(StepIndex(kDemoSlotA, true, "ATTACK")));
    EXPECT_EQ(s.Settings().speedIndex, 15);
    EXPECT_EQ(sky->CopyAt(0).position, 0);
    EXPECT_EQ(sky->CopyAt(1).position, 640 * 65536);

    // The sky's ten speeds in 16.16: 0.25, 0.5, 1.25, 2, -0.5, 3.75, 1e1, +0.125, 4.5, 0.75.
    const std::int32_t skySpeed[11] = {0, 32768, 65536, 98304, 131072, 0, 294912, 655360, 16384, 327680, 98304};
    // Where the grass's copies stand, in pixels, after each frame of the swing: copy A past its
    // right bound jumps to B - 60 (from frame 9 on, every frame it stays out); at frame 22 both are
    // out and only A jumps; from frame 23 B, past its left bound, jumps to A + 80.
    const int grassA[] = {-15, -5, 4, 12, 19, 25, 30, 34, 37, 107, 108, 108, 107, 105, 102, 98, 93, 87, 80, 72, 63,
                          53, 43, 33, 23, 13, 3, 3};
    const int grassB[] = {113, 123, 132, 140, 147, 153, 158, 162, 165, 167, 168, 168, 167, 165, 162, 158, 153, 147,
                          140, 132, 123, 113, 103, 113, 103, 93, 83, 83};
    EXPECT_EQ(grass->CopyAt(0).position, grassA[0] * 65536);
    EXPECT_EQ(grass->CopyAt(1).position, grassB[0] * 65536);
    // The layers after frames 22 to 26: BACK hidden, FORWARD hidden, ALL shown, ALL hidden,
    // FORWARD shown.
    const bool backShown[] = {false, false, true, false, false};
    const bool forwardShown[] = {true, false, true, false, true};
    std::int32_t skyAt = 0;
    // The data's strips name pictures the test does not load: the first copies of the hills and
    // the grass get one, so that the draw pass blits them where they stand.
    TypedPlane picture(orvascoEngine::ARGB8888);
    for (CDemoBackElement* strip : {hills, grass}) {
        auto* graphic = dynamic_cast<CGraphicObject*>(strip->CopyAt(0).object);
        ASSERT_NE(graphic, nullptr);
        CSpriteValue sprite;
        sprite.plane = orvascoEngine::CPlane(orvascoEngine::ref_ptr<orvascoEngine::IPlaneSurface>(&picture, false));
        sprite.rect = {0, 0, 8, 8};
        graphic->SetSprite(sprite);
    }
    // How many blits the draw pass made at a strip's first copy: the hidden layer draws none.
    auto drawnAt = [&](CDemoBackElement* strip) {
        const orvascoEngine::Point at{strip->CopyAt(0).object->GetDrawState(state, true)->x,
                                      strip->CopyAt(0).object->GetDrawState(state, true)->y};
        return std::count_if(t.destination.calls.begin(), t.destination.calls.end(),
                             [&at](const BlitCall& call) { return !call.morph && call.at == at; });
    };
    for (int frame = 1; frame <= 27; ++frame) {
        SCOPED_TRACE(frame);
        t.destination.calls.clear();
        Frame();
        // The speed the frame's command chose moved the strips in the same frame.
        const int index = frame <= 21 ? frame - 1 : frame <= 26 ? 20 : kDemoSpeedStill;
        EXPECT_EQ(s.Settings().speedIndex, index);
        const std::int32_t v = index < 10 ? skySpeed[10 - index] : index == 10 ? 0 : -skySpeed[index - 10];
        skyAt += v;
        EXPECT_EQ(sky->CopyAt(0).position, skyAt);
        EXPECT_EQ(sky->CopyAt(1).position, 640 * 65536 + skyAt);
        EXPECT_EQ(grass->CopyAt(0).position, grassA[frame] * 65536);
        EXPECT_EQ(grass->CopyAt(1).position, grassB[frame] * 65536);
        EXPECT_EQ(grass->CopyAt(0).object->GetDrawState(state, false)->x, grassA[frame] * 65536);
        // Drawn at the pixel nearest its 16.16 place.
        EXPECT_EQ(sky->CopyAt(1).object->GetDrawState(state, true)->x, DemoBackRound(640 * 65536 + skyAt));
        if (frame == 21) {
            EXPECT_EQ(skyAt, 0) << "every speed right, then every speed left";
        }
        if (frame >= 22 && frame <= 26) {
            EXPECT_EQ(s.Settings().backVisible, backShown[frame - 22]);
            EXPECT_EQ(s.Settings().forwardVisible, forwardShown[frame - 22]);
            EXPECT_EQ(drawnAt(grass), forwardShown[frame - 22] ? 1 : 0) << "the grass, in front";
            EXPECT_EQ(drawnAt(hills), backShown[frame - 22] ? 1 : 0) << "the hills, behind";
        }
    }
    PlayOut();
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
}

// A condition weapon that dealt damage adds the struck actor's step of its condition kind after
// the blow; each of the six plays for its own length (2 to 7 frames).
TEST_F(BattleAnimationPlay, AConditionWeaponAddsTheStepOfItsKind)
{
    ASSERT_FALSE(folder.empty()) << "VDR_SOURCE_DIR names the source tree";
    const char* steps[] = {"WAIT_JOUTAI_ACTION", "WAIT_JOUTAI_MOVE", "WAIT_JOUTAI_DEFENCE",
                           "WAIT_JOUTAI_HIT",    "WAIT_JOUTAI_AVOID", "WAIT_JOUTAI_EN"};
    for (int kind = 0; kind < 6; ++kind) {
        SCOPED_TRACE(steps[kind]);
        record.Reset();
        requests.returns = 0;
        CBattleSide& a = Cast(kDemoSlotA, kHero, "blade.xml", kind % 2 ? weapon_kind::MAGIC_COND : weapon_kind::FIGHT_COND);
        a.action.weapon->definition.conditionTarget = kind;
        a.action.damage = 100;
        Cast(kDemoSlotD, kBrute).result.code = battle_result::kHit;
        Rolls({1, 1, 1, 1, 1, 1, 1, 1});
        orvascoEngine::test::CScopedLogCapture log;
        CBattleDemoScene& s = Start();
        const int blow = StepIndex(kDemoSlotA, true, "HIT");
        ASSERT_EQ(StepIndex(kDemoSlotD, false, steps[kind]), blow + 1);
        EXPECT_EQ(StepLength(blow + 1), kind + 2);
        EXPECT_EQ(s.StepList()->Current(), StepIndex(kDemoSlotD, false, "WAIT_ATTACK_HP"));
        PlayOut();
        EXPECT_EQ(log.Texts(), std::vector<std::string>{});
        scene.reset();
    }
}

} // namespace
} // namespace VDR::test
