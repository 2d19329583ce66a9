// A test's hold on the program at a named moment of its start. With VDR_TEST_PAUSE_AT naming
// the moment, the process stops itself (SIGSTOP) there, once, until continued: a test that
// sees it stopped changes the world around it (ends the X server) at exactly that moment,
// however fast or slow the machine is. Without the variable it does nothing.
#pragma once

namespace platform {

void PauseForTest(const char* moment);

} // namespace platform
