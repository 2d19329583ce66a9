// The sound controls of music and sound-effect tags, shared by the symbol files and the
// adventure and map scripts. Each grammar that reads them builds its own table.
#pragma once

#include <array>

#include "game/defs/definition_keywords.h"
#include "game/tables/keyword_count.h"

namespace VDR {

enum SoundCtrl {
    SoundCtrlStop = 0,
    SoundCtrlPlay = 1,
    SoundCtrlPause = 2,
    SoundCtrlReplay = 3,
    SoundCtrlFadeOut = 4,
    SoundCtrlFadeIn = 5,
    SoundCtrlPlayLoop = 6,         // sound effects only
    SoundCtrlPlayAgain = 7,        // sound effects only: also while playing
    SoundCtrlPlayLoopAgain = 8,    // sound effects only
    SoundCtrlWait = 9,
};

// The words in SoundCtrl order.
inline constexpr std::array<const char*, 10> SoundCtrlWords = {"STOP",     "PLAY",    "PAUSE",  "REPLAY", "FADE_OUT",
                                                               "FADE_IN",  "PLAY_L",  "PLAY_N", "PLAY_LN", "WAIT"};

// Counted as a music or sound-effect control runs.
VDR_KEYWORD_FAMILY_EXTERN(g_soundCtrlWords);

// A keyword table: a misspelt control is a stop at its word, with the controls it could be.
struct SoundCtrlKeywords : KeywordTable {
    SoundCtrlKeywords() : KeywordTable(SoundCtrlWords) {}
};

} // namespace VDR
