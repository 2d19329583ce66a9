#include "game/adventure/face_read_ahead.h"

#include "game/data/face_table.h"

namespace VDR {

void CFaceReadAhead::Prepare(CFaceTable* faces, const Entry& entry)
{
    if (faces && entry.speaker >= 0)
        faces->PrepareFace(entry.speaker, entry.variant, entry.index, entry.name);
}

void CFaceReadAhead::NoteScriptMessage(CFaceTable* faces, int textIndex, int speaker, int variant, int index,
                                       bool name)
{
    m_order.push_back(Entry{textIndex, speaker, variant, index, name});
    if (m_order.size() <= kPreparedAhead)
        Prepare(faces, m_order.back());
}

void CFaceReadAhead::PrepareAfter(CFaceTable* faces, int textIndex)
{
    // Usually the message after the last one shown; a script that calls its functions out of
    // order is looked up from its start.
    std::size_t at = m_cursor;
    while (at < m_order.size() && m_order[at].textIndex != textIndex)
        ++at;
    if (at == m_order.size())
        for (at = 0; at < m_order.size() && m_order[at].textIndex != textIndex; ++at) {
        }
    if (at == m_order.size())
        return;
    m_cursor = at + 1;
    for (std::size_t i = m_cursor; i < m_order.size() && i < m_cursor + kPreparedAhead; ++i)
        Prepare(faces, m_order[i]);
}

} // namespace VDR
