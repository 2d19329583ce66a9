/*
 * Changes flag and platform event together under one lock; Wait takes no lock and leaves the flag,
 * so a consumed signal still shows.
 */
#include "engine/runtime/event.h"

namespace orvascoEngine {

void CEvent::Set()
{
    CScopedLock lock(m_lock);
    m_signalled = true;
    m_event.Set();
}

void CEvent::Reset()
{
    CScopedLock lock(m_lock);
    m_event.Reset();
    m_signalled = false;
}

int CEvent::Wait(int milliseconds)
{
    return m_event.Wait(milliseconds) == 0 ? 0 : 1;
}

bool CEvent::IsSignalled()
{
    CScopedLock lock(m_lock);
    return m_signalled;
}

} // namespace orvascoEngine
