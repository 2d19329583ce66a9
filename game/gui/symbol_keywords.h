// The keyword tables of the symbol files and of the frame scripts of their clips: a word's value
// is its position from 0.
#pragma once

#include <array>

#include "game/tables/keyword_count.h"

namespace VDR {

inline constexpr std::array<const char*, 7> GraphicKindKeywords = {"NORMAL",  "SIZE",  "ROTATE", "ROTATE2",
                                                                   "ROTATE3", "MORPH", "AFFINE"};
inline constexpr std::array<const char*, 3> ButtonKindKeywords = {"NONE", "SPRITE", "SYMBOL"};
inline constexpr std::array<const char*, 2> NumberKindKeywords = {"SPRITE", "SYMBOL"};
inline constexpr std::array<const char*, 3> ClipKindKeywords = {"NORMAL", "DEMO", "BORN"};
// A clip counts its kind each time an instance is built from its symbol, by the manager or by a
// map clip made from the symbol's definition (test builds).
VDR_KEYWORD_FAMILY_EXTERN(g_clipKindWords);
// The battle animation's frame-script commands: background velocity and layers, gauge events.
inline constexpr std::array<const char*, 21> ClipBackVelocityKeywords = {
    "RIGHT_10", "RIGHT_9", "RIGHT_8", "RIGHT_7", "RIGHT_6", "RIGHT_5", "RIGHT_4", "RIGHT_3", "RIGHT_2", "RIGHT_1", "STOP",
    "LEFT_1",   "LEFT_2",  "LEFT_3",  "LEFT_4",  "LEFT_5",  "LEFT_6",  "LEFT_7",  "LEFT_8",  "LEFT_9",  "LEFT_10"};
inline constexpr std::array<const char*, 3> ClipBackLayerKeywords = {"ALL", "BACK", "FORWARD"};
inline constexpr std::array<const char*, 19> ClipGaugeEventKeywords = {
    "ATTACK_CHANGE",         "ATTACK_HP",           "ATTACK_WEAPON_EN",         "ATTACK_SKILL_EN",
    "ATTACK_SKILL_DEF_EN",   "COUNTER_CHANGE",      "COUNTER_HP",               "COUNTER_WEAPON_EN",
    "COUNTER_SKILL_EN",      "COUNTER_SKILL_DEF_EN", "ATTACK_BACK_CHANGE",      "ATTACK_BACK_HP",
    "ATTACK_BACK_WEAPON_EN", "ATTACK_BACK_SKILL_EN", "ATTACK_BACK_SKILL_DEF_EN", "COUNTER_BACK_CHANGE",
    "COUNTER_BACK_SKILL_DEF_EN", "INTRO",           "EXIT"};

} // namespace VDR
