/*
 * Implements a recursive lock that records its holder, and the process-wide handler for misuse
 * that cannot be thrown. Enter and TryEnter take the mutex before they write owner and count, and
 * Leave updates both before it unlocks, so the fields change only while the mutex is held. A null
 * handler passed to SetFatalHandler brings the default back.
 */
#include "engine/runtime/critical_section.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/exception.h"
#include "engine/core/sjis_text.h"
#include "platform/text_encoding.h"
#include "platform/thread.h"

namespace orvascoEngine {

namespace {

std::atomic<FatalHandler> g_fatalHandler{&DefaultFatalHandler};

} // namespace

void DefaultFatalHandler(const char* text)
{
    std::fprintf(stderr, "fatal: %s\n", platform::Cp932ToUtf8(text).c_str());
    std::abort();
}

void SetFatalHandler(FatalHandler handler)
{
    g_fatalHandler.store(handler ? handler : &DefaultFatalHandler);
}

void Fatal(const char* text)
{
    g_fatalHandler.load()(text);
}

CCriticalSection::~CCriticalSection()
{
    int count = m_count.load(std::memory_order_relaxed);
    if (count == 0)
        return;
    Fatal(SJIS("CCriticalSectionをEnterした回数だけLeaveしないまま終了している").c_str());
    // A handler that returns (a test's) gets the mutex released before it is destroyed.
    if (IsLockedByThisThread()) {
        while (count-- > 0)
            m_mutex.Unlock();
    }
}

void CCriticalSection::Enter()
{
    m_mutex.Lock();
    m_owner.store(platform::CurrentThreadId(), std::memory_order_relaxed);
    m_count.fetch_add(1, std::memory_order_relaxed);
}

bool CCriticalSection::TryEnter()
{
    if (!m_mutex.TryLock())
        return false;
    m_owner.store(platform::CurrentThreadId(), std::memory_order_relaxed);
    m_count.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void CCriticalSection::Leave()
{
    // Only the holder may leave: unlocking a mutex held by another thread is undefined.
    if (m_count.load(std::memory_order_relaxed) == 0 || !IsLockedByThisThread())
        throw OTL::CRuntimeException(SJIS("CCriticalSectionをEnterしていないのにLeaveしている"));
    // fetch_sub returns the count before the subtraction, so 1 means the last Leave. The owner is
    // cleared before the unlock; cleared after it, the store could overwrite the id of the next
    // holder.
    if (m_count.fetch_sub(1, std::memory_order_relaxed) == 1)
        m_owner.store(-1, std::memory_order_relaxed);
    m_mutex.Unlock();
}

bool CCriticalSection::IsLockedByThisThread() const
{
    // Relaxed order is enough: a thread can find its own id here only if it stored it itself.
    return m_owner.load(std::memory_order_relaxed) == platform::CurrentThreadId();
}

} // namespace orvascoEngine
