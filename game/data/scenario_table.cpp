/*
 * Holds the scenario entries by number, beside a name table that gives each name its number;
 * lookups answer a missing id with null, 0 or empty text.
 */
#include "game/data/scenario_table.h"

namespace VDR {

std::string CScenarioEntry::GetStepFile(std::int32_t number) const
{
    auto it = stepFiles.find(number);
    return it == stepFiles.end() ? std::string() : it->second;
}

CScenarioEntry* CScenarioTable::Find(std::int32_t id) const
{
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : it->second.get();
}

std::int32_t CScenarioTable::GetNumberField(std::int32_t id) const
{
    const CScenarioEntry* e = Find(id);
    return e ? e->chapter : 0;
}

std::string CScenarioTable::GetTitle(std::int32_t id) const
{
    const CScenarioEntry* e = Find(id);
    return e ? e->title : std::string();
}

void CScenarioTable::Clear()
{
    m_entries.clear();
    m_names.Clear();
}

// Find runs after Add so that a repeated name yields the number it got first.
std::int32_t CScenarioTable::AddName(const std::string& name)
{
    m_names.Add(name, static_cast<std::int32_t>(m_names.Size()));
    return m_names.Find(name);
}

// On false the caller still owns entry; on true entry is null.
bool CScenarioTable::Insert(std::unique_ptr<CScenarioEntry>& entry)
{
    std::int32_t id = entry->id;
    if (m_entries.count(id))
        return false;
    m_entries.emplace(id, std::move(entry));
    return true;
}

} // namespace VDR
