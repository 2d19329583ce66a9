// The forecast panel and the unit condition, support and spirit-effect panels.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "game/gui/gui_switch.h"
#include "game/gui/help_window.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/map/command/command_sources.h"
#include "game/map/events/map_state_list.h"
#include "game/map/command/weapon_select.h"
#include "game/map/view/effect_layer.h"
#include "game/map/view/forecast_panel.h"
#include "game/map/world/map_unit.h"
#include "game/map/states/map_weapon_area_state.h"
#include "game/map/view/map_ring_handler.h"
#include "game/map/view/status_panels.h"
#include "game/map/world/world.h"
#include "game/data/progress_store.h"
#include "game/tables/global_tables.h"
#include "tests/game/gui/recording_root.h"
#include "tests/game/map/map_fixture.h"
#include "tests/game/map/map_services_double.h"

namespace VDR {
namespace {

// Adds the pages in the order given, and that order is their index: with PLAYER, ENEMY, NEUTRAL a
// selected page of 1 is ENEMY. Changing the order in a list changes what the selection checks
// mean. The caller gets a new panel that it has to hand to an owner.
CCtrlPanel* Pages(std::initializer_list<std::pair<const char*, CGuiObject*>> pages)
{
    auto* ctrl = new CCtrlPanel;
    for (auto& [name, page] : pages)
        ctrl->AddChild(page, name);
    return ctrl;
}

// Wraps one child under a name, which gives the two-step paths the tests look up, such as
// "MENTAL/KI_PREVIEW".
CPanel* PanelWith(const char* name, CGuiObject* child)
{
    auto* panel = new CPanel;
    panel->AddChild(child, name);
    return panel;
}

// The counter has to be a CRemainObject, because Max and NumbersShown cast to that type without a
// check.
CGauge* Gauge()
{
    auto* gauge = new CGauge;
    gauge->SetCounter(new CRemainObject);
    return gauge;
}

// The held panel as the map's definitions lay it out.
class ForecastTest : public ::testing::Test {
protected:
    // The held panel of a forecast panel: faction pages, gauges and the information pages.
    static CPanel* MakeHeld()
    {
        // The names here are the ones the tests look the widgets up by, without testing for null.
        // The INFORMATION pages stand in the order of the forecast modes, since the tests compare
        // the selected page with the mode constants.
        auto* held = new CPanel;
        held->AddChild(Pages({{"PLAYER", new CDrawObject}, {"ENEMY", new CDrawObject}, {"NEUTRAL", new CDrawObject}}),
                       "CRAN");
        held->AddChild(new CDrawObject, "UNKNOWN");
        held->AddChild(Gauge(), "HP");
        held->AddChild(Gauge(), "EN");
        held->AddChild(Pages({{"HIT_PERCENT", PanelWith("HIT_PERCENT", new CNumberObject)},
                              {"MENTAL", PanelWith("KI_PREVIEW", new CNumberObject)},
                              {"COUNTER", PanelWith("COUNTER_ACTION", Pages({{"COUNTER", new CDrawObject},
                                                                               {"AVOID", new CDrawObject},
                                                                               {"DEFENCE", new CDrawObject}}))}}),
                       "INFORMATION");
        return held;
    }
    // The starting unit is a revealed enemy with 300 of 300 HP, 70 of 100 EN and 115 morale. EN
    // starts partly used so that a bar of what is left can be told from a full one.
    ForecastTest()
    {
        panel.SetHeld(MakeHeld());
        unit.side = 1;
        unit.status.battle[CBattleValues::kHp] = 300;
        unit.status.battle[CBattleValues::kEn] = 100;
        unit.status.used[CBattleValues::kEn] = 30;
        unit.status.morale = 115;
        unit.placement.revealed = 1;
    }
    CGauge* GaugeOf(const char* name) { return static_cast<CGauge*>(panel.Held()->FindChild(name)); }
    int Max(const char* name) { return static_cast<CRemainObject*>(GaugeOf(name)->GetCounter())->Max().GetValue(); }
    // Reads the visibility of the current value alone; the gauge's bar may be drawn while this
    // number is hidden.
    bool NumbersShown(const char* name)
    {
        return static_cast<CRemainObject*>(GaugeOf(name)->GetCounter())->Current().IsVisible();
    }
    // Without an argument it looks into the fixture's own panel. A panel passed in must already
    // have its held panel set, as Held() is followed without a check.
    CCtrlPanel* Info(CForecastPanel* of = nullptr)
    {
        return static_cast<CCtrlPanel*>((of ? of : &panel)->Held()->FindChild("INFORMATION"));
    }
    int InfoNumber(const char* path, CForecastPanel* of = nullptr)
    {
        return static_cast<CNumberBase*>(Info(of)->FindByPath(path))->GetValue();
    }

    CForecastPanel panel{0};
    CMapUnit unit;
};

// The costs come off what is left, not off the maximum: 120 damage gives 300 - 120 = 180 HP, and
// 70 EN cost gives 70 - 70 = 0. The result is then held within 0 and the maximum, so -50 damage
// gives 350, cut to 300. With INT32_MIN the difference is over two thousand million, more than 32
// bits hold, so it has to be worked out in a wider type before the cut.
TEST_F(ForecastTest, GaugesShowCurrentLessTheCostsWithinZeroAndMaximum)
{
    struct Case {
        int hpDamage, enCost, hp, en;
    } cases[] = {
        {120, 0, 180, 70},
        {0, 70, 300, 0},
        {400, 90, 0, 0},                  // a lethal hit and an EN cost beyond the rest stop at 0
        {-50, 0, 300, 70},                // healing never passes the maximum
        {INT32_MIN, INT32_MIN, 300, 100}, // the difference does not wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hpDamage << " " << c.enCost);
        panel.Fill(unit, kForecastHitRate, 75, c.hpDamage, c.enCost);
        EXPECT_EQ(GaugeOf("HP")->GetValue(), c.hp);
        EXPECT_EQ(Max("HP"), 300);
        EXPECT_EQ(GaugeOf("EN")->GetValue(), c.en);
        EXPECT_EQ(Max("EN"), 100);
        EXPECT_TRUE(NumbersShown("HP"));
    }
}

// What the third argument means depends on the mode: the rate to show for the hit rate, a page
// index for the reaction, and nothing for morale.
TEST_F(ForecastTest, ModesChooseTheInformationLine)
{
    panel.Fill(unit, kForecastHitRate, 75, 0, 0);
    EXPECT_EQ(static_cast<CCtrlPanel*>(panel.Held()->FindChild("CRAN"))->GetSelected(), 1);
    EXPECT_FALSE(panel.Held()->FindChild("UNKNOWN")->IsVisible());
    EXPECT_EQ(Info()->GetSelected(), kForecastHitRate);
    EXPECT_EQ(InfoNumber("HIT_PERCENT/HIT_PERCENT"), 75);
    // The rate reads as figured: past 100, and a sure hit's 200.
    for (int rate : {0, 100, 102, 200}) {
        panel.Fill(unit, kForecastHitRate, rate, 0, 0);
        EXPECT_EQ(InfoNumber("HIT_PERCENT/HIT_PERCENT"), rate);
    }
    panel.Fill(unit, kForecastHitRate, 75, 0, 0);

    // The 75 passed here must not appear: in this mode the number is the unit's own morale, 115.
    panel.Fill(unit, kForecastMorale, 75, 0, 0);
    EXPECT_EQ(Info()->GetSelected(), kForecastMorale);
    EXPECT_TRUE(Info()->IsVisible());
    EXPECT_EQ(InfoNumber("MENTAL/KI_PREVIEW"), 115);

    // The value 2 selects the third reaction page, DEFENCE.
    panel.Fill(unit, kForecastReaction, 2, 40, 10);
    EXPECT_EQ(static_cast<CCtrlPanel*>(Info()->FindByPath("COUNTER/COUNTER_ACTION"))->GetSelected(), 2);
}

// The costs of 120 and 10 are passed but must leave no trace: both bars show their maximum, so the
// EN bar reads 100 and not the 70 that are left, and the numbers are hidden. Otherwise the player
// could read the unit's state off the forecast.
TEST_F(ForecastTest, AnUnrevealedUnitShowsUnknownFullBarsAndNoMorale)
{
    unit.placement.revealed = 0;
    panel.Fill(unit, kForecastMorale, 0, 120, 10);
    EXPECT_TRUE(panel.Held()->FindChild("UNKNOWN")->IsVisible());
    EXPECT_EQ(GaugeOf("HP")->GetValue(), 300);
    EXPECT_EQ(GaugeOf("EN")->GetValue(), 100);
    EXPECT_FALSE(NumbersShown("HP"));
    EXPECT_FALSE(NumbersShown("EN"));
    EXPECT_FALSE(Info()->IsVisible());

    panel.Fill(unit, kForecastHitRate, 60, 0, 0);
    EXPECT_TRUE(Info()->IsVisible()) << "the hit rate is shown whoever the target is";
}

// The function picks the panel by index and has to put up with three gaps: a panel without its
// held panel, an index without a panel, and a null unit. After those calls the left panel must
// still show 33, so none of them fell through to it.
TEST_F(ForecastTest, TheServicesFillReachesThePanelOfTheIndex)
{
    CEffectLayer layer; // owns the panels it holds
    auto* left = new CForecastPanel(0);
    left->SetHeld(MakeHeld());
    layer.SetForecastPanel(0, left);
    layer.SetForecastPanel(1, new CForecastPanel(1));
    FillForecastPanel(layer, 0, &unit, kForecastHitRate, 33, 0, 0);
    EXPECT_EQ(InfoNumber("HIT_PERCENT/HIT_PERCENT", left), 33);
    FillForecastPanel(layer, 1, &unit, kForecastHitRate, 44, 0, 0); // no held panel: nothing
    FillForecastPanel(layer, 2, &unit, kForecastHitRate, 55, 0, 0);
    FillForecastPanel(layer, 0, nullptr, kForecastHitRate, 66, 0, 0);
    EXPECT_EQ(InfoNumber("HIT_PERCENT/HIT_PERCENT", left), 33);
}

// Builds a panel of plain children under the given names. The caller owns it, which is why the
// tests wrap it at once.
CPanel* NamedPanel(std::initializer_list<const char*> names)
{
    auto* panel = new CPanel;
    for (const char* name : names)
        panel->AddChild(new CDrawObject, name);
    return panel;
}

// Joins the names of the visible children with single spaces, in the order of the list passed in
// and not of the panel. A name the panel lacks would be a null pointer here, so the list must
// match the panel.
std::string Shown(const CPanel& panel, std::initializer_list<const char*> names)
{
    std::string out;
    for (const char* name : names)
        if (panel.FindChild(name)->IsVisible())
            out += std::string(out.empty() ? "" : " ") + name;
    return out;
}

// The counters stand in the order of the icon names after BACK, and any count but 0 shows its
// icon: {2, 0, 1, 0, 3} gives ACTION, TOUGH and AVOID. BACK stays shown even for an unrevealed
// unit, whose icons are hidden whatever its counters hold.
TEST(StatusPanels, ConditionShowsTheAilmentsOfARevealedUnit)
{
    std::unique_ptr<CPanel> panel(NamedPanel({"BACK", "ACTION", "MOVE", "TOUGH", "HIT", "AVOID"}));
    auto all = {"BACK", "ACTION", "MOVE", "TOUGH", "HIT", "AVOID"};
    struct Case {
        std::int32_t counters[5];
        bool revealed;
        const char* shown;
    } cases[] = {
        {{0, 0, 0, 0, 0}, true, "BACK"},
        {{2, 0, 1, 0, 3}, true, "BACK ACTION TOUGH AVOID"},
        {{2, 1, 1, 1, 3}, false, "BACK"},
        {{0, 1, 0, 0, 0}, true, "BACK MOVE"},
    };
    // One panel serves the rows in turn, so a fill must also hide what the one before it showed.
    for (const Case& c : cases) {
        FillStatusBoostPanel(*panel, c.counters, c.revealed);
        EXPECT_EQ(Shown(*panel, all), c.shown);
    }
}

// The first count is for ATK icons, the second for DEF icons. A count of 5 shows the two ATK icons
// there are and stops, as there is no third name to find, and a count of 0 hides icons shown by
// the fill before.
TEST(StatusPanels, SupportIconsFollowTheCountsUpToTheNamesThePanelHas)
{
    std::unique_ptr<CPanel> panel(NamedPanel({"BACK", "ENGO_ATK1", "ENGO_ATK2", "ENGO_DEF1", "ENGO_DEF2"}));
    auto all = {"BACK", "ENGO_ATK1", "ENGO_ATK2", "ENGO_DEF1", "ENGO_DEF2"};
    FillSupportIcons(*panel, 1, 2, true);
    EXPECT_EQ(Shown(*panel, all), "BACK ENGO_ATK1 ENGO_DEF1 ENGO_DEF2");
    FillSupportIcons(*panel, 5, 0, true);
    EXPECT_EQ(Shown(*panel, all), "BACK ENGO_ATK1 ENGO_ATK2");
    FillSupportIcons(*panel, 2, 2, false);
    EXPECT_EQ(Shown(*panel, all), "BACK");
}

// Set flags take the icons from ICON1 on without gaps, so two flags anywhere in the 18 use ICON1
// and ICON2. The unused third icon is both hidden and made inactive. The null registry is allowed:
// icons are still shown without it.
TEST(StatusPanels, SpiritIconsFillInTableOrder)
{
    std::unique_ptr<CPanel> panel(NamedPanel({"ICON1", "ICON2", "ICON3"}));
    std::uint8_t flags[18] = {};
    flags[CMapUnitStatus::kFlagSnipe] = 1;
    flags[CMapUnitStatus::kFlagFireball] = 1;
    FillStatusIcons(*panel, flags, nullptr);
    EXPECT_EQ(Shown(*panel, {"ICON1", "ICON2", "ICON3"}), "ICON1 ICON2");
    EXPECT_TRUE(panel->FindChild("ICON1")->IsActive());
    EXPECT_FALSE(panel->FindChild("ICON3")->IsActive());
    // The table turns a flag's index into a spirit id, and the two numberings differ, so a flag
    // index must not be used as a spirit id directly.
    EXPECT_EQ(kEffectFlagSpirits[CMapUnitStatus::kFlagFireball], 0);
    EXPECT_EQ(kEffectFlagSpirits[CMapUnitStatus::kFlagSnipe], 20);

    std::fill(std::begin(flags), std::end(flags), 1); // more flags than icons: the rest are left out
    FillStatusIcons(*panel, flags, nullptr);
    EXPECT_EQ(Shown(*panel, {"ICON1", "ICON2", "ICON3"}), "ICON1 ICON2 ICON3");
}

// A root that records the help topics it is asked to open.
class HelpRoot : public test::CRecordingRoot {
public:
    // Opening and preparing go into separate lists, so a test can tell a topic built ahead from
    // one put before the player.
    void OpenHelp(int topic, CSceneContext&) override { opened.push_back(topic); }
    void PrepareHelp(int topic) override { prepared.push_back(topic); }
    std::vector<int> opened;
    std::vector<int> prepared;
};

TEST(MapHelp, TopicsAreOfferedOnceFromTheServicesStoreAndAfterTheRingsIntro)
{
    // The flag ids are global and may hold entries of an earlier test, so they are cleared before
    // this test adds its own.
    GlobalTables().flagIds.Clear();
    GlobalTables().flagIds.Add("SLG_CHARA_MENU", 0);
    test::CSceneWorld world;
    HelpRoot root;
    world.ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&root, false);
    test::CRecordingMapServices services;
    world.services = &services;
    // A flag of 0 means that the topic has not been offered yet. The first OnRingDone opens topic
    // 5; the second finds it offered and opens nothing.
    services.store.SetFlag("SLG_CHARA_MENU", 0);

    CGuiContainer menu;
    CMapRingHandler handler(menu, 5);
    handler.OnRingDone(0, world);
    handler.OnRingDone(0, world);
    // Neither 29 nor -1 opens anything, so the list still holds the single 5 from the ring.
    ShowHelpOnce(29, world, world.ctx);
    ShowHelpOnce(-1, world, world.ctx);
    EXPECT_EQ(root.opened, std::vector<int>{5});
}

// The states that offer a help topic build it while they set up (their panels are built ahead
// of their first use), so the frame that offers it draws no text; only a topic still to be
// offered, and only the plain weapon choice (the counter's offers none).
TEST(MapHelp, StatesThatOfferATopicHaveItBuiltWhenTheySetUp)
{
    // Each topic gets its flag under its own id, so that one topic's flag cannot answer for
    // another's.
    std::vector<std::string> flags;
    for (int topic = 0; topic < kHelpTopicCount; ++topic)
        flags.push_back(HelpTopicKey(topic));
    GlobalTables().flagIds.Clear();
    for (int i = 0; i < static_cast<int>(flags.size()); ++i)
        GlobalTables().flagIds.Add(flags[i], i);
    test::CSceneWorld world;
    HelpRoot root;
    world.ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&root, false);
    test::CRecordingMapServices services;
    world.services = &services;
    CommandSources sources;
    const struct {
        const char* name;
        std::function<orvascoEngine::ref_ptr<IGuiContainer>()> make;
        std::vector<int> topics;
    } rows[] = {
        {"unit menu", [&] { return MakeMapState(5, world); }, {5}},
        {"move choice", [&] { return MakeMapState(9, world); }, {6}},
        {"target choice (a topic for each kind of weapon)", [&] { return MakeMapState(16, world); }, {8, 12, 11, 10, 17, 18}},
        {"weapon choice", [&] { return MakeMapState(14, world); }, {7}},
        {"counter's weapon choice", [] { return orvascoEngine::ref_ptr<IGuiContainer>(new CWeaponSelectState(true), true); }, {}},
        {"attack check", [&] { return MakeMapState(17, world); }, {9}},
        {"turn menu", [&] { return MakeMapState(39, world); }, {19}},
        {"sortie", [&] { return MakeMapState(54, world, sources); }, {2, 3}},
        {"spirit menu", [&] { return MakeMapState(26, world, sources); }, {16}},
        {"map weapon's area (a topic for each shape)", [] { return orvascoEngine::ref_ptr<IGuiContainer>(new CMapWeaponAreaState(), true); }, {13, 14, 15}},
    };
    for (const auto& row : rows) {
        orvascoEngine::ref_ptr<IGuiContainer> state = row.make();
        ASSERT_TRUE(state) << row.name;
        // Two passes over the same state: with the flags at 0 Reset must prepare exactly the row's
        // topics in that order, and with the flags at 1 none. The flags are written before each
        // Reset because the check is made while the state sets up.
        for (const std::string& flag : flags)
            services.store.SetFlag(flag, 0);
        root.prepared.clear();
        state->Reset(world);
        EXPECT_EQ(root.prepared, row.topics) << row.name;
        // This list is not cleared between rows, so it also shows that no earlier Reset opened a
        // topic.
        EXPECT_TRUE(root.opened.empty()) << row.name;

        for (const std::string& flag : flags)
            services.store.SetFlag(flag, 1);
        root.prepared.clear();
        state->Reset(world);
        EXPECT_TRUE(root.prepared.empty()) << row.name << ": its help was offered already";
    }
}

// The wanted position is asked of the world after the acting unit is set, as it is that unit's
// place on the screen. The pointer starts at -99 so that it cannot match by chance, and a single
// call has to bring it all the way.
TEST(MapFocus, ThePointerGoesToTheActingUnitAtOnce)
{
    test::CSceneWorld world;
    test::BuildMap(&world, test::Line(3));
    test::CMapInput input;
    world.ctx.input = &input;
    test::PlaceUnit(&world, 3, 0, 2);
    world.SetVariable(world_var::kActingUnit, 3);
    int x = 0, y = 0;
    ASSERT_TRUE(world.GetTargetScreenPos(0, &x, &y));
    input.x = input.y = -99;
    MoveCursorToFocus(world, world.ctx);
    EXPECT_EQ(std::make_pair(input.x, input.y), std::make_pair(x, y));
}

} // namespace
} // namespace VDR
