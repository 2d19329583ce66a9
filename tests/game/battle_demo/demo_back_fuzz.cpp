// Fuzzes the battle background grammar: the input is loaded as a background file beside a
// fixture symbol file; the background then runs 600 updates at each speed index with a draw
// pass after each on a plane that draws nothing.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/draw/planes/plane_surface.h"
#include "game/battle_demo/demo_back.h"
#include "tests/game/battle_demo/demo_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace VDR;
    static std::string* backSymbols = [] {
        // Kept for the whole run: the data-file registry may be gone before static destructors.
        static auto* files = new VDR::test::CMemoryFiles();
        std::string sprites = files->Add("<spritedef><sprite name=\"s\"><plane name=\"p\"/>"
                                        "<rect left=\"0\" top=\"0\" right=\"4\" bottom=\"4\"/></sprite></spritedef>");
        return new std::string(files->Add(
            "<symbol><spritedef src=\"" + sprites + "\"/><graphic name=\"SKY\"><sprite name=\"s\"/></graphic>"
            "<graphic name=\"HILL\" type=\"SIZE\"><sprite name=\"s\"/></graphic>"
            "<movieclip name=\"CLOUD\"><layer><keyframe><symbol name=\"SKY\"/><change value=\"3\"/>"
            "<draw x=\"-40000\" y=\"4\" alpha=\"100\" width=\"100\" height=\"100\" angle=\"0\"/></keyframe>"
            "<tween><symbol name=\"HILL\"/><change value=\"4\"/>"
            "<draw x=\"0\" y=\"0\" alpha=\"100\" width=\"100\" height=\"100\" angle=\"0\"/>"
            "<draw x=\"40000\" y=\"9\" alpha=\"50\" width=\"200\" height=\"100\" angle=\"0\"/></tween></layer>"
            "</movieclip></symbol>"));
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    // The fixture symbol file stands wherever the input names "SYMBOLS".
    for (std::size_t at = text.find("SYMBOLS"); at != std::string::npos; at = text.find("SYMBOLS", at + 1))
        text.replace(at, 7, *backSymbols);
    std::string name = fuzzsupport::RegisterInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    CDemoBackSymbolManager symbols;
    CDemoSettings settings;
    std::unique_ptr<CDemoBack> back(LoadDemoBackFile(symbols, name, &settings));
    orvascoEngine::CNullPlane plane;
    CSceneContext ctx;
    ctx.destination = &plane;
    for (std::int32_t index = 0; index < kDemoSpeedCount; ++index) {
        settings.speedIndex = index;
        for (int frame = 0; frame < 600; ++frame) {
            ctx.isUpdatePass = true;
            back->Process(ctx);
            ctx.isUpdatePass = false;
            back->ProcessBackLayer(ctx);
            back->ProcessForwardLayer(ctx);
        }
    }
    return 0;
}
