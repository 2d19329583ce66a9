// The reading frame shared by every definition grammar, shown on the sprite grammar: how
// attributes, values, comments, line ends and NUL bytes read; the shared keyword tables; and the
// bounds on includes, shown on the four kinds that include (GUI, symbol, sprite, plane).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/data_file.h"
#include "game/defs/definition_keywords.h"
#include "game/defs/definition_reader.h"
#include "game/defs/skip_comment.h"
#include "game/gui/gui_def.h"
#include "game/defs/sprite_db.h"
#include "game/gui/symbol_manager.h"
#include "engine/core/sjis_text.h"
#include "platform/fake_file_system.h"
#include "tests/engine/draw/planes/planes_test_support.h"
#include "tests/engine/files/scoped_base_folder.h"

namespace {

using namespace VDR;

struct FrameCase {
    const char* name;
    std::string text;
    const char* sprite;  // the sprite expected to be filed (nullptr: none)
    int left;            // its rectangle's left
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

std::string Sprite(const std::string& nameAttr, const std::string& rect)
{
    return "<sprite " + nameAttr + "><plane name=\"p\"/><rect " + rect + "/></sprite>";
}

std::string File(const std::string& body) { return "<spritedef>" + body + "</spritedef>"; }

const std::string kRect = "left=\"1\" top=\"2\" right=\"3\" bottom=\"4\"";

class ReadingFrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(ReadingFrameTest, ReadsSpriteFile)
{
    const FrameCase& c = GetParam();
    testfixture::TempFolder folder;
    CSpriteDb db;
    db.LoadByName(folder.Write("s.xml", {c.text.begin(), c.text.end()}));
    if (!c.sprite) {
        EXPECT_TRUE(db.Sprites().empty());
        return;
    }
    ASSERT_NE(db.FindSpriteId(c.sprite), -1) << "names: " << db.Sprites().size();
    SpriteRecord record;
    db.FindByName(c.sprite, &record);
    EXPECT_EQ(record.rect.left, c.left);
    EXPECT_EQ(record.rect.bottom, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ReadingFrameTest,
    testing::Values(
        FrameCase{"Plain", File(Sprite("name=\"s\"", kRect)), "s", 1},
        FrameCase{"BlanksBeforeClose", File("<sprite  name=\"s\" ><plane  name=\"p\" /><rect " + kRect + "  /></sprite>"),
                  "s", 1},
        FrameCase{"BlanksAroundEquals", File(Sprite("name = \"s\"", kRect)), nullptr, 0},
        FrameCase{"PlusSign", File(Sprite("name=\"s\"", "left=\"+5\" top=\"2\" right=\"3\" bottom=\"4\"")), "s", 5},
        FrameCase{"MinusSign", File(Sprite("name=\"s\"", "left=\"-5\" top=\"2\" right=\"3\" bottom=\"4\"")), "s", -5},
        FrameCase{"BlanksInsideNumberQuotes", File(Sprite("name=\"s\"", "left=\" 7 \" top=\"2\" right=\"3\" bottom=\"4\"")),
                  "s", 7},
        FrameCase{"DecimalPoint", File(Sprite("name=\"s\"", "left=\"1.5\" top=\"2\" right=\"3\" bottom=\"4\"")), nullptr, 0},
        FrameCase{"TooLarge", File(Sprite("name=\"s\"", "left=\"2147483648\" top=\"2\" right=\"3\" bottom=\"4\"")),
                  nullptr, 0},
        // The smallest int reads; the sprite reader then holds a coordinate in its range.
        FrameCase{"Smallest", File(Sprite("name=\"s\"", "left=\"-2147483648\" top=\"2\" right=\"3\" bottom=\"4\"")),
                  "s", -kMaxDefinitionCoordinate},
        FrameCase{"NoDigits", File(Sprite("name=\"s\"", "left=\"\" top=\"2\" right=\"3\" bottom=\"4\"")), nullptr, 0},
        FrameCase{"TrimmedString", File(Sprite("name=\"  two words  \"", kRect)), "two words", 1},
        FrameCase{"TagAtLineEnd", "<spritedef><sprite\r\nname=\"s\"><plane name=\"p\"/><rect " + kRect +
                                      "/></sprite></spritedef>",
                  "s", 1},
        FrameCase{"LfLines", "<spritedef>\n<sprite name=\"s\">\n<plane name=\"p\"/><rect " + kRect +
                                 "/>\n</sprite>\n</spritedef>\n",
                  "s", 1},
        FrameCase{"CommentBetweenAttributes",
                  File("<sprite name=\"s\"><plane name=\"p\"/><rect left=\"1\" <!-- x --> top=\"2\" right=\"3\" "
                       "bottom=\"4\"/></sprite>"),
                  "s", 1},
        FrameCase{"CommentInsideValue", File(Sprite("name=\"a<!-- x -->b\"", kRect)), "a<!-- x -->b", 1},
        FrameCase{"CommentEndingValue", File(Sprite("name=\" ab <!-- x --> \"", kRect)), "ab", 1},
        FrameCase{"UnterminatedCommentKeepsEarlier",
                  "<spritedef>" + Sprite("name=\"s\"", kRect) + "<!-- " + Sprite("name=\"t\"", kRect) + "</spritedef>",
                  "s", 1},
        FrameCase{"Declaration", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n" + File(Sprite("name=\"s\"", kRect)),
                  "s", 1}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST(ReadingFrameTest, UnterminatedCommentStopsThere)
{
    CSpriteDb db;
    std::string text = "<spritedef>" + Sprite("name=\"s\"", kRect) + "<!-- " + Sprite("name=\"t\"", kRect) +
                       "</spritedef>";
    std::size_t stop = 0;
    EXPECT_FALSE(db.ParseSprites(text, "", &stop));
    EXPECT_EQ(db.FindSpriteId("t"), -1);
    // The offset is the end of the last element read: the comment follows it.
    EXPECT_EQ(text.compare(stop, 4, "<!--"), 0);
}

TEST(ReadingFrameTest, NulEndsTheText)
{
    testfixture::TempFolder folder;
    std::string text = "<spritedef>" + Sprite("name=\"s\"", kRect) + std::string(1, '\0') +
                       Sprite("name=\"t\"", kRect) + "</spritedef>";
    CSpriteDb db;
    db.LoadByName(folder.Write("s.xml", {text.begin(), text.end()}));
    EXPECT_NE(db.FindSpriteId("s"), -1);
    EXPECT_EQ(db.FindSpriteId("t"), -1);
}

// The skipper, written out, takes what the Spirit expression of its rule takes: a white-space
// byte, or "<!--" up to the first "-->" after it (an unclosed comment, nothing). Every text of up
// to six bytes from the symbols that make comments, a blank, a letter and a double-byte lead
// byte, skipped from its start as far as the steps go.
TEST(SkipperTest, TakesWhatItsRuleTakesOverEveryShortText)
{
    namespace sp = boost::spirit::classic;
    const auto rule = sp::space_p | (sp::str_p("<!--") >> *(sp::anychar_p - sp::str_p("-->")) >> sp::str_p("-->"));
    const char symbols[] = {' ', '<', '!', '-', '>', 'a', '\x82', '\t'};
    std::string text;
    int texts = 0;
    auto each = [&](auto& self, std::size_t length) -> void {
        const char* first = text.data();
        const char* last = first + text.size();
        const char* written = sp::parse(first, last, *skip_comment()).stop;
        const char* reference = sp::parse(first, last, *rule).stop;
        ASSERT_EQ(written - first, reference - first) << "\"" << text << "\"";
        ++texts;
        if (length == 6)
            return;
        for (char c : symbols) {
            text.push_back(c);
            self(self, length + 1);
            text.pop_back();
        }
    };
    each(each, 0);
    EXPECT_EQ(texts, 299593);
    // And as the skipper of a phrase parse: the same stops before and after a token.
    for (const char* t : {"  <!-- a -->x <!--->-->y", "<!---->x", "<!-->x-->y", "<!-- open x"}) {
        SCOPED_TRACE(t);
        const auto token = +sp::alpha_p;
        const sp::parse_info<const char*> written = sp::parse(t, *token, skip_comment());
        const sp::parse_info<const char*> reference = sp::parse(t, *token, rule);
        EXPECT_EQ(written.stop, reference.stop);
        EXPECT_EQ(written.hit, reference.hit);
    }
}

TEST(ReadDefinitionTextTest, JoinsLinesWithoutSeparators)
{
    testfixture::TempFolder folder;
    std::string raw = "ab\r\ncd\nef\r\n\r\ngh";
    std::string text;
    EXPECT_EQ(ReadDefinitionText(folder.Write("t.txt", {raw.begin(), raw.end()}), &text), 0);
    EXPECT_EQ(text, "abcdefgh");
    EXPECT_NE(ReadDefinitionText(folder.Path("missing.txt"), &text), 0);
    EXPECT_EQ(text, "");
}

// A definition file is text far smaller than the general cap: a larger file (here sparse, so
// it costs no disk) is refused before it is read, and a file of exactly the cap reads.
TEST(ReadDefinitionTextTest, AFileAboveTheTextCapIsRefusedUnread)
{
    testfixture::TempFolder folder;
    const std::string huge = folder.Write("huge.xml", {});
    std::filesystem::resize_file(huge, std::uint64_t{orvascoEngine::kMaxTextFileBytes} + 1);
    const std::string capped = folder.Write("capped.xml", {});
    std::filesystem::resize_file(capped, orvascoEngine::kMaxTextFileBytes);
    std::string text = "old";
    std::vector<std::size_t> lineStarts;
    EXPECT_EQ(ReadDefinitionText(huge, &text, &lineStarts), orvascoEngine::CDataFile::kTooLarge);
    EXPECT_TRUE(text.empty()) << text.size() << " bytes read";
    EXPECT_TRUE(lineStarts.empty());
    EXPECT_EQ(ReadDefinitionText(capped, &text), 0);
    EXPECT_EQ(text.size(), orvascoEngine::kMaxTextFileBytes);
}

// A file saved as UTF-8 reads on as CP932 and says so once, at its first line whose bytes are
// no CP932, with the words as they were meant; one that starts with a byte-order mark is left
// to the grammar, which stops there.
TEST(ReadDefinitionTextTest, AFileSavedAsUtf8IsNamedOnceAtItsFirstLineThatShowsIt)
{
    testfixture::TempFolder folder;
    // Line 2 is CP932 (a lead byte 0x8A then 0x58), line 3 UTF-8 that is CP932 by chance
    // (E8 A1, 97 E9, 81 93), line 4 UTF-8 that is not (the lead 8A meets '<'), line 5 too.
    const std::string raw = "<adv>\r\n<msg>\x8A\x58</msg>\r\n<msg>\xE8\xA1\x97\xE9\x81\x93</msg>\r\n"
                            "  <msg>\xE7\x81\xAF\xE3\x82\x8A</msg>\r\n<msg>\xE7\x81\xAF\xE3\x82\x8A</msg>\r\n</adv>";
    const std::string path = folder.Write("utf8.txt", {raw.begin(), raw.end()});
    std::string text;
    testfixture::ScopedLogCapture log;
    EXPECT_EQ(ReadDefinitionText(path, &text), 0);
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_EQ(log.Texts()[0], "text file \"" + path + "\", line 4, column 8: \"" +
                                  orvascoEngine::Utf8ToSjis("\xE7\x81\xAF\xE3\x82\x8A") +
                                  "\" is UTF-8, not Shift-JIS; the file is read as Shift-JIS and its text shows as other "
                                  "characters");
    // The text is read as it is: nothing is converted.
    EXPECT_NE(text.find("\xE7\x81\xAF\xE3\x82\x8A"), std::string::npos);
    const std::string bom = "\xEF\xBB\xBF<adv>\r\n<msg>\xE7\x81\xAF\xE3\x82\x8A</msg>\r\n</adv>";
    ReadDefinitionText(folder.Write("bom.txt", {bom.begin(), bom.end()}), &text);
    EXPECT_EQ(log.Texts().size(), 1u) << log.Texts().back();
}

// No text file of the sample game, read as the game reads its definitions, is taken for UTF-8:
// its Japanese CP932 never misfires the test.
TEST(ReadDefinitionTextTest, NoSampleGameTextFileIsTakenForUtf8)
{
    const char* source = std::getenv("VDR_SOURCE_DIR");
    const std::filesystem::path demo =
        (source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "..") /
        "demo";
    if (!std::filesystem::exists(demo / "data1" / "config.xml"))
        GTEST_SKIP() << "no sample game at " << demo;
    vdr_test::ScopedBaseFolder base(demo.string());
    testfixture::ScopedLogCapture log;
    int read = 0, japanese = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demo)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() ||
            (extension != ".xml" && extension != ".txt" && extension != ".map" && extension != ".dat"))
            continue;
        std::string text;
        // A .dat file is a battle animation definition, or the faces' binary data.
        if (ReadDefinitionText(std::filesystem::relative(entry.path(), demo).string(), &text) != 0 ||
            (extension == ".dat" && text.rfind("<?xml", 0) != 0))
            continue;
        ++read;
        japanese += std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    }
    EXPECT_GT(read, 150);
    EXPECT_GT(japanese, 40) << "too few files with CP932 characters to show anything";
    EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();
}

// Keyword values: `v="WORD"` with a table.
int ParseKeyword(const KeywordTable& table, const std::string& text)
{
    namespace sp = boost::spirit::classic;
    int value = -1;
    bool ok = sp::parse(text.c_str(), sp::str_p("v=\"") >> table[sp::assign_a(value)] >> sp::ch_p('"'), skip_comment())
                  .full;
    return ok ? value : -1;
}

TEST(KeywordTest, BoolAndTableWords)
{
    BoolKeywords boolWords;
    EXPECT_EQ(ParseKeyword(boolWords, "v=\"true\""), 1);
    EXPECT_EQ(ParseKeyword(boolWords, "v=\"  false  \""), 0);
    EXPECT_EQ(ParseKeyword(boolWords, "v=\"TRUE\""), -1);
    EXPECT_EQ(ParseKeyword(boolWords, "v=\"truex\""), -1);

    KeywordTable sides{"LEFT", "CENTER", "RIGHT", "CENTERED"};
    EXPECT_EQ(ParseKeyword(sides, "v=\"RIGHT\""), 2);
    EXPECT_EQ(ParseKeyword(sides, "v=\" CENTERED \""), 3);
    EXPECT_EQ(ParseKeyword(sides, "v=\"center\""), -1);
    EXPECT_EQ(ParseKeyword(sides, "v=\"LEFTX\""), -1);
}

// The one reporter of a parse stop, on a small grammar: `<a n="` a number `">` then one of the
// keywords, then `</a>`. The stop is the furthest place any primitive failed, with the word
// there and what each primitive failing there would have taken.
CParseStop StopOf(const std::string& text, const KeywordTable& words = KeywordTable{"NORTH", "SOUTH"})
{
    namespace sp = boost::spirit::classic;
    sp::rule<sp::phrase_scanner_t> rule;
    rule = VDR::str_p("<a n=\"") >> VDR::int_p >> VDR::str_p("\">") >> words >> VDR::str_p("</a>");
    sp::rule<sp::phrase_scanner_t> file = *rule >> VDR::str_p("<end/>");
    CParseWatch watch(text);
    sp::parse_info<const char*> info = sp::parse(text.c_str(), file, sp::space_p);
    EXPECT_FALSE(info.full) << text;
    return watch.Stop(static_cast<std::size_t>(info.stop - text.c_str()));
}

TEST(ParseStopTest, TheFurthestFailureWithItsWordAndExpectations)
{
    struct Case {
        std::string text;
        std::size_t offset;
        std::string word;
        const char* expected;
    };
    const std::string n30(30, 'N');
    const Case cases[] = {
        {"<a n=\"1\">NORTH</a>\n<a n=\"x2\">SOUTH</a>", 25, "x2", "a number"},
        // A word is cut after 32 bytes, never inside a double-byte character: one that would end
        // on byte 33 stays out, one that ends on byte 32 is in.
        {"<a n=\"1\">" + n30 + "NNNNNNNNNN</a>", 9, n30 + "NN", "one of NORTH, SOUTH"},
        {"<a n=\"1\">" + n30 + "N\x82\xA0N</a>", 9, n30 + "N", "one of NORTH, SOUTH"},
        {"<a n=\"1\">" + n30 + "\x82\xA0NN</a>", 9, n30 + "\x82\xA0", "one of NORTH, SOUTH"},
        {"<a n=\"1\">NORHT</a>", 9, "NORHT", "one of NORTH, SOUTH"},
        {"<a n=\"1\">NORTH</b><end/>", 14, "</b", "\"</a>\""},
        // A literal matched in part: the word is where it starts, not where it went wrong.
        {"<a n=\"1\">SOUTH</a><en/>", 18, "<en", "\"<a n=\"\" or \"<end/>\""},
        {"<a n=\"1\">SOUTH", 14, "", "\"</a>\""},
    };
    for (const Case& c : cases) {
        const CParseStop stop = StopOf(c.text);
        EXPECT_EQ(stop.offset, c.offset) << c.text;
        EXPECT_EQ(stop.word, c.word) << c.text;
        EXPECT_EQ(stop.expected, c.expected) << c.text;
        EXPECT_FALSE(stop.openComment) << c.text;
    }
}

TEST(ParseStopTest, TheLogLineNamesFileLineColumnWordAndExpectation)
{
    const std::string text = "<a n=\"1\">NORTH</a>\n  <a n=\"1\">WEST</a>";
    const std::vector<std::size_t> lines = TextLineStarts(text);
    // A text from no file that opens with a line feed: its first line is empty.
    const std::string opening = "\n<a n=\"1\">WEST</a>";
    const std::vector<std::size_t> openingLines = TextLineStarts(opening);
    testfixture::ScopedLogCapture log;
    LogParseStop("compass", CDefinitionPlace{"c.xml", &lines, 0}, StopOf(text));
    LogParseStop("compass", CDefinitionPlace{"d.xml", &openingLines, 0}, StopOf(opening));
    CParseStop atEnd;
    atEnd.offset = 3;
    atEnd.expected = "\"</a>\"";
    LogParseStop("compass", CDefinitionPlace{std::string(), nullptr, 0}, atEnd, "piece");
    ASSERT_EQ(log.Texts().size(), 3u);
    EXPECT_EQ(log.Texts()[0], "compass file \"c.xml\": parse stopped at line 2, column 12 at \"WEST\": expected one "
                              "of NORTH, SOUTH; what follows was not read");
    EXPECT_EQ(log.Texts()[1], "compass file \"d.xml\": parse stopped at line 2, column 10 at \"WEST\": expected one "
                              "of NORTH, SOUTH; what follows was not read");
    // The widest place a piece can name is written out whole.
    const CDefinitionPlace place{"c.xml", nullptr, 0};
    EXPECT_EQ(place.Describe(SIZE_MAX - 1),
              "file \"c.xml\", line 1, column 18446744073709551615");
    EXPECT_EQ(log.Texts()[2], "compass: piece stopped at line 1, column 4 at the end of the text: expected \"</a>\"; "
                              "what follows was not read");
}

// A keyword list longer than 160 bytes is cut after its last whole word that ends by then, and
// says there are more; one of 160 bytes is given whole.
TEST(ParseStopTest, ALongKeywordListIsCutAtAWholeWord)
{
    // Fifteen words of 8 bytes and their ", " take 148 bytes; the last word then ends the list.
    auto listEndingIn = [](const char* last) {
        KeywordTable words;
        int value = 0;
        for (int i = 1; i <= 15; ++i)
            words.add((std::string(i < 10 ? "ALPHA_0" : "ALPHA_") + std::to_string(i)).c_str(), value++);
        words.add(last, value);
        return words;
    };
    const std::string fifteen = "ALPHA_01, ALPHA_02, ALPHA_03, ALPHA_04, ALPHA_05, ALPHA_06, ALPHA_07, ALPHA_08, "
                                "ALPHA_09, ALPHA_10, ALPHA_11, ALPHA_12, ALPHA_13, ALPHA_14, ALPHA_15";
    ASSERT_EQ(fifteen.size(), 148u);
    const std::string text = "<a n=\"1\">OMEGA</a>";
    EXPECT_EQ(StopOf(text, listEndingIn("ALPHA_16XY")).expected, "one of " + fifteen + ", ALPHA_16XY");
    EXPECT_EQ(StopOf(text, listEndingIn("ALPHA_16XYZ")).expected, "one of " + fifteen + ", ...");
}

// A watch over a range of a longer text (a piece whose end is no 0 byte) takes the word at its
// stop from the range alone.
TEST(ParseStopTest, AWatchOverARangeReadsNothingPastIt)
{
    namespace sp = boost::spirit::classic;
    struct Case {
        std::string text;
        std::size_t range;
        const char* word;
    };
    const Case cases[] = {
        {"x</y>", 2, "<"},
        {"x<abcdef>", 4, "<ab"},
    };
    for (const Case& c : cases) {
        const char* first = c.text.data();
        CParseWatch watch(first, first + c.range);
        const sp::parse_info<const char*> info =
            sp::parse(first, first + c.range, VDR::str_p("x") >> VDR::str_p("<end/>"), sp::space_p);
        ASSERT_FALSE(info.full) << c.text;
        const CParseStop stop = watch.Stop(static_cast<std::size_t>(info.stop - first));
        EXPECT_EQ(stop.offset, 1u) << c.text;
        EXPECT_EQ(stop.word, c.word) << c.text;
        EXPECT_EQ(stop.expected, "\"<end/>\"") << c.text;
    }
}

// What a stop leaves unread: the elements after it at the level the stop is in, and at each
// level the text goes back up to; not their children, not the element the stop stands at, not
// comments or declarations, and not a bracket inside a quoted value. A stop at a UTF-8
// byte-order mark says the file is no Shift-JIS in place of the word and what was expected.
TEST(ParseStopTest, WhatFollowsTheStopIsNamedByItsElements)
{
    struct Case {
        const char* name;
        std::string text;
        const char* unread;
    };
    const Case cases[] = {
        {"the siblings after the stop", "<a n=\"1\">NORTH</a>\n<a n=\"x2\">SOUTH</a><a n=\"3\">NORTH</a><end/>",
         "<a> and <end>"},
        {"counted, in the order met", "<a n=\"x\">NORTH</a><a n=\"2\">X</a><b/><a n=\"3\">N</a><c/><a n=\"4\">N</a>",
         "3 <a>, <b> and <c>"},
        {"nothing after the stop", "<a n=\"1\">SOUTH</a><a n=\"1\">WEST</a>", ""},
        {"children of a later element are not counted; its end goes up a level",
         "<a n=\"1\">NORTH</a><a n=\"1\">EAST<i/><j/></a><k><l/><l/></k><!-- <m/> --><?x <m/>?><n v=\"<p>\"/>",
         "<i>, <j>, <k> and <n>"},
    };
    for (const Case& c : cases) {
        const CParseStop stop = StopOf(c.text);
        EXPECT_EQ(stop.unread, c.unread) << c.name;
        EXPECT_FALSE(stop.byteOrderMark) << c.name;
    }
    const std::string bom = "\xEF\xBB\xBF<a n=\"1\">NORTH</a><end/>";
    const CParseStop stop = StopOf(bom);
    EXPECT_TRUE(stop.byteOrderMark);
    EXPECT_EQ(stop.unread, "<a> and <end>");
    const std::vector<std::size_t> lines = TextLineStarts(bom);
    testfixture::ScopedLogCapture log;
    LogParseStop("compass", CDefinitionPlace{"c.xml", &lines, 0}, stop);
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_EQ(log.Texts()[0], "compass file \"c.xml\": parse stopped at line 1, column 1 at a UTF-8 byte-order mark: "
                              "the file is not Shift-JIS; what follows was not read: <a> and <end>");
}

// A piece parsed apart (a copy of a script's body) is not noted by the watch of its file, and a
// place with more alternatives than a line can hold says there are others.
TEST(ParseStopTest, NestedWatchesAndManyAlternatives)
{
    namespace sp = boost::spirit::classic;
    const std::string outer = "<b/> <c/>";
    CParseWatch watch(outer);
    // Failures in another text, under this watch and under one of its own: neither is noted here.
    const std::string piece = "<a n=\"1\">SOUTH</a> <a n=\"1\">SOUTH</a> <a n=\"zz";
    EXPECT_FALSE(sp::parse(piece.c_str(), VDR::str_p("<a n=\"1\">SOUTH</a> <b/>"), sp::space_p).full);
    StopOf(piece);
    sp::rule<sp::phrase_scanner_t> many = VDR::str_p("<b/>") >>
        (VDR::str_p("<1/>") | VDR::str_p("<2/>") | VDR::str_p("<3/>") | VDR::str_p("<4/>") | VDR::str_p("<5/>") |
         VDR::str_p("<6/>") | VDR::str_p("<7/>"));
    const sp::parse_info<const char*> info = sp::parse(outer.c_str(), many, sp::space_p);
    const CParseStop stop = watch.Stop(static_cast<std::size_t>(info.stop - outer.c_str()));
    EXPECT_EQ(stop.offset, 5u);
    EXPECT_EQ(stop.word, "<c");
    EXPECT_EQ(stop.expected, "\"<1/>\" or \"<2/>\" or \"<3/>\" or \"<4/>\" or \"<5/>\" or \"<6/>\" or another");
}

TEST(IncludeChainTest, RefusesOpenFilesAndDepthBeyondSixteen)
{
    testfixture::ScopedLogCapture log;
    CIncludeChain chain;
    EXPECT_TRUE(chain.Enter("test", "a/x.xml"));
    EXPECT_FALSE(chain.Enter("test", "a\\x.xml"));
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_NE(log.Texts()[0].find("already open"), std::string::npos);
    for (int i = 1; i < CIncludeChain::kMaxIncludeDepth; ++i)
        EXPECT_TRUE(chain.Enter("test", "f" + std::to_string(i)));
    EXPECT_FALSE(chain.Enter("test", "g"));
    chain.Leave();
    EXPECT_TRUE(chain.Enter("test", "g"));
}

// The budget of files belongs to one outermost load: a chain kept from load to load (a loader's
// own, or a text's that includes one file after another) counts each load afresh, and each load
// past its budget says so once.
TEST(IncludeChainTest, EachOutermostLoadHasABudgetOfItsOwn)
{
    testfixture::ScopedLogCapture log;
    CIncludeChain chain;
    for (int load = 0; load <= CIncludeChain::kMaxFilesPerLoad; ++load) {
        ASSERT_TRUE(chain.Enter("test", "load" + std::to_string(load) + ".xml")) << load;
        chain.Leave();
    }
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(chain.Enter("test", "root.xml")) << load;
        int entered = 1;
        for (int i = 0; i < CIncludeChain::kMaxFilesPerLoad; ++i) {
            if (chain.Enter("test", "leaf" + std::to_string(i) + ".xml")) {
                ++entered;
                chain.Leave();
            }
        }
        EXPECT_EQ(entered, CIncludeChain::kMaxFilesPerLoad) << load;
        EXPECT_TRUE(chain.LoadCut()) << load;
        chain.Leave();
    }
    const std::string refusal =
        "test file \"leaf255.xml\" not read: the load of \"root.xml\" has read 256 files; the rest of it is skipped";
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{refusal, refusal}));
}

// A refusal names the place in the including file by reading that file again, under the cap of
// every definition file: an includer past it is named alone, and not read.
TEST(IncludeChainTest, ARefusalReadsItsIncluderUnderTheTextCap)
{
    testfixture::TempFolder folder;
    const std::string head = "<include src=\"big.xml\"/>";
    const std::string big = folder.Write("big.xml", {head.begin(), head.end()});
    std::filesystem::resize_file(big, std::uint64_t{orvascoEngine::kMaxTextFileBytes} + 1);
    testfixture::ScopedLogCapture log;
    CIncludeChain chain;
    ASSERT_TRUE(chain.Enter("test", "big.xml"));
    EXPECT_FALSE(chain.Enter("test", "big.xml"));
    ASSERT_FALSE(log.Texts().empty());
    EXPECT_EQ(log.Texts().back(), "test file \"big.xml\" not included (already open), named in \"big.xml\"; open: big.xml");
    ASSERT_EQ(log.Texts().size(), 2u);
    EXPECT_NE(log.Texts()[0].find("big.xml\" is 33554433 bytes, more than the 33554432"), std::string::npos)
        << log.Texts()[0];
}

// The include that names a file is found where its value stands, also when blanks stand inside
// the quotes before and after the name (the grammar drops them).
TEST(IncludeChainTest, AnIncludeWithBlanksAroundItsNameIsNamedWhereItStands)
{
    testfixture::TempFolder folder;
    const std::string text = "<interface>\r\n<include src=\"  gone.xml \"/>\r\n</interface>\r\n";
    folder.Write("a.xml", {text.begin(), text.end()});
    testfixture::ScopedLogCapture log;
    CGuiDef def;
    def.LoadFile("a.xml");
    // `<include src="` is 14 bytes: the value starts in column 15.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"GUI definition file \"gone.xml\" cannot be read, named in "
                                                     "\"a.xml\", line 2, column 15"}));
}

// One kind of definition file that includes others: how a file of it is written, and a target of
// it to load into and ask.
struct Include {
    std::string path, prefix;
};

class DefinitionKind {
public:
    virtual ~DefinitionKind() = default;
    // A file that includes each file in turn (with its prefix where the kind has them), then
    // defines name.
    virtual std::string File(const std::vector<Include>& includes, const std::string& name) const = 0;
    // One outermost load into the target.
    virtual void Load(const std::string& path) = 0;
    // Whether the target holds the full name (prefixes included).
    virtual bool Defines(const std::string& name) const = 0;

protected:
    static std::string Includes(const std::vector<Include>& includes, bool prefixes)
    {
        std::string text;
        for (const Include& i : includes)
            text += "<include src=\"" + i.path + "\"" + (prefixes ? " pre=\"" + i.prefix + "\"" : "") + "/>";
        return text;
    }
};

class GuiKind : public DefinitionKind {
public:
    std::string File(const std::vector<Include>& includes, const std::string& name) const override
    {
        return "<interface>" + Includes(includes, false) + "<panel name=\"" + name + "\"></panel></interface>";
    }
    void Load(const std::string& path) override { def.LoadFile(path); }
    bool Defines(const std::string& name) const override { return def.Find(name) != nullptr; }
    CGuiDef def;
};

class SymbolKind : public DefinitionKind {
public:
    std::string File(const std::vector<Include>& includes, const std::string& name) const override
    {
        return "<symbol>" + Includes(includes, true) + "<button name=\"" + name +
               "\" type=\"NONE\"><range left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></button></symbol>";
    }
    void Load(const std::string& path) override { symbols.LoadFile(path); }
    bool Defines(const std::string& name) const override { return symbols.FindSymbolId(name) >= 0; }
    CSymbolManager symbols;
};

class SpriteKind : public DefinitionKind {
public:
    std::string File(const std::vector<Include>& includes, const std::string& name) const override
    {
        return "<spritedef>" + Includes(includes, true) + "<sprite name=\"" + name +
               "\"><plane name=\"p\"/><rect left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></sprite></spritedef>";
    }
    void Load(const std::string& path) override { sprites.LoadByName(path); }
    bool Defines(const std::string& name) const override { return sprites.FindSpriteId(name) >= 0; }
    CSpriteDb sprites;
};

class PlaneKind : public DefinitionKind {
public:
    std::string File(const std::vector<Include>& includes, const std::string& name) const override
    {
        return "<?xml version=\"1.0\"?><planedef>" + Includes(includes, true) + "<plane name=\"" + name +
               "\" src=\"" + name + ".bmp\"/></planedef>";
    }
    void Load(const std::string& path) override { planes.LoadFile(path, "", true); }
    bool Defines(const std::string& name) const override { return planes.FindPlane(name) >= 0; }
    CPlaneDb planes;
};

struct KindCase {
    const char* name;
    std::unique_ptr<DefinitionKind> (*make)();
    // Whether an include's prefix goes after the including load's own (symbols and planes), so
    // that every path through a fan-out is a new (file, prefix) pair.
    bool prefixesAdd;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

template <class K>
std::unique_ptr<DefinitionKind> Make()
{
    return std::make_unique<K>();
}

class IncludeFanOutTest : public testing::TestWithParam<KindCase> {
protected:
    IncludeFanOutTest() : kind(GetParam().make()) {}

    // Files f0 .. f(levels - 1); each includes the next fanOut times, the i-th time under
    // prefixes[i] (under none when prefixes is empty), and defines "N" and its number.
    std::string WriteChain(int levels, int fanOut, const std::vector<std::string>& prefixes)
    {
        for (int k = 0; k < levels; ++k) {
            std::vector<Include> includes;
            for (int i = 0; k + 1 < levels && i < fanOut; ++i)
                includes.push_back({folder.Path(FileName(k + 1)), prefixes.empty() ? "" : prefixes[i]});
            const std::string text = kind->File(includes, "N" + std::to_string(k));
            folder.Write(FileName(k), {text.begin(), text.end()});
        }
        return folder.Path(FileName(0));
    }
    static std::string FileName(int k) { return "f" + std::to_string(k) + ".xml"; }
    // How often the file was opened since the counting file system was put in (or its list
    // cleared).
    int Opens(const std::string& name) const
    {
        const std::string path = folder.Path(name);
        return static_cast<int>(std::count_if(counting.opened.begin(), counting.opened.end(),
                                              [&](const std::string& p) { return p == path; }));
    }
    // The log lines that refuse a file for the load's size.
    std::vector<std::string> Refusals() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : log.Texts())
            if (line.find("not read: the load of") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    testfixture::TempFolder folder;
    testfixture::ScopedLogCapture log;
    platform::FakeFileSystem counting{platform::FileSystem()};
    platform::ScopedFileSystem counted{counting};
    std::unique_ptr<DefinitionKind> kind;
};

// Seven files, each including the next four times: 5461 reads if each include read its file,
// one read of each here, and every name defined.
TEST_P(IncludeFanOutTest, AFileIncludedManyTimesIsReadOnce)
{
    kind->Load(WriteChain(7, 4, {}));
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(Opens(FileName(k)), 1) << FileName(k);
        EXPECT_TRUE(kind->Defines("N" + std::to_string(k))) << k;
    }
    EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();
    // A second load of the same file into the same target reads nothing again.
    kind->Load(folder.Path(FileName(0)));
    EXPECT_EQ(Opens(FileName(0)), 1);
}

// The kinds whose includes take a prefix.
class PrefixedFanOutTest : public IncludeFanOutTest {};

// A file included under two prefixes gives both sets of names. Where prefixes add up, every path
// through a fan-out is a new pair: seven files with four prefixes each would read 5461 files (ten,
// 349525); the load stops at its budget and says so.
TEST_P(PrefixedFanOutTest, AFileUnderTwoPrefixesGivesBothSetsAndTheLoadStopsAtItsBudget)
{
    const std::vector<std::string> prefixes = {"a", "b", "c", "d"};
    kind->Load(WriteChain(3, 4, prefixes));
    EXPECT_TRUE(kind->Defines("N0"));
    for (const std::string& p : prefixes) {
        EXPECT_TRUE(kind->Defines(GetParam().prefixesAdd ? p + "N1" : "N1")) << p;
        for (const std::string& q : prefixes)
            EXPECT_TRUE(kind->Defines(GetParam().prefixesAdd ? p + q + "N2" : "N2")) << p << q;
    }
    // f2 under a, b, c and d after each of them, or, where the prefix is the include's own, once
    // under each.
    EXPECT_EQ(Opens(FileName(1)), 4);
    EXPECT_EQ(Opens(FileName(2)), GetParam().prefixesAdd ? 16 : 4);
    EXPECT_TRUE(Refusals().empty());

    auto big = GetParam().make();
    std::swap(kind, big);
    counting.opened.clear();
    kind->Load(WriteChain(7, 4, prefixes));
    int reads = 0;
    for (int k = 0; k < 7; ++k)
        reads += Opens(FileName(k));
    if (!GetParam().prefixesAdd) {
        // Each file once under each of the four prefixes; the first once.
        EXPECT_EQ(reads, 1 + 6 * 4);
        EXPECT_TRUE(Refusals().empty());
        return;
    }
    EXPECT_EQ(reads, CIncludeChain::kMaxFilesPerLoad);
    // The load goes deep first: the last file under six "a"s, before any "b".
    EXPECT_TRUE(kind->Defines("aaaaaaN6"));
    EXPECT_FALSE(kind->Defines("bN1"));
    const std::vector<std::string> refusals = Refusals();
    ASSERT_EQ(refusals.size(), 1u) << "one line for the load";
    EXPECT_NE(refusals[0].find("f0.xml"), std::string::npos) << refusals[0];
}

// A file that includes 300 others: the load reads the first and 255 of them, then refuses the
// rest with one line naming the first file refused and the one loaded. The next load counts
// afresh.
TEST_P(IncludeFanOutTest, OneLoadReadsAtMostItsBudgetOfFiles)
{
    std::vector<Include> leaves;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "leaf" + std::to_string(i);
        const std::string text = kind->File({}, name);
        leaves.push_back({folder.Write(name + ".xml", {text.begin(), text.end()}), ""});
    }
    const std::string rootText = kind->File(leaves, "ROOT");
    kind->Load(folder.Write("root.xml", {rootText.begin(), rootText.end()}));
    const int last = CIncludeChain::kMaxFilesPerLoad - 2;  // the root is one of the files read
    EXPECT_TRUE(kind->Defines("ROOT"));
    EXPECT_TRUE(kind->Defines("leaf" + std::to_string(last)));
    EXPECT_FALSE(kind->Defines("leaf" + std::to_string(last + 1)));
    EXPECT_EQ(Opens("leaf" + std::to_string(last + 1) + ".xml"), 0);
    const std::vector<std::string> refusals = Refusals();
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find("leaf" + std::to_string(last + 1) + ".xml"), std::string::npos) << refusals[0];
    EXPECT_NE(refusals[0].find("root.xml"), std::string::npos) << refusals[0];

    kind->Load(leaves[299].path);
    EXPECT_TRUE(kind->Defines("leaf299"));
}

const KindCase kGuiCase{"Gui", &Make<GuiKind>, false};
const KindCase kSymbolCase{"Symbol", &Make<SymbolKind>, true};
const KindCase kSpriteCase{"Sprite", &Make<SpriteKind>, false};
const KindCase kPlaneCase{"Plane", &Make<PlaneKind>, true};

std::string KindName(const testing::TestParamInfo<KindCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Kinds, IncludeFanOutTest, testing::Values(kGuiCase, kSymbolCase, kSpriteCase, kPlaneCase),
                         KindName);
INSTANTIATE_TEST_SUITE_P(Kinds, PrefixedFanOutTest, testing::Values(kSymbolCase, kSpriteCase, kPlaneCase), KindName);

// Reading once belongs to the target: emptied, it reads the file again; an unreadable file is
// tried again by a later load.
TEST(IncludeChainTest, ClearedTargetsReadAgainAndUnreadableFilesAreTriedAgain)
{
    testfixture::TempFolder folder;
    testfixture::ScopedLogCapture log;
    const std::string text = "<symbol><button name=\"B\" type=\"NONE\"><range left=\"0\" top=\"0\" right=\"1\" "
                             "bottom=\"1\"/></button></symbol>";
    CSymbolManager symbols;
    const std::string late = folder.Path("late.xml");
    symbols.LoadFile(late);
    EXPECT_EQ(symbols.FindSymbolId("B"), -1);
    folder.Write("late.xml", {text.begin(), text.end()});
    symbols.LoadFile(late);
    EXPECT_EQ(symbols.FindSymbolId("B"), 0);
    symbols.Clear();
    symbols.LoadFile(late);
    EXPECT_EQ(symbols.FindSymbolId("B"), 0);

    // The same plane file under another image folder files the other paths.
    const std::string planes = "<?xml version=\"1.0\"?><planedef><plane name=\"p\" src=\"p.bmp\"/></planedef>";
    const std::string path = folder.Write("planes.xml", {planes.begin(), planes.end()});
    CPlaneDb db;
    db.SetPathPrefix("one/");
    db.LoadFile(path, "", true);
    db.SetPathPrefix("two/");
    db.LoadFile(path, "", true);
    orvascoEngine::ref_ptr<orvascoEngine::CLoadCacheEntry> entry;
    db.Find(db.FindPlane("p"), &entry);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->path, "two/p.bmp");
}

} // namespace
