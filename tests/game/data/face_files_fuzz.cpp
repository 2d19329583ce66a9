// Fuzzes the face map and the face file grammars over one input (a face map may name the
// input itself as a face file), then asks for every variant of every face.
#include <cstddef>
#include <cstdint>

#include "game/data/face_table.h"
#include "tests/game/data/data_fuzz_support.h"

namespace {

// A sprite the table hands out for a widget always has its plane.
void Check(bool given, const VDR::CSpriteValue& sprite)
{
    if (given && !sprite.plane)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string name = fuzzsupport::RegisterInput(data, size);
    fuzzsupport::ResetGameTables();
    VDR::CFaceTable table;
    VDR::LoadFaceMap(&table, name);
    VDR::CFaceEntry alone;
    VDR::LoadFaceFile(&alone, name);
    VDR::CSpriteValue sprite;
    for (const auto& [number, entry] : table.Faces()) {
        for (const auto& [variant, pair] : entry->Variants()) {
            Check(table.FaceSprite(number, variant, 0, true, &sprite), sprite);
            Check(table.FaceSprite(number, variant, 1, false, &sprite), sprite);
        }
        Check(table.NameSprite(number, &sprite), sprite);
        table.IsInGroup(number, 0);
    }
    return 0;
}
