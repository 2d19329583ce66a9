// The character dictionary scene, its list page and its character page over a small
// definition set and generated dictionary files.
#include "game/story/chara_dict_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <string>

#include "engine/core/text_util.h"
#include "game/gui/button.h"
#include "game/gui/graphic_object.h"
#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/scene/scene_cache.h"
#include "game/audio/sound_globals.h"
#include "game/gui/text_object.h"
#include "game/map/world/battle_record.h"
#include "game/story/chara_dict_page.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/data/data_test_util.h"
#include "tests/game/gui/recording_root.h"
#include "tests/game/story/dict_test_support.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;

std::string DictText(const std::string& name, const std::string& value = "")
{
    return "<widget name=\"" + name + "\"><text>" + value + "</text></widget>";
}
std::string DictButton(const std::string& name) { return "<widget name=\"" + name + "\"><obj type=\"BUTTON\"/></widget>"; }
std::string DictSub(const std::string& name, const std::string& panel)
{
    return "<widget name=\"" + name + "\"><panel name=\"" + panel + "\"/></widget>";
}

// The 14 pictures of a weapon icon, in the order GetWeaponKindIcon finds them.
const char* const kIconPages[] = {"KAKUTOU1", "KAKUTOU2", "KAKUTOU3", "MAJUTSU1", "MAJUTSU2", "MAJUTSU3", "GATTAI",
                                  "GATTAI2",  "JOUTAI",   "JOUTAI2",  "UP",       "UP2",      "CURE",     "REFILL"};

// symbols: elements that open the definitions (a "<symboldef"); chipExtra: more widgets of
// each list chip.
std::string Definitions(const std::string& symbols = "", const std::string& chipExtra = "")
{
    std::string chips, rows, icon, icons;
    for (int c = 1; c <= 6; ++c)
        chips += DictSub("CHIP" + std::to_string(c), "DCHIP");
    for (int r = 1; r <= 6; ++r)
        rows += DictSub("ROW" + std::to_string(r), "DROW");
    for (const char* page : kIconPages)
        icon += DictButton(page);
    for (int i = 1; i <= 4; ++i)
        icons += DictSub("WEAPON" + std::to_string(i), "DICON");
    auto tab = [](const char* label) { return "<panel name=\"TAB_" + std::string(label) + "\">" + DictText(label, label) + DictButton("BAR_CHARA") + "</panel>"; };
    return "<interface>" + symbols +
           "<panel name=\"DNUM\"><widget name=\"NUM\"><num name=\"DIGITS\"/></widget></panel>"
           "<panel name=\"DSORT\">" + DictSub("ID", "DNUM") + "</panel>"
           "<panel name=\"DCHIP\">" + DictButton("CHIP") + DictSub("SORT", "DSORT") + chipExtra + "</panel>"
           "<panel name=\"DROW\">" + chips + "</panel>"
           "<panel name=\"PANEL_CHARA\">" + rows + "</panel>"
           "<panel name=\"DPAGE\">" + DictButton("BUTTON") + "<widget name=\"PAGE\"><num name=\"DIGITS\"/></widget></panel>"
           "<panel name=\"PANEL_CHARA_JITEN\">" + DictSub("PANEL_CHARA", "PANEL_CHARA") + DictSub("PAGECHANGE", "DPAGE") +
           "<widget name=\"FACE\"><obj type=\"GRAPHIC\"/></widget><widget name=\"NAME\"><obj type=\"GRAPHIC\"/></widget></panel>"
           "<panel name=\"DICON\" type=\"CTRL\">" + icon + "</panel>"
           "<panel name=\"DICONS\">" + icons + "</panel>"
           "<panel name=\"DDATA\">" + DictText("NCV", "NCV") + DictText("ORIGIN", "ORIGIN") + DictText("RUBY") + DictText("NCV_NAME") +
           DictText("GAME_NAME") + "</panel>"
           "<panel name=\"DPAGES\">" + DictText("PAGE_SLASH", "/") + DictText("PAGE_NOW") + DictText("PAGE_MAX") + DictButton("CHARALEFT") +
           DictButton("CHARARIGHT") + "</panel>" +
           tab("ORIJINAL") + tab("VDR") + tab("COMMENT") +
           "<panel name=\"DPLOT\">" + DictSub("PLOT_ORIJINAL", "TAB_ORIJINAL") + DictSub("PLOT_VDR", "TAB_VDR") +
           DictSub("PLOT_COMMENT", "TAB_COMMENT") + "</panel>"
           "<panel name=\"CHARA_PAGE\"><widget name=\"CHARA_DEFAULT\"><obj type=\"GRAPHIC\"/></widget>" + DictText("CHARA_NAME") +
           DictSub("DATA_CHARA", "DDATA") + DictText("TEXT") + DictSub("WEAPON_ICON", "DICONS") + DictSub("PAGE_CHANGE_CHARA", "DPAGES") +
           DictSub("CHANGE_BUTTON", "DPAGE") + DictSub("PANEL_PLOT", "DPLOT") + "</panel>"
           "</interface>";
}

std::string Chara(int no, const std::string& id, const std::string& profile = "p", const std::string& comment = "c")
{
    return "<chara><no>" + std::to_string(no) + "</no><id>" + id + "</id><name>Name" + std::to_string(no) +
           "</name><ruby>r</ruby><origin>MOOR</origin><ncv>n</ncv><ncv_in>i</ncv_in><profile>" + profile +
           "</profile><intro>i</intro><comment>" + comment + "</comment></chara>";
}

std::string File(const std::string& blocks) { return "<?xml version=\"1.0\"?>\n<dictionary>\n" + blocks + "</dictionary>\n"; }

// Characters: 0 PLAYER_HERO, 1 PLAYER_ALLY, 2 ENEMY_A (each with a definition), 3 NOBODY
// (without one). Weapons 0 to 5: fights of 1200 and 900, a magic, a cure, a status, a refill.
class CharaDictTest : public ::testing::Test {
    vdr_test::ScopedBaseFolder m_base{test::TempPath("")};

protected:
    void SetUp() override
    {
        test::ResetTables({"PLAYER_HERO", "PLAYER_ALLY", "ENEMY_A", "NOBODY"});
        for (int id = 0; id < 3; ++id) {
            auto def = std::make_unique<CCharaDefinition>();
            def->id = id;
            def->musicId = 10 + id;
            def->weapons = {0, 1, 2};
            frame.root.characters.Insert(id, std::move(def));
        }
        auto weapon = [this](int id, int kind, int power, int music = -1) {
            CWeaponInfo* w = frame.root.weapons.Create(id);
            w->kind = kind;
            w->power = power;
            w->battleMusic = music;
            w->enCost = 7 + id;
            w->name = "W" + std::to_string(id);
        };
        weapon(0, weapon_kind::FIGHT, 1200);
        weapon(1, weapon_kind::FIGHT, 900);
        weapon(2, weapon_kind::MAGIC, 500, 33);
        weapon(3, weapon_kind::CURE, 100);
        weapon(4, weapon_kind::STATUS, 100);
        weapon(5, weapon_kind::REFILL, 100);
        frame.ctx.battleRecord = ref_ptr<CBattleRecord>(&record, false);
    }
    void TearDown() override { test::ResetTables(); }

    void Open(const std::string& blocks, const std::string& backgrounds = "BACK_A\nBACK_B\n")
    {
        std::string defs = test::TempPath("chara_dict_defs.xml");
        std::string dictionary = test::TempPath("chara_dict.xml");
        std::string back = test::TempPath("chara_dict_back.txt");
        test::WriteFile(defs, Definitions(defSymbols, chipExtra));
        test::WriteFile(dictionary, File(blocks));
        test::WriteFile(back, backgrounds);
        frame.root.keys = {{"DICT", defs}, {"DICT_CHARA_QUELLA", dictionary}, {"BATTLE_BACK", back}};
        scene = std::make_unique<CCharaDictScene>();
        scene->OnInit(frame.ctx);
        scene->Process(frame.Update());  // state 6: the caution timer starts
        scene->Process(frame.Update());  // state 7: the pages made
        scene->Process(frame.Update());  // state 9: the list built
    }
    // Opens with n entries numbered 1..n, all of the hero.
    void OpenCount(int n)
    {
        std::string blocks;
        for (int i = 1; i <= n; ++i)
            blocks += Chara(i, "PLAYER_HERO");
        Open(blocks);
    }
    CCharaDictListPage* List() { return dynamic_cast<CCharaDictListPage*>(Cache()->TopScene().get()); }
    CSceneCache* Cache() { return scene->Pages(); }
    CCharaDictContext& Ctx() { return scene->GetContext(); }
    // The scene's own context on an update pass: what its pages run on.
    CSceneContext& Own()
    {
        Ctx().isUpdatePass = true;
        return Ctx();
    }
    CCharaDictPage* Page()
    {
        if (!page) {
            Cache()->CallScene(1, true);
            scene->Process(frame.Update());
            page = dynamic_cast<CCharaDictPage*>(Cache()->TopScene().get());
        }
        return page;
    }
    // Shows the character page of entry number.
    CCharaDictPage* ShowPage(int number)
    {
        Ctx().Select(number);
        CCharaDictPage* p = Page();
        p->ShowEntry(Ctx());
        return p;
    }
    CGuiObject* In(CGuiObject* panel, const std::string& path) { return dynamic_cast<IPanel*>(panel)->FindByPath(path); }
    std::string Label(CGuiObject* panel, const std::string& path)
    {
        auto* text = dynamic_cast<CTextObject*>(In(panel, path));
        return text ? text->GetLabelText() : "<none>";
    }

    // What Open gives the definitions besides the fixed set (see Definitions).
    std::string defSymbols, chipExtra;
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    test::DictFrame frame;
    CBattleRecord record;
    std::unique_ptr<CCharaDictScene> scene;
    CCharaDictPage* page = nullptr;
};

TEST_F(CharaDictTest, ListPagesOfThirtySixChips)
{
    struct Case {
        int entries;
        int pages;
        int lastPageRows;   // rows left on the last built page
        int lastRowChips;   // chips left in its last row
    } cases[] = {{0, 1, 1, 0}, {36, 1, 1, 0}, {37, 2, 1, 1}, {120, 4, 3, 0}};
    for (const Case& c : cases) {
        page = nullptr;
        OpenCount(c.entries);
        CCharaDictListPage* list = List();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->PageCount(), c.pages) << c.entries;
        CCtrlPanel* pages = list->PageContainer();
        const int builtPages = c.entries / 36 + 1;
        EXPECT_GE(pages->FindChildKey("PAGE" + std::to_string(builtPages - 1)), 0) << c.entries;
        EXPECT_LT(pages->FindChildKey("PAGE" + std::to_string(builtPages)), 0) << c.entries;
        CGuiObject* last = pages->FindChild("PAGE" + std::to_string(builtPages - 1));
        int rows = 0;
        for (int r = 1; r <= 6; ++r)
            rows += In(last, "ROW" + std::to_string(r)) != nullptr;
        EXPECT_EQ(rows, c.lastPageRows) << c.entries;
        int chips = 0;
        for (int k = 1; k <= 6; ++k)
            chips += In(last, "ROW" + std::to_string(rows) + "/CHIP" + std::to_string(k)) != nullptr;
        EXPECT_EQ(chips, c.lastRowChips) << c.entries;
        EXPECT_EQ(pages->GetSelected(), pages->FindChildKey("PAGE0"));
        // The page button goes round to the first page.
        for (int i = 0; i < c.pages; ++i)
            list->OnButton(test::Decide(CCharaDictListPage::kPageButton), Ctx());
        EXPECT_EQ(list->PageNumber()->GetValue(), 1) << c.entries;
        EXPECT_EQ(pages->GetSelected(), pages->FindChildKey("PAGE0"));
    }
}

TEST_F(CharaDictTest, ChipNumbersFollowTheListNotTheFile)
{
    Open(Chara(30, "ENEMY_A") + Chara(10, "PLAYER_HERO") + Chara(20, "PLAYER_ALLY"));
    EXPECT_EQ(Ctx().FindEntry(10)->listPosition, 1);
    EXPECT_EQ(Ctx().FindEntry(20)->listPosition, 2);
    EXPECT_EQ(Ctx().FindEntry(30)->listPosition, 3);
    CGuiObject* first = List()->PageContainer()->FindChild("PAGE0");
    EXPECT_EQ(dynamic_cast<CNumberBase*>(In(first, "ROW1/CHIP3/SORT/ID/NUM"))->GetValue(), 3);
    // The 37th chip of a longer list shows 37.
    page = nullptr;
    OpenCount(37);
    CGuiObject* second = List()->PageContainer()->FindChild("PAGE1");
    EXPECT_EQ(dynamic_cast<CNumberBase*>(In(second, "ROW1/CHIP1/SORT/ID/NUM"))->GetValue(), 37);
}

TEST_F(CharaDictTest, EntriesWithoutACharacterAreLeftOut)
{
    Open(Chara(1, "PLAYER_HERO") + Chara(2, "NOBODY") + Chara(3, "UNKNOWN_KEY") + Chara(4, "ENEMY_A"));
    EXPECT_EQ(Ctx().Count(), 2);
    EXPECT_EQ(Ctx().FindEntry(2), nullptr);
    EXPECT_EQ(Ctx().FindEntry(4)->listPosition, 2);
    EXPECT_EQ(Ctx().FindEntry(1)->unit.status.level, 50);
    EXPECT_EQ(List()->PageCount(), 1);
    // The character page counts only the entries that were kept.
    EXPECT_EQ(Label(ShowPage(4)->Panel(), "PAGE_CHANGE_CHARA/PAGE_MAX"), "002");
    EXPECT_EQ(Label(page->Panel(), "PAGE_CHANGE_CHARA/PAGE_NOW"), "002");
}

// Under the caution the dictionary's pages are made in one frame and the list (each map symbol
// file read, a chip a character) in the next, so that no frame carries both; the list shows all
// its chips once built.
TEST_F(CharaDictTest, ThePagesAndTheListAreMadeInFramesOfTheirOwn)
{
    test::WriteFile(test::TempPath("chara_dict_defs.xml"), Definitions());
    test::WriteFile(test::TempPath("chara_dict.xml"), File(Chara(1, "PLAYER_HERO") + Chara(2, "ENEMY_A")));
    test::WriteFile(test::TempPath("chara_dict_back.txt"), "BACK_A\n");
    frame.root.keys = {{"DICT", test::TempPath("chara_dict_defs.xml")},
                       {"DICT_CHARA_QUELLA", test::TempPath("chara_dict.xml")},
                       {"BATTLE_BACK", test::TempPath("chara_dict_back.txt")}};
    scene = std::make_unique<CCharaDictScene>();
    scene->OnInit(frame.ctx);
    scene->Process(frame.Update());
    EXPECT_EQ(scene->Pages(), nullptr);
    scene->Process(frame.Update());
    ASSERT_NE(scene->Pages(), nullptr);
    EXPECT_FALSE(Cache()->TopScene()) << "the list was shown in the frame that made the pages";
    EXPECT_FALSE(Ctx().FindEntry(1)->mapSymbols) << "a map symbol file was read in the frame that made the pages";
    scene->Process(frame.Update());
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(scene->GetState(), CCharaDictScene::kCaution);
    EXPECT_TRUE(Ctx().FindEntry(1)->mapSymbols);
    EXPECT_EQ(Ctx().FindEntry(2)->listPosition, 2);
    EXPECT_EQ(List()->PageCount(), 1);
}

TEST_F(CharaDictTest, CautionStaysTwoAndAHalfSeconds)
{
    OpenCount(3);
    EXPECT_EQ(frame.root.caution, (std::vector<bool>{true}));
    scene->CautionTimer().Set(2000);
    scene->Process(frame.Update());
    EXPECT_EQ(scene->GetState(), CCharaDictScene::kCaution);
    EXPECT_TRUE(frame.root.fades.empty());
    scene->CautionTimer().Set(2500);
    scene->Process(frame.Update());
    EXPECT_EQ(frame.root.caution, (std::vector<bool>{true, false}));
    EXPECT_EQ(scene->GetState(), CCharaDictScene::kFadingIn);
    EXPECT_EQ(frame.root.fades, (std::vector<int>{15}));
    frame.input.locked = true;
    frame.root.EndFade(frame.ctx);
    EXPECT_EQ(scene->GetState(), CCharaDictScene::kRunning);
    EXPECT_FALSE(frame.input.locked);
}

TEST_F(CharaDictTest, RightButtonOnTheListLeavesForTheTitle)
{
    OpenCount(2);
    scene->CautionTimer().Set(5000);
    scene->Process(frame.Update());
    frame.root.EndFade(frame.ctx);
    frame.input.buttons[1] = 3;
    scene->Process(frame.Update());
    EXPECT_EQ(scene->GetState(), CCharaDictScene::kLeaveAsked);
    EXPECT_TRUE(frame.input.locked);
    scene->Process(frame.Update());
    EXPECT_EQ(scene->GetState(), CCharaDictScene::kLeaving);
    EXPECT_EQ(frame.root.fades.back(), -15);
}

// The origin line is read by a Japanese player: every title, the default one too, is written
// in double-byte characters, with no Latin letter among them.
TEST(CharaDictOrigin, TitlesAreInTheGamesLanguage)
{
    for (const char* key : {"MOOR", "WATCH", "FEN", "NO_SUCH_WORK"}) {
        const std::string& title = OriginTitle(key);
        ASSERT_FALSE(title.empty()) << key;
        // A character at a time: a lead byte and the byte after it.
        for (std::size_t i = 0; i < title.size(); i += 2) {
            const auto c = static_cast<unsigned char>(title[i]);
            EXPECT_TRUE(orvascoEngine::IsSjisLeadByte(c)) << key << ": \"" << title << "\" has a single-byte character at " << i;
        }
    }
}

TEST_F(CharaDictTest, PageShowsPositionTextsAndWraps)
{
    std::string blocks;
    for (int i = 1; i <= 120; ++i)
        blocks += Chara(i, "PLAYER_HERO", i == 7 ? "1\\n2\\n3\\n4\\n5\\n6\\n7\\n8" : "p");
    Open(blocks);
    CCharaDictPage* p = ShowPage(7);
    CGuiObject* panel = p->Panel();
    EXPECT_EQ(Label(panel, "PAGE_CHANGE_CHARA/PAGE_NOW"), "007");
    EXPECT_EQ(Label(panel, "PAGE_CHANGE_CHARA/PAGE_MAX"), "120");
    EXPECT_EQ(Label(panel, "CHARA_NAME"), "Name7");
    EXPECT_EQ(Label(panel, "DATA_CHARA/GAME_NAME"), OriginTitle("MOOR"));
    EXPECT_EQ(p->TextPages(0).size(), 2u);
    EXPECT_TRUE(test::IsShown(p->ChangeButton()));
    EXPECT_EQ(Label(panel, "TEXT"), "1\n2\n3\n4\n5\n6\n7\n");
    EXPECT_EQ(dynamic_cast<CTextObject*>(In(panel, "TEXT"))->Renderer().GetLinePitch(), 18);
    p->OnButton(test::Decide(CCharaDictPage::kNextTextPage), Ctx());
    EXPECT_EQ(p->TextPage(), 2);
    EXPECT_EQ(Label(panel, "TEXT"), "8");
    p->OnButton(test::Decide(CCharaDictPage::kNextTextPage), Ctx());
    EXPECT_EQ(p->TextPage(), 1);
    EXPECT_EQ(Label(panel, "TEXT"), "1\n2\n3\n4\n5\n6\n7\n");

    ShowPage(1);
    p->OnButton(test::Decide(CCharaDictPage::kPreviousChara), Ctx());
    EXPECT_EQ(p->Entry()->number, 120);
    EXPECT_FALSE(test::IsShown(p->ChangeButton()));
    p->OnButton(test::Decide(CCharaDictPage::kNextChara), Ctx());
    EXPECT_EQ(p->Entry()->number, 1);
    EXPECT_FALSE(frame.input.locked);
}

// The picture and the chip come from the character's map symbol file; the battle animation's
// symbol name beside it is a name inside the animation's files, never a file to read.
TEST_F(CharaDictTest, PictureAndChipComeFromTheMapSymbolFile)
{
    const std::string sprites = test::TempPath("chara_dict_sprites.xml");
    const std::string symbols = test::TempPath("chara_dict_map.xml");
    test::WriteFile(sprites, "<spritedef>"
                             "<sprite name=\"DEFO\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" right=\"7\" bottom=\"9\"/></sprite>"
                             "<sprite name=\"PLATE\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" right=\"4\" bottom=\"4\"/></sprite>"
                             "</spritedef>");
    test::WriteFile(symbols, "<symbol><spritedef src=\"" + sprites + "\"/>"
                             "<button name=\"BUTTON_INTER\"><range left=\"0\" top=\"0\" right=\"4\" bottom=\"4\"/>"
                             "<sprite name=\"PLATE\"/><sprite name=\"PLATE\"/><sprite name=\"PLATE\"/></button></symbol>");
    CCharaDefinition* hero = frame.root.characters.Find(0);
    hero->mapFile = symbols;
    hero->demoSymbol = "HERO"; // a symbol name of the battle animation
    Open(Chara(1, "PLAYER_HERO"));

    // The hero's chip is its map symbols' button (the placeholder has no hit area).
    CGuiObject* first = List()->PageContainer()->FindChild("PAGE0");
    auto* chip = dynamic_cast<CButton*>(In(first, "ROW1/CHIP1/CHIP"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->GetHitRect().right, 4);

    auto* picture = dynamic_cast<CGraphicObject*>(In(ShowPage(1)->Panel(), "CHARA_DEFAULT"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetSprite().rect.Width(), 7);
    EXPECT_EQ(picture->GetSprite().rect.Height(), 9);
}

// A chip's "PLATE" gives the chip button its picture and area only when it is a picture with an
// area: a plate drawn by a clip (no picture to take) or a picture without width leaves the button
// with its own area and the plate on show.
TEST_F(CharaDictTest, OnlyAPicturePlateWithAnAreaLendsTheChipItsArea)
{
    const std::string sprites = test::TempPath("chara_dict_plate_sprites.xml");
    const std::string plates = test::TempPath("chara_dict_plates.xml");
    const std::string chipSymbols = test::TempPath("chara_dict_chip.xml");
    test::WriteFile(sprites, "<spritedef>"
                             "<sprite name=\"PLATE\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" right=\"6\" bottom=\"5\"/></sprite>"
                             "<sprite name=\"FLAT\"><plane name=\"p\"/><rect left=\"2\" top=\"0\" right=\"2\" bottom=\"5\"/></sprite>"
                             "</spritedef>");
    test::WriteFile(plates, "<symbol><spritedef src=\"" + sprites + "\"/>"
                            "<graphic name=\"PLATE_G\"><sprite name=\"PLATE\"/></graphic>"
                            "<graphic name=\"FLAT_G\"><sprite name=\"FLAT\"/></graphic>"
                            "<movieclip name=\"PLATE_CLIP\" type=\"DEMO\"><layer><keyframe><symbol name=\"PLATE_G\"/>"
                            "<change value=\"1\"/></keyframe></layer></movieclip></symbol>");
    // The chip button answers on (0, 0)-(4, 4) of its own.
    test::WriteFile(chipSymbols, "<symbol><spritedef src=\"" + sprites + "\"/>"
                                 "<button name=\"BUTTON_INTER\"><range left=\"0\" top=\"0\" right=\"4\" bottom=\"4\"/>"
                                 "<sprite name=\"PLATE\"/><sprite name=\"PLATE\"/><sprite name=\"PLATE\"/></button></symbol>");
    frame.root.characters.Find(0)->mapFile = chipSymbols;
    defSymbols = "<symboldef src=\"" + plates + "\"/>";

    struct Case {
        const char* plate;
        orvascoEngine::Rect hit;
        bool plateShown;
    } cases[] = {
        // The plate stands at (3, 2) from the button: the button answers on the plate's 6 x 5.
        {"PLATE_G", {3, 2, 9, 7}, false},
        {"FLAT_G", {0, 0, 4, 4}, true},
        {"PLATE_CLIP", {0, 0, 4, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plate);
        page = nullptr;
        chipExtra = std::string("<widget name=\"PLATE\"><symbol name=\"") + c.plate + "\"/><pos x=\"3\" y=\"2\"/></widget>";
        Open(Chara(1, "PLAYER_HERO"));
        CGuiObject* first = List()->PageContainer()->FindChild("PAGE0");
        auto* chip = dynamic_cast<CButton*>(In(first, "ROW1/CHIP1/CHIP"));
        CGuiObject* plate = In(first, "ROW1/CHIP1/PLATE");
        ASSERT_NE(chip, nullptr);
        ASSERT_NE(plate, nullptr);
        const orvascoEngine::Rect& hit = chip->GetHitRect();
        EXPECT_EQ((std::vector<int>{hit.left, hit.top, hit.right, hit.bottom}),
                  (std::vector<int>{c.hit.left, c.hit.top, c.hit.right, c.hit.bottom}));
        EXPECT_EQ(plate->IsVisible(), c.plateShown);
    }
}

TEST_F(CharaDictTest, CommentTabNeedsBothClearMarks)
{
    for (bool both : {false, true}) {
        page = nullptr;
        frame.root.clearedBoth = both;
        Open(Chara(1, "PLAYER_HERO", "p", "the comment"));
        CCharaDictPage* p = ShowPage(1);
        EXPECT_EQ(test::IsShown(p->CommentTab()), both);
        p->OnButton(test::Decide(CCharaDictPage::kComment), Ctx());
        EXPECT_EQ(Label(p->Panel(), "TEXT"), "the comment");
    }
}

// Every button of the page does what it is bound to: the three tabs show their sections, the
// change button the next text page, the arrows the characters beside, a weapon icon's picture
// prepares its demo.
TEST_F(CharaDictTest, ThePagesButtonsActThroughTheirOwnBindings)
{
    frame.root.clearedBoth = true;
    Open(Chara(1, "PLAYER_HERO", "1\\n2\\n3\\n4\\n5\\n6\\n7\\n8", "the comment") + Chara(2, "PLAYER_HERO") +
         Chara(3, "ENEMY_A"));
    CCharaDictPage* p = ShowPage(1);
    CGuiObject* panel = p->Panel();
    auto decide = [&](const std::string& path) {
        auto* button = dynamic_cast<CButton*>(In(panel, path));
        ASSERT_NE(button, nullptr) << path;
        button->OnDecide(Ctx());
    };
    decide("PANEL_PLOT/PLOT_VDR/BAR_CHARA");
    EXPECT_EQ(Label(panel, "TEXT"), "i");
    decide("PANEL_PLOT/PLOT_COMMENT/BAR_CHARA");
    EXPECT_EQ(Label(panel, "TEXT"), "the comment");
    decide("PANEL_PLOT/PLOT_ORIJINAL/BAR_CHARA");
    EXPECT_EQ(Label(panel, "TEXT"), "1\n2\n3\n4\n5\n6\n7\n");
    decide("CHANGE_BUTTON/BUTTON");
    EXPECT_EQ(Label(panel, "TEXT"), "8");
    decide("PAGE_CHANGE_CHARA/CHARARIGHT");
    EXPECT_EQ(p->Entry()->number, 2);
    decide("PAGE_CHANGE_CHARA/CHARALEFT");
    decide("PAGE_CHANGE_CHARA/CHARALEFT");
    EXPECT_EQ(p->Entry()->number, 3);
    // The enemy's first weapon (icon 1, its first fight picture) prepares the demo of weapon 1.
    ShowPage(3);
    CCtrlPanel* icon = p->Icon(0);
    ASSERT_TRUE(icon->IsVisible());
    auto* picture = dynamic_cast<CButton*>(icon->FindChildByKey(icon->GetSelected()));
    ASSERT_NE(picture, nullptr);
    picture->OnDecide(Ctx());
    EXPECT_EQ(p->GetState(), 1);
    EXPECT_EQ(record.sides[0].action.weapon->definition.name, "W" + std::to_string(p->IconWeapons()[0]));
}

TEST_F(CharaDictTest, IconsRankWeaponsByPowerWithinTheirKind)
{
    struct Case {
        std::vector<int> weapons;
        std::vector<std::string> pictures;  // the shown picture of each icon, "" when hidden
    } cases[] = {
        {{0, 1, 2}, {"KAKUTOU2", "KAKUTOU1", "MAJUTSU1", ""}},
        {{1, 0}, {"KAKUTOU1", "KAKUTOU2", "", ""}},
        {{3, 5}, {"", "", "", ""}},
        {{3, 4, 0, 2, 1, 0}, {"UP", "KAKUTOU2", "MAJUTSU1", "KAKUTOU1"}},
        {{99, 1}, {"KAKUTOU1", "", "", ""}},
        // A map weapon is a weapon like any other here: its icon, ranked among its kind.
        {{7, 1, 3}, {"KAKUTOU2", "KAKUTOU1", "", ""}},
    };
    frame.root.weapons.Create(6)->power = 900;  // a second fight of equal power
    CWeaponInfo* mapWeapon = frame.root.weapons.Create(7);
    mapWeapon->kind = weapon_kind::FIGHT;
    mapWeapon->power = 1500;
    mapWeapon->f = true;
    mapWeapon->name = "W7";
    for (const Case& c : cases) {
        page = nullptr;
        Open(Chara(1, "PLAYER_HERO") + Chara(2, "ENEMY_A"));
        Ctx().FindEntry(1)->unit.status.weaponIds = c.weapons;
        CCharaDictPage* p = ShowPage(1);
        for (int i = 0; i < 4; ++i) {
            CCtrlPanel* icon = p->Icon(i);
            std::string shown = icon->IsVisible() ? kIconPages[icon->GetSelected()] : "";
            EXPECT_EQ(shown, c.pictures[i]) << "icon " << i << " of case " << c.weapons.size();
            // The picture shown names its weapon when the pointer rests on it.
            if (!shown.empty()) {
                auto* area = dynamic_cast<CTooltipArea*>(icon->FindChildByKey(icon->GetSelected()));
                ASSERT_NE(area, nullptr);
                EXPECT_EQ(area->GetTooltipText(), "W" + std::to_string(p->IconWeapons()[static_cast<size_t>(i)]))
                    << "icon " << i << " of case " << c.weapons.size();
            }
        }
    }
    // Two fights of equal power both show the first fight picture.
    page = nullptr;
    Open(Chara(1, "PLAYER_HERO"));
    Ctx().FindEntry(1)->unit.status.weaponIds = {1, 6};
    CCharaDictPage* p = ShowPage(1);
    EXPECT_EQ(p->Icon(0)->GetSelected(), 0);
    EXPECT_EQ(p->Icon(1)->GetSelected(), 0);
}

TEST(DemoDamage, Rows)
{
    struct Case {
        std::int64_t a, power, d, t;
        std::int32_t damage;
    } cases[] = {
        {100, 1000, 100, 50, 950},
        {0, 6, 0, 0, 10},       // 3 becomes 10
        {0, 0, 500, 100, 10},   // below zero
        {2000000000, 2000000000, 0, 0, INT32_MAX},
        {-300, 1000, 0, 0, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DemoDamage(c.a, c.power, c.d, c.t), c.damage) << c.a << " " << c.power;
}

TEST_F(CharaDictTest, WeaponDemoFillsTheRecordAgainstAnotherSide)
{
    Open(Chara(1, "PLAYER_HERO") + Chara(2, "PLAYER_ALLY") + Chara(3, "ENEMY_A"));
    CCharaDictEntry* hero = Ctx().FindEntry(1);
    CCharaDictEntry* enemy = Ctx().FindEntry(3);
    hero->unit.status.weaponIds = {1, 2, 4};
    hero->unit.status.fund[CFundValues::kStrength] = 100;
    enemy->unit.status.fund[CFundValues::kDefence] = 100;
    enemy->unit.status.battle[CBattleValues::kTough] = 50;
    const_cast<CWeaponInfo*>(frame.root.weapons.Find(1))->power = 1000;
    CCharaDictPage* p = ShowPage(1);
    orvascoEngine::CMtRandom random;
    p->SetRandom(&random);
    // Background 1, then a hero (index 0), then the enemy (index 2).
    for (std::uint32_t v : {1u, 3u, 5u})
        random.ScriptNext(v);
    frame.cache.Add(10, "HERO_THEME");
    p->OnButton(test::Decide(0), Ctx());
    EXPECT_EQ(p->GetState(), CCharaDictPage::kDemoPrepared);
    EXPECT_EQ(record.attackerIsPlayer, 1);
    EXPECT_EQ(record.backgroundName, "BACK_B");
    EXPECT_EQ(record.sides[0].unit, &hero->unit);
    EXPECT_EQ(record.sides[1].unit, &enemy->unit);
    EXPECT_EQ(record.sides[0].action.weapon, &p->DemoWeapon());
    EXPECT_EQ(record.sides[0].action.weaponEn, 8);
    EXPECT_EQ(record.sides[0].action.damage, 950);
    EXPECT_EQ(record.sides[1].result.code, battle_result::kHit);
    EXPECT_EQ(frame.player.GetTrack(), 10);  // the attacker's music: the weapon has none
    EXPECT_EQ(frame.root.seReloads, 1);
    EXPECT_TRUE(frame.input.locked);
    // The page hands over to the scene, which has no battle animation to call here.
    p->Process(Own());
    EXPECT_EQ(scene->GetState(), CCharaDictScene::kDemoAsked);
    scene->Process(frame.Update());
    EXPECT_EQ(scene->GetState(), CCharaDictScene::kRunning);
    EXPECT_FALSE(frame.input.locked);

    // A STATUS weapon goes to a character of the attacker's own side.
    random.ClearScript();
    for (std::uint32_t v : {0u, 2u, 1u})
        random.ScriptNext(v);
    p->OnButton(test::Decide(2), Ctx());
    EXPECT_EQ(record.sides[1].unit, &Ctx().FindEntry(2)->unit);
    // The magic weapon plays its own music.
    frame.cache.Add(33, "MAGIC_THEME");
    p->OnButton(test::Decide(1), Ctx());
    EXPECT_EQ(frame.player.GetTrack(), 33);
}

TEST_F(CharaDictTest, NoOpponentStartsNothing)
{
    Open(Chara(1, "PLAYER_HERO"));
    CCharaDictPage* p = ShowPage(1);
    EXPECT_FALSE(p->StartWeaponDemo(0, Ctx()));
    EXPECT_EQ(p->GetState(), CCharaDictPage::kIdle);
    EXPECT_EQ(record.sides[0].unit, nullptr);
    EXPECT_FALSE(frame.input.locked);
}

// An icon with no weapon behind it (outside the four, or one the character leaves empty) starts
// nothing, though an opponent is there: the answer is false and the record stays empty.
TEST_F(CharaDictTest, AnIconWithoutAWeaponStartsNothing)
{
    Open(Chara(1, "PLAYER_HERO") + Chara(3, "ENEMY_A"));
    CCharaDictPage* p = ShowPage(1);
    std::vector<int> icons = {-1, CCharaDictPage::kIcons};
    for (int i = 0; i < CCharaDictPage::kIcons; ++i)
        if (p->IconWeapons()[static_cast<size_t>(i)] < 0)
            icons.push_back(i);
    for (int i : icons) {
        EXPECT_FALSE(p->StartWeaponDemo(i, Ctx())) << i;
        EXPECT_EQ(p->GetState(), CCharaDictPage::kIdle) << i;
        EXPECT_EQ(record.sides[0].unit, nullptr) << i;
        EXPECT_FALSE(frame.input.locked) << i;
    }
}

// A controller whose factory makes every scene but builds none; the requests record the calls.
class AnyFactory : public ISceneFactory {
public:
    ref_ptr<IGuiContainer> CreateScene(int) override { return {}; }
};

TEST_F(CharaDictTest, DemoCallsTheBattleAnimationAndComesBackToStatusMusic)
{
    Open(Chara(1, "PLAYER_HERO") + Chara(3, "ENEMY_A"));
    CSceneCache director;
    director.SetFactory(ref_ptr<ISceneFactory>(new AnyFactory, true));
    test::CRecordingRequests requests;
    scene->SetSceneDirector(ref_ptr<CSceneDirector>(&director, false));
    scene->SetSceneRequests(&requests);
    frame.cache.Add(40, "STATUS");
    CCharaDictPage* p = ShowPage(1);
    ASSERT_TRUE(p->StartWeaponDemo(0, Ctx()));
    p->Process(Own());
    scene->Process(frame.Update());
    EXPECT_EQ(scene->GetState(), CCharaDictScene::kDemoFading);
    EXPECT_EQ(frame.root.fades.back(), -15);
    frame.root.EndFade(frame.ctx);
    EXPECT_EQ(requests.calls, (std::vector<int>{kBattleDemoScene}));
    scene->OnMessage(kBattleDemoScene, frame.ctx);
    EXPECT_EQ(scene->GetState(), CCharaDictScene::kFadingIn);
    EXPECT_EQ(frame.player.GetTrack(), 40);
    frame.root.EndFade(frame.ctx);
    EXPECT_FALSE(frame.input.locked);
    // Leaving: the record forgets the dictionary's units.
    scene.reset();
    EXPECT_EQ(record.sides[0].unit, nullptr);
    EXPECT_EQ(record.sides[0].action.weapon, nullptr);
}

// A game without the battle animation skips the demo: the page stays, its pointer and input come
// back at once, and the status music fades in again in place of the weapon's.
TEST_F(CharaDictTest, WithoutTheBattleAnimationTheDemoIsSkippedBackToStatusMusic)
{
    class NoDemoFactory : public AnyFactory {
    public:
        bool CanCreate(int type) const override { return type != kBattleDemoScene; }
    };
    Open(Chara(1, "PLAYER_HERO") + Chara(3, "ENEMY_A"));
    CSceneCache director;
    director.SetFactory(ref_ptr<ISceneFactory>(new NoDemoFactory, true));
    test::CRecordingRequests requests;
    scene->SetSceneDirector(ref_ptr<CSceneDirector>(&director, false));
    scene->SetSceneRequests(&requests);
    test::CRecordingSound* status = frame.cache.Add(40, "STATUS");
    CCharaDictPage* p = ShowPage(1);
    ASSERT_TRUE(p->StartWeaponDemo(0, Ctx()));
    p->Process(Own());
    scene->Process(frame.Update());
    scene->Process(frame.Update());
    EXPECT_EQ(scene->GetState(), CCharaDictScene::kRunning);
    EXPECT_TRUE(requests.calls.empty());
    EXPECT_EQ(frame.player.GetTrack(), 40);
    EXPECT_EQ(frame.player.GetState(), CBgmPlayer::FadingIn);
    EXPECT_TRUE(status->playing);
    EXPECT_FALSE(frame.input.locked);
    EXPECT_TRUE(frame.input.cursorVisible);
}

} // namespace
} // namespace VDR
