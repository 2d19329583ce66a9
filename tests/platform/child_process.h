// Waiting for a forked child that may hang (the tests that fork check that something ends), and
// what a thread of the process is doing, read from /proc.
#pragma once
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/await.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VDR_THREAD_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define VDR_THREAD_CHECKER 1
#endif

namespace vdr_test {

// Ends a child that is no longer waited for and reaps it.
inline void EndChild(pid_t child)
{
    int status = 0;
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
}

// Whether the program runs under the thread checker, which stops a child forked from a
// process with threads as soon as the child starts a thread of its own.
#ifdef VDR_THREAD_CHECKER
inline constexpr bool kThreadChecker = true;
#else
inline constexpr bool kThreadChecker = false;
#endif
// The reason given by a test skipped under the thread checker for that.
inline constexpr const char* kForkWithThreadsSkip =
    "the thread checker stops a forked child of a threaded process that starts a thread";

// Waits for the child to end and returns its wait status; a child still running after the
// patience (tests/platform/await.h) is killed and nothing is returned, so that the test can say
// what it never did.
inline std::optional<int> WaitForChild(pid_t child)
{
    int status = 0;
    const bool ended = AwaitPatiently("the child process " + std::to_string(child) + " to end",
                                      [&] { return waitpid(child, &status, WNOHANG) == child; },
                                      std::chrono::milliseconds(20));
    if (ended)
        return status;
    EndChild(child);
    return std::nullopt;
}

// The state letter of a process or thread from its stat file under /proc ('R' running, 'S'
// asleep in a wait, 'D' in the disk, 'Z' ended); 0 when it cannot be read.
inline char StateOf(const std::string& statPath)
{
    std::ifstream in(statPath);
    std::string stat;
    std::getline(in, stat);
    const std::size_t end = stat.rfind(')');  // the name in brackets may hold anything
    return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : 0;
}

// The kernel ids of this process's threads now, from /proc.
inline std::vector<std::string> ThreadIds()
{
    std::vector<std::string> ids;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (dirent* entry = ::readdir(tasks))
            if (entry->d_name[0] != '.')
                ids.emplace_back(entry->d_name);
        ::closedir(tasks);
    }
    return ids;
}

// The system call a thread of this process (by its kernel id) is asleep in; -1 when it is not
// asleep in one (it runs, or has ended).
inline long SleepingCall(const std::string& thread)
{
    const std::string task = "/proc/self/task/" + thread;
    std::ifstream in(task + "/syscall");
    long number = -1;
    // "running" while it runs; otherwise the call's number and its arguments.
    if (!(in >> number) || StateOf(task + "/stat") != 'S')
        return -1;
    return number;
}

// Waits for a forked child that only computes (one thread, nothing to wait for) to end and
// returns its wait status. Such a child asleep waits for a lock that no thread of its own will
// let go of: it is killed and nothing is returned. No clock is asked: a child that is only
// slow to be given the processor (a loaded machine, one busy core) is waited for.
inline std::optional<int> WaitForComputingChild(pid_t child)
{
    const std::string stat = "/proc/" + std::to_string(child) + "/stat";
    int status = 0;
    while (StateOf(stat) != 'S') {
        if (waitpid(child, &status, WNOHANG) == child)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return std::nullopt;
}

} // namespace vdr_test
