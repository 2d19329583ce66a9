/*
 * Turns character definitions, level data and saved progress into the values of a unit's status,
 * and writes level and items back into the roster record. A build folds the definition's parent
 * chain into the status, lays the roster's progress over it, then adds the learning and growth due
 * at the status's level, and last the bonuses that depend on skill levels. That order matters:
 * learning and growth both read status.level, which comes from the roster or, without one, must
 * already be set by the caller. Sums are widened and clamped, because the inputs come from data
 * files.
 */
#include "game/data/chara_database.h"

#include <algorithm>

#include "engine/core/error_log.h"
#include "game/data/inter_unit_status.h"
#include "game/data/keyword_tables.h"
#include "game/data/progress_store.h"
#include "game/data/unit_status.h"
#include "game/tables/global_tables.h"
#include "engine/core/int_clamp.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// A growth type counts each time its table grows a unit's values.
VDR_KEYWORD_FAMILY(g_growthTypeWords, KeywordGroup::GameData, "growth type", GrowthTypeKeys);


using orvascoEngine::ClampToInt;

// min(value + increment, 400), formed without overflow.
std::int32_t AddCapped(std::int32_t value, std::int32_t increment)
{
    return ClampToInt(std::min<std::int64_t>(std::int64_t{value} + increment, kFundValueCap));
}

// Maps a fund index to the status's getter, so that growth can test the value the status reports
// instead of the one stored in fund[i]. Any index without a case of its own reads SP.
std::int32_t ReportedFund(CUnitStatus& s, int i)
{
    switch (i) {
    case CFundValues::kStrength: return s.GetStrength();
    case CFundValues::kMagic: return s.GetMagic();
    case CFundValues::kHit: return s.GetHit();
    case CFundValues::kAvoid: return s.GetAvoid();
    case CFundValues::kDefence: return s.GetDefence();
    case CFundValues::kSkill: return s.GetSkill();
    default: return s.GetSp();
    }
}

void LogMissingDefinition(const char* operation, std::int32_t id)
{
    orvascoEngine::CErrorLog::Instance().Out("%s: no character definition for id %d", operation, static_cast<int>(id));
}

} // namespace

// Both indexes are checked before the table is read, so a caller may ask for a step past the last
// one and gets 0. Kind kTrainEn at step 3 costs 200.
std::int32_t BattleTrainingCost(int kind, int step)
{
    if (kind < 0 || kind >= static_cast<int>(kBattleTraining.size()) || step < 0 || step > 10)
        return 0;
    return kBattleTraining[static_cast<size_t>(kind)].costs[static_cast<size_t>(step)];
}

VDR_KEYWORD_FAMILY(g_weaponCostRankWords, KeywordGroup::GameData, "character weapon cost rank", RankKeys);

std::int32_t WeaponTrainingCost(int rank, int level)
{
    // A definition's weaponCostRank starts at -1, so a character that was given no rank is priced
    // at 0 here. Rank 0 at level 3 costs 1500.
    if (rank < 0 || rank >= static_cast<int>(kWeaponTrainingCosts.size()) || level < 1 || level > 10)
        return 0;
    VDR_KEYWORD_HIT(g_weaponCostRankWords, rank);
    return kWeaponTrainingCosts[static_cast<size_t>(rank)][static_cast<size_t>(level)];
}

// The product is formed before the division, so a fraction is lost only once, toward zero: 3000
// with 3 steps of 5 percent gains 450 and gives 3450, while 99 with one such step gains 4.
std::int32_t AddTrainingPercent(std::int32_t value, std::int32_t steps, std::int32_t percent)
{
    // Steps come from files unchecked: value x steps x percent can pass 64 bits.
    __int128 added = static_cast<__int128>(value) * steps * percent / 100;
    __int128 sum = value + added;
    return static_cast<std::int32_t>(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
}

// --- learning and growth ---------------------------------------------------------------

void CCharaLearning::InsertSkill(const CSkillLearning& entry)
{
    // The list must stay sorted by level, and upper_bound keeps entries of equal level in the
    // order they were inserted, so the later one is also applied later.
    auto at = std::upper_bound(skills.begin(), skills.end(), entry.level,
                               [](std::int32_t level, const CSkillLearning& e) { return level < e.level; });
    skills.insert(at, entry);
}

// Handles the levels in the range above fromLevel up to and including status.level. Slot n of the
// learning data always fills slot n of the status, so spirits keep their places.
void CCharaLearning::Apply(CUnitStatus& status, std::int32_t fromLevel) const
{
    for (int n = 0; n < kSpiritSlots; ++n) {
        // Stopping here relies on the slots being in ascending level order. An unused slot has
        // level INT_MAX and so ends the loop as well.
        if (spirits[n].level > status.level)
            break;
        if (spirits[n].level > fromLevel)
            status.spirits[n] = spirits[n].spirit;
    }
    std::int32_t counts[kTrainableSkillLimits.size()];
    std::copy(kTrainableSkillLimits.begin(), kTrainableSkillLimits.end(), counts);
    // This loop has no early exit, because the counts need every entry, including skills the unit
    // is still too low to know. Each entry for a trainable skill takes one from its limit: four
    // entries for id 3 leave 9 - 4 = 5 trainings.
    for (const CSkillLearning& e : skills) {
        for (size_t k = 0; k < kTrainableSkillIds.size(); ++k)
            if (e.skill.id == kTrainableSkillIds[k])
                --counts[k];
        if (fromLevel < e.level && e.level <= status.level)
            status.SetSkillLevel(e.skill.id, e.skill.value, true);
    }
    // The counts are worked out afresh and replace the old ones, so repeated level changes do not
    // take the same entries off twice.
    std::copy(std::begin(counts), std::end(counts), status.trainCounts);
}

void CGrowthTable::Insert(const CGrowthEntry& entry)
{
    auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry.level,
                               [](std::int32_t level, const CGrowthEntry& e) { return level < e.level; });
    m_entries.insert(at, entry);
}

// The entries are sorted, so the first one above status.level ends the walk. With fromLevel 3 and
// status.level 5, the entries of levels 4 and 5 are added. The reported values are read again for
// each entry, so growth from an earlier level counts toward the limit.
void CGrowthTable::Apply(CUnitStatus& status, std::int32_t fromLevel) const
{
    for (const CGrowthEntry& e : m_entries) {
        if (e.level > status.level)
            break;
        if (e.level <= fromLevel)
            continue;
        for (int i = 0; i < CFundValues::kSp; ++i)
            if (ReportedFund(status, i) < kFundValueCap)
                status.fund[i] = AddCapped(status.fund[i], e.increments[i]);
        // SP is tested against the limit but its sum is not cut to it: a reported and stored 395
        // with an increment of 10 becomes 405, and later entries then add nothing. The other
        // values would stop at 400.
        if (status.GetSp() < kFundValueCap)
            status.fund[CFundValues::kSp] = ClampToInt(std::int64_t{status.fund[CFundValues::kSp]} + e.increments[CFundValues::kSp]);
    }
}

// Uses the same level range as Apply. The stored values other than SP still stop at 400; SP is
// held only to the int range.
void CGrowthTable::ApplyUnchecked(CUnitStatus& status, std::int32_t fromLevel) const
{
    for (const CGrowthEntry& e : m_entries) {
        if (e.level > status.level)
            break;
        if (e.level <= fromLevel)
            continue;
        for (int i = 0; i < CFundValues::kSp; ++i)
            status.fund[i] = AddCapped(status.fund[i], e.increments[i]);
        status.fund[CFundValues::kSp] = ClampToInt(std::int64_t{status.fund[CFundValues::kSp]} + e.increments[CFundValues::kSp]);
    }
}

// --- definitions -----------------------------------------------------------------------

void CCharaDefinition::AssignValues(const CCharaDefinition& o)
{
    id = o.id;
    faceNumber = o.faceNumber;
    mapFile = o.mapFile;
    demoFile = o.demoFile;
    demoSymbol = o.demoSymbol;
    musicId = o.musicId;
    nature = o.nature;
    penalty = o.penalty;
    fp = o.fp;
    growthType = o.growthType;
    fund = o.fund;
    battle = o.battle;
    talents = o.talents;
    weapons = o.weapons;
    weaponCostRank = o.weaponCostRank;
    itemSlots = o.itemSlots;
}

void CCharaDefinition::BuildStatus(CUnitStatus& status, bool keepWeapons) const
{
    // Parents are always earlier definitions, so the chain ends.
    std::vector<const CCharaDefinition*> chain;
    for (const CCharaDefinition* d = this; d; d = d->parent.get())
        chain.push_back(d);
    chain.back()->CopyToStatus(status, keepWeapons);
    // The chain runs from child to root, and the root at the back has already been copied. For
    // child, parent, root the loop visits index 1 and then 0, so the nearest definition has the
    // last word; a definition without a parent skips the loop.
    for (size_t i = chain.size() - 1; i-- > 0;)
        chain[i]->OverrideStatus(status, keepWeapons);
}

// Overwrites without looking at the old values, so skills left from an earlier build are gone
// afterwards. It must therefore run before anything that appends skills or adds training.
void CCharaDefinition::CopyToStatus(CUnitStatus& status, bool keepWeapons) const
{
    status.id = id;
    status.faceNumber = faceNumber;
    status.mapFile = mapFile;
    status.demoFile = demoFile;
    status.demoSymbol = demoSymbol;
    status.musicId = musicId;
    status.nature = nature;
    status.growthType = growthType;
    status.penalty = penalty;
    status.fp = fp;
    status.fund = fund;
    status.battle = battle;
    status.skills = talents;
    if (!keepWeapons) {
        status.weaponIds = weapons;
        // The walk position belongs to the list just replaced, so it starts over with the new one.
        // With keepWeapons both stay as they are.
        status.weaponWalk = 0;
    }
    status.weaponCostRank = weaponCostRank;
    status.itemSlots = itemSlots;
}

// Only values above zero and non-empty strings replace what the ancestors gave, so a child cannot
// set an inherited number back to 0. The id is the exception and is always taken.
void CCharaDefinition::OverrideStatus(CUnitStatus& status, bool keepWeapons) const
{
    auto positive = [](std::int32_t& target, std::int32_t value) {
        if (value > 0)
            target = value;
    };
    auto nonEmpty = [](std::string& target, const std::string& value) {
        if (!value.empty())
            target = value;
    };
    status.id = id;
    positive(status.faceNumber, faceNumber);
    positive(status.musicId, musicId);
    positive(status.nature, nature);
    positive(status.growthType, growthType);
    positive(status.penalty, penalty);
    positive(status.fp, fp);
    positive(status.weaponCostRank, weaponCostRank);
    positive(status.itemSlots, itemSlots);
    nonEmpty(status.mapFile, mapFile);
    nonEmpty(status.demoFile, demoFile);
    nonEmpty(status.demoSymbol, demoSymbol);
    for (int i = 0; i < CFundValues::kCount; ++i)
        positive(status.fund[i], fund[i]);
    for (int i = 0; i < CBattleValues::kCount; ++i)
        positive(status.battle[i], battle[i]);
    // Talents and weapons add to the inherited lists instead of replacing them, and an entry that
    // the parent also has is appended again.
    status.skills.insert(status.skills.end(), talents.begin(), talents.end());
    if (!keepWeapons)
        status.weaponIds.insert(status.weaponIds.end(), weapons.begin(), weapons.end());
}

// Learning data is not merged along the chain: a single definition supplies all of it. When none
// has any, the walk ends at the root, whose empty data still sets the training counts to their
// full limits.
void CCharaDefinition::ApplyLearning(CUnitStatus& status, std::int32_t fromLevel) const
{
    const CCharaDefinition* d = this;
    while (d->parent && d->learning.IsEmpty())
        d = d->parent.get();
    d->learning.Apply(status, fromLevel);
}

// --- database --------------------------------------------------------------------------

CCharaDatabase::~CCharaDatabase() { Clear(); }

void CCharaDatabase::Clear()
{
    // Children hold references to their parents; dropping the map deletes them all at once.
    m_definitions.clear();
    for (CGrowthTable& t : m_growth)
        t = CGrowthTable();
}

CCharaDefinition* CCharaDatabase::Find(std::int32_t id) const
{
    auto it = m_definitions.find(id);
    return it == m_definitions.end() ? nullptr : it->second.get();
}

CCharaDefinition* CCharaDatabase::Insert(std::int32_t id, std::unique_ptr<CCharaDefinition> definition)
{
    // When the id is taken, try_emplace leaves the argument alone and it is destroyed with the
    // parameter. Callers must go on with the returned pointer, since the one they passed in may be
    // gone.
    auto [it, inserted] = m_definitions.try_emplace(id, std::move(definition));
    return it->second.get();
}

// Equal ids match even when neither has a definition. Otherwise each parent is looked up again by
// its id, and the step limit, tied to the number of definitions, makes the walk end in any case.
bool CCharaDatabase::IsSameOrDescendant(std::int32_t a, std::int32_t b) const
{
    if (a == b)
        return true;
    const CCharaDefinition* d = Find(a);
    for (size_t steps = 0; d && d->parent && steps <= m_definitions.size(); ++steps) {
        std::int32_t parentId = d->parent.get()->id;
        if (parentId == b)
            return true;
        d = Find(parentId);
    }
    return false;
}

// A definition's growthType starts at -1, which gives null here; callers then skip growth.
CGrowthTable* CCharaDatabase::GrowthTable(std::int32_t type)
{
    return type >= 0 && type < kGrowthTables ? &m_growth[type] : nullptr;
}

const CGrowthTable* CCharaDatabase::GrowthTable(std::int32_t type) const
{
    return type >= 0 && type < kGrowthTables ? &m_growth[type] : nullptr;
}

// A negative previousLevel builds the status but keeps its weapons, 0 builds it with the
// definition's weapons, and a positive one adds only what lies between that level and
// status.level. The roster may be null and is used only in a build.
int CCharaDatabase::ApplyLevelChange(CMapUnitStatus& status, std::int32_t characterId, CRosterRecord* roster,
                                     std::int32_t previousLevel) const
{
    const CCharaDefinition* d = Find(characterId);
    if (!d) {
        LogMissingDefinition("ApplyLevelChange", characterId);
        return 1;
    }
    std::int32_t c = 0;
    if (previousLevel <= 0) {
        d->BuildStatus(status, previousLevel < 0);
        if (roster)
            roster->ApplyTraining(status);
    } else {
        // Take the old SPUP and MOVE_UP bonuses off before growth.
        c = status.GetSkillLevel(kSkillSpUp);
        if (c > 0)
            status.fund[CFundValues::kSp] = ClampToInt(std::int64_t{status.fund[CFundValues::kSp]} - 6 * std::int64_t{c});
        std::int32_t m = status.GetSkillLevel(kSkillMoveUp);
        if (m > 0) {
            status.battle[CBattleValues::kMove] = ClampToInt(std::int64_t{status.GetMove()} - m);
            status.battle[CBattleValues::kJump] = ClampToInt(std::int64_t{status.GetJump()} - 2 * std::int64_t{m});
        }
    }
    d->ApplyLearning(status, previousLevel);
    if (const CGrowthTable* growth = GrowthTable(status.growthType)) {
        VDR_KEYWORD_HIT(g_growthTypeWords, status.growthType);
        growth->Apply(status, previousLevel);
    }
    // Comes after learning and before the bonus skills are read, so that levels held in the roster
    // count toward the SPUP and MOVE_UP bonuses.
    if (previousLevel <= 0 && roster)
        roster->ApplySkillLevels(status);
    std::int32_t s = status.GetSkillLevel(kSkillSpUp);
    if (s > 0) {
        // Each SPUP level is worth 6 SP. Going from level 1 to 3 took 6 off above and puts 18 back
        // here.
        status.fund[CFundValues::kSp] = ClampToInt(std::int64_t{status.fund[CFundValues::kSp]} + 6 * std::int64_t{s});
        if (previousLevel > 0) {
            std::int64_t used = std::int64_t{status.GetSpUsed()} + (std::int64_t{std::max(c, 0)} - s) * 6;
            // The limit is the SP total with the new bonus, so this has to follow the addition
            // above. The value is then kept from falling below 0.
            used = std::min<std::int64_t>(used, status.fund[CFundValues::kSp]);
            status.SetSpUsed(ClampToInt(std::max<std::int64_t>(used, 0)));
        }
    }
    // The level is read again because learning may have raised it. Level 2 gives 2 more move and 4
    // more jump.
    std::int32_t m = status.GetSkillLevel(kSkillMoveUp);
    if (m > 0) {
        status.battle[CBattleValues::kMove] = ClampToInt(std::int64_t{status.GetMove()} + m);
        status.battle[CBattleValues::kJump] = ClampToInt(std::int64_t{status.GetJump()} + 2 * std::int64_t{m});
    }
    // Added in a build only, since a status that merely changes level already holds it.
    if (previousLevel <= 0 && status.HasSkill(kSkillOrigin))
        status.fund[CFundValues::kDefence] = AddCapped(status.fund[CFundValues::kDefence], 30);
    return 0;
}

// Unlike a build in ApplyLevelChange, this takes only level, experience, kills, penalty and fp
// from the roster and does not add its trained values to the status.
int CCharaDatabase::InitStatus(CInterUnitStatus& status, std::int32_t characterId, CRosterRecord* roster) const
{
    const CCharaDefinition* d = Find(characterId);
    if (!d) {
        LogMissingDefinition("InitStatus", characterId);
        return 1;
    }
    d->BuildStatus(status, false);
    // Has to come before learning and growth, because it sets the level up to which both of them
    // add.
    if (roster)
        roster->ApplyProgress(status);
    status.roster.Reset(roster);
    d->ApplyLearning(status, 0);
    if (const CGrowthTable* growth = GrowthTable(status.growthType)) {
        VDR_KEYWORD_HIT(g_growthTypeWords, status.growthType);
        growth->ApplyUnchecked(status, 0);
    }
    std::int32_t s = status.GetSkillLevel(kSkillSpUp);
    if (s > 0)
        status.fund[CFundValues::kSp] = ClampToInt(std::int64_t{status.GetSp()} + 6 * std::int64_t{s});
    std::int32_t m = status.GetSkillLevel(kSkillMoveUp);
    if (m > 0) {
        status.battle[CBattleValues::kMove] = ClampToInt(std::int64_t{status.GetMove()} + m);
        status.battle[CBattleValues::kJump] = ClampToInt(std::int64_t{status.GetJump()} + 2 * std::int64_t{m});
    } else if (status.HasSkill(kSkillOrigin)) {
        status.fund[CFundValues::kDefence] = AddCapped(status.fund[CFundValues::kDefence], 20);
    }
    return 0;
}

// Follows one step only: if 5 maps to 7 and 7 to 9, id 5 gives 7.
std::int32_t ResolveCharaAlias(std::int32_t id)
{
    const auto& aliases = GlobalTables().charaAliases;
    auto it = aliases.find(id);
    return it == aliases.end() ? id : it->second;
}

// --- roster into status and back --------------------------------------------------------

void CRosterRecord::ApplyProgress(CUnitStatus& status) const
{
    status.level = level;
    status.expNext = expNext;
    status.killCount = std::min(killCount, kKillCountCap);
    // A negative penalty or fp in the record means it has none of its own, so the definition's
    // value stays. Zero does replace it, unlike in OverrideStatus.
    if (penalty >= 0)
        status.penalty = penalty;
    if (fp >= 0)
        status.fp = fp;
}

// Adds on top of the values the definition chain gave, so it belongs after BuildStatus and once
// per build; a second call would add the training again.
void CRosterRecord::ApplyTraining(CUnitStatus& status) const
{
    ApplyProgress(status);
    for (int i = 0; i < CFundValues::kSp; ++i)
        status.fund[i] = AddCapped(status.fund[i], trainFund[i]);
    // Steps are indexed by battle value but percentages by training row, so each of the four is
    // paired by hand. Four HP steps at 5 percent turn 3000 into 3600.
    status.battle[CBattleValues::kHp] =
        AddTrainingPercent(status.battle[CBattleValues::kHp], trainSteps[CBattleValues::kHp], kBattleTraining[kTrainHp].percent);
    status.battle[CBattleValues::kEn] =
        AddTrainingPercent(status.battle[CBattleValues::kEn], trainSteps[CBattleValues::kEn], kBattleTraining[kTrainEn].percent);
    status.battle[CBattleValues::kTough] = AddTrainingPercent(
        status.battle[CBattleValues::kTough], trainSteps[CBattleValues::kTough], kBattleTraining[kTrainTough].percent);
    status.battle[CBattleValues::kQuick] = AddTrainingPercent(
        status.battle[CBattleValues::kQuick], trainSteps[CBattleValues::kQuick], kBattleTraining[kTrainQuick].percent);
    for (const CIdValue& e : items)
        status.AppendItemEntry(e);
    status.skills.insert(status.skills.end(), talents.begin(), talents.end());
}

// Kept apart from ApplyTraining because it must run after learning, while the training has to be
// in place before growth.
void CRosterRecord::ApplySkillLevels(CUnitStatus& status) const
{
    for (const CIdValue& e : skillLevels)
        status.SetSkillLevel(e.id, e.value, false);
}

// Empties the record's item list as well, so anything still needed from it must be read first, as
// StoreFromStatus does.
void CRosterRecord::StoreLevel(CUnitStatus& status)
{
    level = status.level;
    expNext = status.expNext;
    killCount = status.killCount;
    items.clear();
    itemWalk = 0;
}

void CRosterRecord::StoreFromStatus(CUnitStatus& status)
{
    // Read the status's items first: a between-maps status walks this very list.
    std::vector<CIdValue> carried;
    // NextItem may return null before the end is reached; such places are skipped and leave no gap
    // in the copy.
    for (status.BeginItems(); !status.IsItemsEnd();)
        if (const CIdValue* e = status.NextItem())
            carried.push_back(*e);
    StoreLevel(status);
    // Has to follow StoreLevel, which would otherwise clear the items just stored.
    items = std::move(carried);
}

} // namespace VDR
