// The layout of the screens the plays picture: each case runs plays of this program again in a
// child process with the layout check on (VDR_SCREEN_LAYOUT), and every picture they write is
// checked as it is written (tests/game/app/screen_layout.h). A fault names the scene, the
// picture, the objects and their boxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/game/app/headless_player.h"
#include "tests/game/app/screen_layout.h"

namespace VDR {
namespace {

void ExpectCleanLayout(const std::string& filter, std::size_t leastPictures)
{
    const test::LayoutReport report = test::RunPlaysWithLayoutCheck(filter);
    EXPECT_EQ(report.exitCode, 0) << "the plays " << filter << " failed on their own:\n" << report.output;
    EXPECT_GE(report.checked.size(), leastPictures) << "pictures checked of " << filter << "; the plays said:\n"
                                                    << report.output;
    std::string faults;
    for (const std::string& fault : report.faults)
        faults += fault + "\n";
    EXPECT_TRUE(report.faults.empty()) << report.faults.size() << " layout faults:\n" << faults;
}

class ScreenLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SampleGameFolder() / "map" / "01_moor_road.map"))
            GTEST_SKIP() << "no chapter 1 in the sample game at " << SampleGameFolder();
    }
};

// Title, hero selection, the chapter-1 adventure and the map as it opens.
TEST_F(ScreenLayout, TitleHeroSelectionAdventureAndMap)
{
    ExpectCleanLayout("FrontEndPlayTest.NewGameReachesTheRunner*:ChapterOnePlayTest.TheAdventureLeads*", 4);
}

// The game's own quit question, asked by the window's close button over the title's line on a
// damaged continue file.
TEST_F(ScreenLayout, QuitQuestionOverTheTitle)
{
    ExpectCleanLayout("FrontEndPlayTest.ClosingTheWindowAsksOverTheTitlesDamagedContinueLine", 1);
}

// The map's ring, the attack check, the turn menu and the panels of a defeat and a victory; a
// cell's status panel with a spirit's mark, the unit's status pages and a spirit's display; the
// unit list and the spirit search; the sortie's list of the tests' own chapter with a reserve.
TEST_F(ScreenLayout, MapPanelsAndAttackCheck)
{
    ExpectCleanLayout("MoorRoadCommandsPlayTest.*:MapOutcomePlayTest.*:SortiePlayTest.*:ReserveChapterPlayTest.*", 8);
}

// The battle animation and the compact display.
TEST_F(ScreenLayout, BattleAnimationAndCompactDisplay)
{
    ExpectCleanLayout("BattleShowPlayTest.*", 5);
}

// The intermission's top menu and every page the win's driver opens, its save list, and the
// chapter's screens on the way there.
TEST_F(ScreenLayout, IntermissionAndItsPages)
{
    ExpectCleanLayout("ChapterOneBattleTest.TheDriverWinsTheMoorRoad*", 20);
}

// The save list from the title, the ending with its question, the clear save, the notice, the
// hand-over with its fairy stages and their confirmation, and the MAIN panel.
TEST_F(ScreenLayout, SaveListEndingNoticeAndHandOver)
{
    ExpectCleanLayout("SaveLoadPlayTest.*:StoryScenesPlayTest.*", 9);
}

} // namespace
} // namespace VDR
