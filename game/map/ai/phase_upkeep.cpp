/*
 * Holds the rules applied to units and sides around a phase change, with no display of its own.
 * NextPhaseSide advances the phase and turn kept by the world, and PrepareAllSides then clears out
 * fallen units and makes the others ready to act. That order is needed because PrepareSidePhase
 * looks at the stored phase side. ApplyPhaseStartUpkeep separately adjusts one unit's morale,
 * supports, HP, EN and SP from its skills, items and terrain.
 */
#include "game/map/ai/phase_upkeep.h"

#include <algorithm>
#include <cstdint>

#include "game/data/ability_effect.h"
#include "game/data/items.h"
#include "game/data/skill_effects.h"
#include "game/data/status_rules.h"
#include "game/map/ai/ai_strategies.h"
#include "game/map/rules/item_hooks.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

int Clamp(std::int64_t v, std::int64_t lo, std::int64_t hi)
{
    // Raising hi to lo keeps the std::clamp precondition when a maximum is negative.
    if (hi < lo)
        hi = lo;
    return static_cast<int>(std::clamp(v, lo, hi));
}

} // namespace

bool IsComputerControlled(const CMapUnit* unit) { return unit && unit->ai && unit->ai->IsComputer(); }

int NextPhaseSide(CSlgWorld& world)
{
    // A stored side outside 0..2 matches no branch below and leads to side 1.
    int side = world.PhaseSide();
    int next = 1;
    if (side == 0) {
        next = 1;
    } else if (side == 1) {
        next = 2;
    } else if (side == 2) {
        next = 0;
        world.SetTurn(world.Turn() + 1);
    }
    world.SetPhaseSide(next);
    // Runs before the empty-list test, so a side without units still costs the counters a tick.
    world.TickAllStatusCounters();
    const auto* list = world.SideList(next);
    return list && !list->empty() ? next : -1;
}

void PrepareSidePhase(CSlgWorld& world, int side)
{
    auto* list = world.SideList(side);
    if (!list)
        return;
    // Both conditions are needed: PrepareAllSides also visits the player list when another side's
    // phase begins, and the ids must survive that.
    const bool playerPhaseStart = side == unit_side::kPlayer && world.PhaseSide() == 0;
    if (playerPhaseStart)
        world.computerPlayerIds.clear();
    const std::vector<std::int32_t> ids = *list;
    std::vector<std::int32_t> kept;
    for (std::int32_t id : ids) {
        CMapUnit* unit = world.FindUnit(id);
        if (!unit)
            continue;
        const int state = unit->placement.actionState;
        if (state >= unit_state::kDead && state <= unit_state::kRemoved) {
            // Manually controlled player units that have fallen remain in the world, only
            // unlisted.
            if (unit->side != unit_side::kPlayer || IsComputerControlled(unit))
                world.DeleteUnit(id);
            continue;
        }
        if (playerPhaseStart && IsComputerControlled(unit))
            world.computerPlayerIds.push_back(id);
        unit->placement.actionState = unit_state::kBefore;
        kept.push_back(id);
    }
    *list = std::move(kept);
}

void PrepareAllSides(CSlgWorld& world)
{
    for (int side = 0; side < 3; ++side)
        PrepareSidePhase(world, side);
}

// With entering set, the unit gets the BATTLESPIRIT bonus in place of FIGHTUP, and a kill count of
// 50 or more adds another. The reset comes first so that these bonuses and the support counts
// granted later survive it.
void ApplyPhaseStartUpkeep(CMapUnit* unit, CSlgWorld* world, const AiRegistries& registries, bool entering, bool reset)
{
    CMapUnitStatus& s = unit->status;
    if (reset) {
        s.morale = 100;
        s.supportAttacksLeft = 0;
        s.supportDefencesLeft = 0;
    }
    if (entering && s.killCount >= 50)
        AddMorale(&s, 5);
    // These effects last at most until the unit's next upkeep, whether or not it is entering.
    for (int flag : {CMapUnitStatus::kFlagHit, CMapUnitStatus::kFlagConcent, CMapUnitStatus::kFlagFaith,
                     CMapUnitStatus::kFlagDefence, CMapUnitStatus::kFlagCharge})
        s.effectFlags[flag] = 0;
    if (entering) {
        if (s.GetSkillLevel(skill::BATTLESPIRIT) > 0)
            AddMorale(&s, 5);
    } else if (s.GetSkillLevel(skill::FIGHTUP) > 0) {
        AddMorale(&s, 2);
    }
    const CAbilityRegistry* skills = registries.skills;
    const CAbilityRegistry* items = registries.items;
    auto applySkill = [&](int id) {
        if (skills)
            skills->ApplyToUnit(unit, s.GetSkillLevel(id), id);
    };
    for (int id : {skill::HP_RECOVER_S, skill::HP_RECOVER_M, skill::HP_RECOVER_L}) {
        if (s.HasSkill(id)) {
            applySkill(id);
            break;
        }
    }
    // Tracks whether the flat 5 EN is still due; a special source of EN recovery replaces it
    // instead of adding to it.
    bool naturalEn = true;
    for (int id : {skill::EN_RECOVER_S, skill::EN_RECOVER_M, skill::EN_RECOVER_L}) {
        if (s.HasSkill(id)) {
            applySkill(id);
            naturalEn = false;
            break;
        }
    }
    // At 4 SP spent, the subtraction gives -6 and the clamp makes it 0.
    if (s.GetSkillLevel(skill::SPRECOVER) > 0)
        s.SetSpUsed(Clamp(static_cast<std::int64_t>(s.GetSpUsed()) - 10, 0, s.fund[CFundValues::kSp]));
    if (int level = s.GetSkillLevel(skill::BACKUPATTACK); level > 0)
        s.supportAttacksLeft = level;
    if (int level = s.GetSkillLevel(skill::BACKUPDEFENCE); level > 0)
        s.supportDefencesLeft = level;
    if (s.HasSkill(skill::CHALICE_CONECT)) {
        applySkill(skill::CHALICE_CONECT);
        naturalEn = false;
    }
    for (int id : {static_cast<int>(skill::SELDANE), static_cast<int>(skill::TRUE_DIVISION)}) {
        if (s.HasSkill(id))
            applySkill(id);
    }
    if (items) {
        // EARRING and RIBBON count at the side's phase starts, once per piece; a deployment
        // is no phase start.
        ApplyUpkeepItems(unit, world, *items, !entering);
        if (s.HasItem(kItemRunehand))
            naturalEn = false;
    }
    const int maxEn = s.battle[CBattleValues::kEn];
    // The array holds EN consumed, so subtracting 5 is a recovery; a unit at 3 used ends at 0.
    if (naturalEn)
        s.used[CBattleValues::kEn] = Clamp(static_cast<std::int64_t>(s.used[CBattleValues::kEn]) - 5, 0, maxEn);
    // A unit off the map has no cell to take from.
    const CGridCell* cell = world ? world->GetCell(unit->placement.cell) : nullptr;
    if (!cell)
        return;
    const std::int64_t maxHp = s.battle[CBattleValues::kHp];
    // The 64-bit product avoids overflow before the division, which drops fractions: 5 percent of
    // 4990 is 249.
    unit->AddHpDamage(-(static_cast<std::int64_t>(cell->terrain.hpChange) * maxHp / 100));
    if (s.GetHp() <= 0)
        s.used[CBattleValues::kHp] -= 10;
    // A terrain that drains has a negative enChange: -10 with a maximum of 150 adds 15 to the EN
    // used, up to the maximum.
    const std::int64_t enDelta = static_cast<std::int64_t>(maxEn) * cell->terrain.enChange / -100;
    s.used[CBattleValues::kEn] = Clamp(s.used[CBattleValues::kEn] + enDelta, 0, maxEn);
}

} // namespace VDR
