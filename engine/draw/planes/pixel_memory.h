// Pixel memory for planes and DIBs, taken from a pool of blocks that planes let go of before.
// A screen that comes up (a map state, a panel) makes many planes the size of those the screen
// before it released; a fresh block costs the kernel's page faults on its first touch, a
// reused one does not. The pool holds at most kMaxHeldBytes; blocks under kMinPooledBytes
// are left to the allocator.
//
// Use: CPixelMemory memory; memory.Allocate(bytes, zero) then memory.get(); reset() or the
// destructor gives the block back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace orvascoEngine {

class CPixelMemoryPool {
public:
    static constexpr std::size_t kMaxHeldBytes = 32u << 20;
    static constexpr std::size_t kMinPooledBytes = 16u << 10;
    // Every block starts on a multiple of this (a cache line, and the widest blit row).
    static constexpr std::size_t kAlignment = 64;

    // The process's pool; it lives until the process ends, so a plane destroyed late still
    // has it to give its block back to.
    static CPixelMemoryPool& Instance();

    // A block of at least bytes, aligned to kAlignment, zeroed when zero is set (otherwise its bytes are whatever the
    // last user left); null when no memory can be had. *capacity receives the block's size.
    std::uint8_t* Take(std::size_t bytes, bool zero, std::size_t* capacity);
    // Gives a block from Take back: kept for reuse while the pool has room, freed otherwise.
    void Give(std::uint8_t* block, std::size_t capacity);
    // Frees every block held.
    void Drop();

    struct Counts {
        std::size_t taken = 0;   // blocks handed out
        std::size_t reused = 0;  // of them, blocks that came from the pool
        std::size_t heldBlocks = 0;
        std::size_t heldBytes = 0;
    };
    Counts GetCounts() const;

private:
    CPixelMemoryPool() = default;

    struct Block {
        std::uint8_t* data;
        std::size_t capacity;
    };
    mutable std::mutex m_lock;
    std::vector<Block> m_held;
    std::size_t m_heldBytes = 0;
    std::size_t m_taken = 0;
    std::size_t m_reused = 0;
};

// One block of pixel memory, owned; given back to the pool when reset or destroyed.
class CPixelMemory {
public:
    CPixelMemory() = default;
    ~CPixelMemory() { reset(); }
    CPixelMemory(const CPixelMemory&) = delete;
    CPixelMemory& operator=(const CPixelMemory&) = delete;
    // The block changes hands (a picture decoded by a worker becomes a plane's memory); the
    // moved-from one holds none.
    CPixelMemory(CPixelMemory&& other) noexcept : m_data(other.m_data), m_capacity(other.m_capacity)
    {
        other.m_data = nullptr;
        other.m_capacity = 0;
    }
    CPixelMemory& operator=(CPixelMemory&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_data = other.m_data;
            m_capacity = other.m_capacity;
            other.m_data = nullptr;
            other.m_capacity = 0;
        }
        return *this;
    }

    // Lets the held block go first; false when no memory can be had.
    bool Allocate(std::size_t bytes, bool zero);
    void reset();
    std::uint8_t* get() const { return m_data; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_capacity = 0;
};

} // namespace orvascoEngine
