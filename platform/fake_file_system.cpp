/*
 * Passes file work on to an inner file system, noting each changing step and failing those whose
 * flag is set. Temporary files come back wrapped in a FakeFile, so that their writes and closes
 * can fail too.
 */
#include "platform/fake_file_system.h"

namespace platform {
namespace {

// A file whose writes or close fail on demand.
class FakeFile final : public IFile {
public:
    FakeFile(std::unique_ptr<IFile> inner, const FakeFileSystem& owner) : m_inner(std::move(inner)), m_owner(owner) {}
    std::int64_t Size() override { return m_inner->Size(); }
    bool Seek(std::uint64_t offset) override { return m_inner->Seek(offset); }
    std::size_t Read(void* destination, std::size_t n) override { return m_inner->Read(destination, n); }
    bool Write(const void* source, std::size_t n) override
    {
        if (m_owner.failWrite) {
            // Leaves a torn file behind: of 5 bytes, 2 are passed on before the failure is
            // reported.
            m_inner->Write(source, n / 2);
            return false;
        }
        return m_inner->Write(source, n);
    }
    bool Close() override
    {
        // The inner file is closed even when a failure is reported, so no handle stays open.
        bool ok = m_inner->Close();
        return ok && !m_owner.failClose;
    }

private:
    std::unique_ptr<IFile> m_inner;
    // The flags are read at each call, so a test can set them after the file was made. The file
    // system must outlive its files.
    const FakeFileSystem& m_owner;
};

} // namespace

std::unique_ptr<IFile> FakeFileSystem::CreateTemporary(const std::string& folder, const std::string& prefix,
                                                       bool privateFile, std::string* path, const std::string& replaces)
{
    Record(&steps, "create " + folder);
    if (failCreateTemporary)
        return nullptr;
    std::unique_ptr<IFile> file = m_inner.CreateTemporary(folder, prefix, privateFile, path, replaces);
    if (!file)
        return nullptr;
    return std::make_unique<FakeFile>(std::move(file), *this);
}

bool FakeFileSystem::Rename(const std::string& from, const std::string& to)
{
    ++renameCalls;
    Record(&steps, "rename " + to);
    // A failure that was asked for skips the inner rename, so both paths stay as they were.
    return !failRename && m_inner.Rename(from, to);
}

bool FakeFileSystem::SyncFolder(const std::string& path)
{
    Record(&steps, "sync " + path);
    return !failSyncFolder && m_inner.SyncFolder(path);
}

bool FakeFileSystem::Remove(const std::string& path)
{
    Record(&steps, "remove " + path);
    return m_inner.Remove(path);
}

} // namespace platform
