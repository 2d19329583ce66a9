/*
 * Works out what the player's side earns from the last attack and writes it into the world.
 * GrantBattleResult has GrantAttackGains find the earning unit in the map weapon record or the
 * battle record, add up the gain round by round or target by target, apply the spirit bonuses, and
 * turn experience into levels through ApplyGain. Kills and items are booked on the way, before the
 * bonuses, because the kill count affects the BP. The world's EndAttackResult comes last, since
 * the gains are still read from the units of the record.
 */
#include "game/map/rules/battle_gain.h"

#include <algorithm>

#include "engine/core/error_log.h"
#include "engine/core/text_util.h"
#include "game/data/chara_database.h"
#include "game/data/progress_store.h"
#include "game/data/scenario_table.h"
#include "game/data/skill_effects.h"
#include "game/data/weapon.h"
#include "game/map/rules/battle_apply.h"
#include "game/map/world/battle_record.h"
#include "game/map/rules/battle_skills.h"
#include "game/map/world/map_services.h"
#include "game/map/world/world.h"

namespace VDR {

namespace {

using i64 = std::int64_t;
using Flag = CMapUnitStatus::EffectFlag;

// Percent by which experience is scaled. A level 10 unit against level 13 gives row 7, so 190;
// equal levels give row 10, so 100.
int Factor(int ownLevel, int targetLevel)
{
    return kLevelDiffFactors[GetLevelDiffFactor(ownLevel, targetLevel)];
}

// The BP of a kill rises by a fifth until the game's proficiency reaches the current chapter's
// expert threshold.
CProgressStore* ProgressOf(CSlgWorld* world)
{
    // The progress store of the databases takes precedence; the services are asked only when it is
    // absent.
    if (world->databases.progress)
        return world->databases.progress;
    return world->services ? world->services->ProgressStore() : nullptr;
}

// With no progress store or no scenario the threshold counts as not reached, so AddRoundGain keeps
// the raised BP.
bool ChapterThresholdReached(CSlgWorld* world)
{
    CProgressStore* progress = ProgressOf(world);
    if (!progress || !world->scenario)
        return false;
    return orvascoEngine::IsValueReached(*world->scenario, progress->Summary().ints[CProgressSummary::kProficiency]);
}

bool IsComputerControlled(const CMapUnit* unit)
{
    return unit->ai && unit->ai->IsComputer();
}

void AddKill(CMapUnit* unit)
{
    unit->status.killCount = std::min(unit->status.killCount + 1, kKillCountCap);
}

// Each item id goes to two lists: one for the result panel and one the world keeps. The fallen
// unit's own list is left as it is.
void CollectItems(CMapUnit* from, BattleResultGains* out, CSlgWorld* world)
{
    for (const CIdValue& item : from->status.items) {
        out->items.push_back(item.id);
        world->gainedItems.push_back(item.id);
    }
}

void AddBounded(std::int32_t* total, i64 amount)
{
    *total = ClampInt(static_cast<i64>(*total) + amount);
}

} // namespace

// With 30 to go and n = 600, the remainder runs -570, -70, 430: two levels up and 430 to go.
// Landing exactly on 0 also raises the level.
int AddExp(CUnitStatus* status, std::int64_t n)
{
    const int before = status->level;
    i64 next = static_cast<i64>(status->expNext) - n;
    while (next <= 0) {
        // At level 99 the level stays put while the 500s are still added, so the loop ends with a
        // positive remainder and the return value counts only levels really gained.
        status->level = std::clamp(status->level + 1, 1, 99);
        next += 500;
    }
    status->expNext = ClampInt(next);
    return status->level - before;
}

int GetLevelDiffFactor(int ownLevel, int targetLevel)
{
    const i64 d = static_cast<i64>(targetLevel) - ownLevel;
    // The clamp to -7..10 keeps the row within the 18 entries of the factor table.
    return static_cast<int>(10 - std::clamp<i64>(d, -7, 10));
}

// More than a test: the first call for a fallen player unit also books the loss. Callers therefore
// run it even where they ignore the answer, and its place in a condition matters.
bool IsDestroyed(CMapUnit* unit, CSlgWorld* world)
{
    if (!unit)
        return false;
    const int state = unit->placement.actionState;
    if (state != unit_state::kDead && state != unit_state::kDeadEvent)
        return false;
    // A unit an event took off the map has left the lists already; its id may be another's.
    if (unit->side == unit_side::kPlayer && world->IsOnMap(unit)) {
        world->fallenPlayers.insert(unit->id);
        world->RemoveFromSideList(unit, unit_side::kPlayer, false);
    }
    return true;
}

// Base experience depends on the weapon kind, then is scaled by level difference. Against a target
// with expNext 300 at equal level, a kill gives 300 and a surviving target 30. The kill is read
// from the acting side's own action, so a round that did not destroy the target earns no BP or FP.
void AddRoundGain(BattleGain* gain, const CBattleSide& actingSide, CMapUnit* target, CSlgWorld* world,
                  int ownLevel)
{
    const CWeapon* weapon = actingSide.action.weapon;
    if (!target || !weapon)
        return;
    i64 a = 0;
    switch (weapon->definition.kind) {
    case weapon_kind::CURE:
        // A heal is a negative damage.
        a = -static_cast<i64>(actingSide.action.damage) / 20;
        break;
    case weapon_kind::REFILL: case weapon_kind::STATUS:
        a = 200;
        break;
    default:
        a = target->status.expNext;
        if (actingSide.action.destroyed) {
            i64 bp = target->status.penalty;
            // The integer raise drops fractions: 101 BP become 121.
            if (!ChapterThresholdReached(world))
                bp = bp * 6 / 5;
            AddBounded(&gain->bp, bp);
            AddBounded(&gain->fp, target->status.fp);
        } else {
            a = a / 10;
        }
        break;
    }
    AddBounded(&gain->exp, a * Factor(ownLevel, target->status.level) / 100);
}

// The final division by 200 instead of 100 is what halves the experience. A STATUS weapon starts
// from a flat 100, so it gives 50 per target at equal level, and it never pays BP or FP.
void AddMapWeaponGain(BattleGain* gain, const CMapWeaponRecord& attack, const CMapWeaponHit& target,
                      CSlgWorld* world, int ownLevel)
{
    if (!attack.weapon || !target.unit)
        return;
    i64 a = 100;
    if (attack.weapon->definition.kind != weapon_kind::STATUS) {
        a = target.unit->status.expNext;
        if (target.destroyed) {
            AddBounded(&gain->bp, target.unit->status.penalty);
            AddBounded(&gain->fp, target.unit->status.fp);
        } else {
            a = a / 10;
        }
    }
    AddBounded(&gain->exp, a * Factor(ownLevel, target.unit->status.level) / 200);
}

// Both flags are cleared even when the gain they multiply is zero. FP is not touched.
void ApplySpiritBonuses(BattleGain* gain, CMapUnitStatus* status)
{
    if (status->effectFlags[Flag::kFlagEffort]) {
        gain->exp = ClampInt(static_cast<i64>(gain->exp) * 2);
        status->effectFlags[Flag::kFlagEffort] = 0;
    }
    i64 factor = 100;
    // FORTUNE replaces the other BP bonuses instead of stacking with them. Without it, LUCKY and
    // 50 kills combine to 120 * 6 / 5 = 144 percent.
    if (status->effectFlags[Flag::kFlagFortune]) {
        factor = 200;
        status->effectFlags[Flag::kFlagFortune] = 0;
    } else {
        factor = status->HoldsSkill(skill::LUCKY) ? 120 : 100;
        if (status->killCount >= 50)
            factor = factor * 6 / 5;
    }
    gain->bp = ClampInt(static_cast<i64>(gain->bp) * factor / 100);
}

int ApplyGain(CMapUnit* unit, const BattleGain& gain, CSlgWorld* world)
{
    CMapUnitStatus& s = unit->status;
    CProgressStore* progress = ProgressOf(world);
    CRosterRecord* roster = progress ? progress->GetRoster(s.id, false) : nullptr;
    // Kept from before AddExp, which overwrites the level; ApplyLevelChange needs the old one.
    const int before = s.level;
    const int levels = AddExp(&s, gain.exp);
    if (roster) {
        roster->StoreFromStatus(s);
    } else {
        // A guest of the battle data: the map-end commit writes the unit.
        orvascoEngine::CErrorLog::Instance().Out("battle result: character %d has no roster record", s.id);
    }
    if (levels > 0 && world->databases.characters)
        world->databases.characters->ApplyLevelChange(s, s.id, roster, before);
    return levels;
}

namespace {

// The gains of the last attack. The record's units an event of the attack took off the map are
// still read for what they gave (figures, side, level, items); the unit that earns must be on it.
BattleResultGains GrantAttackGains(CSlgWorld* world)
{
    BattleResultGains out;
    CMapUnit* unit = nullptr;
    // In the map weapon branch every target is walked before the attacker's right to a panel is
    // decided, so fallen player units are booked whoever attacked.
    if (IsMapWeaponInUse(world)) {
        CMapWeaponRecord& attack = world->mapWeaponRecord;
        CMapUnit* attacker = attack.attacker;
        const bool panel = attacker && world->IsOnMap(attacker) && attacker->side == unit_side::kPlayer &&
                           attacker->placement.actionState != unit_state::kRemoved;
        const bool status = attack.weapon && attack.weapon->definition.kind == weapon_kind::STATUS;
        const int ownLevel = attacker ? attacker->status.level : 1;
        for (const CMapWeaponHit& hit : attack.targets) {
            if (!hit.unit)
                continue;
            // A STATUS weapon pays for each target whatever its side, and no kill is looked for.
            if (status) {
                if (panel)
                    AddMapWeaponGain(&out.gain, attack, hit, world, ownLevel);
                continue;
            }
            const bool foe = panel && hit.unit->side != attacker->side;
            // IsDestroyed stands first so that it runs for targets that are no foe as well;
            // swapped, the short circuit would skip booking fallen player units.
            if (IsDestroyed(hit.unit, world) && foe) {
                AddKill(attacker);
                CollectItems(hit.unit, &out, world);
            }
            if (foe)
                AddMapWeaponGain(&out.gain, attack, hit, world, ownLevel);
        }
        if (!panel)
            return out;
        unit = attacker;
    } else {
        CBattleRecord* rec = world->battleRecord.get();
        if (!rec)
            return out;
        // The sides are 0 attacker, 1 defender, 2 attack supporter, 3 defence supporter.
        CBattleSide* s = rec->sides;
        CMapUnit* attacker = s[0].unit;
        if (!attacker)
            return out;
        if (attacker->side != unit_side::kPlayer) {
            CMapUnit* defender = s[1].unit;
            bool panel = defender && !IsDestroyed(defender, world) && world->IsOnMap(defender) &&
                         defender->side == unit_side::kPlayer && !IsComputerControlled(defender);
            // Called only to book a fallen defence supporter, which must happen even when no panel
            // follows.
            if (s[3].result.code != battle_result::kNothing)
                IsDestroyed(s[3].unit, world);
            if (!panel)
                return out;
            out.levelBefore = defender->status.level;
            // The defender earns from its own round, side 1, and only when the attacker's side has
            // a result.
            if (s[0].result.code != battle_result::kNothing) {
                if (IsDestroyed(attacker, world)) {
                    AddKill(defender);
                    CollectItems(attacker, &out, world);
                }
                AddRoundGain(&out.gain, s[1], attacker, world, defender->status.level);
            }
            unit = defender;
        } else {
            if (attacker->placement.actionState == unit_state::kRemoved || IsDestroyed(attacker, world) ||
                !world->IsOnMap(attacker) || IsComputerControlled(attacker))
                return out;
            out.levelBefore = attacker->status.level;
            const bool supportDefence = s[3].result.code != battle_result::kNothing;
            // When a defence supporter stepped in, the main round is credited against it and not
            // against the defender.
            CMapUnit* target = supportDefence ? s[3].unit : s[1].unit;
            if (IsDestroyed(target, world)) {
                AddKill(attacker);
                CollectItems(target, &out, world);
            }
            AddRoundGain(&out.gain, s[0], target, world, attacker->status.level);
            if (s[2].result.code != battle_result::kNothing) {
                // Without a defence supporter the defender was already tested above as the target,
                // so testing again would count one kill and its items twice.
                if (supportDefence && IsDestroyed(s[1].unit, world)) {
                    AddKill(attacker);
                    CollectItems(s[1].unit, &out, world);
                }
                // The supporter's round is credited to the main attacker.
                AddRoundGain(&out.gain, s[2], s[1].unit, world, attacker->status.level);
            }
            unit = attacker;
        }
    }
    out.unit = unit;
    // Still 0 only after a map weapon. ApplyGain has not run yet, so the level read here is the
    // one before the gain.
    if (out.levelBefore == 0)
        out.levelBefore = unit->status.level;
    // The bonuses change the gain in place, so the levels, the totals below and the panel all use
    // the raised figures. A kill that brings the count to 50 in this attack already earns the ace
    // bonus.
    ApplySpiritBonuses(&out.gain, &unit->status);
    out.levelsGained = ApplyGain(unit, out.gain, world);
    // Added in 64 bits and cut at the cap, while the panel's gain still shows the full BP earned.
    world->SetBpTotal(ClampInt(std::min<i64>(static_cast<i64>(world->BpTotal()) + out.gain.bp, kBpTotalCap)));
    world->SetFpTotal(ClampInt(std::min<i64>(static_cast<i64>(world->FpTotal()) + out.gain.fp, kFpTotalCap)));
    return out;
}

} // namespace

// The result holds the unit by a watch pointer, so callers must check it for null after this
// returns.
BattleResultGains GrantBattleResult(CSlgWorld* world)
{
    BattleResultGains out = GrantAttackGains(world);
    world->EndAttackResult();
    return out;
}

} // namespace VDR
