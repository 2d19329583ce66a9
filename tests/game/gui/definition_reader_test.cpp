// The reading frame shared by every definition grammar, shown on the sprite grammar: how
// attributes, values, comments, line ends and NUL bytes read; and the shared keyword tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/files/data_file.h"
#include "game/gui/definition_keywords.h"
#include "game/gui/definition_reader.h"
#include "game/gui/sprite_db.h"
#include "tests/engine/draw/planes/planes_test_support.h"

namespace {

using namespace VDR;

// One row of the table: a whole file's text and what must come of it. A null sprite means that the
// database must stay empty, not merely lack one name.
struct FrameCase {
    const char* name;
    std::string text;
    const char* sprite;  // the sprite expected to be filed (nullptr: none)
    int left;            // its rectangle's left
};

// GoogleTest finds this overload by argument lookup and prints the short case name instead of the
// struct's contents.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// Both arguments go into the markup unchanged, so a row can vary blanks, quotes and signs freely.
std::string Sprite(const std::string& nameAttr, const std::string& rect)
{
    return "<sprite " + nameAttr + "><plane name=\"p\"/><rect " + rect + "/></sprite>";
}

std::string File(const std::string& body) { return "<spritedef>" + body + "</spritedef>"; }

// Rows with their own rectangle also keep bottom at 4, so the test can check that edge for every
// filed sprite.
const std::string kRect = "left=\"1\" top=\"2\" right=\"3\" bottom=\"4\"";

// The instantiated cases register under the prefix "Forms/", so the plain tests below can use the
// same suite name without a clash.
class ReadingFrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(ReadingFrameTest, ReadsSpriteFile)
{
    const FrameCase& c = GetParam();
    testfixture::TempFolder folder;
    CSpriteDb db;
    db.LoadByName(folder.Write("s.xml", {c.text.begin(), c.text.end()}));
    // A value that fails to read must drop the whole sprite; a sprite filed with a default in its
    // place would fail here.
    if (!c.sprite) {
        EXPECT_TRUE(db.Sprites().empty());
        return;
    }
    // This has to be an ASSERT: the record below means something only if the name was found.
    ASSERT_NE(db.FindSpriteId(c.sprite), -1) << "names: " << db.Sprites().size();
    SpriteRecord record;
    db.FindByName(c.sprite, &record);
    EXPECT_EQ(record.rect.left, c.left);
    // Bottom is the last attribute, so its value shows that reading went on correctly past the
    // form under test.
    EXPECT_EQ(record.rect.bottom, 4);
}

// The number rows sit on the limits of a 32-bit int: 2147483648 is one too many and loses the
// sprite, while -2147483648 is accepted. The latter is written -2147483647 - 1 because the literal
// 2147483648 does not fit an int. Inside a value, a comment with text after it stays part of the
// string, but one that ends the value is cut along with the blanks: " ab <!-- x --> " gives "ab".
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
        FrameCase{"Smallest", File(Sprite("name=\"s\"", "left=\"-2147483648\" top=\"2\" right=\"3\" bottom=\"4\"")),
                  "s", -2147483647 - 1},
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
    // Parsing the text directly, without a file, gives access to the result and the stop offset,
    // which the table test cannot see.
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
    // The NUL is added as a counted string, since a plain "\0" literal would append nothing. The
    // sprite t follows it in the file and must not be read.
    std::string text = "<spritedef>" + Sprite("name=\"s\"", kRect) + std::string(1, '\0') +
                       Sprite("name=\"t\"", kRect) + "</spritedef>";
    CSpriteDb db;
    db.LoadByName(folder.Write("s.xml", {text.begin(), text.end()}));
    // The closing spritedef tag also lies behind the NUL, yet the sprite completed before it stays
    // filed.
    EXPECT_NE(db.FindSpriteId("s"), -1);
    EXPECT_EQ(db.FindSpriteId("t"), -1);
}

TEST(ReadDefinitionTextTest, JoinsLinesWithoutSeparators)
{
    testfixture::TempFolder folder;
    // The sample mixes CR LF, a lone LF and an empty line; all of them vanish and nothing takes
    // their place.
    std::string raw = "ab\r\ncd\nef\r\n\r\ngh";
    std::string text;
    EXPECT_EQ(ReadDefinitionText(folder.Write("t.txt", {raw.begin(), raw.end()}), &text), 0);
    EXPECT_EQ(text, "abcdefgh");
    EXPECT_NE(ReadDefinitionText(folder.Path("missing.txt"), &text), 0);
    // A failed read empties the output, so the text of the earlier successful read does not
    // linger.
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
    // Old content in the output shows that a refusal clears it rather than leaving it alone.
    std::string text = "old";
    std::vector<std::size_t> lineStarts;
    EXPECT_EQ(ReadDefinitionText(huge, &text, &lineStarts), orvascoEngine::CDataFile::kTooLarge);
    EXPECT_TRUE(text.empty()) << text.size() << " bytes read";
    EXPECT_TRUE(lineStarts.empty());
    // Extending a file fills it with zero bytes, and all of them come back here: this step counts
    // NULs as text and does not stop at the first.
    EXPECT_EQ(ReadDefinitionText(capped, &text), 0);
    EXPECT_EQ(text.size(), orvascoEngine::kMaxTextFileBytes);
}

// Keyword values: `v="WORD"` with a table.
int ParseKeyword(const boost::spirit::classic::symbols<int>& table, const std::string& text)
{
    namespace sp = boost::spirit::classic;
    int value = -1;
    // The success flag decides, not the value: in "truex" the table matches "true" and assigns 1
    // before the closing quote fails to match. The skipper also lets blanks stand around the word.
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

    // A word's value is its position in the list, so LEFT is 0 and CENTERED is 3. CENTERED begins
    // with CENTER, so the longest match has to win; otherwise "ED" would be left before the quote.
    KeywordTable sides{"LEFT", "CENTER", "RIGHT", "CENTERED"};
    EXPECT_EQ(ParseKeyword(sides, "v=\"RIGHT\""), 2);
    EXPECT_EQ(ParseKeyword(sides, "v=\" CENTERED \""), 3);
    EXPECT_EQ(ParseKeyword(sides, "v=\"center\""), -1);
    EXPECT_EQ(ParseKeyword(sides, "v=\"LEFTX\""), -1);
}

TEST(IncludeChainTest, RefusesOpenFilesAndDepthBeyondSixteen)
{
    testfixture::ScopedLogCapture log;
    CIncludeChain chain;
    EXPECT_TRUE(chain.Enter("test", "a/x.xml"));
    // Both kinds of slash name the same file, so this counts as opening a file that is already
    // open.
    EXPECT_FALSE(chain.Enter("test", "a\\x.xml"));
    // Exactly one message also means that the first, accepted Enter logged nothing.
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_NE(log.Texts()[0].find("already open"), std::string::npos);
    // The loop starts at 1 because "a/x.xml" already takes one level; the refused Enter took none.
    // It fills the chain exactly to its limit.
    for (int i = 1; i < CIncludeChain::kMaxIncludeDepth; ++i)
        EXPECT_TRUE(chain.Enter("test", "f" + std::to_string(i)));
    EXPECT_FALSE(chain.Enter("test", "g"));
    // Leaving frees one level. That "g" is then accepted shows that its refusal did not record it
    // as open.
    chain.Leave();
    EXPECT_TRUE(chain.Enter("test", "g"));
}

} // namespace
