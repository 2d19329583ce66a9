// What the story scenes (save and load, ending, notices) need of the game root beyond the game
// data: the key table, the options record's save-list page and clear marks, and a message box.
// The game root implements it; the scenes find it through the context's root.
#pragma once

#include <cstdint>
#include <string>

#include "game/gui/scene_context.h"

namespace VDR {

// The clear marks of the options record.
struct CClearMarks {
    bool hero = false;
    bool heroine = false;
    bool trueEnd = false;
};

class IStoryRoot {
public:
    virtual ~IStoryRoot() = default;
    // The path or value the key table gives for key; empty when the key is absent.
    virtual std::string KeyValue(const std::string& key) = 0;
    // The folder of the save files.
    virtual std::string SaveFolder() = 0;
    // The save list's last page as the options record holds it (any value).
    virtual std::int32_t GetSaveListPage() = 0;
    virtual void SetSaveListPage(std::int32_t page) = 0;
    virtual CClearMarks GetClearMarks() = 0;
    // Sets the marks in the options record at once (GetClearMarks answers them from now on)
    // and has the record written now rather than at the game's end, so that a clear survives
    // a crash: 0, or a failure found before the write was handed over (the write's own
    // failure is logged).
    virtual int StoreClearMarks(const CClearMarks& marks) = 0;
    // The cleared flag of this run: set by the notices after a good or true ending; the
    // hand-over reads it.
    virtual bool IsGameCleared() = 0;
    virtual void SetGameCleared(bool cleared) = 0;
    // A message box with an OK button, as the quit confirmation is shown (text in CP932).
    virtual void ShowMessage(const std::string& text) = 0;
};

// The story root behind a context's game root; null when the root is not one.
inline IStoryRoot* StoryRootOf(const CSceneContext& ctx)
{
    return dynamic_cast<IStoryRoot*>(ctx.gameRoot.get());
}

} // namespace VDR
