/*
 * Keeps a table of applications, each entry keyed by the id of the thread that added it. The
 * application is entered first; its main object and display are then attached to the entry of the
 * thread that registers them, and lookups from that thread find them. A thread without an entry
 * gets null. One lock guards the entries and the application count, and it is released before any
 * window is called.
 */
#include "engine/runtime/app_manager.h"

#include <algorithm>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/singleton.h"
#include "engine/runtime/worker_thread.h"
#include "platform/thread.h"

namespace orvascoEngine {

namespace {

CSingletonHolder<CAppManager>& ManagerHolder()
{
    static CSingletonHolder<CAppManager> holder(SingletonLock::AppManager);
    return holder;
}

void LogNoRoom()
{
    CErrorLog::Instance().Out("%s", SJIS("CAppManager::Addするのに空きが無い").c_str());
}

} // namespace

CAppManager* CAppManager::GetInstance()
{
    return ManagerHolder().Get();
}

void CAppManager::DestroyInstance()
{
    ManagerHolder().Destroy();
}

// Takes no lock itself: callers hold m_lock during the call and while they use the entry.
CAppManager::Entry* CAppManager::CurrentEntry()
{
    int self = platform::CurrentThreadId();
    for (auto& entry : m_entries) {
        if (entry->threadId == self)
            return entry.get();
    }
    return nullptr;
}

void CAppManager::Add(IApplication* app)
{
    CScopedLock lock(m_lock);
    for (auto& entry : m_entries) {
        if (entry->app != app)
            continue;
        // An application already bound to a thread keeps that binding; adding it again only logs.
        if (entry->threadId == 0)
            entry->threadId = platform::CurrentThreadId();
        else
            LogNoRoom();
        return;
    }
    ref_ptr<Entry> entry = make_ref<Entry>();
    entry->app = app;
    entry->threadId = platform::CurrentThreadId();
    m_entries.push_back(entry);
}

void CAppManager::RemoveAppEntry(IApplication* app)
{
    CScopedLock lock(m_lock);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [app](const ref_ptr<Entry>& e) { return e->app == app; }),
                    m_entries.end());
}

void CAppManager::SetMainObject(CAppMainBase* main)
{
    CScopedLock lock(m_lock);
    // Without an entry nothing is stored or logged, so the application has to be added before its
    // main object is built.
    if (Entry* entry = CurrentEntry())
        entry->main = main;
}

void CAppManager::ClearMainObject(CAppMainBase* main)
{
    CScopedLock lock(m_lock);
    // Every thread's entry is searched, so the object may be destroyed on another thread than the
    // one that built it.
    for (auto& entry : m_entries) {
        if (entry->main == main)
            entry->main = nullptr;
    }
}

void CAppManager::Add(IAppDisplay* display)
{
    CScopedLock lock(m_lock);
    if (Entry* entry = CurrentEntry())
        entry->display = display;
    else
        LogNoRoom();
}

void CAppManager::Remove(IAppDisplay* display)
{
    CScopedLock lock(m_lock);
    int self = platform::CurrentThreadId();
    for (auto& entry : m_entries) {
        // Only the calling thread's entry is cleared, so a display is removed on the thread that
        // added it.
        if (entry->threadId == self && entry->display == display)
            entry->display = nullptr;
    }
}

IApplication* CAppManager::FindCurrentApp()
{
    CScopedLock lock(m_lock);
    Entry* entry = CurrentEntry();
    return entry ? entry->app : nullptr;
}

IAppWindow* CAppManager::GetCurrentWindow()
{
    IApplication* app = FindCurrentApp();
    return app ? app->GetWindow() : nullptr;
}

platform::WindowHandle CAppManager::GetHWnd()
{
    IAppWindow* window = GetCurrentWindow();
    return window ? window->GetHWnd() : nullptr;
}

IAppDisplay* CAppManager::GetCurrentDisplay()
{
    CScopedLock lock(m_lock);
    Entry* entry = CurrentEntry();
    return entry ? entry->display : nullptr;
}

CAppMainBase* CAppManager::GetCurrentMainObject()
{
    CScopedLock lock(m_lock);
    Entry* entry = CurrentEntry();
    return entry ? entry->main : nullptr;
}

void CAppManager::AddMessageHook(IMessageHook* hook)
{
    if (IAppWindow* window = GetInstance()->GetCurrentWindow())
        window->AddMessageHook(hook);
}

void CAppManager::RemoveMessageHook(IMessageHook* hook)
{
    if (IAppWindow* window = GetInstance()->GetCurrentWindow())
        window->RemoveMessageHook(hook);
}

bool CAppManager::StopAllApps()
{
    return CThreadRegistry::GetInstance()->StopAll();
}

int CAppManager::GetEntryCount()
{
    CScopedLock lock(m_lock);
    return static_cast<int>(m_entries.size());
}

int CAppManager::GetAppCount()
{
    CScopedLock lock(m_lock);
    return m_appCount;
}

// Counts objects rather than entries: CAppThread adds 1 when constructed and takes it off when
// destroyed, while its entry exists only during its body.
void CAppManager::CountApp(int delta)
{
    CScopedLock lock(m_lock);
    m_appCount += delta;
}

} // namespace orvascoEngine
