// Fuzzes the scenario grammar with includes, then reads every entry back.
#include <cstddef>
#include <cstdint>

#include "game/data/scenario_table.h"
#include "tests/game/data/data_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The input is registered as a file, and the returned name is what the load below opens.
    std::string name = fuzzsupport::RegisterInput(data, size);
    fuzzsupport::ResetGameTables();
    VDR::CScenarioTable table;
    VDR::LoadScenarioFile(&table, name);
    // Entries completed or begun before a parse error stay in the table, so they are walked too.
    for (const auto& [id, entry] : table.Entries()) {
        // Steps and their files must stay equal in number.
        if (entry->steps.size() != entry->stepFiles.size())
            __builtin_trap();
        for (const VDR::CScenarioStep& step : entry->steps)
            entry->GetStepFile(step.number);
        table.GetTitle(id);
    }
    return 0;
}
