// GeneralBlitDispatch: checks the kind, locks both surfaces, builds the kind state and runs
// the instance the row tables name for the pair, or answers the result code.
#include <cstring>

#include "engine/draw/blit_cpu.h"
#include "engine/draw/blit_instances.h"
#include "engine/draw/surface_info.h"

namespace orvascoEngine {

namespace {

// Each kind's tables by kind (null: a kind without instances or no kind at all).
constexpr const BlitInstanceTables* kKindTables[kBlitKindCount] = {
    &kBlitCopyInstances,        &kBlitKeyCopyInstances,     &kBlitAddSatInstances,
    &kBlitSubSatInstances,      &kBlitKeyAddSatInstances,   &kBlitKeySubSatInstances,
    &kBlitFadeAddSatInstances,  &kBlitFadeSubSatInstances,  &kBlitKeyFadeAddSatInstances,
    &kBlitKeyFadeSubSatInstances, &kBlitAlphaInstances,     nullptr,
    nullptr,                    nullptr,                    &kBlitBlendInstances,
    &kBlitKeyBlendInstances,    &kBlitDualFactorInstances,  &kBlitKeyDualFactorInstances};

BlitInstanceFn InstanceOf(int kind, int src, int dst, BlitCpu cpu)
{
    if (static_cast<unsigned>(kind) >= kBlitKindCount || static_cast<unsigned>(src) >= kSurfaceTypeCount ||
        static_cast<unsigned>(dst) >= kSurfaceTypeCount)
        return nullptr;
    const BlitInstanceTables* tables = kKindTables[kind];
    if (!tables)
        return nullptr;
    return (*tables)[static_cast<std::size_t>(cpu)][static_cast<std::size_t>(src * kSurfaceTypeCount + dst)];
}

constexpr BlitParams kDefaultParams{};
constexpr BlitKindState kNoKindState{};

// Low byte of the int at extra + index ints (never null here).
std::uint8_t ExtraByte(const void* extra, int index)
{
    std::int32_t value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(extra) + 4 * index, sizeof value);
    return static_cast<std::uint8_t>(value);
}

// The last key pixel this thread built, with what it was built from. A game blits the same
// sprite sheet or font many times in a row, and the key's layout switch costs a small blit
// more than the check; a pure function of its three inputs, so nothing can make it stale.
struct KeyPixelMemo {
    std::uint32_t colorKey = 0;
    std::int32_t types = -1;  // source type | destination type << 8; -1 before the first key
    std::uint32_t key = 0;
};
constinit thread_local KeyPixelMemo t_keyMemo;

[[gnu::always_inline]] inline std::uint32_t KeyPixelOf(const CSurfaceInfo& source, int dstType)
{
    const std::int32_t types = static_cast<std::int32_t>(source.type) | dstType << 8;
    KeyPixelMemo& memo = t_keyMemo;
    if (memo.colorKey != source.colorKey || memo.types != types) [[unlikely]]
        memo = {source.colorKey, types, MakeKeyPixel(source.type, dstType, source.colorKey)};
    return memo.key;
}

// The kinds that read a level, ratio or factors from extra.
constexpr std::uint32_t kReadsExtra = (1u << BlitFadeAddSat) | (1u << BlitFadeSubSat) | (1u << BlitKeyFadeAddSat) |
                                      (1u << BlitKeyFadeSubSat) | (1u << BlitBlend) | (1u << BlitKeyBlend) |
                                      (1u << BlitDualFactor) | (1u << BlitKeyDualFactor);

// The state of a kind that reads extra (kReadsExtra).
[[gnu::noinline]] BlitKindState MakeKindState(int kind, const CSurfaceInfo& source, int dstType, const void* extra)
{
    BlitKindState state;
    if (IsKeyedBlitKind(kind))
        state.key = KeyPixelOf(source, dstType);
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

// Without an instance: a copy from a layout no copy reads, or any other kind between equal
// layouts, draws nothing and succeeds; every other pair is refused. Out of line, so that the
// usual blit's frame stays small.
[[gnu::noinline]] int ResultWithoutInstance(int kind, int srcType, int dstType)
{
    if (kind == BlitCopy)
        return HasBlitRowFrom(BlitCopy, srcType, UseRect) ? 2 : 0;
    if (kind == BlitAlpha)
        return 2;
    return srcType == dstType ? 0 : 2;
}

} // namespace

std::uint32_t MakeKeyPixel(int srcType, int dstType, std::uint32_t colorKey)
{
    return VisitPixelLayout(srcType, std::uint32_t{0}, [&](auto layout) {
        constexpr SurfaceType S = decltype(layout)::value;
        return PixelFormat<S>::KeyPixel(colorKey, dstType == S);
    });
}

BlitInstanceFn FindBlitInstance(int kind, int src, int dst) { return InstanceOf(kind, src, dst, ChosenBlitCpu()); }

BlitInstanceFn FindPortableBlitInstance(int kind, int src, int dst)
{
    return InstanceOf(kind, src, dst, BlitCpu::Portable);
}

namespace {

// Every blit the usual path below does not take: the kind's checks, the locks by the general
// protocol, then the instance or the result without one. Out of line, so that the usual blit
// keeps a frame of two saved registers and its state.
[[gnu::noinline]] int DispatchInFull(CSurfaceInfo& destination, int kind, CSurfaceInfo& source,
                                     const BlitParams* params, const void* extra)
{
    if (!IsBlitKind(kind))
        return 1;
    // A kind that reads a level, ratio or factors has nothing to draw without them.
    if (!extra && (IsLevelBlitKind(kind) || IsRatioBlitKind(kind) || IsDualFactorBlitKind(kind)))
        return 1;

    // The destination for writing, then the source for reading; released in reverse order.
    ScopedBlitLocks locks(destination, source);
    if (!locks.Locked())
        return 1;

    const int srcType = source.type;
    const int dstType = destination.type;
    if (const BlitInstanceFn instance = InstanceOf(kind, srcType, dstType, ChosenBlitCpu())) {
        const BlitParams* placement = params ? params : &kDefaultParams;
        // A copy and an alpha blit read nothing but their surfaces: no state to build.
        // Each way builds its state on its own, so that the usual ones store only what they set.
        if (kind == BlitCopy || kind == BlitAlpha) {
            instance(source, destination, kNoKindState, placement);
        } else if (!((1u << kind) & kReadsExtra)) {
            BlitKindState state;
            if (IsKeyedBlitKind(kind))
                state.key = KeyPixelOf(source, dstType);
            instance(source, destination, state, placement);
        } else {
            instance(source, destination, MakeKindState(kind, source, dstType, extra), placement);
        }
        return 0;
    }
    return ResultWithoutInstance(kind, srcType, dstType);
}

// The kinds the usual path takes: each has instances, and none reads anything from extra.
constexpr std::uint32_t kUsualKinds = (1u << BlitCopy) | (1u << BlitKeyCopy) | (1u << BlitAddSat) |
                                      (1u << BlitSubSat) | (1u << BlitKeyAddSat) | (1u << BlitKeySubSat) |
                                      (1u << BlitAlpha);

constexpr bool UsualKindsHaveTables()
{
    for (int kind = 0; kind < kBlitKindCount; ++kind)
        if (((1u << kind) & kUsualKinds) && (!kKindTables[kind] || ((1u << kind) & kReadsExtra)))
            return false;
    return true;
}
static_assert(UsualKindsHaveTables());

} // namespace

int CSurfaceInfo::GeneralBlitDispatch(int kind, CSurfaceInfo& source, const BlitParams* params, const void* extra)
{
    // The usual blit: a kind that reads nothing from extra, two distinct plain records, no
    // watch and a change count at hand (ScopedBlitLocks::TakesPlain), the form chosen, an instance for the pair and, for a
    // keyed kind, the thread's last key pixel built from this key and these layouts. All of it
    // is read before anything is touched, and none of it runs anything that could change it, so
    // the locks, the instance and the state are what the general path would take. Anything else
    // goes the general path from the start.
    if (static_cast<unsigned>(kind) < kBlitKindCount && ((1u << kind) & kUsualKinds) &&
        ScopedBlitLocks::TakesPlain(*this, source)) [[likely]] {
        const std::uint8_t form = blit_cpu_detail::g_chosen.load(std::memory_order_relaxed);
        const unsigned srcType = static_cast<unsigned>(source.type);
        const unsigned dstType = static_cast<unsigned>(type);
        if (srcType < kSurfaceTypeCount && dstType < kSurfaceTypeCount && form != blit_cpu_detail::kNotChosen) {
            const BlitInstanceFn instance = (*kKindTables[kind])[form][srcType * kSurfaceTypeCount + dstType];
            const KeyPixelMemo& memo = t_keyMemo;
            const bool keyed = IsKeyedBlitKind(kind);
            if (instance && (!keyed || (memo.colorKey == source.colorKey &&
                                        memo.types == static_cast<std::int32_t>(srcType | dstType << 8)))) {
                BlitKindState state;
                if (keyed)
                    state.key = memo.key;
                ScopedBlitLocks locks(ScopedBlitLocks::CheckedPlain{}, *this, source);
                instance(source, *this, state, params ? params : &kDefaultParams);
                return 0;
            }
        }
    }
    return DispatchInFull(*this, kind, source, params, extra);
}

} // namespace orvascoEngine
