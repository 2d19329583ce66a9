/*
 * Turns the lock results of the platform layer into the small codes and the yes or no that decide
 * whether this process goes on. Two independent locks are kept: one by name, which a new Create
 * replaces, and one by game folder. IsFirstInstance builds on Create and signals the running copy
 * when the name is taken.
 */
#include "engine/runtime/single_instance_guard.h"

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/runtime/startup.h"

namespace orvascoEngine {

CSingleInstanceGuard::CSingleInstanceGuard(std::string runtimeFolder) : m_lock(std::move(runtimeFolder)) {}

CSingleInstanceGuard::~CSingleInstanceGuard()
{
    m_lock.Release();
    m_folderLock.Release();
}

int CSingleInstanceGuard::Create(const std::string& name)
{
    Release();
    m_name = name;
    switch (m_lock.Create(name)) {
    case platform::SingleInstance::kFirst:
        return 0;
    case platform::SingleInstance::kRunning:
        return 1;
    case platform::SingleInstance::kOtherKind:
        return 2;
    default:
        CErrorLog::Instance().Out(SJIS("CSingleInstanceGuard::Create \"%s\"のロックに失敗").c_str(), name.c_str());
        return 0;
    }
}

void CSingleInstanceGuard::Release()
{
    // Gives up the name lock alone; the folder lock stays held until the destructor.
    m_lock.Release();
}

bool CSingleInstanceGuard::IsFirstInstance(const std::string& name)
{
    std::string lockName = name.empty() ? CAppStartup::GetModuleMutexName() : name;
    // Codes 1 and 2 both count as not first, so a name held by something other than a lock file
    // also ends this start.
    if (Create(lockName) == 0)
        return true;
    // Nobody may be listening (the first instance is still starting); the second process
    // ends all the same.
    m_lock.RequestFront(lockName);
    return false;
}

int CSingleInstanceGuard::LockGameFolder(const std::string& folder)
{
    switch (m_folderLock.Take(folder)) {
    case platform::FolderLock::kTaken:
        return 0;
    case platform::FolderLock::kHeld:
        return 1;
    default:
        CErrorLog::Instance().Out(SJIS("CSingleInstanceGuard::LockGameFolder \"%s\"のロックに失敗").c_str(), folder.c_str());
        return 0;
    }
}

void CSingleInstanceGuard::SetFrontRequestHook(std::function<void()> hook)
{
    m_lock.SetFrontRequestHook(std::move(hook));
}

} // namespace orvascoEngine
