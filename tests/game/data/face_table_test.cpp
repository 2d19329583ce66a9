#include <gtest/gtest.h>

#include "data_test_util.h"
#include "game/data/face_table.h"

namespace VDR {
namespace {

// Stands in for a graphic widget: what the face helpers set on it.
struct FakeWidget {
    void SetSprite(const CSpriteValue& s)
    {
        sprite = s;
        ++spriteSets;
    }
    void SetX(int v) { x = v; }
    void SetY(int v) { y = v; }
    CSpriteValue sprite;
    int spriteSets = 0;
    int x = -1;
    int y = -1;
};

std::string SpriteFile()
{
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
        test::ResetTables();
        spritePath = test::TempPath("face_sprites.xml");
        test::WriteFile(spritePath, SpriteFile());
        facePath = test::TempPath("face_one.xml");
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
    EXPECT_TRUE(table.IsInGroup(2, 2));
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

TEST_F(FaceFixture, SetFaceGraphicPlacesAndFits)
{
    FakeWidget w;
    table.SetFaceGraphic(w, 0, 0, 0, 0, 50, false);
    EXPECT_EQ(w.spriteSets, 1);
    EXPECT_EQ(w.x, -1);  // x = 0 leaves the position
    EXPECT_EQ(w.sprite.rect.left, 10);
    EXPECT_EQ(w.sprite.rect.right, 210);
    EXPECT_EQ(w.sprite.offset.x, 0);
    EXPECT_EQ(w.sprite.offset.y, 0);

    table.SetFaceGraphic(w, 0, 0, 0, 30, 40, true);
    EXPECT_EQ(w.x, 30);
    EXPECT_EQ(w.y, 40);
    EXPECT_EQ(w.sprite.rect.left, 15);
    EXPECT_EQ(w.sprite.rect.top, 27);
    EXPECT_EQ(w.sprite.rect.right, 115);
    EXPECT_EQ(w.sprite.rect.bottom, 102);

    table.SetFaceSprite(w, 0, "SMILE", 1, 0, 0, false);
    EXPECT_EQ(w.sprite.rect.left, 300);
}

TEST_F(FaceFixture, NothingChangesForAMissingFaceOrABadIndex)
{
    FakeWidget w;
    table.SetFaceGraphic(w, 7, 0, 0, 10, 10, false);
    table.SetFaceGraphic(w, 0, 0, 2, 10, 10, false);
    table.SetFaceGraphic(w, 0, 0, -1, 10, 10, false);
    table.PutNameSprite(w, 9, 10, 10);
    EXPECT_EQ(w.spriteSets, 0);
    EXPECT_EQ(w.x, -1);

    // An unknown variant id gets a 0, 0 pair: the first sprite of the table.
    table.SetFaceGraphic(w, 0, 42, 0, 0, 0, false);
    EXPECT_EQ(w.spriteSets, 1);
    EXPECT_EQ(table.Find(0)->Variants().count(42), 1u);
    table.PutNameSprite(w, 0, 5, 6);
    EXPECT_EQ(w.sprite.rect.left, 0);
    EXPECT_EQ(w.sprite.offset.x, 1);
    EXPECT_EQ(w.x, 5);
}

TEST(FaceFiles, BrokenFilesKeepWhatCameBefore)
{
    test::ResetTables();
    CFaceTable table;
    EXPECT_FALSE(ParseFaceMapText(&table, "<facemap><face name=\"A\" src=\"none\"/><face name=\"B\"/></facemap>"));
    EXPECT_EQ(table.Faces().size(), 1u);
    CFaceEntry entry;
    EXPECT_FALSE(ParseFaceText(&entry, "<face><faceinfo name=\"V\"><sprite name=\"A\"/></faceinfo></face>"));
    EXPECT_TRUE(entry.Variants().empty());
    EXPECT_TRUE(ParseFaceText(&entry, "<face></face>"));
}

} // namespace
} // namespace VDR
