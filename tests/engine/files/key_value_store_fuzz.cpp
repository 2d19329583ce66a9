// Fuzzes the key/value text reader: what it keeps are whole words, and the pairs survive the
// save-archive form unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/files/data_file.h"
#include "engine/files/key_value_store.h"
#include "engine/files/save_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    const std::string name = orvascoEngine::RegisterMemoryFile(data, static_cast<std::uint32_t>(size));
    orvascoEngine::CKeyValueStore store;
    int result = store.Load(name);
    orvascoEngine::UnregisterMemoryFile(name);
    if (result != 0)
        return 0;
    for (const auto& [key, value] : store.GetMap()) {
        // A value is one word: no blank, no line end.
        if (value.empty() || value.find_first_of(" \t\r\n") != std::string::npos)
            __builtin_trap();
        if (key.find_first_of(" \t\r\n") != std::string::npos)
            __builtin_trap();
    }
    orvascoEngine::CSaveArchive archive;
    store.Serialize(&archive);
    archive.SetStoring(false);
    orvascoEngine::CKeyValueStore back;
    back.Serialize(&archive);
    if (back.GetMap() != store.GetMap())
        __builtin_trap();
    return 0;
}
