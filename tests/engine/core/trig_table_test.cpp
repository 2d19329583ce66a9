#include "engine/core/trig_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orvascoEngine {
namespace {

TEST(TrigTables, SpotValues)
{
    const CTrigTables& t = TrigTables();
    EXPECT_EQ(t.cosine[0], 65536);
    EXPECT_EQ(t.cosine[1], 65531);
    EXPECT_EQ(t.cosine[128], 0);
    EXPECT_EQ(t.cosine[256], -65536);
    EXPECT_EQ(t.cosine[511], 65531);
    EXPECT_EQ(t.arctangent[0], 0);
    EXPECT_EQ(t.arctangent[1], 40);
    EXPECT_EQ(t.arctangent[128], 4836);
    EXPECT_EQ(t.arctangent[255], 8171);
    EXPECT_EQ(SinTable(128), 65536);
    EXPECT_EQ(CosTable(-1), t.cosine[511]);
}

// Every int is an angle modulo 512, the ends of the int range included (INT_MIN is a whole number
// of turns, INT_MAX one step short of one). Values: trunc(cos(2 pi i / 512) * 65536) of the angle
// for the cosine, of the angle minus a quarter turn (128) for the sine.
TEST(TrigTables, AnyIntIsAnAngleModulo512)
{
    struct Row {
        int angle;
        std::int32_t cosine, sine;
    } rows[] = {
        {0, 65536, 0},                 // sin: cos(3 pi / 2) * 65536 = -1.2e-11, cut to 0
        {64, 46340, 46340},            // cos(pi / 4) * 65536 = 46340.95
        {128, 0, 65536},
        {256, -65536, 0},
        {384, 0, -65536},
        {-128, 0, -65536},
        {INT32_MIN, 65536, 0},         // = 0 turns
        {INT32_MIN + 1, 65531, 804},   // = 1: cos(2 pi / 512) * 65536 = 65531.07, sin 804.23
        {INT32_MIN + 127, 804, 65531}, // = 127
        {INT32_MIN + 128, 0, 65536},   // = 128
        {INT32_MAX, 65531, -804},      // = 511
    };
    for (const Row& r : rows) {
        EXPECT_EQ(CosTable(r.angle), r.cosine) << r.angle;
        EXPECT_EQ(SinTable(r.angle), r.sine) << r.angle;
    }
}

} // namespace
} // namespace orvascoEngine
