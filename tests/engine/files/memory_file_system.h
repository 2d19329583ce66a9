// An in-memory file system for the fuzz targets: one folder holding one file whose bytes are
// the fuzzer's input, so that every read and listing stays inside the input.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vdr_test {

// Reads from bytes it borrows and never copies, so the buffer must outlive the file object. Seek
// and Read both keep m_position at or below m_size, and Read's subtraction depends on that.
class CMemoryInputFile final : public platform::IFile {
public:
    CMemoryInputFile(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::int64_t Size() override { return static_cast<std::int64_t>(m_size); }
    bool Seek(std::uint64_t offset) override
    {
        // An offset equal to the size is accepted, and reads there give 0 bytes; a refused seek
        // leaves the position where it was.
        if (offset > m_size)
            return false;
        m_position = static_cast<std::size_t>(offset);
        return true;
    }
    std::size_t Read(void* destination, std::size_t n) override
    {
        // With 10 bytes and the position at 8, a request for 5 gives 2. The unsigned difference
        // cannot wrap, as the position never passes the size.
        std::size_t count = std::min(n, m_size - m_position);
        // An empty input may come with a null pointer, which memcpy must not be given even for 0
        // bytes.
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

// The folder `folder` holds the one file `name`; nothing can be written.
class COneFileSystem final : public platform::IFileSystem {
public:
    std::string folder;
    std::string name;
    // Borrowed, and handed with size to each file at its opening: a later change here does not
    // reach files already open.
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    std::string CurrentFolder() override { return folder; }
    std::string TempFolder() override { return "/tmp"; }
    std::unique_ptr<platform::IFile> OpenRead(const std::string& path) override
    {
        // The path must match exactly; no other spelling of it is resolved.
        if (path != folder + "/" + name)
            return nullptr;
        return std::make_unique<CMemoryInputFile>(data, size);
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
        // Cleared before the check, so a refused folder leaves no stale entries.
        entries->clear();
        if (path != folder && path != folder + "/")
            return false;
        entries->push_back({name, false});
        return true;
    }
    std::FILE* OpenStream(const std::string&, const char*) override { return nullptr; }
};

} // namespace vdr_test
