// The requests to end the program that come as signals (SIGTERM from a desktop logging out,
// SIGINT from a terminal's Ctrl+C). The handlers only note the signal; the program's frame loop
// takes the note and ends as a confirmed quit does, without asking.
#pragma once

namespace platform {

// Installs the handlers for SIGTERM and SIGINT (before the window system starts, so that it
// leaves them alone). A second signal of either kind while the first is still unread ends the
// process at once, as the signal's default would: a program stuck outside its frame loop can
// still be ended.
void InstallStopSignalHandlers();
// Puts the default handling back.
void RemoveStopSignalHandlers();
// The signal noted since the last call, or 0; reading forgets it.
int TakeStopSignal();

} // namespace platform
