// The texts of an adventure script's messages and item panels, in the order they are compiled,
// made ready ahead in the window or panel rows that will show each (orvascoEngine::CTextAhead):
// the script's first ones as it is compiled, then after each message shown the next ones, a few
// glyphs a frame, so the frame that shows a message or an item panel only draws it.
//
// Use: the compiler notes each message and item panel (which asks for the script's first
// kAskedAhead at once); the message state calls AskAfter with the message it showed. The glyph
// work is posted as one step into the scene's frame work (PostInto), which runs it once a frame
// while texts wait; without a queue the caller calls Work once a frame.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/draw/planes/text_ahead.h"
#include "engine/runtime/frame_work_queue.h"

namespace VDR {

class CAdvContext;

class CMessageTextAhead {
public:
    static constexpr std::size_t kAskedAhead = 2;
    // Glyphs made a frame at most: a glyph at a message's sample size costs 30-80 microseconds
    // the first time.
    static constexpr int kGlyphsPerFrame = 8;

    // The frame-work step's name in the queue.
    static constexpr int kGlyphStep = 1;

    // The queue the glyph work goes into from now on (not owned; null for none).
    void PostInto(orvascoEngine::CFrameWorkQueue* work) { m_work = work; }

    void NoteScriptMessage(const CAdvContext& ctx, int textIndex, int side);
    // An item panel: each row's text as its row will render it.
    void NoteItemPanel(const CAdvContext& ctx, std::vector<orvascoEngine::CTextRenderer> rows);
    // Asks for the texts of the kAskedAhead messages after the one shown.
    void AskAfter(const CAdvContext& ctx, int textIndex);
    // Returns the glyphs made.
    int Work() { return m_ahead.Work(kGlyphsPerFrame); }
    bool Idle() const { return m_ahead.Idle(); }

private:
    struct Entry {
        int textIndex = -1;  // -1 for an item panel
        int side = 0;
        std::vector<orvascoEngine::CTextRenderer> rows;
    };
    void Ask(const CAdvContext& ctx, const Entry& entry);
    // Puts the glyph work in line while texts wait (once: it runs until they are all made).
    void PostWork();

    std::vector<Entry> m_order;
    // Where in the script order the next message is looked for.
    std::size_t m_cursor = 0;
    orvascoEngine::CTextAhead m_ahead;
    orvascoEngine::CFrameWorkQueue* m_work = nullptr;
};

} // namespace VDR
