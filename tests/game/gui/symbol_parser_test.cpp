/*
 * Parses small symbol files and checks the definitions CSymbolManager keeps of them: ids, slots,
 * keyframe contents, converted draw states and the lines logged about mistakes. Wrap adds the root
 * element, Parse hands the text straight to the manager, and Def and Keyframe fetch the records to
 * compare. MemoryFile serves where a test needs a file name, as for includes, prefixes and
 * messages. The sound tables are shared by the whole program, so the fixture fills them before
 * each test and empties them after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/data_file.h"
#include "game/audio/sound_globals.h"
#include "game/gui/symbol_manager.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/engine/files/scoped_base_folder.h"

namespace VDR {
namespace {

// A data file in memory for as long as the object lives.
class MemoryFile {
public:
    // The text is moved into the member first and registered in the body, so the address given is
    // that of m_text and not of the parameter.
    explicit MemoryFile(std::string text) : m_text(std::move(text))
    {
        m_name = orvascoEngine::RegisterMemoryFile(m_text.data(), static_cast<std::uint32_t>(m_text.size()));
    }
    ~MemoryFile() { orvascoEngine::UnregisterMemoryFile(m_name); }
    const std::string& Name() const { return m_name; }

private:
    std::string m_text;
    std::string m_name;
};

std::string Wrap(const std::string& body) { return "<?xml version=\"1.0\"?>\r\n<symbol>" + body + "</symbol>"; }

const char* kSprites = "<spritedef><sprite name=\"s0\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" right=\"4\" "
                       "bottom=\"4\"/></sprite><sprite name=\"s1\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" "
                       "right=\"2\" bottom=\"2\"/></sprite></spritedef>";

// Defined first, G is symbol 0 while its sprite "s1" is number 1, so a mix-up of symbol ids and
// sprite numbers would show.
const std::string kG = "<graphic name=\"G\"><sprite name=\"s1\"/></graphic>";

class SymbolParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared first, because names added elsewhere could still be there. The numbers 4 and 7
        // come back in the script keyframes' draw states.
        SoundGlobals().soundEffectNames.Clear();
        SoundGlobals().soundEffectNames.Add("CHIME", 4);
        SoundGlobals().musicNames.Clear();
        SoundGlobals().musicNames.Add("FIELD", 7);
    }
    void TearDown() override
    {
        SoundGlobals().soundEffectNames.Clear();
        SoundGlobals().musicNames.Clear();
    }
    bool Parse(const std::string& body) { return manager.ParseText(Wrap(body), ""); }
    const CSymbolDef* Def(const std::string& name) { return manager.FindDef(manager.FindSymbolId(name)); }
    // Null stands for a missing clip, a place past the end or an item that is a tween. Only upper
    // bounds are tested, so layer and item must be 0 or more.
    const CKeyframeDef* Keyframe(const std::string& clip, int layer, int item)
    {
        auto* c = dynamic_cast<const CMovieClipDef*>(Def(clip));
        if (!c || layer >= static_cast<int>(c->layers.size()) ||
            item >= static_cast<int>(c->layers[layer]->items.size()))
            return nullptr;
        return dynamic_cast<const CKeyframeDef*>(c->layers[layer]->items[item].get());
    }
    // One keyframe's content inside a clip "C".
    const CKeyframeDef* OneKeyframe(const std::string& content)
    {
        // The first definition of a name wins, so without Clear a second call would get the first
        // call's clip. Clear also drops the old records, so a pointer from an earlier call must
        // not be used again.
        manager.Clear();
        // ASSERT_TRUE would not compile here, as it returns without a value. G goes first, as id
        // 0, for contents that name it.
        EXPECT_TRUE(Parse(kG + "<movieclip name=\"C\"><layer><keyframe>" + content + "</keyframe></layer></movieclip>"))
            << content;
        return Keyframe("C", 0, 0);
    }

    MemoryFile sprites{kSprites};
    CSymbolManager manager;
};

TEST_F(SymbolParserTest, GraphicsNumbersAndIdsInOrderOfDefinition)
{
    std::string digits;
    // Even places name a sprite that does not exist; their slots become -1, and the others keep
    // their positions.
    for (int i = 0; i < 12; ++i)
        digits += i % 2 ? "<sprite name=\"s1\"/>" : "<sprite name=\"nothing\"/>";
    ASSERT_TRUE(Parse("<spritedef src=\"" + sprites.Name() + "\"/>" + kG +
                      "<graphic name=\"R\" type=\"ROTATE3\"><sprite name=\"s0\"/></graphic>"
                      "<!-- a comment --><num name=\"N\">" + digits + "</num>"));
    // Ids count definitions from 0 in reading order; the sprite file and the markup comment use
    // none up.
    EXPECT_EQ(manager.FindSymbolId("G"), 0);
    EXPECT_EQ(manager.FindSymbolId("R"), 1);
    EXPECT_EQ(manager.FindSymbolId("N"), 2);
    EXPECT_EQ(Def("G")->kind, SymbolGraphic);
    EXPECT_EQ(Def("G")->subType, 0);
    EXPECT_EQ(Def("G")->slots, std::vector<std::int32_t>{1});
    EXPECT_EQ(Def("R")->subType, 4);
    EXPECT_EQ(Def("R")->slots, std::vector<std::int32_t>{0});
    EXPECT_EQ(Def("N")->kind, SymbolNumber);
    EXPECT_EQ(Def("N")->slots, (std::vector<std::int32_t>{-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1}));
    EXPECT_TRUE(manager.IsLoaded() == false); // only LoadFile marks loaded
}

TEST_F(SymbolParserTest, ButtonKinds)
{
    const std::string range = "<range left=\"1\" top=\"-2\" right=\"30\" bottom=\"+40\"/>";
    const std::string threeSymbols = "<symbol name=\"G\"/><symbol name=\"*\"/><symbol name=\"UNKNOWN\"/>";
    const std::string threeSprites = "<sprite name=\"s0\"/><sprite name=\"s1\"/><sprite name=\"s0\"/>";
    // The children decide the kind, not the type attribute: SPRITE with three symbols is stored as
    // ButtonSymbol, and SYMBOL with three sprites as ButtonSprite. NONE still has three slots, all
    // 0.
    const struct {
        const char* name;
        std::string body;
        int subType;
        std::vector<std::int32_t> slots;
    } rows[] = {
        {"NONE_B", "<button name=\"NONE_B\" type=\"NONE\">" + range + "</button>", ButtonNone, {0, 0, 0}},
        {"SP_SYM", "<button name=\"SP_SYM\" type=\"SPRITE\">" + range + threeSymbols + "</button>", ButtonSymbol,
         {0, kNoSymbol, -1}},
        {"DEF", "<button name=\"DEF\">" + range + threeSymbols + "</button>", ButtonSymbol, {0, kNoSymbol, -1}},
        {"SYM_SP", "<button name=\"SYM_SP\" type=\"SYMBOL\">" + range + threeSprites + "</button>", ButtonSprite,
         {0, 1, 0}},
    };
    for (const auto& row : rows) {
        CSymbolManager m;
        m.Sprites().LoadFile(sprites.Name(), "");
        ASSERT_TRUE(m.ParseText(Wrap(kG + row.body), "")) << row.name;
        auto* def = dynamic_cast<const CButtonDef*>(m.FindDef(m.FindSymbolId(row.name)));
        ASSERT_NE(def, nullptr) << row.name;
        EXPECT_EQ(def->kind, SymbolButton);
        EXPECT_EQ(def->subType, row.subType) << row.name;
        EXPECT_EQ(def->slots, row.slots) << row.name;
        EXPECT_EQ(def->left, 1);
        EXPECT_EQ(def->top, -2);
        EXPECT_EQ(def->right, 30);
        EXPECT_EQ(def->bottom, 40);
    }
    // A NONE button with children, or a button with two, stops the parse.
    EXPECT_FALSE(Parse("<button name=\"X\" type=\"NONE\">" + range + threeSprites + "</button>"));
    EXPECT_FALSE(Parse("<button name=\"Y\">" + range + "<sprite name=\"s0\"/><sprite name=\"s1\"/></button>"));
}

TEST_F(SymbolParserTest, KeyframeRows)
{
    // Left out, the change tag gives a length of 1 and the draw tag a default state.
    const CKeyframeDef* k = OneKeyframe("<symbol name=\"*\"/>");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->scriptFlag, 0);
    EXPECT_EQ(k->content, kNoSymbol);
    EXPECT_EQ(k->length, 1);
    EXPECT_EQ(k->draw, CDrawState{});

    k = OneKeyframe("<symbol name=\"G\"/><change value=\"-1\"/>"
                    "<draw x=\"10\" y=\"-4\" alpha=\"50\" width=\"150\" height=\"100\" angle=\"90\"/>");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->content, 0);
    EXPECT_EQ(k->length, -1);
    // Alpha runs to 255, sizes count in 256ths and angles scale by 511 / 360: 50 * 255 / 100 =
    // 127.5 gives 127, 150 * 256 / 100 gives 384, and 90 * 511 / 360 = 127.75 gives 127.
    EXPECT_EQ(k->draw, (CDrawState{10, -4, 127, 384, 256, 127}));

    // Negative percentages and angles truncate toward 0.
    k = OneKeyframe("<symbol name=\"G\"/><draw x=\"0\" y=\"0\" alpha=\"-1\" width=\"-1\" height=\"1\" "
                    "angle=\"-1\"/>");
    ASSERT_NE(k, nullptr);
    // -2.55, -2.56, 2.56 and -1.42 lose their fractions; rounding down would have given -3, -3, 2
    // and -2.
    EXPECT_EQ(k->draw, (CDrawState{0, 0, -2, -2, 2, -1}));

    k = OneKeyframe("<symbol name=\"NOT_YET\"/>");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->content, -1);
}

TEST_F(SymbolParserTest, ScriptTags)
{
    // A script keyframe uses the draw state for its parameters. For se and bgm, x is the control's
    // number and y the sound's: PLAY_LN gives 8 and FIELD 7. Without ctrl, se gives 1, as PLAY
    // does for bgm. A name the tables lack, such as NOISE, gives -1 and does not stop the parse,
    // and blanks around a control are ignored. For sewait the sound's number goes into x instead.
    const struct {
        std::string tag;
        int type;
        int x;
        int y;
    } rows[] = {
        {"<no/>", ScriptNo, 0, 0},
        {"<se id=\"CHIME\"/>", ScriptSe, 1, 4},
        {"<se ctrl=\" PLAY_LN \" id=\"CHIME\"/>", ScriptSe, 8, 4},
        {"<se ctrl=\"STOP\" id=\"NOISE\"/>", ScriptSe, 0, -1},
        {"<sewait id=\"CHIME\"/>", ScriptSeWait, 4, 0},
        {"<stop/>", ScriptStop, 0, 0},
        {"<end />", ScriptEnd, 0, 0},
        {"<back vel=\"LEFT_10\"/>", ScriptBackVelocity, 20, 0},
        {"<back type=\"FORWARD\" visible=\"true\"/>", ScriptBackVisible, 1, 2},
        {"<msg no=\"-3\"/>", ScriptMessage, -3, 0},
        {"<gage type=\"EXIT\"/>", ScriptGauge, 18, 0},
        {"<bgm ctrl=\"FADE_IN\" id=\"FIELD\"/>", ScriptBgm, 5, 7},
        {"<bgm ctrl=\"PLAY\" id=\"SILENCE\"/><change value=\"3\"/>", ScriptBgm, 1, -1},
    };
    for (const auto& row : rows) {
        const CKeyframeDef* k = OneKeyframe(row.tag);
        ASSERT_NE(k, nullptr) << row.tag;
        // The flag tells how to read content: 1 makes it a script type, while a keyframe that
        // shows a symbol has 0.
        EXPECT_EQ(k->scriptFlag, 1) << row.tag;
        EXPECT_EQ(k->content, row.type) << row.tag;
        EXPECT_EQ(k->draw.x, row.x) << row.tag;
        EXPECT_EQ(k->draw.y, row.y) << row.tag;
    }
    // Not accepted: a "<bgm" without ctrl, a keyword in lower case or with more letters.
    for (const char* bad : {"<bgm id=\"FIELD\"/>", "<se ctrl=\"play\" id=\"CHIME\"/>",
                            "<se ctrl=\"PLAYS\" id=\"CHIME\"/>"}) {
        manager.Clear();
        EXPECT_FALSE(Parse(kG + "<movieclip name=\"C\"><layer><keyframe>" + bad + "</keyframe></layer></movieclip>"))
            << bad;
    }
}

TEST_F(SymbolParserTest, ClipsLayersAndTweens)
{
    // Layer "a" is empty and must still be kept, or the tween's layer would move from index 1 to
    // 0.
    ASSERT_TRUE(Parse(kG +
                      "<movieclip name=\"C\" type=\"BORN\"><layer name=\"a\"></layer><layer>"
                      "<tween><symbol name=\"G\"/><change value=\"8\"/>"
                      "<draw x=\"1\" y=\"2\" alpha=\"100\" width=\"100\" height=\"100\" angle=\"0\"/>"
                      "<draw x=\"3\" y=\"4\" alpha=\"0\" width=\"200\" height=\"50\" angle=\"360\"/>"
                      "<edging value=\"-50\"/></tween>"
                      "<keyframe name=\"k\"><end/></keyframe></layer></movieclip>"));
    auto* clip = dynamic_cast<const CMovieClipDef*>(Def("C"));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->clipKind, ClipBorn);
    ASSERT_EQ(clip->layers.size(), 2u);
    EXPECT_TRUE(clip->layers[0]->items.empty());
    ASSERT_EQ(clip->layers[1]->items.size(), 2u);
    auto* tween = dynamic_cast<const CTweenDef*>(clip->layers[1]->items[0].get());
    ASSERT_NE(tween, nullptr);
    EXPECT_EQ(tween->symbolId, 0);
    EXPECT_EQ(tween->length, 8);
    EXPECT_EQ(tween->start, (CDrawState{1, 2, 255, 256, 256, 0}));
    // An angle of 360 becomes 511 and does not wrap to 0; 200 and 50 percent become 512 and 128.
    EXPECT_EQ(tween->end, (CDrawState{3, 4, 0, 512, 128, 511}));
    EXPECT_EQ(tween->edging, -50);

    // A tween needs both draw states.
    EXPECT_FALSE(Parse("<movieclip name=\"D\"><layer><tween><symbol name=\"G\"/>"
                       "<draw x=\"1\" y=\"2\" alpha=\"100\" width=\"100\" height=\"100\" angle=\"0\"/>"
                       "</tween></layer></movieclip>"));
}

TEST_F(SymbolParserTest, FirstDefinitionWinsAndAClipMayNameItself)
{
    ASSERT_TRUE(Parse("<graphic name=\"G\" type=\"SIZE\"><sprite name=\"a\"/></graphic>"
                      "<graphic name=\"G\" type=\"MORPH\"><sprite name=\"b\"/></graphic>"
                      "<movieclip name=\"SELF\"><layer><keyframe><symbol name=\"SELF\"/></keyframe></layer></movieclip>"
                      "<movieclip name=\"SELF\"><layer><keyframe><symbol name=\"G\"/></keyframe></layer></movieclip>"));
    EXPECT_EQ(manager.Names().Size(), 2u);
    EXPECT_EQ(Def("G")->subType, 1);
    const CKeyframeDef* k = Keyframe("SELF", 0, 0);
    ASSERT_NE(k, nullptr);
    // The name has its id before the clip's layers are read, so SELF finds itself. Had the second
    // SELF replaced the first, the content would be 0, the id of G, and not 1.
    EXPECT_EQ(k->content, manager.FindSymbolId("SELF"));
}

TEST_F(SymbolParserTest, PrefixesReachIncludedFilesButNotReferences)
{
    MemoryFile inner{Wrap("<graphic name=\"I\"><sprite name=\"s0\"/></graphic>"
                          "<movieclip name=\"M\"><layer><keyframe><symbol name=\"in_I\"/></keyframe>"
                          "<keyframe><symbol name=\"I\"/></keyframe></layer></movieclip>")};
    MemoryFile outer{Wrap("<spritedef src=\"" + sprites.Name() + "\"/><include src=\"" + inner.Name() +
                          "\" pre=\"in_\"/>" + kG)};
    // Prefixes add up from the outside in: "top_" from this call, then "in_" from the include,
    // then "I".
    manager.LoadFileWithPrefix(outer.Name(), "top_");
    EXPECT_TRUE(manager.IsLoaded());
    // The included file is read where its tag stands, so its two symbols take ids 0 and 1 ahead of
    // G.
    EXPECT_EQ(manager.FindSymbolId("top_in_I"), 0);
    EXPECT_EQ(manager.FindSymbolId("top_in_M"), 1);
    EXPECT_EQ(manager.FindSymbolId("top_G"), 2);
    EXPECT_EQ(Def("top_in_I")->slots[0], 0);
    // References use names as written: neither "in_I" nor "I" is a full name here.
    EXPECT_EQ(Keyframe("top_in_M", 0, 0)->content, -1);
    EXPECT_EQ(Keyframe("top_in_M", 0, 1)->content, -1);
}

TEST_F(SymbolParserTest, StopsKeepWhatWasReadAndAFileThatIncludesItselfEnds)
{
    // The second graphic lacks its sprite: the parse stops there, keeping its record.
    EXPECT_FALSE(Parse(kG + "<graphic name=\"H\"></graphic><graphic name=\"J\"><sprite name=\"s0\"/></graphic>"));
    EXPECT_EQ(manager.FindSymbolId("H"), 1);
    EXPECT_EQ(manager.FindSymbolId("J"), -1);

    // A file that includes itself is read once. The buffer is registered first, so the text can
    // carry its own name.
    std::string buffer(256, ' ');
    std::string name = orvascoEngine::RegisterMemoryFile(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    std::string text = Wrap("<include src=\"" + name + "\"/>" + kG);
    // Text that fits in the 256 bytes leaves the string's length and buffer as they are, so the
    // registered address stays valid; longer text could move the buffer. The spaces left over
    // follow the closing tag.
    ASSERT_LE(text.size(), buffer.size());
    buffer.replace(0, text.size(), text);
    CSymbolManager m;
    m.LoadFile(name);
    orvascoEngine::UnregisterMemoryFile(name);
    EXPECT_EQ(m.FindSymbolId("G"), 0);
    EXPECT_EQ(m.Names().Size(), 1u);
    EXPECT_TRUE(m.IsLoaded());

    // A file that cannot be read still marks the manager loaded.
    CSymbolManager missing;
    missing.LoadFile("no/such/symbols.xml");
    // IsLoaded tells that a load was tried, not that it found anything.
    EXPECT_TRUE(missing.IsLoaded());
    EXPECT_EQ(missing.Names().Size(), 0u);
}

TEST_F(SymbolParserTest, ASpriteNoFileHoldsIsLoggedOncePerName)
{
    // Two graphics and a number name the missing "GONE", one names "LOST"; "s1" is there.
    MemoryFile file(Wrap("<spritedef src=\"" + sprites.Name() + "\"/>" + kG +
                         "<graphic name=\"A\"><sprite name=\"GONE\"/></graphic>"
                         "<graphic name=\"B\"><sprite name=\"GONE\"/></graphic>"
                         "<graphic name=\"C\"><sprite name=\"LOST\"/></graphic>"
                         "<num name=\"N\">" + [] {
                             std::string digits;
                             for (int i = 0; i < 12; ++i)
                                 digits += i ? "<sprite name=\"s1\"/>" : "<sprite name=\"GONE\"/>";
                             return digits;
                         }() + "</num>"));
    testfixture::ScopedLogCapture log;
    CSymbolManager m;
    m.LoadFile(file.Name());
    EXPECT_EQ(m.FindDef(m.FindSymbolId("A"))->slots, std::vector<std::int32_t>{-1});
    // Four uses of missing sprites give two lines, in the order the names are first met.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                               "symbol file \"" + file.Name() + "\": no sprite \"GONE\" (drawn as nothing)",
                               "symbol file \"" + file.Name() + "\": no sprite \"LOST\" (drawn as nothing)"}));
    // Cleared and loaded again, the manager reads the file afresh: its missing sprites are told again.
    m.Clear();
    m.LoadFile(file.Name());
    // Two lines come from each load, since Clear also forgets which names have been logged.
    EXPECT_EQ(log.Texts().size(), 4u);
}

// A misspelt sound control of a clip's script is the stop's word, with the controls it could
// have been.
TEST_F(SymbolParserTest, AMisspeltSoundControlIsNamedWithTheControls)
{
    const struct {
        const char* tag;
        const char* place;
    } rows[] = {
        {"<se ctrl=\"STAP\" id=\"CHIME\"/>", "line 4, column 11 at \"STAP\""},
        {"<bgm ctrl=\"PLAI\" id=\"FIELD\"/>", "line 4, column 12 at \"PLAI\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tag);
        MemoryFile file(Wrap(kG + "\r\n<movieclip name=\"C\"><layer><keyframe>\r\n" + row.tag +
                             "\r\n</keyframe></layer></movieclip>"));
        testfixture::ScopedLogCapture log;
        CSymbolManager m;
        m.LoadFile(file.Name());
        std::vector<std::string> stops;
        // No sprite file is loaded here, so G's "s1" can bring a line of its own; only the line
        // about the stop is compared.
        for (const std::string& line : log.Texts())
            if (line.find("stopped") != std::string::npos)
                stops.push_back(line);
        EXPECT_EQ(stops,
                  std::vector<std::string>{"symbol file \"" + file.Name() + "\": parse stopped at " + row.place +
                                           ": expected one of STOP, PLAY, PAUSE, REPLAY, FADE_OUT, FADE_IN, PLAY_L, "
                                           "PLAY_N, PLAY_LN, WAIT; what follows was not read"});
    }
}

TEST_F(SymbolParserTest, TheFuzzSeedFileReadsWhole)
{
    // The seed corpus lies beside the tests: tests/fuzz/symbol_file.
    // (Its folder is made the game's folder for the read: names reach nothing outside it.)
    std::string here = __FILE__;
    // Cutting the path at its last "/game/gui/" leaves the tests folder. This needs a __FILE__
    // that has a folder path with forward slashes.
    const std::string folder = here.substr(0, here.rfind("/game/gui/")) + "/fuzz/symbol_file";
    std::string text;
    int read = -1;
    {
        // The changed base folder lasts only for this block, so it is given up before the
        // assertion below can leave the test.
        vdr_test::ScopedBaseFolder base(folder);
        read = ReadDefinitionText("full.xml", &text);
    }
    ASSERT_EQ(read, 0) << folder;
    EXPECT_TRUE(manager.ParseText(text, ""));
    auto* clip = dynamic_cast<const CMovieClipDef*>(Def("C"));
    ASSERT_NE(clip, nullptr);
    // These numbers follow the contents of full.xml, so a change to its clip C has to be matched
    // here.
    ASSERT_EQ(clip->layers.size(), 3u);
    EXPECT_EQ(clip->layers[2]->items.size(), 10u);
    EXPECT_NE(Def("S"), nullptr);
}

} // namespace
} // namespace VDR
