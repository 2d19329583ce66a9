// Waiting for a forked child that may hang: the tests that fork check that something ends.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

namespace vdr_test {

// Waits up to `seconds` for the child to end and returns its wait status; a child still running
// then is killed and nothing is returned.
inline std::optional<int> WaitForChild(pid_t child, int seconds)
{
    int status = 0;
    for (int i = 0; i < seconds * 20; ++i) {
        if (waitpid(child, &status, WNOHANG) == child)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return std::nullopt;
}

} // namespace vdr_test
