/*
 * Covers the files that carry the story forward: line tables read from text, the mark that ties a
 * continue file to its map, the test of whether such a file belongs to the current play, and its
 * removal once it is no longer wanted. Line tables and removal work on real files in a temporary
 * folder, while the mark is written and read in memory. Failures matter as much as successes here,
 * since a bad input must leave the caller's data as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "data_test_util.h"
#include "engine/files/save_archive.h"
#include "game/data/progress_store.h"
#include "game/data/story_files.h"
#include "platform/fake_file_system.h"
#include "tests/engine/runtime/runtime_test_support.h"

namespace VDR {
namespace {

TEST(LoadLineTable, EveryLineCountsAndReplacesItsKeyOnly)
{
    vdr_test::ScopedBaseFolder base(test::TempPath(""));
    struct Case {
        const char* text;
        std::map<int, std::string> expected;
    };
    // The key is the line number counted from 0. An empty line still takes its number, a line
    // break at the end of the text adds no further line, and an empty file has no lines, so even
    // key 0 keeps its old text.
    const Case cases[] = {
        {"first\r\n\r\nthird\r\n", {{0, "first"}, {1, ""}, {2, "third"}, {7, "kept"}}},
        {"a\nb", {{0, "a"}, {1, "b"}, {7, "kept"}}},
        {"", {{0, "old"}, {7, "kept"}}},
    };
    for (const Case& c : cases) {
        std::string path = test::TempPath("line_table.txt");
        test::WriteFile(path, c.text);
        std::map<int, std::string> table{{0, "old"}, {7, "kept"}};
        EXPECT_EQ(LoadLineTable(&table, path), 0) << c.text;
        EXPECT_EQ(table, c.expected) << c.text;
    }
}

TEST(LoadLineTable, AMissingFileLeavesTheTable)
{
    vdr_test::ScopedBaseFolder base(test::TempPath(""));
    std::map<int, std::string> table{{0, "old"}};
    EXPECT_NE(LoadLineTable(&table, test::TempPath("no_such_lines.txt")), 0);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0], "old");
}

TEST(ContinueFilePath, NamesTheContinueFile)
{
    EXPECT_EQ(ContinueFilePath(), "savedata\\data4.con");
}

TEST(ContinueMark, ReadsBackOnlyWhenWholeAndLast)
{
    // A mark is stored once and its bytes are then damaged in different ways, so the cases follow
    // the real format without spelling it out.
    orvascoEngine::CSaveArchive stored;
    stored.SetStoring(true);
    StoreContinueMark(&stored, {7, 3});
    const std::vector<std::uint8_t> bytes = *stored.GetBuffer();
    ASSERT_EQ(bytes.size(), 12u);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool read;
    };
    std::vector<std::uint8_t> otherTag = bytes, trailing = bytes;
    otherTag[0] ^= 1;
    trailing.push_back(0);
    const Case cases[] = {
        {"whole", bytes, true},
        {"cut", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1), false},
        {"another tag", otherTag, false},
        {"a byte after it", trailing, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        orvascoEngine::CSaveArchive ar;
        *ar.GetBuffer() = c.bytes;
        ar.SetStoring(false);
        // The -5 values cannot come from the stored mark {7, 3}, so they reveal a failed read that
        // still wrote part of its result.
        CContinueMark mark{-5, -5};
        EXPECT_EQ(ReadContinueMark(&ar, &mark), c.read) << c.what;
        const CContinueMark expected = c.read ? CContinueMark{7, 3} : CContinueMark{-5, -5};
        EXPECT_EQ(mark, expected) << c.what;
    }
}

TEST(ContinueMark, AFileIsOfTheMapAndPlayItWasSavedIn)
{
    // The saved side stays fixed while each case changes one thing about the current play.
    CProgressSummary saved;
    saved.ints[0] = 1;                              // one cycle completed
    saved.ints[CProgressSummary::kLead] = 1;        // the heroine
    struct Case {
        const char* what;
        std::int32_t chapter, battle, cycles, lead;
        bool withLive;
        bool of;
    };
    const Case cases[] = {
        {"the same map and play", 4, 2, 1, 1, true, true},
        {"another battle", 4, 3, 1, 1, true, false},
        {"another chapter's battle of the same number", 5, 2, 1, 1, true, false},
        {"a cycle before", 4, 2, 0, 1, true, false},
        {"the other lead", 4, 2, 1, 0, true, false},
        {"no live play: the map alone", 4, 2, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        CProgressSummary live;
        live.ints[0] = c.cycles;
        live.ints[CProgressSummary::kLead] = c.lead;
        // With a null pointer only chapter and battle are compared, so the last case matches
        // although its cycles and lead differ from the saved ones.
        EXPECT_EQ(ContinueFileIsOf({4, 2}, saved, c.chapter, c.battle, c.withLive ? &live : nullptr), c.of) << c.what;
    }
}

TEST(RetireContinueFile, RemovesTheFileThenSyncsItsFolder)
{
    vdr_test::ScopedBaseFolder base(test::TempPath(""));
    const std::string path = test::TempPath("retired.con");
    test::WriteFile(path, "map");
    // The fake passes calls on to the real file system and records them, so the file really
    // disappears. It has to be built before it is installed, while FileSystem() still returns the
    // real one.
    platform::FakeFileSystem recording(platform::FileSystem());
    platform::ScopedFileSystem installed(recording);
    EXPECT_EQ(RetireContinueFile(path), 0);
    // Exactly two steps in this order: a sync made before the removal would not cover it.
    ASSERT_EQ(recording.steps.size(), 2u);
    EXPECT_EQ(recording.steps[0].rfind("remove ", 0), 0u) << recording.steps[0];
    EXPECT_EQ(recording.steps[1].rfind("sync ", 0), 0u) << recording.steps[1];
    EXPECT_FALSE(std::filesystem::exists(path));
    // No file: nothing to do.
    EXPECT_EQ(RetireContinueFile(path), 0);
}

// A folder that cannot be synced after the removal does not bring the file back: the removal
// succeeded and is reported as such, the sync on its own line.
TEST(RetireContinueFile, AFailedSyncAfterTheRemovalIsLoggedAsASyncFailure)
{
    vdr_test::ScopedBaseFolder base(test::TempPath(""));
    const std::string path = test::TempPath("retired_unsynced.con");
    test::WriteFile(path, "map");
    platform::FakeFileSystem failing(platform::FileSystem());
    failing.failSyncFolder = true;
    platform::ScopedFileSystem installed(failing);
    // Capturing starts just before the call, so the single expected entry can only come from it.
    orvascoEngine::test::CScopedLogCapture log;
    EXPECT_EQ(RetireContinueFile(path), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    const std::vector<std::string> texts = log.Texts();
    ASSERT_EQ(texts.size(), 1u);
    // The entry must name the file and speak of the sync, without claiming that the removal
    // failed.
    EXPECT_EQ(texts[0].find("could not be removed"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("synced"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("retired_unsynced.con"), std::string::npos) << texts[0];
}

} // namespace
} // namespace VDR
