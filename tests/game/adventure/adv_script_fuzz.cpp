// Fuzzes the adventure script grammar: compiles the input, then runs <main> for 600 frames
// with buttons drawn from the input and fades that end at random.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/gui/gui_def.h"
#include "tests/game/adventure/adv_fixture.h"

namespace {

// Uses the input twice: as script text, and as the seed for the buttons and fade ends of the run,
// so the same input replays the same choices. No result is compared; a run only has to finish
// without failing.
const char* kAdvGui = "<interface>"
                      "<panel name=\"MSG_LEFT\"><widget name=\"MSG_TEXT\"><text/></widget></panel>"
                      "<panel name=\"MSG_RIGHT\"><widget name=\"MSG_TEXT\"><text/></widget></panel>"
                      "<panel name=\"PANEL_ITEMGET\"><widget name=\"ROW1\"><text/></widget></panel>"
                      "</interface>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace VDR;
    std::string text(reinterpret_cast<const char*>(data), size);
    // Declared before the harness, so it outlives the context that points at it.
    CGuiDef def;
    def.Parse(kAdvGui);
    test::CAdvHarness h;
    h.ctx.guiDef = &def;
    h.left.Attach(def);
    h.right.Attach(def);
    RegisterAdvStates(*h.table, h.ctx);
    CIncludeChain chain;
    // The result is not looked at: a script that stops part-way is run too if it left a main
    // function.
    CompileAdvScript(*h.table, text, h.ctx, "fuzz", chain);
    if (!h.table->FindFunction(kAdvMain))
        return 0;
    h.Start();
    std::uint32_t seed = 2166136261u;
    for (std::uint8_t b : text)
        seed = (seed ^ b) * 16777619u;
    for (int frame = 0; frame < 600 && !h.Ended(); ++frame) {
        // Wraps at 32 bits. The draws below use bits from 8 up, as the lowest bits of such a
        // sequence repeat soon.
        seed = seed * 1664525u + 1013904223u;
        h.input.buttons[kButtonDecide] = (seed >> 8) % 4 == 0 ? kButtonReleased : 0;
        h.input.buttons[kButtonCancel] = (seed >> 12) % 5 == 0 ? int{kButtonReleased} : int{(seed >> 14) % 7 == 0};
        h.input.buttons[kButtonCtrl] = (seed >> 16) % 9 == 0;
        if ((seed >> 20) % 6 == 0 && h.root.fade.running)
            h.root.fade.End(h.ctx);
        h.Frame();
    }
    return 0;
}
