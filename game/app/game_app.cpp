#include "game/app/game_app.h"

#include <cstdarg>
#include <cstdio>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/runtime/object_creater.h"
#include "engine/runtime/single_instance_guard.h"
#include "engine/runtime/startup.h"
#include "engine/window/window.h"
#include "game/app/game_main.h"
#include "platform/window_system.h"

namespace VDR {

using namespace orvascoEngine;

namespace {

constexpr const char* kOggPlugIn = "ogg.so";

// The program's log goes to the standard error stream.
class CStderrLogSink : public ILogSink {
public:
    int OutV(const char* format, va_list args) override
    {
        std::vfprintf(stderr, format, args);
        std::fputc('\n', stderr);
        return 0;
    }
};

} // namespace

CGameApp::CGameApp() : CAppThread(std::make_unique<CWindow>()) {}

void CGameApp::MainThread()
{
    CGameMain root;
    root.Run();
}

int CGameApp::GetWindowOptions(CAppWindowOptions* options)
{
    options->caption = GameTitle();
    options->className = "VDR_BY_ORLEN";
    options->width = 640;
    options->height = 480;
    options->style = 0xCA0000;
    return 0;
}

int CGameApp::OnClose()
{
    platform::IWindowSystem& system = platform::WindowSystem();
    system.ShowSystemCursor(true);
    if (system.ShowMessageBox(QuitQuestion(), GameTitle(), platform::kMessageBoxOkCancel) == platform::kAnswerOk)
        ConfirmClose();
    system.ShowSystemCursor(false);
    return 1;
}

int RunGame(int argc, char** argv)
{
    CErrorLog::Instance().SetSink(ref_ptr<ILogSink>(new CStderrLogSink, true));
    CSingleInstanceGuard guard;
    // A later start asks for the front: the window's own thread raises it at its next frame.
    guard.SetFrontRequestHook([] { CWindow::RequestFront(); });
    bool first = false;
    {
        CAppStartup startup(argc, argv);
        // Loaded before the instance check, as the running instance also had it; a missing
        // module only leaves Ogg files silent.
        CObjectCreater::GetInstance()->LoadPlugIn(kOggPlugIn);
        first = guard.IsFirstInstance();
        if (first)
            RunAppThread(new CGameApp);
        else
            CErrorLog::Instance().Out(SJIS("%s はもう起動しています。起動中のウィンドウを前に出します。").c_str(),
                                      GameTitle().c_str());
    }
    guard.SetFrontRequestHook(nullptr);
    CObjectCreater::GetInstance()->ReleasePlugIn(kOggPlugIn);
    return first ? 0 : 1;
}

} // namespace VDR
