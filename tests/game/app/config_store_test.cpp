/*
 * Checks how a key table is read from XML-like text, and what is left in it when the text is
 * damaged. The first tests hand strings straight to ParseConfig and look at both its result and
 * the table, because a failed parse still leaves the entries filed before the stop. TrimValueEnd
 * is tested on its own, on plain strings. The ConfigFiles tests write real files and go through
 * LoadConfig, where a stop is seen in the captured log instead of a return value.
 */
#include "game/app/config_store.h"

#include <gtest/gtest.h>

#include "game/defs/skip_comment.h"
#include "tests/engine/files/files_fixture.h"
#include "tests/engine/runtime/runtime_test_support.h"

namespace {

using VDR::CConfigStore;

const char kHeader[] = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>";

TEST(ConfigStore, ParsesEntriesInOrder)
{
    CConfigStore table;
    EXPECT_TRUE(VDR::ParseConfig(&table, std::string(kHeader) +
                                             "<config>\r\n"
                                             "  <confinfo id=\"TITLE_GUI\" src=\"data1/gui/title.xml\"/>\n"
                                             "  <confinfo id=\"DEMO\"\tsrc=\"data1/demo.xml\" />\n"
                                             "</config>"));
    EXPECT_EQ(table.Get("TITLE_GUI"), "data1/gui/title.xml");
    EXPECT_EQ(table.Get("DEMO"), "data1/demo.xml");
    // Numbers follow file order from 0: TITLE_GUI is 0, DEMO is 1.
    EXPECT_EQ(table.GetById(1), "data1/demo.xml");
    EXPECT_EQ(table.Get("MISSING"), "");
    EXPECT_EQ(table.Get("title_gui"), ""); // keys compare byte for byte
}

TEST(ConfigStore, DuplicateIdKeepsTheFirst)
{
    CConfigStore table;
    VDR::ParseConfig(&table, std::string(kHeader) +
                                 "<config><confinfo id=\"SCENE_A\" src=\"first\"/>"
                                 "<confinfo id=\"SCENE_A\" src=\"second\"/>"
                                 "<confinfo id=\"SCENE_B\" src=\"b\"/></config>");
    EXPECT_EQ(table.Get("SCENE_A"), "first");
    // The repeated SCENE_A still uses up number 1, so SCENE_B has to resolve past it. If keys and
    // values fell out of step here, this lookup would give "second".
    EXPECT_EQ(table.Get("SCENE_B"), "b");
    EXPECT_EQ(table.GetById(1), "second"); // filed under a number no key reaches
}

TEST(ConfigStore, SrcBeforeIdStopsTheParseAndKeepsEarlierEntries)
{
    CConfigStore table;
    EXPECT_FALSE(VDR::ParseConfig(&table, std::string(kHeader) +
                                              "<config><confinfo id=\"A\" src=\"a\"/>"
                                              "<confinfo src=\"b\" id=\"B\"/>"
                                              "<confinfo id=\"C\" src=\"c\"/></config>"));
    EXPECT_EQ(table.Get("A"), "a");
    // An entry with its attributes in the wrong order files nothing, and the well-formed C after
    // it is not reached either.
    EXPECT_EQ(table.Get("B"), "");
    EXPECT_EQ(table.Get("C"), "");
}

TEST(ConfigStore, AnEntryWithoutItsCloseEndsTheParse)
{
    // B's attributes match, so its key and value are filed as they are read; its ">" is no "/>",
    // so the entry, the list and the parse end there: C is never read.
    for (const char* close : {">", ""}) {
        SCOPED_TRACE(std::string("B closed by \"") + close + "\"");
        CConfigStore table;
        EXPECT_FALSE(VDR::ParseConfig(&table, std::string(kHeader) + "<config><confinfo id=\"A\" src=\"a\"/>" +
                                                  "<confinfo id=\"B\" src=\"b\"" + close +
                                                  "<confinfo id=\"C\" src=\"c\"/></config>"));
        EXPECT_EQ(table.Get("A"), "a");
        EXPECT_EQ(table.Get("B"), "b");
        EXPECT_EQ(table.Get("C"), "");
        // A is number 0 and B is 1, so 2 is the number C would have had.
        EXPECT_EQ(table.GetById(2), "");
    }
}

TEST(ConfigStore, CommentsAndBlanks)
{
    struct Case {
        const char* what;
        const char* body;
        const char* key;
        const char* value;
    };
    // The first row asks for the entry after the comment, to show that reading goes on past it.
    // The blanks row pads both id and src, since both are trimmed. In the last row the comment's
    // closing mark is the end of "--->", so the dashes before it must not end or break the
    // comment.
    const Case cases[] = {
        {"between entries", "<confinfo id=\"X\" src=\"x\"/><!-- a comment --><confinfo id=\"K\" src=\"v\"/>", "K", "v"},
        {"between attributes", "<confinfo id=\"K\"<!-- between -->src=\"v\"/>", "K", "v"},
        {"blanks inside the quotes", "<confinfo id=\"  K \" src=\"\t two words  \"/>", "K", "two words"},
        {"comment at the ends of a value", "<confinfo id=\"K\" src=\"<!--x--> v <!--y-->\"/>", "K", "v"},
        {"comment inside a value stays", "<confinfo id=\"K\" src=\"a<!--x-->b\"/>", "K", "a<!--x-->b"},
        {"comment with dashes", "<!-- - -- ---><confinfo id=\"K\" src=\"v\"/>", "K", "v"},
    };
    for (const Case& c : cases) {
        // A new table for each row: the rows reuse the key K and the first entry of a key wins, so
        // a shared table would keep answering with an earlier row's value.
        CConfigStore table;
        EXPECT_TRUE(VDR::ParseConfig(&table, std::string(kHeader) + "<config>" + c.body + "</config>")) << c.what;
        EXPECT_EQ(table.Get(c.key), c.value) << c.what;
    }
    // An unterminated comment is not skipped: the parse ends there.
    CConfigStore table;
    EXPECT_FALSE(VDR::ParseConfig(&table, std::string(kHeader) +
                                              "<config><confinfo id=\"A\" src=\"a\"/><!-- open"
                                              "<confinfo id=\"B\" src=\"b\"/></config>"));
    EXPECT_EQ(table.Get("A"), "a");
    EXPECT_EQ(table.Get("B"), "");
    // Blanks around the equals sign do not match.
    CConfigStore spaced;
    VDR::ParseConfig(&spaced, std::string(kHeader) + "<config><confinfo id = \"A\" src=\"a\"/></config>");
    EXPECT_EQ(spaced.Get("A"), "");
}

TEST(TrimValueEnd, DropsTrailingBlanksAndComments)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Trimming repeats until neither a blank nor a comment is left at the end, so "a<!--x-->
    // <!--y-->" comes down to "a". A comment starts at its first opening mark: "a<!-- <!-- -->"
    // gives "a", not "a<!--". A closing mark with no opening one is ordinary text and stays.
    const Case cases[] = {
        {"abc", "abc"},        {"abc \t", "abc"},          {"a <!-- x -->", "a"},
        {"a<!--x--> <!--y-->", "a"}, {"a<!--x-->b", "a<!--x-->b"}, {"a -->", "a -->"},
        {"a<!-- <!-- -->", "a"},      {"", ""},                    {"<!---->", ""},
    };
    for (const Case& c : cases) {
        std::string value = c.in;
        VDR::TrimValueEnd(&value);
        EXPECT_EQ(value, c.out) << c.in;
    }
}

class ConfigFiles : public vdr_test::TempBase {};

TEST_F(ConfigFiles, LoadConfigJoinsLinesWithoutSeparators)
{
    // The line breaks fall inside the tag name and inside the src value. Only joining with nothing
    // between gives "<confinfo" and "data1/map.xml"; a blank put in at the joins would spoil both.
    vdr_test::WriteFileBytes(root / "data1" / "config.xml",
                             vdr_test::Bytes(std::string(kHeader) + "\r\n<config>\r\n<conf\r\ninfo id=\"MAP\" src=\"data1/\r\n"
                                                                     "map.xml\"/>\r\n</config>\r\n"));
    CConfigStore table;
    VDR::LoadConfig(&table, "data1/config.xml");
    EXPECT_EQ(table.Get("MAP"), "data1/map.xml");

    CConfigStore empty;
    VDR::LoadConfig(&empty, "data1/none.xml");
    EXPECT_EQ(empty.Get("MAP"), "");
}

// A damaged key file keeps the keys before the damage and says, in one line, where its
// reading stopped: the file, the line and column as written (from 1) and the word there.
TEST_F(ConfigFiles, ADamagedKeyFileIsLoggedWithTheLineColumnAndWord)
{
    const std::string head = std::string(kHeader) + "\r\n<config>\r\n<confinfo id=\"A\" src=\"a\"/>\r\n";
    struct Case {
        const char* what;
        std::string rest;
        const char* where;
    };
    const Case cases[] = {
        {"attributes in the wrong order",
         "\t<confinfo src=\"b\" id=\"B\"/>\r\n<confinfo id=\"C\" src=\"c\"/>\r\n</config>\r\n",
         "line 4, column 2, at \"<confinfo\""},
        {"a word that is no element, after a double-byte one",
         "  \x95\x5c <confinfo id=\"B\" src=\"b\"/>\r\n</config>\r\n", "line 4, column 3, at \"\x95\x5c\""},
        {"an element broken over two lines, then damaged",
         "<conf\r\ninfo id=\"B\" src=\"b\"/><confinfo id=\"C\"/>\r\n</config>\r\n",
         "line 5, column 22, at \"<confinfo\""},
        {"no closing element", "<confinfo id=\"B\" src=\"b\"/>", "line 4, column 27, at the end of the file"},
        // The word keeps no half character and does not run on into the next line.
        {"a word ending in a lone lead byte at the line's end",
         "oops\x95\r\n<confinfo id=\"B\" src=\"b\"/>\r\n</config>\r\n", "line 4, column 1, at \"oops\";"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vdr_test::WriteFileBytes(root / "data1" / "config.xml", vdr_test::Bytes(head + c.rest));
        // Opened for each case, after the file is written, so that the count below covers this
        // load alone.
        orvascoEngine::test::CScopedLogCapture log;
        CConfigStore table;
        VDR::LoadConfig(&table, "data1/config.xml");
        EXPECT_EQ(table.Get("A"), "a");
        EXPECT_EQ(table.Get("C"), "");
        const std::vector<std::string> texts = log.Texts();
        // Must be an ASSERT, as texts[0] is read next.
        ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
        EXPECT_NE(texts[0].find("\"data1/config.xml\""), std::string::npos) << texts[0];
        EXPECT_NE(texts[0].find(c.where), std::string::npos) << texts[0];
    }
    // A whole file, and a missing one (its loaders say what is missing), log nothing here.
    vdr_test::WriteFileBytes(root / "data1" / "config.xml", vdr_test::Bytes(head + "</config>\r\n"));
    orvascoEngine::test::CScopedLogCapture log;
    CConfigStore table;
    VDR::LoadConfig(&table, "data1/config.xml");
    VDR::LoadConfig(&table, "data1/none.xml");
    // The second load found no file and left the entry from the first in place.
    EXPECT_EQ(table.Get("A"), "a");
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
}

} // namespace
