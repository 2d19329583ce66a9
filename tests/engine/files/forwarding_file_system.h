// A file system that hands every call to another: a test double derives from it and overrides
// only the calls it watches, gates or fails.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vdr_test {

// Each override passes its arguments unchanged to the inner file system and returns that call's
// result, so a failure reaches the caller just as the inner one reports it. A derived class does
// its own work in an override and then goes on through m_inner, as GatedFileSystem does in
// OpenRead and CreateTemporary. Calls that the inner object makes on itself do not come back
// through the wrapper.
class CForwardingFileSystem : public platform::IFileSystem {
public:
    explicit CForwardingFileSystem(platform::IFileSystem& inner) : m_inner(inner) {}

    std::string CurrentFolder() override { return m_inner.CurrentFolder(); }
    std::string TempFolder() override { return m_inner.TempFolder(); }
    std::unique_ptr<platform::IFile> OpenRead(const std::string& path) override { return m_inner.OpenRead(path); }
    std::unique_ptr<platform::IFile> CreateTemporary(const std::string& folder, const std::string& prefix,
                                                     bool privateFile, std::string* path,
                                                     const std::string& replaces) override
    {
        return m_inner.CreateTemporary(folder, prefix, privateFile, path, replaces);
    }
    bool Rename(const std::string& from, const std::string& to) override { return m_inner.Rename(from, to); }
    bool SyncFolder(const std::string& path) override { return m_inner.SyncFolder(path); }
    bool Remove(const std::string& path) override { return m_inner.Remove(path); }
    bool MakeFolder(const std::string& path) override { return m_inner.MakeFolder(path); }
    bool ListFolder(const std::string& path, std::vector<platform::FolderEntry>* entries) override
    {
        return m_inner.ListFolder(path, entries);
    }
    std::FILE* OpenStream(const std::string& path, const char* mode) override { return m_inner.OpenStream(path, mode); }

protected:
    // Held by reference and not owned, so the inner file system must outlive this object.
    // Protected so that overrides can reach it directly.
    platform::IFileSystem& m_inner;
};

} // namespace vdr_test
