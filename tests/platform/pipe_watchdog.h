// A guard for tests that open a pipe: an open that waits for the pipe's other end is let go
// after a grace period, so such a test fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace vdr_test {

// Keeps a test that opens a pipe from waiting for ever: after a grace period it opens the
// pipe's other ends without waiting, which lets an open stuck on either end go on (a reader
// then reads nothing, a writer is closed unwritten). Released tells whether it had to.
class PipeWatchdog {
public:
    explicit PipeWatchdog(std::string path, std::chrono::milliseconds grace = std::chrono::seconds(2))
        : m_path(std::move(path)), m_thread([this, grace] { Run(grace); })
    {
    }
    ~PipeWatchdog()
    {
        m_stop = true;
        m_thread.join();
    }
    bool Released() const { return m_released; }

private:
    void Run(std::chrono::milliseconds grace)
    {
        const auto end = std::chrono::steady_clock::now() + grace;
        while (!m_stop && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        while (!m_stop) {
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
        }
    }

    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

} // namespace vdr_test
