#include "engine/window/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/sjis_text.h"
#include "engine/runtime/app_thread.h"
#include "engine/runtime/worker_thread.h"
#include "tests/engine/window/window_fixture.h"
#include "tests/platform/await.h"

namespace orvascoEngine {
namespace {

using testing_window::WindowFixture;

// Records the messages it sees and answers with a fixed result.
class RecordingHook : public IMessageHook {
public:
    RecordingHook(std::vector<std::string>* log, std::string name, int result)
        : m_log(log), m_name(std::move(name)), m_result(result)
    {
    }
    int OnMessage(platform::WindowHandle, std::uint32_t message, std::uintptr_t, std::intptr_t) override
    {
        m_log->push_back(m_name + " " + std::to_string(message));
        return m_result;
    }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    int m_result;
};

using WindowTest = WindowFixture;

TEST_F(WindowTest, CreateOpensACentredWindowWithItsOwnHookFirst)
{
    CAppWindowOptions options;
    options.caption = SJIS("テスト");
    ASSERT_EQ(window->Create(options, nullptr), 0);
    EXPECT_EQ(fake.caption, SJIS("テスト"));
    EXPECT_EQ(fake.clientWidth, 640);
    EXPECT_EQ(fake.clientHeight, 480);
    EXPECT_FALSE(fake.fullScreen);
    EXPECT_TRUE(fake.shown);
    EXPECT_EQ(fake.windowX, (1920 - 640) / 2);
    EXPECT_EQ(fake.windowY, (1080 - 480) / 2);
    EXPECT_EQ(window->GetHWnd(), fake.Handle());
    EXPECT_EQ(CAppManager::GetCurrentHWnd(), fake.Handle());
    EXPECT_EQ(window->GetHookList()->Count(), 1);

    // A desktop smaller than the window: halves round towards minus infinity.
    fake.desktopWidth = 639;
    fake.desktopHeight = 481;
    CWindow second;
    ASSERT_EQ(second.Create(options, nullptr), 0);
    EXPECT_EQ(fake.windowX, -1);
    EXPECT_EQ(fake.windowY, 0);
}

// A side of 0 keeps the window hidden, in full screen and in a window; a window is centred
// only with both sides set. The fake desktop is 1920 x 1080.
TEST_F(WindowTest, ASideOfZeroLeavesTheWindowHiddenAndUncentred)
{
    struct Row {
        bool fullScreen;
        int width, height;
        bool centre;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {false, 640, 1, true, {"OpenWindow 640 1 0", "MoveWindow 640 539", "ShowWindow 1", "RaiseWindow"}},
        {false, 640, 0, true, {"OpenWindow 640 0 0", "RaiseWindow"}},
        {false, 0, 480, true, {"OpenWindow 0 480 0", "RaiseWindow"}},
        {false, 1, 480, false, {"OpenWindow 1 480 0", "ShowWindow 1", "RaiseWindow"}},
        {true, 1, 1, true, {"OpenWindow 1 1 1", "ShowWindow 1", "RaiseWindow"}},
        {true, 0, 480, true, {"OpenWindow 0 480 1", "RaiseWindow"}},
        {true, 640, 0, true, {"OpenWindow 640 0 1", "RaiseWindow"}},
    };
    for (const Row& row : rows) {
        window->SetFullScreenFlag(row.fullScreen);
        CAppWindowOptions options;
        options.width = row.width;
        options.height = row.height;
        options.centre = row.centre ? 1 : 0;
        fake.TakeCalls();
        CWindow created;
        ASSERT_EQ(created.Create(options, nullptr), 0);
        EXPECT_EQ(fake.TakeCalls(), row.calls) << (row.fullScreen ? "full screen " : "window ") << row.width
                                               << " x " << row.height;
    }
}

// A hook added before the window exists still comes after the window's own: the window keeps
// its minimised state and hides on destroy whatever that hook answers.
TEST_F(WindowTest, TheWindowsOwnHookRunsBeforeHooksAddedEarlier)
{
    std::vector<std::string> log;
    RecordingHook early(&log, "early", 1);
    window->AddMessageHook(&early);
    CreateWindow();
    EXPECT_EQ(window->GetHookList()->Count(), 2);

    fake.Script(platform::kMessageSize, platform::kSizeMinimized);
    window->PumpMessages();
    EXPECT_TRUE(window->IsMinimized());
    EXPECT_EQ(window->SendMessage(platform::kMessageDestroy, 0, 0), 1);
    EXPECT_FALSE(fake.shown);
    EXPECT_EQ(log.size(), 2u); // the early hook still gets every message
}

// Put first while a message is dispatched: the hooks still to come keep their turn for that
// message, and the new ones lead from the next message on, the last one put first leading.
TEST(MessageHookList, HooksPutFirstDuringADispatchLeadFromTheNextMessage)
{
    std::vector<std::string> log;
    RecordingHook a(&log, "a", 0), b(&log, "b", 0), x(&log, "x", 0), y(&log, "y", 0), gone(&log, "gone", 0);
    CMessageHookList list;
    struct Putting : IMessageHook {
        CMessageHookList* list;
        std::vector<IMessageHook*> first;
        IMessageHook* remove;
        int OnMessage(platform::WindowHandle, std::uint32_t message, std::uintptr_t, std::intptr_t) override
        {
            if (message == 1) {
                for (IMessageHook* hook : first)
                    list->AddFirst(hook);
                list->Remove(remove); // taken out again before it ever ran
            }
            return 0;
        }
    } putting;
    putting.list = &list;
    putting.first = {&x, &gone, &y};
    putting.remove = &gone;
    list.Add(&a);
    list.Add(&putting);
    list.Add(&b);
    list.Dispatch(nullptr, 1, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a 1", "b 1"}));
    EXPECT_EQ(list.Count(), 5);
    log.clear();
    list.Dispatch(nullptr, 2, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"y 2", "x 2", "a 2", "b 2"}));
}

TEST_F(WindowTest, AFailedCreationIsLoggedAndReportedByOne)
{
    fake.refuseOpen = true;
    EXPECT_EQ(window->Create(CAppWindowOptions{}, nullptr), 1);
    ASSERT_EQ(sink->texts.size(), 1u);
    EXPECT_EQ(sink->texts[0], SJIS("CWindow::CreateでCreateWindowに失敗。"));

    // A dialog template names a resource this platform does not have.
    fake.refuseOpen = false;
    CAppWindowOptions dialog;
    dialog.dialogTemplate = "IDD_MAIN";
    CWindow other;
    EXPECT_EQ(other.Create(dialog, nullptr), 1);
    EXPECT_EQ(fake.CountCalls("OpenWindow"), 1);
}

TEST_F(WindowTest, HooksRunInOrderAndTheFirstNonZeroResultConsumes)
{
    CreateWindow();
    std::vector<std::string> log;
    RecordingHook a(&log, "a", 0), b(&log, "b", 7), c(&log, "c", 0);
    window->AddMessageHook(&a);
    window->AddMessageHook(&b);
    window->AddMessageHook(&c);
    EXPECT_EQ(window->SendMessage(0x1234, 0, 0), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"a 4660", "b 4660"}));

    // Posted messages reach the hooks through the pump, in order; nobody consumes: 0.
    window->RemoveMessageHook(&b);
    log.clear();
    window->PostMessage(0x10, 0, 0);
    fake.Script(0x11);
    EXPECT_EQ(window->PumpMessages(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a 16", "c 16", "a 17", "c 17"}));
    EXPECT_EQ(window->SendMessage(0x12345, 0, 0), 0);

    // The quit message ends the loop and is not a window message.
    log.clear();
    window->PostQuitMessage(0);
    window->PumpMessages();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(window->IsQuitReceived());
}

TEST_F(WindowTest, HooksMayChangeTheListWhileAMessageIsDispatched)
{
    CreateWindow();
    std::vector<std::string> log;
    RecordingHook after(&log, "after", 0), removed(&log, "removed", 0), added(&log, "added", 0);
    // Removes itself on the first message, the hook "removed" on the second and adds "added".
    struct Changing : IMessageHook {
        CWindow* window;
        IMessageHook* removed;
        IMessageHook* added;
        std::vector<std::string>* log;
        int OnMessage(platform::WindowHandle, std::uint32_t message, std::uintptr_t, std::intptr_t) override
        {
            log->push_back("changing " + std::to_string(message));
            if (message == 1) {
                window->RemoveMessageHook(removed);
                window->AddMessageHook(added);
                window->RemoveMessageHook(this);
            }
            return 0;
        }
    } changing;
    changing.window = window.get();
    changing.removed = &removed;
    changing.added = &added;
    changing.log = &log;
    window->AddMessageHook(&changing);
    window->AddMessageHook(&after);
    window->AddMessageHook(&removed);
    window->SendMessage(1, 0, 0);
    // The hook after the one that left still sees the message; the removed one does not, and
    // the added one waits for the next message.
    EXPECT_EQ(log, (std::vector<std::string>{"changing 1", "after 1"}));
    log.clear();
    window->SendMessage(2, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"after 2", "added 2"}));
}

TEST_F(WindowTest, TheCursorReachesTheSystemOnlyWhenTheWantedStateChanges)
{
    CreateWindow();
    fake.TakeCalls();
    window->ShowCursor(false);
    window->ShowCursor(false);
    EXPECT_EQ(fake.CountCalls("ShowSystemCursor"), 1);
    EXPECT_FALSE(fake.cursorShown);
    window->SetCursorHidden(false); // never forced hidden: nothing to give back
    EXPECT_EQ(fake.CountCalls("ShowSystemCursor"), 1);
    EXPECT_FALSE(fake.cursorShown);

    window->SetCursorHidden(true);
    window->ShowCursor(true); // forced hidden: nothing
    EXPECT_EQ(fake.CountCalls("ShowSystemCursor"), 1);
    window->SetCursorHidden(false); // windowed: shown again
    EXPECT_TRUE(fake.cursorShown);
    EXPECT_EQ(fake.CountCalls("ShowSystemCursor"), 2);

    // Un-hiding in full screen leaves the cursor as it is.
    window->SetFullScreenFlag(true);
    window->SetCursorHidden(true);
    window->SetCursorHidden(false);
    EXPECT_FALSE(fake.cursorShown);
    EXPECT_FALSE(window->IsCursorShown());
}

TEST_F(WindowTest, ApplyingAnUnchangedScreenModeDoesNothing)
{
    CreateWindow();
    fake.TakeCalls();
    window->ApplyScreenMode();
    EXPECT_TRUE(fake.TakeCalls().empty());

    window->SetFullScreenFlag(true);
    window->ApplyScreenMode();
    EXPECT_TRUE(fake.fullScreen);
    EXPECT_FALSE(fake.textInput); // the input method is off in full screen
    EXPECT_FALSE(fake.TakeCalls().empty());
    window->ApplyScreenMode();
    EXPECT_TRUE(fake.TakeCalls().empty());

    // A new client size is applied at the next ApplyScreenMode, in a window.
    window->SetFullScreenFlag(false);
    window->SetClientSize(800, 600);
    window->ApplyScreenMode();
    EXPECT_FALSE(fake.fullScreen);
    EXPECT_TRUE(fake.textInput);
    EXPECT_EQ(fake.clientWidth, 800);
    EXPECT_EQ(fake.windowX, (1920 - 800) / 2);
    fake.TakeCalls();
    window->SetClientSize(800, 600);
    window->ApplyScreenMode();
    EXPECT_TRUE(fake.TakeCalls().empty());
}

TEST_F(WindowTest, SizeAndActivationMessagesFollowTheMinimisedState)
{
    CreateWindow();
    struct Step {
        std::uint32_t message;
        std::uintptr_t wParam;
        bool minimisedAfter;
    };
    const Step steps[] = {
        {platform::kMessageSize, platform::kSizeMinimized, true},
        {platform::kMessageSize, platform::kSizeMaximized, true},
        {platform::kMessageActivateApp, 0, true},
        {platform::kMessageSize, platform::kSizeRestored, false},
        {platform::kMessageSize, platform::kSizeMinimized, true},
        {platform::kMessageActivateApp, 1, false},
    };
    for (const Step& step : steps) {
        fake.Script(step.message, step.wParam);
        window->PumpMessages();
        EXPECT_EQ(window->IsMinimized(), step.minimisedAfter) << step.message << " " << step.wParam;
    }
}

TEST_F(WindowTest, DestroyHidesAndMoveAndResizeActOnlyInAWindow)
{
    CreateWindow();
    fake.Script(platform::kMessageDestroy);
    window->PumpMessages();
    EXPECT_FALSE(fake.shown);

    EXPECT_EQ(window->Move(5, 6), 0);
    EXPECT_EQ(fake.windowX, 5);
    // In a window a resize shows it only with both sides set, and reports a refused size or
    // move by 1.
    struct Resizing {
        int width, height;
        bool refused;
        int result;
        std::vector<std::string> calls;
    };
    const Resizing resizes[] = {
        {320, 0, false, 0, {"SetClientSize 320 0"}},
        {0, 240, false, 0, {"SetClientSize 0 240"}},
        {320, 240, true, 1, {"ShowWindow 1", "SetClientSize 320 240"}},
        {320, 240, false, 0, {"ShowWindow 1", "SetClientSize 320 240"}},
    };
    for (const Resizing& resize : resizes) {
        fake.TakeCalls();
        fake.refuseClientSize = resize.refused;
        EXPECT_EQ(window->Resize(resize.width, resize.height), resize.result) << resize.width << " x " << resize.height;
        EXPECT_EQ(fake.TakeCalls(), resize.calls) << resize.width << " x " << resize.height;
    }
    EXPECT_EQ(fake.clientWidth, 320);
    EXPECT_EQ(fake.clientHeight, 240);
    fake.refuseMove = true;
    EXPECT_EQ(window->Move(9, 10), 1);
    fake.refuseMove = false;

    window->SetFullScreenFlag(true);
    window->ApplyScreenMode();
    fake.TakeCalls();
    EXPECT_EQ(window->Move(7, 8), 0);
    EXPECT_EQ(window->Resize(320, 240), 0);
    EXPECT_TRUE(fake.TakeCalls().empty());
    EXPECT_EQ(window->GetOptions().width, 320);
}

TEST_F(WindowTest, ASecondStartsFrontRequestRaisesTheWindowOnItsOwnThread)
{
    CreateWindow();
    fake.TakeCalls();
    std::thread listener([] { CWindow::RequestFront(); });
    listener.join();
    EXPECT_EQ(fake.CountCalls("RaiseWindow"), 0); // nothing happens off the window's thread
    window->PumpMessages();
    EXPECT_EQ(fake.CountCalls("RaiseWindow"), 1);
}

TEST_F(WindowTest, TheInputMethodSwitchActsOnChangesOnly)
{
    CreateWindow();
    fake.TakeCalls();
    CImeSwitch* ime = CImeSwitch::GetInstance();
    EXPECT_EQ(ime->Disable(), 0);
    EXPECT_EQ(ime->Disable(), 2);
    ime->Enable();
    ime->Enable();
    EXPECT_EQ(fake.TakeCalls(), (std::vector<std::string>{"SetTextInput 0", "SetTextInput 1"}));
}

// The window as the application thread runs it: created, pumped and closed on that thread.
TEST(WindowOnTheApplicationThread, ASystemCloseStopsTheApplicationAndEndsItsWindowThere)
{
    platform::FakeWindowSystem fake;
    platform::InstallWindowBackend(&fake, &fake);
    auto running = std::make_shared<std::atomic<int>>(0);
    struct App : CAppThread {
        explicit App(std::shared_ptr<std::atomic<int>> running)
            : CAppThread(std::make_unique<CWindow>()), m_running(std::move(running))
        {
        }
        void MainThread() override
        {
            *m_running = platform::CurrentThreadId();
            CAppThread::MainThread();
        }
        std::shared_ptr<std::atomic<int>> m_running;
    };
    ASSERT_EQ(RunAppThread(new App(running)), 0);
    vdr_test::AwaitObserved("the application thread's main routine", [&] { return *running != 0; });
    EXPECT_NE(*running, platform::CurrentThreadId());
    fake.Script(platform::kMessageClose);
    CThreadRegistry::GetInstance()->WaitAll(); // the registry destroys the application
    CThreadRegistry::DestroyInstance();

    std::vector<std::string> calls = fake.TakeCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "OpenWindow 640 480 0");
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "ShowWindow 0"); // the destroy message hides it
    EXPECT_EQ(calls.back(), "CloseWindow");
    EXPECT_FALSE(fake.open);
    platform::InstallWindowBackend(nullptr, nullptr);
}

} // namespace
} // namespace orvascoEngine
