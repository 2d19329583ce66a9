#include "engine/runtime/per_thread_map.h"

#include <algorithm>

#include "engine/runtime/singleton.h"
// Upward on purpose: the list must learn when the process starts to end (the exit hooks run
// before the statics that hold per-thread maps die), and the exit hooks are the only signal
// of that. Turning it round would make the start-up code know every holder of such maps.
#include "engine/runtime/startup.h"

namespace orvascoEngine {

CPerThreadMapBase::CPerThreadMapBase()
{
    CPerThreadMapList::GetInstance()->Add(this);
}

CPerThreadMapBase::~CPerThreadMapBase()
{
    LeaveList();
}

void CPerThreadMapBase::LeaveList()
{
    if (m_leftList)
        return;
    m_leftList = true;
    if (!m_listGone)
        CPerThreadMapList::GetInstance()->Remove(this);
}

namespace {

CSingletonHolder<CPerThreadMapList>& ListHolder()
{
    static CSingletonHolder<CPerThreadMapList> holder(SingletonLock::PerThreadMapList);
    return holder;
}

} // namespace

CPerThreadMapList* CPerThreadMapList::GetInstance()
{
    return ListHolder().Get();
}

CPerThreadMapList::CPerThreadMapList()
{
    ref_ptr<hook_function> hook(new hook_function_member<CPerThreadMapList>(this, &CPerThreadMapList::MarkAllGone), true);
    CStartupHooks::GetInstance()->AddExitHook(hook);
}

void CPerThreadMapList::Add(CPerThreadMapBase* map)
{
    CScopedLock lock(m_lock);
    m_maps.push_back(map);
}

void CPerThreadMapList::Remove(CPerThreadMapBase* map)
{
    CScopedLock lock(m_lock);
    auto it = std::find(m_maps.begin(), m_maps.end(), map);
    if (it != m_maps.end())
        m_maps.erase(it);
}

int CPerThreadMapList::Count()
{
    CScopedLock lock(m_lock);
    return static_cast<int>(m_maps.size());
}

void CPerThreadMapList::MarkAllGone()
{
    CScopedLock lock(m_lock);
    for (CPerThreadMapBase* map : m_maps)
        map->SetListGone(true);
    // The marked maps no longer report their end, so the list forgets them.
    m_maps.clear();
}

} // namespace orvascoEngine
