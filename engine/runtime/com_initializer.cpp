#include "engine/runtime/com_initializer.h"

#include "engine/runtime/per_thread_map.h"
#include "engine/runtime/singleton.h"

namespace orvascoEngine {

namespace {

CPerThreadMap<int>& Counts()
{
    static CPerThreadMap<int> counts;
    return counts;
}

} // namespace

int CComInitializer::Enter()
{
    CScopedLock lock(ComInitializerLock());
    // The first entry of a thread is where the system would be initialised; there is
    // nothing here that can fail.
    Counts().Set(Counts().Get() + 1);
    return 0;
}

int CComInitializer::Leave()
{
    CScopedLock lock(ComInitializerLock());
    int count = Counts().Get();
    if (count <= 0)
        return 1;
    Counts().Set(count - 1);
    return 0;
}

int CComInitializer::GetCount()
{
    CScopedLock lock(ComInitializerLock());
    return Counts().Get();
}

} // namespace orvascoEngine
