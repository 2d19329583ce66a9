// The name tables that the boot loaders fill and every later reader consults. They sit below
// the GUI, the game data and the application, so each of those can reach them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/text_util.h"

namespace VDR {

// The tables that start empty and are filled by the loaders during boot.
struct CGlobalTables {
    orvascoEngine::CNameTable musicNames;
    orvascoEngine::CNameTable soundEffectNames;
    orvascoEngine::CNameTable charaIds;
    orvascoEngine::CNameTable faceNames;
    orvascoEngine::CNameTable weaponIds;
    orvascoEngine::CNameTable flagIds;
    orvascoEngine::CNameTable backgroundNames;
    std::map<int, std::string> spiritNames;
    // Display name of each item index (line n of the item-name list).
    std::map<int, std::string> itemNames;
    // Character id -> the character id whose roster record it shares ("train=").
    std::map<std::int32_t, std::int32_t> charaAliases;
};

CGlobalTables& GlobalTables();

} // namespace VDR
