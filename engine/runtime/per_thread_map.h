// Maps from thread id to one value per thread (the per-thread registries: the display device,
// the plane factory, the sound factory, the COM counts, the current engine thread), and the
// process-wide list of all such maps.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/runtime/critical_section.h"
#include "platform/thread.h"

namespace orvascoEngine {

class CPerThreadMapBase {
public:
    CPerThreadMapBase();
    CPerThreadMapBase(const CPerThreadMapBase&) = delete;
    CPerThreadMapBase& operator=(const CPerThreadMapBase&) = delete;

    // Erases the calling thread's entry.
    virtual void RemoveCurrentThread() = 0;
    // Erases every entry.
    virtual void Clear() = 0;
    // Records that the list of maps is gone, so that destruction leaves it alone.
    virtual void SetListGone(bool gone) { m_listGone = gone; }
    virtual ~CPerThreadMapBase();

protected:
    // Derived destructors clear their entries and then call this.
    void LeaveList();

private:
    bool m_listGone = false;
    bool m_leftList = false;
};

template <class V>
class CPerThreadMap : public CPerThreadMapBase {
public:
    CPerThreadMap() = default;
    ~CPerThreadMap() override
    {
        Clear();
        LeaveList();
    }

    // Stores the calling thread's value.
    void Set(const V& value)
    {
        CScopedLock lock(m_lock);
        Cell(platform::CurrentThreadId()) = value;
    }

    // The calling thread's value; an empty value (0, null, empty reference) when unset.
    V Get()
    {
        CScopedLock lock(m_lock);
        return Cell(platform::CurrentThreadId());
    }

    // Whether the calling thread has an entry.
    bool Has()
    {
        CScopedLock lock(m_lock);
        return m_cells.count(platform::CurrentThreadId()) != 0;
    }

    int Size()
    {
        CScopedLock lock(m_lock);
        return static_cast<int>(m_cells.size());
    }

    void RemoveCurrentThread() override
    {
        std::unique_ptr<V> gone;
        {
            CScopedLock lock(m_lock);
            auto it = m_cells.find(platform::CurrentThreadId());
            if (it == m_cells.end())
                return;
            gone = std::move(it->second);
            m_cells.erase(it);
        }
        // The value (a reference, perhaps the last) is released outside the lock.
    }

    void Clear() override
    {
        std::map<int, std::unique_ptr<V>> gone;
        {
            CScopedLock lock(m_lock);
            gone.swap(m_cells);
        }
    }

private:
    V& Cell(int threadId)
    {
        std::unique_ptr<V>& cell = m_cells[threadId];
        if (!cell)
            cell = std::make_unique<V>();
        return *cell;
    }

    std::map<int, std::unique_ptr<V>> m_cells;
    CCriticalSection m_lock;
};

// The list of every live per-thread map. At exit (after all threads ended) it tells each
// map that it is gone, so maps destroyed later with the globals do not touch it.
class CPerThreadMapList {
public:
    static CPerThreadMapList* GetInstance();

    CPerThreadMapList();
    void Add(CPerThreadMapBase* map);
    void Remove(CPerThreadMapBase* map);
    int Count();
    // The exit hook.
    void MarkAllGone();

private:
    std::vector<CPerThreadMapBase*> m_maps;
    CCriticalSection m_lock;
};

} // namespace orvascoEngine
