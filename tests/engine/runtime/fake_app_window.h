// A window for the application-thread tests: posted messages queue until the pump, and
// every message reaches the hooks in order. It records what the application did to it.
#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/runtime/app_window.h"
#include "platform/thread.h"

namespace orvascoEngine::test {

// What the window saw; shared with the test, which outlives the window.
struct CFakeWindowRecord {
    // Guards the fields below and also the window's own queue and hook list, since the test and
    // the application's thread both use them.
    std::mutex mutex;
    // Set by the test before the application starts; Create then fails after it has been counted.
    bool failCreate = false;
    int creates = 0;
    CAppWindowOptions options;
    // Every message handed to the hooks, in order, whether it came from the queue or was sent
    // directly.
    std::vector<std::uint32_t> dispatched;
    int quitPosts = 0;
    std::vector<int> quitCodes;
    int hookCount = 0;
    int systemWindowDestroys = 0;
    bool destroyedOnCreatingThread = false;
    // Set by the window object's destructor, whereas systemWindowDestroys counts the calls that
    // end the system window; the two can happen on different threads.
    bool destroyed = false;

    // Calls f with the lock held and returns its result by value. The mutex is not recursive, so f
    // must not call Read again or use the window.
    template <class F>
    auto Read(F f)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return f(*this);
    }
};

class CFakeAppWindow : public IAppWindow {
public:
    explicit CFakeAppWindow(std::shared_ptr<CFakeWindowRecord> record) : m_record(std::move(record)) {}
    ~CFakeAppWindow() override
    {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        m_record->destroyed = true;
    }

    // Notes the call, the options and the thread before it may fail, so a failed creation is
    // recorded too. The handle then stays null.
    int Create(const CAppWindowOptions& options, platform::WindowHandle) override
    {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        ++m_record->creates;
        m_record->options = options;
        m_creatingThread = platform::CurrentThreadId();
        if (m_record->failCreate)
            return 1;
        // The object's own address serves as a handle that is not null and differs between living
        // windows.
        m_handle = reinterpret_cast<platform::WindowHandle>(this);
        return 0;
    }
    platform::WindowHandle GetHWnd() override { return m_handle; }
    void AddMessageHook(IMessageHook* hook) override
    {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        m_hooks.push_back(hook);
        m_record->hookCount = static_cast<int>(m_hooks.size());
    }
    void RemoveMessageHook(IMessageHook* hook) override
    {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        m_hooks.erase(std::remove(m_hooks.begin(), m_hooks.end(), hook), m_hooks.end());
        m_record->hookCount = static_cast<int>(m_hooks.size());
    }
    // Only queues, from whichever thread calls; the hooks see the message when the application
    // pumps.
    int PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        m_queue.push_back({m_handle, message, wParam, lParam});
        return 0;
    }
    // Runs the hooks on the caller's thread in the order they were added, and the first result
    // other than 0 ends the round.
    std::intptr_t SendMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        std::vector<IMessageHook*> hooks;
        {
            std::lock_guard<std::mutex> lock(m_record->mutex);
            m_record->dispatched.push_back(message);
            // The hooks are called from a copy with the lock released, because a hook may itself
            // post a message or remove a hook, which takes the same lock.
            hooks = m_hooks;
        }
        for (IMessageHook* hook : hooks) {
            if (int r = hook->OnMessage(m_handle, message, wParam, lParam))
                return r;
        }
        return 0;
    }
    void PostQuitMessage(int code) override
    {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        ++m_record->quitPosts;
        m_record->quitCodes.push_back(code);
    }
    void DestroySystemWindow() override
    {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        ++m_record->systemWindowDestroys;
        m_record->destroyedOnCreatingThread = platform::CurrentThreadId() == m_creatingThread;
        m_handle = nullptr;
    }
    // Empties the queue and returns 0 without waiting for more. The lock is dropped around each
    // dispatch, so a message that a hook posts meanwhile is handled in the same call.
    int PumpMessages() override
    {
        for (;;) {
            platform::Message m;
            {
                std::lock_guard<std::mutex> lock(m_record->mutex);
                if (m_queue.empty())
                    return 0;
                m = m_queue.front();
                m_queue.pop_front();
            }
            SendMessage(m.message, m.wParam, m.lParam);
        }
    }

private:
    std::shared_ptr<CFakeWindowRecord> m_record;
    platform::WindowHandle m_handle = nullptr;
    int m_creatingThread = -1;
    std::vector<IMessageHook*> m_hooks;
    std::deque<platform::Message> m_queue;
};

} // namespace orvascoEngine::test
