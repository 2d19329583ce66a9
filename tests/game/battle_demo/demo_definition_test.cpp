// Battle animation definitions: the file's fixed order, section picks by roll, names that are
// not found, includes and their guard, quote-condition groups.
#include "game/battle_demo/demo_definition.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/engine/draw/planes/planes_test_support.h"
#include "game/gui/movie_clip.h"
#include "game/gui/scene_context.h"
#include "game/tables/global_tables.h"
#include "tests/game/battle_demo/demo_files.h"

namespace VDR {
namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>";

std::string Symbol(const std::string& name, int ratio)
{
    return "<symbol name=\"" + name + "\" ratio=\"" + std::to_string(ratio) + "\"/>";
}

class DemoDefinitionTest : public ::testing::Test {
protected:
    DemoDefinitionTest()
    {
        // A CP932 name: the bytes of a two-character name in Shift-JIS.
        symbols = files.Add(test::DemoClipSymbols({"SLASH_A", "SLASH_B", "SLASH_C", "STAND", "\x8c\x95\x8c\x82"}));
    }

    // A definition file: the declaration, <demodef>, the symbol file, then body.
    std::string File(const std::string& body) const
    {
        return std::string(kDeclaration) + "<demodef><symboldef src=\"" + symbols + "\"/>" + body + "</demodef>";
    }
    std::int32_t Id(const char* name) { return def.Symbols().FindSymbolId(name); }
    bool Parse(const std::string& text) { return ParseDemoDefinitionText(def, text, ctx, nullptr); }

    test::CMemoryFiles files;
    std::string symbols;
    CDemoDefinition def;
    CSceneContext ctx;
};

TEST_F(DemoDefinitionTest, ReservedNamesKeepTheirIdsBesideSymbolsNumberedFromZero)
{
    CDemoSymbolManager& manager = def.Symbols();
    for (int i = 0; i < kDemoReservedCount; ++i)
        EXPECT_EQ(manager.FindSymbolId(DemoReservedNames[static_cast<size_t>(i)]), -(i + 1));
    manager.LoadFile(symbols);
    EXPECT_EQ(manager.FindSymbolId("SLASH_A"), 0);
    EXPECT_EQ(manager.FindSymbolId("\x8c\x95\x8c\x82"), 4);
    EXPECT_EQ(manager.FindDemoSymbolId("NO_SUCH"), kDemoNoSymbol);
    EXPECT_EQ(manager.FindDemoSymbolId("DEF_HIT"), -1);
    // Clearing forgets the symbols, not the reserved names; ids start from 0 again.
    manager.Clear();
    EXPECT_EQ(manager.FindSymbolId("DEF_DEFAULT_MORPH"), -16);
    EXPECT_EQ(manager.FindSymbolId("SLASH_A"), -1);
    manager.LoadFile(symbols);
    EXPECT_EQ(manager.FindSymbolId("SLASH_A"), 0);
}

TEST_F(DemoDefinitionTest, RatiosAreCumulativeThresholdsWithTheFirstEntryAsFallback)
{
    ASSERT_TRUE(Parse(File("<attack>" + Symbol("SLASH_A", 30) + Symbol("SLASH_B", 70) + Symbol("SLASH_C", 100) +
                           "</attack><hit>" + Symbol("SLASH_A", 20) + Symbol("SLASH_B", 50) + "</hit>")));
    struct Case {
        int section;
        int roll;
        const char* expected;
    };
    const Case cases[] = {
        {kDemoSectionAttack, 1, "SLASH_A"},  {kDemoSectionAttack, 30, "SLASH_A"},
        {kDemoSectionAttack, 31, "SLASH_B"}, {kDemoSectionAttack, 70, "SLASH_B"},
        {kDemoSectionAttack, 71, "SLASH_C"}, {kDemoSectionAttack, 100, "SLASH_C"},
        {kDemoSectionHit, 20, "SLASH_A"},    {kDemoSectionHit, 21, "SLASH_B"},
        {kDemoSectionHit, 90, "SLASH_A"}, // above every ratio: the first entry
    };
    for (const Case& c : cases)
        EXPECT_EQ(def.PickSectionSymbol(c.section, c.roll), Id(c.expected)) << c.section << " roll " << c.roll;
    EXPECT_EQ(def.PickSectionSymbol(kDemoSectionAvoid, 50), kDemoNoSymbol);
    // Section numbers outside 0..3 have no symbol, the ones just past each end included.
    for (int section : {-1, kDemoSectionCount, 7})
        EXPECT_EQ(def.PickSectionSymbol(section, 50), kDemoNoSymbol) << section;
}

TEST_F(DemoDefinitionTest, TheFixedOrderAndWhatAStopLeaves)
{
    struct Case {
        const char* what;
        std::string body;
        bool full;
        std::vector<size_t> sizes; // attack, hit, defence, avoid
        bool groupLoaded;
    };
    const std::string group = "<msg_cond name=\"G\"><cond type=\"RANDOM\" cond=\"50\" msg=\"X\"/></msg_cond>";
    const Case cases[] = {
        {"empty", "", true, {0, 0, 0, 0}, false},
        {"text after the end", "</demodef>never read" + group, true, {0, 0, 0, 0}, false},
        {"all sections", "<attack>" + Symbol("SLASH_A", 100) + "</attack><hit>" + Symbol("SLASH_B", 100) +
             "</hit><defence>" + Symbol("SLASH_C", 100) + "</defence><avoid>" + Symbol("STAND", 100) + "</avoid>" + group,
         true, {1, 1, 1, 1}, true},
        {"a section without symbols", "<attack></attack>" + group, false, {0, 0, 0, 0}, false},
        {"a name without ratio", "<attack><symbol name=\"SLASH_A\"/></attack>" + group, false, {1, 0, 0, 0}, false},
        {"ratio before name", "<attack><symbol ratio=\"40\" name=\"SLASH_A\"/></attack>", false, {1, 0, 0, 0}, false},
        {"sections out of order", "<hit>" + Symbol("SLASH_A", 100) + "</hit><attack>" + Symbol("SLASH_B", 100) +
             "</attack>", false, {0, 1, 0, 0}, false},
        {"a group before the sections", group + "<attack>" + Symbol("SLASH_A", 100) + "</attack>", false,
         {0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        CDemoDefinition fresh;
        EXPECT_EQ(ParseDemoDefinitionText(fresh, File(c.body), ctx, nullptr), c.full) << c.what;
        for (int s = 0; s < kDemoSectionCount; ++s)
            EXPECT_EQ(fresh.Section(s).size(), c.sizes[static_cast<size_t>(s)]) << c.what << " section " << s;
        EXPECT_EQ(fresh.FindGroup("G") != nullptr, c.groupLoaded) << c.what;
    }
    // The entry made by "<symbol" stays with ratio 100 and the name's id when the ratio is missing.
    CDemoDefinition broken;
    ParseDemoDefinitionText(broken, File("<attack><symbol name=\"SLASH_B\"/></attack>"), ctx, nullptr);
    ASSERT_EQ(broken.Section(kDemoSectionAttack).size(), 1u);
    EXPECT_EQ(broken.Section(kDemoSectionAttack)[0].ratio, 100);
    EXPECT_EQ(broken.Section(kDemoSectionAttack)[0].symbolId, broken.Symbols().FindSymbolId("SLASH_B"));
}

TEST_F(DemoDefinitionTest, UnknownNamesAndEmptySectionsGiveAClipThatEndsAtOnce)
{
    // A definition whose opponent-facing name "DEF_HIT" is known; a typo must not become it.
    ASSERT_TRUE(Parse(File("<attack>" + Symbol("SLSH_A", 100) + "</attack><hit>" + Symbol("DEF_HIT", 100) +
                           "</hit><defence>" + Symbol("\x8c\x95\x8c\x82", 100) + "</defence>")));
    EXPECT_EQ(def.Section(kDemoSectionAttack)[0].symbolId, kDemoNoSymbol);
    EXPECT_EQ(def.Section(kDemoSectionHit)[0].symbolId, -1);
    EXPECT_EQ(def.Section(kDemoSectionDefence)[0].symbolId, Id("\x8c\x95\x8c\x82"));

    struct Case {
        const char* step;
        bool endsAtOnce;
    };
    const Case cases[] = {
        {"ATTACK", true},   // a name not in the table
        {"AVOID", true},    // an empty section
        {"NO_SUCH", true},  // a step name not in the table
        {"DEF_HIT", true},  // a reserved name is no clip of this manager
        {"STAND", false},   // a clip of the symbol file plays its two frames
        {"DEFENCE", false}, // the CP932 name
    };
    for (const Case& c : cases) {
        std::unique_ptr<CMovieClip> clip(def.SelectSymbol(c.step, 50));
        ASSERT_NE(clip, nullptr) << c.step;
        EXPECT_EQ(clip->GetKind(), ClipDemo) << c.step;
        ctx.isUpdatePass = true;
        clip->Process(ctx);
        EXPECT_EQ(clip->GetState() == CMovieClip::Finished, c.endsAtOnce) << c.step;
    }
}

// A misspelt symbol name is said when the file is read, with the file, line, column and the
// name, once; the step that plays it later says only that it is empty, without a made-up id.
TEST_F(DemoDefinitionTest, AMisspeltSymbolIsLoggedAtLoadWithItsPlace)
{
    const std::string name = files.Add(std::string(kDeclaration) + "\r\n<demodef><symboldef src=\"" + symbols +
                                       "\"/>\r\n<attack>" + Symbol("SLSH_A", 100) + "</attack>\r\n<hit>" +
                                       Symbol("SLASH_B", 100) + "</hit>\r\n</demodef>\r\n");
    testfixture::ScopedLogCapture log;
    LoadDemoDefinition(def, name, ctx);
    // "<attack><symbol name=\"" is 22 bytes: the name starts in column 23 of line 3.
    ASSERT_EQ(log.Texts().size(), 1u) << (log.Texts().empty() ? std::string("no line") : log.Texts().back());
    EXPECT_EQ(log.Texts()[0], "battle animation file \"" + name + "\", line 3, column 23: symbol \"SLSH_A\" is not "
                              "in the symbol files read (\"" + symbols + "\"); its step is empty");
    std::unique_ptr<CMovieClip> clip(def.SelectSymbol("ATTACK", 50));
    ASSERT_EQ(log.Texts().size(), 2u);
    EXPECT_EQ(log.Texts()[1], "battle animation \"" + name + "\" step ATTACK: its symbol was not found, the step is "
                              "empty");
    // The step whose name was found logs nothing.
    std::unique_ptr<CMovieClip> hit(def.SelectSymbol("HIT", 50));
    EXPECT_EQ(log.Texts().size(), 2u);
}

// A quote number past the end of the actor's list shows an empty window: said once per list
// and number, however many clips ask for it.
TEST_F(DemoDefinitionTest, AQuoteNumberPastItsListIsLoggedOnce)
{
    CDemoQuoteSet set;
    ASSERT_TRUE(ParseDemoQuoteText(set,
                                   "<?xml version=\"1.0\"?><demo_msg><msglist name=\"TAUNT\" size=\"2\">"
                                   "<msg side=\"LEFT\" chara=\"X\" face=\"Y\">one</msg></msglist></demo_msg>",
                                   ctx, nullptr));
    CDemoSymbolManager& manager = def.Symbols();
    manager.SetCurrentQuoteList(set.Find(0));
    testfixture::ScopedLogCapture log;
    CKeyframeDef key;
    key.content = ScriptMessage;
    for (int number : {1, 2, 2, 5}) {
        key.draw.x = number;
        std::unique_ptr<CGuiObject> command(manager.CreateCommand(ScriptMessage, key));
    }
    // 1 is inside the list (an empty slot); 2 is its size, past the last slot.
    ASSERT_EQ(log.Texts().size(), 2u);
    EXPECT_EQ(log.Texts()[0], "battle animation: quote 2 of list \"TAUNT\" is past its end (size 2); the window "
                              "shows no quote");
    EXPECT_EQ(log.Texts()[1], "battle animation: quote 5 of list \"TAUNT\" is past its end (size 2); the window "
                              "shows no quote");
}

TEST_F(DemoDefinitionTest, IncludesAppendAndTheGuardStopsLoops)
{
    std::string included = files.Add(std::string(kDeclaration) + "<demodef><attack>" + Symbol("SLASH_B", 100) +
                                     "</attack></demodef>");
    CDemoDefinition withInclude;
    ASSERT_TRUE(ParseDemoDefinitionText(withInclude, File("<attack>" + Symbol("SLASH_A", 50) + "</attack>" +
                                                          "<include src=\"" + included + "\"/>"),
                                        ctx, nullptr));
    // The included file resolves names against the symbols loaded so far; it appends.
    ASSERT_EQ(withInclude.Section(kDemoSectionAttack).size(), 2u);
    EXPECT_EQ(withInclude.PickSectionSymbol(kDemoSectionAttack, 50), withInclude.Symbols().FindSymbolId("SLASH_A"));
    EXPECT_EQ(withInclude.PickSectionSymbol(kDemoSectionAttack, 51), withInclude.Symbols().FindSymbolId("SLASH_B"));

    // Chains of files, each including the next: buffers are registered first so that each
    // text can name the next file.
    auto chain = [this](int length, bool loop) {
        // File i includes file i + 1; the last includes the first when loop is set.
        std::vector<std::string> names;
        std::vector<std::unique_ptr<std::string>> buffers;
        for (int i = 0; i < length; ++i) {
            buffers.push_back(std::make_unique<std::string>(4096, '\0'));
            names.push_back(orvascoEngine::RegisterMemoryFile(buffers.back()->data(), 4096));
        }
        for (int i = 0; i < length; ++i) {
            std::string next = i + 1 < length ? names[static_cast<size_t>(i + 1)] : (loop ? names[0] : "");
            std::string text = std::string(kDeclaration) + "<demodef><attack>" + Symbol("SLASH_A", 100) + "</attack>" +
                               (next.empty() ? "" : "<include src=\"" + next + "\"/>") + "</demodef>";
            buffers[static_cast<size_t>(i)]->replace(0, text.size(), text);
        }
        CDemoDefinition d;
        LoadDemoDefinition(d, names[0], ctx);
        for (const std::string& name : names)
            orvascoEngine::UnregisterMemoryFile(name);
        return d.Section(kDemoSectionAttack).size();
    };
    EXPECT_EQ(chain(1, true), 1u);   // includes itself
    EXPECT_EQ(chain(2, true), 2u);   // A -> B -> A
    EXPECT_EQ(chain(16, false), 16u);
    EXPECT_EQ(chain(17, false), 16u); // the 17th file is too deep
}

TEST_F(DemoDefinitionTest, GroupsAndConditions)
{
    GlobalTables().charaIds.Add("DEMO_RIVAL", 41);
    std::string quotes = files.Add(std::string(kDeclaration) +
                                   "<demo_msg><msglist name=\"FIRST\" size=\"1\"></msglist>"
                                   "<msglist name=\"SECOND\" size=\"1\"></msglist></demo_msg>");
    ASSERT_TRUE(Parse(File("<msgdef src=\"" + quotes + "\"/>"
                           "<msg_cond name=\"G\">"
                           "<cond type=\"CHARA\" cond=\"DEMO_RIVAL\" rand=\"30\" msg=\"SECOND\"/>"
                           "<cond type=\"CHARA\" cond=\"NOBODY\" msg=\"FIRST\"/>"
                           "<cond type=\"HP\" cond=\" 40 \" msg=\"MISSING\"/>"
                           "</msg_cond>"
                           "<msg_cond name=\"G\"><cond type=\"RANDOM\" cond=\"1\" msg=\"FIRST\"/></msg_cond>")));
    const CDemoQuoteCondList* group = def.FindGroup("G");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->conditions.size(), 3u); // the first group of the name stays
    const CDemoQuoteCondition& chara = group->conditions[0];
    EXPECT_EQ(chara.type, kDemoCondChara);
    EXPECT_EQ(chara.value, 41);
    EXPECT_EQ(chara.rand, 30);
    EXPECT_EQ(chara.listNumber, 1);
    EXPECT_EQ(group->conditions[1].value, -1); // unknown character key
    EXPECT_EQ(group->conditions[1].rand, 100); // no rand= attribute
    EXPECT_EQ(group->conditions[2].type, kDemoCondHp);
    EXPECT_EQ(group->conditions[2].value, 40);
    EXPECT_EQ(group->conditions[2].listNumber, -1); // no list of that name

    // An HP condition with a key for its value does not match.
    CDemoDefinition keyed;
    EXPECT_FALSE(ParseDemoDefinitionText(
        keyed, File("<msg_cond name=\"H\"><cond type=\"HP\" cond=\"DEMO_RIVAL\" msg=\"X\"/></msg_cond>"), ctx, nullptr));
}

// A fan-out of includes: each of twelve files includes the next one twice, so reading them all
// would read the last one 2048 times and 4095 files in all. One load reads 256 files and
// refuses the rest (each file read adds one attack entry) with one log line.
TEST_F(DemoDefinitionTest, AFanOutOfIncludesStopsAtTheLoadsCountOfFiles)
{
    std::string next;
    for (int i = 11; i >= 0; --i) {
        std::string includes = next.empty() ? "" : "<include src=\"" + next + "\"/><include src=\"" + next + "\"/>";
        next = files.Add(std::string(kDeclaration) + "<demodef><attack>" + Symbol("SLASH_A", 100) + "</attack>" +
                         includes + "</demodef>");
    }
    testfixture::ScopedLogCapture log;
    LoadDemoDefinition(def, next, ctx);
    EXPECT_EQ(def.Section(kDemoSectionAttack).size(), 256u);
    int cut = 0;
    for (const std::string& line : log.Texts())
        cut += line.find("has read 256 files") != std::string::npos;
    EXPECT_EQ(cut, 1) << log.Texts().size() << " lines";
}

} // namespace
} // namespace VDR
