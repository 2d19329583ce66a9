// The X display under the SDL window. Xlib answers a lost connection (the X server ended)
// and a request on a window that is gone (another program destroyed it) with exit(1) on
// whichever thread noticed, while the program's other threads, the audio's among them,
// still run. These handlers only note what happened, so that the window's own thread can
// end the game as a close does; only where SDL cannot go on after a lost connection (while
// the window is made, or a call waits for the server's answer) they end the process at once.
#pragma once

namespace platform {
namespace x11 {

// Installs the process's X error handlers: before SDL starts its video, so that every
// connection opened from then on is kept from exiting as it opens, and again after (SDL's x11
// video installs its own). In a process forked from this one (the message box's helper) a lost
// connection ends the helper with _exit(1), so that it never runs the program's exit handlers.
void InstallErrorHandlers();
// Also keeps Xlib from ending the process when this display's connection is lost, and notes
// requests that fail because this window is gone. display is a Display*.
void WatchWindow(void* display, unsigned long window);
// The window was destroyed by another program (its destroy notice came).
void NoteWindowDestroyed(unsigned long window);
// Forgets the window (it is being destroyed by the program itself).
void ForgetWindow();

// Whether the display's server can hand OpenGL to a graphics processor: it offers direct
// rendering (DRI3 or DRI2) or the vendor's own GLX. Without, OpenGL would run on the processor,
// and making its context is a long exchange with the server that the error handlers do not see
// fail. display is a Display*.
bool MayRenderOnGraphicsProcessor(void* display);

bool IsDisplayLost();
bool IsWindowLost();

// Held around a call that waits for the server's answer: SDL's showing and hiding of a window
// wait for its map or unmap notice, and on a lost connection they wait for ever. A connection
// lost during the call ends the process at once.
class ServerWait {
public:
    ServerWait();
    ServerWait(const ServerWait&) = delete;
    ServerWait& operator=(const ServerWait&) = delete;
    ~ServerWait();
};

} // namespace x11
} // namespace platform
