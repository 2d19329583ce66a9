/*
 * The less frequent paths of the surface lock protocol live here, behind the inline ones of the
 * header: refusing hooks, watches, double locks and fresh blocks of change counts. Change counts
 * come from one process-wide counter, while the current block and the chain of watches belong to
 * each thread. Pixel reading and clipping work on the record's plain fields.
 */
#include "engine/draw/surface_info.h"

#include <algorithm>
#include <atomic>

#include "engine/core/exception.h"
#include "engine/core/sjis_text.h"

namespace orvascoEngine {

namespace {

std::atomic<std::uint64_t> g_changeCounts{0};
// A thread touches the shared counter once per 4096 counts.
constexpr std::uint64_t kChangeCountBlock = 4096;

} // namespace

namespace surface_detail {

constinit thread_local ISurfaceWatch* t_watch = nullptr;
// Both bounds start equal, which reads as a used-up block, so a thread's first request fetches
// one.
constinit thread_local std::uint64_t t_nextCount = 0;
constinit thread_local std::uint64_t t_countsEnd = 0;
// Constant initialisation makes the hook ready before any static surface record is constructed.
constinit CDefaultLockHook g_defaultHook;

std::uint64_t TakeChangeCounts()
{
    // The blocks never overlap, and 0 is never handed out.
    t_nextCount = g_changeCounts.fetch_add(kChangeCountBlock, std::memory_order_relaxed) + 1;
    // One past the last count: the first block hands out 1 to 4096 and ends at 4097, where the
    // second begins.
    t_countsEnd = t_nextCount + kChangeCountBlock;
    return t_nextCount++;
}

} // namespace surface_detail

using surface_detail::t_watch;

// The watches form a chain through their m_below, newest (t_watch) first: nothing to destroy
// when the thread ends, whatever still stands then.
void AddSurfaceWatch(ISurfaceWatch* watch)
{
    if (!watch)
        return;
    watch->m_below = t_watch;
    t_watch = watch;
}

void RemoveSurfaceWatch(ISurfaceWatch* watch)
{
    // Walking the links rather than the watches lets the head and the middle be removed alike. The
    // chain is per thread, so removal must run on the thread that added the watch; one not found
    // changes nothing.
    for (ISurfaceWatch** link = &t_watch; *link; link = &(*link)->m_below)
        if (*link == watch) {
            *link = watch->m_below;
            watch->m_below = nullptr;
            return;
        }
}

CSurfaceInfo::CSurfaceInfo() : m_changeCount(surface_detail::NextChangeCount())
{
    lockHook.Reset(&surface_detail::g_defaultHook);
}

CSurfaceInfo::~CSurfaceInfo()
{
    // Told while the fields can still be read, so that the watch can finish work that depends on
    // this record.
    if (t_watch)
        t_watch->OnSurfaceWrite(*this);
}

int CSurfaceInfo::AskHook(bool onLock)
{
    if (!lockHook.IsValid())
        return 0;
    return onLock ? lockHook->OnLock() : lockHook->OnUnlock();
}

ScopedBlitLocks::Held ScopedBlitLocks::TakeWatched(CSurfaceInfo& destination, CSurfaceInfo& source)
{
    // The constructor has already renewed the change count. Going through Lock would renew it
    // again and tell the watch twice.
    t_watch->OnSurfaceWrite(destination);
    // What the watch did may have changed either record: from here the checks of LockChecked and
    // LockForRead, as a general lock makes them.
    if (destination.LockChecked() != 0) {
        destination.Unlock();
        return Held::Neither;
    }
    return TakeSourceAfter(destination, source);
}

ScopedBlitLocks::Held ScopedBlitLocks::TakeGeneral(CSurfaceInfo& destination, CSurfaceInfo& source)
{
    if (destination.Lock() != 0) {
        // A refused lock still sets the flag; without this Unlock the next Lock would throw.
        destination.Unlock();
        return Held::Neither;
    }
    return TakeSourceAfter(destination, source);
}

ScopedBlitLocks::Held ScopedBlitLocks::TakeSourceAfter(CSurfaceInfo& destination, CSurfaceInfo& source)
{
    int result;
    try {
        result = source.LockForRead();
    } catch (...) {
        // LockForRead throws when the source is already locked, as when both arguments are the
        // same record. The caller's constructor then never completes, so no destructor would
        // release the destination.
        destination.Unlock();
        throw;
    }
    if (result != 0) {
        source.Unlock();
        destination.Unlock();
        return Held::Neither;
    }
    return Held::Both;
}

void ScopedBlitLocks::ReleaseGeneral(CSurfaceInfo& destination, CSurfaceInfo& source)
{
    source.Unlock();
    destination.Unlock();
}

void CSurfaceInfo::ThrowDoubleLock() { throw OTL::CRuntimeException(SJIS("２重Lock(CSurfaceInfo::Lock)")); }

void CSurfaceInfo::ThrowDoubleUnlock() { throw OTL::CRuntimeException(SJIS("２重UnlockCSurfaceInfo::Unlock")); }

void CSurfaceInfo::Init(void* pixelMemory, int rowPitch, const Size* size, SurfaceType layout)
{
    // Told while the old description still stands.
    MarkChanged();
    pixels = static_cast<std::uint8_t*>(pixelMemory);
    pitch = rowPitch;
    width = size ? size->width : 0;
    height = size ? size->height : 0;
    type = layout;
    initialised = true;
}

namespace {

// The low bits stay zero, so white 0xFFFF reads as 0xF8FCF8.
std::uint32_t Color565(std::uint32_t w) { return ((w >> 8) & 0xF8) << 16 | ((w >> 3) & 0xFC) << 8 | ((w << 3) & 0xFF); }
// Green has five bits here, so white 0x7FFF reads as 0xF8F8F8.
std::uint32_t Color555(std::uint32_t w) { return ((w >> 7) & 0xF8) << 16 | ((w >> 2) & 0xF8) << 8 | ((w << 3) & 0xFF); }

} // namespace

int CSurfaceInfo::GetPixel(int x, int y, std::uint32_t* out)
{
    ScopedSurfaceLock lock(*this, SurfaceAccess::Read);
    if (!lock.Locked())
        return 1;
    // Checked under the lock, so an unlockable surface answers 1 even for a position outside it.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return -1;
    const std::uint8_t* p = CellAt(x, y);
    const auto word = [p] { return static_cast<std::uint32_t>(p[0] | p[1] << 8); };
    switch (type) {
    case Palette8: *out = 0; return 0;
    case RGB565: *out = Color565(word()); return 0;
    case RGB555: *out = Color555(word()); return 0;
    case RGB888: case XRGB8888: *out = p[2] << 16 | p[1] << 8 | p[0]; return 0;
    case BGR888: case XBGR8888: *out = p[0] << 16 | p[1] << 8 | p[2]; return 0;
    // Alpha is the low four bits of the third byte, moved up: 0x0F reads as 0xF0.
    case ARGB4565: *out = ((p[2] << 4) & 0xFFu) << 24 | Color565(word()); return 0;
    case ARGB4555: *out = ((p[2] << 4) & 0xFFu) << 24 | Color555(word()); return 0;
    case ARGB8888: *out = static_cast<std::uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]; return 0;
    case ABGR8888: *out = static_cast<std::uint32_t>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2]; return 0;
    default: *out = 0; return -2;
    }
}

Rect CSurfaceInfo::ClipRect(const Rect* rect) const
{
    const Rect in = rect ? *rect : Rect{0, 0, width, height};
    // On a 100 x 50 surface, {-10, 5, 120, 60} becomes {0, 5, 100, 50}. A rectangle wholly to the
    // right, {110, 5, 120, 10}, comes out with left 110 and right 100, so test for emptiness with
    // left >= right.
    return Rect{std::max(in.left, 0), std::max(in.top, 0), std::min(in.right, width), std::min(in.bottom, height)};
}

} // namespace orvascoEngine
