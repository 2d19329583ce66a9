/*
 * Merges the hit counts of many test programs into one sorted map and prints them as totals and as
 * a full listing. LoadKeywordReport parses the play list first, because AddCountText uses it to
 * choose whether a file's hits go to a row's sample, scenario or unit count. Lines from different
 * files meet under the same key of group order, family and index, and their counts add up. The
 * report methods only read that map, and their totals go through Count, so the group table and the
 * family tables sort words into columns by the same rules.
 */
#include "tools/keyword_report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace VDR {

namespace {

struct GroupName {
    const char* key;
    const char* title;
};
// The count files' group keys in the report's order.
constexpr std::array<GroupName, 7> kGroups = {{{"data", "game data"},
                                               {"map", "map and AI"},
                                               {"script", "battle lists, conditions and scripts"},
                                               {"event", "battle events"},
                                               {"screen", "screens and definitions"},
                                               {"adventure", "adventure"},
                                               {"animation", "battle animation"}}};

// The position in kGroups is the number that sorts the report: "data" gives 0 and "animation" 6.
// An unknown key gives 7, behind the known groups, and all unknown keys share that number.
int GroupOrder(const std::string& key)
{
    for (std::size_t i = 0; i < kGroups.size(); ++i)
        if (key == kGroups[i].key)
            return static_cast<int>(i);
    return static_cast<int>(kGroups.size());
}

// Empty fields are kept, so the result has one more entry than the line has tabs: "a", tab, tab,
// "b" gives "a", "" and "b". AddCountText relies on this to notice a missing column.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// Accepts only text that is a number to its last character: "12" passes, "12x", " 12", "+12" and
// an empty field fail, as does a value too large for T. An int may still be negative, so
// AddCountText checks the index for that itself.
template <class T>
bool ParseNumber(const std::string& text, T* value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// For a counted word exactly one of played, unitOnly and nowhere goes up, so words equals
// uncounted plus those three. Other columns overlap: a row with scenario 3 and sample 1 adds one
// to played, one to scenario and one to sample.
void Count(KeywordTotals* totals, const KeywordReportRow& row)
{
    ++totals->words;
    if (!row.counted) {
        ++totals->uncounted;
        return;
    }
    if (row.Played())
        ++totals->played;
    if (row.scenario > 0)
        ++totals->scenario;
    if (row.sample > 0)
        ++totals->sample;
    // Unit test hits can be folder hits too: with unit 2, folder 1 and no play, a word adds to
    // both folder and unitOnly.
    if (row.folder > 0)
        ++totals->folder;
    if (row.Played() && row.folder == 0)
        ++totals->handOnly;
    if (!row.Played() && row.unit > 0)
        ++totals->unitOnly;
    if (!row.Played() && row.unit == 0)
        ++totals->nowhere;
}

std::string Where(const KeywordReportRow& row)
{
    // Tested first, since a row that is not counted has zero hits and would otherwise read as
    // "nowhere".
    if (!row.counted)
        return "not counted";
    if (row.scenario > 0 && row.sample > 0)
        return "scenario+sample";
    if (row.scenario > 0)
        return "scenario";
    if (row.sample > 0)
        return "sample";
    return row.unit > 0 ? "unit only" : "nowhere";
}

// The column widths match those in TotalsHeader one for one; change both together or the numbers
// drift from their headings.
std::string TotalsLine(const std::string& name, int width, const KeywordTotals& t)
{
    char line[256];
    std::snprintf(line, sizeof line, "%-*s %6d %7d %9d %7d %7d %10d %10d %8d %12d\n", width, name.c_str(), t.words,
                  t.played, t.scenario, t.sample, t.folder, t.handOnly, t.unitOnly, t.nowhere, t.uncounted);
    return line;
}

std::string TotalsHeader(const char* first, int width)
{
    char line[256];
    std::snprintf(line, sizeof line, "%-*s %6s %7s %9s %7s %7s %10s %10s %8s %12s\n", width, first, "words", "played",
                  "scenario", "sample", "folder", "hand only", "unit only", "nowhere", "not counted");
    return line;
}

} // namespace

std::string KeywordGroupTitle(const std::string& group)
{
    const int order = GroupOrder(group);
    return order < static_cast<int>(kGroups.size()) ? kGroups[static_cast<std::size_t>(order)].title : group;
}

// A line with fewer than two words is skipped, and a program listed twice keeps its last
// recognised label. AddCountText treats a program missing from the map as a unit test program.
std::map<std::string, KeywordProgramKind> ParseKeywordPlayPrograms(const std::string& text)
{
    std::map<std::string, KeywordProgramKind> plays;
    std::istringstream in(text);
    std::string program, label;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        if (!(fields >> program >> label))
            continue;
        if (label == "sample_play")
            plays[program] = KeywordProgramKind::Sample;
        else if (label == "rule_scenario")
            plays[program] = KeywordProgramKind::Scenario;
    }
    return plays;
}

int CKeywordReport::AddCountText(const std::string& text, const std::map<std::string, KeywordProgramKind>& plays)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || (line != "vdr keyword counts 1" && line != "vdr keyword counts 2"))
        return 1;
    // The first form has no folder count.
    const std::size_t fields = line == "vdr keyword counts 1" ? 5 : 6;
    // Searching backwards from position 0 is a starts-with test; the 8 characters of "program "
    // are then cut off to leave the name.
    if (!std::getline(in, line) || line.rfind("program ", 0) != 0)
        return 1;
    const std::string program = line.substr(8);
    const auto play = plays.find(program);
    const KeywordProgramKind kind = play == plays.end() ? KeywordProgramKind::Unit : play->second;
    ++m_files;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        const std::vector<std::string> f = SplitTabs(line);
        int index = 0;
        std::uint64_t count = 0, folder = 0;
        // The size test comes first so that f[4] is read only if it exists. A line of the wrong
        // size passes as counted here and is refused just below.
        const bool counted = f.size() != fields || f[4] != "-";
        // Folder hits are part of the count, so count 5 with folder 2 passes and folder 6 is
        // refused. In the second form an uncounted word needs "-" in both columns.
        if (f.size() != fields || f[0].empty() || f[1].empty() || !ParseNumber(f[2], &index) || index < 0 ||
            (counted && !ParseNumber(f[4], &count)) ||
            (fields == 6 && (counted ? !ParseNumber(f[5], &folder) || folder > count : f[5] != "-")))
            return 2;
        KeywordReportRow& row = m_rows[Key{GroupOrder(f[0]), f[1], index}];
        // An empty family means the lookup has just created the row, because lines without a
        // family were refused above. The first file to name a key fixes its word; later files add
        // only counts and the counted flag.
        if (row.family.empty()) {
            row.group = f[0];
            row.family = f[1];
            row.index = index;
            row.word = f[3];
            row.counted = counted;
        }
        // A family some program counts is counted (a build where another does not is older).
        row.counted = row.counted || counted;
        std::uint64_t& into = kind == KeywordProgramKind::Sample     ? row.sample
                              : kind == KeywordProgramKind::Scenario ? row.scenario
                                                                     : row.unit;
        into += count;
        row.folder += folder;
    }
    return 0;
}

std::vector<KeywordReportRow> CKeywordReport::Rows() const
{
    std::vector<KeywordReportRow> rows;
    rows.reserve(m_rows.size());
    for (const auto& [key, row] : m_rows)
        rows.push_back(row);
    return rows;
}

KeywordTotals CKeywordReport::GroupTotals(const std::string& group) const
{
    KeywordTotals totals;
    // Compares the group's text, not the order number in the key, because unknown groups share one
    // number.
    for (const auto& [key, row] : m_rows)
        if (row.group == group)
            Count(&totals, row);
    return totals;
}

KeywordTotals CKeywordReport::FamilyTotals(const std::string& group, const std::string& family) const
{
    KeywordTotals totals;
    for (const auto& [key, row] : m_rows)
        if (row.group == group && row.family == family)
            Count(&totals, row);
    return totals;
}

std::string CKeywordReport::GroupTable() const
{
    constexpr int kWidth = 38;
    std::string text = TotalsHeader("keyword rules reached, per group", kWidth);
    KeywordTotals all;
    std::vector<std::string> groups;
    // One pass adds up the "all" line and notes each group where it first appears in map order.
    for (const auto& [key, row] : m_rows) {
        Count(&all, row);
        if (std::find(groups.begin(), groups.end(), row.group) == groups.end())
            groups.push_back(row.group);
    }
    for (const std::string& group : groups)
        text += TotalsLine(KeywordGroupTitle(group), kWidth, GroupTotals(group));
    text += TotalsLine("all", kWidth, all);
    return text;
}

std::string CKeywordReport::Listing() const
{
    constexpr int kWidth = 38;
    std::string text = "Keyword rules reached by the tests (" + std::to_string(m_files) + " count files).\n";
    text += "played: by a rule scenario or the sample game's headless plays; folder: while a game folder was\n"
            "played by the game's own scenes (its files read by the game's loaders in the game's order);\n"
            "hand only: played, but only on worlds the tests built by hand; unit only: by unit tests alone;\n"
            "not counted: a table's words that no rule counts yet.\n\n";
    text += GroupTable();
    std::string group, family;
    for (const auto& [key, row] : m_rows) {
        if (row.group != group) {
            group = row.group;
            // Without this, a new group whose first family has the same name as the last one
            // printed would lose that family's heading.
            family.clear();
            text += "\n== " + KeywordGroupTitle(group) + "\n" + TotalsHeader("family", kWidth);
            // Within one group the rows of a family are adjacent in map order, so comparing with
            // the last name is enough to list each family once.
            for (const auto& [k2, r2] : m_rows)
                if (r2.group == group && r2.family != family) {
                    family = r2.family;
                    text += TotalsLine(family, kWidth, FamilyTotals(group, family));
                }
            // The table loop leaves the group's last family here, which would hide the heading of
            // a group's only family.
            family.clear();
        }
        if (row.family != family) {
            family = row.family;
            text += "\n-- " + family + "\n";
        }
        char line[512];
        // The third column can say "folder" for a word that only unit tests reached, while "hand
        // only" needs a play.
        std::snprintf(line, sizeof line, "  %-24s %-16s %-11s scenario %llu, sample %llu, unit %llu, folder %llu\n",
                      row.word.c_str(), Where(row).c_str(),
                      !row.counted ? "" : row.folder > 0 ? "folder" : row.Played() ? "hand only" : "",
                      static_cast<unsigned long long>(row.scenario), static_cast<unsigned long long>(row.sample),
                      static_cast<unsigned long long>(row.unit), static_cast<unsigned long long>(row.folder));
        text += line;
    }
    return text;
}

int LoadKeywordReport(CKeywordReport* report, const std::string& folder, const std::string& playList,
                      std::string* error)
{
    std::map<std::string, KeywordProgramKind> plays;
    if (std::ifstream list(playList, std::ios::binary); list) {
        std::ostringstream text;
        text << list.rdbuf();
        plays = ParseKeywordPlayPrograms(text.str());
    }
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // With the error code, a folder that cannot be opened gives an empty loop and so the message
    // below. A play list ending in ".txt" in this folder would be read as a count file too.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path());
    // Directory order is unspecified. Sorting makes the result repeatable, since the first file
    // decides a row's word.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        *error = "no keyword count files in " + folder;
        return 1;
    }
    for (const std::filesystem::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (report->AddCountText(text.str(), plays) != 0) {
            *error = path.string() + " is not a keyword count file";
            return 2;
        }
    }
    return 0;
}

} // namespace VDR
