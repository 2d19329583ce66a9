// Fuzzes the face map and the face file grammars over one input (a face map may name the
// input itself as a face file), then shows every variant of every face on a stand-in widget.
#include <cstddef>
#include <cstdint>

#include "game/data/face_table.h"
#include "tests/game/data/data_fuzz_support.h"

namespace {

struct Widget {
    void SetSprite(const VDR::CSpriteValue& s)
    {
        if (!s.plane)
            __builtin_trap();
    }
    void SetX(int) {}
    void SetY(int) {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string name = fuzzsupport::RegisterInput(data, size);
    fuzzsupport::ResetGameTables();
    VDR::CFaceTable table;
    VDR::LoadFaceMap(&table, name);
    VDR::CFaceEntry alone;
    VDR::LoadFaceFile(&alone, name);
    Widget w;
    for (const auto& [number, entry] : table.Faces()) {
        for (const auto& [variant, pair] : entry->Variants()) {
            table.SetFaceGraphic(w, number, variant, 0, 1, 1, true);
            table.SetFaceGraphic(w, number, variant, 1, 0, 0, false);
        }
        table.PutNameSprite(w, number, 0, 0);
        table.IsInGroup(number, 0);
    }
    return 0;
}
