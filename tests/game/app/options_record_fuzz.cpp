// Fuzzes the options record: the input is "savedata/config.ini". A record that loads holds only
// values the game writes and stores back to the same record; one that does not leaves the
// current values alone.
#include <cstddef>
#include <cstdint>

#include "engine/files/data_file.h"
#include "engine/files/save_archive.h"
#include "game/app/game_options.h"
#include "tests/engine/files/memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static vdr_test::COneFileSystem fs;
    static bool installed = [] {
        fs.folder = "/fz/savedata";
        fs.name = "config.ini";
        platform::SetFileSystem(&fs);
        orvascoEngine::SetBaseFolder("/fz/");
        return true;
    }();
    (void)installed;
    fs.data = data;
    fs.size = size;

    VDR::CGameOptions options;
    options.musicVolume = 30;
    const VDR::CGameOptions before = options;
    if (VDR::ReadOptions(&options, "savedata/") != 0) {
        if (!(options == before))
            __builtin_trap();
        return 0;
    }
    if (!options.HasValuesTheGameWrites() || options.version != VDR::CGameOptions::kVersion)
        __builtin_trap();
    VDR::CGameOptions copy = options;
    orvascoEngine::CSaveArchive archive;
    archive.SerializeObject(&copy);
    archive.SetStoring(false);
    VDR::CGameOptions back;
    if (back.Load(&archive) != 0 || !(back == options))
        __builtin_trap();
    return 0;
}
