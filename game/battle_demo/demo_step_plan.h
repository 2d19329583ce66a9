// What the battle animation of one exchange plays, decided before its first frame from the
// battle record and the four rolls alone: which actors' definitions are read, the steps in
// order (actor, definition, step name, roll, the cut-ins laid over each), the quote choices
// between them, the curtains, the values the frame-script commands read and the background's
// speed. The scene turns the plan into clips (CBattleDemoScene::BuildSteps); keeping the
// decisions here lets them be checked without any file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace VDR {

class CBattleRecord;

// Actor slots: the attacker, the defender and their supporters.
inline constexpr int kDemoSlotA = 0;
inline constexpr int kDemoSlotD = 1;
inline constexpr int kDemoSlotAS = 2;
inline constexpr int kDemoSlotDS = 3;
inline constexpr int kDemoSlotCount = 4;

// Variables the gauge commands read: 5k .. 5k + 4 per slot, then these two.
inline constexpr int kDemoVarSupportDefends = 20;
inline constexpr int kDemoVarMapWeapon = 21;
inline constexpr int kDemoVarCount = 22;

// The two background speeds a plan sets: an attacker coming from the left runs the
// background one way, any other start the other way.
inline constexpr std::int32_t kDemoSpeedFromLeft = 15;
inline constexpr std::int32_t kDemoSpeedOther = 5;

struct DemoCutInPlan {
    enum Kind : int { kSkill = 0, kCritical = 1, kNamed = 2 };
    int kind = kSkill;
    // Screen side 0 left, 1 right.
    int side = 0;
    // The GUI definition's graphic; empty for the critical layer.
    std::string key;
    // The skill a skill cut-in shows (-1 otherwise).
    std::int32_t skill = -1;
    // Row of the layer's graphic (y = 88 + 35 x row).
    int row = 0;
    std::int32_t drawKey = 0;

    bool operator==(const DemoCutInPlan&) const = default;
};

struct DemoPlanItem {
    enum Kind : int { kStep = 0, kQuote = 1, kCurtain = 2 };
    int kind = kStep;
    // The actor slot whose definition the step or quote comes from.
    int slot = 0;
    // The weapon definition (W) rather than the character definition (C).
    bool weapon = false;
    // Step name, or quote list or situation name.
    std::string name;
    // Step: the roll of its section pick.
    int roll = 100;
    std::vector<DemoCutInPlan> cutIns;
    // Quote: the damage taken off the speaker's HP, the speaker's and the other unit's slots,
    // and whether name is a list name used directly.
    std::int64_t damage = 0;
    int speaker = 0;
    int other = 0;
    bool byName = false;
    // Curtain: the flag (0 the attacker's curtain, 1 the other).
    int curtain = 0;

    bool operator==(const DemoPlanItem&) const = default;
};

struct DemoStepPlan {
    // False when the record cannot be shown (no attacker unit, or no defender outside a map
    // weapon): nothing is read and no step is made.
    bool playable = false;
    bool mapWeapon = false;
    // The side selector: the attacker's screen side.
    int sel = 0;
    // Definitions to read per slot, and the slot whose character definition is the opponent of
    // a weapon definition (-1 none).
    std::array<bool, kDemoSlotCount> loadChara{};
    std::array<bool, kDemoSlotCount> loadWeapon{};
    std::array<int, kDemoSlotCount> weaponOpponent{-1, -1, -1, -1};
    std::array<std::int32_t, kDemoVarCount> variables{};
    std::int32_t speedIndex = kDemoSpeedOther;
    // Gauge panels by screen side.
    std::array<bool, 2> panelShown{true, true};
    std::vector<DemoPlanItem> items;
};

// The plan of the record with the rolls r0..r3 (each 1..100).
DemoStepPlan PlanSteps(const CBattleRecord& record, const std::array<int, 4>& rolls);

} // namespace VDR
