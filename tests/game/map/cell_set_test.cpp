// The marked-cell set: members read back ascending whatever the order they came in, membership
// after erase and clear, and indices outside the flag table.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/map/world/cell_set.h"

namespace VDR {
namespace {

std::vector<std::int32_t> CellSetMembers(const CCellSet& s) { return std::vector<std::int32_t>(s.begin(), s.end()); }

TEST(CellSetTest, MembersReadAscendingAfterAnyInsertionOrder)
{
    CCellSet s;
    EXPECT_TRUE(s.empty());
    for (int c : {9, 3, 7, 3, 0, 9, 12})
        s.insert(c);
    EXPECT_EQ(s.size(), 5u);
    EXPECT_EQ(CellSetMembers(s), (std::vector<std::int32_t>{0, 3, 7, 9, 12}));
    // A smaller cell after a read: the next read is in order again.
    EXPECT_TRUE(s.insert(1));
    EXPECT_FALSE(s.insert(7));
    EXPECT_EQ(CellSetMembers(s), (std::vector<std::int32_t>{0, 1, 3, 7, 9, 12}));
    EXPECT_EQ(s, (std::set<std::int32_t>{0, 1, 3, 7, 9, 12}));
    EXPECT_FALSE(s == (std::set<std::int32_t>{0, 1, 3, 7, 9}));
    // Two sets of one size are equal only member for member.
    EXPECT_TRUE(s == (CCellSet{12, 9, 7, 3, 1, 0}));
    EXPECT_FALSE(s == (CCellSet{0, 1, 3, 7, 9, 13}));
    EXPECT_FALSE(s == (std::set<std::int32_t>{0, 1, 3, 7, 9, 13}));
}

TEST(CellSetTest, EraseAndClearForgetMembership)
{
    CCellSet s{5, 2, 8};
    EXPECT_EQ(s.erase(2), 1u);
    EXPECT_EQ(s.erase(2), 0u);
    EXPECT_EQ(s.count(2), 0u);
    EXPECT_EQ(CellSetMembers(s), (std::vector<std::int32_t>{5, 8}));
    s.insert(2);  // back in after an erase
    EXPECT_EQ(CellSetMembers(s), (std::vector<std::int32_t>{2, 5, 8}));
    s.clear();
    EXPECT_TRUE(s.empty());
    for (int c : {2, 5, 8})
        EXPECT_EQ(s.count(c), 0u) << c;
    s = {4, 1};
    EXPECT_EQ(CellSetMembers(s), (std::vector<std::int32_t>{1, 4}));
    EXPECT_EQ(s.count(8), 0u);
}

TEST(CellSetTest, IndicesOutsideTheFlagTableAreKeptToo)
{
    const std::int32_t far = CCellSet::kFlagLimit + 5;
    CCellSet s;
    for (std::int32_t c : {far, 3, -4, far, -4})
        s.insert(c);
    EXPECT_EQ(CellSetMembers(s), (std::vector<std::int32_t>{-4, 3, far}));
    EXPECT_EQ(s.count(-4), 1u);
    EXPECT_EQ(s.count(far), 1u);
    EXPECT_EQ(s.count(-5), 0u);
    EXPECT_EQ(s.erase(far), 1u);
    s.clear();
    EXPECT_EQ(s.count(-4), 0u);
    EXPECT_TRUE(s.empty());
}

} // namespace
} // namespace VDR
