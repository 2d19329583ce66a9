// Row converters for the image readers and writers: one loop per row of the conversion table
// (blit_rows.h), generated from the same per-pixel copy rule as BlitCopy.
#include "engine/draw/convert_rows.h"

#include <array>
#include <cstdint>
#include <utility>

#include "engine/draw/blit_rows.h"
#include "engine/draw/pixel_ops.h"

namespace orvascoEngine {

namespace {

using RowConverter = void (*)(const std::uint8_t* src, std::uint8_t* dst, int width);

template <SurfaceType S, SurfaceType D>
void ConvertRow(const std::uint8_t* src, std::uint8_t* dst, int width)
{
    for (int i = 0; i < width; ++i)
        PixCopy<D, S>::Apply(dst + static_cast<std::intptr_t>(i) * PixelFormat<D>::kBytes,
                             src + static_cast<std::intptr_t>(i) * PixelFormat<S>::kBytes);
}

// One converter per row that feeds this table.
constexpr auto kConverters = [] {
    std::array<RowConverter, kSurfaceTypeCount * kSurfaceTypeCount> table{};
    ForEachBlitRow([&table]<std::size_t Row>(std::integral_constant<std::size_t, Row>) {
        constexpr BlitRow row = kBlitRows[Row];
        if constexpr ((row.uses & UseConvertRow) != 0)
            table[static_cast<std::size_t>(row.src * kSurfaceTypeCount + row.dst)] = &ConvertRow<row.runSrc, row.runDst>;
    });
    return table;
}();

} // namespace

bool IsConvertRowsPair(int srcType, int dstType)
{
    return srcType >= 0 && srcType < kSurfaceTypeCount && dstType >= 0 && dstType < kSurfaceTypeCount &&
           kConverters[static_cast<std::size_t>(srcType * kSurfaceTypeCount + dstType)] != nullptr;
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
