#include "game/map/script/battle_events.h"

#include <algorithm>
#include <limits>

#include "engine/core/int_clamp.h"
#include "game/data/keyword_tables.h"
#include "game/map/world/battle_record.h"
#include "game/map/world/map_unit.h"
#include "game/map/world/world.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// A scripted battle's record counts its damage type and reaction as the exchange takes them.
VDR_KEYWORD_FAMILY(g_eventDamageWords, KeywordGroup::BattleEvents, "battle event damage", kDamageWords);
VDR_KEYWORD_FAMILY(g_eventReactionWords, KeywordGroup::BattleEvents, "battle event reaction", kReactionWords);
// Its flags and the skills it shows as activated count as the record takes them.
VDR_KEYWORD_FAMILY(g_eventCriticalWords, KeywordGroup::BattleEvents, "battle event critical", kBlowFlagWords);
VDR_KEYWORD_FAMILY(g_eventDeathWords, KeywordGroup::BattleEvents, "battle event fatal blow", kBlowFlagWords);
VDR_KEYWORD_FAMILY(g_eventSkillWords, KeywordGroup::BattleEvents, "battle event skill", SkillKeys);
// Each record that names a unit counts as the exchange takes it.
VDR_KEYWORD_FAMILY(g_eventKindWords, KeywordGroup::BattleEvents, "battle event kind", kEventKindWords);
// The elements inside a record count as the exchange takes what they wrote.
VDR_KEYWORD_FAMILY(g_eventElementWords, KeywordGroup::BattleEvents, "battle event element", kEventElementWords);

// Counts each element of mask the part was written with.
void CountElements([[maybe_unused]] const BattleEventPart& part, [[maybe_unused]] unsigned mask)
{
#if VDR_KEYWORD_COUNT
    for (int i = 0; i < static_cast<int>(kEventElementWords.size()); ++i)
        if ((part.elements & mask & (1u << i)) != 0)
            VDR_KEYWORD_HIT(g_eventElementWords, i);
#endif
}

} // namespace

namespace {

// The unit's current HP; a missing unit counts 0.
std::int64_t HpOf(CMapUnit* unit) { return unit ? unit->status.GetHp() : 0; }

void CopyPart(const BattleEventPart& from, CBattleRecordBase& to)
{
    to.activatedSkills = from.skills;
    for (int id : from.skills)
        VDR_KEYWORD_HIT(g_eventSkillWords, id);
    to.skillEn = from.skillEn;
    to.text1 = from.message;
    to.text2 = from.backupMessage;
}

} // namespace

void FillBattleRecordFromEvents(const BattleEventSet& set, CBattleRecord& record, CSlgWorld& world)
{
    const auto& r = set.records;
    for (int i = 0; i < CBattleRecord::kSides; ++i)
        if (r[static_cast<size_t>(i)].unitId >= 0)
            record.sides[i].unit = world.FindUnit(r[static_cast<size_t>(i)].unitId);

    // Each side's base is the unit that receives its blow, read before anything changes.
    const std::int64_t bases[3] = {
        HpOf(r[3].unitId >= 0 ? record.sides[3].unit : record.sides[1].unit),
        HpOf(record.sides[0].unit),
        HpOf(record.sides[1].unit),
    };

    for (int i = 0; i < CBattleRecord::kSides; ++i) {
        const BattleEventRecord& e = r[static_cast<size_t>(i)];
        if (e.unitId < 0)
            continue;
        VDR_KEYWORD_HIT(g_eventKindWords, i);
        VDR_KEYWORD_HIT(g_eventElementWords, battle_event_element::kChara);
        CBattleSide& side = record.sides[i];
        side.action.weapon = nullptr;
        if (side.unit)
            side.action.weapon = world.FindWeapon(side.unit->FindWeaponByDef(e.action.weaponId, &world));
        // The defence's supporter takes only the weapon of its blow.
        constexpr unsigned kWeaponOnly = (1u << battle_event_element::kAtk) | (1u << battle_event_element::kWeapon);
        CountElements(e.action, i < 3 ? ~0u : kWeaponOnly);
        CountElements(e.result, ~0u);
        if (i < 3) {
            CBattleAction& a = side.action;
            CopyPart(e.action, a);
            a.weaponEn = e.action.weaponEn;
            a.critical = e.action.critical;
            a.destroyed = e.action.death;
            VDR_KEYWORD_HIT(g_eventCriticalWords, e.action.critical != 0 ? 1 : 0);
            VDR_KEYWORD_HIT(g_eventDeathWords, e.action.death != 0 ? 1 : 0);
            VDR_KEYWORD_HIT(g_eventDamageWords, e.action.damageType);
            // 64 bits: a ratio of a large HP must not wrap; a ratio beyond the damage's range stays
            // at its end.
            a.damage = e.action.damageType == BattleEventAction::kRatio
                           ? orvascoEngine::ClampToInt(std::int64_t{e.action.damage} * bases[i] / 100)
                           : e.action.damage;
        }
        CopyPart(e.result, side.result);
        VDR_KEYWORD_HIT(g_eventReactionWords, e.result.reaction + 3);
        side.result.code = e.result.reaction;
    }
}

} // namespace VDR
