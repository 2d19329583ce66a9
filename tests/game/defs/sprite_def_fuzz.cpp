// Fuzzes the sprite definition grammar with its plane loads and includes, then hands out
// every sprite defined.
#include <cstddef>
#include <cstdint>

#include "game/defs/sprite_db.h"
#include "tests/game/gui/definition_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string name = fuzzsupport::RegisterInput(data, size);
    VDR::CSpriteDb db;
    db.SetPathPrefix("/nonexistent-vdr-fuzz/");
    db.LoadByName(name);
    for (const auto& [id, record] : db.Sprites()) {
        VDR::CSpriteValue value = db.GetSprite(id);
        if (value.rect.left != record.rect.left || !value.plane)
            __builtin_trap();
    }
    return 0;
}
