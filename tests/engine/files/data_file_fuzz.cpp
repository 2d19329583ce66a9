// Fuzzes the folder-archive reader and the archive listing with the input as the one archive
// of an in-memory file system: every lookup and listing must stay inside the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/files/archive_finder.h"
#include "engine/files/data_file.h"
#include "platform/file_system.h"
#include "tests/engine/files/memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One folder "/fz" holding the archive "fz.dat".
    static vdr_test::COneFileSystem fs;
    static bool installed = [] {
        fs.folder = "/fz";
        fs.name = "fz.dat";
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
