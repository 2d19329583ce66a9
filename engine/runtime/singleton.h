// Engine singletons and the process-wide locks. A singleton is created on first use; while
// the multi-thread flag is set (from process start-up until every thread has ended) its
// creation and destruction happen under its class's own creation lock, with a second check.
#pragma once

#include <atomic>

#include "engine/runtime/critical_section.h"

namespace orvascoEngine {

// Set by the start-up record before any thread starts, cleared after all threads ended.
bool IsMultiThread();
void SetMultiThread(bool on);

// The singleton classes that have a creation lock, in the order their locks are built.
enum class SingletonLock {
    StartupHooks,
    PerThreadMapList,
    ThreadRegistry,
    AppManager,
    ObjectCreater,
    ThreadWindowMap,
    ImeSwitch,
    CpuFeatureProbe,
};

// The creation lock of a singleton class.
CCriticalSection& SingletonCreationLock(SingletonLock which);
// The lock of the COM initialisation counters.
CCriticalSection& ComInitializerLock();
// The lock held for the whole creation of the main window.
CCriticalSection& WindowCreationLock();

// The holder of one lazily created singleton. Declare it as a function-local static so
// that it is built before its first user and outlives every global built after it.
template <class T>
class CSingletonHolder {
public:
    explicit CSingletonHolder(SingletonLock lock) : m_lock(lock) {}
    CSingletonHolder(const CSingletonHolder&) = delete;
    CSingletonHolder& operator=(const CSingletonHolder&) = delete;
    ~CSingletonHolder() { Destroy(); }

    T* Get()
    {
        T* p = m_instance.load(std::memory_order_acquire);
        if (p)
            return p;
        if (!IsMultiThread())
            return Create();
        CScopedLock lock(SingletonCreationLock(m_lock));
        p = m_instance.load(std::memory_order_acquire);
        return p ? p : Create();
    }

    // Whether the instance exists now (without creating it).
    bool Exists() const { return m_instance.load(std::memory_order_acquire) != nullptr; }

    void Destroy()
    {
        if (!IsMultiThread()) {
            delete m_instance.exchange(nullptr, std::memory_order_acq_rel);
            return;
        }
        CScopedLock lock(SingletonCreationLock(m_lock));
        delete m_instance.exchange(nullptr, std::memory_order_acq_rel);
    }

private:
    T* Create()
    {
        T* p = new T();
        m_instance.store(p, std::memory_order_release);
        return p;
    }

    std::atomic<T*> m_instance{nullptr};
    SingletonLock m_lock;
};

} // namespace orvascoEngine
