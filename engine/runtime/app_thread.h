// The engine application: one thread that owns the window, runs the message pump and the
// timed callbacks, and calls the application's hooks. The game derives from it.
#pragma once

#include <atomic>
#include <memory>

#include "engine/runtime/app_manager.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/callback_scheduler.h"
#include "engine/runtime/message_hook.h"
#include "engine/runtime/worker_thread.h"

namespace orvascoEngine {

class CAppThread : public IMessageHook, public IApplication {
public:
    // The application owns its window (created on the application thread by ThreadBody).
    explicit CAppThread(std::unique_ptr<IAppWindow> window);
    // Joins the application thread first.
    ~CAppThread() override;

    // --- window-message hook ---
    // Close: requests the stop when the close was confirmed or OnClose answers 0, and
    // consumes the message either way. Destroy: the main application posts the quit.
    int OnMessage(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                  std::intptr_t lParam) override;

    // --- application hooks ---
    // The application's main routine; by default waits while the application is valid.
    virtual void MainThread();
    virtual int OnInit() { return 0; }
    virtual int GetWindowOptions(CAppWindowOptions* options);
    virtual int OnCreate() { return 0; }
    virtual int OnExit() { return 0; }
    // 0 lets a close message stop the application; anything else keeps it running.
    virtual int OnClose() { return 0; }

    // --- application access ---
    bool IsThreadValid() override;
    void Close() override;
    IAppWindow* GetWindow() override { return m_window.get(); }
    platform::WindowHandle GetHWnd() override;
    // Starts the thread and waits until the main routine runs. 0 then; 1 when the thread
    // could not start or ended before its main routine.
    int Run() override;
    void ConfirmClose() override;
    CCallbackScheduler* GetScheduler() override { return &m_scheduler; }
    bool IsMainApp() override { return m_mainApp.load(); }
    void SetMainApp(bool main) override { m_mainApp.store(main); }
    CWorkerThread* GetThread() override { return &m_thread; }

    bool IsRunningMain() const { return m_running.load(); }

    // Dispatches every pending window message.
    int PumpMessages();

protected:
    // The application thread's body: hooks, window, main routine, shutdown.
    virtual void ThreadBody();

private:
    // The thread part, whose body is the application's.
    class CThreadPart final : public CWorkerThread {
    public:
        explicit CThreadPart(CAppThread* app) : m_app(app) {}
        void Run() override { m_app->ThreadBody(); }

    private:
        CAppThread* m_app;
    };


    std::unique_ptr<IAppWindow> m_window;
    std::atomic<bool> m_running{false};
    bool m_closeConfirmed = false;
    CCallbackScheduler m_scheduler;
    std::atomic<bool> m_mainApp{false};
    // -1 while starting, 0 once the main routine ran, 1 when the body ended before it.
    std::atomic<int> m_startResult{-1};
    CThreadPart m_thread{this};
};

// Hands the application to the thread registry, which now owns it, and starts its thread.
// 0 when the thread runs; -1 when it could not be created (the application is destroyed).
int RunAppThread(CAppThread* app);

} // namespace orvascoEngine
