#include "engine/core/trig_table.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace orvascoEngine
