// Fuzzes the GUI definition grammar with its includes (the input reaches itself as "!0"),
// then builds every defined name and runs one update and one draw pass of it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/gui/gui_def.h"
#include "tests/game/gui/definition_fuzz_support.h"
#include "tests/game/gui/gui_test_support.h"

namespace {

// Symbols "a" (graphic), "b" (button), "num" (number); no sprites, so nothing has pixels.
const char* kSymbols = "<symbol><graphic name=\"a\"><sprite name=\"s\"/></graphic>"
                       "<button name=\"b\"><range left=\"0\" top=\"0\" right=\"4\" bottom=\"4\"/>"
                       "<symbol name=\"a\"/><symbol name=\"a\"/><symbol name=\"a\"/></button>"
                       "<num name=\"num\"><sprite name=\"s\"/><sprite name=\"s\"/><sprite name=\"s\"/>"
                       "<sprite name=\"s\"/><sprite name=\"s\"/><sprite name=\"s\"/><sprite name=\"s\"/>"
                       "<sprite name=\"s\"/><sprite name=\"s\"/><sprite name=\"s\"/><sprite name=\"s\"/>"
                       "<sprite name=\"s\"/></num></symbol>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string name = fuzzsupport::RegisterInput(data, size);
    VDR::CGuiDef def;
    def.GetSymbols().ParseText(kSymbols, "");
    def.LoadFile(name);
    VDR::test::TestContext t;
    for (const auto& [key, record] : def.Definitions()) {
        if (!record || record->name != key)
            __builtin_trap();
        std::unique_ptr<VDR::CGuiObject> obj(def.CreateObject(key));
        if (obj) {
            obj->Process(t.Update());
            obj->Process(t.Draw());
        }
    }
    return 0;
}
