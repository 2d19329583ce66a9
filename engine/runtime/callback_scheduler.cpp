#include "engine/runtime/callback_scheduler.h"

#include "engine/core/exception.h"

namespace orvascoEngine {

CCallbackScheduler::CCallbackScheduler() : m_timer(new CMillisecondTimer(), true) {}

void CCallbackScheduler::Add(int id, std::uint32_t delay, std::uint32_t interval, int count,
                             const ref_ptr<hook_function>& callback)
{
    ref_ptr<Entry> entry(new Entry{id, m_timer->Get() + delay, interval, count, callback, false}, true);
    m_entries.push_back(entry);
}

void CCallbackScheduler::Cancel(int id)
{
    for (auto& entry : m_entries) {
        if (entry->id == id)
            entry->cancelled = true;
    }
}

void CCallbackScheduler::Tick()
{
    std::uint32_t now = m_timer->Get();
    // A std::list iterator stays valid while callbacks append entries, so entries added
    // during the walk are reached in the same tick.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Held here so that a callback cancelling or the walk removing it cannot free it
        // while it runs.
        ref_ptr<Entry> entry = *it;
        bool remove = false;
        if (static_cast<std::int32_t>(now - entry->due) < 0) {
            remove = entry->cancelled;
        } else {
            while (static_cast<std::int32_t>(now - entry->due) >= 0) {
                if (entry->cancelled) {
                    remove = true;
                    break;
                }
                if (!entry->callback)
                    throw OTL::CNullPointerException();
                entry->callback->Run();
                if (entry->count != 0 && --entry->count == 0) {
                    remove = true;
                    break;
                }
                entry->due += entry->interval;
                // An interval of 0 would never pass now: such an entry runs once per tick.
                if (entry->interval == 0)
                    break;
            }
        }
        it = remove ? m_entries.erase(it) : std::next(it);
    }
}

void CCallbackScheduler::SetTimer(const ref_ptr<CMillisecondTimer>& timer)
{
    m_timer = timer;
}

bool CCallbackScheduler::GetDueTime(int id, std::uint32_t* due) const
{
    for (auto& entry : m_entries) {
        if (entry->id == id) {
            *due = entry->due;
            return true;
        }
    }
    return false;
}

} // namespace orvascoEngine
