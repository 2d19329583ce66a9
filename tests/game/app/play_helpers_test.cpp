// The plays' own readers of the game root's scenes, on frames the test writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/app/play_helpers.h"

namespace VDR {
namespace {

TEST(SceneArrivalTest, EachCallOfTheSceneArrivesOnceWhereverItIsMade)
{
    // Two scenes' storage: a scene made after another was freed may take its very place.
    int first = 0, second = 0;
    const void* const a = &first;
    const void* const b = &second;
    const void* const none = nullptr;
    const struct {
        const char* name;
        std::vector<const void*> tops;  // the watched scene on top, frame by frame
        std::vector<int> arrivals;      // the frames it arrives in
    } cases[] = {
        {"one call, several frames", {none, a, a, a, none}, {1}},
        {"the caller between two calls in the same place", {a, a, none, none, a, a}, {0, 4}},
        {"the caller for one frame between them", {none, a, none, a, none, a}, {1, 3, 5}},
        {"two calls in other places", {a, none, b, b}, {0, 2}},
        {"another scene in the frame right after", {a, a, b, b, a}, {0, 2, 4}},
        {"never called", {none, none, none}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::CSceneArrival arrival;
        std::vector<int> arrived;
        for (int frame = 0; frame < static_cast<int>(c.tops.size()); ++frame)
            if (arrival.Look(c.tops[frame]))
                arrived.push_back(frame);
        EXPECT_EQ(arrived, c.arrivals);
        EXPECT_EQ(arrival.Arrivals(), static_cast<int>(c.arrivals.size()));
    }
}

} // namespace
} // namespace VDR
