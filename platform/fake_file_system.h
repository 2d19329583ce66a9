// A file system for tests: forwards to another one and fails the steps a test picks, so that
// a crash or a full disk can be shown at an exact point.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace platform {

class FakeFileSystem final : public IFileSystem {
public:
    explicit FakeFileSystem(IFileSystem& inner) : m_inner(inner) {}

    bool failRename = false;
    // A full disk: a write stores half of its bytes and fails.
    bool failWrite = false;
    bool failClose = false;
    bool failCreateTemporary = false;
    bool failSyncFolder = false;
    int renameCalls = 0;
    // Every step that changes the disk, in order ("create <folder>", "rename <to>",
    // "sync <folder>", "remove <path>"). The game's workers read and write beside its own
    // thread: read the records once they are done.
    std::vector<std::string> steps;

    std::string CurrentFolder() override { return m_inner.CurrentFolder(); }
    std::string TempFolder() override { return m_inner.TempFolder(); }
    // Every path opened (for reading, or as a stream), in order.
    std::vector<std::string> opened;
    std::unique_ptr<IFile> OpenRead(const std::string& path) override
    {
        Record(&opened, path);
        return m_inner.OpenRead(path);
    }
    std::unique_ptr<IFile> CreateTemporary(const std::string& folder, const std::string& prefix, bool privateFile,
                                           std::string* path, const std::string& replaces) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool SyncFolder(const std::string& path) override;
    bool Remove(const std::string& path) override;
    bool MakeFolder(const std::string& path) override { return m_inner.MakeFolder(path); }
    bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries) override
    {
        return m_inner.ListFolder(path, entries);
    }
    std::FILE* OpenStream(const std::string& path, const char* mode) override
    {
        Record(&opened, path);
        return m_inner.OpenStream(path, mode);
    }

private:
    void Record(std::vector<std::string>* list, std::string entry)
    {
        const std::lock_guard<std::mutex> hold(m_recordLock);
        list->push_back(std::move(entry));
    }

    IFileSystem& m_inner;
    std::mutex m_recordLock;
};

} // namespace platform
