#include "game/app/game_app.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/files/write_queue.h"
#include "engine/runtime/app_manager.h"
#include "engine/runtime/object_creater.h"
#include "engine/runtime/single_instance_guard.h"
#include "engine/runtime/startup.h"
#include "engine/window/window.h"
#include "game/app/game_main.h"
#include "platform/message_box_helper.h"
#include "platform/stop_signals.h"
#include "platform/text_encoding.h"
#include "platform/window_system.h"

namespace VDR {

using namespace orvascoEngine;

namespace {

constexpr const char* kOggPlugIn = "ogg.so";

// Set once the application thread runs its game, which it does only in a window it made.
std::atomic<bool> g_gameRan{false};

// The program's log goes to the standard error stream, in the terminal's character set.
class CStderrLogSink : public ILogSink {
public:
    int OutV(const char* format, va_list args) override
    {
        va_list again;
        va_copy(again, args);
        const int length = std::vsnprintf(nullptr, 0, format, args);
        std::string line(length > 0 ? static_cast<size_t>(length) : 0, '\0');
        if (length > 0)
            std::vsnprintf(line.data(), line.size() + 1, format, again);
        va_end(again);
        line = platform::Cp932ToTerminal(line);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
        return 0;
    }
};

} // namespace

CGameApp::CGameApp() : CAppThread(std::make_unique<CWindow>()) {}

void CGameApp::MainThread()
{
    g_gameRan.store(true);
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
    // The game's own question first: it draws the game's text with the game's fonts, while the
    // system's box depends on the locale and on fonts the system may lack (or shows no box).
    auto* root = dynamic_cast<CGameMain*>(CAppManager::GetInstance()->GetCurrentMainObject());
    if (root && root->AskQuitInWindow())
        return 1;
    platform::IWindowSystem& system = platform::WindowSystem();
    system.ShowSystemCursor(true);
    const int answer = system.ShowMessageBox(QuitQuestion(), GameTitle(), platform::kMessageBoxOkCancel);
    system.ShowSystemCursor(false);
    if (answer == platform::kAnswerNone) {
        // Nothing can ask: the request to close is the answer.
        CErrorLog::Instance().Out("the quit question cannot be shown; quitting");
        ConfirmClose();
    } else if (answer == platform::kAnswerOk) {
        ConfirmClose();
    }
    return 1;
}

int RunGame(int argc, char** argv)
{
    // Started again to show the system's message box for the game: shows it and ends here.
    platform::RunMessageBoxHelperIfAsked(argc, argv);
    // Before any thread and before the window system starts.
    platform::PreferUtf8Locale();
    platform::InstallStopSignalHandlers(platform::StopSignalGraceMs());
    CErrorLog::Instance().SetSink(ref_ptr<ILogSink>(new CStderrLogSink, true));
    CSingleInstanceGuard guard;
    // A later start asks for the front: the window's own thread raises it at its next frame.
    guard.SetFrontRequestHook([] { CWindow::RequestFront(); });
    bool first = false;
    {
        CAppStartup startup;
        // Outside a game folder nothing is made, not even the save folder.
        if (!CheckGameFolder())
            return 1;
        // Loaded before the instance check, as the running instance also had it; a missing
        // module only leaves Ogg files silent.
        CObjectCreater::GetInstance()->LoadPlugIn(kOggPlugIn);
        first = guard.IsFirstInstance();
        // The saves belong to the game folder: one copy on it, whatever runtime folder or
        // build of the program each start has.
        const bool folderTaken = first && guard.LockGameFolder(".") == 0;
        if (folderTaken)
            RunAppThread(new CGameApp);
        else if (first)
            // The copy that holds the folder listens elsewhere: it cannot be asked to the front.
            CErrorLog::Instance().Out(SJIS("%s はこのゲームフォルダでもう起動しています。").c_str(), GameTitle().c_str());
        else
            CErrorLog::Instance().Out(SJIS("%s はもう起動しています。起動中のウィンドウを前に出します。").c_str(),
                                      GameTitle().c_str());
        first = folderTaken;
    }
    // The game's thread has ended: whatever it queued last for the disk is done now, while
    // everything the queued work uses still stands (the program's globals go after this) and
    // the game folder is still this copy's.
    orvascoEngine::FinishQueuedWrites();
    // Without a window the game never ran: a failed start, whose cause the window's log named.
    if (first && !g_gameRan.load())
        first = false;
    guard.SetFrontRequestHook(nullptr);
    CObjectCreater::GetInstance()->ReleasePlugIn(kOggPlugIn);
    return first ? 0 : 1;
}

} // namespace VDR
