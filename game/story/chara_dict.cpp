/*
 * Holds the entries of both dictionaries in maps ordered by number, moves a selection through the
 * characters, draws opponents and prepares dictionary text. AddEntry comes first for a block: it
 * makes the entry that Current then hands out to be filled. The maps own the filed entries while
 * m_selected and m_current only refer to them, so removing an entry has to mend both.
 * ReadJoinedLines and SplitTextPages work without the contexts.
 */
#include "game/story/chara_dict.h"

#include <iterator>

#include "engine/core/text_util.h"
#include "engine/files/data_file.h"
#include "game/gui/symbol_manager.h"

namespace VDR {

CCharaDictEntry::CCharaDictEntry() = default;
CCharaDictEntry::~CCharaDictEntry() = default;

void CCharaDictEntry::SetId(const std::string& text)
{
    id = text;
    unit.side = text.find("PLAYER_") != std::string::npos ? unit_side::kPlayer : unit_side::kEnemy;
}

void CCharaDictContext::AddEntry(int number)
{
    auto entry = std::make_unique<CCharaDictEntry>();
    entry->number = number;
    m_current = entry.get();
    // Checked before the entry is moved: emplace may destroy its argument's object when the number
    // is taken, which would leave m_current dangling.
    if (m_entries.count(number)) {
        m_unfiled = std::move(entry);
        return;
    }
    const bool wasEnd = m_selected == m_entries.end();
    m_entries.emplace(number, std::move(entry));
    // Inserting into a map keeps positions valid; only the end position must follow the map.
    if (wasEnd)
        m_selected = m_entries.end();
}

CCharaDictEntry* CCharaDictContext::FindEntry(int number) const
{
    auto it = m_entries.find(number);
    return it == m_entries.end() ? nullptr : it->second.get();
}

void CCharaDictContext::DropEntry(int number)
{
    auto it = m_entries.find(number);
    if (it == m_entries.end())
        return;
    if (m_current == it->second.get())
        m_current = nullptr;
    // Dropping the last entry while it is selected leaves nothing selected, as erase then returns
    // the end position.
    if (m_selected == it)
        m_selected = m_entries.erase(it);
    else
        m_entries.erase(it);
}

void CCharaDictContext::Select(int number) { m_selected = m_entries.find(number); }

CCharaDictEntry* CCharaDictContext::Selected() const
{
    return m_selected == m_entries.end() ? nullptr : m_selected->second.get();
}

void CCharaDictContext::SelectNext()
{
    if (m_entries.empty())
        return;
    // With entries 1, 4 and 9, a step from 9 reaches the end and wraps to 1; with nothing selected
    // it starts at 1.
    if (m_selected != m_entries.end())
        ++m_selected;
    if (m_selected == m_entries.end())
        m_selected = m_entries.begin();
}

void CCharaDictContext::SelectPrevious()
{
    if (m_entries.empty())
        return;
    if (m_selected == m_entries.begin() || m_selected == m_entries.end())
        m_selected = std::prev(m_entries.end());
    else
        --m_selected;
}

CCharaDictEntry* CCharaDictContext::PickOpponent(int side, orvascoEngine::CMtRandom& random) const
{
    bool any = false;
    for (const auto& [number, entry] : m_entries)
        any = any || entry->unit.side != side;
    // The draw below would never end without a candidate.
    if (!any)
        return nullptr;
    const auto n = static_cast<std::uint32_t>(m_entries.size());
    // Draws again after a miss, so the number of random values used varies. With entries on sides
    // 0, 1, 1 and side 0 passed in, k = 0 is rejected and k = 1 or 2 is returned. n is above zero
    // here, since a candidate was found.
    for (;;) {
        std::uint32_t k = random.Get() % n;
        auto it = m_entries.begin();
        std::advance(it, k);
        if (it->second->unit.side != side)
            return it->second.get();
    }
}

void CSoundDictContext::AddEntry(int number)
{
    auto entry = std::make_unique<CSoundDictEntry>();
    entry->number = number;
    m_current = entry.get();
    if (m_entries.count(number))
        m_unfiled = std::move(entry);
    else
        m_entries.emplace(number, std::move(entry));
}

CSoundDictEntry* CSoundDictContext::FindEntry(int number) const
{
    auto it = m_entries.find(number);
    return it == m_entries.end() ? nullptr : it->second.get();
}

void SplitTextPages(const std::string& text, std::vector<std::string>* pages)
{
    std::string page;
    int lines = 0;
    std::size_t lineStart = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\' && i + 1 < n && text[i + 1] == 'n') {
            page.append(text, lineStart, i - lineStart);
            page += '\n';
            if (++lines == 7) {
                pages->push_back(page);
                page.clear();
                lines = 0;
            }
            i += 2;
            // The next line is copied from here in one piece. Two-byte steps need i + 1 < n, so i
            // never passes n and the final n - lineStart cannot wrap.
            lineStart = i;
        } else if (orvascoEngine::IsSjisLeadByte(c) && i + 1 < n) {
            i += 2;
        } else {
            ++i;
        }
    }
    // The remainder stays whole, a single byte included.
    page.append(text, lineStart, n - lineStart);
    pages->push_back(page);
}

std::string ReadJoinedLines(const std::string& path)
{
    orvascoEngine::CDataFile file;
    file.SetSizeLimit(orvascoEngine::kMaxTextFileBytes);
    std::string text;
    if (file.Read(path) != 0)
        return text;
    std::string line;
    // A nonzero result ends the loop, and the lines gathered so far are returned.
    while (file.ReadLine(&line) == 0)
        text += line;
    file.Close();
    return text;
}

} // namespace VDR
