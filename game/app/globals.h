// The game's constant strings and keyword tables; the name tables that loaders fill live in
// game/tables, below the GUI and the game data.
#pragma once

#include <array>
#include <map>
#include <string>

#include "engine/core/ref_ptr.h"
#include "engine/core/text_util.h"
#include "game/tables/global_tables.h"

namespace VDR {

// Folder of the options file, the save files and the continue file.
inline constexpr const char* kSaveFolder = "savedata";
// The options file, inside kSaveFolder.
inline constexpr const char* kOptionsFile = "config.ini";
// Folder of the image plug-ins, relative to the program's folder.
inline constexpr const char* kImagePlugInFolder = "SPI";

// Sort keys of the unit order screen, by value (CP932).
const std::array<std::string, 7>& SortKeyNames();
// Placement anchors of the map battle.
inline constexpr std::array<const char*, 8> kPlacementAnchors = {
    "BEFORE_TOP", "BEFORE_LEFT", "BEFORE_BOTTOM", "BEFORE_RIGHT",
    "AFTER_TOP",  "AFTER_LEFT",  "AFTER_BOTTOM",  "AFTER_RIGHT"};
// Pages of the intermission.
inline constexpr std::array<const char*, 8> kIntermissionPages = {
    "STATUS_BASE",  "STATUS_WEAPON", "TRAIN_FND", "TRAIN_SKILL",
    "TRAIN_BATTLE", "TRAIN_WEAPON",  "ITEM_EQUP", "ITEM_EXCHANGE"};
// Cut-in graphics of the support and counter skills (L and R are the two sides).
inline constexpr std::array<const char*, 6> kSkillCutInGraphics = {
    "SKILL_ENGO_DEF_L_G", "SKILL_ENGO_ATK_L_G", "SKILL_COUNTER_L_G",
    "SKILL_ENGO_DEF_R_G", "SKILL_ENGO_ATK_R_G", "SKILL_COUNTER_R_G"};

} // namespace VDR
