// A file system for tests that forwards everything to another and counts the bytes read through
// the files it opens for reading: it shows whether a reader read a file whole or refused it unread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "tests/engine/files/forwarding_file_system.h"

namespace vdr_test {

class CReadCountingFileSystem final : public CForwardingFileSystem {
public:
    explicit CReadCountingFileSystem(platform::IFileSystem& inner) : CForwardingFileSystem(inner) {}

    std::uint64_t BytesRead() const { return m_bytesRead; }

    std::unique_ptr<platform::IFile> OpenRead(const std::string& path) override
    {
        std::unique_ptr<platform::IFile> file = m_inner.OpenRead(path);
        return file ? std::make_unique<CountingFile>(std::move(file), m_bytesRead) : nullptr;
    }

private:
    class CountingFile final : public platform::IFile {
    public:
        CountingFile(std::unique_ptr<platform::IFile> inner, std::atomic<std::uint64_t>& count)
            : m_inner(std::move(inner)), m_count(count)
        {
        }
        bool Stamp(platform::FileStamp* stamp) const override { return m_inner->Stamp(stamp); }
        std::string SystemName() const override { return m_inner->SystemName(); }
        std::int64_t Size() override { return m_inner->Size(); }
        bool Seek(std::uint64_t offset) override { return m_inner->Seek(offset); }
        std::size_t Read(void* destination, std::size_t n) override
        {
            const std::size_t got = m_inner->Read(destination, n);
            m_count += got;
            return got;
        }
        bool Write(const void* source, std::size_t n) override { return m_inner->Write(source, n); }
        bool Close() override { return m_inner->Close(); }

    private:
        std::unique_ptr<platform::IFile> m_inner;
        std::atomic<std::uint64_t>& m_count;
    };

    std::atomic<std::uint64_t> m_bytesRead{0};
};

} // namespace vdr_test
