#include "engine/core/text_util.h"
#include "engine/core/sjis_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvascoEngine {
namespace {

TEST(TextUtil, LeadByteRanges)
{
    for (int c = 0; c < 256; ++c) {
        bool expected = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        EXPECT_EQ(IsSjisLeadByte(static_cast<unsigned char>(c)), expected) << c;
    }
}

TEST(TextUtil, ReadIntToken)
{
    struct Row {
        const char* text;
        int result;
        int value;
        const char* rest;
    };
    const std::vector<Row> rows = {
        {"  -42,", 0, -42, ","},
        {"+", 1, 0, ""},
        {"+17x", 0, 17, "x"},
        {"  \r\n", -1, 99, ""},
        {"abc", 1, 0, "abc"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const char* cursor = r.text;
        std::int32_t value = 99;
        EXPECT_EQ(ReadIntToken(&cursor, &value), r.result);
        EXPECT_EQ(value, r.value);
        EXPECT_STREQ(cursor, r.rest);
    }
}

TEST(TextUtil, ReadColorToken)
{
    struct Row {
        const char* text;
        int result;
        std::int32_t value;
    };
    const std::vector<Row> rows = {
        {" \"#FF8000\"", 0, 0x000080FF},
        {"\"#ff8000\"", 0, 0x000080FF},
        // Red and blue change places bit for bit: an odd blue next to an even red.
        {"\"#020301\"", 0, 0x00010302},
        {"\"#\"", 1, 0},
        {"\"F00\"", 3, -7},
        {"\"#12", 3, -7},
        {"", -1, -7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const char* cursor = r.text;
        std::int32_t value = -7;
        EXPECT_EQ(ReadColorToken(&cursor, &value), r.result);
        EXPECT_EQ(value, r.value);
    }
    // The cursor stops right after the closing quote.
    const char* cursor = "\"#FF8000\",7";
    std::int32_t value = 0;
    EXPECT_EQ(ReadColorToken(&cursor, &value), 0);
    EXPECT_STREQ(cursor, ",7");
}

TEST(TextUtil, ReadCsvIntEmptyFields)
{
    const char* cursor = ",5";
    std::int32_t v = -1;
    EXPECT_EQ(ReadCsvInt(&cursor, &v, true), 0);
    EXPECT_EQ(v, 0);
    EXPECT_STREQ(cursor, "5");
    EXPECT_EQ(ReadCsvInt(&cursor, &v, true), 0);
    EXPECT_EQ(v, 5);

    cursor = " , 12 ,x";
    EXPECT_EQ(ReadCsvInt(&cursor, &v, false), 0);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(ReadCsvInt(&cursor, &v, false), 2);
    // A word where a number belongs is the same 2 whether an empty field counts or not.
    cursor = "x,5";
    EXPECT_EQ(ReadCsvInt(&cursor, &v, true), 2);
    cursor = " , ";
    EXPECT_EQ(ReadCsvInt(&cursor, &v, false), 1);
}

TEST(TextUtil, WordsAndFields)
{
    const char* cursor = "bgm01.ogg , 3";
    EXPECT_EQ(ReadField(&cursor), "bgm01.ogg ");
    EXPECT_STREQ(cursor, "3");

    cursor = "name\r rest";
    EXPECT_EQ(ReadWord(&cursor), "name\r");
    EXPECT_STREQ(cursor, " rest");
}

TEST(TextUtil, UnescapeNewlines)
{
    char text[] = "a\\nb\\";
    char* end = UnescapeNewlines(text);
    EXPECT_STREQ(text, "a\nb\\");
    EXPECT_EQ(end, text + 4);

    // 0x95 0x5C is one double-byte character; its trail byte followed by "n" is no line break,
    // while a real backslash-n after it still is.
    char kanji[] = "\x95\\n\\n";
    UnescapeNewlines(kanji);
    EXPECT_STREQ(kanji, "\x95\\n\n");

    // A lead byte that ends the text is a byte of its own: the text ends where it ended.
    std::vector<char> cut = {'a', '\\', 'n', '\x95', '\0'};
    EXPECT_EQ(UnescapeNewlines(cut.data()), cut.data() + 3);
    EXPECT_STREQ(cut.data(), "a\n\x95");
}

TEST(TextUtil, Int64Conversions)
{
    struct Row {
        std::int64_t value;
        int width;
        const char* plain;
        const char* padded;
    };
    const std::vector<Row> rows = {
        {0, 1, "0", "0"},
        {7, 3, "7", "007"},
        {12345, 3, "12345", "345"},
        {-5, 4, "-5", "00-5"},
        {-12345, 3, "-12345", "345"},
        {INT64_MIN, 19, "-9223372036854775808", "9223372036854775808"},
    };
    for (const Row& r : rows) {
        std::string s;
        Int64ToString(r.value, &s);
        EXPECT_EQ(s, r.plain);
        Int64ToStringPadded(r.value, &s, r.width);
        EXPECT_EQ(s, r.padded);
    }
    std::int64_t v = 1;
    EXPECT_EQ(ParseInt64("-9000000000", &v), 0);
    EXPECT_EQ(v, -9000000000LL);
    EXPECT_EQ(ParseInt64("-", &v), 1);
    EXPECT_EQ(v, 0);
}

TEST(TextUtil, ReplaceAll)
{
    struct Row {
        std::string text, search, replacement;
        bool caseSensitive;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"aaa", "aa", "b", true, "ba"},
        {"xaBy", "AB", "-", false, "x-y"},
        {"xaBy", "AB", "-", true, "xaBy"},
        {"", "a", "b", true, ""},
        {"abc", "", "z", true, "abc"},
        // 0x83 0x41 is one double-byte character; its trail byte 'A' must not match.
        {"\x83\x41" "A", "A", "_", true, "\x83\x41_"},
        // Case-insensitive: the byte after a lead byte must match exactly.
        {"\x83\x61", "\x83\x41", "_", false, "\x83\x61"},
        {"\x83\x41", "\x83\x41", "_", false, "_"},
    };
    for (const Row& r : rows) {
        std::string s = r.text;
        ReplaceAll(&s, r.search, r.replacement, r.caseSensitive);
        EXPECT_EQ(s, r.expected) << r.text;
    }
}

TEST(TextUtil, NameTableKeepsFirstNumber)
{
    CNameTable table;
    table.Add("HERO", 1);
    table.Add("HERO", 2);
    EXPECT_EQ(table.Find("HERO"), 1);
    EXPECT_EQ(table.Find("NOBODY"), -1);
}

TEST(TextUtil, IsValueReached)
{
    struct Limit {
        std::int32_t limit;
        std::int32_t GetLimit() const { return limit; }
    };
    EXPECT_TRUE(IsValueReached(Limit{5}, 5));
    EXPECT_FALSE(IsValueReached(Limit{5}, 4));
    EXPECT_TRUE(IsValueReached(Limit{-3}, -2));
}


// A line tells a file saved as UTF-8 only when it is valid UTF-8 holding a character of two or
// more bytes and is not valid CP932 there: CP932 text whose bytes happen to form UTF-8 is read
// as the CP932 it is, and so is a UTF-8 line that happens to be valid CP932 (another line of
// the file will show it).
TEST(TextUtil, FindUtf8NotCp932)
{
    struct Row {
        const char* name;
        std::string line;
        std::size_t expected;
    };
    const std::size_t none = std::string::npos;
    const Row rows[] = {
        {"ASCII only", "<msg side=\"LEFT\">hello</msg>", none},
        // CP932: a lead byte 0x8A followed by 0x58 is no UTF-8.
        {"CP932 words", "\x8A\x58\x93\xB9\x82\xCC\x95\x5C", none},
        // E9 80 81 41 is U+9001 and 'A' in UTF-8, and two CP932 characters (E9 80, 81 41).
        {"CP932 that is UTF-8 by chance", "<msg>\xE9\x80\x81\x41</msg>", none},
        // Half-width katakana C3 BD: UTF-8's U+00FD as well.
        {"half-width katakana", "\xC3\xBD", none},
        // UTF-8 U+3042 U+3044: CP932 reads E3 81, 82 E3, 81 84, all valid.
        {"UTF-8 that is CP932 by chance", "\xE3\x81\x82\xE3\x81\x84", none},
        // UTF-8 U+8857 U+9053 in a message: CP932 reads E8 A1, 97 E9, 81 93, all valid.
        {"UTF-8 words that are CP932 by chance", "<msg>\xE8\xA1\x97\xE9\x81\x93</msg>", none},
        // UTF-8 U+706F U+308A: CP932 reads E7 81, AF, E3 82, then the lead 8A before '<' fails.
        {"UTF-8 words", "<msg>\xE7\x81\xAF\xE3\x82\x8A</msg>", 5},
        // U+00E9 and U+1F600 before the same words: characters of two and of four bytes.
        {"UTF-8 words after a character of two bytes", "<msg>\xC3\xA9\xE7\x81\xAF\xE3\x82\x8A</msg>", 5},
        {"UTF-8 words after a character of four bytes", "<msg>\xF0\x9F\x98\x80\xE7\x81\xAF\xE3\x82\x8A</msg>", 5},
        // A byte-order mark: EF is no CP932 lead byte with BB after it.
        {"byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?>", 0},
        {"invalid UTF-8", "\xE4\xBB<msg>", none},
        {"overlong UTF-8", "\xC0\xAF\xE0\x80\xAF", none},
        // The words above, each followed by one slip that makes the line no UTF-8 after all.
        {"UTF-8 words and a stray byte", "<msg>\xE7\x81\xAF\xE3\x82\x8A</msg>\xFF", none},
        {"UTF-8 words and a second byte past BF", "<msg>\xE7\x81\xAF\xE3\x82\x8A</msg>\xE3\xC0\x80", none},
        {"UTF-8 words and an overlong form of four bytes", "<msg>\xE7\x81\xAF\xE3\x82\x8A</msg>\xF0\x8F\xBF\xBF",
         none},
        {"UTF-8 words and a lead byte past F4", "<msg>\xE7\x81\xAF\xE3\x82\x8A</msg>\xF5\x80\x80\x80", none},
        {"UTF-8 words and a surrogate", "<msg>\xE7\x81\xAF\xE3\x82\x8A</msg>\xED\xA0\x80", none},
        {"UTF-8 words and a character past U+10FFFF", "<msg>\xE7\x81\xAF\xE3\x82\x8A</msg>\xF4\x90\x80\x80",
         none},
        // U+D7C0, the last block before the surrogates, is still a character.
        {"UTF-8 words and U+D7C0", "<msg>\xE7\x81\xAF\xE3\x82\x8A</msg>\xED\x9F\x80", 5},
        {"empty", "", none},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FindUtf8NotCp932(row.line), row.expected) << row.name;
    // The words as the log shows them: the UTF-8 characters up to the next ASCII byte, in CP932.
    const std::string words = "<msg>\xE7\x81\xAF\xE3\x82\x8A</msg>";
    EXPECT_EQ(Utf8WordAsSjis(words, 5, 16), Utf8ToSjis("\xE7\x81\xAF\xE3\x82\x8A"));
    EXPECT_EQ(Utf8WordAsSjis(words, 5, 1), Utf8ToSjis("\xE7\x81\xAF"));
}

} // namespace
} // namespace orvascoEngine
