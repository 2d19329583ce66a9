// Scripts running on the adventure state stack: the native states, the special commands and
// the stack's rules for calls.
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/sjis_text.h"
#include "engine/draw/planes/dib_surface.h"
#include "engine/draw/planes/image_loader.h"
#include "engine/draw/planes/picture_store.h"
#include "game/gui/face_object.h"
#include "game/gui/gui_def.h"
#include "game/gui/panel.h"
#include "game/gui/text_object.h"
#include "platform/fake_font_rasterizer.h"
#include "platform/font_rasterizer.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/adventure/adv_fixture.h"
#include "tests/game/gui/recording_root.h"
#include "tests/platform/bmp_builder.h"

namespace VDR {
namespace {

const char* kAdvGui =
    "<interface>"
    "<panel name=\"MSG_LEFT\"><widget name=\"FACE\"><face toward=\"LEFT\" battle=\"false\"/></widget>"
    "<widget name=\"NAME\"><name toward=\"LEFT\"/></widget><widget name=\"MSG_TEXT\"><text/></widget></panel>"
    "<panel name=\"MSG_RIGHT\"><widget name=\"FACE\"><face toward=\"RIGHT\" battle=\"false\"/></widget>"
    "<widget name=\"NAME\"><name toward=\"RIGHT\"/></widget><widget name=\"MSG_TEXT\"><text/></widget></panel>"
    "<panel name=\"PLACE\"><widget name=\"MSG_TEXT\"><text/></widget></panel>"
    "<panel name=\"PANEL_ITEMGET\"><widget name=\"BACK\"><obj/></widget><widget name=\"GET\"><obj/></widget>"
    "<widget name=\"ROW1\"><text/></widget><widget name=\"ROW2\"><text/></widget></panel>"
    "</interface>";

// A harness whose windows and item panel are built from a GUI definition.
class AdvStatesTest : public ::testing::Test {
protected:
    AdvStatesTest()
    {
        EXPECT_TRUE(def.Parse(kAdvGui));
        h.ctx.guiDef = &def;
        h.left.Attach(def);
        h.right.Attach(def);
        // The item panel is built at registration: register again with the definitions.
        RegisterAdvStates(*h.table, h.ctx);
    }
    void Run(const std::string& body, int frames = 1)
    {
        ASSERT_TRUE(h.Compile("<main>" + body + "</main>")) << body;
        h.Start();
        for (int i = 0; i < frames; ++i)
            h.Frame();
    }
    static std::string Msg(const char* side, int n, const char* extra = "")
    {
        return std::string("<msg side=\"") + side + "\" chara=\"FACE_DOVAN\" face=\"N\"" + extra + ">m" +
               std::to_string(n) + "</msg>";
    }

    CGuiDef def;
    test::CAdvHarness h;
};

TEST_F(AdvStatesTest, PlainCommandsEndTheScriptInTheFirstFrame)
{
    Run("<next id=\"NONE\"/><valid ctrl=\"CLEAR\"/>");
    EXPECT_TRUE(h.Ended());
}

TEST_F(AdvStatesTest, AMessageWithoutAWaitIsReplacedInTheSameFrameAndBothAreKept)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    auto fonts = std::make_shared<platform::FakeFontRasterizer>();
    platform::SetFontRasterizer(fonts);
    h.left.SetVisible(true);
    Run(Msg("LEFT", 0) + Msg("RIGHT", 1) + "<wait kind=\"INPUT\"/>");
    EXPECT_EQ(h.stack.TopSceneId(), kAdvWaitInput);
    ASSERT_EQ(h.ctx.history.size(), 2u);
    EXPECT_EQ(h.ctx.history[0].side, 1);
    EXPECT_EQ(h.ctx.history[0].textIndex, 1);
    EXPECT_EQ(h.ctx.history[1].textIndex, 0);
    EXPECT_TRUE(h.right.IsSpeaking());
    EXPECT_FALSE(h.left.IsSpeaking());
    EXPECT_EQ(h.right.Text()->GetLabelText(), "m1");
    EXPECT_TRUE(h.ctx.valueStack.empty());

    CDrawState s;
    EXPECT_EQ(h.right.GetDrawState(s, true)->alpha, 255);
    EXPECT_EQ(h.left.GetDrawState(s, true)->alpha, 127);

    // Drawn in the draw pass only, each window's text at its window's opacity; a hidden window
    // draws nothing. (The definition's texts have no size: given one, they have pixels to draw.)
    for (CMessageWindow* window : {&h.left, &h.right}) {
        window->Text()->Renderer().SetSize(16);
        window->Text()->RenderAntialias4x();
    }
    test::RecordingPlane screen;
    h.ctx.destination = &screen;
    auto textLevels = [&](CMessageWindow& window) {
        screen.calls.clear();
        window.Process(h.ctx);
        std::vector<int> levels;
        for (const test::BlitCall& c : screen.calls)
            if (c.source == window.Text()->Plane().GetSurfaceInfo())
                levels.push_back(c.level.value_or(255));
        return levels;
    };
    h.ctx.isUpdatePass = true;
    EXPECT_TRUE(textLevels(h.left).empty());
    h.ctx.isUpdatePass = false;
    h.right.SetVisible(true);
    EXPECT_EQ(textLevels(h.left), std::vector<int>{127});
    EXPECT_EQ(textLevels(h.right), std::vector<int>{255});
    h.right.SetVisible(false);
    EXPECT_TRUE(textLevels(h.right).empty());
    h.ctx.destination = nullptr;
    platform::SetFontRasterizer(nullptr);
}

TEST_F(AdvStatesTest, HeldCtrlPassesOneInputWaitAFrame)
{
    Run("<wait kind=\"INPUT\"/><wait kind=\"INPUT\"/>" + Msg("LEFT", 0) + "<wait kind=\"INPUT\"/>" + Msg("LEFT", 1) +
        "<item_ctrl><item id=\"MEDI\" value=\"1\"/></item_ctrl>" + Msg("LEFT", 2) + "<wait frame=\"2\"/>");
    EXPECT_EQ(h.stack.TopSceneId(), kAdvWaitInput);
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), kAdvWaitInput);
    h.input.buttons[kButtonCtrl] = 1;
    // Each frame passes one wait; each message between them is on screen for a frame.
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), kAdvWaitInput);
    EXPECT_TRUE(h.ctx.history.empty());
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), kAdvWaitInput);
    EXPECT_EQ(h.ctx.history.size(), 1u);
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), kAdvItemGet); // the panel is drawn once before Ctrl passes it
    EXPECT_EQ(h.ctx.history.size(), 2u);
    h.Frame();
    EXPECT_EQ(h.ctx.history.size(), 3u);
    EXPECT_EQ(h.stack.TopSceneId(), kAdvWaitFrames); // a frame wait is not passed
}

TEST_F(AdvStatesTest, AFunctionCalledTwiceRunsTwiceFromItsStart)
{
    ASSERT_TRUE(h.Compile("<fun name=\"HELLO\">" + Msg("LEFT", 0) + "<wait frame=\"2\"/></fun>"
                          "<main><call name=\"HELLO\"/><call name=\"HELLO\"/></main>"));
    h.Start();
    for (int i = 0; i < 6; ++i)
        h.Frame();
    EXPECT_EQ(h.ctx.history.size(), 2u);
    EXPECT_TRUE(h.Ended());
}

TEST_F(AdvStatesTest, UndefinedAndSelfCallsReturn)
{
    ASSERT_TRUE(h.Compile("<fun name=\"SELF\"><call name=\"SELF\"/></fun>"
                          "<main><call name=\"LATER\"/><call name=\"SELF\"/>" + Msg("LEFT", 0) + "</main>"));
    h.Start();
    int frames = 0;
    while (!h.Ended() && frames < 1000) {
        h.Frame();
        ++frames;
        ASSERT_LE(h.stack.Depth(), kMaxAdvCallDepth);
    }
    EXPECT_TRUE(h.Ended());
    EXPECT_EQ(h.ctx.history.size(), 1u);
}

TEST_F(AdvStatesTest, HistoryPagesBackAndRestoresTheWindows)
{
    h.left.SetVisible(true);
    h.left.Text()->Renderer().SetTextColor(0x112233);
    Run(Msg("LEFT", 0) + Msg("RIGHT", 1, " mask=\"true\"") + Msg("LEFT", 2) + "<wait kind=\"INPUT\"/>");
    ASSERT_EQ(h.stack.TopSceneId(), kAdvWaitInput);
    h.input.buttons[kButtonCancel] = kButtonReleased;
    h.Frame();
    ASSERT_EQ(h.stack.TopSceneId(), kAdvHistory);
    EXPECT_TRUE(h.right.IsVisible()); // shown while browsing
    EXPECT_EQ(h.right.Text()->GetLabelText(), "m1");
    EXPECT_EQ(h.left.Text()->Renderer().GetTextColor(), kHistoryTextColor);
    for (int i = 0; i < 3; ++i) {
        h.input.buttons[kButtonCancel] = kButtonReleased;
        h.Frame(); // cancel again: the oldest entry stays
    }
    EXPECT_EQ(h.left.Text()->GetLabelText(), "m0");
    EXPECT_TRUE(h.left.IsSpeaking());

    h.input.buttons.clear();
    h.input.buttons[kButtonDecide] = kButtonReleased;
    h.Frame(); // to m1
    EXPECT_EQ(h.stack.TopSceneId(), kAdvHistory);
    h.input.buttons[kButtonDecide] = kButtonReleased;
    h.Frame(); // to m2, the newest: the viewer closes
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), kAdvWaitInput);
    EXPECT_TRUE(h.left.IsVisible());
    EXPECT_TRUE(h.left.IsSpeaking());
    EXPECT_FALSE(h.right.IsVisible());
    EXPECT_EQ(h.left.Text()->GetLabelText(), "m2");
    EXPECT_EQ(h.left.Text()->Renderer().GetTextColor(), 0x112233u);
    EXPECT_EQ(h.right.Text()->Renderer().GetTextColor(), 0x112233u);
}

// Name plates 10 + the face number pixels wide; no faces, and no overlays for the masked plate.
class CNamePlates : public IFaceSource {
public:
    bool FaceSprite(std::int32_t, std::int32_t, int, bool, CSpriteValue*) override { return false; }
    bool FaceSpriteByName(std::int32_t, const std::string&, int, bool, CSpriteValue*) override { return false; }
    bool NameSprite(std::int32_t face, CSpriteValue* out) override
    {
        out->rect = orvascoEngine::Rect{0, 0, 10 + face, 4};
        return true;
    }
};

class CNamePlateRoot : public test::CRecordingRoot {
public:
    IFaceSource* GetFaceTable() override { return &plates; }
    CSymbolManager* GetOverlaySymbols() override { return nullptr; }
    CNamePlates plates;
};

// A history of its own: the two windows, the entries (newest first) and their texts.
class CHistoryBook : public IMessageHistorySource {
public:
    const std::deque<CMessageHistoryEntry>& HistoryEntries() const override { return entries; }
    std::string GetMessageText(int index) const override
    {
        return index >= 0 && index < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(index)] : "";
    }
    CMessageWindow* GetMessageWindow(int side) const override
    {
        return side == 0 || side == 1 ? windows[side].get() : nullptr;
    }
    std::deque<CMessageHistoryEntry> entries;
    std::vector<std::string> texts{"now", "before"};
    std::unique_ptr<CMessageWindow> windows[2] = {std::make_unique<CMessageWindow>(0), std::make_unique<CMessageWindow>(1)};
};

// The entry shown when the history opens names its speaker on its window's name plate, or no
// one when the entry was masked (the masked plate is the overlays', which this root lacks).
TEST(AdvHistoryNames, AMaskedEntryHidesTheSpeakersNameAndAnOpenOneShowsIt)
{
    CGuiDef def;
    ASSERT_TRUE(def.Parse(
        "<interface>"
        "<panel name=\"MSG_LEFT\"><widget name=\"FACE\"><face toward=\"LEFT\" battle=\"false\"/></widget>"
        "<widget name=\"NAME\"><face toward=\"LEFT\" battle=\"false\"/></widget><widget name=\"MSG_TEXT\"><text/></widget></panel>"
        "<panel name=\"MSG_RIGHT\"><widget name=\"FACE\"><face toward=\"RIGHT\" battle=\"false\"/></widget>"
        "<widget name=\"NAME\"><face toward=\"RIGHT\" battle=\"false\"/></widget><widget name=\"MSG_TEXT\"><text/></widget></panel>"
        "</interface>"));
    CNamePlateRoot root;
    CSceneContext ctx;
    ctx.gameRoot.Reset(&root);
    struct Row {
        int mask;
        int side;
        int plateWidth;  // of the entry's window
    };
    for (const Row& r : {Row{1, 1, 0}, Row{0, 1, 13}, Row{1, 0, 0}, Row{0, 0, 13}}) {
        SCOPED_TRACE(testing::Message() << "mask " << r.mask << " side " << r.side);
        CHistoryBook book;
        for (auto& w : book.windows)
            w->Attach(def);
        ASSERT_NE(book.windows[r.side]->Name(), nullptr);
        // The other window's plate shows someone else, and stays so.
        book.windows[1 - r.side]->Name()->Sprite().rect = orvascoEngine::Rect{0, 0, 7, 4};
        // Newest first: the message on screen (another speaker), then the one the history opens at.
        book.entries.push_back({0, 0, 0, 5, 1 - r.side});
        book.entries.push_back({r.mask, 1, 0, 3, r.side});
        auto history = std::make_unique<CMessageHistoryState>();
        history->SetSource(&book);
        history->OnInit(ctx);
        EXPECT_EQ(history->GetCurrent(), 1u);
        EXPECT_EQ(book.windows[r.side]->Text()->GetLabelText(), "before");
        EXPECT_TRUE(book.windows[r.side]->IsSpeaking());
        EXPECT_EQ(book.windows[r.side]->Name()->GetSprite().Width(), r.plateWidth);
        EXPECT_EQ(book.windows[1 - r.side]->Name()->GetSprite().Width(), 7);
    }
    ctx.gameRoot.Release();
}

TEST_F(AdvStatesTest, HistoryWithOneEntryReturnsAtOnce)
{
    Run(Msg("LEFT", 0) + "<wait kind=\"INPUT\"/>");
    h.input.buttons[kButtonCancel] = kButtonReleased;
    h.Frame();
    h.Frame();
    EXPECT_EQ(h.stack.TopSceneId(), kAdvWaitInput);
    EXPECT_FALSE(h.left.IsVisible());
}

TEST_F(AdvStatesTest, WindowStateCommands)
{
    Run("<state side=\"RIGHT\" ctrl=\"VISIBLE\" flag=\"true\"/><state side=\"RIGHT\" ctrl=\"VALID\"/>"
        "<state side=\"LEFT\" ctrl=\"VISIBLE\"/>", 4);
    EXPECT_TRUE(h.right.IsVisible());
    EXPECT_TRUE(h.right.IsSpeaking());
    EXPECT_FALSE(h.left.IsVisible());
    EXPECT_TRUE(h.Ended());
}

TEST_F(AdvStatesTest, FadeWaitsAndTheirStaleCallback)
{
    // No fade runs: the wait returns at once.
    Run("<wait kind=\"FADE\"/>" + Msg("LEFT", 0), 2);
    EXPECT_EQ(h.ctx.history.size(), 1u);

    test::CAdvHarness h2;
    ASSERT_TRUE(h2.Compile("<main><fade ctrl=\"FADE_IN\" frame=\"15\" color=\"WHITE\"/><wait kind=\"SE\"/>"
                           "<wait frame=\"100\"/></main>"));
    h2.Start();
    h2.Frame();
    h2.Frame();
    EXPECT_EQ(h2.root.fade.log, std::vector<std::string>{"OUT 15"});
    EXPECT_EQ(h2.root.fade.color, 0xFFFFFFu);
    EXPECT_EQ(h2.stack.TopSceneId(), kAdvWaitCallback);
    h2.root.fade.End(h2.ctx);
    h2.Frame();
    EXPECT_EQ(h2.stack.TopSceneId(), kAdvWaitFrames);
    h2.root.fade.End(h2.ctx); // stale: the frame wait stays
    h2.Frame();
    EXPECT_EQ(h2.stack.TopSceneId(), kAdvWaitFrames);
}

TEST_F(AdvStatesTest, ItemGetAppliesRowsInPopOrder)
{
    CProgressStore& store = h.root.progress;
    store.Summary().ints[CProgressSummary::kBp] = 300;
    for (int i = 0; i < 8; ++i)
        store.AddItem(0);
    GlobalTables().itemNames[0] = "Lamp";
    Run("<item_ctrl ctrl=\"DEL\"><item id=\"BP\" value=\"500\"/><item id=\"MEDI\" value=\"2\"/></item_ctrl>"
        "<item_ctrl><item id=\"MEDI\" value=\"3\"/><item id=\"CURRY\" value=\"40\"/><item id=\"PALLEN\" value=\"1\"/>"
        "</item_ctrl>");
    EXPECT_EQ(store.Summary().ints[CProgressSummary::kBp], 0);
    EXPECT_EQ(store.GetItemCount(0), 6);
    auto* panel = dynamic_cast<CPanel*>(static_cast<CItemGetState*>(h.table->FindState(kAdvItemGet))->Panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(static_cast<CTextObject*>(panel->FindChild("ROW1"))->GetLabelText(), "Lamp" + std::string(SJIS("×")) + "2");
    EXPECT_EQ(static_cast<CTextObject*>(panel->FindChild("ROW2"))->GetLabelText(), "BP -500");
    EXPECT_TRUE(h.ctx.valueStack.empty());

    h.input.buttons[kButtonDecide] = kButtonReleased;
    h.Frame(); // the second panel: three rows, one beyond the panel's rows
    EXPECT_EQ(store.GetItemCount(0), 9); // 6 + 3, the stock holds 9
    EXPECT_EQ(store.GetItemCount(1), 9);
    EXPECT_EQ(store.GetItemCount(2), 1);
    EXPECT_TRUE(h.ctx.valueStack.empty());
    h.input.buttons[kButtonCancel] = kButtonReleased;
    h.Frame();
    EXPECT_TRUE(h.Ended());
}

TEST_F(AdvStatesTest, ScenarioHooks)
{
    CProgressStore& store = h.root.progress;
    std::int32_t first = h.root.scenarios.AddName("01_C");
    h.root.scenarios.AddName("02_H");
    std::int32_t tRoute = h.root.scenarios.AddName("02_T");
    store.Summary().ints[CProgressSummary::kScenario] = first;
    store.Summary().ints[CProgressSummary::kLead] = 0;
    store.AddId(3);
    Run("<scenario type=\"NEXT\"/>");
    EXPECT_EQ(store.GetNextScenario(), tRoute);
    EXPECT_EQ(store.Ids(), (std::set<std::int32_t>{0}));

    // A next chapter set already: nothing changes.
    test::CAdvHarness again;
    again.root.progress.SetNextScenario(7);
    ASSERT_TRUE(again.Compile("<main><scenario type=\"NEXT\"/></main>"));
    again.Start();
    again.Frame();
    EXPECT_EQ(again.root.progress.GetNextScenario(), 7);

    // Kill counts of VORNA_2 and TEMBRA_2, -1 for no record: a missing record counts no kills
    // and is not made.
    struct Case {
        int vorna, tembra;
        bool flag;
    };
    for (Case c : {Case{20, 25, true}, Case{20, 24, false}, Case{45, -1, true}, Case{-1, 45, true},
                   Case{44, -1, false}, Case{-1, -1, false}}) {
        test::CAdvHarness m;
        m.root.progress.Summary().ints[CProgressSummary::kLead] = 1;
        size_t records = 0;
        for (auto [id, kills] : {std::pair{2, c.vorna}, std::pair{3, c.tembra}}) {
            if (kills >= 0) {
                m.root.progress.GetRoster(id, true)->killCount = kills;
                ++records;
            }
        }
        ASSERT_TRUE(m.Compile("<main><scenario type=\"MEKAVORNA\"/></main>"));
        m.Start();
        m.Frame();
        EXPECT_EQ(m.root.progress.TestFlag("MECHVORNA_IN", 1), c.flag) << c.vorna << "+" << c.tembra;
        EXPECT_EQ(m.root.progress.Rosters().size(), records); // nothing created
    }
}

// The route choice of NEXT: any hero choice but 0 takes "02_H", the heroine alone leads the
// valid set, and only the first chapter chooses. <next> then sets the chapter by name.
TEST(AdvScenarioHooks, NextChoosesTheRouteFromTheFirstChapterOnly)
{
    struct Case {
        int lead;
        bool atFirst;
        const char* next; // null: none chosen
        std::set<std::int32_t> ids;
    };
    // Character ids of the fixture: 0 the hero, 1 the heroine; 3 a member already valid.
    for (const Case& c : {Case{1, true, "02_H", {1}}, Case{2, true, "02_H", {0}}, Case{0, true, "02_T", {0}},
                          Case{1, false, nullptr, {3}}}) {
        test::CAdvHarness h;
        CProgressStore& store = h.root.progress;
        std::int32_t first = h.root.scenarios.AddName("01_C");
        std::int32_t hRoute = h.root.scenarios.AddName("02_H");
        std::int32_t tRoute = h.root.scenarios.AddName("02_T");
        store.Summary().ints[CProgressSummary::kScenario] = c.atFirst ? first : hRoute;
        store.Summary().ints[CProgressSummary::kLead] = c.lead;
        store.AddId(3);
        ASSERT_TRUE(h.Compile("<main><scenario type=\"NEXT\"/></main>"));
        h.Start();
        h.Frame();
        const std::int32_t want = !c.next ? -1 : std::string(c.next) == "02_H" ? hRoute : tRoute;
        EXPECT_EQ(store.GetNextScenario(), want) << c.lead << " " << c.atFirst;
        EXPECT_EQ(store.Ids(), c.ids) << c.lead << " " << c.atFirst;
        EXPECT_TRUE(h.Ended());
    }

    test::CAdvHarness h;
    h.root.scenarios.AddName("01_C");
    std::int32_t tRoute = h.root.scenarios.AddName("02_T");
    ASSERT_TRUE(h.Compile("<main><next id=\"02_T\"/></main>"));
    h.Start();
    h.Frame();
    EXPECT_EQ(h.root.progress.GetNextScenario(), tRoute);
}

TEST_F(AdvStatesTest, BackgroundStateShowsAKnownNumberOnly)
{
    CBackEntry& entry = h.ctx.backTable.Entries()[RegisterBackKey("TEST_WATCH_HOUSE")];
    entry.placeName = "Watch-house";
    CPlaceCaption caption;
    caption.Attach(def);
    h.ctx.caption = &caption;
    Run("<back id=\"TEST_WATCH_HOUSE\"/><back id=\"TEST_NOWHERE\"/>");
    EXPECT_EQ(caption.GetPlaceText()->GetLabelText(), "Watch-house");
    EXPECT_TRUE(h.Ended());
}

// The caption draws its place name in the draw pass while it is shown, nothing in the update pass
// and nothing while hidden.
TEST_F(AdvStatesTest, TheCaptionDrawsItsPlaceOnlyWhenShownAndInTheDrawPass)
{
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    auto fonts = std::make_shared<platform::FakeFontRasterizer>();
    platform::SetFontRasterizer(fonts);
    CPlaceCaption caption;
    caption.Attach(def);
    caption.GetPlaceText()->Renderer().SetSize(16);
    caption.GetPlaceText()->SetLabelText("Mill");
    caption.GetPlaceText()->RenderAntialias4x();
    test::RecordingPlane screen;
    h.ctx.destination = &screen;
    auto drawn = [&](bool update, bool shown) {
        screen.calls.clear();
        caption.SetVisible(shown);
        h.ctx.isUpdatePass = update;
        caption.Process(h.ctx);
        return screen.calls.size();
    };
    EXPECT_EQ(drawn(false, true), 1u);
    EXPECT_EQ(drawn(true, true), 0u);
    EXPECT_EQ(drawn(false, false), 0u);
    h.ctx.destination = nullptr;
    platform::SetFontRasterizer(nullptr);
}

// The compiler asks for the script's first backgrounds and each one shown for the next ones,
// which the worker decodes: the frames that show them take its pictures and decode nothing.
TEST(AdvBackgrounds, TheNextOnesAreDecodedAheadAndTheirFramesTakeThem)
{
    using orvascoEngine::CPictureStore;
    using orvascoEngine::PicturesWrittenOnThisThread;
    // The display first: the scene's plane caches take the thread's plane factory when made.
    testfixture::ScopedDisplay screen(orvascoEngine::XRGB8888);
    testfixture::TempFolder folder;
    CGuiDef def;
    ASSERT_TRUE(def.Parse(kAdvGui));
    test::CAdvHarness h;
    auto text = [&](const std::string& name, const std::string& body) {
        return folder.Write(name, std::vector<std::uint8_t>(body.begin(), body.end()));
    };
    std::string planes = "<?xml version=\"1.0\"?><planedef>";
    std::string sprites;
    std::string infos;
    const char* keys[] = {"TEST_AHEAD_A", "TEST_AHEAD_B", "TEST_AHEAD_C"};
    for (int i = 0; i < 3; ++i) {
        testfixture::BmpLayout bmp;
        bmp.width = 8 + i;
        bmp.height = 4;
        bmp.bpp = 24;
        bmp.pixels.assign(static_cast<std::size_t>((bmp.width * 3 + 3) / 4 * 4) * bmp.height, static_cast<std::uint8_t>(40 * i));
        const std::string picture = folder.Write(std::string(keys[i]) + ".bmp", testfixture::BuildBmp(bmp));
        planes += "<plane name=\"" + std::string(keys[i]) + "\" src=\"" + picture + "\"/>";
        sprites += "<sprite name=\"" + std::string(keys[i]) + "\"><plane name=\"" + keys[i] +
                   "\"/><rect left=\"0\" top=\"0\" right=\"" + std::to_string(bmp.width) + "\" bottom=\"4\"/></sprite>";
        infos += "<backinfo id=\"" + std::string(keys[i]) + "\" name=\"p\"><sprite name=\"" + keys[i] + "\"/></backinfo>";
    }
    const std::string planeFile = text("plane.xml", planes + "</planedef>");
    const std::string spriteFile =
        text("sprite.xml", "<?xml version=\"1.0\"?><spritedef><planedef src=\"" + planeFile + "\"/>" + sprites + "</spritedef>");
    const std::string backFile =
        text("back.xml", "<?xml version=\"1.0\"?><back><spritedef src=\"" + spriteFile + "\"/>" + infos + "</back>");
    CPlaceCaption caption;
    caption.Attach(def);
    h.ctx.caption = &caption;
    CPictureStore::Counts before = CPictureStore::Instance().GetCounts();
    // Another test's pictures may still be in the store; this one's must all be gone.
    const std::size_t heldBefore = CPictureStore::Instance().Held();
    ASSERT_TRUE(h.Compile("<main><back id=\"TEST_AHEAD_A\"/><wait frame=\"2\"/><back id=\"TEST_AHEAD_B\"/>"
                          "<wait frame=\"2\"/><back id=\"TEST_AHEAD_C\"/></main>",
                          "<backdef src=\"" + backFile + "\"/>"));
    // The compiler asked for the first two as it met them.
    EXPECT_EQ(CPictureStore::Instance().GetCounts().requested - before.requested, 2);
    CPictureStore::Instance().WaitUntilIdle();
    const int written = PicturesWrittenOnThisThread();
    h.Start();
    h.Frame();
    EXPECT_EQ(caption.Picture().GetSprite().Width(), 8);
    // A's frame asked for C.
    EXPECT_EQ(CPictureStore::Instance().GetCounts().requested - before.requested, 3);
    CPictureStore::Instance().WaitUntilIdle();
    for (int i = 0; i < 8 && !h.Ended(); ++i)
        h.Frame();
    EXPECT_TRUE(h.Ended());
    EXPECT_EQ(caption.Picture().GetSprite().Width(), 10);
    EXPECT_EQ(PicturesWrittenOnThisThread(), written) << "a background decoded in its frame";
    EXPECT_EQ(CPictureStore::Instance().GetCounts().taken - before.taken, 3);
    EXPECT_EQ(CPictureStore::Instance().Held(), heldBefore);
}

// A background shown again after later ones (a function the script calls twice) is looked up
// from the script's start: the two after its first place are asked for, not the two after the
// script's first background.
TEST(AdvBackgrounds, OneShownAgainAsksForTheTwoAfterItsFirstPlace)
{
    using orvascoEngine::CPictureStore;
    testfixture::ScopedDisplay screen(orvascoEngine::XRGB8888);
    testfixture::TempFolder folder;
    auto text = [&](const std::string& name, const std::string& body) {
        return folder.Write(name, std::vector<std::uint8_t>(body.begin(), body.end()));
    };
    const char* keys[] = {"TEST_AGAIN_A", "TEST_AGAIN_B", "TEST_AGAIN_C", "TEST_AGAIN_D", "TEST_AGAIN_E"};
    std::string pictures[5];
    std::string planes = "<?xml version=\"1.0\"?><planedef>", sprites, infos;
    for (int i = 0; i < 5; ++i) {
        testfixture::BmpLayout bmp;
        bmp.width = 4;
        bmp.height = 4;
        bmp.bpp = 24;
        bmp.pixels.assign(16 * 4, static_cast<std::uint8_t>(30 * i));
        const std::string key = keys[i];
        pictures[i] = folder.Write(key + ".bmp", testfixture::BuildBmp(bmp));
        planes += "<plane name=\"" + key + "\" src=\"" + pictures[i] + "\"/>";
        sprites += "<sprite name=\"" + key + "\"><plane name=\"" + key +
                   "\"/><rect left=\"0\" top=\"0\" right=\"4\" bottom=\"4\"/></sprite>";
        infos += "<backinfo id=\"" + key + "\" name=\"p\"><sprite name=\"" + key + "\"/></backinfo>";
    }
    const std::string planeFile = text("plane.xml", planes + "</planedef>");
    const std::string spriteFile =
        text("sprite.xml", "<?xml version=\"1.0\"?><spritedef><planedef src=\"" + planeFile + "\"/>" + sprites + "</spritedef>");
    CBackTable table;
    ASSERT_EQ(LoadBackFile(&table, text("back.xml", "<?xml version=\"1.0\"?><back><spritedef src=\"" + spriteFile +
                                                        "\"/>" + infos + "</back>")),
              0);
    int numbers[5];
    for (int i = 0; i < 5; ++i)
        numbers[i] = GlobalTables().backgroundNames.Find(keys[i]);
    auto asked = [&] {
        std::string out;
        for (int i = 0; i < 5; ++i)
            out += CPictureStore::Instance().Holds(pictures[i]) ? keys[i][11] : '-';
        return out;
    };
    // A background the script never named asks for nothing, before the script is read (no order
    // at all) and after.
    table.PrepareAfter(numbers[2]);
    EXPECT_EQ(asked(), "-----");
    // The script's order A B C D E: the first two are asked for as they are met.
    for (int number : numbers)
        table.NoteScriptBack(number);
    EXPECT_EQ(asked(), "AB---");
    // E shown: nothing comes after it.
    table.PrepareAfter(numbers[4]);
    EXPECT_EQ(asked(), "AB---");
    // C shown again: it is found at its place from the start, and D and E come next.
    table.PrepareAfter(numbers[2]);
    EXPECT_EQ(asked(), "AB-DE");
    table.PrepareAfter(numbers[4] + 1000);
    EXPECT_EQ(asked(), "AB-DE");
}

// The compiler asks for the faces of the script's first messages and each message shown for
// those of the next ones, which the worker decodes: the frames that first show a face and its
// name plate take its pictures and decode nothing.
TEST(AdvFaces, TheNextMessagesFacesAreDecodedAheadAndTheirFramesTakeThem)
{
    using orvascoEngine::CPictureStore;
    using orvascoEngine::PicturesWrittenOnThisThread;
    // The display first: the face entries' plane caches take the thread's plane factory when made.
    testfixture::ScopedDisplay screen(orvascoEngine::XRGB8888);
    testfixture::TempFolder folder;
    // The windows as the game's: the name plate is a face widget.
    CGuiDef def;
    ASSERT_TRUE(def.Parse(
        "<interface>"
        "<panel name=\"MSG_LEFT\"><widget name=\"FACE\"><face toward=\"LEFT\" battle=\"false\"/></widget>"
        "<widget name=\"NAME\"><face toward=\"LEFT\" battle=\"false\"/></widget><widget name=\"MSG_TEXT\"><text/></widget></panel>"
        "<panel name=\"MSG_RIGHT\"><widget name=\"FACE\"><face toward=\"RIGHT\" battle=\"false\"/></widget>"
        "<widget name=\"NAME\"><face toward=\"RIGHT\" battle=\"false\"/></widget><widget name=\"MSG_TEXT\"><text/></widget></panel>"
        "</interface>"));
    test::CAdvHarness h;
    h.left.Attach(def);
    h.right.Attach(def);
    ASSERT_TRUE(h.right.Name());
    GlobalTables().faceNames.Add("FACE_TEST_THIRD", 2);
    auto text = [&](const std::string& name, const std::string& body) {
        return folder.Write(name, std::vector<std::uint8_t>(body.begin(), body.end()));
    };
    const char* stems[] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i) {
        testfixture::BmpLayout bmp;
        bmp.width = 12 + i;
        bmp.height = 10;
        bmp.bpp = 24;
        bmp.pixels.assign(static_cast<std::size_t>((bmp.width * 3 + 3) / 4 * 4) * bmp.height,
                          static_cast<std::uint8_t>(60 * i + 10));
        const std::string stem = stems[i];
        const std::string picture = folder.Write(stem + ".bmp", testfixture::BuildBmp(bmp));
        const std::string planeFile =
            text(stem + "_plane.xml", "<?xml version=\"1.0\"?><planedef><plane name=\"FACE\" src=\"" + picture + "\"/></planedef>");
        // The name plate lies on a picture of its own for the third face.
        std::string namePlane = "FACE";
        std::string extraPlane;
        if (i == 2) {
            bmp.width = 7;
            bmp.pixels.assign(static_cast<std::size_t>((7 * 3 + 3) / 4 * 4) * bmp.height, 200);
            const std::string plate = folder.Write(stem + "_name.bmp", testfixture::BuildBmp(bmp));
            extraPlane = text(stem + "_plane2.xml", "<?xml version=\"1.0\"?><planedef><plane name=\"PLATE\" src=\"" +
                                                        plate + "\"/></planedef>");
            namePlane = "PLATE";
        }
        const std::string spriteFile = text(
            stem + "_sprite.xml",
            "<?xml version=\"1.0\"?><spritedef><planedef src=\"" + planeFile + "\"/>" +
                (extraPlane.empty() ? "" : "<planedef src=\"" + extraPlane + "\"/>") +
                "<sprite name=\"FACE\"><plane name=\"FACE\"/><rect left=\"0\" top=\"0\" right=\"8\" bottom=\"6\"/></sprite>"
                "<sprite name=\"NAME\"><plane name=\"" + namePlane + "\"/><rect left=\"0\" top=\"6\" right=\"7\" bottom=\"10\"/></sprite>"
                "</spritedef>");
        const std::string faceFile = text(stem + ".xml", "<face><spritedef src=\"" + spriteFile +
                                                             "\"/><faceinfo name=\"NORMAL\"><sprite name=\"FACE\"/>"
                                                             "<sprite name=\"FACE\"/></faceinfo></face>");
        std::int32_t number = -1;
        ASSERT_EQ(LoadFaceFile(h.root.faces.AddFace(&number), faceFile), 0);
        ASSERT_EQ(number, i);
    }
    const CPictureStore::Counts before = CPictureStore::Instance().GetCounts();
    // Another test's pictures may still be in the store; this one's must all be gone.
    const std::size_t heldBefore = CPictureStore::Instance().Held();
    ASSERT_TRUE(h.Compile("<main><msg side=\"LEFT\" chara=\"FACE_DOVAN\" face=\"NORMAL\">a</msg><wait frame=\"2\"/>"
                          "<msg side=\"RIGHT\" chara=\"FACE_MIRETH\" face=\"NORMAL\" mask=\"true\">b</msg><wait frame=\"2\"/>"
                          "<msg side=\"LEFT\" chara=\"FACE_DOVAN\" face=\"NORMAL\">c</msg><wait frame=\"2\"/>"
                          "<msg side=\"RIGHT\" chara=\"FACE_TEST_THIRD\" face=\"NORMAL\">d</msg></main>"));
    // The first two messages' pictures (each face's name lies on its face's picture).
    EXPECT_EQ(CPictureStore::Instance().GetCounts().requested - before.requested, 2);
    CPictureStore::Instance().WaitUntilIdle();
    const int written = PicturesWrittenOnThisThread();
    h.Start();
    h.Frame();
    EXPECT_EQ(h.left.Face()->GetSprite().plane->GetSurfaceInfo()->width, 12);
    // The next two messages' faces: the second's is asked for already, the first's loaded.
    EXPECT_EQ(CPictureStore::Instance().GetCounts().requested - before.requested, 2);
    for (int i = 0; i < 12 && !h.Ended(); ++i) {
        CPictureStore::Instance().WaitUntilIdle();
        h.Frame();
    }
    EXPECT_TRUE(h.Ended());
    // The second message's frame asked for the fourth's face and its name plate.
    EXPECT_EQ(CPictureStore::Instance().GetCounts().requested - before.requested, 4);
    EXPECT_EQ(h.right.Face()->GetSprite().plane->GetSurfaceInfo()->width, 14);
    EXPECT_EQ(h.right.Name()->GetSprite().plane->GetSurfaceInfo()->width, 7);
    EXPECT_EQ(PicturesWrittenOnThisThread(), written) << "a face decoded in the frame that showed it";
    EXPECT_EQ(CPictureStore::Instance().GetCounts().taken - before.taken, 4);
    EXPECT_EQ(CPictureStore::Instance().Held(), heldBefore);
}

// A message without a known speaker (-1: the script named no face the table knows) shows no
// face and asks for none; it still takes its place in the order, and the faces of the known
// speakers around it are asked for as their turn comes.
TEST(AdvFaces, AMessageWithoutASpeakerAsksForNoFace)
{
    using orvascoEngine::CPictureStore;
    testfixture::ScopedDisplay screen(orvascoEngine::XRGB8888);
    testfixture::TempFolder folder;
    auto text = [&](const std::string& name, const std::string& body) {
        return folder.Write(name, std::vector<std::uint8_t>(body.begin(), body.end()));
    };
    CFaceTable faces;
    for (int i = 0; i < 2; ++i) {
        testfixture::BmpLayout bmp;
        bmp.width = 8;
        bmp.height = 6;
        bmp.bpp = 24;
        bmp.pixels.assign(24 * 6, static_cast<std::uint8_t>(90 * i + 5));
        const std::string stem = "speaker" + std::to_string(i);
        const std::string picture = folder.Write(stem + ".bmp", testfixture::BuildBmp(bmp));
        const std::string planeFile =
            text(stem + "_plane.xml", "<?xml version=\"1.0\"?><planedef><plane name=\"FACE\" src=\"" + picture + "\"/></planedef>");
        const std::string spriteFile =
            text(stem + "_sprite.xml", "<?xml version=\"1.0\"?><spritedef><planedef src=\"" + planeFile +
                                           "\"/><sprite name=\"FACE\"><plane name=\"FACE\"/>"
                                           "<rect left=\"0\" top=\"0\" right=\"8\" bottom=\"6\"/></sprite></spritedef>");
        const std::string faceFile = text(stem + ".xml", "<face><spritedef src=\"" + spriteFile +
                                                             "\"/><faceinfo name=\"NORMAL\"><sprite name=\"FACE\"/>"
                                                             "<sprite name=\"FACE\"/></faceinfo></face>");
        std::int32_t number = -1;
        ASSERT_EQ(LoadFaceFile(faces.AddFace(&number), faceFile), 0);
        ASSERT_EQ(number, i);
    }
    const std::int32_t normal = faces.Find(0)->FindVariant("NORMAL");
    ASSERT_GE(normal, 0);
    const CPictureStore::Counts before = CPictureStore::Instance().GetCounts();
    auto asked = [&] { return CPictureStore::Instance().GetCounts().requested - before.requested; };
    CFaceReadAhead ahead;
    // The order: nobody, face 0, nobody, face 1. The first two are asked for as they are noted.
    ahead.NoteScriptMessage(&faces, 10, -1, -1, 0, true);
    ahead.NoteScriptMessage(&faces, 11, 0, normal, 0, true);
    ahead.NoteScriptMessage(&faces, 12, -1, -1, 0, false);
    ahead.NoteScriptMessage(&faces, 13, 1, normal, 0, true);
    EXPECT_EQ(asked(), 1);
    // Face 0's message shown: the next two are nobody's and face 1's.
    ahead.PrepareAfter(&faces, 11);
    EXPECT_EQ(asked(), 2);
    // Nobody's message shown: face 1's is asked already, nothing more.
    ahead.PrepareAfter(&faces, 12);
    EXPECT_EQ(asked(), 2);
}

// The compiler asks for the texts of the script's first messages and item panels and each
// message shown for those of the next ones, in the window or panel rows that will show each: the
// frames before make their glyphs and sample memory a few glyphs a frame, and the frame that
// shows a message or an item panel makes none.
TEST(AdvTexts, TheNextMessagesTextsAreMadeAheadAndTheirFramesMakeNoGlyph)
{
    testfixture::ScopedDisplay screen(orvascoEngine::XRGB8888);
    // Fonts of the test's own: no glyph of these texts is made before.
    platform::SetFontRasterizer(platform::CreateFreeTypeRasterizer());
    CGuiDef def;
    ASSERT_TRUE(def.Parse("<interface>"
                          "<panel name=\"MSG_LEFT\"><widget name=\"MSG_TEXT\"><text size=\"16\" color=\"#FFFFFF\"/></widget></panel>"
                          "<panel name=\"MSG_RIGHT\"><widget name=\"MSG_TEXT\"><text size=\"20\"/></widget></panel>"
                          "<panel name=\"PANEL_ITEMGET\"><widget name=\"ROW1\"><text size=\"18\"/></widget>"
                          "<widget name=\"ROW2\"><text size=\"18\"/></widget></panel>"
                          "</interface>"));
    test::CAdvHarness h;
    h.ctx.guiDef = &def;
    h.left.Attach(def);
    h.right.Attach(def);
    // The item panel is built at registration: register again with the definitions.
    RegisterAdvStates(*h.table, h.ctx);
    ASSERT_TRUE(h.left.Text() && h.right.Text());
    const std::string itemName = GlobalTables().itemNames[0];
    GlobalTables().itemNames[0] = SJIS("傷薬");
    // As the script writes them (a line break as "\\n"), and as the windows show them.
    const std::string written[] = {SJIS("今夜も荒れ野は静かだ。\\n……静かすぎる。"), SJIS("そこの見張り番、灯りを貸して。"),
                                   SJIS("街道に襲撃者が出たわ。"), SJIS("夜明けまでに街道へ出よう。")};
    std::string shown[4];
    std::string script = "<main>";
    for (int i = 0; i < 4; ++i) {
        shown[i] = written[i];
        if (std::size_t at = shown[i].find("\\n"); at != std::string::npos)
            shown[i].replace(at, 2, "\n");
        script += "<wait frame=\"12\"/><msg side=\"" + std::string(i % 2 ? "RIGHT" : "LEFT") +
                  "\" chara=\"FACE_DOVAN\" face=\"NORMAL\">" + written[i] + "</msg>";
        if (i == 1)
            script += "<wait frame=\"12\"/><item_ctrl><item id=\"BP\" value=\"750\"/><item id=\"MEDI\" value=\"3\"/></item_ctrl>";
        // A panel that takes BP away shows them negative, made ahead as it will show them.
        if (i == 2)
            script += "<wait frame=\"12\"/><item_ctrl ctrl=\"DEL\"><item id=\"BP\" value=\"200\"/></item_ctrl>";
    }
    ASSERT_TRUE(h.Compile(script + "</main>"));
    h.Start();
    int made = 0, messages = 0, panels = 0;
    for (int frame = 0; frame < 120 && !h.Ended(); ++frame) {
        const std::size_t before = h.ctx.history.size();
        const bool onPanel = h.stack.TopSceneId() == kAdvItemGet;
        if (onPanel)
            h.input.buttons[kButtonDecide] = kButtonReleased;
        const int glyphs = platform::GlyphsRasterizedOnThisThread();
        const int taken = orvascoEngine::CTextDibSurface::SampleMemoryTakenOnThisThread();
        h.Frame();
        made += platform::GlyphsRasterizedOnThisThread() - glyphs;
        if (!onPanel && h.stack.TopSceneId() == kAdvItemGet) {
            auto* items = static_cast<CItemGetState*>(h.table->FindState(kAdvItemGet));
            if (panels == 0) {
                EXPECT_EQ(items->Row(1)->GetLabelText(), SJIS("傷薬×3"));
                EXPECT_EQ(items->Row(2)->GetLabelText(), "BP 750");
            } else {
                EXPECT_EQ(items->Row(1)->GetLabelText(), "BP -200");
            }
            EXPECT_EQ(platform::GlyphsRasterizedOnThisThread(), glyphs) << "the item panel's frame made glyphs";
            ++panels;
        }
        if (h.ctx.history.size() == before)
            continue;
        SCOPED_TRACE(testing::Message() << "message " << messages);
        EXPECT_EQ(platform::GlyphsRasterizedOnThisThread(), glyphs) << "the message's frame made glyphs";
        EXPECT_EQ(orvascoEngine::CTextDibSurface::SampleMemoryTakenOnThisThread(), taken);
        CMessageWindow& window = messages % 2 ? h.right : h.left;
        EXPECT_EQ(window.Text()->GetLabelText(), shown[messages]);
        int w = 0, hgt = 0;
        EXPECT_EQ(window.Text()->Plane().GetSize(&w, &hgt), 0);
        EXPECT_GT(w, 100);
        ++messages;
    }
    EXPECT_TRUE(h.Ended());
    EXPECT_EQ(messages, 4);
    EXPECT_EQ(panels, 2);
    EXPECT_GT(made, 0);
    GlobalTables().itemNames[0] = itemName;
    platform::SetFontRasterizer(nullptr);
}
} // namespace
} // namespace VDR
