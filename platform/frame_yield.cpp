#include "platform/frame_yield.h"

#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace platform {

namespace {

struct FrameWorkState {
    std::atomic<bool> running{false};
    // Workers inside a wait: the frame's end wakes them only when there are some. The flag and
    // the count are sequentially consistent, so an end and a wait starting together never miss
    // each other.
    std::atomic<int> waiting{0};
    std::mutex lock;
    std::condition_variable ended;
};

FrameWorkState& State()
{
    static FrameWorkState state;
    return state;
}

} // namespace

void BeginFrameWork()
{
    State().running.store(true);
}

void EndFrameWork()
{
    FrameWorkState& state = State();
    state.running.store(false);
    if (state.waiting.load() > 0) {
        // Taken so that a worker between its check and its wait does not miss the end.
        { std::lock_guard<std::mutex> hold(state.lock); }
        state.ended.notify_all();
    }
}

void WakeYieldingWork()
{
    FrameWorkState& state = State();
    if (state.waiting.load() == 0)
        return;
    { std::lock_guard<std::mutex> hold(state.lock); }
    state.ended.notify_all();
}

bool IsFrameWorkRunning()
{
    return State().running.load(std::memory_order_acquire);
}

int WorkWaitingForFrame()
{
    return State().waiting.load();
}

bool RunsOnOneCore()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0)
        return false;
    return CPU_COUNT(&cores) == 1;
}

void FrameYield::Step()
{
    StepUnless(nullptr);
}

void FrameYield::StepUnless(const std::function<bool()>& giveUp)
{
    if (!m_enabled)
        return;
    FrameWorkState& state = State();
    if (!state.running.load(std::memory_order_acquire))
        return;
    const Clock::time_point now = Clock::now();
    if (now < m_runUntil)
        return;
    state.waiting.fetch_add(1);
    {
        std::unique_lock<std::mutex> hold(state.lock);
        state.ended.wait_until(hold, now + m_longestWait,
                               [&] { return !state.running.load() || (giveUp && giveUp()); });
    }
    state.waiting.fetch_sub(1);
    const Clock::time_point after = Clock::now();
    ++m_waits;
    m_waited += after - now;
    m_runUntil = after + m_runAfterWait;
}

} // namespace platform
