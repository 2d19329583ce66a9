// Fuzzes a training block alone, then builds a unit from the record it filled.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/data/chara_database.h"
#include "game/data/train_grammar.h"
#include "game/data/unit_status.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    VDR::CRosterRecord record;
    VDR::ParseTrainBlock(text, &record);
    VDR::CCharaDatabase db;
    auto d = std::make_unique<VDR::CCharaDefinition>();
    d->battle[VDR::CBattleValues::kHp] = 2000000000;
    d->growthType = 0;
    db.Insert(0, std::move(d));
    VDR::CMapUnitStatus s;
    db.ApplyLevelChange(s, 0, &record, 0);
    return 0;
}
