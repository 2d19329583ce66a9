// Plays in fresh processes. A benchmark of the game's plays starts its own program again for
// each play, so that every play starts as a player's does: no font, sound bank, pool or file
// cache of the program left warm by an earlier play. The play's process is told by a hidden
// argument which descriptor to write its results to (a pipe back to the benchmark's process);
// it writes them there as text after its plays, outside every timed frame. The game's own
// file layer never sees that pipe.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace vdr_bench {

// The most CPU time a frame of a scene's arrival should need in a fresh play: about half the
// 33 ms frame, what a core shared half-and-half with another busy program still gives a frame.
// The benchmarks report the frames over it; they never fail on it, since the same frame needs
// more CPU time on a loaded machine (shared caches, a sibling thread, a lower clock).
inline constexpr double kArrivalGoalMs = 16.0;

// The hidden argument that makes the program one play's process; the descriptor follows it.
inline constexpr char kPlayArgument[] = "--vdr_play_results_fd=";
// The descriptor a play's process is given its end of the pipe on.
inline constexpr int kPlayResultsFd = 3;

// The descriptor to write the results to when this process is a play's, else -1. The
// descriptor is kept from any program the play itself starts.
inline int PlayResultsFd(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], kPlayArgument, sizeof kPlayArgument - 1) == 0) {
            const int fd = std::atoi(argv[i] + sizeof kPlayArgument - 1);
            if (fd >= 0)
                fcntl(fd, F_SETFD, FD_CLOEXEC);
            return fd;
        }
    return -1;
}

// How many fresh plays the run asks for: --benchmark_repetitions=N when given, else one under
// VDR_BENCH_SHORT (the test command's single run), else byDefault.
inline int RequestedPlays(int argc, char** argv, int byDefault)
{
    static constexpr char kFlag[] = "--benchmark_repetitions=";
    int plays = std::getenv("VDR_BENCH_SHORT") ? 1 : byDefault;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) == 0)
            plays = std::atoi(argv[i] + sizeof kFlag - 1);
    return std::max(plays, 1);
}

// Starts this program again as a play's process and gathers all it writes to its results
// descriptor. 0 when the process ended with status 0; otherwise error says why. The play's
// process writes its standard output to the standard error, so that nothing it prints mixes
// with the benchmark's report, and it ends when the benchmark's process does.
inline int RunPlayProcess(std::string& results, std::string& error)
{
    std::error_code noExe;
    std::string program = std::filesystem::read_symlink("/proc/self/exe", noExe).string();
    if (program.empty()) {
        error = "the program's own path is unknown";
        return 1;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        return 1;
    }
    std::string argument = kPlayArgument + std::to_string(kPlayResultsFd);
    char* args[] = {program.data(), argument.data(), nullptr};
    // Nothing buffered here is written twice by the child.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Only calls that are safe between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (fds[1] == kPlayResultsFd)
            fcntl(kPlayResultsFd, F_SETFD, 0);
        else
            dup2(fds[1], kPlayResultsFd);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execv(program.c_str(), args);
        _exit(127);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        error = std::string("no process: ") + std::strerror(errno);
        return 1;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got > 0)
            results.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return 0;
    error = WIFSIGNALED(status) ? "the play's process was ended by signal " + std::to_string(WTERMSIG(status))
                                : "the play's process ended with status " + std::to_string(WEXITSTATUS(status));
    return 2;
}

// The benchmark library computes the statistics of a benchmark's repetitions from the first
// repetition's settings, which a repetition that reported an error does not carry: a failed
// first repetition crashed the whole run (a segmentation fault after every play had run). So
// the plays are made before the first report, and those that failed are reported last, each
// group in the order it was played.
// VDR_BENCH_FAIL_FIRST_PLAY set: the first play is not played and counts as failed, which is
// how the benchmarks' own test makes a failed first repetition.
inline bool FailFirstPlay() { return std::getenv("VDR_BENCH_FAIL_FIRST_PLAY") != nullptr; }
inline constexpr char kFirstPlayFailed[] = "the first play failed on purpose (VDR_BENCH_FAIL_FIRST_PLAY)";

template <class Play, class Failed>
void PutFailedPlaysLast(std::vector<Play>& plays, Failed failed)
{
    std::stable_partition(plays.begin(), plays.end(), [&failed](const Play& play) { return !failed(play); });
}

} // namespace vdr_bench
