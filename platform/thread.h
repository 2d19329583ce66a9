// Threads and the calling thread's id.
#pragma once

#include <functional>
#include <pthread.h>
#include <sys/types.h>

namespace platform {

// A small positive number naming the calling thread, given on first use and never reused
// within the process (so a stale id can never match a later thread).
int CurrentThreadId();

// Names the calling thread as the system shows it (at most 15 bytes are kept).
void NameCurrentThread(const char* name);

// How far a background thread's nice value is raised above its starter's: a share of the core
// near a tenth of a thread at the starter's priority when both want it, so the game's frames
// come first while the bulk work still moves on a busy machine (it is never starved: the
// scheduler keeps giving it its share).
constexpr int kBackgroundNiceStep = 10;

// Lowers the calling thread's scheduling priority for bulk work nobody waits for frame by frame
// (a load ahead, the SoundFont's): its nice value rises by kBackgroundNiceStep, to at most 19. Only
// the calling thread changes; threads it starts later inherit the lowered value. A thread
// lowered before is left as it is. 0 when lowered (or already), -1 when the system refused.
int LowerCurrentThreadPriority();

// The calling thread's nice value (0 for a thread at the usual priority).
int CurrentThreadNice();

// For tests of what follows a refused start (a system out of threads or memory): the next
// count thread starts of the process fail as the system's refusal does.
void RefuseThreadStarts(int count);

// One joinable thread. Start runs the body on a new thread; Join waits for it to end.
class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // A thread still running is joined, so its body never outlives the object.
    ~Thread();

    // 0 when the thread runs, -1 when it could not be created. stackSize 0 keeps the default.
    int Start(std::function<void()> body, int stackSize = 0);
    // 0 when the thread ended (or none was started), 1 when the wait failed. In a process
    // forked from the one that started it there is no such thread: nothing is waited for.
    int Join();
    bool IsStarted() const { return m_started; }

private:
    static void* Entry(void* self);

    pthread_t m_thread{};
    pid_t m_process = 0;  // the process that started the thread
    bool m_started = false;
    std::function<void()> m_body;
};

} // namespace platform
