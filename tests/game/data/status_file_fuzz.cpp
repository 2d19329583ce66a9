// Fuzzes the status grammar, then applies every growth table to a status.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/data/chara_database.h"
#include "game/data/chara_files.h"
#include "game/data/unit_status.h"

// Each input gets a fresh database and each table a fresh status. Whatever the parser made of the
// text, the tables must apply, checked and then unchecked, at level 1000 without lifting a fund
// value above the cap.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    VDR::CCharaDatabase db;
    VDR::ParseStatusText(&db, text);
    for (int type = 0; type < VDR::CCharaDatabase::kGrowthTables; ++type) {
        VDR::CMapUnitStatus s;
        s.level = 1000;
        db.GrowthTable(type)->Apply(s, 0);
        db.GrowthTable(type)->ApplyUnchecked(s, 0);
        for (int i = 0; i < 6; ++i)
            if (s.fund[i] > VDR::kFundValueCap)
                __builtin_trap();
    }
    return 0;
}
