// The X display under the SDL window. Xlib answers a lost connection (the X server ended)
// and a request on a window that is gone (another program destroyed it) with exit(1) on
// whichever thread noticed, while the program's other threads, the audio's among them,
// still run. These handlers only note what happened, so that the window's own thread can
// end the game as a close does.
#pragma once

namespace platform {
namespace x11 {

// Installs the process's X error handlers (after SDL starts its x11 video, which installs
// its own). In a process forked from this one (the
// message box's helper) a lost connection ends the helper with _exit(1), so that it never
// runs the program's exit handlers.
void InstallErrorHandlers();
// Also keeps Xlib from ending the process when this display's connection is lost, and notes
// requests that fail because this window is gone. display is a Display*.
void WatchWindow(void* display, unsigned long window);
// The window was destroyed by another program (its destroy notice came).
void NoteWindowDestroyed(unsigned long window);
// Forgets the window (it is being destroyed by the program itself).
void ForgetWindow();

bool IsDisplayLost();
bool IsWindowLost();

} // namespace x11
} // namespace platform
