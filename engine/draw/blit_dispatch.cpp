// GeneralBlitDispatch: checks the kind, locks both surfaces, builds the kind state and runs
// the instance the row tables name for the pair, or answers the result code.
#include <cstring>

#include "engine/draw/blit_cpu.h"
#include "engine/draw/blit_instances.h"
#include "engine/draw/surface_info.h"

namespace orvascoEngine {

namespace {

const BlitInstanceTables* InstancesOf(int kind)
{
    switch (kind) {
    case BlitCopy: return &kBlitCopyInstances;
    case BlitKeyCopy: return &kBlitKeyCopyInstances;
    case BlitAlpha: return &kBlitAlphaInstances;
    case BlitBlend: return &kBlitBlendInstances;
    case BlitKeyBlend: return &kBlitKeyBlendInstances;
    case BlitAddSat: return &kBlitAddSatInstances;
    case BlitSubSat: return &kBlitSubSatInstances;
    case BlitKeyAddSat: return &kBlitKeyAddSatInstances;
    case BlitKeySubSat: return &kBlitKeySubSatInstances;
    case BlitFadeAddSat: return &kBlitFadeAddSatInstances;
    case BlitFadeSubSat: return &kBlitFadeSubSatInstances;
    case BlitKeyFadeAddSat: return &kBlitKeyFadeAddSatInstances;
    case BlitKeyFadeSubSat: return &kBlitKeyFadeSubSatInstances;
    case BlitDualFactor: return &kBlitDualFactorInstances;
    case BlitKeyDualFactor: return &kBlitKeyDualFactorInstances;
    default: return nullptr;
    }
}

// Low byte of the int at extra + index ints (never null here).
std::uint8_t ExtraByte(const void* extra, int index)
{
    std::int32_t value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(extra) + 4 * index, sizeof value);
    return static_cast<std::uint8_t>(value);
}

BlitKindState MakeKindState(int kind, const CSurfaceInfo& source, int dstType, const void* extra)
{
    BlitKindState state;
    if (IsKeyedBlitKind(kind))
        state.key = MakeKeyPixel(source.type, dstType, source.colorKey);
    if (IsLevelBlitKind(kind))
        state.level = ExtraByte(extra, 0);
    if (IsRatioBlitKind(kind))
        state.ratio = ExtraByte(extra, 0);
    if (IsDualFactorBlitKind(kind)) {
        state.factor1 = ExtraByte(extra, 0);
        state.factor2 = ExtraByte(extra, 1);
    }
    return state;
}

} // namespace

std::uint32_t MakeKeyPixel(int srcType, int dstType, std::uint32_t colorKey)
{
    return VisitPixelLayout(srcType, std::uint32_t{0}, [&](auto layout) {
        constexpr SurfaceType S = decltype(layout)::value;
        return PixelFormat<S>::KeyPixel(colorKey, dstType == S);
    });
}

BlitInstanceFn FindBlitInstance(int kind, int src, int dst)
{
    const BlitInstanceTables* tables = InstancesOf(kind);
    if (!tables || src < 0 || src >= kSurfaceTypeCount || dst < 0 || dst >= kSurfaceTypeCount)
        return nullptr;
    const auto& table = (*tables)[static_cast<std::size_t>(ChosenBlitCpu())];
    return table[static_cast<std::size_t>(src * kSurfaceTypeCount + dst)];
}

BlitInstanceFn FindPortableBlitInstance(int kind, int src, int dst)
{
    const BlitInstanceTables* tables = InstancesOf(kind);
    if (!tables || src < 0 || src >= kSurfaceTypeCount || dst < 0 || dst >= kSurfaceTypeCount)
        return nullptr;
    const auto& table = (*tables)[static_cast<std::size_t>(BlitCpu::Portable)];
    return table[static_cast<std::size_t>(src * kSurfaceTypeCount + dst)];
}

int CSurfaceInfo::GeneralBlitDispatch(int kind, CSurfaceInfo& source, const BlitParams* params, const void* extra)
{
    if (!IsBlitKind(kind))
        return 1;
    // A kind that reads a level, ratio or factors has nothing to draw without them.
    if (!extra && (IsLevelBlitKind(kind) || IsRatioBlitKind(kind) || IsDualFactorBlitKind(kind)))
        return 1;

    // Reverse order on every path: the source's guard goes first, then the destination's.
    ScopedSurfaceLock destinationLock(*this);
    if (!destinationLock.Locked())
        return 1;
    ScopedSurfaceLock sourceLock(source, SurfaceAccess::Read);
    if (!sourceLock.Locked())
        return 1;

    const int srcType = source.type;
    const int dstType = type;
    if (const BlitInstanceFn instance = FindBlitInstance(kind, srcType, dstType)) {
        const BlitParams defaults;
        instance(source, *this, MakeKindState(kind, source, dstType, extra), params ? params : &defaults);
        return 0;
    }
    // Without an instance: a copy from a layout no copy reads, or any other kind between equal
    // layouts, draws nothing and succeeds; every other pair is refused.
    if (kind == BlitCopy)
        return HasBlitRowFrom(BlitCopy, srcType, UseRect) ? 2 : 0;
    if (kind == BlitAlpha)
        return 2;
    return srcType == dstType ? 0 : 2;
}

} // namespace orvascoEngine
