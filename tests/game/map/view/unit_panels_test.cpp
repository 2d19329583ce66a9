// The unit panel fillers and the status panel state (map state 51).
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/data/inter_unit_status.h"
#include "game/data/progress_store.h"
#include "game/data/spirit_effects.h"
#include "engine/files/data_file.h"
#include "game/defs/face_source.h"
#include "game/gui/ability_look.h"
#include "game/gui/face_object.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "game/map/view/map_view.h"
#include "game/map/states/state_table.h"
#include "game/map/states/status_panel_state.h"
#include "game/map/view/unit_fillers.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/recording_root.h"
#include "tests/game/map/map_fixture.h"
#include "tests/game/map/map_services_double.h"

namespace VDR {
namespace {

// A level is appended when the skill is one that has levels and the value is not 0. So skill 4
// with 2 gives "COUNTER2" and with 0 just "COUNTER", while skill 7 ignores its 3. Id 0 is a real
// skill with levels, and -1 is an empty entry that gets no number.
TEST(UnitFillers, LevelsFollowOnlyTheSkillsWithLevels)
{
    struct Case {
        int id, value;
        const char* text;
    } cases[] = {{4, 2, "COUNTER2"}, {4, 0, "COUNTER"}, {7, 3, "COUNTER"}, {18, 1, "COUNTER1"},
                 {50, 2, "COUNTER2"}, {0, 9, "COUNTER9"}, {-1, 5, "COUNTER"}};
    for (const Case& c : cases) {
        // AppendSkillEntryLevel changes the string in place, so each case starts from a fresh one.
        std::string text = "COUNTER";
        AppendSkillEntryLevel(CIdValue(c.id, c.value), text);
        EXPECT_EQ(text, c.text) << c.id << " " << c.value;
    }
}

// A spirit row shows the SP that using the spirit takes: 4/5 of the slot's cost, rounded down,
// with CONCENT, and no floor but SPY's 1.
TEST(UnitFillers, TheShownSpiritCostIsWhatIsPaid)
{
    // With concent, 4 x 4 / 5 = 3.2 shows 3 and 1 x 4 / 5 shows 0, while SPY is raised to 1 even
    // from a cost of 0. 536870912 x 4 is 2147483648, one more than a 32-bit int holds, so the
    // product has to be worked out in a wider type.
    struct Case {
        int spirit, cost;
        bool concent;
        int shown;
    } cases[] = {
        {spirit::TOUGH, 4, true, 3},  {spirit::TOUGH, 4, false, 4}, {spirit::TOUGH, 1, true, 0},
        {spirit::TOUGH, 1, false, 1}, {spirit::TOUGH, 0, false, 0}, {spirit::SPY, 1, true, 1},
        {spirit::SPY, 0, false, 1},   {spirit::SPY, 10, true, 8},
        // Costs come from data: the largest ones keep their value instead of wrapping.
        {spirit::TOUGH, INT32_MAX, true, 1717986917}, {spirit::TOUGH, 536870912, true, 429496729},
        {spirit::TOUGH, INT32_MAX, false, INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownSpiritCost(c.spirit, c.cost, c.concent), c.shown) << c.spirit << " " << c.cost << " " << c.concent;
}

// The numbers on the map are the maximum less the used part: MOVE 5 - 2 = 3 and QUICK 90 - 10 =
// 80. The values differ from each other so that a number put in the wrong widget would show.
TEST(UnitFillers, BattleStatsAndTheFiftyKillMark)
{
    CPanel panel;
    for (const char* name : {"MOVE", "JUMP", "QUICK", "TOUGH", "PENALTY", "GEKITSUI"})
        panel.AddChild(new CNumberObject, name);
    panel.AddChild(new CDrawObject, "GOLD_KINOKO");
    // The page order is what nature counts by: 2 is the third page, TIMID.
    auto* nature = new CCtrlPanel;
    for (const char* page : {"CALM", "BRAVE", "TIMID"})
        nature->AddChild(new CDrawObject, page);
    panel.AddChild(nature, "CHARACTER");
    CMapUnitStatus status;
    status.battle[CBattleValues::kMove] = 5;
    status.used[CBattleValues::kMove] = 2;
    status.battle[CBattleValues::kJump] = 4;
    status.battle[CBattleValues::kQuick] = 90;
    status.used[CBattleValues::kQuick] = 10;
    status.battle[CBattleValues::kTough] = 70;
    status.penalty = 6;
    status.nature = 2;
    // 49 comes first and must keep the mark hidden; 50 is the first count that shows it. The
    // checks after the loop read the panel as the second fill left it, which is why GEKITSUI is
    // 50.
    for (int kills : {49, 50}) {
        status.killCount = kills;
        FillUnitBattleStats(panel, status);
        EXPECT_EQ(panel.FindChild("GOLD_KINOKO")->IsVisible(), kills == 50) << kills;
    }
    // Each number shows its own value, what is left of it on the map.
    const std::pair<const char*, int> shown[] = {{"MOVE", 3}, {"JUMP", 4}, {"QUICK", 80}, {"TOUGH", 70},
                                                 {"PENALTY", 6}, {"GEKITSUI", 50}};
    for (const auto& [name, value] : shown)
        EXPECT_EQ(static_cast<CNumberBase*>(panel.FindChild(name))->GetValue(), value) << name;
    EXPECT_EQ(nature->GetSelected(), 2);
}

class ListFillTest : public ::testing::Test {
protected:
    // The name under -1 is what an empty spirit slot shows. It goes into the global tables, so it
    // is still there after the test.
    ListFillTest() { GlobalTables().spiritNames[-1] = "--------"; }
    // The rows are named ROW0, ROW1 and so on, and Label finds them again by the keys 0, 1 and so
    // on that follow the order of adding. The caller owns the list.
    static CPanel* TextRows(int n)
    {
        auto* list = new CPanel;
        for (int i = 0; i < n; ++i)
            list->AddChild(new CHoverText, "ROW" + std::to_string(i));
        return list;
    }
    static std::string Label(CPanel& list, int i)
    {
        // The key must exist and the row must be a text widget, since neither is checked.
        return static_cast<CTextObject*>(list.FindChildByKey(i))->GetLabelText();
    }
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CFillerRegistries regs;
};

// The rows run through the status's own two skills and then the roster's one. The labels hold the
// level: 2 for skill 4, empty for skill 30 with its level of 0, and 1 for skill 18. The fourth row
// has no skill and must be hidden.
TEST_F(ListFillTest, BetweenMapsTheStatusSkillsComeBeforeTheTrainedOnes)
{
    std::unique_ptr<CPanel> list(TextRows(4));
    CInterUnitStatus status;
    status.skillLevels = {CIdValue(4, 2), CIdValue(30, 0)};
    status.roster = orvascoEngine::make_ref<CRosterRecord>(1);
    status.roster->skillLevels = {CIdValue(18, 1)};
    FillSkillList(*list, status, regs);
    EXPECT_EQ(Label(*list, 0), "2");
    EXPECT_EQ(Label(*list, 1), "");
    EXPECT_EQ(Label(*list, 2), "1");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->FindChildByKey(i)->IsVisible(), i < 3) << i;

    // Three skills meet two rows: the third is dropped, and the fill must not reach for a row that
    // is not there.
    std::unique_ptr<CPanel> shortList(TextRows(2)); // rows the list lacks are left out
    FillSkillList(*shortList, status, regs);
    EXPECT_EQ(Label(*shortList, 1), "");
}

// A slot keeps its own row: with slots 0 and 2 filled, row 1 stays empty and slot 2 does not move
// up. An empty row hides its icon and cost but still shows the name held for -1.
TEST_F(ListFillTest, SpiritRowsShowCostNameAndIconOnlyForFilledSlots)
{
    CPanel list;
    for (int i = 0; i < 6; ++i) {
        auto* row = new CPanel;
        row->AddChild(new CHoverGraphic, "ICON");
        row->AddChild(new CNumberObject, "SP_SPEND");
        row->AddChild(new CTextObject, "SPIRITNAME");
        list.AddChild(row, "ROW" + std::to_string(i));
    }
    CMapUnitStatus status;
    // Slots are set to -1 by hand because 0 is a valid spirit id and would not read as empty.
    for (CIdValue& slot : status.spirits)
        slot = CIdValue(-1, 0);
    status.spirits[0] = CIdValue(3, 4);
    status.spirits[2] = CIdValue(5, 1);
    // This skill lowers the costs below: 4 becomes 16 / 5 = 3 and 1 becomes 4 / 5 = 0. A cost of 0
    // is still shown, as the slot is filled.
    status.skillLevels = {CIdValue(20, 1)}; // CONCENT
    GlobalTables().spiritNames[3] = "TOUGH";
    // Each filled slot's icon is its own spirit's look (the look's tip tells them apart).
    CSpiritRegistry spirits;
    CGuiDef& looks = InstallAbilityLook(spirits);
    spirits.Load("no_spirit_icons.xml");
    ASSERT_TRUE(looks.Parse("<interface><graphic name=\"TOUGH_G\"><symbol name=\"NONE\"/><popup>tough</popup></graphic>"
                            "<graphic name=\"CONCENT_G\"><symbol name=\"NONE\"/><popup>concent</popup></graphic></interface>"));
    regs.spirits = &spirits;
    FillSpiritList(list, status, regs);
    auto row = [&](int i) { return static_cast<CPanel*>(list.FindChildByKey(i)); };
    EXPECT_TRUE(row(0)->IsActive());
    EXPECT_EQ(static_cast<CNumberBase*>(row(0)->FindChild("SP_SPEND"))->GetValue(), 3);
    EXPECT_EQ(static_cast<CNumberBase*>(row(2)->FindChild("SP_SPEND"))->GetValue(), 0);  // 1 x 4 / 5, as paid
    EXPECT_TRUE(row(0)->FindChild("ICON")->IsVisible());
    EXPECT_EQ(static_cast<CTextObject*>(row(0)->FindChild("SPIRITNAME"))->GetLabelText(), "TOUGH");
    EXPECT_FALSE(row(1)->FindChild("ICON")->IsVisible());
    EXPECT_FALSE(row(1)->FindChild("SP_SPEND")->IsVisible());
    // The tooltip is read through the icon's hover area, the one place here where the looks of two
    // spirits can be told apart.
    auto tip = [&](int i) { return static_cast<CHoverGraphic*>(row(i)->FindChild("ICON"))->Area().GetTooltipText(); };
    EXPECT_EQ(tip(0), "tough");
    EXPECT_EQ(tip(1), "");
    EXPECT_EQ(tip(2), "concent");
    EXPECT_EQ(static_cast<CTextObject*>(row(1)->FindChild("SPIRITNAME"))->GetLabelText(), "--------");
}

// An item with a value of 0 still takes a row, so two items use two of three rows and hide the
// last. Between maps the items come from the roster record, and three items fill three rows
// exactly, where reaching for a fourth row would go past the end.
TEST_F(ListFillTest, EveryCarriedItemTakesOneRowOnTheMapAndBetweenMaps)
{
    testfixture::ScopedLogCapture log;
    auto rows = [](int n) {
        auto* list = new CPanel;
        for (int i = 0; i < n; ++i)
            list->AddChild(new CHoverGraphic, "ROW" + std::to_string(i));
        return list;
    };
    auto shown = [](CPanel& list, int n) {
        int count = 0;
        for (int i = 0; i < n; ++i)
            count += list.FindChildByKey(i)->IsVisible() ? 1 : 0;
        return count;
    };
    CMapUnitStatus onMap;
    onMap.items = {CIdValue(5, 1), CIdValue(9, 0)};
    CInterUnitStatus between;
    between.roster = orvascoEngine::make_ref<CRosterRecord>(1);
    between.roster->items = {CIdValue(5, 1), CIdValue(9, 0), CIdValue(14, 2)};
    std::unique_ptr<CPanel> three(rows(3));
    FillItemList(*three, onMap, regs);
    EXPECT_EQ(shown(*three, 3), 2);
    EXPECT_FALSE(three->FindChildByKey(2)->IsVisible());
    // As many items as rows: every row used, none missing.
    std::unique_ptr<CPanel> exact(rows(3));
    FillItemList(*exact, between, regs);
    EXPECT_EQ(shown(*exact, 3), 3);
    // The message is built only when the check fails, so front() is not called on an empty list.
    // The capture stands at the top of the test because it has to be in place before the fills.
    EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();
}

// The header panel as the map's definitions lay it out.
IPanel* Header()
{
    // Two levels: the outer panel holds "STATUS", and the gauges, numbers, name and side pages lie
    // inside that. The caller owns the result, and a FACE widget can be added to the outer panel
    // by a test that needs one.
    auto* panel = new CPanel;
    auto* inner = new CPanel;
    auto* colour = new CCtrlPanel;
    for (const char* page : {"PLAYER", "ENEMY", "NEUTRAL"})
        colour->AddChild(new CDrawObject, page);
    inner->AddChild(colour, "CRAN");
    inner->AddChild(new CGraphicObject, "NAME");
    for (const char* gauge : {"HP", "EN", "SP"}) {
        auto* g = new CGauge;
        // The fillers' tests cast this counter to CRemainObject to see whether the number is
        // shown.
        g->SetCounter(new CRemainObject);
        inner->AddChild(g, gauge);
    }
    for (const char* number : {"LV", "NEXT", "KIRYOKU"})
        inner->AddChild(new CNumberObject, number);
    panel->AddChild(inner, "STATUS");
    return panel;
}

// Known, the HP gauge reads 300 - 120 = 180 with its number; not known, it reads the full 300
// without one, and level and morale are hidden. The side's page is shown in both cases. The known
// fill runs first on the same panel, so the second must take back what the first one showed.
TEST(UnitFillers, AMapHeaderHidesWhatIsNotKnown)
{
    std::unique_ptr<IPanel> panel(Header());
    CMapUnit unit;
    unit.side = 1;
    unit.status.battle[CBattleValues::kHp] = 300;
    unit.status.used[CBattleValues::kHp] = 120;
    unit.status.level = 7;
    // This context has no game root, so the header must also fill where no name plate can be
    // looked up.
    CSceneContext ctx;
    auto* inner = static_cast<IPanel*>(panel->FindChild("STATUS"));
    auto gauge = [&](const char* name) { return static_cast<CGauge*>(inner->FindChild(name)); };
    for (bool known : {true, false}) {
        SCOPED_TRACE(known);
        FillMapUnitHeader(*panel, unit, ctx, known);
        EXPECT_EQ(static_cast<CCtrlPanel*>(inner->FindChild("CRAN"))->GetSelected(), 1);
        EXPECT_EQ(gauge("HP")->GetValue(), known ? 180 : 300);
        EXPECT_EQ(static_cast<CRemainObject*>(gauge("HP")->GetCounter())->Current().IsVisible(), known);
        EXPECT_EQ(inner->FindChild("LV")->IsVisible(), known);
        EXPECT_EQ(inner->FindChild("KIRYOKU")->IsVisible(), known);
    }
    // Read after the fill that hid it: the widget is out of sight but keeps the level it was
    // given.
    EXPECT_EQ(static_cast<CNumberBase*>(inner->FindChild("LV"))->GetValue(), 7);
}

// A root whose face table knows the name plate of face 0 alone (40 pixels wide) and whose
// overlay symbols hold "UNKNOWN_G" (a plate 7 pixels wide) or not.
class NamePlateRoot : public test::CRecordingRoot, public IFaceSource {
public:
    explicit NamePlateRoot(bool unknownPlate)
    {
        // The rectangle runs from 0 to 7, which makes the unknown plate 7 pixels wide, unlike the
        // 40 of face 0, so a width alone tells which plate is shown.
        m_sprites = "<spritedef><sprite name=\"UNKNOWN\"><plane name=\"p\"/>"
                    "<rect left=\"0\" top=\"0\" right=\"7\" bottom=\"5\"/></sprite></spritedef>";
        // The registered file is read from this string's memory. The string is a member and the
        // destructor unregisters the file before members are destroyed, so the name does not
        // outlive its text.
        m_file = orvascoEngine::RegisterMemoryFile(m_sprites.data(), static_cast<std::uint32_t>(m_sprites.size()));
        // The sprite is defined in both cases and just the graphic's name differs, so without the
        // plate it is the lookup of "UNKNOWN_G" that fails.
        const std::string graphic = unknownPlate ? "<graphic name=\"UNKNOWN_G\"><sprite name=\"UNKNOWN\"/></graphic>"
                                                 : "<graphic name=\"OTHER_G\"><sprite name=\"UNKNOWN\"/></graphic>";
        EXPECT_TRUE(overlay.ParseText("<symbol><spritedef src=\"" + m_file + "\"/>" + graphic + "</symbol>", ""));
    }
    ~NamePlateRoot() override { orvascoEngine::UnregisterMemoryFile(m_file); }
    IFaceSource* GetFaceTable() override { return this; }
    CSymbolManager* GetOverlaySymbols() override { return &overlay; }
    bool FaceSprite(std::int32_t, std::int32_t, int, bool, CSpriteValue*) override { return false; }
    // Notes which face was asked for and answers that there is none, as the tests check the
    // request and not the picture.
    bool FaceSpriteByName(std::int32_t face, const std::string& selector, int, bool, CSpriteValue*) override
    {
        faceAsks.emplace_back(face, selector);
        return false;
    }
    bool NameSprite(std::int32_t face, CSpriteValue* out) override
    {
        // On a refusal out is left untouched, so a caller that ignored the answer would go on with
        // whatever the sprite held before.
        if (face != 0)
            return false;
        out->rect = orvascoEngine::Rect{0, 0, 40, 22};
        return true;
    }
    CSymbolManager overlay;
    std::vector<std::pair<int, std::string>> faceAsks;

private:
    std::string m_sprites, m_file;
};

// Between maps the header shows the unit's face and its full gauges, each its own value.
TEST(UnitFillers, ABetweenMapsHeaderShowsTheFaceAndEachFullGauge)
{
    NamePlateRoot root(false);
    CSceneContext ctx;
    ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&root, false);
    std::unique_ptr<IPanel> panel(Header());
    // The face goes on the outer panel, beside "STATUS" and not inside it.
    panel->AddChild(new CFaceObject, "FACE");
    CInterUnitStatus status;
    status.faceNumber = 4;
    status.battle[CBattleValues::kHp] = 300;
    status.battle[CBattleValues::kEn] = 120;
    status.fund[CFundValues::kSp] = 45;
    status.level = 7;
    FillUnitHeader(*panel, status, ctx);
    // Exactly one request, for face 4 with the selector "DEFAULT"; a second one would make the
    // list longer and fail here.
    EXPECT_EQ(root.faceAsks, (std::vector<std::pair<int, std::string>>{{4, "DEFAULT"}}));
    auto* inner = static_cast<IPanel*>(panel->FindChild("STATUS"));
    // The three values differ, so a gauge filled from another's field would be seen. Value and
    // maximum are equal because nothing counts as used between maps.
    const std::pair<const char*, int> gauges[] = {{"HP", 300}, {"EN", 120}, {"SP", 45}};
    for (const auto& [name, value] : gauges) {
        auto* gauge = static_cast<CGauge*>(inner->FindChild(name));
        EXPECT_EQ(gauge->GetValue(), value) << name;
        EXPECT_EQ(gauge->GetCounterPart2()->GetValue(), value) << name;  // the maximum
    }
    // This status has no side of its own here, and the header shows page 0, PLAYER.
    EXPECT_EQ(static_cast<CCtrlPanel*>(inner->FindChild("CRAN"))->GetSelected(), 0);
    EXPECT_EQ(static_cast<CNumberBase*>(inner->FindChild("LV"))->GetValue(), 7);
}

// The status header's name plate after a known unit's was shown: the next unit's plate, the
// unknown plate for a unit not known, and no name at all where neither can be found, never the
// plate shown before; the same on a face widget as on a plain graphic.
TEST(UnitFillers, ANamePlateThatCannotBeFoundShowsNoNameRatherThanTheLastOne)
{
    struct Row {
        const char* name;
        bool unknownPlate;
        bool known;
        int face;
        int width;  // of the plate shown after face 0's
    };
    // A width of 0 means that no plate is shown. The third row matters most: the root does have an
    // unknown plate, but a known unit whose face has none must show no name and not borrow it.
    const Row rows[] = {
        {"a unit not known", true, false, 0, 7},
        {"a unit not known, no unknown plate", false, false, 0, 0},
        {"a known unit whose face has no plate", true, true, 5, 0},
        {"a known unit", false, true, 0, 40},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        NamePlateRoot root(r.unknownPlate);
        CSceneContext ctx;
        ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&root, false);
        std::unique_ptr<IPanel> panel(Header());
        auto* name = static_cast<CGraphicObject*>(static_cast<IPanel*>(panel->FindChild("STATUS"))->FindChild("NAME"));
        CMapUnit first, next;
        first.status.faceNumber = 0;
        next.status.faceNumber = r.face;
        // Face 0 is shown first and its width of 40 asserted, so a plate left over from it would
        // be caught in the rows that expect 0 or 7.
        FillMapUnitHeader(*panel, first, ctx, true);
        ASSERT_EQ(name->GetSprite().Width(), 40);
        FillMapUnitHeader(*panel, next, ctx, r.known);
        EXPECT_EQ(name->GetSprite().Width(), r.width);

        CFaceObject face;
        ShowFaceName(&face, 0, ctx);
        ASSERT_EQ(face.GetSprite().Width(), 40);
        // Here -1 stands for a unit that is not known and must give the same width as the header's
        // known flag at false.
        ShowFaceName(&face, r.known ? r.face : -1, ctx);
        EXPECT_EQ(face.GetSprite().Width(), r.width);
    }
}

// A state that calls the panel and hears it return.
class CallerState : public CStateBase {
public:
    // The id is that of the state that closed, so a return from the panel adds
    // map_state::kStatusPanel. The list also shows how often it was told.
    void OnMessage(int id, CSceneContext&) override { returned.push_back(id); }
    std::vector<int> returned;
};

// State 51 on a stack with the map's definitions; state 70 calls it.
class StatusPanelStateTest : public ::testing::Test {
protected:
    StatusPanelStateTest() : host(world)
    {
        // EASYSTATUS_DETAIL names its five parts as panels of their own, defined further down, and
        // UNKNOWN_STATUS1 is the placeholder. Build needs these two; the inner widgets are just
        // the ones the tests look at.
        EXPECT_TRUE(defs.Parse(
            "<interface>"
            "<panel name=\"EASYSTATUS_DETAIL\"><widget name=\"STATUS\"><panel name=\"ST\"/></widget>"
            "<widget name=\"JOUTAI\"><panel name=\"JT\"/></widget><widget name=\"ENGO\"><panel name=\"EG\"/></widget>"
            "<widget name=\"SPIRITS\"><panel name=\"SPI\"/></widget><widget name=\"CHIKEI\"><panel name=\"CK\"/></widget></panel>"
            "<panel name=\"ST\"><widget name=\"LV\"><obj/></widget></panel>"
            "<panel name=\"JT\"><widget name=\"BACK\"><obj/></widget><widget name=\"ACTION\"><obj/></widget></panel>"
            "<panel name=\"EG\"><widget name=\"BACK\"><obj/></widget></panel>"
            "<panel name=\"SPI\"><widget name=\"ICON1\"><obj/></widget></panel>"
            "<panel name=\"CK\"><widget name=\"VALUES\"><panel name=\"VAL\"/></widget></panel>"
            "<panel name=\"VAL\"><widget name=\"HIT\"><num name=\"NONE\"/></widget><widget name=\"DEF\"><num name=\"NONE\"/></widget>"
            "<widget name=\"HP\"><num name=\"NONE\"/></widget><widget name=\"EN\"><num name=\"NONE\"/></widget>"
            "<widget name=\"SYOUGAI\"><num name=\"NONE\"/></widget></panel>"
            "<panel name=\"UNKNOWN_STATUS1\"></panel>"
            "</interface>"));
        test::BuildMap(&world, test::Line(3));
        // The cursor stands on cell 1 with the revealed unit 5; unit 6 stands on cell 2 and is not
        // revealed. A count in counters[0] gives unit 5 an ACTION icon to show.
        world.SetVariable(world_var::kCursorCell, 1);
        revealed = test::PlaceUnit(&world, 5, 1, 1);
        revealed->placement.revealed = 1;
        revealed->status.counters[0] = 2;
        test::PlaceUnit(&world, 6, 1, 2);
        auto table = std::make_unique<CSlgStateTable>();
        auto state = MakeMapState(map_state::kStatusPanel, world);
        // A plain pointer into the state: the table takes a reference below and the host takes the
        // table, so the state lives as long as the host keeps them.
        panel = static_cast<CStatusPanel*>(state.get());
        // The result is kept for the tests to assert, because gtest's fatal assertions cannot be
        // used in a constructor.
        built = panel->Build(defs);
        table->Insert(map_state::kStatusPanel, state);
        table->Insert(70, orvascoEngine::ref_ptr<IGuiContainer>(caller = new CallerState, true));
        host.UseTable(std::move(table));
        // State 70 has to be on top and through one frame before a test calls the panel, so that
        // there is a caller to return to.
        host.stack->JumpScene(70);
        host.Frame();
    }
    // The unit goes into kTargetUnit before the call, where -1 means none. Input is locked by hand
    // first, so that a test can see the panel unlock it. The frame at the end lets the call take
    // effect.
    void Open(int unitId)
    {
        world.SetVariable(world_var::kTargetUnit, unitId);
        host.input.locked = true;
        host.stack->CallScene(map_state::kStatusPanel, true);
        host.Frame();
    }
    // The released state lasts for one frame and is then put back to up; left as it was, the next
    // frame would count as a second click.
    void Click(int button)
    {
        host.input.buttons[button] = kButtonReleased;
        host.Frame();
        host.input.buttons[button] = kButtonUp;
    }
    // Panels show and hide their contents.
    static bool Visible(CGuiObject* obj)
    {
        // A CPanel answers for its contents and other objects for themselves, so IsVisible on a
        // panel would not tell whether its contents are hidden.
        auto* p = dynamic_cast<CPanel*>(obj);
        return p ? p->IsContentVisible() : obj->IsVisible();
    }
    bool Shown(const char* name) { return Visible(panel->Detail()->FindChild(name)); }
    bool PlaceholderShown() { return Visible(panel->FindChild(CStatusPanel::kPlaceholderKey)); }
    int Top() { return host.stack->TopSceneId(); }

    // Declared before host because host is constructed from it, and members are built in this
    // order.
    test::CSceneWorld world;
    test::CStackHost host;
    CGuiDef defs;
    CMapUnit* revealed = nullptr;
    CStatusPanel* panel = nullptr;
    CallerState* caller = nullptr;
    bool built = false;
};

// With no unit the four unit parts and the placeholder are hidden, as there is nothing unknown to
// stand in for. The decide button has no unit to open and leaves the panel on top; the cancel
// button closes it, and the caller hears of it once.
TEST_F(StatusPanelStateTest, AnEmptyCellShowsTheTerrainOnlyAndALeftClickDoesNothing)
{
    ASSERT_TRUE(built);
    Open(-1);
    EXPECT_EQ(Top(), map_state::kStatusPanel);
    EXPECT_FALSE(host.input.locked);
    for (const char* name : {"STATUS", "JOUTAI", "ENGO", "SPIRITS"})
        EXPECT_FALSE(Shown(name)) << name;
    EXPECT_FALSE(PlaceholderShown());
    Click(kButtonDecide);
    EXPECT_EQ(Top(), map_state::kStatusPanel);
    Click(kButtonCancel);
    EXPECT_EQ(Top(), 70);
    EXPECT_EQ(caller->returned, std::vector<int>{map_state::kStatusPanel});
    EXPECT_TRUE(host.input.locked) << "locked from the click until the next state unlocks";
}

// The STATUS part stays in view with the placeholder in place of the other three. A click must not
// open the pages of a unit that is not revealed, so the panel stays on top.
TEST_F(StatusPanelStateTest, AnUnrevealedUnitShowsThePlaceholderAndIgnoresALeftClick)
{
    Open(6);
    EXPECT_TRUE(Shown("STATUS"));
    for (const char* name : {"JOUTAI", "ENGO", "SPIRITS"})
        EXPECT_FALSE(Shown(name)) << name;
    EXPECT_TRUE(PlaceholderShown());
    Click(kButtonDecide);
    EXPECT_EQ(Top(), map_state::kStatusPanel);
}

TEST_F(StatusPanelStateTest, ARevealedUnitOpensItsStatusPagesAndTheirCloseClosesThePanel)
{
    Open(5);
    for (const char* name : {"STATUS", "JOUTAI", "ENGO", "SPIRITS"})
        EXPECT_TRUE(Shown(name)) << name;
    EXPECT_FALSE(PlaceholderShown());
    // The icon comes from the 2 that the fixture puts in counters[0], which shows that the panel
    // was filled from this unit and not just made visible.
    EXPECT_TRUE(static_cast<CPanel*>(panel->Detail()->FindChild("JOUTAI"))->FindChild("ACTION")->IsVisible());
    Click(kButtonDecide);
    // No status pages in this table: the call is answered at once, as their close would be.
    EXPECT_EQ(world.GetVariable(world_var::kActingUnit), 5);
    EXPECT_EQ(Top(), 70);
    EXPECT_EQ(caller->returned, std::vector<int>{map_state::kStatusPanel});
}

// The panel is built once: asked again, from any definitions, it answers that it is built and
// keeps what it has.
TEST_F(StatusPanelStateTest, ABuiltPanelAnswersBuiltAgainAndKeepsItsChildren)
{
    // Build runs in the fixture; the loop asks twice more. The empty definitions alone would make
    // a first Build fail, so the true here has to come from the panel being built already. The
    // same Detail pointer shows that nothing was made anew.
    ASSERT_TRUE(built);
    IPanel* detail = panel->Detail();
    CGuiDef empty;
    for (CGuiDef* again : {&defs, &empty}) {
        EXPECT_TRUE(panel->Build(*again));
        EXPECT_EQ(panel->Detail(), detail);
        EXPECT_EQ(panel->FindChild(CStatusPanel::kDetailKey), detail);
    }
    // Opening afterwards shows that the kept children still work with the state.
    Open(5);
    EXPECT_TRUE(Shown("STATUS"));
}

// The cursor cell's terrain fills "CHIKEI/VALUES", the four corrections with their sign and the
// height without; the spirit icons are drawn half transparent where they stand.
TEST_F(StatusPanelStateTest, TheCursorCellsTerrainFillsItsValuesAndTheSpiritsAreHalfTransparent)
{
    ASSERT_TRUE(built);
    CGridCell* cell = world.GetCell(2);
    cell->terrain.hitCorrection = -15;
    cell->terrain.defenceCorrection = 20;
    cell->terrain.hpChange = 10;
    cell->terrain.enChange = 0;
    cell->terrain.height = 3;
    // The fixture left the cursor on cell 1. It has to move before the panel opens, since the
    // terrain is read from the cursor's cell at that time.
    world.SetVariable(world_var::kCursorCell, 2);
    // Unit 6 is not revealed, and the terrain must be shown all the same.
    Open(6);
    auto* values = static_cast<IPanel*>(static_cast<IPanel*>(panel->Detail()->FindChild("CHIKEI"))->FindChild("VALUES"));
    // The last column is the plus flag: a correction of 20 is meant to read +20, and 0 has the
    // flag as well, while the height is a plain number.
    const std::tuple<const char*, int, bool> rows[] = {
        {"HIT", -15, true}, {"DEF", 20, true}, {"HP", 10, true}, {"EN", 0, true}, {"SYOUGAI", 3, false}};
    for (const auto& [name, value, plus] : rows) {
        auto* number = dynamic_cast<CNumberBase*>(values->FindChild(name));
        ASSERT_NE(number, nullptr) << name;
        EXPECT_EQ(number->GetValue(), value) << name;
        EXPECT_EQ(number->IsShowPlus(), plus) << name;
    }
    CDrawState own;
    panel->Detail()->FindChild("SPIRITS")->GetDrawState(own, false);
    // 127 is 255 / 2 rounded down, half of full opacity.
    EXPECT_EQ(own.alpha, 127);
    EXPECT_EQ(own.y, 0) << "only the alpha changes";
}

TEST_F(StatusPanelStateTest, MissingDefinitionsReturnAtOnce)
{
    CGuiDef empty;
    CStatusPanel bare;
    EXPECT_FALSE(bare.Build(empty));
    // Either definition alone is not enough: the panel is not built and holds neither.
    for (const char* only : {"<interface><panel name=\"EASYSTATUS_DETAIL\"></panel></interface>",
                             "<interface><panel name=\"UNKNOWN_STATUS1\"></panel></interface>"}) {
        // Both halves parse, so the failure below comes from the definition that is absent. Build
        // must look for both before it adds a child, or a failed panel would be left holding one
        // part.
        SCOPED_TRACE(only);
        CGuiDef half;
        ASSERT_TRUE(half.Parse(only));
        CStatusPanel partial;
        EXPECT_FALSE(partial.Build(half));
        EXPECT_EQ(partial.Detail(), nullptr);
        EXPECT_EQ(partial.FindChild(CStatusPanel::kPlaceholderKey), nullptr);
    }
    // The two state numbers must give different types: the status panel's makes a CStatusPanel and
    // the unit status pages' does not, so neither can stand in the table for the other.
    EXPECT_NE(dynamic_cast<CStatusPanel*>(MakeMapState(map_state::kStatusPanel, world).get()), nullptr);
    EXPECT_EQ(dynamic_cast<CStatusPanel*>(MakeMapState(map_state::kUnitStatus, world).get()), nullptr);
}

} // namespace
} // namespace VDR
