// Fuzzes the battle-list reader with every bound compiler, on a fresh start and on a resume:
// the resume writes no variable, each condition is evaluated and each function is walked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/gui/script_player.h"
#include "tests/game/map/script/script_dump.h"
#include "script_fuzz_support.h"

namespace {

void Check(fuzzsupport::FixtureWorld& f)
{
    for (auto* list : {&f.data->victoryList, &f.data->loseList, &f.data->expertList})
        for (auto& c : *list)
            if (c)
                c->Evaluate(f.world);
    f.data->CheckVictory(&f.world);
    f.data->CheckLose(&f.world);
    f.data->CheckExpert(&f.world);
    for (const auto& [name, id] : f.data->functionNames.Entries()) {
        VDR::CCommandList* list = f.data->GetFunction(id);
        if (!list)
            std::abort();
        // Every function ends with END; the event layer's effect scripts are the only other names.
        const std::string dump = VDR::test::DumpList(list);
        if (dump.size() < 3 || dump.compare(dump.size() - 3, 3, "END") != 0)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    {
        fuzzsupport::FixtureWorld f(true);
        std::size_t stop = 0;
        VDR::ParseSlgBattleText(*f.data, text, f.world, &stop);
        if (stop > text.size())
            std::abort();
        Check(f);
    }
    {
        fuzzsupport::FixtureWorld f(false);
        const auto before = f.world.variables;
        VDR::ParseSlgBattleText(*f.data, text, f.world);
        // Reading a variable creates it at 0; no value may change.
        for (const auto& [key, value] : f.world.variables) {
            auto it = before.find(key);
            if (key >= -24 && (it == before.end() ? value != 0 : it->second != value))
                std::abort();
        }
        Check(f);
    }
    return 0;
}
