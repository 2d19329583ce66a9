/*
 * Drives the map screen's message windows, forecast panels, yes/no dialog, turn display and
 * message history against a test world. The fixture hangs one effect layer on the world, and the
 * script commands, which are given only the world, act on the layer through that link. A message
 * takes its operands from the world's value stack, turns the message switch to one of two windows
 * and puts an entry at the front of the world's message log. The history state later reads that
 * log back through the same windows, so messages must have been executed before there is anything
 * to browse.
 */
#include "game/map/events/map_screen.h"

#include <gtest/gtest.h>

#include "game/adventure/message_window.h"
#include "game/map/view/effect_layer.h"
#include "game/map/events/map_event_commands.h"
#include "game/map/events/message_history_state.h"
#include "tests/game/map/map_services_double.h"
#include "game/map/script/script_parser.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/view/turn_display.h"
#include "game/map/world/world.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "game/gui/text_object.h"
#include "game/gui/gui_def.h"
#include "engine/core/sjis_text.h"
#include "tests/game/map/script/data_root.h"
#include "tests/game/map/map_fixture.h"

namespace VDR {
namespace {

// Stands in for the real panels and dialog. The tag shows which maker built it: the forecast maker
// passes the side and the dialog maker passes 9.
struct Part : CGuiObject {
    explicit Part(int tag) : tag(tag) {}
    int tag;
};

class MapScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.effectLayer = &layer;
        MapScreenParts parts;
        parts.forecastPanel = [](int side, CSlgWorld&) -> CGuiObject* { return new Part(side); };
        parts.yesNoDialog = [](CSlgWorld&) -> CGuiObject* { return new Part(9); };
        SetUpMapScreen(layer, world, nullptr, parts);
    }
    // Unhooks the layer before either member is destroyed, so the world is not left pointing at
    // it.
    void TearDown() override { world.effectLayer = nullptr; }
    // The switch numbers its children by side, so the side is also the child's index. The cast
    // gives null when the child is missing or is no message window.
    CMessageWindow* Window(int side) { return dynamic_cast<CMessageWindow*>(layer.MessageSwitch().GetChild(side)); }
    // Pushes a message's operands in the compiled order and runs the command.
    void Say(int side, int unitId, int chara, int face, int text, int hide)
    {
        // The side goes in first and the hide flag last, so the flag is on top of the stack when
        // the command starts. All six must be taken off again; a test checks that the stack ends
        // empty.
        for (int v : {side, unitId, chara, face, text, hide})
            world.ctx.PushValue(v);
        CMapMessageCommand().Execute(world);
    }

    CEffectLayer layer;
    test::CSceneWorld world;
};

TEST_F(MapScreenTest, SetUpHoldsThePartsAndShowsOnlyTheTurnDisplay)
{
    ASSERT_NE(Window(0), nullptr);
    ASSERT_NE(Window(1), nullptr);
    EXPECT_EQ(Window(1)->GetSide(), 1);
    EXPECT_TRUE(Window(0)->IsVisible());
    ASSERT_NE(layer.turnDisplay, nullptr);
    EXPECT_EQ(layer.FindChild(CEffectLayer::kTurnDisplayKey), layer.turnDisplay);
    EXPECT_EQ(layer.FindChild(CEffectLayer::kMessageKey), nullptr) << "windows wait for a script";
    EXPECT_EQ(layer.FindChild(CEffectLayer::kDialogKey), nullptr);

    // Shown twice and hidden once: no panel may be left under the key after the single hide, so a
    // repeated show must not add a second one.
    ShowPanelItem(layer, true, 1);
    ShowPanelItem(layer, true, 1);
    auto* right = dynamic_cast<Part*>(layer.FindChild(CEffectLayer::kRightForecastKey));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->tag, 1);
    ShowPanelItem(layer, false, 1);
    EXPECT_EQ(layer.FindChild(CEffectLayer::kRightForecastKey), nullptr);
    layer.ShowYesNoDialog(true);
    EXPECT_EQ(dynamic_cast<Part*>(layer.FindChild(CEffectLayer::kDialogKey))->tag, 9);

    // Makers that make nothing leave the parts out.
    CEffectLayer bare;
    SetUpMapScreen(bare, world, nullptr, MapScreenParts{});
    bare.ShowForecastPanel(true, 0);
    bare.ShowYesNoDialog(true);
    EXPECT_EQ(bare.FindChild(CEffectLayer::kLeftForecastKey), nullptr);
    EXPECT_EQ(bare.FindChild(CEffectLayer::kDialogKey), nullptr);
}

TEST_F(MapScreenTest, MessagesPickTheirWindowAndAreLoggedNewestFirst)
{
    world.texts[0] = "first";
    world.texts[1] = "second";
    CMapUnit* speaker = test::PlaceUnit(&world, 5, 0, -1);
    speaker->status.faceNumber = 12;

    // No unit is given, so character 7 and face 2 are logged as the message passes them. The
    // switch's state is the side of the window it shows.
    Say(1, -1, 7, 2, 0, 0);
    EXPECT_EQ(layer.MessageSwitch().GetState(), 1);
    EXPECT_TRUE(Window(1)->IsActive());
    // The window shown is the one speaking: drawn whole, not dimmed.
    EXPECT_TRUE(Window(1)->IsSpeaking());
    CDrawState drawn;
    Window(1)->GetDrawState(drawn, true);
    EXPECT_EQ(drawn.alpha, 255);
    // Compiled before the unit existed: the face number comes from the unit now.
    Say(0, 5, -1, -1, 1, 1);
    EXPECT_EQ(layer.MessageSwitch().GetState(), 0);
    // A text index without text and a unit that does not exist still log an entry.
    Say(1, 77, 3, 0, 40, 0);
    EXPECT_TRUE(world.ctx.valueStack.empty());

    ASSERT_EQ(world.messageLog.size(), 3u);
    const MessageLogEntry& newest = world.messageLog[0];
    EXPECT_EQ(newest.textIndex, 40);
    EXPECT_EQ(newest.unitId, 77);
    const MessageLogEntry& middle = world.messageLog[1];
    EXPECT_EQ(middle.side, 0);
    // The message passed character -1, and 12 is the face number set on unit 5 above.
    EXPECT_EQ(middle.character, 12);
    EXPECT_EQ(middle.unitId, 5);
    EXPECT_EQ(middle.hideName, 1);
    const MessageLogEntry& oldest = world.messageLog[2];
    EXPECT_EQ(oldest.side, 1);
    EXPECT_EQ(oldest.character, 7);
    EXPECT_EQ(oldest.face, 2);
    EXPECT_EQ(oldest.unitId, -1) << "no unit has that face";
}

// A speaker that did not exist when the script was compiled shows the face its message names,
// by name among its own face's variants; a message that names none keeps the script's face.
TEST_F(MapScreenTest, ASpeakerMadeLaterShowsTheFaceTheMessageNames)
{
    test::CDataRoot root;
    root.AttachTo(world);
    int number = -1;
    CFaceEntry* entry = root.faces.AddFace(&number);
    entry->DefineVariant("CALM", 0, 0, 0);
    entry->DefineVariant("ANGRY", 4, 0, 0);
    auto data = std::make_unique<CSlgBattleData>();
    // Keyed by text index: text 1 names ANGRY and text 0 names nothing. The map is filled before
    // the data is moved into the world, since the local pointer is empty afterwards.
    data->messageFaces[1] = "ANGRY";
    world.SetBattleData(std::move(data));
    world.texts[0] = "plain";
    world.texts[1] = "angry";
    test::PlaceUnit(&world, 5, 0, -1)->status.faceNumber = number;

    // Both messages pass face 2. Text 1 turns it into 4, the number ANGRY was defined with, while
    // text 0 keeps 2. The first message ends up at log index 1.
    Say(0, 5, -1, 2, 1, 0);
    Say(0, 5, -1, 2, 0, 0);
    ASSERT_EQ(world.messageLog.size(), 2u);
    EXPECT_EQ(world.messageLog[1].character, number);
    EXPECT_EQ(world.messageLog[1].face, 4);
    EXPECT_EQ(world.messageLog[0].face, 2);
}

TEST_F(MapScreenTest, WindowAndTurnDisplayCommands)
{
    CShowMessageWindowsCommand(true).Execute(world);
    EXPECT_TRUE(layer.AreMessageWindowsShown());
    CShowMessageWindowsCommand(true).Execute(world);
    CShowMessageWindowsCommand(false).Execute(world);
    EXPECT_FALSE(layer.AreMessageWindowsShown());

    for (int flag : {1, 0}) {
        world.ctx.PushValue(flag);
        CTurnDisplaySlideCommand().Execute(world);
        EXPECT_TRUE(world.ctx.valueStack.empty());
        EXPECT_TRUE(layer.turnDisplay->IsBusy());
    }
    // Without a layer nothing is touched and the operands still go.
    test::CSceneWorld bare;
    bare.ctx.PushValue(1);
    CTurnDisplaySlideCommand().Execute(bare);
    CShowMessageWindowsCommand(true).Execute(bare);
    EXPECT_TRUE(bare.ctx.valueStack.empty());
}

TEST_F(MapScreenTest, ScriptElementsCompileIntoTheEventCommands)
{
    CSlgBattleData data;
    CMapEventCommands events;
    data.eventCommands = &events;
    auto list = ScriptParse(world, data,
                            "<state visible=\"true\"/><phase intro=\"false\"/>"
                            "<msg side=\"RIGHT\" no=\"-1\" face=\"\">hello</msg><state visible=\"false\"/>");
    ASSERT_NE(list.get(), nullptr);
    std::vector<std::string> kinds;
    // Commands of other classes are passed over, so the comparison covers these three kinds and
    // their order, not the list's length.
    for (int i = 0; i < list->Size(); ++i) {
        CScriptCommand* c = list->At(i);
        if (auto* w = dynamic_cast<CShowMessageWindowsCommand*>(c))
            kinds.push_back(w->IsShowing() ? "WINDOWS 1" : "WINDOWS 0");
        else if (dynamic_cast<CTurnDisplaySlideCommand*>(c))
            kinds.push_back("SLIDE");
        else if (dynamic_cast<CMapMessageCommand*>(c))
            kinds.push_back("MSG");
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"WINDOWS 1", "SLIDE", "MSG", "WINDOWS 0"}));
}

TEST_F(MapScreenTest, HistoryBrowsesOlderWithCancelAndLeavesAtTheNewest)
{
    test::CMapInput input;
    world.ctx.input = &input;
    world.texts = {{0, "zero"}, {1, "one"}, {2, "two"}};
    // Windows with their text, in the message face (Mincho) and a colour of their own.
    testfixture::ScopedDisplay display{orvascoEngine::XRGB8888};
    CGuiDef definitions;
    ASSERT_TRUE(definitions.Parse("<interface><panel name=\"MSG_LEFT\"><widget name=\"MSG_TEXT\"><text/></widget></panel>"
                                  "<panel name=\"MSG_RIGHT\"><widget name=\"MSG_TEXT\"><text/></widget></panel></interface>"));
    for (int side : {0, 1}) {
        Window(side)->Attach(definitions);
        ASSERT_NE(Window(side)->Text(), nullptr);
        Window(side)->Text()->SetFont(2);
        Window(side)->Text()->Renderer().SetTextColor(0x102030);
    }
    // Returns a copy of the renderer, because a plain auto return type drops the reference. Each
    // call therefore shows the text's look at that moment.
    auto text = [&](int side) { return Window(side)->Text()->Renderer(); };
    const std::string gothic = SJIS("ＭＳ ゴシック"), mincho = SJIS("ＭＳ 明朝");
    CSlgMessageHistoryState history;

    // Fewer than two entries: nothing shown, back at the next update.
    Say(0, -1, 1, 0, 0, 0);
    // Locked beforehand so that an unlock would show. With a single entry OnInit must leave the
    // lock alone.
    input.locked = true;
    history.OnInit(world);
    EXPECT_TRUE(input.locked);
    history.Update(world);
    EXPECT_EQ(history.GetState(), 2);

    Say(1, -1, 2, 0, 1, 0);
    Say(1, -1, 3, 0, 2, 0);
    history.OnInit(world);
    EXPECT_FALSE(input.locked);
    EXPECT_EQ(history.CurrentEntry(), 1);
    EXPECT_EQ(layer.MessageSwitch().GetState(), 1);
    // The history's look: Gothic in its own colour, on both windows; the entry before the newest.
    for (int side : {0, 1}) {
        EXPECT_EQ(text(side).GetFaceName(), gothic) << side;
        EXPECT_EQ(text(side).GetTextColor(), 0x7E720Du) << side;
    }
    EXPECT_EQ(text(1).GetText(), "one");

    struct Row {
        int button, state, entry, side;
    };
    // The rows run in sequence, each starting at the entry the row before ended on: from 1 to 2, 2
    // and 2, then 1, then 0. The side follows the entry, as "zero" was said on side 0 and the
    // other two on side 1.
    const Row steps[] = {
        {kButtonCancel, kButtonReleased, 2, 0},
        {kButtonCancel, kButtonReleased, 2, 0},  // the oldest stays
        {kButtonCancel, kButtonHeld, 2, 0},      // only a release counts
        {kButtonCtrl, kButtonHeld, 1, 1},
        {kButtonDecide, kButtonReleased, 0, 1},  // the newest: leaving
    };
    for (const Row& step : steps) {
        input.buttons[0] = input.buttons[1] = input.buttons[2] = 0;
        input.buttons[step.button] = step.state;
        history.Update(world);
        EXPECT_EQ(history.CurrentEntry(), step.entry);
        EXPECT_EQ(layer.MessageSwitch().GetState(), step.side);
    }
    EXPECT_TRUE(input.locked);
    EXPECT_EQ(history.GetState(), 1);
    // Left at the newest message, in the message look again.
    EXPECT_EQ(text(1).GetText(), "two");
    for (int side : {0, 1}) {
        EXPECT_EQ(text(side).GetFaceName(), mincho) << side;
        EXPECT_EQ(text(side).GetTextColor(), 0x102030u) << side;
    }
    // Leaving takes two updates: the one that reaches entry 0 locks the input and sets state 1,
    // and this one ends in state 2.
    history.Update(world);
    EXPECT_EQ(history.GetState(), 2);
    // The input double is a local of this test and the world outlives it.
    world.ctx.input = nullptr;
}

} // namespace
} // namespace VDR
