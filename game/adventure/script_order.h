// The order a script's messages were compiled in, for the read-aheads that prepare what the
// next messages will show.
#pragma once

#include <cstddef>
#include <vector>

namespace VDR {

// Moves *cursor past the entry of textIndex: usually the message after the last one shown; a
// script that calls its functions out of order is looked up from its start. False (the cursor
// left alone) when the order holds no such message.
template <class Entry>
bool StepPastMessage(const std::vector<Entry>& order, std::size_t* cursor, int textIndex)
{
    std::size_t at = *cursor;
    while (at < order.size() && order[at].textIndex != textIndex)
        ++at;
    if (at == order.size())
        for (at = 0; at < order.size() && order[at].textIndex != textIndex; ++at) {
        }
    if (at == order.size())
        return false;
    *cursor = at + 1;
    return true;
}

} // namespace VDR
