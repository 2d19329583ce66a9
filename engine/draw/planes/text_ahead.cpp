/*
 * Makes glyphs for queued texts in small steps. Ask appends an entry; Work serves the front one,
 * creating its two fonts once and then measuring character by character. The position stays in the
 * entry, so the next call resumes there.
 */
#include "engine/draw/planes/text_ahead.h"

#include <string_view>

#include "engine/core/text_util.h"
#include "engine/draw/planes/dib_surface.h"

namespace orvascoEngine {

void CTextAhead::Ask(const CTextRenderer& renderer, int f)
{
    if (renderer.GetText().empty())
        return;
    for (const Entry& queued : m_queue)
        if (queued.factor == f && queued.renderer == renderer)
            return;
    // The oldest entry may be half worked; its fonts and position go with it.
    if (m_queue.size() >= kMaxQueued)
        m_queue.pop_front();
    Entry entry;
    entry.renderer = renderer;
    entry.factor = f;
    m_queue.push_back(std::move(entry));
}

int CTextAhead::Work(int maxGlyphs)
{
    // The budget counts glyphs really rasterized, so characters already made use none of it.
    const int start = platform::GlyphsRasterizedOnThisThread();
    auto made = [start] { return platform::GlyphsRasterizedOnThisThread() - start; };
    while (!m_queue.empty() && made() < maxGlyphs) {
        Entry& e = m_queue.front();
        if (!e.fontsMade) {
            // The render measures at the text's own size, then draws at the samples' size.
            e.plain = e.renderer.CreateFont();
            e.samples = CTextDibSurface::SampleRenderer(e.renderer, e.factor).CreateFont();
            e.fontsMade = true;
        }
        const std::string& text = e.renderer.GetText();
        // When either font is missing the characters are skipped and the entry still leaves the
        // queue, so the loop ends.
        if (e.plain && e.samples && e.at < text.size()) {
            // A lead byte at the very end counts as one byte, keeping at within the text.
            const std::size_t n =
                IsSjisLeadByte(static_cast<unsigned char>(text[e.at])) && e.at + 1 < text.size() ? 2 : 1;
            if (text[e.at] != '\n') {
                // Measuring a character makes its glyph.
                const std::string_view character = std::string_view(text).substr(e.at, n);
                int w = 0, h = 0;
                e.plain->MeasureText(character, &w, &h);
                e.samples->MeasureText(character, &w, &h);
            }
            e.at += n;
            continue;
        }
        // Must precede pop_front, which destroys e.
        CTextDibSurface::ReserveSamples(e.renderer, e.factor);
        m_queue.pop_front();
    }
    return made();
}

} // namespace orvascoEngine
