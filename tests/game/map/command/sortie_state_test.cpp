// Map state 54 on definitions of its own: placing from the unit list, the ring's withdraw, move
// and form items, the status panel, the confirmation and the finish with the weapons of the
// sortied units, and a screen without its definitions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/error_log.h"
#include "game/data/chara_database.h"
#include "game/data/progress_store.h"
#include "game/gui/button.h"
#include "game/gui/circle_menu.h"
#include "game/gui/gui_def.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/yes_no_dialog.h"
#include "game/map/events/map_state_list.h"
#include "game/map/command/sortie.h"
#include "game/map/command/unit_list.h"
#include "game/map/view/effect_layer.h"
#include "game/map/states/state_table.h"
#include "game/map/view/unit_sprite.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "tests/game/map/command/selection_fixture.h"
#include "tests/game/map/map_doubles.h"
#include "tests/game/map/map_fixture.h"
#include "tests/game/map/map_services_double.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;

constexpr int kTopId = 2147483647;

std::string SortieDefinitions(const testfixture::TempFolder& folder, bool withPanel)
{
    std::string items;
    for (const std::string& name : CSortieState::ItemNames())
        items += "<widget name=\"" + name + "\"><button name=\"BTN\"/></widget>";
    std::string text = "<interface>" + test::WriteSelectionSymbols(folder) +
                       "<button name=\"BTN\"><symbol name=\"S\"/></button>"
                       "<graphic name=\"EV_G\"><symbol name=\"G\"/></graphic>"
                       "<panel name=\"PLACES\"><widget name=\"SYUTSUGEKI_SUM\"><num name=\"N\"/></widget>"
                       "<widget name=\"SYUTSUGEKI_B\"><button name=\"BTN\"/></widget></panel>"
                       "<panel name=\"EASY_STATUS1_2\"><widget name=\"LV\"><num name=\"N\"/></widget></panel>"
                       "<circle name=\"SYUTSUGEKI_CIRCLE\"><r value=\"40\"/><frame intro=\"2\" exit=\"2\"/>" +
                       items + "</circle>";
    if (withPanel)
        text += "<panel name=\"PANEL_SALLY_SELECT\"><widget name=\"PANEL_SYUTSUGEKI\"><panel name=\"PLACES\"/>"
                "</widget></panel>";
    text += "<panel name=\"CHARA_STATUS\"></panel>";
    // The unit list's panels, for the real list (its chips hold the placeholder button "BTN").
    std::string rows, chips;
    for (const char* key : {"ID", "LV", "HP", "EN", "SP", "MENTAL", "NEXT"})
        rows += "<widget name=\"" + std::string(key) + "\"><panel name=\"VALUE\"/></widget>";
    for (int c = 1; c <= 9; ++c)
        chips += "<widget name=\"CHARACHIP" + std::to_string(c) + "\"><panel name=\"CHIPP\"/></widget>";
    text += "<panel name=\"VALUE\"><widget name=\"NUM\"><num name=\"N\"/></widget></panel>"
            "<panel name=\"ROWS\" type=\"CTRL\">" + rows + "</panel>"
            "<panel name=\"CHIPP\"><widget name=\"CHIP\"><button name=\"BTN\"/></widget>"
            "<widget name=\"SORT\"><panel name=\"ROWS\"/></widget></panel>"
            "<panel name=\"CHARAS\">" + chips + "</panel>"
            "<panel name=\"CHG\"><widget name=\"BUTTON\"><button name=\"BTN\"/></widget>"
            "<widget name=\"PAGE\"><num name=\"N\"/></widget></panel>"
            "<panel name=\"KENSAKU\"><widget name=\"SORT\"><obj/></widget><widget name=\"CHARAS\"><obj/></widget>"
            "<widget name=\"PAGECHANGE\"><panel name=\"CHG\"/></widget>"
            "<widget name=\"SP_KENSAKU\"><button name=\"BTN\"/></widget></panel>";
    text += "<panel name=\"YESNO\"><widget name=\"YES\"><button name=\"BTN\"/></widget>"
            "<widget name=\"NO\"><button name=\"BTN\"/></widget></panel></interface>";
    return text;
}

// State 45 as the sortie uses it: pops the mode, answers the id it was given.
class CChooseState : public CSimpleState {
public:
    explicit CChooseState(std::vector<int>* modes, int* answer) : m_modes(modes), m_answer(answer) {}
    void OnInit(CSceneContext& ctx) override
    {
        m_modes->push_back(ctx.TakeValue());
        ctx.PushValue(*m_answer);
    }
    void Update(CSceneContext&) override { ReturnState(); }

private:
    std::vector<int>* m_modes;
    int* m_answer;
};

// State 60: notes the unit in variable -7 and gives it weapons.
class CArmState : public CSimpleState {
public:
    explicit CArmState(std::vector<int>* armed) : m_armed(armed) {}
    void OnInit(CSceneContext& ctx) override
    {
        auto* world = AsWorld(ctx);
        const int id = world->GetVariable(world_var::kTargetUnit);
        m_armed->push_back(id);
        if (CMapUnit* unit = world->FindUnit(id))
            unit->hasWeapons = 1;
    }
    void Update(CSceneContext&) override { ReturnState(); }

private:
    std::vector<int>* m_armed;
};

class CNoteState : public CSimpleState {
public:
    explicit CNoteState(int* calls) : m_calls(calls) {}
    void OnInit(CSceneContext&) override { ++*m_calls; }
    void Update(CSceneContext&) override { ReturnState(); }

private:
    int* m_calls;
};

struct SortieStateTest : ::testing::Test {
    void Build(bool withPanel)
    {
        size_t stop = 0;
        const std::string text = SortieDefinitions(folder, withPanel);
        ASSERT_TRUE(definitions.Parse(text, &stop)) << text.substr(stop, 80);
        sources.definitions = &definitions;
        for (int id = 1; id <= 3; ++id)
            Define(id, "SORTIE_PLAIN_" + std::to_string(id));
        Define(20, "PLAYER_LUMENTA");
        Define(21, "PLAYER_TEVA_LUMENTA");
        world.databases.characters = &characters;
        world.databases.progress = &progress;
        auto data = std::make_unique<test::CPlainBattleData>();
        battle = data.get();
        world.SetBattleData(std::move(data));
        world.InitVariables();
        test::BuildMap(&world, test::Line(12));
        world.services = &services;
        auto* dialog = new CYesNoDialog();
        dialog->OnInit(definitions);
        layer.SetYesNoDialog(dialog);
        world.effectLayer = &layer;
        services.makers[54] = [this](CSlgWorld& w) { return MakeMapState(54, w, sources); };
        if (realList)
            services.makers[45] = [this](CSlgWorld& w) { return MakeMapState(45, w, sources); };
        else
            services.makers[45] = [this](CSlgWorld&) { return orvascoEngine::make_ref<CChooseState>(&listModes, &listAnswer); };
        services.makers[60] = [this](CSlgWorld&) { return orvascoEngine::make_ref<CArmState>(&armed); };
        services.makers[35] = [this](CSlgWorld&) { return orvascoEngine::make_ref<CNoteState>(&statusCalls); };
        host = std::make_unique<test::CStackHost>(world);
        auto table = CreateSlgStateTable(-1, world);
        table->RegisterStates(world);
        state = dynamic_cast<CSortieState*>(table->GetState(54).get());
        host->UseTable(std::move(table));
    }
    ~SortieStateTest() override
    {
        host.reset();
        world.effectLayer = nullptr;
    }
    void Define(int id, const std::string& key)
    {
        auto d = std::make_unique<CCharaDefinition>();
        d->id = id;
        d->battle[CBattleValues::kHp] = 100 + id;
        characters.Insert(id, std::move(d));
        GlobalTables().charaIds.Set(key, id);
    }
    // Required, fixed, cells, centre, maximum as the map script pushes them.
    void Open(const std::vector<int>& required, const std::vector<int>& cells, int maximum,
              const std::vector<int>& fixed = {})
    {
        ASSERT_NE(state, nullptr);
        for (const auto* list : {&required, &fixed, &cells}) {
            world.ctx.PushValue(-1);
            for (auto it = list->rbegin(); it != list->rend(); ++it)
                world.ctx.PushValue(*it);
        }
        world.ctx.PushValue(-1);
        world.ctx.PushValue(maximum);
        host->scene->SetState(0);
        host->stack->JumpScene(54);
        Frames(3);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            host->Frame();
            world.ctx.isUpdatePass = true;
            layer.Process(world);
        }
    }
    // The pointer over a cell: the cursor cell and the unit on it, as the cell sets them.
    void Point(int cell)
    {
        world.SetVariable(world_var::kCursorCell, cell);
        world.SetVariable(world_var::kTargetUnit, world.GetCell(cell) ? world.GetCell(cell)->unitId : -1);
    }
    void Click(int button, int cell)
    {
        Point(cell);
        host->input.buttons[button] = 3;
        Frames(1);
        host->input.buttons[button] = 0;
        Frames(4);
    }
    void Item(const std::string& name)
    {
        static_cast<CButton*>(state->Ring()->FindItem(name)->GetHeld())->OnDecide(world);
        Frames(4);
    }
    CButton* SortieButton() const
    {
        auto* places = dynamic_cast<IPanel*>(state->SortiePanel()->FindChild("PANEL_SYUTSUGEKI"));
        return dynamic_cast<CButton*>(places->FindChild("SYUTSUGEKI_B"));
    }
    bool StatusShown() const { return dynamic_cast<CPanel*>(state->StatusPanel())->IsContentVisible(); }
    int CounterShown() const { return state->Counter()->GetValue(); }
    bool Ended() const { return host->SceneState() == CSlgStateStack::kMapEndState; }
    bool PictureOn(int cell) const { return DrawnCell(world, cell)->FindChild(CMapCell::kUnitLayer) != nullptr; }

    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::TempFolder folder;
    CGuiDef definitions;
    CommandSources sources;
    CCharaDatabase characters;
    CProgressStore progress;
    test::CPlainBattleData* battle = nullptr;
    test::CRecordingMapServices services;
    CEffectLayer layer;
    test::CSceneWorld world;
    std::unique_ptr<test::CStackHost> host;
    CSortieState* state = nullptr;
    // State 45 is the game's own unit list, not the double that answers listAnswer.
    bool realList = false;
    std::vector<int> listModes;
    int listAnswer = -1;
    std::vector<int> armed;
    int statusCalls = 0;
};

TEST_F(SortieStateTest, PlacingFromTheListWithdrawingAndConfirming)
{
    Build(true);
    CMapUnit* lead = test::PlaceUnit(&world, 5, unit_side::kPlayer, 0);
    lead->status.id = 1;
    progress.AddId(1);
    progress.AddId(2);
    progress.AddId(3);
    Open({5}, {1, 2, 3}, 3);
    ASSERT_EQ(state->GetState(), CSortieState::kSelecting);
    EXPECT_EQ(CounterShown(), 2);
    EXPECT_TRUE(world.map->overlaySettings.moveRange);
    EXPECT_TRUE(world.map->overlaySettings.highlight);
    EXPECT_EQ(world.GetCell(2)->marks.routeCost, 1);

    // An empty placement cell asks the list (mode 1) for a reserve unit.
    listAnswer = kTopId;
    Click(0, 2);
    EXPECT_EQ(listModes, (std::vector<int>{1}));
    EXPECT_EQ(world.GetCell(2)->unitId, kTopId);
    EXPECT_TRUE(PictureOn(2));
    EXPECT_EQ(CounterShown(), 1);
    EXPECT_EQ(state->GetState(), CSortieState::kSelecting);
    // An answer that names no reserve unit, and a cancel, place nothing.
    for (int answer : {kTopId, 12345, -1}) {
        listAnswer = answer;
        Click(0, 3);
        EXPECT_EQ(world.GetCell(3)->unitId, -1);
    }
    EXPECT_EQ(CounterShown(), 1);
    // A cell outside the placement cells asks nothing.
    Click(0, 7);
    EXPECT_EQ(listModes.size(), 4u);

    // The status panel follows the pointer over placed units; it stands at (34, 460).
    Point(2);
    Frames(1);
    EXPECT_TRUE(StatusShown());
    CDrawState status;
    ASSERT_TRUE(state->StatusPanel()->GetDrawState(status, false));
    EXPECT_EQ(status.x, 34);
    EXPECT_EQ(status.y, 460);
    Point(3);
    Frames(1);
    EXPECT_FALSE(StatusShown());

    // The ring of a required unit offers no withdraw and marks its cell.
    Click(0, 0);
    ASSERT_EQ(state->GetState(), CSortieState::kRingOpen);
    EXPECT_FALSE(state->Ring()->IsItemShown("WAIT"));
    EXPECT_TRUE(state->Ring()->IsItemShown("CHANGE"));
    EXPECT_TRUE(state->Ring()->IsItemShown("SPEC"));
    EXPECT_EQ(DrawnCell(world, 0)->FindChild(CMapCell::kEffectLayer), state->Marker());
    Click(1, 0);
    EXPECT_EQ(state->GetState(), CSortieState::kSelecting);
    EXPECT_EQ(DrawnCell(world, 0)->FindChild(CMapCell::kEffectLayer), nullptr);

    // Withdrawing the placed unit frees its place.
    Click(0, 2);
    ASSERT_TRUE(state->Ring()->IsItemShown("WAIT"));
    Item("WAIT");
    EXPECT_EQ(world.GetCell(2)->unitId, -1);
    EXPECT_FALSE(PictureOn(2));
    EXPECT_EQ(CounterShown(), 2);
    EXPECT_EQ(world.playerIds.back(), kTopId);

    listAnswer = kTopId - 1;
    Click(0, 1);
    ASSERT_EQ(world.GetCell(1)->unitId, kTopId - 1);

    // The question, answered no, then yes.
    SortieButton()->OnDecide(world);
    Frames(1);
    EXPECT_EQ(state->GetState(), CSortieState::kAsking);
    EXPECT_NE(layer.FindChild(CEffectLayer::kDialogKey), nullptr);
    auto* dialog = static_cast<CYesNoDialog*>(layer.YesNoDialog());
    static_cast<CButton*>(dialog->Panel()->FindChild("NO"))->OnDecide(world);
    Frames(2);
    EXPECT_EQ(state->GetState(), CSortieState::kSelecting);
    EXPECT_EQ(layer.FindChild(CEffectLayer::kDialogKey), nullptr);
    SortieButton()->OnDecide(world);
    Frames(1);
    static_cast<CButton*>(dialog->Panel()->FindChild("YES"))->OnDecide(world);
    Frames(6);
    EXPECT_TRUE(Ended());
    // The reserve is gone; the sortied units have weapons, in ascending id order.
    EXPECT_EQ(world.FindUnit(kTopId), nullptr);
    EXPECT_EQ(world.playerIds, (std::vector<std::int32_t>{5, kTopId - 1}));
    EXPECT_EQ(armed, (std::vector<int>{5, kTopId - 1}));
    EXPECT_EQ(battle->FindUnitName("_CHARA1"), kTopId - 1);
    EXPECT_FALSE(world.map->overlaySettings.moveRange);
    EXPECT_EQ(world.GetCell(1)->marks.routeCost, -1);
    EXPECT_EQ(world.GetVariable(world_var::kCursorCell), -1);
}

// A map symbol file of the player's characters with the chip button "BUTTON_INTER" of 40 x 40.
std::string WriteChipSymbols(const testfixture::TempFolder& folder)
{
    const std::string sprites = "<spritedef><sprite name=\"c\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" "
                                "right=\"40\" bottom=\"40\"/></sprite></spritedef>";
    folder.Write("chips.xml", {sprites.begin(), sprites.end()});
    const std::string symbols = "<?xml version=\"1.0\"?><symbol><spritedef src=\"" + folder.Path("chips.xml") +
                                "\"/><graphic name=\"C\"><sprite name=\"c\"/></graphic>"
                                "<button name=\"BUTTON_INTER\"><range left=\"0\" top=\"0\" right=\"40\" bottom=\"40\"/>"
                                "<symbol name=\"C\"/><symbol name=\"C\"/><symbol name=\"C\"/></button></symbol>";
    folder.Write("chips.sym", {symbols.begin(), symbols.end()});
    return folder.Path("chips.sym");
}

// With the game's own unit list: an empty placement cell opens it on the reserve, the two
// characters the player owns and has not on the map. Each reserve chip is the character's
// "BUTTON_INTER" (40 x 40; the list's placeholder button is 8 x 6); both characters draw on one
// map file, which the second takes from the first as it is loaded once. Choosing a chip places
// that unit.
TEST_F(SortieStateTest, TheRealListShowsTheReserveByItsOwnChips)
{
    realList = true;
    Build(true);
    const std::string chips = WriteChipSymbols(folder);
    characters.Find(1)->mapFile = chips;
    characters.Find(2)->mapFile = chips;
    progress.AddId(1);
    progress.AddId(2);
    Open({}, {4, 5}, 2);
    ASSERT_EQ(state->GetState(), CSortieState::kSelecting);
    Click(0, 4);
    auto* list = dynamic_cast<CUnitListState*>(host->table->Find(45));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(host->stack->TopSceneId(), 45);
    auto* page = dynamic_cast<IPanel*>(list->ChipPages());
    ASSERT_NE(page, nullptr);
    std::vector<int> shown;
    for (int c = 1; c <= 2; ++c) {
        SCOPED_TRACE(c);
        auto* slot = dynamic_cast<IPanel*>(page->FindChild("CHARACHIP" + std::to_string(c)));
        ASSERT_NE(slot, nullptr);
        auto* chip = dynamic_cast<CStateButton*>(slot->FindChild("CHIP"));
        ASSERT_NE(chip, nullptr);
        int w = 0, h = 0;
        chip->GetSize(w, h);
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 40);
        ASSERT_TRUE(chip->GetEvent() ? true : false);
        shown.push_back(chip->GetEvent()->value);
    }
    EXPECT_EQ(shown, (std::vector<int>{kTopId - 1, kTopId}));
    EXPECT_EQ(page->FindChild("CHARACHIP3"), nullptr);
    CMapUnit* first = world.FindUnit(kTopId);
    CMapUnit* second = world.FindUnit(kTopId - 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->mapSymbols.get(), second->mapSymbols.get());

    // The chip of the second reserve unit places it on the cell.
    auto* slot = dynamic_cast<IPanel*>(page->FindChild("CHARACHIP1"));
    static_cast<CButton*>(slot->FindChild("CHIP"))->OnDecide(world);
    Frames(4);
    EXPECT_EQ(world.GetCell(4)->unitId, kTopId - 1);
    EXPECT_EQ(state->GetState(), CSortieState::kSelecting);
}

TEST_F(SortieStateTest, MovingSwapsUnitsWithTheirPictures)
{
    Build(true);
    progress.AddId(1);
    progress.AddId(2);
    Open({}, {4, 5, 6}, 2);
    listAnswer = kTopId;
    Click(0, 4);
    listAnswer = kTopId - 1;
    Click(0, 5);
    ASSERT_EQ(CounterShown(), 0);
    // Full: an empty cell asks nothing.
    Click(0, 6);
    EXPECT_EQ(listModes.size(), 2u);

    // Cancel on a unit starts its move; decide on the other unit's cell swaps them.
    Click(1, 4);
    ASSERT_EQ(state->GetState(), CSortieState::kMoving);
    Click(0, 5);
    EXPECT_EQ(world.GetCell(5)->unitId, kTopId);
    EXPECT_EQ(world.GetCell(4)->unitId, kTopId - 1);
    EXPECT_EQ(UnitIdOfLayerObject(DrawnCell(world, 5)->FindChild(CMapCell::kUnitLayer)), kTopId);
    EXPECT_EQ(UnitIdOfLayerObject(DrawnCell(world, 4)->FindChild(CMapCell::kUnitLayer)), kTopId - 1);

    // The ring's move to an empty cell; a cancel while moving reopens the ring.
    Click(0, 5);
    Item("CHANGE");
    ASSERT_EQ(state->GetState(), CSortieState::kMoving);
    Click(1, 9);
    EXPECT_EQ(state->GetState(), CSortieState::kRingOpen);
    Item("CHANGE");
    Click(0, 6);
    EXPECT_EQ(world.GetCell(6)->unitId, kTopId);
    EXPECT_FALSE(PictureOn(5));
    EXPECT_TRUE(PictureOn(6));

    // The status pages get the unit's weapons first.
    Click(0, 6);
    Item("SPEC");
    EXPECT_EQ(armed, (std::vector<int>{kTopId}));
    EXPECT_EQ(statusCalls, 1);
    EXPECT_TRUE(world.playerIds.empty());  // the reserve is back
}

TEST_F(SortieStateTest, FormSwitchReplacesTheUnitAndItsPicture)
{
    Build(true);
    progress.AddId(20);
    progress.AddId(21);
    Open({}, {2, 3}, 1);
    // One reserve unit for the pair.
    ASSERT_EQ(world.playerIds, (std::vector<std::int32_t>{kTopId}));
    listAnswer = kTopId;
    Click(0, 2);
    Click(0, 2);
    ASSERT_TRUE(state->Ring()->IsItemShown("TEVA"));
    EXPECT_FALSE(state->Ring()->IsItemShown("LUMENTA"));
    Item("TEVA");
    EXPECT_EQ(world.FindUnit(kTopId)->status.id, 21);
    EXPECT_EQ(world.GetCell(2)->unitId, kTopId);
    ASSERT_TRUE(PictureOn(2));
    EXPECT_EQ(UnitIdOfLayerObject(DrawnCell(world, 2)->FindChild(CMapCell::kUnitLayer)), kTopId);
    Click(0, 2);
    EXPECT_TRUE(state->Ring()->IsItemShown("LUMENTA"));
    Item("LUMENTA");
    EXPECT_EQ(world.FindUnit(kTopId)->status.id, 20);
    // Confirmed with the only place taken: kind 1, no number.
    SortieButton()->OnDecide(world);
    Frames(1);
    static_cast<CButton*>(static_cast<CYesNoDialog*>(layer.YesNoDialog())->Panel()->FindChild("YES"))->OnDecide(world);
    Frames(4);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(world.playerIds, (std::vector<std::int32_t>{kTopId}));
}

TEST_F(SortieStateTest, TheButtonWaitsForAPlacedUnit)
{
    Build(true);
    progress.AddId(1);
    Open({}, {2, 3}, 2);
    SortieButton()->OnDecide(world);
    Frames(2);
    EXPECT_EQ(state->GetState(), CSortieState::kSelecting);
    EXPECT_EQ(layer.FindChild(CEffectLayer::kDialogKey), nullptr);
}

// Where nothing can be placed (no reserve, every place taken by fixed units or none free, or
// a maximum of 0), the sortie button still starts the map; where a unit could be placed, it
// waits for one.
struct StartRow {
    const char* name;
    bool ownSecond;  // a second character is owned: a reserve unit
    std::vector<int> cells;
    int maximum;
    bool starts;
};

void PrintTo(const StartRow& row, std::ostream* os) { *os << row.name; }

class SortieStartTest : public SortieStateTest, public ::testing::WithParamInterface<StartRow> {};

TEST_P(SortieStartTest, WhenNothingCanBePlacedThePlayerCanStillStart)
{
    const StartRow& row = GetParam();
    Build(true);
    CMapUnit* fixed = test::PlaceUnit(&world, 5, unit_side::kPlayer, 0);
    fixed->status.id = 1;
    progress.AddId(1);
    if (row.ownSecond)
        progress.AddId(2);
    Open({}, row.cells, row.maximum, {5});
    ASSERT_EQ(state->GetState(), CSortieState::kSelecting);
    SortieButton()->OnDecide(world);
    Frames(1);
    if (!row.starts) {
        EXPECT_EQ(state->GetState(), CSortieState::kSelecting);
        return;
    }
    ASSERT_EQ(state->GetState(), CSortieState::kAsking);
    auto* dialog = static_cast<CYesNoDialog*>(layer.YesNoDialog());
    static_cast<CButton*>(dialog->Panel()->FindChild("YES"))->OnDecide(world);
    Frames(4);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(world.playerIds, (std::vector<std::int32_t>{5}));
    EXPECT_EQ(world.FindUnit(kTopId), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Places, SortieStartTest,
    ::testing::Values(StartRow{"NoReserveOnlyAFixedUnit", false, {1, 2}, 2, true},
                      StartRow{"NoReserveMaximumZero", false, {1, 2}, 0, true},
                      StartRow{"AReserveUnitMaximumZero", true, {1, 2}, 0, true},
                      StartRow{"AReserveUnitNoPlacementCell", true, {}, 2, true},
                      StartRow{"AReserveUnitAndAFreeCell", true, {1, 2}, 2, false}),
    [](const ::testing::TestParamInfo<StartRow>& info) { return std::string(info.param.name); });

// SPEC opens the real status pages; closing them leaves the value stack as it was.
TEST_F(SortieStateTest, TheStatusPagesLeaveNothingOnTheStack)
{
    world.guiDef = &definitions;
    Build(true);
    auto pages = MakeMapState(35, world);
    pages->Reset(world);
    host->table->Insert(35, pages);
    host->input.glidesEndAtOnce = true;
    progress.AddId(1);
    Open({}, {4, 5}, 2);
    listAnswer = kTopId;
    Click(0, 4);
    ASSERT_EQ(world.GetCell(4)->unitId, kTopId);
    for (int look = 0; look < 2; ++look) {
        Click(0, 4);
        Item("SPEC");
        ASSERT_EQ(host->stack->TopSceneId(), 35);
        Click(1, 4);
        EXPECT_EQ(host->stack->TopSceneId(), 54);
        EXPECT_TRUE(world.ctx.valueStack.empty()) << "look " << look << ": " << world.ctx.valueStack.size() << " left";
        EXPECT_FALSE(host->input.locked);
    }
    world.guiDef = nullptr;
}

TEST_F(SortieStateTest, WithoutItsPanelTheSortieGoesWithThePlacedUnits)
{
    Build(false);
    CMapUnit* lead = test::PlaceUnit(&world, 5, unit_side::kPlayer, 0);
    lead->status.id = 1;
    progress.AddId(1);
    progress.AddId(2);
    Open({5}, {1, 2}, 2);
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(world.ctx.valueStack.empty());
    EXPECT_EQ(world.playerIds, (std::vector<std::int32_t>{5}));
    EXPECT_EQ(world.FindUnit(kTopId), nullptr);
    EXPECT_EQ(armed, (std::vector<int>{5}));
}

} // namespace
} // namespace VDR
