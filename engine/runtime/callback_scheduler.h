// Timed callbacks of one application thread, ticked by its per-frame validity check.
#pragma once

#include <cstdint>
#include <list>

#include "engine/core/ref_ptr.h"
#include "engine/runtime/millisecond_timer.h"

namespace orvascoEngine {

class CCallbackScheduler {
public:
    CCallbackScheduler();
    virtual ~CCallbackScheduler() = default;

    // Calls callback first delay ms from now, then every interval ms; count calls in all,
    // 0 for no limit.
    virtual void Add(int id, std::uint32_t delay, std::uint32_t interval, int count,
                     const ref_ptr<hook_function>& callback);
    // Every entry of that id is dropped at the next tick without being called.
    virtual void Cancel(int id);
    // Calls every due callback, once for each interval it missed (an interval of 0: once).
    virtual void Tick();
    virtual void SetTimer(const ref_ptr<CMillisecondTimer>& timer);

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // The due time of the first entry with that id on the scheduler's timer; false if none.
    bool GetDueTime(int id, std::uint32_t* due) const;

private:
    struct Entry {
        int id;
        std::uint32_t due;
        std::uint32_t interval;
        int count;
        ref_ptr<hook_function> callback;
        bool cancelled = false;
    };

    std::list<ref_ptr<Entry>> m_entries;
    ref_ptr<CMillisecondTimer> m_timer;
};

} // namespace orvascoEngine
