// Fuzzes the plane definition grammar, its includes and the plane cache behind it.
#include <cstddef>
#include <cstdint>

#include "game/defs/plane_db.h"
#include "tests/game/gui/definition_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string name = fuzzsupport::RegisterInput(data, size);
    VDR::CPlaneDb db;
    db.SetPathPrefix("/nonexistent-vdr-fuzz/");
    db.LoadFile(name, "P", false);
    for (const auto& [key, id] : db.PlaneNames().Entries()) {
        if (db.FindPlane(key) != id)
            __builtin_trap();
        db.GetPlane(id);
    }
    return 0;
}
