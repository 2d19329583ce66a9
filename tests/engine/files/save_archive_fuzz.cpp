// Fuzzes the save-archive loads with untrusted bytes: every value, string, vector and nested
// archive is read through the bounded loads, and the key/value record that a successful load
// gives must store back to bytes that load to the same record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/mt_random.h"
#include "engine/files/key_value_store.h"
#include "engine/files/save_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using orvascoEngine::CSaveArchive;
    {
        CSaveArchive archive;
        archive.GetBuffer()->assign(data, data + size);
        archive.SetStoringFlag(false);
        std::int32_t i = 0;
        std::uint16_t w = 0;
        std::string s;
        std::vector<std::uint32_t> dwords;
        std::vector<std::uint16_t> words;
        std::vector<std::string> strings;
        std::vector<bool> flags;
        std::vector<std::uint8_t> bytes;
        CSaveArchive nested;
        archive.SerializeInt(&i).SerializeWord(&w).SerializeString(&s).SerializeDwordVector(&dwords);
        archive.SerializeWordVector(&words).SerializeStringVector(&strings).SerializeBoolVector(&flags);
        archive.SerializeByteVector(&bytes).SerializeArchive(&nested);
        // The nested archive's own index came from the stream.
        nested.SetStoringFlag(false);
        std::int32_t inner = 0;
        nested.SerializeInt(&inner).SerializeString(&s);
    }
    {
        CSaveArchive archive;
        archive.GetBuffer()->assign(data, data + size);
        archive.SetStoringFlag(false);
        orvascoEngine::CKeyValueStore store;
        archive.SerializeObject(&store);
        if (!archive.Failed()) {
            CSaveArchive again;
            again.SerializeObject(&store);
            again.SetStoring(false);
            orvascoEngine::CKeyValueStore back;
            again.SerializeObject(&back);
            if (again.Failed() || back.GetMap() != store.GetMap())
                __builtin_trap();
        }
        orvascoEngine::CMtRandom generator;
        archive.SerializeObject(&generator);
        generator.Get();
    }
    return 0;
}
