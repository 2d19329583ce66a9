// The background file: numbering of keys across files and scenes, sprites, missing entries.
#include <gtest/gtest.h>

#include "game/adventure/back_table.h"
#include "game/gui/graphic_object.h"
#include "game/gui/text_object.h"
#include "game/tables/global_tables.h"

namespace VDR {
namespace {

std::string File(const std::string& infos)
{
    return "<?xml version=\"1.0\"?><back><spritedef src=\"/nonexistent/sprites.xml\"/>" + infos + "</back>";
}

std::string Info(const std::string& key, const std::string& name, const std::string& sprite = "")
{
    return "<backinfo id=\"" + key + "\" name=\"" + name + "\">" +
           (sprite.empty() ? "" : "<sprite name=\"" + sprite + "\"/>") + "</backinfo>";
}

TEST(BackTable, KeysKeepTheirNumbersAcrossReloadsAndFiles)
{
    CBackTable first;
    ASSERT_TRUE(ParseBackText(&first, File(Info("BT_HOUSE", "House") + Info("BT_ROAD", "Road")), nullptr));
    int house = GlobalTables().backgroundNames.Find("BT_HOUSE");
    int road = GlobalTables().backgroundNames.Find("BT_ROAD");
    EXPECT_EQ(road, house + 1);
    EXPECT_EQ(first.Find(house)->placeName, "House");
    EXPECT_EQ(first.Find(road)->spriteId, -1); // no <sprite>

    // A later scene loads the same file: the same numbers.
    CBackTable again;
    ASSERT_TRUE(ParseBackText(&again, File(Info("BT_HOUSE", "House") + Info("BT_ROAD", "Road")), nullptr));
    EXPECT_EQ(again.Find(house)->placeName, "House");

    // A second file in one scene lists a known key elsewhere and a new key: each shows its own.
    ASSERT_TRUE(ParseBackText(&first, File(Info("BT_CAVE", "Cave") + Info("BT_HOUSE", "Other house")), nullptr));
    int cave = GlobalTables().backgroundNames.Find("BT_CAVE");
    EXPECT_EQ(cave, road + 1);
    EXPECT_EQ(first.Find(cave)->placeName, "Cave");
    EXPECT_EQ(first.Find(house)->placeName, "House"); // per number the first entry stays

    // A key twice in one file: the first entry stays.
    CBackTable twice;
    ASSERT_TRUE(ParseBackText(&twice, File(Info("BT_TWICE", "One") + Info("BT_TWICE", "Two")), nullptr));
    EXPECT_EQ(twice.Find(GlobalTables().backgroundNames.Find("BT_TWICE"))->placeName, "One");
}

TEST(BackTable, ShowLeavesEverythingForAMissingEntry)
{
    CBackTable table;
    ASSERT_TRUE(ParseBackText(&table, File(Info("BT_FIELD", "Field", "NO_SPRITE")), nullptr));
    int field = GlobalTables().backgroundNames.Find("BT_FIELD");
    CGraphicObject picture;
    CTextObject text;
    text.SetLabelText("before");
    EXPECT_FALSE(table.Show(&picture, &text, -1));
    EXPECT_EQ(text.GetLabelText(), "before");
    EXPECT_TRUE(table.Show(&picture, &text, field));
    EXPECT_EQ(text.GetLabelText(), "Field");
    EXPECT_EQ(picture.GetSprite().Width(), 0); // sprite id -1 shows nothing
}

TEST(BackTable, ASyntaxErrorKeepsWhatWasRead)
{
    CBackTable table;
    std::size_t stop = 0;
    EXPECT_FALSE(ParseBackText(&table, File(Info("BT_KEPT", "Kept") + "<backinfo id=\"BT_BROKEN\">"), &stop));
    EXPECT_NE(table.Find(GlobalTables().backgroundNames.Find("BT_KEPT")), nullptr);
    EXPECT_GT(stop, 0u);
    EXPECT_EQ(LoadBackFile(&table, "/nonexistent/back.xml"), 1);
}

} // namespace
} // namespace VDR
