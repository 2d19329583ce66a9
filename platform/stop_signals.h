// The requests to end the program that come as signals (SIGTERM from a desktop logging out,
// SIGINT from a terminal's Ctrl+C). The handlers only note the signal; the program's frame loop
// takes the note and ends as a confirmed quit does, without asking.
#pragma once

namespace platform {

// How long a noted signal may stay untaken before the process is ended without its frame loop.
// A player's logout should not wait long on a game that hangs; a healthy frame takes far less.
constexpr int kStopSignalGraceMs = 5000;

// The grace the program runs with: kStopSignalGraceMs, or the whole number of milliseconds
// (1 and up) that the test switch VDR_TEST_STOP_GRACE_MS names; anything else there leaves the
// default. A sanitized build on a core shared with a dozen other processes can spend longer than
// the default on one frame (the boot's frame reads every database), so a test that stops the
// program and waits for it with a bound of its own lengthens the grace past that bound: the
// test's bound then judges the end, never the machine's load.
int StopSignalGraceMs();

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
