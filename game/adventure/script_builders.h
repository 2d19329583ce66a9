// Commands and command builders that the adventure and map script languages share: the screen
// fade, the wait for a sound effect, and the numbered names of panel rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/gui/script_player.h"

namespace VDR {

// The adventure state that waits for a sound effect; the map battle's is 63.
inline constexpr int kAdvSeState = 4;

// The fade command's arguments, in the scripts of the map and of the adventure scenes alike:
// the direction, the frames and the colour index on top.
struct FadeArguments {
    int direction = 0;
    int frames = 0;
    int color = 0;

    std::vector<int> Values() const { return {direction, frames, color}; }
    void Append(CCommandList* list) const;
    void Push(CSceneContext& ctx) const;
    static FadeArguments Pop(CSceneContext& ctx);
};

// Takes its FadeArguments; sets the fade colour; FADE_OUT (1) fades towards transparency, any
// other direction towards full opacity; yields.
class CFadeCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

// The fade's arguments, then FADE.
void AppendFadeCommands(int direction, int frames, int color, CCommandList* list);
// PUSH sound number, CALL-STATE state (the sound-effect wait state of the caller's stack).
void AppendSeStateCommands(int number, CCommandList* list, int state = kAdvSeState);

// text followed by n in decimal.
std::string AppendNumber(const std::string& text, std::int64_t n);

} // namespace VDR
