/*
 * Runs whole applications on their own threads and checks how they start, answer a close, shut
 * down and fail to start. A test application owns a fake window, and both write what happens into
 * shared records that the test still holds after the registry has destroyed the application. Most
 * tests go through Launch, which returns once the main routine is reached, then post a message or
 * let a stop be requested, wait for the registry to run empty and only then compare the records.
 * Exact counts are compared after that wait, when the application's thread has finished writing.
 * The start tests instead keep the application on the stack, call Run themselves and must join its
 * thread before the scope ends.
 */
#include "engine/runtime/app_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/sjis_text.h"
#include "engine/runtime/app_main_base.h"
#include "tests/engine/runtime/fake_app_window.h"
#include "tests/engine/runtime/runtime_test_support.h"
#include "tests/platform/await.h"

namespace orvascoEngine {
namespace {

using test::CFakeAppWindow;
using test::CFakeWindowRecord;
using test::CScopedLogCapture;
using vdr_test::AwaitObserved;

// A hook the application adds after its own, as the display and the input add theirs: it
// keeps every message the hooks before it passed on.
class CLaterHook : public IMessageHook {
public:
    // Returns 0 so that the window goes on to the next hook. It runs on the application's thread
    // while the test may be reading, hence the lock.
    int OnMessage(platform::WindowHandle, std::uint32_t message, std::uintptr_t, std::intptr_t) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(message);
        return 0;
    }
    // Returns a copy made under the lock, so the caller can compare it while messages still
    // arrive.
    std::vector<std::uint32_t> Seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::vector<std::uint32_t> m_seen;
};

// What the application saw on its own thread; shared with the test, which outlives it.
struct AppSeen {
    // Added by the main routine when the test asks for it.
    bool hookLater = false;
    CLaterHook later;
    // Set last, just before the base main routine takes over, so a test that sees it true also
    // sees the found and registered results written before it.
    std::atomic<bool> inMain{false};
    std::atomic<int> closes{0};
    std::atomic<int> exits{0};
    std::atomic<bool> foundItself{false};
    std::atomic<bool> foundWindow{false};
    std::atomic<bool> mainObjectRegistered{false};
    std::atomic<int> scheduled{0};
    std::atomic<bool> scheduledOnAppThread{false};
};

// How the close hook answers; MainObjectCloses also has the main object close the application
// as soon as the main routine runs.
enum class CloseMode { Allow, Refuse, Confirm, MainObjectCloses };

class CTestApp : public CAppThread {
public:
    // The base takes ownership of the window, which dies with the application; the record is
    // shared and can be read afterwards.
    CTestApp(std::shared_ptr<CFakeWindowRecord> record, std::shared_ptr<AppSeen> seen, CloseMode mode)
        : CAppThread(std::make_unique<CFakeAppWindow>(record)), m_seen(std::move(seen)), m_mode(mode)
    {
    }

    // Does its checks on the application's own thread, where the manager's current-application
    // lookups are expected to find this object, then hands over to the base routine that keeps the
    // application running.
    void MainThread() override
    {
        // Main returns at once, but the object stays on this stack until the base routine has
        // returned. The check below expects it to be registered still after Run is over.
        struct CMain : CAppMainBase {
            int Main() override { return 0; }
        } main;
        main.Run();
        m_seen->foundItself = main.GetApp() == this && CAppManager::GetInstance()->FindCurrentApp() == this;
        m_seen->foundWindow = CAppManager::GetInstance()->GetCurrentWindow() == GetWindow()
                              && CAppManager::GetCurrentHWnd() == GetHWnd() && GetHWnd() != nullptr;
        m_seen->mainObjectRegistered = CAppManager::GetInstance()->GetCurrentMainObject() == &main;
        int appThreadId = GetThread()->GetThreadId();
        auto* seen = m_seen.get();
        // Keeps a plain pointer to the record, which m_seen holds for as long as the application
        // lives. The thread id is taken here and compared with the thread that later runs the
        // callback.
        struct Tick : hook_function {
            AppSeen* seen;
            int threadId;
            void Run() override
            {
                ++seen->scheduled;
                seen->scheduledOnAppThread = platform::CurrentThreadId() == threadId;
            }
        };
        auto* tick = new Tick();
        tick->seen = seen;
        tick->threadId = appThreadId;
        // Id 1, no delay, interval 1 and a count of 1: the entry is due at the first tick and is
        // gone after one call.
        GetScheduler()->Add(1, 0, 1, 1, ref_ptr<hook_function>(tick, true));
        if (m_seen->hookLater)
            CAppManager::AddMessageHook(&m_seen->later);
        // The stop is requested before inMain is set, so by the time Launch returns the
        // application may already be shutting down.
        if (m_mode == CloseMode::MainObjectCloses)
            main.Close();
        m_seen->inMain = true;
        CAppThread::MainThread();
    }
    // Anything but 0 makes the start fail before a window is created.
    int OnInit() override { return initResult; }
    int OnExit() override
    {
        ++m_seen->exits;
        return 0;
    }
    // Returning 0 lets the close stop the application, and 1 refuses it. Confirm mode also returns
    // 1, so the message that asked is refused and the stop comes from the second close that
    // ConfirmClose sends.
    int OnClose() override
    {
        ++m_seen->closes;
        if (m_mode == CloseMode::Confirm)
            ConfirmClose();
        return m_mode == CloseMode::Allow ? 0 : 1;
    }

    // Read on the application's thread, so a test sets it before calling Run.
    int initResult = 0;

private:
    std::shared_ptr<AppSeen> m_seen;
    CloseMode m_mode;
};

// Each test gets a new record and a new AppSeen. Both are shared pointers, so a test that runs
// several applications can replace them between rounds without touching what an earlier
// application still holds.
class AppThreadTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The wait comes first because the jobs must have ended before the registry that owns them
        // is destroyed. No job is left over for the next test.
        CThreadRegistry::GetInstance()->WaitAll();
        CThreadRegistry::DestroyInstance();
    }

    // Starts an application through the registry and returns its window once its main
    // routine runs. The application is the registry's from then on.
    CFakeAppWindow* Launch(CloseMode mode, bool mainApp = false)
    {
        auto* app = new CTestApp(record, seen, mode);
        app->SetMainApp(mainApp);
        // Fetched before the start: once RunAppThread has the application, the registry may
        // destroy it as soon as it stops, and app must not be used any more.
        auto* window = static_cast<CFakeAppWindow*>(app->GetWindow());
        EXPECT_EQ(RunAppThread(app), 0);
        AwaitObserved("the application's main routine", [&] { return seen->inMain.load(); });
        return window;
    }
    std::vector<std::uint32_t> Dispatched()
    {
        return record->Read([](CFakeWindowRecord& r) { return r.dispatched; });
    }

    std::shared_ptr<CFakeWindowRecord> record = std::make_shared<CFakeWindowRecord>();
    std::shared_ptr<AppSeen> seen = std::make_shared<AppSeen>();
};

TEST_F(AppThreadTest, CloseMessageStopsTheApplicationWhichShutsDownInOrder)
{
    CFakeAppWindow* window = Launch(CloseMode::Allow);
    window->PostMessage(platform::kMessageClose, 0, 0);
    CThreadRegistry::GetInstance()->WaitAll(); // the registry destroys the application

    // The close was dispatched once and the destroy followed it; the application sent nothing else
    // through its window.
    EXPECT_EQ(Dispatched(), (std::vector<std::uint32_t>{platform::kMessageClose, platform::kMessageDestroy}));
    EXPECT_EQ(seen->closes, 1);
    EXPECT_EQ(seen->exits, 1);
    EXPECT_TRUE(seen->foundItself);
    EXPECT_TRUE(seen->foundWindow);
    EXPECT_TRUE(seen->mainObjectRegistered);
    EXPECT_GE(seen->scheduled, 1) << "the validity check ticks the scheduler";
    EXPECT_TRUE(seen->scheduledOnAppThread);
    record->Read([](CFakeWindowRecord& r) {
        EXPECT_EQ(r.quitPosts, 0) << "only the main application posts the quit";
        // The application took its own hook off the window again before the window went away.
        EXPECT_EQ(r.hookCount, 0);
        EXPECT_TRUE(r.destroyed);
        EXPECT_EQ(r.systemWindowDestroys, 1);
        EXPECT_TRUE(r.destroyedOnCreatingThread) << "the system window ends on the application thread";
        EXPECT_EQ(r.options.className, "ORVAAPPLICATION");
        EXPECT_EQ(r.options.width, 640);
        EXPECT_EQ(r.options.height, 480);
        EXPECT_EQ(r.options.style, 0xCA0000u);
        return 0;
    });
    // Shutting down also clears the manager's entry for the thread, so a later application finds
    // it free.
    EXPECT_EQ(CAppManager::GetInstance()->GetEntryCount(), 0);
    EXPECT_EQ(CAppManager::GetInstance()->GetAppCount(), 0);
}

TEST_F(AppThreadTest, RefusedCloseKeepsRunningAndConfirmedCloseStops)
{
    // A plain bool that the application's thread reads without a lock, so it is set before that
    // thread starts.
    seen->hookLater = true;
    auto* app = new CTestApp(record, seen, CloseMode::Refuse);
    // Thread and window are both taken before the start, while the test still owns the
    // application. They stay usable below because a refusing application lives until its stop is
    // requested.
    CWorkerThread* thread = app->GetThread();
    auto* window = static_cast<CFakeAppWindow*>(app->GetWindow());
    ASSERT_EQ(RunAppThread(app), 0);
    AwaitObserved("the application's main routine", [&] { return seen->inMain.load(); });
    window->PostMessage(platform::kMessageClose, 0, 0);
    AwaitObserved("the close hook", [&] { return seen->closes == 1; });
    // A refused close leaves no event to wait for, so a short sleep gives a wrong stop the time to
    // show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(thread->IsValid()) << "a refused close does not stop";
    EXPECT_EQ(seen->exits, 0);
    EXPECT_TRUE(seen->later.Seen().empty()) << "a refused close is consumed too";
    // Asks the thread itself to stop, which goes past the close hook that would refuse.
    thread->RequestStop();
    CThreadRegistry::GetInstance()->WaitAll();
    EXPECT_EQ(seen->exits, 1);
    EXPECT_EQ(seen->later.Seen(), std::vector<std::uint32_t>{platform::kMessageDestroy})
        << "the destroy is passed on to the hooks after the application's";

    // With a confirming close hook, the confirmation sends a second close that stops.
    auto record2 = std::make_shared<CFakeWindowRecord>();
    // The first application's counts must not mix with these, so the confirming one gets its own
    // records.
    auto seen2 = std::make_shared<AppSeen>();
    auto* confirming = new CTestApp(record2, seen2, CloseMode::Confirm);
    auto* window2 = static_cast<CFakeAppWindow*>(confirming->GetWindow());
    ASSERT_EQ(RunAppThread(confirming), 0);
    AwaitObserved("the confirming application's main routine", [&] { return seen2->inMain.load(); });
    window2->PostMessage(platform::kMessageClose, 0, 0);
    CThreadRegistry::GetInstance()->WaitAll();
    // Two close messages are dispatched but the hook is asked once: the second one, sent by the
    // confirmation, stops without asking again.
    EXPECT_EQ(seen2->closes, 1);
    EXPECT_EQ(record2->Read([](CFakeWindowRecord& r) { return r.dispatched; }),
              (std::vector<std::uint32_t>{platform::kMessageClose, platform::kMessageClose, platform::kMessageDestroy}));
}

// The main object's Close is the application's stop request: no close message goes to the
// window, so no close hook is asked, and even an application that refuses closes stops.
TEST_F(AppThreadTest, TheMainObjectsCloseStopsWithoutACloseMessage)
{
    // The returned window is ignored on purpose, as the application may already have stopped and
    // been destroyed with it.
    Launch(CloseMode::MainObjectCloses);
    CThreadRegistry::GetInstance()->WaitAll();
    EXPECT_EQ(Dispatched(), std::vector<std::uint32_t>{platform::kMessageDestroy});
    EXPECT_EQ(seen->closes, 0);
    EXPECT_EQ(seen->exits, 1);
}

// A system that cannot make the application's thread: RunAppThread says so, and the
// application that would have run is dropped at once, while a running one keeps its job.
TEST_F(AppThreadTest, ARefusedApplicationThreadIsDroppedAndTheOthersRunOn)
{
    CFakeAppWindow* window = Launch(CloseMode::Allow);
    auto record2 = std::make_shared<CFakeWindowRecord>();
    auto seen2 = std::make_shared<AppSeen>();
    auto* refused = new CTestApp(record2, seen2, CloseMode::Allow);
    CWorkerThread* refusedThread = refused->GetThread();
    // Comes after Launch, so that the one refused start hits the second application and not the
    // first.
    platform::RefuseThreadStarts(1);
    int result = RunAppThread(refused);
    EXPECT_EQ(result, -1);
    if (result != -1) // leave no job that never ends behind
        CThreadRegistry::GetInstance()->DropJob(refusedThread);
    // Read without any WaitAll before it: the drop has to be complete when RunAppThread returns.
    EXPECT_TRUE(record2->Read([](CFakeWindowRecord& r) { return r.destroyed; })) << "the refused application is kept";
    // The window is created on the application's own thread, which never came to exist.
    EXPECT_EQ(record2->Read([](CFakeWindowRecord& r) { return r.creates; }), 0);
    // The one job left is the running application's; the refused one has been taken out again.
    EXPECT_EQ(CThreadRegistry::GetInstance()->GetJobCount(), 1);
    EXPECT_FALSE(record->Read([](CFakeWindowRecord& r) { return r.destroyed; })) << "the running application was dropped";

    window->PostMessage(platform::kMessageClose, 0, 0);
    CThreadRegistry::GetInstance()->WaitAll();
    EXPECT_EQ(seen->exits, 1);
    EXPECT_FALSE(seen2->inMain);
}

// The window system gone (display lost, window destroyed by another program): nothing can ask,
// so even an application that refuses closes stops, without its close hook. A lost display is
// told in English too, as the start's own losses of the X server are.
TEST_F(AppThreadTest, EndOfTheWindowSystemStopsWithoutAsking)
{
    // The reason travels as the message's wParam, and said lists the log lines expected for it, in
    // order.
    struct End {
        std::uintptr_t why;
        std::vector<std::string> said;
    };
    const End ends[] = {
        {platform::kEndDisplayLost,
         {SJIS("CAppThread::OnMessage ディスプレイとの接続が切れたので終了します"),
          "The connection to the X server was lost, so the game ends"}},
        {platform::kEndWindowLost, {SJIS("CAppThread::OnMessage ウィンドウが破棄されたので終了します")}},
    };
    for (const auto& [why, said] : ends) {
        SCOPED_TRACE(why);
        CScopedLogCapture log;
        // Fresh records for each round, because exits, closes and the dispatched messages are
        // compared as totals.
        record = std::make_shared<CFakeWindowRecord>();
        seen = std::make_shared<AppSeen>();
        CFakeAppWindow* window = Launch(CloseMode::Refuse);
        window->PostMessage(platform::kMessageEndSession, why, 0);
        // Waiting on the exit first makes an application that ignores the message fail here with a
        // text, where WaitAll alone would block.
        AwaitObserved("the application to stop (it kept running otherwise)", [&] { return seen->exits == 1; });
        CThreadRegistry::GetInstance()->WaitAll();
        CThreadRegistry::DestroyInstance();
        EXPECT_EQ(seen->closes, 0);
        EXPECT_EQ(Dispatched(), (std::vector<std::uint32_t>{platform::kMessageEndSession, platform::kMessageDestroy}));
        // The whole log is compared, so an extra line in either round fails as well as a missing
        // one.
        EXPECT_EQ(log.Texts(), said);
    }
}

TEST_F(AppThreadTest, MainApplicationPostsTheQuitAndStopsTheOtherThreads)
{
    // Stands for any other thread of the game: it loops until it is asked to stop, and ended tells
    // that the loop was really left.
    class CSoundWorker : public CWorkerThread {
    public:
        std::atomic<bool> ended{false};
        void Run() override
        {
            while (IsValid())
                WaitSignal(1000);
            ended = true;
        }
    } worker;
    ASSERT_EQ(worker.Start(), 0);
    // The second argument makes this the main application, which is what separates this test from
    // the first one.
    CFakeAppWindow* window = Launch(CloseMode::Allow, true);
    window->PostMessage(platform::kMessageClose, 0, 0);
    // Only the main application's StopAll asks the worker to stop; WaitAll returns once
    // it has.
    CThreadRegistry::GetInstance()->WaitAll();
    EXPECT_TRUE(worker.ended);
    EXPECT_EQ(record->Read([](CFakeWindowRecord& r) { return r.quitPosts; }), 1);
    // The worker lives on this stack, so its thread has to be joined before the scope ends.
    worker.Join();
}

// The first case gets as far as asking for the window and cleans up with one DestroySystemWindow
// although Create failed. The second stops at OnInit, before the window is touched, so both counts
// stay 0.
TEST_F(AppThreadTest, FailedWindowEndsTheThreadAndRunReportsIt)
{
    const struct {
        const char* name;
        bool failCreate;
        int initResult;
        int creates; // windows asked for
        int systemWindowDestroys;
    } cases[] = {
        {"the window cannot be made", true, 0, 1, 1},
        {"OnInit refuses: no window is asked for", false, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto startRecord = std::make_shared<CFakeWindowRecord>();
        startRecord->failCreate = c.failCreate;
        auto startSeen = std::make_shared<AppSeen>();
        CTestApp app(startRecord, startSeen, CloseMode::Allow);
        app.initResult = c.initResult;
        // Run returns 1 for either failure, after the thread has got far enough to know it.
        EXPECT_EQ(app.Run(), 1);
        EXPECT_EQ(app.GetThread()->Join(), 0);
        EXPECT_FALSE(startSeen->inMain);
        // OnExit belongs to an application that came up; a failed start does not call it.
        EXPECT_EQ(startSeen->exits, 0);
        EXPECT_EQ(startRecord->Read([](CFakeWindowRecord& r) { return r.creates; }), c.creates);
        EXPECT_EQ(startRecord->Read([](CFakeWindowRecord& r) { return r.systemWindowDestroys; }),
                  c.systemWindowDestroys);
    }
}

TEST_F(AppThreadTest, RunWaitsForTheMainRoutine)
{
    CTestApp app(record, seen, CloseMode::Allow);
    EXPECT_EQ(app.Run(), 0);
    // Checked with no waiting in between: a Run that returned before the main routine was reached
    // would make this fail now and then.
    EXPECT_TRUE(app.IsRunningMain());
    app.Close();
    EXPECT_EQ(app.GetThread()->Join(), 0);
    EXPECT_EQ(seen->exits, 1);
}

// Needs no application thread: the app is never run, and the test's own thread takes the manager's
// entry.
TEST(AppManagerTest, SecondAddOnTheSameThreadAndDisplayWithoutEntryAreLogged)
{
    CScopedLogCapture log;
    auto record = std::make_shared<CFakeWindowRecord>();
    CTestApp app(record, std::make_shared<AppSeen>(), CloseMode::Allow);
    CAppManager* manager = CAppManager::GetInstance();
    IAppDisplay display;
    // No application has an entry on this thread yet, so the display has nowhere to go and the
    // first text is logged.
    manager->Add(&display);
    manager->Add(&app);
    // The thread's entry is already taken, which logs the same text a second time. The first
    // registration stays.
    manager->Add(&app);
    const std::string& text = SJIS("CAppManager::Addするのに空きが無い");
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{text, text}));
    manager->Add(&display);
    EXPECT_EQ(manager->GetCurrentDisplay(), &display);
    // Takes only the display out of the entry; the application is still found until RemoveApp
    // frees the entry itself.
    manager->Remove(&display);
    EXPECT_EQ(manager->GetCurrentDisplay(), nullptr);
    EXPECT_EQ(manager->FindCurrentApp(), &app);
    CAppManager::RemoveApp(&app);
    EXPECT_EQ(manager->FindCurrentApp(), nullptr);
    EXPECT_EQ(manager->GetEntryCount(), 0);
}

} // namespace
} // namespace orvascoEngine
