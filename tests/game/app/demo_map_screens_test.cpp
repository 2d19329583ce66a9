// The sample game's sortie, spirit and item screens: the map's definitions make every object the
// states build, of the kind and with the children they look up, and nothing logs an error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/sjis_text.h"
#include "engine/core/text_util.h"
#include "engine/draw/planes/fast_plane.h"
#include "engine/files/data_file.h"
#include "game/app/config_store.h"
#include "game/data/keyword_tables.h"
#include "game/gui/button.h"
#include "game/gui/weapon_fillers.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/gui/gui_switch.h"
#include "game/gui/unit_order_screen.h"
#include "game/gui/circle_menu.h"
#include "game/gui/face_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/movie_clip.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "game/gui/yes_no_dialog.h"
#include "game/map/states/clip_state.h"
#include "game/map/events/map_state_list.h"
#include "game/map/command/sortie.h"
#include "game/map/command/spirit_search.h"
#include "game/map/command/unit_list.h"
#include "game/map/world/world.h"
#include "game/tables/global_tables.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/app/sample_data_test.h"
#include "tests/game/app/screen_layout.h"
#include "tests/game/gui/gui_test_support.h"
#include "tests/game/map/map_fixture.h"

namespace {

using namespace VDR;

// Loads GUI definition files into a CGuiDef, builds objects from them by name and checks with
// dynamic_cast that roots and children have the types the game's states expect. Make hands a test
// the ownership of a root, and ChildAs looks below it by path. The tests that end on an empty log
// start the capture before the load, so a message from loading fails them too. Later tests go past
// construction: they open the question dialog, reset map states in a scene world, and draw a
// filled status panel under a layout watch.
class DemoMapScreensTest : public test::SampleDataTest {
protected:
    // A null object and a wrong type end alike: a recorded failure and an empty pointer. The test
    // runs on, so callers must cope with null. The ASSERT macros cannot stand here, since they
    // return without a value.
    template <class T>
    std::unique_ptr<T> Make(CGuiDef& defs, const std::string& name)
    {
        std::unique_ptr<CGuiObject> obj(defs.CreateObject(name));
        T* typed = dynamic_cast<T*>(obj.get());
        EXPECT_NE(typed, nullptr) << name;
        // Ownership moves to the returned pointer only after the cast has worked. Otherwise obj
        // still deletes the object here and typed is null, so nothing leaks or is freed twice.
        if (typed)
            obj.release();
        return std::unique_ptr<T>(typed);
    }
};

// Takes a null panel, so a root that failed to build gives one more failure per path instead of a
// crash. The result is a plain pointer that the caller does not own.
template <class T>
T* ChildAs(IPanel* panel, const std::string& path)
{
    CGuiObject* obj = panel ? panel->FindByPath(path) : nullptr;
    EXPECT_NE(dynamic_cast<T*>(obj), nullptr) << path;
    return dynamic_cast<T*>(obj);
}

TEST_F(DemoMapScreensTest, TheSortieAndRingScreensHaveWhatTheStatesLookUp)
{
    // Declared first and so destroyed last, after the definitions and the objects built from them.
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::ScopedLogCapture log;
    CGuiDef slg;
    slg.LoadFile(ConfigStore().Get("SLG"));

    auto sortie = Make<IPanel>(slg, "PANEL_SALLY_SELECT");
    ChildAs<CNumberBase>(sortie.get(), "PANEL_SYUTSUGEKI/SYUTSUGEKI_SUM");
    ChildAs<CButton>(sortie.get(), "PANEL_SYUTSUGEKI/SYUTSUGEKI_B");
    auto status = Make<IPanel>(slg, "EASY_STATUS1_2");
    for (const char* gauge : {"STATUS/HP", "STATUS/SP"})
        ChildAs<CGauge>(status.get(), gauge);
    ChildAs<CNumberBase>(status.get(), "STATUS/LV");
    ChildAs<CGuiObject>(status.get(), "STATUS/NAME");
    auto ring = Make<CCircleMenu>(slg, "SYUTSUGEKI_CIRCLE");
    // The names come from the state itself, so an item added there without a definition in the
    // ring fails here.
    for (const std::string& item : CSortieState::ItemNames()) {
        CCircleItem* held = ring ? ring->FindItem(item) : nullptr;
        ASSERT_NE(held, nullptr) << item;
        EXPECT_NE(dynamic_cast<CButton*>(held->GetHeld()), nullptr) << item;
    }
    Make<CGuiObject>(slg, "EV_G");
    std::unique_ptr<CClipState> intro(CreateClipStateByName(&slg.GetSymbols(), "INTRO_SYUTSUGEKI"));
    ASSERT_NE(intro, nullptr);
    // The first layer holds at its second keyframe until the player clicks.
    ASSERT_GE(intro->LayerCount(), 1);
    // Holding at the second keyframe leaves something to play after the click only when there is a
    // third.
    EXPECT_GE(intro->GetLayer(0)->KeyframeCount(), 3);

    auto spirits = Make<CCircleMenu>(slg, "SPIRIT_CIRCLE");
    for (int i = 1; i <= 6; ++i) {
        CCircleItem* item = spirits ? spirits->FindItem("SPIRIT" + std::to_string(i)) : nullptr;
        ASSERT_NE(item, nullptr) << i;
        auto* slot = dynamic_cast<IPanel*>(item->GetHeld());
        ChildAs<CStateButton>(slot, "ICON");
        ChildAs<CNumberObject>(slot, "SP_SPEND");
        ChildAs<CGuiObject>(slot, "PEKE");
    }
    auto sp = Make<IPanel>(slg, "SP_MAP");
    ChildAs<CGauge>(sp.get(), "GAGE");
    auto items = Make<CCircleMenu>(slg, "ITEM_CIRCLE");
    for (int i = 1; i <= 6; ++i) {
        CCircleItem* item = items ? items->FindItem("ITEM" + std::to_string(i)) : nullptr;
        ASSERT_NE(item, nullptr) << i;
        EXPECT_NE(dynamic_cast<CStateButton*>(item->GetHeld()), nullptr) << i;
    }
    // The list's chips and rows, and the search's buttons and user rows.
    auto chips = Make<IPanel>(slg, "CHARAS");
    // Each chip is reached by its own number, counted from 1: for i = 3 the gauge is at
    // CHARACHIP3/SORT/HP/GAGE.
    for (int i = 1; i <= 9; ++i) {
        const std::string chip = "CHARACHIP" + std::to_string(i);
        ChildAs<CStateButton>(chips.get(), chip + "/CHIP");
        ChildAs<CCtrlPanel>(chips.get(), chip + "/SORT");
        ChildAs<CNumberBase>(chips.get(), chip + "/SORT/ID/NUM");
        ChildAs<CGauge>(chips.get(), chip + "/SORT/HP/GAGE");
    }
    auto order = Make<CCircleMenu>(slg, "SORT_CIRCLE");
    // Sort keys count from 0, unlike the numbered chips, and the item names are taken from the
    // order screen. A missing key does not stop the loop, so one run reports them all.
    for (int k = 0; k < 7; ++k)
        EXPECT_NE(order ? order->FindItem(CUnitOrderScreen::SortKeyName(k)) : nullptr, nullptr) << k;
    auto sortUnit = Make<IPanel>(slg, "SORTUNIT");
    ChildAs<CCtrlPanel>(sortUnit.get(), "SORT");
    ChildAs<CButton>(sortUnit.get(), "ORDER_BUTTON");
    ChildAs<CCtrlPanel>(sortUnit.get(), "ORDER_DISPLAY");
    auto search = Make<IPanel>(slg, "PANEL_KENSAKU");
    for (const char* button : kSpiritSearchButtons)
        ChildAs<CStateButton>(search.get(), std::string("COMMAND/") + button);
    ChildAs<CButton>(search.get(), "CHANGE/BUTTON");
    ChildAs<CNumberObject>(search.get(), "CHANGE/PAGE");
    auto users = Make<IPanel>(slg, "CHARASP_5");
    for (int i = 1; i <= 5; ++i) {
        ChildAs<CStateButton>(users.get(), "CHARASP" + std::to_string(i) + "/CHIP");
        ChildAs<CGauge>(users.get(), "CHARASP" + std::to_string(i) + "/SP_CHARA/GAGE");
    }
    auto question = Make<IPanel>(slg, "YESNO");
    ChildAs<CButton>(question.get(), "YES");
    ChildAs<CButton>(question.get(), "NO");
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
}

// The map's yes/no question reads a sentence of its own for each kind the map asks (the sortie
// with every place filled, the end of a phase with units still to act, the sortie with places
// left), in the game's language, and the count a kind shows keeps clear of its words.
TEST_F(DemoMapScreensTest, TheMapsQuestionAsksItsOwnWordsForEachKind)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::ScopedLogCapture log;
    CGuiDef slg;
    slg.LoadFile(ConfigStore().Get("SLG"));
    test::TestContext t;
    std::set<std::string> sentences;
    for (int kind : {1, 2, 4}) {
        SCOPED_TRACE(kind);
        CYesNoDialog dialog;
        dialog.OnInit(slg);
        dialog.Open(kind, t.ctx, kind == 1 ? 0 : 3);
        ASSERT_NE(dialog.Panel(), nullptr);
        auto* pages = dynamic_cast<CCtrlPanel*>(dialog.Panel()->FindChild("ASK"));
        ASSERT_NE(pages, nullptr) << "the question is not a page of words per kind";
        // Follows the page the dialog selected, by its key, so the sentence read is the one chosen
        // for this kind.
        auto* words = dynamic_cast<CTextObject*>(pages->FindChildByKey(pages->GetSelected()));
        ASSERT_NE(words, nullptr);
        const std::string& said = words->GetLabelText();
        // An empty sentence would pass the loop below without a single check.
        ASSERT_FALSE(said.empty());
        // A character at a time: a lead byte and the byte after it.
        for (std::size_t i = 0; i < said.size(); i += 2)
            ASSERT_TRUE(orvascoEngine::IsSjisLeadByte(static_cast<unsigned char>(said[i])))
                << "a single-byte character at " << i;
        sentences.insert(said);
        auto* count = dynamic_cast<CTextObject*>(dialog.Panel()->FindChild("CHARA_NUMBER"));
        ASSERT_NE(count, nullptr);
        if (kind != 1) {
            // The count stands in a blank (a double-byte space) of the sentence.
            CDrawState at, from;
            count->GetDrawState(at, false);
            pages->GetDrawState(from, false);
            // Turns the count's offset from the page into a byte index: 16 pixels and two bytes a
            // character, with 8 added to round to the nearest one. A count 50 pixels in gives 58 /
            // 16 = 3, so bytes 6 and 7, the fourth character. This holds only because the loop
            // above has shown every character to be double-byte.
            const std::size_t place = static_cast<std::size_t>((at.x - from.x + 8) / 16) * 2;
            // Both bytes of the character must lie inside the sentence, or substr would return a
            // short piece or throw.
            ASSERT_LT(place + 1, said.size());
            EXPECT_EQ(said.substr(place, 2), std::string("\x81\x40")) << "the count at x " << at.x;
        }
    }
    // Equal sentences collapse in the set, so two kinds sharing their words would leave fewer than
    // three.
    EXPECT_EQ(sentences.size(), 3u);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
}

TEST_F(DemoMapScreensTest, TheStatesBuildTheirScreensWithoutAnError)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::ScopedLogCapture log;
    CGuiDef slg;
    slg.LoadFile(ConfigStore().Get("SLG"));
    test::CSceneWorld world;
    // The world and the sources both point at slg. It is declared before them, so it outlives them
    // and the states made from them.
    world.guiDef = &slg;
    CommandSources sources;
    sources.definitions = &slg;
    for (int id : {25, 26, 27, 29, 30, 31, 45, 46, 54}) {
        SCOPED_TRACE(id);
        orvascoEngine::ref_ptr<IGuiContainer> state = MakeMapState(id, world, sources);
        ASSERT_TRUE(state);
        // Making the state is not enough: Reset has to run against the world too, and what it logs
        // is caught by the check at the end of the test.
        state->Reset(world);
    }
    // Made as its concrete type, not through MakeMapState, so that its own accessors can be read
    // once Reset has run.
    auto list = orvascoEngine::make_ref<CUnitListState>(sources);
    list->Reset(world);
    EXPECT_NE(list->ListPanel(), nullptr);
    EXPECT_NE(list->PageChange(), nullptr);
    EXPECT_NE(list->PageNumber(), nullptr);
    EXPECT_NE(list->SearchButton(), nullptr);
    auto sortie = orvascoEngine::make_ref<CSortieState>(sources);
    sortie->Reset(world);
    EXPECT_NE(sortie->SortiePanel(), nullptr);
    EXPECT_NE(sortie->Counter(), nullptr);
    EXPECT_NE(sortie->Ring(), nullptr);
    EXPECT_NE(sortie->IntroClip(), nullptr);
    EXPECT_NE(sortie->Marker(), nullptr);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
}

// The map's status page draws its chapter line (the sample's definitions) for a chapter whose
// title runs to eight signs, with the level and a handed-over game's enemy training beside it:
// the layout check finds no word of the line running into its neighbour.
TEST_F(DemoMapScreensTest, TheStatusPagesChapterLineHoldsAnEightSignTitle)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CGuiDef slg;
    slg.LoadFile(ConfigStore().Get("SLG"));
    std::unique_ptr<CGuiObject> status(slg.CreateObject("CHARA_STATUS"));
    auto* panel = dynamic_cast<IPanel*>(status.get());
    ASSERT_NE(panel, nullptr);
    auto* line = dynamic_cast<IPanel*>(panel->FindChild("CLEARTITLE"));
    ASSERT_NE(line, nullptr);
    CScenarioEntry entry;
    entry.chapter = 3;
    entry.title = SJIS("峠の向こうの古砦");
    CProgressStore progress;
    // The flags must be set before FillCampaignTotals, which is handed the store once and writes
    // the line from it.
    progress.SetFlag("VICTORY", 1);
    progress.SetFlag("HANDOVER", 1);
    progress.SetFlag("ENEMY_TRAIN", 12);
    FillCampaignTotals(*line, &entry, &progress);
    // The chapter's number shows on the page the filler chose.
    auto* number = dynamic_cast<CCtrlPanel*>(line->FindChild("CHAPTER_NUMBER"));
    ASSERT_NE(number, nullptr);
    auto* shown = dynamic_cast<CNumberObject*>(number->GetCurrentPage());
    ASSERT_NE(shown, nullptr) << "no page of CHAPTER_NUMBER shows the chapter";
    EXPECT_EQ(shown->GetValue(), 3);
    orvascoEngine::CFastPlane screen;
    ASSERT_EQ(screen.CreateSurfaceOfType(640, 480, orvascoEngine::XRGB8888), 0);
    // Made before Process and asked after it, so that the drawing in between is what it judges.
    test::CScreenLayoutWatch watch;
    CSceneContext ctx;
    ctx.destination = &screen;
    ctx.isUpdatePass = false;
    status->Process(ctx);
    std::string overlaps;
    // Only messages with the word overlaps between spaces count; faults of other kinds are passed
    // over. The filter leans on the watch's wording, so the two must change together.
    for (const std::string& fault : watch.Check("status page", "chapter line"))
        if (fault.find(" overlaps ") != std::string::npos)
            overlaps += fault + "\n";
    EXPECT_EQ(overlaps, "");
}

// The intermission's status menu shows the unit's header as its filler writes it: the portrait,
// the HP, EN and SP gauges and the level, next and morale (the sample's
// definitions, as the status menu builds them).
TEST_F(DemoMapScreensTest, TheIntermissionsStatusHeaderHoldsTheFaceAndTheGauges)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::ScopedLogCapture log;
    CGuiDef inter;
    inter.LoadFile("data1/gui/intermission.xml");
    std::unique_ptr<CGuiObject> status(inter.CreateObject("CHARA_STATUS"));
    auto* panel = dynamic_cast<IPanel*>(status.get());
    ASSERT_NE(panel, nullptr);
    ChildAs<CFaceObject>(panel, "EASY_STATUS/FACE");
    for (const char* gauge : {"HP", "EN", "SP"})
        ChildAs<CGauge>(panel, std::string("EASY_STATUS/STATUS/") + gauge);
    // A CNumberObject is asked for here; CNumberBase, which is enough for the sortie's level,
    // would not do.
    for (const char* number : {"LV", "NEXT", "KIRYOKU"})
        ChildAs<CNumberObject>(panel, std::string("EASY_STATUS/STATUS/") + number);
}

TEST_F(DemoMapScreensTest, TheRegistriesHaveButtonsForTheLeadsSpiritsAndTheirItem)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::ScopedLogCapture log;
    // The key names the config entry whose file is loaded, and buttons the names sought in it. The
    // spirit row starts empty and is filled from SpiritKeys below, so a new spirit is checked
    // without a change here.
    struct Row {
        const char* key;
        std::vector<std::string> buttons;
    } rows[] = {{"SPIRIT", {}}, {"ITEM", {"MEDI_B"}}};
    // Every spirit: the search shows them all.
    for (const char* key : SpiritKeys)
        rows[0].buttons.push_back(std::string(key) + "_B");
    for (const Row& r : rows) {
        // New definitions for each row, so a button has to come from that row's own file and not
        // from one loaded earlier.
        CGuiDef defs;
        defs.LoadFile(ConfigStore().Get(r.key));
        for (const std::string& name : r.buttons) {
            const CGuiDefNode* node = defs.Find(name);
            ASSERT_NE(node, nullptr) << name;
            EXPECT_EQ(node->kind, kGuiButtonDef) << name;
        }
    }
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
}

} // namespace
