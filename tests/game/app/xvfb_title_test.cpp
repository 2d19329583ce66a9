// The real program on a virtual X server: started on the sample game, its window at the title
// is compared with the headless player's frame of the same moment.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/app/game_input_object.h"
#include "game/app/game_main.h"
#include "game/app/game_scene_factory.h"
#include "game/scene/scene_stack.h"
#include "platform/single_instance.h"
#include "tests/game/app/headless_player.h"
#include "tests/platform/await.h"
#include "tests/platform/xvfb_session.h"
#include "tests/scratch_folder.h"

namespace VDR {
namespace {

std::filesystem::path SourceRoot()
{
    const char* source = std::getenv("VDR_SOURCE_DIR");
    return source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "..";
}

// Starts a program with its arguments and extra environment; its process id, or -1.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& folder)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (!folder.empty() && chdir(folder.c_str()) != 0)
        _exit(127);
    for (const std::string& e : env)
        putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

std::uint32_t Be32(const unsigned char* p) { return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Reads an X window dump of 24 or 32 bits a pixel into a frame of 32-bit XRGB rows.
bool ReadXwd(const std::string& path, platform::FakeWindowSystem::Frame* out)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 100)
        return false;
    std::uint32_t f[25];
    for (int i = 0; i < 25; ++i)
        f[i] = Be32(&bytes[static_cast<size_t>(i) * 4]);
    const std::uint32_t headerSize = f[0], width = f[4], height = f[5], byteOrder = f[7], bpp = f[11],
                        bytesPerLine = f[12], redMask = f[14], greenMask = f[15], blueMask = f[16], colors = f[19];
    size_t pixels = size_t(headerSize) + size_t(colors) * 12;
    const size_t pixelBytes = bpp / 8;
    if ((bpp != 32 && bpp != 24) || width == 0 || height == 0 || bytesPerLine < width * pixelBytes ||
        bytes.size() < pixels + size_t(bytesPerLine) * height)
        return false;
    auto channel = [](std::uint32_t v, std::uint32_t mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<std::uint8_t>((v >> shift) & 0xFF);
    };
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->bytes.assign(size_t(width) * height * 4, 0);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &bytes[pixels + size_t(y) * bytesPerLine + size_t(x) * pixelBytes];
            std::uint32_t v = 0;
            for (size_t k = 0; k < pixelBytes; ++k)
                v |= std::uint32_t(p[byteOrder == 0 ? k : pixelBytes - 1 - k]) << (8 * k);
            unsigned char* o = &out->bytes[(size_t(y) * width + x) * 4];
            o[0] = channel(v, blueMask);
            o[1] = channel(v, greenMask);
            o[2] = channel(v, redMask);
        }
    return true;
}

// The headless frame: the title waiting for the player, a second after its fade-in.
platform::FakeWindowSystem::Frame HeadlessTitle(const std::filesystem::path& demo)
{
    CHeadlessPlayer player;
    int readyAt = -1;
    player.watch = [&](CHeadlessPlayer&, CGameMain& root, int frame) {
        bool ready = root.GetSceneControl() && root.GetSceneControl()->TopSceneId() == kSceneTitle &&
                     root.GetInput() && root.GetInput()->IsCursorVisible() && root.IsFadeIdle();
        if (ready && readyAt < 0)
            readyAt = frame;
        return readyAt >= 0 && frame >= readyAt + 30;
    };
    player.Run(demo.string());
    return readyAt >= 0 ? player.LastFrame() : platform::FakeWindowSystem::Frame{};
}

// The 640 x 480 picture inside a screen that shows it scaled with its aspect kept: the pixel
// under the centre of each picture pixel. black: whether the bars beside or above it are black.
platform::FakeWindowSystem::Frame Unscaled(const platform::FakeWindowSystem::Frame& screen, bool* black)
{
    platform::FakeWindowSystem::Frame out;
    const double scale = std::min(screen.width / 640.0, screen.height / 480.0);
    const int left = static_cast<int>((screen.width - 640 * scale) / 2);
    const int top = static_cast<int>((screen.height - 480 * scale) / 2);
    out.width = 640;
    out.height = 480;
    out.bytes.assign(640 * 480 * 4, 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const int sx = left + static_cast<int>((x + 0.5) * scale), sy = top + static_cast<int>((y + 0.5) * scale);
            std::memcpy(&out.bytes[(size_t(y) * 640 + x) * 4], &screen.bytes[(size_t(sy) * screen.width + sx) * 4], 4);
        }
    *black = true;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            if (x >= left && x < screen.width - left && y >= top && y < screen.height - top)
                continue;
            const std::uint8_t* p = &screen.bytes[(size_t(y) * screen.width + x) * 4];
            if (p[0] > 8 || p[1] > 8 || p[2] > 8)
                *black = false;
        }
    return out;
}

// Runs the program on the sample game under a new X server of width x height (no window
// manager) until its screen, read through unscale, shows the headless title. The pixels that
// differ at the end (-1 when the screen was never read), and the screen.
int RealTitleDifference(int width, int height, const platform::FakeWindowSystem::Frame& headless,
                        const std::function<platform::FakeWindowSystem::Frame(const platform::FakeWindowSystem::Frame&)>& unscale,
                        platform::FakeWindowSystem::Frame* screen, bool* gameAlive)
{
    const std::string program = VDR_PROGRAM_PATH;
    const vdr_test::ScratchFolder scratch("vdr_xvfb_");
    if (!scratch.Made())
        return -1;
    const std::filesystem::path& folder = scratch.Path();
    std::filesystem::copy(SourceRoot() / "demo", folder / "demo", std::filesystem::copy_options::recursive);
    // A runtime folder of its own, so that a copy of the game running on this machine (here
    // one that holds the lock in the user's runtime folder) does not turn this start away.
    const std::filesystem::path runtime = folder / "run";
    if (mkdir(runtime.c_str(), 0700) != 0)
        return -1;
    std::string lockName = std::filesystem::canonical(program).string();
    for (char& c : lockName)
        if (c == '/')
            c = '?';
    platform::SingleInstance otherCopy;
    otherCopy.Create(lockName);
    // A display number the server picks itself, and a server that accepts connections before
    // the game starts: a number made up here can be another test's server, and a server given
    // a second to start may not have.
    testing_x11::XvfbSession server;
    std::string error;
    if (!server.Start(width, height, &error)) {
        ADD_FAILURE() << "no X server: " << error;
        return -1;
    }
    const std::string display = server.Display();
    pid_t game = Start({program}, {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                  "XDG_RUNTIME_DIR=" + runtime.string()}, (folder / "demo").string());
    // Boot, logo and the title's fade-in take about four seconds at 30 frames a second; a busy
    // machine or an unoptimised build takes longer, so the screen is looked at once a second
    // until it shows the title, for as long as the tests' patience (the picture that differs is
    // then the test's to show).
    std::string dump = (folder / "screen.xwd").string();
    const int limit = headless.width * headless.height / 50;
    int different = -1;
    *gameAlive = true;
    (void)vdr_test::AwaitPatiently(
        "the title on the X server",
        [&] {
            int status = 0;
            *gameAlive = waitpid(game, &status, WNOHANG) == 0;
            if (!*gameAlive)
                return true;
            int shot = std::system(("/usr/bin/xwd -root -silent -display " + display + " > " + dump).c_str());
            if (shot != 0 || !ReadXwd(dump, screen) || screen->width != width || screen->height != height)
                return false;
            // The pointer is the only thing drawn apart (the server's pointer starts elsewhere).
            different = CountDifferentPixels(unscale(*screen), headless, 8);
            return different >= 0 && different < limit;
        },
        std::chrono::seconds(1));
    Stop(game);
    server.Stop();
    otherCopy.Release();
    return different;
}

bool CanRun()
{
    return access("/usr/bin/Xvfb", X_OK) == 0 && access("/usr/bin/xwd", X_OK) == 0 && access(VDR_PROGRAM_PATH, X_OK) == 0;
}

TEST(XvfbTitleTest, TheRealWindowShowsWhatTheHeadlessPlayerDraws)
{
    if (!CanRun())
        GTEST_SKIP() << "needs Xvfb, xwd and the program " << VDR_PROGRAM_PATH;
    const platform::FakeWindowSystem::Frame headless = HeadlessTitle(SourceRoot() / "demo");
    ASSERT_GT(headless.width, 0);
    platform::FakeWindowSystem::Frame real;
    bool gameAlive = false;
    const int different =
        RealTitleDifference(640, 480, headless, [](const platform::FakeWindowSystem::Frame& f) { return f; }, &real, &gameAlive);
    EXPECT_TRUE(gameAlive) << "the program ended before the title";
    ASSERT_GE(different, 0) << "no screen dump of 640 x 480";
    if (different >= headless.width * headless.height / 50) {
        WriteFramePng(real, FramePath("xvfb_real.png"));
        WriteFramePng(headless, FramePath("xvfb_headless.png"));
    }
    EXPECT_LT(different, headless.width * headless.height / 50) << different << " pixels differ";
}

// The first start is full screen (the options' default). On a wider screen without a window
// manager the whole title shows, scaled with its aspect kept, between black bars.
TEST(XvfbTitleTest, FullScreenOnAWideScreenWithoutAWindowManagerShowsTheWholeTitleScaled)
{
    if (!CanRun())
        GTEST_SKIP() << "needs Xvfb, xwd and the program " << VDR_PROGRAM_PATH;
    const platform::FakeWindowSystem::Frame headless = HeadlessTitle(SourceRoot() / "demo");
    ASSERT_GT(headless.width, 0);
    platform::FakeWindowSystem::Frame real;
    bool gameAlive = false, black = false;
    const int different = RealTitleDifference(1280, 720, headless, [&](const platform::FakeWindowSystem::Frame& f) {
        return Unscaled(f, &black);
    }, &real, &gameAlive);
    EXPECT_TRUE(gameAlive) << "the program ended before the title";
    ASSERT_GE(different, 0) << "no screen dump of 1280 x 720";
    if (different >= headless.width * headless.height / 50 || !black) {
        WriteFramePng(real, FramePath("xvfb_full_real.png"));
        WriteFramePng(headless, FramePath("xvfb_full_headless.png"));
    }
    EXPECT_LT(different, headless.width * headless.height / 50) << different << " pixels differ";
    EXPECT_TRUE(black) << "the bars beside the picture are not black";
}

} // namespace
} // namespace VDR
