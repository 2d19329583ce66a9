// The application table: through it any code finds the calling thread's application, its
// window, its display device and its main object, and hooks the window's messages.
#pragma once

#include <vector>

#include "engine/core/ref_ptr.h"
#include "engine/runtime/critical_section.h"
#include "engine/runtime/message_hook.h"
#include "platform/window_message.h"

namespace orvascoEngine {

class IAppWindow;
class CAppMainBase;
class CCallbackScheduler;
class CWorkerThread;

// What the rest of the program holds of an application.
class IApplication {
public:
    // The per-frame check: ticks the timed callbacks, dispatches the pending messages, and
    // answers true while no stop was requested.
    virtual bool IsThreadValid() = 0;
    virtual void Close() = 0;
    virtual IAppWindow* GetWindow() = 0;
    virtual platform::WindowHandle GetHWnd() = 0;
    virtual int Run() = 0;
    // Marks the close as confirmed and sends the window a close message again.
    virtual void ConfirmClose() = 0;
    virtual CCallbackScheduler* GetScheduler() = 0;
    virtual bool IsMainApp() = 0;
    virtual void SetMainApp(bool main) = 0;
    virtual CWorkerThread* GetThread() = 0;
    virtual ~IApplication() = default;
};

// How a display device registers itself with the table.
class IAppDisplay {
public:
    virtual int IsDisplay() const { return 1; }
    virtual ~IAppDisplay() = default;
};

class CAppManager {
public:
    static CAppManager* GetInstance();
    static void DestroyInstance();

    // Enters the application for the calling thread.
    void Add(IApplication* app);
    static void AddApp(IApplication* app) { GetInstance()->Add(app); }
    void RemoveAppEntry(IApplication* app);
    static void RemoveApp(IApplication* app) { GetInstance()->RemoveAppEntry(app); }

    void SetMainObject(CAppMainBase* main);
    void ClearMainObject(CAppMainBase* main);
    // The calling thread's display device.
    void Add(IAppDisplay* display);
    void Remove(IAppDisplay* display);

    IApplication* FindCurrentApp();
    IAppWindow* GetCurrentWindow();
    platform::WindowHandle GetHWnd();
    static platform::WindowHandle GetCurrentHWnd() { return GetInstance()->GetHWnd(); }
    IAppDisplay* GetCurrentDisplay();
    CAppMainBase* GetCurrentMainObject();

    // Hooks the calling thread's window; nothing when the thread has no application window.
    static void AddMessageHook(IMessageHook* hook);
    static void RemoveMessageHook(IMessageHook* hook);

    // Asks every other engine thread to stop and waits for them (the first call only).
    static bool StopAllApps();

    int GetEntryCount();
    // The number of live application objects.
    int GetAppCount();
    void CountApp(int delta);

private:
    struct Entry {
        IApplication* app = nullptr;
        CAppMainBase* main = nullptr;
        IAppDisplay* display = nullptr;
        int threadId = 0;
    };

    Entry* CurrentEntry();

    std::vector<ref_ptr<Entry>> m_entries;
    CCriticalSection m_lock;
    int m_appCount = 0;
};

} // namespace orvascoEngine
