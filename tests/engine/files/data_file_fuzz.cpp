// Fuzzes the folder-archive reader and the archive listing with the input as the one archive
// of an in-memory file system: every lookup and listing must stay inside the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/files/archive_finder.h"
#include "engine/files/data_file.h"
#include "platform/file_system.h"

namespace {

class CMemoryFile final : public platform::IFile {
public:
    CMemoryFile(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::int64_t Size() override { return static_cast<std::int64_t>(m_size); }
    bool Seek(std::uint64_t offset) override
    {
        if (offset > m_size)
            return false;
        m_position = static_cast<std::size_t>(offset);
        return true;
    }
    std::size_t Read(void* destination, std::size_t n) override
    {
        std::size_t count = std::min(n, m_size - m_position);
        if (count)
            std::memcpy(destination, m_data + m_position, count);
        m_position += count;
        return count;
    }
    bool Write(const void*, std::size_t) override { return false; }
    bool Close() override { return true; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// One folder "/fz" holding the archive "fz.dat".
class CArchiveOnlyFileSystem final : public platform::IFileSystem {
public:
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    std::string CurrentFolder() override { return "/fz"; }
    std::string TempFolder() override { return "/tmp"; }
    std::unique_ptr<platform::IFile> OpenRead(const std::string& path) override
    {
        if (path != "/fz/fz.dat")
            return nullptr;
        return std::make_unique<CMemoryFile>(data, size);
    }
    std::unique_ptr<platform::IFile> CreateTemporary(const std::string&, const std::string&, bool, std::string*,
                                                     const std::string&) override
    {
        return nullptr;
    }
    bool Rename(const std::string&, const std::string&) override { return false; }
    bool SyncFolder(const std::string&) override { return false; }
    bool Remove(const std::string&) override { return false; }
    bool MakeFolder(const std::string&) override { return false; }
    bool ListFolder(const std::string& path, std::vector<platform::FolderEntry>* entries) override
    {
        entries->clear();
        if (path != "/fz" && path != "/fz/")
            return false;
        entries->push_back({"fz.dat", false});
        return true;
    }
    std::FILE* OpenStream(const std::string&, const char*) override { return nullptr; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CArchiveOnlyFileSystem fs;
    static bool installed = [] {
        platform::SetFileSystem(&fs);
        orvascoEngine::SetBaseFolder("/fz/");
        return true;
    }();
    (void)installed;
    fs.data = data;
    fs.size = size;

    // Look up the names the directory itself gives (and one it does not), so that matching
    // entries are reached whatever their offsets and sizes say.
    std::string names[3] = {"fz/none.bin", "", ""};
    int format = size >= 8 ? orvascoEngine::ArchiveFormatOf(data) : -1;
    if (format >= 0) {
        const std::uint32_t entrySize = orvascoEngine::kArchiveEntrySizes[format];
        for (int i = 0; i < 2; ++i) {
            std::size_t at = 12 + static_cast<std::size_t>(i) * entrySize;
            if (at + entrySize <= size) {
                orvascoEngine::ArchiveEntry entry = orvascoEngine::ParseArchiveEntry(format, data + at);
                if (!entry.name.empty())
                    names[i + 1] = "fz/" + entry.name;
            }
        }
    }
    for (const std::string& name : names) {
        if (name.empty())
            continue;
        orvascoEngine::CDataFile file;
        if (file.Read(name) == 0) {
            // The content is terminated and every byte is readable.
            const std::uint8_t* content = file.GetData();
            std::uint32_t n = file.GetSize();
            std::uint32_t sum = 0;
            for (std::uint32_t k = 0; k < n; ++k)
                sum += content[k];
            if (content[n] != 0 || sum > 255u * n)
                __builtin_trap();
            std::string line;
            while (file.ReadLine(&line) == 0) {
            }
        }
    }

    orvascoEngine::CArchiveFinder finder;
    finder.SetFolder("/fz");
    std::string path;
    for (int guard = 0; guard < 100000 && finder.FindNext(&path) == 0; ++guard) {
    }
    return 0;
}
