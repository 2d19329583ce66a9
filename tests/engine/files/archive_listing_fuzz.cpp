// Fuzzes the archive listing with arbitrary wildcard patterns. The input is a pattern length
// byte, the pattern, then the one archive "fz.dat" of the folder "/fz": every listed path must
// lie under that folder, and the listing must end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/files/archive_finder.h"
#include "engine/files/data_file.h"
#include "tests/engine/files/memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static vdr_test::COneFileSystem fs;
    static bool installed = [] {
        fs.folder = "/fz";
        fs.name = "fz.dat";
        platform::SetFileSystem(&fs);
        orvascoEngine::SetBaseFolder("/fz/");
        return true;
    }();
    (void)installed;
    if (size == 0)
        return 0;
    std::size_t patternSize = std::min<std::size_t>(data[0] % 64, size - 1);
    const std::string pattern(reinterpret_cast<const char*>(data + 1), patternSize);
    fs.data = data + 1 + patternSize;
    fs.size = size - 1 - patternSize;

    // Each directory entry takes at least 40 bytes, so the input bounds the listing.
    const std::size_t most = fs.size / 40 + 2;
    for (bool descend : {true, false}) {
        orvascoEngine::CArchiveFinder finder;
        finder.SetFolder("/fz/");
        finder.SetPattern(pattern);
        finder.SetDescend(descend);
        std::string path;
        std::size_t listed = 0;
        while (finder.FindNext(&path) == 0) {
            if (path.compare(0, 4, "/fz/") != 0 || ++listed > most)
                __builtin_trap();
        }
        orvascoEngine::WildcardMatch(pattern, path);
    }
    return 0;
}
