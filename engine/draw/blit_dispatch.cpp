// GeneralBlitDispatch: checks the kind, locks both surfaces, builds the kind state and runs
// the instance the tables name for the pair, or answers the result code.
#include <cstring>

#include "engine/draw/blit_instances.h"
#include "engine/draw/surface_info.h"

namespace orvascoEngine {

namespace {

const BlitInstanceTable* InstancesOf(int kind)
{
    switch (kind) {
    case BlitCopy: return &kBlitCopyInstances;
    case BlitKeyCopy: return &kBlitKeyCopyInstances;
    case BlitAlpha: return &kBlitAlphaInstances;
    case BlitBlend: return &kBlitBlendInstances;
    case BlitKeyBlend: return &kBlitKeyBlendInstances;
    default: return nullptr;  // the saturating, fade and dual-factor kinds have no instances yet
    }
}

bool IsKeyKind(int kind)
{
    return kind == BlitKeyCopy || kind == BlitKeyAddSat || kind == BlitKeySubSat || kind == BlitKeyFadeAddSat ||
           kind == BlitKeyFadeSubSat || kind == BlitKeyBlend || kind == BlitKeyDualFactor;
}

// Low byte of the int at extra + index ints; a missing argument reads as 0.
std::uint8_t ExtraByte(const void* extra, int index)
{
    if (!extra)
        return 0;
    std::int32_t value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(extra) + 4 * index, sizeof value);
    return static_cast<std::uint8_t>(value);
}

template <SurfaceType S>
std::uint32_t KeyOf(std::uint32_t colorKey, int dstType)
{
    return PixelFormat<S>::KeyPixel(colorKey, dstType == S);
}

} // namespace

std::uint32_t MakeKeyPixel(int srcType, int dstType, std::uint32_t colorKey)
{
    switch (srcType) {
    case RGB565: return KeyOf<RGB565>(colorKey, dstType);
    case RGB555: return KeyOf<RGB555>(colorKey, dstType);
    case RGB888: return KeyOf<RGB888>(colorKey, dstType);
    case BGR888: return KeyOf<BGR888>(colorKey, dstType);
    case XRGB8888: return KeyOf<XRGB8888>(colorKey, dstType);
    case XBGR8888: return KeyOf<XBGR8888>(colorKey, dstType);
    case ARGB4565: return KeyOf<ARGB4565>(colorKey, dstType);
    case ARGB4555: return KeyOf<ARGB4555>(colorKey, dstType);
    case ARGB8888: return KeyOf<ARGB8888>(colorKey, dstType);
    case ABGR8888: return KeyOf<ABGR8888>(colorKey, dstType);
    default: return 0;
    }
}

BlitInstanceFn FindBlitInstance(int kind, int src, int dst)
{
    const BlitInstanceTable* table = InstancesOf(kind);
    if (!table || src < 0 || src >= kSurfaceTypeCount || dst < 0 || dst >= kSurfaceTypeCount)
        return nullptr;
    return (*table)[static_cast<std::size_t>(src * kSurfaceTypeCount + dst)];
}

int CSurfaceInfo::GeneralBlitDispatch(int kind, CSurfaceInfo& source, const BlitParams* params, const void* extra)
{
    const auto k = static_cast<unsigned>(kind);
    if (k >= static_cast<unsigned>(kBlitKindCount) || (k >= 11 && k <= 13))
        return 1;

    BlitKindState state;
    if (kind == BlitFadeAddSat || kind == BlitFadeSubSat)
        state.level = ExtraByte(extra, 0);
    else if (kind == BlitBlend)
        state.ratio = ExtraByte(extra, 0);
    else if (kind == BlitDualFactor) {
        state.factor1 = ExtraByte(extra, 0);
        state.factor2 = ExtraByte(extra, 1);
    }

    // Reverse order on every path: the source's guard goes first, then the destination's.
    ScopedSurfaceLock destinationLock(*this);
    if (!destinationLock.Locked())
        return 1;
    ScopedSurfaceLock sourceLock(source);
    if (!sourceLock.Locked())
        return 1;

    const int srcType = source.type;
    const int dstType = type;
    if (IsKeyKind(kind)) {
        state.key = MakeKeyPixel(srcType, dstType, source.colorKey);
        if (kind == BlitKeyFadeAddSat || kind == BlitKeyFadeSubSat)
            state.level = ExtraByte(extra, 0);
        else if (kind == BlitKeyBlend)
            state.ratio = ExtraByte(extra, 0);
        else if (kind == BlitKeyDualFactor) {
            state.factor1 = ExtraByte(extra, 0);
            state.factor2 = ExtraByte(extra, 1);
        }
    }

    if (const BlitInstanceFn instance = FindBlitInstance(kind, srcType, dstType)) {
        const BlitParams defaults;
        instance(source, *this, state, params ? params : &defaults);
        return 0;
    }
    if (kind == BlitCopy)
        return blit_pairs::CopyDestinations(srcType) == 0 ? 0 : 2;
    if (kind == BlitAlpha)
        return 2;
    return srcType == dstType ? 0 : 2;
}

} // namespace orvascoEngine
