// How often each keyword of the data language had its rule run: a counter per keyword, kept
// only in the test builds (-DVDR_KEYWORD_COUNT=ON). Each process writes its counts when it
// ends, and tools/keyword_report merges them into a list of which rules the tests reach.
//
// A family is one keyword table. It is declared once beside the code that acts on its words:
//   VDR_KEYWORD_FAMILY(g_skillWords, KeywordGroup::GameData, "skill", SkillKeys);
// and the rule counts each word it acts on by the word's index in the table:
//   VDR_KEYWORD_HIT(g_skillWords, skillId);
// A family counted in several files is declared in a header with VDR_KEYWORD_FAMILY_EXTERN.
// A table whose words no rule counts yet is listed with VDR_KEYWORD_FAMILY_LISTED, so that the
// report names its words as not counted rather than as reached nowhere.
// Each word is also counted apart while a game folder is played: from the moment a game root
// starts its frame loop on the files its boot scene reads, in the game's own order, until the
// loop ends (VDR_KEYWORD_FOLDER_PLAY in the root). A rule that a test runs on a world it built by
// hand counts only in the first count.
// In a build without the option the macros leave nothing behind.
#pragma once

#if VDR_KEYWORD_COUNT

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace VDR {

// The groups the report totals families by, in the report's order.
enum class KeywordGroup : int {
    GameData,
    MapAi,
    Scripts,
    BattleEvents,
    Screens,
    Adventure,
    BattleAnimation,
};
inline constexpr int kKeywordGroupCount = 7;

// The group's key in the count files ("data", "map" ...); "" outside the enum.
const char* KeywordGroupKey(KeywordGroup group);

// How many game roots are playing a game folder now (see CKeywordFolderPlay).
extern std::atomic<int> g_keywordFolderPlays;

// Marks the time a game root plays a game folder: its frame loop, with the databases its boot
// scene reads from the folder's files.
class CKeywordFolderPlay {
public:
    CKeywordFolderPlay() { g_keywordFolderPlays.fetch_add(1, std::memory_order_relaxed); }
    ~CKeywordFolderPlay() { g_keywordFolderPlays.fetch_sub(1, std::memory_order_relaxed); }
    CKeywordFolderPlay(const CKeywordFolderPlay&) = delete;
    CKeywordFolderPlay& operator=(const CKeywordFolderPlay&) = delete;
};

class CKeywordFamily {
public:
    // The family's words are the table's, in its order: words, or entries with a word field
    // (word and value pairs, counted by position); a null word counts as "".
    template <class T, std::size_t N>
    CKeywordFamily(KeywordGroup group, const char* name, const std::array<T, N>& table, bool counted = true)
        : CKeywordFamily(group, name, WordsOf(table), counted)
    {
    }
    CKeywordFamily(KeywordGroup group, const char* name, std::vector<std::string> words, bool counted = true);
    CKeywordFamily(const CKeywordFamily&) = delete;
    CKeywordFamily& operator=(const CKeywordFamily&) = delete;
    // Families live as long as the process: the counts are written after every static object
    // has gone, so a family leaves its counters in place.
    ~CKeywordFamily() = default;

    // An index outside the table is not counted.
    void Hit(int index)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_words->size())
            return;
        m_counts[static_cast<std::size_t>(index)].fetch_add(1, std::memory_order_relaxed);
        if (g_keywordFolderPlays.load(std::memory_order_relaxed) > 0)
            m_folderCounts[static_cast<std::size_t>(index)].fetch_add(1, std::memory_order_relaxed);
    }

    // Every count back to 0 (a forked child starts counting afresh).
    void ClearCounts();

    KeywordGroup Group() const { return m_group; }
    const char* Name() const { return m_name; }
    const std::vector<std::string>& Words() const { return *m_words; }
    // False for a listed family: no rule counts its words.
    bool Counted() const { return m_counted; }
    std::uint64_t Count(int index) const;
    // Of those, the hits made while a game folder was played.
    std::uint64_t FolderCount(int index) const;

private:
    template <class T, std::size_t N>
    static std::vector<std::string> WordsOf(const std::array<T, N>& table)
    {
        std::vector<std::string> words;
        for (const T& entry : table) {
            const char* word = nullptr;
            if constexpr (std::is_convertible_v<T, const char*>)
                word = entry;
            else
                word = entry.word;
            words.emplace_back(word ? word : "");
        }
        return words;
    }

    KeywordGroup m_group;
    const char* m_name;
    bool m_counted;
    // Both never freed, and the family's destructor leaves them alone.
    const std::vector<std::string>* m_words;
    std::atomic<std::uint64_t>* m_counts;        // one per word
    std::atomic<std::uint64_t>* m_folderCounts;  // one per word: hits while a game folder is played
};

// Every family of the loaded libraries, in the order they were made.
const std::vector<CKeywordFamily*>& KeywordFamilies();

// The counts of every family as the count files hold them: a header line, "program <name>",
// then one line per word: group key, family, index, word, count and the count made while a game
// folder was played ("-" and "-" for a listed family), separated by tabs.
std::string KeywordCountText(const std::string& program);

// Writes KeywordCountText to <folder>/<program>.<process id>.txt; 0 on success, 1 when the
// folder cannot be made, 2 when the file cannot be written.
int WriteKeywordCounts(const std::string& folder, const std::string& program, const std::string& processId);

} // namespace VDR

#define VDR_KEYWORD_FAMILY(var, group, name, words) ::VDR::CKeywordFamily var{group, name, words}
#define VDR_KEYWORD_FAMILY_LISTED(var, group, name, words) ::VDR::CKeywordFamily var{group, name, words, false}
#define VDR_KEYWORD_FAMILY_EXTERN(var) extern ::VDR::CKeywordFamily var
#define VDR_KEYWORD_HIT(var, index) (var).Hit(static_cast<int>(index))
#define VDR_KEYWORD_FOLDER_PLAY() ::VDR::CKeywordFolderPlay vdrKeywordFolderPlay

#else

#define VDR_KEYWORD_FAMILY(var, group, name, words) static_assert(true)
#define VDR_KEYWORD_FAMILY_LISTED(var, group, name, words) static_assert(true)
#define VDR_KEYWORD_FAMILY_EXTERN(var) static_assert(true)
#define VDR_KEYWORD_HIT(var, index) static_cast<void>(sizeof(index))
#define VDR_KEYWORD_FOLDER_PLAY() static_assert(true)

#endif
