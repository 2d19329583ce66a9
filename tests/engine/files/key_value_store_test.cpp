/*
 * Checks a store of string pairs through its three forms: lines of text, typed values and archive
 * bytes. The file tests load and save under a temporary folder, while the others work in memory.
 * Loading and reading an archive both replace what the store held, but a failed read must leave it
 * as it was, so several tests put in an old pair first and look for it afterwards.
 */
#include "engine/files/key_value_store.h"

#include <gtest/gtest.h>

#include "tests/engine/files/files_fixture.h"

namespace {

using orvascoEngine::CKeyValueStore;

// Files are written under root but loaded by bare name, so these tests need TempBase to make names
// resolve there.
class KeyValueStoreTest : public vdr_test::TempBase {};

TEST_F(KeyValueStoreTest, LoadReadsOnlyWellFormedLines)
{
    // Lines without a leading # or without a value leave no pair. Of the two speed lines only the
    // 4 shows in the result, and the last line counts although no line end follows it.
    vdr_test::WriteFileBytes(root / "kv.txt", vdr_test::Bytes("#volume 80\r\n"
                                                              "# speed 3 extra words\r\n"
                                                              "#alone\r\n"
                                                              "#keyonly   \r\n"
                                                              "plain 1\r\n"
                                                              "//#comment 2\r\n"
                                                              "\r\n"
                                                              "#speed 4\n"
                                                              "#tab\tvalue"));
    CKeyValueStore store;
    // Must be gone after the load, since expected does not list it.
    store.Set("stale", "x");
    ASSERT_EQ(store.Load("kv.txt"), 0);
    const std::map<std::string, std::string> expected = {{"volume", "80"}, {"speed", "4"}, {"tab", "value"}};
    EXPECT_EQ(store.GetMap(), expected);

    EXPECT_EQ(store.Load("missing.txt"), orvascoEngine::CDataFile::kNotFound);
    EXPECT_EQ(store.GetMap(), expected); // unchanged
}

TEST_F(KeyValueStoreTest, SaveThenLoadRestoresThePairs)
{
    CKeyValueStore store;
    store.Set("ogg", "CVorbisStream");
    store.SetInt64("big", -9000000000LL);
    ASSERT_EQ(store.Save("out.txt"), 0);
    // Pairs are written in key order, so big comes first although it was set last.
    EXPECT_EQ(vdr_test::ReadFileBytes(root / "out.txt"),
              vdr_test::Bytes("#big -9000000000\r\n#ogg CVorbisStream\r\n"));
    CKeyValueStore back;
    ASSERT_EQ(back.Load("out.txt"), 0);
    EXPECT_EQ(back.GetMap(), store.GetMap());
    EXPECT_EQ(store.Save("no/folder/out.txt"), 1);
}

TEST(KeyValueStore, TypedGetters)
{
    CKeyValueStore store;
    store.Set("mixed", "12abc");
    store.Set("word", "abc");
    store.Set("empty", "");
    // This is 2^32 + 1: GetInt gives 1, GetInt64 the whole number.
    store.Set("wide", "4294967297");
    EXPECT_EQ(store.GetInt("mixed", -1), 12);
    EXPECT_EQ(store.GetInt("word", -1), -1);
    EXPECT_EQ(store.GetInt("absent", 5), 5);
    EXPECT_EQ(store.GetInt("wide", 0), 1); // low 32 bits
    EXPECT_EQ(store.GetInt64("wide", std::int64_t{0}), 4294967297LL);
    // Starts at 7 to show that a missing key still writes 0 through the pointer.
    std::int64_t out = 7;
    EXPECT_EQ(store.GetInt64("absent", &out), -1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(store.GetInt64("word", &out), 1);
    // An empty value gives the default, as a missing key would.
    EXPECT_EQ(store.GetString("empty", "def"), "def");
    EXPECT_EQ(store.GetString("word", "def"), "abc");
    std::string value = "x";
    EXPECT_EQ(store.Get("absent", &value), -1);
    EXPECT_EQ(value, "");

    store.Append("bgm", "x");
    store.Append("bgm", "y");
    EXPECT_EQ(store.GetString("bgm", ""), "xy");
    EXPECT_TRUE(store.Erase("bgm"));
    EXPECT_FALSE(store.Erase("bgm"));
}

TEST(KeyValueStore, ReplaceKeysInKeyOrder)
{
    CKeyValueStore store;
    store.Set("AB", "2");
    store.Set("A", "1");
    std::string text = "AB";
    // A comes before AB in key order, so its replacement turns the text into 1B and AB no longer
    // matches.
    store.ReplaceKeys(&text, true);
    EXPECT_EQ(text, "1B");
}

TEST(KeyValueStore, ArchiveFormAndDamagedStreams)
{
    CKeyValueStore store;
    store.Set("k", "v");
    store.Set("a", "");
    orvascoEngine::CSaveArchive archive;
    archive.SerializeObject(&store);
    // A four-byte count, low byte first, then each key and value ended by a zero; the empty value
    // of a is just its zero.
    EXPECT_EQ(*archive.GetBuffer(), (std::vector<std::uint8_t>{2, 0, 0, 0, 'a', 0, 0, 'k', 0, 'v', 0}));

    archive.SetStoring(false);
    CKeyValueStore back;
    back.Set("old", "1");
    archive.SerializeObject(&back);
    EXPECT_EQ(back.GetMap(), store.GetMap());

    // A stream that repeats a key (no store writes one, a damaged file may hold one): the
    // key keeps the first value read, and every pair is read.
    orvascoEngine::CSaveArchive repeated;
    *repeated.GetBuffer() = {3, 0, 0, 0, 'k', 0, 'v', '1', 0, 'k', 0, 'v', '2', 0, 'z', 0, 'w', 0};
    repeated.SetStoringFlag(false);
    CKeyValueStore first;
    first.Set("k", "old");
    repeated.SerializeObject(&first);
    EXPECT_FALSE(repeated.Failed());
    EXPECT_EQ(first.GetMap(), (std::map<std::string, std::string>{{"k", "v1"}, {"z", "w"}}));

    // Cut short, or a count larger than the stream: refused, the store unchanged.
    for (std::vector<std::uint8_t> bad : {std::vector<std::uint8_t>{2, 0, 0, 0, 'a', 0, 0, 'k', 0},
                                          std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}}) {
        orvascoEngine::CSaveArchive damaged;
        *damaged.GetBuffer() = bad;
        damaged.SetStoringFlag(false);
        CKeyValueStore keep;
        keep.Set("old", "1");
        // The first stream holds a whole pair for a before the cut, so a size of 1 afterwards
        // shows that no part of it was kept.
        damaged.SerializeObject(&keep);
        EXPECT_TRUE(damaged.Failed());
        EXPECT_EQ(keep.GetString("old", ""), "1");
        EXPECT_EQ(keep.GetMap().size(), 1u);
    }
}

} // namespace
