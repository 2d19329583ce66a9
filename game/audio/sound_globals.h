// The process-wide sound settings: the name tables that definition files and scripts resolve
// music and sound-effect names through, and the volumes the options set.
#pragma once

#include <cstdint>

#include "engine/core/text_util.h"
#include "game/tables/global_tables.h"

namespace VDR {

struct CSoundGlobals {
    // Track name to music number; filled at start from the music name list. The one table is
    // the boot tables' (character and weapon files resolve music names there too).
    orvascoEngine::CNameTable& musicNames = GlobalTables().musicNames;
    // Sound-effect name to number (its line in the name list).
    orvascoEngine::CNameTable& soundEffectNames = GlobalTables().soundEffectNames;
    // Hundredths of a decibel, 0 full and -10000 silent.
    std::int32_t musicVolume = 0;
    std::int32_t soundEffectVolume = 0;
};

CSoundGlobals& SoundGlobals();

} // namespace VDR
