// The engine's locks: the recursive, owner-aware critical section and the scope object
// through which code enters it.
#pragma once

#include <atomic>

#include "platform/sync.h"

namespace orvascoEngine {

// Ends the process for a misuse found where no exception may leave (a destructor). Tests
// may replace the handler; the default one prints the text and aborts.
using FatalHandler = void (*)(const char* text);
[[noreturn]] void DefaultFatalHandler(const char* text);
void SetFatalHandler(FatalHandler handler);
void Fatal(const char* text);

class ILockObject {
public:
    virtual void Enter() = 0;
    virtual void Leave() = 0;
    virtual bool IsLockedByThisThread() const = 0;
    virtual ~ILockObject() = default;
};

class CCriticalSection : public ILockObject {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    // A lock still entered at destruction is a misuse that ends the process.
    ~CCriticalSection() override;

    void Enter() override;
    // Enters only when no other thread holds the lock; true when entered.
    bool TryEnter();
    // Throws CRuntimeException when the lock is not entered, or is held by another thread.
    void Leave() override;
    bool IsLockedByThisThread() const override;

    // How many Enters are not yet matched (meaningful to the owner only).
    int GetEntryCount() const { return m_count.load(std::memory_order_relaxed); }

private:
    platform::RecursiveMutex m_mutex;
    // Written only by the holder; read by any thread to test ownership.
    std::atomic<int> m_owner{-1};
    std::atomic<int> m_count{0};
};

// Enters a lock for a scope and leaves it as often as the scope entered it, also when an
// exception passes through.
class CScopedLock {
public:
    explicit CScopedLock(ILockObject& lock) : m_lock(&lock)
    {
        m_lock->Enter();
        m_entries = 1;
    }
    explicit CScopedLock(ILockObject* lock) : CScopedLock(*lock) {}
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;
    ~CScopedLock()
    {
        while (m_entries > 0) {
            --m_entries;
            m_lock->Leave();
        }
    }

    void Unlock()
    {
        if (m_entries > 0) {
            --m_entries;
            m_lock->Leave();
        }
    }
    void Relock()
    {
        m_lock->Enter();
        ++m_entries;
    }
    int GetEntries() const { return m_entries; }

private:
    ILockObject* m_lock;
    int m_entries = 0;
};

} // namespace orvascoEngine
