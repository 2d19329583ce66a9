/*
 * Runs POSIX threads and adjusts Linux nice values. Start keeps the body in the object and passes
 * the object's own address to the new thread, where Entry calls the body; Join, which the
 * destructor also calls, keeps that address valid until the body ends. Ids and the lowered mark
 * belong to each thread, while the count of starts to refuse is shared by the process.
 */
#include "platform/thread.h"

#include <cerrno>
#include <cstring>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace platform {

int CurrentThreadId()
{
    static std::atomic<int> s_next{1};
    thread_local int id = s_next.fetch_add(1, std::memory_order_relaxed);
    return id;
}

void NameCurrentThread(const char* name)
{
    char shortName[16] = {};
    std::strncpy(shortName, name, sizeof shortName - 1);
    pthread_setname_np(pthread_self(), shortName);
}

namespace {

pid_t KernelThreadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

thread_local bool t_lowered = false;

} // namespace

int LowerCurrentThreadPriority()
{
    if (t_lowered)
        return 0;
    const pid_t self = KernelThreadId();
    // -1 is also a valid nice value, so only errno, cleared first, tells a failure from it.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(self));
    if (current == -1 && errno != 0)
        return -1;
    // Raising a nice value needs no privilege; 19 is the lowest priority there is.
    const int lowered = std::min(current + kBackgroundNiceStep, 19);
    // From nice 0 this sets 10; from 12 the sum 22 is capped at 19.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(self), lowered) != 0)
        return -1;
    t_lowered = true;
    return 0;
}

int CurrentThreadNice()
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(KernelThreadId()));
    return (nice == -1 && errno != 0) ? 0 : nice;
}

namespace {

std::atomic<int> g_refusedStarts{0};

bool TakeRefusedStart()
{
    int left = g_refusedStarts.load();
    while (left > 0) {
        // A failed exchange reloads left, so racing starts never take the count below zero.
        if (g_refusedStarts.compare_exchange_weak(left, left - 1))
            return true;
    }
    return false;
}

} // namespace

void RefuseThreadStarts(int count)
{
    g_refusedStarts.store(std::max(count, 0));
}

Thread::~Thread()
{
    Join();
}

int Thread::Start(std::function<void()> body, int stackSize)
{
    if (m_started || TakeRefusedStart())
        return -1;
    // Stored before pthread_create, since Entry may run before that call returns.
    m_body = std::move(body);
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return -1;
    if (stackSize > 0)
        pthread_attr_setstacksize(&attr, static_cast<size_t>(stackSize));
    int r = pthread_create(&m_thread, &attr, &Entry, this);
    pthread_attr_destroy(&attr);
    if (r != 0) {
        m_body = nullptr;
        return -1;
    }
    m_process = getpid();
    m_started = true;
    return 0;
}

int Thread::Join()
{
    if (!m_started)
        return 0;
    // Cleared before the wait, so a second Join returns 0 and never joins the handle twice.
    m_started = false;
    // A forked child's copy of the handle may name a thread of the child that was given the
    // same stack since.
    if (m_process != getpid())
        return 0;
    return pthread_join(m_thread, nullptr) == 0 ? 0 : 1;
}

void* Thread::Entry(void* self)
{
    static_cast<Thread*>(self)->m_body();
    return nullptr;
}

} // namespace platform
