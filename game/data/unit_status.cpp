/*
 * Answers questions about a unit's skills, spirits and items, manages the item list of a map unit
 * and stores or loads its map status. Items are read with a walk, a position kept in the unit:
 * BeginItems restarts it and NextItem moves it on. HasItem and CountItem use this same walk, so a
 * loop over the items must not call them on the same unit. Loading builds a complete temporary
 * status first and replaces the unit's own only when all of it could be read.
 */
#include "game/data/unit_status.h"

#include <algorithm>

#include "engine/core/int_clamp.h"
#include "game/data/keyword_tables.h"
#include "game/tables/keyword_count.h"

namespace VDR {

namespace {

// A skill counts each time a rule reads it from a unit that holds it: possessed, or at a level
// above 0.
VDR_KEYWORD_FAMILY(g_skillWords, KeywordGroup::GameData, "skill", SkillKeys);

} // namespace

// A skill can have several entries, and their values are added: 2 and 3 give level 5. A result of
// -1 means that no entry exists, while 0 means the skill is held at level 0.
std::int32_t CUnitStatus::GetSkillLevel(std::int32_t skillId) const
{
    bool found = false;
    // Summed in 64 bits and narrowed by the clamp at the end, so large values cannot wrap.
    std::int64_t sum = 0;
    for (const CIdValue& e : skillLevels) {
        if (e.id == skillId) {
            found = true;
            sum += e.value;
        }
    }
    if (!found)
        return -1;
    if (sum > 0)
        VDR_KEYWORD_HIT(g_skillWords, skillId);
    return orvascoEngine::ClampToInt(sum);
}

// Reads the skill levels and accepts level 0 as held, whereas HasSkill below looks in the separate
// skills list.
bool CUnitStatus::HoldsSkill(std::int32_t skillId) const
{
    if (GetSkillLevel(skillId) < 0)
        return false;
    VDR_KEYWORD_HIT(g_skillWords, skillId);
    return true;
}

bool CUnitStatus::HasSkill(std::int32_t skillId) const
{
    for (const CIdValue& e : skills)
        if (e.id == skillId) {
            VDR_KEYWORD_HIT(g_skillWords, skillId);
            return true;
        }
    return false;
}

// With replace, the first entry of the skill is overwritten; if there is none, one is added.
// Without replace an entry is always added, which raises the sum in GetSkillLevel: level 2
// followed by an added 3 reads as 5.
void CUnitStatus::SetSkillLevel(std::int32_t skillId, std::int32_t level, bool replace)
{
    if (replace) {
        for (CIdValue& e : skillLevels) {
            if (e.id == skillId) {
                e.value = level;
                return;
            }
        }
    }
    skillLevels.emplace_back(skillId, level);
}

bool CUnitStatus::HasSpirit(std::int32_t spiritId) const
{
    for (const CIdValue& s : spirits)
        if (s.id == spiritId)
            return true;
    return false;
}

// -1 means the unit lacks the spirit, which keeps it apart from a cost of 0.
std::int32_t CUnitStatus::GetSpiritCost(std::int32_t spiritId) const
{
    for (const CIdValue& s : spirits)
        if (s.id == spiritId)
            return s.value;
    return -1;
}

// Restarts the item walk and leaves it just behind the item found, or at the end when there is
// none.
bool CUnitStatus::HasItem(std::int32_t itemIndex)
{
    for (BeginItems(); !IsItemsEnd();) {
        const CIdValue* e = NextItem();
        if (e && e->id == itemIndex)
            return true;
    }
    return false;
}

// Counts each copy of the item and leaves the walk at its end.
std::int32_t CUnitStatus::CountItem(std::int32_t itemIndex)
{
    std::int32_t n = 0;
    for (BeginItems(); !IsItemsEnd();) {
        const CIdValue* e = NextItem();
        if (e && e->id == itemIndex)
            ++n;
    }
    return n;
}

namespace item_list {

// Returns the first entry without stepping past it, so the first Next returns that same entry
// again. A loop should take its entries from Next alone.
const CIdValue* Begin(std::vector<CIdValue>& items, size_t& walk)
{
    walk = 0;
    return items.empty() ? nullptr : &items[0];
}

// The pointer leads into the vector and is valid only until the list is next changed.
const CIdValue* Next(std::vector<CIdValue>& items, size_t& walk)
{
    if (walk >= items.size())
        return nullptr;
    return &items[walk++];
}

// Removes the first entry found in the slot and no other.
bool RemoveAtSlot(std::vector<CIdValue>& items, size_t& walk, std::int32_t slot)
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].value == slot) {
            // With the walk at 3, removing index 1 moves the later entries down one place, so the
            // walk becomes 2. Removing index 3 or later leaves it as it is.
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
            // A walk in progress keeps its place on the entry it would have read next.
            if (walk > i)
                --walk;
            return true;
        }
    }
    return false;
}

// -1 means that the slot is empty.
std::int32_t AtSlot(const std::vector<CIdValue>& items, std::int32_t slot)
{
    for (const CIdValue& e : items)
        if (e.value == slot)
            return e.id;
    return -1;
}

// Entries with equal slots keep their order. The walk position is not adjusted, so sort before a
// walk and not during one.
void SortBySlot(std::vector<CIdValue>& items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const CIdValue& a, const CIdValue& b) { return a.value < b.value; });
}

} // namespace item_list

const CIdValue* CMapUnitStatus::BeginItems() { return item_list::Begin(items, itemWalk); }
const CIdValue* CMapUnitStatus::NextItem() { return item_list::Next(items, itemWalk); }
bool CMapUnitStatus::RemoveItemAtSlot(std::int32_t slot) { return item_list::RemoveAtSlot(items, itemWalk, slot); }
std::int32_t CMapUnitStatus::GetItemAtSlot(std::int32_t slot) { return item_list::AtSlot(items, slot); }
void CMapUnitStatus::SortItemsBySlot() { item_list::SortBySlot(items); }

void CMapUnitStatus::ClearItems()
{
    items.clear();
    // A position left over from the old list could lie beyond the end of the new one.
    itemWalk = 0;
}

namespace {

// The stored part of a map status, read whole before it replaces anything.
struct StoredMapStatus {
    std::int32_t id, level, expNext, killCount, morale;
    CFundValues bonus;
    CBattleValues used;
    std::uint8_t flags[CMapUnitStatus::kEffectFlags];
    std::int32_t provokerId;
    std::int32_t counters[CMapUnitStatus::kCounters];
    std::int32_t cureWeaponId, refillWeaponId, supportAttacksLeft, supportDefencesLeft;
    std::vector<CIdValue> items;
    std::vector<std::int32_t> weaponIds;
};

// Used for the live status when storing and for the temporary one when loading, so both need these
// member names. The order of the calls is the order in the file.
template <class S>
void SerializeFields(orvascoEngine::ISaveArchive* ar, S& s)
{
    ar->SerializeInt(&s.id);
    ar->SerializeInt(&s.level);
    ar->SerializeInt(&s.expNext);
    ar->SerializeInt(&s.killCount);
    ar->SerializeInt(&s.morale);
    s.bonus.Serialize(ar);
    s.used.Serialize(ar);
}

} // namespace

// The storing and loading branches must name the same fields in the same order; a change to one
// needs the same change in the other. Base and battle values, skills and spirits are not stored
// here, so a loaded unit must get them elsewhere.
void CMapUnitStatus::Serialize(orvascoEngine::ISaveArchive* ar)
{
    if (ar->IsStoring()) {
        SerializeFields(ar, *this);
        for (std::uint8_t& f : effectFlags)
            ar->SerializeByte(&f);
        ar->SerializeInt(&provokerId);
        for (std::int32_t& c : counters)
            ar->SerializeInt(&c);
        ar->SerializeInt(&cureWeaponId);
        ar->SerializeInt(&refillWeaponId);
        ar->SerializeInt(&supportAttacksLeft);
        ar->SerializeInt(&supportDefencesLeft);
        std::int32_t n = static_cast<std::int32_t>(items.size());
        ar->SerializeInt(&n);
        for (CIdValue& e : items)
            e.Serialize(ar);
        n = static_cast<std::int32_t>(weaponIds.size());
        ar->SerializeInt(&n);
        for (std::int32_t& w : weaponIds)
            ar->SerializeInt(&w);
        return;
    }

    // Every return before the assignments below leaves the unit as it was.
    StoredMapStatus s{};
    SerializeFields(ar, s);
    for (std::uint8_t& f : s.flags)
        ar->SerializeByte(&f);
    ar->SerializeInt(&s.provokerId);
    for (std::int32_t& c : s.counters)
        ar->SerializeInt(&c);
    ar->SerializeInt(&s.cureWeaponId);
    ar->SerializeInt(&s.refillWeaponId);
    ar->SerializeInt(&s.supportAttacksLeft);
    ar->SerializeInt(&s.supportDefencesLeft);
    std::int32_t n = 0;
    ar->SerializeInt(&n);
    // The count comes from the file and is tested before the resize. A negative one would turn
    // into a huge size in the cast.
    if (!ar->CheckCount(n, 8))
        return;
    s.items.resize(static_cast<size_t>(n));
    for (CIdValue& e : s.items)
        e.Serialize(ar);
    // Cleared so that the item count cannot pass for the weapon count.
    n = 0;
    ar->SerializeInt(&n);
    if (!ar->CheckCount(n, 4))
        return;
    s.weaponIds.resize(static_cast<size_t>(n));
    for (std::int32_t& w : s.weaponIds)
        ar->SerializeInt(&w);
    // Covers failures in the plain fields and in the list entries, which are not tested one by one
    // above.
    if (ar->Failed())
        return;

    // From here on the unit is changed, and no further reads follow that could stop the copy
    // halfway.
    id = s.id;
    level = s.level;
    expNext = s.expNext;
    killCount = s.killCount;
    morale = s.morale;
    bonus = s.bonus;
    used = s.used;
    std::copy(std::begin(s.flags), std::end(s.flags), effectFlags);
    provokerId = s.provokerId;
    std::copy(std::begin(s.counters), std::end(s.counters), counters);
    cureWeaponId = s.cureWeaponId;
    refillWeaponId = s.refillWeaponId;
    supportAttacksLeft = s.supportAttacksLeft;
    supportDefencesLeft = s.supportDefencesLeft;
    items = std::move(s.items);
    // Both lists have been replaced, so the old walk positions no longer mean anything.
    itemWalk = 0;
    weaponIds = std::move(s.weaponIds);
    weaponWalk = 0;
}

} // namespace VDR
