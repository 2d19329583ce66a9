// Merges the keyword count files that the test programs write (game/tables/keyword_count.h)
// into one report: per keyword, whether a rule scenario, the sample game's headless plays or
// only the unit tests reached its rule, or nothing did; and apart from that, whether it was
// reached while a game folder was played by the game's own scenes (its files read by the game's
// loaders in the game's order) or only on worlds the tests built by hand.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace VDR {

// What a test program is, from its CTest label: a program that plays the sample game, one that
// plays rule scenarios, or (any other program) unit tests.
enum class KeywordProgramKind { Unit, Scenario, Sample };

// The play list the build writes: one program a line, its name and its label ("sample_play" or
// "rule_scenario"). Lines that name another label are left out.
std::map<std::string, KeywordProgramKind> ParseKeywordPlayPrograms(const std::string& text);

struct KeywordReportRow {
    std::string group;  // the group key
    std::string family;
    int index = 0;
    std::string word;
    std::uint64_t scenario = 0;
    std::uint64_t sample = 0;
    std::uint64_t unit = 0;
    // Of all those hits, the ones made while a game folder was played (by any program).
    std::uint64_t folder = 0;
    bool counted = true;  // false: the family is listed, no rule counts it

    bool Played() const { return scenario > 0 || sample > 0; }
};

struct KeywordTotals {
    int words = 0;
    int played = 0;    // by a scenario or a sample play
    int scenario = 0;  // by a rule scenario
    int sample = 0;    // by the sample game's plays
    int folder = 0;    // while a game folder was played by the game's own scenes
    int handOnly = 0;  // played, but only on worlds the tests built by hand
    int unitOnly = 0;  // by unit tests alone
    int nowhere = 0;   // counted, never reached
    int uncounted = 0; // listed, no rule counts them
};

class CKeywordReport {
public:
    // Adds one count file. 0 on success; 1 when the text does not start as a count file, 2 at a
    // line that is not six tab-separated fields with numbers where numbers belong (five in a
    // file of the first form, which has no folder count; a count may be "-": a listed family's
    // word; what came before the line stays added).
    int AddCountText(const std::string& text, const std::map<std::string, KeywordProgramKind>& plays);
    int Files() const { return m_files; }

    // Every keyword, in group order, then family name, then table position.
    std::vector<KeywordReportRow> Rows() const;
    // Totals of one group, or of one family of a group.
    KeywordTotals GroupTotals(const std::string& group) const;
    KeywordTotals FamilyTotals(const std::string& group, const std::string& family) const;

    // The table of totals per group, for the test command's output.
    std::string GroupTable() const;
    // The totals per family and every keyword with its counts and where it was reached.
    std::string Listing() const;

private:
    using Key = std::tuple<int, std::string, int>;  // group order, family, index
    std::map<Key, KeywordReportRow> m_rows;
    int m_files = 0;
};

// The title of a group key ("data" is "game data"); the key itself when unknown.
std::string KeywordGroupTitle(const std::string& group);

// Reads every *.txt count file of folder and the play list at playList (a missing list leaves
// every program a unit test program). 0 on success, 1 when the folder holds no count file, 2
// when a file is not a count file.
int LoadKeywordReport(CKeywordReport* report, const std::string& folder, const std::string& playList,
                      std::string* error);

} // namespace VDR
