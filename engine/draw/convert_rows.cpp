// Row converters for the image readers and writers: one loop per supported pair, generated
// from the same per-pixel copy rule as BlitCopy.
#include "engine/draw/convert_rows.h"

#include <array>
#include <cstdint>
#include <utility>

#include "engine/draw/pixel_ops.h"

namespace orvascoEngine {

namespace {

using RowConverter = void (*)(const std::uint8_t* src, std::uint8_t* dst, int width);

constexpr bool IsFileSource(int t) { return t == RGB555 || t == RGB888 || t == ARGB8888; }
constexpr bool IsAnyLayoutButPalette(int t) { return (t >= RGB565 && t <= XBGR8888) || (t >= ARGB4565 && t <= ABGR8888); }

constexpr bool Supported(int s, int d)
{
    if (IsFileSource(s))
        return IsAnyLayoutButPalette(d);
    // Every other layout (ABGR8888 included) feeds the two writer layouts.
    return IsAnyLayoutButPalette(s) && (d == RGB888 || d == ARGB8888);
}

template <SurfaceType S, SurfaceType D>
void ConvertRow(const std::uint8_t* src, std::uint8_t* dst, int width)
{
    for (int i = 0; i < width; ++i)
        PixCopy<D, S>::Apply(dst + static_cast<std::intptr_t>(i) * PixelFormat<D>::kBytes,
                             src + static_cast<std::intptr_t>(i) * PixelFormat<S>::kBytes);
}

template <std::size_t Index>
constexpr RowConverter ConverterAt()
{
    constexpr int s = static_cast<int>(Index / kSurfaceTypeCount);
    constexpr int d = static_cast<int>(Index % kSurfaceTypeCount);
    if constexpr (!Supported(s, d))
        return nullptr;
    else
        return &ConvertRow<static_cast<SurfaceType>(s), static_cast<SurfaceType>(d)>;
}

constexpr auto kConverters = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<RowConverter, sizeof...(I)>{ConverterAt<I>()...};
}(std::make_index_sequence<kSurfaceTypeCount * kSurfaceTypeCount>{});

} // namespace

bool IsConvertRowsPair(int srcType, int dstType)
{
    return srcType >= 0 && srcType < kSurfaceTypeCount && dstType >= 0 && dstType < kSurfaceTypeCount &&
           Supported(srcType, dstType);
}

int ConvertRows(const void* src, SurfaceType srcType, void* dst, SurfaceType dstType, int width)
{
    if (!IsConvertRowsPair(srcType, dstType))
        return 1;
    if (width > 0)
        kConverters[static_cast<std::size_t>(srcType * kSurfaceTypeCount + dstType)](
            static_cast<const std::uint8_t*>(src), static_cast<std::uint8_t*>(dst), width);
    return 0;
}

} // namespace orvascoEngine
