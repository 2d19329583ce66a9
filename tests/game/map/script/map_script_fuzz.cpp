// Fuzzes the map-script compiler: every text compiles to a list of known commands, which is
// dumped; the text table only grows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/map/script/script_parser.h"
#include "script_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::FixtureWorld f(true);
    std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t stop = 0;
    auto list = VDR::ScriptParse(f.world, *f.data, text, &stop);
    if (!list || stop > text.size())
        std::abort();
    const std::string dump = VDR::test::DumpList(list.get());
    if (dump.find('?') != std::string::npos && dump.find("EFFECT") == std::string::npos)
        std::abort();
    return 0;
}
