// The keyword report: count files from several programs merged per keyword, each keyword
// sorted into played (by a rule scenario, by the sample game), unit tests only, nowhere, or
// not counted, apart from that into reached while a game folder was played or only on worlds
// built by hand, and the totals per group and family.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/keyword_report.h"
#include "tests/scratch_folder.h"

namespace VDR {
namespace {

const std::map<std::string, KeywordProgramKind> kPlays = {
    {"game_play_tests", KeywordProgramKind::Sample},
    {"game_map_scenario_tests", KeywordProgramKind::Scenario},
};

// SPECTER: reached by the sample game only, both times while it played its folder. MAGICIAN:
// by two unit programs (2 + 3), once of them while a folder was played. VAMPIRE: by nothing.
// PLAYER: by a scenario. NORMAL: by a scenario and the sample game, neither while a folder was
// played. INPUT: in a listed family. The scenario's file and the first unit file are of the
// first form, which has no folder count.
const char* const kSample =
    "vdr keyword counts 2\nprogram game_play_tests\n"
    "data\tskill\t0\tSPECTER\t2\t2\ndata\tskill\t1\tMAGICIAN\t0\t0\ndata\tskill\t2\tVAMPIRE\t0\t0\n"
    "map\tAI type\t0\tPLAYER\t0\t0\nmap\tAI type\t1\tNORMAL\t1\t0\nadventure\twait kind\t0\tINPUT\t-\t-\n";
const char* const kScenario =
    "vdr keyword counts 1\nprogram game_map_scenario_tests\n"
    "data\tskill\t0\tSPECTER\t0\ndata\tskill\t1\tMAGICIAN\t0\ndata\tskill\t2\tVAMPIRE\t0\n"
    "map\tAI type\t0\tPLAYER\t3\nmap\tAI type\t1\tNORMAL\t1\n";
const char* const kUnitA =
    "vdr keyword counts 1\nprogram game_data_tests\ndata\tskill\t1\tMAGICIAN\t2\n";
const char* const kUnitB =
    "vdr keyword counts 2\nprogram game_map_tests\ndata\tskill\t1\tMAGICIAN\t3\t1\ndata\tskill\t2\tVAMPIRE\t0\t0\n";

CKeywordReport MergedReport()
{
    CKeywordReport report;
    for (const char* text : {kSample, kScenario, kUnitA, kUnitB})
        EXPECT_EQ(report.AddCountText(text, kPlays), 0);
    return report;
}

TEST(KeywordReport, PlayListKeepsThePlaysByTheirLabels)
{
    const auto plays = ParseKeywordPlayPrograms(
        "game_play_tests sample_play\ngame_map_scenario_tests rule_scenario\nengine_runtime_tests threads\n\n");
    EXPECT_EQ(plays, kPlays);
}

TEST(KeywordReport, MergesTheProgramsPerKeyword)
{
    const CKeywordReport report = MergedReport();
    EXPECT_EQ(report.Files(), 4);
    const auto rows = report.Rows();
    ASSERT_EQ(rows.size(), 6u);
    // Group order (game data, map and AI, adventure), then family, then table position.
    const char* const words[] = {"SPECTER", "MAGICIAN", "VAMPIRE", "PLAYER", "NORMAL", "INPUT"};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].word, words[i]);
    EXPECT_EQ(rows[0].sample, 2u);
    EXPECT_EQ(rows[0].unit, 0u);
    EXPECT_EQ(rows[0].folder, 2u);
    EXPECT_EQ(rows[1].unit, 5u);
    EXPECT_EQ(rows[1].folder, 1u);
    EXPECT_EQ(rows[4].folder, 0u);
    EXPECT_FALSE(rows[1].Played());
    EXPECT_EQ(rows[3].scenario, 3u);
    EXPECT_EQ(rows[4].scenario, 1u);
    EXPECT_EQ(rows[4].sample, 1u);
    EXPECT_FALSE(rows[5].counted);
}

struct TotalsRow {
    const char* group;
    KeywordTotals expected;
};

TEST(KeywordReport, TotalsPerGroup)
{
    const CKeywordReport report = MergedReport();
    // words, played, scenario, sample, folder, hand only, unit only, nowhere, not counted
    const TotalsRow rows[] = {
        {"data", {3, 1, 0, 1, 2, 0, 1, 1, 0}},
        {"map", {2, 2, 2, 1, 0, 2, 0, 0, 0}},
        {"adventure", {1, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"screen", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const TotalsRow& row : rows) {
        SCOPED_TRACE(row.group);
        const KeywordTotals t = report.GroupTotals(row.group);
        EXPECT_EQ(t.words, row.expected.words);
        EXPECT_EQ(t.played, row.expected.played);
        EXPECT_EQ(t.scenario, row.expected.scenario);
        EXPECT_EQ(t.sample, row.expected.sample);
        EXPECT_EQ(t.folder, row.expected.folder);
        EXPECT_EQ(t.handOnly, row.expected.handOnly);
        EXPECT_EQ(t.unitOnly, row.expected.unitOnly);
        EXPECT_EQ(t.nowhere, row.expected.nowhere);
        EXPECT_EQ(t.uncounted, row.expected.uncounted);
    }
    EXPECT_EQ(report.FamilyTotals("map", "AI type").played, 2);
    EXPECT_EQ(report.FamilyTotals("map", "skill").words, 0);
}

TEST(KeywordReport, ListingNamesWhereEachKeywordWasReached)
{
    const std::string listing = MergedReport().Listing();
    struct Where {
        const char* word;
        const char* where;
        const char* how;  // "folder", "hand only" or nothing
    };
    const Where rows[] = {
        {"SPECTER", "sample", "folder"},       {"MAGICIAN", "unit only", "folder"}, {"VAMPIRE", "nowhere", ""},
        {"PLAYER", "scenario", "hand only"},   {"NORMAL", "scenario+sample", "hand only"},
        {"INPUT", "not counted", ""},
    };
    for (const Where& row : rows) {
        const size_t at = listing.find(std::string("  ") + row.word + " ");
        ASSERT_NE(at, std::string::npos) << row.word;
        const std::string line = listing.substr(at, listing.find('\n', at) - at);
        EXPECT_NE(line.find(row.where), std::string::npos) << line;
        // The labels stand before the counts.
        const std::string labels = line.substr(0, line.rfind("scenario "));
        if (*row.how) {
            EXPECT_NE(labels.find(row.how), std::string::npos) << line;
        } else {
            EXPECT_TRUE(labels.find("folder") == std::string::npos && labels.find("hand only") == std::string::npos)
                << line;
        }
    }
    // The groups in their order, each under its title.
    const size_t data = listing.find("== game data");
    const size_t map = listing.find("== map and AI");
    const size_t adventure = listing.find("== adventure");
    ASSERT_NE(data, std::string::npos);
    ASSERT_NE(map, std::string::npos);
    ASSERT_NE(adventure, std::string::npos);
    EXPECT_LT(data, map);
    EXPECT_LT(map, adventure);
}

TEST(KeywordReport, RefusesWhatIsNotACountFile)
{
    const std::pair<const char*, int> rows[] = {
        {"", 1},
        {"vdr keyword counts 3\nprogram a\n", 1},
        {"vdr keyword counts 1\n", 1},
        {"vdr keyword counts 1\nprogram a\ndata\tskill\t0\tSPECTER\n", 2},
        {"vdr keyword counts 1\nprogram a\ndata\tskill\tx\tSPECTER\t1\n", 2},
        {"vdr keyword counts 1\nprogram a\ndata\tskill\t-1\tSPECTER\t1\n", 2},
        {"vdr keyword counts 1\nprogram a\ndata\tskill\t0\tSPECTER\t1x\n", 2},
        {"vdr keyword counts 1\nprogram a\n\tskill\t0\tSPECTER\t1\n", 2},
        // The second form: six fields, a folder count no larger than the count, "-" with "-".
        {"vdr keyword counts 2\nprogram a\ndata\tskill\t0\tSPECTER\t1\n", 2},
        {"vdr keyword counts 2\nprogram a\ndata\tskill\t0\tSPECTER\t1\t2\n", 2},
        {"vdr keyword counts 2\nprogram a\ndata\tskill\t0\tSPECTER\t1\tx\n", 2},
        {"vdr keyword counts 2\nprogram a\ndata\tskill\t0\tSPECTER\t-\t0\n", 2},
        {"vdr keyword counts 2\nprogram a\ndata\tskill\t0\tSPECTER\t2\t1\n", 0},
        {"vdr keyword counts 2\nprogram a\ndata\tskill\t0\tSPECTER\t-\t-\n", 0},
    };
    for (const auto& [text, code] : rows) {
        CKeywordReport report;
        EXPECT_EQ(report.AddCountText(text, kPlays), code) << text;
    }
}

TEST(KeywordReport, LoadsAFolderOfCountFiles)
{
    const vdr_test::ScratchFolder scratch("keyword_report_");
    ASSERT_TRUE(scratch.Made());
    const std::filesystem::path& folder = scratch.Path();
    CKeywordReport empty;
    std::string error;
    EXPECT_EQ(LoadKeywordReport(&empty, folder.string(), (folder / "plays.list").string(), &error), 1);
    EXPECT_NE(error.find("no keyword count files"), std::string::npos);

    std::ofstream(folder / "game_play_tests.11.txt") << kSample;
    std::ofstream(folder / "game_data_tests.12.txt") << kUnitA;
    std::ofstream(folder / "plays.list") << "game_play_tests sample_play\n";
    CKeywordReport report;
    ASSERT_EQ(LoadKeywordReport(&report, folder.string(), (folder / "plays.list").string(), &error), 0) << error;
    EXPECT_EQ(report.Files(), 2);
    EXPECT_EQ(report.GroupTotals("data").sample, 1);
    EXPECT_EQ(report.GroupTotals("data").unitOnly, 1);

    std::ofstream(folder / "broken.13.txt") << "not counts\n";
    CKeywordReport broken;
    EXPECT_EQ(LoadKeywordReport(&broken, folder.string(), (folder / "plays.list").string(), &error), 2);
    EXPECT_NE(error.find("broken.13.txt"), std::string::npos);
}

} // namespace
} // namespace VDR
