// Process start-up: the start-up record that the process entry keeps while the application
// runs, and the lists of hooks run at start and at exit.
#pragma once

#include <string>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "engine/runtime/critical_section.h"

namespace orvascoEngine {

class CStartupHooks {
public:
    // Created on first use (also during static initialisation, before the entry runs).
    static CStartupHooks* GetInstance();
    static void DestroyInstance();

    void AddStartHook(const ref_ptr<hook_function>& hook);
    void AddExitHook(const ref_ptr<hook_function>& hook);
    // Each list runs from first to last; a hook cannot stop the walk.
    void RunStartHooks();
    void RunExitHooks();

private:
    std::vector<ref_ptr<hook_function>> m_start;
    std::vector<ref_ptr<hook_function>> m_exit;
    CCriticalSection m_lock;
};

// The start-up record: one per process, a local of the process entry. Constructed before
// any engine thread starts; destroyed after the application thread has ended.
class CAppStartup {
public:
    // Publishes the record, sets the multi-thread flag, enters the main thread in the thread
    // map without an object and runs the start hooks.
    CAppStartup();
    CAppStartup(const CAppStartup&) = delete;
    CAppStartup& operator=(const CAppStartup&) = delete;
    // Waits for every engine thread and job, clears the flag and runs the exit hooks.
    ~CAppStartup();

    // The published record, or null outside the process entry.
    static CAppStartup* GetCurrent();

    // The executable's path in system text, and its mutex-name form (every '/' and '\'
    // replaced by '?').
    static std::string GetModulePath();
    static std::string GetModuleMutexName();
};

} // namespace orvascoEngine
