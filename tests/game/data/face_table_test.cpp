/*
 * Tests the face table: a face map names face files, each face file names a sprite file and lists
 * variants made of two sprites. The fixture writes one file of each kind and loads the map, and
 * the tests then ask the table for numbers, groups, variants and sprites. A sprite is picked by
 * face, variant and index 0 or 1, either as stored or fitted with its offset. The last test parses
 * short broken texts without the fixture.
 */
#include <gtest/gtest.h>

#include "data_test_util.h"
#include "game/data/face_table.h"

namespace VDR {
namespace {

std::string SpriteFile()
{
    // Each sprite is 200 wide and 150 high, so N0 covers 10 to 210 and 20 to 170.
    auto sprite = [](const char* name, int left, int top, int ox, int oy) {
        return std::string("<sprite name=\"") + name + "\"><plane name=\"P\"/><rect left=\"" + std::to_string(left) +
               "\" top=\"" + std::to_string(top) + "\" right=\"" + std::to_string(left + 200) + "\" bottom=\"" +
               std::to_string(top + 150) + "\"/><offset x=\"" + std::to_string(ox) + "\" y=\"" + std::to_string(oy) +
               "\"/></sprite>";
    };
    return "<spritedef>" + sprite("NAME", 0, 0, 1, 1) + sprite("N0", 10, 20, 5, 7) + sprite("B0", 300, 0, 0, 0) +
           sprite("N1", 500, 0, 2, 2) + "</spritedef>";
}

struct FaceFixture : ::testing::Test {
    // Its files are in the program's temporary folder, made the game's folder.
    vdr_test::ScopedBaseFolder base{test::TempPath("")};
    void SetUp() override
    {
        // The face names start empty, so loading the map numbers them itself: HERO is 0 and RIVAL
        // is 1.
        test::ResetTables();
        spritePath = test::TempPath("face_sprites.xml");
        test::WriteFile(spritePath, SpriteFile());
        facePath = test::TempPath("face_one.xml");
        // SMILE is listed twice with its sprites swapped, which shows which of the two a lookup by
        // name takes. NONE is not defined in the sprite file.
        test::WriteFile(facePath, "<?xml?><face><spritedef src=\"" + spritePath +
                                      "\"/><faceinfo name=\"SMILE\"><sprite name=\"N0\"/><sprite name=\"B0\"/>"
                                      "</faceinfo><faceinfo name=\"SAD\"><sprite name=\"N1\"/><sprite name=\"NONE\"/>"
                                      "</faceinfo><faceinfo name=\"SMILE\"><sprite name=\"B0\"/><sprite name=\"N0\"/>"
                                      "</faceinfo></face>");
        mapPath = test::TempPath("face_map.xml");
        test::WriteFile(mapPath, "<?xml?><facemap><face name=\"HERO\" src=\"" + facePath +
                                     "\"/><face name=\"RIVAL\" src=\"" + facePath + "\"/><face name=\"HERO\" src=\"" +
                                     facePath + "\"/><eq id=\"HERO\"><face name=\"RIVAL\"/><face name=\"HERO\"/>"
                                     "</eq><eq id=\"NOBODY\"><face name=\"RIVAL\"/></eq></facemap>");
        // Has to come last, since all three files must be on disk before the map is followed to
        // them.
        LoadFaceMap(&table, mapPath);
    }

    std::string spritePath, facePath, mapPath;
    CFaceTable table;
};

TEST_F(FaceFixture, NumbersNamesAndGroups)
{
    EXPECT_EQ(table.Faces().size(), 3u);  // a repeated name still gets an entry
    EXPECT_EQ(GlobalTables().faceNames.Find("HERO"), 0);
    EXPECT_EQ(GlobalTables().faceNames.Find("RIVAL"), 1);
    EXPECT_TRUE(table.IsInGroup(0, 1));
    EXPECT_TRUE(table.IsInGroup(0, 0));
    // Face 2 is the repeated HERO and stands in no group list, but a face counts as a member of
    // its own group.
    EXPECT_TRUE(table.IsInGroup(2, 2));
    // Membership goes one way: HERO lists RIVAL, but RIVAL has no list that names HERO.
    EXPECT_FALSE(table.IsInGroup(1, 0));
    EXPECT_EQ(table.Groups().at(-1), (std::set<std::int32_t>{1}));  // an unknown group key
}

TEST_F(FaceFixture, VariantsKeepTheirFirstNameNumber)
{
    CFaceEntry* e = table.Find(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->FindVariant("SMILE"), 0);
    EXPECT_EQ(e->FindVariant("SAD"), 1);
    EXPECT_EQ(e->Variants().size(), 3u);
    EXPECT_EQ(e->Variants().at(1).second, -1);  // a sprite name not defined
    EXPECT_EQ(e->Variants().at(2).first, e->Sprites().FindSpriteId("B0"));
}

TEST_F(FaceFixture, FaceSpritesPickAndFit)
{
    CSpriteValue sprite;
    ASSERT_TRUE(table.FaceSprite(0, 0, 0, false, &sprite));
    EXPECT_EQ(sprite.rect.left, 10);
    EXPECT_EQ(sprite.rect.right, 210);
    // Without fitting, the rectangle stays as stored and the offset of 5, 7 is reported as 0, 0.
    EXPECT_EQ(sprite.offset.x, 0);
    EXPECT_EQ(sprite.offset.y, 0);

    ASSERT_TRUE(table.FaceSprite(0, 0, 0, true, &sprite));
    // Fitting moves the corner by the offset and halves the size: 10 + 5 = 15 and 20 + 7 = 27,
    // then 15 + 100 = 115 and 27 + 75 = 102.
    EXPECT_EQ(sprite.rect.left, 15);
    EXPECT_EQ(sprite.rect.top, 27);
    EXPECT_EQ(sprite.rect.right, 115);
    EXPECT_EQ(sprite.rect.bottom, 102);

    ASSERT_TRUE(table.FaceSpriteByName(0, "SMILE", 1, false, &sprite));
    // This is B0 from the first SMILE; the second SMILE has N0 at index 1, with a left edge of 10.
    EXPECT_EQ(sprite.rect.left, 300);
}

TEST_F(FaceFixture, NothingIsWrittenForAMissingFaceOrABadIndex)
{
    const CSpriteValue untouched = [] {
        CSpriteValue v;
        // A left edge that no sprite in the file has, so a write to the output would be noticed.
        v.rect.left = -7;
        return v;
    }();
    struct Row {
        int face, variant, index;
    } rows[] = {{7, 0, 0}, {0, 0, 2}, {0, 0, -1}};
    for (const Row& r : rows) {
        CSpriteValue sprite = untouched;
        EXPECT_FALSE(table.FaceSprite(r.face, r.variant, r.index, false, &sprite)) << r.face << " " << r.index;
        EXPECT_EQ(sprite.rect.left, -7);
    }
    CSpriteValue sprite = untouched;
    EXPECT_FALSE(table.FaceSpriteByName(7, "SMILE", 0, false, &sprite));
    EXPECT_FALSE(table.NameSprite(9, &sprite));
    EXPECT_EQ(sprite.rect.left, -7);

    // An unknown variant id gets a 0, 0 pair: the first sprite of the table.
    EXPECT_TRUE(table.FaceSprite(0, 42, 0, false, &sprite));
    // Asking for the unknown variant is not a pure read: it leaves an entry for 42 in the face.
    EXPECT_EQ(table.Find(0)->Variants().count(42), 1u);
    ASSERT_TRUE(table.NameSprite(0, &sprite));
    EXPECT_EQ(sprite.rect.left, 0);
    // The name sprite keeps its stored offset, unlike the face sprites above.
    EXPECT_EQ(sprite.offset.x, 1);
}

TEST(FaceFiles, BrokenFilesKeepWhatCameBefore)
{
    test::ResetTables();
    CFaceTable table;
    // B has no src, so the parse stops there, and the entry already made for A stays.
    EXPECT_FALSE(ParseFaceMapText(&table, "<facemap><face name=\"A\" src=\"none\"/><face name=\"B\"/></facemap>"));
    EXPECT_EQ(table.Faces().size(), 1u);
    CFaceEntry entry;
    EXPECT_FALSE(ParseFaceText(&entry, "<face><faceinfo name=\"V\"><sprite name=\"A\"/></faceinfo></face>"));
    // Unlike a half-read character, a variant that fails to parse leaves no entry behind.
    EXPECT_TRUE(entry.Variants().empty());
    EXPECT_TRUE(ParseFaceText(&entry, "<face></face>"));
}

} // namespace
} // namespace VDR
