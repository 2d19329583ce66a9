// The own context of an adventure scene: the caption and the two windows it shows, the
// background table that its script loads, the message texts and the history of the step.
#pragma once

#include <deque>
#include <string>

#include "engine/runtime/frame_work_queue.h"
#include "game/adventure/back_table.h"
#include "game/adventure/face_read_ahead.h"
#include "game/adventure/message_text_ahead.h"
#include "game/adventure/message_window.h"
#include "game/gui/scene_context.h"

namespace VDR {

class CGuiDef;

class CAdvContext : public CSceneContext, public IMessageHistorySource {
public:
    // Both windows and the caption belong to the scene's children; these never own them.
    CPlaceCaption* caption = nullptr;
    CMessageWindow* windows[2] = {nullptr, nullptr};
    CBackTable backTable;
    // What the scene spreads over its frames, a step a frame (kFrameWorkPerFrame).
    orvascoEngine::CFrameWorkQueue frameWork;
    static constexpr int kFrameWorkPerFrame = 1;
    // The faces of the script's messages, asked for ahead of their first show.
    CFaceReadAhead faces;
    // The texts of the script's messages, made ready ahead of their first show; their glyphs
    // are frame work.
    CMessageTextAhead textAhead;
    // Newest first; every message that state 0 showed.
    std::deque<CMessageHistoryEntry> history;
    // The scene's GUI definitions, which the windows and panels are built from.
    CGuiDef* guiDef = nullptr;

    CAdvContext()
    {
        backTable.PostInto(&frameWork);
        faces.PostInto(&frameWork);
        textAhead.PostInto(&frameWork);
    }

    void AddHistory(int side, int character, int face, int textIndex, int mask)
    {
        history.push_front(CMessageHistoryEntry{mask, textIndex, face, character, side});
    }

    // The window of a side value; null for any other value.
    CMessageWindow* Window(int side) const { return side == 0 || side == 1 ? windows[side] : nullptr; }

    // IMessageHistorySource
    const std::deque<CMessageHistoryEntry>& HistoryEntries() const override { return history; }
    std::string GetMessageText(int index) const override
    {
        auto it = texts.find(index);
        return it == texts.end() ? std::string() : it->second;
    }
    CMessageWindow* GetMessageWindow(int side) const override { return Window(side); }
};

// The adventure context that runs ctx, or null.
inline CAdvContext* AdvContextOf(CSceneContext& ctx) { return dynamic_cast<CAdvContext*>(&ctx); }

} // namespace VDR
