// Commands and command builders that the adventure and map script languages share: the screen
// fade, the wait for a sound effect, and the numbered names of panel rows.
#pragma once

#include <cstdint>
#include <string>

#include "game/gui/script_player.h"

namespace VDR {

// The adventure state that waits for a sound effect; the map battle's is 63.
inline constexpr int kAdvSeState = 4;

// Pops the colour index, the frames and the direction; sets the fade colour; FADE_OUT (1)
// fades towards transparency, any other direction towards full opacity; yields.
class CFadeCommand : public CScriptCommand {
public:
    void Execute(CSceneContext& ctx) override;
};

// PUSH direction, PUSH frames, PUSH colour index, FADE.
void AppendFadeCommands(int direction, int frames, int color, CCommandList* list);
// PUSH sound number, CALL-STATE state (the sound-effect wait state of the caller's stack).
void AppendSeStateCommands(int number, CCommandList* list, int state = kAdvSeState);

// text followed by n in decimal.
std::string AppendNumber(const std::string& text, std::int64_t n);

} // namespace VDR
