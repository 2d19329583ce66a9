// The adventure script compiler: what each element compiles to, names, functions, <cond>.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/game/adventure/adv_fixture.h"

namespace VDR {
namespace {

using Lines = std::vector<std::string>;

class AdvCompilerTest : public ::testing::Test {
protected:
    void ExpectMain(const std::string& body, const Lines& lines)
    {
        test::CAdvHarness fresh;
        ASSERT_TRUE(fresh.Compile("<main>" + body + "</main>")) << body;
        Lines expected = lines;
        expected.push_back("END");
        EXPECT_EQ(fresh.Main(), expected) << body;
    }

    test::CAdvHarness h;
};

TEST_F(AdvCompilerTest, EachElementCompilesToItsCommandsWithDefaults)
{
    struct Case {
        const char* body;
        Lines lines;
    };
    const Case cases[] = {
        {"<msg side=\"RIGHT\" chara=\"FACE_MIRETH\" face=\"NORMAL\">A</msg>",
         {"PUSH 1", "PUSH 1", "PUSH -1", "PUSH 0", "PUSH 0", "CALL 0"}},
        {"<msg side=\"LEFT\" chara=\"NOBODY\" face=\"X\" mask=\"true\">A</msg>",
         {"PUSH 0", "PUSH -1", "PUSH -1", "PUSH 0", "PUSH 1", "CALL 0"}},
        {"<state side=\"RIGHT\" ctrl=\"VISIBLE\" flag=\"true\"/>", {"PUSH 1", "WINDOW 2 1"}},
        {"<state side=\"LEFT\" ctrl=\"INVALID\"/>", {"PUSH 0", "WINDOW 1 0"}},
        {"<wait frame=\"30\"/>", {"PUSH 30", "CALL 6"}},
        {"<wait kind=\"INPUT\"/>", {"CALL 2"}},
        {"<wait kind=\"BGM\"/>", {"CALL 3"}},
        {"<wait kind=\"SE\"/>", {"CALL 5"}},
        {"<wait kind=\"FADE\"/>", {"CALL 5"}},
        {"<back id=\"NO_SUCH_PLACE\"/>", {"PUSH -1", "CALL 1"}},
        {"<bgm ctrl=\"PLAY\" id=\"TITLE\"/>", {"PUSH 0", "BGM 1"}},
        {"<bgm ctrl=\"FADE_OUT\" fade=\"30\"/>", {"PUSH 30", "BGM 4"}},
        // The sound effects' own plays mean nothing to the music: the command alone, no operand.
        {"<bgm ctrl=\"PLAY_L\" id=\"TITLE\"/>", {"BGM 6"}},
        {"<bgm ctrl=\"PLAY_N\" id=\"TITLE\"/>", {"BGM 7"}},
        {"<bgm ctrl=\"PLAY_LN\" id=\"TITLE\" fade=\"30\"/>", {"BGM 8"}},
        {"<se ctrl=\"PLAY\" id=\"SE_DECIDE\"/>", {"PUSH 1", "SE 1"}},
        {"<se ctrl=\"WAIT\" id=\"SE_DECIDE\"/>", {"PUSH 1", "CALL 4"}},
        {"<fade ctrl=\"FADE_OUT\" frame=\"15\"/>", {"PUSH 1", "PUSH 15", "PUSH 0", "FADE"}},
        {"<fade ctrl=\"FADE_IN\" frame=\"20\" color=\"RED\"/>", {"PUSH 0", "PUSH 20", "PUSH 2", "FADE"}},
        {"<next id=\"NO_CHAPTER\"/>", {"NEXT -1"}},
        {"<scenario type=\"MEKAVORNA\"/>", {"PUSH 1", "CALL 8"}},
        {"<valid ctrl=\"CLEAR\"/>", {"VALID 2"}},
        {"<valid ctrl=\"ADD\"><chara id=\"PLAYER_MIRETH\"/><chara id=\"GHOST\"/><chara id=\"PLAYER_DOVAN\"/></valid>",
         {"PUSH -1", "PUSH 1", "PUSH 0", "VALID 0"}},
        {"<train id=\"PLAYER_DOVAN\" kind=\"EXP\" value=\"1200\"/>", {"TRAIN 0 0 1 1200 -1"}},
        {"<train id=\"PLAYER_DOVAN\" kind=\"KILL\" type=\"ABS\" value=\"7\" max=\"9\"/>", {"TRAIN 0 1 0 7 9"}},
        {"<train id=\"PLAYER_DOVAN\" kind=\"CHANGE\" value=\"PLAYER_MIRETH\"/>", {"TRAIN 0 2 1 1 -1"}},
        {"<train_all ctrl=\"SUB\" kind=\"EXP\" value=\"500\"><chara id=\"PLAYER_DOVAN\"/><chara id=\"PLAYER_MIRETH\"/>"
         "</train_all>",
         {"TRAIN_ALL 0,1, 1 0 1 500 -1"}},
        {"<item_ctrl><item id=\"MEDI\" value=\"2\"/><item id=\"BP\" value=\"500\"/><item id=\"PELTAN\" value=\"1\"/>"
         "</item_ctrl>",
         {"PUSH 2", "PUSH 0", "PUSH 500", "PUSH 28", "PUSH 1", "PUSH 29", "PUSH 3", "PUSH 0", "CALL 9"}},
        {"<item_ctrl ctrl=\"DEL\"><item id=\"BP\" value=\"5\"/></item_ctrl>",
         {"PUSH 5", "PUSH 28", "PUSH 1", "PUSH 1", "CALL 9"}},
    };
    for (const Case& c : cases)
        ExpectMain(c.body, c.lines);
}

// A <train> value is an integer, or a character key for CHANGE and COPY: any other value is a
// syntax error, as a mistyped frame count of <wait> is, and ends the compilation before it.
TEST_F(AdvCompilerTest, ATrainValueThatIsNotAnIntegerEndsTheCompilation)
{
    const char* values[] = {"1O", "abc", "", "12 x", "99999999999999999999", "PLAYER_MIRETH"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        test::CAdvHarness fresh;
        EXPECT_FALSE(fresh.Compile(std::string("<main><wait frame=\"1\"/><train id=\"PLAYER_DOVAN\" kind=\"KILL\" "
                                               "type=\"ABS\" value=\"") +
                                   value + "\"/><wait frame=\"2\"/></main>"));
        EXPECT_EQ(fresh.Main(), (Lines{"PUSH 1", "CALL 6"}));
    }
    // Integers keep their full range and sign; blanks around them are dropped.
    ExpectMain("<train id=\"PLAYER_DOVAN\" kind=\"EXP\" value=\" -3000000000 \"/>", {"TRAIN 0 0 1 -3000000000 -1"});
    ExpectMain("<train id=\"PLAYER_DOVAN\" kind=\"COPY\" value=\"GHOST\"/>", {"TRAIN 0 3 1 -1 -1"});
}

// A sound effect names its sound: an <se> without id is a syntax error and ends the compilation
// before it, whatever its control.
TEST_F(AdvCompilerTest, ASoundEffectWithoutIdEndsTheCompilation)
{
    for (const char* ctrl : {"PLAY", "STOP", "WAIT"}) {
        SCOPED_TRACE(ctrl);
        test::CAdvHarness fresh;
        EXPECT_FALSE(fresh.Compile(std::string("<main><wait frame=\"1\"/><se ctrl=\"") + ctrl +
                                   "\"/><wait frame=\"2\"/></main>"));
        EXPECT_EQ(fresh.Main(), (Lines{"PUSH 1", "CALL 6"}));
    }
}

TEST_F(AdvCompilerTest, TextsDropBlanksAndCountAcrossFunctions)
{
    ASSERT_TRUE(h.Compile("<fun name=\"A\"><msg side=\"LEFT\" chara=\"FACE_DOVAN\" face=\"N\"> one two\\nthree "
                          "<!-- note --></msg></fun>"
                          "<main><msg side=\"LEFT\" chara=\"FACE_DOVAN\" face=\"N\">second</msg><call name=\"A\"/></main>"));
    EXPECT_EQ(h.ctx.GetMessageText(0), "onetwo\nthree");
    EXPECT_EQ(h.ctx.GetMessageText(1), "second");
    EXPECT_EQ(h.ctx.GetMessageText(2), "");
    EXPECT_EQ(h.Main()[3], "PUSH 1"); // the text index of the second message
}

TEST_F(AdvCompilerTest, FunctionIdsCallsBeforeDefinitionAndDuplicates)
{
    ASSERT_TRUE(h.Compile("<fun name=\"EARLY\"><call name=\"LATE\"/></fun><fun name=\"LATE\"><wait frame=\"1\"/></fun>"
                          "<fun name=\"EARLY\"><wait frame=\"2\"/></fun>"
                          "<main><call name=\"EARLY\"/><call name=\"LATE\"/></main>"));
    EXPECT_EQ(h.table->FunctionNames().Find("EARLY"), 12);
    EXPECT_EQ(h.table->FunctionNames().Find("LATE"), 13);
    EXPECT_EQ(test::Describe(h.table->FindFunction(12)), (Lines{"CALL -1", "END"})); // the first definition stays
    EXPECT_EQ(test::Describe(h.table->FindFunction(13)), (Lines{"PUSH 1", "CALL 6", "END"}));
    EXPECT_EQ(h.table->FindFunction(14), nullptr);
    EXPECT_EQ(h.Main(), (Lines{"CALL 12", "CALL 13", "END"}));
}

TEST_F(AdvCompilerTest, ASyntaxErrorKeepsWhatCameBefore)
{
    EXPECT_FALSE(h.Compile("<fun name=\"A\"><wait frame=\"1\"/></fun><main><wait frame=\"2\"/><bogus/></main>"));
    EXPECT_NE(h.table->FindFunction(12), nullptr);
    EXPECT_EQ(h.Main(), (Lines{"PUSH 2", "CALL 6"}));
}

TEST_F(AdvCompilerTest, CondDecidesOverTheStoreAtCompileTime)
{
    CProgressStore& store = h.root.progress;
    store.SetFlag("MET_MESSENGER", 2);
    store.Summary().ints[CProgressSummary::kLead] = 1;
    auto entry = orvascoEngine::ref_ptr<CScenarioEntry>(new CScenarioEntry, true);
    entry->chapter = 5;
    entry->normal = 30;
    h.ctx.sharedEntry = entry;

    struct Case {
        const char* test;
        int proficiency;
        bool holds;
    };
    const Case cases[] = {
        {"flag=\"MET_MESSENGER\" value=\"2\"", 0, true},  {"flag=\"MET_MESSENGER\" value=\"1\"", 0, false},
        {"flag=\"MECHVORNA_IN\" value=\"-1\"", 0, true},  {"flag=\"UNLISTED\" value=\"-1\"", 0, true},
        {"hero=\"MIRETH\"", 0, true},                     {"hero=\"DOVAN\"", 0, false},
        {"expert=\"NORMAL\"", 29, true},                  {"expert=\"NORMAL\"", 30, false},
        {"expert=\"HARD\"", 30, true},                    {"expert=\"HARD\"", 29, false},
        {"expert=\"HEAVY\"", 100, false},                 {"expert=\"HELL\"", 100, false},
        {"expert=\"ALL_BEFORE\"", 4, true},               {"expert=\"ALL_BEFORE\"", 5, false},
        {"expert=\"ALL_BEFORE\"", 50, true},              {"expert=\"ALL_AFTER\"", 5, true},
        {"expert=\"ALL_AFTER\"", 4, false},               {"expert=\"OVER_45\"", 45, true},
        {"expert=\"OVER_45\"", 44, false},
    };
    for (const Case& c : cases) {
        test::CAdvHarness fresh;
        fresh.root.progress.SetFlag("MET_MESSENGER", 2);
        fresh.root.progress.Summary().ints[CProgressSummary::kLead] = 1;
        fresh.root.progress.Summary().ints[CProgressSummary::kProficiency] = c.proficiency;
        fresh.ctx.sharedEntry = entry;
        ASSERT_TRUE(fresh.Compile(std::string("<main><cond ") + c.test +
                                  "><wait frame=\"7\"/></cond>"
                                  "<wait frame=\"9\"/></main>"))
            << c.test;
        Lines expected = c.holds ? Lines{"PUSH 7", "CALL 6", "PUSH 9", "CALL 6", "END"}
                                 : Lines{"PUSH 9", "CALL 6", "END"};
        EXPECT_EQ(fresh.Main(), expected) << c.test << " at " << c.proficiency;
    }
    // Nesting works inside a block that holds; a failing block skips to its first "</cond>".
    h.root.progress.Summary().ints[CProgressSummary::kLead] = 1;
    ASSERT_TRUE(h.Compile("<main><cond hero=\"MIRETH\"><cond hero=\"DOVAN\"><wait frame=\"1\"/></cond>"
                          "<cond hero=\"MIRETH\"><wait frame=\"2\"/></cond></cond></main>"));
    EXPECT_EQ(h.Main(), (Lines{"PUSH 2", "CALL 6", "END"}));
}

TEST_F(AdvCompilerTest, ASyntaxErrorEndsTheCompilationInsideAHoldingBlockAsOutside)
{
    testfixture::TempFolder folder;
    struct Case {
        const char* what;
        const char* body;
        const char* bad;  // where the log says the file stops
    };
    const Case cases[] = {
        {"outside", "<wait frame=\"1\"/><wait frame=\"x\"/><wait frame=\"2\"/>", "<wait frame=\"x\""},
        {"in a holding block", "<cond hero=\"MIRETH\"><wait frame=\"1\"/><wait frame=\"x\"/><wait frame=\"2\"/>"
                               "</cond><wait frame=\"3\"/>", "<wait frame=\"x\""},
        {"nested", "<cond hero=\"MIRETH\"><cond hero=\"MIRETH\"><wait frame=\"1\"/><bogus/></cond></cond>"
                   "<wait frame=\"3\"/>", "<bogus/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CAdvHarness fresh;
        fresh.root.progress.Summary().ints[CProgressSummary::kLead] = 1;
        const std::string text = std::string("<?xml version=\"1.0\"?><adv><main>") + c.body + "</main></adv>";
        folder.Write("adv.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
        testfixture::ScopedLogCapture log;
        LoadAdvScript(*fresh.table, folder.Path("adv.txt"), fresh.ctx);
        // What came before the error stays; nothing after it is compiled, not even the END.
        EXPECT_EQ(fresh.Main(), (Lines{"PUSH 1", "CALL 6"}));
        ASSERT_EQ(log.Texts().size(), 1u);
        // The place where the grammar failed (the value of a wait that is no number, the name of
        // an element it does not know), not of the <main> that gave way with it.
        const std::size_t bad = text.find(c.bad) + (c.bad[1] == 'w' ? std::strlen("<wait frame=\"") : 0);
        const std::string place = "parse stopped at line 1, column " + std::to_string(bad + 1) + " at \"" +
                                  (c.bad[1] == 'w' ? "x\": expected a number" : "<bogus\"");
        EXPECT_NE(log.Texts()[0].find(place), std::string::npos) << log.Texts()[0];
    }
    // Blocks that hold and close keep nesting right however many there are.
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "<cond hero=\"MIRETH\"><wait frame=\"1\"/></cond>";
    h.root.progress.Summary().ints[CProgressSummary::kLead] = 1;
    ASSERT_TRUE(h.Compile("<main>" + many + "<cond hero=\"MIRETH\"><wait frame=\"2\"/></cond></main>"));
    EXPECT_EQ(h.Main().size(), 83u);
    EXPECT_EQ(h.Main()[80], "PUSH 2");
}

// The log names the line and column of the stop in the file as written (CR LF lines): where
// the grammar failed (the letter in a number, the misspelt element name), or the end of a file
// cut inside <main>.
TEST_F(AdvCompilerTest, AStopIsLoggedWithItsLineAndColumn)
{
    testfixture::TempFolder folder;
    struct Case {
        const char* what;
        const char* text;
        const char* place;
        bool whole;
    };
    const Case cases[] = {
        {"a mistyped value", "<?xml version=\"1.0\"?>\r\n<adv>\r\n<main>\r\n  <wait frame=\"1\"/>\r\n"
                             "  <wait frame=\"1O\"/>\r\n</main>\r\n</adv>\r\n",
         "line 5, column 17 at \"O\": expected '\"'", false},
        {"a cut <main>", "<?xml version=\"1.0\"?>\r\n<adv>\r\n<main>\r\n<wait frame=\"1\"/>\r\n",
         "line 4, column 18", false},
        {"a mistyped element name", "<?xml version=\"1.0\"?>\r\n<adv>\r\n<main>\r\n\t<wiat frame=\"1\"/>\r\n</main>\r\n"
                                    "</adv>\r\n",
         "line 4, column 2", false},
        {"a misspelt sound control", "<?xml version=\"1.0\"?>\r\n<adv>\r\n<main>\r\n  <bgm ctrl=\"PLAI\"/>\r\n"
                                     "</main>\r\n</adv>\r\n",
         "line 4, column 14 at \"PLAI\": expected one of STOP, PLAY, PAUSE, REPLAY, FADE_OUT, FADE_IN, PLAY_L, "
         "PLAY_N, PLAY_LN, WAIT;",
         false},
        // A section that fails skips to the end of the file looking for its "</cond>".
        {"a failing section never closed", "<?xml version=\"1.0\"?>\r\n<adv>\r\n<main>\r\n  <cond expert=\"HEAVY\">"
                                           "<wait frame=\"1\"/>\r\n</main>\r\n</adv>\r\n",
         "line 6, column 7 at the end of the text: expected \"</cond>\";", false},
        {"whole", "<?xml version=\"1.0\"?>\r\n<adv>\r\n<main>\r\n<wait frame=\"1\"/>\r\n</main>\r\n</adv>\r\n",
         nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CAdvHarness fresh;
        folder.Write("adv.txt", std::vector<std::uint8_t>(c.text, c.text + std::strlen(c.text)));
        testfixture::ScopedLogCapture log;
        EXPECT_EQ(LoadAdvScript(*fresh.table, folder.Path("adv.txt"), fresh.ctx), c.whole);
        if (c.whole) {
            EXPECT_TRUE(log.Texts().empty());
            continue;
        }
        ASSERT_EQ(log.Texts().size(), 1u);
        EXPECT_NE(log.Texts()[0].find("adv.txt\": parse stopped at " + std::string(c.place)), std::string::npos)
            << log.Texts()[0];
    }
}

// A name that is not found is logged with what it should have named, the name itself, the file
// and the line it is on: a background, a trained character, the character a record moves to.
TEST_F(AdvCompilerTest, AnUnknownNameIsLoggedWithItsFileAndLine)
{
    const struct {
        const char* element;
        std::vector<std::string> logged;
    } rows[] = {
        {"<back id=\"NOWHERE\"/>", {"unknown background \"NOWHERE\""}},
        {"<train id=\"NOBODY\" kind=\"KILL\" value=\"1\"/>", {"unknown character \"NOBODY\""}},
        {"<train id=\"NOBODY\" kind=\"CHANGE\" value=\"NOONE\"/>",
         {"unknown character \"NOBODY\"", "unknown character \"NOONE\""}},
    };
    for (const auto& r : rows) {
        testfixture::TempFolder folder;
        const std::string text = "<?xml version=\"1.0\"?>\r\n<adv>\r\n<main>\r\n  " + std::string(r.element) +
                                 "\r\n</main>\r\n</adv>\r\n";
        const std::string path = folder.Write("adv.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
        test::CAdvHarness fresh;
        testfixture::ScopedLogCapture log;
        EXPECT_TRUE(LoadAdvScript(*fresh.table, path, fresh.ctx)) << r.element;
        ASSERT_EQ(log.Texts().size(), r.logged.size()) << r.element;
        for (std::size_t i = 0; i < r.logged.size(); ++i)
            EXPECT_NE(log.Texts()[i].find(r.logged[i] + " in file \"" + path + "\", line 4, column "), std::string::npos)
                << log.Texts()[i];
    }
}

// A message's face is looked up for any known speaker, the first of the face map included: a
// face the speaker lacks is one log line with its place; an unknown speaker is logged alone.
TEST_F(AdvCompilerTest, AMessagesUnknownFaceIsLoggedForEveryKnownSpeaker)
{
    const struct {
        const char* chara;
        std::vector<std::string> logged;
    } rows[] = {
        {"FACE_DOVAN", {"unknown face \"GRIMACE\""}},  // face number 0
        {"FACE_MIRETH", {"unknown face \"GRIMACE\""}},
        {"NOBODY", {"unknown speaker \"NOBODY\""}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.chara);
        testfixture::TempFolder folder;
        const std::string text = std::string("<?xml version=\"1.0\"?>\r\n<adv>\r\n<main>\r\n  <msg side=\"LEFT\" chara=\"") +
                                 r.chara + "\" face=\"GRIMACE\">x</msg>\r\n</main>\r\n</adv>\r\n";
        const std::string path = folder.Write("adv.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
        test::CAdvHarness fresh;
        testfixture::ScopedLogCapture log;
        EXPECT_TRUE(LoadAdvScript(*fresh.table, path, fresh.ctx));
        ASSERT_EQ(log.Texts().size(), r.logged.size());
        for (std::size_t i = 0; i < r.logged.size(); ++i)
            EXPECT_NE(log.Texts()[i].find(r.logged[i] + " in file \"" + path + "\", line 4, column "), std::string::npos)
                << log.Texts()[i];
    }
}

TEST_F(AdvCompilerTest, IncludesShareTheTableAndACycleIsRefused)
{
    testfixture::TempFolder folder;
    std::string a = folder.Path("a.txt"), b = folder.Path("b.txt");
    auto write = [&](const std::string& name, const std::string& text) {
        folder.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    };
    write("a.txt", "<?xml version=\"1.0\"?><adv><include src=\"" + b +
                       "\"/><fun name=\"FROM_A\"><msg side=\"LEFT\" chara=\"FACE_DOVAN\" face=\"N\">a</msg></fun>"
                       "<main><call name=\"FROM_B\"/><call name=\"FROM_A\"/></main></adv>");
    write("b.txt", "<?xml version=\"1.0\"?><adv><include src=\"" + a +
                       "\"/><fun name=\"FROM_B\"><msg side=\"LEFT\" chara=\"FACE_DOVAN\" face=\"N\">b</msg></fun></adv>");
    LoadAdvScript(*h.table, a, h.ctx);
    EXPECT_EQ(h.table->FunctionNames().Find("FROM_B"), 12);
    EXPECT_EQ(h.table->FunctionNames().Find("FROM_A"), 13);
    EXPECT_EQ(h.ctx.GetMessageText(0), "b");
    EXPECT_EQ(h.ctx.GetMessageText(1), "a");
    EXPECT_EQ(h.Main(), (Lines{"CALL 12", "CALL 13", "END"}));
}

TEST_F(AdvCompilerTest, AMissingFileCompilesNothing)
{
    LoadAdvScript(*h.table, "/nonexistent/adv.txt", h.ctx);
    EXPECT_EQ(h.table->FindFunction(kAdvMain), nullptr);
    EXPECT_TRUE(h.ctx.texts.empty());
}

// A fan-out of includes: each of twelve files includes the next one twice, so reading them all
// would read the last one 2048 times and 4095 files in all. One load reads 256 files and
// refuses the rest with one log line.
TEST_F(AdvCompilerTest, AFanOutOfIncludesStopsAtTheLoadsCountOfFiles)
{
    testfixture::TempFolder folder;
    std::string next;
    for (int i = 11; i >= 0; --i) {
        std::string includes = next.empty() ? "" : "<include src=\"" + next + "\"/><include src=\"" + next + "\"/>";
        std::string text = "<?xml version=\"1.0\"?><adv>" + includes + "</adv>";
        next = folder.Write("fan" + std::to_string(i) + ".txt", std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    testfixture::ScopedLogCapture log;
    EXPECT_FALSE(LoadAdvScript(*h.table, next, h.ctx)) << "not every included file was read";
    int cut = 0;
    for (const std::string& line : log.Texts())
        cut += line.find("has read 256 files") != std::string::npos;
    EXPECT_EQ(cut, 1) << log.Texts().size() << " lines";
}

} // namespace
} // namespace VDR
