// A window on the fake backend, entered in the application table for the calling thread, as
// the application thread would have it.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/error_log.h"
#include "engine/runtime/app_manager.h"
#include "engine/window/window.h"
#include "platform/fake_window_system.h"

namespace orvascoEngine::testing_window {

class CapturingSink : public ILogSink {
public:
    int OutV(const char* format, va_list args) override
    {
        char text[1024];
        vsnprintf(text, sizeof(text), format, args);
        texts.emplace_back(text);
        return 0;
    }
    std::vector<std::string> texts;
};

class FakeApplication : public IApplication {
public:
    explicit FakeApplication(IAppWindow* window) : m_window(window) {}
    bool IsThreadValid() override
    {
        m_window->PumpMessages();
        return true;
    }
    void Close() override { ++closes; }
    IAppWindow* GetWindow() override { return m_window; }
    platform::WindowHandle GetHWnd() override { return m_window->GetHWnd(); }
    int Run() override { return 0; }
    void ConfirmClose() override { ++confirms; }
    CCallbackScheduler* GetScheduler() override { return nullptr; }
    bool IsMainApp() override { return mainApp; }
    void SetMainApp(bool value) override { mainApp = value; }
    CWorkerThread* GetThread() override { return nullptr; }

    int closes = 0;
    int confirms = 0;
    bool mainApp = false;

private:
    IAppWindow* m_window;
};

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::InstallWindowBackend(&fake, &fake);
        // The input-method switch is process-wide: start every test from "enabled".
        CImeSwitch::GetInstance()->Enable();
        window = std::make_unique<CWindow>();
        app = std::make_unique<FakeApplication>(window.get());
        CAppManager::AddApp(app.get());
        sink = new CapturingSink;
        CErrorLog::Instance().SetSink(ref_ptr<ILogSink>(sink, true));
    }
    void TearDown() override
    {
        CErrorLog::Instance().SetSink(ref_ptr<ILogSink>(new CNullLogSink, true));
        CAppManager::RemoveApp(app.get());
        app.reset();
        // The full-screen flag is process-wide: leave it as the next test expects it.
        window->SetFullScreenFlag(false);
        window.reset();
        platform::InstallWindowBackend(nullptr, nullptr);
    }
    // Creates the window with the engine's defaults: 640 x 480, centred.
    void CreateWindow()
    {
        CAppWindowOptions options;
        ASSERT_EQ(window->Create(options, nullptr), 0);
    }

    platform::FakeWindowSystem fake;
    std::unique_ptr<CWindow> window;
    std::unique_ptr<FakeApplication> app;
    CapturingSink* sink = nullptr;
};

} // namespace orvascoEngine::testing_window
