#include "game/adventure/face_read_ahead.h"

#include "game/adventure/script_order.h"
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
    if (!StepPastMessage(m_order, &m_cursor, textIndex))
        return;
    for (std::size_t i = m_cursor; i < m_order.size() && i < m_cursor + kPreparedAhead; ++i)
        Prepare(faces, m_order[i]);
}

} // namespace VDR
