// The steps of the compact battle display, worked out from the battle record (an exchange) or
// from one map-weapon hit before anything is shown. The display part only plays the list.
#pragma once

#include <cstdint>
#include <vector>

namespace VDR {

class CBattleRecord;
class CMapWeaponHit;

// The two halves of the display panel.
namespace demo_half {
enum : int { kPlayer = 0, kEnemy = 1 };
}

// Unit clip types: the participant's own map clips.
namespace demo_clip {
enum : int { kStand = 0, kAttack = 1, kDefend = 2, kAvoid = 3, kDamage = 4 };
inline constexpr int kTypes = 5;
inline constexpr int kRows = 4;
}

// Word effects by index, and the special effect values of an event.
namespace demo_effect {
enum : int {
    kBashi, kMissR, kMissL, kDef, kCrity, kEngoAtk, kEngoDef, kBunshin, kCounter, kBarrierL, kBarrierR,
    kStatusUpL, kStatusUpR, kConditionL, kConditionR,
    kWaitUnitClip = 15, kPause = -1, kGoOn = -2
};
inline constexpr int kCount = 15;
inline constexpr const char* kNames[kCount] = {
    "BASHI", "MISS_R", "MISS_L", "DEF", "CRITY", "ENGO_ATK", "ENGO_DEF", "BUNSHIN", "COUNTER",
    "BARRIER_L", "BARRIER_R", "STATUS_UP_L", "STATUS_UP_R", "CONDITION_L", "CONDITION_R"};
}

// The clip names a unit's own map symbols provide for a clip type on a half.
const char* UnitClipName(int clipType, int half);

struct DemoOffEvent {
    bool half = false;  // true: the ENEMY half
    std::int32_t row = 0;
    std::int32_t clipType = 0;
    std::int32_t effect = demo_effect::kGoOn;
    std::int32_t wait = -1;
    std::int32_t amount = -1;

    bool operator==(const DemoOffEvent&) const = default;
};

struct DemoOffClip {
    std::int32_t row = 0;
    std::int32_t clipType = 0;
    bool operator==(const DemoOffClip&) const = default;
};

struct DemoOffPlan {
    std::vector<DemoOffEvent> events;
    // The unit clips the events show, in the order they are first needed.
    std::vector<DemoOffClip> clips;
    // Which halves are shown (index by demo_half).
    bool halfShown[2] = {false, false};
    // The PLAYER half's number uses digit set 1.
    bool playerDigitSet1 = false;
    // The cell the map view centres on first; -1: it stays.
    std::int32_t centreCell = -1;
    // The header page every event shows; -1: the page of the event's row.
    std::int32_t headerPage = -1;
};

// The half a unit of that side is shown on.
inline bool IsEnemyHalf(int unitSide) { return unitSide != 0; }

// An exchange of the record. Empty events when the attacker or the defender is missing.
DemoOffPlan BuildExchangeEvents(const CBattleRecord& record);
// One map-weapon target, hit by a weapon of that kind. Empty events without a target unit.
DemoOffPlan BuildMapWeaponEvents(const CMapWeaponHit& target, int weaponKind);

} // namespace VDR
