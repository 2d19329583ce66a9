// The real program started where it cannot run: outside a game folder it says so, in the
// terminal's character set, and leaves the folder as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/scratch_folder.h"

namespace {

struct Outcome {
    int status = -1; // exit status, or -1 when the program did not exit by itself
    std::string errors;
};

// Runs the program in folder with exactly env as its environment; its exit and standard error.
Outcome RunProgram(const std::string& program, const std::string& folder, const std::vector<std::string>& env)
{
    Outcome outcome;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return outcome;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        std::vector<char*> envp;
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        outcome.errors.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

bool IsUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

TEST(ProgramStartTest, OutsideAGameFolderItSaysWhereItLookedAndEndsWithAFailure)
{
    const std::string program = VDR_PROGRAM_PATH;
    if (access(program.c_str(), X_OK) != 0)
        GTEST_SKIP() << "no program " << program;
    const vdr_test::ScratchFolder scratch("vdr_not_a_game_");
    ASSERT_TRUE(scratch.Made());
    const std::filesystem::path folder = std::filesystem::canonical(scratch.Path());
    const char* asan = std::getenv("ASAN_OPTIONS");
    // No locale at all and no display: the text still reaches the terminal whole, in UTF-8.
    for (const std::vector<std::string>& env :
         {std::vector<std::string>{}, std::vector<std::string>{"LANG=C.UTF-8"}}) {
        std::vector<std::string> full = env;
        full.push_back("SDL_VIDEODRIVER=dummy");
        full.push_back("SDL_AUDIODRIVER=dummy");
        full.push_back("HOME=" + folder.string());
        if (asan)
            full.push_back(std::string("ASAN_OPTIONS=") + asan);
        Outcome outcome = RunProgram(program, folder.string(), full);
        SCOPED_TRACE(env.empty() ? "no locale" : env[0]);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.errors.find(folder.string() + " "), std::string::npos) << outcome.errors;
        EXPECT_NE(outcome.errors.find("data1/config.xml"), std::string::npos) << outcome.errors;
        EXPECT_NE(outcome.errors.find("./run.sh"), std::string::npos) << outcome.errors;
        EXPECT_NE(outcome.errors.find("demo/"), std::string::npos) << outcome.errors;
        EXPECT_NE(outcome.errors.find("ゲームのフォルダではありません"), std::string::npos) << outcome.errors;
        EXPECT_TRUE(IsUtf8(outcome.errors)) << outcome.errors;
        EXPECT_EQ(outcome.errors.find('\\'), std::string::npos) << outcome.errors;
        // Nothing made: no save folder, no options.
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
}

} // namespace
