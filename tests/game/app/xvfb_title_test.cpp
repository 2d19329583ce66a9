// The real program on a virtual X server: started on the sample game, its window at the title
// is compared with the headless player's frame of the same moment.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "game/app/scene_stack.h"
#include "platform/single_instance.h"
#include "tests/game/app/headless_player.h"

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

// Reads an X window dump of 32 bits a pixel into a frame of 32-bit XRGB rows.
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
    if (bpp != 32 || width == 0 || height == 0 || bytes.size() < pixels + size_t(bytesPerLine) * height)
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
            const unsigned char* p = &bytes[pixels + size_t(y) * bytesPerLine + size_t(x) * 4];
            std::uint32_t v = byteOrder == 0 ? (p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24)) : Be32(p);
            unsigned char* o = &out->bytes[(size_t(y) * width + x) * 4];
            o[0] = channel(v, blueMask);
            o[1] = channel(v, greenMask);
            o[2] = channel(v, redMask);
        }
    return true;
}

TEST(XvfbTitleTest, TheRealWindowShowsWhatTheHeadlessPlayerDraws)
{
    const std::string program = VDR_PROGRAM_PATH;
    if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xwd", X_OK) != 0 || access(program.c_str(), X_OK) != 0)
        GTEST_SKIP() << "needs Xvfb, xwd and the program " << program;
    std::filesystem::path demo = SourceRoot() / "demo";

    // The headless frame: the title waiting for the player, a second after its fade-in.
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
    ASSERT_GE(readyAt, 0);
    platform::FakeWindowSystem::Frame headless = player.LastFrame();

    char pattern[] = "/tmp/vdr_xvfb_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path folder = pattern;
    std::filesystem::copy(demo, folder / "demo", std::filesystem::copy_options::recursive);
    // A runtime folder of its own, so that a copy of the game running on this machine (here
    // one that holds the lock in the user's runtime folder) does not turn this start away.
    const std::filesystem::path runtime = folder / "run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    std::string lockName = std::filesystem::canonical(program).string();
    for (char& c : lockName)
        if (c == '/')
            c = '?';
    platform::SingleInstance otherCopy;
    otherCopy.Create(lockName);
    const std::string display = ":" + std::to_string(90 + getpid() % 100);
    pid_t server = Start({"/usr/bin/Xvfb", display, "-screen", "0", "640x480x24", "-nolisten", "tcp"}, {}, "");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    pid_t game = Start({program}, {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                  "XDG_RUNTIME_DIR=" + runtime.string()}, (folder / "demo").string());
    // Boot, logo and the title's fade-in take about four seconds at 30 frames a second; a busy
    // machine or an unoptimised build takes longer, so the screen is looked at once a second
    // until it shows the title or a minute has passed.
    std::string dump = (folder / "screen.xwd").string();
    const int limit = headless.width * headless.height / 50;
    platform::FakeWindowSystem::Frame real;
    bool read = false;
    bool gameAlive = true;
    int different = -1;
    for (int second = 0; second < 60; ++second) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        int status = 0;
        gameAlive = waitpid(game, &status, WNOHANG) == 0;
        if (!gameAlive)
            break;
        if (second < 3)
            continue;
        int shot = std::system(("/usr/bin/xwd -root -silent -display " + display + " > " + dump).c_str());
        read = shot == 0 && ReadXwd(dump, &real);
        if (!read || real.width != headless.width || real.height != headless.height)
            continue;
        // The pointer is the only thing drawn apart (the server's pointer starts elsewhere).
        different = CountDifferentPixels(real, headless, 8);
        if (different < limit)
            break;
    }
    Stop(game);
    Stop(server);
    otherCopy.Release();
    std::filesystem::remove_all(folder);

    EXPECT_TRUE(gameAlive) << "the program ended before the title";
    ASSERT_TRUE(read) << "no screen dump";
    ASSERT_EQ(real.width, headless.width);
    ASSERT_EQ(real.height, headless.height);
    if (different >= limit) {
        WriteFramePng(real, testing::TempDir() + "vdr_xvfb_real.png");
        WriteFramePng(headless, testing::TempDir() + "vdr_xvfb_headless.png");
    }
    EXPECT_LT(different, limit) << different << " pixels differ";
}

} // namespace
} // namespace VDR
