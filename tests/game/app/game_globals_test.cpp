/*
 * Spot-checks single entries of the global keyword tables by index, where a shifted row would
 * show, and expects -1 for a character name lookup.
 */
#include "game/app/globals.h"

#include <gtest/gtest.h>

namespace VDR {
namespace {

TEST(GameGlobals, KeywordTablesAndEmptyNameTables)
{
    EXPECT_EQ(SortKeyNames()[5], "\x8B\x43\x97\xCD");
    EXPECT_STREQ(kPlacementAnchors[7], "AFTER_RIGHT");
    EXPECT_STREQ(kIntermissionPages[6], "ITEM_EQUP");
    EXPECT_STREQ(kSkillCutInGraphics[5], "SKILL_COUNTER_R_G");
    EXPECT_EQ(GlobalTables().charaIds.Find("PLAYER_DOVAN"), -1);
}

} // namespace
} // namespace VDR
