// What the game-data fuzzers share: the input as the in-memory data file "!0" (so includes of
// "!0" reach the include guard) and fresh name tables with a few keys.
#pragma once

#include "game/tables/global_tables.h"
#include "tests/game/gui/definition_fuzz_support.h"

namespace fuzzsupport {

inline void ResetGameTables()
{
    VDR::CGlobalTables& t = VDR::GlobalTables();
    t = VDR::CGlobalTables();
    int i = 0;
    for (const char* n : {"HERO", "RIVAL", "GUEST"})
        t.charaIds.Add(n, i++);
    t.weaponIds.Add("SWORD", 0);
    t.faceNames.Add("F_HERO", 0);
    t.musicNames.Add("TUNE", 0);
    t.flagIds.Add("SEEN", 0);
}

} // namespace fuzzsupport
