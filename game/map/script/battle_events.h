// Battle-event sets: one scripted exchange written out in advance (who fights with which weapon,
// the damage, critical and fatal blows, skills, reactions and messages), played without the
// exchange rules so the map's units keep their values.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace VDR {

// The reaction (stored as its position - 3) and the damage type of a scripted battle's record.
inline constexpr std::array<const char*, 3> kReactionWords = {"HIT", "DEF", "AVOID"};
inline constexpr std::array<const char*, 2> kDamageWords = {"ABS", "RATIO"};
// The critical (ct) and fatal (death) flags of a record's blow, by their value.
inline constexpr std::array<const char*, 2> kBlowFlagWords = {"false", "true"};
// The four records of a scripted battle, by their element names.
inline constexpr std::array<const char*, 4> kEventKindWords = {"attack", "counter", "attack_back", "counter_back"};
// The elements inside a record, by their names; a part keeps which of them it was written with
// (a bit per position) so that each counts where the exchange takes it.
inline constexpr std::array<const char*, 9> kEventElementWords = {"chara", "atk",     "weapon", "damage",    "def",
                                                                  "action", "ability", "msg",    "msg_backup"};
namespace battle_event_element {
enum : int { kChara, kAtk, kWeapon, kDamage, kDef, kAction, kAbility, kMsg, kMsgBackup };
}


class CBattleRecord;
class CSlgBattleData;
class CSlgWorld;

// What the two parts of a record share.
struct BattleEventPart {
    std::set<int> skills;
    std::int32_t skillEn = 0;
    std::string message;
    std::string backupMessage;
    // The elements the part was written with: bit 1 << position in kEventElementWords.
    std::uint32_t elements = 0;
};

// The side's own blow.
struct BattleEventAction : BattleEventPart {
    enum DamageType : int { kAbsolute = 0, kRatio = 1 };
    std::int32_t weaponId = -1;
    std::int32_t weaponEn = 0;
    std::uint8_t critical = 0;
    std::uint8_t death = 0;
    std::int32_t damageType = kAbsolute;
    std::int32_t damage = 0;
};

// What the side does when it is attacked: -3 takes the hit, -2 defends, -1 evades, -4 none.
struct BattleEventResult : BattleEventPart {
    std::int32_t reaction = -4;
};

struct BattleEventRecord {
    std::int32_t unitId = -1;
    BattleEventAction action;
    BattleEventResult result;
};

// Attack, counter, the attacker's supporter, the defender's supporter.
class BattleEventSet {
public:
    std::array<BattleEventRecord, 4> records;
};

// Always a set; filled as far as the text matched (*stop: where the match ended).
std::shared_ptr<BattleEventSet> BattleEventParse(const CSlgBattleData& data, const std::string& text,
                                                 std::size_t* stop = nullptr);

// Points the record's sides at the set's units and weapons and copies the set's blows and
// reactions in (call after CBattleRecord::Reset). Sides whose record names no unit keep theirs.
void FillBattleRecordFromEvents(const BattleEventSet& set, CBattleRecord& record, CSlgWorld& world);

} // namespace VDR
