// Fuzzes the key-table grammar and the comment skipper with untrusted text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/app/config_store.h"
#include "game/defs/skip_comment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    VDR::CConfigStore table;
    VDR::ParseConfig(&table, text);
    table.Get("A");
    std::string value = text;
    VDR::TrimValueEnd(&value);
    if (value.size() > text.size() || text.compare(0, value.size(), value) != 0)
        __builtin_trap();
    return 0;
}
