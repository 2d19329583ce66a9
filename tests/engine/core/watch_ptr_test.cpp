#include "engine/core/watch_ptr.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvascoEngine {
namespace {

struct Thing : CWatchable {
    int value = 0;
};

// GCC's flow analysis follows the freed pointer into get() and warns of a use after free, though
// get() answers null without reading it once the object is gone (the sanitizer run checks that).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

// A reference reads its object while it lives and null once it goes, whoever else kept it;
// a copy of the object is another object, and assigning over an object keeps its watchers.
TEST(WatchPtr, EmptiesWhenItsObjectGoes)
{
    auto owned = std::make_unique<Thing>();
    owned->value = 5;
    watch_ptr<Thing> ref = owned.get();
    watch_ptr<const Thing> readOnly = ref;
    const watch_ptr<Thing> copy = ref;
    ASSERT_EQ(ref.get(), owned.get());
    EXPECT_EQ(readOnly->value, 5);

    Thing twin = *owned;  // another object: its own watchers
    watch_ptr<Thing> twinRef = &twin;
    *owned = twin;  // the object stays itself
    EXPECT_EQ(ref.get(), owned.get());

    owned.reset();
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(readOnly.get(), nullptr);
    EXPECT_FALSE(copy);
    EXPECT_EQ(twinRef.get(), &twin);

    EXPECT_EQ(watch_ptr<Thing>().get(), nullptr);
    EXPECT_EQ(watch_ptr<Thing>(nullptr).get(), nullptr);
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

} // namespace
} // namespace orvascoEngine
