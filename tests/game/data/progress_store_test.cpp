/*
 * Drives the progress store and the map-unit status record through their setters and through saved
 * bytes, which the tests read back, edit, cut short or build by hand. Two helpers carry bytes out
 * of a store and into one, and the fixture hands its tests an emptied store with two known flag
 * names. A store's save is a run of 32-bit ints, low byte first, so offsets are counted in steps
 * of four. A load result of 0 means accepted and 1 refused, and a refused load must leave its
 * target exactly as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "data_test_util.h"
#include "engine/files/save_archive.h"
#include "game/data/progress_store.h"
#include "game/data/unit_status.h"

namespace VDR {
namespace {

std::vector<std::uint8_t> Stored(CProgressStore& store)
{
    // Serialize both writes and reads, so the archive's direction has to be set before the call.
    // The buffer is returned as a copy because the archive ends with this function.
    orvascoEngine::CSaveArchive ar;
    ar.SetStoring(true);
    store.Serialize(&ar);
    return *ar.GetBuffer();
}

int LoadBytes(CProgressStore& store, const std::vector<std::uint8_t>& bytes)
{
    // The bytes go straight into the archive's buffer, which is then switched to reading. The
    // result is handed back unchecked, so tests can expect a refusal as well as a success.
    orvascoEngine::CSaveArchive ar;
    *ar.GetBuffer() = bytes;
    ar.SetStoringFlag(false);
    return store.Load(&ar);
}

struct StoreFixture : ::testing::Test {
    void SetUp() override
    {
        // The name tables are global, so they are reset before each test of the fixture to keep
        // names and aliases set by one test out of the next.
        test::ResetTables();
        GlobalTables().flagIds.Add("SEEN", 0);
        GlobalTables().flagIds.Add("OPENED", 1);
        store.Reset();
    }
    CProgressStore store;
};

TEST_F(StoreFixture, ItemStockCountsOneToNine)
{
    // Ten additions against a ceiling of nine: the tenth has to leave the count at 9.
    for (int i = 0; i < 10; ++i)
        store.AddItem(4);
    EXPECT_EQ(store.GetItemCount(4), 9);
    store.AddItem(6);
    // Removing the last piece erases the key instead of leaving a count of 0, so the size of the
    // stock is the number of different items held.
    store.RemoveItem(6);
    EXPECT_EQ(store.ItemStock().count(6), 0u);
    // Removing an item that was not in stock must not create an entry for it. Item 4 alone
    // remains.
    store.RemoveItem(7);
    EXPECT_EQ(store.ItemStock().size(), 1u);
}

TEST_F(StoreFixture, ItemCountsFromASaveLoadIntoTheirRange)
{
    // An empty store with one stocked item: its count is the last int of the item table.
    store.AddItem(4);
    const std::vector<std::uint8_t> stored = Stored(store);
    // 12 + 1 + 1 + 1 + 1 + 1 = 17 ints come before the count, so it starts at byte 68.
    constexpr size_t kCountAt = 17 * 4;  // summary 12, next id, id count, roster count, item count, key
    // 68 + 4 + 4 = 76 bytes. If the layout changes, the test stops here rather than patching some
    // other field below.
    ASSERT_EQ(stored.size(), kCountAt + 4 + 4);  // the count, then an empty flag table
    struct Row {
        std::int32_t saved;
        std::int32_t loaded;  // 0: no entry
    };
    // Counts above 9 come in as 9, while zero and negative counts drop the entry. Neither kind
    // makes the load fail.
    for (const Row& row : {Row{1, 1}, Row{9, 9}, Row{10, 9}, Row{INT32_MAX, 9}, Row{0, 0}, Row{-3, 0},
                           Row{INT32_MIN, 0}}) {
        // Starting from a fresh copy leaves the count as the one field that differs between rows.
        // The cast to unsigned makes the shift well defined for negatives: -3 becomes the bytes fd
        // ff ff ff.
        std::vector<std::uint8_t> bytes = stored;
        for (int b = 0; b < 4; ++b)
            bytes[kCountAt + b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(row.saved) >> (8 * b));
        CProgressStore back;
        ASSERT_EQ(LoadBytes(back, bytes), 0) << row.saved;
        EXPECT_EQ(back.GetItemCount(4), row.loaded) << row.saved;
        EXPECT_EQ(back.ItemStock().count(4), row.loaded > 0 ? 1u : 0u) << row.saved;
        // One more piece shows that the loaded state is usable: a dropped entry starts again at 1,
        // 8 or less would rise by one, and 9 stays 9.
        back.AddItem(4);
        EXPECT_EQ(back.GetItemCount(4), std::min(row.loaded + 1, 9)) << row.saved;
    }
}

TEST(ProgressPoints, SettersKeepTheirCapsAndNoLowerLimit)
{
    // Values arrive as 64 bits and are kept as 32, so they have to be limited before they are
    // narrowed: a bare cast of 2^40 would give 0. The caps differ, which is why 1000000 stays
    // whole as battle points but becomes 999999 as fund points. Negative values are kept down to
    // INT32_MIN.
    struct Row {
        std::int64_t value;
        std::int32_t bp;
        std::int32_t fp;
    };
    const Row rows[] = {
        {-5, -5, -5},
        {-(std::int64_t{1} << 40), INT32_MIN, INT32_MIN},
        {500, 500, 500},
        {999999, 999999, 999999},
        {1000000, 1000000, 999999},
        {10000000, 9999999, 999999},
        {std::int64_t{1} << 40, 9999999, 999999},
    };
    for (const Row& row : rows) {
        CProgressStore store;
        store.SetBattlePoints(row.value);
        store.SetFundPoints(row.value);
        EXPECT_EQ(store.Summary().ints[CProgressSummary::kBp], row.bp) << row.value;
        EXPECT_EQ(store.Summary().ints[CProgressSummary::kFp], row.fp) << row.value;
    }
}

TEST_F(StoreFixture, FlagsByNameAndId)
{
    // A named flag that has not been set compares equal to -1, and setting it to 0 is a different
    // state from leaving it unset.
    EXPECT_TRUE(store.TestFlag("SEEN", -1));
    store.SetFlag("SEEN", 0);
    EXPECT_FALSE(store.TestFlag("SEEN", -1));
    EXPECT_TRUE(store.TestFlag("SEEN", 0));
    // Unknown names all share flag id -1.
    store.SetFlag("NOPE", 3);
    EXPECT_TRUE(store.TestFlag("OTHER", 3));
    // Starting from 0 proves that a failed lookup still writes -1 to the output.
    std::int32_t v = 0;
    EXPECT_FALSE(store.GetFlag(1, &v));
    EXPECT_EQ(v, -1);
    // Adding to an unset flag counts from 0, not from the -1 that a lookup reports: 5 + 2 gives 7,
    // where a start at -1 would give 6.
    store.AddFlagById(1, 5);
    store.AddFlagById(1, 2);
    EXPECT_TRUE(store.GetFlag(1, &v));
    EXPECT_EQ(v, 7);
}

TEST_F(StoreFixture, RostersByAliasAndOnDemand)
{
    // With false as second argument a lookup must not insert anything. With true it creates the
    // record with its starting values, which are checked below.
    EXPECT_EQ(store.GetRoster(3, false), nullptr);
    EXPECT_TRUE(store.Rosters().empty());
    CRosterRecord* r = store.GetRoster(3, true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->level, 1);
    EXPECT_EQ(r->expNext, 500);
    EXPECT_EQ(r->penalty, -1);
    EXPECT_EQ(r->fp, -1);
    // Lookup and removal both go through the alias table, so id 8 yields the very record of id 3
    // and removing 8 removes that one.
    GlobalTables().charaAliases[8] = 3;
    EXPECT_EQ(store.GetRoster(8, false), r);
    store.RemoveRoster(8);
    EXPECT_TRUE(store.Rosters().empty());
}

// Compares the save with bytes written out by hand, so a change of field order, width or default
// shows up even when storing and loading still agree with each other.
TEST_F(StoreFixture, GoldenBytesOfASmallStore)
{
    store.Summary().ints[3] = 12;
    store.SetNextScenario(4);
    store.AddId(9);
    // Created out of order on purpose: the expected bytes list 2, 5, 7, since rosters are stored
    // by ascending id.
    for (int id : {7, 2, 5})
        store.GetRoster(id, true);
    store.GetRoster(2, true)->items = {{5, 1}};
    store.GetRoster(2, true)->penalty = 3;
    store.AddItem(1);
    store.SetFlagById(0, 1);
    // The version comes first, then the ten summary ints and the extra value. The 12 is ints[3] as
    // set above, and the others are the values a reset leaves.
    std::vector<std::int32_t> ints = {2, 0, 0, -1, 12, -1, 0, 0, 0, 0, -1, 0,  // summary
                                      4,                                        // next scenario
                                      1, 9,                                     // id set
                                      3};                                       // roster count
    for (int id : {2, 5, 7}) {
        // The 18 fixed ints of a record, followed by a 0 for its empty first list. The item list
        // is appended after them: {1, 5, 1} is one pair (5, 1) for id 2, and a lone 0 means no
        // items.
        std::vector<std::int32_t> roster = {id, 1, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        ints.insert(ints.end(), roster.begin(), roster.end());
        if (id == 2)
            ints.insert(ints.end(), {1, 5, 1});
        else
            ints.push_back(0);
    }
    // The item table and the flag table, both a count followed by pairs: one item 1 with count 1,
    // then one flag 0 with value 1.
    ints.insert(ints.end(), {1, 1, 1, 1, 0, 1});
    std::vector<std::uint8_t> expected;
    for (std::int32_t v : ints)
        for (int b = 0; b < 4; ++b)
            expected.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * b)));
    // The roster records: id, level, exp, kills, 7 + 6 + 1 ints, then the two lists.
    std::vector<std::uint8_t> got = Stored(store);
    // Must stop the test on a mismatch, because the loop below indexes both vectors by the same
    // position.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << "byte " << i;

    CProgressStore back;
    back.Reset();
    // Loads the bytes built by hand, so the reader is held to the same layout as the writer.
    ASSERT_EQ(LoadBytes(back, expected), 0);
    EXPECT_EQ(Stored(back), expected);
    EXPECT_EQ(back.GetRoster(2, false)->penalty, -1);  // not stored
}

TEST_F(StoreFixture, CutSaveIsRefusedAtEveryOffsetAndChangesNothing)
{
    // Puts something in each section of the save, including both lists of a roster, so that the
    // cuts below also fall inside nested lists.
    store.Summary().ints[5] = 77;
    store.AddId(1);
    store.GetRoster(2, true)->skillLevels = {{18, 2}};
    store.GetRoster(2, true)->items = {{5, 1}, {6, 2}};
    store.AddItem(3);
    store.SetFlagById(4, 9);
    std::vector<std::uint8_t> full = Stored(store);

    // The target holds data that the save does not, so a load that cleared or partly filled it
    // before failing would change its stored bytes.
    CProgressStore live;
    live.Reset();
    live.GetRoster(11, true)->level = 30;
    live.SetFlagById(8, 1);
    std::vector<std::uint8_t> before = Stored(live);
    // The longest cut lacks a single byte. The same store is used for all cuts, so damage done by
    // one of them could not go unnoticed.
    for (size_t n = 0; n < full.size(); ++n) {
        std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_EQ(LoadBytes(live, cut), 1) << n;
        ASSERT_EQ(Stored(live), before) << n;
    }
    // After all the refusals a complete save still loads, and it replaces the old contents instead
    // of merging with them: roster 11 and flag 8 are gone.
    EXPECT_EQ(LoadBytes(live, full), 0);
    EXPECT_EQ(Stored(live), full);
}

TEST_F(StoreFixture, HugeCountIsRefusedBeforeAllocation)
{
    // The four bytes at offset 52 become 0x7fffffff, a count that the few bytes behind it cannot
    // hold. Reserving room for that many ints first would ask for about 8 GB.
    std::vector<std::uint8_t> bytes = Stored(store);
    // The id count follows the summary (12 ints) and the next scenario id.
    bytes[13 * 4 + 0] = 0xff;
    bytes[13 * 4 + 1] = 0xff;
    bytes[13 * 4 + 2] = 0xff;
    bytes[13 * 4 + 3] = 0x7f;
    EXPECT_EQ(LoadBytes(store, bytes), 1);
}

TEST_F(StoreFixture, RepeatedRosterIdKeepsTheFirst)
{
    store.GetRoster(2, true)->level = 5;
    std::vector<std::uint8_t> bytes = Stored(store);
    // Duplicate the one roster record and raise the count to 2.
    size_t rosterAt = 14 * 4 + 4;  // after summary, next id, id count 0, roster count
    // An empty record is 20 ints, 18 fields and two list counts of 0, so the copy covers bytes 60
    // to 139.
    std::vector<std::uint8_t> record(bytes.begin() + static_cast<std::ptrdiff_t>(rosterAt),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(rosterAt + 20 * 4));
    // Byte 4 is the low byte of the level. Making it 9 against the first record's 5 shows which of
    // the two was kept.
    record[4] = 9;  // level of the second copy
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(rosterAt + 20 * 4), record.begin(), record.end());
    // Low byte of the roster count. The second record is dropped but still has to be read to its
    // end, or the item and flag tables after it would be read from the wrong place.
    bytes[14 * 4] = 2;
    CProgressStore back;
    ASSERT_EQ(LoadBytes(back, bytes), 0);
    EXPECT_EQ(back.Rosters().size(), 1u);
    EXPECT_EQ(back.GetRoster(2, false)->level, 5);
}

TEST_F(StoreFixture, VersionOneSummaryReadsWithoutExtra)
{
    CProgressSummary s;
    orvascoEngine::CSaveArchive load;
    std::vector<std::uint8_t> bytes;
    // A version 1 summary is the version and ten ints, without the extra value. The 42 belongs to
    // whatever follows: a reader that took it as the extra value would leave nothing for the read
    // below. Loading also raises the version to 2.
    for (std::int32_t x : {1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 42})
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> (8 * b)));
    *load.GetBuffer() = bytes;
    load.SetStoringFlag(false);
    s.Serialize(&load);
    EXPECT_EQ(s.version, 2);
    EXPECT_EQ(s.extra, 0);
    std::int32_t following = 0;
    load.SerializeInt(&following);
    EXPECT_EQ(following, 42);
}

TEST_F(StoreFixture, ResetAndHandoverFollowTheResetColumn)
{
    // Gives each int its own value, so the expectations below show both which ones survive and
    // that they stay in place.
    for (int i = 0; i < CProgressSummary::kInts; ++i)
        store.Summary().ints[i] = 50 + i;
    store.Summary().extra = 5;
    store.SetNextScenario(3);
    store.AddId(1);
    store.GetRoster(1, true);
    store.AddItem(2);
    store.SetFlagById(0, 1);
    store.ResetForHandover();
    // A handover keeps ints 0, 5 and 6 and puts the others back to their reset values. Ids and
    // rosters are cleared, while item stock and flags are carried over.
    const std::int32_t handover[] = {50, 0, -1, 1, -1, 55, 56, 0, 0, -1};
    for (int i = 0; i < CProgressSummary::kInts; ++i)
        EXPECT_EQ(store.Summary().ints[i], handover[i]) << i;
    EXPECT_EQ(store.Summary().extra, 0);
    EXPECT_EQ(store.GetNextScenario(), -1);
    EXPECT_TRUE(store.Ids().empty());
    EXPECT_TRUE(store.Rosters().empty());
    EXPECT_EQ(store.ItemStock().size(), 1u);
    EXPECT_EQ(store.Flags().size(), 1u);
    store.Reset();
    // A full reset also clears the three ints that a handover keeps, together with item stock and
    // flags.
    const std::int32_t reset[] = {0, 0, -1, 1, -1, 0, 0, 0, 0, -1};
    for (int i = 0; i < CProgressSummary::kInts; ++i)
        EXPECT_EQ(store.Summary().ints[i], reset[i]) << i;
    EXPECT_TRUE(store.ItemStock().empty());
    EXPECT_TRUE(store.Flags().empty());
    EXPECT_EQ(store.Summary().version, 2);
}

TEST(MapUnitStatusRecord, StoresAndLoadsAndRefusesCutRecords)
{
    CMapUnitStatus s;
    s.id = 4;
    s.level = 12;
    s.morale = 120;
    s.bonus[2] = 5;
    s.used[0] = 300;
    s.effectFlags[CMapUnitStatus::kFlagProvo] = 1;
    s.provokerId = 9;
    s.counters[3] = 2;
    s.cureWeaponId = 17;
    s.items = {{5, 0}, {27, 1}};
    s.weaponIds = {30, 31, 32};
    s.fund[0] = 99;  // not part of the record
    orvascoEngine::CSaveArchive ar;
    ar.SetStoring(true);
    s.Serialize(&ar);
    std::vector<std::uint8_t> full = *ar.GetBuffer();
    // 166 bytes in all. The last four terms are the two lists, each with a 4-byte count in front:
    // two item pairs of 8 bytes and three weapon ids of 4.
    EXPECT_EQ(full.size(), 5 * 4 + 13 * 4 + 18 + 4 + 5 * 4 + 4 * 4 + 4 + 2 * 8 + 4 + 3 * 4);

    // The level and the single item differ from those in the record, so a cut record that was
    // applied in part would be noticed.
    CMapUnitStatus other;
    other.level = 3;
    other.items = {{1, 1}};
    for (size_t n = 0; n < full.size(); ++n) {
        orvascoEngine::CSaveArchive load;
        *load.GetBuffer() = std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        load.SetStoringFlag(false);
        // Serialize gives no result here, so failure is read from the archive. The fields are to
        // be taken over only once the whole record has been read.
        other.Serialize(&load);
        ASSERT_TRUE(load.Failed()) << n;
        ASSERT_EQ(other.level, 3) << n;
        ASSERT_EQ(other.items.size(), 1u) << n;
    }
    orvascoEngine::CSaveArchive load;
    *load.GetBuffer() = full;
    load.SetStoringFlag(false);
    other.Serialize(&load);
    EXPECT_FALSE(load.Failed());
    EXPECT_EQ(other.level, 12);
    EXPECT_EQ(other.items, s.items);
    EXPECT_EQ(other.weaponIds, s.weaponIds);
    EXPECT_EQ(other.provokerId, 9);
    EXPECT_EQ(other.effectFlags[CMapUnitStatus::kFlagProvo], 1);
    // The source had 99 here. As fund is not stored, the target keeps its own value.
    EXPECT_EQ(other.fund[0], 0);
}

} // namespace
} // namespace VDR
