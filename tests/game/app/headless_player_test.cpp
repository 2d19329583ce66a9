// The headless player's run when its folders cannot be made (a missing folder, as a full disk
// would leave one): no frame is played, the reason is kept, and the process goes on. Each run's
// copy of the game's folder goes with the next run and with the player. A frame's picture that
// cannot be written whole is reported and leaves no file behind.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "tests/game/app/headless_player.h"
#include "tests/scratch_folder.h"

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

// A player run again plays in a new copy of the game's folder: the last run's copy goes when the
// next run starts (in a copy or in place), and the copy it holds when it ends goes with it.
TEST(HeadlessPlayerRun, EachRunsCopyGoesWithTheNextRunAndWithThePlayer)
{
    namespace fs = std::filesystem;
    const vdr_test::ScratchFolder scratch("vdr_player_runs_");
    ASSERT_TRUE(scratch.Made());
    // The copies go under the test's own temporary folder, where nothing else is made meanwhile.
    struct ScopedTemp {
        explicit ScopedTemp(const std::string& folder)
        {
            if (const char* was = std::getenv("TMPDIR"))
                previous = was;
            ::setenv("TMPDIR", folder.c_str(), 1);
        }
        ~ScopedTemp()
        {
            if (previous)
                ::setenv("TMPDIR", previous->c_str(), 1);
            else
                ::unsetenv("TMPDIR");
        }
        std::optional<std::string> previous;
    } temp(scratch.String());
    auto entries = [&] { return std::distance(fs::directory_iterator(scratch.Path()), fs::directory_iterator()); };
    {
        CHeadlessPlayer player;
        player.maxFrames = 1;
        EXPECT_EQ(player.Run(SampleGameFolder().string()), 1) << player.RunError();
        const std::string first = player.RunFolder();
        EXPECT_EQ(fs::path(first).parent_path(), scratch.Path());
        EXPECT_EQ(player.Run(SampleGameFolder().string()), 1) << player.RunError();
        const std::string second = player.RunFolder();
        EXPECT_NE(second, first);
        EXPECT_TRUE(fs::exists(second));
        EXPECT_FALSE(fs::exists(first)) << "the first run's copy is left";
        EXPECT_EQ(entries(), 1);
        // A run in place leaves the game's folder as it is and the last copy goes.
        const vdr_test::ScratchFolder inPlace("vdr_in_place_");
        ASSERT_TRUE(inPlace.Made());
        fs::copy(SampleGameFolder(), inPlace.Path(), fs::copy_options::recursive);
        player.copyFolder = false;
        EXPECT_EQ(player.Run(inPlace.String()), 1) << player.RunError();
        EXPECT_FALSE(fs::exists(second)) << "the copied run's copy is left after the run in place";
        EXPECT_TRUE(fs::exists(inPlace.Path() / "data1" / "config.xml"));
        player.copyFolder = true;
        EXPECT_EQ(player.Run(SampleGameFolder().string()), 1) << player.RunError();
    }
    EXPECT_EQ(entries(), 0) << "a copy outlived its player";
}

// The disk fills while the picture is written: the process's file size limit stands in for it
// (writes past it fail instead of raising a signal while the signal is ignored).
TEST(HeadlessPlayerRun, AFramePictureOnAFullDiskIsReportedAndLeavesNothingBehind)
{
    platform::FakeWindowSystem::Frame frame;
    frame.width = 640;
    frame.height = 480;
    frame.bytes.resize(640 * 480 * 4);
    // Noise, which compresses to about its own size: far over the limit below.
    std::uint32_t seed = 12345;
    for (std::uint8_t& b : frame.bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    const vdr_test::ScratchFolder scratch("vdr_full_disk_");
    ASSERT_TRUE(scratch.Made());
    const std::filesystem::path& folder = scratch.Path();
    const std::string path = (folder / "frame.png").string();

    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 64 * 1024;
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteFramePng(frame, path);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_FALSE(std::filesystem::exists(path)) << "a half-written picture was left";
    // With room again, the same frame is written.
    EXPECT_TRUE(WriteFramePng(frame, path));
    EXPECT_GT(std::filesystem::file_size(path), 64u * 1024u);
}

} // namespace
} // namespace VDR
