/*
 * Brackets the part of the process in which engine threads may run, and runs the registered hooks
 * at both ends. Hooks collect in a lazily created singleton under its lock; the start-up record's
 * constructor and destructor then walk them in the order they were added.
 */
#include "engine/runtime/startup.h"

#include <atomic>

#include "engine/core/text_util.h"
#include "engine/runtime/singleton.h"
#include "engine/runtime/worker_thread.h"
#include "platform/shared_library.h"

namespace orvascoEngine {

namespace {

CSingletonHolder<CStartupHooks>& HooksHolder()
{
    static CSingletonHolder<CStartupHooks> holder(SingletonLock::StartupHooks);
    return holder;
}

std::atomic<CAppStartup*> g_current{nullptr};

// Copies the list under the lock, so a hook may add hooks without deadlock or invalidation.
void RunAll(CCriticalSection& lock, const std::vector<ref_ptr<hook_function>>& list)
{
    // A hook added during the walk goes into the member list only, so this walk does not run it.
    std::vector<ref_ptr<hook_function>> copy;
    {
        CScopedLock scope(lock);
        copy = list;
    }
    for (auto& hook : copy) {
        if (hook)
            hook->Run();
    }
}

} // namespace

CStartupHooks* CStartupHooks::GetInstance()
{
    return HooksHolder().Get();
}

void CStartupHooks::DestroyInstance()
{
    HooksHolder().Destroy();
}

void CStartupHooks::AddStartHook(const ref_ptr<hook_function>& hook)
{
    CScopedLock lock(m_lock);
    m_start.push_back(hook);
}

void CStartupHooks::AddExitHook(const ref_ptr<hook_function>& hook)
{
    CScopedLock lock(m_lock);
    m_exit.push_back(hook);
}

void CStartupHooks::RunStartHooks()
{
    RunAll(m_lock, m_start);
}

void CStartupHooks::RunExitHooks()
{
    RunAll(m_lock, m_exit);
}

CAppStartup::CAppStartup()
{
    g_current.store(this);
    SetMultiThread(true);
    CWorkerThread::CurrentThreadMap().Set(nullptr);
    CStartupHooks::GetInstance()->RunStartHooks();
}

CAppStartup::~CAppStartup()
{
    // Must precede clearing the flag: without it singletons are created unlocked, and two live
    // threads could each build one.
    CThreadRegistry::GetInstance()->WaitAll();
    SetMultiThread(false);
    CStartupHooks::GetInstance()->RunExitHooks();
    CAppStartup* self = this;
    // Clears the pointer only if it still names this record; a failed exchange overwrites its
    // first argument, hence the local copy.
    g_current.compare_exchange_strong(self, nullptr);
}

CAppStartup* CAppStartup::GetCurrent()
{
    return g_current.load();
}

std::string CAppStartup::GetModulePath()
{
    return platform::ExecutablePath();
}

std::string CAppStartup::GetModuleMutexName()
{
    std::string name = GetModulePath();
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // A Shift-JIS trail byte may equal '\': in 0x83 0x5C the second byte is skipped, while
        // "C:\a\b.exe" becomes "C:?a?b.exe".
        if (IsSjisLeadByte(c) && i + 1 < name.size()) {
            ++i;
            continue;
        }
        if (c == '/' || c == '\\')
            name[i] = '?';
    }
    return name;
}

} // namespace orvascoEngine
