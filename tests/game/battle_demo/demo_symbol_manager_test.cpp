// The battle animation's symbol manager: reserved names played against an opponent, names it
// does not know, and the commands its frame scripts make (a quote fixed when its clip is built).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/battle_demo/battle_demo_scene.h"
#include "game/battle_demo/demo_commands.h"
#include "game/battle_demo/demo_message_window.h"
#include "game/battle_demo/demo_quotes.h"
#include "game/battle_demo/demo_symbol_manager.h"
#include "game/gui/graphic_object.h"
#include "game/gui/movie_clip.h"
#include "game/gui/script_commands.h"
#include "tests/game/battle_demo/demo_files.h"

namespace VDR::test {
namespace {

class DemoSymbolManagerTest : public ::testing::Test {
protected:
    DemoSymbolManagerTest()
    {
        std::string sprites = files.Add("<spritedef><sprite name=\"s\"><plane name=\"p\"/>"
                                        "<rect left=\"0\" top=\"0\" right=\"8\" bottom=\"6\"/></sprite></spritedef>");
        // The opponent's body: "HIT" and "HIT_SIZE", no "AVOID".
        opponent = orvascoEngine::ref_ptr<CDemoSymbolManager>(new CDemoSymbolManager(), true);
        opponent->ParseText("<symbol><spritedef src=\"" + sprites +
                                "\"/><graphic name=\"HIT\"><sprite name=\"s\"/></graphic>"
                                "<graphic name=\"HIT_SIZE\"><sprite name=\"s\"/></graphic></symbol>",
                            "");
        // A weapon whose swing shows the opponent's "HIT_SIZE".
        weapon.ParseText("<symbol><movieclip name=\"SWING\" type=\"DEMO\"><layer><keyframe>"
                         "<symbol name=\"DEF_HIT_SIZE\"/><change value=\"2\"/></keyframe></layer></movieclip></symbol>",
                         "");
    }

    CMemoryFiles files;
    orvascoEngine::ref_ptr<CDemoSymbolManager> opponent;
    CDemoSymbolManager weapon;
};

TEST_F(DemoSymbolManagerTest, ReservedNamesMakeTheOpponentsSymbols)
{
    // Without an opponent a reserved name makes nothing.
    EXPECT_EQ(weapon.CreateInstance(-1), nullptr);
    EXPECT_EQ(weapon.CreateInstanceByName("DEF_HIT_SIZE"), nullptr);

    weapon.SetOpponent(opponent);
    std::unique_ptr<CGuiObject> hit(weapon.CreateInstanceByName("DEF_HIT"));
    EXPECT_NE(dynamic_cast<CGraphicObject*>(hit.get()), nullptr);
    // The opponent lacks "AVOID": nothing.
    EXPECT_EQ(weapon.CreateInstance(-2), nullptr);
    // A name nobody knows is not "DEF_HIT".
    EXPECT_EQ(weapon.CreateInstanceByName("NO_SUCH_SYMBOL"), nullptr);

    // The clip's keyframe holds the opponent's own "HIT_SIZE".
    std::unique_ptr<CMovieClip> clip(weapon.CreateDemoClip(weapon.FindDemoSymbolId("SWING"), "test"));
    ASSERT_EQ(clip->LayerCount(), 1);
    CDrawHolder* key = clip->GetLayer(0)->GetKeyframe(0);
    ASSERT_NE(key, nullptr);
    EXPECT_NE(dynamic_cast<CGraphicObject*>(key->GetChild()), nullptr);
}

TEST_F(DemoSymbolManagerTest, OpponentsReservedNamesGoNoDeeper)
{
    // An opponent whose own opponent has the symbol still makes nothing for a reserved name it
    // does not hold as a symbol of its own.
    orvascoEngine::ref_ptr<CDemoSymbolManager> middle(new CDemoSymbolManager(), true);
    middle->SetOpponent(opponent);
    weapon.SetOpponent(middle);
    EXPECT_EQ(weapon.CreateInstance(-1), nullptr);
}

TEST_F(DemoSymbolManagerTest, CommandsOfTheFrameScripts)
{
    CKeyframeDef def;
    auto make = [&](int type, int x, int y) {
        def.draw.x = x;
        def.draw.y = y;
        return std::unique_ptr<CGuiObject>(weapon.CreateCommand(type, def));
    };
    auto speed = make(ScriptBackVelocity, 12, 0);
    ASSERT_NE(dynamic_cast<CDemoBackSpeedCommand*>(speed.get()), nullptr);
    EXPECT_EQ(speed->GetState(), 12);
    auto layer = make(ScriptBackVisible, 0, kDemoLayerBack);
    auto* layerCommand = dynamic_cast<CDemoBackLayerCommand*>(layer.get());
    ASSERT_NE(layerCommand, nullptr);
    EXPECT_FALSE(layerCommand->ShowsLayer());
    EXPECT_EQ(layerCommand->Layer(), kDemoLayerBack);
    auto gauge = make(ScriptGauge, 18, 0);
    ASSERT_NE(dynamic_cast<CDemoGaugeCommand*>(gauge.get()), nullptr);
    EXPECT_EQ(gauge->GetState(), 18);
    // The base's commands stay.
    EXPECT_NE(dynamic_cast<CEndClipCommand*>(make(ScriptEnd, 0, 0).get()), nullptr);
}

// The gauge, quote and critical commands act on the battle animation that plays them: played
// in another scene's context, or in a battle animation's context that has no scene, window or
// damage display, they do nothing.
TEST_F(DemoSymbolManagerTest, CommandsWithoutTheirBattleAnimationDoNothing)
{
    CKeyframeDef def;
    def.draw.x = 18;
    std::vector<std::unique_ptr<CGuiObject>> commands;
    for (int type : {ScriptGauge, ScriptMessage})
        commands.emplace_back(weapon.CreateCommand(type, def));
    commands.emplace_back(new CDemoCriticalCommand());
    CSceneContext plain;
    CBattleDemoContext bare;
    for (CSceneContext* ctx : {&plain, static_cast<CSceneContext*>(&bare)}) {
        for (auto& command : commands) {
            auto* script = dynamic_cast<CScriptCommand*>(command.get());
            ASSERT_NE(script, nullptr);
            script->Execute(*ctx);
        }
    }
}

TEST_F(DemoSymbolManagerTest, AQuoteIsFixedWhenItsCommandIsBuilt)
{
    CDemoQuoteSet set;
    CDemoQuoteList* list = set.AddList(0, "SHOUT");
    list->Resize(3);
    auto quote = std::make_unique<CDemoQuote>();
    quote->text = "Stand aside!";
    const CDemoQuote* kept = quote.get();
    list->Put(1, std::move(quote));

    CDemoMessageWindow window;
    CKeyframeDef def;
    auto quoteIndex = [&](int no) {
        def.draw.x = no;
        std::unique_ptr<CGuiObject> cmd(weapon.CreateCommand(ScriptMessage, def));
        EXPECT_NE(dynamic_cast<CDemoQuoteCommand*>(cmd.get()), nullptr);
        return cmd->GetState();
    };
    // No list chosen, or no window: nothing to show.
    EXPECT_EQ(quoteIndex(1), -1);
    weapon.SetCurrentQuoteList(list);
    EXPECT_EQ(quoteIndex(1), -1);
    weapon.SetMessageWindow(&window);
    EXPECT_EQ(quoteIndex(1), 0);
    EXPECT_EQ(window.QuoteAt(0), kept);
    // An empty slot and a slot past the list.
    EXPECT_EQ(quoteIndex(0), -1);
    EXPECT_EQ(quoteIndex(3), -1);
    EXPECT_EQ(quoteIndex(-1), -1);
    // Changing the list later does not change the quote already filed.
    weapon.SetCurrentQuoteList(nullptr);
    EXPECT_EQ(window.QuoteAt(0), kept);

    // Run under a scene's context the command shows its quote in that window.
    CBattleDemoContext ctx;
    ctx.isUpdatePass = true;
    ctx.messageWindow = &window;
    CDemoQuoteCommand(0).Process(ctx);
    EXPECT_EQ(window.ShownQuote(), 0);
    CDemoQuoteCommand(-1).Process(ctx);
    CDemoQuoteCommand(5).Process(ctx);
    EXPECT_EQ(window.ShownQuote(), 0);
}

TEST(DemoQuoteTextTest, BackslashNBecomesANewlineButNotInsideADoubleByteCharacter)
{
    EXPECT_EQ(DemoQuoteText("one\\ntwo"), "one\ntwo");
    EXPECT_EQ(DemoQuoteText("end\\"), "end\\");
    // 0x95 0x5C is one CP932 character whose second byte is a backslash.
    EXPECT_EQ(DemoQuoteText("\x95\x5cn"), "\x95\x5cn");
}

} // namespace
} // namespace VDR::test
