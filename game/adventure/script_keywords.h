// The keyword tables that the adventure and map script languages both read. Each table exists
// once; a word's value is its position from 0 (KeywordValue, FillKeywordSymbols).
#pragma once

#include <array>
#include <cstdint>

#include "game/data/keyword_tables.h"
#include "game/tables/keyword_count.h"

namespace VDR {

// side= of messages and windows: the window index everywhere.
inline constexpr std::array<const char*, 2> SideKeywords = {"LEFT", "RIGHT"};
inline constexpr int kWindowSideLeft = 0;
inline constexpr int kWindowSideRight = 1;

// kind= of <wait>.
inline constexpr std::array<const char*, 4> WaitKindKeywords = {"INPUT", "BGM", "SE", "FADE"};
inline constexpr int kWaitInput = 0;
inline constexpr int kWaitBgm = 1;
inline constexpr int kWaitSe = 2;
inline constexpr int kWaitFade = 3;

// ctrl= of <fade>. FADE_IN brings the colour in over the scene, FADE_OUT takes it away.
inline constexpr std::array<const char*, 2> FadeDirKeywords = {"FADE_IN", "FADE_OUT"};
inline constexpr int kFadeDirIn = 0;
inline constexpr int kFadeDirOut = 1;

// color= of <fade>, and the colour (0x00RRGGBB) of each value.
inline constexpr std::array<const char*, 3> FadeColorKeywords = {"BLACK", "WHITE", "RED"};
inline constexpr std::array<std::uint32_t, 3> kFadeColors = {0x000000, 0xFFFFFF, 0xFF0000};

// hero= of <cond>: the progress store's hero choice.
inline constexpr std::array<const char*, 2> HeroKeywords = {"DOVAN", "MIRETH"};
inline constexpr int kHeroDovan = 0;
inline constexpr int kHeroMireth = 1;

// expert= of <cond>.
inline constexpr std::array<const char*, 7> ExpertKeywords = {"NORMAL",     "HARD",      "HEAVY",  "HELL",
                                                              "ALL_BEFORE", "ALL_AFTER", "OVER_45"};
inline constexpr int kExpertNormal = 0;
inline constexpr int kExpertHard = 1;
inline constexpr int kExpertHeavy = 2;
inline constexpr int kExpertHell = 3;
inline constexpr int kExpertAllBefore = 4;
inline constexpr int kExpertAllAfter = 5;
inline constexpr int kExpertOver45 = 6;

// Counted as a test reads the progress (script_builders.cpp).
VDR_KEYWORD_FAMILY_EXTERN(g_heroWords);
VDR_KEYWORD_FAMILY_EXTERN(g_expertWords);
// Counted as a window acts on its side (adv_states.cpp), and as a wait begins (the script
// compilers mark the word on the wait's call).
VDR_KEYWORD_FAMILY_EXTERN(g_sideWords);
VDR_KEYWORD_FAMILY_EXTERN(g_waitKindWords);
// Counted as the adventure states act (adv_states.cpp).
VDR_KEYWORD_FAMILY_EXTERN(g_stateCtrlWords);
VDR_KEYWORD_FAMILY_EXTERN(g_itemCtrlWords);
VDR_KEYWORD_FAMILY_EXTERN(g_scenarioHookWords);

// ctrl= of <state>, <item_ctrl>, and type= of <scenario> (adventure scripts).
inline constexpr std::array<const char*, 3> StateCtrlKeywords = {"VALID", "INVALID", "VISIBLE"};
inline constexpr std::array<const char*, 2> ItemCtrlKeywords = {"ADD", "DEL"};
inline constexpr std::array<const char*, 2> ScenarioHookKeywords = {"NEXT", "MEKAVORNA"};

// The colour of a fade colour value; black for a value outside the table.
constexpr std::uint32_t FadeColorOf(int index)
{
    return index >= 0 && index < static_cast<int>(kFadeColors.size()) ? kFadeColors[static_cast<size_t>(index)]
                                                                        : kFadeColors[0];
}

} // namespace VDR
