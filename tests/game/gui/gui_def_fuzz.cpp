// Fuzzes the GUI definition grammar with its includes; the input reaches itself as "!0".
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "game/gui/gui_def.h"
#include "tests/game/gui/definition_fuzz_support.h"

namespace {

// A few symbol names, so that lookups find ids as well as miss.
class FuzzSymbols : public VDR::IGuiDefSymbols {
public:
    void LoadSymbolFile(const std::string&) override {}
    int FindSymbolId(const std::string& name) const override
    {
        static const std::map<std::string, int> ids{{"a", 0}, {"b", 1}, {"num", 2}};
        auto it = ids.find(name);
        return it == ids.end() ? -1 : it->second;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string name = fuzzsupport::RegisterInput(data, size);
    FuzzSymbols symbols;
    VDR::CGuiDef def;
    def.SetSymbols(&symbols);
    def.LoadFile(name);
    for (const auto& [key, record] : def.Definitions()) {
        if (!record || record->name != key || record->kind < VDR::kGuiGaugeDef || record->kind > VDR::kGuiGraphicDef)
            __builtin_trap();
    }
    return 0;
}
