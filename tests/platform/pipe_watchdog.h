// A guard for tests that open a pipe: an open that waits for the pipe's other end is let go
// once a thread of the process is seen asleep in it, so such a test fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include "tests/platform/child_process.h"

namespace vdr_test {

// Whether a thread of this process is asleep opening a pipe, waiting for its other end: read
// from /proc, the call it sleeps in (an open) and where in the kernel it waits (a kernel that
// does not tell counts every sleeping open).
inline bool AThreadSleepsOpeningAPipe()
{
    for (const std::string& thread : ThreadIds()) {
        const long call = SleepingCall(thread);
        bool opening = call == SYS_openat;
#ifdef SYS_open
        opening = opening || call == SYS_open;
#endif
        if (!opening)
            continue;
        std::ifstream wchan("/proc/self/task/" + thread + "/wchan");
        std::string where;
        if (!(wchan >> where) || where == "0" || where == "wait_for_partner")
            return true;
    }
    return false;
}

// Keeps a test that opens a pipe from waiting for ever: once a thread is asleep opening it, it
// opens the pipe's other ends without waiting, which lets an open stuck on either end go on (a
// reader then reads nothing, a writer is closed unwritten). Released tells whether it had to.
// It looks at what the threads do, not at the clock, so a slow open on a busy machine is never
// taken for one that waits.
class PipeWatchdog {
public:
    explicit PipeWatchdog(std::string path) : m_path(std::move(path)), m_thread([this] { Run(); }) {}
    ~PipeWatchdog()
    {
        m_stop = true;
        m_thread.join();
    }
    bool Released() const { return m_released; }

private:
    void Run()
    {
        while (!m_stop) {
            if (AThreadSleepsOpeningAPipe()) {
                // A writer's open succeeds only while a reader waits; a reader's always does.
                const int writer = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                const int reader = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0 || reader >= 0)
                    m_released = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (writer >= 0)
                    ::close(writer);
                if (reader >= 0)
                    ::close(reader);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }

    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

} // namespace vdr_test
