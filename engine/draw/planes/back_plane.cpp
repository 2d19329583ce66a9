/*
 * Records the draws made on a plane and puts off running them for as long as they repeat the
 * previous frame's draws one for one. The first draw that differs, a write to a kept draw's
 * source, or an outside access to the plane itself makes CarryOut run the kept draws in order, and
 * later draws of that frame run at once. EndFrame decides whether the picture changed: a repeated
 * frame is run once and compared with a copy, and if nothing moved, further repeats are not run at
 * all. Draws therefore hold copies of their arguments, and m_running keeps the plane's own drawing
 * from being taken for outside access.
 */
#include "engine/draw/planes/back_plane.h"

#include <cstring>

namespace orvascoEngine {

namespace {

// The low byte of the int at extra + index ints, as the dispatch reads it.
std::int32_t ExtraByte(const void* extra, int index)
{
    // Copied with memcpy because extra need not be aligned for an int. Index 1 reads bytes 4 to 7,
    // and a value of 0x1FF comes back as 0xFF.
    std::int32_t value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(extra) + 4 * index, sizeof value);
    return value & 0xFF;
}

// Clears a flag however the scope is left.
class CRunning {
public:
    // Does not nest: the destructor sets the flag to false rather than to its former value, so an
    // inner one would end the outer one's cover early.
    explicit CRunning(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CRunning() { m_flag = false; }
    CRunning(const CRunning&) = delete;
    CRunning& operator=(const CRunning&) = delete;

private:
    bool& m_flag;
};

} // namespace

CBackPlane::CBackPlane(IPlaneDisplay* owner) : CFastPlane(owner) { AddSurfaceWatch(this); }

CBackPlane::~CBackPlane()
{
    // Draws kept back are dropped: the plane goes.
    m_frame.clear();
    // Emptied before the watch is removed, so a notice arriving in between finds nothing to carry
    // out.
    ForgetKeptSources();
    m_deferred = false;
    RemoveSurfaceWatch(this);
}

// Takes down the source's state as well as its address, since the same surface may hold other
// pixels, another size or another key by the next frame. source is dereferenced, so callers turn
// null away first.
void CBackPlane::ReadSource(Draw& draw, CSurfaceInfo* source)
{
    draw.source = source;
    draw.sourceChange = source->ChangeCount();
    draw.sourcePixels = source->pixels;
    draw.sourcePitch = source->pitch;
    draw.sourceWidth = source->width;
    draw.sourceHeight = source->height;
    draw.sourceType = source->type;
    draw.sourceKey = source->colorKey;
}

int CBackPlane::Blt(int kind, CSurfaceInfo* source, const BlitParams* params, const void* extra)
{
    if (!source)
        return IPlaneSurface::Blt(kind, source, params, extra);
    Draw draw;
    draw.op = Op::Blit;
    draw.kind = kind;
    ReadSource(draw, source);
    if (params) {
        draw.hasParams = true;
        draw.hasPoint = params->dstPoint != nullptr;
        draw.hasSize = params->dstSize != nullptr;
        draw.hasSrcRect = params->srcRect != nullptr;
        draw.hasClip = params->clipRect != nullptr;
        // The values are copied, not the pointers, because the draw may run long after the
        // caller's structures are gone.
        if (draw.hasPoint)
            draw.point = *params->dstPoint;
        if (draw.hasSize)
            draw.size = *params->dstSize;
        if (draw.hasSrcRect)
            draw.srcRect = *params->srcRect;
        if (draw.hasClip)
            draw.clip = *params->clipRect;
        draw.basePoint = params->basePoint;
    }
    // Only these kinds have their extra copied; for any other kind Run passes null.
    if (extra && (IsLevelBlitKind(kind) || IsRatioBlitKind(kind) || IsDualFactorBlitKind(kind))) {
        draw.hasExtra = true;
        draw.extra[0] = ExtraByte(extra, 0);
        if (IsDualFactorBlitKind(kind))
            draw.extra[1] = ExtraByte(extra, 1);
    }
    return Take(draw);
}

int CBackPlane::MorphBlt(int kind, CSurfaceInfo* source, const MorphParams* params, const void* extra)
{
    if (!source)
        return IPlaneSurface::MorphBlt(kind, source, params, extra);
    Draw draw;
    draw.op = Op::Morph;
    draw.kind = kind;
    ReadSource(draw, source);
    // An index rather than a pointer, because m_frame.points may move in memory as later draws add
    // to it.
    draw.pointsAt = m_frame.points.size();
    if (params) {
        draw.hasParams = true;
        draw.hasClip = params->clipRect != nullptr;
        if (draw.hasClip)
            draw.clip = *params->clipRect;
        draw.flag = params->flag;
        draw.count = params->count;
        const std::size_t n = params->count > 0 ? static_cast<std::size_t>(params->count) : 0;
        draw.hasSrcPoints = params->srcPoints != nullptr;
        draw.hasDstPoints = params->dstPoints != nullptr;
        // A missing array still takes n places, so the destination points sit n after the source
        // points. With pointsAt 10 and count 4, sources are at 10 to 13 and destinations at 14 to
        // 17. A negative count takes no places.
        if (draw.hasSrcPoints)
            m_frame.points.insert(m_frame.points.end(), params->srcPoints, params->srcPoints + n);
        else
            m_frame.points.resize(m_frame.points.size() + n);
        if (draw.hasDstPoints)
            m_frame.points.insert(m_frame.points.end(), params->dstPoints, params->dstPoints + n);
        else
            m_frame.points.resize(m_frame.points.size() + n);
    }
    // The polygon-mapped blend reads one byte.
    if (extra && IsRatioBlitKind(kind)) {
        draw.hasExtra = true;
        draw.extra[0] = *static_cast<const std::uint8_t*>(extra);
    }
    return Take(draw);
}

int CBackPlane::Effect(int kind, const Rect* rect, const void* param)
{
    Draw draw;
    draw.op = Op::Effect;
    draw.kind = kind;
    // The fill colour is read now because the surface's may be changed before a kept draw runs;
    // Run puts this one back for the call.
    draw.fill = GetSurfaceInfo()->fillColor;
    draw.hasRect = rect != nullptr;
    if (rect)
        draw.srcRect = *rect;
    if (param) {
        switch (kind) {
        case EffectFade:
            draw.hasExtra = true;
            draw.extra[0] = *static_cast<const std::uint8_t*>(param);
            break;
        case EffectAddColor:
        case EffectSubColor:
        case EffectMosaic:
            draw.hasExtra = true;
            std::memcpy(&draw.extra[0], param, 4);
            break;
        default:
            break;
        }
    }
    return Take(draw);
}

// As IPlaneSurface's, through this plane's Effect.
int CBackPlane::Fade(std::uint8_t level, const Rect* rect)
{
    // Widened to an int whose address is passed; EffectFade reads the first byte, which on a
    // little-endian processor is the level.
    int value = level;
    return Effect(EffectFade, rect, &value);
}

// Passing the address of a parameter is enough here, since Effect copies the four bytes before it
// returns.
int CBackPlane::AddColor(std::uint32_t color, const Rect* rect) { return Effect(EffectAddColor, rect, &color); }

int CBackPlane::SubColor(std::uint32_t color, const Rect* rect) { return Effect(EffectSubColor, rect, &color); }

int CBackPlane::Mosaic(int blockSize, const Rect* rect) { return Effect(EffectMosaic, rect, &blockSize); }

int CBackPlane::Invert(const Rect* rect) { return Effect(EffectInvert, rect, nullptr); }

// Compares a draw not yet added with the one at the same position in the last frame, so it must be
// called before the push_back. A frame longer than the last one stops matching at its first
// surplus draw.
bool CBackPlane::SameAsLast(const Draw& draw) const
{
    const std::size_t at = m_frame.size();
    if (at >= m_last.size())
        return false;
    const Draw& last = m_last.draws[at];
    if (draw.op != last.op || draw.kind != last.kind || draw.source != last.source ||
        draw.sourceChange != last.sourceChange || draw.sourcePixels != last.sourcePixels ||
        draw.sourcePitch != last.sourcePitch || draw.sourceWidth != last.sourceWidth ||
        draw.sourceHeight != last.sourceHeight || draw.sourceType != last.sourceType ||
        draw.sourceKey != last.sourceKey || draw.fill != last.fill || draw.hasParams != last.hasParams ||
        draw.hasPoint != last.hasPoint || draw.hasSize != last.hasSize || draw.hasSrcRect != last.hasSrcRect ||
        draw.hasClip != last.hasClip || draw.hasRect != last.hasRect || draw.hasExtra != last.hasExtra ||
        !(draw.point == last.point) || !(draw.size == last.size) || !(draw.srcRect == last.srcRect) ||
        !(draw.clip == last.clip) || draw.basePoint != last.basePoint || draw.extra[0] != last.extra[0] ||
        draw.extra[1] != last.extra[1] || draw.hasSrcPoints != last.hasSrcPoints ||
        draw.hasDstPoints != last.hasDstPoints || draw.flag != last.flag || draw.count != last.count)
        return false;
    if (draw.op != Op::Morph || !draw.hasParams || draw.count <= 0)
        return true;
    // Both point arrays lie one after the other, hence twice the count. The counts are already
    // known to be equal, so the last frame's range is as long.
    const std::size_t n = 2 * static_cast<std::size_t>(draw.count);
    return std::equal(m_frame.points.begin() + static_cast<std::ptrdiff_t>(draw.pointsAt),
                      m_frame.points.begin() + static_cast<std::ptrdiff_t>(draw.pointsAt + n),
                      m_last.points.begin() + static_cast<std::ptrdiff_t>(last.pointsAt));
}

// Keeps the draw or runs it. If the last frame was A B C and this one is A B D, then A and B are
// kept and answered with their old results; D fails the match, so A and B run first, then D, and
// whatever follows runs directly.
int CBackPlane::Take(Draw& draw)
{
    if (m_rebuilding) {
        // The plane's own work while the display changes: no draw of a frame.
        m_touched = true;
        return Run(draw, m_frame);
    }
    // Once false this stays false until EndFrame, so one different draw ends the matching for the
    // whole frame.
    m_matching = m_matching && SameAsLast(draw);
    if (m_matching && m_deferred) {
        // The same inputs give the same answer.
        draw.result = m_last.draws[m_frame.size()].result;
        // Noted so that OnSurfaceWrite can tell when a kept draw's source is about to change;
        // effects have no source.
        if (draw.source)
            KeepSource(draw.source);
        m_frame.draws.push_back(draw);
        return draw.result;
    }
    // The kept draws must run before this one, or it would be painted beneath them.
    CarryOut();
    draw.result = Run(draw, m_frame);
    m_frame.draws.push_back(draw);
    return draw.result;
}

void CBackPlane::CarryOut()
{
    if (!m_deferred)
        return;
    // Cleared before the replay, so a second call finds nothing to do and no draw runs twice.
    m_deferred = false;
    ForgetKeptSources();
    for (Draw& draw : m_frame.draws)
        draw.result = Run(draw, m_frame);
}

// Rebuilds the parameter structures from the copies and calls the base class by name; an
// unqualified call would come back to this class's own methods and be recorded again.
int CBackPlane::Run(const Draw& draw, const Frame& frame)
{
    CRunning running(m_running);
    std::int32_t extra[2] = {draw.extra[0], draw.extra[1]};
    const void* extraArg = draw.hasExtra ? extra : nullptr;
    switch (draw.op) {
    case Op::Blit: {
        BlitParams params;
        params.dstPoint = draw.hasPoint ? &draw.point : nullptr;
        params.dstSize = draw.hasSize ? &draw.size : nullptr;
        params.srcRect = draw.hasSrcRect ? &draw.srcRect : nullptr;
        params.clipRect = draw.hasClip ? &draw.clip : nullptr;
        params.basePoint = draw.basePoint;
        return IPlaneSurface::Blt(draw.kind, draw.source, draw.hasParams ? &params : nullptr, extraArg);
    }
    case Op::Morph: {
        MorphParams params;
        const Point* points = frame.points.data() + draw.pointsAt;
        params.srcPoints = draw.hasSrcPoints ? points : nullptr;
        params.dstPoints = draw.hasDstPoints ? points + (draw.count > 0 ? draw.count : 0) : nullptr;
        params.clipRect = draw.hasClip ? &draw.clip : nullptr;
        params.flag = draw.flag;
        params.count = draw.count;
        return IPlaneSurface::MorphBlt(draw.kind, draw.source, draw.hasParams ? &params : nullptr, extraArg);
    }
    case Op::Effect: {
        // A fill takes the colour it was asked with.
        CSurfaceInfo* surface = GetSurfaceInfo();
        // The surface's own colour is saved and restored around the call, so replaying an old fill
        // does not disturb a colour set since.
        const std::uint32_t fill = surface->fillColor;
        surface->fillColor = draw.fill;
        const int result = IPlaneSurface::Effect(draw.kind, draw.hasRect ? &draw.srcRect : nullptr, extraArg);
        surface->fillColor = fill;
        return result;
    }
    }
    return 1;
}

void CBackPlane::OnSurfaceWrite(CSurfaceInfo& surface)
{
    // The plane's own draws and copies may be reported here too; acting on them would start a
    // replay within a replay.
    if (m_running)
        return;
    // With nothing kept the plane still holds the last frame's picture and the frame goes on
    // keeping (the present's own read comes between frames).
    if (&surface == GetSurfaceInfoConst()) {
        if (!m_frame.draws.empty())
            CarryOut();
        // Marks the picture as altered by something other than the frame's draws, so EndFrame
        // cannot treat the frame as a repeat.
        m_touched = true;
        return;
    }
    // A kept draw that reads it is carried out while the surface is as it was.
    if (m_deferred && IsKeptSource(&surface))
        CarryOut();
}

namespace {

// mask must be a power of two less one. The address without its low four bits is multiplied first,
// and bits 32 upwards of the product pick the slot.
std::size_t SlotOf(const CSurfaceInfo* source, std::size_t mask)
{
    // Fibonacci hashing of the address; its low bits are alignment.
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(source) >> 4) * 0x9E3779B97F4A7C15ull >> 32) &
           mask;
}

} // namespace

// Adds a surface to an open-addressed set, trying the next slot on a collision; adding it twice
// changes nothing.
void CBackPlane::KeepSource(CSurfaceInfo* source)
{
    // Keeps the table at most half full, so a probe always meets an empty slot and ends. The first
    // source allocates 64 slots, and the 33rd (2 * 33 > 64) doubles them to 128.
    if (2 * (m_keptSources + 1) > m_sourceSlots.size()) {
        std::vector<CSurfaceInfo*> old(std::max<std::size_t>(64, 2 * m_sourceSlots.size()), nullptr);
        old.swap(m_sourceSlots);
        // Reset because each surface put back below is counted again. The doubled table has room
        // for them all, so the inner calls do not grow it.
        m_keptSources = 0;
        for (CSurfaceInfo* kept : old)
            if (kept)
                KeepSource(kept);
    }
    const std::size_t mask = m_sourceSlots.size() - 1;
    for (std::size_t at = SlotOf(source, mask);; at = (at + 1) & mask) {
        if (m_sourceSlots[at] == source)
            return;
        if (!m_sourceSlots[at]) {
            m_sourceSlots[at] = source;
            ++m_keptSources;
            return;
        }
    }
}

bool CBackPlane::IsKeptSource(const CSurfaceInfo* source) const
{
    // Also covers a table not yet allocated, where size() - 1 would wrap round and the probe would
    // index an empty vector.
    if (m_keptSources == 0)
        return false;
    const std::size_t mask = m_sourceSlots.size() - 1;
    for (std::size_t at = SlotOf(source, mask);; at = (at + 1) & mask) {
        if (m_sourceSlots[at] == source)
            return true;
        if (!m_sourceSlots[at])
            return false;
    }
}

void CBackPlane::ForgetKeptSources()
{
    if (m_keptSources == 0)
        return;
    // The slots are emptied but not freed, so the next frame reuses them.
    std::fill(m_sourceSlots.begin(), m_sourceSlots.end(), nullptr);
    m_keptSources = 0;
}

// A reader from outside must see the draws made so far, so they are run first. Reading leaves
// m_touched alone, since it alters nothing.
void CBackPlane::OnSurfaceRead(CSurfaceInfo& surface)
{
    if (!m_running && &surface == GetSurfaceInfoConst() && !m_frame.draws.empty())
        CarryOut();
}

// Compares the surface with a copy whose rows are packed without pitch padding. A changed size or
// a failed lock answers false, which EndFrame reports as a change.
bool CBackPlane::SameCells(const std::uint8_t* copy, std::size_t bytes)
{
    CSurfaceInfo* info = GetSurfaceInfo();
    const std::size_t row = static_cast<std::size_t>(info->width) * static_cast<std::size_t>(info->GetBytesPerPixel());
    if (bytes != row * static_cast<std::size_t>(info->height))
        return false;
    // Declared before the lock so that it outlives it: taking and releasing the lock both happen
    // with the flag set.
    CRunning running(m_running);
    ScopedSurfaceLock lock(*info, SurfaceAccess::Read);
    if (!lock.Locked())
        return false;
    for (int y = 0; y < info->height; ++y)
        if (std::memcmp(copy + row * static_cast<std::size_t>(y), info->CellAt(0, y), row) != 0)
            return false;
    return true;
}

// Ends the frame and tells whether the picture may have changed. With the same draws every time,
// frame 1 runs, frame 2 runs and is compared, and if it left the picture alone, frame 3 onwards
// only records and answers false.
bool CBackPlane::EndFrame()
{
    const bool matched = m_matching && m_frame.size() == m_last.size() && !m_touched;
    bool changed = true;
    if (matched && m_deferred && m_settled) {
        changed = false;
    } else if (matched && m_deferred) {
        // The same draws once more: whether they leave the picture as it is (a blend over what
        // no draw covers changes it every time).
        CSurfaceInfo* info = GetSurfaceInfo();
        const std::size_t row =
            static_cast<std::size_t>(info->width) * static_cast<std::size_t>(info->GetBytesPerPixel());
        // Zero stands for no copy, in which case the frame counts as changed.
        m_copyBytes = 0;
        if (info->initialised && info->pixels && row > 0) {
            CRunning running(m_running);
            ScopedSurfaceLock lock(*info, SurfaceAccess::Read);
            const std::size_t bytes = row * static_cast<std::size_t>(info->height);
            // The buffer only grows. A failed allocation sets the capacity to 0, so the test below
            // skips the copy.
            if (lock.Locked() && bytes > m_copyCapacity)
                m_copyCapacity = m_copy.Allocate(bytes, false) ? bytes : 0;
            if (lock.Locked() && bytes <= m_copyCapacity) {
                for (int y = 0; y < info->height; ++y)
                    std::memcpy(m_copy.get() + row * static_cast<std::size_t>(y), info->CellAt(0, y), row);
                m_copyBytes = bytes;
            }
        }
        // Must come after the copy, which holds the picture as the last frame left it.
        CarryOut();
        changed = m_copyBytes == 0 || !SameCells(m_copy.get(), m_copyBytes);
    } else {
        CarryOut();
    }
    // Any changed frame clears this, so a repeat is compared afresh before its draws can be left
    // out.
    m_settled = !changed;
    // This frame becomes the one to match, and the older one is cleared for reuse. The sources are
    // forgotten with it, as the new frame has kept nothing yet.
    std::swap(m_last, m_frame);
    m_frame.clear();
    ForgetKeptSources();
    m_matching = true;
    m_deferred = true;
    m_touched = false;
    return changed;
}

} // namespace orvascoEngine
