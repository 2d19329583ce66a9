#include "platform/test_pause.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <signal.h>
#include <unistd.h>

namespace platform {

void PauseForTest(const char* moment)
{
    static const char* const wanted = std::getenv("VDR_TEST_PAUSE_AT");
    static std::atomic<bool> paused{false};
    if (!wanted || std::strcmp(wanted, moment) != 0 || paused.exchange(true))
        return;
    kill(getpid(), SIGSTOP);
}

} // namespace platform
