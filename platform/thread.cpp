#include "platform/thread.h"

#include <cstring>

#include <unistd.h>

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

Thread::~Thread()
{
    Join();
}

int Thread::Start(std::function<void()> body, int stackSize)
{
    if (m_started)
        return -1;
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
