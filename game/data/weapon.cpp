/*
 * Answers range questions about a weapon instance, saves and loads it, picks the class for a kind,
 * and works skills and training into the instance's own copy of its definition. CreateWeapon comes
 * first; once the caller has copied the definition in, ApplyWeaponSkills and the training
 * functions rewrite that copy in place. Training adds to the power already there, so applying it
 * twice to one copy counts it twice. Range, height and power sums are made in 64 bits and clamped
 * back to int.
 */
#include "game/data/weapon.h"

#include <algorithm>
#include <climits>

#include "game/data/keyword_tables.h"
#include "game/data/weapon_training.h"
#include "game/tables/global_tables.h"
#include "game/tables/keyword_count.h"
#include "engine/core/int_clamp.h"

namespace VDR {

VDR_KEYWORD_FAMILY(g_weaponKindWords, KeywordGroup::GameData, "weapon kind", WeaponKindKeys);
VDR_KEYWORD_FAMILY(g_mapWeaponShapeWords, KeywordGroup::GameData, "map weapon shape", MapWeaponShapeKeys);
VDR_KEYWORD_FAMILY(g_weaponBoolWords, KeywordGroup::GameData, "weapon file true/false", WeaponBoolKeys);

namespace {

using orvascoEngine::ClampToInt;

// The upgrade rank of <train type=>, counted as a training's power is worked out.
VDR_KEYWORD_FAMILY(g_upgradeRankWords, KeywordGroup::GameData, "weapon upgrade rank", RankKeys);

} // namespace

void CWeapon::Serialize(orvascoEngine::ISaveArchive* archive)
{
    // One sequence of calls serves both saving and loading, so the order of the three ints is the
    // record's layout.
    archive->SerializeInt(&definitionId);
    archive->SerializeInt(&currentAmmo);
    archive->SerializeInt(&reserved);
}

int CWeapon::GetMaxRange() const
{
    return ClampToInt(static_cast<std::int64_t>(rangeBonus.range) + definition.allRangeMax);
}

int CWeapon::GetMaxRange2() const
{
    return ClampToInt(static_cast<std::int64_t>(rangeBonus.range) + definition.coreRangeMax);
}

int CWeapon::GetHeightReach(bool useWaiver) const
{
    // The waiver replaces the height bonus instead of adding to it: a definition height of 3 gives
    // 100003, whatever rangeBonus.height holds.
    std::int64_t extra = useWaiver && rangeBonus.waiver ? 100000 : rangeBonus.height;
    return ClampToInt(definition.height + extra);
}

bool CWeapon::IsInRange2(int distance) const
{
    // With a core range of 3 to 6, a LINE map weapon accepts distance 1, while other weapons
    // refuse it.
    if (definition.f && definition.fieldShape == map_weapon_shape::LINE)
        return distance <= GetMaxRange2();
    return definition.coreRangeMin <= distance && distance <= GetMaxRange2();
}

bool CWeapon::HasName(const std::string& weaponKey, const orvascoEngine::CNameTable& weaponNames) const
{
    return definitionId == weaponNames.Find(weaponKey);
}

void CCollabWeapon::Serialize(orvascoEngine::ISaveArchive* archive)
{
    CWeapon::Serialize(archive);
    std::int32_t count = static_cast<std::int32_t>(partners.size());
    archive->SerializeInt(&count);
    if (archive->IsStoring()) {
        // The loop copies each id because set elements are const and SerializeInt takes a pointer
        // it may write through.
        for (std::int32_t id : partners)
            archive->SerializeInt(&id);
        return;
    }
    // Old partners go before the count is checked, so a refused count leaves the set empty and not
    // stale.
    partners.clear();
    if (!archive->CheckCount(count, sizeof(std::int32_t)))
        return;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t id = 0;
        archive->SerializeInt(&id);
        partners.insert(id);
    }
}

std::unique_ptr<CWeapon> CreateWeapon(int kind)
{
    switch (kind) {
    case weapon_kind::FIGHT_COLLAB:
    case weapon_kind::MAGIC_COLLAB:
        return std::make_unique<CCollabWeapon>();
    case weapon_kind::FIGHT_COND:
    case weapon_kind::MAGIC_COND:
        return std::make_unique<CCondWeapon>();
    case weapon_kind::STATUS:
        return std::make_unique<CStatusWeapon>();
    case weapon_kind::CURE:
        return std::make_unique<CCureWeapon>();
    case weapon_kind::REFILL:
        return std::make_unique<CRefillWeapon>();
    // Kinds not listed above get the plain class, so the result is never null.
    default:
        return std::make_unique<CWeapon>();
    }
}

void ApplyWeaponSkills(CWeapon* weapon, bool hasBalletSave, bool hasMagicSave, bool keepAmmo)
{
    CWeaponInfo& d = weapon->definition;
    if (hasBalletSave)
        d.ammunition = SavedAmmunition(d.ammunition);
    // Runs after the BALLETSAVE change so that the weapon starts with the changed maximum. A
    // weapon without ammunition keeps its currentAmmo.
    if (!keepAmmo && d.ammunition > 0)
        weapon->currentAmmo = d.ammunition;
    if (hasMagicSave)
        d.enCost = SavedEnCost(d.enCost);
}

int WeaponTrainingLevel(int recordLevel, int side, const CProgressStore& store)
{
    bool enemyOnHandover = side == 1 && (store.TestFlag("HANDOVER", 1) || store.TestFlag("HANDOVER", 2));
    std::int32_t enemyTrain = 0;
    // The reset makes an absent flag count as 0, whatever the failed lookup left in the variable.
    if (enemyOnHandover && !store.GetFlag(GlobalTables().flagIds.Find("ENEMY_TRAIN"), &enemyTrain))
        enemyTrain = 0;
    return EffectiveTrainingLevel(recordLevel, enemyOnHandover, enemyTrain);
}

void AddWeaponTraining(CWeapon* weapon, int trainingLevel)
{
    CWeaponInfo& d = weapon->definition;
    // Leaves before the keyword hit, so the rank of a kind that does not train is not counted.
    if (d.kind == weapon_kind::STATUS || d.kind == weapon_kind::CURE || d.kind == weapon_kind::REFILL)
        return;
    VDR_KEYWORD_HIT(g_upgradeRankWords, d.upgradeRank);
    d.power = ClampToInt(static_cast<std::int64_t>(d.power) + UpgradePower(d.upgradeRank, trainingLevel));
}

void AddCollabWeaponTraining(CWeapon* weapon, const std::vector<int>& partnerLevels)
{
    CWeaponInfo& d = weapon->definition;
    VDR_KEYWORD_HIT(g_upgradeRankWords, d.upgradeRank);
    d.power = ClampToInt(static_cast<std::int64_t>(d.power) + CollabUpgradePower(d.upgradeRank, partnerLevels));
}

} // namespace VDR
