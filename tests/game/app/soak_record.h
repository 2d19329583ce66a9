// What a soak child did, for the message of a stall: the inputs it gave its player and the
// comings and goings it notes (the help window, the quit question), each with its frame.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/app/headless_player.h"

namespace VDR::test {

class CSoakRecord {
public:
    // Follows every input scripted to the player from now on, whoever scripts it.
    explicit CSoakRecord(CHeadlessPlayer& player)
    {
        player.onInput = [this](int frame, const std::string& what) { Note(frame, what); };
    }
    CSoakRecord(const CSoakRecord&) = delete;
    CSoakRecord& operator=(const CSoakRecord&) = delete;

    void Note(int frame, std::string what) { m_entries.emplace_back(frame, std::move(what)); }
    const std::vector<std::pair<int, std::string>>& Entries() const { return m_entries; }

    // The entries around the last frame the player had the game, where a stall's cause lies:
    // up to count of them, ending a few entries after lastReady, as " [frame what]" each.
    std::string Before(int lastReady, std::size_t count) const
    {
        std::size_t end = 0;
        while (end < m_entries.size() && m_entries[end].first <= lastReady + 1)
            ++end;
        end = std::min(m_entries.size(), end + 4);
        std::string out;
        for (std::size_t i = end > count ? end - count : 0; i < end; ++i)
            out += " [" + std::to_string(m_entries[i].first) + " " + m_entries[i].second + "]";
        return out;
    }

private:
    std::vector<std::pair<int, std::string>> m_entries;
};

} // namespace VDR::test
