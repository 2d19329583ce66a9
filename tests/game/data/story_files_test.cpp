#include <gtest/gtest.h>

#include "data_test_util.h"
#include "game/data/story_files.h"

namespace VDR {
namespace {

TEST(LoadLineTable, EveryLineCountsAndReplacesItsKeyOnly)
{
    struct Case {
        const char* text;
        std::map<int, std::string> expected;
    };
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
    std::map<int, std::string> table{{0, "old"}};
    EXPECT_NE(LoadLineTable(&table, test::TempPath("no_such_lines.txt")), 0);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0], "old");
}

TEST(ContinueFilePath, NamesTheContinueFile)
{
    std::string path = "stale";
    ContinueFilePath(&path);
    EXPECT_EQ(path, "savedata\\data4.con");
}

} // namespace
} // namespace VDR
