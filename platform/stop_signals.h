// The requests to end the program that come as signals (SIGTERM from a desktop logging out,
// SIGINT from a terminal's Ctrl+C). The handlers only note the signal; the program's frame loop
// takes the note and ends as a confirmed quit does, without asking.
#pragma once

namespace platform {

// How long a noted signal may stay untaken before the process is ended without its frame loop.
constexpr int kStopSignalGraceMs = 5000;

// Installs the handlers for SIGTERM and SIGINT (before the window system starts, so that it
// leaves them alone). A second signal of either kind while the first is still unread ends the
// process at once, as the signal's default would; so does a first one left unread for graceMs
// (the frame loop is stuck outside its frames), after a line on stderr saying that the options
// were not saved. Saves are written whole or not at all, so ending there loses no save.
void InstallStopSignalHandlers(int graceMs = kStopSignalGraceMs);
// Puts the default handling back.
void RemoveStopSignalHandlers();
// The signal noted since the last call, or 0; reading forgets it.
int TakeStopSignal();
// The signal noted and not yet taken, or 0; the note stays.
int PendingStopSignal();

} // namespace platform
