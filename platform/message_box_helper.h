// The system's message box on X11 is shown by a helper process that SDL forks and waits for
// without a time limit. While a watch lives, a process forked from this one learns that it
// is that helper: it ends with this process (a parent-death signal), and it tells the watch
// its id, so that a stop signal (SIGTERM, SIGINT) ends the helper and the box returns with
// no answer; the game then ends as a confirmed quit does.
#pragma once

#include <atomic>

#include "platform/thread.h"

namespace platform {

class MessageBoxHelperWatch {
public:
    MessageBoxHelperWatch();
    MessageBoxHelperWatch(const MessageBoxHelperWatch&) = delete;
    MessageBoxHelperWatch& operator=(const MessageBoxHelperWatch&) = delete;
    // Stops watching (the box has returned).
    ~MessageBoxHelperWatch();

private:
    void Watch();

    int m_pipe[2] = {-1, -1};
    std::atomic<bool> m_done{false};
    Thread m_watcher;
};

} // namespace platform
