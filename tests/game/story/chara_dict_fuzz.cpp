// Fuzzes the character dictionary grammar, the text pages, the selection and the opponent draw
// with untrusted text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/mt_random.h"
#include "game/story/chara_dict.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input, so that a read past the text is caught.
    std::string text(reinterpret_cast<const char*>(data), size);
    VDR::CCharaDictContext ctx;
    VDR::Dict::ParseCharaDict(text, &ctx, "fuzz");
    std::vector<std::string> pages;
    VDR::SplitTextPages(text, &pages);
    if (pages.empty())
        __builtin_trap();
    for (const auto& [number, entry] : ctx.Entries()) {
        for (const std::string* t : {&entry->profile, &entry->intro, &entry->comment, &entry->name}) {
            pages.clear();
            VDR::SplitTextPages(*t, &pages);
        }
    }
    if (!ctx.Entries().empty()) {
        ctx.Select(ctx.Entries().begin()->first);
        for (int i = 0; i < ctx.Count() + 1; ++i)
            ctx.SelectNext();
        for (int i = 0; i < ctx.Count() + 1; ++i)
            ctx.SelectPrevious();
        if (!ctx.Selected())
            __builtin_trap();
    }
    orvascoEngine::CMtRandom random;
    random.Seed(static_cast<std::uint32_t>(size));
    for (int side : {0, 1}) {
        VDR::CCharaDictEntry* opponent = ctx.PickOpponent(side, random);
        if (opponent && opponent->unit.side == side)
            __builtin_trap();
    }
    return 0;
}
