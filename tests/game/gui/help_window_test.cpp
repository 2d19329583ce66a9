/*
 * Drives help windows frame by frame inside a root whose layer holds the open one under key 1, one
 * pass of UpdateChildren being one frame. A topic number travels on the context's value stack: the
 * root or a command pushes or leaves it there and the window's Open takes it off. An open window
 * stops the scenes, locks the input and hides the cursor, and must restore what it found whether
 * it slides out or is destroyed. Windows may share definitions that read the help file once and
 * can build topics before they are opened. The flag tests put a store in front of this, so that a
 * topic is offered once.
 */
#include "game/gui/help_window.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/help_once.h"
#include "game/data/progress_store.h"
#include "game/gui/graphic_object.h"
#include "game/gui/panel.h"
#include "game/gui/script_commands.h"
#include "game/tables/global_tables.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/gui/gui_test_support.h"
#include "tests/platform/bmp_builder.h"

namespace VDR {
namespace {

// A root with a help layer and scenes that can be stopped.
class HelpRoot : public test::RecordingRoot {
public:
    // The request is recorded before the check for an open window, so opened also counts dropped
    // requests. A dropped one returns before the push and so leaves no stray topic on the value
    // stack.
    void OpenHelp(int topic, CSceneContext& ctx) override
    {
        opened.push_back(topic);
        if (layer.FindChild(1))
            return;
        auto* window = new CHelpWindow(file, shared);
        ctx.PushValue(topic);
        window->Open(ctx);
        layer.AddChild(window, 1);
    }
    // Only notes the request. Tests that need a topic really built ahead call Prepare and
    // PrepareNext on the shared definitions.
    void PrepareHelp(int topic) override { prepared.push_back(topic); }
    void SetScenesActive(bool active) override { scenesActive = active; }
    bool AreScenesActive() override { return scenesActive; }
    IGameInput* InputObject() override { return input; }

    std::string file;
    // The game's shared definitions; null for each window to read the file.
    std::shared_ptr<CHelpDefinitions> shared;
    CGuiContainer layer;
    bool scenesActive = true;
    IGameInput* input = nullptr;
    std::vector<int> opened;
    std::vector<int> prepared;
};

class HelpWindowTest : public ::testing::Test {
protected:
    HelpWindowTest()
    {
        // Topic 0 has both a title and a text panel, while topic 5 has only a title
        // (SLG_CHARA_MENU_TITLE), which lets one file serve the missing-text test as well. The two
        // obj widgets are placeholders that a topic's panels replace.
        std::string text = "<interface>"
                           "<panel name=\"PANEL_HELP_TOP\"><widget name=\"TITLE\"><obj/></widget></panel>"
                           "<panel name=\"PANEL_HELP_BOTTOM\"><widget name=\"TEXT\"><obj/></widget></panel>"
                           "<panel name=\"SLG_START_TITLE\"></panel><panel name=\"SLG_START_TEXT\"></panel>"
                           "<panel name=\"SLG_CHARA_MENU_TITLE\"></panel>"
                           "</interface>";
        root.file = folder.Write("help.xml", {text.begin(), text.end()});
        // The root hands out the same input object that the context holds, so a lock set through
        // either one is seen by the test.
        root.input = &t.input;
        // Replaces the plain recording root that TestContext put in, so windows and commands reach
        // the root with the help layer.
        t.ctx.gameRoot = orvascoEngine::ref_ptr<IGameRoot>(&root, false);
    }
    // Gives null once the window has been erased from the layer.
    CHelpWindow* Window() { return static_cast<CHelpWindow*>(root.layer.FindChild(1)); }
    // One update pass of the help layer.
    void Frame() { root.layer.UpdateChildren(t.Update()); }
    int Y(CPanel* panel)
    {
        CDrawState s;
        panel->GetDrawState(s, false);
        return s.y;
    }

    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    testfixture::TempFolder folder;
    test::TestContext t;
    HelpRoot root;
};

TEST_F(HelpWindowTest, SlidesInForFifteenFramesWaitsForAClickAndSlidesOutInTen)
{
    root.OpenHelp(0, t.ctx);
    CHelpWindow* window = Window();
    ASSERT_NE(window, nullptr);
    // Open has taken the topic off the stack, so nothing is left for a later command to pick up by
    // mistake.
    EXPECT_TRUE(t.ctx.valueStack.empty());
    EXPECT_FALSE(root.scenesActive);
    EXPECT_TRUE(t.input.locked);
    EXPECT_FALSE(t.input.cursorVisible);
    // The top strip starts at -101 and ends at 0, and the bottom one starts at 634 and ends at
    // 480, so they move in from opposite edges by different distances in the same number of
    // frames.
    EXPECT_EQ(Y(window->TopPanel()), -101);
    EXPECT_EQ(Y(window->BottomPanel()), 634);
    CGuiObject* title = window->TopPanel()->FindChild("TITLE");
    ASSERT_NE(dynamic_cast<CPanel*>(title), nullptr) << "the topic's title replaced the placeholder";
    CDrawState s;
    title->GetDrawState(s, false);
    // Full scale is 256, so 128 shows the title at half its height.
    EXPECT_EQ(s.height, 128);
    EXPECT_NE(dynamic_cast<CPanel*>(window->BottomPanel()->FindChild("TEXT")), nullptr);

    // One pass fewer than kInFrames must leave the window still sliding, and the next one must
    // finish it. This catches a count that is off by one in either direction.
    for (int i = 0; i < CHelpWindow::kInFrames - 1; ++i)
        Frame();
    EXPECT_EQ(window->GetState(), kHelpSlidingIn);
    Frame();
    EXPECT_EQ(window->GetState(), kHelpShown);
    EXPECT_EQ(Y(window->TopPanel()), 0);
    EXPECT_EQ(Y(window->BottomPanel()), 480);
    // The lock is lifted once the strips are in place; ScriptedInput reports 0 for every button
    // while locked, so a click could not be read otherwise.
    EXPECT_FALSE(t.input.locked);

    Frame();
    EXPECT_EQ(window->GetState(), kHelpShown) << "waits for a click";
    // The window closes on the release and not on the press. The button is set back after a single
    // pass so that no later pass sees a second release.
    t.input.buttons[kButtonCancel] = kButtonReleased;
    Frame();
    t.input.buttons[kButtonCancel] = kButtonUp;
    EXPECT_EQ(window->GetState(), kHelpSlidingOut);
    EXPECT_TRUE(t.input.locked);
    for (int i = 0; i < CHelpWindow::kOutFrames - 1; ++i)
        Frame();
    // On the last frame but one of the slide-out the window still exists and holds the scenes and
    // the cursor. They must come back in the same pass that erases it, not earlier.
    ASSERT_EQ(root.layer.FindChild(1), window);
    EXPECT_FALSE(t.input.cursorVisible);
    EXPECT_FALSE(root.scenesActive);
    Frame();
    EXPECT_EQ(root.layer.FindChild(1), nullptr) << "erased the frame it slid out";
    EXPECT_TRUE(t.input.cursorVisible);
    EXPECT_TRUE(root.scenesActive);
    EXPECT_FALSE(t.input.locked);
}

TEST_F(HelpWindowTest, EitherButtonCloses)
{
    // Both rounds run on the same root, so the second one also shows that help can be opened again
    // after it has closed.
    for (int button : {kButtonDecide, kButtonCancel}) {
        SCOPED_TRACE(button);
        root.OpenHelp(0, t.ctx);
        for (int i = 0; i < CHelpWindow::kInFrames; ++i)
            Frame();
        t.input.buttons[button] = kButtonReleased;
        Frame();
        t.input.buttons[button] = kButtonUp;
        for (int i = 0; i < CHelpWindow::kOutFrames; ++i)
            Frame();
        EXPECT_EQ(root.layer.FindChild(1), nullptr);
    }
}

// Scenes already stopped, input locked and cursor hidden when the help opened stay so after it,
// whether it slid out or was destroyed while shown.
TEST_F(HelpWindowTest, TheSavedScenesLockAndCursorComeBack)
{
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed while shown" : "slid out");
        // These are set directly and differ from the fixture's defaults. A window that simply
        // switched everything on at its end, instead of restoring what it saved, would fail here.
        root.scenesActive = false;
        t.input.locked = true;
        t.input.cursorVisible = false;
        root.OpenHelp(0, t.ctx);
        for (int i = 0; i < CHelpWindow::kInFrames; ++i)
            Frame();
        if (destroyed) {
            // No slide-out runs in this branch, so the restoring has to come from the window's
            // destructor.
            root.layer.DeleteChild(1);
        } else {
            // The input was locked before the help opened, yet this click has to reach the window.
            // It must therefore unlock while shown and put the saved lock back only at its end.
            t.input.buttons[kButtonDecide] = kButtonReleased;
            Frame();
            t.input.buttons[kButtonDecide] = kButtonUp;
            for (int i = 0; i < CHelpWindow::kOutFrames; ++i)
                Frame();
        }
        EXPECT_EQ(root.layer.FindChild(1), nullptr);
        EXPECT_FALSE(root.scenesActive) << "the help started scenes that were stopped before it";
        EXPECT_TRUE(t.input.locked);
        EXPECT_FALSE(t.input.cursorVisible);
    }
}

TEST_F(HelpWindowTest, BadTopicsAndMissingPanelsEndAtOnceHoldingNothing)
{
    struct Case {
        int topic;
        bool badFile;
    } cases[] = {{29, false}, {-1, false}, {0, true}};
    // Topic 29 is one past the last key and -1 lies below the first. The row with the empty file
    // comes last because root.file stays changed from then on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        if (c.badFile)
            root.file = folder.Write("empty.xml", {'<', 'i', 'n', 't', 'e', 'r', 'f', 'a', 'c', 'e', '/', '>'});
        root.OpenHelp(c.topic, t.ctx);
        EXPECT_TRUE(t.ctx.valueStack.empty()) << "the topic is taken off the stack";
        EXPECT_TRUE(root.scenesActive);
        EXPECT_FALSE(t.input.locked);
        EXPECT_TRUE(t.input.cursorVisible);
        // The root adds the window to its layer whatever Open made of the topic, so a failed
        // window has to remove itself. It gets two passes to do so.
        ASSERT_NE(Window(), nullptr);
        Frame();
        Frame();
        EXPECT_EQ(Window(), nullptr);
    }
}

TEST_F(HelpWindowTest, AMissingTextKeepsThePlaceholder)
{
    root.OpenHelp(5, t.ctx);
    ASSERT_NE(Window(), nullptr);
    EXPECT_NE(dynamic_cast<CPanel*>(Window()->TopPanel()->FindChild("TITLE")), nullptr);
    CGuiObject* text = Window()->BottomPanel()->FindChild("TEXT");
    ASSERT_NE(text, nullptr);
    // The placeholder is still there and is not a panel, so the missing text did not cost the
    // strip its child.
    EXPECT_EQ(dynamic_cast<CPanel*>(text), nullptr);
}

TEST_F(HelpWindowTest, AWindowDestroyedWhileShownGivesEverythingBack)
{
    root.OpenHelp(0, t.ctx);
    for (int i = 0; i < 5; ++i)
        Frame();
    // The window goes without a click and without sliding out, so its destructor has to undo the
    // stop, the lock and the hidden cursor.
    root.layer.DeleteChild(1);
    EXPECT_TRUE(root.scenesActive);
    EXPECT_FALSE(t.input.locked);
    EXPECT_TRUE(t.input.cursorVisible);
}

// The windows of one game read the help file once: a later window builds its topic from the
// kept definitions though the file has gone; a window that names another file reads that one,
// and the window that read the first keeps its panels' definitions alive. Without shared
// definitions each window reads the file.
TEST_F(HelpWindowTest, TheGamesWindowsReadTheHelpFileOnce)
{
    const std::string file = root.file;
    const std::string kOtherFile = "<interface>"
                                   "<panel name=\"PANEL_HELP_TOP\"><widget name=\"TITLE\"><obj/></widget></panel>"
                                   "<panel name=\"PANEL_HELP_BOTTOM\"><widget name=\"TEXT\"><obj/></widget></panel>"
                                   "</interface>";
    root.shared = std::make_shared<CHelpDefinitions>();
    root.OpenHelp(0, t.ctx);
    ASSERT_NE(Window(), nullptr);
    root.layer.DeleteChild(1);
    // With the file gone, a second read could not supply any panels, so the title found below can
    // only come from the kept definitions.
    std::filesystem::remove(file);
    root.OpenHelp(5, t.ctx);
    ASSERT_NE(Window(), nullptr);
    ASSERT_NE(Window()->TopPanel(), nullptr);
    EXPECT_NE(dynamic_cast<CPanel*>(Window()->TopPanel()->FindChild("TITLE")), nullptr);
    EXPECT_EQ(root.shared->Reads(), 1);

    // Another file: read, its topics' titles missing; the open window still draws.
    root.file = folder.Write("other.xml", {kOtherFile.begin(), kOtherFile.end()});
    // This window stands outside the layer, because the root would drop a second one while the
    // first is open. Two windows on two different files are thus alive at once.
    CHelpWindow other(root.file, root.shared);
    t.ctx.PushValue(5);
    other.Open(t.ctx);
    ASSERT_NE(other.TopPanel(), nullptr);
    EXPECT_EQ(dynamic_cast<CPanel*>(other.TopPanel()->FindChild("TITLE")), nullptr);
    EXPECT_EQ(root.shared->Reads(), 2);
    // The shared object now holds the other file, but the older window still has its title, so its
    // definitions must have outlived the switch.
    EXPECT_NE(dynamic_cast<CPanel*>(Window()->TopPanel()->FindChild("TITLE")), nullptr);
    root.layer.DeleteChild(1);

    // Unshared, the next window reads the file as it is now.
    root.shared = nullptr;
    // root.file now names the other file, which has no topic titles. The placeholder left in TITLE
    // shows that this window read that file itself and took nothing from the earlier definitions.
    root.OpenHelp(5, t.ctx);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(dynamic_cast<CPanel*>(Window()->TopPanel()->FindChild("TITLE")), nullptr);
}

// Topics asked for ahead are built one a call of PrepareNext, in asking order, each once; a
// built topic is what its window shows (opening it builds nothing more) and once taken it is
// gone (the next window builds its own). A topic opened before its turn is built then and no
// longer asked for. Parts built from a file's definitions go when another file is read.
// The strips' plates are pictures: the first topic built ahead also loads them (the title's
// through a symbol widget, the text's through a graphic definition), so the window that opens
// later reads no picture and shows the planes loaded ahead.
TEST_F(HelpWindowTest, TheFirstTopicBuiltAheadAlsoLoadsTheStripsPictures)
{
    testfixture::BmpLayout bmp;
    bmp.pixels = {1, 2, 3, 0};
    const std::string image = folder.Write("plate.bmp", testfixture::BuildBmp(bmp));
    auto write = [this](const char* name, const std::string& text) { return folder.Write(name, {text.begin(), text.end()}); };
    // The files form a chain: the help file names the symbols, they name the sprites, and those
    // name the planes with the picture. They are written from the far end so that each path is
    // known when the next text is put together.
    const std::string planes = write("planes.xml", "<?xml version=\"1.0\"?><planedef><plane name=\"TOP\" src=\"" +
                                                       image + "\"/><plane name=\"BOTTOM\" src=\"" + image +
                                                       "\"/></planedef>");
    const std::string rect = "<rect left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/>";
    const std::string sprites = write("sprites.xml", "<spritedef><planedef src=\"" + planes +
                                                         "\"/><sprite name=\"TOP\"><plane name=\"TOP\"/>" + rect +
                                                         "</sprite><sprite name=\"BOTTOM\"><plane name=\"BOTTOM\"/>" +
                                                         rect + "</sprite></spritedef>");
    const std::string symbols = write("symbols.xml", "<?xml version=\"1.0\"?><symbol><spritedef src=\"" + sprites +
                                                         "\"/><graphic name=\"TOP_G\"><sprite name=\"TOP\"/></graphic>"
                                                         "<graphic name=\"BOTTOM_G\"><sprite name=\"BOTTOM\"/></graphic>"
                                                         "</symbol>");
    // The two plates take different routes on purpose: the top one is a symbol widget, the bottom
    // one a graphic widget that goes through the BOTTOM_PLATE definition. Loading ahead has to
    // follow both.
    root.file = write("plated_help.xml",
                      "<interface><symboldef src=\"" + symbols +
                          "\"/><graphic name=\"BOTTOM_PLATE\"><symbol name=\"BOTTOM_G\"/></graphic>"
                          "<panel name=\"PANEL_HELP_TOP\"><widget name=\"PLATE\"><symbol name=\"TOP_G\"/></widget>"
                          "<widget name=\"TITLE\"><obj/></widget></panel>"
                          "<panel name=\"PANEL_HELP_BOTTOM\"><widget name=\"PLATE\"><graphic name=\"BOTTOM_PLATE\"/></widget>"
                          "<widget name=\"TEXT\"><obj/></widget></panel>"
                          "<panel name=\"SLG_START_TITLE\"></panel><panel name=\"SLG_START_TEXT\"></panel></interface>");
    root.shared = std::make_shared<CHelpDefinitions>();
    // Prepare only queues the topic; the build and the picture loading happen in PrepareNext.
    root.shared->Prepare(root.file, 0);
    ASSERT_TRUE(root.shared->PrepareNext());
    CSpriteDb& db = root.shared->For(root.file)->GetSymbols().Sprites();
    EXPECT_TRUE(db.IsLoaded(db.FindPlane("TOP")));
    EXPECT_TRUE(db.IsLoaded(db.FindPlane("BOTTOM")));
    // Taken after the build and before the window opens, so an equal count afterwards means that
    // opening loaded no further plane.
    const int loaded = db.GetLoadedCount();

    root.OpenHelp(0, t.ctx);
    ASSERT_NE(Window(), nullptr);
    ASSERT_NE(Window()->TopPanel(), nullptr);
    ASSERT_NE(Window()->BottomPanel(), nullptr);
    EXPECT_EQ(db.GetLoadedCount(), loaded);
    // Gives the address of the plane behind a strip's plate, or null if the plate is not a graphic
    // object. Comparing addresses shows that the window uses the very plane loaded ahead and not a
    // second copy.
    auto platePlane = [](CPanel* strip) -> const void* {
        auto* plate = dynamic_cast<CGraphicObject*>(strip->FindChild("PLATE"));
        return plate ? plate->GetSprite().plane.get() : nullptr;
    };
    EXPECT_EQ(platePlane(Window()->TopPanel()), db.GetSpriteByName("TOP").plane.get());
    EXPECT_EQ(platePlane(Window()->BottomPanel()), db.GetSpriteByName("BOTTOM").plane.get());
    // Checked again because the sprite lookups just above could themselves have loaded a plane.
    EXPECT_EQ(db.GetLoadedCount(), loaded);
}

TEST_F(HelpWindowTest, TopicsAskedForAheadAreBuiltOneACallAndTakenByTheirWindow)
{
    root.shared = std::make_shared<CHelpDefinitions>();
    // Five requests leave two pending: the second 0 is a duplicate, and both kHelpTopicCount and
    // -1 lie outside the topics.
    root.shared->Prepare(root.file, 0);
    root.shared->Prepare(root.file, 5);
    root.shared->Prepare(root.file, 0);
    root.shared->Prepare(root.file, kHelpTopicCount);
    root.shared->Prepare(root.file, -1);
    EXPECT_EQ(root.shared->TopicBuilds(), 0) << "asking builds nothing";
    EXPECT_EQ(root.shared->Reads(), 0);
    EXPECT_EQ(root.shared->PendingTopics(), 2);
    EXPECT_TRUE(root.shared->PrepareNext());
    EXPECT_EQ(root.shared->TopicBuilds(), 1);
    EXPECT_TRUE(root.shared->IsPrepared(0));
    EXPECT_FALSE(root.shared->IsPrepared(5));
    // Topic 0 is already built and waiting, so asking again adds nothing and only topic 5 stays
    // pending.
    root.shared->Prepare(root.file, 0);
    EXPECT_EQ(root.shared->PendingTopics(), 1) << "a built topic is not asked for again";

    root.OpenHelp(0, t.ctx);
    ASSERT_NE(Window(), nullptr);
    ASSERT_NE(Window()->TopPanel(), nullptr);
    ASSERT_NE(Window()->BottomPanel(), nullptr);
    // The count stays at 1 because the window takes the prepared parts over. They belong to that
    // window from then on, so IsPrepared turns false and the next window for topic 0 raises the
    // count to 2.
    EXPECT_EQ(root.shared->TopicBuilds(), 1) << "the window built the prepared topic again";
    EXPECT_FALSE(root.shared->IsPrepared(0));
    CGuiObject* title = Window()->TopPanel()->FindChild("TITLE");
    ASSERT_NE(dynamic_cast<CPanel*>(title), nullptr);
    CDrawState titleState;
    title->GetDrawState(titleState, false);
    EXPECT_EQ(titleState.height, 128);
    EXPECT_NE(dynamic_cast<CPanel*>(Window()->BottomPanel()->FindChild("TEXT")), nullptr);
    root.layer.DeleteChild(1);

    root.OpenHelp(0, t.ctx);
    EXPECT_EQ(root.shared->TopicBuilds(), 2);
    root.layer.DeleteChild(1);

    // Topic 5, still asked for, opens first: built at opening, then not again.
    root.OpenHelp(5, t.ctx);
    EXPECT_EQ(root.shared->TopicBuilds(), 3);
    EXPECT_EQ(root.shared->PendingTopics(), 0);
    EXPECT_FALSE(root.shared->PrepareNext());
    EXPECT_EQ(root.shared->TopicBuilds(), 3);
    root.layer.DeleteChild(1);

    const std::string kOtherFile = "<interface>"
                                   "<panel name=\"PANEL_HELP_TOP\"><widget name=\"TITLE\"><obj/></widget></panel>"
                                   "<panel name=\"PANEL_HELP_BOTTOM\"><widget name=\"TEXT\"><obj/></widget></panel>"
                                   "</interface>";
    root.shared->Prepare(root.file, 5);
    EXPECT_TRUE(root.shared->PrepareNext());
    ASSERT_TRUE(root.shared->IsPrepared(5));
    // Reading another file through For is enough to drop the prepared topic; no window has to
    // open. Parts built from the old definitions would not match the new file.
    root.shared->For(folder.Write("other.xml", {kOtherFile.begin(), kOtherFile.end()}));
    EXPECT_FALSE(root.shared->IsPrepared(5));
}

// The valid topics run from 0 to 28, and a number on either side gives null. The key is also the
// stem of the panel names: SLG_START leads to SLG_START_TITLE and SLG_START_TEXT.
TEST_F(HelpWindowTest, TopicKeysNameTheFlags)
{
    EXPECT_STREQ(HelpTopicKey(0), "SLG_START");
    EXPECT_STREQ(HelpTopicKey(19), "SLG_TURN_MENU");
    EXPECT_STREQ(HelpTopicKey(28), "INTER_ITEM_CHANGE");
    EXPECT_EQ(HelpTopicKey(29), nullptr);
    EXPECT_EQ(HelpTopicKey(-1), nullptr);
}

TEST_F(HelpWindowTest, TheHelpCommandOpensItsTopicOnceAndLeavesItsList)
{
    CGuiContainer list;
    list.AddChild(new CHelpCommand, 0);
    t.ctx.PushValue(9);
    // One pass is enough for the command to take the 9 off the stack, open the help and remove
    // itself from its list.
    list.UpdateChildren(t.Update());
    EXPECT_EQ(root.opened, std::vector<int>{9});
    EXPECT_EQ(list.ChildCount(), 0);
    EXPECT_TRUE(t.ctx.valueStack.empty());
    ASSERT_NE(Window(), nullptr);

    // A second one while the window is shown is dropped by the help layer.
    list.AddChild(new CHelpCommand, 0);
    t.ctx.PushValue(3);
    list.UpdateChildren(t.Update());
    EXPECT_EQ(list.ChildCount(), 0);
    EXPECT_EQ(root.layer.ChildCount(), 1);
}

// An effect script's help element runs inside a script player: the topic comes off the value
// stack, the window opens and the player stops for the frame before the next command.
TEST_F(HelpWindowTest, TheScriptFormOpensItsTopicAndYields)
{
    orvascoEngine::ref_ptr<CCommandList> list(new CCommandList(), true);
    // The pushes on either side show where the player stops: the 9 feeds the help command, and the
    // 4 may reach the stack only in the second call of Process.
    list->Append(new CPushCommand(9));
    list->Append(new CHelpScriptCommand());
    list->Append(new CPushCommand(4));
    CScriptPlayer player;
    player.SetCommandList(list);

    player.Process(t.Update());
    EXPECT_EQ(root.opened, std::vector<int>{9});
    EXPECT_TRUE(t.ctx.valueStack.empty()); // the next command waits for the next frame
    EXPECT_NE(Window(), nullptr);
    player.Process(t.Update());
    EXPECT_EQ(t.ctx.valueStack, (std::deque<int>{4}));
}

class HelpOnceTest : public HelpWindowTest {
protected:
    HelpOnceTest()
    {
        // The flag table is global and outlives a single test, so it is cleared before the two
        // names are added. The tests then read the flags by the ids 0 and 1.
        GlobalTables().flagIds.Clear();
        GlobalTables().flagIds.Add("SLG_START", 0);
        GlobalTables().flagIds.Add("SLG_TURN_MENU", 1);
        store.Reset();
    }
    int Flag(int id)
    {
        // Starts at a value that no test stores, so a lookup that writes nothing cannot pass for a
        // flag at 0 or 1.
        int v = -5;
        store.GetFlag(id, &v);
        return v;
    }
    CProgressStore store;
};

TEST_F(HelpOnceTest, OpensOnlyForAFlagAtZeroAndSetsIt)
{
    // A flag that is already 1 means the topic has been shown, so nothing opens.
    store.SetFlag("SLG_TURN_MENU", 1);
    ShowHelpOnce(19, "SLG_TURN_MENU", &store, t.ctx);
    EXPECT_TRUE(root.opened.empty());

    store.SetFlag("SLG_START", 0);
    ShowHelpOnce(0, "SLG_START", &store, t.ctx);
    // The first call sets the flag to 1, and that stops the second one. The root's own check for
    // an open window is not what is tested, since opened would record a dropped request too.
    ShowHelpOnce(0, "SLG_START", &store, t.ctx);
    EXPECT_EQ(root.opened, std::vector<int>{0});
    EXPECT_EQ(Flag(0), 1);

    // An unknown flag name and a missing store are both ignored without opening anything. The
    // store still holds just the two flags set above.
    ShowHelpOnce(3, "NOT_A_FLAG", &store, t.ctx);
    ShowHelpOnce(0, "SLG_START", nullptr, t.ctx);
    EXPECT_EQ(root.opened, std::vector<int>{0});
    EXPECT_EQ(store.Flags().size(), 2u) << "no flag is created";
}

// Built ahead only where the help would open now; the flag stays for the offer itself.
TEST_F(HelpOnceTest, PreparesOnlyForAFlagAtZeroAndLeavesItSet)
{
    store.SetFlag("SLG_TURN_MENU", 1);
    store.SetFlag("SLG_START", 0);
    PrepareHelpOnce(19, "SLG_TURN_MENU", &store, t.ctx);
    PrepareHelpOnce(0, "SLG_START", &store, t.ctx);
    PrepareHelpOnce(3, "NOT_A_FLAG", &store, t.ctx);
    PrepareHelpOnce(0, "SLG_START", nullptr, t.ctx);
    EXPECT_EQ(root.prepared, std::vector<int>{0});
    // The flag is still 0 after preparing, so a later ShowHelpOnce for the same topic will open
    // it. Setting it here would use up the one showing.
    EXPECT_EQ(Flag(0), 0);
    EXPECT_TRUE(root.opened.empty());
}

TEST_F(HelpOnceTest, ASecondRequestWhileOneIsShownIsDroppedAndTheFlagStaysSet)
{
    store.SetFlag("SLG_START", 0);
    store.SetFlag("SLG_TURN_MENU", 0);
    ShowHelpOnce(0, "SLG_START", &store, t.ctx);
    CHelpWindow* first = Window();
    // The flag is set although the root drops the request because a window is open. SLG_TURN_MENU
    // then counts as shown, and ShowHelpOnce will not offer it again while the flag stays at 1.
    ShowHelpOnce(19, "SLG_TURN_MENU", &store, t.ctx);
    EXPECT_EQ(Window(), first);
    EXPECT_EQ(Flag(1), 1);
}

} // namespace
} // namespace VDR
