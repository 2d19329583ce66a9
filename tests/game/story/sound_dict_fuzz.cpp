// Fuzzes the sound dictionary grammar and the paging of its comments with untrusted text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/story/chara_dict.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    VDR::CSoundDictContext ctx;
    VDR::Dict::ParseSoundDict(text, &ctx, "fuzz");
    std::vector<std::string> pages;
    for (const auto& [number, entry] : ctx.Entries()) {
        pages.clear();
        VDR::SplitTextPages(entry->comment, &pages);
        if (pages.empty())
            __builtin_trap();
    }
    return 0;
}
