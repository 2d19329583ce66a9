#include "platform/message_box_helper.h"

#include <cerrno>
#include <csignal>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "platform/stop_signals.h"

namespace platform {

namespace {

// Read by the fork handler in the child; set while a watch lives.
std::atomic<int> g_reportFd{-1};
std::atomic<pid_t> g_parent{0};

void InChild()
{
    const int fd = g_reportFd.load();
    if (fd < 0)
        return;
    // Ends with the thread that forked it, which waits for it: a process that ends while the
    // box is up leaves no box behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_parent.load())
        _exit(1);
    const pid_t self = getpid();
    (void)!write(fd, &self, sizeof self);
    close(fd);
    g_reportFd.store(-1);
}

} // namespace

MessageBoxHelperWatch::MessageBoxHelperWatch()
{
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(nullptr, nullptr, InChild); });
    if (pipe2(m_pipe, O_CLOEXEC) != 0) {
        m_pipe[0] = m_pipe[1] = -1;
        return;
    }
    g_parent.store(getpid());
    g_reportFd.store(m_pipe[1]);
    if (m_watcher.Start([this] { Watch(); }) != 0)
        g_reportFd.store(-1);
}

MessageBoxHelperWatch::~MessageBoxHelperWatch()
{
    g_reportFd.store(-1);
    m_done.store(true);
    m_watcher.Join();
    for (int& fd : m_pipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

void MessageBoxHelperWatch::Watch()
{
    pid_t helper = 0;
    while (!m_done.load()) {
        pollfd fd = {m_pipe[0], POLLIN, 0};
        const int ready = poll(&fd, 1, 100);
        if (ready > 0 && helper == 0 && (fd.revents & POLLIN)) {
            pid_t got = 0;
            if (read(m_pipe[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got))
                helper = got;
        }
        if (helper > 0 && PendingStopSignal() != 0) {
            // The box's answer no longer matters; the signal is left for the frame loop.
            kill(helper, SIGKILL);
            return;
        }
    }
}

} // namespace platform
