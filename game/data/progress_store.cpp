/*
 * Keeps a play's progress in memory and moves it to and from a save archive. Store and ReadFrom
 * walk the same sequence: summary, next scenario, id set, rosters, then items and flags as key and
 * value pairs. A field added to one must be added at the same place in the other. Loading fills a
 * temporary store whose contents are swapped in at the end, and the item methods work on the same
 * 1..9 counts that ReadFrom enforces.
 */
#include "game/data/progress_store.h"

#include <algorithm>
#include <cstdint>

#include "game/data/chara_database.h"
#include "game/tables/global_tables.h"

namespace VDR {

using orvascoEngine::ISaveArchive;

// The copy constructor comes through here as well, so a new field has to be added here to survive
// either kind of copy.
CProgressSummary& CProgressSummary::operator=(const CProgressSummary& o)
{
    version = o.version;
    std::copy(std::begin(o.ints), std::end(o.ints), ints);
    extra = o.extra;
    return *this;
}

// The version goes first because it decides, in both directions, whether the extra int follows the
// ten ints.
void CProgressSummary::Serialize(ISaveArchive* ar)
{
    ar->SerializeInt(&version);
    for (std::int32_t& v : ints)
        ar->SerializeInt(&v);
    if (ar->IsStoring()) {
        if (version > 1)
            ar->SerializeInt(&extra);
        return;
    }
    if (version > 1) {
        ar->SerializeInt(&extra);
    } else {
        // An old record has no extra int; it becomes the current version.
        version = kVersion;
        extra = 0;
    }
}

void CProgressSummary::Reset()
{
    // Index 4, the scenario id, becomes -1 here, while a newly built summary starts with 0 there.
    static constexpr std::int32_t kResetInts[kInts] = {0, 0, -1, 1, -1, 0, 0, 0, 0, -1};
    std::copy(std::begin(kResetInts), std::end(kResetInts), ints);
    extra = 0;
}

void CRosterRecord::Serialize(ISaveArchive* ar)
{
    ar->SerializeInt(&characterId);
    ar->SerializeInt(&level);
    ar->SerializeInt(&expNext);
    ar->SerializeInt(&killCount);
    trainFund.Serialize(ar);
    trainSteps.Serialize(ar);
    ar->SerializeInt(&weaponLevel);
    for (std::vector<CIdValue>* list : {&skillLevels, &items}) {
        // When storing, n is the list's size; when loading, the stored count replaces it.
        std::int32_t n = static_cast<std::int32_t>(list->size());
        ar->SerializeInt(&n);
        if (!ar->IsStoring()) {
            list->clear();
            // The count is checked at 8 bytes an entry before resize allocates memory for it. A
            // refused count leaves this list empty.
            if (!ar->CheckCount(n, 8))
                continue;
            list->resize(static_cast<size_t>(n));
        }
        for (CIdValue& e : *list)
            e.Serialize(ar);
    }
    // The walk position refers to the item list just replaced, so it starts over.
    if (!ar->IsStoring())
        itemWalk = 0;
}

CProgressStore::~CProgressStore() { Reset(); }

// An unset flag compares as -1, so a test for -1 is true both for a flag holding -1 and for one
// not set.
bool CProgressStore::TestFlag(const std::string& name, std::int32_t value) const
{
    std::int32_t v = -1;
    GetFlag(GlobalTables().flagIds.Find(name), &v);
    return v == value;
}

bool CProgressStore::GetFlag(std::int32_t flagId, std::int32_t* value) const
{
    auto it = m_flags.find(flagId);
    if (it == m_flags.end()) {
        if (value)
            *value = -1;
        return false;
    }
    if (value)
        *value = it->second;
    return true;
}

void CProgressStore::SetFlag(const std::string& name, std::int32_t value)
{
    SetFlagById(GlobalTables().flagIds.Find(name), value);
}

void CProgressStore::SetFlagById(std::int32_t flagId, std::int32_t value) { m_flags[flagId] = value; }

// A missing flag takes delta itself, as if it had held 0, although GetFlag reports it as -1:
// adding 1 to an unset flag gives 1, not 0.
void CProgressStore::AddFlagById(std::int32_t flagId, std::int32_t delta)
{
    auto [it, inserted] = m_flags.try_emplace(flagId, delta);
    // Adding as unsigned makes an overflow wrap instead of being undefined: 2147483647 plus 1
    // gives -2147483648.
    if (!inserted)
        it->second = static_cast<std::int32_t>(static_cast<std::uint32_t>(it->second) + static_cast<std::uint32_t>(delta));
}

void CProgressStore::AddItem(std::int32_t index)
{
    auto [it, inserted] = m_items.try_emplace(index, 1);
    if (!inserted)
        it->second = it->second < kMaxItemCount ? it->second + 1 : kMaxItemCount;
}

// The 64-bit parameter lets a caller pass a sum that would not fit 32 bits: 12000000 is stored as
// 9999999, while -500 stays -500.
void CProgressStore::SetBattlePoints(std::int64_t value)
{
    m_summary.ints[CProgressSummary::kBp] = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, kMaxBattlePoints));
}

void CProgressStore::SetFundPoints(std::int64_t value)
{
    m_summary.ints[CProgressSummary::kFp] = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, kMaxFundPoints));
}

void CProgressStore::RemoveItem(std::int32_t index)
{
    auto it = m_items.find(index);
    if (it == m_items.end())
        return;
    // The entry goes away with the last piece, so GetItemCount then reports 0 through the missing
    // entry.
    if (--it->second <= 0)
        m_items.erase(it);
}

std::int32_t CProgressStore::GetItemCount(std::int32_t index) const
{
    auto it = m_items.find(index);
    return it == m_items.end() ? 0 : it->second;
}

// A new record is built with the resolved id, so its characterId matches its map key. The store
// owns it: the pointer holds until the record is removed, the rosters are cleared or a load
// succeeds.
CRosterRecord* CProgressStore::GetRoster(std::int32_t characterId, bool create)
{
    std::int32_t id = ResolveCharaAlias(characterId);
    auto it = m_rosters.find(id);
    if (it != m_rosters.end())
        return it->second.get();
    if (!create)
        return nullptr;
    auto record = std::make_unique<CRosterRecord>(id);
    CRosterRecord* p = record.get();
    m_rosters.emplace(id, std::move(record));
    return p;
}

void CProgressStore::RemoveRoster(std::int32_t characterId) { m_rosters.erase(ResolveCharaAlias(characterId)); }

void CProgressStore::ClearRosters() { m_rosters.clear(); }

void CProgressStore::Reset()
{
    m_summary.Reset();
    m_nextScenario = -1;
    m_ids.clear();
    ClearRosters();
    m_items.clear();
    m_flags.clear();
}

// Items, flags, BP, FP and int 0 carry over into the next play; the listed ints, the extra, the id
// set and the rosters start again.
void CProgressStore::ResetForHandover()
{
    CProgressSummary reset;
    reset.Reset();
    for (int i : {1, 2, 3, 4, 7, 8, 9})
        m_summary.ints[i] = reset.ints[i];
    m_summary.extra = reset.extra;
    m_nextScenario = -1;
    m_ids.clear();
    ClearRosters();
}

// Load's result is dropped here; a caller that must know whether the load took effect calls Load
// itself.
void CProgressStore::Serialize(ISaveArchive* ar)
{
    if (ar->IsStoring())
        Store(ar);
    else
        Load(ar);
}

void CProgressStore::Store(ISaveArchive* ar)
{
    m_summary.Serialize(ar);
    ar->SerializeInt(&m_nextScenario);
    std::int32_t n = static_cast<std::int32_t>(m_ids.size());
    ar->SerializeInt(&n);
    // Set elements are const and SerializeInt takes a pointer to a changeable int, so a copy is
    // passed. The map keys below are copied for the same reason.
    for (std::int32_t id : m_ids)
        ar->SerializeInt(&id);
    n = static_cast<std::int32_t>(m_rosters.size());
    ar->SerializeInt(&n);
    // The map key is not written; ReadFrom takes it from the record's characterId.
    for (auto& [id, record] : m_rosters)
        record->Serialize(ar);
    for (auto* table : {&m_items, &m_flags}) {
        n = static_cast<std::int32_t>(table->size());
        ar->SerializeInt(&n);
        for (auto [k, value] : *table) {
            std::int32_t key = k;
            ar->SerializeInt(&key);
            ar->SerializeInt(&value);
        }
    }
}

int CProgressStore::Load(ISaveArchive* ar)
{
    CProgressStore fresh;
    if (ar->IsStoring() || !fresh.ReadFrom(ar))
        return 1;
    m_summary = fresh.m_summary;
    m_nextScenario = fresh.m_nextScenario;
    // The swaps hand the old contents to fresh, which frees them on return, so roster pointers
    // taken before a successful load are dead afterwards.
    m_ids.swap(fresh.m_ids);
    m_rosters.swap(fresh.m_rosters);
    m_items.swap(fresh.m_items);
    m_flags.swap(fresh.m_flags);
    return 0;
}

bool CProgressStore::ReadFrom(ISaveArchive* ar)
{
    // The smallest stored roster record: twenty ints with both lists empty.
    constexpr size_t kMinRosterBytes = 20 * 4;
    m_summary.Serialize(ar);
    ar->SerializeInt(&m_nextScenario);
    std::int32_t n = 0;
    ar->SerializeInt(&n);
    if (!ar->CheckCount(n, 4))
        return false;
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t id = 0;
        ar->SerializeInt(&id);
        m_ids.insert(id);
    }
    n = 0;
    ar->SerializeInt(&n);
    // Three records, for example, need at least 240 bytes.
    if (!ar->CheckCount(n, kMinRosterBytes))
        return false;
    for (std::int32_t i = 0; i < n && !ar->Failed(); ++i) {
        auto record = std::make_unique<CRosterRecord>();
        record->Serialize(ar);
        // A repeated id keeps the first record; the later one is read and dropped.
        m_rosters.try_emplace(record->characterId, std::move(record));
    }
    for (auto* table : {&m_items, &m_flags}) {
        n = 0;
        ar->SerializeInt(&n);
        if (!ar->CheckCount(n, 8))
            return false;
        for (std::int32_t i = 0; i < n; ++i) {
            std::int32_t key = 0, value = 0;
            ar->SerializeInt(&key);
            ar->SerializeInt(&value);
            if (table == &m_items) {
                // A stock holds 1..9 of an item, as AddItem and RemoveItem keep it; none has no entry.
                if (value <= 0)
                    continue;
                value = std::min(value, kMaxItemCount);
            }
            // emplace keeps the first value of a repeated key. Flags arrive here unchanged, zero
            // and negative values included.
            table->emplace(key, value);
        }
    }
    return !ar->Failed();
}

void CRosterRecord::AddTrainingLevels(std::int32_t n)
{
    // The sum is taken in 64 bits so that a large n cannot overflow before the clamp: 8 plus 5
    // ends at 10, and 2 minus 5 at 0.
    auto raise = [n](std::int32_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(v) + n, 0, 10));
    };
    for (int k : {CBattleValues::kHp, CBattleValues::kEn, CBattleValues::kTough, CBattleValues::kQuick})
        trainSteps[k] = raise(trainSteps[k]);
    weaponLevel = raise(weaponLevel);
}

} // namespace VDR
