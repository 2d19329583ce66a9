#include "engine/core/mt_random.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace orvascoEngine {
namespace {

TEST(MtRandom, UnseededStartsAsSeed4357)
{
    CMtRandom unseeded;
    EXPECT_EQ(unseeded.Get(), 2867219139u);
    EXPECT_EQ(unseeded.Get(), 1585203162u);
    EXPECT_EQ(unseeded.Get(), 3113124129u);

    CMtRandom a, b;
    b.Seed(4357);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(a.Get(), b.Get()) << i;
}

TEST(MtRandom, TwistMatchesTheReferenceRecurrence)
{
    // The twist is the standard MT19937 recurrence; feed the standard engine the same state
    // and both must agree well past the second regeneration (value 625 onward).
    CMtRandom ours;
    ours.Seed(12345);
    std::uint32_t state[624];
    std::uint32_t s = 12345;
    for (auto& word : state) {
        word = s & 0xFFFF0000u;
        s = 69069u * s + 1u;
        word |= s >> 16;
        s = 69069u * s + 1u;
    }
    std::mt19937 reference;
    // std::mt19937 accepts its state through operator>> in the order words, index implied.
    std::stringstream text;
    for (std::uint32_t w : state)
        text << w << ' ';
    text >> reference;
    for (int i = 0; i < 1300; ++i)
        ASSERT_EQ(ours.Get(), static_cast<std::uint32_t>(reference())) << i;
}

TEST(MtRandom, ScriptedValuesComeFirstAndLeaveTheSequenceAlone)
{
    CMtRandom scripted;
    scripted.Seed(7);
    CMtRandom plain;
    plain.Seed(7);
    scripted.ScriptNext(41);
    scripted.ScriptNext(0xFFFFFFFFu);
    EXPECT_EQ(scripted.ScriptedLeft(), 2u);
    EXPECT_EQ(scripted.Get(), 41u);
    EXPECT_EQ(scripted.Get(), 0xFFFFFFFFu);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(scripted.Get(), plain.Get()) << i;

    scripted.ScriptNext(3);
    scripted.ClearScript();
    EXPECT_EQ(scripted.Get(), plain.Get());
}

} // namespace
} // namespace orvascoEngine

#include "engine/files/save_archive.h"

namespace orvascoEngine {
namespace {

TEST(MtRandom, SavedMidBlockContinuesInAnotherInstance)
{
    CMtRandom first;
    first.Seed(99);
    for (int i = 0; i < 700; ++i)  // into the second block
        first.Get();

    CSaveArchive archive;
    archive.SerializeObject(&first);
    ASSERT_EQ(archive.GetBuffer()->size(), 2500u);

    CMtRandom second;
    archive.SetStoring(false);
    archive.SerializeObject(&second);
    EXPECT_FALSE(archive.Failed());
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(first.Get(), second.Get()) << i;
}

TEST(MtRandom, ANeverSeededRecordLoadsAsNeverSeeded)
{
    // Stored before any Get: the index 625 as the record's last four bytes.
    CMtRandom fresh;
    CSaveArchive archive;
    archive.SerializeObject(&fresh);
    const std::vector<std::uint8_t>& bytes = *archive.GetBuffer();
    ASSERT_EQ(bytes.size(), 2500u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<std::uint8_t>{0x71, 0x02, 0, 0}));

    // Loaded over a generator already in use: it seeds itself with 4357 at its first Get.
    CMtRandom used;
    used.Seed(99);
    for (int i = 0; i < 30; ++i)
        used.Get();
    archive.SetStoring(false);
    archive.SerializeObject(&used);
    EXPECT_FALSE(archive.Failed());
    EXPECT_EQ(used.Get(), 2867219139u);
    EXPECT_EQ(used.Get(), 1585203162u);
    EXPECT_EQ(used.Get(), 3113124129u);
}

TEST(MtRandom, TruncatedStateDoesNotBreakTheGenerator)
{
    CSaveArchive archive;
    archive.GetBuffer()->assign(100, 0xFF);
    archive.SetStoringFlag(false);
    CMtRandom generator;
    archive.SerializeObject(&generator);
    EXPECT_TRUE(archive.Failed());
    generator.Get();  // must stay inside its state
}

} // namespace
} // namespace orvascoEngine
