// The real program started while another copy holds the single-instance lock: it says so,
// asks the running copy for the front and ends with a failure status.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/app/game_main.h"
#include "platform/single_instance.h"
#include "tests/platform/await.h"
#include "tests/platform/child_process.h"
#include "tests/scratch_folder.h"

namespace VDR {
namespace {

std::filesystem::path SampleGameFolder()
{
    const char* source = std::getenv("VDR_SOURCE_DIR");
    return (source ? std::filesystem::path(source) : std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "..") /
           "demo";
}

TEST(SecondStartTest, TellsThePlayerAsksForTheFrontAndFails)
{
    const std::filesystem::path program = std::filesystem::canonical(VDR_PROGRAM_PATH);
    const vdr_test::ScratchFolder scratch("vdr-second-start-");
    ASSERT_TRUE(scratch.Made());
    const std::filesystem::path& runtime = scratch.Path();

    // The running copy, as the program names its lock: its own path with '?' for '/'.
    std::string name = program.string();
    for (char& c : name)
        if (c == '/')
            c = '?';
    platform::SingleInstance running(runtime.string());
    std::atomic<int> fronts{0};
    running.SetFrontRequestHook([&] { ++fronts; });
    ASSERT_EQ(running.Create(name), platform::SingleInstance::kFirst);

    // Everything the child needs is made before the fork: the listening thread runs.
    const std::string errors = (runtime / "stderr.txt").string();
    const std::string demo = SampleGameFolder().string();
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime.string(), "SDL_VIDEODRIVER=dummy",
                                    "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 && std::strncmp(*e, "SDL_", 4) != 0)
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || dup2(err, 2) < 0 || chdir(demo.c_str()) != 0)
            _exit(127);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    const std::optional<int> status = vdr_test::WaitForChild(pid);
    // The request reaches the hook on the lock's own thread, maybe after the second start ended.
    const bool asked = vdr_test::AwaitPatiently("the running copy to be asked for the front", [&] { return fronts > 0; });
    running.Release();
    std::ifstream in(errors);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(runtime);

    ASSERT_TRUE(status.has_value()) << "the second start kept running; stderr: " << said;
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1) << "a start that does not run the game ends with 1";
    EXPECT_NE(said.find(GameTitle()), std::string::npos) << "stderr: " << said;
    EXPECT_TRUE(asked) << "the running copy was not asked for the front";
    EXPECT_EQ(fronts, 1);
}

} // namespace
} // namespace VDR
