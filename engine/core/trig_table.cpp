/*
 * Computes the cosine and arctangent tables on the first request and returns the same constant
 * instance from then on.
 */
#include "engine/core/trig_table.h"

#include <cmath>

namespace orvascoEngine {
namespace {

CTrigTables Build()
{
    CTrigTables t{};
    const double pi = std::acos(-1.0);
    // 512 steps make a full turn and 65536 stands for 1.0: index 64 gives 46340.
    for (int i = 0; i < 512; ++i)
        t.cosine[i] = static_cast<std::int32_t>(std::trunc(std::cos(i * 2.0 * pi / 512.0) * 65536.0));
    // Here 32768 is half a turn: index 128, a ratio of 0.5, gives 4836.
    for (int i = 0; i < 256; ++i)
        t.arctangent[i] = static_cast<std::int16_t>(std::trunc(std::atan(i / 256.0) * 32768.0 / pi));
    return t;
}

} // namespace

const CTrigTables& TrigTables()
{
    static const CTrigTables tables = Build();
    return tables;
}

} // namespace orvascoEngine
