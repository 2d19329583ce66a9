#include "game/tables/keyword_count.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <pthread.h>

namespace VDR {

namespace {

constexpr std::array<const char*, kKeywordGroupCount> kGroupKeys = {"data",   "map",       "script", "event",
                                                                     "screen", "adventure", "animation"};

// Held through a pointer that is never freed: families register during the static start-up of
// every library, and the list is read after their static objects are gone.
std::vector<CKeywordFamily*>& Registry()
{
    static auto* families = new std::vector<CKeywordFamily*>;
    return *families;
}

// A forked child writes a count file of its own when it ends normally: it counts only what the
// child ran, not again what its parent had counted before the fork. The handler only stores to
// the counters: no lock, no allocation.
void ClearCountsInChild()
{
    for (CKeywordFamily* family : Registry())
        family->ClearCounts();
}

[[maybe_unused]] const bool g_clearedInChild = pthread_atfork(nullptr, nullptr, ClearCountsInChild) == 0;

// The program's file name and process id, from the process's own entries.
std::string ProgramName()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("unknown") : exe.filename().string();
}

std::string ProcessId()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self", error);
    return error ? std::string("0") : self.filename().string();
}

// Writes the counts when the process ends normally. The folder is the build tree's (set by the
// build) unless VDR_KEYWORD_COUNT_FOLDER names another; an empty name writes nothing.
struct CountWriter {
    ~CountWriter()
    {
        const char* folder = std::getenv("VDR_KEYWORD_COUNT_FOLDER");
#ifdef VDR_KEYWORD_COUNT_DEFAULT_FOLDER
        if (!folder)
            folder = VDR_KEYWORD_COUNT_DEFAULT_FOLDER;
#endif
        if (folder && *folder)
            WriteKeywordCounts(folder, ProgramName(), ProcessId());
    }
} g_countWriter;

} // namespace

std::atomic<int> g_keywordFolderPlays{0};

const char* KeywordGroupKey(KeywordGroup group)
{
    const int i = static_cast<int>(group);
    return i >= 0 && i < kKeywordGroupCount ? kGroupKeys[static_cast<std::size_t>(i)] : "";
}

CKeywordFamily::CKeywordFamily(KeywordGroup group, const char* name, std::vector<std::string> words, bool counted)
    : m_group(group), m_name(name), m_counted(counted), m_words(new std::vector<std::string>(std::move(words))),
      m_counts(new std::atomic<std::uint64_t>[m_words->size()]()),
      m_folderCounts(new std::atomic<std::uint64_t>[m_words->size()]())
{
    Registry().push_back(this);
}

void CKeywordFamily::ClearCounts()
{
    for (std::size_t i = 0; i < m_words->size(); ++i) {
        m_counts[i].store(0, std::memory_order_relaxed);
        m_folderCounts[i].store(0, std::memory_order_relaxed);
    }
}

std::uint64_t CKeywordFamily::Count(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_words->size())
        return 0;
    return m_counts[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

std::uint64_t CKeywordFamily::FolderCount(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_words->size())
        return 0;
    return m_folderCounts[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

const std::vector<CKeywordFamily*>& KeywordFamilies()
{
    return Registry();
}

std::string KeywordCountText(const std::string& program)
{
    std::string text = "vdr keyword counts 2\nprogram " + program + "\n";
    for (const CKeywordFamily* family : Registry()) {
        for (std::size_t i = 0; i < family->Words().size(); ++i) {
            text += KeywordGroupKey(family->Group());
            text += '\t';
            text += family->Name();
            text += '\t';
            text += std::to_string(i);
            text += '\t';
            text += family->Words()[i];
            text += '\t';
            const int index = static_cast<int>(i);
            text += family->Counted() ? std::to_string(family->Count(index)) : std::string("-");
            text += '\t';
            text += family->Counted() ? std::to_string(family->FolderCount(index)) : std::string("-");
            text += '\n';
        }
    }
    return text;
}

int WriteKeywordCounts(const std::string& folder, const std::string& program, const std::string& processId)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return 1;
    std::ofstream out(std::filesystem::path(folder) / (program + "." + processId + ".txt"), std::ios::binary);
    out << KeywordCountText(program);
    out.close();
    return out ? 0 : 2;
}

} // namespace VDR
