/*
 * Queues the texts of coming messages and item panels for glyph making. Noting an entry or showing
 * a message leads to Ask, which hands the texts to m_ahead and then posts the step that works them
 * off. That step stays in the queue until m_ahead is idle.
 */
#include "game/adventure/message_text_ahead.h"

#include <utility>

#include "game/adventure/adv_context.h"
#include "game/adventure/script_order.h"
#include "game/gui/text_object.h"

namespace VDR {

void CMessageTextAhead::Ask(const CAdvContext& ctx, const Entry& entry)
{
    for (const orvascoEngine::CTextRenderer& row : entry.rows)
        m_ahead.Ask(row, 4);
    CMessageWindow* window = entry.textIndex < 0 ? nullptr : ctx.Window(entry.side);
    if (CTextObject* text = window ? window->Text() : nullptr) {
        // As the window will render it (CMessageWindow::SetMessage).
        orvascoEngine::CTextRenderer renderer = text->Renderer();
        // The text is set on a copy, so the window's own renderer keeps the message it shows.
        renderer.SetText(ctx.GetMessageText(entry.textIndex));
        m_ahead.Ask(renderer, 4);
    }
    PostWork();
}

void CMessageTextAhead::PostWork()
{
    using Ran = orvascoEngine::CFrameWorkQueue::Ran;
    if (!m_work || m_ahead.Idle())
        return;
    // A step already in line takes the new texts too: the queue refuses its name twice.
    m_work->Post(
        [this] {
            // Work is public, so the texts may have been finished between posting and running.
            if (m_ahead.Idle())
                return Ran::kNothing;
            Work();
            return m_ahead.Idle() ? Ran::kDone : Ran::kMore;
        },
        kGlyphStep);
}

void CMessageTextAhead::NoteScriptMessage(const CAdvContext& ctx, int textIndex, int side)
{
    m_order.push_back(Entry{textIndex, side, {}});
    if (m_order.size() <= kAskedAhead)
        Ask(ctx, m_order.back());
}

void CMessageTextAhead::NoteItemPanel(const CAdvContext& ctx, std::vector<orvascoEngine::CTextRenderer> rows)
{
    // The index -1 keeps Ask from looking up a message window; the rows bring their own renderers.
    m_order.push_back(Entry{-1, 0, std::move(rows)});
    if (m_order.size() <= kAskedAhead)
        Ask(ctx, m_order.back());
}

void CMessageTextAhead::AskAfter(const CAdvContext& ctx, int textIndex)
{
    if (!StepPastMessage(m_order, &m_cursor, textIndex))
        return;
    for (std::size_t i = m_cursor; i < m_order.size() && i < m_cursor + kAskedAhead; ++i)
        Ask(ctx, m_order[i]);
}

} // namespace VDR
