// A set of cell indices for the walks that mark cells (move area, routes, ranges, placements):
// a flag per cell answers "is it in?" and adds at once, a list keeps the members. Reading the
// members gives them in ascending order, as an ordered set would: the list is sorted when it is
// read after an insertion out of order. Indices outside the flag table (below 0 or absurdly
// large) are still kept, and looked up in the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <vector>

namespace VDR {

class CCellSet {
public:
    using value_type = std::int32_t;
    using const_iterator = std::vector<std::int32_t>::const_iterator;
    using iterator = const_iterator;
    using size_type = std::size_t;

    // Flags are kept for indices below this; a map never has that many cells.
    static constexpr std::int32_t kFlagLimit = 1 << 20;

    CCellSet() = default;
    CCellSet(std::initializer_list<std::int32_t> cells);
    CCellSet& operator=(std::initializer_list<std::int32_t> cells);

    // True when the cell was not in the set yet.
    bool insert(std::int32_t cell);
    // How many were removed (0 or 1).
    size_type erase(std::int32_t cell);
    size_type count(std::int32_t cell) const { return contains(cell) ? 1 : 0; }
    bool contains(std::int32_t cell) const;
    bool empty() const { return m_cells.empty(); }
    size_type size() const { return m_cells.size(); }
    void clear();

    // Ascending.
    const_iterator begin() const
    {
        Sort();
        return m_cells.cbegin();
    }
    const_iterator end() const
    {
        Sort();
        return m_cells.cend();
    }
    // The members in no particular order, without sorting (for walks where order does not matter).
    const std::vector<std::int32_t>& Unordered() const { return m_cells; }

    friend bool operator==(const CCellSet& a, const CCellSet& b);
    friend bool operator==(const CCellSet& a, const std::set<std::int32_t>& b);

private:
    static bool Flagged(std::int32_t cell) { return cell >= 0 && cell < kFlagLimit; }
    void Sort() const;

    mutable std::vector<std::int32_t> m_cells;
    mutable bool m_sorted = true;
    std::vector<std::uint8_t> m_flags;
};

} // namespace VDR
