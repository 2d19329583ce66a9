// Loads the input as a save: a refused load leaves the store as it was; an accepted one
// stores and loads back to the same bytes. The input is also read as a map-unit status record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/files/save_archive.h"
#include "game/data/progress_store.h"
#include "game/data/unit_status.h"

namespace {

std::vector<std::uint8_t> Stored(VDR::CProgressStore& store)
{
    orvascoEngine::CSaveArchive ar;
    ar.SetStoring(true);
    store.Serialize(&ar);
    return *ar.GetBuffer();
}

int Load(VDR::CProgressStore& store, const std::vector<std::uint8_t>& bytes)
{
    orvascoEngine::CSaveArchive ar;
    *ar.GetBuffer() = bytes;
    ar.SetStoringFlag(false);
    return store.Load(&ar);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> input(data, data + size);
    VDR::CProgressStore store;
    store.Reset();
    store.GetRoster(3, true)->items = {{1, 2}};
    store.AddItem(5);
    store.SetFlagById(2, 7);
    std::vector<std::uint8_t> before = Stored(store);
    if (Load(store, input) != 0) {
        if (Stored(store) != before)
            __builtin_trap();
    } else {
        std::vector<std::uint8_t> once = Stored(store);
        VDR::CProgressStore back;
        if (Load(back, once) != 0 || Stored(back) != once)
            __builtin_trap();
    }

    VDR::CMapUnitStatus status;
    status.level = 42;
    orvascoEngine::CSaveArchive ar;
    *ar.GetBuffer() = input;
    ar.SetStoringFlag(false);
    status.Serialize(&ar);
    if (ar.Failed() && status.level != 42)
        __builtin_trap();
    return 0;
}
