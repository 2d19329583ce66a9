/*
 * Records the faces of a script's messages in order and asks the face table for the coming ones,
 * either as a message is noted or once StepPastMessage has moved the cursor past the one shown.
 */
#include "game/adventure/face_read_ahead.h"

#include "game/adventure/script_order.h"
#include "game/data/face_table.h"

namespace VDR {

void CFaceReadAhead::Prepare(CFaceTable* faces, const Entry& entry)
{
    if (faces && entry.speaker >= 0)
        faces->PrepareFace(entry.speaker, entry.variant, entry.index, entry.name);
}

void CFaceReadAhead::PrepareRange(CFaceTable* faces, std::size_t first, std::size_t last)
{
    orvascoEngine::RunAtOnce(m_work, [&] {
        // The size bound lets PrepareAfter pass a range that runs past the script's end.
        for (std::size_t i = first; i < last && i < m_order.size(); ++i)
            Prepare(faces, m_order[i]);
    });
}

void CFaceReadAhead::NoteScriptMessage(CFaceTable* faces, int textIndex, int speaker, int variant, int index,
                                       bool name)
{
    m_order.push_back(Entry{textIndex, speaker, variant, index, name});
    if (m_order.size() <= kPreparedAhead)
        PrepareRange(faces, m_order.size() - 1, m_order.size());
}

void CFaceReadAhead::PrepareAfter(CFaceTable* faces, int textIndex)
{
    if (!StepPastMessage(m_order, &m_cursor, textIndex))
        return;
    PrepareRange(faces, m_cursor, m_cursor + kPreparedAhead);
}

} // namespace VDR
