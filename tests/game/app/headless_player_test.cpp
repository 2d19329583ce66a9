// The headless player's run when its folders cannot be made (a missing folder, as a full disk
// would leave one): no frame is played, the reason is kept, and the process goes on.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/app/headless_player.h"

namespace VDR {
namespace {

TEST(HeadlessPlayerRun, AFolderThatCannotBeCopiedPlaysNoFrameAndSaysWhy)
{
    struct Case {
        const char* name;
        std::string game;
        std::string saves;
        const char* reason;
    };
    const std::string missing = "/nonexistent/vdr_no_such_folder";
    const Case cases[] = {
        {"the game's folder", missing, "", "the game's folder \"/nonexistent/vdr_no_such_folder\" could not be copied"},
        {"the save folder", SampleGameFolder().string(), missing,
         "the save folder \"/nonexistent/vdr_no_such_folder\" could not be copied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHeadlessPlayer player;
        player.saveFolder = c.saves;
        bool watched = false;
        player.watch = [&](CHeadlessPlayer&, CGameMain&, int) { return watched = true; };
        EXPECT_EQ(player.Run(c.game), 0);
        EXPECT_FALSE(watched);
        EXPECT_EQ(player.RunError().rfind(c.reason, 0), 0u) << player.RunError();
    }
}

} // namespace
} // namespace VDR
