/*
 * Stores and restores a unit's record and answers what the rules ask of a unit: whether it still
 * counts, how damage and refills change it, which weapon or item it can bring. A record is read
 * into locals and taken over only when the archive reports no failure, so a broken one leaves the
 * unit as it was. Questions of behaviour are passed on to the strategy in ai; a unit without one
 * does nothing or gives a fixed answer.
 */
#include "game/map/world/map_unit.h"

#include "game/data/ability_effect.h"

#include "game/data/status_rules.h"
#include "game/data/weapon.h"

namespace VDR {

using orvascoEngine::ISaveArchive;

void CAiParamRecord::Serialize(ISaveArchive* ar)
{
    if (ar->IsStoring()) {
        std::int32_t n = static_cast<std::int32_t>(params.size());
        ar->SerializeInt(&type);
        ar->SerializeInt(&n);
        for (std::int32_t& p : params)
            ar->SerializeInt(&p);
        return;
    }
    std::int32_t t = -1;
    std::int32_t n = 0;
    ar->SerializeInt(&t);
    ar->SerializeInt(&n);
    // The count comes from the archive and has to pass the check before it sizes the list: a
    // negative one cast to size_t would ask for a huge allocation.
    if (!ar->CheckCount(n, 4))
        return;
    std::vector<std::int32_t> list(static_cast<size_t>(n));
    for (std::int32_t& p : list)
        ar->SerializeInt(&p);
    if (ar->Failed())
        return;
    type = t;
    params = std::move(list);
}

// The order of the calls is the stored layout for both directions, so moving or inserting a field
// makes existing records read wrongly.
void CUnitPlacement::Serialize(ISaveArchive* ar)
{
    ar->SerializeInt(&cell);
    ar->SerializeInt(&actionState);
    ar->SerializeInt(&facing);
    ar->SerializeByte(&revealed);
    ar->SerializeByte(&pinch);
    for (std::uint8_t& c : commands)
        ar->SerializeByte(&c);
}

void CMapUnit::Serialize(ISaveArchive* ar)
{
    if (!ar->IsStoring()) {
        // Without a factory the strategy's record is still read, but the unit ends up with no ai.
        // A caller that needs the strategy calls Load with a factory.
        Load(ar, nullptr);
        return;
    }
    ar->SerializeInt(&id);
    ar->SerializeInt(&side);
    status.Serialize(ar);
    ar->SerializeInt(&battleRecordIndex);
    placement.Serialize(ar);
    ar->SerializeByte(&hasWeapons);
    std::int32_t n = static_cast<std::int32_t>(linkedUnits.size());
    ar->SerializeInt(&n);
    for (std::int32_t& u : linkedUnits)
        ar->SerializeInt(&u);
    // A record is written even without a strategy, because Load expects one after the links and
    // would otherwise read whatever follows as one.
    if (ai) {
        ai->Serialize(ar);
    } else {
        CAiParamRecord none;
        none.Serialize(ar);  // -1 and 0
    }
}

void CMapUnit::Load(ISaveArchive* ar, IAiFactory* factory)
{
    std::int32_t newId = -1;
    std::int32_t newSide = -1;
    ar->SerializeInt(&newId);
    ar->SerializeInt(&newSide);
    // The status changes itself only on a whole read; a copy keeps this unit intact until then.
    CMapUnitStatus newStatus = status;
    newStatus.Serialize(ar);
    std::int32_t newRecord = -1;
    ar->SerializeInt(&newRecord);
    CUnitPlacement newPlacement;
    newPlacement.Serialize(ar);
    std::uint8_t newHasWeapons = 0;
    ar->SerializeByte(&newHasWeapons);
    std::int32_t n = 0;
    ar->SerializeInt(&n);
    if (!ar->CheckCount(n, 4))
        return;
    std::vector<std::int32_t> links(static_cast<size_t>(n));
    for (std::int32_t& u : links)
        ar->SerializeInt(&u);
    CAiParamRecord aiRecord;
    aiRecord.Serialize(ar);
    if (ar->Failed())
        return;

    id = newId;
    side = newSide;
    status = newStatus;
    battleRecordIndex = newRecord;
    placement = newPlacement;
    hasWeapons = newHasWeapons;
    linkedUnits = std::move(links);
    // The old strategy goes in any case, so a load without a factory does not leave one that
    // belongs to the former record.
    ai.reset();
    if (factory) {
        ai = factory->CreateAi(aiRecord.type, aiRecord.params);
        // A stored type the factory cannot build falls back by side: the player's own units
        // stay the player's, the others stand still.
        if (!ai)
            ai = factory->CreateAi(side == 0 ? 0 : 10, {});
    }
}

// A unit in kDeadEvent still counts as alive here but not in IsActive: state 6 on cell 12 is alive
// and inactive. A unit without a cell is neither.
bool CMapUnit::IsAlive() const
{
    const int s = placement.actionState;
    return s >= 0 && s != unit_state::kDead && s != unit_state::kRemoved && placement.cell >= 0;
}

bool CMapUnit::IsActive() const
{
    const int s = placement.actionState;
    return s >= 0 && s != unit_state::kDead && s != unit_state::kDeadEvent && s != unit_state::kRemoved &&
           placement.cell >= 0;
}

void CMapUnit::UpdatePinch()
{
    // 10 x current <= 3 x maximum is the quotient test without rounding; no maximum, no pinch.
    const std::int64_t maximum = status.battle[CBattleValues::kHp];
    const std::int64_t current = status.GetHp();
    // With a maximum of 1000, 300 HP sets the flag (3000 <= 3000) and 301 clears it (3010 > 3000).
    placement.pinch = (maximum > 0 && 10 * current <= 3 * maximum) ? 1 : 0;
}

void CMapUnit::AddHpDamage(std::int64_t amount)
{
    // The namespace has to be named, since the member of the same name hides the status rule. The
    // flag is worked out afterwards because it depends on the new HP.
    VDR::AddHpDamage(&status, amount);
    UpdatePinch();
}

// EN is kept as the amount used, so zero means full. With null weapons only the ammunition is left
// out; EN and morale still change.
void CMapUnit::RefreshEn(const IWeaponInstances* weapons, bool lowerMorale)
{
    status.used[CBattleValues::kEn] = 0;
    if (weapons) {
        for (std::int32_t wid : status.weaponIds) {
            if (CWeapon* w = weapons->FindWeapon(wid))
                w->RefillAmmo();
        }
    }
    if (lowerMorale)
        AddMorale(&status, -10);
}

// Returns the id of the weapon instance, not of its definition: the first match in the order of
// weaponIds, or -1. A unit whose hasWeapons is 0 answers -1 even when ids are listed.
int CMapUnit::FindWeaponByDef(int weaponId, const IWeaponInstances* weapons) const
{
    if (!hasWeapons || !weapons)
        return -1;
    for (std::int32_t wid : status.weaponIds) {
        const CWeapon* w = weapons->FindWeapon(wid);
        if (w && w->definitionId == weaponId)
            return wid;
    }
    return -1;
}

void CMapUnit::TickStatusCounters(CSlgWorld* world)
{
    if (ai)
        ai->TickStatusCounters(this, world);
}

void CMapUnit::PhaseStartUpkeep(CSlgWorld* world, bool entering, bool reset)
{
    if (ai)
        ai->PhaseStartUpkeep(this, world, entering, reset);
}

int CMapUnit::ChooseCounterWeapon(int distance, int secondCount, int heightDiff, CSlgWorld* world, int referencePower,
                                  int exclude)
{
    // A unit without a strategy answers -3; any other answer comes unchanged from ai.
    if (!ai)
        return -3;
    return ai->ChooseExchangeWeapon(this, distance, secondCount, heightDiff, world, referencePower, exclude);
}

void CMapUnit::ChangeMoraleByPersonality(int event)
{
    if (ai)
        ai->ChangeMoraleByPersonality(this, event);
}

bool CMapUnit::HasTriggeredItem(const CAbilityRegistry& items, CSlgWorld* world)
{
    // The activation test gets the unit itself, so the loop walks a copy that stays valid even if
    // the item list changes meanwhile.
    const std::vector<CIdValue> carried = status.items;
    for (const CIdValue& entry : carried) {
        if (entry.value < 0 || !items.Find(entry.id))
            continue;
        if (items.CanActivate(this, entry.value, world, entry.id))
            return true;
    }
    return false;
}

} // namespace VDR
