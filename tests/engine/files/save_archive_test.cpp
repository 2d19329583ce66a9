#include "engine/files/save_archive.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/mt_random.h"
#include "tests/engine/files/files_fixture.h"

namespace {

using orvascoEngine::CSaveArchive;
using ArchiveBytes = std::vector<std::uint8_t>;

TEST(SaveArchive, ByteExactSamples)
{
    {
        CSaveArchive a;
        std::int32_t i = 1;
        std::uint8_t b = 2;
        std::string s = "ab";
        a.SerializeInt(&i).SerializeByte(&b).SerializeString(&s);
        EXPECT_EQ(*a.GetBuffer(), (ArchiveBytes{0x01, 0x00, 0x00, 0x00, 0x02, 0x61, 0x62, 0x00}));
        a.SetStoring(false);
        std::int32_t i2 = 0;
        std::uint8_t b2 = 0;
        std::string s2;
        a.SerializeInt(&i2).SerializeByte(&b2).SerializeString(&s2);
        EXPECT_EQ(i2, 1);
        EXPECT_EQ(b2, 2);
        EXPECT_EQ(s2, "ab");
        EXPECT_FALSE(a.Failed());
    }
    {
        CSaveArchive a;
        std::vector<std::int32_t> empty;
        a.SerializeIntVector(&empty);
        EXPECT_EQ(*a.GetBuffer(), (ArchiveBytes{0, 0, 0, 0}));
    }
    {
        CSaveArchive a;
        std::vector<bool> flags = {true, false, true};
        a.SerializeBoolVector(&flags);
        EXPECT_EQ(*a.GetBuffer(), (ArchiveBytes{3, 0, 0, 0, 1, 0, 1}));
    }
    {
        CSaveArchive inner;
        inner.GetBuffer()->assign({0xAA, 0xBB});
        inner.SetStoringFlag(false);
        *inner.GetReadIndex() = 1;
        CSaveArchive outer;
        outer.SerializeArchive(&inner);
        EXPECT_EQ(*outer.GetBuffer(), (ArchiveBytes{2, 0, 0, 0, 0xAA, 0xBB, 0, 1, 0, 0, 0}));
        outer.SetStoring(false);
        CSaveArchive restored;
        outer.SerializeArchive(&restored);
        EXPECT_EQ(*restored.GetBuffer(), (ArchiveBytes{0xAA, 0xBB}));
        EXPECT_FALSE(restored.IsStoring());
        EXPECT_EQ(*restored.GetReadIndex(), 1);
    }
    {
        CSaveArchive a;
        std::uint32_t d = 0x11223344;
        std::uint16_t w = 0x5566;
        std::vector<std::uint16_t> words = {1, 0x0203};
        std::vector<std::string> texts = {"x", ""};
        a.SerializeDword(&d).SerializeWord(&w).SerializeWordVector(&words).SerializeStringVector(&texts);
        EXPECT_EQ(*a.GetBuffer(), (ArchiveBytes{0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 2, 0, 0, 0, 1, 0, 3, 2, 2, 0, 0, 0,
                                         'x', 0, 0}));
        // Loaded back in the same order: each value takes its own width, so the last ends the buffer.
        a.SetStoring(false);
        std::uint32_t d2 = 0;
        std::uint16_t w2 = 0;
        std::vector<std::uint16_t> words2;
        std::vector<std::string> texts2;
        a.SerializeDword(&d2).SerializeWord(&w2).SerializeWordVector(&words2).SerializeStringVector(&texts2);
        EXPECT_EQ(d2, 0x11223344u);
        EXPECT_EQ(w2, 0x5566u);
        EXPECT_EQ(words2, words);
        EXPECT_EQ(texts2, texts);
        EXPECT_EQ(*a.GetReadIndex(), 21);
        EXPECT_FALSE(a.Failed());
    }
}

TEST(SaveArchive, DirectionChanges)
{
    CSaveArchive a;
    std::int32_t v = 7;
    a.SerializeInt(&v);
    a.SetStoring(false); // keeps the buffer, loads from its first byte
    std::int32_t back = 0;
    a.SerializeInt(&back);
    EXPECT_EQ(back, 7);
    a.SetStoring(true); // a fresh store
    EXPECT_TRUE(a.GetBuffer()->empty());
    a.SerializeInt(&v);
    a.SetStoring(false);
    a.SerializeInt(&back);  // the read index is past the int
    a.Clear();
    EXPECT_TRUE(a.IsStoring());
    EXPECT_TRUE(a.GetBuffer()->empty());
    EXPECT_EQ(*a.GetReadIndex(), 0);
    // Stored after a Clear and turned to loading by its flag alone, the stream loads from its first byte.
    std::int32_t nine = 9;
    a.SerializeInt(&nine);
    a.SetStoringFlag(false);
    back = 0;
    a.SerializeInt(&back);
    EXPECT_EQ(back, 9);
    EXPECT_FALSE(a.Failed());

    CSaveArchive b;
    b.SerializeInt(&v);
    CSaveArchive c;
    c.CopyFrom(&b);
    EXPECT_EQ(*c.GetBuffer(), *b.GetBuffer());
    EXPECT_TRUE(c.IsStoring());
}

TEST(SaveArchive, LoadsPastTheEndGiveZerosAndAStickyFailure)
{
    CSaveArchive a;
    a.GetBuffer()->assign({5, 0, 0, 0, 9, 'a', 'b'});
    a.SetStoringFlag(false);
    std::int32_t i = -1;
    std::uint32_t d = 77;
    std::uint8_t b = 0;
    std::string s = "old";
    a.SerializeInt(&i).SerializeByte(&b);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(b, 9);
    EXPECT_FALSE(a.Failed());
    a.SerializeString(&s); // no terminator before the end
    EXPECT_EQ(s, "");
    EXPECT_TRUE(a.Failed());
    a.SerializeDword(&d);
    EXPECT_EQ(d, 0u);
    EXPECT_TRUE(a.Failed());

    // A read index set outside the buffer is a failure, not a read.
    CSaveArchive c;
    c.GetBuffer()->assign({1, 2, 3, 4});
    c.SetStoringFlag(false);
    *c.GetReadIndex() = -3;
    std::int32_t x = 1;
    c.SerializeInt(&x);
    EXPECT_EQ(x, 0);
    EXPECT_TRUE(c.Failed());
    c.SetStoring(false);
    EXPECT_FALSE(c.Failed());
}

TEST(SaveArchive, HugeVectorCountsAreRefusedBeforeAllocation)
{
    struct Case {
        const char* what;
        ArchiveBytes stream;
    };
    const Case cases[] = {
        {"int vector of 2^31-1", {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4}},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"two ints promised, one there", {2, 0, 0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CSaveArchive a;
        *a.GetBuffer() = c.stream;
        a.SetStoringFlag(false);
        std::vector<std::int32_t> v = {42};
        a.SerializeIntVector(&v); // a 2^31 element allocation would abort under the sanitizers
        EXPECT_TRUE(v.empty()) << c.what;
        EXPECT_TRUE(a.Failed()) << c.what;
    }
    CSaveArchive strings;
    strings.GetBuffer()->assign({0xFF, 0xFF, 0xFF, 0x0F, 'a', 0});
    strings.SetStoringFlag(false);
    std::vector<std::string> s;
    strings.SerializeStringVector(&s);
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(strings.Failed());
}

// The count check's bound is what is left: items that fill the rest of the stream to its last
// byte load; the refused cases above are one item short of that.
TEST(SaveArchive, VectorsThatFillTheRestExactlyLoad)
{
    CSaveArchive ints;
    *ints.GetBuffer() = {2, 0, 0, 0, 5, 0, 0, 0, 0xFA, 0xFF, 0xFF, 0xFF};
    ints.SetStoringFlag(false);
    std::vector<std::int32_t> v;
    ints.SerializeIntVector(&v);
    EXPECT_EQ(v, (std::vector<std::int32_t>{5, -6}));
    EXPECT_FALSE(ints.Failed());

    CSaveArchive flags;
    *flags.GetBuffer() = {3, 0, 0, 0, 1, 0, 1};
    flags.SetStoringFlag(false);
    std::vector<bool> b;
    flags.SerializeBoolVector(&b);
    EXPECT_EQ(b, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(flags.Failed());
}

// Items of no known size bound nothing: a count is then refused only for its sign.
TEST(SaveArchive, ACountOfItemsWithoutASizeIsCheckedOnlyForItsSign)
{
    CSaveArchive a;
    *a.GetBuffer() = {1, 2, 3, 4};
    a.SetStoringFlag(false);
    EXPECT_TRUE(a.CheckCount(1000, 0));
    EXPECT_FALSE(a.Failed());
    EXPECT_FALSE(a.CheckCount(-1, 0));
    EXPECT_TRUE(a.Failed());
}

// A nested archive is restored exactly as it was stored, whatever the archive it is loaded into
// held before: loaded over one whose last load ran past its end, it reads its own bytes from its
// own read index. An outer stream cut short inside the nested one leaves it failed, reading zeros.
TEST(SaveArchive, ANestedArchiveLoadedOverAFailedOneReadsAsStored)
{
    CSaveArchive inner;
    inner.GetBuffer()->assign({7, 0, 0, 0, 9, 0, 0, 0});
    inner.SetStoringFlag(false);
    *inner.GetReadIndex() = 4;
    CSaveArchive outer;
    outer.SerializeArchive(&inner);
    const ArchiveBytes stored = *outer.GetBuffer();
    ASSERT_EQ(stored, (ArchiveBytes{8, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0, 0, 4, 0, 0, 0}));

    CSaveArchive restored;
    restored.GetBuffer()->assign({1});
    restored.SetStoringFlag(false);
    std::int32_t spoilt = 5;
    restored.SerializeInt(&spoilt);
    ASSERT_TRUE(restored.Failed());

    outer.SetStoring(false);
    outer.SerializeArchive(&restored);
    EXPECT_FALSE(outer.Failed());
    EXPECT_EQ(*restored.GetBuffer(), (ArchiveBytes{7, 0, 0, 0, 9, 0, 0, 0}));
    EXPECT_FALSE(restored.IsStoring());
    EXPECT_EQ(*restored.GetReadIndex(), 4);
    EXPECT_FALSE(restored.Failed());
    std::int32_t value = 0;
    restored.SerializeInt(&value);
    EXPECT_EQ(value, 9);
    EXPECT_FALSE(restored.Failed());

    // The outer stream ends inside the nested archive's bytes.
    CSaveArchive cut;
    cut.GetBuffer()->assign(stored.begin(), stored.begin() + 6);
    cut.SetStoringFlag(false);
    CSaveArchive partial;
    cut.SerializeArchive(&partial);
    EXPECT_TRUE(cut.Failed());
    EXPECT_TRUE(partial.Failed());
    value = 3;
    partial.SerializeInt(&value);
    EXPECT_EQ(value, 0);
}

class SaveArchiveFiles : public vdr_test::TempBase {};

TEST_F(SaveArchiveFiles, SaveAndLoadARecord)
{
    orvascoEngine::CMtRandom generator;
    generator.Seed(99);
    generator.Get();
    CSaveArchive out;
    out.SerializeObject(&generator);
    ASSERT_EQ(out.Save("rng.sav"), 0);

    CSaveArchive in;
    in.SetStoring(false);
    EXPECT_EQ(in.Load("none.sav"), orvascoEngine::CDataFile::kNotFound);
    ASSERT_EQ(in.Load("rng.sav"), 0);
    orvascoEngine::CMtRandom restored;
    in.SerializeObject(&restored);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(restored.Get(), generator.Get());

    // A failed load keeps the buffer.
    ArchiveBytes before = *in.GetBuffer();
    EXPECT_NE(in.Load("missing.sav"), 0);
    EXPECT_EQ(*in.GetBuffer(), before);

    // A file larger than its format can hold is refused unread, and the buffer kept; one of
    // exactly that size loads.
    const std::uint64_t size = std::filesystem::file_size(root / "rng.sav");
    EXPECT_EQ(in.Load("rng.sav", size - 1), orvascoEngine::CDataFile::kTooLarge);
    EXPECT_EQ(*in.GetBuffer(), before);
    EXPECT_EQ(in.Load("rng.sav", size), 0);

    // A file of 4 GiB less one byte leaves no room for the 0 after the content: its size is
    // refused before anything is read (sparse here, so it costs no disk).
    {
        std::ofstream made(root / "huge.sav", std::ios::binary);
    }
    std::filesystem::resize_file(root / "huge.sav", 0xFFFFFFFFull);
    before = *in.GetBuffer();
    EXPECT_EQ(in.Load("huge.sav"), orvascoEngine::CDataFile::kNoSize);
    EXPECT_EQ(*in.GetBuffer(), before);
    std::filesystem::remove(root / "huge.sav");
}

} // namespace
