// What the save and load scene is called with and what it answers, on the value stack of the
// scene that calls it (the title, the intermission, the ending and the handover). Kept apart
// from the scene so that a caller names them without the scene's screens.
#pragma once

#include "game/gui/scene_context.h"

namespace VDR {

enum SaveLoadMode : int {
    kSaveLoadFromTitle = 0,      // load, then on at the intermission of the saved chapter
    kSaveLoadFromInter = 1,      // save; a used slot offers saving over it or loading it
    kSaveLoadAfterEnding = 2,    // save the clear data; a used slot asks first
    kSaveLoadForHandover = 3,    // load a clear save only
};

// The call: the mode, one value.
struct SaveLoadArguments {
    int mode = kSaveLoadFromInter;

    void Push(CSceneContext& ctx) const { ctx.PushValue(mode); }
    static SaveLoadArguments Pop(CSceneContext& ctx) { return {ctx.TakeValue()}; }
};

// The answer, one value: kCancelled when the player leaves without a load (between chapters
// and for the handover) or the scene refuses its mode; kLoadedBetweenChapters after a load
// between chapters, which the caller rebuilds itself from; kLoaded after a load for the
// handover. A load from the title leaves kLoaded for the scenario runner the scene goes on to,
// which reads it as its command to resume the intermission. A stack without an answer reads
// kCancelled.
struct SaveLoadResult {
    static constexpr int kCancelled = -1;
    static constexpr int kLoadedBetweenChapters = 0;
    static constexpr int kLoaded = 1;

    int answer = kCancelled;

    void Push(CSceneContext& ctx) const { ctx.PushValue(answer); }
    static SaveLoadResult Pop(CSceneContext& ctx)
    {
        return {ctx.valueStack.empty() ? kCancelled : ctx.TakeValue()};
    }
};

} // namespace VDR
