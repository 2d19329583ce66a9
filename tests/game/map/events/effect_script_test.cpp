/*
 * Checks how effect-script text turns into a command list and what those commands do to a map, its
 * cells and its effect layer. Compile parses text and Dump prints the resulting list, while Run
 * skips the parser, pushes operands by hand and executes a single command. Effects live in the
 * layer under a number, so a test loads one before it adds, controls or deletes it. One test joins
 * both halves by running a compiled script on the state stack, and the last ones check the stop
 * messages and name lookup, partly through a whole battle list file.
 */
#include "game/map/events/effect_script.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/graphic_object.h"
#include "game/gui/help_window.h"
#include "game/gui/script_commands.h"
#include "game/map/states/clip_state.h"
#include "game/map/states/core_commands.h"
#include "game/map/view/effect_layer.h"
#include "game/map/events/effect_commands.h"
#include "game/map/events/map_event_commands.h"
#include "game/map/events/map_state_list.h"
#include "game/map/view/map_view.h"
#include "game/map/script/slg_battle_data.h"
#include "game/map/states/state_table.h"
#include "game/map/world/world.h"
#include "tests/game/gui/symbol_test_util.h"
#include "tests/game/map/map_fixture.h"
#include "tests/game/map/map_services_double.h"
#include "tests/engine/draw/planes/planes_test_support.h"

namespace VDR {
namespace {

using test::Keyframe;

// Gives Dump a type it can recognise for the help element. Execute would take the single operand
// the element pushes, the 4 in "PUSH 4; HELP", but the compile test never runs it.
struct HelpProbe : CScriptCommand {
    void Execute(CSceneContext& ctx) override { ctx.PopValue(); }
};

// Renders a list as text so that a whole compilation compares as one string: <del no="3"/> gives
// "PUSH 3; DEL". The command types are told apart by dynamic_cast, and one that has no branch here
// prints as "?", so a new command needs its own branch before a row can expect it.
std::string Dump(const CCommandList& list)
{
    std::string out;
    for (int i = 0; i < list.Size(); ++i) {
        CScriptCommand* c = list.At(i);
        std::string s;
        if (dynamic_cast<CPushCommand*>(c))
            s = "PUSH " + std::to_string(c->GetState());
        else if (dynamic_cast<CCallStateCommand*>(c))
            s = "CALL " + std::to_string(c->GetState());
        else if (dynamic_cast<CEffectLoadCommand*>(c))
            s = "LOAD";
        else if (dynamic_cast<CEffectAddEventCommand*>(c))
            s = "ADDEVENT";
        else if (dynamic_cast<CEffectAddMapCommand*>(c))
            s = "ADDMAP";
        else if (dynamic_cast<CEffectDelCommand*>(c))
            s = "DEL";
        else if (dynamic_cast<CEffectCtrlCommand*>(c))
            s = "CTRL";
        else if (dynamic_cast<CEffectBackCommand*>(c))
            s = "BACK";
        else if (dynamic_cast<CEffectMapChipCommand*>(c))
            s = "MAPCHIP";
        else if (dynamic_cast<CEffectSkipCommand*>(c))
            s = "SKIP";
        else if (dynamic_cast<CCenterOnCommand*>(c))
            s = "CENTER";
        else if (dynamic_cast<CYieldCommand*>(c))
            s = "YIELD";
        else if (dynamic_cast<HelpProbe*>(c))
            s = "HELP";
        else
            s = "?";
        // The separator goes in once there is text before it, so an empty list yields an empty
        // string, which is what the rows that stop at their first element expect.
        out += (out.empty() ? "" : "; ") + s;
    }
    return out;
}

// Gives the tests a 5 x 5 map, cells 0 to 24, with HERO as unit 1 on cell 6, and two symbol sets:
// the battle data's own, holding SPARK, and the common one, holding BEACON.
class EffectScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = new CSlgBattleData();
        // The world owns the battle data from here on; data stays usable as long as the world
        // keeps it.
        world.SetBattleData(std::unique_ptr<IBattleData>(data));
        data->AddUnitName("HERO", 1);
        const std::string clip = "<movieclip name=\"SPARK\" type=\"DEMO\"><layer>" + Keyframe("G1") + Keyframe("G2") +
                                 Keyframe("G3") + "</layer></movieclip>";
        ASSERT_TRUE(data->effectSymbols.ParseText("<symbol>" + test::Graphics(4) + clip + "</symbol>", ""));
        // BEACON follows two graphics, which take ids 0 and 1, so its own id is 2. The compile
        // rows rely on that number.
        ASSERT_TRUE(common.ParseText("<symbol>" + test::Graphics(2) +
                                         "<movieclip name=\"BEACON\" type=\"DEMO\"><layer>" + Keyframe("G1", 4) +
                                         "</layer></movieclip></symbol>",
                                     ""));
        world.symbols = &common;
        world.effectLayer = &layer;
        world.services = &services;
        test::BuildMap(&world, test::Grid(5, 5));
        test::PlaceUnit(&world, 1, 0, 6);
    }
    // The layer is a member declared after the world and is therefore destroyed first, so the
    // world must let go of it here.
    void TearDown() override { world.effectLayer = nullptr; }
    int Effect(const std::string& name) { return data->effectSymbols.FindSymbolId(name); }
    // Parses into a fresh list on each call, so rows cannot affect one another. With the default
    // empty help maker, a help element adds no command.
    std::string Compile(const std::string& text, const HelpCommandMaker& help = {}, std::size_t* stop = nullptr)
    {
        CCommandList list;
        EffectScriptParse(world, data, &list, text, help, stop);
        return Dump(list);
    }
    // Pushes the operands in order and runs the command.
    void Run(CScriptCommand&& command, std::initializer_list<int> pushes)
    {
        for (int v : pushes)
            world.ctx.PushValue(v);
        command.Execute(world);
        EXPECT_TRUE(world.ctx.valueStack.empty());
        // The check above does not end the test, so leftovers are dropped here to keep them from
        // becoming operands of the next command.
        world.ctx.valueStack.clear();
    }
    // The operand 0 picks the battle data's own symbols, matching the lookup in Effect; a common
    // clip needs 1 instead. Loading alone attaches nothing to the layer or a cell.
    void Load(int no, const std::string& symbol) { Run(CEffectLoadCommand(), {0, Effect(symbol), no}); }

    // Declared first and so destroyed last, after the symbols, layer and services it points to.
    test::CSceneWorld world;
    CSlgBattleData* data = nullptr;
    CSlgSymbolManager common;
    CEffectLayer layer;
    test::CSkipRecordingServices services;
};

// The operands are pushed in the reverse of the order the command takes them, with the effect
// number or kind last. A left-out x or y of an added effect becomes 0, and an unknown unit or
// symbol name becomes -1 without stopping the parse.
TEST_F(EffectScriptTest, ElementsCompileToTheirPushesAndCommand)
{
    // Looked up rather than written as numbers, since the ids depend on the order of the symbols
    // in the fixture's text.
    const std::string spark = std::to_string(Effect("SPARK"));
    const std::string g2 = std::to_string(Effect("G2"));
    const HelpCommandMaker help = [] { return new HelpProbe(); };
    struct Row {
        std::string text;
        std::string dump;
    };
    // For a TWEEN scroll, 2147483647 marks a coordinate that was left out. With neither x nor y it
    // is pushed twice; with x="5" it remains for y alone and 5 goes on top. An element that fails
    // to match leaves no partial pushes behind: the load without a symbol compiles to an empty
    // list, and the del after it is not reached.
    const Row rows[] = {
        {"<load no=\"1\" symbol=\"SPARK\" effect=\"NORMAL\"/>", "PUSH 0; PUSH " + spark + "; PUSH 1; LOAD"},
        {"<load no=\"2\" symbol=\"BEACON\" effect=\"COMMON\"/>", "PUSH 1; PUSH 2; PUSH 2; LOAD"},
        {"<load no=\"2\" symbol=\"NONE\" effect=\"COMMON\"/>", "PUSH 1; PUSH -1; PUSH 2; LOAD"},
        {"<addevent no=\"1\" target=\"EVENT\" x=\"320\" y=\"240\"/>", "PUSH 240; PUSH 320; PUSH 0; PUSH 1; ADDEVENT"},
        {"<addevent no=\"1\" target=\"CHARA\" chara=\"HERO\"/>", "PUSH 0; PUSH 0; PUSH 1; PUSH 1; PUSH 1; ADDEVENT"},
        {"<addevent no=\"1\" target=\"MAP\" index=\"7\" y=\"-4\"/>", "PUSH -4; PUSH 0; PUSH 7; PUSH 2; PUSH 1; ADDEVENT"},
        {"<addmap no=\"3\" target=\"CHARA\" chara=\"NOBODY\" x=\"2\"/>",
         "PUSH 0; PUSH 2; PUSH -1; PUSH 1; PUSH 3; ADDMAP"},
        {"<del no=\"3\"/><wait no=\"4\"/>", "PUSH 3; DEL; PUSH 4; CALL 65"},
        {"<ctrl no=\"1\" type=\"VISIBLE\" value=\"false\"/>", "PUSH 0; PUSH 1; PUSH 1; CTRL"},
        {"<nop/>", "YIELD"},
        {"<scroll type=\"MAP\" index=\"12\"/>", "PUSH 12; PUSH 0; CENTER"},
        {"<scroll type=\"CHARA\" chara=\"HERO\"/>", "PUSH 1; PUSH 1; CENTER"},
        {"<scroll type=\"TWEEN\" frame=\"30\" edging=\"50\"/>",
         "PUSH 50; PUSH 30; PUSH 2147483647; PUSH 2147483647; CALL 72"},
        {"<scroll type=\"TWEEN\" x=\"5\" frame=\"3\" edging=\"0\"/>", "PUSH 0; PUSH 3; PUSH 2147483647; PUSH 5; CALL 72"},
        {"<back symbol=\"G2\"/>", "PUSH " + g2 + "; BACK"},
        {"<mapchip type=\"CHARA\" chara=\"HERO\" visible=\"false\"/>", "PUSH 0; PUSH 1; PUSH 0; MAPCHIP"},
        {"<mapchip type=\"MAP\" ctrl=\"VISIBLE\" symbol=\"G2\" index=\"4\" priority=\"1\" visible=\"true\"/>",
         "PUSH 1; PUSH 1; PUSH 4; PUSH " + g2 + "; PUSH 0; PUSH 1; MAPCHIP"},
        {"<mapchip type=\"MAP\" ctrl=\"SWAP\" symbol=\"G2\" index=\"4\" priority=\"1\"/>",
         "PUSH 1; PUSH 4; PUSH " + g2 + "; PUSH 2; PUSH 1; MAPCHIP"},
        {"<skip flag=\"reset\"/><skip flag=\"true\"/>", "PUSH -1; SKIP; PUSH 1; SKIP"},
        {"<help type=\"SLG_CHARA_METOR\"/>", "PUSH 4; HELP"},
        // The wrapper, a declaration and comments are read over.
        {"<?xml version=\"1.0\"?> <effect> <!-- note --> <del no=\"1\"/> </effect>", "PUSH 1; DEL"},
        // Compiling stops at the first element that does not match whole.
        {"<del no=\"2\"/><bogus/><del no=\"3\"/>", "PUSH 2; DEL"},
        {"<load no=\"1\"/><del no=\"2\"/>", ""},
        {"<scroll type=\"MAP\" chara=\"HERO\"/>", ""},
        // A unit target takes chara, a cell target index, a screen target neither; the flag of a
        // cell graphic is written with VISIBLE alone. Anything else stops the block.
        {"<del no=\"2\"/><addevent no=\"1\" target=\"CHARA\" index=\"3\"/>", "PUSH 2; DEL"},
        {"<del no=\"2\"/><addevent no=\"1\" target=\"CHARA\" x=\"4\"/>", "PUSH 2; DEL"},
        {"<del no=\"2\"/><addevent no=\"1\" target=\"MAP\" chara=\"HERO\"/>", "PUSH 2; DEL"},
        {"<del no=\"2\"/><addevent no=\"1\" target=\"EVENT\" index=\"3\"/>", "PUSH 2; DEL"},
        {"<del no=\"2\"/><addmap no=\"1\" target=\"MAP\" chara=\"HERO\"/>", "PUSH 2; DEL"},
        {"<del no=\"2\"/><addmap no=\"1\" target=\"CHARA\" index=\"6\"/>", "PUSH 2; DEL"},
        {"<del no=\"2\"/><mapchip type=\"CHARA\" ctrl=\"ADD\" symbol=\"G2\" index=\"4\" priority=\"1\"/>",
         "PUSH 2; DEL"},
        {"<del no=\"2\"/><mapchip type=\"MAP\" ctrl=\"VISIBLE\" symbol=\"G2\" index=\"4\" priority=\"1\"/>",
         "PUSH 2; DEL"},
        {"<del no=\"2\"/><mapchip type=\"MAP\" ctrl=\"ADD\" symbol=\"G2\" index=\"4\" priority=\"1\" "
         "visible=\"true\"/>",
         "PUSH 2; DEL"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Compile(row.text, help), row.dump);
    }
    // Without a help command the element is read and compiles to nothing.
    EXPECT_EQ(Compile("<help type=\"SLG_START\"/><del no=\"1\"/>"), "PUSH 1; DEL");

    // The game's event commands make the help window's script step.
    CMapEventCommands game;
    // Has to hold before the next line, because calling an empty std::function throws.
    ASSERT_TRUE(game.helpCommand);
    // The maker returns a bare new object, so the caller has to take ownership.
    std::unique_ptr<CScriptCommand> step(game.helpCommand());
    EXPECT_NE(dynamic_cast<CHelpScriptCommand*>(step.get()), nullptr);
}

TEST_F(EffectScriptTest, EventEffectsTakeTheFirstFreeKeyAndFollowTheirCell)
{
    // Three separate instances of one symbol, kept under different numbers so that their keys on
    // the layer can be compared.
    Load(1, "SPARK");
    Load(2, "SPARK");
    Load(3, "SPARK");
    // Operands run y, x, target, number: 240 is y, 320 is x, and target 0 is the screen, which
    // takes no unit or cell value.
    Run(CEffectAddEventCommand(), {240, 320, 0, 1});
    Run(CEffectAddEventCommand(), {-8, 4, 1, 1, 2});  // on HERO's cell 6
    CGuiObject* first = layer.FindEffect(1)->object;
    CGuiObject* second = layer.FindEffect(2)->object;
    EXPECT_EQ(layer.FindChild(0), first);
    EXPECT_EQ(layer.FindChild(1), second);
    // The effect sits among the layer's children under key 1, yet its parent is HERO's cell. That
    // parent link is what makes its offset count from the cell.
    EXPECT_EQ(second->GetParent().get(), DrawnCell(world, 6));
    CDrawState at;
    // Passing true includes the parent's position, so x comes out as the cell's X plus the offset
    // 4 pushed above.
    second->GetDrawState(at, true);
    EXPECT_EQ(at.x, DrawnCell(world, 6)->X() + 4);

    // Frees key 0 while effect 2 keeps key 1, so the next effect added has to fill the gap rather
    // than go to key 2.
    Run(CEffectDelCommand(), {1});
    Run(CEffectAddEventCommand(), {0, 0, 99, 2, 3});  // a missing cell: stays on the layer
    EXPECT_EQ(layer.FindChild(0), layer.FindEffect(3)->object);
    EXPECT_EQ(layer.FindEffect(3)->object->GetParent().get(), &layer);

    // Re-attaching moves the effect rather than adding it twice.
    Run(CEffectAddEventCommand(), {0, 0, 0, 3});
    EXPECT_EQ(layer.FindChild(0), layer.FindEffect(3)->object);
    // Key 1 is still held by effect 2, so a second entry for effect 3 would have appeared under
    // key 2.
    EXPECT_EQ(layer.FindChild(2), nullptr);
    // An id without an entry takes its operands and does nothing.
    Run(CEffectAddEventCommand(), {0, 0, 1, 1, 42});
    // The assertion for these calls is inside Run, which expects an empty stack afterwards. Here
    // target 0 means a cell, so 6 is a cell index.
    Run(CEffectAddMapCommand(), {0, 0, 6, 0, 42});
    Run(CEffectCtrlCommand(), {0, 0, 42});
}

TEST_F(EffectScriptTest, CellEffectsTakeTheFirstFreeKeyFromThree)
{
    CMapCell* cell = DrawnCell(world, 7);
    // Makes sure key 3 is taken, so the effect has to move on to 4. Key 1 is not filled, which
    // shows that the search does not drop below 3. Keys the cell already uses are left alone.
    for (int key : {0, 2, 3})
        if (!cell->FindChild(key))
            cell->AddChild(new CGuiObject(), key);
    Load(1, "SPARK");
    // Operands are y 5, x 3, cell 7, target 0, number 1. Target 0 is a cell for this command,
    // whereas the layer command uses 0 for the screen and 2 for a cell.
    Run(CEffectAddMapCommand(), {5, 3, 7, 0, 1});
    EXPECT_EQ(cell->FindChild(4), layer.FindEffect(1)->object);
    EXPECT_EQ(layer.FindEffect(1)->host, cell);
    // A missing unit or cell attaches nothing, but the effect is reset first (a hidden clip
    // shows again).
    Load(2, "SPARK");
    // The first list names unit 77 with target 1, the second cell 99 with target 0; neither is on
    // this map.
    for (std::initializer_list<int> missing : {std::initializer_list<int>{0, 0, 77, 1, 2}, {0, 0, 99, 0, 2}}) {
        Run(CEffectCtrlCommand(), {0, 1, 2});
        // Proves the clip really is hidden, so that finding it visible below can be credited to
        // the reset in the add command.
        ASSERT_FALSE(layer.FindEffect(2)->object->IsVisible());
        Run(CEffectAddMapCommand(), missing);
        EXPECT_EQ(layer.FindEffect(2)->host, nullptr);
        EXPECT_TRUE(layer.FindEffect(2)->object->IsVisible());
    }
    Run(CEffectCtrlCommand(), {0, 1, 1});
    EXPECT_FALSE(layer.FindEffect(1)->object->IsVisible());
    // The middle operand picks what is set: 1 above was visibility, 0 here is whether the effect
    // is active.
    Run(CEffectCtrlCommand(), {0, 0, 1});
    EXPECT_FALSE(layer.FindEffect(1)->object->IsActive());
    Run(CEffectDelCommand(), {1});
    EXPECT_EQ(cell->FindChild(4), nullptr);
    // The delete must remove the effect alone and leave the neighbouring child of the cell in
    // place.
    EXPECT_NE(cell->FindChild(3), nullptr);
}

// Cell graphics are children of the cell's object layer, keyed by priority. The commands below
// build on each other's results, so their order matters.
TEST_F(EffectScriptTest, MapChipsBackgroundAndUnitSprites)
{
    CMapCell* cell = DrawnCell(world, 4);
    CDrawContainer* chips = cell->ObjectLayer();
    auto* old = new CGraphicObject();
    // An unusual position, so that the swap further down can be seen to hand it on to the new
    // graphic.
    old->SetX(11);
    old->SetY(12);
    chips->AddChild(old, 1);

    // Operands are visible 0, priority 1, cell 4, symbol, control 0, kind 1. Although a symbol is
    // given, this control hides the graphic already there instead of replacing it.
    Run(CEffectMapChipCommand(), {0, 1, 4, Effect("G2"), 0, 1});  // VISIBLE false
    EXPECT_FALSE(old->IsVisible());
    // A swap carries no visible flag, so it has five operands where showing or hiding has six.
    // Pushing a flag here would leave a value on the stack.
    Run(CEffectMapChipCommand(), {1, 4, Effect("G2"), 2, 1});  // SWAP
    CGuiObject* swapped = chips->FindChild(1);
    ASSERT_NE(swapped, nullptr);
    // Compares addresses and nothing more; the old graphic has been taken out and must not be used
    // through this pointer again.
    EXPECT_NE(swapped, old);
    CDrawState place;
    // Passing false asks for the graphic's own position without its parents, which is the 11, 12
    // set on the old one.
    swapped->GetDrawState(place, false);
    EXPECT_EQ(place.x, 11);
    EXPECT_EQ(place.y, 12);
    Run(CEffectMapChipCommand(), {2, 4, Effect("G3"), 1, 1});  // ADD under a new priority
    EXPECT_NE(chips->FindChild(2), nullptr);
    Run(CEffectMapChipCommand(), {2, 4, -1, 2, 1});  // SWAP without a symbol: unchanged
    EXPECT_EQ(chips->FindChild(2) != nullptr, true);
    Run(CEffectMapChipCommand(), {1, 99, Effect("G2"), 0, 1});  // no cell: its flag still goes

    // Kind 0 works on a unit's sprite and takes just the flag and the unit id. The sprite must be
    // on the cell where unit 1 stands, cell 6, for the command to find it.
    DrawnCell(world, 6)->SetUnit(1, new CGuiObject());
    Run(CEffectMapChipCommand(), {0, 1, 0});
    EXPECT_FALSE(DrawnCell(world, 6)->FindChild(CMapCell::kUnitLayer)->IsVisible());

    // Two children, so the test can tell a replaced background from one that merely gained a
    // picture: after the valid symbol key 0 is filled and key 1 is gone.
    world.map->background.AddChild(new CGuiObject(), 0);
    world.map->background.AddChild(new CGuiObject(), 1);
    Run(CEffectBackCommand(), {-1});
    EXPECT_NE(world.map->background.FindChild(1), nullptr) << "no instance: the background stays";
    Run(CEffectBackCommand(), {Effect("G1")});
    EXPECT_NE(world.map->background.FindChild(0), nullptr);
    EXPECT_EQ(world.map->background.FindChild(1), nullptr);

    Run(CEffectSkipCommand(), {-1});
    Run(CEffectSkipCommand(), {0});
    Run(CEffectSkipCommand(), {7});
    // The reset value -1 and 0 pass through unchanged, while another non-zero value, here 7,
    // arrives as 1.
    EXPECT_EQ(services.skips, (std::vector<int>{-1, 0, 1}));
}

// A command whose place is not there yet (a context that is no map, a map whose view or effect
// layer is not built) takes its operands and does nothing, even with a symbol it could make.
TEST_F(EffectScriptTest, CommandsWithoutTheirMapViewOrLayerOnlyTakeTheirOperands)
{
    test::CSceneWorld bare;  // the battle data's symbols, but no map view and no effect layer
    auto* bareData = new CSlgBattleData();
    bare.SetBattleData(std::unique_ptr<IBattleData>(bareData));
    ASSERT_TRUE(bareData->effectSymbols.ParseText("<symbol>" + test::Graphics(2) + "</symbol>", ""));
    const int g1 = bareData->effectSymbols.FindSymbolId("G1");
    // A valid id matters: with -1 the commands would do nothing for lack of a symbol, and the
    // missing view or layer would go untested.
    ASSERT_GE(g1, 0);
    CSceneContext plain;  // no map world at all

    struct Row {
        const char* what;
        // A factory rather than a command, since a row runs twice, once per context, and gets a
        // new command for each run.
        std::function<std::unique_ptr<CScriptCommand>()> make;
        std::vector<int> pushes;
    };
    const Row rows[] = {
        {"BACK", [] { return std::make_unique<CEffectBackCommand>(); }, {g1}},
        {"LOAD from the map's symbols", [] { return std::make_unique<CEffectLoadCommand>(); }, {0, g1, 3}},
    };
    for (const Row& row : rows) {
        // The cast gives both pointers the same type, which the braced list needs.
        for (CSceneContext* ctx : {static_cast<CSceneContext*>(&bare.ctx), &plain}) {
            SCOPED_TRACE(std::string(row.what) + (ctx == &plain ? " on a context that is no map" : " on a bare map"));
            for (int v : row.pushes)
                ctx->PushValue(v);
            row.make()->Execute(*ctx);
            EXPECT_TRUE(ctx->valueStack.empty());
            ctx->valueStack.clear();
        }
    }
}

// A cell graphic is a plain instance of its symbol: a clip that plays once holds its end
// rather than hiding itself as a map effect does.
TEST_F(EffectScriptTest, ChipClipsStayShownOnceTheyHavePlayed)
{
    CDrawContainer* chips = DrawnCell(world, 4)->ObjectLayer();
    // Puts something under priority 2 for the swap to replace; priority 1 stays empty for the add.
    chips->AddChild(new CGraphicObject(), 2);
    Run(CEffectMapChipCommand(), {1, 4, Effect("SPARK"), 1, 1});  // ADD under 1
    Run(CEffectMapChipCommand(), {2, 4, Effect("SPARK"), 2, 1});  // SWAP under 2
    for (int priority : {1, 2}) {
        SCOPED_TRACE(priority);
        CGuiObject* chip = chips->FindChild(priority);
        // Must pass before the static_cast below, which does no check of its own.
        ASSERT_NE(dynamic_cast<CMovieClip*>(chip), nullptr);
        // Ten updates are well past SPARK's three one-frame keyframes, so a clip that hid or
        // removed itself at its end would have done so by now.
        for (int frame = 0; frame < 10; ++frame) {
            world.ctx.isUpdatePass = true;
            chips->Process(world);
        }
        EXPECT_TRUE(static_cast<CMovieClip*>(chip)->IsFinished());
        EXPECT_EQ(chips->FindChild(priority), chip);
        EXPECT_TRUE(chip->IsVisible());
    }
}

TEST_F(EffectScriptTest, AScriptPlaysAClipAtItsPointWaitsForItAndRemovesIt)
{
    auto list = orvascoEngine::make_ref<CCommandList>();
    // The second wait names an effect that has just been deleted and the last del one that was
    // never loaded. Neither may hold the script up.
    EffectScriptParse(world, data, list.get(),
                      "<load no=\"1\" symbol=\"BEACON\" effect=\"COMMON\"/>"
                      "<addevent no=\"1\" target=\"EVENT\" x=\"320\" y=\"240\"/><wait no=\"1\"/><del no=\"1\"/>"
                      "<wait no=\"1\"/><del no=\"5\"/>");
    list->Append(new CReturnCommand());
    data->RegisterFunction("FX", list);
    const int fx = data->FindFunction("FX");

    test::CStackHost host(world);
    auto table = std::make_unique<CSlgStateTable>();
    table->SetBattleData(data);
    // The wait elements compile to a call of state 65, the one state this script needs from the
    // table.
    table->Insert(65, MakeMapState(65, world));
    host.UseTable(std::move(table));
    host.stack->JumpScene(fx);

    int frames = 0;
    bool seenAt = false;
    // The limit of 30 turns a wait that never ends into a failed frame check instead of a hang.
    while (host.SceneState() != CSlgStateStack::kMapEndState && frames < 30) {
        host.Frame();
        world.ctx.isUpdatePass = true;
        layer.Process(world);
        // Looked up anew in every frame because the script itself loads and deletes the effect
        // while the loop runs.
        if (auto* entry = layer.FindEffect(1)) {
            CDrawState at;
            entry->object->GetDrawState(at, true);
            // Stays true once the clip was seen at its point, since the effect is gone again by
            // the end.
            seenAt = seenAt || (at.x == 320 && at.y == 240 && layer.FindChild(0) == entry->object);
        }
        ++frames;
    }
    EXPECT_TRUE(seenAt);
    EXPECT_EQ(layer.FindEffect(1), nullptr);
    EXPECT_EQ(layer.FindChild(0), nullptr);
    // BEACON lasts four frames, so ending sooner would mean the first wait did not hold. The upper
    // limit catches waits that hold on after the clip or for the deleted effect.
    EXPECT_GE(frames, 4);
    EXPECT_LT(frames, 12);
}

TEST_F(EffectScriptTest, WaitEndsForMissingEffectsNonClipsAndLoopingClips)
{
    // The second argument is put before the names read, so LOOP is found as X_LOOP. The clip has
    // no type attribute, unlike SPARK and BEACON, and loops.
    ASSERT_TRUE(common.ParseText("<symbol><movieclip name=\"LOOP\"><layer>" + Keyframe("G1", 2) +
                                     "</layer></movieclip></symbol>",
                                 "X_"));
    Run(CEffectLoadCommand(), {1, common.FindSymbolId("X_LOOP"), 1});
    ASSERT_NE(layer.FindEffect(1), nullptr);
    Run(CEffectAddEventCommand(), {0, 0, 0, 1});
    auto* loop = dynamic_cast<CClipState*>(layer.FindEffect(1)->object);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Length(), 2);
    // A looping clip does not report itself as played out, so the wait has to end on its length
    // instead.
    EXPECT_FALSE(loop->HasPlayedOut());
    // A plain graphic, not a clip, so there is nothing to wait for.
    Run(CEffectLoadCommand(), {0, Effect("G1"), 2});
    Run(CEffectAddEventCommand(), {0, 0, 0, 2});
    Load(3, "SPARK");  // loaded, never attached

    struct Row {
        int effect;
        int frames;
    };
    // The looping clip first: the later rows run the layer too.
    for (Row row : {Row{1, 2}, Row{9, 1}, Row{2, 1}, Row{3, 1}}) {
        SCOPED_TRACE(row.effect);
        CEffectWaitState wait;
        world.ctx.PushValue(row.effect);
        wait.OnInit(world);
        int frames = 0;
        while (wait.GetState() == 0 && frames < 50) {
            world.ctx.isUpdatePass = true;
            // The layer runs before the wait, so the wait sees the frame just played. The
            // two-frame loop therefore ends its wait in frame 2, while the missing, non-clip and
            // unattached effects end theirs in frame 1.
            layer.Process(world);
            wait.Update(world);
            ++frames;
        }
        EXPECT_EQ(frames, row.frames);
    }
}

// An effect script inside a battle list that stops names the list's file and the line and
// column of the element it stopped at, as the list's own grammars do.
TEST(EffectScriptLogTest, AStopNamesTheBattleListFileLineAndColumn)
{
    testfixture::TempFolder folder;
    const std::vector<std::string> lines = {
        R"(<?xml version="1.0"?>)", R"(<slg><map src="m"/><victory src="v"/>)", R"(<id><map slg="A"/></id>)",
        R"(<def><fun name="F"/></def>)", R"(<fun name="F">)", R"(  <effect>)", R"(    <wait no="1"/>)",
        R"(    <bogus/>)", R"(  </effect>)", "</fun>", "</slg>"};
    std::string file;
    // Windows line ends, so a pair of carriage return and line feed has to count as one line
    // break.
    for (const std::string& line : lines)
        file += line + "\r\n";
    const std::string path = folder.Write("list.xml", {file.begin(), file.end()});
    test::CSceneWorld world;
    CSlgBattleData data;
    CMapEventCommands events;
    data.eventCommands = &events;
    world.SetVariable(-24, 1);
    // Set up before the load, because the message is logged while the file is being read.
    testfixture::ScopedLogCapture log;
    LoadSlgBattleFile(data, path, world);
    // "<bogus/>" opens line 8 after four spaces.
    const std::vector<std::string> texts = log.Texts();
    ASSERT_FALSE(texts.empty());
    // rfind with position 0 tests for a prefix, which leaves the rest of the list of expected
    // elements open.
    EXPECT_EQ(texts[0].rfind("battle list file \"" + path +
                                 "\": effect script stopped at line 8, column 5 at \"<bogus\": expected \"<load\" or ",
                             0),
              0u)
        << texts[0];
    EXPECT_NE(texts[0].find("; what follows was not read"), std::string::npos) << texts[0];
}

// An effect script inside a battle list names the list's own units and effect symbols, though
// the list is read before the world holds it: on a fresh start the world holds no battle data
// yet, on a resume or the next map the one read before.
TEST(EffectScriptLogTest, AnEffectInABattleListNamesTheListsOwnUnitsAndSymbols)
{
    testfixture::TempFolder folder;
    const std::string symbols = "<symbol>" + test::Graphics(2) + "</symbol>";
    const std::string symbolPath = folder.Write("effects.xml", {symbols.begin(), symbols.end()});
    const std::string file = R"(<?xml version="1.0"?><slg><map src="m"/><victory src="v"/><effect src=")" + symbolPath +
                             R"("/><id><map slg="A"/><map slg="HERO"/></id><def><fun name="F"/></def>)"
                             R"(<fun name="F"><effect><scroll type="CHARA" chara="HERO"/><back symbol="G1"/></effect></fun></slg>)";
    const std::string path = folder.Write("list.xml", {file.begin(), file.end()});
    for (bool earlierList : {false, true}) {
        SCOPED_TRACE(earlierList ? "the world holds another list" : "a fresh world");
        test::CSceneWorld world;
        if (earlierList) {
            auto other = std::make_unique<CSlgBattleData>();
            // The same name under another id: a lookup in the world's list instead of the one
            // being read would compile to PUSH 7 where PUSH 1 is expected.
            other->AddUnitName("HERO", 7);
            world.SetBattleData(std::move(other));
        }
        CSlgBattleData data;
        CMapEventCommands events;
        data.eventCommands = &events;
        world.SetVariable(-24, 1);
        // The data is a local object the world does not hold, so names can resolve correctly only
        // through the list being loaded.
        ASSERT_TRUE(LoadSlgBattleFile(data, path, world));
        const CCommandList* f = data.GetFunction(data.FindFunction("F"));
        ASSERT_NE(f, nullptr);
        // HERO is the list's second unit (id 1), G1 the effect file's second symbol (id 1).
        EXPECT_EQ(Dump(*f).rfind("PUSH 1; PUSH 1; CENTER; PUSH 1; BACK", 0), 0u) << Dump(*f);
    }
}

// Without battle data every unit and effect symbol name is one the list lacks (-1).
TEST(EffectScriptLogTest, WithoutBattleDataEveryNameIsUnknown)
{
    test::CSceneWorld world;
    CCommandList list;
    EffectScriptParse(world, nullptr, &list, R"(<scroll type="CHARA" chara="HERO"/><back symbol="G1"/>)");
    // Both elements still compile in full; a missing name changes the pushed value and does not
    // stop the parse.
    EXPECT_EQ(Dump(list), "PUSH -1; PUSH 1; CENTER; PUSH -1; BACK");
}

// A script given as text from no file is placed by its own lines, never by a byte offset.
TEST(EffectScriptLogTest, AStopInATextFromNoFileNamesItsOwnLineAndColumn)
{
    test::CSceneWorld world;
    CCommandList list;
    testfixture::ScopedLogCapture log;
    EffectScriptParse(world, nullptr, &list, "<wait no=\"1\"/>\n<wait no=\"1\"/>\n   <bogus/>\n");
    // Exactly one message is expected, and the check has to end the test on failure because the
    // next line reads the first entry.
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_EQ(log.Texts()[0].rfind("effect script: parse stopped at line 3, column 4 at \"<bogus\": expected ", 0), 0u)
        << log.Texts()[0];
}

} // namespace
} // namespace VDR
