// The game's application: the engine application with the game's window and its quit
// confirmation; its main routine runs the game root.
#pragma once

#include <memory>

#include "engine/runtime/app_thread.h"

namespace VDR {

class CGameApp : public orvascoEngine::CAppThread {
public:
    CGameApp();

    // Builds the game root on this thread and runs it.
    void MainThread() override;
    // The game's title as caption, its class name, 640 x 480, not visible at creation.
    int GetWindowOptions(orvascoEngine::CAppWindowOptions* options) override;
    // Asks before quitting, in the game's window where it can (the quit panel), else in the
    // system's message box; YES or OK confirms the close, and so does a request that nothing
    // can ask about. The request is handled here either way.
    int OnClose() override;
};

// The process: single instance, Ogg plug-in, the application thread, then the wait for every
// engine thread. Returns 0 when the game ran; 1 when it could not start (not a game folder,
// another copy running, no window).
int RunGame(int argc, char** argv);

} // namespace VDR
