/*
 * Works out the word effect and number for a spirit or item from a snapshot of the target's HP and
 * EN, without changing the unit. Both choosers check the id before it indexes a table, and write
 * the result only on success.
 */
#include "game/map/states/demo_off_command_table.h"

#include <algorithm>

#include "game/data/spirit_effects.h"
#include "game/map/world/map_unit.h"

namespace VDR {

DemoTargetValues TargetValues(CMapUnit& unit)
{
    DemoTargetValues v;
    v.hpMax = unit.status.battle[CBattleValues::kHp];
    v.enMax = unit.status.battle[CBattleValues::kEn];
    v.hp = unit.status.GetHp();
    v.en = unit.status.GetEn();
    return v;
}

bool ChooseSpiritShow(int spiritId, const DemoTargetValues& t, DemoCommandShow* out)
{
    if (spiritId < 0 || spiritId >= demo_command::kSpiritCount)
        return false;
    DemoCommandShow show;
    show.effect = demo_command::kSpiritEffect[spiritId];
    show.showNumber = true;
    switch (spiritId) {
    case spirit::GUTS:
    case spirit::TRUST:
        // Multiplied before dividing to keep precision, then capped at the missing HP: with 4000
        // of 4550 HP, 30% is 1365 but 550 is shown.
        show.number = std::min(3 * t.hpMax / 10, t.hpMax - t.hp);
        break;
    case spirit::VERYGUTS:
    case spirit::FRIEND: show.number = t.hpMax - t.hp; break;
    case spirit::SUPPLY: show.number = t.enMax - t.en; break;
    case spirit::HOPE: show.number = 50; break;
    case spirit::POWER:
    case spirit::ENCOURAGE: show.number = 10; break;
    // The one spirit whose number is a loss, so it replaces the default gain digits.
    case spirit::WEAK:
        show.number = -10;
        show.digitSet = demo_command::kDigitsLoss;
        break;
    default: show.showNumber = false; break;
    }
    *out = show;
    return true;
}

bool ChooseItemShow(int item, const DemoTargetValues& t, DemoCommandShow* out)
{
    if (item < 0 || item >= demo_command::kItemCount)
        return false;
    DemoCommandShow show;
    show.effect = demo_command::kItemEffect[item];
    // Item 3 shows its word alone.
    show.showNumber = item != 3;
    switch (item) {
    case 0:
    case 4: show.number = t.hpMax - t.hp; break;
    case 1: show.number = t.enMax - t.en; break;
    case 2: show.number = 50; break;
    default: break;
    }
    *out = show;
    return true;
}

} // namespace VDR
