// Fuzzes the battle-event grammar: every text gives a set of four records, which then fills a
// battle record on a world where some named units exist and one does not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/map/world/battle_record.h"
#include "game/map/script/battle_events.h"
#include "script_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::FixtureWorld f(true);
    f.data->unitNames.Add("GHOST", 9);
    VDR::GlobalTables().weaponIds.Add("BLADE", 0);
    std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t stop = 0;
    auto set = VDR::BattleEventParse(*f.data, text, &stop);
    if (!set || stop > text.size())
        std::abort();
    VDR::CBattleRecord record;
    record.Reset();
    VDR::FillBattleRecordFromEvents(*set, record, f.world);
    record.ReleaseRefs();
    return 0;
}
