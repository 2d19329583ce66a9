// The weapon, chapter and totals fillers on panels built in code the way the definitions build
// them: named children, control panels with named pages, numbers and texts.
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/sjis_text.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/data/weapon.h"
#include "game/gui/weapon_fillers.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "game/tables/global_tables.h"

namespace VDR {
namespace {

// Builds a control panel with one child per name, added in the order given. With numbers set, each
// child is a bare number that a test can read back as the current page. The pointer comes back
// raw, so the caller must take it over: a test either wraps it in a unique_ptr or adds it to a
// parent panel.
CCtrlPanel* Pages(std::initializer_list<const char*> names, bool numbers = false)
{
    auto* c = new CCtrlPanel();
    for (const char* n : names) {
        if (numbers) {
            c->AddChild(new CNumberObject(), n);
        } else {
            auto* page = new CPanel();
            page->AddChild(new CNumberObject(), "MIN");
            page->AddChild(new CNumberObject(), "MAX");
            c->AddChild(page, n);
        }
    }
    return c;
}

// Writes the kind into the definition as well as passing it to CreateWeapon, so the two agree
// whatever definition a newly created weapon starts with.
std::unique_ptr<CWeapon> Weapon(int kind)
{
    auto w = CreateWeapon(kind);
    w->definition.kind = kind;
    return w;
}

TEST(WeaponFillersTest, NumbersAsText)
{
    EXPECT_EQ(NumberToString(0), "0");
    EXPECT_EQ(NumberToString(-5), "-5");
    EXPECT_EQ(NumberToString(4500), "4500");
    // The lowest 64-bit value has no positive counterpart, so a conversion that negates first and
    // then prints the digits would overflow here.
    EXPECT_EQ(NumberToString(INT64_MIN), "-9223372036854775808");
}

// The detail's numbers, each from its own figure: the hit and critical corrections with their
// plus sign, ammunition, EN and morale as the caller has them and as the weapon asks.
TEST(WeaponFillersTest, DetailNumbersEachFromItsFigureAndTheCorrectionsSigned)
{
    CPanel panel;
    // The order matters: the loop below pairs names[i] with values[i], and the first two entries
    // are the ones expected to carry a plus sign.
    const char* names[] = {"HIT", "CT", "TAMA_MAX", "TAMA_NOW", "EN_NOW", "EN_SPEND", "KI_NOW", "KI_WANT"};
    for (const char* name : names)
        panel.AddChild(new CNumberObject(), name);
    // All eight figures differ, so a number filled from the wrong field fails the test. The
    // current EN (87) and morale (105) come in as arguments, while the cost (20) and the needed
    // morale (110) come from the definition.
    auto w = Weapon(weapon_kind::FIGHT);
    w->definition.hitCorrection = 15;
    w->definition.criticalCorrection = -5;
    w->definition.ammunition = 4;
    w->currentAmmo = 3;
    w->definition.enCost = 20;
    w->definition.moraleNeed = 110;
    FillWeaponDetail(panel, *w, 87, 105);
    const int values[] = {15, -5, 4, 3, 87, 20, 105, 110};
    for (size_t i = 0; i < std::size(names); ++i) {
        auto* n = dynamic_cast<CNumberBase*>(panel.FindChild(names[i]));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->GetValue(), values[i]) << names[i];
        // The plus sign is a setting of the number and not of its value: CT has it although it
        // holds -5, and the other six must not have it.
        EXPECT_EQ(n->IsShowPlus(), i < 2) << names[i];
    }
}

TEST(WeaponFillersTest, AttributePagesFollowTheFlags)
{
    struct Row {
        bool p, m, t, f;
        const char* page;
    };
    // The t flag drops out of the name once m is set: p, m and t give "PM". The f flag puts an F
    // in front, except beside p and t without m, where the name stays "PT" with or without it. No
    // flags give an empty name.
    const Row rows[] = {
        {0, 0, 0, 0, ""},   {1, 1, 1, 0, "PM"}, {1, 1, 1, 1, "FPM"}, {1, 0, 1, 0, "PT"}, {1, 0, 1, 1, "PT"},
        {1, 0, 0, 0, "P"},  {1, 0, 0, 1, "FP"}, {0, 1, 1, 0, "M"},   {0, 1, 0, 1, "FM"}, {0, 0, 1, 0, "T"},
        {0, 0, 1, 1, "FT"}, {0, 0, 0, 1, "F"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(WeaponAttrPageName(r.p, r.m, r.t, r.f), r.page) << r.p << r.m << r.t << r.f;
    std::unique_ptr<CCtrlPanel> pmt(Pages({"P", "PM", "FPM"}, true));
    // No flags and a name without a page both end in -1, so a caller cannot tell the two apart by
    // the result.
    EXPECT_EQ(GetWeaponAttrIcon(0, 0, 0, 0, *pmt), -1);
    EXPECT_EQ(GetWeaponAttrIcon(1, 1, 1, 1, *pmt), pmt->FindChildKey("FPM"));
    EXPECT_EQ(GetWeaponAttrIcon(0, 1, 0, 0, *pmt), -1);  // a page the panel lacks
}

TEST(WeaponFillersTest, RangePicturesByMinimumAndMaximum)
{
    // The single-distance page is itself a number, while the two-distance pages are panels holding
    // MIN and MAX. The filler therefore has to write to a different kind of object depending on
    // the page it selects.
    std::unique_ptr<CCtrlPanel> pic(new CCtrlPanel());
    pic->AddChild(new CNumberObject(), "RANGE1");
    for (const char* n : {"RANGE1_1", "RANGE1_2"}) {
        auto* page = new CPanel();
        page->AddChild(new CNumberObject(), "MIN");
        page->AddChild(new CNumberObject(), "MAX");
        pic->AddChild(page, n);
    }
    // Equal ends select the single-number page, which shows the shared distance 3.
    FillRangePicture(*pic, 3, 3);
    EXPECT_EQ(pic->GetSelected(), pic->FindChildKey("RANGE1"));
    EXPECT_EQ(dynamic_cast<CNumberObject*>(pic->GetCurrentPage())->GetValue(), 3);
    FillRangePicture(*pic, 1, 9);
    EXPECT_EQ(pic->GetSelected(), pic->FindChildKey("RANGE1_1"));
    auto* page = dynamic_cast<IPanel*>(pic->GetCurrentPage());
    EXPECT_EQ(dynamic_cast<CNumberObject*>(page->FindChild("MIN"))->GetValue(), 1);
    EXPECT_EQ(dynamic_cast<CNumberObject*>(page->FindChild("MAX"))->GetValue(), 9);
    // Only the maximum changes from the call before, 9 to 10, and that moves the choice from
    // RANGE1_1 to RANGE1_2: the page depends on whether the maximum has one digit or two.
    FillRangePicture(*pic, 1, 10);
    EXPECT_EQ(pic->GetSelected(), pic->FindChildKey("RANGE1_2"));
}

TEST(WeaponFillersTest, KindIconAddsThePositionOnlyWhereAPageIs)
{
    CPanel panel;
    CCtrlPanel* icon = Pages({"KAKUTOU1", "KAKUTOU2", "MAJUTSU1"}, true);
    panel.AddChild(icon, "ICON");
    panel.AddChild(Pages({"P"}, true), "PMT");
    auto* cross = new CNumberObject();
    panel.AddChild(cross, "PEKE");
    auto w = Weapon(weapon_kind::FIGHT);
    w->definition.p = true;
    // The position counts from the kind's first page: FIGHT starts at KAKUTOU1, so position 1
    // lands on KAKUTOU2.
    FillWeaponIcon(panel, *w, 1);
    EXPECT_EQ(icon->GetSelected(), icon->FindChildKey("KAKUTOU2"));
    EXPECT_FALSE(icon->IsActive());
    EXPECT_FALSE(cross->IsVisible());
    // The icon still has KAKUTOU2 selected from the call before, so the expected -1 also proves
    // that an old choice is cleared and not left standing.
    FillWeaponIcon(panel, *w, 5);  // past the pages
    EXPECT_EQ(icon->GetSelected(), -1);
    auto cure = Weapon(weapon_kind::CURE);  // no "CURE" page
    FillWeaponIcon(panel, *cure, 0);
    EXPECT_EQ(icon->GetSelected(), -1);
}

TEST(WeaponFillersTest, EffectTexts)
{
    struct Row {
        const char* name;
        int kind;
        bool mapWeapon;
        int shape;
        bool friends;
        std::string expected;
        bool shown;
    };
    // The shape picks the field wording: 0 centred on the user, 1 a line, 2 thrown. Every row has
    // a field size of 4, but only the thrown text prints it. Without the map flag no field wording
    // appears, yet the refill row still shows the text of its kind.
    const Row rows[] = {
        {"centre", weapon_kind::FIGHT, true, 0, true, SJIS("自分中心型\n味方にあたらない"), true},
        {"cure line", weapon_kind::CURE, true, 1, true,
         SJIS("現在のLvに応じて\n味方のHPを回復します\nライン型　味方にあたらない"), true},
        {"thrown", weapon_kind::FIGHT, true, 2, false, SJIS("投げ込み型\n投げ込み範囲：") + "4" + SJIS("　"), true},
        {"stat-up off foes", weapon_kind::STATUS, true, 0, true, SJIS("自分中心型　敵にあたらない"), true},
        {"plain", weapon_kind::FIGHT, false, 0, false, "", false},
        {"refill", weapon_kind::REFILL, false, 0, false, SJIS("味方のEN・弾数を\n全回復します\n"), true},
    };
    for (const Row& r : rows) {
        auto w = Weapon(r.kind);
        w->definition.f = r.mapWeapon;
        w->definition.fieldShape = r.shape;
        w->definition.fieldFriend = r.friends;
        w->definition.fieldSize = 4;
        // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
        // fails in either direction.
        bool shown = !r.shown;
        EXPECT_EQ(SpecialEffectText(*w, &shown), r.expected) << r.name;
        EXPECT_EQ(shown, r.shown) << r.name;
    }
}

TEST(WeaponFillersTest, ARowWithoutIconShowsTheNameBold)
{
    for (bool withIcon : {false, true}) {
        CPanel row;
        auto* name = new CTextObject();
        // A weight other than bold is set beforehand, so the row with an icon can be seen to keep
        // 300 while the one without changes to 700.
        name->Renderer().SetWeight(300);
        row.AddChild(name, "WEAPONNAME");
        auto* atk = new CNumberObject();
        row.AddChild(atk, "ATK");
        auto* height = new CNumberObject();
        row.AddChild(height, "HEIGHT");
        auto w = Weapon(weapon_kind::FIGHT);
        w->definition.name = "Lance";
        w->definition.power = 1200;
        w->definition.height = 3;
        FillWeaponSummary(row, *w, withIcon);
        EXPECT_EQ(name->GetLabelText(), "Lance");
        EXPECT_EQ(name->Renderer().GetWeight(), withIcon ? 300 : 700);
        EXPECT_EQ(atk->GetValue(), 1200);
        // Compared with the weapon's own computed reach and not with the 3 set above, because the
        // row shows what GetHeightReach returns.
        EXPECT_EQ(height->GetValue(), w->GetHeightReach(false));
    }
}

TEST(WeaponFillersTest, SpecialWeaponsByName)
{
    // A special weapon is recognised through the id table: the name is registered under 8801 and
    // the weapon carries the same id.
    GlobalTables().weaponIds.Add("VERANTHE", 8801);
    auto w = Weapon(weapon_kind::FIGHT);
    w->definitionId = 8801;
    bool shown = false;
    EXPECT_EQ(SpecialEffectText(*w, &shown), SJIS("すべての基礎能力+5\n"));
    EXPECT_TRUE(shown);
    // A weapon without a definition id is none of the special weapons the table lacks.
    w->definitionId = -1;
    // The flag is still true from the call before, so this call has to write false itself.
    EXPECT_EQ(SpecialEffectText(*w, &shown), "");
    EXPECT_FALSE(shown);
}

TEST(WeaponFillersTest, StatUpAndStatusTexts)
{
    auto w = Weapon(weapon_kind::STATUS);
    w->definition.moraleChange = 10;
    // Morale alone comes out without a separator or a line break.
    EXPECT_EQ(StatUpText(*w), SJIS("気力+") + "10");
    // Bonuses are laid out two to a line, counting only those shown. The zero hit bonus takes no
    // place, so avoidance opens the second line and pairs with defence. Morale comes last, on its
    // own line.
    w->definition.statusBonus[CFundValues::kStrength] = 5;
    w->definition.statusBonus[CFundValues::kMagic] = 5;
    w->definition.statusBonus[CFundValues::kHit] = 0;  // left out
    w->definition.statusBonus[CFundValues::kAvoid] = 5;
    w->definition.statusBonus[CFundValues::kDefence] = 5;
    w->definition.statusBonus[CFundValues::kSp] = 9;  // never shown
    EXPECT_EQ(StatUpText(*w), SJIS("腕力+") + "5" + SJIS("・") + SJIS("魔力+") + "5\n" + SJIS("回避+") + "5" + SJIS("・") +
                                  SJIS("防御+") + "5\n" + SJIS("気力+") + "10");

    auto c = Weapon(weapon_kind::MAGIC_COND);
    // Target 6 words the change as morale. The sign selects the wording and only the magnitude is
    // printed, so -10 reads as a decrease of 10.
    c->definition.conditionTarget = 6;
    c->definition.conditionValue = -10;
    EXPECT_EQ(StatusEffectText(*c), SJIS("気力を") + "10" + SJIS("減少させる\n"));
    // The magnitude 2147483648 does not fit in an int, so the sign has to be dropped in a wider
    // type.
    c->definition.conditionValue = INT_MIN;
    EXPECT_EQ(StatusEffectText(*c), SJIS("気力を") + "2147483648" + SJIS("減少させる\n"));
    // For target 0 the value is a count of actions lost, printed in front of the text.
    c->definition.conditionTarget = 0;
    c->definition.conditionValue = 2;
    EXPECT_EQ(StatusEffectText(*c), "2" + SJIS("回行動不能にする\n"));
}

TEST(WeaponFillersTest, ChapterPanelDigitsLevelAndTraining)
{
    // The flag names get their ids before the progress store is asked to set flags by these names
    // further down.
    GlobalTables().flagIds.Add("VICTORY", 9001);
    GlobalTables().flagIds.Add("HANDOVER", 9002);
    GlobalTables().flagIds.Add("ENEMY_TRAIN", 9003);
    CPanel panel;
    CCtrlPanel* number = Pages({"1_DIGIT", "2_DIGIT"}, true);
    panel.AddChild(number, "CHAPTER_NUMBER");
    CCtrlPanel* level = new CCtrlPanel();
    level->AddChild(new CNumberObject(), "EASY");
    level->AddChild(new CNumberObject(), "HARD");
    panel.AddChild(level, "GAMELEVEL");
    auto* mark = new CNumberObject();
    panel.AddChild(mark, "TEKI_YOUSEI");
    auto* train = new CTextObject();
    panel.AddChild(train, "TEKI_YOUSEI_NUM");
    panel.AddChild(new CPanel(), "BP_ALL");  // not a number: skipped

    CScenarioEntry entry;
    entry.chapter = 9;
    CProgressStore progress;
    progress.Summary().ints[6] = 77;
    // Only the totals filler has run when the chapter number, level and mark are checked, so it
    // must fill the chapter part too. Chapter 9 takes the one-digit page.
    FillCampaignTotals(panel, &entry, &progress);
    EXPECT_EQ(number->GetSelected(), number->FindChildKey("1_DIGIT"));
    EXPECT_EQ(dynamic_cast<CNumberObject*>(number->GetCurrentPage())->GetValue(), 9);
    EXPECT_EQ(level->GetSelected(), 0);
    EXPECT_FALSE(mark->IsVisible());

    entry.chapter = 10;
    progress.SetFlag("VICTORY", 1);
    progress.SetFlag("HANDOVER", 2);
    // The same panel is filled again, so each result must replace the earlier one: chapter 10
    // moves to the two-digit page, the level goes from the first page to the second, and the
    // hidden mark appears.
    FillChapterPanel(panel, &entry, &progress, 0);
    EXPECT_EQ(number->GetSelected(), number->FindChildKey("2_DIGIT"));
    EXPECT_EQ(level->GetSelected(), 1);
    EXPECT_TRUE(mark->IsVisible());
    EXPECT_EQ(train->GetLabelText(), "-1");  // no training flag yet
    progress.SetFlag("ENEMY_TRAIN", 3);
    FillChapterPanel(panel, &entry, &progress, 0);
    EXPECT_EQ(train->GetLabelText(), "3");
}

} // namespace
} // namespace VDR
