/*
 * Answers questions about the battle being shown by reading the world's battle record and map
 * weapon record on each call. The side queries share one guarded lookup, so a missing world,
 * record or side gives a neutral answer (false, -1 or 0) in place of a bad read.
 */
#include "game/map/exchange_view.h"

#include "game/map/world.h"

namespace VDR {

namespace {

// Null for a side outside 0 to kSides - 1 too, so the result is tested before use.
const CBattleSide* SideOf(const CSlgWorld* world, int side)
{
    if (!world || !world->battleRecord || side < 0 || side >= CBattleRecord::kSides)
        return nullptr;
    return &world->battleRecord->sides[side];
}

} // namespace

bool CRecordExchangeView::TakesPart(int side) const
{
    const CBattleSide* s = SideOf(m_world, side);
    return s && s->result.code != battle_result::kNothing;
}

std::int32_t CRecordExchangeView::UnitId(int side) const
{
    const CBattleSide* s = SideOf(m_world, side);
    return s && s->unit ? s->unit->id : -1;
}

std::int64_t CRecordExchangeView::DamageDealt(int side) const
{
    const CBattleSide* s = SideOf(m_world, side);
    return s ? s->action.damage : 0;
}

// The outputs are written only when the answer is true, and either pointer may be null.
bool CRecordExchangeView::CurrentMapWeaponHit(std::int32_t* unitId, std::int64_t* damage) const
{
    if (!m_world)
        return false;
    const CMapWeaponRecord& rec = m_world->mapWeaponRecord;
    if (rec.currentTarget < 0 || static_cast<size_t>(rec.currentTarget) >= rec.targets.size())
        return false;
    const CMapWeaponHit& hit = rec.targets[static_cast<size_t>(rec.currentTarget)];
    if (!hit.unit)
        return false;
    if (unitId)
        *unitId = hit.unit->id;
    if (damage)
        *damage = hit.damage;
    return true;
}

} // namespace VDR
