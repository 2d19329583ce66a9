// The single-instance check of the process entry: the first instance holds a lock named
// after the executable; a later start asks it to come to the front and ends.
#pragma once

#include <functional>
#include <string>

#include "platform/single_instance.h"

namespace orvascoEngine {

class CSingleInstanceGuard {
public:
    // runtimeFolder empty: the user's runtime folder.
    explicit CSingleInstanceGuard(std::string runtimeFolder = std::string());
    virtual ~CSingleInstanceGuard();

    // 0 this is the first instance, 1 another instance holds the name, 2 the name belongs
    // to something that is not a lock file. A folder where no lock can be taken is logged
    // and counts as the first instance, so the game still starts.
    virtual int Create(const std::string& name);
    // The lock is held from Create until Release; nothing is waited for.
    virtual void Wait() {}
    virtual void Release();

    // True when this process is the first instance; otherwise the running one was asked to
    // come to the front. An empty name uses the executable's mutex-name form.
    bool IsFirstInstance(const std::string& name = std::string());

    // What the first instance does when a later start asks for the front. Called on a
    // listening thread: the hook must hand the request to the window's own thread. Set an
    // empty hook before the window goes; that waits for a call in progress.
    void SetFrontRequestHook(std::function<void()> hook);

    // One copy per game folder as well: 0 when this process now holds the folder's lock, 1
    // when another copy holds it (started with another runtime folder, or by another build of
    // the program). A folder that cannot be locked is logged and counts as taken. Held until
    // the guard goes.
    int LockGameFolder(const std::string& folder);

private:
    platform::SingleInstance m_lock;
    platform::FolderLock m_folderLock;
    std::string m_name;
};

} // namespace orvascoEngine
