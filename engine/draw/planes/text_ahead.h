// Texts made ready ahead of their antialiased render: the glyphs of each character at the
// text's size and at the samples' size, then the thread's sample memory for the text's size,
// a step at a time. A screen that knows its next texts (an adventure's next messages) spreads
// that work over frames with time to spare, and the frame that shows a text only draws it: a
// message's glyphs at four times its size cost a millisecond or more the first time.
//
// Use: Ask with the renderer as the text's label will render it, then Work each frame on the
// thread that renders (the sample memory is the thread's).
#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "engine/draw/planes/text_renderer.h"

namespace orvascoEngine {

class CTextAhead {
public:
    // Texts queued at most; a newer ask lets the oldest go.
    static constexpr std::size_t kMaxQueued = 16;

    // Queues the renderer's text and settings for a render at factor f (2 or 4); a text asked
    // for and not yet ready is not queued twice.
    void Ask(const CTextRenderer& renderer, int f);
    // Works through the queue until maxGlyphs glyphs were made (a character makes two, at the
    // text's size and the samples', so a step may end one past; a character whose glyphs are
    // made already costs next to nothing) or it is empty. Returns the glyphs made.
    int Work(int maxGlyphs);
    bool Idle() const { return m_queue.empty(); }
    void Clear() { m_queue.clear(); }

private:
    struct Entry {
        CTextRenderer renderer;
        int factor = 4;
        std::size_t at = 0;  // the next character's byte
        bool fontsMade = false;
        std::unique_ptr<platform::IFont> plain;
        std::unique_ptr<platform::IFont> samples;
    };
    std::deque<Entry> m_queue;
};

} // namespace orvascoEngine
