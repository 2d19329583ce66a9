/*
 * Checks the path of a log call from the shared CErrorLog through its formatting to the sink,
 * whose result comes back to the caller. The fixture installs a sink that collects texts in a
 * vector, so the tests compare exactly what arrived. Since the log is one shared instance, the
 * sink must be taken out again after each test.
 */
#include "engine/core/error_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvascoEngine {
namespace {

class CapturingSink : public ILogSink {
public:
    std::vector<std::string>* texts;
    explicit CapturingSink(std::vector<std::string>* t) : texts(t) {}
    int OutV(const char* format, va_list args) override
    {
        // Larger than the 511 bytes the log lets through, so a cut seen in a test is the log's own
        // and not made here.
        char buffer[2048];
        vsnprintf(buffer, sizeof buffer, format, args);
        texts->push_back(buffer);
        return 1;
    }
};

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override { CErrorLog::Instance().SetSink(ref_ptr<ILogSink>(new CapturingSink(&texts), true)); }
    // The capturing sink writes to the fixture's vector, so it has to go before the fixture does.
    void TearDown() override { CErrorLog::Instance().SetSink(ref_ptr<ILogSink>(new CNullLogSink, true)); }
    std::vector<std::string> texts;
};

TEST_F(ErrorLogTest, LongTextIsCutTo511Bytes)
{
    std::string long_text(600, 'x');
    EXPECT_EQ(CErrorLog::Instance().Out("%s", long_text.c_str()), 1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], std::string(511, 'x'));
}

TEST_F(ErrorLogTest, FormatsAndPassesPercentThrough)
{
    CErrorLog& log = CErrorLog::Instance();
    log.Out("CDllPlugInLoader::Load \"%s\" %d %u %x %X %c", "ogg.so", -3, 7u, 255, 255, 'z');
    // A text given to OutText is not used as a format: the percent sign arrives as it is.
    log.OutText("100% done");
    log.OutInt(-1);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "CDllPlugInLoader::Load \"ogg.so\" -3 7 ff FF z");
    EXPECT_EQ(texts[1], "100% done");
    EXPECT_EQ(texts[2], "-1");
}

TEST(ErrorLog, NullSinkDiscards)
{
    CNullLogSink sink;
    EXPECT_EQ(sink.Out("%s", "anything"), 0);
    // Runs without the fixture, so the log has no capturing sink and the result is the null sink's
    // 0, not 1.
    EXPECT_EQ(CErrorLog::Instance().Out("%s", "dropped"), 0);
}

// A text said once is dropped when given again, until the sink is replaced: the new sink has
// heard none of the texts.
TEST_F(ErrorLogTest, ATextSaidOnceIsSaidAgainOnlyToANewSink)
{
    LogTextOnce("a mistake in a file");
    LogTextOnce("a mistake in a file");
    LogTextOnce("another");
    EXPECT_EQ(texts, (std::vector<std::string>{"a mistake in a file", "another"}));
    std::vector<std::string> later;
    CErrorLog::Instance().SetSink(ref_ptr<ILogSink>(new CapturingSink(&later), true));
    LogTextOnce("a mistake in a file");
    LogTextOnce("a mistake in a file");
    EXPECT_EQ(later, std::vector<std::string>{"a mistake in a file"});
}

} // namespace
} // namespace orvascoEngine
