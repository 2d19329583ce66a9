// Work spread over frames: steps posted in order and run a few a frame, or as many as a frame's
// budget by the work clock (platform::WorkClock) allows, so that no frame carries all of it. A
// step may take several runs (a panel built a child at a time); a named one can be hurried, run to
// its end at once and out of turn, when what it makes is wanted before its turn comes.
//
// Use: Post the steps in the order they should run; each frame call Run (a count of steps) or
// RunWithin (a budget). PostAtOnce runs a step as it is posted, ahead of the line. Steps run on
// the thread that calls Run; a step may post, hurry or cancel other steps, or cancel itself, while
// it runs.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace orvascoEngine {

class CFrameWorkQueue {
public:
    // What one run of a step did.
    enum class Ran {
        kMore,     // some of its work; it stays first in line for the next run
        kDone,     // the last of its work; it leaves the queue
        kNothing,  // nothing was left to do; it leaves and does not count as a frame's work
    };
    using Step = std::function<Ran()>;
    // Runs a step's remaining work at once (a hurry); without one, the step runs until it is done.
    using Finish = std::function<void()>;
    // The name of a step that cannot be hurried or cancelled by name.
    static constexpr int kUnnamed = -1;

    CFrameWorkQueue() = default;
    CFrameWorkQueue(const CFrameWorkQueue&) = delete;
    CFrameWorkQueue& operator=(const CFrameWorkQueue&) = delete;

    // Puts a step at the end of the line. A name in use already is not posted again (false).
    bool Post(Step step, int name = kUnnamed, Finish finish = nullptr);
    // Puts a step at the front of the line and runs it once now, in the frame that posts it: for
    // work whose first run must not wait its turn, such as asks handed to a worker thread that
    // would only reach it a frame later. A step that answers kMore stays first in line for the
    // next run. False, with nothing run, for an empty step or a name in use already.
    bool PostAtOnce(Step step, int name = kUnnamed, Finish finish = nullptr);
    // Runs steps from the front until count of them have done work (kMore or kDone) or none is
    // left. How many steps still wait after.
    int Run(int count);
    // Runs the first step once, whatever it does; false when the queue is empty.
    bool RunOne();
    // Runs the first step again and again while the work clock reads less than budgetMs past
    // startMs (unsigned, so a clock that wraps between the two still counts): none is started once
    // the frame is over its budget. How many steps still wait after.
    int RunWithin(std::uint32_t startMs, std::uint32_t budgetMs);
    // Takes the named step out of line and finishes it now; false when no step has that name.
    bool Hurry(int name);
    // Takes the named step out of line without running it; false when no step has that name.
    bool Cancel(int name);
    bool Holds(int name) const;
    // Steps waiting (a step that is running counts until it leaves).
    int Waiting() const { return static_cast<int>(m_steps.size()); }
    bool Empty() const { return m_steps.empty(); }
    // Lets every step go unrun.
    void Clear() { m_steps.clear(); }

private:
    struct Entry {
        Step step;
        Finish finish;
        int name = kUnnamed;
    };
    using EntryPtr = std::shared_ptr<Entry>;

    // A new entry; null for an empty step or a name in use already.
    EntryPtr MakeEntry(Step step, int name, Finish finish) const;
    // Runs entry once and leaves it in line or takes it out, as it answers (unless the step took
    // itself out while it ran).
    Ran RunEntry(const EntryPtr& entry);
    std::deque<EntryPtr>::iterator FindNamed(int name);

    std::deque<EntryPtr> m_steps;
};

// Runs work now, whole: as a step posted at once into queue (its first run is its last), or
// directly when there is no queue.
void RunAtOnce(CFrameWorkQueue* queue, const std::function<void()>& work);

} // namespace orvascoEngine
