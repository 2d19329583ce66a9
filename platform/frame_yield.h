// Bulk work on a worker that gives the core to the game's frames. On a process that may run on
// one core only, a worker at the game thread's priority takes half the core while a frame is
// drawn and stretches the frame by as much. Such work calls FrameYield::Step between small
// steps: while the game thread draws a frame, the step waits until the frame ends, within a
// bound, and after each wait the work runs a while before it waits again, so it is never
// starved by a game thread that draws all the time.
#pragma once

#include <chrono>
#include <functional>

namespace platform {

// The game thread's frame work: from its input to its present. Cheap enough to call every
// frame: nothing is locked unless a worker waits.
void BeginFrameWork();
void EndFrameWork();
// Whether a frame is being drawn.
bool IsFrameWorkRunning();
// How many workers are waiting in FrameYield::Step for a frame's end now.
int WorkWaitingForFrame();

// Wakes every worker waiting in FrameYield::Step so that it looks at its give-up condition
// again: called by whoever starts waiting for such a worker's work, so that the worker does
// not keep the waiter waiting for the frame's end or the bound.
void WakeYieldingWork();

// Whether the process may run on one core only (its affinity), where a worker's work takes
// the game thread's time.
bool RunsOnOneCore();

class FrameYield {
public:
    using Clock = std::chrono::steady_clock;
    // The longest wait for a frame's end, and the least time the work runs after a wait.
    static constexpr std::chrono::milliseconds kLongestWait{6};
    static constexpr std::chrono::milliseconds kRunAfterWait{3};

    // enabled false: Step never waits (a process on more than one core).
    explicit FrameYield(bool enabled = RunsOnOneCore(), Clock::duration longestWait = kLongestWait,
                        Clock::duration runAfterWait = kRunAfterWait)
        : m_enabled(enabled), m_longestWait(longestWait), m_runAfterWait(runAfterWait)
    {
    }

    // Called between steps of the work; waits while a frame is drawn, as above.
    void Step();
    // The same, but no wait begins, and a wait ends at once, while giveUp answers true (someone
    // waits for the work itself); it is asked with a lock held, so it must only read a flag.
    // WakeYieldingWork makes a waiting worker ask it again.
    template <typename GiveUp>
    void Step(GiveUp&& giveUp)
    {
        if (!m_enabled || giveUp())
            return;
        StepUnless([&giveUp] { return static_cast<bool>(giveUp()); });
    }

    bool Enabled() const { return m_enabled; }
    // How many times Step waited, and for how long in all.
    int Waits() const { return m_waits; }
    Clock::duration Waited() const { return m_waited; }

private:
    void StepUnless(const std::function<bool()>& giveUp);

    bool m_enabled;
    Clock::duration m_longestWait;
    Clock::duration m_runAfterWait;
    // The work does not wait before this time (the run after the last wait).
    Clock::time_point m_runUntil{};
    int m_waits = 0;
    Clock::duration m_waited{};
};

} // namespace platform
