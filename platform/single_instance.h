// Single instance: an exclusive record lock on a lock file in the user's runtime folder (held
// by this process only, never by a child it forks), and a local channel through which a later start asks the running instance to come to the front.
// FolderLock keeps one copy per game folder, whatever runtime folder each start has.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/thread.h"

namespace platform {

class SingleInstance {
public:
    // Results of Create.
    static constexpr int kFirst = 0;
    static constexpr int kRunning = 1;
    static constexpr int kOtherKind = 2;  // the lock path is a link or not a plain file
    static constexpr int kNoCheck = 3;    // the runtime folder or the lock file is unusable

    // runtimeFolder empty: the user's runtime folder (see DefaultRuntimeFolder).
    explicit SingleInstance(std::string runtimeFolder = std::string());
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // Takes the lock named after name (any text; it is hashed into a file name). On kFirst
    // this process holds the lock and listens for front requests until Release.
    int Create(std::string_view name);
    // Drops the lock and stops listening.
    void Release();

    // Called on the listening thread when a later start asks for the front; the hook must
    // hand the request to the window's thread itself. Replacing the hook (with an empty one
    // before the window goes) waits for a call in progress.
    void SetFrontRequestHook(std::function<void()> hook);
    // Asks the instance holding name's lock to come to the front: 0 when the request was
    // delivered, 1 when nobody listens.
    int RequestFront(std::string_view name) const;

    // The lock file used for name.
    std::string LockPath(std::string_view name) const { return PathFor(name, ".lock"); }

    // $XDG_RUNTIME_DIR when it is a folder of ours, else /tmp/vdr-<uid> (made private).
    static std::string DefaultRuntimeFolder();

private:
    std::string PathFor(std::string_view name, const char* suffix) const;
    bool FolderIsPrivate() const;
    void Listen();

    std::string m_folder;
    int m_lockFd = -1;
    std::string m_lockPath;
    int m_listenFd = -1;
    int m_wakePipe[2] = {-1, -1};
    std::string m_socketPath;
    Thread m_listener;
    mutable std::mutex m_hookMutex;
    std::function<void()> m_hook;
};

// An exclusive lock on a folder itself (the game's folder, where its saves are): every start
// on that folder meets it, whichever user, program or environment starts it. Nothing is
// made in the folder. The lock belongs to this process: a process forked from it drops its
// share at once, and the kernel drops the lock when the process ends however it ends.
class FolderLock {
public:
    static constexpr int kTaken = 0;
    static constexpr int kHeld = 1;     // another holder has it
    static constexpr int kNoLock = 3;   // the folder cannot be opened or locked

    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    int Take(const std::string& folder);
    void Release();

private:
    int m_fd = -1;
    int m_slot = -1;
};

} // namespace platform
