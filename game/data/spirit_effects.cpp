/*
 * Holds the rules of the spirit commands: whom each one targets, what it costs, its share in
 * battle figures, and the objects and display names behind it. CSpiritRegistry::Load drives the
 * setup, filling the global name table if it is empty and then filing one object per id from
 * CreateSpiritEffect. The enum order ties it together, since ids index both the keywords and the
 * names.
 */
#include "game/data/spirit_effects.h"

#include <climits>

#include "engine/core/sjis_text.h"
#include "game/data/keyword_tables.h"
#include "game/tables/global_tables.h"

namespace VDR {
// Catches a keyword table and an enum of different length, but not a different order.
static_assert(SpiritKeys.size() == spirit::COUNT);

const char* SpiritKey(int id)
{
    return id >= 0 && id < spirit::COUNT ? SpiritKeys[id] : "";
}

int GetSpiritTargetKind(int spiritId)
{
    switch (spiritId) {
    case spirit::SYNC: case spirit::AGAIN: case spirit::TRUST: case spirit::FRIEND:
    case spirit::SUPPLY: case spirit::HOPE: case spirit::ENCOURAGE: case spirit::BLESS:
    case spirit::CHEER: case spirit::PRAY:
        return 1;
    case spirit::SPY: case spirit::WEAK: case spirit::PROVO:
        return 2;
    default:
        return 0;
    }
}

void BuildSpiritNameTable()
{
    // Must follow the enum order. The compiler accepts a list that is too short and leaves null
    // pointers at its end.
    static const char* const kNames[spirit::COUNT] = {
        "熱血", "魂", "ひらめき", "不屈", "鉄壁", "集中", "必中", "感応", "加速",
        "跳躍", "覚醒", "再動", "根性", "ド根性", "信頼", "友情", "補給", "期待",
        "気合", "激励", "狙撃", "直撃", "突撃", "偵察", "脱力", "てかげん", "奇跡",
        "幸運", "祝福", "努力", "応援", "信念", "祈り", "挑発",
    };
    std::map<int, std::string>& table = GlobalTables().spiritNames;
    table.clear();
    table[-1] = "--------";
    for (int id = 0; id < spirit::COUNT; ++id)
        table[id] = orvascoEngine::Utf8ToSjis(kNames[id]);
}

int GetEffectiveSpiritCost(int spiritId, int cost, bool hasConcent)
{
    // The division cuts down: 33 becomes 26, and a cost of 1 becomes 0, which is why SPY gets its
    // minimum afterwards.
    int effective = hasConcent ? static_cast<int>(static_cast<std::int64_t>(cost) * 4 / 5) : cost;
    if (spiritId == spirit::SPY && effective < 1)
        effective = 1;
    return effective;
}

void CSpiritSpirit::AddDamage(BattleBonus* bonus, int damage)
{
    // Adds one and a half times the damage on top, 1500 for 1000, with the product in 64 bits.
    bonus->bonusD += static_cast<int>(3 * static_cast<std::int64_t>(damage) / 2);
}

void CSpiritDefence::ReduceDamage(BattleBonus* bonus, int damage)
{
    // A negative amount, cut toward zero: 1000 gives -750.
    bonus->bonusD += static_cast<int>(-3 * static_cast<std::int64_t>(damage) / 4);
}

void CSpiritSnipe::AddRange(WeaponRangeBonus* range)
{
    range->range += 2;
    range->height += 4;
}

CSpiritMiracle::CSpiritMiracle(int id, std::string key) : CSpiritEffect(id, std::move(key))
{
    // kParts does not contain MIRACLE, so this call back into CreateSpiritEffect ends after one
    // level. The 8 must match the sizes of kParts and m_parts.
    for (int i = 0; i < 8; ++i)
        m_parts[i] = CreateSpiritEffect(kParts[i], std::string());
}

std::unique_ptr<CSpiritEffect> CreateSpiritEffect(int id, const std::string& key)
{
    switch (id) {
    case spirit::FIREBALL: return std::make_unique<CSpiritFireball>(id, key);
    case spirit::SPIRIT: return std::make_unique<CSpiritSpirit>(id, key);
    case spirit::DEFENCE: return std::make_unique<CSpiritDefence>(id, key);
    case spirit::CONCENT: return std::make_unique<CSpiritConcent>(id, key);
    case spirit::SNIPE: return std::make_unique<CSpiritSnipe>(id, key);
    case spirit::ACC: return std::make_unique<CSpiritAcc>(id, key);
    case spirit::JUMP: return std::make_unique<CSpiritJump>(id, key);
    case spirit::SUPPLY: return std::make_unique<CSpiritSupply>(id, key);
    case spirit::MIRACLE: return std::make_unique<CSpiritMiracle>(id, key);
    // Spirits without helpers of their own, and also ids out of range, get the plain class.
    default: return std::make_unique<CSpiritEffect>(id, key);
    }
}

void CSpiritRegistry::Load(const std::string& path)
{
    // The menus and panels read the names from the table; the registry loads once at start-up.
    if (GlobalTables().spiritNames.empty())
        BuildSpiritNameTable();
    LoadIcons(path);
    ClearEffects();
    for (int id = 0; id < spirit::COUNT; ++id)
        File(id, CreateSpiritEffect(id, SpiritKeys[id]));
}

} // namespace VDR
