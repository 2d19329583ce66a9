// The sound room over a small definition set: list pages, details, comment pages, volume.
#include "game/story/sound_room_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "game/gui/gui_switch.h"
#include "game/gui/number_object.h"
#include "game/gui/panel.h"
#include "game/audio/sound_globals.h"
#include "game/gui/text_object.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/data/data_test_util.h"
#include "tests/game/story/dict_test_support.h"

namespace VDR {
namespace {

using orvascoEngine::ref_ptr;

// Returns one widget holding a text object that starts with the given value. Values are pasted in
// unescaped, so they must not contain markup characters.
std::string RoomText(const char* name, const char* value = "") { return std::string("<widget name=\"") + name + "\"><text>" + value + "</text></widget>"; }
std::string RoomButton(const std::string& name) { return "<widget name=\"" + name + "\"><obj type=\"BUTTON\"/></widget>"; }
std::string RoomSub(const std::string& name, const std::string& panel) { return "<widget name=\"" + name + "\"><panel name=\"" + panel + "\"/></widget>"; }

// Builds the smallest interface the scene can be opened on, from panels that refer to each other
// by name. SROW is used twelve times inside SCOL, and SCOL twice inside PANEL_SOUND_JITEN, so one
// row definition yields 24 rows reached by paths such as
// PANEL_SOUND_COLOMN2/PANEL_SOUND_ROW12/TITLE. The widget names, odd spellings included, must
// match the paths used by the tests below.
std::string SoundDefinitions()
{
    std::string rows, volume;
    for (int r = 1; r <= 12; ++r)
        rows += RoomSub("PANEL_SOUND_ROW" + std::to_string(r), "SROW");
    // Eleven buttons, 0 to 10, one for each step of ten in the music level: button 8 stands for
    // level 80.
    for (int n = 0; n <= 10; ++n)
        volume += RoomButton("VOLUME_BUTTON_" + std::to_string(n));
    return "<interface>"
           "<panel name=\"SROW\">" + RoomButton("PLAY_BUTTON") + RoomText("TITLE_NUM") + RoomText("TITLE") + "</panel>"
           "<panel name=\"SCOL\">" + rows + "</panel>"
           "<panel name=\"SVOL\">" + volume + "</panel>"
           "<panel name=\"SDATA\">" + RoomText("COMPOSE", "C") + RoomText("NAME") + RoomText("USE") + "</panel>"
           "<panel name=\"SCHANGE\">" + RoomButton("BUTTON") + "<widget name=\"PAGE\"><num name=\"DIGITS\"/></widget></panel>"
           "<panel name=\"SPAGE\">" + RoomText("PAGE_SLASH", "/") + RoomText("PAGE_NOW") + RoomText("PAGE_MAX") + RoomButton("CHARALEFT") +
           RoomButton("CHARARIGHT") + "</panel>"
           "<panel name=\"PANEL_SOUND_JITEN\">" + RoomSub("VOLUME", "SVOL") + RoomSub("PANEL_SOUND_COLOMN1", "SCOL") +
           RoomSub("PANEL_SOUND_COLOMN2", "SCOL") + RoomText("TITLE_NUM") + RoomText("TITLE") + RoomSub("DATA_SOUND", "SDATA") +
           RoomText("TEXT") + RoomSub("CHANGE_BUTTON", "SCHANGE") + RoomSub("PAGE_CHANGE_SOUND", "SPAGE") + "</panel>"
           "</interface>";
}

// Writes a dictionary whose entries count from 0, while the room shows numbers from 1: entry 1 has
// id TRACK1 and title "Title 1" but appears as "02". With no entries the file is still a
// well-formed, empty dictionary. The same comment text goes into each entry, unescaped.
std::string SoundFile(int entries, const std::string& comment = "c")
{
    std::string text = "<?xml version=\"1.0\"?>\r\n<dictionary>\r\n";
    for (int i = 0; i < entries; ++i) {
        text += "<sound><no>" + std::to_string(i) + "</no><id>TRACK" + std::to_string(i) + "</id><title>Title " +
                std::to_string(i) + "</title><composer>Comp</composer><use>Use</use><comment>" + comment +
                "</comment></sound>\r\n";
    }
    return text + "</dictionary>\r\n";
}

// Holds a scene and the frame it runs in. Members are destroyed in reverse order, so the scene
// goes before the frame whose context it was opened with, and the base folder is restored last.
class SoundRoomTest : public ::testing::Test {
protected:
    vdr_test::ScopedBaseFolder base{test::TempPath("")};
    // The music volume is a global that outlives the fixture. Without this reset, a test that
    // turns the sound down to -10000 would pass that on to the next one.
    void TearDown() override { SoundGlobals().musicVolume = 0; }

    // Opens the scene on a dictionary of the given size. The files, their keys and the music level
    // must all be in place before OnInit, which reads them and may write a corrected level back to
    // the frame.
    void Open(int entries, int level = 80, const std::string& comment = "c")
    {
        std::string defs = test::TempPath("sound_room_defs.xml");
        std::string dictionary = test::TempPath("sound_room_dict.xml");
        test::WriteFile(defs, SoundDefinitions());
        test::WriteFile(dictionary, SoundFile(entries, comment));
        frame.root.keys = {{"DICT", defs}, {"DICT_SOUND", dictionary}};
        frame.root.musicLevel = level;
        scene.OnInit(frame.ctx);
    }
    CGuiObject* Path(const std::string& path) { return dynamic_cast<IPanel*>(scene.Panel())->FindByPath(path); }
    // Only for paths that name a text object, since the cast result is used directly.
    std::string Label(const std::string& path) { return dynamic_cast<CTextObject*>(Path(path))->GetLabelText(); }
    bool Shown(const std::string& path) { return test::IsShown(Path(path)); }
    // Gives the path of a row, not the object, so that callers can append a child name. Column and
    // row both count from 1, as in the definitions.
    std::string Row(int column, int row)
    {
        return "PANEL_SOUND_COLOMN" + std::to_string(column) + "/PANEL_SOUND_ROW" + std::to_string(row);
    }

    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    test::DictFrame frame;
    CSoundRoomScene scene;
};

TEST_F(SoundRoomTest, PagesOfTwentyFourInTwoColumns)
{
    // The page to show counts from 0. With 25 entries the second page holds one row, 25 - 24, and
    // column 2 is hidden. Exactly 12 entries fill column 1 and leave column 2 shown with its rows
    // hidden, which separates that case from the empty list, where column 2 is hidden too.
    struct Case {
        int entries;
        int pages;
        int page;
        int column1Rows;
        bool column2;
        int column2Rows;
    } cases[] = {
        {25, 2, 1, 1, false, 0},
        {24, 1, 0, 12, true, 12},
        {12, 1, 0, 12, true, 0},
        {0, 1, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SoundRoomTest::TearDown();
        // A new scene for each case, so that rows hidden by one case cannot affect the next.
        CSoundRoomScene fresh;
        std::string defs = test::TempPath("sound_room_defs.xml");
        std::string dictionary = test::TempPath("sound_room_dict.xml");
        test::WriteFile(defs, SoundDefinitions());
        test::WriteFile(dictionary, SoundFile(c.entries));
        frame.root.keys = {{"DICT", defs}, {"DICT_SOUND", dictionary}};
        fresh.OnInit(frame.ctx);
        auto path = [&](const std::string& p) { return dynamic_cast<IPanel*>(fresh.Panel())->FindByPath(p); };
        EXPECT_EQ(fresh.PageCount(), c.pages) << c.entries;
        EXPECT_EQ(dynamic_cast<CTextObject*>(path("PAGE_CHANGE_SOUND/PAGE_MAX"))->GetLabelText(), std::to_string(c.pages));
        // Page 0 is left as OnInit set it up, so those cases also check the opening state.
        if (c.page != 0)
            fresh.ShowPage(c.page);
        // The rows of a hidden column are not looked at.
        for (int col = 1; col <= (c.column2 ? 2 : 1); ++col) {
            int expected = col == 1 ? c.column1Rows : c.column2Rows;
            for (int r = 1; r <= 12; ++r)
                EXPECT_EQ(test::IsShown(path(Row(col, r))), r <= expected) << c.entries << " column " << col << " row " << r;
        }
        EXPECT_EQ(test::IsShown(path("PANEL_SOUND_COLOMN2")), c.column2) << c.entries;
    }
}

TEST_F(SoundRoomTest, ArrowsWrapAndRowsShowTwoDigitNumbers)
{
    // 25 entries make two pages, the fewest on which wrapping and plain stepping can be told
    // apart.
    Open(25);
    EXPECT_EQ(Label(Row(1, 1) + "/TITLE_NUM"), "01");
    EXPECT_EQ(Label(Row(2, 12) + "/TITLE_NUM"), "24");
    EXPECT_EQ(Label(Row(1, 2) + "/TITLE"), "Title 1");
    scene.OnButton(test::Decide(CSoundRoomScene::kPreviousPage), scene.GetContext());
    EXPECT_EQ(scene.ListPage(), 1);
    EXPECT_EQ(Label("PAGE_CHANGE_SOUND/PAGE_NOW"), "2");
    EXPECT_EQ(Label(Row(1, 1) + "/TITLE_NUM"), "25");
    // Row numbers are entry numbers from 0, so the first row of page 2 holds 24 while its label
    // reads "25".
    EXPECT_EQ(scene.RowNumbers()[0], 24);
    scene.OnButton(test::Decide(CSoundRoomScene::kNextPage), scene.GetContext());
    EXPECT_EQ(scene.ListPage(), 0);
    EXPECT_EQ(Label("PAGE_CHANGE_SOUND/PAGE_NOW"), "1");
    // The left arrow from page 2 steps back to page 1: only below the first page does it wrap.
    scene.OnButton(test::Decide(CSoundRoomScene::kNextPage), scene.GetContext());
    scene.OnButton(test::Decide(CSoundRoomScene::kPreviousPage), scene.GetContext());
    EXPECT_EQ(scene.ListPage(), 0);
    EXPECT_EQ(Label("PAGE_CHANGE_SOUND/PAGE_NOW"), "1");
    EXPECT_EQ(Label(Row(1, 1) + "/TITLE_NUM"), "01");

    // The number is raised by one and cut to two digits: 98 gives "99", and 99 becomes 100, shown
    // as "00".
    EXPECT_EQ(TrackNumberText(0), "01");
    EXPECT_EQ(TrackNumberText(98), "99");
    EXPECT_EQ(TrackNumberText(99), "00");
}

TEST_F(SoundRoomTest, NoEntriesKeepOneEmptyPageAndPlayNothing)
{
    Open(0);
    scene.OnButton(test::Decide(CSoundRoomScene::kPreviousPage), scene.GetContext());
    EXPECT_EQ(Label("PAGE_CHANGE_SOUND/PAGE_NOW"), "1");
    EXPECT_EQ(Label("PAGE_CHANGE_SOUND/PAGE_MAX"), "1");
    scene.OnButton(test::Decide(CSoundRoomScene::kNextPage), scene.GetContext());
    EXPECT_EQ(Label("PAGE_CHANGE_SOUND/PAGE_NOW"), "1");
    // Drops the requests made so far, so that the check below sees only what the row button
    // causes.
    frame.cache.requested.clear();
    scene.OnButton(test::Decide(3), scene.GetContext());
    EXPECT_EQ(scene.GetContext().selected, nullptr);
    EXPECT_TRUE(frame.cache.requested.empty());
}

TEST_F(SoundRoomTest, VolumeLevelsMarkTheirButtonAndReachTheOptions)
{
    Open(3, 85);
    // Opening brings 85 down to a multiple of ten and stores it in the options, which then agree
    // with the marked button.
    EXPECT_EQ(frame.root.musicLevel, 80);
    EXPECT_EQ(scene.MarkedVolumeButton(), Path("VOLUME/VOLUME_BUTTON_8"));
    // The marked button is inactive and in state 2. Choosing another level must return it to
    // active and state 0, checked further down.
    EXPECT_FALSE(Path("VOLUME/VOLUME_BUTTON_8")->IsActive());
    EXPECT_EQ(Path("VOLUME/VOLUME_BUTTON_8")->GetState(), 2);
    scene.OnButton(test::Decide(CSoundRoomScene::kFirstVolume), scene.GetContext());
    EXPECT_EQ(frame.root.musicLevel, 0);
    EXPECT_EQ(SoundGlobals().musicVolume, -10000);
    EXPECT_TRUE(Path("VOLUME/VOLUME_BUTTON_8")->IsActive());
    EXPECT_EQ(Path("VOLUME/VOLUME_BUTTON_8")->GetState(), 0);
    EXPECT_EQ(scene.MarkedVolumeButton(), Path("VOLUME/VOLUME_BUTTON_0"));
    // The offset from kFirstVolume is the button number, so 10 selects level 100 and full volume,
    // 0.
    scene.OnButton(test::Decide(CSoundRoomScene::kFirstVolume + 10), scene.GetContext());
    EXPECT_EQ(frame.root.musicLevel, 100);
    EXPECT_EQ(SoundGlobals().musicVolume, 0);
}

TEST_F(SoundRoomTest, OutOfRangeOptionLevelsOpenAtTheNearestEnd)
{
    Open(1, 250);
    EXPECT_EQ(frame.root.musicLevel, 100);
    CSoundRoomScene low;
    // The level is corrected during OnInit, so the low end needs a second scene opened after this
    // assignment.
    frame.root.musicLevel = -40;
    low.OnInit(frame.ctx);
    EXPECT_EQ(frame.root.musicLevel, 0);
}

// Every row's play button, the first and the twelfth of each column, plays the track of its row
// when decided through the button itself.
TEST_F(SoundRoomTest, EachRowsPlayButtonPlaysItsOwnTrack)
{
    // 30 entries fill all 24 rows of the first page. The expected number is (column - 1) * 12 +
    // row - 1, so column 2, row 12 gives 23.
    Open(30);
    const struct {
        int column, row, number;
    } rows[] = {{1, 1, 0}, {1, 12, 11}, {2, 1, 12}, {2, 12, 23}};
    for (const auto& r : rows) {
        SCOPED_TRACE(Row(r.column, r.row));
        // Cleared so that a button that does nothing fails here instead of passing on the previous
        // row's selection.
        scene.GetContext().selected = nullptr;
        auto* button = dynamic_cast<CButton*>(Path(Row(r.column, r.row) + "/PLAY_BUTTON"));
        ASSERT_NE(button, nullptr);
        button->OnDecide(scene.GetContext());
        ASSERT_NE(scene.GetContext().selected, nullptr);
        EXPECT_EQ(scene.GetContext().selected->number, r.number);
    }
}

TEST_F(SoundRoomTest, PlayShowsDetailsAndPagesTheComment)
{
    // Ties the id of entry 1 to track 7, which the player must report once that entry is played.
    frame.cache.Add(7, "TRACK1");
    // The dictionary receives a backslash and an n, not a line break; the label shows real breaks.
    // The seventh break ends the first page, which leaves a second, empty one.
    Open(3, 80, "1\\n2\\n3\\n4\\n5\\n6\\n7\\n");
    scene.OnButton(test::Decide(1), scene.GetContext());
    ASSERT_NE(scene.GetContext().selected, nullptr);
    EXPECT_EQ(scene.GetContext().selected->number, 1);
    EXPECT_EQ(frame.player.GetTrack(), 7);
    EXPECT_EQ(Label("TITLE_NUM"), "02");
    EXPECT_EQ(Label("TITLE"), "Title 1");
    EXPECT_EQ(Label("DATA_SOUND/NAME"), "Comp");
    EXPECT_EQ(Label("DATA_SOUND/USE"), "Use");
    ASSERT_EQ(scene.CommentPages().size(), 2u);
    EXPECT_TRUE(Shown("CHANGE_BUTTON"));
    EXPECT_EQ(Label("TEXT"), "1\n2\n3\n4\n5\n6\n7\n");
    auto* text = dynamic_cast<CTextObject*>(Path("TEXT"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Renderer().GetLinePitch(), 18);  // the comment's lines 18 pixels apart
    auto* number = dynamic_cast<CNumberBase*>(Path("CHANGE_BUTTON/PAGE"));
    // The second page is the empty one, and the page number counts from 1, so it reads 2.
    scene.OnButton(test::Decide(CSoundRoomScene::kNextComment), scene.GetContext());
    EXPECT_EQ(Label("TEXT"), "");
    if (number) {
        EXPECT_EQ(number->GetValue(), 2);
    }
    // Stepping past the last page returns to index 0.
    scene.OnButton(test::Decide(CSoundRoomScene::kNextComment), scene.GetContext());
    EXPECT_EQ(scene.CommentPageIndex(), 0);
    if (number) {
        EXPECT_EQ(number->GetValue(), 1);
    }
}

TEST_F(SoundRoomTest, FadesInThenLeavesForTheTitleOnTheRightButton)
{
    Open(2);
    EXPECT_EQ(scene.GetState(), CSoundRoomScene::kFadingIn);
    EXPECT_EQ(frame.root.fades, (std::vector<int>{15}));
    // Locked by hand, so that the unlocked state below can only come from the end of the fade.
    frame.input.locked = true;
    frame.root.EndFade(frame.ctx);
    EXPECT_EQ(scene.GetState(), CSoundRoomScene::kBrowsing);
    EXPECT_FALSE(frame.input.locked);
    EXPECT_TRUE(frame.input.cursorVisible);
    frame.input.buttons[1] = 3;
    // Leaving takes two steps: this update locks the input and starts the -15 fade, and the scene
    // is hidden only when that fade ends.
    scene.Process(frame.Update());
    EXPECT_EQ(scene.GetState(), CSoundRoomScene::kLeaving);
    EXPECT_TRUE(frame.input.locked);
    EXPECT_EQ(frame.root.fades, (std::vector<int>{15, -15}));
    frame.root.EndFade(frame.ctx);
    EXPECT_EQ(frame.root.hides, 1);
}

} // namespace
} // namespace VDR
