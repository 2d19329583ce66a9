// Surface memory: one description of a block of pixels, its lock protocol, the single-pixel
// read, and the entry points of the blit and effect dispatch.
//
// Use: the owner of the pixels fills a CSurfaceInfo with Init (or field by field, then sets
// `initialised`) and keeps `colorKey` and `fillColor` up to date. Whoever touches the pixels
// brackets the access with Lock/Unlock, or better with ScopedSurfaceLock, which also releases
// a refused lock at once (a refused Lock still marks the record locked). A second Lock of a
// locked record throws OTL::CRuntimeException: never lock a surface you are blitting from or to.
// The record never allocates or frees pixels. Every record carries a change count, new whenever
// its pixels may have changed (a lock for writing, new memory, a drawing context's write): the
// display compares it to know whether a picture drawn from the surface can have changed. A lock
// only for reading (LockForRead, ScopedSurfaceLock's read form) leaves it alone.
#pragma once

#include <cstdint>

#include "engine/core/ref_ptr.h"
#include "engine/draw/blit_types.h"
#include "engine/draw/geometry.h"
#include "engine/draw/surface_type.h"

namespace orvascoEngine {

class ISurfaceLock {
public:
    virtual int Lock() = 0;
    virtual int Unlock() = 0;
    virtual ~ISurfaceLock() = default;
};

// Asked by Lock and Unlock after the state checks; 0 lets the caller touch the pixels.
class ISurfaceLockHook {
public:
    virtual int OnLock() = 0;
    virtual int OnUnlock() = 0;
    virtual ~ISurfaceLockHook() = default;
};

class CDefaultLockHook : public ISurfaceLockHook {
public:
    int OnLock() override { return 0; }
    int OnUnlock() override { return 0; }
};

// For memory that cannot be reached: every Lock and Unlock answers 1.
class CRefusingLockHook : public ISurfaceLockHook {
public:
    int OnLock() override { return 1; }
    int OnUnlock() override { return 1; }
};

class CSurfaceInfo;

// Told, on its own thread, before the pixels of any surface may change (MarkChanged), when a
// surface record goes away, and before a surface is locked for reading. The display's back
// plane watches, to carry out the draws it holds back before what they read or write changes
// and before anyone reads it.
class ISurfaceWatch {
public:
    virtual void OnSurfaceWrite(CSurfaceInfo& surface) = 0;
    virtual void OnSurfaceRead(CSurfaceInfo& surface) = 0;

protected:
    ~ISurfaceWatch() = default;

private:
    friend void AddSurfaceWatch(ISurfaceWatch* watch);
    friend void RemoveSurfaceWatch(ISurfaceWatch* watch);
    // The watch added before this one on its thread, while this one stands.
    ISurfaceWatch* m_below = nullptr;
};

// Adds a watch on the calling thread, and removes it: the newest watch that stands is the one
// told. A watch is removed wherever it stands, so that two displays on one thread may go in
// either order and the one told is always one that lives.
void AddSurfaceWatch(ISurfaceWatch* watch);
void RemoveSurfaceWatch(ISurfaceWatch* watch);

// What the lock protocol reads on every lock, kept here so that a blit's locks are inline.
namespace surface_detail {
extern constinit thread_local ISurfaceWatch* t_watch;
// The calling thread's block of change counts: next to hand out, and the end of the block.
extern constinit thread_local std::uint64_t t_nextCount;
extern constinit thread_local std::uint64_t t_countsEnd;
// A new block for the calling thread; its first count.
std::uint64_t TakeChangeCounts();
// The hook every record starts with, known by its address.
extern CDefaultLockHook g_defaultHook;

// Unique among all records and all changes of the process: threads take counts from blocks
// of their own, so that a lock pays no locked add.
inline std::uint64_t NextChangeCount()
{
    if (t_nextCount == t_countsEnd) [[unlikely]]
        return TakeChangeCounts();
    return t_nextCount++;
}
} // namespace surface_detail

// Final, so that the blits call Lock and Unlock directly.
class CSurfaceInfo final : public ISurfaceLock {
public:
    CSurfaceInfo();
    ~CSurfaceInfo() override;

    // -1 without memory; throws on a second Lock; otherwise the hook's answer (the record stays
    // locked even when the hook refuses). Counts as a change of the pixels.
    int Lock() override
    {
        if (!initialised)
            return -1;
        // Told before the record is locked: the watch may still read it.
        if (!locked)
            MarkChanged();
        return LockChecked();
    }
    // Lock for a caller that only reads the pixels: the change count stays.
    int LockForRead()
    {
        if (!initialised)
            return -1;
        if (!locked && surface_detail::t_watch)
            surface_detail::t_watch->OnSurfaceRead(*this);
        return LockChecked();
    }
    // -1 without memory; throws when not locked; otherwise the hook's answer.
    int Unlock() override
    {
        if (!initialised)
            return -1;
        if (!locked)
            ThrowDoubleUnlock();
        locked = false;
        return lockHook.get() == &surface_detail::g_defaultHook ? 0 : AskHook(false);
    }

    // Stores the memory description and marks the record initialised. size may be null (0 x 0).
    void Init(void* pixels, int pitch, const Size* size, SurfaceType type);

    // Gives the record a new change count and tells the thread's watch: called before pixels
    // are written without a lock, or before the memory is let go.
    void MarkChanged()
    {
        m_changeCount = surface_detail::NextChangeCount();
        if (surface_detail::t_watch)
            surface_detail::t_watch->OnSurfaceWrite(*this);
    }
    // Unique among all records and all changes of the process.
    std::uint64_t ChangeCount() const { return m_changeCount; }

    // 0 and the colour 0xAARRGGBB in *out; -1 outside the surface, -2 for a type without a
    // colour reading (0 written), 1 when the surface cannot be locked (out untouched).
    int GetPixel(int x, int y, std::uint32_t* out);

    // rect (or the whole surface when null) cut to (0, 0, width, height); may come out empty.
    Rect ClipRect(const Rect* rect) const;

    int GetBytesPerPixel() const { return GetSurfaceCellBytes(type); }
    int GetBpp() const { return GetSurfaceBpp(type); }

    void SetLockHook(const ref_ptr<ISurfaceLockHook>& hook) { lockHook = hook; }

    // Address of cell (x, y); no bounds check.
    std::uint8_t* CellAt(int x, int y) const
    {
        return pixels + static_cast<std::intptr_t>(y) * pitch + static_cast<std::intptr_t>(x) * GetBytesPerPixel();
    }

    // Rectangle blit of `source` onto this surface (blit_dispatch.cpp). Results: 0 an instance
    // ran (or a same-type pair has none), 1 no such kind or a surface could not be locked,
    // 2 no instance for the pair. Both surfaces must be unlocked on entry.
    int GeneralBlitDispatch(int kind, CSurfaceInfo& source, const BlitParams* params, const void* extra);

    // In-place effect on a rectangle of this surface (effects.cpp). Results: 0 done (also for
    // layouts without effects), 1 kind above 5 or not lockable.
    int GeneralEffectDispatch(int kind, const Rect* rect, const void* param);

    // Plain fields, set by the owner of the memory.
    bool initialised = false;
    std::uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    bool locked = false;
    SurfaceType type = SurfaceNone;
    std::uint32_t colorKey = 0;   // 0x00RRGGBB, or 0xAARRGGBB when read from a pixel
    std::uint32_t fillColor = 0;  // 0xAARRGGBB; RGB layouts use the low 24 bits
    ref_ptr<ISurfaceLockHook> lockHook;

private:
    friend class ScopedBlitLocks;

    // Unlocked, with memory and on the default hook: what a lock would check, all of it true.
    bool PlainUnlocked() const
    {
        return initialised && !locked && lockHook.get() == &surface_detail::g_defaultHook;
    }
    int LockChecked()
    {
        if (locked)
            ThrowDoubleLock();
        locked = true;
        return lockHook.get() == &surface_detail::g_defaultHook ? 0 : AskHook(true);
    }
    // The answer of a hook other than the default one.
    int AskHook(bool onLock);
    [[noreturn]] static void ThrowDoubleLock();
    [[noreturn]] static void ThrowDoubleUnlock();

    std::uint64_t m_changeCount;
};

enum class SurfaceAccess { Write, Read };

// Locks a surface for one scope. A refused Lock is answered with Unlock at once, as the lock
// protocol asks; a granted one is released by the destructor, also when an exception leaves.
class ScopedSurfaceLock {
public:
    // Inline always: a small blit's two locks are most of its cost.
    [[gnu::always_inline]] explicit ScopedSurfaceLock(CSurfaceInfo& surface, SurfaceAccess access = SurfaceAccess::Write)
        : m_surface(surface), m_result(access == SurfaceAccess::Read ? surface.LockForRead() : surface.Lock())
    {
        if (m_result != 0)
            m_surface.Unlock();
    }
    ~ScopedSurfaceLock()
    {
        if (m_result == 0)
            m_surface.Unlock();
    }
    ScopedSurfaceLock(const ScopedSurfaceLock&) = delete;
    ScopedSurfaceLock& operator=(const ScopedSurfaceLock&) = delete;

    bool Locked() const { return m_result == 0; }
    int Result() const { return m_result; }

private:
    CSurfaceInfo& m_surface;
    int m_result;
};

// The two locks of a blit: the destination's for writing, then the source's for reading, as two
// ScopedSurfaceLocks in that order take them (the watch told of each before its lock, a record
// locked on entry throws, a refused lock answered at once), released in reverse order. Most
// blits go between two distinct unlocked records on the default hook with no watch to tell or
// a watch that does nothing: there the pair is the checks, the destination's change count and
// the two flags, and releasing it is clearing the flags.
class ScopedBlitLocks {
public:
    // Inline always: for a small blit the locks are a good part of its cost.
    [[gnu::always_inline]] ScopedBlitLocks(CSurfaceInfo& destination, CSurfaceInfo& source)
        : m_destination(destination), m_source(source)
    {
        if (&destination != &source && destination.PlainUnlocked() && source.PlainUnlocked()) [[likely]] {
            destination.m_changeCount = surface_detail::NextChangeCount();
            if (surface_detail::t_watch) [[unlikely]] {
                m_held = TakeWatched(destination, source);
                return;
            }
            destination.locked = true;
            source.locked = true;
            m_held = Held::Plain;
            return;
        }
        m_held = TakeGeneral(destination, source);
    }
    ~ScopedBlitLocks()
    {
        if (m_held == Held::Plain) [[likely]] {
            m_source.locked = false;
            m_destination.locked = false;
        } else if (m_held == Held::Both) {
            ReleaseGeneral(m_destination, m_source);
        }
    }
    ScopedBlitLocks(const ScopedBlitLocks&) = delete;
    ScopedBlitLocks& operator=(const ScopedBlitLocks&) = delete;

    // Whether the constructor above would take the pair the plain way without a call: two
    // distinct records, unlocked, with memory, on the default hook, no watch on this thread to
    // tell, and a change count left in the thread's block.
    static bool TakesPlain(const CSurfaceInfo& destination, const CSurfaceInfo& source)
    {
        return &destination != &source && destination.PlainUnlocked() && source.PlainUnlocked() &&
               !surface_detail::t_watch && surface_detail::t_nextCount != surface_detail::t_countsEnd;
    }
    // Takes a pair that TakesPlain has just answered for, with nothing run in between: the
    // destination's change count and the two flags, as the constructor above takes it.
    struct CheckedPlain {};
    [[gnu::always_inline]] ScopedBlitLocks(CheckedPlain, CSurfaceInfo& destination, CSurfaceInfo& source)
        : m_destination(destination), m_source(source), m_held(Held::Plain)
    {
        destination.m_changeCount = surface_detail::t_nextCount++;
        destination.locked = true;
        source.locked = true;
    }

    bool Locked() const { return m_held != Held::Neither; }

private:
    enum class Held : std::uint8_t { Neither, Plain, Both };
    // Static, so that the pair itself stays in registers. The destination counted already: the
    // watch told, then as Lock and LockForRead go on.
    static Held TakeWatched(CSurfaceInfo& destination, CSurfaceInfo& source);
    // Any other case: Lock, then LockForRead, each refused lock answered with Unlock at once.
    static Held TakeGeneral(CSurfaceInfo& destination, CSurfaceInfo& source);
    // The source's lock for reading, the destination held: released again if the source throws.
    static Held TakeSourceAfter(CSurfaceInfo& destination, CSurfaceInfo& source);
    static void ReleaseGeneral(CSurfaceInfo& destination, CSurfaceInfo& source);

    CSurfaceInfo& m_destination;
    CSurfaceInfo& m_source;
    Held m_held;
};

} // namespace orvascoEngine
