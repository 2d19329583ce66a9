/*
 * Checks the helpers that turn an effect's name, number or control code into requests to a sound
 * cache, and the loading of the name lists they look names up in. The recording cache logs the
 * requests in order, so the tests can tell a request that was never made from one the cache had no
 * use for. Names and the effect volume come from SoundGlobals, which the fixture fills before each
 * test and empties afterwards.
 */
#include "game/audio/se_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/data_file.h"
#include "engine/files/name_list.h"
#include "game/audio/sound_ctrl_keywords.h"
#include "game/audio/sound_globals.h"
#include "tests/game/gui/sound_recorder.h"

namespace VDR {
namespace {

using test::CRecordingSoundCache;

class SeHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SoundGlobals().soundEffectNames.Clear();
        // The two names cover both cases: OK leads to number 3, which the cache holds, while GONE
        // leads to 9, which it does not.
        SoundGlobals().soundEffectNames.Add("OK", 3);
        SoundGlobals().soundEffectNames.Add("GONE", 9);
        SoundGlobals().soundEffectVolume = -700;
        cache.Add(3);
    }
    void TearDown() override
    {
        SoundGlobals().soundEffectNames.Clear();
        SoundGlobals().soundEffectVolume = 0;
    }

    CRecordingSoundCache cache;
};

TEST_F(SeHelpersTest, PrepareGivesAHeldSoundTheEffectVolume)
{
    EXPECT_TRUE(PrepareSe(&cache, 3));
    EXPECT_EQ(cache.Sound(3)->volume, -700);
    // A number the cache does not hold, a negative number and a null cache all give false, so
    // callers need no checks of their own.
    EXPECT_FALSE(PrepareSe(&cache, 9));
    EXPECT_FALSE(PrepareSe(&cache, -1));
    EXPECT_FALSE(PrepareSe(nullptr, 3));
}

TEST_F(SeHelpersTest, ByNamePlaysOnceOrAgainAndIgnoresUnknownNames)
{
    PlaySeByName(&cache, "OK");
    PlaySeByName(&cache, "OK");
    // Both requests reach the cache, as the log below shows, yet the sound starts once: the cache,
    // not the helper, decides whether it is already playing.
    EXPECT_EQ(cache.Sound(3)->plays, 1);
    EXPECT_TRUE(IsSePlayingByName(&cache, "OK"));
    PlaySeByNameN(&cache, "OK");
    EXPECT_EQ(cache.Sound(3)->plays, 2);

    // Named but not in the cache, and not named at all: nothing is requested.
    PlaySeByName(&cache, "GONE");
    PlaySeByNameN(&cache, "NONE");
    EXPECT_EQ(cache.log, (std::vector<std::string>{"PlayIfStopped 3", "PlayIfStopped 3", "Play 3"}));
    EXPECT_FALSE(IsSePlayingByName(&cache, "GONE"));
    EXPECT_FALSE(IsSePlayingByName(nullptr, "OK"));
}

TEST_F(SeHelpersTest, SoundControlsOnAnEffect)
{
    const struct {
        int control;
        // Pausing, fading and waiting mean nothing for an effect and are dropped. The plain plays
        // leave a running sound alone, while the two Again controls start it over.
        const char* request; // nullptr: nothing asked of the cache
    } rows[] = {
        {SoundCtrlStop, "Stop 3"},
        {SoundCtrlPlay, "PlayIfStopped 3"},
        {SoundCtrlPause, nullptr},
        {SoundCtrlReplay, nullptr},
        {SoundCtrlFadeOut, nullptr},
        {SoundCtrlFadeIn, nullptr},
        {SoundCtrlPlayLoop, "PlayLoopIfStopped 3"},
        {SoundCtrlPlayAgain, "Play 3"},
        {SoundCtrlPlayLoopAgain, "PlayLoop 3"},
        {SoundCtrlWait, nullptr},
    };
    for (const auto& row : rows) {
        cache.log.clear();
        ApplySeControl(&cache, row.control, 3);
        EXPECT_EQ(cache.log, row.request ? std::vector<std::string>{row.request} : std::vector<std::string>{})
            << row.control;
    }
    // Plays of an effect the cache does not hold are not requested; a stop is passed on.
    cache.log.clear();
    ApplySeControl(&cache, SoundCtrlPlayAgain, 9);
    ApplySeControl(&cache, SoundCtrlStop, 9);
    EXPECT_EQ(cache.log, (std::vector<std::string>{"Stop 9"}));
}

TEST_F(SeHelpersTest, NameListsNumberEveryLineAndKeepTheFirstOfARepeat)
{
    const std::string text = "OK\r\n\r\nCANCEL\nOK\nLAST";
    std::string name = orvascoEngine::RegisterMemoryFile(text.data(), static_cast<std::uint32_t>(text.size()));
    orvascoEngine::CNameTable table;
    EXPECT_EQ(orvascoEngine::LoadNameList(&table, name), 0);
    // The file goes before the lookups, so the table has to stand without it.
    orvascoEngine::UnregisterMemoryFile(name);
    EXPECT_EQ(table.Find("OK"), 0);
    EXPECT_EQ(table.Find(""), 1);
    EXPECT_EQ(table.Find("CANCEL"), 2);
    EXPECT_EQ(table.Find("LAST"), 4);
    EXPECT_EQ(table.Size(), 4u);

    // An unreadable list leaves the table as it was.
    EXPECT_NE(orvascoEngine::LoadNameList(&table, "no/such/list.txt"), 0);
    EXPECT_EQ(table.Size(), 4u);
}

TEST_F(SeHelpersTest, SeTableLoadsTheCacheListThenTheNames)
{
    const std::string text = "NEW\nOK";
    std::string name = orvascoEngine::RegisterMemoryFile(text.data(), static_cast<std::uint32_t>(text.size()));
    LoadSeTable(&cache, "se_list.txt", name);
    orvascoEngine::UnregisterMemoryFile(name);
    EXPECT_EQ(cache.log, (std::vector<std::string>{"LoadList se_list.txt"}));
    EXPECT_EQ(SoundGlobals().soundEffectNames.Find("NEW"), 0);
    EXPECT_EQ(SoundGlobals().soundEffectNames.Find("OK"), 3); // the first number stays
}

} // namespace
} // namespace VDR
