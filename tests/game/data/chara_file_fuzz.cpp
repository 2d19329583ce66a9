// Fuzzes the character grammar with includes, then builds a map and a between-maps status of
// every definition read, so parent chains and learning data are walked.
#include <cstddef>
#include <cstdint>

#include "game/data/chara_database.h"
#include "game/data/chara_files.h"
#include "game/data/inter_unit_status.h"
#include "game/data/progress_store.h"
#include "game/data/unit_status.h"
#include "tests/game/data/data_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string name = fuzzsupport::RegisterInput(data, size);
    fuzzsupport::ResetGameTables();
    VDR::CCharaDatabase db;
    VDR::LoadCharaFile(&db, name);
    for (const auto& [id, definition] : db.Definitions()) {
        VDR::CRosterRecord roster(id);
        roster.level = 99;
        VDR::CMapUnitStatus map;
        if (db.ApplyLevelChange(map, id, &roster, 0) != 0 || map.id != definition->id)
            __builtin_trap();
        map.level = 100;
        db.ApplyLevelChange(map, id, &roster, 99);
        VDR::CInterUnitStatus inter;
        db.InitStatus(inter, id, &roster);
        db.IsSameOrDescendant(id, -1);
    }
    return 0;
}
