#include "engine/draw/planes/pixel_memory.h"

#include <pthread.h>

#include <cstdlib>
#include <cstring>

#include <sanitizer/asan_interface.h>

namespace orvascoEngine {
namespace {

// Blocks start on a 64-byte line, so the widest blit rows read and write whole lines from a
// plane's first byte (the allocator gives large blocks 16 bytes past a line). The allocator's
// own pointer sits in the word just before the block; calloc keeps a large fresh block's
// zeroing to the kernel's untouched pages.
void* RawTake(std::size_t bytes, bool zero)
{
    const std::size_t whole = bytes + CPixelMemoryPool::kAlignment;
    if (whole < bytes)
        return nullptr;
    void* raw = zero ? std::calloc(whole, 1) : std::malloc(whole);
    if (!raw)
        return nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(raw);
    // At least one word past raw: the allocator aligns to at least a word.
    const std::uintptr_t aligned = (at + CPixelMemoryPool::kAlignment) & ~std::uintptr_t{CPixelMemoryPool::kAlignment - 1};
    std::memcpy(reinterpret_cast<void*>(aligned - sizeof(void*)), &raw, sizeof(void*));
    return reinterpret_cast<void*>(aligned);
}

void RawFree(std::uint8_t* data)
{
    if (!data)
        return;
    void* raw = nullptr;
    std::memcpy(&raw, data - sizeof(void*), sizeof(void*));
    std::free(raw);
}

void FreeHeld(std::uint8_t* data, std::size_t capacity)
{
    ASAN_UNPOISON_MEMORY_REGION(data, capacity);
    RawFree(data);
}

} // namespace

CPixelMemoryPool& CPixelMemoryPool::Instance()
{
    static CPixelMemoryPool* pool = [] {
        auto* made = new CPixelMemoryPool();
        // Workers take and give blocks too (the picture store's): the lock is held across a
        // fork, so the forked child never finds it held by a thread it does not have.
        pthread_atfork([] { Instance().m_lock.lock(); }, [] { Instance().m_lock.unlock(); },
                       [] { Instance().m_lock.unlock(); });
        return made;
    }();
    return *pool;
}

namespace {
// Made while the program starts, before any thread: made on a worker's first use instead, a
// fork by another thread meanwhile would leave the child waiting for ever for a making whose
// thread it does not have.
[[maybe_unused]] const bool g_poolMadeAtStart = (CPixelMemoryPool::Instance(), true);
} // namespace

std::uint8_t* CPixelMemoryPool::Take(std::size_t bytes, bool zero, std::size_t* capacity)
{
    if (bytes == 0)
        bytes = 1;
    if (bytes >= kMinPooledBytes) {
        std::unique_lock<std::mutex> guard(m_lock);
        // The closest fit that wastes at most a quarter of the request.
        std::size_t best = m_held.size();
        for (std::size_t i = 0; i < m_held.size(); ++i) {
            const std::size_t size = m_held[i].capacity;
            if (size >= bytes && size - bytes <= bytes / 4 && (best == m_held.size() || size < m_held[best].capacity))
                best = i;
        }
        if (best != m_held.size()) {
            const Block block = m_held[best];
            m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(best));
            m_heldBytes -= block.capacity;
            ++m_taken;
            ++m_reused;
            guard.unlock();
            ASAN_UNPOISON_MEMORY_REGION(block.data, block.capacity);
            if (zero)
                std::memset(block.data, 0, bytes);
            *capacity = block.capacity;
            return block.data;
        }
    }
    auto* data = static_cast<std::uint8_t*>(RawTake(bytes, zero));
    if (!data)
        return nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_taken;
    }
    *capacity = bytes;
    return data;
}

void CPixelMemoryPool::Give(std::uint8_t* block, std::size_t capacity)
{
    if (!block)
        return;
    if (capacity < kMinPooledBytes || capacity > kMaxHeldBytes) {
        RawFree(block);
        return;
    }
    // A held block is out of bounds until it is taken again, so that a plane still drawing
    // into memory it let go of is caught under the address sanitizer.
    ASAN_POISON_MEMORY_REGION(block, capacity);
    std::vector<Block> freed;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_held.push_back({block, capacity});
        m_heldBytes += capacity;
        // The oldest blocks go first: the newest are the likeliest to match the next screen.
        std::size_t drop = 0;
        while (m_heldBytes > kMaxHeldBytes) {
            m_heldBytes -= m_held[drop].capacity;
            freed.push_back(m_held[drop]);
            ++drop;
        }
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    for (const Block& held : freed)
        FreeHeld(held.data, held.capacity);
}

void CPixelMemoryPool::Drop()
{
    std::vector<Block> held;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        held.swap(m_held);
        m_heldBytes = 0;
    }
    for (const Block& block : held)
        FreeHeld(block.data, block.capacity);
}

CPixelMemoryPool::Counts CPixelMemoryPool::GetCounts() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return {m_taken, m_reused, m_held.size(), m_heldBytes};
}

bool CPixelMemory::Allocate(std::size_t bytes, bool zero)
{
    reset();
    m_data = CPixelMemoryPool::Instance().Take(bytes, zero, &m_capacity);
    return m_data != nullptr;
}

void CPixelMemory::reset()
{
    if (m_data)
        CPixelMemoryPool::Instance().Give(m_data, m_capacity);
    m_data = nullptr;
    m_capacity = 0;
}

} // namespace orvascoEngine
