// The progress of a new game as the hero selection sets it up.
#include <gtest/gtest.h>

#include "game/app/front_scenes.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/tables/global_tables.h"

namespace VDR {
namespace {

// Checks the progress store that SetUpNewGameProgress and RegisterHelpFlags leave behind, using
// small global tables filled by hand. The fixture replaces the process-wide tables before each
// test and empties them afterwards, so no names leak between tests. It registers each help topic
// as a flag id, while the tests read summary slots, party ids, rosters and flags back from the
// store.
class NewGameTest : public ::testing::Test {
protected:
    NewGameTest()
    {
        GlobalTables() = CGlobalTables();
        // RIVAL takes id 1 so that the second lead's number and her character id differ: lead 1
        // must come out as id 2, not 1.
        GlobalTables().charaIds.Add("PLAYER_DOVAN", 0);
        GlobalTables().charaIds.Add("RIVAL", 1);
        GlobalTables().charaIds.Add("PLAYER_MIRETH", 2);
        int n = 0;
        for (const std::string& topic : HelpTopics())
            GlobalTables().flagIds.Add(topic, n++);
        first = scenarios.AddName("01_C");
        handover = scenarios.AddName("HANDOVER");
    }
    ~NewGameTest() override { GlobalTables() = CGlobalTables(); }

    CScenarioTable scenarios;
    CProgressStore store;
    int first = -1;
    int handover = -1;
};

TEST_F(NewGameTest, PlainAndHandedOverGames)
{
    struct Case {
        int heroine;
        bool handover;
        int ace;          // character id
        int chapter;      // 0 first chapter, 1 handover chapter
        bool helpReset;   // the 29 help topics read 0
    };
    for (const Case& c : {Case{1, false, 2, 0, true}, Case{0, false, 0, 0, true}, Case{1, true, 2, 1, false}}) {
        SCOPED_TRACE(std::to_string(c.heroine) + (c.handover ? " handover" : " new"));
        store.Reset();
        // Leftovers of an earlier game: a seen topic, 1234 points and id 1. Id 1 must be gone in
        // all three cases, while the topic and the points survive a handover.
        store.SetFlag("SLG_START", 1);
        store.Summary().ints[CProgressSummary::kBp] = 1234;
        store.AddId(1);
        SetUpNewGameProgress(store, scenarios, c.heroine, c.handover);
        EXPECT_EQ(store.Summary().ints[CProgressSummary::kScenario], c.chapter == 0 ? first : handover);
        // Even a handed-over game, whose current scenario is the handover chapter, has the first
        // chapter as its next one.
        EXPECT_EQ(store.GetNextScenario(), first);
        EXPECT_EQ(store.Summary().ints[CProgressSummary::kLead], c.heroine);
        EXPECT_EQ(store.Summary().ints[9], c.ace);
        EXPECT_EQ(store.Ids(), (std::set<std::int32_t>{0, 2}));
        EXPECT_EQ(store.Rosters().size(), 2u);
        EXPECT_EQ(store.TestFlag("SLG_START", 0), c.helpReset);
        EXPECT_EQ(store.TestFlag("INTER_ITEM_CHANGE", 0), c.helpReset);
        // A handed-over game keeps its points.
        EXPECT_EQ(store.Summary().ints[CProgressSummary::kBp], c.handover ? 1234 : 0);
    }
}

TEST_F(NewGameTest, ALeadMissingFromTheCharacterListStaysOutOfTheParty)
{
    // With only PLAYER_MIRETH listed, lead 0 has no id to find: the party is id 0 alone with one
    // roster, and slot 9 reads -1.
    GlobalTables().charaIds = orvascoEngine::CNameTable();
    GlobalTables().charaIds.Add("PLAYER_MIRETH", 0);
    SetUpNewGameProgress(store, scenarios, 0, false);
    EXPECT_EQ(store.Ids(), std::set<std::int32_t>{0});
    EXPECT_EQ(store.Rosters().size(), 1u);
    EXPECT_EQ(store.Summary().ints[9], -1);
}

TEST_F(NewGameTest, ANewGameStartsWithTwentyNineTopicsUnseen)
{
    RegisterHelpFlags(store);
    int zero = 0;
    for (const auto& [id, value] : store.Flags())
        zero += value == 0;
    EXPECT_EQ(store.Flags().size(), 29u);
    EXPECT_EQ(zero, 29);
}

} // namespace
} // namespace VDR
