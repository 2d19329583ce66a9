#include "platform/test_pause.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <signal.h>

namespace platform {

void PauseForTest(const char* moment)
{
    static const char* const wanted = std::getenv("VDR_TEST_PAUSE_AT");
    static std::atomic<bool> paused{false};
    if (!wanted || std::strcmp(wanted, moment) != 0 || paused.exchange(true))
        return;
    // Sent to this thread: the stop then takes it before the call returns. Sent to the process,
    // it may be taken by another thread first, and on a busy core this one runs on past the
    // moment (making the window on a server the test has yet to end) before the stop reaches it.
    raise(SIGSTOP);
}

} // namespace platform
