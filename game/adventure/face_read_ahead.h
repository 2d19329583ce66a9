// The faces an adventure script's messages show, in the order they are compiled, so that the
// pictures of the next ones are decoded ahead by the picture store's worker and the frame that
// shows a face for the first time only takes its memory (reading and converting a face file
// on the game thread costs about a millisecond).
//
// Use: the compiler notes each message (NoteScriptMessage, which prepares the script's first
// kPreparedAhead at once); the message state calls PrepareAfter with the message it showed. The
// asks go into the scene's frame work (PostInto) as steps run at once, ahead of the line: the
// worker gets them in the frame that makes them. Without a queue they are made directly.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/runtime/frame_work_queue.h"

namespace VDR {

class CFaceTable;

class CFaceReadAhead {
public:
    static constexpr std::size_t kPreparedAhead = 2;

    // The queue the asks go into from now on (not owned; null for none).
    void PostInto(orvascoEngine::CFrameWorkQueue* work) { m_work = work; }

    // A message of the script: its text index, the speaker's face (-1 shows none), the variant,
    // the face's index (0 normal, 1 battle, as the window shows it) and whether the window
    // shows the face's name plate (an unmasked message).
    void NoteScriptMessage(CFaceTable* faces, int textIndex, int speaker, int variant, int index, bool name);
    // Prepares the faces of the kPreparedAhead messages after the one shown.
    void PrepareAfter(CFaceTable* faces, int textIndex);

private:
    struct Entry {
        int textIndex = -1;
        int speaker = -1;
        int variant = -1;
        int index = 0;
        bool name = false;
    };
    static void Prepare(CFaceTable* faces, const Entry& entry);
    // Asks for the faces of the entries [first, last) of the script order.
    void PrepareRange(CFaceTable* faces, std::size_t first, std::size_t last);

    std::vector<Entry> m_order;
    // Where in the script order the next message is looked for.
    std::size_t m_cursor = 0;
    orvascoEngine::CFrameWorkQueue* m_work = nullptr;
};

} // namespace VDR
