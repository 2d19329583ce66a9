// Test support for the file layer: a fresh folder that is the base folder while a test runs,
// and a writer of folder archives in the three formats.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/data_file.h"
#include "engine/files/lzss_codec.h"
#include "tests/platform/pipe_watchdog.h"
#include "tests/scratch_folder.h"

namespace vdr_test {

// Copies the string's full length, so zero bytes inside it are kept and no terminator is added.
inline std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    // An output stream does not create folders, so without this a nested path could not be opened.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A path that cannot be opened gives an empty vector, the same result as an empty file.
inline std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ArchiveItem {
    std::string name; // as stored, with '\' separators
    std::vector<std::uint8_t> data;
    bool compress = false;
};

// Appends the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
inline void PutLe32(std::vector<std::uint8_t>* out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// An archive of format 0 ("orvapack"), 1 ("orvapkEx") or 2 ("orvapkDx"). Compressed items
// that do not shrink are stored plain, as the packer does.
inline std::vector<std::uint8_t> BuildArchive(int format, const std::vector<ArchiveItem>& items)
{
    // The format indexes the tables unchecked, so it must be 0, 1 or 2.
    const std::uint32_t entrySize = orvascoEngine::kArchiveEntrySizes[format];
    const std::uint32_t nameSize = orvascoEngine::kArchiveNameSizes[format];
    std::vector<std::uint8_t> out(orvascoEngine::kArchiveMagics[format], orvascoEngine::kArchiveMagics[format] + 8);
    PutLe32(&out, static_cast<std::uint32_t>(items.size()));
    // Item data starts after the 8 magic bytes, the 4-byte count and the whole entry table, so the
    // table's full size must be known before the first entry is written.
    std::uint32_t offset = 12 + entrySize * static_cast<std::uint32_t>(items.size());
    std::vector<std::uint8_t> data;
    for (const ArchiveItem& item : items) {
        // Starts as the plain bytes and is replaced only when Encode returns 0, so a plain item
        // records the same value for both sizes.
        std::vector<std::uint8_t> stored = item.data;
        if (item.compress && format != 0) {
            orvascoEngine::CLzssCodec codec;
            std::vector<std::uint8_t> packed(item.data.size() > 8 ? item.data.size() - 8 : 1);
            std::uint32_t length = 0;
            if (codec.Encode(item.data.data(), static_cast<std::uint32_t>(item.data.size()), packed.data(), &length) == 0)
                stored.assign(packed.begin(), packed.begin() + length);
        }
        std::vector<std::uint8_t> entry(entrySize, 0);
        // A shorter name is padded by the entry's zeros; one that fills the field or is cut to fit
        // has no terminator.
        std::copy(item.name.begin(), item.name.begin() + std::min<size_t>(item.name.size(), nameSize), entry.begin());
        std::vector<std::uint8_t> numbers;
        // Offsets count from the start of the archive and must be taken before this item's bytes
        // are appended: after a first item stored in 5 bytes, the second gets offset + 5.
        PutLe32(&numbers, offset + static_cast<std::uint32_t>(data.size()));
        PutLe32(&numbers, static_cast<std::uint32_t>(item.data.size()));
        // Format 0 entries carry no stored size, only the offset and the plain size.
        if (format != 0)
            PutLe32(&numbers, static_cast<std::uint32_t>(stored.size()));
        std::copy(numbers.begin(), numbers.end(), entry.begin() + nameSize);
        out.insert(out.end(), entry.begin(), entry.end());
        data.insert(data.end(), stored.begin(), stored.end());
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A new empty folder under the temporary folder, made the base folder for the test.
class TempBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = ScratchFolder("vdr_files_");
        // A failure here leaves SetUp before the base folder is changed, and the test body is
        // skipped, though TearDown still runs.
        ASSERT_TRUE(m_scratch.Made());
        root = m_scratch.Path();
        orvascoEngine::SetBaseFolder(root.string());
    }
    void TearDown() override { orvascoEngine::ResetBaseFolder(); }

    // Members outlive TearDown, so the base folder is reset before this object is destroyed.
    ScratchFolder m_scratch;
    std::filesystem::path root;
};

} // namespace vdr_test
