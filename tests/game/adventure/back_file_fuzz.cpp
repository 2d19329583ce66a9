// Fuzzes the background file grammar, then shows every entry that was read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/adventure/back_table.h"
#include "game/gui/graphic_object.h"
#include "game/gui/text_object.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace VDR;
    // The size is passed along with the pointer, so zero bytes inside the input stay in the text.
    std::string text(reinterpret_cast<const char*>(data), size);
    CBackTable table;
    ParseBackText(&table, text, nullptr);
    CGraphicObject picture;
    CTextObject place;
    for (const auto& [number, entry] : table.Entries())
        table.Show(&picture, &place, number);
    // The loop asks only for numbers the table lists; -1 takes the missing-entry path, even with
    // an empty table.
    table.Show(&picture, &place, -1);
    return 0;
}
