// The battle, fund and weapon training pages through the real intermission scene: previews
// move only the page's own numbers, OK pays from the progress store and writes the roster,
// and the notifications go out in their order.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "game/data/weapon_info.h"
#include "game/gui/gui_switch.h"
#include "game/intermission/fairy_battle_panel.h"
#include "engine/core/sjis_text.h"
#include "game/data/keyword_tables.h"
#include "game/gui/text_object.h"
#include "game/data/item_effects.h"
#include "game/intermission/fund_train_panel.h"
#include "game/intermission/item_equip_panel.h"
#include "game/intermission/item_exchange_panel.h"
#include "game/intermission/skill_panel.h"
#include "game/intermission/weapon_train_panel.h"
#include "tests/game/intermission/upgrade_pages_fixture.h"
#include "game/gui/ability_look.h"

namespace VDR::test {
namespace {

enum MenuValue : int { kMenuFund = 2, kMenuBattle = 4, kMenuWeapon = 5 };

using BattlePageTest = UpgradePageFixture;

TEST_F(BattlePageTest, PendingStepsPreviewAndArePaidOnlyOnOk)
{
    CCharaDefinition* d = Unit(100);
    d->battle[CBattleValues::kEn] = 150;
    Roster(100)->trainSteps[CBattleValues::kEn] = 2;
    Roster(100)->trainSteps[CBattleValues::kHp] = 4;
    Bp() = 5000;
    Open(100, kMenuBattle);
    ASSERT_EQ(Shown(), "TRAIN_BATTLE");
    auto* page = Page<CFairyBattlePanel>("TRAIN_BATTLE");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Num(page, "EN/NOW"), 180);
    EXPECT_EQ(Num(page, "REMAIN"), 5000);

    Press(page, "EN/RIGHT_UP");
    EXPECT_EQ(Num(page, "EN/UP"), 195);
    EXPECT_EQ(Look(page, "EN/UP"), 1);
    EXPECT_EQ(Num(page, "EN/BP"), 200);
    // The marks: two bought steps, one pending, the rest hidden.
    auto* marks = dynamic_cast<IPanel*>(page->Screen()->FindByPath("EN/YOUSEI_LEVEL"));
    ASSERT_NE(marks, nullptr);
    for (int key = 0; key < 10; ++key) {
        auto* mark = dynamic_cast<CCtrlPanel*>(marks->FindChildByKey(key));
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->IsVisible(), key < 3) << key;
        if (key < 3) {
            EXPECT_EQ(mark->GetSelected(), key < 2 ? 1 : 0) << key;
        }
    }
    Press(page, "HP/RIGHT_UP", 2);
    EXPECT_EQ(Num(page, "HP/BP"), 2200);
    EXPECT_EQ(Num(page, "SUM"), 2400);
    EXPECT_EQ(Num(page, "REMAIN"), 2600);
    EXPECT_TRUE(Offered(page, "HP/LEFT_DOWN"));
    EXPECT_FALSE(Offered(page, "QUICK/LEFT_DOWN"));
    // Nothing is stored before OK.
    EXPECT_EQ(Roster(100)->trainSteps[CBattleValues::kHp], 4);
    EXPECT_EQ(Bp(), 5000);

    Press(page, "OK");
    EXPECT_EQ(notes.codes, (std::vector<int>{0, 1, 2, 7}));
    EXPECT_EQ(Roster(100)->trainSteps[CBattleValues::kHp], 6);
    EXPECT_EQ(Roster(100)->trainSteps[CBattleValues::kEn], 3);
    EXPECT_EQ(Bp(), 2600);
    EXPECT_EQ(Num(page, "EN/NOW"), 195);
    EXPECT_EQ(Num(page, "SUM"), 0);
    EXPECT_EQ(Num(page, "REMAIN"), 2600);
    EXPECT_EQ(page->RowState(CFairyBattlePanel::kRowHp).pending, 0);
}

// Each row's pending steps go to its own value on OK, each at its own prices: one step of HP
// (200), two of EN (100 + 200), three of quickness (500 + 800 + 1000), four of toughness (300 +
// 500 + 800 + 1000): 5400 BP.
TEST_F(BattlePageTest, OkStoresEachRowsStepsInItsOwnValue)
{
    Unit(100);
    Bp() = 10000;
    Open(100, kMenuBattle);
    auto* page = Page<CFairyBattlePanel>("TRAIN_BATTLE");
    ASSERT_NE(page, nullptr);
    Press(page, "HP/RIGHT_UP", 1);
    Press(page, "EN/RIGHT_UP", 2);
    Press(page, "QUICK/RIGHT_UP", 3);
    Press(page, "TOUGH/RIGHT_UP", 4);
    EXPECT_EQ(Num(page, "SUM"), 5400);
    Press(page, "OK");
    const CRosterRecord* r = Roster(100);
    EXPECT_EQ(r->trainSteps[CBattleValues::kHp], 1);
    EXPECT_EQ(r->trainSteps[CBattleValues::kEn], 2);
    EXPECT_EQ(r->trainSteps[CBattleValues::kQuick], 3);
    EXPECT_EQ(r->trainSteps[CBattleValues::kTough], 4);
    EXPECT_EQ(Bp(), 4600);

    // A context without the progress store holds no BP: the remainder is 0 less the sum.
    Press(page, "HP/RIGHT_UP", 1);
    CProgressStore* store = h.Own().databases.progress;
    h.Own().databases.progress = nullptr;
    page->RefreshRemain(h.Own());
    EXPECT_EQ(Num(page, "REMAIN"), -400);
    h.Own().databases.progress = store;
}

TEST_F(BattlePageTest, RowsAtTenOfferNoStepsAndOkStillStoresAndNotifies)
{
    Unit(100);
    for (int i : {CBattleValues::kHp, CBattleValues::kEn, CBattleValues::kQuick, CBattleValues::kTough})
        Roster(100)->trainSteps[i] = 14;  // a save may hold more than 10
    Bp() = 300;
    Open(100, kMenuBattle);
    auto* page = Page<CFairyBattlePanel>("TRAIN_BATTLE");
    ASSERT_NE(page, nullptr);
    for (const char* row : {"HP", "EN", "QUICK", "TOUGH"}) {
        EXPECT_FALSE(Offered(page, std::string(row) + "/RIGHT_UP")) << row;
        EXPECT_EQ(Num(page, std::string(row) + "/BP"), 0) << row;
    }
    page->StepUp(CFairyBattlePanel::kRowHp);
    EXPECT_EQ(page->RowState(CFairyBattlePanel::kRowHp).pending, 0);
    Press(page, "OK");
    EXPECT_EQ(notes.codes, (std::vector<int>{0, 1, 2, 7}));
    EXPECT_EQ(Bp(), 300);
}

TEST_F(BattlePageTest, ANegativeRemainBlocksOkUntilStepsAreTakenBack)
{
    Unit(100);
    Bp() = 100;
    Open(100, kMenuBattle);
    auto* page = Page<CFairyBattlePanel>("TRAIN_BATTLE");
    ASSERT_NE(page, nullptr);
    Press(page, "HP/RIGHT_UP");
    EXPECT_EQ(Num(page, "REMAIN"), -100);
    EXPECT_EQ(Look(page, "REMAIN"), 1);
    Press(page, "OK");
    EXPECT_TRUE(notes.codes.empty());
    EXPECT_EQ(Roster(100)->trainSteps[CBattleValues::kHp], 0);
    EXPECT_EQ(Bp(), 100);
    Press(page, "HP/LEFT_DOWN");
    EXPECT_EQ(Num(page, "REMAIN"), 100);
    EXPECT_EQ(Look(page, "REMAIN"), 0);
    EXPECT_FALSE(Offered(page, "HP/LEFT_DOWN"));
}

TEST_F(BattlePageTest, PointsRefreshKeepsPendingStepsAPageSwitchKeepsThemAUnitChangeDropsThem)
{
    Unit(100);
    Unit(101);
    Bp() = 1000;
    Open(100, kMenuBattle);
    auto* page = Page<CFairyBattlePanel>("TRAIN_BATTLE");
    ASSERT_NE(page, nullptr);
    Press(page, "EN/RIGHT_UP");
    // Another page paid 700 BP.
    Bp() = 300;
    h.Status()->OnPanelNotify(kNotifyBattlePoints, h.Own());
    EXPECT_EQ(Num(page, "SUM"), 100);
    EXPECT_EQ(Num(page, "REMAIN"), 200);
    EXPECT_EQ(page->RowState(CFairyBattlePanel::kRowEn).pending, 1);

    h.Status()->OnPageButton(CInterHarness::Event(kEventDecide, kMenuFund), h.Own());
    h.Status()->OnPageButton(CInterHarness::Event(kEventDecide, kMenuBattle), h.Own());
    EXPECT_EQ(page->RowState(CFairyBattlePanel::kRowEn).pending, 1);

    h.Status()->OnArrowButton(CInterHarness::Event(kEventDecide, CInterStatusMenu::kRight), h.Own());
    EXPECT_EQ(Shown(), "TRAIN_BATTLE");
    EXPECT_EQ(page->RowState(CFairyBattlePanel::kRowEn).pending, 0);
    EXPECT_EQ(Num(page, "REMAIN"), 300);
}

using FundPageTest = UpgradePageFixture;

TEST_F(FundPageTest, PointsStopAtFourHundredAndDownAtZero)
{
    CCharaDefinition* d = Unit(100);
    d->fund[CFundValues::kStrength] = 395;
    d->fund[CFundValues::kMagic] = 400;
    Fp() = 500;
    Open(100, kMenuFund);
    auto* page = Page<CFundTrainPanel>("TRAIN_FND");
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Offered(page, "MGC/UP"));
    EXPECT_EQ(Num(page, "MGC/TRAIN"), 400);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Offered(page, "STR/UP")) << i;
        Press(page, "STR/UP");
    }
    EXPECT_FALSE(Offered(page, "STR/UP"));
    EXPECT_EQ(Num(page, "STR/PLUS"), 5);
    EXPECT_EQ(Num(page, "STR/TRAIN"), 400);
    EXPECT_EQ(Look(page, "STR/TRAIN"), 1);  // a raise pending: the raised look
    EXPECT_EQ(Num(page, "STR/SPEND_FP"), 30);
    EXPECT_EQ(Num(page, "FP_REMAIN"), 470);

    Press(page, "HIT/UP");
    EXPECT_TRUE(Offered(page, "HIT/DOWN"));
    Press(page, "HIT/DOWN");
    EXPECT_EQ(Num(page, "HIT/PLUS"), 0);
    EXPECT_EQ(Num(page, "HIT/TRAIN"), Num(page, "HIT/NOW"));
    EXPECT_EQ(Look(page, "HIT/TRAIN"), 0);
    EXPECT_FALSE(Offered(page, "HIT/DOWN"));

    Press(page, "OK");
    EXPECT_EQ(notes.codes, (std::vector<int>{0, 3, 8}));
    EXPECT_EQ(Roster(100)->trainFund[CFundValues::kStrength], 5);
    EXPECT_EQ(Fp(), 470);
    EXPECT_EQ(Num(page, "STR/NOW"), 400);
    EXPECT_FALSE(Offered(page, "STR/UP"));
}

TEST_F(FundPageTest, OverspendingWarnsAndOkDoesNothingUntilReset)
{
    Unit(100);
    Fp() = 90;
    Open(100, kMenuFund);
    auto* page = Page<CFundTrainPanel>("TRAIN_FND");
    ASSERT_NE(page, nullptr);
    Press(page, "STR/UP", 10);
    Press(page, "DEF/UP", 5);
    Press(page, "SKL/UP", 1);
    EXPECT_EQ(Num(page, "FP_SUM"), 96);
    EXPECT_EQ(Num(page, "FP_REMAIN"), -6);
    EXPECT_EQ(Look(page, "FP_REMAIN"), 1);
    Press(page, "OK");
    EXPECT_TRUE(notes.codes.empty());
    EXPECT_EQ(Roster(100)->trainFund[CFundValues::kStrength], 0);
    EXPECT_EQ(Fp(), 90);

    // Another page paid: the remainder follows, the points stay.
    Fp() = 60;
    h.Status()->OnPanelNotify(kNotifyFundPoints, h.Own());
    EXPECT_EQ(Num(page, "FP_REMAIN"), -36);
    EXPECT_EQ(Num(page, "STR/PLUS"), 10);

    Press(page, "RESET");
    for (const char* row : {"STR", "DEF", "SKL"}) {
        EXPECT_EQ(Num(page, std::string(row) + "/PLUS"), 0) << row;
        EXPECT_EQ(Num(page, std::string(row) + "/SPEND_FP"), 0) << row;
    }
    EXPECT_EQ(Num(page, "FP_REMAIN"), 60);
    EXPECT_EQ(Look(page, "FP_REMAIN"), 0);
}

using WeaponPageTest = UpgradePageFixture;

CWeaponInfo* AddWeapon(CInterHarness& h, CCharaDefinition* d, int id, int kind, int power, int rank)
{
    CWeaponInfo* info = h.root.weapons.Create(id);
    info->kind = kind;
    info->power = power;
    info->upgradeRank = rank;
    d->weapons.push_back(id);
    return info;
}

TEST_F(WeaponPageTest, LevelsCostByCostRankAndPreviewEveryWeaponsAttack)
{
    CCharaDefinition* d = Unit(100);
    d->weaponCostRank = 1;  // B
    AddWeapon(h, d, 10, weapon_kind::FIGHT, 900, 0);  // rank A: 1200 at level 3
    Roster(100)->weaponLevel = 3;
    Bp() = 10000;
    Open(100, kMenuWeapon);
    auto* page = Page<CWeaponTrainPanel>("TRAIN_WEAPON");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Num(page, "YOUSEI_PERCENT"), 30);
    ASSERT_NE(page->LineOf(0), nullptr);
    EXPECT_EQ(Num(page, "WEAPON_PANEL/LINE1/ATK"), 1200);
    EXPECT_EQ(Look(page, "WEAPON_PANEL/LINE1/ATK_UP"), 0);  // nothing pending: the plain look
    Press(page, "UP", 2);
    EXPECT_EQ(Num(page, "WEAPON_PANEL/LINE1/ATK_UP"), 1600);
    EXPECT_EQ(Look(page, "WEAPON_PANEL/LINE1/ATK_UP"), 1);
    EXPECT_EQ(Num(page, "BP_SPEND"), 5700);
    EXPECT_EQ(Num(page, "BP_REMAINS"), 4300);
    EXPECT_EQ(Num(page, "YOUSEI_PERCENT"), 30);
    EXPECT_EQ(Roster(100)->weaponLevel, 3);

    Press(page, "OK");
    EXPECT_EQ(notes.codes, (std::vector<int>{0, 4, 7}));
    EXPECT_EQ(Roster(100)->weaponLevel, 5);
    EXPECT_EQ(Bp(), 4300);
    EXPECT_EQ(Num(page, "WEAPON_PANEL/LINE1/ATK"), 1600);
    EXPECT_EQ(Num(page, "YOUSEI_PERCENT"), 50);
    EXPECT_EQ(page->Pending(), 0);
}

struct WeaponPagesRow {
    std::vector<int> kinds;
    int listed;
    int pages;
    bool change;
};

TEST_F(WeaponPageTest, WeaponsFillPagesOfThreeAndThePageTurnerWraps)
{
    for (const WeaponPagesRow& row :
         {WeaponPagesRow{{weapon_kind::FIGHT, weapon_kind::MAGIC, weapon_kind::FIGHT, weapon_kind::FIGHT}, 4, 2, true},
          WeaponPagesRow{{weapon_kind::CURE, weapon_kind::FIGHT_COLLAB, weapon_kind::FIGHT, weapon_kind::FIGHT}, 2, 1, false},
          WeaponPagesRow{{}, 0, 0, true}}) {
        CUpgradePageBed local;
        SCOPED_TRACE(row.listed);
        CCharaDefinition* d = local.Unit(100);
        d->weaponCostRank = 0;
        for (size_t i = 0; i < row.kinds.size(); ++i)
            AddWeapon(local.h, d, 20 + static_cast<int>(i), row.kinds[i], 1000 + static_cast<int>(i), 2);
        local.Open(100, kMenuWeapon);
        auto* page = local.Page<CWeaponTrainPanel>("TRAIN_WEAPON");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Listed(), row.listed);
        EXPECT_EQ(page->PageCount(), row.pages);
        EXPECT_EQ(Offered(page, "CHANGE"), row.change);
        for (int n = 0; n < row.listed; ++n)
            EXPECT_TRUE(page->LineOf(n) && page->LineOf(n)->IsActive()) << n;
        auto* pages = dynamic_cast<CCtrlPanel*>(page->WeaponPanel());
        EXPECT_EQ(pages != nullptr, row.change);
        // A line past the last weapon of its page is hidden (closed, its content not drawn).
        for (int p = 0; p < row.pages; ++p) {
            auto* lines = pages ? dynamic_cast<IPanel*>(pages->FindChild(std::to_string(p)))
                                : dynamic_cast<IPanel*>(page->WeaponPanel());
            ASSERT_NE(lines, nullptr) << p;
            for (int n = 1; n <= 3; ++n) {
                CGuiObject* line = lines->FindChild("LINE" + std::to_string(n));
                ASSERT_NE(line, nullptr);
                EXPECT_EQ(line->IsActive(), p * 3 + n <= row.listed) << "page " << p << " line " << n;
                EXPECT_EQ(dynamic_cast<CPanel*>(line)->IsContentVisible(), p * 3 + n <= row.listed)
                    << "page " << p << " line " << n;
            }
        }
        if (row.pages == 2) {
            EXPECT_EQ(Num(page, "CHANGE/PAGE"), 1);
            local.Press(page, "CHANGE/BUTTON");
            EXPECT_EQ(Num(page, "CHANGE/PAGE"), 2);
            EXPECT_EQ(pages->GetSelected(), pages->FindChildKey("1"));
            local.Press(page, "CHANGE/BUTTON");
            EXPECT_EQ(Num(page, "CHANGE/PAGE"), 1);
            EXPECT_EQ(pages->GetSelected(), pages->FindChildKey("0"));
        }
        if (row.listed == 0) {
            // One empty page, and levels can still be bought.
            ASSERT_NE(pages, nullptr);
            EXPECT_NE(pages->GetCurrentPage(), nullptr);
            local.Press(page, "UP");
            EXPECT_EQ(Num(page, "BP_SPEND"), 800);
        }
    }
}

TEST_F(WeaponPageTest, AtLevelTenUpStaysButBuysNothingAndRankFBuysNothingAtAll)
{
    CCharaDefinition* d = Unit(100);
    d->weaponCostRank = 2;
    Roster(100)->weaponLevel = 10;
    Unit(101)->weaponCostRank = 5;  // F: no price row
    Bp() = 50000;
    Open(100, kMenuWeapon);
    auto* page = Page<CWeaponTrainPanel>("TRAIN_WEAPON");
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Offered(page, "DOWN"));
    EXPECT_TRUE(Offered(page, "UP"));
    Press(page, "UP");
    EXPECT_EQ(page->Pending(), 0);
    EXPECT_EQ(Num(page, "BP_SPEND"), 0);

    h.Status()->OnArrowButton(CInterHarness::Event(kEventDecide, CInterStatusMenu::kRight), h.Own());
    ASSERT_EQ(h.Own().GetVariable(CIntermissionContext::kVarUnit), 101);
    EXPECT_FALSE(Offered(page, "UP"));
    page->OnButton(CInterHarness::Event(kEventDecide, CWeaponTrainPanel::kButtonUp), h.Own());
    page->OnButton(CInterHarness::Event(kEventDecide, CWeaponTrainPanel::kButtonOk), h.Own());
    EXPECT_EQ(page->Pending(), 0);
    EXPECT_TRUE(notes.codes.empty());
    EXPECT_EQ(Roster(101)->weaponLevel, 0);
    EXPECT_EQ(Bp(), 50000);
}

} // namespace
} // namespace VDR::test

namespace VDR::test {
namespace {

// Skill ids of the tests.
enum : int {
    kFundPower = 3, kCounter = 4, kAttacker = 8, kRevenge = 9, kGuard = 10, kBreakLine = 11, kHitAway = 12,
    kSpUp = 18, kMoveUp = 50
};
// List indices of the trainable skills.
enum : int { kListCounter = 1, kListMoveUp = 2, kListHitAway = 6, kListSpUp = 7, kListGuard = 19, kListBreakLine = 20 };
constexpr int kMenuSkill = 3;

struct SkillPageTest : UpgradePageFixture {
    CSkillPanel* OpenSkills(int id, std::vector<CIdValue> own, std::vector<CIdValue> trained, int fp)
    {
        // Prices from the effects; the names are the keys.
        CGuiDef& looks = InstallAbilityLook(h.root.skills);
        h.root.skills.Load("");
        std::string names = "<interface>";
        for (const char* key : SkillKeys)
            names += std::string("<text name=\"") + key + "_T\" type=\"POPUP\">" + key + "</text>";
        looks.Parse(names + "</interface>");
        SetupLogged();
        Unit(id);
        Roster(id)->skillLevels = std::move(trained);
        Fp() = fp;
        Open(id, kMenuSkill, [&] { h.Own().GetUnit(id)->status.skillLevels = own; });
        return Page<CSkillPanel>("TRAIN_SKILL");
    }
    int Var(int v) { return h.Own().GetVariable(v); }
    void Choose(CSkillPanel* page, int index) { Press(page, ListPath(index)); }
    void Release(CSkillPanel* page, const std::string& path)
    {
        auto* bar = dynamic_cast<CKeepButton*>(page->Screen()->FindByPath(path));
        ASSERT_NE(bar, nullptr);
        bar->OnRelease(h.Own());
    }
    static std::string ListPath(int index)
    {
        return "GET" + std::to_string(index / 7 + 1) + "/ROW" + std::to_string(index % 7 + 1) + "/SHORTBAR";
    }
    static std::string HavePath(int place) { return "HAVE/ROW" + std::to_string(place + 1) + "/SHORTBAR"; }
    std::string Name(CSkillPanel* page, int place)
    {
        auto* text = dynamic_cast<CHoverText*>(page->Screen()->FindByPath("HAVE/ROW" + std::to_string(place + 1) + "/SKILLNAME"));
        return text ? text->GetLabelText() : "?";
    }
    std::vector<std::pair<int, int>> Trained(int id)
    {
        std::vector<std::pair<int, int>> out;
        for (const CIdValue& e : Roster(id)->skillLevels)
            out.emplace_back(e.id, e.value);
        return out;
    }
};

TEST(SkillListTest, TheTrainableKeysResolveToTheirSkillIds)
{
    const std::vector<int> ids = {3, 4, 50, 5, 6, 7, 12, 18, 19, 20, 13, 51, 8, 9, 14, 15, 16, 17, 52, 10, 11};
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(TrainableSkillId(i), ids[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(TrainableSkillId(21), -1);
    EXPECT_EQ(SkillIdOfKey("NO_SUCH_SKILL"), -1);
}

TEST_F(SkillPageTest, FreePlacesTakeAnyChoiceAndOwnSkillsCannotBeReplaced)
{
    CSkillPanel* page = OpenSkills(100, {{kAttacker, 0}, {kRevenge, 0}, {kCounter, 1}}, {{kHitAway, 0}}, 500);
    ASSERT_NE(page, nullptr);
    for (int place = 0; place < 6; ++place)
        EXPECT_FALSE(Offered(page, HavePath(place))) << place;
    EXPECT_EQ(Name(page, 0), "*ATTACKER");
    EXPECT_EQ(Name(page, 2), "*COUNTER1");
    EXPECT_EQ(Name(page, 3), "HITAWAY");
    EXPECT_EQ(Name(page, 4), "-------");
    EXPECT_EQ(Var(CIntermissionContext::kVarSkillB), 4);
    // Held skills that cannot be bought twice are closed; a levelled own skill is not.
    EXPECT_FALSE(Offered(page, ListPath(12)));
    EXPECT_FALSE(Offered(page, ListPath(kListHitAway)));
    EXPECT_TRUE(Offered(page, ListPath(kListCounter)));
    EXPECT_EQ(Num(page, "GET1/ROW2/SKILLPOINT"), 20);
    EXPECT_FALSE(Offered(page, "OK"));
    // A reset leaves every empty place's bar normal (not kept from before) and closed, where it stands.
    CGuiObject* emptyBar = page->Screen()->FindByPath(HavePath(5));
    ASSERT_NE(emptyBar, nullptr);
    emptyBar->SetState(kButtonKept);
    emptyBar->SetX(17);
    page->Reset(h.Own());
    EXPECT_EQ(emptyBar->GetState(), kButtonNormal);
    EXPECT_FALSE(emptyBar->IsActive());
    CDrawState at;
    emptyBar->GetDrawState(at, false);
    EXPECT_EQ(at.x, 17);

    Choose(page, kListGuard);
    EXPECT_TRUE(Offered(page, "OK"));
    EXPECT_EQ(Num(page, "REMAIN"), 415);
    Press(page, "OK");
    EXPECT_EQ(Trained(100), (std::vector<std::pair<int, int>>{{kHitAway, 0}, {kGuard, 0}}));
    EXPECT_EQ(Fp(), 415);
    EXPECT_EQ(notes.codes, (std::vector<int>{0, 3, 8}));
    EXPECT_EQ(Var(CIntermissionContext::kVarSkillB), 5);
}

// Choosing another skill lets the one chosen before go (its bar normal again); choosing the same
// one again keeps it chosen. List index 3 is as much a row as any other.
TEST_F(SkillPageTest, ChoosingAnotherSkillReleasesTheOneBefore)
{
    CSkillPanel* page = OpenSkills(100, {{kAttacker, 0}}, {}, 500);
    ASSERT_NE(page, nullptr);
    auto bar = [&](int index) { return page->Screen()->FindByPath(ListPath(index))->GetState(); };
    Choose(page, 3);
    EXPECT_EQ(bar(3), kButtonKept);
    Choose(page, 3);
    EXPECT_EQ(bar(3), kButtonKept);
    Choose(page, kListGuard);
    EXPECT_EQ(bar(3), kButtonNormal);
    EXPECT_EQ(bar(kListGuard), kButtonKept);
    EXPECT_EQ(Var(CIntermissionContext::kVarSkillA), kListGuard);
}

TEST_F(SkillPageTest, AFullUnitReplacesABoughtSkillOrRaisesALevelInPlace)
{
    CSkillPanel* page =
        OpenSkills(100, {{kAttacker, 0}, {kRevenge, 0}}, {{kCounter, 2}, {kGuard, 0}, {kFundPower, 1}, {kBreakLine, 0}}, 500);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Offered(page, HavePath(0)));
    EXPECT_TRUE(Offered(page, HavePath(3)));
    EXPECT_EQ(Var(CIntermissionContext::kVarSkillB), -1);

    Choose(page, kListHitAway);
    EXPECT_FALSE(Offered(page, "OK"));
    Press(page, HavePath(3));  // GUARD
    EXPECT_TRUE(Offered(page, "OK"));
    Press(page, "OK");
    EXPECT_EQ(Trained(100), (std::vector<std::pair<int, int>>{{kCounter, 2}, {kHitAway, 0}, {kFundPower, 1}, {kBreakLine, 0}}));
    EXPECT_EQ(Fp(), 430);

    // COUNTER at 2: the row offers level 3 for 30, and no place is needed.
    EXPECT_EQ(Num(page, "GET1/ROW2/SKILLPOINT"), 30);
    Choose(page, kListCounter);
    EXPECT_EQ(Var(CIntermissionContext::kVarSkillB), CSkillPanel::kNoPlaceNeeded);
    EXPECT_TRUE(Offered(page, "OK"));
    Press(page, "OK");
    EXPECT_EQ(Trained(100), (std::vector<std::pair<int, int>>{{kCounter, 3}, {kHitAway, 0}, {kFundPower, 1}, {kBreakLine, 0}}));
    EXPECT_EQ(Fp(), 400);
}

// A place holding the skill numbered 0 (SPECTER, which the list does not sell but a roster may
// hold) is replaced like any other: the purchase takes its place and it is gone.
TEST_F(SkillPageTest, APlaceHoldingTheFirstSkillOfTheTableIsReplacedToo)
{
    constexpr int kSpecter = 0;
    CSkillPanel* page =
        OpenSkills(100, {{kAttacker, 0}, {kRevenge, 0}}, {{kCounter, 2}, {kSpecter, 0}, {kFundPower, 1}, {kBreakLine, 0}}, 500);
    ASSERT_NE(page, nullptr);
    Choose(page, kListHitAway);
    Press(page, HavePath(3));  // SPECTER
    ASSERT_TRUE(Offered(page, "OK"));
    Press(page, "OK");
    EXPECT_EQ(Trained(100), (std::vector<std::pair<int, int>>{{kCounter, 2}, {kHitAway, 0}, {kFundPower, 1}, {kBreakLine, 0}}));
    EXPECT_EQ(Fp(), 430);
}

// The roster holds a skill at any level from 0 up: a full unit whose training holds COUNTER at
// level 0 must pick a place to buy level 1 (only level 1 or more needs none), and the purchase
// raises COUNTER where it stands; the skill of the place picked keeps its place.
TEST_F(SkillPageTest, ASkillHeldAtLevelZeroRisesInPlaceAndThePickedPlaceKeepsItsSkill)
{
    CSkillPanel* page =
        OpenSkills(100, {{kAttacker, 0}, {kRevenge, 0}}, {{kCounter, 0}, {kGuard, 0}, {kFundPower, 1}, {kBreakLine, 0}}, 500);
    ASSERT_NE(page, nullptr);
    Choose(page, kListCounter);
    EXPECT_EQ(Var(CIntermissionContext::kVarSkillB), -1);
    Press(page, HavePath(3));  // GUARD
    ASSERT_TRUE(Offered(page, "OK"));
    Press(page, "OK");
    EXPECT_EQ(Trained(100), (std::vector<std::pair<int, int>>{{kCounter, 1}, {kGuard, 0}, {kFundPower, 1}, {kBreakLine, 0}}));
}

TEST_F(SkillPageTest, SpUpMovesTheSpAtOnceBothWhenReplacedAndWhenBought)
{
    CSkillPanel* page =
        OpenSkills(100, {{kAttacker, 0}, {kRevenge, 0}}, {{kSpUp, 4}, {kGuard, 0}, {kFundPower, 1}, {kBreakLine, 0}}, 500);
    ASSERT_NE(page, nullptr);
    CInterUnitStatus& status = h.Own().GetUnit(100)->status;
    const int sp = status.GetSp();
    Choose(page, kListHitAway);
    Press(page, HavePath(2));  // SPUP 4
    Press(page, "OK");
    EXPECT_EQ(status.GetSp(), sp - 24);
    EXPECT_EQ(notes.codes, (std::vector<int>{0, 3, 8, 1}));
    // Level 1 of SPUP again, in the place of BREAKLINE.
    Choose(page, kListSpUp);
    Press(page, HavePath(5));
    Press(page, "OK");
    EXPECT_EQ(status.GetSp(), sp - 18);
    EXPECT_EQ(Trained(100), (std::vector<std::pair<int, int>>{{kHitAway, 0}, {kGuard, 0}, {kFundPower, 1}, {kSpUp, 1}}));
}

TEST_F(SkillPageTest, SixOwnSkillsLeaveNothingToBuy)
{
    CSkillPanel* page =
        OpenSkills(100, {{kAttacker, 0}, {kRevenge, 0}, {kGuard, 0}, {kBreakLine, 0}, {kHitAway, 0}, {14, 0}}, {}, 500);
    ASSERT_NE(page, nullptr);
    for (int place = 0; place < 6; ++place)
        EXPECT_FALSE(Offered(page, HavePath(place))) << place;
    Choose(page, 15);
    EXPECT_EQ(Var(CIntermissionContext::kVarSkillB), -1);
    EXPECT_FALSE(Offered(page, "OK"));
    page->OnOk(CInterHarness::Event(kEventDecide, 0), h.Own());
    EXPECT_TRUE(Roster(100)->skillLevels.empty());
}

TEST_F(SkillPageTest, ReleasingAChoiceRestoresTheRemainderAndANegativeOneBlocksOk)
{
    CSkillPanel* page = OpenSkills(100, {}, {}, 80);
    ASSERT_NE(page, nullptr);
    Choose(page, kListGuard);
    EXPECT_EQ(Num(page, "REMAIN"), -5);
    EXPECT_EQ(Look(page, "REMAIN"), 1);
    Press(page, "OK");
    EXPECT_TRUE(Roster(100)->skillLevels.empty());
    EXPECT_EQ(Fp(), 80);
    Release(page, ListPath(kListGuard));
    EXPECT_EQ(Num(page, "REMAIN"), 80);
    EXPECT_EQ(Look(page, "REMAIN"), 0);
    EXPECT_EQ(Var(CIntermissionContext::kVarSkillA), -1);
    EXPECT_FALSE(Offered(page, "OK"));
    // Notification 8 after another page paid keeps the choice's price out.
    Choose(page, kListHitAway);
    Fp() = 100;
    h.Status()->OnPanelNotify(kNotifyFundPoints, h.Own());
    EXPECT_EQ(Num(page, "REMAIN"), 30);
}

TEST_F(SkillPageTest, ABoughtSpUpReachesTheLinkedFormWhileTheSharedRosterHoldsItOnce)
{
    h.party.progress.AddId(kNoctis);
    CSkillPanel* page = OpenSkills(kVesk, {}, {}, 500);
    ASSERT_NE(page, nullptr);
    CInterUnit* form = h.Own().GetUnit(kNoctis);
    ASSERT_NE(form, nullptr);
    const int sp = h.Own().GetUnit(kVesk)->status.GetSp();
    const int formSp = form->status.GetSp();
    Choose(page, kListSpUp);
    Press(page, "OK");
    EXPECT_EQ(h.Own().GetUnit(kVesk)->status.GetSp(), sp + 6);
    EXPECT_EQ(form->status.GetSp(), formSp + 6);
    EXPECT_EQ(Trained(kVesk), (std::vector<std::pair<int, int>>{{kSpUp, 1}}));
}

// Every form on the bought roster shows what a build from it now gives (definitions of 0s):
// SPUP 4 is 24 SP; replacing it leaves 0; SPUP 1 bought again 6; MOVE_UP 1 move 1 and jump 2.
// The third form, which no partner table names for VESK_QRX, follows as well.
TEST_F(SkillPageTest, EveryFormOfTheRosterFollowsAReplacedOrBoughtSpUpAndMoveUp)
{
    h.party.progress.AddId(kNoctis);
    h.party.progress.AddId(kIsoldra);
    CSkillPanel* page = OpenSkills(kVesk, {{kAttacker, 0}, {kRevenge, 0}},
                                   {{kSpUp, 4}, {kGuard, 0}, {kFundPower, 1}, {kBreakLine, 0}}, 500);
    ASSERT_NE(page, nullptr);
    struct Step {
        const char* what;
        int list, place;
        int sp, move, jump;
    };
    const Step steps[] = {
        {"before", -1, -1, 24, 0, 0},
        {"HITAWAY replaces SPUP 4", kListHitAway, 2, 0, 0, 0},
        {"SPUP 1 replaces BREAKLINE", kListSpUp, 5, 6, 0, 0},
        {"MOVE_UP 1 replaces GUARD", kListMoveUp, 3, 6, 1, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.list >= 0) {
            Choose(page, step.list);
            Press(page, HavePath(step.place));
            Press(page, "OK");
        }
        for (int id : {kVesk, kNoctis, kIsoldra}) {
            CInterUnit* unit = h.Own().GetUnit(id);
            ASSERT_NE(unit, nullptr) << id;
            EXPECT_EQ(unit->status.GetSp(), step.sp) << id;
            EXPECT_EQ(unit->status.GetMove(), step.move) << id;
            EXPECT_EQ(unit->status.GetJump(), step.jump) << id;
        }
    }
    EXPECT_EQ(Trained(kVesk), (std::vector<std::pair<int, int>>{{kHitAway, 0}, {kMoveUp, 1}, {kFundPower, 1}, {kSpUp, 1}}));
    EXPECT_EQ(Fp(), 500 - 70 - 30 - 80);
    // MOVE_UP's place given away: its move and both of its jump go from every form.
    Choose(page, kListCounter);
    Press(page, HavePath(3));
    Press(page, "OK");
    for (int id : {kVesk, kNoctis, kIsoldra}) {
        EXPECT_EQ(h.Own().GetUnit(id)->status.GetMove(), 0) << id;
        EXPECT_EQ(h.Own().GetUnit(id)->status.GetJump(), 0) << id;
    }
}

// ORIGIN's +20 defence of a between-maps build comes only without MOVE_UP, so buying the first
// MOVE_UP takes it off every ORIGIN form of the roster and giving MOVE_UP's place away puts it
// back, as a fresh build would. Under the cap the +20 is not always 20: a defence of 390 builds
// to min(410, 400) = 400 and goes back to 390, not 380. A form without ORIGIN keeps its own.
TEST_F(SkillPageTest, OriginsDefenceFollowsTheFirstMoveUpOnEveryFormAsAFreshBuildWould)
{
    constexpr int kOrigin = 34;
    const struct {
        int id;
        bool origin;
        int defence;
    } forms[] = {{kVesk, true, 100}, {kNoctis, true, 390}, {kIsoldra, false, 395}};
    for (const auto& form : forms) {
        // The linked forms are built on VESK_QRX's record; none has a record of its own.
        CCharaDefinition* d = h.party.db.Find(form.id);
        ASSERT_NE(d, nullptr);
        d->fund[CFundValues::kDefence] = form.defence;
        if (form.origin)
            d->talents.push_back(CIdValue(kOrigin, 0));
    }
    h.party.progress.AddId(kNoctis);
    h.party.progress.AddId(kIsoldra);
    CSkillPanel* page = OpenSkills(kVesk, {{kAttacker, 0}, {kRevenge, 0}},
                                   {{kSpUp, 1}, {kGuard, 0}, {kFundPower, 1}, {kBreakLine, 0}}, 1000);
    ASSERT_NE(page, nullptr);
    struct Step {
        const char* what;
        int list, place;
        int defence[3];  // VESK_QRX, NOCTIS, ISOLDRA
    };
    const Step steps[] = {
        {"built without MOVE_UP", -1, -1, {120, 400, 395}},
        {"MOVE_UP 1 replaces GUARD", kListMoveUp, 3, {100, 390, 395}},
        {"MOVE_UP 2 in place", kListMoveUp, -1, {100, 390, 395}},
        {"HITAWAY replaces MOVE_UP 2", kListHitAway, 3, {120, 400, 395}},
        {"MOVE_UP 1 replaces BREAKLINE", kListMoveUp, 5, {100, 390, 395}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.list >= 0) {
            Choose(page, step.list);
            if (step.place >= 0)
                Press(page, HavePath(step.place));
            Press(page, "OK");
        }
        for (size_t i = 0; i < 3; ++i) {
            CInterUnit* unit = h.Own().GetUnit(forms[i].id);
            ASSERT_NE(unit, nullptr) << forms[i].id;
            EXPECT_EQ(unit->status.GetDefence(), step.defence[i]) << forms[i].id;
        }
    }
    EXPECT_EQ(Trained(kVesk), (std::vector<std::pair<int, int>>{{kSpUp, 1}, {kHitAway, 0}, {kFundPower, 1}, {kMoveUp, 1}}));
}

} // namespace
} // namespace VDR::test

namespace VDR::test {
namespace {

enum : int { kOtsu = 5, kBoot = 9, kMegane = 12, kGem = 14 };
constexpr int kMenuItem = 6;

struct ItemPageTest : UpgradePageFixture {
    ItemPageTest()
    {
        CGuiDef& definitions = InstallAbilityLook(items);
        items.Load("");
        // Each item's button look and the empty slot's look carry their key as the tooltip, so a
        // button tells which look it was given.
        std::string looks = "<interface>";
        for (const char* key : ItemKeys)
            looks += std::string("<button name=\"") + key + "_B\"><symbol name=\"NONE\"/><popup>" + key +
                     "</popup></button><graphic name=\"" + key + "_G\"><symbol name=\"NONE\"/></graphic>";
        definitions.Parse(looks + "</interface>");
        const std::string plainEmpty = "<button name=\"EMPTY_ITEM\"><symbol name=\"NONE\"/></button>";
        std::string& gui = h.factory->extraGui;
        gui.replace(gui.find(plainEmpty), plainEmpty.size(),
                    "<button name=\"EMPTY_ITEM\"><symbol name=\"NONE\"/><popup>EMPTY_ITEM</popup></button>");
        h.root.itemRegistry = &items;
        SetupLogged();
    }
    // The tooltip of the button at path on the page: the key of the look it shows.
    static std::string LookOf(CInterSubPanel* page, const std::string& path)
    {
        auto* button = dynamic_cast<CButton*>(page->Screen()->FindByPath(path));
        return button ? button->GetTooltipText() : "no button " + path;
    }
    // Unit id with slots, carrying (item, slot) pairs.
    void Carry(int id, int slots, std::vector<std::pair<int, int>> carried)
    {
        Unit(id)->itemSlots = slots;
        for (auto [item, slot] : carried)
            Roster(id)->items.emplace_back(item, slot);
    }
    CItemEquipPanel* OpenItems(int id)
    {
        Open(id, kMenuItem);
        return Page<CItemEquipPanel>("ITEM_EQUP");
    }
    int Var(int v) { return h.Own().GetVariable(v); }
    void Event(CItemEquipPanel* page, int kind, int position)
    {
        page->OnButton(CInterHarness::Event(kind, position), h.Own());
    }
    void SlotEvent(CItemEquipPanel* page, int kind, int slot)
    {
        page->OnSlotButton(CInterHarness::Event(kind, slot), h.Own());
    }
    std::multiset<std::int32_t> Holders(int item) { return h.Own().HolderOf(item).holders; }
    // Every holder multiset equals the rosters' carried items (every record's, with a unit of
    // its own or not).
    void ExpectHoldersMatchRosters()
    {
        std::map<int, std::multiset<std::int32_t>> carried;
        for (const auto& [id, record] : h.party.progress.Rosters())
            if (id >= 0 && record)
                for (const CIdValue& e : record->items)
                    carried[e.id].insert(record->characterId);
        for (const auto& [item, row] : h.Own().itemHolders) {
            EXPECT_EQ(row->holders, carried[item]) << item;
            EXPECT_GE(FreeItemCopies(h.Own(), item), 0) << item;
        }
    }
    CItemRegistry items;
};

TEST_F(ItemPageTest, DecidingAnItemFillsTheTargetSlotAndASlotDecideRemovesIt)
{
    Carry(100, 2, {{kGem, 0}});
    h.party.progress.AddItem(kGem);
    h.party.progress.AddItem(kOtsu);
    CItemEquipPanel* page = OpenItems(100);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(h.Status()->PageSwitch()->FindChild("ITEM_EQUP"), page);
    auto* sets = dynamic_cast<CCtrlPanel*>(page->Screen()->FindChild("SET_ITEMS"));
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(sets->GetSelected(), sets->FindChildKey("SET2"));
    EXPECT_EQ(Var(CIntermissionContext::kVarEquipB), 1);
    // Listed by ascending index: OTSU, GEM.
    EXPECT_EQ(page->ListedItem(0), kOtsu);
    EXPECT_EQ(page->ListedItem(1), kGem);
    EXPECT_FALSE(page->ItemButton(2)->IsVisible());
    const int hp = h.Own().GetUnit(100)->status.GetHp();

    // Pointing at OTSU previews 500 HP more in the raised look; leaving restores.
    Event(page, kEventFocus, 0);
    EXPECT_EQ(Num(page, "CHANGE_STATUS/HP"), hp + 500);
    EXPECT_EQ(Look(page, "CHANGE_STATUS/HP"), 1);
    EXPECT_EQ(Look(page, "CHANGE_STATUS/EN"), 0);
    EXPECT_EQ(Num(page, "ITEM_NUMBER"), 1);
    EXPECT_EQ(h.Own().GetUnit(100)->status.GetHp(), hp);
    Event(page, kEventLeave, 0);
    EXPECT_EQ(Num(page, "CHANGE_STATUS/HP"), hp);

    Event(page, kEventDecide, 0);
    EXPECT_EQ(notes.codes, (std::vector<int>{1, 3, 2, 4}));
    EXPECT_EQ(h.Own().GetUnit(100)->status.GetItemAtSlot(1), kOtsu);
    EXPECT_EQ(h.Own().GetUnit(100)->status.GetHp(), hp + 500);
    EXPECT_EQ(Holders(kOtsu), (std::multiset<std::int32_t>{100}));
    EXPECT_EQ(Var(CIntermissionContext::kVarEquipB), -1);
    // No target slot: deciding an item does nothing.
    notes.codes.clear();
    Event(page, kEventDecide, 1);
    EXPECT_TRUE(notes.codes.empty());

    // Pointing at the GEM slot previews it gone in the lowered look; deciding removes it.
    SlotEvent(page, kEventFocus, 0);
    EXPECT_EQ(Look(page, "CHANGE_STATUS/EN"), 2);
    SlotEvent(page, kEventDecide, 0);
    EXPECT_EQ(h.Own().GetUnit(100)->status.GetItemAtSlot(0), -1);
    EXPECT_TRUE(Holders(kGem).empty());
    EXPECT_EQ(Var(CIntermissionContext::kVarEquipB), 0);
    ExpectHoldersMatchRosters();
}

// The item list's place p is the button "ITEM" (p mod 7) + 1 of row "ROW" p / 7 + 1: each place's
// own button shows its item and decides it, the places past the list stay hidden; a slot shows
// its item's look, an empty one the empty look.
TEST_F(ItemPageTest, EachListPlaceIsItsOwnButtonAndSlotsShowTheirItemOrTheEmptyLook)
{
    // Nine kinds in stock: places 0 to 6 fill row 1, places 7 and 8 start row 2.
    const std::vector<int> stock = {0, kOtsu, 6, 7, 8, kBoot, 10, kMegane, kGem};
    for (int item : stock)
        h.party.progress.AddItem(item);
    h.party.progress.AddItem(kGem);
    h.party.progress.AddItem(0);
    Carry(100, 3, {{kGem, 0}, {0, 2}});
    CItemEquipPanel* page = OpenItems(100);
    ASSERT_NE(page, nullptr);
    for (int p = 0; p < CItemEquipPanel::kItemPlaces; ++p) {
        const std::string path = "ITEM_VIEW/ROW" + std::to_string(p / 7 + 1) + "/ITEM" + std::to_string(p % 7 + 1);
        SCOPED_TRACE(path);
        EXPECT_EQ(Offered(page, path), p < 9);
        if (p < 9) {
            EXPECT_EQ(LookOf(page, path), ItemKeys[static_cast<size_t>(stock[static_cast<size_t>(p)])]);
        }
    }
    // The three slots: GEM, empty (the target), MEDI (item index 0 is an item like any other).
    EXPECT_EQ(LookOf(page, "SET_ITEMS/SET3/ITEM1"), "GEM");
    EXPECT_EQ(LookOf(page, "SET_ITEMS/SET3/ITEM2"), "EMPTY_ITEM");
    EXPECT_EQ(LookOf(page, "SET_ITEMS/SET3/ITEM3"), "MEDI");
    EXPECT_EQ(Var(CIntermissionContext::kVarEquipB), 1);

    // Deciding the button of place 8 (row 2's second) equips the ninth kind, the second GEM.
    Press(page, "ITEM_VIEW/ROW2/ITEM2");
    EXPECT_EQ(h.Own().GetUnit(100)->status.GetItemAtSlot(1), kGem);
    EXPECT_EQ(LookOf(page, "SET_ITEMS/SET3/ITEM2"), "GEM");
    // And row 1's first button the first kind, MEDI, into no slot: none is free now.
    notes.codes.clear();
    Press(page, "ITEM_VIEW/ROW1/ITEM1");
    EXPECT_TRUE(notes.codes.empty());
    // Removing slot 0's GEM shows the empty look there; then row 1's first equips MEDI into it.
    SlotEvent(page, kEventDecide, 0);
    EXPECT_EQ(LookOf(page, "SET_ITEMS/SET3/ITEM1"), "EMPTY_ITEM");
    Press(page, "ITEM_VIEW/ROW1/ITEM1");
    EXPECT_EQ(h.Own().GetUnit(100)->status.GetItemAtSlot(0), 0);
    EXPECT_EQ(LookOf(page, "SET_ITEMS/SET3/ITEM1"), "MEDI");
    ExpectHoldersMatchRosters();
}

// Without an item registry no item has a look or an effect to give: a filled slot keeps its
// plain button and is never shown as an empty one (only an empty slot takes the empty look), and
// pointing at an item or a slot previews the values unchanged.
TEST_F(ItemPageTest, WithoutAnItemRegistryAFilledSlotIsNeverShownEmpty)
{
    h.root.itemRegistry = nullptr;
    h.party.progress.AddItem(kGem);
    h.party.progress.AddItem(kOtsu);
    Carry(100, 2, {{kGem, 0}});
    CItemEquipPanel* page = OpenItems(100);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(LookOf(page, "SET_ITEMS/SET2/ITEM1"), "");
    EXPECT_EQ(LookOf(page, "SET_ITEMS/SET2/ITEM2"), "EMPTY_ITEM");
    EXPECT_EQ(h.Own().GetUnit(100)->status.GetItemAtSlot(0), kGem);
    const int hp = Num(page, "CURRENT_STATUS/HP");
    SlotEvent(page, kEventFocus, 0);
    EXPECT_EQ(Num(page, "CHANGE_STATUS/HP"), hp);
    EXPECT_EQ(Look(page, "CHANGE_STATUS/HP"), 0);
    SlotEvent(page, kEventLeave, 0);
    // The list's own buttons still answer: the pointer on a place shows that item's free copies.
    auto* place = dynamic_cast<CButton*>(page->ItemButton(0));
    ASSERT_NE(place, nullptr);
    place->OnFocus(h.Own());
    EXPECT_EQ(Num(page, "ITEM_NUMBER"), 1);
    EXPECT_EQ(Num(page, "CHANGE_STATUS/HP"), hp);
    EXPECT_EQ(Look(page, "CHANGE_STATUS/HP"), 0);
    // Nothing to equip with: choosing a slot and an item changes nothing, and tells no page.
    notes.codes.clear();
    SlotEvent(page, kEventDecide, 1);
    Event(page, kEventDecide, 0);
    EXPECT_EQ(h.Own().GetUnit(100)->status.GetItemAtSlot(0), kGem);
    EXPECT_EQ(h.Own().GetUnit(100)->status.GetItemAtSlot(1), -1);
    EXPECT_EQ(Roster(100)->items.size(), 1u);
    EXPECT_TRUE(notes.codes.empty());
}

TEST_F(ItemPageTest, AnItemWithoutAFreeCopyGoesToTheExchange)
{
    Carry(100, 1, {});
    Carry(101, 1, {{kBoot, 0}});
    Carry(102, 1, {{kBoot, 0}});
    h.party.progress.AddItem(kBoot);
    h.party.progress.AddItem(kBoot);
    CItemEquipPanel* page = OpenItems(100);
    ASSERT_NE(page, nullptr);
    Event(page, kEventFocus, 0);
    EXPECT_EQ(Num(page, "ITEM_NUMBER"), 0);
    Event(page, kEventDecide, 0);
    EXPECT_EQ(notes.codes, (std::vector<int>{5}));
    EXPECT_EQ(h.Own().exchangeSelection, (std::pair<std::int32_t, std::int32_t>{kBoot, 0}));
    EXPECT_EQ(h.Own().GetUnit(100)->status.GetItemAtSlot(0), -1);
    ExpectHoldersMatchRosters();
}

TEST_F(ItemPageTest, ASlotCountOutsideOneToFourShowsNoSlotsButItemsStillPreview)
{
    Carry(100, 5, {});
    h.party.progress.AddItem(kOtsu);
    CItemEquipPanel* page = OpenItems(100);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Offered(page, "SET_ITEMS"));
    EXPECT_EQ(Var(CIntermissionContext::kVarEquipB), -1);
    Event(page, kEventFocus, 0);
    EXPECT_EQ(Look(page, "CHANGE_STATUS/HP"), 1);
    Event(page, kEventDecide, 0);
    EXPECT_TRUE(notes.codes.empty());
}

TEST_F(ItemPageTest, TwentyNineItemsListTwentyEightAndLogTheRest)
{
    Carry(100, 1, {});
    for (int item = 0; item < 30; ++item)
        h.party.progress.AddItem(item);
    h.party.progress.AddItem(40);  // an index without an effect still has a stock row
    CItemEquipPanel* page = OpenItems(100);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ListedItem(27), 27);
    const std::vector<std::string> logged = Logged();
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_NE(logged[0].find("item 28"), std::string::npos);
    SetupLogged();
}

TEST_F(ItemPageTest, RandomFocusDecideAndSlotStepsKeepHoldersAndRostersInStep)
{
    for (int id = 100; id < 103; ++id)
        Carry(id, 2, {});
    for (int item : {kOtsu, kOtsu, kBoot, kMegane, kGem})
        h.party.progress.AddItem(item);
    CItemEquipPanel* page = OpenItems(100);
    ASSERT_NE(page, nullptr);
    std::mt19937 random(36);
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        const int what = static_cast<int>(random() % 6);
        const int kind = static_cast<int>(random() % 3) == 0 ? kEventFocus : kEventDecide;
        CInterUnitStatus& status = h.Own().GetCurrentUnit()->status;
        const int hp = status.GetHp();
        const CStatusItemBonus bonus = *status.bonus.get();
        if (what < 3) {
            Event(page, kind, static_cast<int>(random() % 5));
        } else if (what < 5) {
            SlotEvent(page, kind, static_cast<int>(random() % 2));
        } else {
            h.Status()->OnArrowButton(CInterHarness::Event(kEventDecide, CInterStatusMenu::kRight), h.Own());
        }
        if (kind == kEventFocus && what < 5) {
            EXPECT_EQ(status.GetHp(), hp);
            for (int i = 0; i < CStatusItemBonus::kCount; ++i)
                EXPECT_EQ((*status.bonus.get())[i], bonus[i]) << i;
        }
        ExpectHoldersMatchRosters();
        // An exchange hands back at once when cancelled.
        if (Shown() == "ITEM_EXCHANGE") {
            auto* exchange = Page<CItemExchangePanel>("ITEM_EXCHANGE");
            if (!exchange->Candidates().empty() && random() % 2 == 0) {
                exchange->OnButton(CInterHarness::Event(kEventDecide, static_cast<int>(random() % exchange->Candidates().size())),
                                   h.Own());
                ExpectHoldersMatchRosters();
            } else {
                h.input.buttons[kButtonCancel] = kButtonReleased;
            }
            h.Frame();
            h.input.buttons.clear();
            h.Frame();
            EXPECT_EQ(Shown(), "ITEM_EQUP");
        }
    }
}

} // namespace
} // namespace VDR::test

namespace VDR::test {
namespace {

using ExchangePageTest = ItemPageTest;

TEST_F(ExchangePageTest, EachOtherCarrierIsAChipAndDecidingOneMovesItsCopy)
{
    Carry(100, 1, {});
    Carry(101, 2, {{kBoot, 0}, {kBoot, 1}});
    Carry(102, 1, {{kBoot, 0}});
    for (int i = 0; i < 3; ++i)
        h.party.progress.AddItem(kBoot);
    CItemEquipPanel* page = OpenItems(100);
    ASSERT_NE(page, nullptr);
    auto* exchange = Page<CItemExchangePanel>("ITEM_EXCHANGE");
    ASSERT_NE(exchange, nullptr);
    Event(page, kEventDecide, 0);
    ASSERT_EQ(Shown(), "ITEM_EXCHANGE");
    EXPECT_FALSE(h.Status()->CancelWatcher()->IsActive());
    EXPECT_EQ(exchange->Candidates(), (std::vector<std::int32_t>{101, 102}));
    EXPECT_EQ(h.Own().GetVariable(CIntermissionContext::kVarUnitsChanged), 1);
    // The chips are the units' own, in the first places; the rest are gone.
    CPanel* charas = exchange->SetCharas();
    ASSERT_NE(charas, nullptr);
    EXPECT_EQ(charas->FindChild("CHIP1"), h.Own().GetUnit(101)->Chip());
    EXPECT_EQ(charas->FindChild("CHIP2"), h.Own().GetUnit(102)->Chip());
    EXPECT_EQ(charas->FindChild("CHIP3"), nullptr);
    auto tip = [&](int id) {
        auto* chip = dynamic_cast<CButton*>(h.Own().GetUnit(id)->Chip()->FindChild("CHIP"));
        return chip ? chip->GetTooltipText() : std::string("?");
    };
    EXPECT_EQ(tip(101), orvascoEngine::Utf8ToSjis("所持数：2"));
    EXPECT_EQ(tip(102), orvascoEngine::Utf8ToSjis("所持数：1"));

    // Pointing at a carrier shows what it would lose.
    exchange->OnButton(CInterHarness::Event(kEventFocus, 0), h.Own());
    EXPECT_TRUE(Offered(exchange, "CHANGE_STATUS"));
    EXPECT_EQ(Look(exchange, "CHANGE_STATUS/MOVE"), 2);
    exchange->OnButton(CInterHarness::Event(kEventLeave, 0), h.Own());
    EXPECT_FALSE(Offered(exchange, "CHANGE_STATUS"));

    notes.codes.clear();
    exchange->OnButton(CInterHarness::Event(kEventDecide, 0), h.Own());
    EXPECT_EQ(notes.codes, (std::vector<int>{1, 3, 2, 4}));
    EXPECT_EQ(h.Own().GetUnit(100)->status.GetItemAtSlot(0), kBoot);
    EXPECT_EQ(h.Own().GetUnit(101)->status.CountItem(kBoot), 1);
    EXPECT_EQ(Holders(kBoot), (std::multiset<std::int32_t>{100, 101, 102}));
    h.Frame();
    EXPECT_EQ(Shown(), "ITEM_EQUP");
    EXPECT_TRUE(h.Status()->CancelWatcher()->IsActive());
    EXPECT_EQ(charas->FindChild("CHIP1"), nullptr);
    ExpectHoldersMatchRosters();
}

// A linked form with a record of its own is shown on its base's record: the copy on its own
// record is held (no copy is free), and the exchange offers only carriers it can reach.
// A carrier whose place the definition of "SET_CHARAS" lacks gets that place made: here the
// definition has "CHIP1" only and the second carrier stands in a new "CHIP2".
TEST_F(ExchangePageTest, ACarriersPlaceTheDefinitionLacksIsMade)
{
    std::string& gui = h.factory->extraGui;
    const std::string places = "<panel name=\"SET_CHARAS\">";
    const std::size_t at = gui.find(places);
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = gui.find("</panel>", at);
    gui.replace(at, end - at, places + "<widget name=\"CHIP1\"><obj/></widget>");
    Carry(100, 1, {});
    Carry(101, 1, {{kBoot, 0}});
    Carry(102, 1, {{kBoot, 0}});
    for (int i = 0; i < 2; ++i)
        h.party.progress.AddItem(kBoot);
    CItemEquipPanel* page = OpenItems(100);
    ASSERT_NE(page, nullptr);
    auto* exchange = Page<CItemExchangePanel>("ITEM_EXCHANGE");
    ASSERT_NE(exchange, nullptr);
    Event(page, kEventDecide, 0);
    ASSERT_EQ(Shown(), "ITEM_EXCHANGE");
    EXPECT_EQ(exchange->Candidates(), (std::vector<std::int32_t>{101, 102}));
    CPanel* charas = exchange->SetCharas();
    ASSERT_NE(charas, nullptr);
    EXPECT_EQ(charas->FindChild("CHIP1"), h.Own().GetUnit(101)->Chip());
    EXPECT_EQ(charas->FindChild("CHIP2"), h.Own().GetUnit(102)->Chip());
    // Deciding the second carrier moves its copy.
    exchange->OnButton(CInterHarness::Event(kEventDecide, 1), h.Own());
    EXPECT_EQ(h.Own().GetUnit(100)->status.GetItemAtSlot(0), kBoot);
    EXPECT_EQ(h.Own().GetUnit(102)->status.GetItemAtSlot(0), -1);
    ExpectHoldersMatchRosters();
}

// An exchange screen without a "SET_CHARAS" place gets one for the carriers' list: found by its
// name, after (so drawn over) everything the definition holds.
TEST_F(ExchangePageTest, AScreenWithoutTheListsPlaceGetsOneOnTop)
{
    std::string& gui = h.factory->extraGui;
    const std::string place = "<widget name=\"SET_CHARAS\"><obj/></widget>";
    const std::size_t at = gui.find(place);
    ASSERT_NE(at, std::string::npos);
    gui.erase(at, place.size());
    Carry(100, 1, {});
    Carry(101, 1, {{kBoot, 0}});
    h.party.progress.AddItem(kBoot);
    CItemEquipPanel* page = OpenItems(100);
    ASSERT_NE(page, nullptr);
    auto* exchange = Page<CItemExchangePanel>("ITEM_EXCHANGE");
    ASSERT_NE(exchange, nullptr);
    Event(page, kEventDecide, 0);
    ASSERT_EQ(Shown(), "ITEM_EXCHANGE");
    auto* screen = dynamic_cast<CPanel*>(exchange->Screen());
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(exchange->SetCharas(), nullptr);
    EXPECT_EQ(screen->FindChild("SET_CHARAS"), exchange->SetCharas());
    for (const char* other : {"SETITEM", "CHANGEITEM"})
        EXPECT_GT(screen->FindChildKey("SET_CHARAS"), screen->FindChildKey(other)) << other;
}

TEST_F(ExchangePageTest, ACopyOnALinkedFormsOwnRecordIsHeldButOffersNoChip)
{
    Carry(kKestrelEx, 1, {});
    Carry(kLossiaEx, 1, {{kBoot, 0}});
    Carry(kDovan, 1, {{kBoot, 0}});
    h.party.progress.AddItem(kBoot);
    h.party.progress.AddItem(kBoot);
    // The build logs that the form is made on its base's record and not again on its own.
    Open(kKestrelEx, kMenuItem, [&] { SetupLogged(); });
    CItemEquipPanel* page = Page<CItemEquipPanel>("ITEM_EQUP");
    ASSERT_NE(page, nullptr);
    auto* exchange = Page<CItemExchangePanel>("ITEM_EXCHANGE");
    ASSERT_NE(exchange, nullptr);
    EXPECT_EQ(FreeItemCopies(h.Own(), kBoot), 0);
    Event(page, kEventDecide, 0);
    ASSERT_EQ(Shown(), "ITEM_EXCHANGE");
    EXPECT_EQ(exchange->Candidates(), (std::vector<std::int32_t>{kDovan}));
    exchange->OnButton(CInterHarness::Event(kEventDecide, 0), h.Own());
    EXPECT_EQ(Holders(kBoot), (std::multiset<std::int32_t>{kKestrelEx, kLossiaEx}));
    ExpectHoldersMatchRosters();
}

TEST_F(ExchangePageTest, TheTargetSlotsOwnItemGoesBackToTheStock)
{
    Carry(100, 1, {{kGem, 0}});
    Carry(101, 1, {{kBoot, 0}});
    h.party.progress.AddItem(kBoot);
    h.party.progress.AddItem(kGem);
    CItemEquipPanel* page = OpenItems(100);
    ASSERT_NE(page, nullptr);
    auto* exchange = Page<CItemExchangePanel>("ITEM_EXCHANGE");
    ASSERT_NE(exchange, nullptr);
    // The item page's choice of BOOT for slot 0.
    h.Own().exchangeSelection = {kBoot, 0};
    h.Own().SetVariable(CIntermissionContext::kVarEquipA, 0);
    h.Status()->OnPanelNotify(kNotifyExchange, h.Own());
    ASSERT_EQ(exchange->Candidates(), (std::vector<std::int32_t>{101}));
    exchange->OnButton(CInterHarness::Event(kEventDecide, 0), h.Own());
    EXPECT_EQ(h.Own().GetUnit(100)->status.GetItemAtSlot(0), kBoot);
    EXPECT_EQ(FreeItemCopies(h.Own(), kGem), 1);
    EXPECT_EQ(h.Own().GetUnit(101)->status.GetItemAtSlot(0), -1);
    ExpectHoldersMatchRosters();
}

TEST_F(ExchangePageTest, CancelHandsBackWithoutChangeAndNoCarrierHandsBackAtOnce)
{
    Carry(100, 1, {});
    Carry(101, 1, {{kBoot, 0}});
    h.party.progress.AddItem(kBoot);
    CItemEquipPanel* page = OpenItems(100);
    ASSERT_NE(page, nullptr);
    Page<CItemExchangePanel>("ITEM_EXCHANGE");
    Event(page, kEventDecide, 0);
    ASSERT_EQ(Shown(), "ITEM_EXCHANGE");
    h.input.buttons[kButtonCancel] = kButtonReleased;
    h.Frame();
    h.input.buttons.clear();
    h.Frame();
    EXPECT_EQ(Shown(), "ITEM_EQUP");
    EXPECT_EQ(h.Own().GetUnit(101)->status.GetItemAtSlot(0), kBoot);
    EXPECT_EQ(h.Own().GetUnit(100)->status.GetItemAtSlot(0), -1);
    EXPECT_TRUE(h.Status()->CancelWatcher()->IsActive());

    // Only the current unit carries it: straight back.
    h.Own().exchangeSelection = {kGem, 0};
    h.Own().SetVariable(CIntermissionContext::kVarEquipA, 0);
    h.Status()->OnPanelNotify(kNotifyExchange, h.Own());
    EXPECT_EQ(Shown(), "ITEM_EQUP");
}

TEST_F(ExchangePageTest, BorrowedChipsGoBackWithTheirKeysAndTheSceneMayEndWhileTheyAreLent)
{
    Carry(100, 1, {});
    Carry(101, 1, {{kBoot, 0}});
    h.party.progress.AddItem(kBoot);
    CItemEquipPanel* page = OpenItems(100);
    ASSERT_NE(page, nullptr);
    CPanel* chip = h.Own().GetUnit(101)->Chip();
    const int key = chip->GetKey();
    CGuiObject* parent = chip->GetParent().get();
    Event(page, kEventDecide, 0);
    ASSERT_EQ(Shown(), "ITEM_EXCHANGE");
    EXPECT_NE(chip->GetParent().get(), parent);
    // Cancelled: the chip is the top menu's again, under its own key, and the top menu rebuilds.
    h.input.buttons[kButtonCancel] = kButtonReleased;
    h.Frame();
    h.input.buttons.clear();
    h.Frame();
    EXPECT_EQ(chip->GetKey(), key);
    EXPECT_EQ(chip->GetParent().get(), parent);
    Event(page, kEventDecide, 0);
    ASSERT_EQ(Shown(), "ITEM_EXCHANGE");
    // Reset again while the chip is lent: the fresh list borrows it anew, the old one gave it back.
    auto* exchange = Page<CItemExchangePanel>("ITEM_EXCHANGE");
    ASSERT_NE(exchange, nullptr);
    exchange->Reset(h.Own());
    EXPECT_NE(chip->GetParent().get(), parent);
    h.input.buttons[kButtonCancel] = kButtonReleased;
    h.Frame();
    h.input.buttons.clear();
    h.Frame();
    EXPECT_EQ(chip->GetKey(), key);
    EXPECT_EQ(chip->GetParent().get(), parent);
    Event(page, kEventDecide, 0);
    ASSERT_EQ(Shown(), "ITEM_EXCHANGE");
    // The harness ends the scene with the page shown: the chips go with their units only.
}

} // namespace
} // namespace VDR::test
