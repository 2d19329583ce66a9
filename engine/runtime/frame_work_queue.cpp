/*
 * Runs queued steps from the front of a deque, where a step stays until it answers something other
 * than kMore. Run, RunOne, RunWithin and PostAtOnce all go through RunEntry, which alone decides
 * whether a step leaves after its run; Hurry and Cancel take a step out by name instead. Nothing
 * here locks, so calls from several threads need a lock outside.
 */
#include "engine/runtime/frame_work_queue.h"

#include <algorithm>

#include "platform/clock.h"

namespace orvascoEngine {

CFrameWorkQueue::EntryPtr CFrameWorkQueue::MakeEntry(Step step, int name, Finish finish) const
{
    // Only named steps are checked for duplicates; unnamed ones may wait in any number.
    if (!step || (name != kUnnamed && Holds(name)))
        return nullptr;
    auto entry = std::make_shared<Entry>();
    entry->step = std::move(step);
    entry->finish = std::move(finish);
    entry->name = name;
    return entry;
}

bool CFrameWorkQueue::Post(Step step, int name, Finish finish)
{
    EntryPtr entry = MakeEntry(std::move(step), name, std::move(finish));
    if (!entry)
        return false;
    m_steps.push_back(std::move(entry));
    return true;
}

bool CFrameWorkQueue::PostAtOnce(Step step, int name, Finish finish)
{
    EntryPtr entry = MakeEntry(std::move(step), name, std::move(finish));
    if (!entry)
        return false;
    m_steps.push_front(entry);
    RunEntry(entry);
    return true;
}

CFrameWorkQueue::Ran CFrameWorkQueue::RunEntry(const EntryPtr& entry)
{
    // Held: the step may take itself out of line while it runs.
    const EntryPtr held = entry;
    const Ran ran = held->step();
    if (ran != Ran::kMore) {
        // Searched for by pointer, not popped from the front: the step may have posted another
        // ahead of itself, or cancelled itself, while it ran.
        auto it = std::find(m_steps.begin(), m_steps.end(), held);
        if (it != m_steps.end())
            m_steps.erase(it);
    }
    return ran;
}

bool CFrameWorkQueue::RunOne()
{
    if (m_steps.empty())
        return false;
    RunEntry(m_steps.front());
    return true;
}

int CFrameWorkQueue::Run(int count)
{
    while (count > 0 && !m_steps.empty()) {
        // A step that had nothing to do uses up none of the count: with count 1, a kNothing
        // followed by a kDone runs both.
        if (RunEntry(m_steps.front()) != Ran::kNothing)
            --count;
    }
    return Waiting();
}

int CFrameWorkQueue::RunWithin(std::uint32_t startMs, std::uint32_t budgetMs)
{
    platform::IClock& clock = platform::WorkClock();
    // The budget is tested only between runs, so one long step can overrun it, and a budget of 0
    // runs nothing.
    while (!m_steps.empty() && clock.NowMs() - startMs < budgetMs)
        RunEntry(m_steps.front());
    return Waiting();
}

std::deque<CFrameWorkQueue::EntryPtr>::iterator CFrameWorkQueue::FindNamed(int name)
{
    if (name == kUnnamed)
        return m_steps.end();
    return std::find_if(m_steps.begin(), m_steps.end(), [name](const EntryPtr& e) { return e->name == name; });
}

bool CFrameWorkQueue::Holds(int name) const
{
    return name != kUnnamed &&
           std::any_of(m_steps.begin(), m_steps.end(), [name](const EntryPtr& e) { return e->name == name; });
}

bool CFrameWorkQueue::Hurry(int name)
{
    auto it = FindNamed(name);
    if (it == m_steps.end())
        return false;
    // Out of line first: the finish may ask for its own name again.
    const EntryPtr entry = *it;
    m_steps.erase(it);
    if (entry->finish) {
        entry->finish();
        return true;
    }
    // Without a finish the step is run here until it stops answering kMore, so a step that waits
    // for a later frame would keep this loop going.
    while (entry->step() == Ran::kMore) {
    }
    return true;
}

bool CFrameWorkQueue::Cancel(int name)
{
    auto it = FindNamed(name);
    if (it == m_steps.end())
        return false;
    m_steps.erase(it);
    return true;
}

void RunAtOnce(CFrameWorkQueue* queue, const std::function<void()>& work)
{
    if (!queue) {
        work();
        return;
    }
    // Capturing work by reference holds because the step runs inside this call and leaves the
    // queue with kDone before the call returns.
    queue->PostAtOnce([&work] {
        work();
        return CFrameWorkQueue::Ran::kDone;
    });
}

} // namespace orvascoEngine
