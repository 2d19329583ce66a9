/*
 * Keeps the members in a list, and a flag byte for those that Flagged accepts. insert, erase and
 * clear change both together, so a flag is 1 exactly while its cell is listed. Insertion only
 * notes a broken order; begin and end have Sort mend it, even on a const set.
 */
#include "game/map/world/cell_set.h"

#include <algorithm>

namespace VDR {

CCellSet::CCellSet(std::initializer_list<std::int32_t> cells)
{
    for (std::int32_t cell : cells)
        insert(cell);
}

CCellSet& CCellSet::operator=(std::initializer_list<std::int32_t> cells)
{
    clear();
    for (std::int32_t cell : cells)
        insert(cell);
    return *this;
}

bool CCellSet::contains(std::int32_t cell) const
{
    if (Flagged(cell))
        return static_cast<size_t>(cell) < m_flags.size() && m_flags[static_cast<size_t>(cell)] != 0;
    return std::find(m_cells.begin(), m_cells.end(), cell) != m_cells.end();
}

bool CCellSet::insert(std::int32_t cell)
{
    if (Flagged(cell)) {
        const size_t i = static_cast<size_t>(cell);
        if (i >= m_flags.size())
            m_flags.resize(i + 1, 0);
        if (m_flags[i])
            return false;
        m_flags[i] = 1;
    } else if (contains(cell)) {
        return false;
    }
    // Inserting 5 and then 3 clears m_sorted; a 4 after that leaves it false, until Sort or clear
    // sets it again.
    if (!m_cells.empty() && cell < m_cells.back())
        m_sorted = false;
    m_cells.push_back(cell);
    return true;
}

CCellSet::size_type CCellSet::erase(std::int32_t cell)
{
    if (!contains(cell))
        return 0;
    if (Flagged(cell))
        m_flags[static_cast<size_t>(cell)] = 0;
    // Removing keeps the others' order, sorted or not.
    m_cells.erase(std::find(m_cells.begin(), m_cells.end(), cell));
    return 1;
}

void CCellSet::clear()
{
    // The flags are found through the members, so this must run before the list is emptied; the
    // flag table keeps its size.
    for (std::int32_t cell : m_cells) {
        if (Flagged(cell))
            m_flags[static_cast<size_t>(cell)] = 0;
    }
    m_cells.clear();
    m_sorted = true;
}

void CCellSet::Sort() const
{
    if (m_sorted)
        return;
    std::sort(m_cells.begin(), m_cells.end());
    m_sorted = true;
}

bool operator==(const CCellSet& a, const CCellSet& b)
{
    // The sizes are compared first because std::equal would otherwise read past the end of a
    // shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const CCellSet& a, const std::set<std::int32_t>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace VDR
