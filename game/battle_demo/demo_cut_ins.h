// The fixed tables of the battle animation's steps: the skill cut-ins of each screen side, the
// named cut-ins, the skill sets that admit cut-ins, the condition steps, and the words that
// name a step's outcome and an actor's reaction.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "game/map/world/battle_record.h"

namespace VDR {

struct DemoCutInKey {
    std::int32_t skill;
    const char* key;
};

// Skill cut-ins: the graphic key of each skill that has one on that side, in table order.
// Skills 22, 23 and 24 share a picture, so do 62 and 73, and on the right 57 and 38.
inline constexpr std::array<DemoCutInKey, 18> DemoLeftCutIns = {{
    {35, "SKILL_STONEHIDE_L_G"},  {22, "SKILL_WARDWALL_L_G"},    {23, "SKILL_WARDWALL_L_G"},
    {24, "SKILL_WARDWALL_L_G"},   {25, "SKILL_FLASHSTEP_L_G"},   {28, "SKILL_LASTBREATH_L_G"},
    {40, "SKILL_WINDVEIL_L_G"},   {53, "SKILL_MIRAGE_L_G"},      {32, "SKILL_IRONPALM_L_G"},
    {29, "SKILL_IRONSKIN_L_G"},   {63, "SKILL_RAGEFIST_L_G"},    {68, "SKILL_SHADOWSLIP_L_G"},
    {69, "SKILL_BULWARK_L_G"},    {65, "SKILL_SECONDWIND_L_G"},  {67, "SKILL_THORNGUARD_L_G"},
    {62, "SKILL_SPIRITSHELL_L_G"}, {26, "SKILL_FEINT_L_G"},      {73, "SKILL_SPIRITSHELL_L_G"},
}};
inline constexpr std::array<DemoCutInKey, 18> DemoRightCutIns = {{
    {35, "SKILL_STONEHIDE_R_G"},  {22, "SKILL_WARDWALL_R_G"},    {23, "SKILL_WARDWALL_R_G"},
    {24, "SKILL_WARDWALL_R_G"},   {25, "SKILL_FLASHSTEP_R_G"},   {28, "SKILL_LASTBREATH_R_G"},
    {40, "SKILL_WINDVEIL_R_G"},   {53, "SKILL_MIRAGE_R_G"},      {57, "SKILL_STILLEYE_R_G"},
    {38, "SKILL_STILLEYE_R_G"},   {29, "SKILL_IRONSKIN_R_G"},    {42, "SKILL_DEEPGUARD_R_G"},
    {39, "SKILL_HEARTFIRE_R_G"},  {58, "SKILL_MENDLIGHT_R_G"},   {62, "SKILL_SPIRITSHELL_R_G"},
    {61, "SKILL_TRUEAIM_R_G"},    {26, "SKILL_FEINT_R_G"},       {73, "SKILL_SPIRITSHELL_R_G"},
}};

// The key of a skill's cut-in on a screen side (0 left, any other value right); null when the
// skill has none there.
constexpr const char* FindDemoCutInKey(int side, std::int32_t skill)
{
    const auto& table = side == 0 ? DemoLeftCutIns : DemoRightCutIns;
    for (const DemoCutInKey& entry : table) {
        if (entry.skill == skill)
            return entry.key;
    }
    return nullptr;
}

// Named cut-ins by kind, then screen side.
inline constexpr int kDemoCutInSupportDefence = 0;
inline constexpr int kDemoCutInSupportAttack = 1;
inline constexpr int kDemoCutInCounterFirst = 2;
inline constexpr std::array<std::array<const char*, 2>, 3> DemoNamedCutIns = {{
    {"SKILL_ENGO_DEF_L_G", "SKILL_ENGO_DEF_R_G"},
    {"SKILL_ENGO_ATK_L_G", "SKILL_ENGO_ATK_R_G"},
    {"SKILL_COUNTER_L_G", "SKILL_COUNTER_R_G"},
}};

// The skills whose cut-ins each kind of step shows, ascending.
inline constexpr std::array<std::int32_t, 4> DemoAttackCutInSkills = {25, 57, 61, 63};
inline constexpr std::array<std::int32_t, 16> DemoDefenceCutInSkills = {22, 23, 24, 26, 29, 32, 35, 38,
                                                                        40, 42, 53, 62, 67, 68, 69, 73};
inline constexpr std::array<std::int32_t, 4> DemoHitPointCutInSkills = {28, 39, 58, 65};

// Cut-in rows lie 35 pixels apart from y 88; the draw key of a row's layer counts down from
// the top key.
inline constexpr std::int32_t kDemoCutInTopKey = 2147483647;
constexpr std::int32_t DemoCutInRowY(int row) { return 88 + 35 * row; }

// The step of a condition weapon by its condition kind; null outside 0..5.
inline constexpr std::array<const char*, 6> DemoConditionSteps = {
    "WAIT_JOUTAI_ACTION", "WAIT_JOUTAI_MOVE", "WAIT_JOUTAI_DEFENCE",
    "WAIT_JOUTAI_HIT",    "WAIT_JOUTAI_AVOID", "WAIT_JOUTAI_EN"};
constexpr const char* DemoConditionStep(int kind)
{
    return kind >= 0 && kind < static_cast<int>(DemoConditionSteps.size()) ? DemoConditionSteps[static_cast<size_t>(kind)]
                                                                           : nullptr;
}

// The weapon section that shows a result: defended, avoided, or hit for any other code.
constexpr const char* GetOutcomeWord(int resultCode)
{
    return resultCode == battle_result::kGuarded ? "DEFENCE" : resultCode == battle_result::kMissed ? "AVOID" : "HIT";
}

// The situation an actor's reaction quote is chosen for: damage taken, an avoid skill, a
// damage-reducing skill, or a plain avoid.
inline const char* GetReactionQuoteWord(std::int64_t damage, const CBattleResult& result)
{
    if (damage != 0)
        return "DEFENCE";
    if (result.HasAvoidSkill())
        return "ALTER_AGO";
    if (result.HasDamageReduceSkill())
        return "BARRIAR";
    return "AVOID";
}

} // namespace VDR
