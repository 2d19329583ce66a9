/*
 * Feeds scenario XML to the parser and checks the numbered entries that come out. Small builders
 * wrap fragments into complete documents, which are parsed straight from text or, where includes
 * matter, written to temporary files and loaded by name. Scenario ids count up from 0 in reading
 * order, across included files as well. A failed parse reports false but keeps what it had already
 * entered in the table.
 */
#include <gtest/gtest.h>

#include "tests/engine/draw/planes/planes_test_support.h"
#include "data_test_util.h"
#include "engine/core/sjis_text.h"
#include "game/data/scenario_table.h"

namespace VDR {
namespace {

// The title comes first because a scenario without one is refused. The body goes behind it, and
// the chapter is always 1.
std::string Scenario(const std::string& name, const std::string& body = "")
{
    return "<scenario id=\"" + name + "\"><title no=\"1\">T</title>" + body + "</scenario>";
}

std::string Game(const std::string& body) { return "<?xml version=\"1.0\"?><game>" + body + "</game>"; }

struct ScenarioFixture : ::testing::Test {
    // Its files are in the program's temporary folder, made the game's folder.
    vdr_test::ScopedBaseFolder base{test::TempPath("")};
    // Characters get their ids from this order, so RIVAL is 1 in the event test.
    void SetUp() override { test::ResetTables({"HERO", "RIVAL"}); }
    CScenarioTable table;
};

TEST_F(ScenarioFixture, StepsEventsAndExpertValues)
{
    // The title is passed as Shift-JIS bytes, and the blanks around it in the XML must be trimmed.
    std::string title = SJIS("第一章　始まり");
    std::string text = Game("<scenario id=\"OPEN\"><title no=\"3\">  " + title +
                            "  </title><expert normal=\"100\" hard=\"-5\"/>"
                            "<adv src=\"a0.txt\"/><slg src=\"m1.map\"/><ed src=\"e.txt\"/><edr src=\"r.txt\"/>"
                            "<end src=\"n.txt\"/><event><chara id=\"RIVAL\"/><chara id=\"NOBODY\"/></event></scenario>");
    ASSERT_TRUE(ParseScenarioText(&table, text));
    const CScenarioEntry* e = table.Find(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->chapter, 3);
    EXPECT_EQ(e->title, title);
    EXPECT_EQ(e->normal, 100);
    EXPECT_EQ(e->hard, -5);
    EXPECT_EQ(e->steps, (std::vector<CScenarioStep>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));
    EXPECT_EQ(e->GetStepFile(1), "m1.map");
    // A step number that does not exist gives an empty name instead of an error.
    EXPECT_EQ(e->GetStepFile(9), "");
    // NOBODY is not in the character table and goes in as -1. The unknown name is kept in the set
    // and does not fail the parse.
    EXPECT_EQ(e->eventCharacters, (std::set<std::int32_t>{-1, 1}));
    EXPECT_EQ(table.GetNumberField(0), 3);
    EXPECT_EQ(table.GetTitle(0), title);
}

TEST_F(ScenarioFixture, IdsInFileOrderAndFirstEntryStays)
{
    // The second A neither takes a new id nor overwrites the first, so the chapter stays 1 and not
    // 9.
    ASSERT_TRUE(ParseScenarioText(&table, Game(Scenario("A") + Scenario("B") + Scenario("C") +
                                               "<scenario id=\"A\"><title no=\"9\">again</title></scenario>")));
    EXPECT_EQ(table.FindId("A"), 0);
    EXPECT_EQ(table.FindId("C"), 2);
    EXPECT_EQ(table.FindId("CLEAR_TRUE"), -1);
    EXPECT_EQ(table.Entries().size(), 3u);
    EXPECT_EQ(table.Find(0)->chapter, 1);
    // Without an expert element both limits stay at INT_MAX.
    EXPECT_EQ(table.Find(1)->normal, INT_MAX);
    EXPECT_EQ(table.Find(1)->hard, INT_MAX);
    EXPECT_EQ(table.Find(7), nullptr);
}

TEST_F(ScenarioFixture, IncludedScenariosContinueTheNumbering)
{
    std::string inner = test::TempPath("scenario_inner.xml");
    test::WriteFile(inner, Game(Scenario("IN1") + Scenario("IN2")));
    std::string outer = test::TempPath("scenario_outer.xml");
    // The outer file also includes itself. That must come to an end, and LAST still gets id 3
    // after FIRST 0, IN1 1 and IN2 2.
    test::WriteFile(outer, Game(Scenario("FIRST") + "<include src=\"" + inner + "\"/><include src=\"" + outer +
                                "\"/>" + Scenario("LAST")));
    LoadScenarioFile(&table, outer);
    EXPECT_EQ(table.FindId("FIRST"), 0);
    EXPECT_EQ(table.FindId("IN2"), 2);
    EXPECT_EQ(table.FindId("LAST"), 3);
}

TEST_F(ScenarioFixture, FailuresKeepWhatCameBefore)
{
    // In the first three rows A is entered before its contents fail, so it counts, while B after
    // it is not reached. The last row has no document at all.
    struct Row {
        const char* name;
        std::string text;
        size_t entries;
    } rows[] = {
        {"event before steps", Game(Scenario("A", "<event></event><adv src=\"x\"/>") + Scenario("B")), 1},
        {"missing title", Game("<scenario id=\"A\"><adv src=\"x\"/></scenario>" + Scenario("B")), 1},
        {"unknown step", Game(Scenario("A", "<map src=\"x\"/>") + Scenario("B")), 1},
        {"missing file", "", 0},
    };
    for (const Row& r : rows) {
        CScenarioTable t;
        EXPECT_FALSE(ParseScenarioText(&t, r.text)) << r.name;
        EXPECT_EQ(t.Entries().size(), r.entries) << r.name;
    }
}

// A fan-out of includes: each of twelve files includes the next one twice, so reading them all
// would read the last one 2048 times and 4095 files in all. One load reads 256 files and
// refuses the rest with one log line.
TEST_F(ScenarioFixture, AFanOutOfIncludesStopsAtTheLoadsCountOfFiles)
{
    std::string next;
    // Built from the last file back to the first, because a file needs the path of the one it
    // includes. File 11 includes nothing, and file 0, where the load starts, holds the only
    // scenario behind its includes.
    for (int i = 11; i >= 0; --i) {
        std::string includes = next.empty() ? "" : "<include src=\"" + next + "\"/><include src=\"" + next + "\"/>";
        next = test::TempPath("scenario_fan" + std::to_string(i) + ".xml");
        test::WriteFile(next, Game(includes + (i == 0 ? Scenario("LAST") : "")));
    }
    testfixture::ScopedLogCapture log;
    LoadScenarioFile(&table, next);
    EXPECT_EQ(table.FindId("LAST"), 0) << "what follows the refused includes still loads";
    int cut = 0;
    // The comparison adds 0 or 1 per line. The total must be 1: the limit is reported once, not
    // for each refused include.
    for (const std::string& line : log.Texts())
        cut += line.find("has read 256 files") != std::string::npos;
    EXPECT_EQ(cut, 1) << log.Texts().size() << " lines";
}

} // namespace
} // namespace VDR
