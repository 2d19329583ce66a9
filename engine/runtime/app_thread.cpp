#include "engine/runtime/app_thread.h"

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/runtime/millisecond_timer.h"

namespace orvascoEngine {

CAppThread::CAppThread(std::unique_ptr<IAppWindow> window) : m_window(std::move(window))
{
    CAppManager::GetInstance()->CountApp(1);
}

CAppThread::~CAppThread()
{
    // The thread runs this object's body: it ends before the members go.
    m_thread.Join();
    CAppManager::GetInstance()->CountApp(-1);
}

int CAppThread::GetWindowOptions(CAppWindowOptions* options)
{
    options->caption = CAppWindowOptions().caption;
    options->className = "ORVAAPPLICATION";
    options->width = 640;
    options->height = 480;
    options->style = 0xCA0000;
    return 0;
}

void CAppThread::MainThread()
{
    CWorkerThread* self = CWorkerThread::GetCurrentThread();
    while (IsThreadValid()) {
        if (self)
            self->WaitSignal(20);
    }
}

void CAppThread::ThreadBody()
{
    if (OnInit() != 0) {
        m_startResult.store(1);
        return;
    }
    CAppWindowOptions options;
    if (GetWindowOptions(&options) != 0 || !m_window) {
        m_startResult.store(1);
        return;
    }
    if (m_window->Create(options, nullptr) != 0 || OnCreate() != 0) {
        m_window->DestroySystemWindow();
        m_startResult.store(1);
        return;
    }
    CAppManager::AddApp(this);
    CAppManager::AddMessageHook(this);

    m_running.store(true);
    m_startResult.store(0);
    MainThread();
    m_running.store(false);

    OnExit();
    // The window hides itself on destroy, and the main application's hook posts the quit.
    m_window->PostMessage(platform::kMessageDestroy, 0, 0);
    PumpMessages();

    CAppManager::RemoveMessageHook(this);
    CAppManager::RemoveApp(this);
    if (IsMainApp())
        CAppManager::StopAllApps();
    m_window->DestroySystemWindow();
    Close();
}

int CAppThread::OnMessage(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                          std::intptr_t lParam)
{
    switch (message) {
    case platform::kMessageDestroy:
        if (IsMainApp() && m_window)
            m_window->PostQuitMessage(0);
        return 0;
    case platform::kMessageClose:
        if (m_closeConfirmed || OnClose() == 0)
            m_thread.RequestStop();
        // Consumed either way: the window's default handling never destroys the window.
        return 1;
    case platform::kMessageEndSession:
        // Nothing can ask any more: the close is taken as confirmed.
        CErrorLog::Instance().Out("%s", wParam == platform::kEndDisplayLost
                                            ? SJIS("CAppThread::OnMessage ディスプレイとの接続が切れたので終了します").c_str()
                                            : SJIS("CAppThread::OnMessage ウィンドウが破棄されたので終了します").c_str());
        // Said in English too, as the start says its own losses of the X server.
        if (wParam == platform::kEndDisplayLost)
            CErrorLog::Instance().Out("%s", "The connection to the X server was lost, so the game ends");
        m_closeConfirmed = true;
        m_thread.RequestStop();
        return 1;
    default:
        return 0;
    }
}

bool CAppThread::IsThreadValid()
{
    m_scheduler.Tick();
    PumpMessages();
    return m_thread.IsValid();
}

void CAppThread::Close()
{
    m_thread.RequestStop();
}

platform::WindowHandle CAppThread::GetHWnd()
{
    return m_window ? m_window->GetHWnd() : nullptr;
}

int CAppThread::Run()
{
    m_startResult.store(-1);
    if (m_thread.Start() != 0)
        return 1;
    // The body ends by requesting its own stop, so a thread that ended before its main
    // routine (its window could not be made) is seen here too.
    for (;;) {
        int result = m_startResult.load();
        if (m_running.load() || result == 0)
            return 0;
        if (result > 0 || !m_thread.IsValid())
            return 1;
        CMillisecondTimer::Sleep(100);
    }
}

void CAppThread::ConfirmClose()
{
    m_closeConfirmed = true;
    if (m_window)
        m_window->SendMessage(platform::kMessageClose, 0, 0);
}

int CAppThread::PumpMessages()
{
    return m_window ? m_window->PumpMessages() : 0;
}

namespace {

// The registry's job holds the thread part and, through this count block, owns the whole
// application.
class CAppOwnerBlock final : public ref_ptr_count {
public:
    explicit CAppOwnerBlock(CAppThread* app) : m_app(app) {}
    void DestroyObject() override { delete m_app; }

private:
    CAppThread* m_app;
};

} // namespace

int RunAppThread(CAppThread* app)
{
    if (!app)
        return -1;
    CWorkerThread* thread = app->GetThread();
    {
        ref_ptr<CWorkerThread> owner;
        owner.Attach(thread, true, 1, false, new CAppOwnerBlock(app));
        CThreadRegistry::GetInstance()->AddJob(owner);
    }
    int result = thread->Start();
    if (result != 0)
        CThreadRegistry::GetInstance()->DropJob(thread);
    return result;
}

} // namespace orvascoEngine
