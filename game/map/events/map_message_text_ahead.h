// The map scripts' messages made ready ahead in the windows that will show them: the map's
// first messages as its screen is set up, then after each message shown the next ones in the
// scripts' order. The work is the map scene's frame work: first the texts' glyphs, a few a
// frame, then each text's picture in a run of its own, kept where the window's render finds it
// (orvascoEngine::CTextPictureCache). The frame that shows a message then only copies its
// picture: drawing a message's glyphs at four times its size costs several milliseconds.
//
// Use: AskFirst once the map's scripts are compiled and its windows built; the message command
// calls AskAfter with the message it showed. The scene's queue runs the step (kTextStep).
#pragma once

#include <cstddef>
#include <deque>

#include "engine/draw/planes/text_ahead.h"
#include "engine/draw/planes/text_picture_cache.h"
#include "engine/runtime/frame_work_queue.h"

namespace VDR {

class CSlgWorld;

class CMapMessageTextAhead {
public:
    static constexpr int kAskedAhead = 2;
    // Glyphs made a run at most (a glyph at a message's sample size costs 30-80 microseconds
    // the first time).
    static constexpr int kGlyphsPerRun = 8;
    // Pictures waiting at most; a newer ask lets the oldest go.
    static constexpr std::size_t kMaxWaiting = 8;
    // The frame-work step's name in the scene's queue.
    static constexpr int kTextStep = 0x4D534754;

    // A map set up: what was asked for before goes, and the map's first messages are asked for.
    void AskFirst(CSlgWorld& world);
    // Asks for the kAskedAhead messages after the one shown.
    void AskAfter(CSlgWorld& world, int textIndex);
    // Lets every waiting text go.
    void Clear();
    bool Idle() const { return m_glyphs.Idle() && m_pictures.empty(); }
    // One run of the step: some glyphs, or else one picture.
    orvascoEngine::CFrameWorkQueue::Ran Work();

private:
    void Ask(CSlgWorld& world, int textIndex);

    orvascoEngine::CTextAhead m_glyphs;
    std::deque<orvascoEngine::CTextPictureKey> m_pictures;
};

} // namespace VDR
