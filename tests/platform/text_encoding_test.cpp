#include "platform/text_encoding.h"

#include "engine/core/exception.h"
#include "engine/core/sjis_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

TEST(TextEncoding, RoundTripAndReplacement)
{
    const std::string sjis = "\x96\x7B\x93\x96\x82\xC9\x8F\x49\x97\xB9\x82\xB5\x82\xC4\x82\xE6"
                             "\x82\xEB\x82\xB5\x82\xA2\x82\xC5\x82\xB7\x82\xA9\x81\x48";
    EXPECT_EQ(platform::Cp932ToUtf8(sjis), "本当に終了してよろしいですか？");
    EXPECT_EQ(platform::Utf8ToCp932("本当に終了してよろしいですか？"), sjis);
    // A lone lead byte at the end and a character CP932 lacks.
    EXPECT_EQ(platform::Cp932ToUtf8("a\x82"), "a\xEF\xBF\xBD");
    EXPECT_EQ(platform::Utf8ToCp932("x\xF0\x9F\x98\x80y"), "x?y");
}

// Each thread keeps its conversions open: one that stopped on a truncated or a missing
// character leaves nothing behind for the next, on this thread or on another.
TEST(TextEncoding, EachConversionStartsAfresh)
{
    const std::string sjis = "\x96\x7B\x93\x96\x82\xC9";
    auto check = [&sjis] {
        for (int i = 0; i < 50; ++i) {
            EXPECT_EQ(platform::Cp932ToUtf8("a\x82"), "a\xEF\xBF\xBD");
            EXPECT_EQ(platform::Cp932ToUtf8(sjis), "本当に");
            EXPECT_EQ(platform::Utf8ToCp932("x\xF0\x9F\x98"), "x??");
            EXPECT_EQ(platform::Utf8ToCp932("本当に"), sjis);
            EXPECT_EQ(platform::Cp932ToUtf8(std::string(1, sjis[i % sjis.size()])).empty(), false);
        }
    };
    check();
    std::thread other(check);
    other.join();
}

// A static whose destructor converts: it runs after the objects of the thread that ended
// the process, the thread's converters among them, are gone.
struct ConvertsAtProcessEnd {
    ~ConvertsAtProcessEnd()
    {
        const bool right = platform::Utf8ToCp932("本当に") == "\x96\x7B\x93\x96\x82\xC9" &&
                           platform::Cp932ToUtf8("\x8F\x49\x97\xB9") == "終了";
        std::fputs(right ? "converted at the end\n" : "converted wrongly at the end\n", stderr);
    }
};

TEST(TextEncodingDeathTest, AStaticConvertsAfterTheEndingThreadsConvertersAreGone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static ConvertsAtProcessEnd converter;
            // The thread's converters are open when the process ends.
            if (platform::Utf8ToCp932("終了") != "\x8F\x49\x97\xB9")
                _exit(3);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "converted at the end\n");
}

// The exact form converts only what comes back byte for byte: never a guessed name.
TEST(TextEncoding, ExactConversionRefusesWhatDoesNotRoundTrip)
{
    std::string utf8 = "kept";
    EXPECT_TRUE(platform::Cp932ToUtf8Exact("plug\x82\xA0.so", &utf8));
    EXPECT_EQ(utf8, "plug\xE3\x81\x82.so");
    utf8 = "kept";
    EXPECT_FALSE(platform::Cp932ToUtf8Exact("a\x82", &utf8)); // a lone lead byte
    EXPECT_FALSE(platform::Cp932ToUtf8Exact("\x81\x7F", &utf8)); // no such character
    EXPECT_EQ(utf8, "kept");
}

TEST(TextEncoding, TerminalTextIsUtf8WithSlashesWhereTheLocaleIsPlainOrUtf8)
{
    // The character set is read from the environment once, at the first call.
    const char* all = std::getenv("LC_ALL");
    if (all && *all && std::string(all) != "C" && std::string(all).find("UTF-8") == std::string::npos)
        GTEST_SKIP() << "LC_ALL=" << all;
    // "savedata\表.sav": the second byte of the character is the separator's byte too.
    EXPECT_EQ(platform::Cp932ToTerminal("savedata\\\x95\x5C.sav"), "savedata/\xE8\xA1\xA8.sav");
    EXPECT_EQ(platform::Cp932ToTerminal(SJIS("終了")), "終了");
}

TEST(TextEncoding, ExceptionTextsAreExactShiftJis)
{
    using namespace orvascoEngine::OTL;
    EXPECT_EQ(CNullPointerException().getMessage(),
              "Null pointer\x82\xA9\x82\xE7\x82\xCC\x83\x41\x83\x4E\x83\x5A\x83\x58");
    EXPECT_EQ(CIndexOutOfBoundsException().getMessage(),
              "\x94\x7A\x97\xF1\x94\xCD\x88\xCD\x8A\x4F\x82\xD6\x82\xCC\x83\x81\x83\x82\x83\x8A"
              "\x82\xD6\x82\xCC\x83\x41\x83\x4E\x83\x5A\x83\x58");
    EXPECT_EQ(CRuntimeException().getMessage(),
              "\x8E\xC0\x8D\x73\x8E\x9E\x97\xE1\x8A\x4F\x81\x69\x94\xCD\x88\xCD\x8A\x4F\x82\xCC\x90\x94"
              "\x92\x6C\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x29");
    EXPECT_EQ(CRuntimeException("own text").getMessage(), "own text");
    EXPECT_EQ(CInterruptedException().getMessage(), SJIS("InterruptedException例外が発生"));
    EXPECT_EQ(CIllegalMonitorStateException().getMessage(), SJIS("CIllegalMonitorStateException例外が発生"));
    EXPECT_EQ(CException().getMessage(), "");
}

} // namespace
